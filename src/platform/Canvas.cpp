/*
 * Software rasteriser that paints lines, rectangles, ellipses, focus rectangles and bitmap copies
 * into the canvas's own TBitmap using the current pen, brush and copy mode. Each shape clips its
 * span to the bitmap first, so coordinates far outside cost nothing. Sums that could overflow
 * int32 are done in 64 bits. PlotPen is the one dot primitive for pen output; wide pens become
 * filled squares through FillRect, with the caller's brush saved and restored. LineTo starts from
 * the pen position and walks Bresenham steps, clipping long lines first through ClipLongLine.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessera {

namespace {

// Clamps a span to the bitmap so that huge coordinates never cost time.
void ClipSpan(int64_t& lo, int64_t& hi, int32_t size) {
  // lo may end above hi when the span lies wholly off one side. Callers loop while lo < hi or
  // guard with max, so nothing is drawn then.
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, size);
}

}  // namespace

// Lines from templates may run billions of dots; only the part near the bitmap is walked.
// Short lines are left alone so that their dots are exactly Bresenham's.
bool TCanvas::ClipLongLine(TPoint& from, TPoint& to, bool& keep_last) const {
  keep_last = false;
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  // Lines no longer than 65536 dots on either axis skip clipping.
  if (std::max(std::llabs(dx), std::llabs(dy)) <= 65536) return true;
  // The clip window is the bitmap grown by the pen width plus 2 on every side, so a wide pen's
  // square at the cut point still reaches the bitmap edge.
  const double m = std::max(1, pen.width) + 2;
  const double xmin = -m, ymin = -m, xmax = bitmap_.Width() + m, ymax = bitmap_.Height() + m;
  double t0 = 0.0, t1 = 1.0;
  if (!ClipSegment(from.x, from.y, double(dx), double(dy), xmin, ymin, xmax, ymax, t0, t1)) {
    return false;
  }
  const TPoint a{static_cast<int32_t>(std::lround(from.x + t0 * dx)),
                 static_cast<int32_t>(std::lround(from.y + t0 * dy))};
  const TPoint b{static_cast<int32_t>(std::lround(from.x + t1 * dx)),
                 static_cast<int32_t>(std::lround(from.y + t1 * dy))};
  // When the far end was cut off, LineTo plots one extra step so the cut point itself is drawn. An
  // uncut line keeps its usual open last point.
  keep_last = t1 < 1.0;
  from = a;
  to = b;
  return true;
}

void TCanvas::FillRect(const TRect& r) {
  if (brush.style == TBrushStyle::Clear) return;
  int64_t x0 = r.left, x1 = r.right, y0 = r.top, y1 = r.bottom;
  ClipSpan(x0, x1, bitmap_.Width());
  ClipSpan(y0, y1, bitmap_.Height());
  const uint32_t raw = TBitmap::ToRaw(brush.color);
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t* line = bitmap_.Scanline(static_cast<int32_t>(y));
    // std::max guards the empty span where clipping left x1 below x0.
    std::fill(line + x0, line + std::max(x0, x1), raw);
  }
}

void TCanvas::PlotPen(int32_t x, int32_t y) {
  if (pen.style == TPenStyle::Clear) return;
  const int32_t w = std::max(1, pen.width);
  if (w == 1) {
    bitmap_.SetPixel(x, y, pen.color);
    return;
  }
  // The square starts w / 2 before the point: a 3-dot pen at x = 10 covers 9..11, and a 4-dot pen
  // covers 8..11.
  const int64_t lo = w / 2;
  TRect square{static_cast<int32_t>(x - lo), static_cast<int32_t>(y - lo),
               static_cast<int32_t>(x - lo + w), static_cast<int32_t>(y - lo + w)};
  // The brush is borrowed for FillRect and put back, so callers see their own brush afterwards.
  TBrush saved = brush;
  brush = {pen.color, TBrushStyle::Solid};
  FillRect(square);
  brush = saved;
}

void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Swapped corners are accepted. The fill covers left..right-1 and top..bottom-1, the same dots
  // as the outline.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  FillRect({left, top, right, bottom});
  // A rectangle less than one dot wide or high gets no outline.
  if (pen.style == TPenStyle::Clear || int64_t{right} - left < 1 || int64_t{bottom} - top < 1) {
    return;
  }
  const int32_t r = right - 1, b = bottom - 1;
  const int32_t w = std::max(1, pen.width);
  if (w == 1) {
    // Only the visible part of each edge is walked.
    for (int32_t x = std::max(left, -1); x <= std::min(r, bitmap_.Width()); ++x) {
      PlotPen(x, top);
      PlotPen(x, b);
    }
    for (int32_t y = std::max(top, -1); y <= std::min(b, bitmap_.Height()); ++y) {
      PlotPen(left, y);
      PlotPen(r, y);
    }
    return;
  }
  // For wider pens each edge becomes a band w dots thick, centred like PlotPen's square. Each band
  // is clamped into half the int32 range before it becomes a TRect.
  const int32_t lo = w / 2;
  const TBrush saved = brush;
  brush = {pen.color, TBrushStyle::Solid};
  auto band = [&](int64_t l, int64_t t, int64_t rr, int64_t bb) {
    auto c = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    FillRect({c(l), c(t), c(rr), c(bb)});
  };
  band(int64_t{left} - lo, int64_t{top} - lo, int64_t{r} - lo + w, int64_t{top} - lo + w);
  band(int64_t{left} - lo, int64_t{b} - lo, int64_t{r} - lo + w, int64_t{b} - lo + w);
  band(int64_t{left} - lo, int64_t{top} - lo, int64_t{left} - lo + w, int64_t{b} - lo + w);
  band(int64_t{r} - lo, int64_t{top} - lo, int64_t{r} - lo + w, int64_t{b} - lo + w);
  brush = saved;
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // Centre and radii are doubles, so the sum of two int32 coordinates cannot overflow. Dots are
  // tested at their centres, hence the + 0.5.
  const double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0;
  const double rx = (double(right) - left) / 2.0, ry = (double(bottom) - top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  auto inside = [&](int64_t x, int64_t y) {
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  int64_t x0 = left, x1 = right, y0 = top, y1 = bottom;
  ClipSpan(x0, x1, bitmap_.Width());
  ClipSpan(y0, y1, bitmap_.Height());
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      if (!inside(x, y)) continue;
      // A dot is an edge when any of its four neighbours is outside; edges get the pen and the
      // interior gets the brush. Neighbours are tested even past the clipped span, so clipping
      // creates no false edges. For 0,0 to 10,10 the dot (0,5) is an edge and (5,5) is interior.
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge && pen.style != TPenStyle::Clear) {
        PlotPen(static_cast<int32_t>(x), static_cast<int32_t>(y));
      } else if (!edge && brush.style == TBrushStyle::Solid) {
        bitmap_.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), brush.color);
      }
    }
  }
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  TPoint from = pen_pos_;
  // The pen position moves even when nothing is drawn, so a clear pen or a fully clipped line
  // still acts as a move.
  pen_pos_ = {x, y};
  if (pen.style == TPenStyle::Clear) return;
  TPoint to{x, y};
  bool keep_last = false;
  if (!ClipLongLine(from, to, keep_last)) return;
  int64_t x0 = from.x, y0 = from.y;
  const int64_t x1 = to.x, y1 = to.y;
  // Error-term Bresenham: dy is kept negative so that err = dx + dy balances the two axes.
  const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  // Dash-dot and dot patterns in dots, as on/off run lengths.
  static const int kDashDot[] = {9, 6, 3, 6};
  static const int kDot[] = {1, 1};
  const int* pattern = nullptr;
  int pattern_len = 0;
  if (pen.style == TPenStyle::DashDot) pattern = kDashDot, pattern_len = 4;
  if (pen.style == TPenStyle::Dot) pattern = kDot, pattern_len = 2;
  int run = 0, run_pos = 0;
  const int64_t margin = std::max(1, pen.width) + 1;
  // The step count is the longer axis, so the end point is plotted only when keep_last adds one
  // step. A line from (0,0) to (3,1) plots (0,0), (1,0) and (2,1).
  const int64_t steps = std::max(dx, -dy) + (keep_last ? 1 : 0);
  for (int64_t i = 0; i < steps; ++i) {
    bool on = true;
    if (pattern) {
      // The pattern advances on every step, visible or not, so dashes stay aligned with the line
      // start. Dash-dot is 9 on, 6 off, 3 on, 6 off.
      on = (run % 2) == 0;
      if (++run_pos >= pattern[run]) run = (run + 1) % pattern_len, run_pos = 0;
    }
    // Steps off the bitmap are still walked, and ClipLongLine bounds how many there are. Only dots
    // within pen width + 1 of the bitmap are plotted.
    if (on && x0 >= -margin && y0 >= -margin && x0 < bitmap_.Width() + margin &&
        y0 < bitmap_.Height() + margin) {
      PlotPen(static_cast<int32_t>(x0), static_cast<int32_t>(y0));
    }
    const int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void TCanvas::DrawFocusRect(const TRect& r) {
  if (r.IsEmpty()) return;
  auto invert = [&](int32_t x, int32_t y) {
    // Only dots whose x + y is even are inverted, which gives a checkered outline. Each dot is
    // inverted once, so drawing the same rectangle twice restores the pixels.
    if ((static_cast<int64_t>(x) + y) % 2 != 0) return;
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return;
    uint32_t& p = bitmap_.Scanline(y)[x];
    p ^= 0x00FFFFFFu;
  };
  const int32_t right = r.right - 1, bottom = r.bottom - 1;
  const int32_t xa = std::max(r.left, -1), xb = std::min(right, bitmap_.Width());
  for (int32_t x = xa; x <= xb; ++x) {
    invert(x, r.top);
    // This guard, like the one on the right edge, keeps a one-dot-high or one-dot-wide rectangle
    // from inverting the same dots twice.
    if (bottom != r.top) invert(x, bottom);
  }
  const int32_t ya = std::max(r.top + 1, -1), yb = std::min(bottom - 1, bitmap_.Height());
  for (int32_t y = ya; y <= yb; ++y) {
    invert(r.left, y);
    if (right != r.left) invert(right, y);
  }
}

void TCanvas::CopyDot(int32_t x, int32_t y, uint32_t raw_source) {
  uint32_t& d = bitmap_.Scanline(y)[x];
  // With SrcAnd, a white source dot leaves the destination as it was and a black one blackens it.
  // Any other mode copies the source.
  d = copy_mode == TCopyMode::SrcAnd ? (d & raw_source) : raw_source;
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source) {
  int64_t x0 = x, x1 = int64_t{x} + source.Width(), y0 = y, y1 = int64_t{y} + source.Height();
  ClipSpan(x0, x1, bitmap_.Width());
  ClipSpan(y0, y1, bitmap_.Height());
  for (int64_t py = y0; py < y1; ++py) {
    // py - y and px - x stay within the source, because the span was clipped to both the
    // destination and x plus the source size.
    const uint32_t* src = source.Scanline(static_cast<int32_t>(py - y));
    for (int64_t px = x0; px < x1; ++px) {
      CopyDot(static_cast<int32_t>(px), static_cast<int32_t>(py), src[px - x]);
    }
  }
}

void TCanvas::DrawTransparent(int32_t x, int32_t y, const TBitmap& source, TColor transparent) {
  const uint32_t skip = TBitmap::ToRaw(transparent);
  int64_t x0 = x, x1 = int64_t{x} + source.Width(), y0 = y, y1 = int64_t{y} + source.Height();
  ClipSpan(x0, x1, bitmap_.Width());
  ClipSpan(y0, y1, bitmap_.Height());
  for (int64_t py = y0; py < y1; ++py) {
    const uint32_t* src = source.Scanline(static_cast<int32_t>(py - y));
    for (int64_t px = x0; px < x1; ++px) {
      const uint32_t s = src[px - x];
      // The transparent colour is compared in raw form, so only an exact match is skipped.
      if (s != skip) CopyDot(static_cast<int32_t>(px), static_cast<int32_t>(py), s);
    }
  }
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source, bool use_transparent,
                          TColor transparent) {
  if (dest.IsEmpty() || source.Empty()) return;
  const uint32_t skip = TBitmap::ToRaw(transparent);
  const int64_t dw = dest.Width(), dh = dest.Height();
  int64_t x0 = dest.left, x1 = dest.right, y0 = dest.top, y1 = dest.bottom;
  ClipSpan(x0, x1, bitmap_.Width());
  ClipSpan(y0, y1, bitmap_.Height());
  for (int64_t py = y0; py < y1; ++py) {
    // Nearest-neighbour mapping: a 4-row source stretched over 8 rows gives source rows
    // 0,0,1,1,2,2,3,3.
    const int64_t sy = (py - dest.top) * source.Height() / dh;
    const uint32_t* src = source.Scanline(static_cast<int32_t>(sy));
    for (int64_t px = x0; px < x1; ++px) {
      const uint32_t s = src[(px - dest.left) * source.Width() / dw];
      if (use_transparent && s == skip) continue;
      CopyDot(static_cast<int32_t>(px), static_cast<int32_t>(py), s);
    }
  }
}

}  // namespace tessera
