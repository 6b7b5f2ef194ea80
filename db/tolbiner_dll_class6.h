#pragma once
// TolbinerDllClass6: the ODBC layer under the library-database reader. One environment and one
// connection (own or lent), numbered result sets each with its own statement, a stack of saved
// set numbers, and one shared retrieval statement (set 0).

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error.h"
#include "platform/runtime.h"

// A parameter's value: a 32-bit integer or a text (bytes).
using ParameterValue = std::variant<std::int32_t, std::string>;

// One bound parameter of the next or of a run statement.
struct ParameterRecord {
  bool InUse = false;
  std::int16_t Sequence = 0;
  std::int16_t InputOutputType = 0;  // 1 input, 2 input/output, 4 output
  std::int16_t ValueType = 0;        // 1 character, 2 numeric, kBinaryValue binary
  std::int16_t SqlType = 0;
  std::int16_t ColumnSize = 0;
  std::int16_t DecimalDigits = 0;
  std::int32_t NumericValue = 0;
  std::array<std::uint8_t, 257> ValueBytes{};
  std::string Text;
  std::int32_t BufferLength = 0;
  SQLLEN BindIndicator = 0;
  SQLLEN Indicator = 0;
  // Input parameters: the value's bytes, any length (text or binary).
  std::string InputBytes;

  static constexpr std::int16_t kBinaryValue = -2;
};

// One numbered result set.
struct ResultSetInfo {
  SQLHANDLE Statement = SQL_NULL_HANDLE;
  std::string ColumnHeaders;
  std::int16_t ColumnCount = 0;
  std::int16_t ParameterCount = 0;
  std::int16_t RowsPerFetch = 0;
  std::string SQLString;
  std::array<std::string, 11> Row;  // slots 1 to 10; 9 joins the columns from 9 on
  platform::BoundedArray<std::int16_t> ColumnDataTypes;
  std::int16_t SearchType = 0;
  bool Prepared = false;
  bool ScrollStarted = false;
  std::vector<std::vector<std::string>> BlockRows;  // rows of the last fetched block
  std::int32_t BlockRowCount = 0;
  platform::BoundedArray<ParameterRecord> Parameters;

  // The values of columns 9 and up of the current row, one element per column.
  std::vector<std::string> LaterColumns;
  std::int32_t BlockRowIndex = 0;  // row of the block last served (a cursor per set)
  bool BlockBound = false;         // columns bound to the block buffers, array size set
  bool Scrollable = false;         // executed with a scrollable cursor
  bool HeadersStale = false;       // ColumnHeaders belong to an earlier text, until it runs
};

class TolbinerDllClass6 {
 public:
  TolbinerDllClass6();
  ~TolbinerDllClass6();
  TolbinerDllClass6(const TolbinerDllClass6&) = delete;
  TolbinerDllClass6& operator=(const TolbinerDllClass6&) = delete;

  // --- Connection and handles
  void ConnectToVoyager();
  void ConnectToVger();
  void Disconnect();
  const std::string& PWD() const { return PWD_; }
  void setPWD(std::string v) { PWD_ = std::move(v); }
  const std::string& uID() const { return uID_; }
  void setuID(std::string v) { uID_ = std::move(v); }
  const std::string& DSN() const { return DSN_; }
  void setDSN(std::string v) { DSN_ = std::move(v); }
  SQLHANDLE EnvironmentHandle() const { return EnvironmentHandle_; }
  void setEnvironmentHandle(SQLHANDLE h);
  SQLHANDLE DatabaseHandle() const { return DatabaseHandle_; }
  void setDatabaseHandle(SQLHANDLE h);
  SQLHANDLE RetrieveStatement() const { return RetrieveStatement_; }
  bool Connected() const { return Connected_; }
  bool TraceOn();
  void setTraceOn(bool on);
  const std::string& TraceFileName() const { return TraceFileName_; }
  void setTraceFileName(std::string v) { TraceFileName_ = std::move(v); }
  std::string Version() const;

  // --- Time limits. A prepare, statement, fetch or cursor close that the server has not answered
  // within QueryTimeout seconds is cancelled and raises kErrTimeout, as does one that failed after
  // the limit (a driver that gave up waiting there). A stop requested by a signal (interrupt,
  // termination) cancels the call at once (kErrCancelled). The sign-on and the sign-off
  // (Disconnect) are watched as well: they cannot be cancelled, and come back with the same
  // errors (a sign-on after its limit, connected or not, with kErrTimeout). The sign-on gives the
  // driver the limit as its login timeout and as SQLite's busy time. 0 waits without limit. A
  // layer whose own limit was never set follows DefaultTimeout (60 unless set).
  static constexpr std::int32_t kErrTimeout = platform::comErrorNumber(1037);  // 0x8004040D
  static constexpr std::int32_t kErrCancelled = platform::comErrorNumber(1038);  // 0x8004040E
  static std::int32_t DefaultTimeout();
  static void setDefaultTimeout(std::int32_t seconds);
  std::int32_t QueryTimeout() const { return QueryTimeout_ >= 0 ? QueryTimeout_ : DefaultTimeout(); }
  void setQueryTimeout(std::int32_t seconds) { QueryTimeout_ = seconds < 0 ? 0 : seconds; }
  // Called on the watchdog's thread when a call has still not come back a few seconds after its
  // cancel or its time limit (a server that answers nothing, not even the cancel), or at once
  // when a stop is requested during a sign-on or sign-off; the text says so. The batch program
  // ends the process there; without a handler the call goes on waiting.
  using UnansweredHandler = void (*)(const char* text);
  static void setUnansweredHandler(UnansweredHandler handler);
  // True for an error of the database itself, as this layer raises it: a failed connection,
  // statement or fetch (with the driver's diagnostic), a time limit or a cancelled call.
  static bool IsDatabaseError(const platform::Error& error);
  // An error's description on one line (line breaks become "; "), without the closing return
  // code of a failed statement: the text a report shows.
  static std::string ErrorText(const platform::Error& error);

  // --- Result sets and the set stack
  bool CheckResultSet(std::int16_t icSet);
  void AssignStatementHandle();
  std::int16_t ResultSet() const { return CurrentSet_; }
  void setResultSet(std::int16_t set);
  void PushResultSet();
  void PopResultSet();
  bool IsRetrieval() const { return IsRetrieval_; }
  void setIsRetrieval(bool on);
  std::int16_t ResultSetColumns() const;
  void setResultSetColumns(std::int16_t n);
  std::int16_t ResultSetSearchType() const;
  void setResultSetSearchType(std::int16_t n);
  SQLHANDLE ResultSetStatement() const;
  std::int16_t SetCount() const { return SetCount_; }
  std::int16_t StackCapacity() const { return StackCapacity_; }
  std::int16_t StackTop() const { return StackTop_; }

  // --- Statement execution and diagnostics
  std::string SQLString() const;
  void setSQLString(std::string text);
  void ExecuteSQL(std::int16_t ixSet);
  void ExecuteSearch();
  void MyExecuteSQL(const std::string& sSql, SQLHANDLE lStmt, bool bCameHereFromInternalExecuteSql);
  void FreeStatement(SQLHANDLE lStmt);
  void DisplayResultHeaders();
  std::string ColumnHeaders(std::int16_t ixSet);
  std::int16_t ColumnCount(std::int16_t ixSet);
  const std::string& LastMessage() const { return LastMessage_; }
  // SQLSTATEs of the last diagnostic text, one per record, in order.
  const std::vector<std::string>& LastSqlStates() const { return LastSqlStates_; }
  // Statements executed and statements prepared by this layer so far (tests and figures).
  std::int64_t StatementsExecuted() const { return StatementsExecuted_; }
  std::int64_t StatementsPrepared() const { return StatementsPrepared_; }

  // --- Bound parameters (output, as the system binds them)
  void BindParameter(std::int16_t iSequence, std::int16_t iInOut, std::int16_t iValueType,
                     const ParameterValue& vValue);
  ParameterValue FetchParameter(std::int16_t iSequence, std::int16_t ixSet);
  std::int16_t PendingParameterCount() const { return PendingParameterCount_; }
  std::int16_t PendingParameterCapacity() const { return PendingParameterCapacity_; }

  // --- Input parameters: outside values for the next ExecuteSQL, any length
  void BindInputText(std::int16_t iSequence, std::string_view text);
  void BindInputInteger(std::int16_t iSequence, std::int32_t value);
  void BindInputBinary(std::int16_t iSequence, std::string_view bytes);

  // --- Row fetching
  void RealNextRow(SQLHANDLE lStmt);
  void GetNextRow(std::int16_t ixSet);
  std::string CurrentRow(std::int16_t iColumnOrResultSet, std::int16_t iColumnFromCaller = 0);
  void ResultSetColumnDataType(std::int16_t iColumn, std::int16_t iValue);

  // --- Block fetching and scrolling
  std::int32_t RowsPerFetch() const;
  void setRowsPerFetch(std::int32_t n);
  void GetNextRowScroll(std::int32_t lFetchDirection, std::int16_t iRowsToScroll);
  // A scrollable cursor for the next ExecuteSQL (drivers with forward-only default cursors).
  bool ScrollableCursor() const { return PendingScrollable_; }
  void setScrollableCursor(bool on) { PendingScrollable_ = on; }

  static constexpr int kBlockColumns = 9;
  static constexpr int kBlockRows = 25;
  static constexpr int kBlockValueBytes = 300;

 private:
  ResultSetInfo& set(std::int16_t n);
  const ResultSetInfo& set(std::int16_t n) const;
  void DiagnosticText(SQLHANDLE statement);
  void DiagnosticTextSafe(SQLHANDLE statement);
  // Raises kErrStatement with the statement's diagnostics and the return code.
  [[noreturn]] void RaiseStatementError(SQLHANDLE statement, const std::string& sql, SQLRETURN rc);
  bool IsQuietCursorState() const;
  // An executed statement without result columns: a fetch error there is the end of the rows.
  static bool HasNoResultColumns(SQLHANDLE statement);
  void BindStatementParameters(SQLHANDLE lStmt);
  void CountResultColumns();
  void BindBlockColumns();
  void BindBlockColumns(ResultSetInfo& rs);
  // The statement attributes of a block fetch of rs.RowsPerFetch rows.
  void SetBlockArray(ResultSetInfo& rs);
  void ResetBlockBinding(ResultSetInfo& rs);
  void FetchIntoSet(ResultSetInfo& rs, SQLHANDLE lStmt, bool scroll, std::int32_t direction,
                    std::int16_t offset);
  void ReadColumns(ResultSetInfo& rs, SQLHANDLE lStmt);
  void ServeBlockRow(ResultSetInfo& rs);
  void ReadOutputParameters(ResultSetInfo& rs, SQLHANDLE lStmt);
  void RaiseFetchError(SQLRETURN rc);
  void AddPendingRecord(std::int16_t iSequence);
  void ReleaseOwnConnection();
  // SQLite's driver, called back by SQLite, waits out another session's lock for its busy time
  // and then tries the statement once more, a second full wait; without the callback its own
  // loop waits once. A connection of its own to SQLite drops the callback.
  void WaitOutLocksOnce();
  // SQL_CLOSE on a statement, watched (a driver that keeps a cursor on the server closes it there).
  void CloseCursor(SQLHANDLE statement, const std::string& what);

  // Handles and connection values
  SQLHANDLE EnvironmentHandle_ = SQL_NULL_HANDLE;
  SQLHANDLE DatabaseHandle_ = SQL_NULL_HANDLE;
  SQLHANDLE RetrieveStatement_ = SQL_NULL_HANDLE;
  bool Connected_ = false;
  bool IsRetrieval_ = false;
  bool TraceOn_ = false;
  bool HandlesLent_ = false;
  bool SQLChanged_ = false;
  std::string PWD_, uID_, DSN_;
  std::string TraceFileName_;
  std::int32_t QueryTimeout_ = -1;  // -1: DefaultTimeout

  // Result sets and stack
  std::int16_t CurrentSet_ = 0;
  std::int16_t SetCount_ = 0;
  std::int16_t LowestSet_ = 1;
  std::int16_t StackCapacity_ = 0;
  std::int16_t StackTop_ = 0;
  bool RaiseOnBadSet_ = false;
  platform::BoundedArray<ResultSetInfo> ResultSets_;
  platform::BoundedArray<std::int16_t> Stack_;

  // Execution
  std::string PendingSQL_;
  std::string ColumnSeparator_ = "\n";
  std::string LastMessage_;
  std::vector<std::string> LastSqlStates_;
  std::int64_t StatementsExecuted_ = 0;
  std::int64_t StatementsPrepared_ = 0;
  platform::BoundedArray<ParameterRecord> PendingParameters_;
  std::int16_t PendingParameterCount_ = 0;
  std::int16_t PendingParameterCapacity_ = 0;

  // Block fetching
  std::int16_t PendingRowsPerFetch_ = 0;
  bool PendingScrollable_ = false;
  SQLULEN RowArraySize_ = 0;
  std::array<SQLUSMALLINT, kBlockRows> RowStatus_{};
  SQLULEN RowsFetched_ = 0;
  std::array<std::array<std::array<char, kBlockValueBytes>, kBlockRows>, kBlockColumns> ColumnBuffers_{};
  std::array<std::array<SQLLEN, kBlockRows>, kBlockColumns> ColumnIndicators_{};
};
