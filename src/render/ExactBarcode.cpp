/*
 * Checks and encodes the numeric barcode kinds EAN-13, EAN-8 and UPC-A. ExactBarcodeProblem
 * rejects text that has the wrong length, non-digits or a wrong check digit. EncodeExactSymbol
 * runs that check first, hands only the data digits to libzint, and reads the bars from the first
 * row of zint's raster, checking their count before returning them.
 */
#include "render/ExactBarcode.h"

#include <zint.h>

#include <memory>

#include "platform/Errors.h"
#include "render/BarcodeGenerator.h"

namespace tessera {

namespace {

struct TNumericKind {
  const char* name;
  size_t data_digits;  // without the check digit
  int symbology;
};

// Returns null for every kind outside bkEan13..bkUpcA; this is how IsNumericBarcodeKind,
// ExactBarcodeProblem and EncodeExactSymbol tell the non-numeric kinds apart.
const TNumericKind* NumericKind(int32_t kind) {
  static constexpr TNumericKind kKinds[3] = {
      {"EAN-13", 12, BARCODE_EANX}, {"EAN-8", 7, BARCODE_EANX}, {"UPC-A", 11, BARCODE_UPCA}};
  return kind >= bkEan13 && kind <= bkUpcA ? &kKinds[kind] : nullptr;
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

struct TZintDelete {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

bool IsNumericBarcodeKind(int32_t kind) {
  return NumericKind(kind) != nullptr;
}

// Example: for 4006381 the sum from the right is 1×3 + 8×1 + 3×3 + 6×1 + 0×3 + 0×1 + 4×3 = 38, and
// (10 − 8) % 10 gives 2; the outer modulo turns a sum ending in 0 into the digit 0 rather than 10.
char NumericCheckDigit(const std::string& digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string ExactBarcodeProblem(int32_t kind, const std::string& text) {
  const TNumericKind* k = NumericKind(kind);
  if (!k) return {};
  const std::string quoted = "barcode data \"" + text + "\"";
  // An empty text passes AllDigits but fails the length test. EAN-13 takes 12 or 13 digits, EAN-8
  // takes 7 or 8, and UPC-A takes 11 or 12.
  if (!AllDigits(text) || (text.size() != k->data_digits && text.size() != k->data_digits + 1)) {
    return Format("%s cannot be printed as %s: give %zu digits, or %zu with the check digit",
                  quoted.c_str(), k->name, k->data_digits, k->data_digits + 1);
  }
  if (text.size() == k->data_digits + 1) {
    const char expected = NumericCheckDigit(text.substr(0, k->data_digits));
    if (text.back() != expected) {
      return Format(
          "%s has the check digit %c where %c belongs: check the digits, or give the "
          "first %zu and let the printer add it",
          quoted.c_str(), text.back(), expected, k->data_digits);
    }
  }
  return {};
}

TExactSymbol EncodeExactSymbol(int32_t kind, const std::string& text) {
  if (const std::string problem = ExactBarcodeProblem(kind, text); !problem.empty())
    throw ETessera(problem);
  const TNumericKind* k = NumericKind(kind);
  if (!k) throw ETessera(Format("barcode kind %d has no exact symbol", kind));
  // A given check digit is dropped here, so the encoder sees only data digits; the check digit in
  // out.digits is computed below.
  const std::string data = text.substr(0, k->data_digits);

  std::unique_ptr<zint_symbol, TZintDelete> symbol(ZBarcode_Create());
  if (!symbol) throw ETessera("Cannot encode barcode: out of memory");
  symbol->symbology = k->symbology;
  symbol->show_hrt = 0;
  symbol->output_options |= BARCODE_NO_QUIET_ZONES;
  // Half scale gives one raster dot per module; the bars are drawn by the caller.
  symbol->scale = 0.5f;
  const int result =
      ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                 static_cast<int>(data.size()), 0);
  // zint results below ZINT_ERROR are only warnings and still leave a symbol.
  if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_height < 1) {
    throw ETessera(Format("Cannot encode %s \"%s\": %s", k->name, data.c_str(), symbol->errtxt));
  }
  TExactSymbol out;
  out.digits = data + NumericCheckDigit(data);
  // The first raster row crosses every bar (guard bars only ever reach further down).
  const int width = symbol->bitmap_width;
  out.modules.resize(static_cast<size_t>(width));
  // zint's bitmap holds three colour bytes per dot, so x * 3 is the first byte of dot x in row 0;
  // a dark byte counts as a bar.
  for (int x = 0; x < width; ++x) out.modules[x] = symbol->bitmap[x * 3] < 128 ? 1 : 0;
  // EAN-8 has 67 modules (3 + 4×7 + 5 + 4×7 + 3), and EAN-13 and UPC-A have 95; in both cases the
  // first and last modules must be guard bars.
  const size_t expected_modules = k->data_digits == 7 ? 67 : 95;
  if (out.modules.size() != expected_modules || out.modules.front() != 1 || out.modules.back() != 1)
    throw ETessera(Format("Cannot encode %s \"%s\": unexpected symbol from the encoder", k->name,
                          data.c_str()));
  return out;
}

}  // namespace tessera
