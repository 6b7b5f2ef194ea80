#include "platform/clock.h"

#include <ctime>
#include <utility>

namespace platform {
namespace {
std::function<TimePoint()>& clockHook() {
  static std::function<TimePoint()> hook;
  return hook;
}
std::function<std::uint32_t()>& tickHook() {
  static std::function<std::uint32_t()> hook;
  return hook;
}
}  // namespace

TimePoint now() {
  auto& hook = clockHook();
  return hook ? hook() : std::chrono::system_clock::now();
}

void setClock(std::function<TimePoint()> clock) { clockHook() = std::move(clock); }

std::uint32_t tickCount() {
  auto& hook = tickHook();
  if (hook) return hook();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

void setTickCounter(std::function<std::uint32_t()> counter) { tickHook() = std::move(counter); }

LocalTime localTime(TimePoint t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace platform
