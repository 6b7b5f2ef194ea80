#include "platform/call_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "common/unanswered_calls.h"
#include "platform/events.h"

namespace {

using namespace std::chrono_literals;
using platform::CallWatch;
using platform::CallWatchdog;

// A time no test waits out: a grace of that length never ends, so a call reported at all was
// reported after another grace (or none), however slowly the machine runs.
constexpr std::chrono::milliseconds kNever = std::chrono::hours(1);
constexpr CallWatchdog::Timings kQuick{5ms, 60ms, 1s, 30ms};
constexpr CallWatchdog::Timings kOnlyTheGrace{5ms, 60ms, 1s, kNever};
constexpr CallWatchdog::Timings kOnlyTheShortGrace{5ms, kNever, 1s, 30ms};
constexpr CallWatchdog::Timings kNoGraceEnds{5ms, kNever, 1s, kNever};
constexpr CallWatch::UnansweredTexts kTexts{"no answer after the limit", "no answer after a stop"};

struct Cancels {
  std::atomic<int> count{0};
  std::chrono::steady_clock::time_point at;
  static void cancel(void* self) {
    auto* cancels = static_cast<Cancels*>(self);
    cancels->at = std::chrono::steady_clock::now();
    ++cancels->count;
  }
};

// Waits until the condition holds; false when it still does not after a minute (what it waits
// for takes milliseconds: the limit only keeps a watchdog that never acts from hanging the test).
template <class Condition>
bool eventually(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Clears the stop flag at the end of its scope, also when a failed assertion returns early.
struct StopClearedAtTheEnd {
  ~StopClearedAtTheEnd() { platform::clearStop(); }
};

// Returns once the watchdog has looked at every watch made before with the stop requests made
// before: a watch of its own, made after them (so last in its list), has been cancelled at its
// time limit.
void waitForALook(CallWatchdog& watchdog) {
  Cancels witness;
  CallWatch watch(Cancels::cancel, &witness, 1ms, kTexts, watchdog);
  ASSERT_TRUE(eventually([&] { return witness.count.load() > 0; }));
}

TEST(CallWatch, AnsweredCallIsNotCancelled) {
  CallWatchdog watchdog(kQuick);
  Cancels cancels;
  CallWatch watch(Cancels::cancel, &cancels, kNever, kTexts, watchdog);
  waitForALook(watchdog);
  EXPECT_EQ(watch.Finish(), CallWatch::Outcome::Answered);
  EXPECT_EQ(watch.Finish(), CallWatch::Outcome::Answered) << "a second Finish is harmless";
  EXPECT_EQ(cancels.count.load(), 0);
}

TEST(CallWatch, TimeLimitCancelsOnce) {
  CallWatchdog watchdog(kQuick);
  Cancels cancels;
  CallWatch watch(Cancels::cancel, &cancels, 10ms, kTexts, watchdog);
  ASSERT_TRUE(eventually([&] { return cancels.count.load() > 0; }));
  waitForALook(watchdog);
  EXPECT_EQ(watch.Finish(), CallWatch::Outcome::TimedOut);
  EXPECT_EQ(cancels.count.load(), 1);
}

TEST(CallWatch, StopBySignalCancelsAndOtherStopsDoNot) {
  struct Case {
    platform::StopCause cause;
    CallWatch::Outcome outcome;
  };
  for (const Case c : {Case{platform::StopCause::Cancel, CallWatch::Outcome::Answered},
                       Case{platform::StopCause::Interrupt, CallWatch::Outcome::Stopped},
                       Case{platform::StopCause::Termination, CallWatch::Outcome::Stopped}}) {
    CallWatchdog watchdog(kQuick);
    Cancels cancels;
    CallWatch watch(Cancels::cancel, &cancels, 0ms, kTexts, watchdog);  // no time limit
    platform::requestStop(c.cause);
    if (c.outcome == CallWatch::Outcome::Stopped)
      EXPECT_TRUE(eventually([&] { return cancels.count.load() > 0; }));
    else
      waitForALook(watchdog);
    platform::clearStop();
    EXPECT_EQ(watch.Finish(), c.outcome) << static_cast<int>(c.cause);
    EXPECT_EQ(cancels.count.load(), c.outcome == CallWatch::Outcome::Stopped ? 1 : 0);
  }
}

// A cancelled call not back after the grace is reported once: the grace of the time limit, or the
// shorter one of a stop request. The other grace never ends, so a report at all shows which one
// was taken.
TEST(CallWatch, CancelledCallNotBackAfterTheGraceIsReportedOnce) {
  struct Case {
    const char* name;
    CallWatchdog::Timings timings;
    std::chrono::milliseconds limit;
    bool stop;
    std::chrono::milliseconds grace;
    const char* text;
    CallWatch::Outcome outcome;
  } cases[] = {
      {"time limit", kOnlyTheGrace, 1ms, false, kOnlyTheGrace.grace, kTexts.afterTimeLimit,
       CallWatch::Outcome::TimedOut},
      {"stop request", kOnlyTheShortGrace, 0ms, true, kOnlyTheShortGrace.shortGrace, kTexts.afterStop,
       CallWatch::Outcome::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallWatchdog watchdog(c.timings);
    gUnansweredCalls = 0;
    watchdog.setUnansweredHandler(recordUnanswered);
    Cancels cancels;
    const auto started = std::chrono::steady_clock::now();
    CallWatch watch(Cancels::cancel, &cancels, c.limit, kTexts, watchdog);
    StopClearedAtTheEnd stopCleared;
    if (c.stop) platform::requestStop(platform::StopCause::Interrupt);
    ASSERT_TRUE(eventually([&] { return gUnansweredCalls.load() > 0; }));
    EXPECT_EQ(gUnansweredText, c.text);
    EXPECT_GE(gUnansweredAt - started, c.limit + c.grace);
    std::this_thread::sleep_for(20ms);
    platform::clearStop();
    EXPECT_EQ(watch.Finish(), c.outcome);
    EXPECT_EQ(gUnansweredCalls.load(), 1);
    EXPECT_EQ(cancels.count.load(), 1);
  }
}

// A cancel that does not come back either (a server that takes the cancel's connection and
// never answers it) keeps neither the watchdog from reporting the call, after the short grace,
// nor a later call from being watched; Finish waits for the cancel to end. The grace of the time
// limit never ends here: the call is reported after the short one.
TEST(CallWatch, ACancelThatHangsStopsNeitherTheReportNorOtherWatches) {
  CallWatchdog watchdog(kOnlyTheShortGrace);
  gUnansweredCalls = 0;
  watchdog.setUnansweredHandler(recordUnanswered);
  struct HangingCancel {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    static void cancel(void* self) {
      auto* hang = static_cast<HangingCancel*>(self);
      hang->entered = true;
      while (!hang->release) std::this_thread::sleep_for(1ms);
    }
  } hang;
  std::optional<CallWatch> hung;
  struct ReleasedAtTheEnd {  // a failed assertion still lets the cancel, and so the watch, end
    HangingCancel& hang;
    ~ReleasedAtTheEnd() { hang.release = true; }
  } releasedAtTheEnd{hang};
  const auto started = std::chrono::steady_clock::now();
  hung.emplace(HangingCancel::cancel, &hang, 1ms, kTexts, watchdog);
  ASSERT_TRUE(eventually([&] { return hang.entered.load(); }));
  ASSERT_TRUE(eventually([&] { return gUnansweredCalls.load() > 0; }));
  EXPECT_EQ(gUnansweredText, kTexts.afterTimeLimit);
  EXPECT_GE(gUnansweredAt - started, kOnlyTheShortGrace.shortGrace);
  Cancels cancels;
  {
    CallWatch other(Cancels::cancel, &cancels, 1ms, kTexts, watchdog);
    EXPECT_TRUE(eventually([&] { return cancels.count.load() > 0; }));
  }
  const auto finishing = std::chrono::steady_clock::now();
  std::thread releaser([&] {
    std::this_thread::sleep_for(30ms);
    hang.release = true;
  });
  EXPECT_EQ(hung->Finish(), CallWatch::Outcome::TimedOut);
  EXPECT_TRUE(hang.release.load()) << "Finish came back before the cancel ended";
  EXPECT_GE(std::chrono::steady_clock::now() - finishing, 30ms);
  releaser.join();
  hung.reset();
}

// A call that cannot be cancelled (no cancel action) is reported at once when a signal asks the
// run to stop, and the grace after its time is up (its driver's own limit may end it); the
// window's Cancel leaves it waiting. On a stop no grace ends, so a report at all came at once.
TEST(CallWatch, ACallWithoutCancelIsReportedAtOnceOnAStop) {
  struct Case {
    const char* name;
    CallWatchdog::Timings timings;
    std::chrono::milliseconds limit;
    platform::StopCause stop;
    CallWatch::Outcome outcome;
    const char* text;
    std::chrono::milliseconds after;
  } cases[] = {
      {"time limit", kOnlyTheGrace, 20ms, platform::StopCause::None, CallWatch::Outcome::TimedOut,
       kTexts.afterTimeLimit, 20ms + kOnlyTheGrace.grace},
      {"termination", kNoGraceEnds, 0ms, platform::StopCause::Termination, CallWatch::Outcome::Stopped,
       kTexts.afterStop, 0ms},
      {"interrupt", kNoGraceEnds, 0ms, platform::StopCause::Interrupt, CallWatch::Outcome::Stopped, kTexts.afterStop,
       0ms},
      {"window's Cancel", kNoGraceEnds, 0ms, platform::StopCause::Cancel, CallWatch::Outcome::Answered, nullptr, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallWatchdog watchdog(c.timings);
    gUnansweredCalls = 0;
    watchdog.setUnansweredHandler(recordUnanswered);
    const auto started = std::chrono::steady_clock::now();
    CallWatch watch(nullptr, nullptr, c.limit, kTexts, watchdog);
    StopClearedAtTheEnd stopCleared;
    if (c.stop != platform::StopCause::None) platform::requestStop(c.stop);
    if (c.text) {
      ASSERT_TRUE(eventually([&] { return gUnansweredCalls.load() > 0; }));
      EXPECT_EQ(gUnansweredText, c.text);
      EXPECT_GE(gUnansweredAt - started, c.after);
    } else {
      waitForALook(watchdog);
      EXPECT_EQ(gUnansweredCalls.load(), 0);
    }
    platform::clearStop();
    EXPECT_EQ(watch.Finish(), c.outcome);
  }
}

// A call that ends a run already stopped (its sign-off) passes over the stop made before it began;
// a further request while it waits ends it.
TEST(CallWatch, ACallOfLaterStopsOnlyTakesOnlyAStopMadeAfterItBegan) {
  CallWatchdog watchdog(kNoGraceEnds);
  gUnansweredCalls = 0;
  watchdog.setUnansweredHandler(recordUnanswered);
  platform::requestStop(platform::StopCause::Termination);
  CallWatch watch(nullptr, nullptr, 0ms, kTexts, watchdog, CallWatch::Stops::LaterOnly);
  waitForALook(watchdog);
  EXPECT_EQ(gUnansweredCalls.load(), 0) << "the stop came before the call";
  platform::requestStop(platform::StopCause::Termination);
  EXPECT_TRUE(eventually([&] { return gUnansweredCalls.load() > 0; }));
  EXPECT_EQ(gUnansweredText, kTexts.afterStop);
  platform::clearStop();
  EXPECT_EQ(watch.Finish(), CallWatch::Outcome::Stopped);
}

TEST(CallWatch, DefaultTimeLimit) {
  const std::int32_t before = platform::defaultCallTimeout();
  platform::setDefaultCallTimeout(7);
  EXPECT_EQ(platform::defaultCallTimeout(), 7);
  platform::setDefaultCallTimeout(-1);
  EXPECT_EQ(platform::defaultCallTimeout(), 0);
  platform::setDefaultCallTimeout(before);
}

}  // namespace
