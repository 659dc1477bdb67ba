#pragma once
// What the page editor asks of the widget that shows it. The editor is toolkit-free logic;
// the GUI implements this interface, tests record it, and a null view ignores everything.

#include "platform/Bitmap.h"

namespace tessera {

// Mouse cursors the editor chooses. The five tool cursors are the application-wide ones
// registered from the program's resources under the names "Line", "Box", "Text", "BarCode"
// and "Image". A tool without a picture of its own shows its kind's letter (KindLetter), so
// a new kind needs no cursor drawing to be told apart.
enum class TEditorCursor {
  Default,
  SizeNWSE,
  SizeAll,
  Line,
  Box,
  Text,
  BarCode,
  Image,
  KindLetter
};

class TPageEditorView {
 public:
  virtual ~TPageEditorView() = default;

  // The finished page picture, one pixel per dot; its size is the control's size. It is the
  // editor's own bitmap (TPageEditor::Picture), reused by the next paint: a view may show
  // its pixels without copying until then, but must not keep a pointer past the next paint.
  virtual void ShowPicture(const TBitmap& picture) { (void)picture; }
  // The cursor of the page control itself (while no button is held).
  virtual void SetControlCursor(TEditorCursor cursor) { (void)cursor; }
  // The application-wide cursor that overrides every control's own cursor.
  virtual void SetApplicationCursor(TEditorCursor cursor) { (void)cursor; }
  // Shows the selection-tool button ("bNone") pressed, after every mouse release.
  virtual void ShowSelectionToolPressed() {}
};

}  // namespace tessera
