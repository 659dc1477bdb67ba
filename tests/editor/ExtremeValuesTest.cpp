// Text and barcode lines whose numbers sit at the ends of the 32-bit range: the editor
// loads, paints, selects, moves and writes them without overflow (the sanitizer build
// checks the arithmetic) and writes back exactly what it read.

#include <gtest/gtest.h>

#include <string>

#include "editor/EditorFixture.h"
#include "support/GestureScript.h"

namespace tessera::testing {
namespace {

#define MIN "-2147483648"
#define MAX "2147483647"

const char* const kExtremeLines[] = {
    "A" MIN "," MIN "," MIN "," MIN "," MIN "," MIN ",N,\"Text\"",
    "A" MAX "," MAX "," MAX "," MAX "," MAX "," MAX ",R,\"Text\"",
    "A0,0,1," MIN ",1,1,N,\"Text\"",
    "B" MIN "," MIN "," MIN ",3," MIN "," MIN "," MIN ",B,\"ABC\"",
    "B" MAX "," MAX "," MAX ",E30," MAX "," MAX "," MAX ",B,\"123456789012\"",
    "B0,0,2,3C," MAX ",1,1,B,\"AB\"",
};

class ExtremeValues : public EditorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExtremeValues, LineLoadsPaintsAndWritesBackUnchanged) {
  const std::string line = GetParam();
  Load(line);
  ASSERT_EQ(editor.Template.Elements.Count(), 1);
  EXPECT_EQ(ElementLines(editor), line);

  SelectIndexes(editor, {0});
  editor.Paint();
  // A hover anywhere, then a move of the selection by a drag on empty space, must not
  // disturb an element that lies off the page.
  RunGestureScript(editor, "move 8,8; down L 600,392 shift; move 608,400; up");
  ASSERT_EQ(editor.Template.Elements.Count(), 1);
  const std::string moved = ElementLines(editor);
  Load(moved);
  EXPECT_EQ(ElementLines(editor), moved);
}

INSTANTIATE_TEST_SUITE_P(Lines, ExtremeValues, ::testing::ValuesIn(kExtremeLines));

}  // namespace
}  // namespace tessera::testing
