// TolbinerDllClass6: statement execution, column labels and driver diagnostics.

#include <algorithm>
#include <string>
#include <vector>

#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/error.h"

using namespace tolbin_dll;

namespace {

// The labels of columns 1..count, joined by the separator; long labels are fetched whole.
std::string columnLabels(SQLHANDLE statement, std::int16_t count, const std::string& separator) {
  std::string labels;
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(std::max<std::int16_t>(count, 0));
       ++column) {
    std::vector<char> buffer(255, '\0');
    SQLSMALLINT length = 0;
    SQLColAttribute(statement, column, SQL_DESC_LABEL, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                    &length, nullptr);
    if (length >= static_cast<SQLSMALLINT>(buffer.size())) {
      buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
      SQLColAttribute(statement, column, SQL_DESC_LABEL, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                      &length, nullptr);
    }
    const auto n = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), 0,
                                           buffer.size() - 1);
    if (!labels.empty()) labels += separator;
    labels.append(buffer.data(), n);
  }
  return labels;
}

}  // namespace

// --- Pending text and execution

std::string TolbinerDllClass6::SQLString() const { return set(CurrentSet_).SQLString; }

void TolbinerDllClass6::setSQLString(std::string text) {
  PendingSQL_ = std::move(text);
  SQLChanged_ = true;
}

void TolbinerDllClass6::ExecuteSearch() { ExecuteSQL(-1); }

void TolbinerDllClass6::ExecuteSQL(std::int16_t ixSet) {
  if (PendingSQL_.empty()) platform::raise(kErrNoSql, kSource, "No SQLString supplied");
  ConnectToVoyager();
  if (ixSet >= 0) setResultSet(ixSet);
  AssignStatementHandle();
  ResultSetInfo& rs = set(CurrentSet_);
  SQLHANDLE stmt = rs.Statement;

  // The same text again on a set that holds it prepared runs that statement with the new values.
  const bool preparedAlready = rs.Prepared && rs.SQLString == PendingSQL_;
  // Column names are read once per statement text; a failed statement keeps those it had.
  if (rs.SQLString != PendingSQL_) rs.HeadersStale = true;
  rs.SQLString = PendingSQL_;
  rs.ScrollStarted = false;
  rs.RowsPerFetch = PendingRowsPerFetch_;
  PendingRowsPerFetch_ = 0;
  const bool wasScrollable = rs.Scrollable;
  rs.Scrollable = PendingScrollable_;
  PendingScrollable_ = false;

  CloseCursor(stmt, PendingSQL_);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  if (rs.BlockBound && rs.RowsPerFetch < 2) ResetBlockBinding(rs);
  if (rs.Scrollable) {
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
  } else if (wasScrollable) {
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
  }

  if (rs.RowsPerFetch > 0) SetBlockArray(rs);
  RowsFetched_ = 0;

  if (PendingParameterCount_ > 0) {
    // A new text, or one not yet prepared on this set, is prepared before binding.
    // The prepare step may wait on the server (a lock, a frozen session): it is watched as the
    // execution is.
    SQLRETURN prepared = SQL_SUCCESS;
    CallWatch::Outcome prepareOutcome = CallWatch::Outcome::Answered;
    if (!preparedAlready) {
      rs.Prepared = true;
      ++StatementsPrepared_;
      CallWatch watch(stmt, QueryTimeout());
      prepared = SQLPrepare(stmt, sqlText(rs.SQLString), SQL_NTS);
      prepareOutcome = watch.Finish(prepared);
    }
    rs.ParameterCount = PendingParameterCount_;
    // The set keeps its parameter storage while the capacity stays (the statement's bindings
    // were reset above and are made again before it runs).
    if (!rs.Parameters.hasStorage() || rs.Parameters.lowerBound() != 0 ||
        rs.Parameters.upperBound() != PendingParameterCapacity_)
      rs.Parameters.redim(0, PendingParameterCapacity_);
    for (std::int16_t n = 1; n <= PendingParameterCapacity_; ++n) {
      rs.Parameters.at(n) = PendingParameters_.at(n);
      PendingParameters_.at(n).InUse = false;
    }
    PendingParameterCount_ = 0;
    if (stmt == SQL_NULL_HANDLE) {
      rs.ColumnCount = 0;
      rs.ColumnHeaders.clear();
      rs.HeadersStale = false;
      return;
    }
    // A text the driver refused to prepare (a missing table or column on SQLite) raises the
    // driver's words, a prepare cancelled by the watch the time-limit or stop error; the next run
    // of the text prepares it again.
    if (prepareOutcome != CallWatch::Outcome::Answered || !succeeded(prepared)) {
      rs.Prepared = false;
      SQLChanged_ = false;
      if (prepareOutcome != CallWatch::Outcome::Answered) {
        SQLFreeStmt(stmt, SQL_CLOSE);
        RaiseIfCancelled(prepareOutcome, QueryTimeout(), rs.SQLString);
      }
      RaiseStatementError(stmt, rs.SQLString, prepared);
    }
  } else if (SQLChanged_) {
    // A new text without parameters runs as it stands, also on a set that once held parameters.
    rs.Prepared = false;
    rs.ParameterCount = 0;
  }
  SQLChanged_ = false;
  MyExecuteSQL(PendingSQL_, stmt, true);
}

void TolbinerDllClass6::MyExecuteSQL(const std::string& sSql, SQLHANDLE lStmt, bool bCameHereFromInternalExecuteSql) {
  if (sSql.empty()) platform::raise(kErrNoSql, kSource, "No SQLString supplied");
  ResultSetInfo& rs = set(CurrentSet_);
  rs.BlockRowIndex = 0;
  rs.BlockRowCount = 0;
  rs.BlockRows.clear();
  if (!bCameHereFromInternalExecuteSql) CloseCursor(lStmt, sSql);
  if (rs.BlockBound && rs.RowsPerFetch < 2) ResetBlockBinding(rs);

  SQLRETURN rc;
  ++StatementsExecuted_;
  if (rs.Prepared) BindStatementParameters(lStmt);
  {
    CallWatch watch(lStmt, QueryTimeout());
    rc = rs.Prepared ? SQLExecute(lStmt) : SQLExecDirect(lStmt, sqlText(sSql), static_cast<SQLINTEGER>(sSql.size()));
    if (const CallWatch::Outcome outcome = watch.Finish(rc); outcome != CallWatch::Outcome::Answered) {
      SQLFreeStmt(lStmt, SQL_CLOSE);
      RaiseIfCancelled(outcome, QueryTimeout(), sSql);
    }
  }
  if (succeeded(rc) || rc == SQL_NEED_DATA) {
    CountResultColumns();
    if (rs.HeadersStale) {
      rs.ColumnHeaders.clear();
      rs.HeadersStale = false;
    }
    if (set(CurrentSet_).RowsPerFetch > 1) BindBlockColumns();
    return;
  }
  RaiseStatementError(lStmt, sSql, rc);
}

void TolbinerDllClass6::RaiseStatementError(SQLHANDLE statement, const std::string& sql, SQLRETURN rc) {
  DiagnosticText(statement);
  const std::string handle = handleText(statement);
  platform::raise(kErrStatement, handle + " " + std::string(kSource),
                  handle + " : " + sql + " : " + LastMessage_ + "\nReturn: " + std::to_string(rc));
}

void TolbinerDllClass6::FreeStatement(SQLHANDLE lStmt) { CloseCursor(lStmt, set(CurrentSet_).SQLString); }

void TolbinerDllClass6::CloseCursor(SQLHANDLE statement, const std::string& what) {
  CallWatch watch(statement, QueryTimeout());
  const SQLRETURN rc = SQLFreeStmt(statement, SQL_CLOSE);
  RaiseIfCancelled(watch.Finish(rc), QueryTimeout(), what);
}

// --- Column labels and counts

void TolbinerDllClass6::DisplayResultHeaders() {
  ResultSetInfo& rs = set(CurrentSet_);
  rs.ColumnHeaders = columnLabels(rs.Statement, rs.ColumnCount, ColumnSeparator_);
}

std::string TolbinerDllClass6::ColumnHeaders(std::int16_t ixSet) {
  const std::int16_t n = ixSet > 0 ? ixSet : CurrentSet_;
  RaiseOnBadSet_ = true;
  CheckResultSet(n);
  ResultSetInfo& rs = set(n);
  if (rs.ColumnHeaders.empty()) rs.ColumnHeaders = columnLabels(rs.Statement, rs.ColumnCount, ColumnSeparator_);
  return rs.ColumnHeaders;
}

std::int16_t TolbinerDllClass6::ColumnCount(std::int16_t ixSet) {
  const std::int16_t n = ixSet > 0 ? ixSet : CurrentSet_;
  RaiseOnBadSet_ = true;
  CheckResultSet(n);
  return set(n).ColumnCount;
}

void TolbinerDllClass6::CountResultColumns() {
  ResultSetInfo& rs = set(CurrentSet_);
  SQLSMALLINT count = 0;
  SQLNumResultCols(rs.Statement, &count);
  rs.ColumnCount = count;
}

// --- Diagnostics

void TolbinerDllClass6::DiagnosticText(SQLHANDLE statement) {
  std::string text;
  LastSqlStates_.clear();
  const struct {
    SQLSMALLINT type;
    SQLHANDLE handle;
  } levels[] = {{SQL_HANDLE_ENV, EnvironmentHandle_}, {SQL_HANDLE_DBC, DatabaseHandle_}, {SQL_HANDLE_STMT, statement}};
  for (const auto& level : levels) {
    if (level.handle == SQL_NULL_HANDLE) continue;
    for (SQLSMALLINT record = 1;; ++record) {
      SQLCHAR state[16] = {};
      SQLINTEGER native = 0;
      SQLCHAR message[512] = {};
      SQLSMALLINT length = 0;
      const SQLRETURN rc =
          SQLGetDiagRec(level.type, level.handle, record, state, &native, message, sizeof message, &length);
      if (!succeeded(rc)) break;
      if (!text.empty()) text += '\n';
      if (length == 0) {
        text += "Error--No error information available";
      } else {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), 511);
        text.append(reinterpret_cast<const char*>(message), std::min(n, std::char_traits<char>::length(
                                                                             reinterpret_cast<const char*>(message))));
        text += " Native error: " + std::to_string(native);
      }
      LastSqlStates_.emplace_back(reinterpret_cast<const char*>(state));
      if (rc != SQL_SUCCESS) break;
    }
  }
  if (text.empty()) text = "Can't retrieve error message text";
  LastMessage_ = text;
}

void TolbinerDllClass6::DiagnosticTextSafe(SQLHANDLE statement) {
  try {
    DiagnosticText(statement);
  } catch (...) {
    LastMessage_ = "No error text at #1";
  }
}

bool TolbinerDllClass6::IsQuietCursorState() const {
  if (LastMessage_.find("Invalid cursor state") != std::string::npos) return true;
  return std::find(LastSqlStates_.begin(), LastSqlStates_.end(), "24000") != LastSqlStates_.end();
}
