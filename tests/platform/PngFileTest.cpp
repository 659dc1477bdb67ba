#include "platform/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Stream.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// A picture of width x height whose dots cycle through the given colours, with a pattern
// that changes along rows and columns so that packing mistakes show.
TBitmap Picture(int32_t width, int32_t height, const std::vector<TColor>& colours) {
  TBitmap b(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      b.SetPixel(x, y, colours[static_cast<size_t>((x * 7 + y * 3 + x * y) % colours.size())]);
  }
  return b;
}

std::vector<TColor> Colours(int n) {
  std::vector<TColor> c;
  for (int i = 0; i < n; ++i) c.push_back(static_cast<TColor>(i * 0x010307 + (i % 5) * 0x3100));
  return c;
}

TEST(PngFile, PicturesSurviveInTheSmallestForm) {
  const struct {
    std::string name;
    TBitmap picture;
    int bit_depth, colour_type;  // of the PNG header: 0 grey, 2 RGB, 3 palette
  } cases[] = {
      {"black and white, 1 dot", Picture(1, 1, {clBlack}), 1, 0},
      {"black and white, 13 wide", Picture(13, 5, {clBlack, clWhite}), 1, 0},
      {"black and white, 64 wide", Picture(64, 3, {clWhite, clBlack, clBlack}), 1, 0},
      {"two colours, not black", Picture(9, 4, {clWhite, clRed}), 1, 3},
      {"three colours", Picture(11, 6, {clWhite, clBlack, clRed}), 2, 3},
      {"sixteen colours", Picture(33, 9, Colours(16)), 4, 3},
      {"seventeen colours", Picture(17, 17, Colours(17)), 8, 3},
      {"256 colours", Picture(256, 3, Colours(256)), 8, 3},
      {"257 colours", Picture(257, 3, Colours(257)), 8, 2},
  };
  const fs::path dir = testing::TestFolderPath("tessera-png");
  fs::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = EncodePng(c.picture);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(static_cast<int>(bytes[24]), c.bit_depth);
    EXPECT_EQ(static_cast<int>(bytes[25]), c.colour_type);
    const std::string path = (dir / "p.png").string();
    SavePng(c.picture, path);
    EXPECT_EQ(LoadPng(path), c.picture);
  }
  // PNG has no empty picture: one white dot.
  SavePng(TBitmap(), (dir / "empty.png").string());
  EXPECT_EQ(LoadPng((dir / "empty.png").string()), TBitmap(1, 1, clWhite));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessera
