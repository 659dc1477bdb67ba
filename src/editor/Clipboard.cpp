/*
 * Turns the selected elements into text lines and reads such text back into new elements. Each
 * line starts with the character that picks the element's kind, followed by that kind's own text.
 * Reading counts every line it does not use instead of failing on it.
 */
#include "editor/Clipboard.h"

#include <exception>

#include "model/ElementKinds.h"
#include "model/PageSettings.h"

namespace tessera {

std::string SelectedElementLines(const TDrawList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const TPrinterAbstract& element = list.Items(i);
    // Selected elements are written in list order.
    if (element.Selected) text += element.EmitLine(std::string());
  }
  return text;
}

TReadElements ReadElementLines(const std::string& text, int max_elements) {
  TReadElements read;
  int64_t preview_dots = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimControls(text.substr(start, end - start));
    // CR LF is one line end; a lone CR or LF is one too.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (line.empty()) continue;
    // The first character chooses the kind; the rest goes to that element's ParseLine.
    TElementPtr element = TDrawList::CreateElement(line[0]);
    // Unknown kinds, and any line after max_elements have been read, only add to Skipped.
    if (!element || static_cast<int>(read.Elements.size()) >= max_elements) {
      ++read.Skipped;
      continue;
    }
    try {
      element->ParseLine(line.substr(1));
    } catch (const std::exception&) {
      ++read.Skipped;
      continue;
    }
    // The running total of preview dots stays within TDrawList::kMaxPreviewDots; an element that
    // would pass it is skipped, and later smaller ones can still fit.
    if (preview_dots + element->PreviewDots() > TDrawList::kMaxPreviewDots) {
      ++read.Skipped;
      continue;
    }
    preview_dots += element->PreviewDots();
    read.Elements.push_back(std::move(element));
  }
  return read;
}

}  // namespace tessera
