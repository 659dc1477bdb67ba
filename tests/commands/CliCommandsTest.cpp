// End-to-end: the template and printer commands of tessera-cli against the virtual printer.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandsFixture.h"
#include "emulator/VirtualPrinter.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::TemplateLines;
using testing::TemplateTextOf;

// The CLI built in this build tree, run through the shell by Run.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

// Wraps the text in single quotes for the shell; each single quote inside becomes '\'' (close,
// escaped quote, reopen), so a'b gives 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

using testing::ReadFile;

class CliCommandsTest : public testing::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    TVirtualPrinterOptions options;
    options.store_dir = Dir() + "/store";
    // Printed labels land in this folder; PrintedFiles counts what each test printed.
    options.output_dir = Dir() + "/labels";
    options.dip = "10000000";
    printer_ = std::make_unique<TVirtualPrinter>(options);
    // Each test gets its own printer and store, so forms stored in one test are not seen by
    // another.
    printer_->Start();
  }
  void TearDown() override {
    printer_->Stop();
    CommandsTest::TearDown();
  }

  // Runs tessera-cli with the arguments and the printer's device; returns the exit status.
  int Run(std::vector<std::string> args, bool with_device = true) {
    // --device comes after the command's own arguments; cases that pass their own --device set
    // with_device to false so only theirs is given.
    if (with_device) args.insert(args.end(), {"--device", printer_->DevicePath()});
    std::string cmd = Quote(kCli);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(Dir() + "/stdout") + " 2>" + Quote(Dir() + "/stderr") + " </dev/null";
    // The shell's > truncates the two files, so out_ and err_ hold only this run's output.
    const int status = std::system(cmd.c_str());
    out_ = ReadFile(Dir() + "/stdout");
    err_ = ReadFile(Dir() + "/stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = Dir() + "/" + name;
    WriteFileAtomically(path, TemplateTextOf(lines));
    return path;
  }

  std::unique_ptr<TVirtualPrinter> printer_;
  std::string out_, err_;
};

TEST_F(CliCommandsTest, StoreThenLoadFormGivesTheSameTemplateFile) {
  const std::string file = Write("ship.txt", TemplateLines("SHIP", 2, 480));

  // Without --name the form is stored under the name in the file's FS header.
  ASSERT_EQ(Run({"store", file}), 0) << err_;
  EXPECT_EQ(out_, "Saved to printer as \"SHIP\".\n");
  ASSERT_EQ(Run({"store", file, "--name", "COPY"}), 0) << err_;

  const std::string loaded = Dir() + "/loaded.txt";
  ASSERT_EQ(Run({"load-form", "SHIP", "-o", loaded}), 0) << err_;
  // Loading the stored form back gives the file byte for byte.
  EXPECT_EQ(ReadFile(loaded), ReadFile(file));
  ASSERT_EQ(Run({"load-form", "COPY"}), 0) << err_;
  // Without -o the form goes to stdout, and its FS header carries the --name given at store time,
  // ending in CR LF.
  EXPECT_EQ(out_.rfind("FS\"COPY\"\r\n", 0), 0u);

  ASSERT_EQ(Run({"delete-form", "COPY"}), 0) << err_;
  // The form is gone after the first delete, so the second fails with status 1.
  EXPECT_EQ(Run({"delete-form", "COPY"}), 1);
  EXPECT_NE(err_.find("did not delete the form \"COPY\""), std::string::npos) << err_;
}

TEST_F(CliCommandsTest, PrintsTemplatesAndStoredFormsWithTheValuesGiven) {
  const std::vector<std::string> lines = {
      "FS\"VARS\"", "V00,10,N ,\"Name\"",   "D9", "I1", "ZT", "Q120,24",
      "R0,0",       "A16,16,0,3,1,1,N,V00", "FE"};
  const std::string file = Write("vars.txt", lines);

  ASSERT_EQ(Run({"print", file, "--copies", "2", "--var", "ADA"}), 0) << err_;
  // --copies 2 makes two printed files.
  EXPECT_EQ(printer_->PrintedFiles().size(), 2u);

  ASSERT_EQ(Run({"store", file}), 0) << err_;
  ASSERT_EQ(Run({"print-form", "VARS", "--duplicates", "3", "--var", "BO", "--var", "EXTRA"}), 0)
      << err_;
  // Three duplicates add three files to the earlier two: 2 + 3 = 5. VARS asks for one variable, so
  // BO fills V00 and EXTRA is the one value reported unused.
  EXPECT_EQ(printer_->PrintedFiles().size(), 5u);
  EXPECT_NE(err_.find("1 --var value(s) were not asked for"), std::string::npos) << err_;

  // Without a value nothing is printed.
  EXPECT_EQ(Run({"print-form", "VARS"}), 1);
  // The missing value stops the command before printing, so the count stays at 5.
  EXPECT_NE(err_.find("give one more --var"), std::string::npos) << err_;
  EXPECT_EQ(printer_->PrintedFiles().size(), 5u);
}

TEST_F(CliCommandsTest, FailuresExitWithAMessageThatSaysWhy) {
  std::vector<std::string> bad = TemplateLines("BAD", 1);
  bad[4] = "Q4OO,40";
  const std::string bad_file = Write("bad.txt", bad);
  const std::string good_file = Write("good.txt", TemplateLines("GOOD", 1));
  struct Case {
    std::vector<std::string> args;
    bool with_device;
    std::string message;
  };
  // The two cases pointing --device at an absent path clear with_device so the fixture's printer
  // is not added.
  const Case cases[] = {
      {{"store", bad_file}, true, "Line 5 of " + bad_file + " does not read"},
      {{"store", good_file, "--name", "A\"B"}, true, "double quote or a control character"},
      {{"store", good_file, "--name", ""}, true, "Blanc template name is not valid"},
      {{"delete-graphic", "NOPE"}, true, "did not delete the graphic \"NOPE\""},
      {{"print-form", "NOPE"}, true, "The printer refused to print."},
      {{"load-form", "NOPE"}, true, "The printer sent no form \"NOPE\""},
      {{"store", good_file, "--device", Dir() + "/absent"}, false, "Error opening"},
      {{"printer", "list", "--device", Dir() + "/absent"},
       false,
       "(Error opening: " + Dir() + "/absent: No such file or directory)"},
      {{"print", good_file, "--copies", "0"}, true, "--copies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    EXPECT_NE(Run(c.args, c.with_device), 0);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(out_.find("Templates"), std::string::npos) << out_;
  }
  // None of the failing commands got a label printed.
  EXPECT_TRUE(printer_->PrintedFiles().empty());
}

TEST_F(CliCommandsTest, AFaultyPrinterMakesEveryCommandFailAndTouchesNoFile) {
  const std::string file = Write("good.txt", TemplateLines("GOOD", 1));
  const std::string kept = Dir() + "/kept.txt";
  // load-form -o and save-graphic both aim at this file; after every failure it must still hold
  // this text.
  WriteFileAtomically(kept, "the user's file");
  const std::vector<std::vector<std::string>> commands = {
      {"printer", "send", "FI"},
      {"printer", "list"},
      {"store", file},
      {"print", file},
      {"print-form", "GOOD"},
      {"activate-form", "GOOD"},
      {"delete-form", "GOOD"},
      {"load-form", "GOOD", "-o", kept},
      {"printer", "save-graphic", "LOGO", kept},
  };
  // For each fault the printer is replaced by one playing it; the new options set no store folder.
  for (const TFaultMode fault : {TFaultMode::Silent, TFaultMode::Garbage}) {
    printer_->Stop();
    TVirtualPrinterOptions options;
    options.output_dir = Dir() + "/labels";
    options.fault = fault;
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    for (const auto& args : commands) {
      // The trace names the command's first two words and the fault.
      SCOPED_TRACE(args[0] + " " + args[1] +
                   (fault == TFaultMode::Silent ? " silent" : " garbage"));
      EXPECT_NE(Run(args), 0) << out_;
      EXPECT_FALSE(err_.empty());
      // Words a command prints on success; none may appear on stdout after a failure.
      for (const char* success : {"Saved", "Printed", "Deleted", "bytes"}) {
        EXPECT_EQ(out_.find(success), std::string::npos) << out_;
      }
      EXPECT_EQ(ReadFile(kept), "the user's file");
    }
  }
  EXPECT_TRUE(printer_->PrintedFiles().empty());
}

}  // namespace
}  // namespace tessera
