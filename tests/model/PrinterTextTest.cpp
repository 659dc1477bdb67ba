/*
 * Tests for the text element of a label. A command line starting with "A" carries X, Y, rotation,
 * font, XMul, YMul, the N or R flag and the data. ParseLine reads it field by field, and EmitLine
 * writes it back after a prefix and the Preamble. A successful parse or an Edit renders the data
 * into Image and sets Bounds; Draw then places that image by rotation, ANDs it onto the page and
 * adds handles when Selected. The tests pin the grid rounding of X, saturation in MoveBy, what
 * survives a conversion error and the clamped preview size for out-of-range values.
 */
#include "model/PrinterText.h"

#include <gtest/gtest.h>

#include "render/BitFont.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

// The preview's width for n characters of font 1 at 1:1.
int32_t StripWidth(int32_t n) {
  // Nine dots per character less one, so "Text" (4 characters) gives 35.
  return 9 * n - 1;
}

// The default data is stored with its quotes, but only the 4 characters between them are rendered,
// so the preview is 35 × 12 and Bounds runs from (8, 16) to (43, 28).
TEST(PrinterTextTest, DefaultElementWritesTheDefaultLineAndRendersTheWordText) {
  TPrinterText t(8, 16);
  EXPECT_EQ(t.EmitLine(""), "A8,16,0,1,1,1,N,\"Text\"\r\n");
  EXPECT_EQ(t.Image.Width(), StripWidth(4));
  EXPECT_EQ(t.Image.Height(), 12);
  EXPECT_EQ(t.Bounds, (TRect{8, 16, 8 + StripWidth(4), 28}));
  EXPECT_EQ(t.GetBounds(), t.Bounds);
  EXPECT_FALSE(t.Selected);
}

TEST(PrinterTextTest, CreateRoundsXTowardsZeroToTheGrid) {
  // X is truncated toward zero to a multiple of 8 (13 → 8, −13 → −8, ±7 → 0), while Y is kept as
  // given.
  const int32_t cases[][3] = {{13, 5, 8}, {-13, 5, -8}, {7, 0, 0}, {-7, 0, 0}, {16, 3, 16}};
  for (const auto& c : cases) {
    TPrinterText t(c[0], c[1]);
    EXPECT_EQ(t.X, c[2]) << c[0];
    EXPECT_EQ(t.Y, c[1]);
  }
}

TEST(PrinterTextTest, ParsesAndWritesBackCommandLines) {
  struct Case {
    const char* line;     // without the "A"
    const char* written;  // nullptr: written back unchanged
    bool reverse;
    const char* data;
    int32_t image_width;
  };
  // The data is everything after the seventh comma, commas included, and only its outer quotes are
  // left out of the preview, so "abc "V00" " renders 10 characters. Any flag other than N or n,
  // and a missing flag, reads as reverse and is written as R. A missing data field is written back
  // as an empty one. The "W" case has rotation 3, which turns the preview so its width scales with
  // YMul: 24 × 5 = 120.
  const Case cases[] = {
      {"8,16,0,1,1,1,N,\"a,b\"", nullptr, false, "\"a,b\"", StripWidth(3)},
      {"8,16,0,1,1,1,n,\"x\"", "8,16,0,1,1,1,N,\"x\"", false, "\"x\"", StripWidth(1)},
      {"8,16,0,1,1,1,B,\"x\"", "8,16,0,1,1,1,R,\"x\"", true, "\"x\"", StripWidth(1)},
      {"8,16,0,1,1,1,r,\"x\"", "8,16,0,1,1,1,R,\"x\"", true, "\"x\"", StripWidth(1)},
      {"8,16,0,1,1,1,NN,\"x\"", "8,16,0,1,1,1,R,\"x\"", true, "\"x\"", StripWidth(1)},
      {"0,0,0,1,1,1,N,abc", nullptr, false, "abc", StripWidth(3)},
      {"0,0,0,1,1,1,N,\"abc \"V00\" \"", nullptr, false, "\"abc \"V00\" \"", StripWidth(10)},
      {"1,2,0,1,1,1,N,", nullptr, false, "", 0},
      {"1,2,0,1,1,1,N", "1,2,0,1,1,1,N,", false, "", 0},
      {"1,2,0,1,1,1", "1,2,0,1,1,1,R,", true, "", 0},
      {"-8,99,3,4,2,5,N,\"W\"", nullptr, false, "\"W\"", 24 * 5},
      {"-8,99,3,4,2,5,N,\"\"", nullptr, false, "\"\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TPrinterText t(0, 0);
    t.ParseLine(c.line);
    EXPECT_EQ(t.Reverse, c.reverse);
    EXPECT_EQ(t.Data, c.data);
    EXPECT_EQ(t.Image.Width(), c.image_width);
    EXPECT_EQ(t.EmitLine(""), std::string("A") + (c.written ? c.written : c.line) + "\r\n");
  }
}

TEST(PrinterTextTest, ParseSetsEveryNumberAndRendersAtTheNewPlace) {
  TPrinterText t(0, 0);
  t.ParseLine("24,40,0,2,3,2,N,\"AB\"");
  EXPECT_EQ(t.X, 24);
  EXPECT_EQ(t.Y, 40);
  EXPECT_EQ(t.Font, 2);
  EXPECT_EQ(t.XMul, 3);
  EXPECT_EQ(t.YMul, 2);
  // Bounds starts at the parsed anchor (24, 40), not the constructor's (0, 0), so the parse has
  // rendered again.
  EXPECT_EQ(t.Bounds, (TRect{24, 40, 24 + 2 * 30 + 1, 40 + 32}));
}

TEST(PrinterTextTest, ConversionErrorKeepsTheFieldsReadBeforeItAndSkipsRendering) {
  struct Case {
    const char* line;
    const char* message;
    int32_t x, y, rotation;
  };
  // Fields are converted in order and each is stored as soon as it converts, so the first failure
  // leaves earlier ones set: in the second case X becomes 24 and Y keeps 16. An empty or missing
  // field reports '' and a trailing space is not trimmed.
  const Case cases[] = {
      {"24,32,x,2,1,1,N,\"Hi\"", "'x' is not a valid integer value", 24, 32, 0},
      {"24,,0,2,1,1,N,\"Hi\"", "'' is not a valid integer value", 24, 16, 0},
      {"24,32,1", "'' is not a valid integer value", 24, 32, 1},
      {"24,32,1,1,1,1 ,N,\"Hi\"", "'1 ' is not a valid integer value", 24, 32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TPrinterText t(8, 16);
    const TBitmap image = t.Image;
    const TRect bounds = t.Bounds;
    try {
      t.ParseLine(c.line);
      FAIL() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(t.X, c.x);
    EXPECT_EQ(t.Y, c.y);
    EXPECT_EQ(t.Rotation, c.rotation);
    EXPECT_EQ(t.Font, 1);
    EXPECT_EQ(t.Data, "\"Text\"");
    // On failure nothing is rendered: Data, Image and Bounds keep the constructor's values.
    EXPECT_EQ(t.Image, image);
    EXPECT_EQ(t.Bounds, bounds);
  }
}

TEST(PrinterTextTest, MoveByRoundsTheAnchorDownButNotTheBounds) {
  TPrinterText t(16, 16);
  const TRect before = t.Bounds;
  // MoveBy rounds X and Y down to the 8-dot grid after adding (16 − 3 = 13 → 8, 16 + 12 = 28 →
  // 24), but Bounds moves by the exact offset.
  t.MoveBy(-3, 12);
  EXPECT_EQ(t.X, 8);
  EXPECT_EQ(t.Y, 24);
  EXPECT_EQ(t.Bounds, before.Offset(-3, 12));
  t.MoveBy(9, -16);
  EXPECT_EQ(t.X, 16);
  EXPECT_EQ(t.Y, 8);
}

TEST(PrinterTextTest, MoveByNeverWrapsRound) {
  TPrinterText t(0, 0);
  t.ParseLine("2147483640,-2147483640,0,1,1,1,N,\"X\"");
  // Sums past the int32 range clamp at the limits instead of wrapping; 2147483647 is not a
  // multiple of 8, so the clamp wins over the grid rounding.
  t.MoveBy(64, -64);
  EXPECT_EQ(t.X, 2147483647);
  EXPECT_EQ(t.Y, -2147483647 - 1);
}

TEST(PrinterTextTest, DrawPlacesTheImageByRotation) {
  struct Case {
    int32_t rotation;
    TRect bounds;
  };
  // Draw takes Image as it is and only picks the corner it hangs from. Rotation 0 puts it right of
  // and below the anchor, 1 right and above, 2 left and above, 3 left and below; 7 is placed as 0.
  const Case cases[] = {{0, {100, 50, 140, 62}},
                        {1, {100, 38, 140, 50}},
                        {2, {60, 38, 100, 50}},
                        {3, {60, 50, 100, 62}},
                        {7, {100, 50, 140, 62}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    TPrinterText t(0, 0);
    t.X = 100;
    t.Y = 50;
    t.Rotation = c.rotation;
    t.Image = TBitmap(40, 12, clBlack);
    TBitmap page(200, 120);
    TCanvas canvas(page);
    t.Draw(canvas);
    EXPECT_EQ(t.Bounds, c.bounds);
    // The four probes show Bounds is filled exactly, with its right and bottom edges exclusive.
    EXPECT_TRUE(page.IsBlack(c.bounds.left, c.bounds.top));
    EXPECT_TRUE(page.IsBlack(c.bounds.right - 1, c.bounds.bottom - 1));
    EXPECT_FALSE(page.IsBlack(c.bounds.right, c.bounds.bottom - 1));
    EXPECT_FALSE(page.IsBlack(c.bounds.left - 1, c.bounds.top));
  }
}

TEST(PrinterTextTest, TurnedTextLiesOnTheSideOfTheAnchorItReadsFrom) {
  struct Case {
    int32_t rotation;
    TRect bounds;  // "AB" at (100, 50): 17 x 12 upright, 12 x 17 turned
  };
  // Rotations 1 and 3 turn the 17 × 12 preview into 12 × 17; rotation 2 keeps the upright size but
  // places it up and left of the anchor.
  const Case cases[] = {{0, {100, 50, 117, 62}},
                        {1, {100, 33, 112, 50}},
                        {2, {83, 38, 100, 50}},
                        {3, {88, 50, 100, 67}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    TPrinterText t(0, 0);
    t.ParseLine("100,50," + std::to_string(c.rotation) + ",1,1,1,N,\"AB\"");
    TBitmap page(200, 120);
    TCanvas canvas(page);
    t.Draw(canvas);
    EXPECT_EQ(t.Bounds, c.bounds);
  }
}

TEST(PrinterTextTest, DrawAndsThePreviewOntoThePage) {
  TPrinterText t(0, 0);
  t.ParseLine("0,0,0,1,1,1,N,\"I\"");
  TBitmap page(20, 20, clSilver);
  page.SetPixel(0, 0, clBlack);  // white in the preview: must stay black
  TCanvas canvas(page);
  canvas.copy_mode = TCopyMode::SrcCopy;
  // Draw switches the canvas to SrcAnd and leaves it so; white preview dots then keep whatever the
  // page has, and black ones darken it.
  t.Draw(canvas);
  EXPECT_EQ(canvas.copy_mode, TCopyMode::SrcAnd);
  EXPECT_EQ(page.Pixel(0, 0), clBlack);
  // Column 0 is skipped because (0, 0) was preset black; columns 1 to 7 must follow the preview
  // dot for dot.
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 1; x < 8; ++x)
      EXPECT_EQ(page.Pixel(x, y), t.Image.IsBlack(x, y) ? clBlack : clSilver) << x << "," << y;
  EXPECT_EQ(page.Pixel(15, 15), clSilver);
}

TEST(PrinterTextTest, SelectedElementDrawsCornerHandles) {
  for (bool selected : {false, true}) {
    TPrinterText t(40, 40);
    t.Selected = selected;
    TBitmap page(100, 100, clSilver);
    TCanvas canvas(page);
    t.Draw(canvas);
    // The top-left handle's outline passes through (Left - 3, Top - 3).
    EXPECT_EQ(page.Pixel(t.Bounds.left - 3, t.Bounds.top - 3), selected ? clBlack : clSilver);
    // The bottom-right handle reaches two dots past Bounds.right and Bounds.bottom.
    EXPECT_EQ(page.Pixel(t.Bounds.right + 2, t.Bounds.bottom + 2), selected ? clBlack : clSilver);
  }
}

TEST(PrinterTextTest, WritesThePreambleBeforeItsLine) {
  TPrinterText t(8, 8);
  t.Preamble = "TDy2.mn.dd\r\n";
  // The prefix comes first, then Preamble, then the element's own line.
  EXPECT_EQ(t.EmitLine("\r\n"), "\r\nTDy2.mn.dd\r\nA8,8,0,1,1,1,N,\"Text\"\r\n");
}

TEST(PrinterTextTest, OutOfRangeValuesAreKeptAndThePreviewStaysBounded) {
  // Each line holds a font, multiplier or rotation outside the usual range. ParseLine keeps them
  // for output, while the preview is limited by kMaxPreviewSide per side and kMaxPreviewDots in
  // area.
  const char* lines[] = {
      "0,0,0,1,99999,99999,N,\"X\"", "0,0,0,1,0,-3,N,\"X\"", "0,0,0,0,1,1,N,\"X\"",
      "0,0,0,-5,1,1,N,\"X\"",        "0,0,9,99,1,1,N,\"X\"", "0,0,1,4,2147483647,2,N,\"XY\"",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    TPrinterText t(0, 0);
    ASSERT_NO_THROW(t.ParseLine(line));
    EXPECT_EQ(t.EmitLine(""), std::string("A") + line + "\r\n");
    EXPECT_LE(t.Image.Width(), TBitFont::kMaxPreviewSide);
    EXPECT_LE(t.Image.Height(), TBitFont::kMaxPreviewSide);
    // The area is multiplied in 64 bits so that two large sides cannot overflow the check itself.
    EXPECT_LE(int64_t{t.Image.Width()} * t.Image.Height(), TBitFont::kMaxPreviewDots);
    TBitmap page(50, 50);
    TCanvas canvas(page);
    EXPECT_NO_THROW(t.Draw(canvas));
  }
}

// A dialog that changes the text and is then cancelled: the element renders anyway.
class CancellingHost : public testing::TRecordingHost {
 public:
  // Records the call, then changes Data as a dialog would and reports cancellation.
  bool EditElement(TPrinterAbstract& element, int page) override {
    TRecordingHost::EditElement(element, page);
    static_cast<TPrinterText&>(element).Data = "\"Longer text\"";
    return false;
  }
};

TEST(PrinterTextTest, EditOpensTheTextPageAndRendersWhateverTheAnswer) {
  CancellingHost host;
  TPrinterText t(0, 0);
  t.Edit();
  ASSERT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.edits[0].element, &t);
  EXPECT_EQ(host.edits[0].page, ppText);
  // Edit renders even though the host returned false: "Longer text" has 11 characters, so the
  // width is 9 × 11 − 1 = 98.
  EXPECT_EQ(t.Image.Width(), StripWidth(11));
}

TEST(PrinterTextTest, RenderUsesThePreviewFontSettingsOfThisElement) {
  TPrinterText big(0, 0);
  big.ParseLine("0,0,3,4,2,3,N,\"Hi\"");
  TPrinterText small(0, 0);
  small.ParseLine("0,0,0,1,1,1,N,\"Hi\"");
  // Rendering one element must not leave its settings to the next.
  big.Render();
  // Rendered right after big, small must still come out 17 × 12, so each render takes the font
  // settings from its own element and none carry over.
  small.Render();
  EXPECT_EQ(small.Image.Width(), StripWidth(2));
  EXPECT_EQ(small.Image.Height(), 12);
  big.Render();
  EXPECT_EQ(big.Image.Width(), 24 * 3);
  EXPECT_EQ(big.Image.Height(), 2 * 28 + 1);
}

}  // namespace
}  // namespace tessera
