// render-page end to end: the page as the editor paints it, selection handles on request,
// stored-graphic previews from the template's folder, and failures that say what to do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Bitmap.h"
#include "platform/PngFile.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Shell;
using testing::TRun;

const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

class RenderPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-page");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteTemplate(const std::string& lines) {
    const fs::path path = dir_ / "label.txt";
    std::ofstream(path, std::ios::binary) << lines;
    return path.string();
  }

  // Runs from another folder so that the picture lookup cannot rely on the caller's one.
  TRun Run(const std::string& args) {
    return Shell("cd / && '" + kCli + "' render-page " + args + " 2>&1");
  }

  std::string Out() const { return (dir_ / "page.png").string(); }

  fs::path dir_;
};

int CountColour(const TBitmap& p, TColor colour) {
  int n = 0;
  for (int32_t y = 0; y < p.Height(); ++y) {
    for (int32_t x = 0; x < p.Width(); ++x) n += p.Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

TEST_F(RenderPage, WritesThePageAtItsLabelSize) {
  const std::string tpl = WriteTemplate("FS\"T\"\r\nQ240,24\r\nX16,16,1,100,60\r\nFE\r\n");
  const TRun run = Run("'" + tpl + "' --output '" + Out() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("page.png"), std::string::npos);
  const TBitmap page = LoadPng(Out());
  EXPECT_EQ(page.Width(), 608);
  EXPECT_EQ(page.Height(), 240);
  EXPECT_EQ(page.Pixel(16, 30), clBlack);  // the box's left edge
  EXPECT_EQ(page.Pixel(383, 0), clRed);    // the print-width marker
  EXPECT_EQ(page.Pixel(8, 8), clSilver);   // a grid point
  EXPECT_EQ(CountColour(page, clNavy), 0);
}

TEST_F(RenderPage, ADashReadsTheTemplateFromStdinAndWritesThePngToStdout) {
  const std::string tpl = WriteTemplate("FS\"T\"\r\nQ240,24\r\nX16,16,1,100,60\r\nFE\r\n");
  ASSERT_EQ(Run("'" + tpl + "' --output '" + Out() + "'").status, 0);
  const std::string piped = (dir_ / "piped.png").string();
  const TRun run =
      Shell("cd / && '" + kCli + "' render-page - -o - < '" + tpl + "' > '" + piped + "' 2>&1");
  ASSERT_EQ(run.status, 0) << testing::ReadFile(piped);
  EXPECT_EQ(LoadPng(piped), LoadPng(Out()));
  // The template tool the same way: stdin to stdout gives what the file gives.
  const TRun from_file = Shell("'" + kCli + "' template '" + tpl + "'");
  const TRun from_stdin = Shell("'" + kCli + "' template - < '" + tpl + "'");
  ASSERT_EQ(from_file.status, 0) << from_file.output;
  EXPECT_EQ(from_stdin.status, 0);
  EXPECT_EQ(from_stdin.output, from_file.output);
  EXPECT_NE(from_stdin.output.find("FE"), std::string::npos);
}

TEST_F(RenderPage, SelectShowsHandles) {
  const std::string tpl = WriteTemplate("LO8,200,100,0\r\nX16,16,1,100,60\r\n");
  const TRun run = Run("'" + tpl + "' -o '" + Out() + "' --select 1");
  ASSERT_EQ(run.status, 0) << run.output;
  const TBitmap page = LoadPng(Out());
  EXPECT_GT(CountColour(page, clNavy), 0);  // the box's resize circle
  EXPECT_EQ(page.Pixel(5, 197), clWhite);   // no handle on the unselected line
  EXPECT_EQ(page.Pixel(12, 12), clBlack);   // top-left handle square of the box
}

TEST_F(RenderPage, ExactShowsTheLabelAsPrinted) {
  // A counter of 8 digits in a Code 39 symbol, a reversed text and a variable of 10.
  const std::string tpl = WriteTemplate(
      "FS\"T\"\r\nV00,10,N ,\"Name\"\r\nC00,08,R0,+1,\"Serial\"\r\nQ200,24\r\n"
      "B16,16,0,3C,2,5,60,B,C00\r\nA16,120,0,2,1,1,R,\"Up\"\r\nA16,160,0,1,1,1,N,V00\r\nFE\r\n");
  ASSERT_EQ(Run("'" + tpl + "' -o '" + Out() + "'").status, 0);
  const TBitmap page = LoadPng(Out());
  const TRun run = Run("'" + tpl + "' --exact -o '" + Out() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const TBitmap exact = LoadPng(Out());
  const auto rightmost = [](const TBitmap& p, int32_t top, int32_t bottom) {
    int32_t right = -1;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 0; x < 380; ++x)
        right = p.Pixel(x, y) == clBlack ? std::max(right, x) : right;
    }
    return right;
  };
  EXPECT_LT(rightmost(page, 16, 76), 120);            // the reference: start and stop only
  EXPECT_GT(rightmost(exact, 16, 76), 300);           // 8 digits and the check character
  EXPECT_GT(rightmost(exact, 160, 172), 16 + 9 * 9);  // "NameXXXXXX", 10 characters
  EXPECT_EQ(exact.Pixel(17, 121), clBlack);           // reversed: black around the letters
  EXPECT_EQ(page.Pixel(17, 121), clWhite);
  // The editor's page around the label stays as it is.
  EXPECT_EQ(exact.Pixel(383, 0), clRed);
  EXPECT_EQ(exact.Pixel(8, 8), page.Pixel(8, 8));

  // A label the printer would refuse has no exact view: said, and nothing written.
  fs::remove(Out());
  const std::string bad = WriteTemplate("Q200,24\r\nB16,16,0,E30,2,4,60,B,\"4006381333932\"\r\n");
  const TRun refused = Run("'" + bad + "' --exact -o '" + Out() + "'");
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("the printer would refuse this label"), std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("check digit 2 where 1 belongs"), std::string::npos);
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(RenderPage, GraphicPreviewComesFromTheTemplatesFolder) {
  if (Shell("command -v ppmtopcx >/dev/null").status != 0) {
    GTEST_SKIP() << "ppmtopcx (netpbm) is not installed; cannot write a test PCX file";
  }
  // A 16 x 8 all-black picture.
  std::ofstream(dir_ / "logo.pbm", std::ios::binary) << "P1\n16 8\n"
                                                     << std::string(16 * 8, '1') << "\n";
  ASSERT_EQ(Shell("cd '" + dir_.string() + "' && ppmtopcx logo.pbm > LOGO.PCX 2>/dev/null").status,
            0);
  const std::string tpl = WriteTemplate("GG40,40,\"LOGO\"\r\n");
  const TRun run = Run("'" + tpl + "' -o '" + Out() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const TBitmap page = LoadPng(Out());
  EXPECT_EQ(page.Pixel(41, 41), clBlack);
  EXPECT_EQ(page.Pixel(55, 47), clBlack);
  EXPECT_EQ(page.Pixel(57, 41), clWhite);
}

TEST_F(RenderPage, AbsurdLabelLengthIsDrawnBounded) {
  const std::string tpl = WriteTemplate("Q99999999,40\r\n");
  const TRun run = Run("'" + tpl + "' -o '" + Out() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("only the first 16384 are drawn"), std::string::npos) << run.output;
  EXPECT_EQ(LoadPng(Out()).Height(), 16384);
}

TEST_F(RenderPage, FailuresSayWhatIsWrongAndWriteNothing) {
  const std::string two = WriteTemplate("LO8,8,40,0\r\nLO8,16,40,0\r\n");
  struct {
    std::string args;
    std::string message;
  } const table[] = {
      {"'" + two + "' -o '" + Out() + "' --select 2", "there is no element 2"},
      {"'" + two + "' -o '" + Out() + "' --select 0,x", "'x' is not an element index"},
      {"'" + (dir_ / "missing.txt").string() + "' -o '" + Out() + "'", "missing.txt"},
      {"'" + two + "' -o '" + Out() + "' --pictures /no/such/folder", "picture folder"},
  };
  for (const auto& row : table) {
    const TRun run = Run(row.args);
    EXPECT_EQ(run.status, 1) << row.args;
    EXPECT_NE(run.output.find("tessera-cli: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(row.message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Out())) << row.args;
  }
  const std::string no_page = WriteTemplate("Q-8,40\r\n");
  const TRun run = Run("'" + no_page + "' -o '" + Out() + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no page to draw"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(Out()));
}

}  // namespace
}  // namespace tessera
