#pragma once
// Whole-number conversion shared by every parser of command lines and answers.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace tessera {

// Decimal 32-bit integer: optional leading blanks, optional sign, digits, nothing after.
// Anything else (an empty text, trailing blanks, overflow) raises EConvertError.
int32_t StrToInt(const std::string& text);

// Same rules, but answers false instead of raising.
bool TryStrToInt(const std::string& text, int32_t& value);

// A 64-bit sum or difference brought back into 32 bits at the nearer end, so that values
// anywhere in the 32-bit range never wrap around.
constexpr int32_t SaturateToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace tessera
