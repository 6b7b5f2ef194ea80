#pragma once
// The run report: its lists and count lines, its text and the names of the run's output files.

#include <cstdint>
#include <string>
#include <string_view>

// Counters of one run.
struct RunCounts {
  std::int64_t recordsRead = 0;
  std::int64_t recordsEmpty = 0;
  std::int64_t recordsNotAllowed = 0;
  std::int64_t recordsNotAllowedHere = 0;
  std::int64_t recordsExcluded = 0;
  std::int64_t headingsChecked = 0;
  std::int64_t problemsReported = 0;
  std::int64_t recordsWithProblems = 0;
};

// What the report shows; lists are whole texts, entries joined by CR LF.
struct RunReport {
  std::string startTime;  // "yyyy-mm-dd hh:mm:ss"
  std::string endTime;
  bool production = false;
  std::string dataSourceName;
  std::string tableNamePrefix;
  std::string readUserId;
  std::string writeUserId;
  std::string characterSet;
  RunCounts counts;
  std::string runErrorText;
  std::string emptyList;
  std::string notAllowedList;
  std::string notAllowedHereList;
  std::string severeFormatList;
};

namespace TamberCommonRoutines {

// Appends CR LF when the list is not empty, then a TAB and the entry.
void AddToReportList(std::string& list, std::string_view entry);

// Appends the count line (count right-aligned in 8 columns, a blank, the label, CR LF) unless
// the count is 0 or less and force is off. A count wider than 8 columns keeps all its digits.
void PrintCountLine(std::string& out, std::int64_t count, std::string_view label, bool force);

}  // namespace TamberCommonRoutines

// The report's text, every line ended by CR LF.
std::string RunReportText(const RunReport& report);

// "yyyy-mm-dd hh:mm:ss" and the stamp "yyyymmdd.hhmmss" of a broken-down time.
struct RunTimes {
  std::string text;
  std::string stamp;
};
RunTimes RunTimeTexts(int year, int month, int day, int hour, int minute, int second);

// "<folder>Corvex.<stamp><ending>", the folder taken unchanged.
std::string RunFileName(std::string_view folder, std::string_view stamp, std::string_view ending);

// Writes the text to the file, replacing it; raises 75 (source "Corvex") naming the file when
// it cannot be written.
void WriteWholeFile(const std::string& path, std::string_view text);
