#include "platform/call_watch.h"

#include <atomic>
#include <system_error>

#include "platform/events.h"

namespace platform {

namespace {

using WatchClock = std::chrono::steady_clock;

std::atomic<std::int32_t> gDefaultCallTimeout{60};

bool stopBySignal() {
  if (!stopRequested()) return false;
  const StopCause cause = stopCause();
  return cause == StopCause::Interrupt || cause == StopCause::Termination;
}

}  // namespace

std::int32_t defaultCallTimeout() { return gDefaultCallTimeout.load(); }
void setDefaultCallTimeout(std::int32_t seconds) { gDefaultCallTimeout.store(seconds < 0 ? 0 : seconds); }

CallWatchdog::CallWatchdog(Timings timings) : timings_(timings) {}

CallWatchdog::~CallWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

CallWatchdog& CallWatchdog::process() {
  static CallWatchdog* const watchdog = new CallWatchdog(Timings{});
  return *watchdog;
}

void CallWatchdog::setUnansweredHandler(UnansweredCallHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  unanswered_ = handler;
}

void CallWatchdog::add(CallWatch* watch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  calls_.push_back(watch);
  called_ = true;
  // The thread looks every interval while calls come; it sleeps without a limit only after a
  // while without any, and only then needs waking (no wake-up, no thread switch, per call).
  if (asleep_) {
    asleep_ = false;
    wake_.notify_one();
  }
}

void CallWatchdog::remove(CallWatch* watch) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = calls_.begin(); it != calls_.end(); ++it) {
    if (*it == watch) {
      calls_.erase(it);
      break;
    }
  }
}

void CallWatchdog::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto lastSeen = WatchClock::now();
  while (!ending_) {
    if (calls_.empty() && WatchClock::now() - lastSeen >= timings_.idle) {
      asleep_ = true;
      wake_.wait(lock, [this] { return !asleep_ || ending_; });
    } else {
      wake_.wait_for(lock, timings_.interval, [this] { return ending_; });
    }
    const auto now = WatchClock::now();
    if (called_ || !calls_.empty()) lastSeen = now;
    called_ = false;
    const bool stopBySignalAsked = stopBySignal();
    for (CallWatch* watch : calls_) {
      if (watch->outcome_ == CallWatch::Outcome::Answered) {
        const bool stop =
            stopBySignalAsked && (!watch->laterStopsOnly_ || stopRequests() != watch->stopsBefore_);
        if (!stop && !(watch->limited_ && now >= watch->deadline_)) continue;
        watch->outcome_ = stop ? CallWatch::Outcome::Stopped : CallWatch::Outcome::TimedOut;
        watch->cancelledAt_ = now;
        if (watch->cancel_) {
          try {
            watch->canceller_ = std::thread([watch] {
              watch->cancel_(watch->context_);
              watch->cancelBack_ = true;
            });
          } catch (const std::system_error&) {
            watch->cancel_(watch->context_);  // no thread to be had: here, as a last resort
            watch->cancelBack_ = true;
          }
        }
      }
      // A call past its time gets the grace (a driver's own limit may still end it); the shorter
      // one after a stop request, or while its cancel has not come back either; a call that
      // cannot be cancelled none after a stop request.
      const bool stopped = watch->outcome_ == CallWatch::Outcome::Stopped;
      const bool cancelHangs = watch->cancel_ && !watch->cancelBack_;
      const auto grace = !watch->cancel_ ? (stopped ? std::chrono::milliseconds(0) : timings_.grace)
                         : stopped || (cancelHangs && now - watch->cancelledAt_ >= timings_.shortGrace)
                             ? timings_.shortGrace
                             : timings_.grace;
      if (!watch->reported_ && now - watch->cancelledAt_ >= grace) {
        watch->reported_ = true;
        if (unanswered_) {
          unanswered_(watch->outcome_ == CallWatch::Outcome::Stopped ? watch->texts_.afterStop
                                                                     : watch->texts_.afterTimeLimit);
        }
      }
    }
  }
}

CallWatch::CallWatch(Cancel cancel, void* context, std::chrono::milliseconds limit, UnansweredTexts texts,
                     CallWatchdog& watchdog, Stops stops)
    : watchdog_(watchdog),
      cancel_(cancel),
      context_(context),
      texts_(texts),
      limited_(limit.count() > 0),
      laterStopsOnly_(stops == Stops::LaterOnly),
      stopsBefore_(stopRequests()) {
  if (limited_) deadline_ = WatchClock::now() + limit;
  watchdog_.add(this);
}

CallWatch::~CallWatch() { Finish(); }

bool CallWatch::PastLimit() const { return limited_ && WatchClock::now() >= deadline_; }

CallWatch::Outcome CallWatch::Finish() {
  if (watched_) {
    watchdog_.remove(this);  // no cancel action starts after this
    watched_ = false;
    if (canceller_.joinable()) canceller_.join();
  }
  return outcome_;
}

}  // namespace platform
