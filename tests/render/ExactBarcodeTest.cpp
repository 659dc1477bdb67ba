/*
 * Checks the exact barcode path: check digits of numeric data, the messages for data a printer
 * would refuse, the module patterns of EAN-13, EAN-8 and UPC-A symbols, and how TBarcodeGenerator
 * draws them. The expected modules are rebuilt here from the L, G and R code sets and compared
 * with EncodeExactSymbol. The generator tests compare an exact drawing with the sketch drawn from
 * the same settings: same place and size, except for room for the printed digits. Data that cannot
 * be printed exactly must leave the sketch and its host messages unchanged.
 */
#include "render/ExactBarcode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Errors.h"
#include "render/BarcodeGenerator.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

// Under the standard EAN/UPC rule the weights are 3 and 1 from the rightmost digit. For
// 400638133393 the weighted sum is 89, so the check is 1; for 000000000001 the sum is 3, so the
// check is 7.
TEST(ExactBarcode, CheckDigits) {
  const struct {
    const char* digits;
    char check;
  } cases[] = {
      {"400638133393", '1'}, {"460700123456", '2'}, {"9638507", '4'},
      {"03600029145", '2'},  {"00000000000", '0'},  {"000000000001", '7'},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericCheckDigit(c.digits), c.check) << c.digits;
}

TEST(ExactBarcode, WhatThePrinterRefuses) {
  const struct {
    int32_t kind;
    const char* text;
    // An empty problem means printable. Otherwise only this prefix is compared, so a case may give
    // just the start of a long message.
    const char* problem;  // start of the message; empty when printable
  } cases[] = {
      {bkEan13, "400638133393", ""},
      {bkEan13, "4006381333931", ""},
      {bkEan13, "4006381333930",
       "barcode data \"4006381333930\" has the check digit 0 where 1 "
       "belongs: check the digits, or give the first 12"},
      {bkEan13, "40063813339",
       "barcode data \"40063813339\" cannot be printed as EAN-13: give 12 "
       "digits, or 13 with the check digit"},
      {bkEan13, "40063813339312", "barcode data \"40063813339312\" cannot be printed as EAN-13"},
      {bkEan13, "", "barcode data \"\" cannot be printed as EAN-13"},
      {bkEan13, "4006381333 31", "barcode data \"4006381333 31\" cannot be printed as EAN-13"},
      {bkEan8, "9638507", ""},
      {bkEan8, "96385074", ""},
      {bkEan8, "96385073", "barcode data \"96385073\" has the check digit 3 where 4 belongs"},
      {bkEan8, "963850", "barcode data \"963850\" cannot be printed as EAN-8: give 7 digits, or 8"},
      {bkUpcA, "03600029145", ""},
      {bkUpcA, "036000291452", ""},
      {bkUpcA, "036000291453", "barcode data \"036000291453\" has the check digit 3 where 2"},
      {bkUpcA, "0360002914521",
       "barcode data \"0360002914521\" cannot be printed as UPC-A: give 11"},
      {bkCode39, "anything at all", ""},
      {bkCode39Check, "", ""},
      {-1, "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    const std::string problem = ExactBarcodeProblem(c.kind, c.text);
    // Comparing only the prefix lets the shorter cases ignore the advice that follows the first
    // clause.
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem);
    // Without this line, an empty expected prefix would match any message, so printable cases
    // would never fail.
    EXPECT_EQ(problem.empty(), *c.problem == '\0') << problem;
    // Only numeric kinds are encoded exactly, so only they must throw; Code 39 and unknown kinds
    // are never unprintable here.
    if (IsNumericBarcodeKind(c.kind) && !problem.empty()) {
      EXPECT_THROW(EncodeExactSymbol(c.kind, c.text), ETessera);
    }
  }
}

// The modules of the digits of one half, by code set (odd parity L, even G, right R).
std::string Digit(char set, int digit) {
  // Seven modules per digit in the L set, indexed by digit. The R and G patterns are derived from
  // it below rather than stored.
  static const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                     "0110001", "0101111", "0111011", "0110111", "0001011"};
  std::string l = kL[digit], out;
  if (set == 'L') return l;
  for (char c : l) out += c == '0' ? '1' : '0';  // R: L inverted
  if (set == 'R') return out;
  // G is R read backwards, so G is never the same pattern as L.
  return std::string(out.rbegin(), out.rend());  // G: R reversed
}

std::string Modules(const TExactSymbol& s) {
  std::string out;
  for (uint8_t m : s.modules) out += m ? '1' : '0';
  return out;
}

TEST(ExactBarcode, SymbolsFollowTheParityTables) {
  // EAN-13 4006381333931: the first digit 4 chooses the parities L G L L G G.
  std::string ean13 = "101";
  const char* parity = "LGLLGG";
  const std::string digits = "4006381333931";
  // digits[0] gets no modules of its own; it is carried only by the parity pattern of the next six
  // digits.
  for (int i = 0; i < 6; ++i) ean13 += Digit(parity[i], digits[1 + i] - '0');
  ean13 += "01010";
  for (int i = 7; i < 13; ++i) ean13 += Digit('R', digits[i] - '0');
  ean13 += "101";
  // Twelve digits and thirteen with the correct check digit must yield the same symbol and the
  // same completed digits.
  for (const char* text : {"400638133393", "4006381333931"}) {
    const TExactSymbol s = EncodeExactSymbol(bkEan13, text);
    EXPECT_EQ(s.digits, digits);
    EXPECT_EQ(Modules(s), ean13);
  }
  // EAN-8 and UPC-A have no parity choice: L on the left, R on the right.
  const auto plain = [](const std::string& d) {
    std::string m = "101";
    for (size_t i = 0; i < d.size() / 2; ++i) m += Digit('L', d[i] - '0');
    m += "01010";
    for (size_t i = d.size() / 2; i < d.size(); ++i) m += Digit('R', d[i] - '0');
    return m + "101";
  };
  EXPECT_EQ(Modules(EncodeExactSymbol(bkEan8, "9638507")), plain("96385074"));
  // Eleven UPC-A digits are completed with their check digit 2 before encoding.
  EXPECT_EQ(EncodeExactSymbol(bkUpcA, "03600029145").digits, "036000291452");
  EXPECT_EQ(Modules(EncodeExactSymbol(bkUpcA, "03600029145")), plain("036000291452"));
}

// Narrow width 2 and height 30 are fixed, so sizes and rows can be compared across kinds and
// rotations.
TBarcodeGenerator Make(int32_t kind, bool exact, bool human_readable, int32_t rotation,
                       const std::string& text) {
  TBarcodeGenerator g;
  g.SetKind(kind);
  g.SetNarrow(2);
  g.SetHeight(30);
  g.SetHumanReadable(human_readable);
  g.SetRotation(rotation);
  g.SetExact(exact);
  g.SetText(text);
  return g;
}

TEST(ExactBarcode, GeneratorDrawsTheSymbolInTheSketchesPlace) {
  const TExactSymbol symbol = EncodeExactSymbol(bkEan13, "400638133393");
  for (int32_t rotation = 0; rotation < 4; ++rotation) {
    for (bool hr : {false, true}) {
      SCOPED_TRACE(std::to_string(rotation) + (hr ? " with text" : ""));
      const TBarcodeGenerator sketch = Make(bkEan13, false, hr, rotation, "400638133393");
      const TBarcodeGenerator exact = Make(bkEan13, true, hr, rotation, "400638133393");
      ASSERT_NE(exact.Bitmap(), nullptr);
      // The printed digits need more room than the sketch's twelve at this module width.
      const int32_t along = rotation % 2 ? 1 : 0;
      const int32_t exact_size[2] = {exact.Bitmap()->Width(), exact.Bitmap()->Height()};
      const int32_t sketch_size[2] = {sketch.Bitmap()->Width(), sketch.Bitmap()->Height()};
      // With the text shown, the exact drawing is 12 dots longer than the sketch; across the bars
      // it keeps the same size.
      EXPECT_EQ(exact_size[along], sketch_size[along] + (hr ? 12 : 0));
      EXPECT_EQ(exact_size[1 - along], sketch_size[1 - along]);
      EXPECT_NE(*exact.Bitmap(), *sketch.Bitmap());
    }
  }
  // Unturned: one white module, then every module twice (narrow 2) on every bar row.
  const TBarcodeGenerator g = Make(bkEan13, true, false, 0, "4006381333931");
  // Each module becomes two dots at narrow 2, after a two-dot white lead. The resize pads the rest
  // of the row with white up to the bitmap width.
  std::string expected = "00";
  for (uint8_t m : symbol.modules) expected += m ? "11" : "00";
  expected.resize(static_cast<size_t>(g.Bitmap()->Width()), '0');
  // Rows 0, 17 and 29 cover the top, middle and bottom of the 30-dot bar height; each must be
  // identical.
  for (int32_t y : {0, 17, 29}) {
    std::string row;
    for (int32_t x = 0; x < g.Bitmap()->Width(); ++x) row += g.Bitmap()->IsBlack(x, y) ? '1' : '0';
    EXPECT_EQ(row, expected) << y;
  }
}

TEST(ExactBarcode, UnprintableDataKeepsTheSketch) {
  // Three bad inputs: a wrong check digit, too few digits, and a letter.
  for (const char* text : {"4006381333932", "12", "12A"}) {
    SCOPED_TRACE(text);
    testing::TRecordingHost sketch_host, exact_host;
    std::optional<TBarcodeGenerator> sketch, exact;
    {
      TScopedHost scope(&sketch_host);
      sketch = Make(bkEan13, false, true, 1, text);
    }
    {
      TScopedHost scope(&exact_host);
      exact = Make(bkEan13, true, true, 1, text);
    }
    EXPECT_EQ(*exact->Bitmap(), *sketch->Bitmap());
    EXPECT_EQ(exact_host.messages, sketch_host.messages);
  }
  // Code 39 is the same in both views.
  EXPECT_EQ(*Make(bkCode39Check, true, true, 2, "AB-1").Bitmap(),
            *Make(bkCode39Check, false, true, 2, "AB-1").Bitmap());
}

}  // namespace
}  // namespace tessera
