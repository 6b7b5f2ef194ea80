// TolbinerClass7: the table dump and the database structure dump.

#include <fstream>

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace {

constexpr std::int32_t kErrNoTableName = platform::comErrorNumber(1051);   // 0x8004041B
constexpr std::int32_t kErrNoOutputFile = platform::comErrorNumber(1052);  // 0x8004041C
constexpr std::int32_t kErrNoPrefix = platform::comErrorNumber(1061);      // 0x80040425

// A table name as SQL names it: letters, digits, "_", "$", "#", with "." between owner and name.
bool isTableName(std::string_view name) {
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '$' || c == '#' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::ofstream createOutput(const std::string& name) {
  const std::string path = platform::toSlashes(name);
  // Binary mode writes the "\r\n" endings as they are, and trunc replaces an existing file. An
  // open failure raises error 75 with the name as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) platform::raise(75, TolbinerClass7::kSource, "Path/File access error: " + name);
  return out;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

void TolbinerClass7::DumpTable(const std::string& sTableName, const std::string& sOutputFileName,
                               std::int32_t lDumpTableLimit) {
  CheckConnection();
  if (sTableName.empty()) raise(kErrNoTableName, "No table name supplied");
  if (sOutputFileName.empty()) raise(kErrNoOutputFile, "No output file name supplied");
  // The name becomes part of the statement: only a table name is taken.
  if (!isTableName(sTableName)) platform::raiseInvalidProperty(kSource, "table name");

  const std::int16_t remembered = currentSet_;
  setResultSet(0);
  MyCheckVoyagerConnection();
  TolbinerDllClass6& l = layer();
  // A fresh statement handle is assigned, and every row below is read from it.
  l.AssignStatementHandle();
  const SQLHANDLE statement = l.ResultSetStatement();
  l.MyExecuteSQL("SELECT * FROM " + sTableName, statement, false);

  // The file is created only after the query has run, so a rejected statement leaves no file.
  std::ofstream out = createOutput(sOutputFileName);
  l.DisplayResultHeaders();
  // The headers arrive newline-separated and become one tab-separated line.
  std::string header = l.ColumnHeaders(l.ResultSet());
  for (char& c : header)
    if (c == '\n') c = '\t';
  out << header << "\r\n";
  // A limit of zero or less means practically no limit.
  const std::int32_t limit = lDumpTableLimit <= 0 ? 999999999 : lDumpTableLimit;
  for (std::int32_t row = 0; row < limit; ++row) {
    // Pending UI events run before each row, so a long dump does not freeze the interface.
    platform::doEvents();
    l.RealNextRow(statement);
    // An empty first column ends the dump, as at the end of the rows.
    if (l.CurrentRow(1).empty()) break;
    const std::int16_t count = l.ResultSetColumns();
    // Columns are numbered from 1.
    for (std::int16_t k = 1; k <= count; ++k) {
      if (k > 1) out << '\t';
      out << l.CurrentRow(k);
    }
    out << "\r\n";
  }
  out.close();
  setResultSet(remembered);
}

void TolbinerClass7::DumpDatabaseStructure(const std::string& sOutputFile, bool bIncludeViews) {
  CheckConnection();
  if (sOutputFile.empty()) raise(kErrNoOutputFile, "No output file name supplied");
  if (tableNamePrefix_.empty()) raise(kErrNoPrefix, "No TableNamePrefix supplied");

  // The file is opened before the cursor changes, so an open failure leaves the pointer untouched.
  std::ofstream out = createOutput(sOutputFile);
  platform::ScreenCursor& screen = platform::screenCursor();
  // The pointer is saved here and restored on both the normal and the error path.
  const platform::Cursor pointer = screen.current();
  screen.set(platform::Cursor::Hourglass);
  TolbinerDllClass6& l = layer();
  // Pushed before the try, and popped in the catch or after the loop.
  l.PushResultSet();
  try {
    setResultSet(0);
    setIsRetrieval(true);
    MyCheckVoyagerConnection();
    // The owner is the prefix without its last character, in upper case: "lib." gives "LIB".
    const std::string owner = platform::asciiUpper(tableNamePrefix_.substr(0, tableNamePrefix_.size() - 1));
    l.setSQLString(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, "
        "DATA_SCALE FROM ALL_TAB_COLUMNS WHERE OWNER = ? ORDER BY TABLE_NAME, COLUMN_NAME");
    // The owner is bound as a parameter rather than pasted into the text.
    l.BindInputText(1, owner);
    l.ExecuteSQL(-1);
    const SQLHANDLE statement = l.ResultSetStatement();
    l.setResultSetColumns(8);
    // The sentinel makes the first row start a new table, unless some table bears that very name.
    std::string lastTable = "$%$%";
    bool writing = false;
    bool first = true;
    for (;;) {
      platform::doEvents();
      l.RealNextRow(statement);
      const std::string table = l.CurrentRow(1);
      if (table.empty()) break;
      if (table != lastTable) {
        lastTable = table;
        // Tables whose names end in "_VW" are skipped unless views are asked for.
        writing = !endsWith(table, "_VW") || bIncludeViews;
        if (writing) {
          // A blank line separates tables, with none before the first.
          if (!first) out << "\r\n";
          first = false;
          out << table << "\r\n";
        }
      }
      if (!writing) continue;
      const std::string type = l.CurrentRow(3);
      out << '\t' << l.CurrentRow(2) << ' ' << platform::asciiLower(type);
      // Column 6 is DATA_LENGTH, written for these three types. DATE and LONG RAW get no size, and
      // every other type is marked " ***".
      if (type == "VARCHAR2" || type == "NUMBER" || type == "CHAR") {
        out << '(' << l.CurrentRow(6) << ')';
      } else if (type != "DATE" && type != "LONG RAW") {
        out << " ***";
      }
      out << "\r\n";
    }
  } catch (...) {
    l.PopResultSet();
    screen.set(pointer);
    throw;
  }
  l.PopResultSet();
  out.close();
  screen.set(pointer);
}
