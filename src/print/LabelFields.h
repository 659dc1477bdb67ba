#pragma once
// What the printer fills into the data of text and barcode lines when it prints one
// label: variable values, counter values and the date and time.

#include <cstdint>
#include <map>
#include <string>

namespace tessera {

struct TLabelFields {
  std::map<int32_t, std::string> variables;  // formatted text by variable number
  std::map<int32_t, std::string> counters;   // formatted text by counter number
  std::string date;                          // the "TD" reference
  std::string time;                          // the "TT" reference
};

// Expands a data field: quoted segments are printed as they stand (without their
// quotes); outside quotes, Vnn, Cnn, TD and TT are replaced by their values and any
// other byte is printed as it stands. Unknown numbers give empty text.
std::string ExpandData(const std::string& data, const TLabelFields& fields);

// Justifies a value in a field of the given length: "R" pads on the left, "L" on the
// right, anything else leaves it as it is; a longer value keeps its first characters.
std::string JustifyValue(const std::string& value, int32_t length, char align, char pad);

}  // namespace tessera
