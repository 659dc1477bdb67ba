/*
 * Draws, hit-tests, edits and writes a straight line element whose end is its start plus (DX, DY).
 * Sums of a coordinate and a delta are done in 64 bits and then brought within kFar by Near before
 * they reach the canvas. Intersects builds a band from Outline and passes it to a TRegion.
 * HitHandle and FixedEnd share InHandle to decide which end a drag grabs. EmitLine and ParseLine
 * carry the text form, where the letter after "L" chooses XorMode.
 */
#include "model/PrinterLine.h"

#include <algorithm>
#include <cmath>

#include "model/Toolkit.h"
#include "platform/Geometry.h"
#include "platform/Host.h"
#include "platform/Region.h"

namespace tessera {

namespace {

bool InHandle(int64_t px, int64_t py, int64_t cx, int64_t cy) {
  return px >= cx - 2 && px < cx + 2 && py >= cy - 2 && py < cy + 2;
}

// Cuts the segment to the square of side 2 * kFar, keeping its direction, so that a
// line reaching far outside the page still draws its visible part at the right slope.
bool ClipFar(double& x0, double& y0, double& x1, double& y1) {
  const double lim = static_cast<double>(kFar);
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0.0, t1 = 1.0;
  if (!ClipSegment(x0, y0, dx, dy, -lim, -lim, lim, lim, t0, t1)) return false;
  // t0 and t1 are the fractions of the segment that stay inside. The new start goes into
  // temporaries first, because x1 and y1 are worked out from the old x0 and y0.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

}  // namespace

void TPrinterLine::Edit() {
  Host().EditElement(*this, ppLine);
}

std::array<TPoint, 4> TPrinterLine::Outline() const {
  const int64_t x = X, y = Y, ex = int64_t{X} + DX, ey = int64_t{Y} + DY;
  // Only the sign of the product matters here. It picks the diagonal along which the ±3 offsets
  // run perpendicular to the line: for DX = 5 and DY = 5 the corners shift by (+3, -3) and (-3,
  // +3).
  const int64_t sign = int64_t{DX} * DY;
  // DY is tested first, so a zero-length line takes the horizontal band, 3 dots above and 3 below.
  if (DY == 0)
    return {NearPoint(x, y - 3), NearPoint(ex, y - 3), NearPoint(ex, y + 3), NearPoint(x, y + 3)};
  if (DX == 0)
    return {NearPoint(x - 3, y), NearPoint(x - 3, ey), NearPoint(x + 3, ey), NearPoint(x + 3, y)};
  if (sign > 0)
    return {NearPoint(x + 3, y - 3), NearPoint(ex + 3, ey - 3), NearPoint(ex - 3, ey + 3),
            NearPoint(x - 3, y + 3)};
  return {NearPoint(x + 3, y + 3), NearPoint(ex + 3, ey + 3), NearPoint(ex - 3, ey - 3),
          NearPoint(x - 3, y - 3)};
}

bool TPrinterLine::Intersects(const TRect& r) {
  const auto outline = Outline();
  // Hit testing is delegated to a region built from the four band corners.
  return TRegion({outline.begin(), outline.end()}).IntersectsRect(r);
}

bool TPrinterLine::HitHandle(const TRect& r) const {
  const int64_t ex = int64_t{X} + DX, ey = int64_t{Y} + DY;
  // Only the rectangle's top-left point is tested against each end.
  return InHandle(r.left, r.top, X, Y) || InHandle(r.left, r.top, ex, ey);
}

TPoint TPrinterLine::FixedEnd(const TRect& r) const {
  const int64_t ex = int64_t{X} + DX, ey = int64_t{Y} + DY;
  // The end handle is tested first. When one point lies in both handles, as on a line shorter than
  // 4 dots, the start is what stays put.
  return InHandle(r.left, r.top, ex, ey) ? TPoint{X, Y} : NearPoint(ex, ey);
}

void TPrinterLine::Draw(TCanvas& canvas) {
  TPrinterAbstract::Draw(canvas);
  canvas.brush.style = TBrushStyle::Clear;
  canvas.pen.width = 1;
  const int64_t ex = int64_t{X} + DX, ey = int64_t{Y} + DY;
  // When every coordinate is within kFar, the line goes straight to the canvas and casting ex and
  // ey to 32 bits is exact.
  if (std::max({std::llabs(X), std::llabs(Y), std::llabs(ex), std::llabs(ey)}) <= kFar) {
    canvas.MoveTo(X, Y);
    canvas.LineTo(static_cast<int32_t>(ex), static_cast<int32_t>(ey));
  } else {
    double x0 = X, y0 = Y, x1 = static_cast<double>(ex), y1 = static_cast<double>(ey);
    // Farther out, the segment is cut to the square first. Clamping each end with Near alone would
    // change the slope.
    if (ClipFar(x0, y0, x1, y1)) {
      canvas.MoveTo(Near(std::llround(x0)), Near(std::llround(y0)));
      canvas.LineTo(Near(std::llround(x1)), Near(std::llround(y1)));
    }
  }
  // Start goes in left/top and end in right/bottom, unnormalised, because DrawEndHandles paints
  // exactly those two corners.
  if (Selected) DrawEndHandles(canvas, {Near(X), Near(Y), Near(ex), Near(ey)});
}

std::string TPrinterLine::EmitLine(const std::string& prefix) const {
  return prefix + Format("%s%d,%d,%d,%d\r\n", XorMode ? "LE" : "LO", X, Y, DX, DY);
}

void TPrinterLine::ParseLine(const std::string& line) {
  // "O" is the plain line; every other letter ("E", "W", "S", ...) is taken as
  // exclusive-or and written back as "LE".
  XorMode = line.empty() || (line[0] != 'O' && line[0] != 'o');
  // With the letter removed, the comma fields are X, Y, DX and DY in that order. A bad number
  // stops parsing with the earlier fields already set.
  std::string rest = line.empty() ? line : line.substr(1), field;
  NextField(rest, ",", field);
  X = StrToInt(field);
  NextField(rest, ",", field);
  Y = StrToInt(field);
  NextField(rest, ",", field);
  DX = StrToInt(field);
  NextField(rest, ",", field);
  DY = StrToInt(field);
}

}  // namespace tessera
