#pragma once
// What the page editor asks of the widget that shows it. The editor is toolkit-free logic;
// the GUI implements this interface, tests record it, and a null view ignores everything.

#include "platform/Bitmap.h"

namespace tessera {

// Mouse cursors the editor chooses. The five tool cursors are the application-wide ones
// registered from the program's resources under the names "Line", "Box", "Text", "BarCode"
// and "Image".
enum class TEditorCursor { Default, SizeNWSE, SizeAll, Line, Box, Text, BarCode, Image };

class TPageEditorView {
 public:
  virtual ~TPageEditorView() = default;

  // The finished page picture, one pixel per dot. Valid only during the call: copy or
  // show it before returning. Its size is the control's size.
  virtual void ShowPicture(const TBitmap& picture) { (void)picture; }
  // The cursor of the page control itself (while no button is held).
  virtual void SetControlCursor(TEditorCursor cursor) { (void)cursor; }
  // The application-wide cursor that overrides every control's own cursor.
  virtual void SetApplicationCursor(TEditorCursor cursor) { (void)cursor; }
  // Shows the selection-tool button ("bNone") pressed, after every mouse release.
  virtual void ShowSelectionToolPressed() {}
};

}  // namespace tessera
