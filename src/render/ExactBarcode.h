#pragma once
// The numeric symbols as the printer prints them: real EAN-13, EAN-8 and UPC-A with parity
// patterns and check digit, encoded by libzint. The designer's default preview sketches
// these kinds; this is what a reader scans. Code 39 needs nothing here: its preview is
// already the printed symbol.

#include <cstdint>
#include <string>
#include <vector>

namespace tessera {

struct TExactSymbol {
  // The digits the symbol carries, check digit included (13, 8 or 12).
  std::string digits;
  // One entry per module from the first guard bar to the last, 1 for a bar.
  std::vector<uint8_t> modules;
};

// Whether kind is one of the numeric kinds (EAN-13, EAN-8, UPC-A).
bool IsNumericBarcodeKind(int32_t kind);

// The check digit of the data digits (modulo 10, weights 3 and 1 from the right).
char NumericCheckDigit(const std::string& digits);

// Why text cannot be printed as a numeric kind, or empty when it can. The data is the
// digits without the check digit (12, 7 or 11) or with it; a check digit that does not
// match is refused rather than replaced, because it usually means a mistyped digit
// somewhere else, and a replaced one would turn that mistake into a valid number.
std::string ExactBarcodeProblem(int32_t kind, const std::string& text);

// The symbol of text; raises ETessera with ExactBarcodeProblem's text when it cannot be
// printed, or when the encoder fails.
TExactSymbol EncodeExactSymbol(int32_t kind, const std::string& text);

}  // namespace tessera
