/*
 * Works out how far to move each selected element to align or space them, from their bounds alone,
 * and finds those bounds. AlignOffsets takes the area all the rectangles span and moves each one's
 * edge or centre onto it. DistributeOffsets orders the rectangles along one axis and spreads out
 * the inner ones so the gaps between them are equal. All the sums are in 64 bits, and Delta
 * saturates each result to int32.
 */
#include "editor/Align.h"

#include <algorithm>
#include <numeric>

#include "model/PrinterBox.h"
#include "model/PrinterLine.h"
#include "platform/Convert.h"

namespace tessera {

namespace {

// Offsets are computed in 64 bits: elements may sit anywhere in the 32-bit range.
int32_t Delta(int64_t to, int64_t from) {
  return SaturateToInt32(to - from);
}

}  // namespace

std::vector<TPoint> AlignOffsets(std::span<const TRect> bounds, TAlignEdge edge) {
  std::vector<TPoint> offsets(bounds.size());
  if (bounds.empty()) return offsets;
  // The union starts from the first rectangle, which is why an empty span returns early.
  int64_t left = bounds[0].left, top = bounds[0].top;
  int64_t right = bounds[0].right, bottom = bounds[0].bottom;
  for (const TRect& r : bounds) {
    left = std::min<int64_t>(left, r.left);
    top = std::min<int64_t>(top, r.top);
    right = std::max<int64_t>(right, r.right);
    bottom = std::max<int64_t>(bottom, r.bottom);
  }
  for (size_t i = 0; i < bounds.size(); ++i) {
    const TRect& r = bounds[i];
    TPoint& d = offsets[i];
    switch (edge) {
      case TAlignEdge::Left:
        d.x = Delta(left, r.left);
        break;
      case TAlignEdge::Right:
        d.x = Delta(right, r.right);
        break;
      case TAlignEdge::Top:
        d.y = Delta(top, r.top);
        break;
      case TAlignEdge::Bottom:
        d.y = Delta(bottom, r.bottom);
        break;
      case TAlignEdge::CentresAcross:
        // Centres use integer division. Example: a union from 0 to 101 has centre 50; a rectangle
        // from 10 to 20 has centre 15, so dx = 35.
        d.x = Delta((left + right) / 2, (int64_t{r.left} + r.right) / 2);
        break;
      case TAlignEdge::CentresDown:
        d.y = Delta((top + bottom) / 2, (int64_t{r.top} + r.bottom) / 2);
        break;
    }
  }
  return offsets;
}

std::vector<TPoint> DistributeOffsets(std::span<const TRect> bounds, bool horizontal) {
  std::vector<TPoint> offsets(bounds.size());
  const size_t n = bounds.size();
  // With two or fewer there is nothing between the ends to space.
  if (n < 3) return offsets;
  auto start = [&](size_t i) -> int64_t { return horizontal ? bounds[i].left : bounds[i].top; };
  auto end = [&](size_t i) -> int64_t { return horizontal ? bounds[i].right : bounds[i].bottom; };
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorts by start, then by end; stable_sort keeps the given order for full ties.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return start(a) != start(b) ? start(a) < start(b) : end(a) < end(b);
  });
  const size_t first = order.front();
  // The last is the one that reaches furthest, so the span it closes holds every other.
  const size_t last = *std::max_element(order.begin(), order.end(),
                                        [&](size_t a, size_t b) { return end(a) < end(b); });
  // The rectangle that reaches furthest is moved to the end of the order, even if it starts before
  // others.
  if (last != order.back()) {
    order.erase(std::find(order.begin(), order.end(), last));
    order.push_back(last);
  }
  int64_t sizes = 0;
  for (size_t i : order) sizes += end(i) - start(i);
  const int64_t gaps = static_cast<int64_t>(n) - 1;
  const int64_t free_space = end(last) - start(first) - sizes;
  // Whole dots: the first gaps take one dot more when the space does not divide evenly.
  const int64_t gap = free_space >= 0 ? free_space / gaps : -((-free_space + gaps - 1) / gaps);
  int64_t remainder = free_space - gap * gaps;
  int64_t at = end(first);
  // The first and last stay in place; only the inner ones are placed, one after another from the
  // first one's end.
  for (size_t k = 1; k + 1 < n; ++k) {
    const size_t i = order[k];
    at += gap;
    if (remainder > 0) {
      ++at;
      --remainder;
    }
    const int32_t delta = Delta(at, start(i));
    (horizontal ? offsets[i].x : offsets[i].y) = delta;
    at += end(i) - start(i);
  }
  return offsets;
}

TRect ElementBounds(const TPrinterAbstract& element) {
  if (const auto* line = dynamic_cast<const TPrinterLine*>(&element)) {
    // A line spans from X, Y to X + DX, Y + DY, and is normalized because the extents may be
    // negative.
    return NormalizedRect(line->X, line->Y, SaturateToInt32(int64_t{line->X} + line->DX),
                          SaturateToInt32(int64_t{line->Y} + line->DY));
  }
  if (const auto* box = dynamic_cast<const TPrinterBox*>(&element))
    return NormalizedRect(box->X, box->Y, box->Right, box->Bottom);
  return element.GetBounds();
}

}  // namespace tessera
