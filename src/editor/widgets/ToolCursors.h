#pragma once
// The five drawing-tool cursors, drawn by the program itself, registered under the
// application cursor numbers the tools use, and the small tool pictures of the buttons.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "editor/EditorView.h"

namespace tessera {

// Application cursor numbers of the tool cursors.
enum TToolCursorNumber : int {
  crLine = -100,
  crBox = -101,
  crText = -102,
  crBarCode = -103,
  crImage = -104,
};

// Draws and registers the five cursors under -100 .. -104 (their names "Line", "Box",
// "Text", "BarCode", "Image"). Safe to call more than once.
void RegisterToolCursors();
bool ToolCursorRegistered(int number);
// The registered cursor of a number; the arrow for numbers never registered.
QCursor ScreenCursor(int number);
// The resource name of a cursor number ("Line" for -100 ...), empty for others.
const char* ToolCursorName(int number);

// The cursor the editor asks for: the registered tool cursors, the toolkit's own otherwise.
// `letter` is the kind a KindLetter cursor shows.
QCursor CursorFor(TEditorCursor cursor, char letter = '\0');
// Button pictures of the drawing tools and the selection tool.
QIcon ToolIcon(TEditorCursor cursor, char letter = '\0');

}  // namespace tessera
