#pragma once
// The page editor: owns the template being edited, paints it one pixel per printer dot on an
// 8-dot grid, and turns mouse gestures into selection, creation, moving and resizing of
// elements. Toolkit-free: the widget forwards its mouse events here and shows the picture
// this hands to its view.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Align.h"
#include "editor/EditTools.h"
#include "editor/EditorView.h"
#include "editor/UndoHistory.h"
#include "model/Template.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Stream.h"
#include "print/PrinterClock.h"

namespace tessera {

enum THoverState : uint8_t { hsOverHandle = 0, hsResizing = 1, hsIdle = 2 };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys the editor handles itself while it has the keyboard focus.
enum class TEditorKey { Delete, Left, Right, Up, Down, Tab, Escape };

// Keyboard and mouse state that comes with a mouse event, as a set of flags.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;    // left button held
inline constexpr TShiftState ssDouble = 1u << 4;  // second press of a double click

class TPrinterLine;
class TPrinterBox;

class TPageEditor {
 public:
  static constexpr int32_t kPageWidth = 608;
  // Where the printable width ends; a marker line is drawn there.
  static constexpr int32_t kPrintWidthX = 383;
  // The painted page is at most this high, whatever YSize says (2,048 mm of label), so
  // that a template with an absurd label length cannot exhaust memory. YSize is kept.
  static constexpr int32_t kMaxPaintHeight = 16384;
  static constexpr TColor kGridColor = clSilver;

  explicit TPageEditor(TPageEditorView* view = nullptr);
  TPageEditor(const TPageEditor&) = delete;
  TPageEditor& operator=(const TPageEditor&) = delete;

  // The widget that shows the picture and the cursors; nullptr shows nothing.
  void SetView(TPageEditorView* view) { view_ = view; }

  // Redraws the whole page at once and hands the picture to the view.
  void Paint();
  // The picture of the last paint.
  const TBitmap& Picture() const { return picture_; }
  // Control size as of the last paint (the height bounded by kMaxPaintHeight).
  int32_t Width() const { return kPageWidth; }
  int32_t Height() const { return height_; }

  // Template text: the form header when with_settings, then the element lines and "FE".
  void SaveToStream(TMemoryStream& stream, bool with_settings);
  // Reads the header and the elements of a template text and paints. Appends to what is
  // there: callers Clear first.
  void LoadFromStream(TMemoryStream& stream);
  // Empties the element list and resets the page settings.
  void Clear();

  std::string GetFormName() const;
  void SetFormName(const std::string& name);

  int32_t SelectedCount() const;
  // Indexes of the selected elements, in list order.
  std::vector<int32_t> SelectedIndexes() const;
  void ClearSelection();
  // Index of the topmost element meeting the rectangle, -1 if none.
  int32_t ElementAt(const TRect& r);
  // Removes the selected elements as one undo step of that name.
  void DeleteSelected(const std::string& step = "Delete");
  void SetTool(TEditTool tool);

  void PageMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void PageMouseMove(TShiftState shift, int32_t x, int32_t y);
  void PageMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);

  // Undo and redo (PageEditorEdit.cpp). Every change to the template is one step: each
  // mouse gesture, each key, each command below, and whatever a caller wraps in Change.
  TUndoHistory History;
  // Runs `change` on the template and records it as the step `name` if the text changed.
  template <class F>
  void Change(const std::string& name, F&& change);
  TUndoHistory::TSnapshot Snapshot() const;
  // Records the step from `before` to the template as it is now; false if nothing changed.
  bool RecordStep(const std::string& name, TUndoHistory::TSnapshot before);
  // Put the template back as before the last step (after the last undone one) and paint.
  // False when there is nothing to take back.
  bool Undo();
  bool Redo();

  // Keyboard: Delete, arrows (one dot, with Shift one grid step), Tab and Shift+Tab to the
  // next and previous element, Escape to end a drag (undoing it), drop a chosen tool or
  // clear the selection. False when the key did nothing here.
  bool KeyDown(TEditorKey key, TShiftState shift);
  void SelectAll();
  // The property dialog of the one selected element, as one step. False when not exactly
  // one element is selected.
  bool EditSelected();
  // Moves the selection as one step, every kind by exactly (dx, dy).
  void MoveSelectedBy(int32_t dx, int32_t dy);
  void AlignSelected(TAlignEdge edge);
  void DistributeSelected(bool horizontal);
  // The command lines of the selection.
  std::string CopySelected() const;
  // Appends the elements of the text's element lines, moved by (dx, dy), as the only
  // selection and as the step `name`. Returns how many lines were skipped.
  int PasteLines(const std::string& text, int32_t dx, int32_t dy, const std::string& name);

  // The template being edited; the commands work on it directly and the caller repaints.
  TTemplate Template;
  // Rubber band, new-box outline or box-resize outline during a drag.
  TRect RubberRect{};
  TEditTool Tool = etNone;
  // Element whose resize handle is under the mouse or being dragged, and where the mouse
  // found it.
  int32_t HandleIndex = 0;
  TPoint HandlePoint{};
  // The line end that stays put while a line's handle is dragged.
  TPoint ResizeAnchor{};
  THoverState HoverState = hsIdle;
  // Grid-snapped position of the last left-button press.
  TPoint Anchor{};
  // A left-button drag is in progress that the release must finish.
  bool Tracking = false;
  // Grid-snapped position of the previous step of a move-drag.
  TPoint LastPoint{};
  int32_t GridStep = 8;
  // Barcodes painted as the printer prints them instead of the preview's sketch.
  bool ExactBarcodes = false;
  // The page shows the label as the printer prints it: the printer's own picture with sample
  // values filled in (print/ExactView.h). When the printer would refuse the label the page
  // falls back to the preview with exact barcodes and ExactViewProblem says why.
  bool ExactView = false;
  std::string ExactViewProblem;
  // The date and time the exact view shows; null: the computer's clock.
  TPrinterClock::TSource ExactViewClock;

 private:
  int32_t Count() const;
  TPrinterAbstract& Item(int32_t index) const;
  void RemoveAt(int32_t index);
  TPrinterAbstract* LastElement() const;
  // The smallest box whose area holds the point, or -1: a click inside a box that hits
  // nothing else picks the box; a drag from there draws a rubber band.
  int32_t BoxAround(int32_t x, int32_t y) const;
  // Shift+click: the elements at the point, else the frame around it, change selection.
  void ToggleAt(int32_t x, int32_t y);
  // The element HandleIndex names, if it is still a line (or box) in the list.
  TPrinterLine* HandleLine() const;
  TPrinterBox* HandleBox() const;
  int32_t Step() const { return GridStep > 0 ? GridStep : 8; }
  int32_t Snap(int32_t v) const { return v / Step() * Step(); }

  void DrawGrid(TCanvas& canvas);
  void DrawReferenceFrame(TCanvas& canvas);
  void DrawElements(TCanvas& canvas);
  bool DrawPrintedLabel(TCanvas& canvas);
  void DrawPrintWidthMarker(TCanvas& canvas);
  void DrawRubberBand(TCanvas& canvas);

  // Mouse-down gestures.
  void DeleteOnDoubleClick(TShiftState shift);
  void EditUnderPointer();
  void CreateElementAt(int32_t x, int32_t y);
  void SelectUnderPointer(TShiftState shift);
  void StartResize();
  void ForgetStaleHandle();

  // Mouse-move gestures.
  void Hover(int32_t x, int32_t y);
  void DragSelection(int32_t x, int32_t y);
  void DragLine(TShiftState shift, int32_t x, int32_t y);
  void DragBox(TShiftState shift, int32_t x, int32_t y);

  // Mouse-up gestures.
  void FinishRubberBand(TShiftState shift, int32_t x, int32_t y);
  void FinishLine();
  void FinishBox();
  void FinishImage();

  void ShowControlCursor(TEditorCursor cursor);

  // A mouse gesture is one step: the state at its press, recorded at its release.
  void BeginGesture(const std::string& name);
  void EndGesture();
  void CancelGesture();
  void Restore(const TUndoHistory::TSnapshot& state);
  void MoveSelected(const std::vector<TPoint>& offsets);

  TPageEditorView* view_ = nullptr;
  bool gesture_open_ = false;
  std::string gesture_name_;
  TUndoHistory::TSnapshot gesture_before_;
  // The left button is down; after Escape its drag is ignored until the release.
  bool left_down_ = false;
  bool drag_cancelled_ = false;
  // A Shift press toggles the element under it on release, unless the mouse moved the
  // selection in between.
  bool shift_click_ = false;
  TBitmap picture_;
  int32_t height_ = 0;
};

template <class F>
void TPageEditor::Change(const std::string& name, F&& change) {
  TUndoHistory::TSnapshot before = Snapshot();
  try {
    change();
  } catch (...) {
    // What changed before the failure is still a change that can be taken back.
    RecordStep(name, std::move(before));
    throw;
  }
  RecordStep(name, std::move(before));
}

}  // namespace tessera
