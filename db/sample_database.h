#pragma once
// The sample library database: ODBC data-source files, the schema scripts and the record loader
// that stores MARC records as the library system does (segments, master, history and link rows).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/tolbiner_dll_class6.h"

namespace sampledb {

enum class Dialect { SQLite, PostgreSQL };

// --- ODBC data-source files

struct DriverEntry {
  std::string name;     // section of odbcinst.ini
  std::string library;  // path of the driver's shared library
};

struct DataSourceEntry {
  std::string name;    // the data source name
  std::string driver;  // a DriverEntry name
  std::vector<std::pair<std::string, std::string>> settings;  // Database, LoadExt, Servername, ...
};

// Writes odbcinst.ini and odbc.ini into the folder (created when missing), replacing them.
void WriteDataSourceFiles(const std::string& folder, const std::vector<DriverEntry>& drivers,
                          const std::vector<DataSourceEntry>& dataSources);
// Adds the drivers and data sources to the folder's odbcinst.ini and odbc.ini (made when
// missing), keeping every other entry and line: a data source of the same name is replaced
// whole, a driver of the same name keeps its other keys. Each file is replaced at once
// (platform::replaceFileContent); raises 75 naming the file and the reason when one cannot be
// written or read.
// When odbc.ini cannot be written, odbcinst.ini is put back as it was (or removed when it was
// not there).
void MergeDataSourceFiles(const std::string& folder, const std::vector<DriverEntry>& drivers,
                          const std::vector<DataSourceEntry>& dataSources);
// Raises as MergeDataSourceFiles does when the folder's odbcinst.ini or odbc.ini is there but
// cannot be read as a file (a folder of that name, no read permission): a tool asks before work
// whose result the files would name.
void CheckDataSourceFiles(const std::string& folder);
// The INI text with the section's keys set (names compare without regard to ASCII case, blanks
// and tabs around them ignored). whole: every section of the name goes and one with just these
// keys is added at the end; otherwise the first section of the name gets the keys (a present
// key's line replaced, a new one after the section's last line) and the rest stays. Other lines
// keep their octets; new lines end in CR LF when every line of the text does, else in LF.
std::string WithIniSection(std::string_view text, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& keys, bool whole);
// Points the driver manager at the files of the folder (ODBCSYSINI, ODBCINI) for this process.
void UseDataSourceFiles(const std::string& folder);

// --- Schema scripts

// The script that makes the tables, read from the sql folder: the dialect's opening script,
// schema.sql and the dialect's closing script, with the table-name prefix ("main." on SQLite,
// "<schema>." on PostgreSQL) and the read-only role (PostgreSQL grants) filled in.
std::string SchemaScript(Dialect dialect, const std::string& sqlFolder, std::string_view prefix,
                         std::string_view readerRole = {});
// The statements of a script: "--" comment lines dropped, each statement ending in ";" at a line end.
std::vector<std::string> SplitScript(std::string_view script);
// Runs each statement of the script on the layer, in a set of its own.
void RunScript(TolbinerDllClass6& layer, std::string_view script);
// The tables the script makes (CREATE TABLE), each name as the script writes it, prefix included.
std::vector<std::string> ScriptTables(std::string_view script);

// --- Records

enum class RecordKind { Bibliographic, Authority, Holdings };

// Authority for leader/06 "z", holdings for "u", "v", "x", "y", bibliographic otherwise.
RecordKind KindOfRecord(std::string_view record);
// The text of a control field (001, 004, ...) of an ISO 2709 record; "" when absent.
std::string ControlField(std::string_view record, std::string_view tag);
// The records of an ISO 2709 file, each ending with its record terminator.
std::vector<std::string> ReadRecordFile(const std::string& path);
// Segment size of the kind's data table: 990 octets, 300 for holdings.
std::size_t SegmentSize(RecordKind kind);
// The record cut into segments of the size, in order.
std::vector<std::string> Segments(std::string_view record, std::size_t size);

struct HistoryEntry {
  std::string actionDate;  // "YYYY-MM-DD HH:MM:SS"
  std::string operatorId;
  std::int32_t actionType = 1;  // 1 creation, any other an update
};

struct StoredRecord {
  std::string record;                 // ISO 2709
  std::int32_t id = 0;                // 0: the number in field 001
  std::int32_t linkedBibId = 0;       // holdings: 0 takes the number in field 004
  std::int32_t libraryId = 1;         // bibliographic owning library
  std::int32_t locationId = 1;        // holdings location
  std::string suppressInOpac = "N";
  std::string callNumberType = "0";   // holdings call number
  std::string displayCallNumber;
  std::string normalizedCallNumber;
  std::vector<HistoryEntry> history;  // empty: one creation row
};

// A value of one column of an inserted row.
struct Binary {
  std::string bytes;
};
struct Date {
  std::string text;  // "YYYY-MM-DD HH:MM:SS"
};
using ColumnValue = std::variant<std::int32_t, std::string, Binary, Date>;
struct Column {
  std::string name;
  ColumnValue value;
};

// Stores records through an ODBC layer connected with a writing sign-on. Every value goes in
// as a bound parameter. Row writers added with AddRowWriter run for each stored record and
// insert further rows (index and heading rows) through InsertRow.
class RecordLoader {
 public:
  using RowWriter = std::function<void(RecordLoader&, const StoredRecord&, RecordKind, std::int32_t id)>;

  RecordLoader(TolbinerDllClass6& layer, Dialect dialect, std::string prefix);

  // Stores the record: its segments, master row, history rows and (holdings) link row.
  // Returns the record's ID.
  std::int32_t Store(const StoredRecord& stored);
  void InsertRow(std::string_view table, const std::vector<Column>& columns);
  void AddRowWriter(RowWriter writer) { writers_.push_back(std::move(writer)); }

  const std::string& Prefix() const { return prefix_; }

 private:
  TolbinerDllClass6& layer_;
  Dialect dialect_;
  std::string prefix_;
  std::vector<RowWriter> writers_;
  std::int16_t set_ = 0;  // the layer's result set that runs the inserts
};

}  // namespace sampledb
