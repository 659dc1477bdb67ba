// The scripted-gesture harness itself: what it sends to the editor and how it rejects
// malformed scripts.

#include <gtest/gtest.h>

#include <string>

#include "editor/EditorFixture.h"
#include "platform/Errors.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

TEST_F(EditorTest, ScriptSkipsCommentsAndBlankLinesAndSplitsAtSemicolons) {
  // '#' starts a comment that runs to the end of its line, blank lines are skipped, and ';' splits
  // one line into commands. The drag from 16,16 to 80,48 gives a box with those two corners.
  RunGestureScript(editor,
                   "# a box by drag\n"
                   "\n"
                   "tool box\n"
                   "down L 16,16 ; move 80,48   # drag\n"
                   "up\n");
  EXPECT_EQ(ElementLines(editor), "X16,16,1,80,48");
}

TEST_F(EditorTest, ScriptHoldsTheLeftButtonOnlyBetweenDownAndUp) {
  Load("X8,8,1,96,64");
  SelectIndexes(editor, {0});
  // Without a press the move only hovers: nothing moves.
  RunGestureScript(editor, "move 8,32; move 24,32");
  EXPECT_EQ(ElementLines(editor), "X8,8,1,96,64");
  // Pressing on the box's left border at 8,32 and dragging by 16,8 moves the box to 24,16 and
  // 112,72. The move after up only hovers.
  RunGestureScript(editor, "down L 8,32; move 24,40; up; move 40,56");
  EXPECT_EQ(ElementLines(editor), "X24,16,1,112,72");
}

struct TBadScript {
  const char* script;
  const char* message;
};

TEST_F(EditorTest, MalformedScriptsNameTheLineAndTheFault) {
  const TBadScript table[] = {
      {"tool box\njump 1,2", "line 2: unknown command 'jump'"},
      {"down 8,8", "line 1: 'down' needs a button"},
      {"click L", "line 1: 'click' needs a point"},
      {"move L 8,8", "line 1: 'move' needs no button"},
      {"down L 8,x", "line 1: '8,x' is not a point"},
      {"tool pen", "line 1: unknown tool 'pen'"},
      {"\n\ndown L 8,8 meta", "line 3: unknown modifier 'meta'"},
      {"delete 3", "line 1: 'delete' takes no arguments"},
  };
  for (const auto& row : table) {
    // Each script must throw ETessera with the expected text somewhere in its message; a script
    // that runs through is reported as accepted.
    try {
      RunGestureScript(editor, row.script);
      ADD_FAILURE() << "accepted: " << row.script;
    } catch (const ETessera& e) {
      EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos)
          << e.what() << " / expected " << row.message;
    }
  }
}

}  // namespace
}  // namespace tessera::testing
