#include <gtest/gtest.h>

#include "model/PrinterBox.h"
#include "model/PrinterLine.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

// Parses a whole "L..." or "X..." line into a fresh element.
template <class T>
std::unique_ptr<T> Parse(const std::string& line) {
  auto element = std::make_unique<T>(0, 0);
  element->ParseLine(line.substr(1));
  return element;
}

TEST(LineBoxLines, ParseAndWriteBack) {
  struct Case {
    std::string in, out;
  };
  const Case lines[] = {
      {"LO16,32,200,3", "LO16,32,200,3"},
      {"LE0,0,5,5", "LE0,0,5,5"},
      {"LW0,0,5,5", "LE0,0,5,5"},  // any letter but O is exclusive-or
      {"LS1,2,3,4", "LE1,2,3,4"},
      {"Lo1,2,3,4", "LO1,2,3,4"},
      {"LO-8,-16,-100,-1", "LO-8,-16,-100,-1"},
      {"LO2147483647,-2147483648,2147483647,-2147483648",
       "LO2147483647,-2147483648,2147483647,-2147483648"},
  };
  for (const auto& c : lines) {
    EXPECT_EQ(Parse<TPrinterLine>(c.in)->EmitLine("P"), "P" + c.out + "\r\n") << c.in;
  }
  const Case boxes[] = {
      {"X8,8,2,200,120", "X8,8,2,200,120"},
      {"X100,50,-3,0,0", "X100,50,-3,0,0"},  // corners are not normalised
      {"X-2147483648,0,2147483647,2147483647,-2147483648",
       "X-2147483648,0,2147483647,2147483647,-2147483648"},
  };
  for (const auto& c : boxes) {
    EXPECT_EQ(Parse<TPrinterBox>(c.in)->EmitLine(""), c.out + "\r\n") << c.in;
  }
}

TEST(LineBoxLines, FieldOrderAndDefaults) {
  auto box = Parse<TPrinterBox>("X1,2,3,4,5");
  EXPECT_EQ(std::make_tuple(box->X, box->Y, box->Thickness, box->Right, box->Bottom),
            std::make_tuple(1, 2, 3, 4, 5));
  auto line = Parse<TPrinterLine>("LE1,2,3,4");
  EXPECT_EQ(std::make_tuple(line->X, line->Y, line->DX, line->DY, line->XorMode),
            std::make_tuple(1, 2, 3, 4, true));

  EXPECT_EQ(TPrinterLine(5, 6).EmitLine(""), "LO5,6,1,1\r\n");
  EXPECT_EQ(TPrinterBox(13, 21).EmitLine(""), "X13,21,1,13,21\r\n");  // no rounding
}

TEST(LineBoxLines, BadNumberKeepsTheFieldsReadBeforeIt) {
  struct Case {
    std::string line, bad_field, written_after;
  };
  const Case cases[] = {
      {"LO7,x,3,4", "x", "LO7,0,1,1"},
      {"LE7,8,9", "", "LE7,8,9,1"},
      {"L", "", "LE0,0,1,1"},
      {"X1,2,3,4", "", "X1,2,3,4,0"},
      {"X1,2, 3 ,4,5", " 3 ", "X1,2,1,0,0"},
  };
  for (const auto& c : cases) {
    TElementPtr element;
    if (c.line[0] == 'L')
      element = std::make_unique<TPrinterLine>(0, 0);
    else
      element = std::make_unique<TPrinterBox>(0, 0);
    try {
      element->ParseLine(c.line.substr(1));
      ADD_FAILURE() << c.line << " parsed without error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + c.bad_field + "' is not a valid integer value") << c.line;
    }
    EXPECT_EQ(element->EmitLine(""), c.written_after + "\r\n") << c.line;
  }
}

struct HitCase {
  std::string element;
  int32_t x, y;
  bool hit;
};

std::unique_ptr<TPrinterAbstract> ParseAny(const std::string& line) {
  if (line[0] == 'L') return Parse<TPrinterLine>(line);
  return Parse<TPrinterBox>(line);
}

TEST(LineBoxHitTest, ClickFollowsTheOutlineBand) {
  const HitCase cases[] = {
      {"LO10,10,100,0", 50, 12, true},  // horizontal: rows 7..12
      {"LO10,10,100,0", 50, 7, true},
      {"LO10,10,100,0", 50, 13, false},
      {"LO10,10,100,0", 50, 14, false},
      {"LO10,10,100,0", 111, 10, false},
      {"LO10,10,0,80", 8, 40, true},  // vertical: columns 7..12
      {"LO10,10,0,80", 6, 40, false},
      {"LO0,0,100,100", 50, 50, true},  // falling to the right
      {"LO0,0,100,100", 50, 60, false},
      {"LO0,0,100,100", 60, 50, false},
      {"LO100,100,-100,-100", 50, 50, true},  // the same line drawn backwards
      {"LO0,100,100,-100", 50, 50, true},     // rising to the right
      {"LO0,100,100,-100", 40, 40, false},
      {"LO0,0,0,0", 0, 0, false},        // a point has no band (and draws nothing)
      {"X0,0,3,100,50", 50, 25, false},  // inside the box
      {"X0,0,3,100,50", 1, 25, true},    // left border
      {"X0,0,3,100,50", 98, 25, true},   // right border
      {"X0,0,3,100,50", 50, 1, true},    // top border
      {"X0,0,3,100,50", 50, 48, true},   // bottom border
      {"X0,0,3,100,50", -2, 25, false},
      {"X0,0,3,100,50", 102, 25, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAny(c.element)->Intersects({c.x, c.y, c.x + 1, c.y + 1}), c.hit)
        << c.element << " at " << c.x << "," << c.y;
  }
  // The rubber band: any part of the rectangle on the band counts; the inside does not.
  auto box = Parse<TPrinterBox>("X0,0,3,100,50");
  EXPECT_TRUE(box->Intersects({-20, 20, 2, 30}));
  EXPECT_FALSE(box->Intersects({20, 20, 80, 30}));
  EXPECT_FALSE(box->Intersects({50, 1, 50, 30}));  // an empty rectangle meets nothing
}

TEST(LineBoxHitTest, LineHandlesAndTheEndThatStaysPut) {
  struct Case {
    std::string line;
    int32_t x, y;
    bool hit;
    TPoint anchor;
  };
  const Case cases[] = {
      {"LO0,0,100,100", 99, 100, true, {0, 0}},      // end handle: the start stays
      {"LO0,0,100,100", 1, 1, true, {100, 100}},     // start handle: the end stays
      {"LO0,0,100,100", -2, -2, true, {100, 100}},   // square reaches two dots up-left
      {"LO0,0,100,100", 2, 0, false, {100, 100}},    // ...and one dot down-right
      {"LO0,0,100,100", 50, 50, false, {100, 100}},  // on the line, not on a handle
      {"LO0,0,1,1", 0, 0, true, {0, 0}},             // both squares: the end wins
  };
  for (const auto& c : cases) {
    auto line = Parse<TPrinterLine>(c.line);
    const std::string before = line->EmitLine("");
    EXPECT_EQ(line->HitHandle({c.x, c.y, c.x, c.y}), c.hit) << c.line << " " << c.x << "," << c.y;
    EXPECT_EQ(line->FixedEnd({c.x, c.y, c.x, c.y}), c.anchor) << c.line << " " << c.x << "," << c.y;
    EXPECT_EQ(line->EmitLine(""), before);
  }
}

TEST(LineBoxHitTest, BoxHandleIsTheBottomRightCorner) {
  auto box = Parse<TPrinterBox>("X0,0,3,100,50");  // handle spans (97, 44) to (103, 53)
  const HitCase cases[] = {
      {"", 98, 45, true},  {"", 97, 44, true},   {"", 102, 52, true},
      {"", 95, 45, false}, {"", 103, 50, false}, {"", 100, 53, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box->HitHandle({c.x, c.y, c.x, c.y}), c.hit) << c.x << "," << c.y;
  }
}

TEST(LineBoxMove, BoxCarriesItsCornerLineKeepsItsExtent) {
  auto box = Parse<TPrinterBox>("X8,8,1,40,40");
  box->MoveBy(8, 16);
  EXPECT_EQ(box->EmitLine(""), "X16,24,1,48,56\r\n");
  auto line = Parse<TPrinterLine>("LO8,8,40,-4");
  line->MoveBy(-3, 5);  // no rounding to the grid
  EXPECT_EQ(line->EmitLine(""), "LO5,13,40,-4\r\n");
}

TEST(LineBoxEdit, OpensItsPropertyPage) {
  testing::TRecordingHost host;
  TPrinterLine line(0, 0);
  TPrinterBox box(0, 0);
  line.Edit();
  box.Edit();
  ASSERT_EQ(host.edits.size(), 2u);
  EXPECT_EQ(host.edits[0].element, &line);
  EXPECT_EQ(host.edits[0].page, ppLine);
  EXPECT_EQ(host.edits[1].element, &box);
  EXPECT_EQ(host.edits[1].page, ppBox);
}

// Black dots of a bitmap as text rows, for readable comparisons of small previews.
std::vector<std::string> Dots(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < b.Width(); ++x) row += b.IsBlack(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(LineBoxDraw, LineLeavesOutItsEndPointAndIgnoresXor) {
  TBitmap plain(8, 3), xored(8, 3);
  TCanvas c1(plain), c2(xored);
  Parse<TPrinterLine>("LO1,1,5,0")->Draw(c1);
  Parse<TPrinterLine>("LE1,1,5,0")->Draw(c2);
  EXPECT_EQ(Dots(plain), (std::vector<std::string>{"........", ".#####..", "........"}));
  EXPECT_EQ(plain, xored);
}

TEST(LineBoxDraw, ThickBoxIsPulledInByHalfItsPenAndLeavesItsInside) {
  TBitmap page(32, 26);
  page.SetPixel(15, 12, clBlack);  // something drawn earlier inside the box
  TCanvas canvas(page);
  canvas.brush = {clRed, TBrushStyle::Solid};
  Parse<TPrinterBox>("X2,2,4,30,24")->Draw(canvas);
  // Same as the outline rectangle (4,4)-(28,22) drawn by hand with a 4-dot pen.
  TBitmap expected(32, 26);
  expected.SetPixel(15, 12, clBlack);
  TCanvas reference(expected);
  reference.pen = {clBlack, 4, TPenStyle::Solid};
  reference.brush.style = TBrushStyle::Clear;
  reference.Rectangle(4, 4, 28, 22);
  EXPECT_EQ(Dots(page), Dots(expected));
  EXPECT_TRUE(page.IsBlack(2, 2));
  EXPECT_TRUE(page.IsBlack(15, 12));  // the inside is not painted over
  EXPECT_EQ(page.Pixel(14, 12), clWhite);
}

TEST(LineBoxDraw, SelectedElementsShowTheirHandles) {
  TBitmap plain(40, 40), selected(40, 40);
  TCanvas c1(plain), c2(selected);
  auto box = Parse<TPrinterBox>("X10,10,1,30,30");
  box->Draw(c1);
  box->Selected = true;
  box->Draw(c2);
  EXPECT_NE(plain, selected);
  EXPECT_EQ(selected.Pixel(31, 31), clWhite);  // the white circle's inside
  EXPECT_EQ(selected.Pixel(26, 31), clNavy);   // its navy outline
  EXPECT_EQ(selected.Pixel(6, 6), clBlack);    // top-left square around (9, 9)

  TBitmap line_page(40, 40);
  TCanvas c3(line_page);
  auto line = Parse<TPrinterLine>("LO30,5,-20,20");
  line->Selected = true;
  line->Draw(c3);
  EXPECT_EQ(line_page.Pixel(27, 2), clBlack);  // square on the start point
  EXPECT_EQ(line_page.Pixel(7, 22), clBlack);  // square on the end point
}

TEST(LineBoxDraw, FarAwayValuesDrawTheirVisiblePartOnly) {
  const std::string elements[] = {
      "X-2147483648,-2147483648,2147483647,2147483647,2147483647",
      "X2147483647,2147483647,-2147483648,-2147483648,-2147483648",
      "X-5,-5,2147483647,100,100",
      "LO2147483647,2147483647,2147483647,2147483647",
      "LO-2147483648,-2147483648,-2147483648,-2147483648",
  };
  for (const auto& text : elements) {
    auto element = ParseAny(text);
    element->Selected = true;
    TBitmap page(64, 64);
    TCanvas canvas(page);
    element->Draw(canvas);
    element->Intersects({0, 0, 64, 64});
    element->HitHandle({10, 10, 10, 10});
    if (text[0] == 'X') {  // a box's corners wrap like 32-bit values
      element->MoveBy(8, 8);
      element->MoveBy(-8, -8);
    }
    EXPECT_EQ(element->EmitLine(""), text + "\r\n");
  }

  TBitmap page(64, 64);
  TCanvas canvas(page);
  Parse<TPrinterLine>("LO0,10,2147483647,0")->Draw(canvas);
  Parse<TPrinterLine>("LO-2000000000,-2000000000,2100000000,2100000000")->Draw(canvas);
  for (int32_t x = 0; x < 64; ++x) {
    EXPECT_TRUE(page.IsBlack(x, 10)) << x;
    EXPECT_TRUE(page.IsBlack(x, x)) << x;
  }
  EXPECT_FALSE(page.IsBlack(30, 31));
}

}  // namespace
}  // namespace tessera
