// The page editor's operations on the template, its cursors and what it tells the host.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/EditorFixture.h"
#include "model/PrinterAbstract.h"
#include "platform/Errors.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

// The same TEXT, BOX and LINE lines as in the other editor tests, joined by literal concatenation.
#define TEXT "A16,16,0,1,1,1,N,\"Text\""
#define BOX "X8,64,1,96,128"
#define LINE "LO160,16,80,0"

// A new editor holds an empty template named Untitled on a page 608 wide and 400 high. It has no
// tool, no gesture in progress and a grid step of 8.
TEST_F(EditorTest, StartsWithAnEmptyTemplateAndIdleState) {
  EXPECT_EQ(editor.Template.Elements.Count(), 0);
  EXPECT_EQ(editor.GetFormName(), "Untitled");
  EXPECT_EQ(editor.Height(), 400);
  EXPECT_EQ(editor.Width(), 608);
  EXPECT_EQ(editor.Tool, etNone);
  EXPECT_EQ(editor.HoverState, hsIdle);
  EXPECT_EQ(editor.HandleIndex, 0);
  EXPECT_FALSE(editor.Tracking);
  EXPECT_EQ(editor.Anchor, (TPoint{0, 0}));
  EXPECT_EQ(editor.LastPoint, (TPoint{0, 0}));
  EXPECT_EQ(editor.RubberRect, (TRect{0, 0, 0, 0}));
  EXPECT_EQ(editor.GridStep, 8);
}

TEST_F(EditorTest, LoadReportsProgressAndPaints) {
  // FS gives the form name, and Q240,24 sets the page height, as the painted picture's height of
  // 240 shows. The host receives two status texts and one request to process events.
  Load("FS\"LABEL1\"|Q240,24|" TEXT "|" BOX "|FE");
  EXPECT_EQ(host.status, (std::vector<std::string>{"1:Generating preview ...", "1:Ready."}));
  EXPECT_EQ(host.process_events, 1);
  EXPECT_EQ(editor.GetFormName(), "LABEL1");
  EXPECT_EQ(editor.Template.Elements.Count(), 2);
  EXPECT_EQ(view.last_picture.Height(), 240);
}

TEST_F(EditorTest, FailedLoadKeepsProgressTextAndElementsReadSoFar) {
  TMemoryStream stream(TemplateText(TEXT "|A8,x,0,1,1,1,N,\"B\"|" BOX));
  // The y field 'x' stops the load with EConvertError. The second status text never arrives, and
  // two elements are in the list after the throw.
  EXPECT_THROW(editor.LoadFromStream(stream), EConvertError);
  EXPECT_EQ(host.status, (std::vector<std::string>{"1:Generating preview ..."}));
  EXPECT_EQ(editor.Template.Elements.Count(), 2);
}

TEST_F(EditorTest, LoadWithoutClearAppends) {
  Load(TEXT);
  TMemoryStream more(TemplateText(BOX));
  // LoadFromStream adds to the elements already there; only the Load helper clears first.
  editor.LoadFromStream(more);
  EXPECT_EQ(ElementLines(editor), TEXT "|" BOX);
}

TEST_F(EditorTest, ClearResetsTemplateButNotTheTool) {
  Load("FS\"OLD\"|Q800,40|R8,8|" TEXT);
  editor.Tool = etBox;
  // Clear returns the form name, page height and left margin to their defaults but leaves the
  // chosen tool alone.
  editor.Clear();
  EXPECT_EQ(editor.Template.Elements.Count(), 0);
  EXPECT_EQ(editor.GetFormName(), "Untitled");
  EXPECT_EQ(editor.Template.Settings.YSize, 400);
  EXPECT_EQ(editor.Template.Settings.MarginLeft, 0);
  EXPECT_EQ(editor.Tool, etBox);
}

TEST_F(EditorTest, SavesWithAndWithoutHeader) {
  Load(TEXT "|" LINE);
  editor.SetFormName("SHIP");
  TMemoryStream with;
  // With a header, the save writes the form name and the page lines before the elements; FE ends
  // both forms.
  editor.SaveToStream(with, true);
  EXPECT_EQ(with.Bytes(),
            "FS\"SHIP\"\r\nD9\r\nI1\r\nZT\r\nQ400,40\r\nR0,0\r\n" TEXT "\r\n" LINE "\r\nFE\r\n");
  TMemoryStream without;
  editor.SaveToStream(without, false);
  EXPECT_EQ(without.Bytes(), TEXT "\r\n" LINE "\r\nFE\r\n");
}

TEST_F(EditorTest, ElementAtFindsTheTopmost) {
  Load(TEXT "|" TEXT "|" BOX);
  // The two TEXT lines overlap at 24,16, and the later one, index 1, wins. BOX is hit on its
  // border at x 8 but not at 48,96 inside it, and a rectangle of zero width meets nothing.
  EXPECT_EQ(editor.ElementAt({24, 16, 25, 17}), 1);
  EXPECT_EQ(editor.ElementAt({8, 96, 9, 97}), 2);
  EXPECT_EQ(editor.ElementAt({48, 96, 49, 97}), -1);  // inside the box, off its border
  EXPECT_EQ(editor.ElementAt({24, 16, 24, 17}), -1);  // an empty rectangle meets nothing
}

TEST_F(EditorTest, DeleteSelectedRemovesOnlyTheSelectionAndPaints) {
  Load(TEXT "|" BOX "|" LINE "|A200,200,0,1,1,1,N,\"Z\"");
  SelectIndexes(editor, {0, 2});
  EXPECT_EQ(editor.SelectedCount(), 2);
  const int pictures = view.pictures;
  // One repaint per delete; the selection goes with the deleted elements.
  editor.DeleteSelected();
  EXPECT_EQ(ElementLines(editor), BOX "|A200,200,0,1,1,1,N,\"Z\"");
  EXPECT_EQ(editor.SelectedCount(), 0);
  EXPECT_EQ(view.pictures, pictures + 1);
}

TEST_F(EditorTest, ToolsSetTheApplicationCursor) {
  const std::pair<TEditTool, TEditorCursor> table[] = {
      {etText, TEditorCursor::Text},   {etBarcode, TEditorCursor::BarCode},
      {etLine, TEditorCursor::Line},   {etBox, TEditorCursor::Box},
      {etImage, TEditorCursor::Image}, {etNone, TEditorCursor::Default}};
  for (const auto& [tool, cursor] : table) {
    // Each tool sets its own application cursor, and etNone sets the default one.
    editor.SetTool(tool);
    EXPECT_EQ(editor.Tool, tool);
    ASSERT_FALSE(view.app_cursors.empty());
    EXPECT_EQ(view.app_cursors.back(), cursor);
  }
}

TEST_F(EditorTest, DrawingToolClearsSelectionButSelectionToolKeepsIt) {
  Load(TEXT "|" BOX);
  SelectIndexes(editor, {0, 1});
  int pictures = view.pictures;
  // Choosing the selection tool keeps the selection and does not repaint; a drawing tool clears
  // the selection and repaints once.
  editor.SetTool(etNone);
  EXPECT_EQ(editor.SelectedCount(), 2);
  EXPECT_EQ(view.pictures, pictures);
  editor.SetTool(etLine);
  EXPECT_EQ(editor.SelectedCount(), 0);
  EXPECT_EQ(view.pictures, pictures + 1);
}

TEST_F(EditorTest, HoverChoosesTheControlCursor) {
  Load(TEXT "|" BOX "|" LINE);
  SelectIndexes(editor, {1, 2});
  struct {
    TPoint at;
    TEditorCursor cursor;
    THoverState state;
  } const table[] = {
      {{300, 300}, TEditorCursor::Default, hsIdle},        // empty page
      {{24, 16}, TEditorCursor::Default, hsIdle},          // unselected text
      {{8, 96}, TEditorCursor::SizeAll, hsIdle},           // selected box border
      {{96, 128}, TEditorCursor::SizeNWSE, hsOverHandle},  // box corner
      {{200, 16}, TEditorCursor::SizeAll, hsIdle},         // selected line
      {{243, 19}, TEditorCursor::SizeNWSE, hsOverHandle},  // line end, snapped
  };
  // Hovering sets the control cursor. SizeAll shows over a selected element, and SizeNWSE with
  // hsOverHandle over a handle of a selected one. The default shows elsewhere, including over the
  // unselected TEXT. The line end at 240,16 is still found from 243,19, which snaps to it.
  for (const auto& row : table) {
    const int pictures = view.pictures;
    // The first argument is the shift state, here none; the coordinates are page dots.
    editor.PageMouseMove(0, row.at.x, row.at.y);
    ASSERT_FALSE(view.control_cursors.empty());
    EXPECT_EQ(view.control_cursors.back(), row.cursor) << row.at.x << "," << row.at.y;
    EXPECT_EQ(editor.HoverState, row.state) << row.at.x << "," << row.at.y;
    EXPECT_EQ(view.pictures, pictures);  // hovering never repaints
  }
  // After the last row, over the line's end, HandleIndex is 2.
  EXPECT_EQ(editor.HandleIndex, 2);
}

TEST_F(EditorTest, EveryReleaseShowsTheSelectionTool) {
  Load(TEXT);
  // Each release raises the selection tool once, whether left, right, middle or a stray left up
  // with no press, for four in all.
  RunGestureScript(editor, "click L 24,16; click R 300,300; click M 300,300; up L 8,8");
  EXPECT_EQ(view.tool_pressed, 4);
}

TEST_F(EditorTest, DoubleClickOpensThePropertyPageOfTheKind) {
  Load(TEXT "|" BOX "|" LINE);
  // Double clicks on TEXT, BOX's border and LINE open the text, box and line pages, each passing
  // the element itself. The last one leaves LINE as the only selection.
  RunGestureScript(editor, "dblclick L 24,16; dblclick L 8,96; dblclick L 200,16");
  ASSERT_EQ(host.edits.size(), 3u);
  EXPECT_EQ(host.edits[0].element, &editor.Template.Elements.Items(0));
  EXPECT_EQ(host.edits[0].page, ppText);
  EXPECT_EQ(host.edits[1].page, ppBox);
  EXPECT_EQ(host.edits[2].page, ppLine);
  EXPECT_EQ(editor.SelectedIndexes(), (std::vector<int32_t>{2}));
}

TEST_F(EditorTest, DoubleClickOnEmptySpaceOpensNothing) {
  Load("TDDD-ME-Y2|" TEXT);
  // Neither the DATE line's anchor at 0,0 nor empty space is a target for a double click.
  RunGestureScript(editor, "dblclick L 0,0; dblclick L 300,300");
  EXPECT_TRUE(host.edits.empty());
}

TEST_F(EditorTest, NegativePointsSnapTowardsZero) {
  // Snapping goes towards zero: -7,-9 becomes 0,-8 and 17,-17 becomes 16,-16. The box is written
  // with its corners ordered as 0,-16 and 16,-8.
  RunGestureScript(editor, "tool box; down L -7,-9; move 17,-17; up");
  EXPECT_EQ(ElementLines(editor), "X0,-16,1,16,-8");
}

TEST_F(EditorTest, RandomGesturesKeepTheTemplateWritable) {
  // Gestures in any order, also unlikely ones (presses without releases, deletes between a
  // hover and a press, stale handles), never fail and always leave a template that reads
  // back to the same text.
  const std::string fixture =
      "TDDD-ME-Y2|" TEXT "|B200,100,0,E80,1,2,20,N,\"1234567\"|GG300,200,\"X\"|" BOX "|" LINE;
  Load(fixture);
  // A fixed seed makes mt19937 produce the same walk on every run, so a failure repeats.
  std::mt19937 random(20261212);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Handles and borders of the fixture elements, and anywhere on or off the page.
  auto point = [&] {
    static constexpr TPoint kHot[] = {{160, 16}, {240, 16},  {96, 128}, {24, 16},
                                      {8, 96},   {200, 100}, {300, 200}};
    // Half the points are hot spots. The rest fall anywhere from -40 to 659 across and -40 to 459
    // down, partly off the page.
    const TPoint p = pick(2) ? kHot[pick(7)] : TPoint{pick(700) - 40, pick(500) - 40};
    return std::to_string(p.x) + "," + std::to_string(p.y);
  };
  auto mods = [&] {
    // Three empty entries make no modifier the likeliest choice, 3 in 7.
    static const char* const kMods[] = {"", "", "", " ctrl", " shift", " alt", " ctrl alt"};
    return std::string(kMods[pick(7)]);
  };
  static const char* const kTools[] = {"none", "text", "barcode", "line", "box", "image"};
  // L appears three times, so 3 in 5 presses use the left button.
  static const char* const kButtons[] = {"L", "L", "L", "R", "M"};
  int resizes = 0;
  for (int step = 0; step < 1500; ++step) {
    std::string script;
    // Each of the 8 cases is equally likely. Case 7 leaves script empty, so that step runs an
    // empty script.
    switch (pick(8)) {
      case 0:
        script = "click L " + point() + mods();
        break;
      case 1:
        // Hover (maybe onto a handle), press there, then drag.
        {
          const std::string at = point();
          // The hover and press run on their own first, so HoverState can be read while the button
          // is held.
          RunGestureScript(editor, "move " + at + "; down L " + at + mods());
        }
        // hsResizing here means the press began on a handle.
        resizes += editor.HoverState == hsResizing ? 1 : 0;
        script = "move " + point() + mods() + "; up" + mods();
        break;
      case 2:
        script = "tool " + std::string(kTools[pick(6)]) + "; down L " + point() + mods() +
                 "; move " + point() + mods() + "; up";
        break;
      case 3:
        // Hovers, deletes, then presses and moves without a release, leaving the button held into
        // the next step.
        script = "move " + point() + "; delete; down L " + point() + "; move " + point();
        break;
      case 4:
        script = std::string(pick(2) ? "dblclick " : "click ") + kButtons[pick(5)] + " " + point() +
                 mods();
        break;
      case 5:
        script =
            std::string(pick(2) ? "down " : "up ") + kButtons[pick(5)] + " " + point() + mods();
        break;
      case 6:
        script = "move " + point() + mods();
        break;
      case 7:
        // Start again from the fixture now and then, so that its handles are where the
        // hot points expect them.
        if (pick(3) == 0) Load(fixture);
        break;
    }
    RunGestureScript(editor, script);
    // Every tenth step, starting at step 0, checks that the written lines load into a separate
    // editor and are written back unchanged.
    if (step % 10 != 0) continue;
    const std::string text = ElementLines(editor);
    TPageEditor copy;
    LoadTemplate(copy, TemplateText(text));
    ASSERT_EQ(ElementLines(copy), text) << "step " << step << ": " << script;
  }
  // The walk did reach the resize gestures it is meant to stress.
  EXPECT_GT(resizes, 0);
}

}  // namespace
}  // namespace tessera::testing
