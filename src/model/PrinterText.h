#pragma once
// A line of text in one of the printer's resident bitmap fonts: the "A" command.
// The data field is kept exactly as the command line holds it; the preview shows it
// literally (variable and counter references included) in the shared preview font.

#include <string>

#include "model/PrinterAbstract.h"
#include "platform/Bitmap.h"
#include "render/BitFont.h"

namespace tessera {

class TPrinterText : public TPrinterAbstract {
 public:
  // X is rounded towards zero to a multiple of 8; the preview is rendered at once.
  TPrinterText(int32_t x, int32_t y);

  TRect GetBounds() const override { return Bounds; }
  // Opens the text page of the property dialog, then renders whatever the answer.
  void Edit() override;
  // Draws the preview with AND so that only its black dots reach the page.
  void Draw(TCanvas& canvas) override;
  // The anchor moves by whole multiples of 8 (rounded down); Bounds moves unrounded.
  void MoveBy(int32_t dx, int32_t dy) override;
  TPaperInk PaperInk() const override { return Reverse ? TPaperInk::Reversed : TPaperInk::Black; }
  std::string EmitLine(const std::string& prefix) const override;
  // Fields 1-6 are numbers (the conversion error leaves the later ones untouched and
  // skips the rendering); field 7 is "N" for normal; the rest of the line is the data.
  void ParseLine(const std::string& line) override;
  int64_t PreviewDots() const override { return int64_t{Image.Width()} * Image.Height(); }

  // Rebuilds Image and Bounds from the fields with the shared preview font.
  void Render();
  // The style the fields give the preview.
  TTextStyle Style() const;

  int32_t Rotation = 0;  // 0 normal, 1 = 90, 2 = 180, 3 = 270 degrees
  int32_t Font = 1;      // printer font 1..4
  int32_t XMul = 1;
  int32_t YMul = 1;
  bool Reverse = false;           // white on black when printed; not shown in the preview
  std::string Data = "\"Text\"";  // as written in the command line, quotes included
  std::string Preamble;           // whole lines (CR LF ended) written before this one
  TBitmap Image;                  // the preview, black dots on white
};

}  // namespace tessera
