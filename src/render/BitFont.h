#pragma once
// The printer's resident bitmap fonts, previewed dot for dot from the 228 glyphs of
// 8 x 12 dots in "08x12.fnt". The four printer fonts are the same glyphs stretched to
// their cell; multipliers enlarge the cell and the text turns in quarter turns.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Geometry.h"
#include "render/BitChar.h"

namespace tessera {

// "%s not found !": the glyph file is missing or cannot be read.
class EFontNotFound : public ETessera {
 public:
  explicit EFontNotFound(const std::string& path);
};

// How a text is set: the printer font, the quarter turns clockwise and the multipliers.
struct TTextStyle {
  int32_t FontIndex = 0;  // printer font number minus one; others preview as the first cell
  int32_t Rotation = 0;   // 0..3; others preview upright
  int32_t XMul = 1;
  int32_t YMul = 1;
};

// A set of glyphs. Once built it does not change, so one font may render for any number
// of threads at once; every call takes the style it renders in.
class TBitFont {
 public:
  static constexpr int32_t kGlyphCount = 228;
  static constexpr const char* kGlyphFileName = "08x12.fnt";

  // Previews are bounded whatever multipliers a template holds: TextBitmap never builds
  // a bitmap longer than kMaxPreviewSide dots a side or larger than kMaxPreviewDots.
  // Beyond that the preview is clipped, keeping the corner where the text starts.
  static constexpr int32_t kMaxPreviewSide = 16384;
  static constexpr int64_t kMaxPreviewDots = int64_t{4} * 1024 * 1024;

  static constexpr int32_t CharWidth = 8;  // glyph pitch in the unscaled strip
  static constexpr int32_t CharHeight = 12;
  static constexpr int32_t CharGap = 1;  // dots between two characters, never multiplied

  // Glyphs from ProgramDataDirectory()/08x12.fnt.
  explicit TBitFont(bool win_cyrillic);
  // Glyphs from the given file (same format, same failure).
  TBitFont(bool win_cyrillic, const std::string& glyph_file_path);

  const bool WinCyrillic;

  // Appends a glyph and returns its slot; only while the font is being built.
  int32_t AddChar(TBitChar glyph);
  // The glyph of a character code; codes without a glyph of their own give slot 0.
  const TBitChar& CharOf(uint8_t code) const;
  // The slot of a character code by the printer's table.
  static int32_t SlotOf(uint8_t code, bool win_cyrillic);
  int32_t GlyphCount() const { return static_cast<int32_t>(Chars.size()); }

  // Cell of the style's printer font times its multipliers.
  static int32_t CellWidth(const TTextStyle& style);
  static int32_t CellHeight(const TTextStyle& style);

  // Renders text as a new black-on-white bitmap in the style and puts it in bitmap; r is
  // the rectangle it covers with its top-left corner at (x, y). The empty text gives an
  // empty bitmap and r of zero length. Oversized previews are clipped (see
  // kMaxPreviewSide) and r describes the clipped bitmap.
  void TextBitmap(const TTextStyle& style, int32_t x, int32_t y, const std::string& text,
                  TBitmap& bitmap, TRect& r) const;
  // The whole size of the text in the style, before any clipping.
  void TextSize(const TTextStyle& style, const std::string& text, int64_t& width,
                int64_t& height) const;
  // The same rendering stretched straight onto the canvas at (x, y); only black dots
  // reach the canvas. r is the full rectangle of the text, whatever the canvas shows.
  void DrawText(const TTextStyle& style, int32_t x, int32_t y, const std::string& text,
                TCanvas& canvas, TRect& r) const;

 private:
  void Load(const std::string& path);

  std::vector<TBitChar> Chars;
};

// The one shared preview font (WinCyrillic on), built once on first use from the program
// directory, safely also when several threads ask at once. Raises EFontNotFound when the
// glyph file is missing; a later call tries again.
const TBitFont& PreviewFont();

}  // namespace tessera
