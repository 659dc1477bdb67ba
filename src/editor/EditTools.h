#pragma once
// The page editor's drawing tools: which element kind each one creates, the cursor it shows
// and the window's action that chooses it. Kinds that are drawn by hand have exactly one
// tool here; the window builds its tool buttons and "Draw" menu from this table.

#include <array>
#include <cstdint>
#include <span>

#include "editor/EditorView.h"

namespace tessera {

enum TEditTool : uint8_t {
  etNone = 0,
  etText = 1,
  etBarcode = 2,
  etLine = 3,
  etBox = 4,
  etImage = 5
};
// One more than the last tool; the tool table must have a row for each.
inline constexpr int kEditToolCount = 6;

struct TEditToolInfo {
  TEditTool Tool;
  char Letter;  // the element kind it creates (see ElementKinds), '\0' for none
  TEditorCursor Cursor;
  // The window's action: object name, caption, hint and shortcut ("" for none).
  const char* Action;
  const char* Caption;
  const char* Hint;
  const char* Shortcut;
  // A "Draw" menu item of its own besides the action (object name and extra shortcut);
  // nullptr: the menu shows the action itself.
  const char* MenuItem;
  const char* MenuShortcut;
};

// The one table of tools, in the order of the tool buttons. A value without its row, or a
// row twice, does not compile.
inline constexpr std::array kEditTools = {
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

constexpr bool EveryEditToolOnce() {
  for (int tool = 0; tool < kEditToolCount; ++tool) {
    int rows = 0;
    for (const TEditToolInfo& info : kEditTools) rows += info.Tool == tool;
    if (rows != 1) return false;
  }
  return kEditTools[0].Tool == etNone;
}
static_assert(kEditTools.size() == kEditToolCount && EveryEditToolOnce(),
              "every tool has exactly one row, the selection tool first");

// Every tool in the order of the tool buttons, the selection tool (etNone) first.
std::span<const TEditToolInfo> EditTools();
// The row of `tool`, nullptr for a value that names no tool.
const TEditToolInfo* FindEditTool(TEditTool tool);
// The tool that creates the kind of `letter`, nullptr when none does.
const TEditToolInfo* ToolForKind(char letter);

}  // namespace tessera
