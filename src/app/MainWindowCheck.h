#pragma once
// "Check label" of the main window: runs the label checker on the template being edited and
// shows the findings beside the drawing.

namespace tessera {

class TfMain;
class TfCheckLabel;

// Checks the template (the "Edit" text is carried into the drawing first) and shows the
// findings in the window's one "Check label" window, which it opens or brings up. With
// `with_printer` the printer's graphics are listed first, as a printer job that shows its
// progress and can be cancelled. Returns the window, or null when the memo does not read.
TfCheckLabel* CheckLabelOf(TfMain& window, bool with_printer = false);

}  // namespace tessera
