/*
 * Holds a glyph as one byte per row and draws only its black dots, so glyphs overlay whatever the
 * canvas already shows.
 */
#include "render/BitChar.h"

namespace tessera {

TBitChar::TBitChar(int32_t width, int32_t height) : Width(width), Height(height) {}

uint8_t TBitChar::SetRow(int32_t row, uint8_t bits) {
  if (row >= 0 && row < kMaxRows) Rows[row] = bits;
  return bits;
}

bool TBitChar::Dot(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= Width || row >= Height) return false;
  // The constructor does not bound Width and Height, so dots past the 8 columns or 32 stored rows
  // read as white.
  if (col >= kMaxWidth || row >= kMaxRows) return false;
  return (Rows[row] >> col) & 1;
}

void TBitChar::DrawTo(TCanvas& canvas, int32_t x, int32_t y) const {
  for (int32_t row = 0; row < Height && row < kMaxRows; ++row) {
    for (int32_t col = 0; col < Width && col < kMaxWidth; ++col) {
      if (Dot(col, row)) canvas.SetPixel(x + col, y + row, clBlack);
    }
  }
}

}  // namespace tessera
