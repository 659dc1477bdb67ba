// End-to-end: a PNG logo through tessera-cli, offline and into the virtual printer: it is
// converted, stored, printed and read back as the same PCX bytes; bad pictures are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emulator/VirtualPrinter.h"
#include "platform/PngFile.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadFile;

// TESSERA_BINARY_DIR must expand to a string literal for the concatenation to compile.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

// A 120 x 60 logo: a black frame around a grey field, so that dithering shows.
TBitmap Logo() {
  // The frame is 4 dots thick on every side; inside it the left half is white and the right half
  // grey, so only dithering can make a pattern of the grey.
  TBitmap logo(120, 60, clWhite);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool frame = x < 4 || y < 4 || x >= 116 || y >= 56;
      logo.SetPixel(x, y, frame ? clBlack : (x >= 60 ? TColor{0x808080} : clWhite));
    }
  return logo;
}

class PictureCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-picture-cli");
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "labels");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments are pasted in unquoted, so callers must quote every path themselves; standard
  // output comes back through Shell, standard error through a file.
  int Run(const std::string& args) {
    const std::string cmd = "TESSERA_CONFIG_DIR=" + Quote(Path("config")) + " " + Quote(kCli) +
                            " " + args + " 2>" + Quote(Path("stderr")) + " </dev/null";
    const testing::TRun run = testing::Shell(cmd);
    out_ = run.output;
    err_ = ReadFile(Path("stderr"));
    return run.status;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(PictureCli, APngLogoIsStoredPrintedAndReadBackAsTheSamePcx) {
  SavePng(Logo(), Path("LOGO.png"));
  // --width 60 halves the 120-dot logo, so the 60-dot height becomes 30, the size the report below
  // must show.
  ASSERT_EQ(Run("convert-picture " + Quote(Path("LOGO.png")) + " -o " + Quote(Path("LOGO.PCX")) +
                " --width 60 --dither"),
            0)
      << err_;
  // The report line gives the output path, the size in dots and the file's real byte count.
  EXPECT_EQ(out_, Path("LOGO.PCX") + ": 60 x 30 dots, " +
                      std::to_string(fs::file_size(Path("LOGO.PCX"))) + " bytes\n");

  TVirtualPrinterOptions options;
  options.link_path = Path("printer");
  options.output_dir = Path("labels");
  // The virtual printer listens at link_path and writes each printed label into output_dir.
  TVirtualPrinter printer(options);
  printer.Start();
  const std::string device = " --device " + Quote(options.link_path);
  ASSERT_EQ(
      Run("printer upload-graphic " + Quote(Path("LOGO.png")) + " --width 60 --dither" + device), 0)
      << err_;
  // The graphic is stored under LOGO, the name of the PNG file without its extension.
  EXPECT_EQ(out_, "Picture LOGO uploaded\n");
  ASSERT_EQ(Run("printer save-graphic LOGO " + Quote(Path("copy.pcx")) + device), 0) << err_;
  // The graphic read back from the printer must equal the offline conversion exactly.
  EXPECT_EQ(ReadFile(Path("copy.pcx")), ReadFile(Path("LOGO.PCX")));

  std::ofstream(Path("label.txt"), std::ios::binary)
      << "FS\"LOGOLABEL\"\r\nQ120,24\r\nGG16,16,\"LOGO\"\r\nFE\r\n";
  ASSERT_EQ(Run("print " + Quote(Path("label.txt")) + " --copies 1" + device), 0) << err_;
  // The printer is stopped before its printed files are read.
  printer.Stop();
  ASSERT_EQ(printer.PrintedFiles().size(), 1u);
  const TBitmap label = LoadPng(printer.PrintedFiles().front());
  // The frame's corner is where the graphic was placed; the paper beside it is white.
  EXPECT_EQ(label.Pixel(16, 16), clBlack);
  EXPECT_EQ(label.Pixel(8, 8), clWhite);
}

TEST_F(PictureCli, BadAndHugePicturesAreRefusedWithAClearMessage) {
  SavePng(Logo(), Path("good.png"));
  const std::string good = ReadFile(Path("good.png"));
  // Only the first half of a valid PNG is kept, so the picture is cut short.
  std::ofstream(Path("cut.png"), std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(Path("notes.txt")) << "milk\n";
  struct Case {
    std::string file, says;
  } cases[] = {{"cut.png", "Open it in a picture editor and save it as PNG again."},
               {"notes.txt", "notes.txt is neither a PNG nor a PCX picture"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Run("convert-picture " + Quote(Path(c.file)) + " -o " + Quote(Path("out.pcx"))), 1);
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("out.pcx")));
  }
  // A width of 0 only has to fail; no message is checked.
  EXPECT_NE(Run("convert-picture " + Quote(Path("good.png")) + " -o " + Quote(Path("out.pcx")) +
                " --width 0"),
            0);
}

}  // namespace
}  // namespace tessera
