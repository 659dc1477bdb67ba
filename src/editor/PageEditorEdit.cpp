// The page editor's undo history, keyboard, clipboard and alignment: every change here is
// recorded as one step of the history.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "editor/Clipboard.h"
#include "editor/PageEditor.h"
#include "model/ElementKinds.h"
#include "platform/Convert.h"

namespace tessera {

// --- Undo history --------------------------------------------------------------------

TUndoHistory::TSnapshot TPageEditor::Snapshot() const {
  // Both the full template text and the selected indexes are kept, so undo brings the selection
  // back along with the content.
  return {Template.Text(), SelectedIndexes()};
}

bool TPageEditor::RecordStep(const std::string& name, TUndoHistory::TSnapshot before) {
  // The current text is the after state. The history compares it with `before` to decide whether
  // this counts as a step.
  return History.Record(name, std::move(before), Template.Text());
}

void TPageEditor::Restore(const TUndoHistory::TSnapshot& state) {
  // The snapshot is the editor's own text, so it reads; should it ever not, what was read
  // is kept rather than an empty page.
  Template.Clear();
  try {
    // A failed read leaves whatever elements were read before the throw.
    Template.LoadFromText(state.Text);
  } catch (const std::exception&) {
  }
  // Indexes beyond the restored list are dropped. Nothing needs deselecting because Clear emptied
  // the list.
  for (int32_t i : state.Selection) {
    if (i >= 0 && i < Count()) Item(i).Selected = true;
  }
  // Hover and drag state refer to the old elements. Resetting them keeps a stale HandleIndex or
  // rubber band from acting on the restored ones.
  HoverState = hsIdle;
  Tracking = false;
}

bool TPageEditor::Undo() {
  // In the middle of a drag, undo takes back the drag itself.
  if (left_down_ && !drag_cancelled_) {
    // This is measured before CancelGesture puts the old text back. A drag that changed nothing
    // falls through and undoes the previous step instead.
    const bool changed = gesture_open_ && gesture_before_.Text != Template.Text();
    CancelGesture();
    if (changed) return true;
  }
  // A gesture left open, such as a press whose release never came, becomes a step first, so this
  // undo takes it back.
  EndGesture();
  TUndoHistory::TSnapshot state;
  // The current state is handed over so that Redo can return to it.
  if (!History.Undo(Snapshot(), state)) return false;
  Restore(state);
  Paint();
  return true;
}

bool TPageEditor::Redo() {
  // Redo during a drag drops the drag whether or not it changed anything, then redoes.
  if (left_down_ && !drag_cancelled_) CancelGesture();
  EndGesture();
  TUndoHistory::TSnapshot state;
  if (!History.Redo(Snapshot(), state)) return false;
  Restore(state);
  Paint();
  return true;
}

void TPageEditor::BeginGesture(const std::string& name) {
  EndGesture();  // a release that never came
  // The state at the press is what undo returns to for this gesture.
  gesture_before_ = Snapshot();
  gesture_name_ = name;
  gesture_open_ = true;
}

void TPageEditor::EndGesture() {
  // Calling it again, or with no gesture open, records nothing.
  if (!gesture_open_) return;
  gesture_open_ = false;
  RecordStep(gesture_name_, std::move(gesture_before_));
}

void TPageEditor::CancelGesture() {
  if (gesture_open_) {
    gesture_open_ = false;
    // The snapshot is restored only when the text changed, so a selection made by the press
    // survives.
    if (gesture_before_.Text != Template.Text()) Restore(gesture_before_);
  }
  // This is set only while the button is held, so later moves are ignored until the release.
  drag_cancelled_ = left_down_;
  Tracking = false;
  HoverState = hsIdle;
  SetTool(etNone);
  Paint();
  if (view_) view_->ShowSelectionToolPressed();
}

// --- Keyboard ------------------------------------------------------------------------

bool TPageEditor::KeyDown(TEditorKey key, TShiftState shift) {
  // Escape does one thing in this order: cancel a drag, then drop a chosen tool, then clear the
  // selection.
  if (key == TEditorKey::Escape) {
    if (left_down_ && !drag_cancelled_) {
      CancelGesture();
    } else if (Tool != etNone) {
      SetTool(etNone);
      if (view_) view_->ShowSelectionToolPressed();
    } else if (SelectedCount() > 0) {
      ClearSelection();
      Paint();
    } else {
      return false;
    }
    return true;
  }
  // Keys do not change the template in the middle of a drag.
  if (left_down_) return true;
  // Example: with GridStep 8, Shift+Right moves by 8 and Right moves by 1.
  const int32_t step = (shift & ssShift) ? Step() : 1;
  switch (key) {
    case TEditorKey::Delete:
      if (SelectedCount() == 0) return false;
      DeleteSelected();
      return true;
    case TEditorKey::Left:
    case TEditorKey::Right:
    case TEditorKey::Up:
    case TEditorKey::Down: {
      if (SelectedCount() == 0) return false;
      const int32_t dx = key == TEditorKey::Left ? -step : key == TEditorKey::Right ? step : 0;
      const int32_t dy = key == TEditorKey::Up ? -step : key == TEditorKey::Down ? step : 0;
      MoveSelectedBy(dx, dy);
      return true;
    }
    case TEditorKey::Tab: {
      if (Count() == 0) return false;
      const std::vector<int32_t> selected = SelectedIndexes();
      int32_t next;
      if (shift & ssShift) {
        // The selection wraps around and collapses to one element. Example: with Count 5,
        // Shift+Tab from first selected 0 gives (0+4)%5=4, and Tab from last selected 4 gives 0.
        next = selected.empty() ? Count() - 1 : (selected.front() + Count() - 1) % Count();
      } else {
        next = selected.empty() ? 0 : (selected.back() + 1) % Count();
      }
      ClearSelection();
      Item(next).Selected = true;
      Paint();
      return true;
    }
    // Escape was handled above.
    case TEditorKey::Escape:
      break;
  }
  return false;
}

bool TPageEditor::EditSelected() {
  const std::vector<int32_t> selected = SelectedIndexes();
  // A dialog cannot open during a drag.
  if (selected.size() != 1 || left_down_) return false;
  // The pending gesture becomes its own step before this one.
  EndGesture();
  Change("Properties", [&] { Item(selected.front()).Edit(); });
  Paint();
  return true;
}

void TPageEditor::SelectAll() {
  for (int32_t i = 0; i < Count(); ++i) Item(i).Selected = true;
  Paint();
}

void TPageEditor::MoveSelected(const std::vector<TPoint>& offsets) {
  const std::vector<int32_t> selected = SelectedIndexes();
  // Offsets pair with the selected indexes in list order, the same order in which the bounds were
  // gathered.
  for (size_t k = 0; k < selected.size() && k < offsets.size(); ++k) {
    if (offsets[k].x != 0 || offsets[k].y != 0)
      Item(selected[k]).MoveBy(offsets[k].x, offsets[k].y);
  }
}

void TPageEditor::MoveSelectedBy(int32_t dx, int32_t dy) {
  EndGesture();
  Change("Move", [&] {
    for (int32_t i : SelectedIndexes()) {
      TPrinterAbstract& element = Item(i);
      const int32_t x = element.X, y = element.Y;
      // MoveBy lets each kind move its own parts first. X and Y are then set to the exact sum,
      // undoing any grid snap. Example: X=13 and dx=1 gives 14.
      element.MoveBy(dx, dy);
      // Texts and barcodes snap a drag to the grid; a key moves exactly as far as it says
      // (at the ends of the number range each kind keeps its own rule).
      const int64_t to_x = int64_t{x} + dx, to_y = int64_t{y} + dy;
      // When the sum leaves the int32 range, the MoveBy result stays.
      if (to_x >= INT32_MIN && to_x <= INT32_MAX) element.X = static_cast<int32_t>(to_x);
      if (to_y >= INT32_MIN && to_y <= INT32_MAX) element.Y = static_cast<int32_t>(to_y);
    }
  });
  Paint();
}

void TPageEditor::AlignSelected(TAlignEdge edge) {
  EndGesture();
  std::vector<TRect> bounds;
  for (int32_t i : SelectedIndexes()) bounds.push_back(ElementBounds(Item(i)));
  // With fewer than two elements nothing is aligned and no step is recorded.
  if (bounds.size() < 2) return;
  Change("Align", [&] { MoveSelected(AlignOffsets(bounds, edge)); });
  Paint();
}

void TPageEditor::DistributeSelected(bool horizontal) {
  EndGesture();
  std::vector<TRect> bounds;
  for (int32_t i : SelectedIndexes()) bounds.push_back(ElementBounds(Item(i)));
  // Distributing needs at least three elements.
  if (bounds.size() < 3) return;
  Change("Distribute", [&] { MoveSelected(DistributeOffsets(bounds, horizontal)); });
  Paint();
}

// --- Clipboard -----------------------------------------------------------------------

std::string TPageEditor::CopySelected() const {
  return SelectedElementLines(Template.Elements);
}

int TPageEditor::PasteLines(const std::string& text, int32_t dx, int32_t dy,
                            const std::string& name) {
  EndGesture();
  // The read is limited to the room left in the list. With the list full, every element line is
  // skipped.
  TReadElements read = ReadElementLines(text, TDrawList::kMaxElements - Count());
  // When nothing is readable, no step is recorded and the selection is unchanged.
  if (read.Elements.empty()) return read.Skipped;
  Change(name, [&] {
    ClearSelection();
    for (TElementPtr& element : read.Elements) {
      // The list takes ownership, and the returned reference is used to offset and select the
      // element.
      TPrinterAbstract& added = Template.Elements.Add(std::move(element));
      added.MoveBy(dx, dy);
      added.Selected = true;
    }
  });
  Paint();
  return read.Skipped;
}

}  // namespace tessera
