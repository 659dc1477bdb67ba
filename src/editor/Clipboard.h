#pragma once
// Elements on the clipboard as their own command lines: what is copied reads as template
// text in any text editor, and command lines from anywhere paste back as elements.

#include <memory>
#include <string>
#include <vector>

#include "model/DrawList.h"

namespace tessera {

// The command lines of the selected elements, in list order, each ended by CR LF.
std::string SelectedElementLines(const TDrawList& list);

struct TReadElements {
  std::vector<TElementPtr> Elements;
  // Lines that are no element line (a form header, "FE", other text) or do not read as
  // one; blank lines are not counted.
  int Skipped = 0;
};

// The elements of the element lines of a text (any line ends). A line that does not read
// is skipped and counted, never the end of the reading; past `max_elements` elements, or
// previews beyond TDrawList::kMaxPreviewDots, further lines are skipped too.
TReadElements ReadElementLines(const std::string& text, int max_elements);

}  // namespace tessera
