#include "platform/Errors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tessera {

std::string EscapeControlBytes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// The text of a file reaches the terminal through this message, so control bytes are shown
// escaped rather than obeyed; Field() keeps the bytes as they were.
namespace {

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + std::string&&.
std::string ConvertMessage(const std::string& field) {
  std::string text(1, '\'');
  text += EscapeControlBytes(field);
  text += "' is not a valid integer value";
  return text;
}

}  // namespace

EConvertError::EConvertError(const std::string& field)
    : ETessera(ConvertMessage(field)), field_(field) {}

EListError::EListError(long long index)
    : ETessera("List index out of bounds (" + std::to_string(index) + ")") {}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace tessera
