#pragma once
// An in-memory device-independent bitmap of a chosen colour depth. Pictures are
// decoded straight into its pixel memory and then drawn onto a TBitmap.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace tessera {

// The 40-byte information header of a device-independent bitmap.
struct TDibHeader {
  uint32_t Size = 40;
  int32_t Width = 0;
  int32_t Height = 0;  // positive: bottom-up rows; negative: top-down
  uint16_t Planes = 1;
  uint16_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t SizeImage = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;
  uint32_t ClrImportant = 0;
};
static_assert(sizeof(TDibHeader) == 40);

// One colour-table entry, in the order the pixel memory's palette uses.
struct TRgbQuad {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  uint8_t Reserved = 0;
};

struct TPaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;
};

// A logical palette record: version and count words, then 256 entries.
struct TLogPalette {
  uint16_t Version = 0;
  uint16_t Count = 0;
  TPaletteEntry Entries[256];
};

class TUniDIB {
 public:
  // Largest picture accepted: the same bounds as a TBitmap, so every image can be drawn.
  static constexpr int32_t kMaxSide = TBitmap::kMaxSide;
  static constexpr int64_t kMaxPixels = TBitmap::kMaxPixels;

  // bit_count is rounded up to 1, 4, 8, 16, 24 or 32; variant chooses the 16-bit packing
  // (0 to 3). A width below 1 or a height of 0 counts as 1. Raises ETessera for a picture
  // beyond the bounds above or a 16-bit variant above 3.
  TUniDIB(int32_t width, int32_t height, uint8_t bit_count, uint8_t variant = 0);
  TUniDIB(const TUniDIB&) = delete;
  TUniDIB& operator=(const TUniDIB&) = delete;

  // Sets the colour table from the first Colors entries; does nothing above 8 bits.
  void SetPalette(TLogPalette entries);
  // Plain copy of the whole picture onto the target at its origin, clipped to the target.
  void Draw(TBitmap& target) const;
  void Draw(TCanvas& canvas) const { Draw(canvas.Bitmap()); }

  // Rows are counted in memory order: row 0 is the first row of the pixel memory.
  // Coordinates outside the picture are ignored by writes and read as 0.
  void SetPixel(int32_t x, int32_t y, uint32_t value) { (this->*set_pixel_)(x, y, value); }
  uint32_t GetPixel(int32_t x, int32_t y) const { return (this->*get_pixel_)(x, y); }
  // Sequential access from the point given to SetCursor; stops at the end of the memory.
  void SetCursor(int32_t x, int32_t y);
  void WriteNext(uint32_t value) { (this->*write_next_)(value); }
  uint32_t ReadNext() { return (this->*read_next_)(); }

  int32_t Width() const { return Header.Width; }
  int32_t AbsHeight() const { return Header.Height < 0 ? -Header.Height : Header.Height; }
  bool BottomUp() const { return Header.Height > 0; }
  int BitCount() const { return Header.BitCount; }
  uint8_t* Row(int32_t y) { return Bits.data() + static_cast<size_t>(y) * Stride; }
  const uint8_t* Row(int32_t y) const { return Bits.data() + static_cast<size_t>(y) * Stride; }

  TDibHeader Header;
  TRgbQuad ColorTable[256] = {};
  std::vector<uint8_t> Bits;           // zero at creation
  std::optional<TLogPalette> Palette;  // the last record given to SetPalette
  int64_t Cursor = 0;                  // byte offset for the sequential operations
  int32_t Stride = 0;
  int32_t BitPos = 0;
  int32_t ImageSize = 0;
  int32_t Palettized = 0;
  int32_t Colors = 0;

 private:
  using TSetPixel = void (TUniDIB::*)(int32_t, int32_t, uint32_t);
  using TGetPixel = uint32_t (TUniDIB::*)(int32_t, int32_t) const;
  using TWriteNext = void (TUniDIB::*)(uint32_t);
  using TReadNext = uint32_t (TUniDIB::*)();

  bool Inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < Header.Width && y < AbsHeight();
  }
  // Byte offset of the sequential position, or -1 when `bytes` would leave the memory.
  int64_t NextOffset(int64_t bytes) const;

  void Set1(int32_t x, int32_t y, uint32_t v);
  uint32_t Get1(int32_t x, int32_t y) const;
  void Write1(uint32_t v);
  uint32_t Read1();
  void Set4(int32_t x, int32_t y, uint32_t v);
  uint32_t Get4(int32_t x, int32_t y) const;
  void Write4(uint32_t v);
  uint32_t Read4();
  void Set8(int32_t x, int32_t y, uint32_t v);
  uint32_t Get8(int32_t x, int32_t y) const;
  void Write8(uint32_t v);
  uint32_t Read8();
  template <int Variant>
  void Set16(int32_t x, int32_t y, uint32_t v);
  template <int Variant>
  uint32_t Get16(int32_t x, int32_t y) const;
  template <int Variant>
  void Write16(uint32_t v);
  template <int Variant>
  uint32_t Read16();
  void Set24(int32_t x, int32_t y, uint32_t v);
  uint32_t Get24(int32_t x, int32_t y) const;
  void Write24(uint32_t v);
  uint32_t Read24();
  void Set32(int32_t x, int32_t y, uint32_t v);
  uint32_t Get32(int32_t x, int32_t y) const;
  void Write32(uint32_t v);
  uint32_t Read32();

  TSetPixel set_pixel_ = nullptr;
  TGetPixel get_pixel_ = nullptr;
  TWriteNext write_next_ = nullptr;
  TReadNext read_next_ = nullptr;
};

// The 16-bit word packings of the four variants, exposed for the pixel operations' tests.
uint16_t PackPixel16(uint32_t value, int variant);
uint32_t UnpackPixel16(uint16_t word, int variant);

}  // namespace tessera
