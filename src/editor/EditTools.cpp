#include "editor/EditTools.h"

#include <array>

namespace tessera {

namespace {

constexpr std::array kTools = {
    TEditToolInfo{etNone, '\0', TEditorCursor::Default},
    TEditToolInfo{etText, 'A', TEditorCursor::Text},
    TEditToolInfo{etBarcode, 'B', TEditorCursor::BarCode},
    TEditToolInfo{etLine, 'L', TEditorCursor::Line},
    TEditToolInfo{etBox, 'X', TEditorCursor::Box},
    TEditToolInfo{etImage, 'G', TEditorCursor::Image},
};

constexpr bool RowsInToolOrder() {
  for (size_t i = 0; i < kTools.size(); ++i) {
    if (kTools[i].Tool != i) return false;
  }
  return true;
}
static_assert(kTools.size() == kEditToolCount && RowsInToolOrder(),
              "every tool has exactly one row, in the order of its value");

}  // namespace

std::span<const TEditToolInfo> EditTools() {
  return kTools;
}

const TEditToolInfo* FindEditTool(TEditTool tool) {
  for (const TEditToolInfo& info : kTools) {
    if (info.Tool == tool) return &info;
  }
  return nullptr;
}

const TEditToolInfo* ToolForKind(char letter) {
  for (const TEditToolInfo& info : kTools) {
    if (letter != '\0' && info.Letter == letter) return &info;
  }
  return nullptr;
}

}  // namespace tessera
