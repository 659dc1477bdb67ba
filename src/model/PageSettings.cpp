/*
 * Reads and writes the form header of a template. LoadFromStream rewinds, trims each line and
 * hands it to ParseHeaderLine, which sets the field the first letter names and skips element and
 * other lines. SaveToStream writes the same fields back in a fixed order.
 */
#include "model/PageSettings.h"

#include "model/Toolkit.h"

namespace tessera {

std::string TrimControls(const std::string& line) {
  // Compares as unsigned so that Windows-1251 letters, negative as plain char, are not taken for
  // blanks: "\tQ400,24\r" becomes "Q400,24".
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0, end = line.size();
  while (begin < end && blank(line[begin])) ++begin;
  while (end > begin && blank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

namespace {

char UpCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads only the first comma-separated field: "9,5" gives 9.
int32_t FirstField(std::string rest) {
  std::string field;
  NextField(rest, ",", field);
  return StrToInt(field);
}

}  // namespace

void TPageSettings::Reset() {
  Name = "Untitled";
  YSize = 400;
  Distance = 40;
  MarginLeft = 0;
  MarginTop = 0;
  CodePage = 1;
  Brightness = 9;
  Counters.Clear();
  Variables.Clear();
}

void TPageSettings::SaveToStream(TMemoryStream& stream) const {
  std::string head = "FS\"" + Name + '"' + kCrLf;
  // Each list appends its own lines to the text it is given and returns the result, so the V lines
  // come before the C lines, both right after FS.
  head = Variables.EmitLines(head);
  head = Counters.EmitLines(head);
  stream.Write(head);
  stream.Write(Format("D%d\r\n", Brightness));
  stream.Write(Format("I%d\r\n", CodePage));
  stream.Write(Direction ? "ZB\r\n" : "ZT\r\n");
  stream.Write(Format("Q%d,%d\r\n", YSize, Distance));
  stream.Write(Format("R%d,%d\r\n", MarginLeft, MarginTop));
}

bool TPageSettings::ParseHeaderLine(const std::string& line) {
  // Expects a non-empty line; LoadFromStream skips empty ones before calling.
  const char letter = line[0];
  std::string rest = line.substr(1), field;
  switch (letter) {
    case 'V':
      Variables.AddFromLine(rest);
      break;
    case 'C':
      Counters.AddFromLine(rest);
      break;
    case 'D':
      Brightness = FirstField(rest);
      break;
    case 'I':
      CodePage = FirstField(rest);
      break;
    case 'Q': {
      NextField(rest, ",", field);
      YSize = StrToInt(field);
      if (YSize == 0) YSize = 400;
      // The gap may carry the printer's mark letter in front ("B24") and an offset
      // after it ("24+0", "24-2"); only the gap itself is kept.
      NextField(rest, ",", field);
      // Example: "Q400,B24+0" gives YSize 400, then the gap field "B24+0" loses "B" and "+0" and
      // leaves Distance 24.
      std::string gap = field;
      if (!gap.empty() && (gap[0] < '0' || gap[0] > '9')) gap.erase(0, 1);
      const size_t sign = gap.find_first_of("-+");
      if (sign != std::string::npos) gap.resize(sign);
      // A bad gap is reported as the file has it, not as what is left after the cuts.
      if (!TryStrToInt(gap, Distance)) throw EConvertError(field);
      break;
    }
    case 'R':
      NextField(rest, ",", field);
      MarginLeft = StrToInt(field);
      NextField(rest, ",", field);
      MarginTop = StrToInt(field);
      break;
    case 'Z':
      if (!rest.empty()) Direction = UpCase(rest[0]) != 'T';
      break;
    case 'F':
      if (rest.empty()) break;
      switch (UpCase(rest[0])) {
        case 'S':
        case 'I':
          Name = rest.size() > 3 ? rest.substr(2, rest.size() - 3) : std::string();
          break;
        case 'E':
          return false;
        default:
          break;
      }
      break;
    default:  // element lines, "T" format lines, print lines, lower-case letters
      break;
  }
  return true;
}

void TPageSettings::LoadFromStream(TMemoryStream& stream) {
  stream.SetPosition(0);
  std::string raw;
  for (;;) {
    // The line is parsed before the end is checked, so a last line without a line break still
    // counts; "FE" stops reading even when lines follow.
    const bool exhausted = ReadLine(stream, raw) == TLineStatus::EndOfStream;
    const std::string line = TrimControls(raw);
    if (!line.empty() && !ParseHeaderLine(line)) return;
    if (exhausted) return;
  }
}

}  // namespace tessera
