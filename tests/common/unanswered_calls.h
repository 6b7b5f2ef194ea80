#pragma once
// What a call watchdog told its handler of unanswered calls (a plain function), for tests.

#include <atomic>
#include <chrono>
#include <string>

inline std::atomic<int> gUnansweredCalls{0};
inline std::string gUnansweredText;  // written before the count, on the watchdog's thread
inline std::chrono::steady_clock::time_point gUnansweredAt;

inline void recordUnanswered(const char* text) {
  gUnansweredText = text;
  gUnansweredAt = std::chrono::steady_clock::now();
  ++gUnansweredCalls;
}
