/*
 * Keeps the printer's wall time as a fixed offset from a source of epoch seconds. The constructor
 * takes the offset from the local time zone, and Set replaces it. Now adds the offset back and
 * reads the sum as UTC, so its fields are wall time with no zone rules. FormatDateTime turns a TD
 * or TT format line into text for such a moment.
 */
#include "print/PrinterClock.h"

#include <cstdio>

namespace tessera {

namespace {

std::time_t SystemNow() {
  return std::time(nullptr);
}

bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

}  // namespace

TPrinterClock::TPrinterClock(TSource source) : source_(source ? std::move(source) : SystemNow) {
  std::time_t now = source_();
  std::tm local{};
  localtime_r(&now, &local);
  // The local fields read back as UTC, minus the epoch seconds, give the zone's offset at start,
  // e.g. 10800 at UTC+3; it is taken once and not followed later.
  offset_ = timegm(&local) - now;
}

std::tm TPrinterClock::Now() const {
  std::time_t wall = source_() + offset_;
  std::tm out{};
  gmtime_r(&wall, &out);
  return out;
}

bool TPrinterClock::Set(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1970 || year > 9999 || month < 1 || month > 12) return false;
  // February 29 passes only in leap years: 2000 and 2024 do, 2100 does not.
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return false;
  }
  std::tm wall{};
  wall.tm_year = year - 1900;
  wall.tm_mon = month - 1;
  wall.tm_mday = day;
  wall.tm_hour = hour;
  wall.tm_min = minute;
  wall.tm_sec = second;
  // From here on, Now() gives exactly these fields at this instant and runs on with the source.
  offset_ = timegm(&wall) - source_();
  return true;
}

std::string FormatDateTime(const std::string& format_line, const std::tm& moment) {
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Any second byte other than D makes this a time line.
  if (format_line.size() < 2 || format_line[0] != 'T') return {};
  bool date = format_line[1] == 'D';
  std::string out;
  const std::string body = format_line.substr(2);
  for (size_t i = 0; i < body.size();) {
    auto next_is = [&](const char* code) { return body.compare(i, 2, code) == 0; };
    // Date codes count only in a TD line; in a TT line H, M and S are one-byte codes, so "TTH:M:S"
    // at 9:05:07 gives "09:05:07".
    if (date && next_is("Y2")) {
      out += TwoDigits((moment.tm_year + 1900) % 100);
      i += 2;
    } else if (date && next_is("Y4")) {
      out += std::to_string(moment.tm_year + 1900);
      i += 2;
    } else if (date && next_is("ME")) {
      out += TwoDigits(moment.tm_mon + 1);
      i += 2;
    } else if (date && next_is("MN")) {
      out += months[moment.tm_mon % 12];
      i += 2;
    } else if (date && next_is("DD")) {
      out += TwoDigits(moment.tm_mday);
      i += 2;
    } else if (!date && body[i] == 'H') {
      out += TwoDigits(moment.tm_hour);
      ++i;
    } else if (!date && body[i] == 'M') {
      out += TwoDigits(moment.tm_min);
      ++i;
    } else if (!date && body[i] == 'S') {
      out += TwoDigits(moment.tm_sec);
      ++i;
    } else {
      out += body[i++];
    }
  }
  return out;
}

}  // namespace tessera
