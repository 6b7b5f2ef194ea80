// TolbinerDllClass6: time limits of calls that wait on the server, watched by the process's call
// watchdog (platform/call_watch.h), which cancels a statement whose time is up or whose run a
// signal asked to stop, and tells of a sign-on or sign-off, which cannot be cancelled.

#include <chrono>
#include <string>
#include <string_view>

#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/call_watch.h"
#include "platform/error.h"

using namespace tolbin_dll;

namespace {

// The cancel function handed to the watchdog: the watched statement handle comes back as void* and
// is passed to SQLCancel.
void cancelStatement(void* statement) { SQLCancel(statement); }

// Texts the watchdog uses when neither the statement nor its cancellation answers: the first after
// the time limit, the second after a stop request.
constexpr platform::CallWatch::UnansweredTexts kUnansweredStatement{
    "The database answers neither the statement nor its cancellation after the time limit",
    "The database answers neither the statement nor its cancellation after a stop request"};

}  // namespace

namespace tolbin_dll {

// A negative time limit is passed on as 0 seconds.
CallWatch::CallWatch(SQLHANDLE statement, std::int32_t timeoutSeconds)
    : watch_(cancelStatement, statement, std::chrono::seconds(timeoutSeconds < 0 ? 0 : timeoutSeconds),
             kUnansweredStatement) {}

namespace {

std::string unansweredAfterTimeLimit(std::string_view step, std::int32_t timeoutSeconds) {
  return "The database did not answer the " + std::string(step) + " within " + std::to_string(timeoutSeconds) +
         " seconds (the time limit)";
}

std::string unansweredAfterStop(std::string_view step) {
  return "The database had not answered the " + std::string(step) + " when the run was asked to stop";
}

}  // namespace

// Sign-on and sign-off watches pass no cancel function. The watchdog gets C-string pointers into
// afterTimeLimit_ and afterStop_, so those members must be declared before watch_ and must stay
// unchanged while it lives.
ConnectionWatch::ConnectionWatch(std::string_view step, std::int32_t timeoutSeconds, platform::CallWatch::Stops stops)
    : afterTimeLimit_(unansweredAfterTimeLimit(step, timeoutSeconds)),
      afterStop_(unansweredAfterStop(step)),
      watch_(nullptr, nullptr, std::chrono::seconds(timeoutSeconds < 0 ? 0 : timeoutSeconds),
             {afterTimeLimit_.c_str(), afterStop_.c_str()}, platform::CallWatchdog::process(), stops) {}

// Only TimedOut and Stopped raise an error, naming the step; any other outcome returns.
void RaiseIfUnanswered(CallWatch::Outcome outcome, std::int32_t timeoutSeconds, std::string_view step) {
  if (outcome == CallWatch::Outcome::TimedOut)
    platform::raise(kErrTimeout, kSource, unansweredAfterTimeLimit(step, timeoutSeconds));
  if (outcome == CallWatch::Outcome::Stopped) platform::raise(kErrCancelled, kSource, unansweredAfterStop(step));
}

// The statement counterpart of RaiseIfUnanswered: the message says the statement was cancelled and
// ends with what, which FetchIntoSet and ServeBlockRow fill with the set's SQL text.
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

// The default time limit and the unanswered handler live in the platform layer and apply to the
// whole process, not to one object.
std::int32_t TolbinerDllClass6::DefaultTimeout() { return platform::defaultCallTimeout(); }
void TolbinerDllClass6::setDefaultTimeout(std::int32_t seconds) { platform::setDefaultCallTimeout(seconds); }
void TolbinerDllClass6::setUnansweredHandler(UnansweredHandler handler) {
  platform::CallWatchdog::process().setUnansweredHandler(handler);
}

std::string TolbinerDllClass6::ErrorText(const platform::Error& error) {
  std::string text = error.description();
  // Everything from the last "\nReturn: " onward is dropped.
  if (const std::size_t at = text.rfind("\nReturn: "); at != std::string::npos) text.erase(at);
  // A failed statement's text starts with its statement handle, as its source does: a number of
  // the run, not for a reader.
  const std::string& source = error.source();
  // For example, a source of "4711 " followed by kSource, with text "4711 : syntax error", leaves
  // "syntax error". The all-digit prefix must match the start of the text and be followed by " :
  // ".
  if (const std::size_t blank = source.find(' ');
      blank != std::string::npos && blank > 0 && source.compare(blank + 1, std::string::npos, kSource) == 0 &&
      source.find_first_not_of("0123456789") == blank && text.compare(0, blank, source, 0, blank) == 0 &&
      text.compare(blank, 3, " : ") == 0)
    text.erase(0, blank + 3);
  std::string line;
  line.reserve(text.size());
  // Each run of CR and LF becomes "; ", or a single space after a ';', so "a\r\nb;\nc" becomes "a;
  // b; c". Leading breaks vanish, and a trailing break leaves "; " at the end.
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
  // Only errors whose source ends with kSource count, and among those only the eight listed
  // numbers are database errors.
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
