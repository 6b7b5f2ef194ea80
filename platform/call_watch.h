#pragma once
// Watched calls that wait on an outside server: a watchdog thread cancels a call whose time is up
// or whose run a signal (interrupt, termination) asked to stop, and reports a cancelled call
// that does not come back. A call that cannot be cancelled (a sign-on, a sign-off) is reported at
// once on a stop request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The process's time limit, in seconds, of a call that waits on an outside server (60 unless
// set; 0 waits without limit, a negative value counts as 0).
std::int32_t defaultCallTimeout();
void setDefaultCallTimeout(std::int32_t seconds);

// Told on the watchdog's thread, under its lock, that a cancelled call has not come back after
// the grace period; the text says why it was cancelled.
using UnansweredCallHandler = void (*)(const char* text);

class CallWatch;

// The thread that watches calls. It starts with the first watch, looks every interval while
// calls come and sleeps after an idle period without any (the next watch wakes it).
class CallWatchdog {
 public:
  // grace: how long a call cancelled at its time limit may take to come back; shortGrace: the
  // same after a stop request (the run ends either way), or while the cancel itself has not come
  // back (a server that answers nothing).
  struct Timings {
    std::chrono::milliseconds interval{100};
    std::chrono::milliseconds grace{3000};
    std::chrono::milliseconds idle{5000};
    std::chrono::milliseconds shortGrace{1000};
  };
  explicit CallWatchdog(Timings timings);
  // Ends and joins the thread; no watch may be left.
  ~CallWatchdog();
  CallWatchdog(const CallWatchdog&) = delete;
  CallWatchdog& operator=(const CallWatchdog&) = delete;

  // The process's watchdog (never destroyed).
  static CallWatchdog& process();
  void setUnansweredHandler(UnansweredCallHandler handler);

 private:
  friend class CallWatch;
  void add(CallWatch* watch);
  void remove(CallWatch* watch);
  void run();

  const Timings timings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<CallWatch*> calls_;
  std::thread thread_;
  UnansweredCallHandler unanswered_ = nullptr;
  bool asleep_ = false;
  bool called_ = false;  // a call came since the last look
  bool ending_ = false;
};

// Watches one call from construction to Finish (or destruction). The cancel action runs once, on
// a thread of its own, so that a cancel the server does not answer either never stops the
// watchdog's clock; Finish waits for it, so the watch's context outlives it. A watch without a
// cancel action is told to the unanswered handler the grace after its time is up, as a cancelled
// one, and at once when a stop is asked.
class CallWatch {
 public:
  enum class Outcome { Answered, TimedOut, Stopped };
  using Cancel = void (*)(void* context);
  // Reported to the unanswered handler, by outcome; the texts live as long as the watch.
  struct UnansweredTexts {
    const char* afterTimeLimit;
    const char* afterStop;
  };
  // Which stop requests by signal end the call: any, or only those made after it began (a call
  // that ends a run already stopped).
  enum class Stops { Any, LaterOnly };
  // A zero limit waits without one (a stop by signal still cancels). A null cancel: the call
  // cannot be cancelled.
  CallWatch(Cancel cancel, void* context, std::chrono::milliseconds limit, UnansweredTexts texts,
            CallWatchdog& watchdog = CallWatchdog::process(), Stops stops = Stops::Any);
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;
  // Ends the watch (once), waits for a cancel action under way, and tells why the call came back.
  Outcome Finish();
  // Whether the time limit has passed (a call that came back after it, before the watchdog looked).
  bool PastLimit() const;

 private:
  friend class CallWatchdog;
  CallWatchdog& watchdog_;
  const Cancel cancel_;
  void* const context_;
  const UnansweredTexts texts_;
  const bool limited_;
  const bool laterStopsOnly_;
  const unsigned stopsBefore_;  // stop requests made before the call began
  std::chrono::steady_clock::time_point deadline_;
  Outcome outcome_ = Outcome::Answered;
  std::chrono::steady_clock::time_point cancelledAt_;
  std::thread canceller_;
  std::atomic<bool> cancelBack_{false};  // the cancel action has come back
  bool reported_ = false;
  bool watched_ = true;
};

}  // namespace platform
