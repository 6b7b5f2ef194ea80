#pragma once
// A local date and time as a clock reading, for tests that fix the clock.

#include <chrono>
#include <ctime>

#include "platform/clock.h"

inline platform::TimePoint localTimePoint(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}
