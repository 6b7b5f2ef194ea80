// The sample library database: data-source files, schema scripts and the record loader.

#include "db/sample_database.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace sampledb {

namespace {

constexpr std::string_view kSource = "SampleDatabase";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) platform::raise(platform::comErrorNumber(1), kSource, "Cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Runs fn with the layer's current set saved, in the set held in setNumber (0: a new one).
template <typename Fn>
void inOwnSet(TolbinerDllClass6& layer, std::int16_t& setNumber, Fn fn) {
  layer.PushResultSet();
  try {
    fn(setNumber);
    setNumber = layer.ResultSet();
  } catch (...) {
    layer.PopResultSet();
    throw;
  }
  layer.PopResultSet();
}

}  // namespace

// --- Data-source files

void WriteDataSourceFiles(const std::string& folder, const std::vector<DriverEntry>& drivers,
                          const std::vector<DataSourceEntry>& dataSources) {
  std::filesystem::create_directories(folder);
  const std::string odbcinst = (std::filesystem::path(folder) / "odbcinst.ini").string();
  const std::string odbc = (std::filesystem::path(folder) / "odbc.ini").string();
  std::filesystem::remove(odbcinst);
  std::filesystem::remove(odbc);
  for (const auto& driver : drivers) {
    Ini::WriteIniKey(odbcinst, driver.name, "Driver", driver.library);
  }
  for (const auto& source : dataSources) {
    Ini::WriteIniKey(odbc, source.name, "Driver", source.driver);
    for (const auto& [key, value] : source.settings) Ini::WriteIniKey(odbc, source.name, key, value);
  }
}

namespace {

std::string_view trimBlanksAndTabs(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One line of an INI text: its octets and its line end ("", "\n" or "\r\n").
struct IniTextLine {
  std::string_view body, end;
};

std::vector<IniTextLine> iniTextLines(std::string_view text) {
  std::vector<IniTextLine> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t feed = text.find('\n', at);
    const std::size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
    std::size_t body = next - at;
    if (feed != std::string_view::npos) body -= body >= 2 && text[feed - 1] == '\r' ? 2 : 1;
    lines.push_back({text.substr(at, body), text.substr(at + body, next - at - body)});
    at = next;
  }
  return lines;
}

// Whether the line is the header of the section.
bool isSectionHeader(std::string_view line, std::string_view section) {
  line = trimBlanksAndTabs(line);
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  return close != std::string_view::npos && platform::equalsIgnoreAsciiCase(trimBlanksAndTabs(line.substr(1, close - 1)), section);
}

bool isAnySectionHeader(std::string_view line) {
  line = trimBlanksAndTabs(line);
  return !line.empty() && line.front() == '[' && line.find(']') != std::string_view::npos;
}

// The key a line sets, "" for none (comments, lines without "=").
std::string_view keyOfLine(std::string_view line) {
  const std::string_view trimmed = trimBlanksAndTabs(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return {};
  const std::size_t equals = trimmed.find('=');
  return equals == std::string_view::npos ? std::string_view() : trimBlanksAndTabs(trimmed.substr(0, equals));
}

void raiseDataSourceFile(const std::string& path, const std::string& reason) {
  platform::raise(75, kSource, "Path/File access error: " + path + " (" + reason + ")");
}

// The file's text, "" when it does not exist; raises when the name is there but is no file that
// can be read (a folder, a file without read permission).
std::string existingText(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (error) raiseDataSourceFile(path, error.message());
  if (status.type() == std::filesystem::file_type::directory) raiseDataSourceFile(path, std::strerror(EISDIR));
  if (status.type() != std::filesystem::file_type::regular) raiseDataSourceFile(path, "not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) raiseDataSourceFile(path, std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) raiseDataSourceFile(path, std::strerror(errno));
  return text.str();
}

std::string odbcinstPath(const std::string& folder) { return (std::filesystem::path(folder) / "odbcinst.ini").string(); }
std::string odbcPath(const std::string& folder) { return (std::filesystem::path(folder) / "odbc.ini").string(); }

}  // namespace

std::string WithIniSection(std::string_view text, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& keys, bool whole) {
  const std::vector<IniTextLine> lines = iniTextLines(text);
  // New lines end as every line of the text does: CR LF when each line end is one.
  bool allCrLf = false;
  for (const IniTextLine& line : lines) {
    if (line.end == "\n") {
      allCrLf = false;
      break;
    }
    if (line.end == "\r\n") allCrLf = true;
  }
  const std::string end = allCrLf ? "\r\n" : "\n";
  std::string out;
  std::vector<bool> written(keys.size(), false);
  bool inSection = false, done = false;
  std::size_t sectionEnd = 0;  // in out: after the last non-blank line of the section being edited
  auto addMissingKeys = [&] {
    std::string missing;
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (!written[k]) missing += keys[k].first + "=" + keys[k].second + end;
    if (!missing.empty() && out[sectionEnd - 1] != '\n') missing.insert(0, end);
    out.insert(sectionEnd, missing);
    done = true;
  };
  for (const IniTextLine& line : lines) {
    if (isAnySectionHeader(line.body)) {
      if (inSection && !whole) addMissingKeys();
      inSection = isSectionHeader(line.body, section) && (whole || !done);
    }
    if (inSection && whole) continue;
    std::string_view body = line.body;
    std::string replaced;
    if (inSection) {
      const std::string_view key = keyOfLine(body);
      for (std::size_t k = 0; k < keys.size() && !key.empty(); ++k) {
        if (written[k] || !platform::equalsIgnoreAsciiCase(key, keys[k].first)) continue;
        written[k] = true;
        replaced = keys[k].first + "=" + keys[k].second;
        body = replaced;
        break;
      }
    }
    out.append(body);
    if (inSection && !trimBlanksAndTabs(body).empty()) sectionEnd = out.size() + line.end.size();
    out.append(line.end);
  }
  if (inSection && !whole) addMissingKeys();
  if (done) return out;
  // A section of its own at the end.
  if (!out.empty() && out.back() != '\n') out += end;
  out += "[" + std::string(section) + "]" + end;
  for (const auto& [key, value] : keys) out += key + "=" + value + end;
  return out;
}

void MergeDataSourceFiles(const std::string& folder, const std::vector<DriverEntry>& drivers,
                          const std::vector<DataSourceEntry>& dataSources) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::string odbcinst = odbcinstPath(folder), odbc = odbcPath(folder);
  const bool hadDrivers = std::filesystem::exists(odbcinst, made);
  const std::string oldDriverText = existingText(odbcinst);
  std::string driverText = oldDriverText;
  std::string sourceText = existingText(odbc);
  for (const auto& driver : drivers) driverText = WithIniSection(driverText, driver.name, {{"Driver", driver.library}}, false);
  for (const auto& source : dataSources) {
    std::vector<std::pair<std::string, std::string>> keys{{"Driver", source.driver}};
    keys.insert(keys.end(), source.settings.begin(), source.settings.end());
    sourceText = WithIniSection(sourceText, source.name, keys, true);
  }
  std::string reason;
  if (!platform::replaceFileContent(odbcinst, driverText, &reason)) raiseDataSourceFile(odbcinst, reason);
  if (!platform::replaceFileContent(odbc, sourceText, &reason)) {
    // odbcinst.ini goes back as it was: a refused merge changes neither file.
    std::error_code ignored;
    if (hadDrivers) {
      platform::replaceFileContent(odbcinst, oldDriverText);
    } else {
      std::filesystem::remove(odbcinst, ignored);
    }
    raiseDataSourceFile(odbc, reason);
  }
}

void CheckDataSourceFiles(const std::string& folder) {
  existingText(odbcinstPath(folder));
  existingText(odbcPath(folder));
}

void UseDataSourceFiles(const std::string& folder) {
  ::setenv("ODBCSYSINI", folder.c_str(), 1);
  ::setenv("ODBCINI", (std::filesystem::path(folder) / "odbc.ini").c_str(), 1);
}

// --- Scripts

std::string SchemaScript(Dialect dialect, const std::string& sqlFolder, std::string_view prefix,
                         std::string_view readerRole) {
  const std::string name = dialect == Dialect::SQLite ? "sqlite" : "postgresql";
  const std::filesystem::path folder(sqlFolder);
  std::string script = readFile((folder / (name + "_before.sql")).string()) + "\n" +
                       readFile((folder / "schema.sql").string()) + "\n" +
                       readFile((folder / (name + "_after.sql")).string());
  std::string schema(prefix);
  if (!schema.empty() && schema.back() == '.') schema.pop_back();
  replaceAll(script, "@PREFIX@", prefix);
  replaceAll(script, "@SCHEMA@", schema);
  replaceAll(script, "@OWNER@", platform::asciiUpper(schema));
  replaceAll(script, "@READER@", readerRole);
  replaceAll(script, "@RAW@", dialect == Dialect::SQLite ? "BLOB" : "BYTEA");
  replaceAll(script, "@DATE@", dialect == Dialect::SQLite ? "TEXT" : "TIMESTAMP");
  return script;
}

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  std::istringstream lines{std::string(script)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = platform::Trim(line);
    if (trimmed.empty() || trimmed.rfind("--", 0) == 0) continue;
    if (!current.empty()) current += '\n';
    current += line;
    if (trimmed.back() == ';') {
      current = platform::RTrim(current);
      current.pop_back();
      statements.push_back(current);
      current.clear();
    }
  }
  if (!platform::Trim(current).empty()) statements.push_back(current);
  return statements;
}

void RunScript(TolbinerDllClass6& layer, std::string_view script) {
  std::int16_t setNumber = 0;
  for (const auto& statement : SplitScript(script)) {
    inOwnSet(layer, setNumber, [&](std::int16_t n) {
      layer.setSQLString(statement);
      layer.ExecuteSQL(n);
    });
  }
}

std::vector<std::string> ScriptTables(std::string_view script) {
  constexpr std::string_view kCreate = "CREATE TABLE ";
  std::vector<std::string> tables;
  for (const std::string& statement : SplitScript(script)) {
    const std::string text = platform::Trim(statement);
    if (text.compare(0, kCreate.size(), kCreate) != 0) continue;
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t start = text.find_first_not_of(kBlanks, kCreate.size());
    if (start == std::string::npos || text[start] == '(') continue;
    const std::size_t end = text.find_first_of(std::string(kBlanks) + "(", start);
    tables.push_back(text.substr(start, end == std::string::npos ? end : end - start));
  }
  return tables;
}

// --- Records

RecordKind KindOfRecord(std::string_view record) {
  const char type = record.size() > 6 ? record[6] : ' ';
  if (type == 'z') return RecordKind::Authority;
  if (type == 'u' || type == 'v' || type == 'x' || type == 'y') return RecordKind::Holdings;
  return RecordKind::Bibliographic;
}

std::string ControlField(std::string_view record, std::string_view tag) {
  if (record.size() < 24) return "";
  const std::size_t base = static_cast<std::size_t>(std::max<std::int32_t>(0, platform::ValInt32(record.substr(12, 5))));
  for (std::size_t at = 24; at + 12 <= record.size() && record[at] != '\x1e'; at += 12) {
    if (record.substr(at, 3) != tag) continue;
    const auto length = static_cast<std::size_t>(std::max<std::int32_t>(0, platform::ValInt32(record.substr(at + 3, 4))));
    const auto start = static_cast<std::size_t>(std::max<std::int32_t>(0, platform::ValInt32(record.substr(at + 7, 5))));
    if (base + start >= record.size()) return "";
    std::string value(record.substr(base + start, length));
    while (!value.empty() && (value.back() == '\x1e' || value.back() == '\x1d')) value.pop_back();
    return value;
  }
  return "";
}

std::vector<std::string> ReadRecordFile(const std::string& path) {
  const std::string text = readFile(path);
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t at = text.find('\x1d'); at != std::string::npos; at = text.find('\x1d', start)) {
    records.push_back(text.substr(start, at + 1 - start));
    start = at + 1;
    while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) ++start;
  }
  return records;
}

std::size_t SegmentSize(RecordKind kind) { return kind == RecordKind::Holdings ? 300 : 990; }

std::vector<std::string> Segments(std::string_view record, std::size_t size) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < record.size(); at += size) parts.emplace_back(record.substr(at, size));
  return parts;
}

// --- Loader

RecordLoader::RecordLoader(TolbinerDllClass6& layer, Dialect dialect, std::string prefix)
    : layer_(layer), dialect_(dialect), prefix_(std::move(prefix)) {}

void RecordLoader::InsertRow(std::string_view table, const std::vector<Column>& columns) {
  std::string names, markers;
  for (const auto& column : columns) {
    if (!names.empty()) {
      names += ", ";
      markers += ", ";
    }
    names += column.name;
    const bool date = std::holds_alternative<Date>(column.value);
    markers += date && dialect_ == Dialect::PostgreSQL ? "CAST(? AS TIMESTAMP)" : "?";
  }
  const std::string sql = "INSERT INTO " + prefix_ + std::string(table) + " (" + names + ") VALUES (" + markers + ")";
  inOwnSet(layer_, set_, [&](std::int16_t n) {
    std::int16_t sequence = 0;
    for (const auto& column : columns) {
      ++sequence;
      if (const auto* number = std::get_if<std::int32_t>(&column.value)) {
        layer_.BindInputInteger(sequence, *number);
      } else if (const auto* text = std::get_if<std::string>(&column.value)) {
        layer_.BindInputText(sequence, *text);
      } else if (const auto* bytes = std::get_if<Binary>(&column.value)) {
        layer_.BindInputBinary(sequence, bytes->bytes);
      } else {
        layer_.BindInputText(sequence, std::get<Date>(column.value).text);
      }
    }
    layer_.setSQLString(sql);
    layer_.ExecuteSQL(n);
  });
}

std::int32_t RecordLoader::Store(const StoredRecord& stored) {
  const RecordKind kind = KindOfRecord(stored.record);
  std::int32_t id = stored.id;
  if (id == 0) id = platform::ValInt32(ControlField(stored.record, "001"));
  if (id <= 0) platform::raise(platform::comErrorNumber(2), kSource, "No record ID: field 001 holds no number");

  const char* idColumn = kind == RecordKind::Authority ? "AUTH_ID" : kind == RecordKind::Holdings ? "MFHD_ID" : "BIB_ID";
  const std::string stem = kind == RecordKind::Authority ? "AUTH" : kind == RecordKind::Holdings ? "MFHD" : "BIB";

  std::int32_t sequence = 0;
  for (const auto& segment : Segments(stored.record, SegmentSize(kind))) {
    InsertRow(stem + "_DATA", {{idColumn, id}, {"SEQNUM", ++sequence}, {"RECORD_SEGMENT", Binary{segment}}});
  }
  switch (kind) {
    case RecordKind::Bibliographic:
      InsertRow("BIB_MASTER", {{"BIB_ID", id}, {"LIBRARY_ID", stored.libraryId},
                               {"SUPPRESS_IN_OPAC", stored.suppressInOpac}});
      break;
    case RecordKind::Authority:
      InsertRow("AUTH_MASTER", {{"AUTH_ID", id}, {"SUPPRESS_IN_OPAC", stored.suppressInOpac}});
      break;
    case RecordKind::Holdings: {
      InsertRow("MFHD_MASTER", {{"MFHD_ID", id},
                                {"SUPPRESS_IN_OPAC", stored.suppressInOpac},
                                {"LOCATION_ID", stored.locationId},
                                {"CALL_NO_TYPE", stored.callNumberType},
                                {"DISPLAY_CALL_NO", stored.displayCallNumber},
                                {"NORMALIZED_CALL_NO", stored.normalizedCallNumber}});
      std::int32_t bibId = stored.linkedBibId;
      if (bibId == 0) bibId = platform::ValInt32(ControlField(stored.record, "004"));
      if (bibId > 0) InsertRow("BIB_MFHD", {{"BIB_ID", bibId}, {"MFHD_ID", id}});
      break;
    }
  }
  std::vector<HistoryEntry> history = stored.history;
  if (history.empty()) history.push_back({"2024-01-02 09:30:00", "loader", 1});
  for (const auto& entry : history) {
    InsertRow(stem + "_HISTORY", {{idColumn, id},
                                  {"ACTION_DATE", Date{entry.actionDate}},
                                  {"OPERATOR_ID", entry.operatorId},
                                  {"ACTION_TYPE_ID", entry.actionType}});
  }
  for (const auto& writer : writers_) writer(*this, stored, kind, id);
  return id;
}

}  // namespace sampledb
