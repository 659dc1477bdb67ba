#pragma once
// The lines that describe a label (page settings, declarations and elements), as the
// printer accepts them in a stored form or in immediate mode.

#include <cstdint>
#include <string>

namespace tessera {

// Longest label the printer feeds, in dots (500 mm at 8 dots per millimetre).
inline constexpr int32_t kMaxLabelLength = 4000;
// Width of the print head in dots; everything right of it falls off the label.
inline constexpr int32_t kPrintWidth = 384;

// Whether the line is one of the label lines: A, B, LO, LE, X, GG, TD, TT, V, C, D, I,
// Z, Q or R.
bool IsLabelLine(const std::string& line);

// Parses a label line with the template model. Empty when it is sound; otherwise the
// reason, for an "ERROR" answer.
std::string CheckLabelLine(const std::string& line);

}  // namespace tessera
