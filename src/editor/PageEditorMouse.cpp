// The page editor's mouse handling: each handler snaps the point to the grid and dispatches
// to one small function per gesture.

#include "editor/PageEditor.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "model/ElementKinds.h"
#include "model/PrinterBox.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/Toolkit.h"
#include "platform/Convert.h"

namespace tessera {

namespace {

constexpr int32_t kNewImageSize = 60;

}  // namespace

TPrinterLine* TPageEditor::HandleLine() const {
  if (HandleIndex < 0 || HandleIndex >= Count()) return nullptr;
  return dynamic_cast<TPrinterLine*>(&Item(HandleIndex));
}

TPrinterBox* TPageEditor::HandleBox() const {
  if (HandleIndex < 0 || HandleIndex >= Count()) return nullptr;
  return dynamic_cast<TPrinterBox*>(&Item(HandleIndex));
}

// --- Mouse down ----------------------------------------------------------------------

void TPageEditor::PageMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  x = Snap(x);
  y = Snap(y);
  if (button == TMouseButton::mbRight) {
    DeleteOnDoubleClick(shift);
    return;
  }
  if (button != TMouseButton::mbLeft) return;

  left_down_ = true;
  drag_cancelled_ = false;
  Anchor = {x, y};
  Tracking = true;
  RubberRect = {x, y, x + 1, y + 1};
  if (shift & ssDouble) {
    EditUnderPointer();
    return;
  }
  LastPoint = {x, y};
  ForgetStaleHandle();
  if (HoverState == hsIdle && Tool != etNone) {
    const TEditToolInfo* tool = FindEditTool(Tool);
    const TElementKind* kind = tool ? FindElementKind(tool->Letter) : nullptr;
    std::string name = kind ? kind->Name : "";
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    BeginGesture("Add " + name);
    CreateElementAt(x, y);
    return;
  }
  BeginGesture(HoverState == hsOverHandle && !(shift & ssShift) ? "Resize" : "Move");
  shift_click_ = false;
  if (shift & ssShift) {
    // A following drag moves the current selection unchanged; a click toggles, as with Ctrl.
    Tracking = false;
    shift_click_ = true;
    SetTool(etNone);
  } else if (HoverState != hsOverHandle) {
    SelectUnderPointer(shift);
  } else {
    StartResize();
  }
  Paint();
}

void TPageEditor::DeleteOnDoubleClick(TShiftState shift) {
  if (shift & ssDouble) {
    EndGesture();
    Change("Delete", [this] {
      for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Item(i).Selected) RemoveAt(i);
      }
    });
  }
  Paint();
}

int32_t TPageEditor::BoxAround(int32_t x, int32_t y) const {
  int32_t found = -1;
  int64_t smallest = std::numeric_limits<int64_t>::max();
  for (int32_t i = 0; i < Count(); ++i) {
    const auto* box = dynamic_cast<const TPrinterBox*>(&Item(i));
    if (!box) continue;
    const int64_t left = std::min(box->X, box->Right), right = std::max(box->X, box->Right);
    const int64_t top = std::min(box->Y, box->Bottom), bottom = std::max(box->Y, box->Bottom);
    if (x < left || x > right || y < top || y > bottom) continue;
    const int64_t area = (right - left) * (bottom - top);
    if (area < smallest) {
      smallest = area;
      found = i;
    }
  }
  return found;
}

void TPageEditor::EditUnderPointer() {
  int32_t i = ElementAt(RubberRect);
  if (i < 0) i = BoxAround(Anchor.x, Anchor.y);
  if (i >= 0) {
    EndGesture();
    Change("Properties", [&] { Item(i).Edit(); });
    // The release of this second press must not count as a click on empty space, which
    // would deselect the element just edited.
    Tracking = false;
    ClearSelection();
    Item(i).Selected = true;
  }
  Paint();
}

void TPageEditor::CreateElementAt(int32_t x, int32_t y) {
  const TEditToolInfo* tool = FindEditTool(Tool);
  const TElementKind* kind = tool ? FindElementKind(tool->Letter) : nullptr;
  if (!kind) return;
  Template.Elements.Add(kind->Create(x, y));
  Paint();
}

void TPageEditor::SelectUnderPointer(TShiftState shift) {
  // A press in the empty inside of a frame starts a rubber band; the release of a plain
  // click there picks the frame (FinishRubberBand).
  for (int32_t i = 0; i < Count(); ++i) {
    TPrinterAbstract& element = Item(i);
    if (!element.Intersects(RubberRect)) continue;
    if (shift & ssCtrl) {
      element.Selected = !element.Selected;
    } else {
      Tracking = false;
      if (!element.Selected) {
        ClearSelection();
        element.Selected = true;
      }
    }
  }
  SetTool(etNone);
}

void TPageEditor::StartResize() {
  if (const TPrinterLine* line = HandleLine()) {
    // Which end moves is decided once, where the gesture starts.
    ResizeAnchor = line->FixedEnd({HandlePoint.x, HandlePoint.y, HandlePoint.x, HandlePoint.y});
    SetTool(etLine);
  } else if (HandleBox()) {
    SetTool(etBox);
  }
  HoverState = hsResizing;
  Tracking = true;
}

void TPageEditor::ForgetStaleHandle() {
  // The hover that found the handle may predate a delete, a clear or a deselection; the
  // index would then name another element or none.
  if (HoverState != hsOverHandle) return;
  const bool line_or_box = HandleLine() != nullptr || HandleBox() != nullptr;
  if (!line_or_box || !Item(HandleIndex).Selected) HoverState = hsIdle;
}

// --- Mouse move ----------------------------------------------------------------------

void TPageEditor::PageMouseMove(TShiftState shift, int32_t x, int32_t y) {
  x = Snap(x);
  y = Snap(y);
  if (!(shift & ssLeft)) {
    Hover(x, y);
    return;
  }
  if (drag_cancelled_) return;
  switch (Tool) {
    case etNone:
      if (Tracking) {
        RubberRect = NormalizedRect(Anchor.x, Anchor.y, x, y);
      } else {
        DragSelection(x, y);
      }
      break;
    case etLine:
      DragLine(shift, x, y);
      break;
    case etBox:
      DragBox(shift, x, y);
      break;
    default:  // the other tools place their element with the press
      break;
  }
  Paint();
}

void TPageEditor::Hover(int32_t x, int32_t y) {
  TEditorCursor cursor = TEditorCursor::Default;
  HoverState = hsIdle;
  const TRect point{x, y, x, y};
  const TRect dot{x, y, x + 1, y + 1};
  for (int32_t i = 0; i < Count(); ++i) {
    TPrinterAbstract& element = Item(i);
    if (!element.Selected) continue;
    if (element.HitHandle(point)) {
      cursor = TEditorCursor::SizeNWSE;
      HoverState = hsOverHandle;
      HandleIndex = i;
      HandlePoint = {x, y};
      break;
    }
    if (element.Intersects(dot)) cursor = TEditorCursor::SizeAll;
  }
  ShowControlCursor(cursor);
}

void TPageEditor::DragSelection(int32_t x, int32_t y) {
  const int32_t dx = SaturateToInt32(int64_t{x} - LastPoint.x);
  const int32_t dy = SaturateToInt32(int64_t{y} - LastPoint.y);
  if (dx != 0 || dy != 0) shift_click_ = false;
  for (int32_t i = 0; i < Count(); ++i) {
    if (Item(i).Selected) Item(i).MoveBy(dx, dy);
  }
  LastPoint = {x, y};
}

void TPageEditor::DragLine(TShiftState shift, int32_t x, int32_t y) {
  // Only a drag that began with a press here changes anything.
  if (!Tracking) return;
  TPrinterLine* line = nullptr;
  TPoint start{};
  if (HoverState == hsResizing) {
    line = HandleLine();
    start = ResizeAnchor;
  } else if (HoverState == hsIdle) {
    line = dynamic_cast<TPrinterLine*>(LastElement());
    start = Anchor;
  }
  if (!line) return;
  line->X = start.x;
  line->Y = start.y;
  int64_t dx = int64_t{x} - line->X;
  int64_t dy = int64_t{y} - line->Y;
  if (shift & ssCtrl) {
    dx = dx / Step() * Step();
    dy = dy / Step() * Step();
  }
  line->DX = SaturateToInt32(dx);
  line->DY = SaturateToInt32(dy);
}

void TPageEditor::DragBox(TShiftState shift, int32_t x, int32_t y) {
  if (!Tracking) return;
  if (HoverState == hsResizing) {
    TPrinterBox* box = HandleBox();
    if (!box) return;
    int64_t px = x, py = y;
    if (shift & ssCtrl) {
      // The corner follows the diagonal, by the smaller of the two displacements.
      const int64_t m = std::min(px - box->Right, py - box->Bottom);
      px = int64_t{box->Right} + m;
      py = int64_t{box->Bottom} + m;
    }
    if (shift & ssShift) px = box->Right;
    if (shift & ssAlt) py = box->Bottom;
    RubberRect = NormalizedRect(box->X, box->Y, SaturateToInt32(px), SaturateToInt32(py));
  } else if (HoverState == hsIdle) {
    RubberRect = NormalizedRect(Anchor.x, Anchor.y, x, y);
  }
}

// --- Mouse up ------------------------------------------------------------------------

void TPageEditor::PageMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  (void)button;  // any release finishes the gesture
  x = Snap(x);
  y = Snap(y);
  left_down_ = false;
  if (drag_cancelled_) {
    drag_cancelled_ = false;
    Tracking = false;
    shift_click_ = false;
  }
  if (shift_click_) {
    shift_click_ = false;
    ToggleAt(Anchor.x, Anchor.y);
    Paint();
  }
  if (Tracking) {
    // Choosing the resize tool cleared the selection; the resized element gets it back.
    const int32_t resized = HoverState == hsResizing ? HandleIndex : -1;
    switch (Tool) {
      case etNone:
        FinishRubberBand(shift, x, y);
        break;
      case etLine:
        FinishLine();
        break;
      case etBox:
        FinishBox();
        break;
      case etImage:
        FinishImage();
        break;
      default:  // placed with the press
        break;
    }
    // The tools are one-shot.
    if (Tool != etNone) SetTool(etNone);
    if (resized >= 0 && resized < Count()) {
      ClearSelection();
      Item(resized).Selected = true;
    }
    Tracking = false;
    Paint();
  }
  EndGesture();
  if (view_) view_->ShowSelectionToolPressed();
}

void TPageEditor::FinishRubberBand(TShiftState shift, int32_t x, int32_t y) {
  RubberRect = NormalizedRect(Anchor.x, Anchor.y, x, y);
  int32_t hits = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TPrinterAbstract& element = Item(i);
    if (element.Intersects(RubberRect)) {
      element.Selected = !element.Selected;
      ++hits;
    }
  }
  const int64_t width = int64_t{RubberRect.right} - RubberRect.left;
  const int64_t height = int64_t{RubberRect.bottom} - RubberRect.top;
  if (hits > 0 || width >= 3 || height >= 3) return;
  // A Ctrl+click on an element toggled it with the press already.
  const TRect dot{Anchor.x, Anchor.y, Anchor.x + 1, Anchor.y + 1};
  for (int32_t i = 0; i < Count(); ++i)
    if (Item(i).Intersects(dot)) return;
  // A click that hit nothing: inside a frame it picks the frame.
  const int32_t around = BoxAround(Anchor.x, Anchor.y);
  if (shift & ssCtrl) {
    if (around >= 0) Item(around).Selected = !Item(around).Selected;
    return;
  }
  ClearSelection();
  if (around >= 0) Item(around).Selected = true;
}

void TPageEditor::ToggleAt(int32_t x, int32_t y) {
  const TRect dot{x, y, x + 1, y + 1};
  bool hit = false;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Item(i).Intersects(dot)) continue;
    Item(i).Selected = !Item(i).Selected;
    hit = true;
  }
  if (hit) return;
  const int32_t around = BoxAround(x, y);
  if (around >= 0) Item(around).Selected = !Item(around).Selected;
}

void TPageEditor::FinishLine() {
  if (HoverState == hsResizing) {
    // Every drag step already put the start on the fixed end. A press and release on a
    // handle without any move leaves the line exactly as it was.
    HoverState = hsIdle;
    return;
  }
  auto* line = dynamic_cast<TPrinterLine*>(LastElement());
  if (!line) return;
  line->X = Anchor.x;
  line->Y = Anchor.y;
  if (std::abs(int64_t{line->DX}) < 2 && std::abs(int64_t{line->DY}) < 2) RemoveAt(Count() - 1);
}

void TPageEditor::FinishBox() {
  const int64_t width = int64_t{RubberRect.right} - RubberRect.left;
  const int64_t height = int64_t{RubberRect.bottom} - RubberRect.top;
  TPrinterBox* box = nullptr;
  if (HoverState == hsResizing) {
    HoverState = hsIdle;
    // Too small an outline keeps the old size.
    if (width > 3 && height > 3) box = HandleBox();
  } else {
    box = dynamic_cast<TPrinterBox*>(LastElement());
    // A click without a drag draws nothing: a 1-dot box could not even be picked again.
    if (box && (width < 2 || height < 2)) {
      RemoveAt(Count() - 1);
      return;
    }
  }
  if (!box) return;
  box->X = RubberRect.left;
  box->Y = RubberRect.top;
  box->Right = RubberRect.right;
  box->Bottom = RubberRect.bottom;
}

void TPageEditor::FinishImage() {
  auto* image = dynamic_cast<TPrinterImage*>(LastElement());
  if (!image) return;
  image->X = Anchor.x;
  image->Y = Anchor.y;
  image->Width = kNewImageSize;
  image->Height = kNewImageSize;
}

}  // namespace tessera
