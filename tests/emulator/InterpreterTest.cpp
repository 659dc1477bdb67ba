#include "emulator/PrinterInterpreter.h"

#include <gtest/gtest.h>

#include "emulator/EmulatorSupport.h"
#include "print/PrinterStore.h"

namespace tessera {
namespace {

using namespace std::string_literals;
using testing::CleanPrompt;
using testing::FixedMoment;
using testing::ReadListing;
using testing::TListed;
using testing::TRecordingOutput;

constexpr char kPrompt[] = "\r\n>";

TInterpreterOptions TestOptions() {
  TInterpreterOptions options;
  options.dip = "01000000";
  options.identity = "TEST PRINTER";
  options.speed = 4800;
  return options;
}

class InterpreterTest : public ::testing::Test {
 protected:
  // Sends one line ended by CR LF; checks the echo and returns what follows it.
  std::string Send(const std::string& line) {
    std::string answer = printer_.Feed(line + "\r\n");
    EXPECT_EQ(answer.substr(0, line.size() + 2), line + "\r\n") << "echo of " << line;
    return answer.size() >= line.size() + 2 ? answer.substr(line.size() + 2) : std::string();
  }
  void StoreForm(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_EQ(Send(line), kPrompt) << line;
  }
  static bool IsError(const std::string& answer) {
    return answer.rfind("ERROR", 0) == 0 && answer.ends_with(kPrompt);
  }

  TPrinterStore store_{"", 16};  // 4 KiB of memory
  TPrinterClock clock_{[] { return FixedMoment(); }};
  TRecordingOutput output_;
  TPrinterInterpreter printer_{store_, clock_, output_, TestOptions()};
};

TEST_F(InterpreterTest, AnswersEachCommandWithRepliesAndPrompt) {
  struct Case {
    const char* command;
    const char* answer;  // after the echo; nullptr: an ERROR answer
  } cases[] = {
      {"", "\r\n>"},
      {"   ", "\r\n>"},
      {"O", "TEST PRINTER\r\n>"},
      {"o",
       "TEST PRINTER\r\nSpeed: 4800\r\nDIP switches: 01000000\r\nMemory: 16 blocks, 16 free\r\n>"},
      {"FI", "Forms\r\nFree: 16\r\n>"},
      {"GI", "Graphics\r\nFree: 16\r\n>"},
      {"N", "\r\n>"},
      {"TS", "12,07,26,00,15,30\r\n>"},
      {"HELLO", nullptr},
      {"oo", nullptr},
      {"P", nullptr},  // nothing selected to print yet
      {"FE", nullptr},
      {"FK\"NONE\"", nullptr},
      {"GK\"NONE\"", nullptr},
      {"FR\"NONE\"", nullptr},
      {"FI\"NONE\"", nullptr},
      {"GI\"NONE\"", nullptr},
      {"FK", nullptr},
      {"GM\"LOGO\",abc", nullptr},
      {"GM\"LOGO\",0", nullptr},
      {"GMLOGO,5", nullptr},
      {"TS13,01,26,00,00,00", nullptr},
      {"TS02,30,26,00,00,00", nullptr},
      {"TS12,07,26,24,00,00", nullptr},
      {"TS12,07,26", nullptr},
      {"LW0,0,5,5", nullptr},  // only LO and LE are lines on the printer
      {"Ax,16,0,1,1,1,N,\"Text\"", nullptr},
      {"Q5000,24", nullptr},
      {"Q-1,24", nullptr},
  };
  TPrinterClock utc([] { return FixedMoment(); });
  for (const Case& c : cases) {
    // A fresh printer per case, its clock at the fixed moment whatever the time zone.
    TPrinterStore store("", 16);
    TRecordingOutput output;
    ASSERT_TRUE(utc.Set(2026, 12, 7, 0, 15, 30));
    TPrinterInterpreter printer(store, utc, output, TestOptions());
    std::string line = std::string(c.command) + "\r\n";
    std::string answer = printer.Feed(line);
    ASSERT_EQ(answer.substr(0, line.size()), line) << c.command;
    answer.erase(0, line.size());
    if (c.answer) {
      EXPECT_EQ(answer, c.answer) << c.command;
    } else {
      EXPECT_TRUE(IsError(answer)) << c.command << " -> " << answer;
    }
    EXPECT_FALSE(printer.ReceivingData()) << c.command;
  }
}

TEST_F(InterpreterTest, EveryLineEndGetsItsOwnAnswerInOrder) {
  // The program sends commands with two line ends; the first answer must be complete
  // (up to its prompt) before the second line's echo.
  EXPECT_EQ(printer_.Feed("O\r\n\r\n"), "O\r\nTEST PRINTER\r\n>\r\n\r\n>");
  // A bare LF ends a line too, and a line may arrive in pieces.
  EXPECT_EQ(printer_.Feed("F"), "F");
  EXPECT_EQ(printer_.Feed("I\n"), "I\nForms\r\nFree: 16\r\n>");
}

TEST_F(InterpreterTest, StoredFormRoundTripsVerbatimAndIsListed) {
  const std::vector<std::string> form = {"FS\"LABEL1\"",
                                         "V00,08,N ,\"Batch, lot\"",
                                         "D9",
                                         "I1",
                                         "ZT",
                                         "Q400,40",
                                         "R0,0",
                                         "A8,16,0,1,1,1,N,\"Text, with comma\"",
                                         "X8,8,2,200,120",
                                         "FE"};
  StoreForm(form);
  std::string listed = Send("FI\"LABEL1\"");
  std::string expected;
  for (const std::string& line : form) expected += line + "\r\n";
  EXPECT_EQ(listed, expected.substr(0, expected.size() - 2) + kPrompt);

  std::vector<TListed> entries;
  std::string end;
  ASSERT_TRUE(ReadListing("FI\r\n" + Send("FI"), entries, end));
  EXPECT_EQ(entries, (std::vector<TListed>{{"LABEL1", 1}}));
  EXPECT_EQ(end, "Free: 15");

  EXPECT_EQ(Send("FK\"LABEL1\""), kPrompt);
  ASSERT_TRUE(ReadListing("FI\r\n" + Send("FI"), entries, end));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(end, "Free: 16");
}

TEST_F(InterpreterTest, ListingFollowsTheColumnGrammar) {
  // Names of every length the printer accepts, sizes of one and more blocks.
  ASSERT_TRUE(store_.Put(TStoreKind::Graphic, "A", std::string(10, 'x')));
  ASSERT_TRUE(store_.Put(TStoreKind::Graphic, "LOGO1234", std::string(3 * 256 + 1, 'x')));
  ASSERT_TRUE(store_.Put(TStoreKind::Form, "My form", "FS\"My form\"\r\nFE\r\n"));
  std::vector<TListed> entries;
  std::string end;
  ASSERT_TRUE(ReadListing("GI\r\n" + Send("GI"), entries, end));
  EXPECT_EQ(entries, (std::vector<TListed>{{"A", 1}, {"LOGO1234", 4}}));
  EXPECT_EQ(end, "Free: 10");
  ASSERT_TRUE(ReadListing("FI\r\n" + Send("FI"), entries, end));
  EXPECT_EQ(entries, (std::vector<TListed>{{"My form", 1}}));
  EXPECT_EQ(end, "Free: 10");
}

TEST_F(InterpreterTest, RefusedFormSwallowsItsLinesAndStoresNothing) {
  EXPECT_TRUE(IsError(Send("FS\"TOOLONGNAME\"")));
  EXPECT_EQ(Send("A8,16,0,1,1,1,N,\"x\""), kPrompt);  // swallowed, not printed at once
  EXPECT_EQ(Send("FE"), kPrompt);
  EXPECT_EQ(Send("FI"), std::string("Forms\r\nFree: 16") + kPrompt);
  EXPECT_TRUE(IsError(Send("P1,1")));  // the swallowed line did not become a label
}

TEST_F(InterpreterTest, BadLinesInsideAFormAreRefusedAndLeftOut) {
  StoreForm({"FS\"F\"", "Q400,40"});
  EXPECT_TRUE(IsError(Send("Ax,1,0,1,1,1,N,\"bad\"")));
  EXPECT_TRUE(IsError(Send("P1,1")));  // commands are not label lines
  StoreForm({"LO0,0,10,0", "FE"});
  EXPECT_EQ(Send("FI\"F\""), std::string("FS\"F\"\r\nQ400,40\r\nLO0,0,10,0\r\nFE") + kPrompt);
}

TEST_F(InterpreterTest, FormLargerThanTheMemoryIsRefusedAtTheEnd) {
  TPrinterStore small("", 2);
  TPrinterInterpreter printer(small, clock_, output_);
  std::string all = "FS\"BIG\"\r\n";
  for (int i = 0; i < 30; ++i) all += "A8,16,0,1,1,1,N,\"a fairly long text line\"\r\n";
  all += "FE\r\n";
  std::string answer = printer.Feed(all);
  EXPECT_NE(answer.find("ERROR"), std::string::npos);
  EXPECT_EQ(small.Find(TStoreKind::Form, "BIG"), nullptr);
  EXPECT_FALSE(printer.StoringForm());
  EXPECT_EQ(small.FreeBlocks(), 2);
}

TEST_F(InterpreterTest, GraphicUploadAndImportAreByteExact) {
  // Bytes that look like prompts, line ends and NULs must pass untouched.
  std::string picture = "\n\r>\r\n>\0GI\xFF"s;
  for (int i = 0; i < 600; ++i) picture += static_cast<char>(i * 7);
  const std::string header = "GM\"LOGO\"," + std::to_string(picture.size()) + "\r\n";
  // Fed in small pieces, as a serial line delivers it.
  std::string block = header + picture, answer;
  for (size_t i = 0; i < block.size(); i += 5) answer += printer_.Feed(block.substr(i, 5));
  EXPECT_EQ(answer, header + kPrompt);  // the echo of the command only, then the prompt
  EXPECT_FALSE(printer_.ReceivingData());

  const std::string command = "GI\"LOGO\"\r\n";
  EXPECT_EQ(printer_.Feed(command), command + "\r" + picture);  // and nothing after
  EXPECT_EQ(Send("GK\"LOGO\""), kPrompt);
  EXPECT_TRUE(IsError(Send("GI\"LOGO\"")));
}

TEST_F(InterpreterTest, RefusedUploadStillConsumesItsBytes) {
  struct Case {
    const char* name;
    size_t size;
  } cases[] = {{"TOOLONGNAME", 10}, {"BIG", 16 * 256 + 1}};
  for (const Case& c : cases) {
    std::string block = "GM\"" + std::string(c.name) + "\"," + std::to_string(c.size) + "\r\n";
    // Command-like bytes inside the data must not run.
    block += std::string(c.size, 'N').replace(0, 4, "P\r\n\n");
    std::string answer = printer_.Feed(block);
    EXPECT_NE(answer.find("ERROR"), std::string::npos) << c.name;
    EXPECT_TRUE(answer.ends_with(kPrompt)) << c.name;
    EXPECT_FALSE(printer_.ReceivingData()) << c.name;
    EXPECT_EQ(store_.FreeBlocks(), 16) << c.name;
  }
  EXPECT_EQ(Send("O"), std::string("TEST PRINTER") + kPrompt);
}

TEST_F(InterpreterTest, QuietLineDropsAnAbandonedUpload) {
  EXPECT_EQ(printer_.Feed("GM\"LOGO\",100\r\nabc"), "GM\"LOGO\",100\r\n");
  EXPECT_TRUE(printer_.ReceivingData());
  EXPECT_EQ(printer_.LineQuiet().find("ERROR"), 0u);
  EXPECT_FALSE(printer_.ReceivingData());
  EXPECT_EQ(store_.Find(TStoreKind::Graphic, "LOGO"), nullptr);
  EXPECT_EQ(Send("O"), std::string("TEST PRINTER") + kPrompt);
  EXPECT_EQ(printer_.LineQuiet(), "");  // nothing to drop: nothing to say
}

TEST_F(InterpreterTest, OverlongLineIsRefusedAndTheNextOneWorks) {
  std::string line(TPrinterInterpreter::kMaxLine + 100, 'A');
  std::string answer = printer_.Feed(line + "\r\n");
  EXPECT_TRUE(IsError(answer.substr(line.size() + 2)));
  EXPECT_EQ(Send("O"), std::string("TEST PRINTER") + kPrompt);
}

TEST_F(InterpreterTest, VariablePromptsFollowTheProgramsReadingOfThem) {
  StoreForm({"N", "V00,06,R*,\"Batch\"", "V01,04,L ,\"Lot>no\"", "C00,03,R0,+5,\"Serial\"",
             "A8,16,0,1,1,1,N,\"B:\"V00\" L:\"V01\" S:\"C00\"\""});
  // The first prompt is shown as it stands; later ones after the program's cleaning.
  std::string first = Send("?");
  EXPECT_EQ(first, "Batch?");
  EXPECT_EQ(first.find('>'), std::string::npos);  // the program asks while there is none
  std::string answer = printer_.Feed("42\r\n");
  EXPECT_EQ(CleanPrompt(answer), "Lotno");
  answer = printer_.Feed("abcdef\r\n");
  EXPECT_EQ(CleanPrompt(answer), "Serial");
  answer = printer_.Feed("x9\r\n");  // a counter needs a number: asked again
  EXPECT_NE(answer.find("ERROR"), std::string::npos);
  EXPECT_EQ(answer.find('>'), std::string::npos);
  EXPECT_NE(CleanPrompt(answer).find("Serial"), std::string::npos);
  EXPECT_EQ(printer_.Feed("998\r\n"), std::string("998\r\n") + kPrompt);

  EXPECT_EQ(Send("P3,2"), kPrompt);
  ASSERT_EQ(output_.jobs.size(), 3u);             // one per label set, each with its copies
  const char* serials[] = {"998", "003", "008"};  // steps of 5, rolling over 3 digits
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(output_.jobs[i].copies, 2);
    EXPECT_EQ(output_.jobs[i].fields.variables.at(0), "****42");
    EXPECT_EQ(output_.jobs[i].fields.variables.at(1), "abcd");
    EXPECT_EQ(output_.jobs[i].fields.counters.at(0), serials[i]);
  }
  // The counter goes on from where the last print left it.
  EXPECT_EQ(Send("P1"), kPrompt);
  EXPECT_EQ(output_.jobs.back().fields.counters.at(0), "013");
}

TEST_F(InterpreterTest, EmptyLineEndsTheValuePrompts) {
  StoreForm({"N", "V00,08,N ,\"One\"", "V01,08,N ,\"Two\""});
  EXPECT_EQ(Send("?"), "One?");
  EXPECT_EQ(Send("first"), "Two?");
  EXPECT_EQ(Send(""), kPrompt);  // the program's "bring it to the prompt"
  EXPECT_FALSE(printer_.AskingValues());
  EXPECT_EQ(Send("O"), std::string("TEST PRINTER") + kPrompt);
  EXPECT_EQ(Send("P"), kPrompt);
  EXPECT_EQ(output_.jobs.back().fields.variables.at(0), "first");
  EXPECT_EQ(output_.jobs.back().fields.variables.at(1), "");
}

TEST_F(InterpreterTest, NoDeclarationsMeansNoPrompts) {
  EXPECT_EQ(Send("?"), kPrompt);
  StoreForm({"N", "A8,16,0,1,1,1,N,\"x\""});
  EXPECT_EQ(Send("?"), kPrompt);
}

TEST_F(InterpreterTest, PrintsTheActiveFormOrTheImmediateLabel) {
  StoreForm({"FS\"STORED\"", "A8,16,0,1,1,1,N,\"stored\"", "FE"});
  StoreForm({"N", "A8,16,0,1,1,1,N,\"immediate\""});
  EXPECT_EQ(Send("P1,1"), kPrompt);
  EXPECT_EQ(output_.jobs.back().lines, (std::vector<std::string>{"A8,16,0,1,1,1,N,\"immediate\""}));

  EXPECT_EQ(Send("FR\"STORED\""), kPrompt);
  EXPECT_EQ(Send("P1,1"), kPrompt);
  EXPECT_EQ(output_.jobs.back().lines,
            (std::vector<std::string>{"FS\"STORED\"", "A8,16,0,1,1,1,N,\"stored\"", "FE"}));

  // A label line after FR starts a new immediate label.
  StoreForm({"A0,0,0,1,1,1,N,\"other\""});
  EXPECT_EQ(Send("P"), kPrompt);
  EXPECT_EQ(output_.jobs.back().lines, (std::vector<std::string>{"A0,0,0,1,1,1,N,\"other\""}));

  // Deleting the active form leaves nothing to print.
  EXPECT_EQ(Send("FR\"STORED\""), kPrompt);
  EXPECT_EQ(Send("FK\"STORED\""), kPrompt);
  EXPECT_TRUE(IsError(Send("P")));
}

TEST_F(InterpreterTest, PrintCountsAreChecked) {
  StoreForm({"N"});
  for (const char* bad : {"P0,1", "P1,0", "P-1", "P1,2,3", "Px", "P1000,2", "P1,"}) {
    EXPECT_TRUE(IsError(Send(bad))) << bad;
  }
  EXPECT_TRUE(output_.jobs.empty());
  EXPECT_EQ(Send("P1000,1"), kPrompt);
  EXPECT_EQ(output_.jobs.size(), 1000u);
}

TEST_F(InterpreterTest, DatesAndTimesComeFromTheClockAsSet) {
  EXPECT_EQ(Send("TS02,29,28,23,59,58"), kPrompt);  // 2028 is a leap year
  StoreForm({"N", "TDY4.MN.DD", "TTH:M", "A0,0,0,1,1,1,N,\"TD \"TD\" TT \"TT\"\""});
  EXPECT_EQ(Send("P"), kPrompt);
  EXPECT_EQ(output_.jobs.back().fields.date, "2028.FEB.29");
  EXPECT_EQ(output_.jobs.back().fields.time, "23:59");
  EXPECT_EQ(Send("TS"), std::string("02,29,28,23,59,58") + kPrompt);
}

TEST_F(InterpreterTest, ClockRunsOnFromTheSetTime) {
  std::time_t now = FixedMoment();
  TPrinterClock clock([&] { return now; });
  ASSERT_TRUE(clock.Set(2026, 12, 31, 23, 59, 30));
  now += 45;
  std::tm t = clock.Now();
  EXPECT_EQ(t.tm_year + 1900, 2027);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_min, 0);
  EXPECT_EQ(t.tm_sec, 15);
}

}  // namespace
}  // namespace tessera
