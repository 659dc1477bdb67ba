#pragma once
// The preview picture of a barcode: black bars on white at the printer's dot widths,
// turned by the element's rotation, optionally with the human-readable line under the bars.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"

namespace tessera {

// Barcode kinds as the barcode element passes them; any other value draws no bars.
enum TBarcodeKind : int32_t {
  bkEan13 = 0,
  bkEan8 = 1,
  bkUpcA = 2,
  bkCode39 = 3,
  bkCode39Check = 4
};

class TBarcodeGenerator {
 public:
  // Pictures are clipped (right and bottom edges cut) to at most this many dots a side and
  // in all, so that absurd widths or heights from a template never exhaust memory. The
  // clipping happens before rotation; realistic labels stay far below both bounds.
  static constexpr int32_t kMaxPictureSide = 16384;
  static constexpr int64_t kMaxPictureDots = int64_t{8} * 1024 * 1024;

  // Height of the human-readable line's band.
  static constexpr int32_t kTextLineHeight = 12;

  // Defaults, then a first picture of the empty text.
  TBarcodeGenerator();

  // Store one parameter each; the picture is rebuilt by the next SetText only.
  void SetRotation(int32_t rotation) { rotation_ = rotation; }
  void SetNarrow(int32_t narrow) { narrow_ = narrow; }
  void SetWide(int32_t wide) { wide_ = wide; }
  void SetHeight(int32_t height) { height_ = height; }
  void SetKind(int32_t kind) { kind_ = kind; }
  void SetHumanReadable(bool on) { human_readable_ = on; }
  // Off: the preview's sketch of the numeric kinds (fixed patterns, no check digit). On:
  // the symbols the printer prints (ExactBarcode.h); data the printer would refuse is
  // still sketched, so the element stays visible.
  void SetExact(bool on) { exact_ = on; }
  // Stores the text and rebuilds the picture. For the Code 39 kinds a missing glyph file
  // raises the font's error, and the generator is then left without a picture.
  void SetText(const std::string& text);

  // Where the human-readable line's font comes from; empty (the default) means the glyph
  // file beside the program.
  void SetGlyphFile(const std::string& path) { glyph_file_ = path; }

  void Regenerate();
  // Builds the (turned) picture of text for kind with the current parameters. Text that
  // a numeric kind cannot encode is reported through the host and gives a partial picture.
  TBitmap Generate(const std::string& text, int32_t kind) const;

  // Size of the unturned picture before clipping to the bounds above.
  struct TFullSize {
    int64_t width = 0;
    int64_t height = 0;
  };
  TFullSize FullSize(const std::string& text, int32_t kind) const;

  // ANDs the picture onto the canvas so that the symbol's own top-left corner lies at
  // (x, y) whatever the rotation, and returns the covered rectangle in r. The canvas keeps
  // the AND copy mode. Without a picture nothing happens and r is left as it was.
  void Draw(int32_t x, int32_t y, TCanvas& canvas, TRect& r) const;

  // The current picture; nullptr before the first successful generation.
  const TBitmap* Bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }
  const std::string& Text() const { return text_; }
  int32_t Rotation() const { return rotation_; }
  int32_t Narrow() const { return narrow_; }
  int32_t Height() const { return height_; }
  int32_t Wide() const { return wide_; }
  int32_t Kind() const { return kind_; }
  bool HumanReadable() const { return human_readable_; }
  bool Exact() const { return exact_; }

  // The Code 39 check character (modulo 43) of data as given (upper-cased first).
  static char Code39CheckCharacter(const std::string& data);

 private:
  void DrawNumeric(const std::string& text, int32_t digits, TCanvas& canvas,
                   int64_t full_height) const;
  // Width of the human-readable line of that many digits of a numeric kind.
  int64_t DigitLineWidth(int32_t digits) const;
  void DrawExactNumeric(const std::string& text, TCanvas& canvas, int64_t full_height) const;
  void DrawCode39(const std::string& text, bool with_check, TCanvas& canvas,
                  int64_t full_height) const;
  void DrawTextLine(const std::string& text, int32_t x_mul, TCanvas& canvas,
                    int64_t full_height) const;

  std::optional<TBitmap> bitmap_;
  std::string text_;
  int32_t rotation_ = 0;
  int32_t narrow_ = 1;
  int32_t height_ = 10;
  int32_t wide_ = 2;
  int32_t kind_ = bkEan13;
  bool human_readable_ = false;
  bool exact_ = false;
  std::string glyph_file_;
};

}  // namespace tessera
