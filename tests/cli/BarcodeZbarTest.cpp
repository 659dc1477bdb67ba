// render-barcode end to end: the pictures tessera-cli writes are read back by a real
// barcode reader, and its failures reach the user as such.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/PngFile.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::Shell;
using testing::TRun;

// Path of the tool under the build folder given by TESSERA_BINARY_DIR.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

// The tool's stdout and stderr together.
TRun RunCli(const std::string& args) {
  // stderr is merged into stdout so that error messages can be compared through output.
  return Shell(Quote(kCli) + " " + args + " 2>&1");
}

// command -v exits with 0 only when zbarimg is found on the PATH; the tests that read pictures
// back skip otherwise.
bool HaveZbarimg() {
  return Shell("command -v zbarimg >/dev/null").status == 0;
}

// Each test gets a fresh folder, created in SetUp and removed with all its pictures in TearDown.
class RenderBarcode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-barcode");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Png(const std::string& name) const { return (dir_ / (name + ".png")).string(); }

  fs::path dir_;
};

TEST_F(RenderBarcode, Code39IsReadBackByZbarimg) {
  if (!HaveZbarimg())
    GTEST_SKIP() << "zbarimg not found: install zbar-tools to read the pictures back";
  // An empty decoded field means the text must come back exactly as given; otherwise decoded holds
  // the expected reading, such as the lowercase "tessera 39" read back uppercased.
  struct Case {
    std::string kind, text, options, decoded;
  } cases[] = {
      {"3", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "", ""},
      {"3", "tessera 39", "", "TESSERA 39"},
      {"3C", "AB", "", "ABL"},
      {"4", "-", "", "--"},
      {"3", "HR-LINE", "--human-readable", ""},
      {"3", "TURNED", "--rotation 1", ""},
      {"3C", "UPSIDE", "--rotation 2 --human-readable", "UPSIDE%"},
  };
  // index gives each case its own picture name, so no case can read back a picture left by an
  // earlier one.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.text + " " + c.options);
    const std::string png = Png("case" + std::to_string(index++));
    const TRun render =
        RunCli("render-barcode --narrow 2 --wide 5 --height 60 --margin 20 " + c.options +
               " --output " + Quote(png) + " -- " + c.kind + " " + Quote(c.text));
    ASSERT_EQ(render.status, 0) << render.output;
    // --raw makes zbarimg print only the data of each symbol, one per line, without the symbology
    // name.
    const TRun read = Shell("zbarimg --quiet --raw " + Quote(png) + " 2>/dev/null");
    ASSERT_EQ(read.status, 0) << read.output;
    // For 3C the Code 39 check character is appended to the text: for "AB", A = 10 and B = 11 sum
    // to 21, and 21 mod 43 is 21, which is L. "UPSIDE" sums to 128, and 128 mod 43 is 42, which is
    // %.
    EXPECT_EQ(read.output, (c.decoded.empty() ? c.text : c.decoded) + "\n");
  }
}

TEST_F(RenderBarcode, ExactNumericSymbolsAreReadBackByZbarimg) {
  if (!HaveZbarimg())
    GTEST_SKIP() << "zbarimg not found: install zbar-tools to read the pictures back";
  // The expected readings include the check digit: EAN-8 9638507 gets 4, UPC-A 03600029145 gets 2,
  // and the 12 EAN-13 digits get 1, the same digit given in full in the second case.
  struct Case {
    std::string kind, text, options, decoded;
  } cases[] = {
      {"E30", "400638133393", "", "EAN-13:4006381333931"},
      {"E30", "4006381333931", "--rotation 1 --human-readable", "EAN-13:4006381333931"},
      {"E80", "9638507", "--rotation 2", "EAN-8:96385074"},
      {"UA", "03600029145", "--rotation 3 --human-readable", "UPC-A:036000291452"},
      {"3C", "AB", "--rotation 1", "CODE-39:ABL"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.text + " " + c.options);
    const std::string png = Png("exact" + std::to_string(index++));
    const TRun render =
        RunCli("render-barcode --exact --narrow 2 --wide 5 --height 60 --margin 30 " + c.options +
               " --output " + Quote(png) + " -- " + c.kind + " " + Quote(c.text));
    ASSERT_EQ(render.status, 0) << render.output;
    // Without --raw each line starts with the symbology name, and -Supca.enable makes zbarimg
    // report UPC-A under that name. The status is not asserted, so a failed read shows up as an
    // output mismatch.
    const TRun read = Shell("zbarimg --quiet -Supca.enable " + Quote(png) + " 2>/dev/null");
    EXPECT_EQ(read.output, c.decoded + "\n");
  }
}

TEST_F(RenderBarcode, ExactBarcodesOnThePage) {
  if (!HaveZbarimg())
    GTEST_SKIP() << "zbarimg not found: install zbar-tools to read the pictures back";
  const std::string example = TESSERA_SOURCE_DIR "/data/examples/product-label.txt";
  const std::string png = Png("page");
  // Renders the example page with the given options and returns all that zbarimg found on it.
  // Using EXPECT rather than ASSERT lets both renders run.
  const auto symbols = [&](const std::string& options) {
    const TRun render = RunCli("render-page " + Quote(example) + " " + options + " -o " + png);
    EXPECT_EQ(render.status, 0) << render.output;
    return Shell("zbarimg --quiet -Supca.enable " + Quote(png) + " 2>/dev/null").output;
  };
  const std::string exact = symbols("--exact-barcodes");
  // Each symbol need only appear somewhere in the output, in any order.
  for (const char* symbol :
       {"EAN-13:4607001234562\n", "UPC-A:012345678905\n", "EAN-8:96385074\n", "CODE-39:P\n"}) {
    EXPECT_NE(exact.find(symbol), std::string::npos) << symbol << " in " << exact;
  }
  // The default preview stays the sketch, whose EAN-13 has no parity and does not scan.
  EXPECT_EQ(symbols("").find("EAN-13:"), std::string::npos);
}

TEST_F(RenderBarcode, PictureSizeIncludesTheMargin) {
  const std::string png = Png("ean");
  const TRun render =
      RunCli("render-barcode E30 4006381333931 --narrow 2 --height 40 --margin 7 --output " + png);
  ASSERT_EQ(render.status, 0) << render.output;
  EXPECT_EQ(render.output, png + "\n");
  const TBitmap b = LoadPng(png);
  // One module here is 2 pixels. The width is 104 modules plus 7 pixels of margin on each side,
  // and the height is 40 bar rows plus the same margin above and below.
  EXPECT_EQ(b.Width(), 104 * 2 + 14);
  EXPECT_EQ(b.Height(), 40 + 14);
  // White margin, then the left guard's first bar after one white module.
  EXPECT_FALSE(b.IsBlack(6, 7));
  // Columns 7 and 8 are the first module, which is white, so the first bar starts at column 9.
  EXPECT_FALSE(b.IsBlack(7 + 1, 7));
  EXPECT_TRUE(b.IsBlack(7 + 2, 7));
  // Row 47 is the first row of the bottom margin, so it is white.
  EXPECT_FALSE(b.IsBlack(7 + 2, 7 + 40));
}

TEST_F(RenderBarcode, FailuresWriteNothing) {
  struct Case {
    std::string args, message;
  } cases[] = {
      {"E30 12A",
       "tessera-cli: Invalid barcode text : [12A0000000000]\nUse correct text for current barcode "
       "style !\n"},
      {"QR 123", "tessera-cli: unknown barcode kind 'QR': use 0-4 or one of E30, E80, UA, 3, 3C\n"},
      {"5 123", "tessera-cli: unknown barcode kind '5': use 0-4 or one of E30, E80, UA, 3, 3C\n"},
      {"3 ABC --narrow 9000 --wide 9000", "tessera-cli: the barcode would be "},
      {"3 ABC --margin 9000", "tessera-cli: the barcode would be "},
      {"E30 4006381333932 --exact",
       "tessera-cli: barcode data \"4006381333932\" has the check digit 2 where 1 belongs: check "
       "the digits, or give the first 12 and let the printer add it\n"},
      {"UA 1234 --exact", "tessera-cli: barcode data \"1234\" cannot be printed as UPC-A"},
  };
  // Only a prefix of the output is compared, so the two size failures need only begin with their
  // shared text. The status must be exactly 1, and no picture may be left behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string png = Png("failed");
    const TRun render = RunCli("render-barcode " + c.args + " --output " + png);
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(render.output.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(fs::exists(png));
  }
  // Out-of-range options are refused by the option parser.
  for (const char* args :
       {"3 A --narrow 0", "3 A --rotation 4", "3 A --margin -1", "3 A --height -5"}) {
    SCOPED_TRACE(args);
    const TRun render =
        RunCli(std::string("render-barcode ") + args + " --output " + Png("refused"));
    // Here the exit status only has to be non-zero, unlike the exact 1 required above.
    EXPECT_NE(render.status, 0);
    EXPECT_FALSE(fs::exists(Png("refused")));
  }
}

}  // namespace
}  // namespace tessera
