/*
 * Tests for the shared parsing and drawing helpers. NextField and ReadLine split command text, the
 * rect helpers order corners, and the handle painters mark a selection. The base element fixes
 * what every element inherits, including EAbstractError from the methods each kind supplies.
 */
#include <gtest/gtest.h>

#include "model/PrinterAbstract.h"
#include "model/Toolkit.h"

namespace tessera {
namespace {

// NextField cuts at the first separator and ignores quotes, so "a,b" splits into "a and b". Empty
// fields come back empty, an exhausted string keeps yielding "", and spaces are not trimmed.
TEST(NextField, SplitsWithoutQuoting) {
  std::string s = "12,,A";
  std::string f;
  NextField(s, ",", f);
  EXPECT_EQ(f, "12");
  NextField(s, ",", f);
  EXPECT_EQ(f, "");
  NextField(s, ",", f);
  EXPECT_EQ(f, "A");
  EXPECT_EQ(s, "");
  NextField(s, ",", f);
  EXPECT_EQ(f, "");

  s = "\"a,b\", x ";
  NextField(s, ",", f);
  EXPECT_EQ(f, "\"a");
  NextField(s, ",", f);
  EXPECT_EQ(f, "b\"");
  EXPECT_EQ(s, " x ");
}

struct ReadLineCase {
  std::string bytes;
  std::vector<std::string> lines;  // the last one arrives with the end-of-stream signal
};

TEST(ReadLine, DeliversLinesAndTheLastOneWithTheEndSignal) {
  // Blank lines are dropped, a lone \n or \r also ends a line, and an empty stream still yields
  // one empty line with the end signal.
  const ReadLineCase cases[] = {
      {"A\r\n\r\n\r\nB\r\n", {"A", "B"}},
      {"AB", {"AB"}},
      {"AB\r\nC", {"AB", "C"}},
      {"", {""}},
      {"\n\r\n", {""}},
      {"x\n\ry\r", {"x", "y"}},
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.bytes);
    std::vector<std::string> got;
    std::string line;
    while (ReadLine(s, line) == TLineStatus::More) got.push_back(line);
    // The line that came with the end signal is still data and must be kept.
    got.push_back(line);
    EXPECT_EQ(got, c.lines) << "bytes: " << c.bytes;
  }
}

// Unlike ReadLine, the terminator stays in the line; after the unterminated "X", an empty line
// follows.
TEST(ReadRawLine, KeepsTheTerminator) {
  TMemoryStream s("FS\"A\"\r\nFE\r\nX");
  std::string line;
  ReadRawLine(s, line);
  EXPECT_EQ(line, "FS\"A\"\r\n");
  ReadRawLine(s, line);
  EXPECT_EQ(line, "FE\r\n");
  ReadRawLine(s, line);
  EXPECT_EQ(line, "X");
  ReadRawLine(s, line);
  EXPECT_EQ(line, "");
}

TEST(Rects, NormalizedAndFromPoints) {
  EXPECT_EQ(NormalizedRect(10, 20, 5, 8), (TRect{5, 8, 10, 20}));
  EXPECT_EQ(RectFromPoints({3, 1}, {1, 3}), (TRect{1, 1, 3, 3}));
  int32_t a = 1, b = 2;
  SwapInt(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(Handles, CornerAndResizeHandlesAreWhiteSquaresWithBlackOutline) {
  TBitmap page(40, 40, clBlack);
  TCanvas c(page);
  DrawResizeHandles(c, {10, 10, 30, 30});
  EXPECT_EQ(page.Pixel(7, 7), clBlack);    // outline of the top-left square
  EXPECT_EQ(page.Pixel(10, 10), clWhite);  // inside it
  EXPECT_EQ(page.Pixel(13, 10), clBlack);  // right and bottom edges exclusive
  EXPECT_EQ(page.Pixel(20, 20), clBlack);  // untouched
  EXPECT_EQ(page.Pixel(25, 30), clNavy);   // circle outline at the bottom-right corner
}

TEST(PrinterAbstract, BaseBehaviour) {
  TPrinterAbstract e(5, 7);
  // A base element is a zero-size rectangle at its anchor, so even a rectangle around it reports
  // no intersection.
  EXPECT_EQ(e.Bounds, (TRect{5, 7, 5, 7}));
  EXPECT_FALSE(e.Intersects({0, 0, 100, 100}));
  EXPECT_FALSE(e.Selected);
  EXPECT_THROW(e.Edit(), EAbstractError);
  EXPECT_THROW(e.EmitLine(""), EAbstractError);
  EXPECT_THROW(e.ParseLine(""), EAbstractError);
  // MoveBy shifts X, Y and Bounds by the same offset.
  e.MoveBy(3, -2);
  EXPECT_EQ(e.GetBounds(), (TRect{8, 5, 8, 5}));
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST(Handles, ElementsAtTheEndsOfTheNumberRangeDrawWithoutOverflow) {
  TBitmap page(20, 20);
  TCanvas c(page);
  // Handles and rectangles with coordinates at the int32 limits must clip to the 20 × 20 page
  // without overflowing.
  DrawResizeHandles(c, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  DrawEndHandles(c, {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX});
  c.Rectangle(INT32_MIN, 0, INT32_MAX, 10);
  EXPECT_EQ(page.Pixel(10, 0), clBlack);  // the top edge of the huge rectangle
  TPrinterAbstract e(INT32_MAX, INT32_MIN);
  e.MoveBy(1, -1);
  EXPECT_EQ(e.X, INT32_MIN);
  EXPECT_EQ(e.Y, INT32_MAX);
}

}  // namespace
}  // namespace tessera
