/*
 * Holds the element-kind table as one constexpr array and looks rows up by command letter. Both
 * functions read the same static array, so the span and the pointers they return stay valid for
 * the whole program.
 */
#include "model/ElementKinds.h"

#include <array>

#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterDateTime.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"

namespace tessera {

namespace {

// Turns each element class's constructor into a plain function, so every row's Create field can
// hold a pointer of one type.
template <class T>
TElementPtr Make(int32_t x, int32_t y) {
  return std::make_unique<T>(x, y);
}

// One row per kind. Date and time fields are read and printed but not drawn by hand.
constexpr std::array kKinds = {
    TElementKind{'A', "text", nullptr, Make<TPrinterText>, ppText, 7, true,
                 "16,16,0,2,1,1,N,\"TEXT\""},
    TElementKind{'B', "barcode", nullptr, Make<TPrinterBarCode>, ppBarcode, 8, false,
                 "16,120,0,E30,2,4,72,B,\"460700123456\""},
    TElementKind{'L', "line", "OE", Make<TPrinterLine>, ppLine, 0, false, "O16,104,336,4"},
    TElementKind{'X', "box", nullptr, Make<TPrinterBox>, ppBox, 0, false, "8,8,2,368,440"},
    TElementKind{'G', "image", "G", Make<TPrinterImage>, ppImage, 0, false, "G16,16,\"LOGO\""},
    TElementKind{'T', "date and time", "DT", Make<TPrinterDateTime>, ppNone, 0, false, "DDD.MN.Y4"},
};

}  // namespace

std::span<const TElementKind> ElementKinds() {
  return kKinds;
}

const TElementKind* FindElementKind(char letter) {
  // Returns the first row whose letter matches exactly; the match is case-sensitive, so 'a' finds
  // nothing although 'A' is text.
  for (const TElementKind& kind : kKinds) {
    if (kind.Letter == letter) return &kind;
  }
  return nullptr;
}

}  // namespace tessera
