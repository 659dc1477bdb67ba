/*
 * Converts between Windows-1251 bytes and Unicode code points, and between Windows-1251 and UTF-8
 * strings. Bytes below 0x80 map to themselves, bytes from 0xC0 map by offset, and 0x80..0xBF go
 * through a 64-entry table. The reverse lookup is built from that same forward mapping, so the two
 * directions agree. Utf8ToWindows1251 decodes each character with DecodeUtf8 and maps it with
 * CharToCp1251, stopping at the first failure.
 */
#include "platform/CodePage1251.h"

#include <array>
#include <unordered_map>

namespace tessera {

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are the contiguous Cyrillic letters.
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Built on first call by running Cp1251ToChar over the 128 upper bytes. It therefore holds exactly
// the characters the forward direction produces. The function-local static is initialised once,
// even if several threads make the first call together.
const std::unordered_map<char32_t, char>& ReverseTable() {
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> t;
    for (int b = 0x80; b <= 0xFF; ++b)
      t[Cp1251ToChar(static_cast<unsigned char>(b))] = static_cast<char>(b);
    return t;
  }();
  return table;
}

}  // namespace

char32_t Cp1251ToChar(unsigned char byte) {
  if (byte < 0x80) return byte;
  // Example: byte 0xC5 gives 0x0410 + 5 = 0x0415.
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpperHalf[byte - 0x80];
}

bool CharToCp1251(char32_t c, char& byte) {
  if (c < 0x80) {
    byte = static_cast<char>(c);
    return true;
  }
  const auto& reverse = ReverseTable();
  const auto it = reverse.find(c);
  if (it == reverse.end()) return false;
  byte = it->second;
  return true;
}

bool DecodeUtf8(const std::string& s, size_t& i, char32_t& c) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  size_t extra;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The continuation bytes sit at i+1..i+extra, so the last of them must lie below s.size().
  if (i + extra >= s.size()) return false;
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Catches overlong forms, e.g. 0xC0 0x80 decodes to 0, which is below its minimum of 0x80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

bool Utf8ToWindows1251(const std::string& utf8, std::string& out, size_t& bad_offset) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    char32_t c;
    char byte;
    // CharToCp1251 alone would accept U+0098, so it is refused before the lookup.
    if (!DecodeUtf8(utf8, i, c) || c == 0x0098 || !CharToCp1251(c, byte)) {
      // The offset of the character's first byte, not the point where decoding stopped.
      bad_offset = at;
      return false;
    }
    out += byte;
  }
  return true;
}

std::string Windows1251ToUtf8(const std::string& bytes) {
  std::string out;
  for (const char byte : bytes) {
    const char32_t c = Cp1251ToChar(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace tessera
