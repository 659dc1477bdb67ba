// The label checker on template text from anywhere: read as the checker reads it (printer
// commands blanked), then checked. It must not crash, and every finding points at a line of
// the text and at an element that exists.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/LabelCheck.h"
#include "commands/TemplateText.h"
#include "model/Template.h"
#include "platform/Errors.h"

using namespace tessera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TTemplate label;
  try {
    ReadTemplateInto(label, WithoutImmediateCommands(text));
  } catch (const ETessera&) {
    return 0;  // a text that does not read is said so, not checked
  }
  const size_t lines = SplitTemplateLines(text).size();
  for (const TLabelFinding& finding : CheckLabel(label, text)) {
    if (finding.Line < 0 || static_cast<size_t>(finding.Line) > lines) std::abort();
    if (finding.Element < -1 || finding.Element >= label.Elements.Count()) std::abort();
    if (finding.Text.empty()) std::abort();
  }
  return 0;
}
