/*
 * Recognises and checks label lines. IsLabelLine decides by the first byte and, for some element
 * kinds, the second. CheckLabelLine parses the line with the template model and turns its errors
 * into a reason text.
 */
#include "print/LabelLines.h"

#include <string_view>

#include "model/DrawList.h"
#include "model/ElementKinds.h"
#include "model/PageSettings.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera {

bool IsLabelLine(const std::string& line) {
  if (line.empty()) return false;
  const char second = line.size() > 1 ? line[1] : '\0';
  if (const TElementKind* kind = FindElementKind(line[0])) {
    // A kind without a Seconds list takes any second byte; otherwise the second byte must be
    // listed, so a one-byte line of such a kind is refused.
    return !kind->Seconds || (second != '\0' && std::string_view(kind->Seconds).find(second) !=
                                                    std::string_view::npos);
  }
  switch (line[0]) {
    case 'V':
    case 'C':
    case 'D':
    case 'I':
    case 'Z':
    case 'Q':
    case 'R':
      return true;
    default:
      return false;
  }
}

std::string CheckLabelLine(const std::string& line) {
  if (!IsLabelLine(line)) return "unknown command";
  try {
    if (TElementPtr element = TDrawList::CreateElement(line[0])) {
      element->ParseLine(line.substr(1));
      return {};
    }
    TPageSettings settings;
    TMemoryStream stream(line + "\r\n");
    settings.LoadFromStream(stream);
    // A Q length outside 0 to kMaxLabelLength, or a V or C line that does not give exactly one
    // declaration, is answered with a reason.
    if (line[0] == 'Q' && (settings.YSize < 0 || settings.YSize > kMaxLabelLength)) {
      return Format("label length must be 0 to %d dots", kMaxLabelLength);
    }
    if (line[0] == 'V' && settings.Variables.Count() != 1) return "bad variable line";
    if (line[0] == 'C' && settings.Counters.Count() != 1) return "bad counter line";
    return {};
  } catch (const ETessera& error) {
    return error.what();
  }
}

}  // namespace tessera
