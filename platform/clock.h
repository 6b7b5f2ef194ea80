#pragma once
// The clock and the millisecond tick counter, injectable for tests.

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

using TimePoint = std::chrono::system_clock::time_point;

// The present local date and time as the components see it.
TimePoint now();
// Replaces the clock (an empty function restores the system clock).
void setClock(std::function<TimePoint()> clock);

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system's tick count.
std::uint32_t tickCount();
// Replaces the tick counter (an empty function restores the real one).
void setTickCounter(std::function<std::uint32_t()> counter);

// Broken-down local time of a time point.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime localTime(TimePoint t);

}  // namespace platform
