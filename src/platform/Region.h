#pragma once
// A polygon region filled by the winding rule, for the hit tests of lines and boxes.
// A dot (x, y) belongs to the region when its centre (x + 0.5, y + 0.5) has a non-zero
// winding number, so right and bottom edges are exclusive as for rectangles.

#include <vector>

#include "platform/Geometry.h"

namespace tessera {

class TRegion {
 public:
  explicit TRegion(std::vector<TPoint> polygon) : points_(std::move(polygon)) {}

  bool ContainsPoint(int32_t x, int32_t y) const;
  // True when any dot of the rectangle lies in the region. An empty rectangle has no dots.
  bool IntersectsRect(const TRect& r) const;
  // Smallest rectangle holding every vertex.
  TRect BoundingBox() const;

 private:
  int WindingAt(double x, double y) const;
  std::vector<TPoint> points_;
};

}  // namespace tessera
