#pragma once
// What a template says about the label as a whole, written as the form header:
// FS"name", the V and C declarations, then D, I, Z, Q and R.

#include <cstdint>
#include <string>

#include "model/Variables.h"
#include "platform/Stream.h"

namespace tessera {

class TPageSettings {
 public:
  TPageSettings() { Reset(); }
  TPageSettings(const TPageSettings&) = delete;
  TPageSettings& operator=(const TPageSettings&) = delete;

  // Defaults of a new template. Direction is kept: it outlives the template.
  void Reset();
  // Writes the form header at the stream's position; no "FE".
  void SaveToStream(TMemoryStream& stream) const;
  // Reads the header lines of a whole template text from the stream's start, up to
  // "FE". Does not reset first. A bad number raises EConvertError and leaves the
  // values read before it.
  void LoadFromStream(TMemoryStream& stream);

  std::string Name;        // form name in the printer
  int32_t YSize = 400;     // label length in dots
  int32_t Distance = 40;   // gap between labels in dots
  int32_t MarginLeft = 0;  // reference point
  int32_t MarginTop = 0;
  int32_t CodePage = 1;    // 0 IBM, 1 BUL, 2 RUS
  int32_t Brightness = 9;  // darkness 0..9
  bool Direction = false;  // false "T", true "B"
  TVariableList Variables;
  TCounterList Counters;

 private:
  // Handles one trimmed header line; false once "FE" ends the header.
  bool ParseHeaderLine(const std::string& line);
};

// Drops leading and trailing bytes 0..32 (blanks and control characters). Bytes of
// 128 and above are text (Windows-1251), never blanks.
std::string TrimControls(const std::string& line);

}  // namespace tessera
