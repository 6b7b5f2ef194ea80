// TolbinerDllClass6: row fetching, block fetching and scrolling, and reading a row's values.

#include <algorithm>
#include <string>
#include <vector>

#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace tolbin_dll;

namespace {

// ReadColumns passes this size to SQLGetData, so a longer value arrives cut to 2047 bytes.
constexpr SQLLEN kValueBuffer = 2048;  // one value: at most 2047 bytes and the closing zero

// Column 2 as the set's search type shows it.
std::string shapeColumn2(std::int16_t searchType, std::string value) {
  // Search type 1 keeps the first three characters, so "ABCDE" becomes "ABC".
  if (searchType == 1) return value.substr(0, 3);
  // Search type 2 keeps four characters. When the first of them is 'A', it becomes '0' and the
  // fourth is dropped, so "A123X" becomes "A123" and then "012". Any other search type returns the
  // value unchanged.
  if (searchType == 2) {
    value = value.substr(0, 4);
    if (!value.empty() && value[0] == 'A') return "0" + value.substr(1, 2);
  }
  return value;
}

}  // namespace

// --- Row by row

void TolbinerDllClass6::RealNextRow(SQLHANDLE lStmt) { FetchIntoSet(set(CurrentSet_), lStmt, false, 0, 0); }

void TolbinerDllClass6::GetNextRow(std::int16_t ixSet) {
  // Without a connection the call does nothing and leaves the row as it was.
  if (!Connected_) return;
  // An ixSet of 0 or below means the current set, and the set's own statement handle is used.
  const std::int16_t n = ixSet <= 0 ? CurrentSet_ : ixSet;
  RaiseOnBadSet_ = true;
  CheckResultSet(n);
  ResultSetInfo& rs = set(n);
  FetchIntoSet(rs, rs.Statement, false, 0, 0);
}

// Scrolls the current set only. The direction and count go to SQLFetchScroll on every scroll
// except the set's first.
void TolbinerDllClass6::GetNextRowScroll(std::int32_t lFetchDirection, std::int16_t iRowsToScroll) {
  if (!Connected_) return;
  RaiseOnBadSet_ = true;
  CheckResultSet(CurrentSet_);
  ResultSetInfo& rs = set(CurrentSet_);
  FetchIntoSet(rs, rs.Statement, true, lFetchDirection, iRowsToScroll);
}

void TolbinerDllClass6::FetchIntoSet(ResultSetInfo& rs, SQLHANDLE lStmt, bool scroll, std::int32_t direction,
                                     std::int16_t offset) {
  // Row has nine value slots. They are cleared before each fetch so that a fetch finding no row
  // leaves empty values, not the previous row.
  const int shown = std::min<int>(rs.ColumnCount, 9);
  for (int k = 1; k <= shown; ++k) rs.Row[static_cast<std::size_t>(k)].clear();
  rs.LaterColumns.clear();
  // A plain fetch with a block of 2 or more rows is served from the block cache by ServeBlockRow;
  // scrolling always takes the single-row path.
  if (!scroll && rs.RowsPerFetch >= 2) {
    ServeBlockRow(rs);
    return;
  }
  if (scroll && rs.BlockBound) {
    // A scroll moves one row: the block's array and bindings go, and a later block fetch starts
    // from the row scrolled to.
    ResetBlockBinding(rs);
    rs.BlockRowIndex = 0;
    rs.BlockRowCount = 0;
    rs.BlockRows.clear();
  }
  SQLRETURN rc;
  // The watch lasts for the fetch and may cancel the statement. RaiseIfCancelled raises on a
  // timeout or stop before the return code is looked at.
  CallWatch watch(lStmt, QueryTimeout());
  if (!scroll) {
    rc = SQLFetch(lStmt);
  } else if (!rs.ScrollStarted) {
    rc = SQLFetchScroll(lStmt, SQL_FETCH_FIRST, 0);
    rs.ScrollStarted = true;
  } else {
    rc = SQLFetchScroll(lStmt, static_cast<SQLSMALLINT>(direction), offset);
  }
  RaiseIfCancelled(watch.Finish(rc), QueryTimeout(), rs.SQLString);
  if (succeeded(rc)) {
    ReadColumns(rs, lStmt);
    return;
  }
  if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
    // DiagnosticText runs first so that LastMessage_ holds the driver's message if RaiseFetchError
    // is reached.
    DiagnosticText(lStmt);
    // No result rows (a statement with output parameters): the parameters are read instead.
    if (IsQuietCursorState() || HasNoResultColumns(lStmt)) {
      // Output parameters are read only on SQL_ERROR; an invalid handle in this state ends the
      // fetch without a read.
      if (rc == SQL_ERROR) ReadOutputParameters(rs, lStmt);
      return;
    }
    RaiseFetchError(rc);
  }
  // Any other code: the end of the rows.
}

bool TolbinerDllClass6::HasNoResultColumns(SQLHANDLE lStmt) {
  // count starts at -1, so a failed SQLNumResultCols call answers false, not true.
  SQLSMALLINT count = -1;
  return succeeded(SQLNumResultCols(lStmt, &count)) && count == 0;
}

void TolbinerDllClass6::RaiseFetchError(SQLRETURN rc) {
  // A message already taken from the driver is kept. Otherwise a fixed text is used, chosen by
  // whether rc is SQL_ERROR.
  if (LastMessage_.empty()) {
    LastMessage_ = rc == SQL_ERROR ? "Error in SQL statement"
                                   : "Error message text not found for return code " + std::to_string(rc);
  }
  platform::raise(kErrStatement, kSource, LastMessage_);
}

void TolbinerDllClass6::ReadColumns(ResultSetInfo& rs, SQLHANDLE lStmt) {
  std::vector<char> buffer(static_cast<std::size_t>(kValueBuffer), '\0');
  // ColumnDataTypes is created or grown to cover every column, keeping the types already chosen
  // through ResultSetColumnDataType.
  if (!rs.ColumnDataTypes.hasStorage()) {
    rs.ColumnDataTypes.redim(0, std::max<std::int16_t>(rs.ColumnCount, 1));
  } else if (rs.ColumnDataTypes.upperBound() < rs.ColumnCount) {
    platform::BoundedArray<std::int16_t> grown(0, rs.ColumnCount);
    for (long i = 0; i <= rs.ColumnDataTypes.upperBound(); ++i) grown.at(i) = rs.ColumnDataTypes.at(i);
    rs.ColumnDataTypes = std::move(grown);
  }
  for (std::int16_t j = 1; j <= rs.ColumnCount; ++j) {
    const std::int16_t chosen = rs.ColumnDataTypes.at(j);
    // A type of 0 reads the column as text; any other entry is passed to SQLGetData as the C type.
    const SQLSMALLINT cType = chosen == 0 ? SQL_C_CHAR : chosen;
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(lStmt, static_cast<SQLUSMALLINT>(j), cType, buffer.data(), kValueBuffer, &length);
    if (!succeeded(rc)) {
      DiagnosticText(lStmt);
      // In a quiet cursor state the remaining columns are skipped and keep the empty values
      // FetchIntoSet gave them.
      if (IsQuietCursorState()) return;
      RaiseFetchError(rc);
    }
    std::string value;
    // A null or empty value (length 0 or below) stays empty, and a longer value is cut, so a
    // reported length of 3000 keeps 2047 bytes.
    if (length > 0) value.assign(buffer.data(), static_cast<std::size_t>(std::min<SQLLEN>(length, kValueBuffer - 1)));
    // Columns 1 to 8 each have their own slot, and column 2 goes through shapeColumn2 first.
    if (j <= 8) {
      rs.Row[static_cast<std::size_t>(j)] = j == 2 ? shapeColumn2(rs.SearchType, std::move(value)) : std::move(value);
    } else {
      // Columns from 9 on are joined in Row[9] with ColumnSeparator_ and also kept one by one in
      // LaterColumns. With 11 columns, Row[9] is c9, separator, c10, separator, c11, and
      // LaterColumns holds c9, c10 and c11.
      std::string& slot9 = rs.Row[9];
      if (j == 9) {
        slot9 = value;
      } else {
        slot9 += ColumnSeparator_;
        slot9 += value;
      }
      rs.LaterColumns.push_back(std::move(value));
    }
  }
}

// Reads back output and input/output character parameters after a statement that returned no
// result columns; numeric ones are skipped here.
void TolbinerDllClass6::ReadOutputParameters(ResultSetInfo& rs, SQLHANDLE lStmt) {
  for (std::int16_t n = 1; n <= rs.ParameterCount; ++n) {
    ParameterRecord& record = rs.Parameters.at(n);
    if (record.InputOutputType != SQL_PARAM_OUTPUT && record.InputOutputType != SQL_PARAM_INPUT_OUTPUT) continue;
    if (record.ValueType != 1) continue;
    std::string buffer = record.Text;
    // The buffer is as long as the record's BufferLength, which BindParameter set to the length of
    // the bound text. A negative length gives an empty buffer.
    buffer.resize(static_cast<std::size_t>(std::max<std::int32_t>(record.BufferLength, 0)), '\0');
    const SQLRETURN rc = SQLGetData(lStmt, static_cast<SQLUSMALLINT>(record.Sequence), SQL_C_CHAR, buffer.data(),
                                    record.BufferLength, &record.Indicator);
    // On SQL_ERROR the record keeps its earlier Text and the loop goes on to the next parameter.
    if (rc == SQL_ERROR) {
      DiagnosticText(lStmt);
      continue;
    }
    // Zero bytes become spaces and are trimmed away along with any padding, so the text ends at
    // its last visible character.
    std::replace(buffer.begin(), buffer.end(), '\0', ' ');
    record.Text = platform::Trim(buffer);
  }
}

// --- Reading values

std::string TolbinerDllClass6::CurrentRow(std::int16_t iColumnOrResultSet, std::int16_t iColumnFromCaller) {
  // With a second argument above 0, the first argument is a set number, which also becomes the
  // current set through setResultSet. Otherwise the first argument is a column of the current set.
  std::int16_t setNumber = CurrentSet_;
  std::int16_t column = iColumnOrResultSet;
  if (iColumnFromCaller > 0) {
    setResultSet(iColumnOrResultSet);
    setNumber = iColumnOrResultSet;
    column = iColumnFromCaller;
  }
  if (setNumber < LowestSet_ || setNumber > SetCount_) {
    platform::raise(kErrRowSet, kSource,
                    "Invalid value (" + std::to_string(setNumber) + ") for ResultSet property in CurrentRow");
  }
  const ResultSetInfo& rs = set(setNumber);
  if (column < 1 || column > rs.ColumnCount) {
    platform::raise(kErrRowColumn, kSource,
                    "Invalid value (" + std::to_string(column) + ") for column number in CurrentRow");
  }
  // Columns below 9, and column 9 when it is the last column, come straight from Row. Search type
  // 3 turns column 7 into "Y" when it holds any value and into "N" when it is empty.
  if (column < 9 || (column == 9 && rs.ColumnCount == 9)) {
    const std::string& value = rs.Row[static_cast<std::size_t>(column)];
    if (rs.SearchType == 3 && column == 7) return value.empty() ? "N" : "Y";
    return value;
  }
  // Columns from 9 on in a wider result: each value as read, line feeds inside it included.
  const auto index = static_cast<std::size_t>(column - 9);
  // Column 10 reads LaterColumns[1]. When LaterColumns is shorter, as after a block fetch, Row[9]
  // is split on ColumnSeparator_ instead.
  if (index < rs.LaterColumns.size()) return rs.LaterColumns[index];
  std::string rest = rs.Row[9];
  std::string line;
  // Each pass takes one piece of Row[9]: for column 10 the first pass takes column 9's piece and
  // the second takes column 10's. Running out before the wanted column gives an empty string.
  for (std::int16_t k = 9; k <= column; ++k) {
    if (rest.empty() && k < column) return "";
    const auto cut = rest.find(ColumnSeparator_);
    line = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + ColumnSeparator_.size());
  }
  return line;
}

// Sets the C type that ReadColumns uses for iColumn of the current set, with 0 meaning text. The
// list grows to reach that column and keeps its earlier entries.
void TolbinerDllClass6::ResultSetColumnDataType(std::int16_t iColumn, std::int16_t iValue) {
  ResultSetInfo& rs = set(CurrentSet_);
  if (!rs.ColumnDataTypes.hasStorage() || rs.ColumnDataTypes.upperBound() < iColumn) {
    platform::BoundedArray<std::int16_t> grown(0, iColumn);
    if (rs.ColumnDataTypes.hasStorage()) {
      for (long i = 0; i <= rs.ColumnDataTypes.upperBound(); ++i) grown.at(i) = rs.ColumnDataTypes.at(i);
    }
    rs.ColumnDataTypes = std::move(grown);
  }
  rs.ColumnDataTypes.at(iColumn) = iValue;
}

// --- Blocks

std::int32_t TolbinerDllClass6::RowsPerFetch() const {
  // Having no current set reads as 0 rows per fetch.
  if (CurrentSet_ <= 0) return 0;
  return set(CurrentSet_).RowsPerFetch;
}

void TolbinerDllClass6::setRowsPerFetch(std::int32_t n) {
  if (n < INT16_MIN || n > INT16_MAX) platform::raiseOverflow(kSource);
  // The block buffers hold kBlockRows rows: a larger block would let the driver write past them.
  if (n > kBlockRows) platform::raiseInvalidProperty(kSource, "RowsPerFetch");
  // The value is only kept as pending; the current set's RowsPerFetch is not changed here.
  PendingRowsPerFetch_ = static_cast<std::int16_t>(n);
}

void TolbinerDllClass6::BindBlockColumns() { BindBlockColumns(set(CurrentSet_)); }

// Binds the set's columns as text to the shared block buffers, column-wise. The driver places each
// row's value kBlockValueBytes further on from row 0, which ServeBlockRow reads back as
// ColumnBuffers_[j][r].
void TolbinerDllClass6::BindBlockColumns(ResultSetInfo& rs) {
  // A result with more columns than the buffers hold is refused before anything is bound.
  if (rs.ColumnCount > kBlockColumns) platform::raiseSubscriptOutOfRange(kSource);
  for (int j = 0; j < rs.ColumnCount; ++j) {
    // The buffers and indicators of the used columns are cleared so that no value from an earlier
    // block or set remains.
    for (auto& buffer : ColumnBuffers_[static_cast<std::size_t>(j)]) buffer.fill('\0');
    ColumnIndicators_[static_cast<std::size_t>(j)].fill(0);
  }
  for (int j = 0; j < rs.ColumnCount; ++j) {
    SQLBindCol(rs.Statement, static_cast<SQLUSMALLINT>(j + 1), SQL_C_CHAR,
               ColumnBuffers_[static_cast<std::size_t>(j)][0].data(), kBlockValueBytes,
               ColumnIndicators_[static_cast<std::size_t>(j)].data());
  }
  rs.BlockBound = true;
}

void TolbinerDllClass6::ResetBlockBinding(ResultSetInfo& rs) {
  // Undoes the block setup: columns are unbound, one row is fetched at a time, and the status and
  // fetched-count pointers are removed, so single-row SQLFetch and SQLGetData work again.
  SQLFreeStmt(rs.Statement, SQL_UNBIND);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  rs.BlockBound = false;
}

void TolbinerDllClass6::SetBlockArray(ResultSetInfo& rs) {
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  // The array size is the set's RowsPerFetch. The status array and RowsFetched_ are object members
  // shared by every set, and the driver fills them at each block fetch.
  RowArraySize_ = static_cast<SQLULEN>(rs.RowsPerFetch);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(RowArraySize_), 0);
  RowStatus_.fill(0);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROW_STATUS_PTR, RowStatus_.data(), 0);
  SQLSetStmtAttr(rs.Statement, SQL_ATTR_ROWS_FETCHED_PTR, &RowsFetched_, 0);
}

void TolbinerDllClass6::ServeBlockRow(ResultSetInfo& rs) {
  // BlockRowIndex counts rows served from the block, and passing BlockRowCount triggers the next
  // fetch. With 10 rows per fetch and 25 rows, calls 1, 11 and 21 fetch 10, 10 and 5 rows, and
  // call 26 finds no data.
  ++rs.BlockRowIndex;
  if (rs.BlockRowIndex > rs.BlockRowCount) {
    if (!rs.BlockBound) {
      // Scrolled since the execution: the block's array and bindings are made again.
      SetBlockArray(rs);
      BindBlockColumns(rs);
    }
    // The index is set to 1 before the fetch so that the first row of the new block is served
    // below.
    rs.BlockRowIndex = 1;
    // RowsFetched_ is zeroed so that a fetch which writes no count reads as no rows.
    RowsFetched_ = 0;
    CallWatch watch(rs.Statement, QueryTimeout());
    const SQLRETURN rc = SQLFetch(rs.Statement);
    RaiseIfCancelled(watch.Finish(rc), QueryTimeout(), rs.SQLString);
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) {
      DiagnosticText(rs.Statement);
      rs.BlockRowCount = 0;
      rs.BlockRows.clear();
      if (IsQuietCursorState() || HasNoResultColumns(rs.Statement)) return;
      RaiseFetchError(rc);
    }
    // End of data or an empty block clears the cache, and Row keeps the empty values FetchIntoSet
    // set.
    if (!succeeded(rc) || RowsFetched_ == 0) {
      rs.BlockRowCount = 0;
      rs.BlockRows.clear();
      return;
    }
    if (rs.ColumnCount > kBlockColumns) platform::raiseSubscriptOutOfRange(kSource);
    // The number of rows copied is the smaller of the rows fetched and the block size, which is
    // kept within 1 and kBlockRows.
    const auto rows = std::min<SQLULEN>(RowsFetched_, static_cast<SQLULEN>(std::clamp<int>(rs.RowsPerFetch, 1, kBlockRows)));
    rs.BlockRowCount = static_cast<std::int32_t>(rows);
    rs.BlockRows.assign(rows, {});
    for (std::size_t r = 0; r < rows; ++r) {
      auto& values = rs.BlockRows[r];
      for (int k = 0; k < rs.ColumnCount; ++k) {
        // A null or empty value (indicator 0 or below) becomes an empty string; other values are
        // cut to kBlockValueBytes - 1 bytes.
        const SQLLEN indicator = ColumnIndicators_[static_cast<std::size_t>(k)][r];
        const char* data = ColumnBuffers_[static_cast<std::size_t>(k)][r].data();
        values.emplace_back(indicator > 0 ? std::string(data, static_cast<std::size_t>(std::min<SQLLEN>(
                                                                   indicator, kBlockValueBytes - 1)))
                                          : std::string());
      }
    }
  }
  const auto& values = rs.BlockRows[static_cast<std::size_t>(rs.BlockRowIndex - 1)];
  // Only the first nine columns reach Row, and Row[9] holds column 9 alone; LaterColumns stays
  // empty on this path.
  for (std::size_t k = 0; k < values.size() && k < 9; ++k) rs.Row[k + 1] = values[k];
}
