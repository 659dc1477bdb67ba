#pragma once
// One glyph of the printer's bitmap font: up to 8 columns and 32 rows of dots.

#include <cstdint>

#include "platform/Canvas.h"

namespace tessera {

class TBitChar {
 public:
  static constexpr int32_t kMaxWidth = 8;
  static constexpr int32_t kMaxRows = 32;

  // A blank glyph of the given size.
  TBitChar(int32_t width, int32_t height);

  // Stores one row (bit c = column c, column 0 leftmost) and returns it. Rows outside
  // 0..31 are ignored.
  uint8_t SetRow(int32_t row, uint8_t bits);
  // Whether the dot is black; dots outside the glyph are white.
  bool Dot(int32_t col, int32_t row) const;
  // Sets the canvas pixel of every black dot to black; white dots leave the canvas as is.
  void DrawTo(TCanvas& canvas, int32_t x, int32_t y) const;

  int32_t Width;
  int32_t Height;
  uint8_t Rows[kMaxRows] = {};
};

}  // namespace tessera
