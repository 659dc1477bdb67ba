/*
 * Implements an in-memory bitmap: the constructor rounds the depth, bounds the size, allocates
 * zeroed pixel memory with rows padded to four bytes, and binds four member-function pointers to
 * that depth's pixel routines. Random access (Set/Get) checks coordinates against the header and
 * counts rows in memory order. Sequential access (Write/Read) starts at SetCursor and advances
 * Cursor by whole bytes, or BitPos by pixels below 8 bits. Draw converts every memory row to
 * opaque 32-bit colour on a TBitmap, flipping bottom-up pictures.
 */
#include "image/UniDIB.h"

#include <algorithm>
#include <cstring>

#include "platform/Errors.h"

namespace tessera {

namespace {

// Rounds up to the next supported depth: 0 gives 1, 5 gives 8, 17 gives 24, and anything above 24
// gives 32.
int ChosenBitCount(uint8_t requested) {
  for (int candidate : {1, 4, 8, 16, 24}) {
    if (requested <= candidate) return candidate;
  }
  return 32;
}

uint16_t LoadWord(const uint8_t* p) {
  // Little-endian: the bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void StoreWord(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
}
uint32_t BitField(uint32_t v, int from, int count) {
  // Takes count bits starting at bit from; for example BitField(0x00ABCDEF, 8, 5) is 0xABCD & 0x1F
  // = 0x0D. Callers here use counts of 1 and 5.
  return (v >> from) & ((1u << count) - 1);
}

}  // namespace

uint16_t PackPixel16(uint32_t v, int variant) {
  uint32_t w = 0;
  switch (variant) {
    case 0:
      // Variant 0 takes the low five bits of bytes 2, 1 and 0 into bits 14–10, 9–5 and 4–0,
      // leaving bit 15 clear; 0x001F001F packs to 0x7C1F.
      w = BitField(v, 16, 5) << 10 | BitField(v, 8, 5) << 5 | BitField(v, 0, 5);
      break;
    case 1:
      // Variant 1 moves bit 16 into bit 15 and takes the 5-bit field from bits 17–21 instead of
      // 16–20.
      w = BitField(v, 16, 1) << 15 | BitField(v, 17, 5) << 10 | BitField(v, 8, 5) << 5 |
          BitField(v, 0, 5);
      break;
    case 2:
      // Variant 2 moves bit 8 into bit 15 and takes the middle field from bits 9–13.
      w = BitField(v, 8, 1) << 15 | BitField(v, 16, 5) << 10 | BitField(v, 9, 5) << 5 |
          BitField(v, 0, 5);
      break;
    default:  // 3
      // Variant 3 moves bit 0 into bit 15 and takes the low field from bits 1–5.
      w = BitField(v, 0, 1) << 15 | BitField(v, 16, 5) << 10 | BitField(v, 8, 5) << 5 |
          BitField(v, 1, 5);
      break;
  }
  return static_cast<uint16_t>(w);
}

uint32_t UnpackPixel16(uint16_t word, int variant) {
  const uint32_t w = word;
  // Every case puts each field back where PackPixel16 took it from, so unpacking a packed value
  // returns it with only the packed bits kept.
  switch (variant) {
    case 0:
      return BitField(w, 10, 5) << 16 | BitField(w, 5, 5) << 8 | BitField(w, 0, 5);
    case 1:
      return BitField(w, 10, 5) << 17 | BitField(w, 15, 1) << 16 | BitField(w, 5, 5) << 8 |
             BitField(w, 0, 5);
    case 2:
      return BitField(w, 10, 5) << 16 | BitField(w, 5, 5) << 9 | BitField(w, 15, 1) << 8 |
             BitField(w, 0, 5);
    default:  // 3: the exact reverse of its packing
      return BitField(w, 10, 5) << 16 | BitField(w, 5, 5) << 8 | BitField(w, 0, 5) << 1 |
             BitField(w, 15, 1);
  }
}

TUniDIB::TUniDIB(int32_t width, int32_t height, uint8_t bit_count, uint8_t variant) {
  const int bits = ChosenBitCount(bit_count);
  // The variant is checked only for 16 bits; other depths ignore it.
  if (bits == 16 && variant > 3) {
    throw ETessera(Format("No pixel operations for 16-bit variant %d", variant));
  }
  Header.BitCount = static_cast<uint16_t>(bits);
  // A width of zero or below becomes 1; a zero height becomes 1, while a negative height is kept
  // and marks top-down rows.
  Header.Width = width > 0 ? width : 1;
  Header.Height = height != 0 ? height : 1;
  // Stride and memory follow the header, so a damaged size can never make them disagree.
  const int64_t abs_height = Header.Height < 0 ? -int64_t{Header.Height} : Header.Height;
  // Compared in 64 bits, so width times height cannot overflow before the test.
  if (Header.Width > kMaxSide || abs_height > kMaxSide ||
      int64_t{Header.Width} * abs_height > kMaxPixels) {
    throw ETessera(Format("Picture of %d x %lld dots is too large", Header.Width,
                          static_cast<long long>(abs_height)));
  }
  if (bits <= 8) {
    // Colors becomes 2, 16 or 256; only these depths set Palettized.
    Colors = 1 << bits;
    Palettized = 1;
  }
  // Bits per row rounded up to whole 32-bit units: width 10 at 24 bits is 240 bits, (240 + 31) /
  // 32 = 8 units, so Stride is 32 bytes.
  Stride = static_cast<int32_t>((int64_t{bits} * Header.Width + 31) / 32 * 4);
  // Every sequential routine checks its offsets against ImageSize.
  ImageSize = static_cast<int32_t>(abs_height * Stride);
  Bits.assign(static_cast<size_t>(ImageSize), 0);

  // The pointers stay bound for the object's life, while Draw reads Header.BitCount directly;
  // changing BitCount afterwards would make the two disagree.
  switch (bits) {
    case 1:
      set_pixel_ = &TUniDIB::Set1, get_pixel_ = &TUniDIB::Get1;
      write_next_ = &TUniDIB::Write1, read_next_ = &TUniDIB::Read1;
      break;
    case 4:
      set_pixel_ = &TUniDIB::Set4, get_pixel_ = &TUniDIB::Get4;
      write_next_ = &TUniDIB::Write4, read_next_ = &TUniDIB::Read4;
      break;
    case 8:
      set_pixel_ = &TUniDIB::Set8, get_pixel_ = &TUniDIB::Get8;
      write_next_ = &TUniDIB::Write8, read_next_ = &TUniDIB::Read8;
      break;
    case 16:
      // Variants above 3 were rejected earlier, so default serves only variant 3.
      switch (variant) {
        case 0:
          set_pixel_ = &TUniDIB::Set16<0>, get_pixel_ = &TUniDIB::Get16<0>;
          write_next_ = &TUniDIB::Write16<0>, read_next_ = &TUniDIB::Read16<0>;
          break;
        case 1:
          set_pixel_ = &TUniDIB::Set16<1>, get_pixel_ = &TUniDIB::Get16<1>;
          write_next_ = &TUniDIB::Write16<1>, read_next_ = &TUniDIB::Read16<1>;
          break;
        case 2:
          set_pixel_ = &TUniDIB::Set16<2>, get_pixel_ = &TUniDIB::Get16<2>;
          write_next_ = &TUniDIB::Write16<2>, read_next_ = &TUniDIB::Read16<2>;
          break;
        default:
          set_pixel_ = &TUniDIB::Set16<3>, get_pixel_ = &TUniDIB::Get16<3>;
          write_next_ = &TUniDIB::Write16<3>, read_next_ = &TUniDIB::Read16<3>;
          break;
      }
      break;
    case 24:
      set_pixel_ = &TUniDIB::Set24, get_pixel_ = &TUniDIB::Get24;
      write_next_ = &TUniDIB::Write24, read_next_ = &TUniDIB::Read24;
      break;
    default:
      set_pixel_ = &TUniDIB::Set32, get_pixel_ = &TUniDIB::Get32;
      write_next_ = &TUniDIB::Write32, read_next_ = &TUniDIB::Read32;
      break;
  }
}

void TUniDIB::SetPalette(TLogPalette entries) {
  // Only palettized depths have a table; the first Colors entries are copied into blue-green-red
  // order.
  if (Palettized != 1) return;
  for (int i = 0; i < Colors; ++i) {
    const TPaletteEntry& e = entries.Entries[i];
    ColorTable[i] = TRgbQuad{e.Blue, e.Green, e.Red, e.Flags};
  }
  // The record is taken by value, so only the stored copy gets version 0x300 and a count equal to
  // Colors.
  entries.Version = 0x300;
  entries.Count = static_cast<uint16_t>(Colors);
  Palette = entries;
}

void TUniDIB::Draw(TBitmap& target) const {
  // Columns are clipped to the target's width; rows beyond its height are skipped below.
  const int32_t width = std::min(Header.Width, target.Width());
  const int32_t height = AbsHeight();
  uint32_t two[2];
  // Table entries 0 and 1 are turned into opaque colours once, so the 1-bit loop needs one array
  // index per dot.
  for (int i = 0; i < 2; ++i) {
    const TRgbQuad& q = ColorTable[i];
    two[i] = 0xFF000000u | uint32_t{q.Red} << 16 | uint32_t{q.Green} << 8 | q.Blue;
  }
  for (int32_t mem_row = 0; mem_row < height; ++mem_row) {
    // In a bottom-up picture memory row 0 is the bottom row: with height 5, memory row 0 goes to y
    // = 4.
    const int32_t y = BottomUp() ? height - 1 - mem_row : mem_row;
    if (y >= target.Height()) continue;
    uint32_t* out = target.Scanline(y);
    const uint8_t* row = Row(mem_row);
    if (Header.BitCount == 1) {
      // Two-colour pictures are the common case: one table look-up per dot.
      for (int32_t x = 0; x < width; ++x) out[x] = two[(row[x >> 3] >> (7 - (x & 7))) & 1];
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      uint32_t rgb = 0;  // 0x00RRGGBB
      switch (Header.BitCount) {
        case 16: {
          const uint16_t w = LoadWord(row + 2 * x);
          // Every packing puts its three 5-bit fields at bits 14–10, 9–5 and 4–0, so one decoding
          // serves all variants; bit 15 is ignored.
          const uint32_t r = BitField(w, 10, 5), g = BitField(w, 5, 5), b = BitField(w, 0, 5);
          // Widens 5 bits to 8 by repeating the top bits: 31 becomes 255 and 16 becomes 128 | 4 =
          // 132.
          rgb = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
          break;
        }
        case 24:
        case 32: {
          const uint8_t* p = row + static_cast<size_t>(x) * (Header.BitCount / 8);
          // The bytes hold blue, green, red; the fourth byte of a 32-bit pixel is ignored.
          rgb = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
          break;
        }
        default: {
          // 4- and 8-bit pixels go through the bound getter with the memory row; the mask keeps
          // the index within the 256-entry table.
          const TRgbQuad& q = ColorTable[GetPixel(x, mem_row) & 0xFF];
          rgb = uint32_t{q.Red} << 16 | uint32_t{q.Green} << 8 | q.Blue;
          break;
        }
      }
      out[x] = 0xFF000000u | rgb;
    }
  }
}

void TUniDIB::SetCursor(int32_t x, int32_t y) {
  BitPos = x;
  // For 1 and 4 bits, BitCount / 8 is 0, so Cursor is the row start and BitPos counts pixels from
  // it. At 8 bits with Stride 12, (3, 2) gives offset 27.
  Cursor = int64_t{y} * Stride + int64_t{x} * (Header.BitCount / 8);
}

int64_t TUniDIB::NextOffset(int64_t bytes) const {
  // Returns -1 when the cursor is negative or the access would pass the end; callers still
  // advance, so writes past the end are dropped.
  if (Cursor < 0 || Cursor + bytes > ImageSize) return -1;
  return Cursor;
}

// --- 1 bit: leftmost pixel in the most significant bit.

void TUniDIB::Set1(int32_t x, int32_t y, uint32_t v) {
  if (!Inside(x, y)) return;
  uint8_t& b = Row(y)[x / 8];
  // x = 10 addresses byte 1 with mask 0x80 >> 2 = 0x20.
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
  b = v != 0 ? (b | mask) : (b & ~mask);
}

uint32_t TUniDIB::Get1(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  return (Row(y)[x / 8] >> (7 - x % 8)) & 1;
}

void TUniDIB::Write1(uint32_t v) {
  // BitPos advances even when the byte is out of range, so later pixels keep their positions.
  const int64_t at = Cursor + BitPos / 8;
  if (BitPos >= 0 && at >= 0 && at < ImageSize) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (BitPos % 8));
    Bits[at] = v != 0 ? (Bits[at] | mask) : (Bits[at] & ~mask);
  }
  ++BitPos;
}

uint32_t TUniDIB::Read1() {
  const int64_t at = Cursor + BitPos / 8;
  uint32_t v = 0;
  if (BitPos >= 0 && at >= 0 && at < ImageSize) v = (Bits[at] >> (7 - BitPos % 8)) & 1;
  ++BitPos;
  return v;
}

// --- 4 bits: left pixel in the high nibble.

void TUniDIB::Set4(int32_t x, int32_t y, uint32_t v) {
  if (!Inside(x, y)) return;
  uint8_t& b = Row(y)[x / 2];
  // Even x fills the high nibble and odd x the low one; only the low four bits of v are stored.
  b = x % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4)
                 : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
}

uint32_t TUniDIB::Get4(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t b = Row(y)[x / 2];
  return x % 2 == 0 ? b >> 4 : b & 0x0F;
}

void TUniDIB::Write4(uint32_t v) {
  const int64_t at = Cursor + BitPos / 2;
  if (BitPos >= 0 && at >= 0 && at < ImageSize) {
    uint8_t& b = Bits[at];
    b = BitPos % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4)
                        : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
  }
  ++BitPos;
}

uint32_t TUniDIB::Read4() {
  const int64_t at = Cursor + BitPos / 2;
  uint32_t v = 0;
  if (BitPos >= 0 && at >= 0 && at < ImageSize) {
    v = BitPos % 2 == 0 ? Bits[at] >> 4 : Bits[at] & 0x0F;
  }
  ++BitPos;
  return v;
}

// --- 8 bits.

void TUniDIB::Set8(int32_t x, int32_t y, uint32_t v) {
  // Only the low byte of the value is kept.
  if (Inside(x, y)) Row(y)[x] = static_cast<uint8_t>(v);
}

uint32_t TUniDIB::Get8(int32_t x, int32_t y) const {
  return Inside(x, y) ? Row(y)[x] : 0;
}

void TUniDIB::Write8(uint32_t v) {
  const int64_t at = NextOffset(1);
  if (at >= 0) Bits[at] = static_cast<uint8_t>(v);
  // The cursor moves even when the write was dropped, matching the reads.
  ++Cursor;
}

uint32_t TUniDIB::Read8() {
  const int64_t at = NextOffset(1);
  ++Cursor;
  return at >= 0 ? Bits[at] : 0;
}

// --- 16 bits, one packing per variant.

template <int Variant>
void TUniDIB::Set16(int32_t x, int32_t y, uint32_t v) {
  // Two bytes per pixel, stored as a little-endian word.
  if (Inside(x, y)) StoreWord(Row(y) + 2 * static_cast<size_t>(x), PackPixel16(v, Variant));
}

template <int Variant>
uint32_t TUniDIB::Get16(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  return UnpackPixel16(LoadWord(Row(y) + 2 * static_cast<size_t>(x)), Variant);
}

template <int Variant>
void TUniDIB::Write16(uint32_t v) {
  const int64_t at = NextOffset(2);
  if (at >= 0) StoreWord(Bits.data() + at, PackPixel16(v, Variant));
  // Advances by a whole pixel whether or not the word was stored.
  Cursor += 2;
}

template <int Variant>
uint32_t TUniDIB::Read16() {
  const int64_t at = NextOffset(2);
  Cursor += 2;
  return at >= 0 ? UnpackPixel16(LoadWord(Bits.data() + at), Variant) : 0;
}

// --- 24 bits: value bits 0-7, 8-15, 16-23 in that order.

void TUniDIB::Set24(int32_t x, int32_t y, uint32_t v) {
  if (!Inside(x, y)) return;
  uint8_t* p = Row(y) + 3 * static_cast<size_t>(x);
  // Byte 0 of the value is stored first, then bytes 1 and 2; byte 3 is dropped.
  p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8),
  p[2] = static_cast<uint8_t>(v >> 16);
}

uint32_t TUniDIB::Get24(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t* p = Row(y) + 3 * static_cast<size_t>(x);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

void TUniDIB::Write24(uint32_t v) {
  const int64_t at = NextOffset(3);
  if (at >= 0) {
    Bits[at] = static_cast<uint8_t>(v), Bits[at + 1] = static_cast<uint8_t>(v >> 8),
    Bits[at + 2] = static_cast<uint8_t>(v >> 16);
  }
  Cursor += 3;
}

uint32_t TUniDIB::Read24() {
  const int64_t at = NextOffset(3);
  Cursor += 3;
  // A pixel that would cross the end of the memory reads as 0 rather than in part.
  if (at < 0) return 0;
  return uint32_t{Bits[at]} | uint32_t{Bits[at + 1]} << 8 | uint32_t{Bits[at + 2]} << 16;
}

// --- 32 bits, little-endian.

void TUniDIB::Set32(int32_t x, int32_t y, uint32_t v) {
  if (!Inside(x, y)) return;
  uint8_t* p = Row(y) + 4 * static_cast<size_t>(x);
  // Little-endian: byte i of the value goes to p[i].
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t TUniDIB::Get32(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t* p = Row(y) + 4 * static_cast<size_t>(x);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void TUniDIB::Write32(uint32_t v) {
  const int64_t at = NextOffset(4);
  if (at >= 0) {
    for (int i = 0; i < 4; ++i) Bits[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  Cursor += 4;
}

uint32_t TUniDIB::Read32() {
  const int64_t at = NextOffset(4);
  Cursor += 4;
  // Returns 0 if any of the four bytes would pass the end.
  if (at < 0) return 0;
  return uint32_t{Bits[at]} | uint32_t{Bits[at + 1]} << 8 | uint32_t{Bits[at + 2]} << 16 |
         uint32_t{Bits[at + 3]} << 24;
}

}  // namespace tessera
