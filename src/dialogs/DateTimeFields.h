#pragma once
// The printer's date and time field codes, the "TD"/"TT" command they make and the
// example pattern shown beside them. Free of any toolkit so that it can be tested alone.

#include <ctime>
#include <string>

namespace tessera {

enum class TDateTimeKind { Date = 0, Time = 1 };

// Item texts of one kind's field lists, index 0 being "None".
int DateTimeFieldCount(TDateTimeKind kind);
std::string DateTimeFieldText(TDateTimeKind kind, int index);
// Printer code of a field ("" for "None" or an index outside the table).
std::string DateTimeFieldCode(TDateTimeKind kind, int index);
// Example pattern of a field (a space for "None" or an index outside the table).
std::string DateTimeFieldPattern(TDateTimeKind kind, int index);

// "TD" or "TT", then each field's code with the separator between them; the separator is
// written even beside a "None" field, as the printer expects its positions.
std::string DateTimeCommand(TDateTimeKind kind, int i1, int i2, int i3,
                            const std::string& separator);
// The fields' example patterns with the separator between them as quoted literal text.
std::string DateTimeExample(TDateTimeKind kind, int i1, int i2, int i3,
                            const std::string& separator);

// Formats a time with a pattern of yy, yyyy, m, mm, mmm (short English month name),
// mmmm, d, dd, h, hh, n, nn, s, ss; text in double or single quotes is copied as it is,
// and so is every other character.
std::string FormatDateTimePattern(const std::string& pattern, const std::tm& time);

}  // namespace tessera
