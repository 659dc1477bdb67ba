#pragma once
// The printer's real-time clock: a wall time that runs on from whatever "TS" last set.

#include <ctime>
#include <functional>
#include <string>

namespace tessera {

class TPrinterClock {
 public:
  // The source of seconds since the epoch; tests pass a fixed one.
  using TSource = std::function<std::time_t()>;

  // Starts at the computer's local wall time.
  explicit TPrinterClock(TSource source = nullptr);

  // The printer's wall time now (fields as in std::tm; the time zone is not involved).
  std::tm Now() const;
  // Sets the wall time; answers false and changes nothing when a field is out of range.
  // year is the full year (2000 + the two digits of "TS").
  bool Set(int year, int month, int day, int hour, int minute, int second);

 private:
  TSource source_;
  std::time_t offset_ = 0;  // wall seconds minus source seconds
};

// The fields of a date ("TD...") or time ("TT...") format line, expanded for a moment.
// Date codes Y2, Y4, ME (month digits), MN (month name), DD; time codes H, M, S; any
// other byte is a separator and printed as it stands.
std::string FormatDateTime(const std::string& format_line, const std::tm& moment);

}  // namespace tessera
