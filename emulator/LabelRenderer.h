#pragma once
// Prints one label as the printer would: the label lines read with the template model,
// the data fields filled in, the elements drawn in the printer's fonts and pictures.

#include <string>
#include <vector>

#include "emulator/LabelFields.h"
#include "emulator/PrinterStore.h"
#include "platform/Bitmap.h"

namespace tessera {

class TLabelRenderer {
 public:
  explicit TLabelRenderer(const TPrinterStore& store) : store_(store) {}

  // The label, kPrintWidth dots wide and as long as its "Q" line says. Raises ETessera
  // when a line cannot be read or a graphic is missing or not a two-colour PCX picture.
  TBitmap Render(const std::vector<std::string>& lines, const TLabelFields& fields) const;

 private:
  const TPrinterStore& store_;
};

// Bytes of the printer's code page back to the program's (Windows-1251), which is what
// the font's table is laid out for.
std::string FromPrinterCodePage(const std::string& text, int32_t code_page);

}  // namespace tessera
