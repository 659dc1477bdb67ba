#pragma once
// Whole-number conversion shared by every parser of command lines and answers.

#include <cstdint>
#include <string>

namespace tessera {

// Decimal 32-bit integer: optional leading blanks, optional sign, digits, nothing after.
// Anything else (an empty text, trailing blanks, overflow) raises EConvertError.
int32_t StrToInt(const std::string& text);

// Same rules, but answers false instead of raising.
bool TryStrToInt(const std::string& text, int32_t& value);

}  // namespace tessera
