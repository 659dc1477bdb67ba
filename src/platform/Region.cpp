/*
 * Tests dots against a polygon by the non-zero winding rule. ContainsPoint takes the winding
 * number at one dot's centre. IntersectsRect scans each row shared by the rectangle and the
 * bounding box, sorts the edge crossings on that row's centre line, and checks each span of
 * non-zero winding for a dot of the rectangle.
 */
#include "platform/Region.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessera {

// Upward edges that pass the point on its left add one, and downward edges that pass it on its
// right subtract one. The sign of the cross product gives the side.
int TRegion::WindingAt(double px, double py) const {
  int winding = 0;
  const size_t n = points_.size();
  for (size_t i = 0; i < n; ++i) {
    const double x0 = points_[i].x, y0 = points_[i].y;
    const double x1 = points_[(i + 1) % n].x, y1 = points_[(i + 1) % n].y;
    if (y0 <= py) {
      if (y1 > py && (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0) > 0) ++winding;
    } else if (y1 <= py && (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0) < 0) {
      --winding;
    }
  }
  return winding;
}

bool TRegion::ContainsPoint(int32_t x, int32_t y) const {
  if (points_.size() < 3) return false;
  return WindingAt(x + 0.5, y + 0.5) != 0;
}

TRect TRegion::BoundingBox() const {
  if (points_.empty()) return {};
  TRect box{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const TPoint& p : points_) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool TRegion::IntersectsRect(const TRect& r) const {
  if (r.IsEmpty() || points_.size() < 3) return false;
  const TRect box = BoundingBox();
  const int64_t y0 = std::max<int64_t>(r.top, box.top);
  const int64_t y1 = std::min<int64_t>(r.bottom, box.bottom);
  const size_t n = points_.size();
  // Row by row: the region's spans at the row's dot centres against the rectangle's span.
  for (int64_t y = y0; y < y1; ++y) {
    const double py = y + 0.5;
    std::vector<std::pair<double, int>> crossings;
    for (size_t i = 0; i < n; ++i) {
      const double ax = points_[i].x, ay = points_[i].y;
      const double bx = points_[(i + 1) % n].x, by = points_[(i + 1) % n].y;
      // The half-open test skips horizontal edges, so the division below never divides by zero.
      if ((ay <= py && by > py) || (by <= py && ay > py)) {
        const double x = ax + (py - ay) * (bx - ax) / (by - ay);
        crossings.emplace_back(x, by > ay ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (winding == 0) continue;
      // Dots whose centres lie in [a, b), against the rectangle's dots.
      const double a = crossings[k].first, b = crossings[k + 1].first;
      // The first dot whose centre reaches a is ceil(a - 0.5). For a = 2.3 that is dot 2, which
      // lies inside the span when b = 5 but not when b = 2.4.
      const double x_lo = std::max<double>(r.left, std::ceil(a - 0.5));
      if (x_lo < r.right && x_lo + 0.5 < b) return true;
    }
  }
  return false;
}

}  // namespace tessera
