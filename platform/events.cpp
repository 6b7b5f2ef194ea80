#include "platform/events.h"

#include <atomic>
#include <utility>

namespace platform {
namespace {
std::function<void()>& eventHook() {
  static std::function<void()> hook;
  return hook;
}
std::atomic<bool> stopFlag{false};
std::atomic<int> stopCauseValue{0};
std::atomic<unsigned> stopRequestCount{0};
static_assert(std::atomic<int>::is_always_lock_free, "requestStop runs in signal handlers");
static_assert(std::atomic<unsigned>::is_always_lock_free, "requestStop runs in signal handlers");
}  // namespace

void doEvents() {
  auto& hook = eventHook();
  if (hook) hook();
}

std::function<void()> setEventHook(std::function<void()> hook) {
  return std::exchange(eventHook(), std::move(hook));
}

void requestStop(StopCause cause) {
  int none = 0;
  stopCauseValue.compare_exchange_strong(none, static_cast<int>(cause));
  stopFlag.store(true, std::memory_order_relaxed);
  stopRequestCount.fetch_add(1);
}
void clearStop() {
  stopFlag.store(false, std::memory_order_relaxed);
  stopCauseValue.store(0);
}
StopCause stopCause() { return static_cast<StopCause>(stopCauseValue.load()); }
bool stopRequested() { return stopFlag.load(std::memory_order_relaxed); }
unsigned stopRequests() { return stopRequestCount.load(); }

}  // namespace platform
