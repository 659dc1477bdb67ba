// Pictures written by other programs decode to exactly the dots those programs were given.

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "image/Pcx.h"
#include "image/PcxFixture.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

using testing::NoisePicture;
using testing::TScratchDir;

bool HaveTool(const std::string& probe) {
  // The probe runs through the shell with all output discarded, and only a zero exit status counts
  // as the tool being present.
  return std::system((probe + " >/dev/null 2>&1").c_str()) == 0;
}

// A raw PBM: a set dot is black.
void WritePbm(const std::string& path, const std::vector<std::vector<bool>>& black) {
  // P4 packs eight dots a byte with the leftmost dot in the high bit and pads each row to a whole
  // byte; unlike the PCX fixture, a set bit here means black.
  const int width = static_cast<int>(black[0].size());
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << width << " " << black.size() << "\n";
  for (const auto& row : black) {
    std::string line((width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x) {
      if (row[x]) line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
    }
    out << line;
  }
}

void ExpectSameDots(const TBitmap& bitmap, const std::vector<std::vector<bool>>& black) {
  ASSERT_EQ(bitmap.Height(), static_cast<int32_t>(black.size()));
  ASSERT_EQ(bitmap.Width(), static_cast<int32_t>(black[0].size()));
  // Only the first five differing dots are reported, so a wholesale mismatch on the 1000 x 1000
  // picture does not flood the log, while the full count still fails the test.
  int wrong = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor expected = black[y][x] ? clBlack : clWhite;
      if (bitmap.Pixel(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "dot " << x << "," << y << " differs";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

std::string RunShell(const std::string& command) {
  // An empty result means success, so ASSERT_EQ prints the failing command whenever the tool exits
  // non-zero.
  return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

TEST(PcxInterop, NetpbmOneBitPicturesDecodeDotForDot) {
  if (!HaveTool("command -v ppmtopcx")) {
    GTEST_SKIP() << "netpbm's ppmtopcx is not installed (Debian package netpbm)";
  }
  // Widths whose bytes per line are odd or not a multiple of 4, and a large picture.
  const std::pair<int, int> sizes[] = {{1, 1}, {13, 3}, {37, 20}, {100, 7}, {1000, 1000}};
  // Each size gets its own scratch folder and its own seed, width * 31 + height, so every picture
  // differs.
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    TScratchDir dir;
    const auto black = NoisePicture(width, height, static_cast<unsigned>(width * 31 + height));
    WritePbm(dir.Path("in.pbm"), black);
    ASSERT_EQ(
        RunShell("ppmtopcx " + dir.Path("in.pbm") + " >" + dir.Path("out.pcx") + " 2>/dev/null"),
        "");
    int code = -1;
    // The result code comes back through the out parameter, so a failed load shows which code it
    // was rather than only a null bitmap.
    const auto bitmap = LoadPCXBitmap(dir.Path("out.pcx"), &code);
    ASSERT_EQ(code, pcxOk);
    ASSERT_TRUE(bitmap);
    ExpectSameDots(*bitmap, black);
  }
}

TEST(PcxInterop, ImageMagickTrueColourPicturesAreRefusedButDecodeCorrectly) {
  if (!HaveTool("convert -version | grep -q ImageMagick")) {
    GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";
  }
  TScratchDir dir;
  const auto black = NoisePicture(45, 17, 7);
  WritePbm(dir.Path("in.pbm"), black);
  ASSERT_EQ(RunShell("convert " + dir.Path("in.pbm") + " " + dir.Path("out.pcx")), "");

  std::unique_ptr<TUniDIB> image;
  ASSERT_EQ(LoadPCX(dir.Path("out.pcx"), image), pcxOk);
  // convert writes the black-and-white picture as 24-bit colour, which LoadPCX still decodes.
  EXPECT_EQ(image->BitCount(), 24);
  TBitmap drawn(image->Width(), image->AbsHeight());
  image->Draw(drawn);
  ExpectSameDots(drawn, black);  // black and white survive as RGB 0 and 255

  // For a picture LoadPCX reads without error, LoadPCXBitmap throws ETessera with the two-colour
  // message instead of returning null.
  try {
    LoadPCXBitmap(dir.Path("out.pcx"));
    ADD_FAILURE() << "a true-colour picture was accepted";
  } catch (const ETessera& e) {
    EXPECT_STREQ(e.what(), kPcxNotTwoColor);
  }
}

}  // namespace
}  // namespace tessera
