#pragma once
// A 32-bit top-down pixel bitmap. Every preview, page and picture is one of these;
// the GUI shows it without copying (the pixel layout is QImage::Format_RGB32).

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace tessera {

class TBitmap {
 public:
  // Largest bitmap we allocate: bounds every preview whatever a template says.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t{16384} * 2048;  // 32 Mi pixels, 128 MiB

  TBitmap() = default;
  TBitmap(int32_t width, int32_t height, TColor fill = clWhite);

  // Resizes and fills. Sizes below zero count as zero; sizes beyond the bounds raise ETessera.
  void SetSize(int32_t width, int32_t height, TColor fill = clWhite);
  static bool SizeAllowed(int64_t width, int64_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Pixels outside the bitmap read as white and ignore writes.
  TColor Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor color);
  bool IsBlack(int32_t x, int32_t y) const { return Pixel(x, y) == clBlack; }

  // Raw 0xFFRRGGBB words, row after row.
  uint32_t* Scanline(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Scanline(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  const uint32_t* Data() const { return pixels_.data(); }
  uint32_t* Data() { return pixels_.data(); }
  int32_t BytesPerLine() const { return width_ * 4; }

  void Fill(TColor color);

  static uint32_t ToRaw(TColor color) {
    return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  }
  static TColor FromRaw(uint32_t raw) {
    return ((raw & 0xFF) << 16) | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
  }

  friend bool operator==(const TBitmap&, const TBitmap&) = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace tessera
