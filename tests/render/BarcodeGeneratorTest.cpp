#include "render/BarcodeGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "render/BitFont.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

using testing::TRecordingHost;

struct TParams {
  int32_t kind = 0;
  int32_t narrow = 1;
  int32_t wide = 2;
  int32_t height = 10;
  bool human_readable = false;
  int32_t rotation = 0;
};

TBarcodeGenerator Make(const TParams& p, const std::string& text) {
  TBarcodeGenerator g;
  g.SetKind(p.kind);
  g.SetNarrow(p.narrow);
  g.SetWide(p.wide);
  g.SetHeight(p.height);
  g.SetHumanReadable(p.human_readable);
  g.SetRotation(p.rotation);
  g.SetText(text);
  return g;
}

// One dot row as '1' (black) and '0' (white).
std::string Row(const TBitmap& b, int32_t y) {
  std::string s;
  for (int32_t x = 0; x < b.Width(); ++x) s += b.IsBlack(x, y) ? '1' : '0';
  return s;
}

// Each module of a pattern repeated narrow times.
std::string Expand(const std::string& modules, int32_t narrow) {
  std::string s;
  for (char c : modules) s.append(static_cast<size_t>(narrow), c);
  return s;
}

// Nine Code 39 elements written as n and w, bar first, in dots.
std::string Elements(const std::string& nw, int32_t narrow, int32_t wide) {
  std::string s;
  for (size_t i = 0; i < nw.size(); ++i)
    s.append(static_cast<size_t>(nw[i] == 'w' ? wide : narrow), i % 2 ? '0' : '1');
  return s;
}

bool BandIsWhite(const TBitmap& b, int32_t top, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y) {
    if (Row(b, y).find('1') != std::string::npos) return false;
  }
  return true;
}

TEST(BarcodeGenerator, PictureSizeOfEveryKind) {
  struct Case {
    TParams p;
    std::string text;
    int32_t width, height;
  } cases[] = {
      {{0, 1}, "012345678901", 104, 10},
      {{0, 3}, "012345678901", 312, 10},
      {{1, 1}, "123", 69, 10},
      {{1, 2, 2, 40}, "123", 138, 40},
      {{2, 1}, "12345678901234", 97, 10},
      {{0, 1, 2, 10, true}, "", 104, 22},
      {{3, 1, 2}, "ab", 59, 10},
      {{4, 1, 2}, "AB", 72, 10},
      {{3, 2, 5}, "AB", 8 + 4 * 27 + 3 * 2, 10},
      {{3, 1, 2, 50, true}, "AB", 59, 77},
      {{3, 1, 2}, "", 8 + 2 * 12 + 1, 10},
      {{7, 1, 2, 10}, "123", 0, 10},
      {{-1, 1, 2, 10, true}, "123", 0, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.p.kind) + " text " + c.text);
    const TBarcodeGenerator g = Make(c.p, c.text);
    ASSERT_NE(g.Bitmap(), nullptr);
    EXPECT_EQ(g.Bitmap()->Width(), c.width);
    EXPECT_EQ(g.Bitmap()->Height(), c.height);
  }
}

TEST(BarcodeGenerator, NumericBarSequence) {
  // Left digits in set A (white first), right digits in set B (black first), guards and
  // the white-bar-white-bar-white centre.
  const std::string ean8 =
      "0101"
      "0111101"
      "0001101"
      "0001101"
      "0001101"
      "01010"
      "1110010"
      "1110010"
      "1110010"
      "1000010"
      "0101";
  for (int32_t narrow : {1, 3}) {
    const TBarcodeGenerator g = Make({1, narrow, 2, 20}, "30000003");
    const TBitmap& b = *g.Bitmap();
    EXPECT_EQ(Row(b, 0), Expand(ean8, narrow));
    EXPECT_EQ(Row(b, 19), Expand(ean8, narrow));
  }
  // Digits beyond N are dropped and short texts are padded with zeros.
  EXPECT_EQ(*Make({1}, "300000031234").Bitmap(), *Make({1}, "30000003").Bitmap());
  EXPECT_EQ(*Make({1}, "3").Bitmap(), *Make({1}, "30000000").Bitmap());
}

TEST(BarcodeGenerator, Code39StartStopAndCharacterPatterns) {
  // 8 white dots, then the characters with one narrow white gap between them.
  const std::string star = Elements("nwnnwnwnn", 1, 3);
  const TBarcodeGenerator g = Make({3, 1, 3}, "");
  EXPECT_EQ(Row(*g.Bitmap(), 0), "00000000" + star + "0" + star);
  EXPECT_EQ(Row(*g.Bitmap(), 9), Row(*g.Bitmap(), 0));

  const std::string a = Elements("wnnnnwnnw", 2, 5);
  EXPECT_EQ(
      Row(*Make({3, 2, 5}, "A").Bitmap(), 0),
      "00000000" + Elements("nwnnwnwnn", 2, 5) + "00" + a + "00" + Elements("nwnnwnwnn", 2, 5));
}

TEST(BarcodeGenerator, Code39SubstituteRowsAndCase) {
  const auto bars = [](const std::string& text) { return *Make({3, 1, 3}, text).Bitmap(); };
  EXPECT_EQ(bars(","), bars("."));
  for (const char* s : {"!", "\"", "#", "&", "'", "(", ")", ":", ";", "<", "=", ">", "?", "@", "~",
                        "\x01", "\xC0"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(bars(s), bars(" "));
  }
  EXPECT_EQ(bars("hello-world"), bars("HELLO-WORLD"));
  EXPECT_NE(bars("A"), bars("B"));
  EXPECT_NE(bars("$"), bars(" "));
}

TEST(BarcodeGenerator, Code39CheckCharacter) {
  struct Case {
    std::string data;
    char check;
  } cases[] = {
      {"AB", 'L'},  {"ab", 'L'}, {"-", '-'},
      {"", '0'},    {"*", ' '},  {"!", 'X'},  // counts its code, 33
      {"@", 'L'},                             // 64 mod 43
      {"ZZZ", 'J'}, {"%%", '+'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(TBarcodeGenerator::Code39CheckCharacter(c.data), c.check);
    // The checked kind draws exactly the plain kind with the check character appended.
    EXPECT_EQ(*Make({4, 2, 5}, c.data).Bitmap(), *Make({3, 2, 5}, c.data + c.check).Bitmap());
  }
}

TEST(BarcodeGenerator, InvalidNumericTextShowsMessageAndKeepsPartialPicture) {
  TRecordingHost host;
  const TBarcodeGenerator g = Make({0, 1, 2, 10, true}, "12A");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(
      host.messages[0],
      "Invalid barcode text : [12A0000000000]\n\rUse correct text for current barcode style !");
  const TBitmap& b = *g.Bitmap();
  ASSERT_EQ(b.Width(), 104);
  ASSERT_EQ(b.Height(), 22);
  // Left guard, digits 1 and 2 in set A, then nothing.
  EXPECT_EQ(Row(b, 0),
            "0101"
            "0011001"
            "0010011" +
                std::string(104 - 18, '0'));
  EXPECT_TRUE(BandIsWhite(b, 10, 22));  // no human-readable line

  // Bytes that would disturb a format string reach the message unchanged.
  host.messages.clear();
  Make({1}, std::string("%s%n") + '\0');
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string shown = std::string("%s%n") + '\0' + "000";
  EXPECT_EQ(host.messages[0], "Invalid barcode text : [" + shown +
                                  "]\n\rUse correct text for current barcode style !");
}

TEST(BarcodeGenerator, ValidTextShowsNoMessage) {
  TRecordingHost host;
  Make({0, 2, 2, 10, true}, "4006381333931");
  Make({3, 2, 5, 10, true}, "any text, even ~{}");
  EXPECT_TRUE(host.messages.empty());
}

// The reference line: the bitmap font drawn straight onto a white picture of the same size.
TBitmap ReferenceLine(const std::string& text, int32_t x_mul, int32_t width, int32_t height) {
  TBitmap b(width, height, clWhite);
  TCanvas canvas(b);
  const TBitFont font(false);
  TTextStyle style;
  style.XMul = x_mul;
  TRect r;
  font.DrawText(style, 0, height - 12, text, canvas, r);
  return b;
}

TBitmap Band(const TBitmap& b, int32_t top, int32_t bottom) {
  TBitmap band(b.Width(), bottom - top, clWhite);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) band.SetPixel(x, y - top, b.Pixel(x, y));
  }
  return band;
}

TEST(BarcodeGenerator, HumanReadableLineOfNumericKinds) {
  // The digit string as drawn (cut and padded), XMul = narrow div 2 + 1, under the bars.
  const TBarcodeGenerator g = Make({1, 3, 2, 30, true}, "1234567890");
  const TBitmap& b = *g.Bitmap();
  ASSERT_EQ(b.Height(), 42);
  EXPECT_EQ(Band(b, 0, 30), Band(*Make({1, 3, 2, 30}, "12345678").Bitmap(), 0, 30));
  const TBitmap reference = ReferenceLine("12345678", 2, b.Width(), 42);
  EXPECT_EQ(Band(b, 30, 42), Band(reference, 30, 42));
  EXPECT_FALSE(BandIsWhite(b, 30, 42));

  // With narrow 1 the thirteen digits are wider than the bars and are cut at the edge.
  const TBitmap cut = *Make({0, 1, 2, 10, true}, "").Bitmap();
  EXPECT_EQ(Band(cut, 10, 22), Band(ReferenceLine("0000000000000", 1, 104, 22), 10, 22));
}

TEST(BarcodeGenerator, HumanReadableLineOfCode39) {
  // Height 50 + 12 = 62, plus a quarter: 77; the line starts 12 dots above the bottom.
  const TBitmap plain = *Make({3, 1, 4, 50, true}, "ab").Bitmap();
  ASSERT_EQ(plain.Height(), 77);
  EXPECT_TRUE(BandIsWhite(plain, 50, 65));
  EXPECT_FALSE(BandIsWhite(plain, 65, 77));
  // XMul (narrow + wide) div 2; the text as given, not upper-cased.
  EXPECT_EQ(Band(plain, 65, 77), Band(ReferenceLine("ab", 2, plain.Width(), 77), 65, 77));
  EXPECT_NE(Band(plain, 65, 77), Band(*Make({3, 1, 4, 50, true}, "AB").Bitmap(), 65, 77));
  // Neither the check character nor the start and stop characters are in the line.
  const TBitmap checked = *Make({4, 1, 4, 50, true}, "ab").Bitmap();
  EXPECT_EQ(Band(checked, 65, 77), Band(ReferenceLine("ab", 2, checked.Width(), 77), 65, 77));
}

TEST(BarcodeGenerator, MissingGlyphFile) {
  TRecordingHost host;
  // Numeric kinds: the message, the bars, no line.
  TBarcodeGenerator numeric;
  numeric.SetGlyphFile("/nonexistent/08x12.fnt");
  numeric.SetHumanReadable(true);
  numeric.SetText("1234");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(
      host.messages[0],
      "Invalid barcode text : [1234000000000]\n\rUse correct text for current barcode style !");
  EXPECT_EQ(Band(*numeric.Bitmap(), 0, 10), Band(*Make({0}, "1234").Bitmap(), 0, 10));
  EXPECT_TRUE(BandIsWhite(*numeric.Bitmap(), 10, 22));

  // Code 39: the font's error reaches the caller and no picture is left.
  TBarcodeGenerator code39;
  code39.SetGlyphFile("/nonexistent/08x12.fnt");
  code39.SetKind(3);
  code39.SetHumanReadable(true);
  try {
    code39.SetText("AB");
    FAIL() << "expected the font's error";
  } catch (const ETessera& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/08x12.fnt not found !");
  }
  EXPECT_EQ(code39.Bitmap(), nullptr);
  TBitmap page(20, 20);
  TCanvas canvas(page);
  TRect r{1, 2, 3, 4};
  code39.Draw(5, 5, canvas, r);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
}

TEST(BarcodeGenerator, SettersWaitForTheNextText) {
  TBarcodeGenerator g;
  EXPECT_EQ(g.Bitmap()->Width(), 104);  // the empty text as EAN-13
  g.SetKind(3);
  g.SetNarrow(2);
  EXPECT_EQ(g.Bitmap()->Width(), 104);
  g.SetText("");
  EXPECT_EQ(g.Bitmap()->Width(), 8 + 2 * 18 + 2);
  EXPECT_EQ(g.Text(), "");
}

TEST(BarcodeGenerator, DrawPlacesTheSymbolCornerAtTheAnchor) {
  // Kind 3, empty text, narrow 1, wide 3: a 39 x 10 picture whose first bar is at x = 8.
  struct Case {
    int32_t rotation;
    TRect r;
    TPoint first_bar, before_it;
  } cases[] = {
      {0, {100, 100, 139, 110}, {108, 100}, {107, 100}},
      {1, {100, 61, 110, 100}, {100, 91}, {100, 92}},
      {2, {61, 90, 100, 100}, {91, 99}, {92, 99}},
      {3, {90, 100, 100, 139}, {99, 108}, {99, 107}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const TBarcodeGenerator g = Make({3, 1, 3, 10, false, c.rotation}, "");
    TBitmap page(200, 200);
    TCanvas canvas(page);
    TRect r;
    g.Draw(100, 100, canvas, r);
    EXPECT_EQ(r, c.r);
    EXPECT_TRUE(page.IsBlack(c.first_bar.x, c.first_bar.y));
    EXPECT_FALSE(page.IsBlack(c.before_it.x, c.before_it.y));
  }
}

TEST(BarcodeGenerator, RotationTurnsTheWholePictureWithItsLine) {
  const TBitmap upright = *Make({3, 1, 3, 20, true}, "Q").Bitmap();
  const TBitmap turned = *Make({3, 1, 3, 20, true, 1}, "Q").Bitmap();
  ASSERT_EQ(turned.Width(), upright.Height());
  ASSERT_EQ(turned.Height(), upright.Width());
  for (int32_t y = 0; y < upright.Height(); ++y) {
    for (int32_t x = 0; x < upright.Width(); ++x) {
      ASSERT_EQ(upright.Pixel(x, y), turned.Pixel(y, upright.Width() - 1 - x)) << x << "," << y;
    }
  }
}

TEST(BarcodeGenerator, DrawCombinesByAnd) {
  const TBarcodeGenerator g = Make({3, 1, 3}, "");
  TBitmap page(60, 20, clWhite);
  page.SetPixel(0, 0, clBlack);  // under the white quiet zone
  TCanvas canvas(page);
  TRect r;
  g.Draw(0, 0, canvas, r);
  EXPECT_TRUE(page.IsBlack(0, 0));
  EXPECT_TRUE(page.IsBlack(8, 0));
  EXPECT_EQ(canvas.copy_mode, TCopyMode::SrcAnd);

  // A kind without bars covers no area and leaves the page as it was.
  const TBarcodeGenerator none = Make({7}, "123");
  TBitmap blank(60, 20, clWhite);
  TCanvas blank_canvas(blank);
  none.Draw(10, 5, blank_canvas, r);
  EXPECT_EQ(r, (TRect{10, 5, 10, 15}));
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(blank, TBitmap(60, 20, clWhite));
}

TEST(BarcodeGenerator, AbsurdParametersStayBounded) {
  const TParams cases[] = {
      {0, INT_MAX, 2, 10, true},
      {3, INT_MAX, INT_MAX, INT_MAX, true, 1},
      {4, 1, 2, INT_MAX, true},
      {1, 1, 2, INT_MIN, true},
      {3, -5, 40, 10, true},
      {3, INT_MIN, INT_MIN, 10, true, 3},
      {2, -3, 2, -20},
      {3, 0, 0, 0, true},
      {4, 5, 9, 99999, false, 2},
      {7, 1, 2, INT_MAX, true, 1},
  };
  for (const auto& p : cases) {
    SCOPED_TRACE(std::to_string(p.kind) + " " + std::to_string(p.narrow) + " " +
                 std::to_string(p.wide) + " " + std::to_string(p.height));
    const TBarcodeGenerator g = Make(p, "12345");
    ASSERT_NE(g.Bitmap(), nullptr);
    const TBitmap& b = *g.Bitmap();
    EXPECT_LE(b.Width(), TBarcodeGenerator::kMaxPictureSide);
    EXPECT_LE(b.Height(), TBarcodeGenerator::kMaxPictureSide);
    EXPECT_LE(int64_t{b.Width()} * b.Height(), TBarcodeGenerator::kMaxPictureDots);
    // The parameters themselves are kept as given.
    EXPECT_EQ(g.Narrow(), p.narrow);
    EXPECT_EQ(g.Height(), p.height);
    TBitmap page(50, 50);
    TCanvas canvas(page);
    TRect r;
    g.Draw(INT_MAX, INT_MIN, canvas, r);
  }
}

TEST(BarcodeGenerator, OversizedPictureIsClippedNotScaled) {
  // A long Code 39 text: the picture keeps its left part dot for dot.
  const std::string text(5000, 'A');
  const TBarcodeGenerator g = Make({3, 1, 2, 40}, text);
  const TBitmap& b = *g.Bitmap();
  EXPECT_EQ(g.FullSize(text, 3).width, 8 + 5002 * 12 + 5001);
  ASSERT_EQ(b.Width(), TBarcodeGenerator::kMaxPictureSide);
  EXPECT_EQ(b.Height(), 40);
  const std::string short_row = Row(*Make({3, 1, 2, 40}, "AAAA").Bitmap(), 0);
  EXPECT_EQ(Row(b, 0).substr(0, 8 + 5 * 13), short_row.substr(0, 8 + 5 * 13));

  // A tall one keeps its top rows within the dot budget.
  const TBarcodeGenerator tall = Make({0, 4, 2, 1 << 30}, "1");
  EXPECT_EQ(tall.Bitmap()->Width(), 416);
  EXPECT_EQ(tall.Bitmap()->Height(), TBarcodeGenerator::kMaxPictureSide);
  EXPECT_EQ(Row(*tall.Bitmap(), 0), Row(*Make({0, 4}, "1").Bitmap(), 0));
}

}  // namespace
}  // namespace tessera
