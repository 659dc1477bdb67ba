/*
 * Owns the pixel vector of a bitmap and keeps its size within the class limits. It fills every
 * pixel on a resize and bounds-checks each single-pixel read and write.
 */
#include "platform/Bitmap.h"

#include <string>

#include "platform/Errors.h"

namespace tessera {

TBitmap::TBitmap(int32_t width, int32_t height, TColor fill) {
  SetSize(width, height, fill);
}

bool TBitmap::SizeAllowed(int64_t width, int64_t height) {
  // Both sides are already at most kMaxSide when the product is taken, so it cannot overflow.
  // 16384 x 2048 passes; 16384 x 2049 is refused.
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

void TBitmap::SetSize(int32_t width, int32_t height, TColor fill) {
  // Negative sizes are zeroed before the check, so a -5 x 10 request gives an empty bitmap rather
  // than an error.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (!SizeAllowed(width, height)) {
    throw ETessera("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                   " dots is too large");
  }
  width_ = width;
  height_ = height;
  // assign replaces every pixel, so old contents never survive a resize.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), ToRaw(fill));
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
  // Rows are width_ words apart, the same stride Scanline uses.
  return FromRaw(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = ToRaw(color);
}

void TBitmap::Fill(TColor color) {
  std::fill(pixels_.begin(), pixels_.end(), ToRaw(color));
}

}  // namespace tessera
