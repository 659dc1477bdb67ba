/*
 * Holds a text element's printer fields and keeps a preview bitmap of its data in step with them.
 * Render turns the fields into a TTextStyle and asks the shared preview font for the bitmap and
 * its bounds. The constructor, Edit and ParseLine each call Render after the fields change. Draw
 * re-anchors Bounds from the rotation and the bitmap size. MoveBy shifts the anchor in steps of 8
 * and shifts Bounds exactly.
 */
#include "model/PrinterText.h"

#include <algorithm>
#include <limits>

#include "platform/Convert.h"
#include "platform/Host.h"
#include "render/BitFont.h"

namespace tessera {

// Integer division truncates towards zero: x = 13 gives 8, and x = -13 gives -8.
TPrinterText::TPrinterText(int32_t x, int32_t y) : TPrinterAbstract(x / 8 * 8, y) {
  Render();
}

void TPrinterText::Edit() {
  Host().EditElement(*this, ppText);
  Render();
}

TTextStyle TPrinterText::Style() const {
  TTextStyle style;
  // Any number outside the four printer fonts previews as the first cell; taking one off
  // the lowest number would overflow.
  style.FontIndex = Font >= 1 && Font <= 4 ? Font - 1 : -1;
  style.Rotation = Rotation;
  style.XMul = XMul;
  style.YMul = YMul;
  return style;
}

void TPrinterText::Render() {
  std::string s = Data;
  // Each quote is stripped on its own, so a lone leading or trailing quote is dropped as well. The
  // text between them is rendered literally.
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  TRect r;
  PreviewFont().TextBitmap(Style(), X, Y, s, Image, r);
  Bounds = r;
}

void TPrinterText::Draw(TCanvas& canvas) {
  const int64_t w = Image.Width(), h = Image.Height();
  int64_t x0 = X, y0 = Y;
  // The anchor is a different corner for each rotation. A 40 x 16 preview at (100, 50) with
  // rotation 2 gets Bounds from (60, 34) to (100, 50).
  switch (Rotation) {
    case 1:
      y0 -= h;
      break;
    case 2:
      x0 -= w;
      y0 -= h;
      break;
    case 3:
      x0 -= w;
      break;
    default:
      break;
  }
  // Saturation keeps Bounds representable when X or Y is near the ends of the 32-bit range.
  Bounds = {SaturateToInt32(x0), SaturateToInt32(y0), SaturateToInt32(x0 + w),
            SaturateToInt32(y0 + h)};
  // The copy mode is left set on the canvas after this call.
  canvas.copy_mode = TCopyMode::SrcAnd;
  canvas.Draw(Bounds.left, Bounds.top, Image);
  if (Selected) DrawCornerHandles(canvas, Bounds);
}

void TPrinterText::MoveBy(int32_t dx, int32_t dy) {
  // dx & ~7 rounds down in two's complement: 13 gives 8, and -3 gives -8. The next Draw recomputes
  // Bounds from the rounded anchor.
  X = SaturateToInt32(int64_t{X} + (dx & ~7));
  Y = SaturateToInt32(int64_t{Y} + (dy & ~7));
  Bounds = {SaturateToInt32(int64_t{Bounds.left} + dx), SaturateToInt32(int64_t{Bounds.top} + dy),
            SaturateToInt32(int64_t{Bounds.right} + dx),
            SaturateToInt32(int64_t{Bounds.bottom} + dy)};
}

std::string TPrinterText::EmitLine(const std::string& prefix) const {
  // Built by concatenation so that the data goes out byte for byte, NULs included.
  return prefix + Preamble + "A" + std::to_string(X) + "," + std::to_string(Y) + "," +
         std::to_string(Rotation) + "," + std::to_string(Font) + "," + std::to_string(XMul) + "," +
         std::to_string(YMul) + "," + (Reverse ? "R" : "N") + "," + Data + kCrLf;
}

void TPrinterText::ParseLine(const std::string& line) {
  std::string s = line, field;
  // Pointers let one loop fill the six numeric fields in their written order.
  int32_t* const numbers[] = {&X, &Y, &Rotation, &Font, &XMul, &YMul};
  for (int32_t* target : numbers) {
    NextField(s, ",", field);
    *target = StrToInt(field);
  }
  NextField(s, ",", field);
  // Anything other than a single N or n, including an empty field, reads as reversed.
  Reverse = !(field.size() == 1 && (field[0] == 'N' || field[0] == 'n'));
  // Everything after the seventh comma, further commas included, is the data.
  Data = s;
  Render();
}

}  // namespace tessera
