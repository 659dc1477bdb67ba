/*
 * Fills the data of one text or barcode line with a label's values. ExpandData walks the data
 * once, copying quoted runs without their quotes and replacing three-byte Vnn and Cnn and two-byte
 * TD and TT references from a TLabelFields. JustifyValue fits one value into its declared width.
 */
#include "print/LabelFields.h"

#include <cctype>

namespace tessera {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "Vnn" / "Cnn" at position i: the number, or -1.
int32_t ReferenceNumber(const std::string& data, size_t i, char letter) {
  // Both digits must follow the letter, so "V1" at the end of the data or "V1A" stays plain text;
  // the size test also keeps data[i + 2] in range.
  if (i + 2 >= data.size() || data[i] != letter) return -1;
  if (!IsDigit(data[i + 1]) || !IsDigit(data[i + 2])) return -1;
  return (data[i + 1] - '0') * 10 + (data[i + 2] - '0');
}

std::string Lookup(const std::map<int32_t, std::string>& values, int32_t number) {
  auto it = values.find(number);
  return it == values.end() ? std::string() : it->second;
}

}  // namespace

std::string ExpandData(const std::string& data, const TLabelFields& fields) {
  std::string out;
  size_t i = 0;
  while (i < data.size()) {
    if (data[i] == '"') {
      size_t close = data.find('"', i + 1);
      // An unclosed quote runs to the end: the rest is copied as it stands and i lands past the
      // end, which ends the loop.
      if (close == std::string::npos) close = data.size();
      out.append(data, i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    int32_t number;
    if ((number = ReferenceNumber(data, i, 'V')) >= 0) {
      out += Lookup(fields.variables, number);
      i += 3;
    } else if ((number = ReferenceNumber(data, i, 'C')) >= 0) {
      out += Lookup(fields.counters, number);
      i += 3;
    } else if (data.compare(i, 2, "TD") == 0) {
      out += fields.date;
      i += 2;
    } else if (data.compare(i, 2, "TT") == 0) {
      out += fields.time;
      i += 2;
    } else {
      out += data[i++];
    }
  }
  return out;
}

std::string JustifyValue(const std::string& value, int32_t length, char align, char pad) {
  if (length < 0) length = 0;
  const size_t size = static_cast<size_t>(length);
  align = static_cast<char>(std::toupper(static_cast<unsigned char>(align)));
  // Cutting comes before alignment: "12345" in length 3 gives "123" whatever align says; a
  // negative length became 0 and gives empty text.
  if (value.size() > size) return value.substr(0, size);
  if (align == 'R') return std::string(size - value.size(), pad) + value;
  if (align == 'L') return value + std::string(size - value.size(), pad);
  return value;
}

}  // namespace tessera
