// TolbinerDllClass6: construction, connection, handle lending, result sets and the set stack.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/error.h"

using namespace tolbin_dll;

namespace {

constexpr std::string_view kSignOn = "sign-on";
constexpr std::string_view kSignOff = "sign-off";

// A value of a connection string: as it stands, or in braces (a closing brace doubled) when it
// holds a character that ends or opens one, or blanks at an end.
std::string connectionValue(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos && (value.empty() || (value.front() != ' ' && value.back() != ' ')))
    return value;
  std::string braced = "{";
  for (const char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + '}';
}

// The sign-on's connection string: the data source, the user and the password, and SQLite's
// driver's busy time ("Timeout", milliseconds: how long it waits out another session's lock, a
// wait its cancel does not end): the time limit, so that a call comes back failed once the limit
// has passed (read as the time limit's), or no limit for 0. Other drivers pass over the key.
std::string signOnString(const std::string& dsn, const std::string& uid, const std::string& pwd,
                         std::int32_t timeoutSeconds) {
  const std::int64_t busy = timeoutSeconds > 0 ? std::int64_t{timeoutSeconds} * 1000 : INT32_MAX;
  return "DSN=" + connectionValue(dsn) + ";UID=" + connectionValue(uid) + ";PWD=" + connectionValue(pwd) +
         ";Timeout=" + std::to_string(std::min<std::int64_t>(busy, INT32_MAX));
}

}  // namespace

TolbinerDllClass6::TolbinerDllClass6() {
  ResultSets_.redim(0, 1);
  ResultSets_.at(0).ColumnDataTypes.redim(0, 1);
  Stack_.redim(0, 1);
}

TolbinerDllClass6::~TolbinerDllClass6() {
  if (HandlesLent_) return;
  try {
    Disconnect();
  } catch (...) {
  }
}

ResultSetInfo& TolbinerDllClass6::set(std::int16_t n) { return ResultSets_.at(n); }
const ResultSetInfo& TolbinerDllClass6::set(std::int16_t n) const { return ResultSets_.at(n); }

// --- Connection

void TolbinerDllClass6::ConnectToVger() { ConnectToVoyager(); }

void TolbinerDllClass6::ReleaseOwnConnection() {
  if (DatabaseHandle_ != SQL_NULL_HANDLE) {
    SQLDisconnect(DatabaseHandle_);
    SQLFreeHandle(SQL_HANDLE_DBC, DatabaseHandle_);
  }
  if (EnvironmentHandle_ != SQL_NULL_HANDLE) SQLFreeHandle(SQL_HANDLE_ENV, EnvironmentHandle_);
  DatabaseHandle_ = SQL_NULL_HANDLE;
  EnvironmentHandle_ = SQL_NULL_HANDLE;
}

void TolbinerDllClass6::ConnectToVoyager() {
  if (Connected_) return;
  const bool lent = EnvironmentHandle_ != SQL_NULL_HANDLE && DatabaseHandle_ != SQL_NULL_HANDLE;
  if (lent) {
    Connected_ = true;
  } else {
    EnvironmentHandle_ = SQL_NULL_HANDLE;
    DatabaseHandle_ = SQL_NULL_HANDLE;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &EnvironmentHandle_);
    if (!succeeded(rc)) {
      EnvironmentHandle_ = SQL_NULL_HANDLE;
      platform::raise(kErrAllocEnvironment, kSource, "Could not allocate an environment handle");
    }
    SQLSetEnvAttr(EnvironmentHandle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, EnvironmentHandle_, &DatabaseHandle_);
    if (!succeeded(rc)) {
      DatabaseHandle_ = SQL_NULL_HANDLE;
      ReleaseOwnConnection();
      platform::raise(kErrAllocConnection, kSource, "Could not allocate a connection handle");
    }
    // The trace options act on the connection handle, so they follow its allocation.
    if (TraceOn_ && !TraceFileName_.empty()) {
      SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_TRACEFILE, sqlText(TraceFileName_), SQL_NTS);
      SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0);
    }
    // The sign-on waits no longer than a statement may: it is watched, and where no handler ends
    // it at the limit the driver's own login timeout does.
    if (QueryTimeout() > 0) {
      const auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(QueryTimeout()));
      SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
      SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
    }
    CallWatch::Outcome outcome = CallWatch::Outcome::Answered;
    {
      ConnectionWatch watch(kSignOn, QueryTimeout(), platform::CallWatch::Stops::Any);
      const std::string signOn = signOnString(DSN_, uID_, PWD_, QueryTimeout());
      rc = SQLDriverConnect(DatabaseHandle_, nullptr, sqlText(signOn), SQL_NTS,
                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
      outcome = watch.Finish();
      // A sign-on that came back after its limit (a driver that waited that long itself) is the
      // limit's, connected or not.
      if (outcome == CallWatch::Outcome::Answered && watch.PastLimit()) outcome = CallWatch::Outcome::TimedOut;
    }
    if (outcome != CallWatch::Outcome::Answered) {
      ReleaseOwnConnection();
      RaiseIfUnanswered(outcome, QueryTimeout(), kSignOn);
    }
    if (!succeeded(rc)) {
      DiagnosticTextSafe(SQL_NULL_HANDLE);
      ReleaseOwnConnection();
      // The driver's diagnostic ends the text (the return code, always -1 here, says nothing more).
      platform::raise(kErrConnect, kSource, "Could not establish a database connection to " + DSN_ + "\n\n" + LastMessage_);
    }
    if (!TraceOn_) {
      SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
    }
    WaitOutLocksOnce();
  }
  SQLHANDLE statement = SQL_NULL_HANDLE;
  const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, DatabaseHandle_, &statement);
  if (!succeeded(rc)) {
    // A connection without its retrieval statement is of no use: give back what this object
    // opened and report the failure.
    Connected_ = false;
    if (!lent) ReleaseOwnConnection();
    platform::raise(kErrAllocRetrieval, kSource, "Could not allocate a 'retrieval' statement handle");
  }
  RetrieveStatement_ = statement;
  set(0).Statement = RetrieveStatement_;
  Connected_ = true;
}

void TolbinerDllClass6::Disconnect() {
  if (HandlesLent_) return;
  if (!Connected_) return;
  CallWatch::Outcome outcome = CallWatch::Outcome::Answered;
  {
    ConnectionWatch watch(kSignOff, QueryTimeout(), platform::CallWatch::Stops::LaterOnly);
    // The driver releases the statements with the connection, without asking the server to drop
    // them one by one (a server that answers nothing more would hold each release); a driver that
    // wants them released first (SQLite's) has them released and is asked again.
    const bool statementsReleased = succeeded(SQLDisconnect(DatabaseHandle_));
    for (std::int16_t n = 0; n <= SetCount_; ++n) {
      ResultSetInfo& rs = set(n);
      if (rs.Statement != SQL_NULL_HANDLE && !statementsReleased) {
        SQLFreeStmt(rs.Statement, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, rs.Statement);
      }
      rs.Statement = SQL_NULL_HANDLE;
    }
    // Released handles are never used again: the fields are cleared, so a later connect starts afresh.
    ReleaseOwnConnection();
    outcome = watch.Finish();
  }
  RetrieveStatement_ = SQL_NULL_HANDLE;
  SetCount_ = 0;
  ResultSets_.redim(0, 0);
  ResultSets_.at(0).ColumnDataTypes.redim(0, 1);
  Connected_ = false;
  RaiseIfUnanswered(outcome, QueryTimeout(), kSignOff);
}

void TolbinerDllClass6::WaitOutLocksOnce() {
  char name[16] = {};
  SQLSMALLINT length = 0;
  if (!succeeded(SQLGetInfo(DatabaseHandle_, SQL_DBMS_NAME, name, sizeof name, &length)) ||
      std::string_view(name) != "SQLite")
    return;
  SQLHANDLE statement = SQL_NULL_HANDLE;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, DatabaseHandle_, &statement))) return;
  static constexpr char kNoBusyHandler[] = "PRAGMA busy_timeout = 0";
  SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kNoBusyHandler)), SQL_NTS);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

void TolbinerDllClass6::setEnvironmentHandle(SQLHANDLE h) {
  if (EnvironmentHandle_ != SQL_NULL_HANDLE) return;
  EnvironmentHandle_ = h;
  HandlesLent_ = true;
}

void TolbinerDllClass6::setDatabaseHandle(SQLHANDLE h) {
  if (DatabaseHandle_ != SQL_NULL_HANDLE) return;
  DatabaseHandle_ = h;
  HandlesLent_ = true;
}

bool TolbinerDllClass6::TraceOn() {
  if (TraceFileName_.empty()) TraceFileName_ = "c:\\temp\\log.log";
  return TraceOn_;
}

void TolbinerDllClass6::setTraceOn(bool on) {
  TraceOn_ = on;
  if (!on && DatabaseHandle_ != SQL_NULL_HANDLE) {
    SQLSetConnectAttr(DatabaseHandle_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
  }
}

std::string TolbinerDllClass6::Version() const { return CORVEX_VERSION_TEXT; }

// --- Result sets and the stack

bool TolbinerDllClass6::CheckResultSet(std::int16_t icSet) {
  if (icSet >= 0 && icSet <= SetCount_) {
    RaiseOnBadSet_ = false;
    return true;
  }
  if (RaiseOnBadSet_) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for ResultSet property (" + std::to_string(icSet) + ")");
  }
  return false;
}

void TolbinerDllClass6::setResultSet(std::int16_t n) {
  RaiseOnBadSet_ = true;
  CheckResultSet(n);
  CurrentSet_ = n;
}

void TolbinerDllClass6::AssignStatementHandle() {
  if (CurrentSet_ >= 1 && CurrentSet_ <= SetCount_) return;
  if (CurrentSet_ <= 0) {
    const std::int16_t newCount = static_cast<std::int16_t>(SetCount_ + 1);
    platform::BoundedArray<ResultSetInfo> grown(0, newCount);
    for (std::int16_t n = 0; n <= SetCount_; ++n) grown.at(n) = std::move(ResultSets_.at(n));
    ResultSets_ = std::move(grown);
    SetCount_ = newCount;
    if (!set(0).ColumnDataTypes.hasStorage()) set(0).ColumnDataTypes.redim(0, 1);
    set(SetCount_).ColumnDataTypes.redim(0, 1);
    setResultSet(SetCount_);
  }
  SQLHANDLE statement = SQL_NULL_HANDLE;
  const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, DatabaseHandle_, &statement);
  if (!succeeded(rc)) {
    platform::raise(kErrAllocStatement, kSource,
                    "Could not allocate a statement handle for set " + std::to_string(CurrentSet_));
  }
  set(CurrentSet_).SearchType = 0;
  set(CurrentSet_).Statement = statement;
}

void TolbinerDllClass6::PushResultSet() {
  ++StackTop_;
  if (StackTop_ > StackCapacity_) {
    const std::int16_t capacity = static_cast<std::int16_t>(StackCapacity_ + 10);
    platform::BoundedArray<std::int16_t> grown(0, capacity);
    for (long i = 0; i <= Stack_.upperBound(); ++i) grown.at(i) = Stack_.at(i);
    Stack_ = std::move(grown);
    StackCapacity_ = capacity;
  }
  Stack_.at(StackTop_) = CurrentSet_;
}

void TolbinerDllClass6::PopResultSet() {
  setResultSet(Stack_.at(StackTop_));
  --StackTop_;
}

void TolbinerDllClass6::setIsRetrieval(bool on) {
  IsRetrieval_ = on;
  LowestSet_ = on ? 0 : 1;
}

std::int16_t TolbinerDllClass6::ResultSetColumns() const { return set(CurrentSet_).ColumnCount; }
void TolbinerDllClass6::setResultSetColumns(std::int16_t n) { set(CurrentSet_).ColumnCount = n; }
std::int16_t TolbinerDllClass6::ResultSetSearchType() const { return set(CurrentSet_).SearchType; }
void TolbinerDllClass6::setResultSetSearchType(std::int16_t n) { set(CurrentSet_).SearchType = n; }
SQLHANDLE TolbinerDllClass6::ResultSetStatement() const { return set(CurrentSet_).Statement; }
