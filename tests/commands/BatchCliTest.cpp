// End-to-end: tessera-cli printing and proofing data files against the virtual printer.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandsFixture.h"
#include "emulator/VirtualPrinter.h"
#include "platform/PngFile.h"
#include "platform/SerialDevice.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::ReadFile;
using testing::TemplateTextOf;

const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

// Wraps s in single quotes for the shell and turns each embedded single quote into '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s'. Paths and values with spaces,
// quotes or non-ASCII bytes then reach the program as one argument, byte for byte.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Windows-1251 names: "Кому" and "Город"; the data file names them in UTF-8.
const std::vector<std::string> kLabel = {"FS\"BATCH\"",
                                         "V00,12,N ,\"\xCA\xEE\xEC\xF3\"",
                                         "V01,08,R.,\"\xC3\xEE\xF0\xEE\xE4\"",
                                         "C00,03,R0,+1,\"No\"",
                                         "D9",
                                         "I1",
                                         "ZT",
                                         "Q96,24",
                                         "R0,0",
                                         "A8,8,0,2,1,1,N,\"To \"V00",
                                         "A8,40,0,2,1,1,N,V01\" #\"C00",
                                         "FE"};

// Fixture that runs the CLI as a separate process against a virtual printer started fresh for each
// test. The template is written to label.txt in the test directory. Each run's stdout and stderr
// go to files and are read back into out_ and err_ for the checks.
class BatchCliTest : public testing::CommandsTest {
 protected:
  // The printer writes each printed label as an image under labels, which PrintedFiles lists. Its
  // 115200 speed is the same speed that Command passes with --speed, so the CLI and the device
  // agree on the line.
  void SetUp() override {
    CommandsTest::SetUp();
    TVirtualPrinterOptions options;
    options.store_dir = Dir() + "/store";
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";
    options.speed = 115200;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    // Started here so that DevicePath is valid before any test builds a command line with the
    // device.
    printer_->Start();
    template_ = Dir() + "/label.txt";
    WriteFileAtomically(template_, TemplateTextOf(kLabel));
  }
  // Stops the virtual printer first, while the base fixture's directory still exists.
  void TearDown() override {
    printer_->Stop();
    CommandsTest::TearDown();
  }

  // with_device appends the printer's path and 115200, so render-page and --emit runs can leave
  // them out. Output is redirected to stdout and stderr files in Dir, and stdin comes from
  // /dev/null, so any read of the terminal gets end of file instead of waiting.
  std::string Command(std::vector<std::string> args, bool with_device) {
    if (with_device) {
      args.insert(args.end(), {"--device", printer_->DevicePath(), "--speed", "115200"});
    }
    std::string cmd = Quote(kCli);
    for (const auto& a : args) cmd += " " + Quote(a);
    return cmd + " >" + Quote(Dir() + "/stdout") + " 2>" + Quote(Dir() + "/stderr") + " </dev/null";
  }
  // Always reads both files, even on failure, so assertion messages can show err_. A status that
  // is not a normal exit, such as death by signal, becomes -1 and never matches a real exit code.
  int Finish(int status) {
    out_ = ReadFile(Dir() + "/stdout");
    err_ = ReadFile(Dir() + "/stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Run(const std::vector<std::string>& args, bool with_device = true) {
    // std::system returns the shell's wait status, which Finish decodes into an exit code.
    return Finish(std::system(Command(args, with_device).c_str()));
  }
  // Every call overwrites the same rows.csv, so a test must be done with one data file before it
  // writes the next.
  std::string Data(const std::string& text) {
    const std::string path = Dir() + "/rows.csv";
    WriteFileAtomically(path, text);
    return path;
  }
  // Each printed label is the proof of its row, dot for dot.
  void ExpectPrintedAsProofs(size_t rows) {
    // ASSERT_EQ stops the check before indexing if the label count is wrong. Proofs are named by
    // 1-based row number padded to four digits, so printed[0] is compared with row-0001.png.
    const std::vector<std::string> printed = printer_->PrintedFiles();
    ASSERT_EQ(printed.size(), rows);
    for (size_t r = 0; r < rows; ++r) {
      const std::string proof = Dir() + "/proofs/" + Format("row-%04zu.png", r + 1);
      SCOPED_TRACE(proof);
      EXPECT_TRUE(LoadPng(printed[r]) == LoadPng(proof));
    }
  }

  std::unique_ptr<TVirtualPrinter> printer_;
  std::string template_;
  std::string out_, err_;
};

const std::string kRows =
    "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83,Town\n"
    "\"Smith, J.\",Oslo\n"
    "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2,\"Bergen\"\n"
    "Nobody,Riga\n";

// render-page draws the proofs without a device; print then sends the same rows, and each label
// must match its proof.
TEST_F(BatchCliTest, PrintsEveryRowAsItsProofShowsIt) {
  const std::string data = Data(kRows);
  // --map ties the data file's Town column to the second variable, whose name differs from the
  // column's.
  const std::string map = "Town=\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4";  // Город
  ASSERT_EQ(Run({"render-page", template_, "--data", data, "--map", map, "--start", "No=1", "-o",
                 Dir() + "/proofs"},
                false),
            0)
      << err_;
  // The path of the third proof shows that kRows yields three data rows after its header line.
  EXPECT_NE(out_.find("proofs/row-0003.png"), std::string::npos) << out_;

  ASSERT_EQ(Run({"print", template_, "--data", data, "--map", map, "--start", "No=1"}), 0) << err_;
  EXPECT_NE(out_.find("Printed 3 label(s) from 3 row(s)"), std::string::npos) << out_;
  EXPECT_NE(out_.find("rows 1\u20133 printed; next counter value(s): No 4"), std::string::npos)
      << out_;
  // Progress goes to stderr and the summary to stdout, so each is searched in its own stream.
  EXPECT_NE(err_.find("row 3/3, 3 label(s)"), std::string::npos) << err_;
  ExpectPrintedAsProofs(3);
  // Different rows, different labels.
  const std::vector<std::string> printed = printer_->PrintedFiles();
  // Keeps the proof comparison from passing on images that would be the same for every row.
  EXPECT_FALSE(LoadPng(printed[0]) == LoadPng(printed[1]));

  // The stored form with the same rows prints the same labels.
  ASSERT_EQ(Run({"store", template_}), 0) << err_;
  // Prints the form just stored, by the name BATCH from kLabel's first line, with the same data,
  // map and start.
  ASSERT_EQ(Run({"print-form", "BATCH", "--data", data, "--map", map, "--start", "No=1"}), 0)
      << err_;
  // PrintedFiles holds every label of the test, so the second run's three labels sit at indexes 3
  // to 5.
  ASSERT_EQ(printer_->PrintedFiles().size(), 6u);
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_TRUE(LoadPng(printer_->PrintedFiles()[3 + r]) == LoadPng(printed[r])) << r;
  }
}

TEST_F(BatchCliTest, ABadRowStopsBeforeAnythingIsSentUnlessSkipped) {
  const std::string data = Data(
      "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83,\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\n"
      "A,Oslo\nB,Trondheim-by-the-sea\nC,Riga\n");
  EXPECT_EQ(Run({"print", template_, "--data", data, "--start", "No=1"}), 1);
  EXPECT_NE(err_.find("row 2 (line 3): column \"\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\": the "
                      "value of \"\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\" has 20 characters; "
                      "the variable takes at most 8. Nothing was printed"),
            std::string::npos)
      << err_;
  EXPECT_TRUE(printer_->PrintedFiles().empty());
  // A counter nobody starts is refused, named, before anything is sent.
  EXPECT_EQ(Run({"print", template_, "--data", data, "--skip-bad-rows"}), 1);
  EXPECT_NE(err_.find("The counter(s) \"No\" have no start value"), std::string::npos) << err_;
  EXPECT_TRUE(printer_->PrintedFiles().empty());

  // With both options, the long row is reported on stderr and left out, and rows A and C print.
  ASSERT_EQ(Run({"print", template_, "--data", data, "--skip-bad-rows", "--start", "No=1"}), 0)
      << err_;
  EXPECT_NE(err_.find("skipped row 2 (line 3)"), std::string::npos) << err_;
  EXPECT_NE(out_.find("Printed 2 label(s) from 2 row(s)"), std::string::npos) << out_;
  EXPECT_NE(out_.find("1 bad row(s) skipped"), std::string::npos) << out_;
  EXPECT_EQ(printer_->PrintedFiles().size(), 2u);

  // A header with no column matching a variable, and no --map, is refused with exit 1.
  EXPECT_EQ(Run({"print", template_, "--data", Data("Name,Town\nA,B\n")}), 1);
  EXPECT_NE(err_.find("No column of the data file gives the variable(s)"), std::string::npos);
}

// --emit writes the job to a file instead of a device, so these runs pass no --device.
TEST_F(BatchCliTest, EmitWritesTheJobThePrinterWouldGet) {
  const std::string data = Data(kRows);
  const std::string job = Dir() + "/job.bin";
  const std::string map = "Town=\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4";
  ASSERT_EQ(
      Run({"print", template_, "--data", data, "--map", map, "--start", "No=1", "--emit", job},
          false),
      0)
      << err_;
  std::string bytes = ReadFile(job);
  // rfind at position 0 matches only at the start, so this checks that the job begins with these
  // lines.
  EXPECT_EQ(bytes.rfind("N\r\nD9\r\nI1\r\n", 0), 0u);
  // A counter in place: one label set per row, numbered 1 to 3.
  EXPECT_NE(bytes.find("A8,40,0,2,1,1,N,\"....Oslo\"\" #\"\"001\"\r\n"), std::string::npos);
  // The city "Oslo" is padded with four dots to the width 8, and the counter is padded with zeros
  // to the width 3. Only the third row's counter is 003, and its set ends with P1,1.
  EXPECT_NE(bytes.find("A8,40,0,2,1,1,N,\"....Riga\"\" #\"\"003\"\r\nP1,1\r\n"), std::string::npos);

  // Two label sets a row: the printer steps the counter itself, its values answered in line.
  ASSERT_EQ(Run({"print", template_, "--data", data, "--map", map, "--copies", "2", "--start",
                 "No=1", "--emit", job},
                false),
            0)
      << err_;
  bytes = ReadFile(job);
  // The third row, Nobody, starts at 5 because each earlier row uses two values: 1 and 2, then 3
  // and 4.
  EXPECT_NE(bytes.find("?\r\nSmith, J.\r\nOslo\r\n1\r\nP2,1\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("?\r\nNobody\r\nRiga\r\n5\r\nP2,1\r\n"), std::string::npos) << bytes;
  // Sent to the printer as it stands, the job prints the same six labels.
  TSerialDevice line;
  ASSERT_EQ(line.Open(printer_->DevicePath(), {115200, 0, 0, 8}), TSerialOpenResult::Ok);
  size_t written = 0;
  ASSERT_EQ(
      line.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 10000, written),
      TSerialStatus::Ok);
  // Polls up to 100 times at 100 ms, about ten seconds in all, because the labels are produced
  // after Write returns.
  for (int i = 0; i < 100 && printer_->PrintedFiles().size() < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(printer_->PrintedFiles().size(), 6u);
}

// Without --data, the --var values fill the prompts in order: both variables, then the counter.
TEST_F(BatchCliTest, EmitWithoutDataTakesTheValuesInPromptOrder) {
  const std::string job = Dir() + "/job.bin";
  ASSERT_EQ(Run({"print", template_, "--var", "Ann", "--var", "Oslo", "--var", "41", "--emit", job},
                false),
            0)
      << err_;
  const std::string bytes = ReadFile(job);
  // Ann fills the N variable as given, Oslo is padded with dots to 8, and 41 is padded with a zero
  // to the counter's width of 3.
  EXPECT_NE(bytes.find("\"To \"\"Ann\"\r\nA8,40,0,2,1,1,N,\"....Oslo\"\" #\"\"041\"\r\nP1,1\r\n"),
            std::string::npos)
      << bytes;
  // A single --var for a template that needs more values is refused and named in the error.
  EXPECT_EQ(Run({"print", template_, "--var", "Ann", "--emit", job}, false), 1);
  EXPECT_NE(err_.find("the template has 2 variable(s) and 1 --var value(s) were given"),
            std::string::npos)
      << err_;
  // A template without variables is one label as it stands.
  const std::string plain = Dir() + "/plain.txt";
  // The job starts with N, adds the D9, I1, ZT and R0,0 lines that this template lacks, drops the
  // FS and FE lines, and ends with a single P1,1.
  WriteFileAtomically(plain, TemplateTextOf({"FS\"P\"", "Q80,24", "A8,8,0,2,1,1,N,\"HI\"", "FE"}));
  ASSERT_EQ(Run({"print", plain, "--emit", job}, false), 0) << err_;
  EXPECT_EQ(ReadFile(job),
            "N\r\nD9\r\nI1\r\nZT\r\nQ80,24\r\nR0,0\r\nA8,8,0,2,1,1,N,\"HI\"\r\nP1,1\r\n");
}

// Starts a 400-row print in the background and sends SIGINT after 1.5 seconds. The CLI must finish
// the label in progress, exit 1 and report how far it got.
TEST_F(BatchCliTest, CtrlCStopsAfterTheCurrentLabelAndSaysHowManyWerePrinted) {
  std::string rows = "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83,\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\n";
  for (int i = 0; i < 400; ++i) rows += "R" + std::to_string(i) + ",X\n";
  const std::string data = Data(rows);
  const std::string run = Command({"print", template_, "--data", data, "--start", "No=7"}, true);
  const int status = Finish(
      std::system(("exec " + run + " & pid=$!; sleep 1.5; kill -INT $pid; wait $pid").c_str()));
  EXPECT_EQ(status, 1) << err_;
  const size_t printed = printer_->PrintedFiles().size();
  // Relies on 1.5 seconds being long enough for at least one label and short enough to leave some
  // of the 400 rows unprinted.
  ASSERT_GT(printed, 0u);
  EXPECT_LT(printed, 400u);
  EXPECT_NE(err_.find(Format("stopped by Ctrl+C after %zu label(s)", printed)), std::string::npos)
      << err_;
  EXPECT_NE(err_.find(Format("rows 1\u2013%zu printed; rows %zu\u2013400 not printed", printed,
                             printed + 1)),
            std::string::npos)
      << err_;
  // The advice is the command itself: run as it stands, it prints the rest once each.
  const std::string advice = "Resume with: ";
  const size_t at = err_.find(advice);
  ASSERT_NE(at, std::string::npos) << err_;
  std::string resume = err_.substr(at + advice.size());
  // The advice ends where the note about counters begins; what comes before it is a full command
  // line.
  resume = resume.substr(0, resume.find(" (counters there"));
  EXPECT_NE(resume.find(Format("--from-row %zu", printed + 1)), std::string::npos) << resume;
  // Drops the first word of the advice, the program as the CLI printed it, and runs the rest after
  // the quoted kCli path.
  const size_t space = resume.find(' ');
  ASSERT_EQ(std::system((Quote(kCli) + resume.substr(space) + " >/dev/null 2>&1").c_str()), 0)
      << resume;
  // 400 in all means the resumed run printed every remaining row exactly once.
  ASSERT_EQ(printer_->PrintedFiles().size(), 400u);
  // The label after the stop carries the counter the full run gives it there: 7 + printed.
  std::vector<std::string> proof_rows = {
      "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83,\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4,No"};
  ASSERT_EQ(Run({"render-page", template_, "--data",
                 Data(proof_rows[0] + "\nR" + std::to_string(printed) + ",X," +
                      std::to_string(7 + printed) + "\n"),
                 "-o", Dir() + "/proofs"},
                false),
            0)
      << err_;
  // Index printed is the first label of the resumed run.
  EXPECT_TRUE(LoadPng(printer_->PrintedFiles()[printed]) ==
              LoadPng(Dir() + "/proofs/row-0001.png"));
}

// The same UTF-8 value given through --var and through a data file must print identically.
TEST_F(BatchCliTest, AUtf8ValuePrintsInThePrintersCodePage) {
  // "Гайка" given at the printer's prompts prints as the same value in a data file does.
  ASSERT_EQ(Run({"print", template_, "--var", "\xD0\x93\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB0", "--var",
                 "Oslo", "--var", "5"}),
            0)
      << err_;
  const std::string data = Data(
      "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83,\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4,No\n"
      "\xD0\x93\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB0,Oslo,5\n");
  ASSERT_EQ(Run({"print", template_, "--data", data}), 0) << err_;
  ASSERT_EQ(printer_->PrintedFiles().size(), 2u);
  EXPECT_TRUE(LoadPng(printer_->PrintedFiles()[0]) == LoadPng(printer_->PrintedFiles()[1]));
  // A character the code page lacks, and an empty value, are refused before anything is sent.
  EXPECT_EQ(Run({"print", template_, "--var",
                 "\xE4\xB8\xAD"
                 "5",
                 "--var", "Oslo", "--var", "5"}),
            1);
  EXPECT_NE(err_.find("not in the printer's code page"), std::string::npos) << err_;
  EXPECT_EQ(Run({"print", template_, "--var", "", "--var", "Oslo", "--var", "5"}), 1);
  EXPECT_NE(err_.find("an empty value cannot be given"), std::string::npos) << err_;
  // Neither refusal added a label; the two from the first runs remain.
  EXPECT_EQ(printer_->PrintedFiles().size(), 2u);
}

}  // namespace
}  // namespace tessera
