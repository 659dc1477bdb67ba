#pragma once
// Shared pieces of the virtual printer's tests: a label output that records instead of
// rendering, a fixed clock, a small PCX writer and the program's reading of answers.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "emulator/PrinterInterpreter.h"
#include "platform/Bitmap.h"
#include "platform/Convert.h"
#include "support/FixedTime.h"

namespace tessera::testing {

class TRecordingOutput : public TLabelOutput {
 public:
  struct TJob {
    std::vector<std::string> lines;
    TLabelFields fields;
    int32_t copies;
  };
  void Print(const std::vector<std::string>& lines, const TLabelFields& fields,
             int32_t copies) override {
    jobs.push_back({lines, fields, copies});
  }
  std::vector<TJob> jobs;
};

// A one-bit, one-plane PCX file of the bitmap (black dots as clear bits), RLE-encoded.
inline std::string MakePcx(const TBitmap& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  const int32_t bytes_per_line = ((w + 15) / 16) * 2;
  std::string header(128, '\0');
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = 1;
  auto put16 = [&](int at, int32_t v) {
    header[at] = static_cast<char>(v & 0xFF);
    header[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put16(8, w - 1);
  put16(10, h - 1);
  put16(12, 300);
  put16(14, 300);
  // Palette: black, then white.
  header[16 + 3] = header[16 + 4] = header[16 + 5] = static_cast<char>(0xFF);
  header[65] = 1;
  put16(66, bytes_per_line);
  put16(68, 1);
  std::string data;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t b = 0; b < bytes_per_line; ++b) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int32_t x = b * 8 + bit;
        bool white = x >= w || !picture.IsBlack(x, y);
        if (white) byte |= static_cast<uint8_t>(0x80 >> bit);
      }
      // Every byte as a run of one, so the encoding is plain and always valid.
      data += static_cast<char>(0xC1);
      data += static_cast<char>(byte);
    }
  }
  return header + data;
}

// The program's cleaning of an answer to a variable value: drop everything up to and
// including each CR; with exactly one CR dropped, also drop every LF, CR and "?".
inline std::string CleanPrompt(std::string text) {
  int removed = 0;
  for (size_t cr; (cr = text.find('\r')) != std::string::npos; ++removed) text.erase(0, cr + 1);
  if (removed == 1) {
    std::string kept;
    for (char c : text) {
      if (c != '\n' && c != '\r' && c != '?') kept += c;
    }
    text = kept;
  }
  return text;
}

// Entries of a "GI"/"FI" answer, read by the listing grammar: drop two lines, then each
// line beginning with a blank is a name (columns 2-11, trimmed) and a size (columns
// 11-26, a decimal number); the first other line ends the list and is returned in end.
struct TListed {
  std::string name;
  int32_t size;
  bool operator==(const TListed&) const = default;
};
inline bool ReadListing(const std::string& answer, std::vector<TListed>& entries,
                        std::string& end) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    size_t crlf = answer.find("\r\n", start);
    if (crlf == std::string::npos) {
      lines.push_back(answer.substr(start));
      break;
    }
    lines.push_back(answer.substr(start, crlf - start));
    start = crlf + 2;
  }
  entries.clear();
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != ' ') {
      end = line;
      return true;
    }
    std::string name = line.substr(1, 10);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
    int32_t size = 0;
    if (!TryStrToInt(line.size() > 10 ? line.substr(10, 16) : std::string(), size)) return false;
    entries.push_back({name, size});
  }
  return false;
}

}  // namespace tessera::testing
