// End-to-end: "tessera-cli check", its output and exit statuses, alone and with a printer.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "commands/CommandsFixture.h"
#include "emulator/VirtualPrinter.h"
#include "platform/Stream.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::Quote;

// Both paths are joined from build-time macros by string-literal concatenation, so the tests run
// the binary of this build as a separate process and read the examples shipped with its sources.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";
const std::string kExamples = TESSERA_SOURCE_DIR "/data/examples/";

class CheckCliTest : public testing::CommandsTest {
 protected:
  // Runs tessera-cli with the arguments; returns the exit status.
  int Run(const std::vector<std::string>& args) {
    // Each argument goes through Quote, so a path with spaces or quotes reaches the program as one
    // word.
    std::string cmd = Quote(kCli);
    // Appended piece by piece: a literal plus a temporary trips a false -Wrestrict at -O3.
    for (const auto& a : args) {
      cmd += ' ';
      cmd += Quote(a);
    }
    cmd += " >";
    cmd += Quote(Dir() + "/stdout");
    cmd += " 2>";
    cmd += Quote(Dir() + "/stderr");
    // Standard input comes from /dev/null, so a command that tried to read the terminal would get
    // end of input at once instead of holding up the test.
    cmd += " </dev/null";
    const int status = std::system(cmd.c_str());
    // The shell's > truncates both files on each run, so out_ and err_ hold only what the latest
    // Run printed.
    out_ = testing::ReadFile(Dir() + "/stdout");
    err_ = testing::ReadFile(Dir() + "/stderr");
    // A run ended by a signal gives -1, a status no test expects, so a crash fails the assertion
    // instead of passing as some exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Writes the lines as template text into the test's folder and returns the full path, which the
  // CLI puts at the start of each finding it prints.
  std::string Write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = Dir() + "/" + name;
    WriteFileAtomically(path, testing::TemplateTextOf(lines));
    return path;
  }

  // Only the latest Run's output; the tests stream both into assertion messages so a failure shows
  // what the CLI said.
  std::string out_, err_;
};

TEST_F(CheckCliTest, TheExamplesAreCleanWithStatusZero) {
  ASSERT_EQ(Run({"check", kExamples + "product-label.txt", kExamples + "shipping-label.txt"}), 0)
      << out_ << err_;
  // The count is of the files given: two paths give "2 template(s)".
  EXPECT_EQ(out_, "2 template(s) checked: nothing would print wrong.\n");
  EXPECT_EQ(err_, "");
}

TEST_F(CheckCliTest, OverlapsOnceFilledAreWarningsThatCanBeLeftOut) {
  // Counter C00 prints 8 digits: its symbol then reaches under the text at x 260.
  const std::string overlap = Write(
      "overlap.txt", {"FS\"OVL\"", "C00,08,R0,+1,\"Serial\"", "Q300,40",
                      "B16,100,0,3C,2,5,60,B,\"\"C00\"\"", "A260,120,0,2,1,1,N,\"Note\"", "FE"});
  ASSERT_EQ(Run({"check", overlap}), 1) << out_ << err_;
  EXPECT_EQ(out_.rfind(overlap + ":4: warning: Once its fields are filled this barcode prints over "
                                 "the text on line 5",
                       0),
            0u)
      << out_;
  // With --no-overlaps the only finding is dropped, so the status goes back to 0 and the summary
  // is the clean one.
  ASSERT_EQ(Run({"check", "--no-overlaps", overlap}), 0) << out_ << err_;
  EXPECT_EQ(out_, "1 template(s) checked: nothing would print wrong.\n");
}

TEST_F(CheckCliTest, FindingsAreFileLineAndSentenceWithStatusOne) {
  const std::string wide = Write(
      "wide.txt", {"FS\"WIDE\"", "Q400,40", "LO0,16,999,0", "A16,16,0,1,1,1,N,\"\"V02\"\"", "FE"});
  // A clean example beside the wide template: only wide.txt gets findings on stdout, while the
  // stderr summary counts one faulty template out of two.
  ASSERT_EQ(Run({"check", kExamples + "product-label.txt", wide}), 1) << out_ << err_;
  const std::vector<std::string> lines = SplitTemplateLines(out_);
  ASSERT_EQ(lines.size(), 2u) << out_;
  EXPECT_EQ(lines[0].rfind(wide + ":3: The line runs ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(wide + ":4: V02 is used here", 0), 0u) << lines[1];
  EXPECT_NE(err_.find("2 finding(s) in 1 of 2 template(s)"), std::string::npos) << err_;
}

TEST_F(CheckCliTest, APrinterCommandInATemplateIsAFindingAndTheRestIsStillChecked) {
  const std::string clock =
      Write("clock.txt", {"FS\"CLOCK\"", "Q400,40", "TS01,02,26,10,00,00", "LO0,16,999,0", "FE"});
  // The TS line is reported, yet checking goes on to the LO line after it, so there are two
  // findings.
  ASSERT_EQ(Run({"check", clock}), 1) << out_ << err_;
  const std::vector<std::string> lines = SplitTemplateLines(out_);
  ASSERT_EQ(lines.size(), 2u) << out_;
  EXPECT_EQ(
      lines[0].rfind(clock + ":3: \"TS\" is a printer command that sets the printer's clock", 0),
      0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind(clock + ":4: The line runs ", 0), 0u) << lines[1];
}

TEST_F(CheckCliTest, UnreadableFilesGiveStatusTwoAndTheOthersAreStillChecked) {
  const std::string bad = Write("bad.txt", {"FS\"BAD\"", "A16,x,0,1,1,1,N,\"A\"", "FE"});
  const std::string off = Write("off.txt", {"FS\"OFF\"", "A900,16,0,1,1,1,N,\"A\"", "FE"});
  const std::string binary = Dir() + "/binary.txt";
  // Three control bytes hold no template line at all, which the CLI reports on stderr as "no
  // template lines".
  WriteFileAtomically(binary, std::string("\x01\x02\x03", 3));
  // checked_off says whether off.txt's finding must show on stdout; only the case that passes
  // off.txt sets it.
  struct TCase {
    std::vector<std::string> files;
    std::string error;  // on stderr
    bool checked_off;
  } cases[] = {
      {{Dir() + "/missing.txt"}, "missing.txt", false},
      {{bad, off}, "Line 2 of " + bad, true},
      {{binary}, "no template lines", false},
  };
  // In the second case bad.txt comes before off.txt, and off.txt's finding still appears, so an
  // unreadable file does not stop the others from being checked.
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    // Status 2 for an unreadable file outranks the findings of off.txt, which alone would give 1.
    EXPECT_EQ(Run(args), 2) << c.files[0] << out_ << err_;
    EXPECT_NE(err_.find(c.error), std::string::npos) << err_;
    EXPECT_EQ(
        out_.find(off + ":2: The text (font 1 at 1x1) lies wholly outside") != std::string::npos,
        c.checked_off)
        << out_;
  }
}

TEST_F(CheckCliTest, ColourPictureBesideTheTemplateIsAFinding) {
  const auto layout = testing::PcxLayout(8, 8, 1, 4);
  WriteFileAtomically(Dir() + "/logo.pcx",
                      testing::PcxHeader(layout) + testing::RleEncode(std::vector<uint8_t>(
                                                       size_t{layout.bytes_per_line} * 4 * 8)));
  const std::string file = Write("logo.txt", {"FS\"LOGO\"", "GG16,16,\"LOGO\"", "FE"});
  EXPECT_EQ(Run({"check", file}), 1) << out_ << err_;
  EXPECT_NE(out_.find(":2: The picture "), std::string::npos) << out_;
  EXPECT_NE(out_.find("more than two colours"), std::string::npos) << out_;
  // Another folder of pictures has none of that name.
  EXPECT_EQ(Run({"check", file, "--pictures", TESSERA_SOURCE_DIR}), 0) << out_ << err_;
}

// Adds a virtual printer to each test: started after the base SetUp, stopped before the base
// TearDown, the reverse order.
class CheckCliPrinterTest : public CheckCliTest {
 protected:
  void SetUp() override {
    CheckCliTest::SetUp();
    TVirtualPrinterOptions options;
    // The printer's store lies inside the test's folder, so an uploaded graphic lasts only for
    // this test.
    options.store_dir = Dir() + "/store";
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
  }
  void TearDown() override {
    printer_->Stop();
    CheckCliTest::TearDown();
  }
  std::unique_ptr<TVirtualPrinter> printer_;
};

TEST_F(CheckCliPrinterTest, ImagesAreLookedUpInThePrinter) {
  const std::string pcx = Dir() + "/EAC.PCX";
  WriteFileAtomically(pcx, testing::OneBitPcx(testing::NoisePicture(16, 8, 3)));
  const std::string device = printer_->DevicePath();
  // The upload goes through the CLI itself; the later check with the same --device lists the
  // store, finds EAC and reports only NVLOGO.
  ASSERT_EQ(Run({"printer", "upload-graphic", pcx, "--device", device}), 0) << err_;
  const std::string file =
      Write("eac.txt", {"FS\"EAC\"", "GG16,16,\"EAC\"", "GG16,40,\"NVLOGO\"", "FE"});

  EXPECT_EQ(Run({"check", file, "--device", device}), 1) << out_ << err_;
  // The whole of stdout is the one finding, with no summary line after it.
  EXPECT_EQ(out_, file +
                      ":3: The graphic \"NVLOGO\" is not stored in the printer, so the label "
                      "prints without it. Upload NVLOGO.PCX to the printer (Upload Graphic to "
                      "Printer), or correct the name.\n");
  // Without a printer, nothing says whether the graphic is stored.
  EXPECT_EQ(Run({"check", file}), 0) << out_ << err_;
}

// Uses the plain fixture: no printer runs, and --device names a path that does not exist.
TEST_F(CheckCliTest, PrinterThatCannotBeListedGivesStatusTwo) {
  const std::string file = Write("ok.txt", {"FS\"OK\"", "FE"});
  EXPECT_EQ(Run({"check", file, "--device", Dir() + "/no-such-device"}), 2) << out_ << err_;
  EXPECT_NE(err_.find("could not be listed"), std::string::npos) << err_;
  // When the printer cannot be listed, no findings are printed at all, not even for the other
  // checks.
  EXPECT_EQ(out_, "");
}

}  // namespace
}  // namespace tessera
