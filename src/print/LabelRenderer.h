#pragma once
// Prints one label as the printer would: the label lines read with the template model,
// the data fields filled in, the elements drawn in the printer's fonts and pictures.

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "print/LabelFields.h"
#include "print/PrinterStore.h"

namespace tessera {

class TLabelRenderer {
 public:
  // With sense_length, a label whose "Q" line gives the length 0 is as long as its
  // elements need (the printer senses the end of the label) instead of the default.
  explicit TLabelRenderer(const TPrinterStore& store, bool sense_length = false)
      : store_(store), sense_length_(sense_length) {}

  // The label, kPrintWidth dots wide and as long as its "Q" line says. Raises ETessera
  // when a line cannot be read or a graphic is missing or not a two-colour PCX picture.
  TBitmap Render(const std::vector<std::string>& lines, const TLabelFields& fields) const;

 private:
  const TPrinterStore& store_;
  bool sense_length_;
};

// Dots a sensed label runs on below its lowest element.
inline constexpr int32_t kSensedLabelMargin = 8;

// Bytes of the printer's code page back to the program's (Windows-1251), which is what
// the font's table is laid out for.
std::string FromPrinterCodePage(const std::string& text, int32_t code_page);

}  // namespace tessera
