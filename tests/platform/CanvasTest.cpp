/*
 * Tests for the drawing layer: a TCanvas paints onto a TBitmap using its pen, brush and copy mode,
 * and a TRegion tests points and rectangles against a polygon. Right and bottom ends are exclusive
 * throughout, for rectangles, lines and regions alike.
 */
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Region.h"

namespace tessera {
namespace {

// Renders the black dots of a bitmap as rows of '#' and '.' for readable expectations.
std::string Dots(const TBitmap& b) {
  std::string out;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) out += b.Pixel(x, y) == clWhite ? '.' : '#';
    out += '\n';
  }
  return out;
}

TEST(Canvas, RectangleLeavesOutRightAndBottomEdges) {
  TBitmap b(6, 5);
  TCanvas c(b);
  c.brush.style = TBrushStyle::Clear;
  // Rectangle(1, 1, 5, 4) paints columns 1 to 4 and rows 1 to 3.
  c.Rectangle(1, 1, 5, 4);
  EXPECT_EQ(Dots(b), "......\n.####.\n.#..#.\n.####.\n......\n");
}

TEST(Canvas, WidePenIsCentredOnTheEdge) {
  TBitmap b(20, 20);
  TCanvas c(b);
  c.brush.style = TBrushStyle::Clear;
  c.pen.width = 4;
  // The left edge at x = 2 with width 4 covers columns 0 to 3, so column 4 stays white.
  c.Rectangle(2, 2, 18, 18);
  EXPECT_EQ(b.Pixel(0, 9), clBlack);
  EXPECT_EQ(b.Pixel(3, 9), clBlack);
  EXPECT_EQ(b.Pixel(4, 9), clWhite);
  EXPECT_EQ(b.Pixel(9, 9), clWhite);
}

TEST(Canvas, LineLeavesOutItsFinalPoint) {
  TBitmap b(5, 1);
  TCanvas c(b);
  c.MoveTo(0, 0);
  c.LineTo(4, 0);
  // The pen ends on (4, 0) without painting it, so a following LineTo does not paint that dot
  // twice.
  EXPECT_EQ(Dots(b), "####.\n");
  EXPECT_EQ(c.PenPos(), (TPoint{4, 0}));
}

TEST(Canvas, HugeLinesAreClippedNotWalked) {
  TBitmap b(20, 20);
  TCanvas c(b);
  c.MoveTo(-2000000000, 10);
  // The line spans 4e9 dots and must be clipped to the page rather than stepped dot by dot.
  c.LineTo(2000000000, 10);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(b.Pixel(x, 10), clBlack) << x;
  EXPECT_EQ(b.Pixel(5, 9), clWhite);
}

TEST(Canvas, DashDotLineHasGaps) {
  TBitmap b(1, 40);
  TCanvas c(b);
  c.pen.style = TPenStyle::DashDot;
  c.MoveTo(0, 0);
  c.LineTo(0, 40);
  int black = 0;
  for (int y = 0; y < 40; ++y) black += b.Pixel(0, y) == clBlack;
  // Between 11 and 38 of the 40 dots are black, so the pattern has gaps but is not blank.
  EXPECT_GT(black, 10);
  EXPECT_LT(black, 39);
}

TEST(Canvas, FocusRectInvertsAlternateDotsAndUndoesItself) {
  TBitmap b(6, 4);
  TCanvas c(b);
  c.DrawFocusRect({0, 0, 6, 4});
  // Alternate dots around the border are flipped, so a second call restores the bitmap.
  EXPECT_EQ(Dots(b), "#.#.#.\n.....#\n#.....\n.#.#.#\n");
  c.DrawFocusRect({0, 0, 6, 4});
  EXPECT_EQ(Dots(b), "......\n......\n......\n......\n");
}

TEST(Canvas, AndCopyKeepsBlackOfBoth) {
  TBitmap page(3, 1), src(3, 1);
  page.SetPixel(0, 0, clBlack);
  src.SetPixel(2, 0, clBlack);
  TCanvas c(page);
  c.copy_mode = TCopyMode::SrcAnd;
  c.Draw(0, 0, src);
  // SrcAnd keeps black from either the page or the source; SrcCopy then overwrites the page
  // outright.
  EXPECT_EQ(Dots(page), "#.#\n");
  c.copy_mode = TCopyMode::SrcCopy;
  c.Draw(0, 0, src);
  EXPECT_EQ(Dots(page), "..#\n");
}

TEST(Canvas, StretchDrawIsNearestDotWithTransparency) {
  TBitmap src(2, 1);
  src.SetPixel(0, 0, clBlack);
  TBitmap page(4, 2, clRed);
  TCanvas c(page);
  // Each source dot becomes a 2 × 2 block; the white dot is transparent, so its block stays red.
  c.StretchDraw({0, 0, 4, 2}, src, true, clWhite);
  EXPECT_EQ(page.Pixel(0, 1), clBlack);
  EXPECT_EQ(page.Pixel(1, 0), clBlack);
  EXPECT_EQ(page.Pixel(2, 0), clRed);
  EXPECT_EQ(page.Pixel(3, 1), clRed);
}

TEST(Bitmap, RefusesUnboundedSizes) {
  TBitmap b;
  // Sizes past the limits throw, while a negative width just leaves the bitmap empty.
  EXPECT_THROW(b.SetSize(100000, 10), ETessera);
  EXPECT_THROW(b.SetSize(16384, 16384), ETessera);
  b.SetSize(-5, 3);
  EXPECT_TRUE(b.Empty());
}

TEST(Region, WindingRuleBandExcludesTheInside) {
  // A box border band: outer rectangle one way, inner the other.
  TRegion band({{-1, -1},
                {101, -1},
                {101, 51},
                {-1, 51},
                {-1, 0},
                {4, 0},
                {4, 46},
                {96, 46},
                {96, 3},
                {4, 3}});
  // Under the winding rule the opposed rings cancel, so the hole spanning 4–96 by 3–46 is outside:
  // (1, 25) lies in the band and (50, 25) does not.
  EXPECT_TRUE(band.ContainsPoint(1, 25));
  EXPECT_FALSE(band.ContainsPoint(50, 25));
  // A rectangle counts if any part reaches the band, as 40–120 does past x = 96; one wholly in the
  // hole does not.
  EXPECT_TRUE(band.IntersectsRect({40, 20, 120, 30}));
  EXPECT_FALSE(band.IntersectsRect({40, 20, 60, 30}));
  EXPECT_FALSE(band.IntersectsRect({0, 0, 0, 10}));  // empty
}

TEST(Region, RightAndBottomEdgesAreExclusive) {
  TRegion r({{10, 7}, {110, 7}, {110, 13}, {10, 13}});
  EXPECT_TRUE(r.ContainsPoint(50, 12));
  // y = 13 and x = 110 are the exclusive edges, so a rectangle starting at x = 110 misses the
  // region.
  EXPECT_FALSE(r.ContainsPoint(50, 13));
  EXPECT_TRUE(r.ContainsPoint(10, 7));
  EXPECT_FALSE(r.ContainsPoint(110, 7));
  EXPECT_TRUE(r.IntersectsRect({109, 12, 200, 20}));
  EXPECT_FALSE(r.IntersectsRect({110, 0, 200, 20}));
}

}  // namespace
}  // namespace tessera
