#pragma once
// The run report: its lists and count lines, its text and the names of the run's output files.

#include <cstdint>
#include <cstdio>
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
  std::string owningLibraries;  // what the owning-library check let through; no line when empty
  std::string characterSet;
  std::string problemsFile;  // the problems file's name, without its folder; "" when none
  RunCounts counts;
  std::string endNote;  // how a run that ended early ended, and after how many records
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

// "Corvex.<stamp><ending>" in the folder: a "/" goes between them unless the folder is empty or
// already ends in "/" or "\".
std::string RunFileName(std::string_view folder, std::string_view stamp, std::string_view ending);

// The line of a run that ended early: how it ended ("interrupted", "cancelled", ...) and how
// many records were read.
std::string EndedEarlyLine(std::string_view how, std::int64_t recordsRead);

// Creates the file for writing, never opening one that exists: null (errno set) when the file
// exists or cannot be made.
std::FILE* CreateNewFile(const std::string& path);

// Tests: CreateNewFile answers what the opener gives (nullptr: the file itself); the opener
// before.
using NewFileOpener = std::FILE* (*)(const std::string& path);
NewFileOpener SetNewFileOpener(NewFileOpener opener);

// Raises the error of a failed write or close of the file at path: 61 with the system's text
// when the disk, the quota or the file-size limit is full, else 75; source "Corvex", naming the
// path and the system's reason.
[[noreturn]] void RaiseWriteError(int errnoValue, const std::string& path);

// True when the open file is no longer the one at path: removed, or its folder removed or moved.
bool FileLeftItsPath(std::FILE* file, const std::string& path);
// The reason said of such a file, and the error raised for it (75, naming the path).
inline constexpr std::string_view kFileLeftItsPath = "the file or its folder was removed or moved during the run";
[[noreturn]] void RaiseFileLeftItsPath(const std::string& path);

// Writes the text into the open file and closes it; when that fails, removes the file and
// raises as RaiseWriteError; a file no longer at path raises as RaiseFileLeftItsPath.
void WriteAndClose(std::FILE* file, const std::string& path, std::string_view text);

// Raises the error of a file that CreateNewFile could not make (58 when it exists, else the
// number of OpenErrorNumber), source "Corvex", naming the path and the system's reason
// ("Permission denied").
[[noreturn]] void RaiseCreateError(int errnoValue, const std::string& path);
