/*
 * TPrinterDateTime stands for the "T" header line holding a date and time format. It is pinned to
 * the origin and keeps the text after the letter verbatim. It draws nothing, is never hit, and has
 * no property page.
 */
#include "model/PrinterDateTime.h"

#include <gtest/gtest.h>

#include "support/RecordingHost.h"

namespace tessera {
namespace {

TEST(PrinterDateTime, AlwaysSitsAtTheOrigin) {
  // The constructor ignores its point: the element is always at 0,0 with empty bounds.
  TPrinterDateTime element(100, 100);
  EXPECT_EQ(element.X, 0);
  EXPECT_EQ(element.Y, 0);
  EXPECT_EQ(element.GetBounds(), (TRect{0, 0, 0, 0}));
  EXPECT_TRUE(element.Format.empty());
}

TEST(PrinterDateTime, KeepsItsFormatLineUnchanged) {
  struct Case {
    std::string line;  // without the leading "T"
    std::string written;
  };
  const Case cases[] = {{"TH-M-S", "TTH-M-S\r\n"},
                        {"DDD-ME-Y2", "TDDD-ME-Y2\r\n"},
                        {"", "T\r\n"},
                        {" 12,\"x\", ", "T 12,\"x\", \r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TPrinterDateTime element(0, 0);
    // The rest of the line is stored untouched, with no trimming and no splitting at commas or
    // quotes.
    element.ParseLine(c.line);
    EXPECT_EQ(element.Format, c.line);
    EXPECT_EQ(element.EmitLine(""), c.written);
    EXPECT_EQ(element.EmitLine("FS\"X\"\r\n"), "FS\"X\"\r\n" + c.written);
  }
}

TEST(PrinterDateTime, IsNeverDrawnNorHit) {
  TPrinterDateTime element(0, 0);
  element.ParseLine("TH-M-S");
  element.Selected = true;
  TBitmap page(20, 20, clRed);
  TCanvas canvas(page);
  canvas.pen.color = clRed;
  // Draw returns before touching the canvas, even while selected.
  element.Draw(canvas);
  EXPECT_EQ(page, TBitmap(20, 20, clRed));
  EXPECT_EQ(canvas.pen.color, clRed);  // not even the canvas is prepared
  EXPECT_FALSE(element.Intersects({-1000, -1000, 1000, 1000}));
  EXPECT_FALSE(element.HitHandle({0, 0, 0, 0}));
}

TEST(PrinterDateTime, CannotBeEdited) {
  testing::TRecordingHost host;
  TPrinterDateTime element(0, 0);
  // Edit raises EAbstractError before reaching the host, so no edit is recorded.
  EXPECT_THROW(element.Edit(), EAbstractError);
  EXPECT_TRUE(host.edits.empty());
}

}  // namespace
}  // namespace tessera
