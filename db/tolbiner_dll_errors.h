#pragma once
// Error numbers, source and small ODBC helpers of the ODBC layer (TolbinerDllClass6).

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "db/tolbiner_dll_class6.h"
#include "platform/call_watch.h"
#include "platform/error.h"

namespace tolbin_dll {

inline constexpr std::string_view kSource = "TolbinDLL";

inline constexpr std::int32_t kErrStatement = platform::comErrorNumber(1000);       // 0x800403E8
inline constexpr std::int32_t kErrAllocStatement = platform::comErrorNumber(1003);  // 0x800403EB
inline constexpr std::int32_t kErrAllocEnvironment = platform::comErrorNumber(1004);
inline constexpr std::int32_t kErrAllocConnection = platform::comErrorNumber(1005);  // also invalid handle
inline constexpr std::int32_t kErrConnect = platform::comErrorNumber(1006);
inline constexpr std::int32_t kErrAllocRetrieval = platform::comErrorNumber(1007);
inline constexpr std::int32_t kErrNoSql = platform::comErrorNumber(1008);            // 0x800403F0
inline constexpr std::int32_t kErrTimeout = TolbinerDllClass6::kErrTimeout;          // 0x8004040D
inline constexpr std::int32_t kErrCancelled = TolbinerDllClass6::kErrCancelled;      // 0x8004040E
inline constexpr std::int32_t kErrRowSet = platform::comErrorNumber(1049);           // 0x80040419
inline constexpr std::int32_t kErrRowColumn = platform::comErrorNumber(1050);        // 0x8004041A
inline constexpr std::int32_t kErrFetchParameter = platform::comErrorNumber(1058);   // 0x80040422
inline constexpr std::int32_t kErrParameterDirection = platform::comErrorNumber(1059);

// Return codes 0 and 1 count as success.
inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Text handed to the driver: the bytes as they stand.
inline SQLCHAR* sqlText(const std::string& text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A handle's value in decimal.
inline std::string handleText(SQLHANDLE h) { return std::to_string(reinterpret_cast<std::uintptr_t>(h)); }

// Watches one call that waits on the server (prepare, execution, fetch, cursor close): when its
// time is up, or a stop is requested by a signal, the process's call watchdog cancels it
// (SQLCancel).
class CallWatch {
 public:
  using Outcome = platform::CallWatch::Outcome;
  CallWatch(SQLHANDLE statement, std::int32_t timeoutSeconds);
  // Ends the watch (once) and tells why the call came back: a call that failed after its time
  // limit (a driver that gave up waiting there itself) came back for the time limit.
  Outcome Finish(SQLRETURN rc) {
    const Outcome outcome = watch_.Finish();
    return outcome == Outcome::Answered && rc == SQL_ERROR && watch_.PastLimit() ? Outcome::TimedOut : outcome;
  }

 private:
  platform::CallWatch watch_;
};

// Raises the time-limit or stop error for a cancelled call; nothing for one that answered.
void RaiseIfCancelled(CallWatch::Outcome outcome, std::int32_t timeoutSeconds, const std::string& what);

// Watches a sign-on or a sign-off, which cannot be cancelled: the unanswered handler is told at
// once when a stop is requested by a signal, and a few seconds after its time is up (the driver's
// own limit may end it first). `step` names it ("sign-on"); a sign-off, which ends runs that were
// stopped too, takes only a stop requested while it waits.
class ConnectionWatch {
 public:
  ConnectionWatch(std::string_view step, std::int32_t timeoutSeconds, platform::CallWatch::Stops stops);
  // Ends the watch (once) and tells why the call came back.
  CallWatch::Outcome Finish() { return watch_.Finish(); }
  // Whether the time limit has passed (a sign-on that came back after it is the limit's).
  bool PastLimit() const { return watch_.PastLimit(); }

 private:
  const std::string afterTimeLimit_;
  const std::string afterStop_;
  platform::CallWatch watch_;
};

// Raises the time-limit or stop error for a sign-on or sign-off that came back only after the
// watch gave up on it; nothing for one that answered in time.
void RaiseIfUnanswered(CallWatch::Outcome outcome, std::int32_t timeoutSeconds, std::string_view step);

}  // namespace tolbin_dll
