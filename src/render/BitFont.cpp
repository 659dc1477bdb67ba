#include "render/BitFont.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/Convert.h"
#include "platform/ProgramPath.h"

namespace tessera {

namespace {

constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphHeight = 12;
constexpr size_t kGlyphFileSize = size_t{TBitFont::kGlyphCount} * kGlyphHeight;

// Extents beyond this are absurd for a label; capping them keeps every product of the
// layout well inside 64 bits whatever a template holds.
constexpr int64_t kMaxExtent = int64_t{1} << 30;

// Glyph slots of the Windows-1251 Cyrillic letters: {upper case, lower case} for
// А..Я / а..я. Letters shaped like Latin ones reuse the Latin glyph.
constexpr uint8_t kCyrillicSlots[32][2] = {
    {33, 65},   {174, 195}, {34, 196},  {175, 197}, {176, 198}, {37, 69},   {177, 199}, {178, 200},
    {179, 201}, {180, 202}, {43, 75},   {181, 203}, {45, 77},   {40, 205},  {47, 79},   {182, 206},
    {48, 80},   {35, 67},   {52, 207},  {183, 89},  {184, 208}, {56, 88},   {185, 209}, {186, 210},
    {187, 211}, {188, 212}, {189, 213}, {190, 214}, {191, 215}, {192, 216}, {193, 217}, {194, 218}};

// Cell of each printer font before multipliers.
constexpr int32_t kCellWidths[4] = {8, 10, 12, 14};
constexpr int32_t kCellHeights[4] = {12, 16, 20, 24};

uint8_t ReverseBits(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    r = static_cast<uint8_t>((r << 1) | (b & 1));
    b >>= 1;
  }
  return r;
}

// Where the text lies: the unscaled strip of glyphs, and the result it is stretched to
// (already turned, so width and height are those of the result).
struct TLayout {
  int32_t rotation = 0;
  int64_t pitch = 1;    // strip dots from one character to the next
  int64_t char_w = 0;   // strip dots of one character
  int64_t strip_w = 0;  // unturned strip
  int64_t strip_h = 0;
  int64_t full_w = 0;  // turned, stretched result
  int64_t full_h = 0;
};

TLayout MakeLayout(const TTextStyle& style, size_t length) {
  TLayout l;
  l.rotation = style.Rotation >= 0 && style.Rotation <= 3 ? style.Rotation : 0;
  const int64_t n = static_cast<int64_t>(std::min<size_t>(length, size_t{1} << 31));
  const int64_t gap = TBitFont::CharGap;
  l.char_w = TBitFont::CharWidth;
  l.pitch = l.char_w + gap;
  if (n > 0) {
    l.strip_w = l.char_w * n + (n - 1) * gap;
    l.strip_h = TBitFont::CharHeight;
  }
  int64_t along = n > 0 ? int64_t{TBitFont::CellWidth(style)} * n + (n - 1) * gap : 0;
  int64_t across = TBitFont::CellHeight(style);
  along = std::clamp<int64_t>(along, 0, kMaxExtent);
  across = std::clamp<int64_t>(across, 0, kMaxExtent);
  const bool upright = l.rotation == 0 || l.rotation == 2;
  l.full_w = upright ? along : across;
  l.full_h = upright ? across : along;
  return l;
}

// Paints the window (ox, oy, w, h) of the result: plot(px, py) is called for every black
// dot, px and py counted from the window's corner. Each result dot takes the nearest
// strip dot, as a plain stretch of the turned strip would, without building either.
template <typename Plot>
void PaintWindow(const TBitFont& font, const TLayout& l, const std::string& text, int64_t ox,
                 int64_t oy, int64_t w, int64_t h, Plot plot) {
  if (w <= 0 || h <= 0 || l.strip_w <= 0 || l.strip_h <= 0 || l.full_w <= 0 || l.full_h <= 0) {
    return;
  }
  const bool upright = l.rotation == 0 || l.rotation == 2;
  const int64_t turned_w = upright ? l.strip_w : l.strip_h;
  const int64_t turned_h = upright ? l.strip_h : l.strip_w;

  // Turned-strip coordinate of every column and row of the window.
  std::vector<int64_t> tcol(static_cast<size_t>(w)), trow(static_cast<size_t>(h));
  for (int64_t px = 0; px < w; ++px) tcol[px] = (ox + px) * turned_w / l.full_w;
  for (int64_t py = 0; py < h; ++py) trow[py] = (oy + py) * turned_h / l.full_h;

  // Back to the unturned strip: one axis of the window gives the strip column, the other
  // the strip row.
  struct TColumn {
    const TBitChar* glyph;
    int32_t col;
  };
  auto column_of = [&](int64_t x) -> TColumn {
    const int64_t i = x / l.pitch, col = x % l.pitch;
    if (col >= l.char_w) return {nullptr, 0};
    return {&font.CharOf(static_cast<uint8_t>(text[static_cast<size_t>(i)])),
            static_cast<int32_t>(col)};
  };
  const int64_t last_x = l.strip_w - 1, last_y = l.strip_h - 1;
  if (upright) {
    std::vector<TColumn> cols(static_cast<size_t>(w));
    for (int64_t px = 0; px < w; ++px) {
      cols[px] = column_of(l.rotation == 0 ? tcol[px] : last_x - tcol[px]);
    }
    for (int64_t py = 0; py < h; ++py) {
      const auto row = static_cast<int32_t>(l.rotation == 0 ? trow[py] : last_y - trow[py]);
      for (int64_t px = 0; px < w; ++px) {
        if (cols[px].glyph && cols[px].glyph->Dot(cols[px].col, row)) plot(px, py);
      }
    }
  } else {
    std::vector<int32_t> rows(static_cast<size_t>(w));
    for (int64_t px = 0; px < w; ++px) {
      rows[px] = static_cast<int32_t>(l.rotation == 1 ? tcol[px] : last_y - tcol[px]);
    }
    for (int64_t py = 0; py < h; ++py) {
      const TColumn c = column_of(l.rotation == 1 ? last_x - trow[py] : trow[py]);
      if (!c.glyph) continue;
      for (int64_t px = 0; px < w; ++px) {
        if (c.glyph->Dot(c.col, rows[px])) plot(px, py);
      }
    }
  }
}

}  // namespace

EFontNotFound::EFontNotFound(const std::string& path)
    : ETessera(Format("%s not found !", path.c_str())) {}

TBitFont::TBitFont(bool win_cyrillic)
    : TBitFont(win_cyrillic, ProgramDataDirectory() + "/" + kGlyphFileName) {}

TBitFont::TBitFont(bool win_cyrillic, const std::string& glyph_file_path)
    : WinCyrillic(win_cyrillic) {
  Load(glyph_file_path);
}

void TBitFont::Load(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw EFontNotFound(path);
  // A short file leaves the missing rows blank; a read error is a failure.
  uint8_t bytes[kGlyphFileSize] = {};
  std::fread(bytes, 1, sizeof bytes, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw EFontNotFound(path);

  Chars.reserve(kGlyphCount);
  for (int32_t slot = 0; slot < kGlyphCount; ++slot) {
    TBitChar glyph(kGlyphWidth, kGlyphHeight);
    for (int32_t row = 0; row < kGlyphHeight; ++row) {
      // The file has the leftmost dot in the high bit; in memory column c is bit c.
      glyph.SetRow(row, ReverseBits(bytes[slot * kGlyphHeight + row]));
    }
    AddChar(glyph);
  }
}

int32_t TBitFont::AddChar(TBitChar glyph) {
  Chars.push_back(glyph);
  return static_cast<int32_t>(Chars.size()) - 1;
}

int32_t TBitFont::SlotOf(uint8_t code, bool win_cyrillic) {
  if (code <= 32 || code == 127) return 0;
  if (code < 127) return code - 32;
  if (code <= 175) return code - 33;
  if (code <= 191) return 0;
  if (code <= 223) return win_cyrillic ? kCyrillicSlots[code - 192][0] : 0;
  return win_cyrillic ? kCyrillicSlots[code - 224][1] : code - 81;
}

const TBitChar& TBitFont::CharOf(uint8_t code) const {
  static const TBitChar kBlank(kGlyphWidth, kGlyphHeight);
  const size_t slot = static_cast<size_t>(SlotOf(code, WinCyrillic));
  return slot < Chars.size() ? Chars[slot] : kBlank;
}

int32_t TBitFont::CellWidth(const TTextStyle& style) {
  const int32_t font = style.FontIndex;
  const int32_t cell = font >= 0 && font <= 3 ? kCellWidths[font] : 8;
  return SaturateToInt32(int64_t{cell} * style.XMul);
}

int32_t TBitFont::CellHeight(const TTextStyle& style) {
  const int32_t font = style.FontIndex;
  const int32_t cell = font >= 0 && font <= 3 ? kCellHeights[font] : 12;
  return SaturateToInt32(int64_t{cell} * style.YMul);
}

void TBitFont::TextBitmap(const TTextStyle& style, int32_t x, int32_t y, const std::string& text,
                          TBitmap& bitmap, TRect& r) const {
  const TLayout l = MakeLayout(style, text.size());
  // Decide the size before allocating: the side across the text first, then as much of
  // its length as the dot budget allows.
  int64_t w, h;
  if (l.rotation == 0 || l.rotation == 2) {
    h = std::min<int64_t>(l.full_h, kMaxPreviewSide);
    w = std::min({l.full_w, int64_t{kMaxPreviewSide}, kMaxPreviewDots / std::max<int64_t>(h, 1)});
  } else {
    w = std::min<int64_t>(l.full_w, kMaxPreviewSide);
    h = std::min({l.full_h, int64_t{kMaxPreviewSide}, kMaxPreviewDots / std::max<int64_t>(w, 1)});
  }
  // Keep the corner where the text starts, which is where the text element anchors it.
  const int64_t ox = (l.rotation == 2 || l.rotation == 3) ? l.full_w - w : 0;
  const int64_t oy = (l.rotation == 1 || l.rotation == 2) ? l.full_h - h : 0;

  r = {x, y, SaturateToInt32(int64_t{x} + w), SaturateToInt32(int64_t{y} + h)};
  if (w == 0 || h == 0) {
    bitmap = TBitmap();
    return;
  }
  TBitmap result(static_cast<int32_t>(w), static_cast<int32_t>(h), clWhite);
  const uint32_t black = TBitmap::ToRaw(clBlack);
  PaintWindow(*this, l, text, ox, oy, w, h, [&](int64_t px, int64_t py) {
    result.Scanline(static_cast<int32_t>(py))[px] = black;
  });
  bitmap = std::move(result);
}

void TBitFont::TextSize(const TTextStyle& style, const std::string& text, int64_t& width,
                        int64_t& height) const {
  const TLayout l = MakeLayout(style, text.size());
  width = l.full_w;
  height = l.full_h;
}

void TBitFont::DrawText(const TTextStyle& style, int32_t x, int32_t y, const std::string& text,
                        TCanvas& canvas, TRect& r) const {
  const TLayout l = MakeLayout(style, text.size());
  r = {x, y, SaturateToInt32(int64_t{x} + l.full_w), SaturateToInt32(int64_t{y} + l.full_h)};
  // Only the part of the text that lands on the canvas is painted.
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + l.full_w, canvas.Bitmap().Width());
  const int64_t y1 = std::min<int64_t>(int64_t{y} + l.full_h, canvas.Bitmap().Height());
  PaintWindow(*this, l, text, x0 - x, y0 - y, x1 - x0, y1 - y0, [&](int64_t px, int64_t py) {
    canvas.SetPixel(static_cast<int32_t>(x0 + px), static_cast<int32_t>(y0 + py), clBlack);
  });
}

const TBitFont& PreviewFont() {
  // Built under the lock; once built it is read without one.
  static std::atomic<const TBitFont*> built{nullptr};
  static std::mutex building;
  static std::unique_ptr<const TBitFont> font;
  if (const TBitFont* ready = built.load(std::memory_order_acquire)) return *ready;
  std::lock_guard<std::mutex> lock(building);
  if (!font) {
    font = std::make_unique<const TBitFont>(true);
    built.store(font.get(), std::memory_order_release);
  }
  return *font;
}

}  // namespace tessera
