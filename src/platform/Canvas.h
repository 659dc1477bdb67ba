#pragma once
// The drawing operations the label previews use, over one TBitmap. Rectangles are
// (left, top, right, bottom) with right and bottom exclusive; lines leave out their final point.

#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

namespace tessera {

enum class TPenStyle { Solid, DashDot, Dot, Clear };
enum class TBrushStyle { Solid, Clear };
// Plain copy, or source AND destination (black dots stay black, white leaves the page).
enum class TCopyMode { SrcCopy, SrcAnd };

struct TPen {
  TColor color = clBlack;
  int32_t width = 1;
  TPenStyle style = TPenStyle::Solid;
};

struct TBrush {
  TColor color = clWhite;
  TBrushStyle style = TBrushStyle::Solid;
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

  TPen pen;
  TBrush brush;
  TCopyMode copy_mode = TCopyMode::SrcCopy;

  TBitmap& Bitmap() { return bitmap_; }

  TColor Pixel(int32_t x, int32_t y) const { return bitmap_.Pixel(x, y); }
  void SetPixel(int32_t x, int32_t y, TColor color) { bitmap_.SetPixel(x, y, color); }

  // Fills with the brush (nothing when the brush is clear).
  void FillRect(const TRect& r);
  // Brush interior, then a pen outline centred on the edge of (left, top)-(right-1, bottom-1).
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  // Ellipse inscribed in the rectangle: brush inside, pen outline.
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

  void MoveTo(int32_t x, int32_t y) { pen_pos_ = {x, y}; }
  // Draws from the pen position to (x, y) without (x, y) itself, then moves there.
  void LineTo(int32_t x, int32_t y);
  TPoint PenPos() const { return pen_pos_; }

  // Dotted rectangle drawn by inverting every other dot along the edge.
  void DrawFocusRect(const TRect& r);

  // Copies the source with its top-left corner at (x, y) using the copy mode.
  void Draw(int32_t x, int32_t y, const TBitmap& source);
  // As Draw, but source dots of the transparent colour leave the page unchanged.
  void DrawTransparent(int32_t x, int32_t y, const TBitmap& source, TColor transparent);
  // Nearest-dot stretch of the whole source into dest using the copy mode; with
  // use_transparent, dots of the transparent colour are skipped.
  void StretchDraw(const TRect& dest, const TBitmap& source, bool use_transparent = false,
                   TColor transparent = clWhite);

 private:
  void PlotPen(int32_t x, int32_t y);
  bool ClipLongLine(TPoint& from, TPoint& to, bool& keep_last) const;
  void CopyDot(int32_t x, int32_t y, uint32_t raw_source);

  TBitmap& bitmap_;
  TPoint pen_pos_{};
};

}  // namespace tessera
