/*
 * Gives the behaviour every element shares unless it overrides it: empty bounds at the anchor,
 * wrapping moves, clamped shifts and the default pen and brush. Edit, EmitLine and ParseLine raise
 * the abstract-call error, so each kind must supply its own.
 */
#include "model/PrinterAbstract.h"

namespace tessera {

TRect TPrinterAbstract::GetBounds() const {
  return NormalizedRect(X, Y, X, Y);
}

void TPrinterAbstract::Edit() {
  throw EAbstractError();
}

void TPrinterAbstract::Draw(TCanvas& canvas) {
  canvas.pen.color = InkColor;
  canvas.pen.style = TPenStyle::Solid;
  canvas.brush.color = PaperColor;
  canvas.brush.style = TBrushStyle::Solid;
}

void TPrinterAbstract::DrawFocus(TCanvas& canvas) {
  canvas.DrawFocusRect(Bounds);
}

bool TPrinterAbstract::Intersects(const TRect& r) {
  return Bounds.Intersects(r);
}

bool TPrinterAbstract::HitHandle(const TRect&) const {
  return false;
}

// Example: X = 2147483647 moved by 1 becomes -2147483648.
void TPrinterAbstract::MoveBy(int32_t dx, int32_t dy) {
  // Wraps like the 32-bit numbers of the command language instead of overflowing.
  X = static_cast<int32_t>(static_cast<uint32_t>(X) + static_cast<uint32_t>(dx));
  Y = static_cast<int32_t>(static_cast<uint32_t>(Y) + static_cast<uint32_t>(dy));
}

std::string TPrinterAbstract::EmitLine(const std::string&) const {
  throw EAbstractError();
}

void TPrinterAbstract::ParseLine(const std::string&) {
  throw EAbstractError();
}

void TPrinterAbstract::ShiftOnPaper(int64_t dx, int64_t dy) {
  // The sum is taken in 64 bits, so it cannot overflow before Near clamps it into the canvas
  // range.
  X = Near(X + dx);
  Y = Near(Y + dy);
}

}  // namespace tessera
