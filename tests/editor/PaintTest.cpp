// Pixels of the painted page: grid, reference frame, elements in list order, the
// print-width marker, handles of selected elements, and the bounded page height.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorFixture.h"
#include "model/PrinterAbstract.h"

namespace tessera::testing {
namespace {

constexpr TColor kInvertedGrid = clSilver ^ 0xFFFFFF;

class PaintTest : public EditorTest {
 protected:
  TColor At(int32_t x, int32_t y) const { return editor.Picture().Pixel(x, y); }

  int CountColour(TColor colour) const {
    const TBitmap& p = editor.Picture();
    int n = 0;
    for (int32_t y = 0; y < p.Height(); ++y) {
      for (int32_t x = 0; x < p.Width(); ++x) n += p.Pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }
};

TEST_F(PaintTest, NewTemplateShowsGridFrameAndMarker) {
  editor.Paint();
  const TBitmap& p = editor.Picture();
  ASSERT_EQ(p.Width(), 608);
  ASSERT_EQ(p.Height(), 400);
  EXPECT_EQ(view.last_picture, p);

  // Every grid point off the frame is grey: 75 x 49 of them. The points on x = 608 and
  // y = 400 fall outside; those on the top and left edges are inverted by the frame.
  for (int32_t y = 8; y < 400; y += 8) {
    for (int32_t x = 8; x < 608; x += 8) ASSERT_EQ(At(x, y), clSilver) << x << "," << y;
  }
  EXPECT_EQ(CountColour(clSilver), 75 * 49);
  EXPECT_EQ(At(0, 0), kInvertedGrid);
  EXPECT_EQ(At(9, 8), clWhite);

  // The dotted frame along the control's edges inverts every other dot.
  EXPECT_EQ(At(2, 0), clBlack);
  EXPECT_EQ(At(3, 0), clWhite);
  EXPECT_EQ(At(0, 2), clBlack);
  EXPECT_EQ(At(0, 3), clWhite);
  EXPECT_EQ(At(607, 1), clBlack);
  EXPECT_EQ(At(607, 2), clWhite);
  EXPECT_EQ(At(1, 399), clBlack);
  EXPECT_EQ(At(2, 399), clWhite);
  EXPECT_EQ(At(100, 101), clWhite);

  // The red dash-dot marker: dashes of 9 dots and dots of 3, all in column 383.
  for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(At(383, y), clRed) << y;
  for (int32_t y = 9; y < 15; ++y) EXPECT_NE(At(383, y), clRed) << y;
  for (int32_t y = 15; y < 18; ++y) EXPECT_EQ(At(383, y), clRed) << y;
  int in_column = 0;
  for (int32_t y = 0; y < 400; ++y) in_column += At(383, y) == clRed ? 1 : 0;
  EXPECT_EQ(CountColour(clRed), in_column);
  EXPECT_GT(in_column, 150);
}

TEST_F(PaintTest, ReferencePointMovesTheFrameCorner) {
  Load("R40,16");
  EXPECT_EQ(At(40, 16), kInvertedGrid);
  EXPECT_EQ(At(42, 16), clBlack);
  EXPECT_EQ(At(41, 16), clWhite);
  EXPECT_EQ(At(40, 18), clBlack);
  EXPECT_EQ(At(39, 16), clWhite);  // nothing left of or above the corner
  EXPECT_EQ(At(40, 14), clWhite);
  EXPECT_EQ(At(2, 0), clWhite);
  EXPECT_EQ(At(0, 2), clWhite);
  // The bottom right corner stays at the control's corner.
  EXPECT_EQ(At(607, 17), clBlack);
  EXPECT_EQ(At(607, 1), clWhite);
  EXPECT_EQ(At(41, 399), clBlack);
  EXPECT_EQ(At(39, 399), clWhite);
}

TEST_F(PaintTest, LabelLengthSetsTheHeightAtTheNextPaint) {
  Load("Q800,40");
  EXPECT_EQ(editor.Picture().Height(), 800);
  EXPECT_EQ(editor.Height(), 800);
  EXPECT_EQ(At(8, 792), clSilver);
  EXPECT_EQ(At(1, 799), clBlack);

  editor.Template.Settings.YSize = 240;
  EXPECT_EQ(editor.Picture().Height(), 800);
  editor.Paint();
  EXPECT_EQ(editor.Picture().Height(), 240);
}

TEST_F(PaintTest, AbsurdLabelLengthIsBoundedAndKept) {
  Load("Q99999999,40|LO0,0,600,20000");
  EXPECT_EQ(editor.Template.Settings.YSize, 99999999);
  EXPECT_EQ(editor.Picture().Height(), TPageEditor::kMaxPaintHeight);
  EXPECT_EQ(At(600, TPageEditor::kMaxPaintHeight - 1 - 8), clWhite);
  TMemoryStream out;
  editor.SaveToStream(out, true);
  EXPECT_NE(out.Bytes().find("Q99999999,40\r\n"), std::string::npos);

  Load("Q-16,40|A0,0,0,1,1,1,N,\"X\"");
  EXPECT_EQ(editor.Template.Settings.YSize, -16);
  EXPECT_EQ(editor.Picture().Height(), 0);
}

TEST_F(PaintTest, TextIsCombinedWithThePageByAnd) {
  // The text alone has white dots in column 95, where the box's right border runs.
  const std::string text = "A88,24,0,1,1,1,N,\"WWWW\"";
  Load(text);
  int white_in_text = 0;
  for (int32_t y = 24; y < 36; ++y) white_in_text += At(95, y) == clWhite ? 1 : 0;
  ASSERT_GT(white_in_text, 0);

  Load("X8,8,1,96,64|" + text);
  for (int32_t y = 8; y < 64; ++y) EXPECT_EQ(At(95, y), clBlack) << y;
}

TEST_F(PaintTest, LaterElementsCoverEarlierOnes) {
  // The selected box's bottom-left handle is a white square on the line at y = 40.
  Load("LO0,40,200,0|X40,8,1,100,41");
  SelectIndexes(editor, {1});
  editor.Paint();
  EXPECT_EQ(At(38, 40), clWhite);
  EXPECT_EQ(At(30, 40), clBlack);

  Load("X40,8,1,100,41|LO0,40,200,0");
  SelectIndexes(editor, {0});
  editor.Paint();
  EXPECT_EQ(At(38, 40), clBlack);
}

struct THandleCase {
  const char* name;
  const char* element;
  bool box_circle;
};

class HandlePaint : public PaintTest, public ::testing::WithParamInterface<THandleCase> {};

// Handle squares are 6 x 6 dots centred on a point: black outline, white inside.
void ExpectHandleAt(const TBitmap& p, TPoint c) {
  EXPECT_EQ(p.Pixel(c.x - 3, c.y - 3), clBlack) << c.x << "," << c.y;
  EXPECT_EQ(p.Pixel(c.x + 2, c.y + 2), clBlack) << c.x << "," << c.y;
  EXPECT_EQ(p.Pixel(c.x - 3, c.y + 2), clBlack) << c.x << "," << c.y;
}

TEST_P(HandlePaint, SelectedElementShowsItsHandles) {
  const THandleCase& c = GetParam();
  Load(std::string("R600,392|") + c.element);
  const TBitmap unselected = editor.Picture();
  SelectIndexes(editor, {0});
  editor.Paint();
  const TBitmap& p = editor.Picture();
  ASSERT_NE(p, unselected);

  TPrinterAbstract& e = editor.Template.Elements.Items(0);
  std::vector<TPoint> handles;
  std::vector<TPoint> no_handles;
  if (std::string(c.name) == "Line") {
    handles = {{e.X, e.Y}, {e.X + 80, e.Y + 40}};
    no_handles = {{e.X + 80, e.Y}, {e.X, e.Y + 40}};
  } else {
    TRect r = e.GetBounds();
    if (c.box_circle) r = {e.X - 1, e.Y - 1, 121, 81};  // the box's outline rectangle
    ASSERT_FALSE(r.IsEmpty());
    handles = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.top}};
    // A box's bottom-right square lies under its resize circle.
    if (!c.box_circle) handles.push_back({r.right, r.bottom});
  }
  for (TPoint h : handles) ExpectHandleAt(p, h);
  for (TPoint h : no_handles) {
    EXPECT_EQ(p.Pixel(h.x - 3, h.y - 3), unselected.Pixel(h.x - 3, h.y - 3));
  }
  // The navy circle, only on a box and only around its bottom-right corner (121, 81).
  int navy = 0, navy_at_corner = 0;
  for (int32_t y = 0; y < p.Height(); ++y) {
    for (int32_t x = 0; x < p.Width(); ++x) {
      if (p.Pixel(x, y) != clNavy) continue;
      ++navy;
      navy_at_corner += (x >= 116 && x < 126 && y >= 76 && y < 86) ? 1 : 0;
    }
  }
  EXPECT_EQ(navy > 0, c.box_circle);
  EXPECT_EQ(navy_at_corner, navy);
}

const THandleCase kHandleCases[] = {
    {"Text", "A40,40,0,1,2,2,N,\"Text\"", false},
    {"Barcode", "B40,40,0,E30,1,2,30,N,\"012345678901\"", false},
    {"Line", "LO40,40,80,40", false},
    {"Box", "X40,40,1,120,80", true},
    {"Image", "GG40,40,\"NOSUCHGRAPHIC\"", false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, HandlePaint, ::testing::ValuesIn(kHandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, RubberBandIsDrawnWhileDragging) {
  editor.PageMouseDown(TMouseButton::mbLeft, ssLeft, 100, 100);
  editor.PageMouseMove(ssLeft, 164, 148);
  // Dotted edges of (96,96)-(160,144) by inversion.
  EXPECT_EQ(At(98, 96), clBlack);
  EXPECT_EQ(At(99, 96), clWhite);
  EXPECT_EQ(At(159, 101), clBlack);
  EXPECT_EQ(At(101, 143), clBlack);
  editor.PageMouseUp(TMouseButton::mbLeft, 0, 164, 148);
  EXPECT_EQ(At(98, 96), clWhite);
}

}  // namespace
}  // namespace tessera::testing
