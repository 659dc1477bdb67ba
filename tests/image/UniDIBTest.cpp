/*
 * Tests TUniDIB, a bitmap held as a header, a colour table and a flat byte buffer. The constructor
 * rounds the requested depth up to 1, 4, 8, 16, 24 or 32 bits, pads each row to four bytes, widens
 * degenerate sizes to one dot and throws ETessera past its bounds. Pixels are reached either at
 * random through SetPixel and GetPixel, or in order through SetCursor followed by WriteNext and
 * ReadNext; writes outside the buffer are dropped and reads there give 0. SetPalette fills the
 * colour table of paletted depths, and Draw renders into a TBitmap, bottom-up when the height is
 * positive.
 */
#include "image/UniDIB.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"

namespace tessera {
namespace {

// A request between two formats takes the next one up: 3 becomes 4 bits with 16 colours, 9 becomes
// 16 bits with no colour table, and 255 stops at 32.
TEST(UniDIB, RoundsRequestedDepthUpToAFormat) {
  struct Case {
    int requested, bits, colors, palettized;
  };
  const Case cases[] = {{1, 1, 2, 1},   {2, 4, 16, 1},  {3, 4, 16, 1},  {4, 4, 16, 1},
                        {5, 8, 256, 1}, {7, 8, 256, 1}, {8, 8, 256, 1}, {9, 16, 0, 0},
                        {15, 16, 0, 0}, {17, 24, 0, 0}, {24, 24, 0, 0}, {25, 32, 0, 0},
                        {32, 32, 0, 0}, {255, 32, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    TUniDIB dib(3, 2, static_cast<uint8_t>(c.requested));
    EXPECT_EQ(dib.Header.BitCount, c.bits);
    EXPECT_EQ(dib.Colors, c.colors);
    EXPECT_EQ(dib.Palettized, c.palettized);
    EXPECT_EQ(dib.Header.Size, 40u);
    EXPECT_EQ(dib.Header.Planes, 1);
  }
}

// Stride is the row's bits rounded up to a multiple of 32, in bytes: 33 dots at 1 bit are 33 bits,
// which round to 64 bits, so 8 bytes; 5 dots at 24 bits are 120 bits, which round to 128 bits, so
// 16 bytes.
TEST(UniDIB, RowsArePaddedToFourBytes) {
  struct Case {
    int width, bits, stride;
  };
  const Case cases[] = {{8, 1, 4}, {32, 1, 4}, {33, 1, 8},  {100, 1, 16}, {9, 4, 8},
                        {5, 8, 8}, {3, 16, 8}, {5, 24, 16}, {3, 32, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.bits);
    // A negative height still gives three rows of memory, so ImageSize uses the absolute height.
    TUniDIB dib(c.width, -3, static_cast<uint8_t>(c.bits));
    EXPECT_EQ(dib.Stride, c.stride);
    EXPECT_EQ(dib.ImageSize, 3 * c.stride);
    EXPECT_EQ(dib.Bits.size(), static_cast<size_t>(3 * c.stride));
  }
}

TEST(UniDIB, DegenerateSizesBecomeOneDot) {
  for (auto [w, h] : {std::pair{0, 5}, {-7, 5}, {5, 0}}) {
    TUniDIB dib(w, h, 1);
    EXPECT_GE(dib.Header.Width, 1);
    EXPECT_NE(dib.Header.Height, 0);
    // Buffer size must still agree with the header after the sizes are corrected.
    EXPECT_EQ(int64_t{dib.AbsHeight()} * dib.Stride, dib.ImageSize);
    dib.SetPixel(0, 0, 1);  // the one dot there is must be writable
    EXPECT_EQ(dib.GetPixel(0, 0), 1u);
  }
}

// Height is bounded with either sign. At 16 bits only variants 0 to 3 are accepted.
TEST(UniDIB, RefusesPicturesBeyondTheBounds) {
  EXPECT_THROW(TUniDIB(TUniDIB::kMaxSide + 1, 1, 1), ETessera);
  EXPECT_THROW(TUniDIB(1, -(TUniDIB::kMaxSide + 1), 1), ETessera);
  EXPECT_THROW(TUniDIB(8192, 8192, 1), ETessera);
  EXPECT_NO_THROW(TUniDIB(TUniDIB::kMaxSide, 1, 32));
  EXPECT_THROW(TUniDIB(2, 2, 16, 4), ETessera);
  EXPECT_NO_THROW(TUniDIB(2, 2, 8, 9));  // the variant only matters at 16 bits
}

// The leftmost dot is bit 7 of the first byte: x = 0 sets 0x80, x = 7 sets 0x01.
TEST(UniDIB, OneBitPixelsRunFromTheMostSignificantBit) {
  TUniDIB dib(8, 2, 1);
  dib.SetPixel(0, 1, 1);
  EXPECT_EQ(dib.Row(1)[0], 0x80);
  dib.SetPixel(7, 1, 5);  // any non-zero value sets
  EXPECT_EQ(dib.Row(1)[0], 0x81);
  dib.SetPixel(0, 1, 0);
  EXPECT_EQ(dib.Row(1)[0], 0x01);
  EXPECT_EQ(dib.GetPixel(7, 1), 1u);
  EXPECT_EQ(dib.GetPixel(6, 1), 0u);
  EXPECT_EQ(dib.Row(0)[0], 0x00);
}

// Even x is the high nibble and odd x the low one: 0xC3 with dot 1 set to A becomes 0xCA.
TEST(UniDIB, FourBitSetKeepsTheOtherNibble) {
  TUniDIB dib(4, 1, 4);
  dib.Row(0)[0] = 0xC3;
  dib.SetPixel(1, 0, 0xA);
  EXPECT_EQ(dib.Row(0)[0], 0xCA);
  dib.SetPixel(0, 0, 0x5);
  EXPECT_EQ(dib.Row(0)[0], 0x5A);
  EXPECT_EQ(dib.GetPixel(0, 0), 0x5u);
  EXPECT_EQ(dib.GetPixel(1, 0), 0xAu);
}

// Value is read as 0xRRGGBB. Variant 0 keeps the low 5 bits of each component, so 0xE0E0E0 packs
// to 0. Variants 1, 2 and 3 give red, green or blue a sixth, low bit in bit 15: with variant 1,
// red 0x3E packs as 0x7C00 and red 0x01 as 0x8000.
TEST(UniDIB, SixteenBitVariantsPackTheirComponents) {
  struct Case {
    int variant;
    uint32_t value;
    uint16_t word;
  };
  const Case cases[] = {
      {0, 0x1F0000, 0x7C00}, {0, 0x001F00, 0x03E0}, {0, 0x00001F, 0x001F}, {0, 0xE0E0E0, 0x0000},
      {1, 0x3E0000, 0x7C00}, {1, 0x010000, 0x8000}, {1, 0x001F00, 0x03E0}, {1, 0x00001F, 0x001F},
      {2, 0x1F0000, 0x7C00}, {2, 0x003E00, 0x03E0}, {2, 0x000100, 0x8000}, {2, 0x00001F, 0x001F},
      {3, 0x1F0000, 0x7C00}, {3, 0x001F00, 0x03E0}, {3, 0x00003E, 0x001F}, {3, 0x000001, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "variant " << c.variant << " value " << c.value);
    TUniDIB dib(2, 1, 16, static_cast<uint8_t>(c.variant));
    dib.SetPixel(1, 0, c.value);
    // Dot 1 starts at byte 2, and the word is stored low byte first.
    const uint8_t* p = dib.Row(0) + 2;
    EXPECT_EQ(static_cast<uint16_t>(p[0] | p[1] << 8), c.word);
    EXPECT_EQ(dib.Row(0)[0], 0);
    EXPECT_EQ(dib.Row(0)[1], 0);
    // Reading back gives the value, less the bits the word has no room for.
    EXPECT_EQ(dib.GetPixel(1, 0), c.word != 0 ? c.value : 0u);
  }
}

// 0x112233 at x = 1 lands as bytes 3 to 5 = 33 22 11. At 32 bits the top byte is kept as well, at
// offset 7.
TEST(UniDIB, TrueColourBytesAreLowFirst) {
  TUniDIB d24(2, 1, 24);
  d24.SetPixel(1, 0, 0x112233);
  EXPECT_EQ(d24.Row(0)[3], 0x33);
  EXPECT_EQ(d24.Row(0)[4], 0x22);
  EXPECT_EQ(d24.Row(0)[5], 0x11);
  EXPECT_EQ(d24.GetPixel(1, 0), 0x112233u);
  TUniDIB d32(2, 1, 32);
  d32.SetPixel(1, 0, 0x44112233);
  EXPECT_EQ(d32.Row(0)[4], 0x33);
  EXPECT_EQ(d32.Row(0)[7], 0x44);
  EXPECT_EQ(d32.GetPixel(1, 0), 0x44112233u);
}

// Four one-bit dots written from x = 6: dots 6 and 7 are the two low bits of byte 0 (0x03), and
// dot 9 is bit 6 of byte 1 (0x40).
TEST(UniDIB, SequentialOperationsFollowTheCursor) {
  TUniDIB d1(16, 2, 1);
  d1.SetCursor(6, 1);
  for (uint32_t v : {1u, 1u, 0u, 1u}) d1.WriteNext(v);
  EXPECT_EQ(d1.Row(1)[0], 0x03);
  EXPECT_EQ(d1.Row(1)[1], 0x40);
  d1.SetCursor(6, 1);
  EXPECT_EQ(d1.ReadNext(), 1u);
  EXPECT_EQ(d1.ReadNext(), 1u);
  EXPECT_EQ(d1.ReadNext(), 0u);
  EXPECT_EQ(d1.ReadNext(), 1u);

  TUniDIB d4(4, 1, 4);
  // x = 1 is the low nibble of byte 0, and the next write moves on to the high nibble of byte 1.
  d4.SetCursor(1, 0);
  d4.WriteNext(0x7);
  d4.WriteNext(0x9);
  EXPECT_EQ(d4.Row(0)[0], 0x07);
  EXPECT_EQ(d4.Row(0)[1], 0x90);

  TUniDIB d24(3, 2, 24);
  d24.SetCursor(2, 0);
  d24.WriteNext(0xABCDEF);
  EXPECT_EQ(d24.GetPixel(2, 0), 0xABCDEFu);
  d24.SetCursor(2, 0);
  EXPECT_EQ(d24.ReadNext(), 0xABCDEFu);
}

// Every depth must ignore negative, one-past-the-end and far-off coordinates alike.
TEST(UniDIB, AccessOutsideThePictureTouchesNothing) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TUniDIB dib(3, 2, static_cast<uint8_t>(bits));
    const auto before = dib.Bits;
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {100000, 100000}}) {
      dib.SetPixel(x, y, 0xFFFFFFFF);
      EXPECT_EQ(dib.GetPixel(x, y), 0u);
    }
    // Row 2 of a two-row image begins at the end of Bits, so a cursor there must neither write nor
    // read.
    dib.SetCursor(0, 2);  // just past the memory
    dib.WriteNext(0xFFFFFFFF);
    EXPECT_EQ(dib.ReadNext(), 0u);
    EXPECT_EQ(dib.Bits, before);
  }
}

// Only entries below Colors (2 at 1 bit) are copied, Reserved byte included. Palette gets version
// 0x300 and Count = Colors.
TEST(UniDIB, SetPaletteFillsTheColourTableOfPalettedImagesOnly) {
  TLogPalette palette{};
  palette.Entries[0] = {1, 2, 3, 4};
  palette.Entries[1] = {5, 6, 7, 0};
  palette.Entries[2] = {9, 9, 9, 0};
  TUniDIB mono(2, 2, 1);
  mono.SetPalette(palette);
  EXPECT_EQ(mono.ColorTable[0].Red, 1);
  EXPECT_EQ(mono.ColorTable[0].Green, 2);
  EXPECT_EQ(mono.ColorTable[0].Blue, 3);
  EXPECT_EQ(mono.ColorTable[0].Reserved, 4);
  EXPECT_EQ(mono.ColorTable[1].Blue, 7);
  EXPECT_EQ(mono.ColorTable[2].Red, 0);  // beyond Colors
  ASSERT_TRUE(mono.Palette.has_value());
  EXPECT_EQ(mono.Palette->Version, 0x300);
  EXPECT_EQ(mono.Palette->Count, 2);

  // At 24 bits SetPalette changes neither the table nor Palette.
  TUniDIB rgb(2, 2, 24);
  rgb.SetPalette(palette);
  EXPECT_EQ(rgb.ColorTable[0].Red, 0);
  EXPECT_FALSE(rgb.Palette.has_value());
}

// With height 3 (bottom-up), memory row 0 is drawn at picture row 2; with height -3 (top-down) it
// is drawn at row 0. Entry 0 is left zero, so it draws black.
TEST(UniDIB, DrawPutsTheFirstMemoryRowAtTheBottomOfABottomUpImage) {
  TLogPalette palette{};
  palette.Entries[1] = {255, 255, 255, 0};
  for (int height : {3, -3}) {
    SCOPED_TRACE(height);
    TUniDIB dib(2, height, 1);
    dib.SetPalette(palette);
    dib.SetPixel(0, 0, 1);  // memory row 0, left dot white
    TBitmap target(4, 4, clRed);
    dib.Draw(target);
    const int32_t picture_row = height > 0 ? 2 : 0;
    EXPECT_EQ(target.Pixel(0, picture_row), clWhite);
    EXPECT_EQ(target.Pixel(1, picture_row), clBlack);
    for (int y = 0; y < 3; ++y) {
      if (y != picture_row) {
        EXPECT_EQ(target.Pixel(0, y), clBlack);
      }
    }
    EXPECT_EQ(target.Pixel(2, 0), clRed);  // outside the picture: untouched
    EXPECT_EQ(target.Pixel(0, 3), clRed);
  }
}

// The 3-dot-wide image is clipped to the 1 x 1 target. In TColor, red is the low byte, so the
// 24-bit dot 0x102030 (red 0x10, blue 0x30) becomes 0x302010.
TEST(UniDIB, DrawConvertsEveryDepthAndClipsToTheTarget) {
  TUniDIB d24(3, -1, 24);
  d24.SetPixel(0, 0, 0x102030);  // blue 0x30, green 0x20, red 0x10 in memory order
  TUniDIB d16(1, -1, 16);
  d16.SetPixel(0, 0, 0x1F0000);  // full red
  TUniDIB d8(1, -1, 8);
  TLogPalette palette{};
  palette.Entries[200] = {0x12, 0x34, 0x56, 0};
  d8.SetPalette(palette);
  d8.SetPixel(0, 0, 200);
  TBitmap small(1, 1);
  d24.Draw(small);
  EXPECT_EQ(small.Pixel(0, 0), TColor{0x302010} /* 0x00BBGGRR */);
  d16.Draw(small);
  EXPECT_EQ(small.Pixel(0, 0), clRed);
  d8.Draw(small);
  EXPECT_EQ(small.Pixel(0, 0), TColor{0x563412});
}

}  // namespace
}  // namespace tessera
