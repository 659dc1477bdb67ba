/*
 * Tests the 8 × 12 bit font: loading the 2736-byte glyph file, mapping each character code to one
 * of 228 slots with Windows Cyrillic on or off, and checking the glyph file that ships with the
 * program. TextBitmap output is compared with an independent reference, which draws the glyph
 * strip, turns it and stretches it to the cell size. Further tests cover how DrawText paints onto
 * a canvas, how oversized previews are clipped to the font's limits, and how single glyphs draw
 * and clip their dots.
 */
#include "render/BitFont.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/BitmapOps.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

const std::string kGlyphFile = TESSERA_BINARY_DIR "/share/norvik-tessera/08x12.fnt";

// A scratch folder per test, removed afterwards.
class TempDir {
 public:
  // The folder name holds the process id and the test name, so tests running at the same time in
  // several processes get different folders.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("tessera-bitfont-" + std::to_string(::getpid()) + "-" + info->name());
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Reverses the bit order of a byte, so 0x01 becomes 0x80 and 0x30 becomes 0x0C.
uint8_t Mirror(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
  return r;
}

// Renders the way the printer's preview is defined: glyphs drawn into a 1:1 strip, the
// strip turned, then stretched nearest-dot onto the cell size. Independent of TextBitmap.
TBitmap ReferenceRender(const TBitFont& font, const TTextStyle& style, const std::string& text) {
  // Cell sizes for font indexes 0 to 3. kCells is indexed directly, so callers pass only those
  // indexes and non-empty text.
  static const int32_t kCells[4][2] = {{8, 12}, {10, 16}, {12, 20}, {14, 24}};
  const int32_t n = static_cast<int32_t>(text.size());
  // Glyphs are 8 dots wide with a one-dot gap between them, so "AB" gives a strip 8 × 2 + 1 = 17
  // dots wide.
  TBitmap strip(8 * n + (n - 1), 12);
  TCanvas sc(strip);
  for (int32_t i = 0; i < n; ++i) font.CharOf(static_cast<uint8_t>(text[i])).DrawTo(sc, i * 9, 0);
  const TBitmap turned = RotatedCopy(strip, style.Rotation);
  // Only the cell width is multiplied; the gaps stay one dot. Font 0 with XMul 2 and "AB" gives 8
  // × 2 × 2 + 1 = 33.
  const int32_t along = kCells[style.FontIndex][0] * style.XMul * n + (n - 1);
  const int32_t across = kCells[style.FontIndex][1] * style.YMul;
  // Odd rotations swap the length along the text and the height across it.
  const bool upright = style.Rotation % 2 == 0;
  TBitmap out(upright ? along : across, upright ? across : along);
  TCanvas oc(out);
  oc.StretchDraw({0, 0, out.Width(), out.Height()}, turned, true, clWhite);
  return out;
}

int32_t InkCount(const TBitmap& b) {
  int32_t n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) n += b.IsBlack(x, y);
  return n;
}

// ---- loading the glyph file ----

TEST(BitFontLoadTest, MissingFileFailsWithItsFullPath) {
  TempDir dir;
  const std::string path = dir.Path("08x12.fnt");
  try {
    TBitFont font(true, path);
    FAIL() << "no error";
  } catch (const EFontNotFound& e) {
    // The message is the full path followed by " not found !".
    EXPECT_EQ(std::string(e.what()), path + " not found !");
  }
}

TEST(BitFontLoadTest, UnreadableFileCountsAsNotFound) {
  TempDir dir;
  // Path("") is the folder itself. A folder cannot be read as a font, and that must fail in the
  // same way as a missing file.
  const std::string folder = dir.Path("");
  EXPECT_THROW(TBitFont(true, folder), EFontNotFound);
}

// Row bytes are stored with the leftmost dot as the high bit. After loading, bit 0 is the leftmost
// dot, so 0x80 becomes Rows[0] = 0x01 and Dot(0, 0) is true.
TEST(BitFontLoadTest, ReversesTheBitOrderOfEveryRow) {
  TempDir dir;
  std::string bytes(2736, '\0');
  bytes[12 * 1 + 0] = '\x80';    // slot 1, top row, leftmost dot
  bytes[12 * 1 + 11] = '\x01';   // slot 1, bottom row, eighth dot
  bytes[12 * 227 + 5] = '\x30';  // last slot: dots 2 and 3 of row 5
  TBitFont font(false, dir.File("f.fnt", bytes));
  ASSERT_EQ(font.GlyphCount(), 228);
  const TBitChar& g = font.CharOf('!');  // slot 1
  EXPECT_EQ(g.Width, 8);
  EXPECT_EQ(g.Height, 12);
  EXPECT_TRUE(g.Dot(0, 0));
  EXPECT_FALSE(g.Dot(7, 0));
  EXPECT_TRUE(g.Dot(7, 11));
  EXPECT_EQ(g.Rows[0], 0x01);
  EXPECT_EQ(g.Rows[11], 0x80);
}

// A 12-byte file fills only slot 0. The font still has 228 slots, and every code that maps to any
// other slot must draw blank.
TEST(BitFontLoadTest, ShortFileLeavesTheMissingSlotsBlank) {
  TempDir dir;
  TBitFont font(true, dir.File("f.fnt", std::string(12, '\xFF')));
  ASSERT_EQ(font.GlyphCount(), 228);
  EXPECT_EQ(font.CharOf(0).Rows[11], 0xFF);  // slot 0 was read
  for (int code = 33; code < 256; ++code) {
    for (int row = 0; row < 12; ++row) {
      if (TBitFont::SlotOf(static_cast<uint8_t>(code), true) != 0) {
        ASSERT_EQ(font.CharOf(static_cast<uint8_t>(code)).Rows[row], 0) << code;
      }
    }
  }
}

// The 100 extra bytes after slot 227 must not reach any slot. Code 0xFF, which maps to slot 174
// here, stays blank.
TEST(BitFontLoadTest, BytesBeyondTheLastSlotAreIgnored) {
  TempDir dir;
  std::string bytes(2736, '\0');
  bytes += std::string(100, '\xFF');
  TBitFont font(false, dir.File("f.fnt", bytes));
  EXPECT_EQ(font.GlyphCount(), 228);
  EXPECT_EQ(font.CharOf(0xFF).Rows[0], 0);  // slot 174 with Windows Cyrillic off
}

// ---- glyph lookup ----

// A glyph file whose slot s carries s in its top row, so CharOf shows which slot it used.
class SlotFont : public ::testing::Test {
 protected:
  // Slot s stores Mirror(s) in its top row. The loader reverses the bits again, so Rows[0] of the
  // glyph returned for a code is the number of the slot it came from.
  void SetUp() override {
    std::string bytes(2736, '\0');
    for (int s = 0; s < 228; ++s)
      bytes[12 * s] = static_cast<char>(Mirror(static_cast<uint8_t>(s)));
    path_ = dir_.File("slots.fnt", bytes);
  }
  int SlotShown(const TBitFont& f, int code) {
    return f.CharOf(static_cast<uint8_t>(code)).Rows[0];
  }
  TempDir dir_;
  std::string path_;
};

// The table cases show the mapping. Codes up to 32, code 127 and codes 176 to 191 go to blank slot
// 0. Codes 33 to 126 go to code − 32, so 'A' (65) goes to 33. Codes 128 to 175 follow on at code −
// 33. With Windows Cyrillic off, 0xE0 to 0xFF go to code − 81, so 0xE0 goes to 143.
TEST_F(SlotFont, MapsEveryCodeByThePrinterTable) {
  const TBitFont on(true, path_), off(false, path_);
  struct Case {
    int code, slot_on, slot_off;
  };
  const Case cases[] = {
      {0, 0, 0},
      {32, 0, 0},
      {33, 1, 1},
      {'A', 33, 33},
      {126, 94, 94},
      {127, 0, 0},
      {128, 95, 95},
      {175, 142, 142},
      {176, 0, 0},
      {191, 0, 0},
      {0xA8, 135, 135},  // Windows-1251 Ё has no glyph of its
                         // own
      {0xC0, 33, 0},     // А: the Latin A
      {0xC1, 174, 0},    // Б
      {0xC3, 175, 0},    // Г
      {0xCD, 40, 0},     // Н: the Latin H
      {0xDF, 194, 0},    // Я
      {0xE0, 65, 143},   // а / first lower-case slot of the printer code page
      {0xE1, 195, 144},  // б
      {0xEC, 77, 155},   // м: the Latin m
      {0xF2, 207, 161},  // т
      {0xF3, 89, 162},   // у: the Latin y
      {0xFF, 218, 174},  // я / slot 174 shared with Б
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SlotShown(on, c.code), c.slot_on);
    EXPECT_EQ(SlotShown(off, c.code), c.slot_off);
  }
}

// With Windows Cyrillic on, the Cyrillic codes fill slots 174 to 218 except 204. Slots 219 to 227
// are never reached from any code.
TEST_F(SlotFont, WindowsCyrillicNeverReachesTheUnusedSlots) {
  std::vector<bool> used(228);
  for (int code = 0; code < 256; ++code)
    used[TBitFont::SlotOf(static_cast<uint8_t>(code), true)] = true;
  EXPECT_FALSE(used[204]);
  for (int s = 219; s < 228; ++s) EXPECT_FALSE(used[s]) << s;
  for (int s = 174; s <= 218; ++s) EXPECT_EQ(used[s], s != 204) << s;
}

// An empty file still gives 228 blank slots. AddChar appends the new glyph as slot 228, which no
// code maps to, so 'A' stays blank.
TEST(BitFontLookupTest, SlotsBeyondAHandBuiltFontAreBlank) {
  TempDir dir;
  TBitFont font(true, dir.File("empty.fnt", ""));
  TBitChar g(8, 12);
  g.SetRow(0, 0xFF);
  EXPECT_EQ(font.AddChar(g), 228);
  EXPECT_EQ(font.CharOf('A').Rows[0], 0);
}

// ---- the shipped glyph file ----

TEST(GlyphFileTest, HasEveryReachableGlyphAndABlankSlotZero) {
  // Slot 0 serves every unmapped code, including the blank, so it must be empty. Every code that
  // maps to another slot must show some ink in both modes.
  ASSERT_EQ(fs::file_size(kGlyphFile), 2736u);
  const TBitFont on(true, kGlyphFile), off(false, kGlyphFile);
  auto blank = [](const TBitChar& g) {
    for (int r = 0; r < 12; ++r)
      if (g.Rows[r]) return false;
    return true;
  };
  EXPECT_TRUE(blank(on.CharOf(' ')));
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (TBitFont::SlotOf(c, true) != 0) {
      EXPECT_FALSE(blank(on.CharOf(c))) << "on " << code;
    }
    if (TBitFont::SlotOf(c, false) != 0) {
      EXPECT_FALSE(blank(off.CharOf(c))) << "off " << code;
    }
  }
  // Look-alike letters really share the Latin glyph; distinct ones do not.
  EXPECT_EQ(std::vector<uint8_t>(on.CharOf(0xC0).Rows, on.CharOf(0xC0).Rows + 12),
            std::vector<uint8_t>(on.CharOf('A').Rows, on.CharOf('A').Rows + 12));
  EXPECT_NE(std::vector<uint8_t>(on.CharOf(0xC1).Rows, on.CharOf(0xC1).Rows + 12),
            std::vector<uint8_t>(on.CharOf('B').Rows, on.CharOf('B').Rows + 12));
}

// PreviewFont gives the same object on every call, and that object has Windows Cyrillic turned on.
TEST(PreviewFontTest, LoadsFromTheProgramDirectoryWithWindowsCyrillic) {
  const TBitFont& font = PreviewFont();
  EXPECT_TRUE(font.WinCyrillic);
  EXPECT_EQ(font.GlyphCount(), 228);
  EXPECT_EQ(&font, &PreviewFont());
}

// ---- rendering ----

class Rendering : public ::testing::Test {
 protected:
  // The default style is taken to be font 0, multipliers 1 and no rotation; the 1:1 strip test
  // relies on this.
  const TBitFont font_{true, kGlyphFile};
  TTextStyle style_;
};

// For example, font 3 (14 × 24) with XMul 2 and rotation 3 makes "AB" 14 × 2 × 2 + 1 = 57 dots
// long, which the turn makes 24 wide and 57 high.
TEST_F(Rendering, SizesFollowTheCellMultipliersAndRotation) {
  struct Case {
    const char* text;
    int32_t font, xmul, ymul, rotation, width, height;
  };
  const Case cases[] = {
      {"AB", 0, 1, 1, 0, 17, 12},  {"A", 1, 1, 1, 0, 10, 16},  {"AB", 0, 2, 3, 0, 33, 36},
      {"AB", 0, 1, 1, 1, 12, 17},  {"AB", 0, 1, 1, 2, 17, 12}, {"AB", 0, 1, 1, 3, 12, 17},
      {"AB", 2, 1, 1, 0, 25, 20},  {"AB", 3, 1, 1, 0, 29, 24}, {"AB", 3, 2, 1, 3, 24, 57},
      {"AB", 7, 1, 1, 0, 17, 12},  // unknown font numbers preview as 8 x 12
      {"AB", -1, 1, 1, 0, 17, 12}, {"AB", 0, 1, 1, 9, 17, 12},  // unknown rotation: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " font " << c.font << " mul " << c.xmul << "x"
                                      << c.ymul << " rot " << c.rotation);
    style_.FontIndex = c.font;
    style_.XMul = c.xmul;
    style_.YMul = c.ymul;
    style_.Rotation = c.rotation;
    TBitmap bmp;
    TRect r;
    font_.TextBitmap(style_, 100, 50, c.text, bmp, r);
    EXPECT_EQ(r, (TRect{100, 50, 100 + c.width, 50 + c.height}));
    EXPECT_EQ(bmp.Width(), c.width);
    EXPECT_EQ(bmp.Height(), c.height);
  }
}

TEST_F(Rendering, AtOneToOneTheResultIsTheStripOfGlyphs) {
  TBitmap bmp;
  TRect r;
  font_.TextBitmap(style_, 0, 0, "AB", bmp, r);
  TBitmap strip(17, 12);
  TCanvas c(strip);
  font_.CharOf('A').DrawTo(c, 0, 0);
  font_.CharOf('B').DrawTo(c, 9, 0);
  EXPECT_EQ(bmp, strip);
}

// Every font, every rotation and three multiplier pairs must match the reference dot for dot.
TEST_F(Rendering, MatchesTheStretchedTurnedStripForEveryFontAndRotation) {
  const std::string text = "Hi, \xCC\xE8\xF0!";  // Cyrillic and Latin, with a blank
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t rot = 0; rot < 4; ++rot)
      for (auto [xm, ym] : {std::pair{1, 1}, {2, 3}, {3, 1}}) {
        SCOPED_TRACE(::testing::Message()
                     << "font " << f << " rot " << rot << " " << xm << "x" << ym);
        style_.FontIndex = f;
        style_.Rotation = rot;
        style_.XMul = xm;
        style_.YMul = ym;
        TBitmap bmp;
        TRect r;
        font_.TextBitmap(style_, 0, 0, text, bmp, r);
        ASSERT_EQ(bmp, ReferenceRender(font_, style_, text));
      }
}

// Rotation 1 makes the text run upward, so "A" takes the bottom eight rows, 9 to 16, of the 17-row
// picture. Rotation 3 runs downward and puts "A" in rows 0 to 7.
TEST_F(Rendering, TurnedTextStartsAtTheBottomOrTheTop) {
  // "A" then a blank: all ink belongs to the first character.
  struct Case {
    int32_t rotation;
    int32_t ink_from, ink_to;  // rows that may hold ink
  };
  const Case cases[] = {{1, 9, 17}, {3, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    style_.Rotation = c.rotation;
    TBitmap bmp;
    TRect r;
    font_.TextBitmap(style_, 0, 0, "A ", bmp, r);
    ASSERT_EQ(bmp.Height(), 17);
    int32_t ink = 0;
    for (int32_t y = 0; y < bmp.Height(); ++y)
      for (int32_t x = 0; x < bmp.Width(); ++x)
        if (bmp.IsBlack(x, y)) {
          ++ink;
          EXPECT_TRUE(y >= c.ink_from && y < c.ink_to) << x << "," << y;
        }
    EXPECT_GT(ink, 10);
  }
}

// Text that is drawn into a bitmap that already holds 5 × 5 dots must leave it empty, with the
// rectangle keeping its origin and getting no width.
TEST_F(Rendering, EmptyTextGivesAnEmptyBitmapAndZeroLength) {
  TBitmap bmp(5, 5);
  TRect r;
  font_.TextBitmap(style_, 7, 9, "", bmp, r);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.Width(), 0);
}

// A zero or negative multiplier on either axis gives an empty bitmap and an empty rectangle, not
// an error.
TEST_F(Rendering, DegenerateMultipliersGiveAnEmptyPreview) {
  for (auto [xm, ym] : {std::pair{0, -3}, {-2, 1}, {1, 0}}) {
    SCOPED_TRACE(::testing::Message() << xm << "x" << ym);
    style_.XMul = xm;
    style_.YMul = ym;
    TBitmap bmp(3, 3);
    TRect r;
    font_.TextBitmap(style_, 0, 0, "X", bmp, r);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_TRUE(r.IsEmpty());
  }
}

// Font 3 (14 × 24) with these multipliers or lengths goes past the preview limits. Only cases with
// multiplier 1 are sure to keep whole glyphs in the kept corner, so only they must show more than
// 1000 inked dots.
TEST_F(Rendering, HugePreviewsAreClippedToTheLimits) {
  struct Case {
    const char* what;
    std::string text;
    int32_t xmul, ymul, rotation;
    bool whole_glyphs;  // the kept corner holds whole glyphs, so it must show ink
  };
  const Case cases[] = {
      {"huge multipliers", "X", 99999, 99999, 0, false},
      {"huge multipliers turned", "X", 99999, 99999, 1, false},
      {"long text", std::string(100000, 'W'), 1, 1, 0, true},
      {"long turned text", std::string(100000, 'W'), 1, 1, 3, true},
      {"long tall text", std::string(5000, 'W'), 1, 2000, 2, false},
      {"overflowing int32", std::string(3000, 'W'), 2000000000, 2000000000, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    style_.FontIndex = 3;
    style_.XMul = c.xmul;
    style_.YMul = c.ymul;
    style_.Rotation = c.rotation;
    TBitmap bmp;
    TRect r;
    ASSERT_NO_THROW(font_.TextBitmap(style_, 10, 10, c.text, bmp, r));
    EXPECT_LE(bmp.Width(), TBitFont::kMaxPreviewSide);
    EXPECT_LE(bmp.Height(), TBitFont::kMaxPreviewSide);
    EXPECT_LE(int64_t{bmp.Width()} * bmp.Height(), TBitFont::kMaxPreviewDots);
    EXPECT_FALSE(bmp.Empty());
    if (c.whole_glyphs) {
      EXPECT_GT(InkCount(bmp), 1000);
    }
    EXPECT_EQ(r, (TRect{10, 10, 10 + bmp.Width(), 10 + bmp.Height()}));
  }
}

// A clipped preview keeps the corner where the text starts: the same dots the full text
// shows there, which DrawText paints without any limit.
TEST_F(Rendering, ClippingKeepsTheCornerWhereTheTextStarts) {
  // The text has 50 characters, so at XMul 30 the full length is 14 × 30 × 50 + 49 = 21049 dots,
  // well over the side limit.
  const std::string text = "Label " + std::string(40, 'M') + " end";
  style_.FontIndex = 3;
  style_.XMul = 30;
  for (int32_t rot = 0; rot < 4; ++rot) {
    SCOPED_TRACE(rot);
    style_.Rotation = rot;
    TBitmap clipped;
    TRect r;
    font_.TextBitmap(style_, 0, 0, text, clipped, r);
    const int64_t full = int64_t{14} * 30 * static_cast<int64_t>(text.size()) + text.size() - 1;
    const bool upright = rot % 2 == 0;
    ASSERT_EQ(upright ? clipped.Width() : clipped.Height(), TBitFont::kMaxPreviewSide);
    ASSERT_EQ(upright ? clipped.Height() : clipped.Width(), 24);
    // Paint the full text so that the kept corner lands on a canvas of the clipped size.
    const auto cut = static_cast<int32_t>(full - TBitFont::kMaxPreviewSide);
    TBitmap expected(clipped.Width(), clipped.Height());
    TCanvas canvas(expected);
    TRect full_r;
    // Rotation 2 starts the text at the right and rotation 1 starts it at the bottom. The full
    // drawing is shifted back by the clipped amount so that its starting corner lands on the
    // canvas.
    const int32_t dx = rot == 2 ? -cut : 0, dy = rot == 1 ? -cut : 0;
    font_.DrawText(style_, dx, dy, text, canvas, full_r);
    EXPECT_EQ(upright ? full_r.Width() : full_r.Height(), full);
    EXPECT_EQ(clipped, expected);
  }
}

// The page starts red. Every dot outside the glyphs' black dots must stay red, which shows that
// DrawText sets black and never paints white.
TEST_F(Rendering, DrawTextPaintsOnlyBlackDotsAtTheGivenPlace) {
  style_.XMul = 2;
  style_.Rotation = 1;
  TBitmap bmp;
  TRect r;
  font_.TextBitmap(style_, 0, 0, "Ab", bmp, r);

  TBitmap page(60, 60, clRed);
  TCanvas canvas(page);
  TRect drawn;
  font_.DrawText(style_, 20, 5, "Ab", canvas, drawn);
  EXPECT_EQ(drawn, (TRect{20, 5, 20 + bmp.Width(), 5 + bmp.Height()}));
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const bool ink = bmp.IsBlack(x - 20, y - 5);
      ASSERT_EQ(page.Pixel(x, y), ink ? clBlack : clRed) << x << "," << y;
    }
}

// Huge multipliers and positions near the int32 limit must neither crash nor write outside the 10
// × 10 page.
TEST_F(Rendering, DrawTextOffTheCanvasIsClippedNotFatal) {
  TBitmap page(10, 10);
  TCanvas canvas(page);
  TRect r;
  style_.XMul = 99999;
  font_.DrawText(style_, -5, -100000, std::string(100, 'H'), canvas, r);
  font_.DrawText(style_, 2000000000, 2000000000, "H", canvas, r);
  EXPECT_EQ(r.left, 2000000000);
  EXPECT_GE(r.right, r.left);  // saturated, not wrapped round
}

// The glyph is 3 × 2. SetRow returns the value it stores. Bits past the width and rows past the
// height are ignored, and Dot is false anywhere outside the glyph.
TEST(BitCharTest, DrawToSetsOnlyTheBlackDotsInsideTheGlyph) {
  TBitChar g(3, 2);
  EXPECT_EQ(g.SetRow(0, 0x05), 0x05);  // columns 0 and 2
  g.SetRow(1, 0xFF);                   // only the low 3 bits are in the glyph
  g.SetRow(40, 0xFF);                  // out of range: ignored
  TBitmap b(6, 4, clRed);
  TCanvas c(b);
  g.DrawTo(c, 1, 1);
  const char* expected[] = {"......", ".#.#..", ".###..", "......"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(b.Pixel(x, y), expected[y][x] == '#' ? clBlack : clRed) << x << "," << y;
  EXPECT_FALSE(g.Dot(3, 1));
  EXPECT_FALSE(g.Dot(0, 2));
  EXPECT_FALSE(g.Dot(-1, 0));
}

}  // namespace
}  // namespace tessera
