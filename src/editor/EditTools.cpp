#include "editor/EditTools.h"

#include <array>

namespace tessera {

namespace {

constexpr std::array kTools = {
    TEditToolInfo{etNone, '\0', TEditorCursor::Default, "aClear", "aClear", "Selection tool", "",
                  nullptr, nullptr},
    TEditToolInfo{etLine, 'L', TEditorCursor::Line, "aLine", "L&ine", "Line", "Ctrl+L", nullptr,
                  nullptr},
    TEditToolInfo{etBox, 'X', TEditorCursor::Box, "aBox", "Bo&x", "Box", "Ctrl+X", nullptr,
                  nullptr},
    TEditToolInfo{etText, 'A', TEditorCursor::Text, "aLabel", "&Label", "Label", "Ctrl+T", "Label1",
                  "Ctrl+A"},
    TEditToolInfo{etBarcode, 'B', TEditorCursor::BarCode, "aBarcode", "&Barcode", "Barcode",
                  "Ctrl+B", nullptr, nullptr},
    TEditToolInfo{etImage, 'G', TEditorCursor::Image, "aImage", "&Image", "Image", "Ctrl+I",
                  nullptr, nullptr},
};

constexpr bool EveryToolOnce() {
  for (int tool = 0; tool < kEditToolCount; ++tool) {
    int rows = 0;
    for (const TEditToolInfo& info : kTools) rows += info.Tool == tool;
    if (rows != 1) return false;
  }
  return kTools[0].Tool == etNone;
}
static_assert(kTools.size() == kEditToolCount && EveryToolOnce(),
              "every tool has exactly one row, the selection tool first");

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
