// TolbinerDllClass6: time limits of calls that wait on the server, and the watchdog thread that
// cancels a call whose time is up or whose run a signal asked to stop.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/error.h"
#include "platform/events.h"

using namespace tolbin_dll;

namespace {

using WatchClock = std::chrono::steady_clock;

// A cancelled call that has not come back after this long is reported unanswered.
constexpr auto kCancelGrace = std::chrono::seconds(3);
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
constexpr auto kIdleBeforeSleep = std::chrono::seconds(5);

std::atomic<std::int32_t> gDefaultTimeout{60};
std::atomic<TolbinerDllClass6::UnansweredHandler> gUnanswered{nullptr};

bool signalStop() {
  if (!platform::stopRequested()) return false;
  const platform::StopCause cause = platform::stopCause();
  return cause == platform::StopCause::Interrupt || cause == platform::StopCause::Termination;
}

}  // namespace

namespace {

// The calls under watch and the thread that looks at them while there are any. It lives to the
// end of the process (never destroyed, so its thread never outlives it).
class Watchdog {
 public:
  static Watchdog& instance() {
    static Watchdog* const watchdog = new Watchdog;
    return *watchdog;
  }
  void add(CallWatch::Entry* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
    }
    calls_.push_back(entry);
    called_ = true;
    // The thread looks every interval while calls come; it sleeps without a limit only after a
    // while without any, and only then needs waking (no wake-up, no thread switch, per call).
    if (asleep_) {
      asleep_ = false;
      wake_.notify_one();
    }
  }
  void remove(CallWatch::Entry* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (*it == entry) {
        calls_.erase(it);
        break;
      }
    }
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto lastSeen = WatchClock::now();
    for (;;) {
      if (calls_.empty() && WatchClock::now() - lastSeen >= kIdleBeforeSleep) {
        asleep_ = true;
        wake_.wait(lock, [this] { return !asleep_; });
      } else {
        wake_.wait_for(lock, kWatchInterval);
      }
      const auto now = WatchClock::now();
      if (called_ || !calls_.empty()) lastSeen = now;
      called_ = false;
      const bool stop = signalStop();
      for (CallWatch::Entry* entry : calls_) {
        if (entry->outcome == CallWatch::Outcome::Answered) {
          if (!stop && !(entry->limited && now >= entry->deadline)) continue;
          entry->outcome = stop ? CallWatch::Outcome::Stopped : CallWatch::Outcome::TimedOut;
          entry->cancelledAt = now;
          // Under the lock: the call's own thread cannot finish its watch and free the
          // statement while the cancel is on its way.
          SQLCancel(entry->statement);
        } else if (!entry->reported && now - entry->cancelledAt >= kCancelGrace) {
          entry->reported = true;
          if (const auto handler = gUnanswered.load()) {
            handler(entry->outcome == CallWatch::Outcome::Stopped
                        ? "The database answers neither the statement nor its cancellation after a stop request"
                        : "The database answers neither the statement nor its cancellation after the time limit");
          }
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<CallWatch::Entry*> calls_;
  bool started_ = false;
  bool asleep_ = false;
  bool called_ = false;  // a call came since the last look
};

}  // namespace

namespace tolbin_dll {

CallWatch::CallWatch(SQLHANDLE statement, std::int32_t timeoutSeconds) {
  entry_.statement = statement;
  entry_.limited = timeoutSeconds > 0;
  if (entry_.limited) entry_.deadline = WatchClock::now() + std::chrono::seconds(timeoutSeconds);
  Watchdog::instance().add(&entry_);
}

CallWatch::~CallWatch() { Finish(); }

CallWatch::Outcome CallWatch::Finish() {
  if (watched_) {
    Watchdog::instance().remove(&entry_);
    watched_ = false;
  }
  return entry_.outcome;
}

void RaiseIfCancelled(CallWatch::Outcome outcome, std::int32_t timeoutSeconds, const std::string& what) {
  if (outcome == CallWatch::Outcome::TimedOut) {
    platform::raise(kErrTimeout, kSource,
                    "The database did not answer within " + std::to_string(timeoutSeconds) +
                        " seconds (the time limit); the statement was cancelled: " + what);
  }
  if (outcome == CallWatch::Outcome::Stopped)
    platform::raise(kErrCancelled, kSource, "The statement was cancelled by a stop request: " + what);
}

}  // namespace tolbin_dll

std::int32_t TolbinerDllClass6::DefaultTimeout() { return gDefaultTimeout.load(); }
void TolbinerDllClass6::setDefaultTimeout(std::int32_t seconds) { gDefaultTimeout.store(seconds < 0 ? 0 : seconds); }
void TolbinerDllClass6::setUnansweredHandler(UnansweredHandler handler) { gUnanswered.store(handler); }

std::string TolbinerDllClass6::ErrorText(const platform::Error& error) {
  std::string text = error.description();
  if (const std::size_t at = text.rfind("\nReturn: "); at != std::string::npos) text.erase(at);
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
      if (!line.empty()) line += line.back() == ';' ? " " : "; ";
    } else {
      line += text[i];
    }
  }
  return line;
}

bool TolbinerDllClass6::IsDatabaseError(const platform::Error& error) {
  const std::string& source = error.source();
  constexpr std::string_view layer = kSource;
  if (source.size() < layer.size() || source.compare(source.size() - layer.size(), layer.size(), layer) != 0)
    return false;
  switch (error.number()) {
    case kErrStatement:
    case kErrAllocStatement:
    case kErrAllocEnvironment:
    case kErrAllocConnection:
    case kErrConnect:
    case kErrAllocRetrieval:
    case kErrTimeout:
    case kErrCancelled:
      return true;
    default:
      return false;
  }
}
