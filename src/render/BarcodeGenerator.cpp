#include "render/BarcodeGenerator.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "render/BitFont.h"
#include "render/BitmapOps.h"
#include "render/ExactBarcode.h"

namespace tessera {

namespace {

// Template values are arbitrary 32-bit numbers, and Code 39 data has no length limit:
// every size and position is summed without overflow and pinned at the extremes.
int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return r;
}

int64_t SatMul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
  }
  return r;
}

// Numeric patterns: four element widths in modules per entry (digits 0-9, guard, centre extra).
constexpr int kGuard = 10;
constexpr int kCentreExtra = 11;
constexpr uint8_t kNumericWidths[12][4] = {
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2}, {1, 2, 3, 1},
    {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}, {1, 1, 1, 1}, {1, 0, 0, 0},
};

// Code 39 rows for codes 32 to 90: nine elements, bar first, 'w' wide and 'n' narrow.
// Codes that Code 39 lacks borrow a row: "," that of ".", the others that of the space.
constexpr char kCode39Space[] = "nwwnnnwnn";
constexpr char kCode39Dot[] = "wwnnnnwnn";
constexpr const char* kCode39Rows[59] = {
    kCode39Space,  // 32 space
    kCode39Space,  // 33 !
    kCode39Space,  // 34 "
    kCode39Space,  // 35 #
    "nwnwnwnnn",   // 36 $
    "nnnwnwnwn",   // 37 %
    kCode39Space,  // 38 &
    kCode39Space,  // 39 '
    kCode39Space,  // 40 (
    kCode39Space,  // 41 )
    "nwnnwnwnn",   // 42 * (start and stop)
    "nwnnnwnwn",   // 43 +
    kCode39Dot,    // 44 ,
    "nwnnnnwnw",   // 45 -
    kCode39Dot,    // 46 .
    "nwnwnnnwn",   // 47 /
    "nnnwwnwnn",   // 48 0
    "wnnwnnnnw",   // 49 1
    "nnwwnnnnw",   // 50 2
    "wnwwnnnnn",   // 51 3
    "nnnwwnnnw",   // 52 4
    "wnnwwnnnn",   // 53 5
    "nnwwwnnnn",   // 54 6
    "nnnwnnwnw",   // 55 7
    "wnnwnnwnn",   // 56 8
    "nnwwnnwnn",   // 57 9
    kCode39Space,  // 58 :
    kCode39Space,  // 59 ;
    kCode39Space,  // 60 <
    kCode39Space,  // 61 =
    kCode39Space,  // 62 >
    kCode39Space,  // 63 ?
    kCode39Space,  // 64 @
    "wnnnnwnnw",   // 65 A
    "nnwnnwnnw",   // 66 B
    "wnwnnwnnn",   // 67 C
    "nnnnwwnnw",   // 68 D
    "wnnnwwnnn",   // 69 E
    "nnwnwwnnn",   // 70 F
    "nnnnnwwnw",   // 71 G
    "wnnnnwwnn",   // 72 H
    "nnwnnwwnn",   // 73 I
    "nnnnwwwnn",   // 74 J
    "wnnnnnnww",   // 75 K
    "nnwnnnnww",   // 76 L
    "wnwnnnnwn",   // 77 M
    "nnnnwnnww",   // 78 N
    "wnnnwnnwn",   // 79 O
    "nnwnwnnwn",   // 80 P
    "nnnnnnwww",   // 81 Q
    "wnnnnnwwn",   // 82 R
    "nnwnnnwwn",   // 83 S
    "nnnnwnwwn",   // 84 T
    "wwnnnnnnw",   // 85 U
    "nwwnnnnnw",   // 86 V
    "wwwnnnnnn",   // 87 W
    "nwnnwnnnw",   // 88 X
    "wwnnwnnnn",   // 89 Y
    "nwwnwnnnn",   // 90 Z
};

constexpr char kCode39Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Characters outside 32-90 have no row; they are drawn like the other unsupported codes.
const char* Code39Row(unsigned char c) {
  if (c < 32 || c > 90) return kCode39Space;
  return kCode39Rows[c - 32];
}

int32_t Code39Value(unsigned char c) {
  if (c == '*') return 38;
  for (int32_t i = 0; i < 43; ++i) {
    if (static_cast<unsigned char>(kCode39Alphabet[i]) == c) return i;
  }
  return c;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

int32_t NumericDigits(int32_t kind) {
  switch (kind) {
    case bkEan13:
      return 13;
    case bkEan8:
      return 8;
    case bkUpcA:
      return 12;
    default:
      return 0;
  }
}

// Paints the bars of one drawing run into the top row; Finish copies that row down to the
// bar height, which is much cheaper than filling every bar over the whole height.
// x walks along in dots, clipped at the picture.
class TBarPainter {
 public:
  TBarPainter(TCanvas& canvas, int64_t x, int32_t bar_height)
      : bitmap_(canvas.Bitmap()), x_(x), bar_height_(bar_height) {}

  // Black or white element of the given width; x moves on by the width (back for negative
  // widths, which draw nothing).
  void Element(int64_t width, bool black) {
    if (black && width > 0 && bar_height_ > 0) {
      const int64_t w = bitmap_.Width();
      const int64_t left = std::clamp<int64_t>(x_, 0, w);
      const int64_t right = std::clamp<int64_t>(SatAdd(x_, width), 0, w);
      if (left < right) {
        uint32_t* row = bitmap_.Scanline(0);
        std::fill(row + left, row + right, TBitmap::ToRaw(clBlack));
      }
    }
    x_ = SatAdd(x_, width);
  }

  void Finish() {
    if (bar_height_ <= 1 || bitmap_.Width() == 0) return;
    const uint32_t* top = bitmap_.Scanline(0);
    for (int32_t y = 1; y < bar_height_; ++y)
      std::copy(top, top + bitmap_.Width(), bitmap_.Scanline(y));
  }

 private:
  TBitmap& bitmap_;
  int64_t x_;
  int32_t bar_height_;
};

}  // namespace

TBarcodeGenerator::TBarcodeGenerator() {
  SetText(std::string());
}

void TBarcodeGenerator::SetText(const std::string& text) {
  text_ = text;
  Regenerate();
}

void TBarcodeGenerator::Regenerate() {
  bitmap_.reset();
  bitmap_ = Generate(text_, kind_);
}

char TBarcodeGenerator::Code39CheckCharacter(const std::string& data) {
  int64_t sum = 0;
  for (unsigned char c : UpperAscii(data)) sum = (sum + Code39Value(c)) % 43;
  return kCode39Alphabet[sum];
}

TBarcodeGenerator::TFullSize TBarcodeGenerator::FullSize(const std::string& text,
                                                         int32_t kind) const {
  TFullSize size;
  size.height = int64_t{height_} + (human_readable_ ? kTextLineHeight : 0);
  if (const int32_t n = NumericDigits(kind); n > 0) {
    size.width = SatMul(narrow_, 7 * n + 13);
    // The printed digits are wider than the bars at the usual module widths: the line gets
    // the room it needs (to the right, so the bars keep their place) rather than losing
    // its check digit.
    if (exact_ && human_readable_ && ExactBarcodeProblem(kind, text).empty()) {
      size.width = std::max(size.width, DigitLineWidth(n));
    }
  } else if (kind == bkCode39 || kind == bkCode39Check) {
    if (human_readable_) size.height += size.height / 4;
    const int64_t chars = SatAdd(static_cast<int64_t>(text.size()), kind == bkCode39Check ? 3 : 2);
    const int64_t per_char = int64_t{3} * wide_ + int64_t{6} * narrow_;
    size.width = SatAdd(SatAdd(8, SatMul(chars, per_char)), SatMul(chars - 1, narrow_));
  }
  return size;
}

TBitmap TBarcodeGenerator::Generate(const std::string& text, int32_t kind) const {
  const TFullSize full = FullSize(text, kind);
  const int32_t width = static_cast<int32_t>(std::clamp<int64_t>(full.width, 0, kMaxPictureSide));
  int64_t height = std::clamp<int64_t>(full.height, 0, kMaxPictureSide);
  if (width > 0) height = std::min<int64_t>(height, kMaxPictureDots / width);

  TBitmap picture(width, static_cast<int32_t>(height), clWhite);
  TCanvas canvas(picture);
  if (const int32_t n = NumericDigits(kind); n > 0) {
    if (exact_ && ExactBarcodeProblem(kind, text).empty()) {
      DrawExactNumeric(text, canvas, full.height);
    } else {
      DrawNumeric(text, n, canvas, full.height);
    }
  } else if (kind == bkCode39 || kind == bkCode39Check) {
    DrawCode39(text, kind == bkCode39Check, canvas, full.height);
  }
  if (rotation_ < 1 || rotation_ > 3) return picture;
  return RotatedCopy(picture, rotation_);
}

int64_t TBarcodeGenerator::DigitLineWidth(int32_t digits) const {
  TTextStyle style;
  style.XMul = narrow_ / 2 + 1;
  return SatAdd(SatMul(TBitFont::CellWidth(style), digits),
                int64_t{digits - 1} * TBitFont::CharGap);
}

void TBarcodeGenerator::DrawNumeric(const std::string& text, int32_t digits, TCanvas& canvas,
                                    int64_t full_height) const {
  std::string digit_string = text.substr(0, static_cast<size_t>(digits));
  digit_string.resize(static_cast<size_t>(digits), '0');

  TBarPainter bars(canvas, 0, std::min(height_, canvas.Bitmap().Height()));
  const auto draw_entry = [&](int entry, bool set_a) {
    for (int i = 0; i < 4; ++i) {
      // Set A starts with white, set B with black.
      const bool black = (i % 2 == 1) == set_a;
      bars.Element(SatMul(kNumericWidths[entry][i], narrow_), black);
    }
  };
  const auto invalid = [&] {
    // Concatenated rather than formatted: the text may hold any byte, "%" and NUL included.
    Host().ShowMessage("Invalid barcode text : [" + digit_string +
                       "]\n\rUse correct text for current barcode style !");
  };

  draw_entry(kGuard, true);
  for (int32_t i = 0; i < digits; ++i) {
    const char c = digit_string[static_cast<size_t>(i)];
    if (c < '0' || c > '9') {
      bars.Finish();
      invalid();
      return;
    }
    if (i == digits / 2) {
      draw_entry(kGuard, true);
      draw_entry(kCentreExtra, true);
    }
    draw_entry(c - '0', i < digits / 2);
  }
  draw_entry(kGuard, true);
  bars.Finish();

  if (!human_readable_) return;
  // A missing glyph file costs the numeric kinds only their text line.
  try {
    DrawTextLine(digit_string, narrow_ / 2 + 1, canvas, full_height);
  } catch (const ETessera&) {
    invalid();
  }
}

void TBarcodeGenerator::DrawExactNumeric(const std::string& text, TCanvas& canvas,
                                         int64_t full_height) const {
  const TExactSymbol symbol = EncodeExactSymbol(kind_, text);
  // The bars start one module in, where the sketch's first bar is, so both views of an
  // element have the same size and place.
  TBarPainter bars(canvas, narrow_, std::min(height_, canvas.Bitmap().Height()));
  for (size_t i = 0; i < symbol.modules.size();) {
    size_t run = i;
    while (run < symbol.modules.size() && symbol.modules[run] == symbol.modules[i]) ++run;
    bars.Element(SatMul(static_cast<int64_t>(run - i), narrow_), symbol.modules[i] != 0);
    i = run;
  }
  bars.Finish();

  if (!human_readable_) return;
  try {
    DrawTextLine(symbol.digits, narrow_ / 2 + 1, canvas, full_height);
  } catch (const ETessera&) {
    Host().ShowMessage("Invalid barcode text : [" + symbol.digits +
                       "]\n\rUse correct text for current barcode style !");
  }
}

void TBarcodeGenerator::DrawCode39(const std::string& text, bool with_check, TCanvas& canvas,
                                   int64_t full_height) const {
  const std::string data = UpperAscii(text);
  TBarPainter bars(canvas, 8, std::min(height_, canvas.Bitmap().Height()));
  const auto draw_char = [&](unsigned char c, bool gap_after) {
    const char* row = Code39Row(c);
    for (int i = 0; i < 9; ++i) bars.Element(row[i] == 'w' ? wide_ : narrow_, i % 2 == 0);
    if (gap_after) bars.Element(narrow_, false);
  };

  draw_char('*', true);
  for (unsigned char c : data) draw_char(c, true);
  if (with_check) draw_char(static_cast<unsigned char>(Code39CheckCharacter(data)), true);
  draw_char('*', false);
  bars.Finish();

  if (human_readable_)
    DrawTextLine(text, static_cast<int32_t>((int64_t{narrow_} + wide_) / 2), canvas, full_height);
}

void TBarcodeGenerator::DrawTextLine(const std::string& text, int32_t x_mul, TCanvas& canvas,
                                     int64_t full_height) const {
  std::unique_ptr<TBitFont> font = glyph_file_.empty()
                                       ? std::make_unique<TBitFont>(false)
                                       : std::make_unique<TBitFont>(false, glyph_file_);
  const int64_t y = full_height - kTextLineHeight;
  // A line clipped away with the bottom of an oversized picture is not drawn at all.
  if (y >= canvas.Bitmap().Height() || y + kTextLineHeight <= 0) return;
  TTextStyle style;
  style.XMul = x_mul;
  TRect r;
  font->DrawText(style, 0, static_cast<int32_t>(y), text, canvas, r);
}

void TBarcodeGenerator::Draw(int32_t x, int32_t y, TCanvas& canvas, TRect& r) const {
  if (!bitmap_) return;
  const int64_t w = bitmap_->Width(), h = bitmap_->Height();
  int64_t left = x, top = y;
  switch (rotation_) {
    case 1:
      top -= h;
      break;
    case 2:
      left -= w;
      top -= h;
      break;
    case 3:
      left -= w;
      break;
    default:
      break;
  }
  canvas.copy_mode = TCopyMode::SrcAnd;
  canvas.Draw(SaturateToInt32(left), SaturateToInt32(top), *bitmap_);
  r = {SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(left + w),
       SaturateToInt32(top + h)};
}

}  // namespace tessera
