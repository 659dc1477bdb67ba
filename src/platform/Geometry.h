#pragma once
// Points and rectangles in printer dots. Right and bottom edges are exclusive.

#include <algorithm>
#include <cstdint>

namespace tessera {

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  TPoint TopLeft() const { return {left, top}; }
  TPoint BottomRight() const { return {right, bottom}; }
  // Non-empty overlap; touching or empty rectangles do not intersect.
  bool Intersects(const TRect& other) const {
    return !IsEmpty() && !other.IsEmpty() &&
           std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
  }
  TRect Offset(int32_t dx, int32_t dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Cuts the segment from (x0, y0) to (x0 + dx, y0 + dy) to the box [xmin, xmax] x
// [ymin, ymax]: t0 <= t1 are the parameters of the ends of the part inside, 0 and 1 the
// segment's own ends. False when no part is inside. Working on the parameters keeps the
// direction exact when the segment is billions of dots long.
bool ClipSegment(double x0, double y0, double dx, double dy, double xmin, double ymin, double xmax,
                 double ymax, double& t0, double& t1);

// Colours in the 0x00BBGGRR form the command language's host toolkit used.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clSilver = 0xC0C0C0;

}  // namespace tessera
