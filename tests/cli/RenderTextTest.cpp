// End-to-end: tessera-cli render-text.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PngFile.h"
#include "support/Golden.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadFile;

// TESSERA_BINARY_DIR must expand to a string literal for the concatenation to compile.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";
// The literal is UTF-8, the encoding the tool reads by default.
const std::string kHello = "Hello, Мир";
const std::string kHello1251 = "Hello, \xCC\xE8\xF0";  // the same in the fonts' code page

class RenderTextCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-render-text");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with the arguments; returns its exit status.
  int Run(const std::string& program, const std::vector<std::string>& args) {
    std::string cmd = Quote(program);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int status = std::system(cmd.c_str());
    out_ = ReadFile((dir_ / "stdout").string());
    err_ = ReadFile((dir_ / "stderr").string());
    // A run ended by a signal gives -1, which no case expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the built tool.
  int Run(const std::vector<std::string>& args) { return Run(kCli, args); }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(RenderTextCli, WritesOneDotPerPixelAtTheRequestedSize) {
  struct Case {
    std::vector<std::string> options;
    std::string text;
    int32_t width, height;
  };
  const Case cases[] = {
      {{}, "AB", 17, 12},
      {{"--font", "2"}, "A", 10, 16},
      {{"--font", "4", "--xmul", "2", "--ymul", "2"}, "AB", 57, 48},
      {{"--xmul", "2", "--ymul", "3"}, "AB", 33, 36},
      {{"--font", "2", "--rotation", "3"}, "AB", 16, 21},
      {{"--rotation", "1", "--reverse"}, kHello, 12, 89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + ::testing::PrintToString(c.options));
    const std::string png = Out("out.png");
    std::vector<std::string> args = {"render-text", "--output", png};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.text);
    ASSERT_EQ(Run(args), 0) << err_;
    // For a file, standard output carries only the path and a newline.
    EXPECT_EQ(out_, png + "\n");
    const TBitmap b = LoadPng(png);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    int32_t ink = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) {
        const TColor p = b.Pixel(x, y);
        // Every dot must be pure black or pure white: one printer dot per pixel, with no grey from
        // smoothing.
        ASSERT_TRUE(p == clBlack || p == clWhite) << x << "," << y;
        ink += p == clBlack;
      }
    // More than 10 black dots shows the text was actually drawn.
    EXPECT_GT(ink, 10);
  }
}

// The golden pictures (also the README's samples in docs/images) are what the tool renders
// for the README's commands.
TEST_F(RenderTextCli, RendersTheSamplePictureOfTheReadme) {
  struct Case {
    std::vector<std::string> options;
    const char* golden;
  };
  const Case cases[] = {
      {{"--font", "1"}, "hello-font1.png"},
      {{"--font", "4", "--xmul", "2", "--ymul", "2"}, "hello-font4-2x2.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args = {"render-text"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--output", Out("hello.png"), kHello});
    ASSERT_EQ(Run(args), 0) << err_;
    // The picture is loaded through the lambda and compared with the stored golden picture of the
    // same name.
    testing::ExpectGolden(Out("hello.png"), c.golden,
                          [](const std::string& path) { return LoadPng(path); });
  }
}

TEST_F(RenderTextCli, ReverseIsAcceptedButNotShown) {
  ASSERT_EQ(Run({"render-text", "--output", Out("plain.png"), kHello}), 0) << err_;
  ASSERT_EQ(Run({"render-text", "--reverse", "--output", Out("reverse.png"), kHello}), 0) << err_;
  // The plain and reversed runs must give identical pictures.
  EXPECT_EQ(LoadPng(Out("plain.png")), LoadPng(Out("reverse.png")));
}

TEST_F(RenderTextCli, TypedTextIsConvertedAndCodePageBytesStillWork) {
  ASSERT_EQ(Run({"render-text", "--output", Out("utf8.png"), kHello}), 0) << err_;
  ASSERT_EQ(
      Run({"render-text", "--encoding", "windows-1251", "--output", Out("cp.png"), kHello1251}), 0)
      << err_;
  // UTF-8 text and the same words as code-page bytes with --encoding windows-1251 must give one
  // picture.
  EXPECT_EQ(LoadPng(Out("utf8.png")), LoadPng(Out("cp.png")));
}

TEST_F(RenderTextCli, PngGoesToStandardOutputForADash) {
  ASSERT_EQ(Run({"render-text", "--output", Out("file.png"), "AB"}), 0) << err_;
  ASSERT_EQ(Run({"render-text", "-o", "-", "AB"}), 0) << err_;
  EXPECT_EQ(out_, ReadFile(Out("file.png")));  // the picture alone, no path line
  // The dash is not taken as a file name.
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(RenderTextCli, RefusesBadRequestsWithoutWritingAFile) {
  struct Case {
    std::vector<std::string> args;
    std::string error_part;
  };
  const std::string png = Out("never.png");
  const Case cases[] = {
      {{"render-text", "--font", "5", "--output", png, "X"}, "--font"},
      {{"render-text", "--rotation", "4", "--output", png, "X"}, "--rotation"},
      {{"render-text", "--xmul", "0", "--output", png, "X"}, "--xmul"},
      {{"render-text", "--output", png, ""}, "tessera-cli: the text is empty"},
      {{"render-text", "X"}, "--output"},
      {{"render-text", "--output", Out("no/such/folder/x.png"), "X"}, "tessera-cli: "},
      {{"render-text", "--output", png, kHello1251}, "not UTF-8 at byte 8; for Windows-1251"},
      {{"render-text", "--output", png, "AΩB"}, "no Ω (U+03A9, character at byte 2"},
      {{"render-text", "--encoding", "koi8", "--output", png, "X"}, "--encoding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Only a non-zero status is required; the exact code is not checked.
    EXPECT_NE(Run(c.args), 0);
    EXPECT_NE(err_.find(c.error_part), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(png));
  }
}

TEST_F(RenderTextCli, MissingGlyphFileIsReportedWithItsPath) {
  // A copy of the tool with no data folder near it.
  const fs::path lonely = dir_ / "bin";
  fs::create_directories(lonely);
  // The copy sits in a bin folder with no data folder beside it, so its glyph file cannot be
  // found.
  fs::copy_file(kCli, lonely / "tessera-cli");
  // The expected path is the share/norvik-tessera folder next to the copy's bin folder; canonical
  // resolves the test folder fully, so the comparison does not fail on symbolic links in the path.
  const std::string glyphs = fs::canonical(dir_).string() + "/share/norvik-tessera/08x12.fnt";
  EXPECT_EQ(Run((lonely / "tessera-cli").string(), {"render-text", "--output", Out("x.png"), "X"}),
            1);
  // The whole of standard error must be this one line, naming the full path of the glyph file.
  EXPECT_EQ(err_, "tessera-cli: " + glyphs + " not found !\n");
  EXPECT_FALSE(fs::exists(Out("x.png")));
}

}  // namespace
}  // namespace tessera
