/*
 * Holds the date and time field tables and turns three field indexes and a separator into two
 * strings: the printer command, from the fields' codes, and an example pattern, from their
 * patterns. FormatDateTimePattern renders such a pattern for a given time so the dialog can show a
 * sample. Every lookup goes through Field, which returns null for an index outside the table;
 * callers then fall back to empty text or a space.
 */
#include "dialogs/DateTimeFields.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tessera {

namespace {

// text is the list item, code goes into the command, and pattern goes into the example.
struct TField {
  const char* text;
  const char* code;
  const char* pattern;
};

// The row order is the list index the dialog uses. Row 0 "None" has an empty code and a one-space
// pattern.
constexpr std::array<TField, 6> kDateFields = {{{"None", "", " "},
                                                {"Year 2 digit", "Y2", "yy"},
                                                {"Year 4 digit", "Y4", "yyyy"},
                                                {"M with digits", "ME", "mm"},
                                                {"M with chars", "MN", "MMM"},
                                                {"Day", "DD", "dd"}}};
constexpr std::array<TField, 4> kTimeFields = {
    {{"None", "", " "}, {"Hour", "H", "hh"}, {"Min", "M", "nn"}, {"Sec", "S", "ss"}}};

const TField* Field(TDateTimeKind kind, int index) {
  if (index < 0) return nullptr;
  if (kind == TDateTimeKind::Date)
    return index < static_cast<int>(kDateFields.size()) ? &kDateFields[index] : nullptr;
  return index < static_cast<int>(kTimeFields.size()) ? &kTimeFields[index] : nullptr;
}

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

std::string Number(int value, int digits) {
  char buffer[16];
  // "%0*d" pads with zeros to at least digits without cutting: Number(7, 2) is "07" and
  // Number(2024, 2) stays "2024".
  std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
  return buffer;
}

int Wrap(int value, int count) {
  // Also maps negative values into range, e.g. Wrap(-1, 12) is 11, so out-of-range tm fields
  // cannot index past the name arrays.
  return ((value % count) + count) % count;
}

}  // namespace

int DateTimeFieldCount(TDateTimeKind kind) {
  return kind == TDateTimeKind::Date ? static_cast<int>(kDateFields.size())
                                     : static_cast<int>(kTimeFields.size());
}

std::string DateTimeFieldText(TDateTimeKind kind, int index) {
  const TField* f = Field(kind, index);
  return f ? f->text : "";
}

std::string DateTimeFieldCode(TDateTimeKind kind, int index) {
  const TField* f = Field(kind, index);
  return f ? f->code : "";
}

std::string DateTimeFieldPattern(TDateTimeKind kind, int index) {
  const TField* f = Field(kind, index);
  // A space, so a "None" field still takes a place in the example.
  return f ? f->pattern : " ";
}

std::string DateTimeCommand(TDateTimeKind kind, int i1, int i2, int i3,
                            const std::string& separator) {
  return std::string(kind == TDateTimeKind::Date ? "TD" : "TT") + DateTimeFieldCode(kind, i1) +
         separator + DateTimeFieldCode(kind, i2) + separator + DateTimeFieldCode(kind, i3);
}

std::string DateTimeExample(TDateTimeKind kind, int i1, int i2, int i3,
                            const std::string& separator) {
  // Quoting makes FormatDateTimePattern copy the separator as it is, even when it holds pattern
  // letters. The Date defaults with "-" give dd"-"mm"-"yy.
  const std::string quoted = "\"" + separator + "\"";
  return DateTimeFieldPattern(kind, i1) + quoted + DateTimeFieldPattern(kind, i2) + quoted +
         DateTimeFieldPattern(kind, i3);
}

std::string FormatDateTimePattern(const std::string& pattern, const std::tm& time) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Quoted text is copied up to the matching quote; when no closing quote follows, the rest is
    // copied and formatting ends.
    if (c == '"' || c == '\'') {
      const size_t end = pattern.find(c, i + 1);
      if (end == std::string::npos) {
        out += pattern.substr(i + 1);
        break;
      }
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    // OR-ing 0x20 lowers ASCII letters, so "MMM" and "mmm" form one run; only the run's first
    // character decides upper case below.
    const char lower = static_cast<char>(c | 0x20);
    size_t run = 1;
    while (i + run < pattern.size() && (pattern[i + run] | 0x20) == lower) ++run;
    const int month = Wrap(time.tm_mon, 12);
    switch (lower) {
      case 'y':
        // Three or more y's give four digits, and fewer give the last two: tm_year 124 yields
        // "2024" or "24".
        out += run >= 3 ? Number(time.tm_year + 1900, 4) : Number((time.tm_year + 1900) % 100, 2);
        break;
      case 'm': {
        // One m gives the month unpadded, two give it padded, three give the short name and four
        // or more the long name.
        std::string name = run == 1   ? Number(month + 1, 1)
                           : run == 2 ? Number(month + 1, 2)
                           : run == 3 ? kShortMonths[month]
                                      : kLongMonths[month];
        // Upper-case letters give the name as the printer prints it: "DEC".
        if (c == 'M')
          for (char& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out += name;
        break;
      }
      case 'd':
        // Three or more d's switch from the day of the month to the weekday name.
        out += run == 1   ? Number(time.tm_mday, 1)
               : run == 2 ? Number(time.tm_mday, 2)
               : run == 3 ? kShortDays[Wrap(time.tm_wday, 7)]
                          : kLongDays[Wrap(time.tm_wday, 7)];
        break;
      case 'h':
        out += Number(time.tm_hour, run >= 2 ? 2 : 1);
        break;
      case 'n':
        out += Number(time.tm_min, run >= 2 ? 2 : 1);
        break;
      case 's':
        out += Number(time.tm_sec, run >= 2 ? 2 : 1);
        break;
      default:
        // Characters that are not pattern letters are copied as the whole run.
        out.append(run, c);
        break;
    }
    // Skips the whole run, so "yyyy" is formatted once rather than letter by letter.
    i += run;
  }
  return out;
}

}  // namespace tessera
