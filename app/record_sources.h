#pragma once
// The run's record sources: the selection SQL of the criteria, the file of record IDs and the
// opening test of input files.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/tolbiner_class7.h"

// The criteria of a selection, as the main window holds them.
struct SelectionCriteria {
  bool byDate = false;
  bool byOperators = false;
  bool by035 = false;
  bool byRange = false;
  std::int32_t beginYear = 0, beginMonth = 0, beginDay = 0;
  std::int32_t endYear = 0, endMonth = 0, endDay = 0;
  std::string operatorIds;  // blank-separated
  std::string field035;
  std::string firstId, lastId;
};

// The statement of a selection with its bound values, or the message that ends the run.
struct SelectionStatement {
  std::string sql;
  std::vector<SqlInput> inputs;
  std::string message;  // not empty: the criteria are incomplete
};

// "yyyy mm dd" with the year unpadded.
std::string SelectionDateText(std::int32_t year, std::int32_t month, std::int32_t day);
// The day after the date (month lengths by the Gregorian rule).
void DayAfter(std::int32_t& year, std::int32_t& month, std::int32_t& day);

// The SELECT DISTINCT of the criteria; operator IDs, the 035 text and the range are bound.
SelectionStatement BuildSelectionSql(const SelectionCriteria& criteria, std::string_view prefix);

// Messages of incomplete criteria.
inline constexpr std::string_view kNoOperatorMessage =
    "If you want to select by operator, then supply at least one operator ID";
inline constexpr std::string_view kNo035Message =
    "If you want to select by 035 text, then supply the first part of the 035 field's text";
inline constexpr std::string_view kBadRangeMessage =
    "If you want to select by range of bib IDs, then supply a first and a last bib ID made of digits";
inline constexpr std::string_view kNotLogicalMessage = "Selection criteria are not logical";

// The run-time error number of a failed opening (53 file not found, 70 permission denied,
// 75 path/file access error, 76 path not found).
std::int32_t OpenErrorNumber(int errnoValue);

// Why the file is no text file of record IDs: the first line holding a control character
// (other than a tab) or a carriage return that ends no line (one ending the file is the last
// line's end), named by its number and the
// octet's code ("line 3 holds the control character 0x1D"); "" for a text file, or one that
// cannot be read.
std::string IdFileTextFault(const std::string& path);

// A file of record IDs read line by line; lines lose a trailing CR and outer blanks, blank
// lines are skipped; a UTF-8 byte-order mark at the start of the file is passed over.
class RecordIdFile {
 public:
  RecordIdFile() = default;
  ~RecordIdFile();
  RecordIdFile(const RecordIdFile&) = delete;
  RecordIdFile& operator=(const RecordIdFile&) = delete;

  // 0 when the file is open, else the error number of OpenErrorNumber.
  std::int32_t Open(const std::string& path);
  // True with the next ID.
  bool Next(std::string& id);
  void Close();

 private:
  std::FILE* file_ = nullptr;
};

// The value of an ID of digits only (64-bit); nothing for any other text or an overflow.
std::optional<std::int64_t> RecordNumberOf(std::string_view id);
