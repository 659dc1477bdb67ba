// Template text in and out of a template: files, the checked read, and the small pieces
// the printer commands are built from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/CommandsFixture.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateFiles.h"
#include "commands/TemplateText.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::ReadFile;
using testing::TemplateLines;
using testing::TemplateTextOf;

// Adds nothing to the shared commands fixture, which supplies the label_, host_ and Dir() used by
// the tests below.
class TemplateFilesTest : public testing::CommandsTest {};

// Round trip: the file written holds exactly the template's text, and reading it back gives the
// name from its FS line, the same element count and the same text.
TEST_F(TemplateFilesTest, SavedFileIsTheTemplateTextAndOpensToTheSameDrawing) {
  ReadTemplateInto(label_, TemplateTextOf(TemplateLines("Untitled", 2)));
  const std::string path = Dir() + "/label.txt";

  SaveTemplateFile(label_, path, "Untitled");
  const std::string saved = ReadFile(path);
  EXPECT_EQ(saved, TemplateTextOf(TemplateLines("Untitled", 2)));

  TTemplate reopened;
  EXPECT_EQ(OpenTemplateFile(reopened, path), "Untitled");
  EXPECT_EQ(reopened.Elements.Count(), 2);
  EXPECT_EQ(TemplateText(reopened), saved);
}

TEST_F(TemplateFilesTest, SavingTakesTheNameGivenAndReplacesAnOldFile) {
  const std::string path = Dir() + "/label.txt";
  WriteFileAtomically(path, "old contents that are longer than the new template text ...\r\n");
  SaveTemplateFile(label_, path, "NEW");
  // rfind from position 0 can only match at the start, so this checks that the file begins with
  // the FS line carrying the name passed to the save.
  EXPECT_EQ(ReadFile(path).rfind("FS\"NEW\"\r\n", 0), 0u);
  // The save also writes the given name into the template's settings.
  EXPECT_EQ(label_.Settings.Name, "NEW");
}

TEST_F(TemplateFilesTest, SavingIntoAMissingFolderFailsAndCreatesNothing) {
  const std::string path = Dir() + "/missing/label.txt";
  EXPECT_THROW(SaveTemplateFile(label_, path, "T"), ETessera);
  // A failed save leaves no folder behind, so the save does not create missing parent folders.
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/missing"));
}

TEST_F(TemplateFilesTest, AFileThatDoesNotReadLeavesTheTemplateAndSaysWhere) {
  struct Case {
    int line;          // 1-based line that fails
    std::string text;  // its text
  };
  const Case cases[] = {
      {5, "Q40O,40"},
      {8, "A16,x,0,2,1,1,N,\"B\""},
  };
  ReadTemplateInto(label_, TemplateTextOf(TemplateLines("KEEP", 3)));
  // The text before any failed open, compared after each case to show that a file which does not
  // read leaves the loaded template as it was.
  const std::string before = TemplateText(label_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = TemplateLines("BAD", 3);
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    const std::string path = Dir() + "/bad.txt";
    WriteFileAtomically(path, TemplateTextOf(lines));
    try {
      OpenTemplateFile(label_, path);
      FAIL() << "opened";
    } catch (const ETemplateReadError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.LineText(), c.text);
      const std::string message = e.what();
      EXPECT_NE(message.find("Line " + std::to_string(c.line) + " of " + path), std::string::npos)
          << message;
      EXPECT_NE(message.find(c.text), std::string::npos) << message;
    }
    EXPECT_EQ(TemplateText(label_), before);
  }
}

TEST_F(TemplateFilesTest, AMissingFileLeavesTheTemplate) {
  ReadTemplateInto(label_, TemplateTextOf(TemplateLines("KEEP", 1)));
  // A file that cannot be opened throws EInOutError, a different error from a line that does not
  // read.
  EXPECT_THROW(OpenTemplateFile(label_, Dir() + "/absent.txt"), EInOutError);
  EXPECT_EQ(label_.Settings.Name, "KEEP");
  EXPECT_EQ(label_.Elements.Count(), 1);
}

TEST_F(TemplateFilesTest, NewTemplateOnlyWhenConfirmed) {
  ReadTemplateInto(label_, TemplateTextOf(TemplateLines("KEEP", 1, 560)));
  host_.confirm_answer = TConfirmResult::No;
  // With the answer No, BeginNewTemplate returns false and the single element stays.
  EXPECT_FALSE(BeginNewTemplate(label_));
  EXPECT_EQ(label_.Elements.Count(), 1);

  host_.confirm_answer = TConfirmResult::Yes;
  EXPECT_TRUE(BeginNewTemplate(label_));
  // Both calls asked the same question, so it is asked even when the answer turns out to be No.
  EXPECT_EQ(host_.confirms,
            (std::vector<std::string>{"Begin new template ?", "Begin new template ?"}));
  // After Yes the template is emptied and takes the new-template settings: the name Untitled and
  // YSize 400.
  EXPECT_EQ(label_.Elements.Count(), 0);
  EXPECT_EQ(label_.Settings.Name, "Untitled");
  EXPECT_EQ(label_.Settings.YSize, 400);
}

TEST(TemplateLinesTest, SplitsAtEveryKindOfLineEnd) {
  EXPECT_EQ(SplitTemplateLines("A\r\nB\nC\rD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  // A trailing line end adds no empty last line, while the empty line between two CRLFs is kept;
  // both texts give the same three lines.
  EXPECT_EQ(SplitTemplateLines("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(SplitTemplateLines("A\r\n\r\nB"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(SplitTemplateLines("FE"), (std::vector<std::string>{"FE"}));
  // Empty text gives no lines at all, not one empty line.
  EXPECT_TRUE(SplitTemplateLines("").empty());
}

TEST(TemplateLinesTest, JoinEndsEveryLineWithCrLf) {
  // The last line gets its CRLF too, and an empty line still gets one.
  EXPECT_EQ(JoinTemplateLines({"FS\"X\"", "FE"}), "FS\"X\"\r\nFE\r\n");
  EXPECT_EQ(JoinTemplateLines({"A", ""}), "A\r\n\r\n");
  EXPECT_EQ(JoinTemplateLines({}), "");
}

TEST(TemplateCheckTest, NamesTheFirstLineThatDoesNotReadAndWhy) {
  struct Case {
    std::vector<std::string> lines;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {{"FS\"A\"", "Q4x0,40", "R0,0", "FE"}, 2, "'4x0' is not a valid integer value"},
      {{"FS\"A\"", "R0,0", "LO10,10,zz,2", "FE"}, 3, "'zz' is not a valid integer value"},
      // Two bad lines: the first one in the text is named, whichever reader meets it.
      {{"FS\"A\"", "LOq,10,20,2", "Dw", "FE"}, 2, "'q' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[static_cast<size_t>(c.line - 1)]);
    try {
      CheckTemplateText(JoinTemplateLines(c.lines));
      ADD_FAILURE() << "read";
    } catch (const ETemplateReadError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.LineText(), c.lines[static_cast<size_t>(c.line - 1)]);
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
  // A full template of the line kinds used here reads without error, as does empty text.
  EXPECT_NO_THROW(
      CheckTemplateText(JoinTemplateLines({"FS\"A\"", "D9", "I1", "ZT", "Q400,40", "R0,0", "FE"})));
  EXPECT_NO_THROW(CheckTemplateText(""));
}

TEST(PrintLinesTest, DropsTheFirstAndLastLineAndPutsNInFront) {
  // The first and last lines are dropped whatever they hold, and N is put first even when nothing
  // is left or the list is empty.
  EXPECT_EQ(PrintLines({"FS\"T\"", "D9", "A1", "FE"}), (std::vector<std::string>{"N", "D9", "A1"}));
  EXPECT_EQ(PrintLines({"FS\"T\"", "FE"}), (std::vector<std::string>{"N"}));
  EXPECT_EQ(PrintLines({}), (std::vector<std::string>{"N"}));
}

TEST(CleanPromptAnswerTest, KeepsWhatFollowsTheLastCarriageReturn) {
  struct Case {
    const char* answer;
    const char* prompt;
  };
  const Case cases[] = {
      {"Ann\r\nTown?", "Town"},  // one CR: line ends and "?" go too
      {"Ann\r\n\r\n>", "\n>"},   // two CRs: the rest is kept as it is
      {"Town?", "Town?"},        // no CR: unchanged
      {"A\r\nB?C?\n\r", ""},     // the last CR ends it all
      {"X\r\n?Street\n?", "Street"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // E.g. the last case: after its only CR comes "\n?Street\n?", from which the line ends and
    // question marks go, leaving Street.
    EXPECT_EQ(CleanPromptAnswer(c.answer), c.prompt);
  }
}

}  // namespace
}  // namespace tessera
