// Undo and redo in the page editor: each gesture, key and command is one step that puts
// back the exact template text; the history is bounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorFixture.h"
#include "editor/UndoHistory.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

// The starting template's element lines are kept as literals so that the fixture and each case's
// expected lines are built from the same text. Their order gives the text index 0, the box index 1
// and the line index 2.
#define TEXT "A16,16,0,1,1,1,N,\"Text\""
#define BOX "X8,64,1,96,128"
#define LINE "LO160,16,80,0"

class UndoTest : public EditorTest {
 protected:
  // Each test begins from the same three elements. The template's full text is kept in original so
  // that every undo can be compared with it exactly.
  void SetUp() override {
    Load("FS\"UNDO\"|Q240,24|" TEXT "|" BOX "|" LINE "|FE");
    original = editor.Template.Text();
  }
  std::string original;
};

TEST_F(UndoTest, EachGestureIsOneNamedStepThatUndoesAndRedoesExactly) {
  struct Case {
    const char* script;
    const char* name;
    const char* after;  // element lines after the gesture
  };
  // The Move case drags the box from 8,64 to 40,96, a total of 32,32 over three moves, so both
  // corners shift: 96,128 becomes 128,160. The Resize case moves only the corner. The after field
  // is null for Add Text, so only its undo and redo are checked.
  const Case cases[] = {
      {"tool box; down L 200,200; move 220,210; move 240,240; up", "Add Box",
       TEXT "|" BOX "|" LINE "|X200,200,1,240,240"},
      {"tool line; down L 200,200; move 264,200; up", "Add Line",
       TEXT "|" BOX "|" LINE "|LO200,200,64,0"},
      {"tool text; click L 200,200", "Add Text", nullptr},
      // Select the box by its outline, then drag it: several moves, one step.
      {"click L 8,64; down L 8,64; move 16,72; move 24,80; move 40,96; up", "Move",
       TEXT "|X40,96,1,128,160|" LINE},
      // The box's handle is at its bottom right corner once it is selected.
      {"click L 8,64; move 96,128; down L 96,128; move 120,152; up", "Resize",
       TEXT "|X8,64,1,120,152|" LINE},
      {"click L 8,64; dblclick R 300,300", "Delete", TEXT "|" LINE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The template is reloaded and the history cleared for each case, so an UndoCount of exactly 1
    // shows that the whole gesture was recorded as a single step.
    Load("FS\"UNDO\"|Q240,24|" TEXT "|" BOX "|" LINE "|FE");
    editor.History.Clear();
    RunGestureScript(editor, c.script);
    // The changed text is captured before undoing, so the redo can be checked against it.
    const std::string changed = editor.Template.Text();
    if (c.after) {
      EXPECT_EQ(ElementLines(editor), c.after);
    }
    ASSERT_EQ(editor.History.UndoCount(), 1u);
    EXPECT_EQ(editor.History.UndoName(), c.name);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Template.Text(), original);
    EXPECT_EQ(editor.History.RedoName(), c.name);
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(editor.Template.Text(), changed);
  }
}

TEST_F(UndoTest, SelectingAndAGestureThatEndsWhereItBeganAreNoSteps) {
  // This script covers a selection, a click on empty page, a rubber band, a drag that returns the
  // box to 8,64, and a line-tool click with no drag. None of these alters the text, so none is
  // recorded.
  RunGestureScript(editor,
                   "click L 8,64; click L 300,300; down L 0,0; move 400,300; up;"
                   "click L 8,64; down L 8,64; move 40,40; move 8,64; up; tool line; click L 8,8");
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_FALSE(editor.History.CanUndo());
  EXPECT_FALSE(editor.Undo());
  EXPECT_FALSE(editor.Redo());
}

TEST_F(UndoTest, UndoAllThenRedoAllWalksTheSameTexts) {
  // The texts vector holds the original text followed by the text after each of the three scripts.
  // Undo walks it backwards and redo walks it forwards.
  std::vector<std::string> texts{original};
  for (const char* script : {"click L 8,64; down L 8,64; move 16,64; up", "delete",
                             "tool box; down L 200,200; move 240,240; up"}) {
    RunGestureScript(editor, script);
    texts.push_back(editor.Template.Text());
  }
  EXPECT_EQ(editor.History.UndoCount(), 3u);
  // The loop counts down to index 1, so after three undos the history is empty and the next Undo
  // returns false.
  for (size_t i = texts.size() - 1; i > 0; --i) {
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Template.Text(), texts[i - 1]);
  }
  EXPECT_FALSE(editor.Undo());
  for (size_t i = 1; i < texts.size(); ++i) {
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(editor.Template.Text(), texts[i]);
  }
}

// Moving the selection records a new step, and that discards the undone Delete that could have
// been redone.
TEST_F(UndoTest, ANewStepDropsWhatCouldBeRedone) {
  RunGestureScript(editor, "click L 8,64; delete");
  ASSERT_TRUE(editor.Undo());
  EXPECT_TRUE(editor.History.CanRedo());
  editor.MoveSelectedBy(8, 0);
  EXPECT_FALSE(editor.History.CanRedo());
  EXPECT_EQ(editor.History.UndoName(), "Move");
}

TEST_F(UndoTest, UndoKeepsTheSelectionOfItsSnapshot) {
  // After this click the box, at index 1, is selected. The snapshot taken before the move records
  // that selection, and undo restores it even though the selection was cleared afterwards.
  RunGestureScript(editor, "click L 8,64");
  editor.MoveSelectedBy(0, 8);
  editor.ClearSelection();
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.SelectedIndexes(), (std::vector<int32_t>{1}));
}

TEST_F(UndoTest, PageSettingsChangedThroughChangeAreOneStep) {
  editor.Change("Page Setup", [&] {
    editor.Template.Settings.YSize = 480;
    editor.Template.Settings.MarginLeft = 16;
  });
  EXPECT_EQ(editor.History.UndoName(), "Page Setup");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Template.Settings.YSize, 240);
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_EQ(editor.Height(), 240);  // repainted at the old size
}

// Escape puts back the template from before the drag. The rest of that drag is ignored, no step is
// recorded, and the tool returns to etNone.
TEST_F(UndoTest, EscapeInADragPutsTheTemplateBackAndIgnoresTheRestOfIt) {
  RunGestureScript(editor, "click L 8,64; down L 8,64; move 40,96");
  EXPECT_NE(editor.Template.Text(), original);
  EXPECT_TRUE(editor.KeyDown(TEditorKey::Escape, 0));
  EXPECT_EQ(editor.Template.Text(), original);
  RunGestureScript(editor, "move 80,120; up");
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_FALSE(editor.History.CanUndo());
  // A new box drawn and abandoned leaves nothing either.
  RunGestureScript(editor, "tool box; down L 200,200; move 240,240");
  editor.KeyDown(TEditorKey::Escape, 0);
  RunGestureScript(editor, "up");
  EXPECT_EQ(editor.Template.Text(), original);
  EXPECT_EQ(editor.Tool, etNone);
  // The next gesture works as usual.
  RunGestureScript(editor, "down L 8,64; move 16,64; up");
  EXPECT_EQ(editor.History.UndoName(), "Move");
}

TEST_F(UndoTest, UndoInTheMiddleOfADragTakesBackTheDragAlone) {
  // The Delete leaves two elements, and the box still being drawn would make a third. Undo removes
  // only that box, and the rest of the drag adds nothing.
  RunGestureScript(editor, "click L 8,64; delete; tool box; down L 200,200; move 240,240");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Template.Elements.Count(), 2);  // the new box is gone, the delete stays
  RunGestureScript(editor, "move 280,280; up");
  EXPECT_EQ(editor.Template.Elements.Count(), 2);
  EXPECT_EQ(editor.History.UndoName(), "Delete");
  EXPECT_FALSE(editor.History.CanRedo());
}

TEST(UndoHistoryBounds, OldestStepsGoFirstButTheLastAlwaysStays) {
  // The history keeps at most three steps, so after five records only the last three remain. Undo
  // returns them newest first: "4", "3", "2".
  TUndoHistory by_steps(3, 1 << 20);
  for (int i = 0; i < 5; ++i)
    by_steps.Record(std::to_string(i), {std::to_string(i), {}}, std::to_string(i + 1));
  EXPECT_EQ(by_steps.UndoCount(), 3u);
  TUndoHistory::TSnapshot out;
  std::vector<std::string> back;
  while (by_steps.Undo({"x", {}}, out)) back.push_back(out.Text);
  EXPECT_EQ(back, (std::vector<std::string>{"4", "3", "2"}));

  TUndoHistory by_bytes(100, 25);
  const std::string big(20, 'a');
  // The two snapshots, of 20 and 21 bytes, exceed the 25-byte bound, so A is dropped. A Record
  // whose before and after texts are equal returns false.
  by_bytes.Record("A", {big, {}}, "b");
  by_bytes.Record("B", {big + "b", {}}, "c");
  EXPECT_EQ(by_bytes.UndoCount(), 1u);  // one step over the bound still stays
  EXPECT_EQ(by_bytes.UndoName(), "B");
  EXPECT_FALSE(by_bytes.Record("C", {"same", {}}, "same"));
}

}  // namespace
}  // namespace tessera::testing
