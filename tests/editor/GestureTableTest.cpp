// Mouse gestures as a table: each row loads elements, selects some, runs a gesture script
// and states the element lines and the selection that must result.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/EditorFixture.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

// Fixture elements. TEXT covers (16,16) and a little to the right and below; BOX is hit on
// its border band, or inside when nothing else is there (left border at x = 8), its resize
// handle is (96,128); FRAME is a larger box around both; LINE runs
// from (160,16) to (240,16) with handles on both ends.
#define TEXT "A16,16,0,1,1,1,N,\"Text\""
// Same position as TEXT but later in the list, so it lies on top of it.
#define UPPER "A16,16,0,1,1,1,N,\"Upper\""
#define BOX "X8,64,1,96,128"
#define FRAME "X0,0,1,300,300"
#define LINE "LO160,16,80,0"
// A second line, well below LINE, which remains after LINE is deleted.
#define LINE2 "LO160,200,80,0"
// A date-time line; the rows show only that clicks and rubber bands never pick it.
#define DATE "TDDD-ME-Y2"

// An empty elements string starts from an empty template, and selected lists hold indexes into the
// element list as loaded.
struct TGestureCase {
  const char* name;
  const char* elements;
  std::vector<int32_t> selected_before;
  // In the move rows the selection moves by the snapped difference between the press and the
  // pointer. In DragInStepsSnapsEachStep the first step of 5,4 snaps to nothing, and the second,
  // 21,31 from the press, snaps to 16,24, taking TEXT to 32,40.
  const char* script;
  // Written in ElementLines form; an empty string means no element is left.
  const char* elements_after;
  // After the creation rows nothing is selected, and after a resize the resized element stays
  // selected.
  std::vector<int32_t> selected_after;
};

// Points snap to the 8-dot grid towards zero: the text click at 13,21 places text at 8,16, and the
// barcode click at 21,35 places it at 16,32. LineDrag ends at 96,48, an extent of 88,40, while a
// drag to 9,15 snaps back onto its start and leaves no line. In LineResizeOffGridStart the end
// lands on the grid point 280,40 (163+117, 13+27); with Ctrl the extent itself becomes a grid
// multiple, 112,24. BoxCornerPastOriginFlips orders the corners 0,0 and 16,16. In
// BoxTooSmallKeepsSize the drag to 8,40 would leave a width of zero.
const TGestureCase kCases[] = {
    // Creation with the one-shot tools.
    {"TextTool", "", {}, "tool text; click L 13,21", "A8,16,0,1,1,1,N,\"Text\"", {}},
    {"BarcodeTool",
     "",
     {},
     "tool barcode; click L 21,35",
     "B16,32,0,E30,1,2,10,N,\"012345678901\"",
     {}},
    {"ImageTool", "", {}, "tool image; click L 24,32", "GG24,32,\"\"", {}},
    {"LineDrag", "", {}, "tool line; down L 8,8; move 100,50; up", "LO8,8,88,40", {}},
    {"LineDragLeftwards", "", {}, "tool line; down L 80,40; move 16,8; up", "LO80,40,-64,-32", {}},
    {"LineClickLeavesNoLine", "", {}, "tool line; click L 8,8", "", {}},
    {"LineShortDragLeavesNoLine", "", {}, "tool line; down L 8,8; move 9,15; up", "", {}},
    {"LineCtrlDrag",
     "",
     {},
     "tool line; down L 8,8 ctrl; move 29,21 ctrl; up ctrl",
     "LO8,8,16,8",
     {}},
    {"BoxDrag", "", {}, "tool box; down L 16,16; move 80,48; up", "X16,16,1,80,48", {}},
    {"BoxDragUpLeftIsNormalised",
     "",
     {},
     "tool box; down L 80,48; move 16,16; up",
     "X16,16,1,80,48",
     {}},
    // A click without a drag draws no box (a 1-dot box could not be picked again).
    {"BoxClickLeavesNoBox", "", {}, "tool box; click L 16,16", "", {}},
    {"BoxClickWithMoveAtPressPointLeavesNoBox",
     "",
     {},
     "tool box; down L 16,16; move 16,16; up",
     "",
     {}},
    {"ToolIsOneShot",
     "",
     {},
     "tool text; click L 8,8; click L 200,200",
     "A8,8,0,1,1,1,N,\"Text\"",
     {}},
    {"NewElementGoesOnTop",
     TEXT,
     {0},
     "tool line; down L 8,200; move 64,200; up",
     TEXT "|LO8,200,56,0",
     {}},

    // Selection by click, Ctrl-click and rubber band.
    {"ClickSelects", TEXT "|" BOX, {}, "click L 24,16", TEXT "|" BOX, {0}},
    {"ClickOnOtherReplaces", TEXT "|" BOX, {0}, "click L 8,96", TEXT "|" BOX, {1}},
    {"ClickInsideBoxPicksIt", TEXT "|" BOX, {0}, "click L 48,96", TEXT "|" BOX, {1}},
    {"ClickInsideNestedBoxesPicksTheSmallest",
     FRAME "|" BOX,
     {},
     "click L 48,96",
     FRAME "|" BOX,
     {1}},
    {"ClickOnTextInsideABoxPicksTheText", FRAME "|" TEXT, {}, "click L 24,16", FRAME "|" TEXT, {1}},
    {"CtrlClickInsideBoxToggles", TEXT "|" BOX, {0, 1}, "click L 48,96 ctrl", TEXT "|" BOX, {0}},
    {"ClickOnEmptyDeselects", TEXT "|" BOX, {0, 1}, "click L 300,300", TEXT "|" BOX, {}},
    {"CtrlClickAdds", TEXT "|" BOX, {0}, "click L 8,96 ctrl", TEXT "|" BOX, {0, 1}},
    {"CtrlClickRemovesOnce", TEXT "|" BOX, {0, 1}, "click L 8,96 ctrl", TEXT "|" BOX, {0}},
    {"CtrlClickOnEmptyKeepsAll", TEXT "|" BOX, {0}, "click L 300,300 ctrl", TEXT "|" BOX, {0}},
    {"OverlapLowerSelectedUpperNot", TEXT "|" UPPER, {0}, "click L 24,16", TEXT "|" UPPER, {1}},
    {"OverlapBothSelectedStay", TEXT "|" UPPER, {0, 1}, "click L 24,16", TEXT "|" UPPER, {0, 1}},
    {"OverlapNoneSelectedTakesTopmost", TEXT "|" UPPER, {}, "click L 24,16", TEXT "|" UPPER, {1}},
    {"RubberBandTogglesTouched",
     TEXT "|" BOX "|" LINE,
     {0},
     "down L 0,0; move 128,112; up",
     TEXT "|" BOX "|" LINE,
     {1}},
    {"RubberBandNeverTouchesDateTime",
     DATE "|" TEXT,
     {},
     "down L 0,0; move 300,300; up",
     DATE "|" TEXT,
     {1}},
    {"ClickOnDateTimeAnchorMisses", DATE, {}, "click L 0,0", DATE, {}},
    {"CtrlPressThenBand",
     TEXT "|" BOX,
     {},
     "down L 24,16 ctrl; move 120,120 ctrl; up ctrl",
     TEXT "|" BOX,
     {1}},

    // Moving the selection.
    {"DragMovesPressedElement",
     TEXT "|" BOX,
     {},
     "down L 24,16; move 40,32; up",
     "A32,32,0,1,1,1,N,\"Text\"|" BOX,
     {0}},
    {"DragMovesBothSelected",
     TEXT "|" BOX,
     {0, 1},
     "down L 8,96; move 24,104; up",
     "A32,24,0,1,1,1,N,\"Text\"|X24,72,1,112,136",
     {0, 1}},
    {"DragInStepsSnapsEachStep",
     TEXT,
     {},
     "down L 24,16; move 29,20; move 45,47; up",
     "A32,40,0,1,1,1,N,\"Text\"",
     {0}},
    {"ShiftDragMovesSelectionFromAnywhere",
     TEXT "|" BOX,
     {1},
     "down L 300,300 shift; move 316,292 shift; up",
     TEXT "|X24,56,1,112,120",
     {1}},

    // Resizing a line by either end; the line stays selected.
    {"LineEndDrag",
     LINE,
     {0},
     "move 240,16; down L 240,16; move 240,48; up",
     "LO160,16,80,32",
     {0}},
    {"LineStartDrag",
     LINE,
     {0},
     "move 160,16; down L 160,16; move 128,0; up",
     "LO240,16,-112,-16",
     {0}},
    {"LineHandleClickLeavesLine", LINE, {0}, "move 160,16; click L 160,16", LINE, {0}},
    {"LineResizeOffGridStart",
     "LO163,13,77,3",
     {0},
     "move 240,16; down L 240,16; move 280,40; up",
     "LO163,13,117,27",
     {0}},
    {"LineResizeCtrlKeepsGridOffsets",
     "LO163,13,77,3",
     {0},
     "move 240,16; down L 240,16; move 280,40 ctrl; up ctrl",
     "LO163,13,112,24",
     {0}},
    {"UnselectedLineEndMovesLine",
     LINE,
     {},
     "move 160,16; down L 160,16; move 160,48; up",
     "LO160,48,80,0",
     {0}},
    {"StaleHandleAfterDelete",
     LINE "|" LINE2,
     {0},
     "move 240,16; delete; down L 240,16; move 240,48; up",
     LINE2,
     {}},

    // Resizing a box by its bottom-right corner; the box stays selected.
    {"BoxCornerDrag",
     BOX,
     {0},
     "move 96,128; down L 96,128; move 136,152; up",
     "X8,64,1,136,152",
     {0}},
    {"BoxCornerCtrlDiagonal",
     "X8,8,4,100,60",
     {0},
     "move 96,56; down L 96,56; move 140,72 ctrl; up",
     "X8,8,4,112,72",
     {0}},
    {"BoxCornerShiftKeepsWidth",
     "X8,8,1,96,64",
     {0},
     "move 96,64; down L 96,64; move 136,104 shift; up",
     "X8,8,1,96,104",
     {0}},
    {"BoxCornerAltKeepsHeight",
     "X8,8,1,96,64",
     {0},
     "move 96,64; down L 96,64; move 136,104 alt; up",
     "X8,8,1,136,64",
     {0}},
    {"BoxTooSmallKeepsSize",
     "X8,8,1,96,64",
     {0},
     "move 96,64; down L 96,64; move 8,40; up",
     "X8,8,1,96,64",
     {0}},
    {"BoxHandleClickKeepsSize",
     "X8,8,1,96,64",
     {0},
     "move 96,64; click L 96,64",
     "X8,8,1,96,64",
     {0}},
    {"BoxCornerPastOriginFlips",
     "X16,16,1,96,64",
     {0},
     "move 96,64; down L 96,64; move 0,0; up",
     "X0,0,1,16,16",
     {0}},
    {"ShiftPressOnHandleMovesInstead",
     "X8,8,1,96,64",
     {0},
     "move 96,64; down L 96,64 shift; move 112,72 shift; up",
     "X24,16,1,112,72",
     {0}},

    // Double clicks and the other buttons.
    {"DoubleClickSelectsAlone", TEXT "|" BOX, {1}, "dblclick L 24,16", TEXT "|" BOX, {0}},
    {"DoubleClickOnEmptyDeselects", TEXT "|" BOX, {0}, "dblclick L 300,300", TEXT "|" BOX, {}},
    {"RightDoubleClickDeletes", TEXT "|" BOX "|" LINE, {0, 2}, "dblclick R 300,300", BOX, {}},
    {"RightClickDeletesNothing",
     TEXT "|" BOX "|" LINE,
     {0, 2},
     "click R 300,300",
     TEXT "|" BOX "|" LINE,
     {0, 2}},
    {"MiddleClickChangesNothing", TEXT "|" BOX, {0}, "click M 300,300", TEXT "|" BOX, {0}},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a parameter, so
// failures show the row's name and script.
void PrintTo(const TGestureCase& c, std::ostream* os) {
  *os << c.name << ": " << c.script;
}

// Runs the same test body once for each row of kCases.
class GestureTable : public EditorTest, public ::testing::WithParamInterface<TGestureCase> {};

TEST_P(GestureTable, ScriptGivesElementsAndSelection) {
  const TGestureCase& c = GetParam();
  // Load clears the editor first, so rows never share elements.
  Load(c.elements);
  SelectIndexes(editor, c.selected_before);
  RunGestureScript(editor, c.script);
  EXPECT_EQ(ElementLines(editor), c.elements_after);
  EXPECT_EQ(editor.SelectedIndexes(), c.selected_after);
  // Every gesture ends with nothing in progress and the selection tool in force.
  EXPECT_FALSE(editor.Tracking);
  EXPECT_EQ(editor.Tool, etNone);
}

// The name generator turns each row's name into its test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, GestureTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera::testing
