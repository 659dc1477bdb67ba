/*
 * Implements the frame element through its four edge coordinates and border thickness. Outline
 * turns them into a polygon of the border band, which Intersects tests as a region and Draw uses
 * to place the handles. MoveBy and ShiftOnPaper move all four coordinates together, so the size is
 * kept.
 */
#include "model/PrinterBox.h"

#include <algorithm>

#include "model/Toolkit.h"
#include "platform/Host.h"
#include "platform/Region.h"

namespace tessera {

namespace {

// Moves wrap around as 32-bit values do instead of overflowing.
int32_t Wrapped(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void TPrinterBox::Edit() {
  Host().EditElement(*this, ppBox);
}

std::array<TPoint, 10> TPrinterBox::Outline() const {
  // Works in 64 bits before NearPoint clamps each point. Example: X=8, Y=8, Right=368, Bottom=440,
  // Thickness=2 gives an outer rectangle from (7,7) to (369,441) and inner x edges at 11 and 365.
  const int64_t x = X, y = Y, r = Right, b = Bottom, t = Thickness;
  return {NearPoint(x - 1, y - 1),
          NearPoint(r + 1, y - 1),
          NearPoint(r + 1, b + 1),
          NearPoint(x - 1, b + 1),
          NearPoint(x - 1, y),
          NearPoint(x + t + 1, y),
          NearPoint(x + t + 1, b - t - 1),
          NearPoint(r - t - 1, b - t - 1),
          NearPoint(r - t - 1, y + t),
          NearPoint(x + t + 1, y + t)};
}

bool TPrinterBox::Intersects(const TRect& r) {
  // Only the band is hit: a rectangle lying wholly inside the frame's empty middle does not select
  // it.
  const auto outline = Outline();
  return TRegion({outline.begin(), outline.end()}).IntersectsRect(r);
}

bool TPrinterBox::HitHandle(const TRect& r) const {
  // Only r's top-left point is tested. For Right 368, Bottom 440 and Thickness 2, the handle runs
  // from (366,435) to (371,443).
  const int64_t right = Right, bottom = Bottom, t = Thickness;
  const TRegion handle({NearPoint(right - t, bottom - t - 3), NearPoint(right + 3, bottom - t - 3),
                        NearPoint(right + 3, bottom + 3), NearPoint(right - t, bottom + 3)});
  return handle.ContainsPoint(r.left, r.top);
}

void TPrinterBox::MoveBy(int32_t dx, int32_t dy) {
  X = Wrapped(X, dx);
  Y = Wrapped(Y, dy);
  Right = Wrapped(Right, dx);
  Bottom = Wrapped(Bottom, dy);
}

void TPrinterBox::Draw(TCanvas& canvas) {
  TPrinterAbstract::Draw(canvas);
  const auto outline = Outline();
  canvas.brush.style = TBrushStyle::Clear;
  canvas.pen.color = clBlack;
  // Wider than any bitmap can be, so clamping the pen changes nothing visible.
  canvas.pen.width = static_cast<int32_t>(std::min<int64_t>(Thickness, kFar));
  // The pen is centred on the outline: pulling it in by half keeps a thick border
  // roughly within the box's corners.
  const int64_t a = Thickness / 2;
  // Example: Thickness 4 gives a = 2, so the rectangle runs from (X+2, Y+2) to (Right-2,
  // Bottom-2).
  canvas.Rectangle(Near(int64_t{X} + a), Near(int64_t{Y} + a), Near(int64_t{Right} - a),
                   Near(int64_t{Bottom} - a));
  if (Selected) DrawResizeHandles(canvas, RectFromPoints(outline[0], outline[2]));
}

std::string TPrinterBox::EmitLine(const std::string& prefix) const {
  return prefix + Format("X%d,%d,%d,%d,%d\r\n", X, Y, Thickness, Right, Bottom);
}

void TPrinterBox::ParseLine(const std::string& line) {
  std::string rest = line, field;
  // A bad number raises EConvertError at its field; the fields before it keep their new values.
  NextField(rest, ",", field);
  X = StrToInt(field);
  NextField(rest, ",", field);
  Y = StrToInt(field);
  NextField(rest, ",", field);
  Thickness = StrToInt(field);
  NextField(rest, ",", field);
  Right = StrToInt(field);
  NextField(rest, ",", field);
  Bottom = StrToInt(field);
}

void TPrinterBox::ShiftOnPaper(int64_t dx, int64_t dy) {
  TPrinterAbstract::ShiftOnPaper(dx, dy);
  Right = Near(Right + dx);
  Bottom = Near(Bottom + dy);
}

}  // namespace tessera
