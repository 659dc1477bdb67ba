// The printer command sequences against a printer played by the test over a
// pseudo-terminal: what goes out, in which order, and what the user is told.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/CommandsFixture.h"
#include "commands/PrinterCommands.h"
#include "link/PrinterFileInfo.h"

namespace tessera {
namespace {

using testing::AcceptAll;
using testing::Counts;
using testing::kNoValues;
using testing::kPromptNow;
using testing::ScriptedPrinter;
using testing::TemplateLines;
using testing::TemplateTextOf;
using testing::TPtyPeer;

// Each line sent with its own line end and the one the link adds.
std::string Sent(const std::vector<std::string>& lines) {
  // For example, Sent({"FE"}) gives "FE\r\n\r\n".
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n\r\n";
  return out;
}

class PrinterCommandsTest : public testing::CommandsTest {
 protected:
  void Load(const std::vector<std::string>& lines) {
    ReadTemplateInto(label_, TemplateTextOf(lines));
  }
};

// After the switch query "o" and the form listing "FI", the old form is deleted with FK, then
// every template line goes out under the new name with Sent's doubled line end. The call returns
// 0, and the label takes the stored name.
TEST_F(PrinterCommandsTest, StoreSendsTheSwitchQueryFkThenEveryLineFromFsToFe) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  // A Cyrillic text goes out in the template's code page (1: 0xC0-0xFF less 0x40).
  std::vector<std::string> lines = TemplateLines("OLD", 1);
  // Inserted before the last line, FE, so it stays inside the form.
  lines.insert(lines.end() - 1, "A16,96,0,2,1,1,N,\"\xC0\xFF\"");
  Load(lines);

  EXPECT_EQ(StoreTemplate(Link(peer.DevicePath()), label_, "BOX"), 0);

  std::vector<std::string> expected = TemplateLines("BOX", 1);
  // Shifted by 0x40, 0xC0 becomes 0x80 and 0xFF becomes 0xBF.
  expected.insert(expected.end() - 1, "A16,96,0,2,1,1,N,\"\x80\xBF\"");
  // The form listing comes before "FK", so nothing is deleted that cannot be replaced.
  EXPECT_EQ(peer.Received(), "o\r\nFI\r\n\r\nFK\"BOX\"\r\n\r\n" + Sent(expected));
  EXPECT_EQ(label_.Settings.Name, "BOX");
  EXPECT_TRUE(StatusShown("Saving to printer ..."));
  EXPECT_EQ(host_.status.back(), "1:Saved to printer.");
}

// Both the FK and the R0,0 line get errors, but only the R0,0 refusal counts. The store must end
// in a single ETessera that lists each refused line with the printer's answer. The host gets no
// message or error dialog, and ShowErrors is true again afterwards.
TEST_F(PrinterCommandsTest, RefusedLinesMakeTheStoreFailWithTheirAnswers) {
  // The old form does not exist (its error stays hidden); the printer refuses one line.
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) {
    if (line.rfind("FK", 0) == 0) return "ERROR: no form" + kPromptNow;
    if (line == "R0,0") return "ERROR: bad line" + kPromptNow;
    return AcceptAll(line);
  }));
  Load(TemplateLines("T", 1));
  TCPrinter& printer = Link(peer.DevicePath());

  try {
    StoreTemplate(printer, label_, "T");
    FAIL() << "a refused line reported as stored";
  } catch (const ETessera& e) {
    // One failure naming each refused line with the printer's answer; never the FK error.
    const std::string what = e.what();
    EXPECT_NE(what.find("refused 1 line(s) of the form \"T\""), std::string::npos) << what;
    EXPECT_NE(what.find("\nR0,0 = ERROR: bad line"), std::string::npos) << what;
    EXPECT_EQ(what.find("no form"), std::string::npos) << what;
  }
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_TRUE(printer.ShowErrors);
  // The printer is not left storing a form: the rest went out up to "FE".
  EXPECT_NE(peer.Received().find("FE\r\n"), std::string::npos);
  EXPECT_EQ(host_.status.back(), "1:Saving to printer failed.");
}

// AcceptAll reports the given first DIP switch. At '0', the Q line carries length 0; at '1', it
// carries the template's 560. In the store, the print and the print from the Edit text alike, the
// label's own YSize stays 560.
TEST_F(PrinterCommandsTest, FirstDipSwitchAtZeroSendsLabelLengthZeroAndKeepsTheTemplates) {
  for (const char dip : {'0', '1'}) {
    SCOPED_TRACE(std::string("first switch ") + dip);
    TPtyPeer peer(ScriptedPrinter([dip](const std::string& line) { return AcceptAll(line, dip); }));
    Load(TemplateLines("T", 1, 560));
    const std::string q_sent = dip == '0' ? "\r\nQ0,40\r\n" : "\r\nQ560,40\r\n";

    StoreTemplate(Link(peer.DevicePath()), label_, "T");
    EXPECT_NE(peer.Received().find(q_sent), std::string::npos);
    EXPECT_EQ(label_.Settings.YSize, 560);

    // Clearing before each step means the find only sees what that step sent.
    peer.ClearReceived();
    PrintTemplate(Link(peer.DevicePath()), label_, nullptr, Counts(1, 1), kNoValues);
    EXPECT_NE(peer.Received().find(q_sent), std::string::npos);
    EXPECT_EQ(label_.Settings.YSize, 560);

    // The text of the "Edit" view gets the same treatment.
    peer.ClearReceived();
    const std::vector<std::string> memo = TemplateLines("T", 1, 560);
    PrintTemplate(Link(peer.DevicePath()), label_, &memo, Counts(1, 1), kNoValues);
    EXPECT_NE(peer.Received().find(q_sent), std::string::npos);
  }
}

// A print sends a blank line, "o" and "N", then the lines strictly between FS and FE, each ending
// in a single CRLF, then "?" and a P command built from Counts(3, 2).
TEST_F(PrinterCommandsTest, PrintUploadsNAndTheLinesBetweenFsAndFeThenPrints) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  Load(TemplateLines("T", 2));
  host_.status.clear();

  EXPECT_EQ(PrintTemplate(Link(peer.DevicePath()), label_, nullptr, Counts(3, 2), kNoValues),
            TPrintOutcome::Printed);

  // The job starts with an empty line, which ends any questions left open.
  std::string expected = "\r\no\r\nN\r\n";
  const std::vector<std::string> lines = TemplateLines("T", 2);
  // Starts at 1 and stops before the last line, which skips FS and FE.
  for (size_t i = 1; i + 1 < lines.size(); ++i) expected += lines[i] + "\r\n";
  expected += "?\r\nP3,2\r\n";
  EXPECT_EQ(peer.Received(), expected);
  EXPECT_EQ(host_.status.front(), "1:Please, wait while printing ... ");
  EXPECT_EQ(host_.status.back(), "1:Printed.");
  EXPECT_TRUE(StatusShown("Please wait, while uploading form 0.00 % ..."));
}

TEST_F(PrinterCommandsTest, PrintSendsTheEditViewTextNotTheDrawing) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  Load(TemplateLines("T", 1));
  std::vector<std::string> memo = TemplateLines("T", 1);
  // Replaces the last drawing line before FE, so only the Edit text carries "TYPED".
  memo[memo.size() - 2] = "A16,200,0,2,1,1,N,\"TYPED\"";

  PrintTemplate(Link(peer.DevicePath()), label_, &memo, Counts(1, 1), kNoValues);

  EXPECT_NE(peer.Received().find("\"TYPED\""), std::string::npos);
  EXPECT_EQ(peer.Received().find("\"LINE 1\""), std::string::npos);
}

TEST_F(PrinterCommandsTest, AnEditViewTextThatDoesNotReadIsNotSent) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  std::vector<std::string> memo = TemplateLines("T", 1);
  memo[4] = "Qlong,40";
  try {
    PrintTemplate(Link(peer.DevicePath()), label_, &memo, Counts(1, 1), kNoValues);
    FAIL() << "printed a text that does not read";
  } catch (const ETemplateReadError& e) {
    EXPECT_EQ(e.Line(), 5);
    EXPECT_EQ(e.LineText(), "Qlong,40");
  }
  EXPECT_EQ(peer.Received(), "");
  EXPECT_EQ(host_.status.back(), "1:Printing failed.");
}

TEST_F(PrinterCommandsTest, CountsOutsideOneTo255BecomeOne) {
  struct Case {
    int32_t copies, duplicates;
    const char* command;
  };
  // Each count is checked on its own: 0, 256, 300 and -3 fall outside 1..255 and become 1, while
  // 255 and 100 are kept.
  const Case cases[] = {{1, 1, "P1,1"},
                        {255, 100, "P255,100"},
                        {0, 5, "P1,5"},
                        {256, 255, "P1,255"},
                        {-3, 300, "P1,1"}};
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  Load(TemplateLines("T", 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    peer.ClearReceived();
    PrintTemplate(Link(peer.DevicePath()), label_, nullptr, Counts(c.copies, c.duplicates),
                  kNoValues);
    const std::string received = peer.Received();
    // The P command is the only thing sent after the last "?" line.
    EXPECT_EQ(received.substr(received.rfind("?\r\n") + 3), std::string(c.command) + "\r\n");
  }
}

TEST_F(PrinterCommandsTest, WarnsBeforeUploadingMoreThanFiftyLines) {
  // Counts the lines uploaded by the time the warning shows.
  class THost : public testing::TRecordingHost {
   public:
    // Counts the log lines starting with "Commands>" at the moment the warning appears. Zero means
    // the warning came before any template line was uploaded.
    void ShowMessage(const std::string& text) override {
      TRecordingHost::ShowMessage(text);
      uploaded_when_shown = 0;
      for (const std::string& line : log) uploaded_when_shown += line.rfind("Commands>", 0) == 0;
    }
    // -1 means the warning was never shown.
    int uploaded_when_shown = -1;
  };
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  // 52 template lines leave 51 to send; 51 leave 50.
  for (const int total : {52, 51}) {
    SCOPED_TRACE(total);
    THost host;
    Load(TemplateLines("T", total - 7));
    ASSERT_EQ(testing::TemplateLines("T", total - 7).size(), static_cast<size_t>(total));
    PrintTemplate(Link(peer.DevicePath()), label_, nullptr, Counts(1, 1), kNoValues);
    if (total == 52) {
      EXPECT_EQ(host.messages, std::vector<std::string>{kLongUploadWarning});
      EXPECT_EQ(host.uploaded_when_shown, 0);
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

// A counts source that returns nothing cancels both kinds of print before a single byte is sent,
// and the template's YSize is left as it was.
TEST_F(PrinterCommandsTest, CancelledPrintSendsNothing) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  Load(TemplateLines("T", 1, 560));
  const TCountsSource cancel = [] { return std::optional<TPrintCounts>(); };
  EXPECT_EQ(PrintTemplate(Link(peer.DevicePath()), label_, nullptr, cancel, kNoValues),
            TPrintOutcome::Cancelled);
  EXPECT_EQ(PrintStoredForm(Link(peer.DevicePath()), "T", cancel, kNoValues),
            TPrintOutcome::Cancelled);
  EXPECT_EQ(peer.Received(), "");
  EXPECT_EQ(host_.status.back(), "1:Print cancelled.");
  EXPECT_EQ(label_.Settings.YSize, 560);
}

// A printer that asks for two variables after "?" and then shows its prompt.
std::string AskingPrinter(const std::string& line, int& asked) {
  if (line == "?") {
    asked = 1;
    return "First name?";
  }
  if (asked == 1) {
    asked = 2;
    return "Town?";
  }
  if (asked == 2) {
    asked = 0;
    return kPromptNow;
  }
  return AcceptAll(line);
}

TEST_F(PrinterCommandsTest, StoredFormPrintAnswersEveryPromptThenPrints) {
  int asked = 0;
  TPtyPeer peer(
      ScriptedPrinter([&asked](const std::string& line) { return AskingPrinter(line, asked); }));
  std::vector<std::string> prompts;
  const TValueSource values = [&](const std::string& prompt) {
    prompts.push_back(prompt);
    // The first prompt gets "A>B" and every later one gets "Oslo". The '>' in the value goes out
    // unchanged.
    return std::optional<std::string>(prompts.size() == 1 ? "A>B" : "Oslo");
  };

  EXPECT_EQ(PrintStoredForm(Link(peer.DevicePath()), "SHIP", Counts(2, 1), values),
            TPrintOutcome::Printed);

  // The stored form is recalled with FR, "?" starts the questions, each value goes out on its own
  // line, and P2,1 follows.
  EXPECT_EQ(peer.Received(), "\r\nFR\"SHIP\"\r\n\r\n?\r\nA>B\r\nOslo\r\nP2,1\r\n");
  // The first prompt as the printer sent it, the next one cleaned.
  EXPECT_EQ(prompts, (std::vector<std::string>{"?\r\nFirst name?", "Town"}));
  EXPECT_EQ(host_.status.back(), "1:Printed.");
}

TEST_F(PrinterCommandsTest, RunningOutOfValuesStopsBeforePrinting) {
  int asked = 0;
  TPtyPeer peer(
      ScriptedPrinter([&asked](const std::string& line) { return AskingPrinter(line, asked); }));
  int given = 0;
  const TValueSource one_value = [&](const std::string&) {
    // Gives "Ann" once, then nothing, so the second question ("Town?") is left without an answer.
    return ++given == 1 ? std::optional<std::string>("Ann") : std::nullopt;
  };
  EXPECT_THROW(PrintStoredForm(Link(peer.DevicePath()), "SHIP", Counts(1, 1), one_value), ETessera);
  const std::string received = peer.Received();
  EXPECT_EQ(received.find("P1,1"), std::string::npos);
  // An empty line ends the printer's questions.
  EXPECT_EQ(received.substr(received.size() - 4), "\r\n\r\n");
  EXPECT_EQ(host_.status.back(), "1:Printing cancelled.");
}

TEST_F(PrinterCommandsTest, AValueWithALineBreakIsNotSent) {
  int asked = 0;
  TPtyPeer peer(
      ScriptedPrinter([&asked](const std::string& line) { return AskingPrinter(line, asked); }));
  const TValueSource two_lines = [](const std::string&) {
    return std::optional<std::string>("Ann\r\nOslo");
  };
  EXPECT_THROW(AnswerVariablePrompts(Link(peer.DevicePath()), two_lines), ETessera);
  // No part of the two-line value, not even its first line, reaches the printer.
  EXPECT_EQ(peer.Received().find("Ann"), std::string::npos);
}

// An error answer to FR gives the Refused outcome without sending "?" or "P". SetActiveForm
// reports false for the same unknown name.
TEST_F(PrinterCommandsTest, AStoredFormThePrinterDoesNotKnowIsNotPrinted) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) {
    if (line.rfind("FR", 0) == 0) return "ERROR: no form" + kPromptNow;
    return AcceptAll(line);
  }));
  EXPECT_EQ(PrintStoredForm(Link(peer.DevicePath()), "GONE", Counts(1, 1), kNoValues),
            TPrintOutcome::Refused);
  EXPECT_EQ(peer.Received(), "\r\nFR\"GONE\"\r\n\r\n");
  EXPECT_EQ(host_.status.back(), "1:Printing failed.");
  EXPECT_FALSE(SetActiveForm(Link(peer.DevicePath()), "GONE"));
}

TEST_F(PrinterCommandsTest, NamesThePrinterCannotQuoteAreRefusedBeforeAnythingIsSent) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  Load(TemplateLines("T", 1));
  host_.status.clear();
  TCPrinter& printer = Link(peer.DevicePath());
  // The explicit length keeps the embedded NUL; a plain literal would end the string there.
  const std::vector<std::string> names = {"", "A\"B", "TAB\tX", std::string("NUL\0X", 5), "LF\n"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Only the empty name is checked for its exact message. The other four only need to throw.
    try {
      StoreTemplate(printer, label_, name);
      FAIL() << "stored";
    } catch (const ETessera& e) {
      if (name.empty()) {
        EXPECT_STREQ(e.what(), kBlankTemplateName);
      }
    }
    EXPECT_THROW(LoadStoredForm(printer, label_, name), ETessera);
    EXPECT_THROW(PrintStoredForm(printer, name, Counts(1, 1), kNoValues), ETessera);
    EXPECT_THROW(SetActiveForm(printer, name), ETessera);
    EXPECT_THROW(DeleteStoredObject(printer, TPrinterFileInfo::kGraphic, name), ETessera);
  }
  // None of the five names led to anything being sent, renamed the label or changed the status.
  EXPECT_EQ(peer.Received(), "");
  EXPECT_EQ(label_.Settings.Name, "T");
  EXPECT_TRUE(host_.status.empty());
}

TEST_F(PrinterCommandsTest, DeleteSendsAnEmptyLineThenTheKillCommandOfItsKind) {
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line); }));
  EXPECT_TRUE(DeleteStoredObject(Link(peer.DevicePath()), TPrinterFileInfo::kGraphic, "LOGO"));
  EXPECT_TRUE(DeleteStoredObject(Link(peer.DevicePath()), TPrinterFileInfo::kForm, "SHIP"));
  // Each delete is a blank line followed by GK for a graphic or FK for a form, with every line
  // seen doubled as in Sent.
  EXPECT_EQ(peer.Received(), "\r\n\r\nGK\"LOGO\"\r\n\r\n\r\n\r\nFK\"SHIP\"\r\n\r\n");
}

TEST_F(PrinterCommandsTest, ALoadedFormThatDoesNotReadLeavesTheTemplateAlone) {
  struct Case {
    std::string answer;  // after the echo
    int line;            // of the answer text, echo included; 0: no form at all
  };
  const Case cases[] = {
      {"ERROR: no form" + kPromptNow, 0},
      {"FS\"BAD\"\r\nD9\r\nQ40x,40\r\nFE" + kPromptNow, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Gives the same answer to every line sent, whatever it is.
    TPtyPeer peer(ScriptedPrinter([&c](const std::string&) { return c.answer; }));
    Load(TemplateLines("KEEP", 2));
    const std::string before = TemplateText(label_);
    try {
      LoadStoredForm(Link(peer.DevicePath()), label_, "BAD");
      FAIL() << "loaded";
    } catch (const ETemplateReadError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.LineText(), "Q40x,40");
      EXPECT_NE(std::string(e.what()).find("the form \"BAD\""), std::string::npos);
    } catch (const ETessera& e) {
      EXPECT_EQ(c.line, 0) << e.what();
    }
    // Whichever way the load fails, the template text is exactly what it was before.
    EXPECT_EQ(TemplateText(label_), before);
  }
}

TEST_F(PrinterCommandsTest, AStoreThatCannotReachThePrinterSaysSo) {
  Load(TemplateLines("T", 1, 560));
  // A path that does not exist, so opening the device fails before anything is sent.
  TCPrinter& printer = Link(Dir() + "/no-such-device");
  try {
    StoreTemplate(printer, label_, "T");
    FAIL() << "stored";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("Error opening"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no-such-device"), std::string::npos) << e.what();
  }
  EXPECT_EQ(host_.status.back(), "1:Saving to printer failed.");
  EXPECT_FALSE(StatusShown("Saved to printer."));
  // The failed store does not change the label length either.
  EXPECT_EQ(label_.Settings.YSize, 560);

  EXPECT_THROW(PrintTemplate(printer, label_, nullptr, Counts(1, 1), kNoValues), ETessera);
  EXPECT_EQ(host_.status.back(), "1:Printing failed.");
  EXPECT_FALSE(StatusShown("Printed."));
}

TEST_F(PrinterCommandsTest, AStoreCutOffAfterFkRestoresShowErrorsAndFails) {
  // The line goes dead once "FK" has arrived: the FS line cannot be sent.
  TPtyPeer peer(ScriptedPrinter([](const std::string& line) { return AcceptAll(line, '0'); }));
  // The peer hangs up once it has received exactly as many bytes as "o", the FK line and its blank
  // line take. The FS line and everything after it fail to send.
  peer.HangUpAfter(std::string("o\r\nFK\"T\"\r\n\r\n").size());
  Load(TemplateLines("T", 1, 560));
  TCPrinter& printer = Link(peer.DevicePath());
  EXPECT_THROW(StoreTemplate(printer, label_, "T"), ETessera);
  EXPECT_TRUE(printer.ShowErrors);
  // Even with the first switch at '0', which would send Q0, the label keeps its 560.
  EXPECT_EQ(label_.Settings.YSize, 560);
  EXPECT_EQ(host_.status.back(), "1:Saving to printer failed.");
}

}  // namespace
}  // namespace tessera
