#pragma once
// One moment for every test that needs a clock reading: 2026-12-07 00:15:30.

#include <ctime>

namespace tessera::testing {

inline std::tm FixedCalendarTime() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 7;
  t.tm_hour = 0;
  t.tm_min = 15;
  t.tm_sec = 30;
  return t;
}

// The same moment, taken as UTC, in seconds since the epoch.
inline std::time_t FixedMoment() {
  std::tm t = FixedCalendarTime();
  return timegm(&t);
}

}  // namespace tessera::testing
