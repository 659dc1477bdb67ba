#pragma once
// Prints one label as the printer would: the label lines read with the template model,
// the data fields filled in, the elements drawn in the printer's fonts and pictures.

#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "print/LabelFields.h"
#include "print/PrinterStore.h"

namespace tessera {

// Where the renderer finds the bytes of a stored graphic (a PCX picture) by name; null when
// there is none.
using TGraphicBytes = std::function<const std::string*(const std::string& name)>;

class TLabelRenderer {
 public:
  // With sense_length, a label whose "Q" line gives the length 0 is as long as its
  // elements need (the printer senses the end of the label) instead of the default.
  explicit TLabelRenderer(const TPrinterStore& store, bool sense_length = false);
  explicit TLabelRenderer(TGraphicBytes graphics, bool sense_length = false)
      : graphics_(std::move(graphics)), sense_length_(sense_length) {}

  // The label, kPrintWidth dots wide and as long as its "Q" line says. Raises ETessera
  // when a line cannot be read or a graphic is missing or not a two-colour PCX picture.
  TBitmap Render(const std::vector<std::string>& lines, const TLabelFields& fields) const;

  // The same label as the designer lays it out: not turned by "ZB", and with the rectangle
  // each element covers on paper, in the order of the element lines, in *bounds.
  TBitmap RenderUnturned(const std::vector<std::string>& lines, const TLabelFields& fields,
                         std::vector<TRect>* bounds) const;

 private:
  TBitmap Draw(const std::vector<std::string>& lines, const TLabelFields& fields, bool& turn,
               std::vector<TRect>* bounds) const;

  TGraphicBytes graphics_;
  bool sense_length_;
};

// Dots a sensed label runs on below its lowest element.
inline constexpr int32_t kSensedLabelMargin = 8;

// Bytes of the printer's code page back to the program's (Windows-1251), which is what
// the font's table is laid out for.
std::string FromPrinterCodePage(const std::string& text, int32_t code_page);
// The program's text (Windows-1251) in the printer's code page, as the program sends it.
std::string ToPrinterCodePage(const std::string& text, int32_t code_page);

}  // namespace tessera
