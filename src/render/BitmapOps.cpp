/*
 * Turns rectangles and bitmaps by quarter turns, using the rotation codes of BitmapOps.h.
 * RotateRect gives only the turned size, anchored at the rectangle's left or bottom edge.
 * RotateBitmap writes into a target the caller has already sized, while RotatedCopy allocates the
 * target itself and moves raw pixel words.
 */
#include "render/BitmapOps.h"

namespace tessera {

TRect RotateRect(int32_t rotation, const TRect& r) {
  const int32_t w = r.Width(), h = r.Height();
  switch (rotation) {
    case 1:
      return {r.left - h, r.bottom - w, r.left, r.bottom};
    case 2:
      return {r.left - w, r.bottom, r.left, r.bottom + h};
    case 3:
      return {r.left, r.bottom, r.left + h, r.bottom + w};
    default:
      return r;
  }
}

void RotateBitmap(const TBitmap& source, TBitmap& target, int32_t rotation) {
  const int32_t w = source.Width(), h = source.Height();
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* line = source.Scanline(y);
    for (int32_t x = 0; x < w; ++x) {
      const TColor c = TBitmap::FromRaw(line[x]);
      switch (rotation) {
        case 1:
          // Turn 1 maps source (x, y) to (y, w - 1 - x): with w 3 and h 2, source dot (2, 0) lands
          // at (0, 0) and dot (0, 0) at (0, 2).
          target.SetPixel(y, w - 1 - x, c);
          break;
        case 2:
          target.SetPixel(w - 1 - x, h - 1 - y, c);
          break;
        case 3:
          target.SetPixel(h - 1 - y, x, c);
          break;
        default:
          target.SetPixel(x, y, c);
          break;
      }
    }
  }
}

TBitmap RotatedCopy(const TBitmap& source, int32_t rotation) {
  // Rotation 0, and any code outside 1..3, returns a plain copy of the source.
  if (rotation < 1 || rotation > 3) return source;
  // The target is exactly the turned size, so every dot lands inside it: raw words are
  // moved straight, without the per-dot checks of RotateBitmap.
  const int32_t w = source.Width(), h = source.Height();
  const bool swap = rotation == 1 || rotation == 3;
  TBitmap target(swap ? h : w, swap ? w : h);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* line = source.Scanline(y);
    switch (rotation) {
      case 1:
        for (int32_t x = 0; x < w; ++x) target.Scanline(w - 1 - x)[y] = line[x];
        break;
      case 2: {
        uint32_t* out = target.Scanline(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) out[w - 1 - x] = line[x];
        break;
      }
      default:
        // Only rotation 3 reaches here; its map (h - 1 - y, x) is the same as RotateBitmap's case
        // 3.
        for (int32_t x = 0; x < w; ++x) target.Scanline(x)[h - 1 - y] = line[x];
        break;
    }
  }
  return target;
}

}  // namespace tessera
