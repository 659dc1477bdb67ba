// tessera-cli render-pcx, end to end.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "image/Pcx.h"
#include "image/PcxFixture.h"
#include "platform/PngFile.h"

namespace tessera {
namespace {

using testing::Bytes;
using testing::NoisePicture;
using testing::OneBitPcx;
using testing::PcxHeader;
using testing::PcxLayout;
using testing::RleEncode;
using testing::TScratchDir;

// The program is looked for under the build tree's bin folder, and the fixture skips every test
// when it is absent.
const std::string kCli = std::string(TESSERA_BINARY_DIR) + "/bin/tessera-cli";

struct TRun {
  int status = -1;
  std::string err;
};

TRun RenderPcx(const TScratchDir& dir, const std::string& input, const std::string& output) {
  const std::string err_path = dir.Path("stderr.txt");
  const std::string command =
      kCli + " render-pcx '" + input + "' --output '" + output + "' 2>'" + err_path + "'";
  TRun run;
  // The exit status is decoded only for a normal exit; a program ended by a signal yields -1,
  // which matches neither 0 nor 1 in the checks below.
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err_path);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

class RenderPcxCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) {
      GTEST_SKIP() << "tessera-cli is not built in " << TESSERA_BINARY_DIR;
    }
  }
  TScratchDir dir;
};

TEST_F(RenderPcxCommand, WritesTheDecodedPictureAsPng) {
  const auto rows = NoisePicture(23, 9, 3);
  const std::string input = dir.Write("in.pcx", OneBitPcx(rows));
  const TRun run = RenderPcx(dir, input, dir.Path("out.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  const TBitmap png = LoadPng(dir.Path("out.png"));
  ASSERT_EQ(png.Width(), 23);
  ASSERT_EQ(png.Height(), 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 23; ++x) {
      // A set bit in the generated PCX is white, so the PNG must show white exactly where the
      // noise rows are true.
      ASSERT_EQ(png.Pixel(x, y), rows[y][x] ? clWhite : clBlack) << x << "," << y;
    }
  }
}

TEST_F(RenderPcxCommand, ReportsWhyAPictureCannotBeUsed) {
  // One row four dots wide in four one-bit planes is two bytes a line per plane, eight zero bytes
  // in all; it decodes but is not a two-colour picture.
  const std::string sixteen =
      PcxHeader(PcxLayout(4, 1, 1, 4)) + RleEncode(std::vector<uint8_t>(8, 0));
  struct Case {
    const char* name;
    std::string input;
    std::string message;
  };
  // The 16 x 4 header needs eight data bytes but gets two, and "hello" is shorter than a header.
  // Three messages quote the loader's numeric result code; the colour refusal is passed through as
  // its text.
  const Case cases[] = {
      {"missing", dir.Path("missing.pcx"), "result code 2"},
      {"not a picture", dir.Write("text.pcx", "hello"), "result code 5"},
      {"truncated", dir.Write("cut.pcx", PcxHeader(PcxLayout(16, 4)) + Bytes({0xC2, 0})),
       "result code 3"},
      {"sixteen colours", dir.Write("sixteen.pcx", sixteen), "Invalid PCX file. Must be 2 color !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = RenderPcx(dir, c.input, dir.Path("out.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("tessera-cli: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Every case writes to the same out.png path, so a failed render must leave no file there.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.png")));
  }
}

}  // namespace
}  // namespace tessera
