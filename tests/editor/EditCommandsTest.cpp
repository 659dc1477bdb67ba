// The page editor's keyboard, clipboard lines and alignment, each change one undo step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Align.h"
#include "editor/Clipboard.h"
#include "editor/EditorFixture.h"
#include "model/PrinterLine.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

// The macros expand to string literals, so adjacent ones join into compact templates and expected
// lines. The arrow test shows that a move shifts the first two and last two numbers of BOX, but
// only the first two of LINE, whose last two are its extent.
#define TEXT "A16,16,0,1,1,1,N,\"Text\""
#define BOX "X8,64,1,96,128"
#define LINE "LO160,16,80,0"

class EditCommandsTest : public EditorTest {
 protected:
  void SetUp() override {
    // After this load, indexes 0, 1 and 2 are TEXT, BOX and LINE. The saved text lets each test
    // check that undo returns exactly to it.
    Load(TEXT "|" BOX "|" LINE "|FE");
    original = editor.Template.Text();
  }
  std::string original;
};

TEST_F(EditCommandsTest, ArrowsMoveTheSelectionByOneDotOrWithShiftByTheGridStep) {
  SelectIndexes(editor, {1, 2});
  struct Case {
    TEditorKey key;
    TShiftState shift;
    const char* lines;
  };
  // Right moves by one dot (X8 to 9, 96 to 97, LO160 to 161). Shift-Down moves by the grid step of
  // 8 (64 to 72, 128 to 136, 16 to 24). Shift-Left takes 8 off x again (9 to 1), and Up takes one
  // dot off y. TEXT is not selected and never moves. The expected lines build up from row to row.
  const Case cases[] = {
      {TEditorKey::Right, 0, TEXT "|X9,64,1,97,128|LO161,16,80,0"},
      {TEditorKey::Down, ssShift, TEXT "|X9,72,1,97,136|LO161,24,80,0"},
      {TEditorKey::Left, ssShift, TEXT "|X1,72,1,89,136|LO153,24,80,0"},
      {TEditorKey::Up, 0, TEXT "|X1,71,1,89,135|LO153,23,80,0"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(editor.KeyDown(c.key, c.shift));
    EXPECT_EQ(ElementLines(editor), c.lines);
  }
  EXPECT_EQ(editor.History.UndoCount(), 4u);  // one step per key
  EXPECT_EQ(editor.History.UndoName(), "Move");
  // Undo returns false once the history is empty, so the loop takes back all four moves.
  while (editor.Undo()) {
  }
  EXPECT_EQ(editor.Template.Text(), original);
}

TEST_F(EditCommandsTest, KeysWithoutASelectionLeaveTheTemplateAlone) {
  // With no selection each key reports that it did nothing, and no step enters the history.
  for (TEditorKey key : {TEditorKey::Left, TEditorKey::Delete, TEditorKey::Escape})
    EXPECT_FALSE(editor.KeyDown(key, 0));
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_FALSE(editor.History.CanUndo());
}

TEST_F(EditCommandsTest, DeleteKeyDeletesTheSelectionAsOneStep) {
  SelectIndexes(editor, {0, 2});
  // Deleting TEXT and LINE leaves BOX alone. The undo puts both back at their old indexes and
  // selects them again.
  EXPECT_TRUE(editor.KeyDown(TEditorKey::Delete, 0));
  EXPECT_EQ(ElementLines(editor), BOX);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_EQ(editor.SelectedIndexes(), (std::vector<int32_t>{0, 2}));
}

TEST_F(EditCommandsTest, TabCyclesThroughTheElementsBothWays) {
  std::vector<int32_t> seen;
  // Starting with nothing selected, Tab selects one element at a time: 0, 1, 2, then it wraps to
  // 0. Shift-Tab from 0 wraps back to the last, index 2.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(editor.KeyDown(TEditorKey::Tab, 0));
    ASSERT_EQ(editor.SelectedCount(), 1);
    seen.push_back(editor.SelectedIndexes()[0]);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 0}));
  editor.KeyDown(TEditorKey::Tab, ssShift);
  EXPECT_EQ(editor.SelectedIndexes(), (std::vector<int32_t>{2}));
  EXPECT_FALSE(editor.History.CanUndo());  // selecting changes no template
}

TEST_F(EditCommandsTest, EscapeDropsAChosenToolThenTheSelection) {
  SelectIndexes(editor, {1});
  // SetTool with a drawing tool clears the selection, so the selection is set again below before
  // the second Escape.
  editor.SetTool(etBox);
  const int pressed = view.tool_pressed;
  // The first Escape only drops the tool and raises the selection-tool button once more; the
  // second Escape clears the selection.
  EXPECT_TRUE(editor.KeyDown(TEditorKey::Escape, 0));
  EXPECT_EQ(editor.Tool, etNone);
  EXPECT_EQ(view.tool_pressed, pressed + 1);
  SelectIndexes(editor, {1});
  EXPECT_TRUE(editor.KeyDown(TEditorKey::Escape, 0));
  EXPECT_EQ(editor.SelectedCount(), 0);
}

TEST_F(EditCommandsTest, CopyGivesTheSelectedCommandLinesInListOrder) {
  // The indexes are given as 2, 0, but the copy follows list order, each line ended by CRLF. An
  // empty selection copies an empty string.
  SelectIndexes(editor, {2, 0});
  EXPECT_EQ(editor.CopySelected(), TEXT "\r\n" LINE "\r\n");
  editor.ClearSelection();
  EXPECT_EQ(editor.CopySelected(), "");
}

TEST_F(EditCommandsTest, PasteAddsTheLinesOffsetSelectedAndAsOneStep) {
  SelectIndexes(editor, {1, 2});
  const std::string copied = editor.CopySelected();
  // PasteLines returns how many lines it skipped. The offset of 8,8 shifts the pasted BOX to
  // X16,72 and 104,136, and the LINE start to 168,24 with its extent unchanged. The new elements
  // are appended at 3 and 4 and replace the selection, in one step named by the last argument.
  EXPECT_EQ(editor.PasteLines(copied, 8, 8, "Paste"), 0);
  EXPECT_EQ(ElementLines(editor), TEXT "|" BOX "|" LINE "|X16,72,1,104,136|LO168,24,80,0");
  EXPECT_EQ(editor.SelectedIndexes(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(editor.History.UndoName(), "Paste");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Template.Text(), original);
}

TEST_F(EditCommandsTest, PasteSkipsAndCountsLinesThatAreNoElementsOrDoNotRead) {
  // A whole template from a text editor: header, a bad number, LF line ends, blank lines.
  const std::string text = "FS\"X\"\nQ240,24\n\n" BOX "\nXa,b,c,d,e\n  " LINE "  \nFE\n";
  // FS, Q, the unreadable X line and FE make up the 4 skipped lines. Blank lines are not counted,
  // and the spaces around LINE do not stop it from reading.
  EXPECT_EQ(editor.PasteLines(text, 0, 0, "Paste"), 4);
  EXPECT_EQ(ElementLines(editor), TEXT "|" BOX "|" LINE "|" BOX "|" LINE);
  // Nothing that reads: no step, nothing added.
  EXPECT_EQ(editor.PasteLines("hello\r\nworld", 8, 8, "Paste"), 2);
  // The only step in the history is the earlier paste.
  EXPECT_EQ(editor.History.UndoCount(), 1u);
}

TEST(ClipboardLines, ReadingStopsAddingAtTheElementLimit) {
  // The limit of 2 keeps the first two readable BOX lines and counts the third as skipped.
  const TReadElements read = ReadElementLines(BOX "\r\n" BOX "\r\n" BOX "\r\n", 2);
  EXPECT_EQ(read.Elements.size(), 2u);
  EXPECT_EQ(read.Skipped, 1);
}

TEST(AlignOffsets, EachEdgeAndCentreOfTheCommonArea) {
  // Rectangles read left, top, right, bottom, as the offsets bear out: the common area is 0..60
  // across and 0..100 down. Left moves each left edge to 0 (-10, -50, 0). Right moves the right
  // edges to 60 (30, 0, 56). CentresAcross moves centres 20, 55 and 2 to 30 (10, -25, 28).
  // CentresDown moves centres 30, 50 and 32 to 50.
  const std::vector<TRect> r{{10, 20, 30, 40}, {50, 0, 60, 100}, {0, 30, 4, 34}};
  struct Case {
    TAlignEdge edge;
    std::vector<TPoint> offsets;
  };
  const Case cases[] = {
      {TAlignEdge::Left, {{-10, 0}, {-50, 0}, {0, 0}}},
      {TAlignEdge::Right, {{30, 0}, {0, 0}, {56, 0}}},
      {TAlignEdge::Top, {{0, -20}, {0, 0}, {0, -30}}},
      {TAlignEdge::Bottom, {{0, 60}, {0, 0}, {0, 66}}},
      {TAlignEdge::CentresAcross, {{10, 0}, {-25, 0}, {28, 0}}},
      {TAlignEdge::CentresDown, {{0, 20}, {0, 0}, {0, 18}}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure in this pass with the edge's numeric value.
    SCOPED_TRACE(static_cast<int>(c.edge));
    EXPECT_EQ(AlignOffsets(r, c.edge), c.offsets);
  }
  // No rectangles give no offsets.
  EXPECT_TRUE(AlignOffsets({}, TAlignEdge::Left).empty());
}

TEST(DistributeOffsets, EqualGapsBetweenTheOutermostInPositionOrder) {
  // Given out of order; widths 10, 20, 10, 5 between 0 and 100: free 55, gaps 19, 18, 18.
  const std::vector<TRect> r{{90, 0, 100, 5}, {40, 0, 60, 5}, {0, 0, 10, 5}, {12, 0, 17, 5}};
  // Sorted by left, the rectangles span 0-10, 12-17, 40-60 and 90-100. The odd dot of 55 goes to
  // the first gap, so the 5-wide one moves to 29 (+17) and the 20-wide one to 52 (+12). The
  // outermost two keep their places, and the offsets come back in input order.
  EXPECT_EQ(DistributeOffsets(r, true), (std::vector<TPoint>{{0, 0}, {12, 0}, {0, 0}, {17, 0}}));
  // Down: heights 10, 10, 5 between 0 and 60, free 35: gaps 18 and 17.
  const std::vector<TRect> down{{0, 0, 5, 10}, {0, 50, 5, 60}, {0, 15, 5, 20}};
  // Sorted by top, they span 0-10, 15-20 and 50-60; the middle one moves to 28, an offset of 13.
  EXPECT_EQ(DistributeOffsets(down, false), (std::vector<TPoint>{{0, 0}, {0, 0}, {0, 13}}));
  // Overlapping so much that the gaps are negative: still evenly spaced, rounded down.
  const std::vector<TRect> tight{{0, 0, 40, 1}, {10, 0, 50, 1}, {20, 0, 60, 1}};
  // A span of 0..60 with widths of 40 leaves -60, so the gaps are -30. The second then starts at
  // 10 and the third at 20, which is where they already are.
  EXPECT_EQ(DistributeOffsets(tight, true), (std::vector<TPoint>{{0, 0}, {0, 0}, {0, 0}}));
  // With only two rectangles both are outermost, so both offsets are zero.
  EXPECT_EQ(DistributeOffsets({r.begin(), r.begin() + 2}, true), (std::vector<TPoint>(2)));
}

TEST_F(EditCommandsTest, AlignAndDistributeMoveTheSelectionAsOneStep) {
  // Load replaces the template from SetUp.
  Load(BOX "|X40,8,1,56,24|LO100,200,40,0|FE");
  original = editor.Template.Text();
  editor.SelectAll();
  // Left aligns to the smallest left, 8. The second box moves from 40 to 8 (its right from 56 to
  // 24), and the line start moves from 100 to 8.
  editor.AlignSelected(TAlignEdge::Left);
  EXPECT_EQ(ElementLines(editor), BOX "|X8,8,1,24,24|LO8,200,40,0");
  EXPECT_EQ(editor.History.UndoName(), "Align");
  EXPECT_EQ(editor.History.UndoCount(), 1u);
  editor.DistributeSelected(false);
  // Tops 8 (16 high), 64 (64 high), 200 (0 high): free 192 - 80 = 112, gaps 56.
  EXPECT_EQ(ElementLines(editor), "X8,80,1,96,144|X8,8,1,24,24|LO8,200,40,0");
  EXPECT_EQ(editor.History.UndoName(), "Distribute");
  // The two undos take back Distribute, then Align.
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(editor.Template.Text(), original);
  // One element alone has nothing to align with.
  SelectIndexes(editor, {0});
  editor.AlignSelected(TAlignEdge::Right);
  EXPECT_EQ(editor.Template.Text(), original);
}

}  // namespace
}  // namespace tessera::testing
