/*
 * Checks the line splitting and joining used for template text, and the check that reports the
 * first line that fails to read, each as a table of cases run in a loop.
 */
#include "app/TemplateCheck.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(TemplateCheck, SplitAndJoinLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Every line-ending form splits: CRLF, lone LF and lone CR. A final terminator adds no empty
  // line, while an empty line between two terminators is kept.
  const Case cases[] = {
      {"", {}},
      {"FE", {"FE"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  // Every line, the last included, ends in CRLF.
  EXPECT_EQ(JoinCrLf({"FS\"X\"", "FE"}), "FS\"X\"\r\nFE\r\n");
}

TEST(TemplateCheck, FindsTheFirstLineThatDoesNotRead) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {{"FS\"A\"", "D9", "I1", "ZT", "Q400,40", "R0,0", "FE"}, true, 0, ""},
      {{"FS\"A\"", "Q4x0,40", "R0,0", "FE"}, false, 2, "'4x0' is not a valid integer value"},
      {{"FS\"A\"", "R0,0", "LO10,10,zz,2", "FE"}, false, 3, "'zz' is not a valid integer value"},
      // Two bad lines: the first one in the text is named, whichever reader meets it.
      {{"FS\"A\"", "LOq,10,20,2", "Dw", "FE"}, false, 2, "'q' is not a valid integer value"},
      {{}, true, 0, ""},
  };
  for (const auto& c : cases) {
    const TTemplateCheck check = CheckTemplateText(c.lines);
    EXPECT_EQ(check.Ok, c.ok);
    EXPECT_EQ(check.Line, c.line);
    EXPECT_EQ(check.Message, c.message);
    if (!c.ok) {
      EXPECT_EQ(check.Text, c.lines[c.line - 1]);
    }
  }
}

}  // namespace
}  // namespace tessera
