/*
 * Parses decimal 32-bit integers by hand: TryStrToInt does the parsing, and StrToInt turns its
 * failure into an EConvertError carrying the text.
 */
#include "platform/Convert.h"

#include "platform/Errors.h"

namespace tessera {

bool TryStrToInt(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Empty text, blanks only, or a lone sign leave no digits.
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Caps the value at 2^31 so the 64-bit sum cannot overflow however many digits follow.
    // "2147483648" passes here but fails the range check below, while "-2147483648" is kept.
    if (magnitude > int64_t{2147483648}) return false;
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX || signed_value < INT32_MIN) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}

int32_t StrToInt(const std::string& text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(text);
  return value;
}

}  // namespace tessera
