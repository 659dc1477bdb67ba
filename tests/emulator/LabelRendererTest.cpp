/*
 * Checks the label renderer by turning lists of label lines into bitmaps and measuring the black
 * dots that come out. Two helpers find the smallest rectangle around the black dots and count
 * black dots inside a rectangle; most tests compare those figures, or whole bitmaps, between a
 * plain label and a variant of it. The fixture's renderer reads graphics from the store it shares
 * with the test, so a picture put into the store beforehand can be drawn by a GG line. Length
 * sensing, rendering on two threads at once and the per-line checker are tested alongside.
 */
#include "print/LabelRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "emulator/EmulatorSupport.h"
#include "platform/Errors.h"
#include "print/LabelLines.h"

namespace tessera {
namespace {

// The smallest rectangle holding every black dot; empty when there is none.
TRect BlackArea(const TBitmap& b) {
  // The rectangle starts inside out (left at the width, right at 0), so the first black dot sets
  // all four sides; with no black dot right stays 0, which the tests read as an all-white label.
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (!b.IsBlack(x, y)) continue;
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      // Right and bottom are one past the last black dot, so right minus left is the width in
      // dots.
      r.right = std::max(r.right, x + 1);
      r.bottom = std::max(r.bottom, y + 1);
    }
  }
  return r;
}

int64_t BlackCount(const TBitmap& b, const TRect& r) {
  int64_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // The bool from IsBlack adds 0 or 1.
    for (int32_t x = r.left; x < r.right; ++x) n += b.IsBlack(x, y);
  }
  return n;
}

class LabelRendererTest : public ::testing::Test {
 protected:
  TBitmap Render(std::vector<std::string> lines, const TLabelFields& fields = {}) {
    return renderer_.Render(lines, fields);
  }
  TPrinterStore store_{"", 64};
  TLabelRenderer renderer_{store_};
};

TEST_F(LabelRendererTest, LabelHasThePrintWidthAndTheLengthOfItsQLine) {
  // The Q line's length sets the height; with no Q line, or with Q0 on a renderer that does not
  // sense, the label is 400 dots long.
  EXPECT_EQ(Render({"Q240,24"}).Height(), 240);
  EXPECT_EQ(Render({"Q240,24"}).Width(), kPrintWidth);
  EXPECT_EQ(Render({}).Height(), 400);
  EXPECT_EQ(Render({"Q0,24"}).Height(), 400);
  EXPECT_EQ(BlackArea(Render({"Q100,24"})).right, 0);  // nothing drawn: all white
}

TEST_F(LabelRendererTest, SensedLengthCoversEveryElement) {
  // The second argument turns length sensing on for this renderer only; the fixture's renderer
  // does not sense.
  TLabelRenderer sensing(store_, true);
  // Each label's lowest dot, seen on the longest paper, plus the margin.
  const std::vector<std::vector<std::string>> sensed = {
      {"X8,8,2,370,300"},
      {"LO8,500,100,4"},             // below the default length
      {"X8,8,2,370,300", "R0,100"},  // moved by the reference point
      {"A8,1000,0,2,1,1,N,\"Hi\""},  // text
      {"LE8,3000,50,3"},             // an exclusive line alone still counts
  };
  // Each case is first drawn on a 4000-dot label, the largest length the checker accepts, to find
  // its true lowest dot uncut, then redrawn with Q0 and sensing.
  for (std::vector<std::string> lines : sensed) {
    lines.insert(lines.begin(), "Q4000,24");
    const int32_t lowest = BlackArea(Render(lines)).bottom;
    ASSERT_GT(lowest, 0);
    lines[0] = "Q0,24";
    TBitmap label = sensing.Render(lines, {});
    EXPECT_EQ(label.Height(), lowest + kSensedLabelMargin) << lines.back();
    EXPECT_GT(label.Height(), 300);
    EXPECT_EQ(BlackArea(label).bottom, lowest) << lines.back();  // nothing cut off
  }
  const struct {
    std::vector<std::string> lines;
    int32_t height;
  } fixed[] = {
      {{"Q0,24", "X8,8,2,370,4500"}, kMaxLabelLength},  // never beyond the longest label
      {{"Q0,24"}, 400},                                 // nothing to sense by
      {{"Q240,24", "X8,8,2,370,300"}, 240},             // a given length is kept
      {{"X8,8,2,370,300"}, 400},                        // no Q line: the default
  };
  // Sensing only replaces a zero length and stops at kMaxLabelLength; with nothing drawn or no Q
  // line the default 400 stays.
  for (const auto& c : fixed) EXPECT_EQ(sensing.Render(c.lines, {}).Height(), c.height);
  // Without sensing, Q0 is the default length and the rest is cut off.
  EXPECT_EQ(Render({"Q0,24", "LO8,500,100,4"}).Height(), 400);
  // Turned half round, the sensed label keeps its elements.
  TBitmap turned = sensing.Render({"Q0,24", "ZB", "X8,8,2,370,300"}, {});
  // Turned half round, the margin below the lowest dot lands above the topmost one.
  EXPECT_EQ(BlackArea(turned).top, kSensedLabelMargin);
}

TEST_F(LabelRendererTest, FarReferencePointNeitherWrapsNorFails) {
  // In 32 bits these sums would wrap round onto the label.
  const std::vector<std::vector<std::string>> cases = {
      {"Q100,24", "R2147483647,2147483647", "A8,16,0,1,1,1,N,\"Hi\""},
      {"Q100,24", "R-2147483648,-2147483648", "X-2147483648,-2147483648,2,-2147483600,-2147483600"},
      {"Q100,24", "R-2147483648,-2147483648", "A-2147483648,-2147483648,0,1,1,1,N,\"Hi\""},
      {"Q100,24", "R2147483647,0", "LO2147483647,10,100,4"},
  };
  // Every line passes the checker, so the renderer itself must place these far-off elements
  // outside the label and draw nothing, without throwing.
  for (const auto& lines : cases) {
    for (const std::string& line : lines) ASSERT_EQ(CheckLabelLine(line), "") << line;
    EXPECT_EQ(BlackArea(Render(lines)).right, 0) << lines.back();
  }
}

TEST_F(LabelRendererTest, TextPrintsAtItsPlaceMovedByTheReferencePoint) {
  // Font 1 text placed at 8,16 must start no earlier than that point and end within 12 dots below
  // it.
  TRect plain = BlackArea(Render({"Q100,24", "A8,16,0,1,1,1,N,\"Hi\""}));
  EXPECT_GE(plain.left, 8);
  EXPECT_GE(plain.top, 16);
  EXPECT_LE(plain.bottom, 16 + 12);
  EXPECT_LT(plain.left, plain.right);
  TRect moved = BlackArea(Render({"Q100,24", "R16,8", "A8,16,0,1,1,1,N,\"Hi\""}));
  // R16,8 shifts the text by exactly 16 dots right and 8 down, leaving its width unchanged.
  EXPECT_EQ(moved.left, plain.left + 16);
  EXPECT_EQ(moved.top, plain.top + 8);
  EXPECT_EQ(moved.right - moved.left, plain.right - plain.left);
}

// Printers in one process render at the same time with the one shared preview font: each
// label keeps its own font, turn and multipliers.
TEST_F(LabelRendererTest, TwoThreadsWithDifferentStylesGiveThePixelsOfOneAfterTheOther) {
  const std::vector<std::string> labels[2] = {
      {"Q160,24", "A8,8,0,1,1,1,N,\"small 123\"", "A8,40,1,2,2,1,N,\"Turned\""},
      {"Q160,24", "A300,100,2,4,3,2,N,\"BIG\"", "A200,20,3,3,1,3,N,\"Tall\""}};
  // The expected bitmaps are drawn on this thread first, with no other rendering running.
  const TBitmap expected[2] = {Render(labels[0]), Render(labels[1])};
  ASSERT_FALSE(expected[0] == expected[1]);
  // Each thread counts down and then spins until both have, so their renders overlap.
  std::atomic<int> starting{2};
  int mismatches[2] = {0, 0};
  auto run = [&](int i) {
    // Each thread has its own renderer over the shared store; only what the renderers share can
    // mix the two styles.
    const TLabelRenderer renderer(store_);
    starting.fetch_sub(1);
    while (starting.load() > 0) std::this_thread::yield();  // both begin together
    // Forty renders per thread; any bitmap that differs from the expected one counts once.
    for (int n = 0; n < 40; ++n) mismatches[i] += !(renderer.Render(labels[i], {}) == expected[i]);
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

TEST_F(LabelRendererTest, ReverseTextIsWhiteOnBlack) {
  TBitmap normal = Render({"Q60,24", "A8,16,0,1,1,1,N,\"HIHI\""});
  TBitmap reverse = Render({"Q60,24", "A8,16,0,1,1,1,R,\"HIHI\""});
  TRect area = BlackArea(reverse);
  ASSERT_LT(area.left, area.right);
  const int64_t cells = int64_t{area.right - area.left} * (area.bottom - area.top);
  // Inside the reverse text's black area each dot is black in exactly one of the two labels, so
  // the two counts add up to the area's dot count.
  EXPECT_EQ(BlackCount(reverse, area) + BlackCount(normal, area), cells);
}

TEST_F(LabelRendererTest, BoxesLinesAndExclusiveLines) {
  TBitmap box = Render({"Q100,24", "X8,8,2,100,60"});
  // A border of thickness 2 starting at x 8 blackens columns 8 and 9.
  EXPECT_TRUE(box.IsBlack(8, 30));
  EXPECT_TRUE(box.IsBlack(9, 30));
  EXPECT_FALSE(box.IsBlack(50, 30));  // the inside stays white
  // A black line over the border keeps it black; an exclusive-or line clears it.
  TBitmap over = Render({"Q100,24", "X8,8,2,100,60", "LO0,30,200,0"});
  TBitmap xored = Render({"Q100,24", "X8,8,2,100,60", "LE0,30,200,0"});
  EXPECT_TRUE(over.IsBlack(8, 30));
  // LO draws black over black, while LE flips dots, so where it crosses the border the dot turns
  // white and elsewhere black.
  EXPECT_FALSE(xored.IsBlack(8, 30));
  EXPECT_TRUE(xored.IsBlack(50, 30));
}

TEST_F(LabelRendererTest, DirectionBTurnsTheLabelHalfRound) {
  TBitmap up = Render({"Q80,24", "ZT", "A8,16,0,1,1,1,N,\"Up\"", "X0,0,1,20,10"});
  TBitmap down = Render({"Q80,24", "ZB", "A8,16,0,1,1,1,N,\"Up\"", "X0,0,1,20,10"});
  ASSERT_EQ(up.Width(), down.Width());
  for (int32_t y = 0; y < up.Height(); ++y) {
    for (int32_t x = 0; x < up.Width(); ++x) {
      // ZB sends the dot at x,y to W-1-x, H-1-y, checked for every dot.
      ASSERT_EQ(up.IsBlack(x, y), down.IsBlack(up.Width() - 1 - x, up.Height() - 1 - y));
    }
  }
}

TEST_F(LabelRendererTest, StoredGraphicPrintsDotForDot) {
  TBitmap picture(13, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 13; ++x) {
      // The pattern shifts from row to row, so a picture placed or read off by one dot would not
      // match.
      if ((x + 2 * y) % 3 == 0) picture.SetPixel(x, y, clBlack);
    }
  }
  ASSERT_TRUE(store_.Put(TStoreKind::Graphic, "LOGO", testing::MakePcx(picture)));
  // GG at 40,30 moved by R2,1 puts the picture's top-left dot at 42,31.
  TBitmap label = Render({"Q60,24", "R2,1", "GG40,30,\"LOGO\""});
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 13; ++x) {
      EXPECT_EQ(label.IsBlack(42 + x, 31 + y), picture.IsBlack(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(BlackArea(label).left, 42);
}

TEST_F(LabelRendererTest, MissingOrUnreadableGraphicIsAnError) {
  // A name not in the store and a stored entry that is no readable picture both throw ETessera.
  EXPECT_THROW(Render({"GG0,0,\"NONE\""}), ETessera);
  ASSERT_TRUE(store_.Put(TStoreKind::Graphic, "JUNK", "not a picture at all"));
  EXPECT_THROW(Render({"GG0,0,\"JUNK\""}), ETessera);
}

TEST_F(LabelRendererTest, FilledInDataPrintsLikeTheSameLiteral) {
  TLabelFields fields;
  // Only variable 0 and counter 3 get data, matching the V00 and C03 references below; the last
  // case uses a bare V00 as barcode data.
  fields.variables[0] = "12345678";
  fields.counters[3] = "9012";
  struct Case {
    const char* with_references;
    const char* literal;
  } cases[] = {
      {"A8,16,0,2,1,1,N,\"No \"V00\"-\"C03\"\"", "A8,16,0,2,1,1,N,\"No 12345678-9012\""},
      {"B8,16,0,E30,2,4,40,N,\"\"V00\"\"C03\"\"", "B8,16,0,E30,2,4,40,N,\"123456789012\""},
      {"B8,16,0,3,1,3,40,B,V00", "B8,16,0,3,1,3,40,B,\"12345678\""},
  };
  for (const Case& c : cases) {
    TBitmap filled = Render({"Q100,24", c.with_references}, fields);
    TBitmap literal = Render({"Q100,24", c.literal});
    EXPECT_TRUE(filled == literal) << c.with_references;
    // Guards against both bitmaps being blank, which would make the equality above hold trivially.
    EXPECT_GT(BlackCount(literal, {0, 0, literal.Width(), literal.Height()}), 50) << c.literal;
  }
}

TEST_F(LabelRendererTest, TextInThePrintersCodePagePrintsAsTheProgramsLetters) {
  // Cyrillic A is 0xC0 for the program and 0x80 on the line with code page 1.
  TBitmap program = Render({"I0", "A8,16,0,1,1,1,N,\"\xC0\xC1\""});
  // With I1 the line's bytes 0x80 and 0x81 must give the same letters the program writes as 0xC0
  // and 0xC1 under I0.
  TBitmap line = Render({"I1", "A8,16,0,1,1,1,N,\"\x80\x81\""});
  EXPECT_TRUE(program == line);
  EXPECT_GT(BlackCount(line, {0, 0, line.Width(), line.Height()}), 0);
}

TEST_F(LabelRendererTest, LabelLinesAreCheckedWithTheModel) {
  struct Case {
    const char* line;
    bool sound;
  } cases[] = {
      {"A8,16,0,1,1,1,N,\"x\"", true},
      {"Ax,16,0,1,1,1,N,\"x\"", false},
      {"B8,16,0,E30,2,4,40,N,\"1\"", true},
      {"LO0,0,5,5", true},
      {"LE0,0,5,x", false},
      {"LW0,0,5,5", false},
      {"X0,0,1,10,10", true},
      {"GG0,0,\"LOGO\"", true},
      {"GG0,y,\"LOGO\"", false},
      {"TDDD-ME-Y2", true},
      {"TS", false},
      {"V00,08,N ,\"Batch\"", true},
      {"Vx,08,N ,\"Batch\"", false},
      {"C00,08,N0,+1,\"Serial\"", true},
      {"C00,08,N0,up,\"Serial\"", false},
      {"Q400,40", true},
      {"Q4000,0", true},
      {"Q4001,0", false},
      {"D9", true},
      {"Dx", false},
      {"ZB", true},
      {"R8,8", true},
      {"I2", true},
      {"P1", false},
  };
  // CheckLabelLine returns an empty string for a line it accepts and a message otherwise; P1 is
  // refused because a print command is no label line.
  for (const Case& c : cases) EXPECT_EQ(CheckLabelLine(c.line).empty(), c.sound) << c.line;
}

}  // namespace
}  // namespace tessera
