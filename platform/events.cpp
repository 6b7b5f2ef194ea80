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
}  // namespace

void doEvents() {
  auto& hook = eventHook();
  if (hook) hook();
}

std::function<void()> setEventHook(std::function<void()> hook) {
  return std::exchange(eventHook(), std::move(hook));
}

void requestStop() { stopFlag.store(true, std::memory_order_relaxed); }
void clearStop() { stopFlag.store(false, std::memory_order_relaxed); }
bool stopRequested() { return stopFlag.load(std::memory_order_relaxed); }

}  // namespace platform
