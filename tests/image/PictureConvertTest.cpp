// Logos from ordinary pictures: PNG in, the printer's two-colour PCX out; bad and huge
// pictures refused with a clear message before they cost memory.

#include "image/PictureConvert.h"

#include <png.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PcxFixture.h"
#include "image/Pcx.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"

namespace tessera {
namespace {

// A black frame, 2 dots thick, with a black square in its top left quarter.
TBitmap Logo(int width, int height) {
  TBitmap logo(width, height, clWhite);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
      const bool square = x >= 4 && x < width / 2 && y >= 4 && y < height / 2;
      if (frame || square) logo.SetPixel(x, y, clBlack);
    }
  return logo;
}

std::vector<std::string> Rows(const TBitmap& bitmap) {
  std::vector<std::string> rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bitmap.Width(); ++x) row += bitmap.IsBlack(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

int BlackShare(const TBitmap& bitmap) {
  int black = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) black += bitmap.IsBlack(x, y);
  return black * 100 / (bitmap.Width() * bitmap.Height());
}

TGreyPicture Flat(int width, int height, uint8_t level) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, level)};
}

uint32_t Crc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string Chunk(const std::string& type, const std::string& data) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  return be32(static_cast<uint32_t>(data.size())) + type + data + be32(Crc(type + data));
}

// A PNG whose header declares width x height grey pixels, with a token of image data: what
// a decoder that trusted the header would try to allocate for.
std::string DeclaredPng(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
         Chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) + Chunk("IEND", "");
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(PictureConvert, APngLogoBecomesAPcxThatReadsBackDotForDot) {
  const TBitmap logo = Logo(37, 21);  // odd sizes: padding bits and bytes
  const TGreyPicture picture = DecodePngPicture(EncodePng(logo), "logo.png");
  ASSERT_EQ(picture.Width, 37);
  ASSERT_EQ(picture.Height, 21);
  const TBitmap dots = ToTwoColour(picture, {});
  EXPECT_EQ(Rows(dots), Rows(logo));

  const std::string pcx = EncodeTwoColourPcx(dots);
  testing::TScratchDir scratch;
  const std::unique_ptr<TBitmap> back = LoadPCXBitmap(scratch.Write("LOGO.PCX", pcx));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Rows(*back), Rows(logo));
  // One plane of one bit, even bytes per line, black as index 0: what the printer takes.
  EXPECT_EQ(pcx[3], 1);
  EXPECT_EQ(pcx[65], 1);
  EXPECT_EQ(static_cast<uint8_t>(pcx[66]), 6);
  EXPECT_EQ(pcx.substr(16, 6), std::string("\0\0\0\xFF\xFF\xFF", 6));
}

TEST(PictureConvert, ScalingKeepsTheAspectAndTheShapes) {
  const TGreyPicture picture = DecodePngPicture(EncodePng(Logo(200, 100)), "logo.png");
  const TBitmap half = ToTwoColour(picture, {100, false, 128});
  EXPECT_EQ(half.Width(), 100);
  EXPECT_EQ(half.Height(), 50);
  EXPECT_TRUE(half.IsBlack(0, 0));     // the frame
  EXPECT_TRUE(half.IsBlack(25, 12));   // the square
  EXPECT_FALSE(half.IsBlack(75, 37));  // the paper
  const TBitmap larger = ToTwoColour(picture, {400, false, 128});
  EXPECT_EQ(larger.Height(), 200);
  EXPECT_TRUE(larger.IsBlack(3, 100));
  EXPECT_FALSE(larger.IsBlack(4, 100));
}

TEST(PictureConvert, ThresholdOrDitheringForGreys) {
  struct Case {
    uint8_t level;
    bool dither;
    int low, high;  // percent of black dots
  } cases[] = {{100, false, 100, 100}, {200, false, 0, 0}, {128, true, 45, 55},
               {64, true, 70, 80},     {255, true, 0, 0},  {0, true, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.dither ? " dithered" : ""));
    const int share = BlackShare(ToTwoColour(Flat(64, 64, c.level), {0, c.dither, 128}));
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
  }
}

TEST(PictureConvert, TransparentPartsArePaper) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 1;
  image.format = PNG_FORMAT_GA;
  const png_byte pixels[] = {0, 255, 0, 0, 0, 128, 255, 255};  // black, clear, half, white
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
  std::string bytes(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr));
  const TGreyPicture picture = DecodePngPicture(bytes, "clear.png");
  EXPECT_EQ(picture.Levels, (std::vector<uint8_t>{0, 255, 127, 255}));
}

TEST(PictureConvert, BadPicturesAreRefusedWithWhatToDo) {
  const std::string good = EncodePng(Logo(40, 40));
  struct Case {
    std::string bytes;
    std::string says;
  } cases[] = {
      {good.substr(0, good.size() / 2), "logo.png is damaged"},
      {std::string("\x89PNG\r\n\x1a\n", 8) + "garbage garbage garbage", "not a readable PNG"},
      {"", "not a readable PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      DecodePngPicture(c.bytes, "logo.png");
      ADD_FAILURE() << "accepted";
    } catch (const ETessera& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("save it as PNG again"), std::string::npos);
    }
  }
  EXPECT_THROW(ToTwoColour(Flat(10, 10, 0), {kLogoMaxWidth + 1, false, 128}), ETessera);
  EXPECT_THROW(ToTwoColour(Flat(1, 1000, 0), {1000, false, 128}), ETessera);  // too long
}

TEST(PictureConvert, AHugePictureIsRefusedFromItsHeaderWithoutDecoding) {
  const long before = PeakKilobytes();
  try {
    DecodePngPicture(DeclaredPng(20000, 20000), "huge.png");
    ADD_FAILURE() << "accepted";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("huge.png is 20000 x 20000 pixels, too large"),
              std::string::npos)
        << e.what();
  }
  // Decoding would have needed 800 MB.
  EXPECT_LT(PeakKilobytes() - before, 32 * 1024);
  // Just inside the limits the header passes, and the token data is then found short.
  EXPECT_THROW(DecodePngPicture(DeclaredPng(16, 16), "small.png"), ETessera);
}

TEST(PictureConvert, PictureFilesToThePrintersPcx) {
  testing::TScratchDir scratch;
  // A two-colour PCX needing no change is kept byte for byte.
  std::vector<std::vector<bool>> rows(10, std::vector<bool>(16, true));
  rows[3][5] = false;
  const std::string pcx = testing::OneBitPcx(rows);
  EXPECT_EQ(PictureFileToPcx(scratch.Write("A.PCX", pcx), {}), pcx);
  const std::string scaled = PictureFileToPcx(scratch.Write("A.PCX", pcx), {32, false, 128});
  EXPECT_EQ(static_cast<uint8_t>(scaled[8]) + 1, 32);
  // A PNG is converted.
  const std::string from_png =
      PictureFileToPcx(scratch.Write("logo.png", EncodePng(Logo(37, 21))), {});
  EXPECT_EQ(from_png, EncodeTwoColourPcx(Logo(37, 21)));
  // Anything else says what to do.
  try {
    PictureFileToPcx(scratch.Write("notes.txt", "hello"), {});
    ADD_FAILURE() << "accepted";
  } catch (const ETessera& e) {
    EXPECT_NE(std::string(e.what()).find("notes.txt is neither a PNG nor a PCX picture"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tessera
