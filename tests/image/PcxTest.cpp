/*
 * Checks the PCX decoder through two entry points on hand-built files: LoadPCX, which returns a
 * result code and fills a TUniDIB of whatever depth the header gives, and LoadPCXBitmap, which
 * accepts only two-colour pictures, throws ETessera for others and reports its code through an
 * optional pointer. The cases cover run-length codes, runs crossing row ends, bottom-up row
 * storage, short and long lines, plane merging, palette choice by version, the trailing 256-colour
 * palette, and header and data failures. Row and GetPixel indexes are memory rows, so row 0 is the
 * picture's bottom row.
 */
#include "image/Pcx.h"

#include <gtest/gtest.h>

#include "image/PcxFixture.h"
#include "platform/Errors.h"

namespace tessera {
namespace {

using testing::Bytes;
using testing::OneBitPcx;
using testing::PcxHeader;
using testing::PcxLayout;
using testing::RleEncode;
using testing::TPcxLayout;
using testing::TScratchDir;

// mem_row counts in memory order, where the last row holds the picture's top row.
std::vector<uint8_t> RowBytes(const TUniDIB& dib, int32_t mem_row, int count) {
  const uint8_t* p = dib.Row(mem_row);
  return std::vector<uint8_t>(p, p + count);
}

// Loads bytes written to a scratch file; the image is null unless the code is 0.
struct TLoaded {
  int code = -1;
  std::unique_ptr<TUniDIB> image;
};
TLoaded Load(const TScratchDir& dir, const std::string& bytes) {
  TLoaded r;
  // Every load reuses the name pic.pcx, which some tests reopen afterwards with LoadPCXBitmap.
  r.code = LoadPCX(dir.Write("pic.pcx", bytes), r.image);
  return r;
}

TEST(Pcx, RunLengthCodes) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<uint8_t> row;
  };
  // A 64-dot row is eight bytes, so every case must produce exactly eight. A code byte of 0xC0 or
  // more repeats the next byte by its low six bits: 0xC5 gives five copies, 0xC0 gives none but
  // still swallows 0x77, and 0xFF gives 63, more than the row holds.
  const Case cases[] = {
      {"run of five", Bytes({0xC5, 0xFF, 1, 2, 3}), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
      {"empty run consumes its value",
       Bytes({0xC0, 0x77, 1, 2, 3, 4, 5, 6, 7, 8}),
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"0x3F is a literal", Bytes({0x3F, 0xC7, 0}), {0x3F, 0, 0, 0, 0, 0, 0, 0}},
      {"run of one escapes a high byte",
       Bytes({0xC1, 0xC8, 0xC7, 0x01}),
       {0xC8, 1, 1, 1, 1, 1, 1, 1}},
      {"longest run", Bytes({0xFF, 0xAB}), {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    const TLoaded r = Load(dir, PcxHeader(PcxLayout(64, 1)) + c.data);
    ASSERT_EQ(r.code, pcxOk);
    EXPECT_EQ(RowBytes(*r.image, 0, 8), c.row);
  }
}

TEST(Pcx, RunsCarryAcrossRows) {
  TScratchDir dir;
  // 16 dots: two bytes a row, three rows. The first run covers a row and a half.
  const TLoaded r = Load(dir, PcxHeader(PcxLayout(16, 3)) + Bytes({0xC3, 0xAA, 0x55, 0xC2, 0x11}));
  ASSERT_EQ(r.code, pcxOk);
  // The top picture row is the last row in memory.
  EXPECT_EQ(RowBytes(*r.image, 2, 2), (std::vector<uint8_t>{0xAA, 0xAA}));
  // 0xC3 0xAA fills the top row and the first byte of the middle row, 0x55 ends the middle row,
  // and 0xC2 0x11 fills the bottom row.
  EXPECT_EQ(RowBytes(*r.image, 1, 2), (std::vector<uint8_t>{0xAA, 0x55}));
  EXPECT_EQ(RowBytes(*r.image, 0, 2), (std::vector<uint8_t>{0x11, 0x11}));
}

TEST(Pcx, FirstRowIsDrawnOnTopWithTheLeftDotInTheHighBit) {
  TScratchDir dir;
  // PcxLayout(8, 2) pads each line to two bytes, so the top row is 0x81 plus a padding 0, and the
  // second row is a run of one 0xF0 plus 0.
  const std::string path =
      dir.Write("pic.pcx", PcxHeader(PcxLayout(8, 2)) + Bytes({0x81, 0, 0xC1, 0xF0, 0}));
  const auto bitmap = LoadPCXBitmap(path);
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->Width(), 8);
  ASSERT_EQ(bitmap->Height(), 2);
  const char* expected[] = {"W......W", "WWWW...."};  // W: set bit, white
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(bitmap->Pixel(x, y), expected[y][x] == 'W' ? clWhite : clBlack) << x << "," << y;
    }
  }
}

TEST(Pcx, HundredDotsWithFourteenBytesPerLineLeaveTheRowPadding) {
  TScratchDir dir;
  TPcxLayout layout = PcxLayout(100, 3);
  // Fourteen matches what PcxLayout computes for 100 dots (13 rounded up to even); the stored row
  // is rounded up to 16 bytes, and its last two must stay zero.
  layout.bytes_per_line = 14;
  const TLoaded r = Load(dir, PcxHeader(layout) + RleEncode(std::vector<uint8_t>(42, 0x5A)));
  ASSERT_EQ(r.code, pcxOk);
  ASSERT_EQ(r.image->Stride, 16);
  for (int row = 0; row < 3; ++row) {
    std::vector<uint8_t> expected(14, 0x5A);
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(RowBytes(*r.image, row, 16), expected) << "row " << row;
  }
}

TEST(Pcx, LinesLongerThanTheRowStayInsideIt) {
  TScratchDir dir;
  // 8 dots need one byte; the row holds four; each line brings 40.
  TPcxLayout layout = PcxLayout(8, 2);
  // Only the first four bytes of each line land in the four-byte stored row; the rest are read and
  // dropped, so the second line still starts at 100.
  layout.bytes_per_line = 1 + kPcxMaxLineSlack;
  std::vector<uint8_t> raw;
  for (int row = 0; row < 2; ++row) {
    for (int j = 0; j < layout.bytes_per_line; ++j)
      raw.push_back(static_cast<uint8_t>(row * 100 + j));
  }
  const TLoaded r = Load(dir, PcxHeader(layout) + RleEncode(raw));
  ASSERT_EQ(r.code, pcxOk);
  ASSERT_EQ(r.image->ImageSize, 8);
  EXPECT_EQ(RowBytes(*r.image, 1, 4), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(RowBytes(*r.image, 0, 4), (std::vector<uint8_t>{100, 101, 102, 103}));
}

TEST(Pcx, PicturesOfOtherThanTwoColoursDecodeButAreRefusedAsBitmaps) {
  struct Case {
    int bits_per_plane, planes, bit_count;
  };
  // Each case pairs a plane layout with the TUniDIB depth it should decode to; two-bit pixels
  // widen to a 4-bit image.
  for (const Case c :
       {Case{1, 4, 4}, Case{4, 1, 4}, Case{2, 1, 4}, Case{8, 1, 8}, Case{8, 3, 24}}) {
    SCOPED_TRACE(::testing::Message() << c.planes << " planes of " << c.bits_per_plane);
    TScratchDir dir;
    const TPcxLayout layout = PcxLayout(10, 4, c.bits_per_plane, c.planes);
    // Four rows of planes x bytes_per_line bytes each, all set to 7.
    const std::string bytes = PcxHeader(layout) + RleEncode(std::vector<uint8_t>(
                                                      4 * c.planes * layout.bytes_per_line, 7));
    const TLoaded r = Load(dir, bytes);
    ASSERT_EQ(r.code, pcxOk);
    EXPECT_EQ(r.image->BitCount(), c.bit_count);
    try {
      LoadPCXBitmap(dir.Path("pic.pcx"));
      ADD_FAILURE() << "no error";
    } catch (const ETessera& e) {
      EXPECT_STREQ(e.what(), "Invalid PCX file. Must be 2 color !");
    }
  }
}

TEST(Pcx, IndexZeroIsBlackWhateverThePaletteSays) {
  TScratchDir dir;
  TPcxLayout layout = PcxLayout(8, 1);
  layout.palette = {};
  for (int i = 0; i < 3; ++i) layout.palette[i] = 0xFF;  // entry 0 white, entry 1 black
  // 0x0F gives dots 4 to 7 index 1 and dots 0 to 3 index 0; the second byte is line padding.
  const std::string path = dir.Write("pic.pcx", PcxHeader(layout) + Bytes({0x0F, 0}));
  std::unique_ptr<TUniDIB> image;
  ASSERT_EQ(LoadPCX(path, image), pcxOk);
  EXPECT_EQ(image->ColorTable[0].Red, 0xFF);  // the file's palette was read
  // LoadPCXBitmap ignores that palette: index 0 still draws black and index 1 white.
  const auto bitmap = LoadPCXBitmap(path);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Pixel(0, 0), clBlack);
  EXPECT_EQ(bitmap->Pixel(7, 0), clWhite);
}

TEST(Pcx, ColoursComeFromTheVersion) {
  struct Case {
    int version, bits_per_plane, index;
    uint8_t red, green, blue;
  };
  // Every case writes 0x12 0x34 0x56 into the header palette at the tested index, so any other
  // result shows the loader took a built-in table. The version 0 one-bit case overwrites the white
  // that PcxLayout put in entry 1, yet still expects white.
  const Case cases[] = {
      {5, 4, 3, 0x12, 0x34, 0x56},                       // header palette
      {2, 1, 1, 0x12, 0x34, 0x56},                       // header palette
      {0, 1, 1, 0xFF, 0xFF, 0xFF},                       // default white
      {3, 4, 6, 0xAA, 0x55, 0x00},                       // default 16 colours
      {0, 8, 15, 0xFF, 0xFF, 0xFF}, {1, 4, 3, 0, 0, 0},  // no colours at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << ", " << c.bits_per_plane);
    TScratchDir dir;
    TPcxLayout layout = PcxLayout(4, 1, c.bits_per_plane);
    layout.version = static_cast<uint8_t>(c.version);
    layout.palette[3 * c.index] = 0x12;
    layout.palette[3 * c.index + 1] = 0x34;
    layout.palette[3 * c.index + 2] = 0x56;
    const TLoaded r = Load(dir, PcxHeader(layout) + RleEncode(std::vector<uint8_t>(4, 0)));
    ASSERT_EQ(r.code, pcxOk);
    const TRgbQuad& q = r.image->ColorTable[c.index];
    EXPECT_EQ(q.Red, c.red);
    EXPECT_EQ(q.Green, c.green);
    EXPECT_EQ(q.Blue, c.blue);
  }
}

// An 8-bit version-5 picture followed by `tail`.
std::string EightBitPicture(int width, int height, const std::string& tail) {
  const TPcxLayout layout = PcxLayout(width, height, 8);
  std::vector<uint8_t> raw;
  for (int i = 0; i < height * layout.bytes_per_line; ++i)
    raw.push_back(static_cast<uint8_t>(i % 0xBF));
  return PcxHeader(layout) + RleEncode(raw) + tail;
}

std::string TrailingPalette() {
  std::string p(1, '\x0C');
  // Entry i is (i, 255 - i, i / 2), so entry 200 reads 200, 55, 100; with the 0x0C marker in front
  // the tail is 769 bytes.
  for (int i = 0; i < 256; ++i) p += Bytes({i, 255 - i, i / 2});
  return p;
}

TEST(Pcx, TrailingPaletteOfEightBitPictures) {
  struct Case {
    const char* name;
    int width, height;
    std::string tail;
    bool read;
  };
  // The no-marker tail is as long as a real one, and dropping the marker leaves 768 bytes; in
  // both, entry 200 stays zero.
  const Case cases[] = {
      {"small file", 10, 10, TrailingPalette(), true},
      {"palette beyond the first buffer", 400, 400, TrailingPalette(), true},
      {"no marker", 10, 10, std::string(769, '\x0D'), false},
      {"one byte too short", 10, 10, TrailingPalette().substr(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    const TLoaded r = Load(dir, EightBitPicture(c.width, c.height, c.tail));
    ASSERT_EQ(r.code, pcxOk);
    const TRgbQuad& q = r.image->ColorTable[200];
    EXPECT_EQ(q.Red, c.read ? 200 : 0);
    EXPECT_EQ(q.Green, c.read ? 55 : 0);
    EXPECT_EQ(q.Blue, c.read ? 100 : 0);
    // The pixels are the same either way.
    EXPECT_EQ(r.image->GetPixel(1, c.height - 1), 1u);
  }
}

TEST(Pcx, ThreeColourPlanesInterleaveIntoBlueGreenRed) {
  TScratchDir dir;
  const TPcxLayout layout = PcxLayout(2, 1, 8, 3);  // two bytes a plane
  // With width 2 each 8-bit plane line is two bytes: red 0x10 0x20, green 0x30 0x40, blue 0x50
  // 0x60, stored per dot as blue, green, red.
  const TLoaded r = Load(dir, PcxHeader(layout) + Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
  ASSERT_EQ(r.code, pcxOk);
  EXPECT_EQ(RowBytes(*r.image, 0, 6), (std::vector<uint8_t>{0x50, 0x30, 0x10, 0x60, 0x40, 0x20}));
  TBitmap bitmap(2, 1);
  r.image->Draw(bitmap);
  EXPECT_EQ(bitmap.Pixel(0, 0), TColor{0x503010});  // red 0x10, green 0x30, blue 0x50
}

TEST(Pcx, BitPlanesMergeIntoColourIndexes) {
  TScratchDir dir;
  const TPcxLayout layout = PcxLayout(8, 1, 1, 4);
  // Each plane line is two bytes, the second being padding: plane 0 is 0xFF, plane 1 0x0F, plane 2
  // 0 and plane 3 0x80. Plane p adds 2 to the power p to a dot's index, so dot 0 gets 1 + 8 = 9
  // and dot 4 gets 1 + 2 = 3.
  const TLoaded r = Load(dir, PcxHeader(layout) + Bytes({0xC1, 0xFF, 0, 0x0F, 0, 0, 0, 0x80, 0}));
  ASSERT_EQ(r.code, pcxOk);
  EXPECT_EQ(r.image->GetPixel(0, 0), 9u);  // planes 0 and 3
  EXPECT_EQ(r.image->GetPixel(4, 0), 3u);  // planes 0 and 1
  EXPECT_EQ(r.image->GetPixel(7, 0), 3u);
  EXPECT_EQ(r.image->GetPixel(1, 0), 1u);
}

TEST(Pcx, ResultCodesOfFilesThatCannotBeRead) {
  TScratchDir dir;
  const std::string header = PcxHeader(PcxLayout(16, 4));
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  std::string not_pcx = header;
  not_pcx[0] = 5;
  // The 16 x 4 picture needs eight data bytes: 0xC6 0 1 supplies seven, 0xC7 0 leaves one to fill
  // with a run code whose value is missing, and 0xC8 0 supplies exactly eight. A file shorter than
  // the 128-byte header, or with the wrong first byte, is not taken as PCX at all.
  const Case cases[] = {
      {"empty file", "", pcxNotPcx},
      {"first byte 5", not_pcx, pcxNotPcx},
      {"short header", header.substr(0, 127), pcxNotPcx},
      {"no picture data", header, pcxReadError},
      {"data ends early", header + Bytes({0xC6, 0, 1}), pcxReadError},
      {"run code without its value", header + Bytes({0xC7, 0, 0xC1}), pcxReadError},
      {"just enough data", header + Bytes({0xC8, 0}), pcxOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The image starts non-null, so the check below proves LoadPCX resets it to null on failure.
    std::unique_ptr<TUniDIB> image = std::make_unique<TUniDIB>(1, 1, 1);
    EXPECT_EQ(LoadPCX(dir.Write("f.pcx", c.bytes), image), c.code);
    EXPECT_EQ(image != nullptr, c.code == pcxOk);
    int code = -1;
    const auto bitmap = LoadPCXBitmap(dir.Path("f.pcx"), &code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(bitmap != nullptr, c.code == pcxOk);
  }
  std::unique_ptr<TUniDIB> image = std::make_unique<TUniDIB>(1, 1, 1);
  EXPECT_EQ(LoadPCX(dir.Path("missing.pcx"), image), pcxCannotOpen);
  EXPECT_EQ(image, nullptr);
  // A directory cannot be opened as a picture either, and LoadPCXBitmap without a code pointer
  // returns null for a missing file instead of throwing.
  EXPECT_EQ(LoadPCX(dir.Dir(), image), pcxCannotOpen);
  EXPECT_EQ(LoadPCXBitmap(dir.Path("missing.pcx")), nullptr);
}

TEST(Pcx, DamagedHeadersAreRefusedBeforeAnythingIsAllocated) {
  auto with = [](auto change) {
    TPcxLayout s = PcxLayout(16, 4);
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    TPcxLayout layout;
    int code;
  };
  // Every case starts from a sound 16 x 4 layout and breaks one field; the widest header gives a
  // width of 65536. The last two are acceptable headers whose two data bytes run out, so
  // pcxReadError shows the header checks let them through.
  const Case cases[] = {
      {"Xmax below Xmin", with([](TPcxLayout& s) { s.xmin = 20, s.xmax = 19; }), pcxError},
      {"Ymax below Ymin", with([](TPcxLayout& s) { s.ymin = 5, s.ymax = 0; }), pcxError},
      {"too wide", with([](TPcxLayout& s) { s.xmax = kPcxMaxSide, s.bytes_per_line = 2049; }),
       pcxError},
      {"too high", with([](TPcxLayout& s) { s.ymax = kPcxMaxSide; }), pcxError},
      {"too many dots",
       with([](TPcxLayout& s) { s.xmax = s.ymax = 8191, s.bytes_per_line = 1024; }), pcxError},
      {"widest possible header", with([](TPcxLayout& s) { s.xmin = 0, s.xmax = 65535; }), pcxError},
      {"no planes", with([](TPcxLayout& s) { s.planes = 0; }), pcxError},
      {"five planes", with([](TPcxLayout& s) { s.planes = 5; }), pcxError},
      {"255 planes", with([](TPcxLayout& s) { s.planes = 255; }), pcxError},
      {"no bits", with([](TPcxLayout& s) { s.bits_per_plane = 0; }), pcxError},
      {"nine bits", with([](TPcxLayout& s) { s.bits_per_plane = 9; }), pcxError},
      {"no bytes per line", with([](TPcxLayout& s) { s.bytes_per_line = 0; }), pcxError},
      {"far too many bytes per line",
       with([](TPcxLayout& s) { s.bytes_per_line = 2 + kPcxMaxLineSlack + 1; }), pcxError},
      {"most bytes per line allowed",
       with([](TPcxLayout& s) { s.bytes_per_line = 2 + kPcxMaxLineSlack; }), pcxReadError},
      {"largest side allowed",
       with([](TPcxLayout& s) { s.xmax = kPcxMaxSide - 1, s.bytes_per_line = 2048; }),
       pcxReadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    // Enough data for a sound 16 x 4 picture; the damaged ones never get that far.
    const TLoaded r = Load(dir, PcxHeader(c.layout) + Bytes({0xC8, 0}));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.image, nullptr);
  }
}

TEST(Pcx, BoundaryHeadersDecodeWhenTheirDataIsThere) {
  TScratchDir dir;
  TPcxLayout wide = PcxLayout(kPcxMaxSide, 1);
  wide.bytes_per_line = 2048 + kPcxMaxLineSlack;
  // Every byte is 0xFF and the line carries the full slack allowed, so the last dot of the widest
  // row must read as index 1.
  const TLoaded r = Load(dir, PcxHeader(wide) + RleEncode(std::vector<uint8_t>(2080, 0xFF)));
  ASSERT_EQ(r.code, pcxOk);
  EXPECT_EQ(r.image->Width(), kPcxMaxSide);
  EXPECT_EQ(r.image->GetPixel(kPcxMaxSide - 1, 0), 1u);

  TPcxLayout narrow = PcxLayout(16, 2);
  narrow.bytes_per_line = 1;  // less than the width needs: the rest of the row stays clear
  // Each one-byte line fills only the first byte of a two-byte row, so 0xC2 0xFF supplies both
  // lines.
  const TLoaded n = Load(dir, PcxHeader(narrow) + Bytes({0xC2, 0xFF}));
  ASSERT_EQ(n.code, pcxOk);
  EXPECT_EQ(RowBytes(*n.image, 0, 2), (std::vector<uint8_t>{0xFF, 0}));
}

TEST(Pcx, ANonZeroOffsetOriginOnlyChangesTheSize) {
  TScratchDir dir;
  TPcxLayout layout = PcxLayout(16, 1);
  // Width and height come from the differences: 115 - 100 + 1 = 16 and 7 - 7 + 1 = 1.
  layout.xmin = 100, layout.xmax = 115, layout.ymin = 7, layout.ymax = 7;
  const TLoaded r = Load(dir, PcxHeader(layout) + Bytes({0xC2, 0x80}));
  ASSERT_EQ(r.code, pcxOk);
  EXPECT_EQ(r.image->Width(), 16);
  EXPECT_EQ(r.image->AbsHeight(), 1);
}

}  // namespace
}  // namespace tessera
