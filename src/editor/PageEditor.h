#pragma once
// The page editor: owns the template being edited, paints it one pixel per printer dot on an
// 8-dot grid, and turns mouse gestures into selection, creation, moving and resizing of
// elements. Toolkit-free: the widget forwards its mouse events here and shows the picture
// this hands to its view.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/EditTools.h"
#include "editor/EditorView.h"
#include "model/Template.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Stream.h"

namespace tessera {

enum THoverState : uint8_t { hsOverHandle = 0, hsResizing = 1, hsIdle = 2 };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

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
  void DeleteSelected();
  void SetTool(TEditTool tool);

  void PageMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void PageMouseMove(TShiftState shift, int32_t x, int32_t y);
  void PageMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);

  // The template being edited; the commands work on it directly and the caller repaints.
  TTemplate Template;
  // Rubber band, new-box outline or box-resize outline during a drag.
  TRect RubberRect{};
  TEditTool Tool = etNone;
  // Element whose resize handle is under the mouse or being dragged.
  int32_t HandleIndex = 0;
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

 private:
  int32_t Count() const;
  TPrinterAbstract& Item(int32_t index) const;
  void RemoveAt(int32_t index);
  TPrinterAbstract* LastElement() const;
  // The smallest box whose area holds the point, or -1: a press inside a box that hits
  // nothing else picks the box, not only a press on its outline.
  int32_t BoxAround(int32_t x, int32_t y) const;
  // The element HandleIndex names, if it is still a line (or box) in the list.
  TPrinterLine* HandleLine() const;
  TPrinterBox* HandleBox() const;
  int32_t Step() const { return GridStep > 0 ? GridStep : 8; }
  int32_t Snap(int32_t v) const { return v / Step() * Step(); }

  void DrawGrid(TCanvas& canvas);
  void DrawReferenceFrame(TCanvas& canvas);
  void DrawElements(TCanvas& canvas);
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

  TPageEditorView* view_ = nullptr;
  TBitmap picture_;
  int32_t height_ = 0;
};

}  // namespace tessera
