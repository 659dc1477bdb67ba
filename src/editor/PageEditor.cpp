#include "editor/PageEditor.h"

#include <algorithm>
#include <exception>

#include "model/Toolkit.h"
#include "platform/Canvas.h"
#include "platform/Host.h"
#include "print/ExactView.h"
#include "print/PrinterClock.h"
#include "render/BitFont.h"

namespace tessera {

namespace {

int32_t PaintHeight(int32_t y_size) {
  return std::clamp<int32_t>(y_size, 0, TPageEditor::kMaxPaintHeight);
}

}  // namespace

TPageEditor::TPageEditor(TPageEditorView* view) : view_(view) {
  // Created with the editor so that a missing glyph file is reported at start-up, not at
  // the first text element.
  PreviewFont();
  height_ = PaintHeight(Template.Settings.YSize);
}

// --- Element list access -------------------------------------------------------------

int32_t TPageEditor::Count() const {
  return static_cast<int32_t>(Template.Elements.Count());
}

TPrinterAbstract& TPageEditor::Item(int32_t index) const {
  return Template.Elements.Items(index);
}

void TPageEditor::RemoveAt(int32_t index) {
  Template.Elements.Delete(index);
}

TPrinterAbstract* TPageEditor::LastElement() const {
  return Count() > 0 ? &Item(Count() - 1) : nullptr;
}

// --- Painting ------------------------------------------------------------------------

void TPageEditor::Paint() {
  height_ = PaintHeight(Template.Settings.YSize);
  // Reused between paints: a drag repaints on every mouse move.
  picture_.SetSize(kPageWidth, height_, clWhite);
  TCanvas canvas(picture_);
  DrawGrid(canvas);
  DrawReferenceFrame(canvas);
  DrawElements(canvas);
  DrawPrintWidthMarker(canvas);
  DrawRubberBand(canvas);
  if (view_) view_->ShowPicture(picture_);
}

void TPageEditor::DrawGrid(TCanvas& canvas) {
  // Grid points on the right and bottom edges (x = width, y = height) fall outside.
  const int32_t step = Step();
  const uint32_t dot = TBitmap::ToRaw(kGridColor);
  TBitmap& bitmap = canvas.Bitmap();
  for (int32_t y = 0; y < bitmap.Height(); y += step) {
    uint32_t* row = bitmap.Scanline(y);
    for (int32_t x = 0; x < bitmap.Width(); x += step) row[x] = dot;
  }
}

void TPageEditor::DrawReferenceFrame(TCanvas& canvas) {
  canvas.DrawFocusRect(NormalizedRect(Template.Settings.MarginLeft, Template.Settings.MarginTop,
                                      kPageWidth, height_));
}

void TPageEditor::DrawElements(TCanvas& canvas) {
  if (ExactView && DrawPrintedLabel(canvas)) return;
  for (int32_t i = 0; i < Count(); ++i) {
    Item(i).SetExactSymbols(ExactBarcodes || ExactView);
    Item(i).Draw(canvas);
  }
}

bool TPageEditor::DrawPrintedLabel(TCanvas& canvas) {
  TExactPicture printed;
  try {
    // Pictures of stored graphics come from the current folder, as in the preview.
    printed = DrawAsPrinted(Template, SampleFields(Template, TPrinterClock(ExactViewClock).Now()),
                            PicturesInFolder("."));
  } catch (const std::exception& error) {
    ExactViewProblem = error.what();
    return false;
  }
  ExactViewProblem.clear();
  // The elements are still drawn as usual, off the page: that keeps what hit tests and
  // handles rely on up to date.
  TBitmap offpage(canvas.Bitmap().Width(), canvas.Bitmap().Height(), clWhite);
  TCanvas offpage_canvas(offpage);
  for (int32_t i = 0; i < Count(); ++i) {
    Item(i).SetExactSymbols(true);
    Item(i).Draw(offpage_canvas);
  }
  const TBitmap& label = printed.Picture;
  const int32_t width = std::min(label.Width(), canvas.Bitmap().Width());
  const int32_t height = std::min(label.Height(), canvas.Bitmap().Height());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (label.IsBlack(x, y)) canvas.Bitmap().SetPixel(x, y, clBlack);
    }
  }
  // Where a filled field takes more or less room than its reference, the element is
  // picked where it prints.
  for (int32_t i = 0; i < Count() && static_cast<size_t>(i) < printed.Bounds.size(); ++i) {
    const TRect& r = printed.Bounds[static_cast<size_t>(i)];
    if (r.right > r.left && r.bottom > r.top) Item(i).Bounds = r;
    if (Item(i).Selected) Item(i).DrawFocus(canvas);
  }
  // Graphics without a picture here are shown as the preview shows them (a frame).
  for (int index : printed.LeftOut) {
    if (index >= 0 && index < Count()) Item(index).Draw(canvas);
  }
  return true;
}

void TPageEditor::DrawPrintWidthMarker(TCanvas& canvas) {
  canvas.pen = {clRed, 1, TPenStyle::DashDot};
  canvas.MoveTo(kPrintWidthX, 0);
  canvas.LineTo(kPrintWidthX, height_);
}

void TPageEditor::DrawRubberBand(TCanvas& canvas) {
  if (Tool == etLine || !Tracking) return;
  canvas.brush = {clWhite, TBrushStyle::Solid};
  canvas.pen.color = clBlack;
  canvas.DrawFocusRect(RubberRect);
}

// --- Template text -------------------------------------------------------------------

void TPageEditor::SaveToStream(TMemoryStream& stream, bool with_settings) {
  if (with_settings) {
    Template.SaveToStream(stream);
  } else {
    Template.Elements.SaveToStream(stream);
  }
}

void TPageEditor::LoadFromStream(TMemoryStream& stream) {
  Host().SetStatus(1, "Generating preview ...");
  Host().ProcessEvents();
  Template.LoadFromStream(stream);
  Paint();
  Host().SetStatus(1, "Ready.");
}

void TPageEditor::Clear() {
  Template.Clear();
}

std::string TPageEditor::GetFormName() const {
  return Template.Settings.Name;
}

void TPageEditor::SetFormName(const std::string& name) {
  Template.Settings.Name = name;
}

// --- Selection -----------------------------------------------------------------------

int32_t TPageEditor::SelectedCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) n += Item(i).Selected ? 1 : 0;
  return n;
}

std::vector<int32_t> TPageEditor::SelectedIndexes() const {
  std::vector<int32_t> indexes;
  for (int32_t i = 0; i < Count(); ++i) {
    if (Item(i).Selected) indexes.push_back(i);
  }
  return indexes;
}

void TPageEditor::ClearSelection() {
  for (int32_t i = 0; i < Count(); ++i) Item(i).Selected = false;
}

int32_t TPageEditor::ElementAt(const TRect& r) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (Item(i).Intersects(r)) return i;
  }
  return -1;
}

void TPageEditor::DeleteSelected(const std::string& step) {
  Change(step, [this] {
    for (int32_t i = Count() - 1; i >= 0; --i) {
      if (Item(i).Selected) RemoveAt(i);
    }
  });
  Paint();
}

void TPageEditor::SetTool(TEditTool tool) {
  Tool = tool;
  if (view_) {
    const TEditToolInfo* info = FindEditTool(tool);
    view_->SetApplicationCursor(info ? info->Cursor : TEditorCursor::Default);
  }
  if (tool != etNone) {
    ClearSelection();
    Paint();
  }
}

void TPageEditor::ShowControlCursor(TEditorCursor cursor) {
  if (view_) view_->SetControlCursor(cursor);
}

}  // namespace tessera
