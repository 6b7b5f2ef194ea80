/*
 * Builds the text of a run report and the names of the run's files, and creates and writes those
 * files, raising numbered errors with source "Corvex" on failure. RunReportText lays out a fixed
 * banner, the connection lines and the count lines through PrintCountLine. It then adds the lists
 * built with AddToReportList, each shown by listBlock only when it holds something. CreateNewFile
 * makes a file only when none is at the path, through a replaceable opener, and RaiseCreateError
 * reports its failures. WriteAndClose writes, flushes, checks that the file is still at its path
 * and closes it; on failure it removes the file and raises.
 */
#include "app/run_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/record_sources.h"
#include "platform/error.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kStars = "**************************************";

void line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

// Zeros fill the left up to the width, and a wider value keeps all its digits: padded(7, 2) is
// "07", padded(123, 2) is "123".
std::string padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// An empty list gives no heading at all; a filled one is followed by a blank line.
void listBlock(std::string& out, std::string_view heading, const std::string& list) {
  if (list.empty()) return;
  line(out, heading);
  line(out, list);
  out += kCrLf;
}

}  // namespace

namespace TamberCommonRoutines {

void AddToReportList(std::string& list, std::string_view entry) {
  // Adding "12" and then "13" to an empty list gives "\t12\r\n\t13".
  if (!list.empty()) list += kCrLf;
  list += '\t';
  list += entry;
}

void PrintCountLine(std::string& out, std::int64_t count, std::string_view label, bool force) {
  if (count <= 0 && !force) return;
  const std::string digits = std::to_string(count);
  // Example: 42 gets six blanks before it, so every label starts after the same column.
  if (digits.size() < 8) out.append(8 - digits.size(), ' ');
  out += digits;
  out += ' ';
  out += label;
  out += kCrLf;
}

}  // namespace TamberCommonRoutines

std::string RunReportText(const RunReport& r) {
  using TamberCommonRoutines::PrintCountLine;
  std::string out;
  line(out, kStars);
  line(out, "*");
  line(out, "* Basic Corvex");
  line(out, "*");
  line(out, "* Run started: " + r.startTime);
  line(out, "* Run ended:   " + r.endTime);
  line(out, "*");
  line(out, kStars);
  line(out, "");
  line(out, r.production ? "Run performed as production" : "Run performed as test");
  line(out, "");
  line(out, "Voyager connection information:");
  line(out, "\tData source:       " + r.dataSourceName);
  line(out, "\tTable name prefix: " + r.tableNamePrefix);
  line(out, "\tRead-only UID:     " + r.readUserId);
  line(out, "\tVoyager UID:       " + r.writeUserId);
  if (!r.owningLibraries.empty()) line(out, "\tOwning libraries:  " + r.owningLibraries);
  line(out, "");
  if (!r.characterSet.empty()) line(out, "Character set: " + r.characterSet);
  if (!r.problemsFile.empty()) line(out, "Problems file: " + r.problemsFile);
  // One blank line closes these two lines only when at least one of them was written.
  if (!r.characterSet.empty() || !r.problemsFile.empty()) line(out, "");
  const RunCounts& c = r.counts;
  // Forced, so a run that read nothing still shows 0 records read.
  PrintCountLine(out, c.recordsRead, "records read", true);
  PrintCountLine(out, c.recordsEmpty, "records recalled but empty (listed below)", false);
  PrintCountLine(out, c.recordsNotAllowed, "operator not allowed to update (listed below)", false);
  PrintCountLine(out, c.recordsNotAllowedHere, "operator not allowed to update this location (listed below)", false);
  PrintCountLine(out, c.recordsExcluded, "records excluded by owning library", false);
  PrintCountLine(out, c.headingsChecked, "headings checked", false);
  PrintCountLine(out, c.problemsReported, "problems reported", false);
  PrintCountLine(out, c.recordsWithProblems, "distinct bibs with problems reported", false);
  line(out, "");
  line(out, "");
  if (!r.endNote.empty()) {
    line(out, r.endNote);
    line(out, "");
  }
  if (!r.runErrorText.empty()) {
    line(out, r.runErrorText);
    line(out, "");
  }
  listBlock(out, "These records came up 'empty' when retrieved", r.emptyList);
  listBlock(out, "These records couldn't be updated; operator not allowed", r.notAllowedList);
  listBlock(out, "These records couldn't be updated; operator not allowed in this location", r.notAllowedHereList);
  listBlock(out, "These records contain severe format problems", r.severeFormatList);
  return out;
}

RunTimes RunTimeTexts(int year, int month, int day, int hour, int minute, int second) {
  const std::string y = padded(year, 4), mo = padded(month, 2), d = padded(day, 2);
  const std::string h = padded(hour, 2), mi = padded(minute, 2), s = padded(second, 2);
  // Example for hour 9, minute 7, second 1: the text ends "09:07:01" and the stamp ends ".090701".
  return {y + "-" + mo + "-" + d + " " + h + ":" + mi + ":" + s, y + mo + d + "." + h + mi + s};
}

std::string RunFileName(std::string_view folder, std::string_view stamp, std::string_view ending) {
  std::string name(folder);
  if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '/';
  name += "Corvex.";
  name += stamp;
  name += ending;
  return name;
}

std::string EndedEarlyLine(std::string_view how, std::int64_t recordsRead) {
  std::string text = "Run ended early: ";
  text += how;
  text += " after ";
  text += std::to_string(recordsRead);
  // A count of 1 reads "after 1 record read"; any other count uses "records".
  text += recordsRead == 1 ? " record read" : " records read";
  return text;
}

namespace {
// Null means that CreateNewFile opens the file itself.
NewFileOpener newFileOpener = nullptr;
}  // namespace

// The previous opener is returned so a test can put it back.
NewFileOpener SetNewFileOpener(NewFileOpener opener) { return std::exchange(newFileOpener, opener); }

std::FILE* CreateNewFile(const std::string& path) {
  if (newFileOpener != nullptr) return newFileOpener(path);
  // "x": the file is made by this open or not at all (O_CREAT | O_EXCL).
  return std::fopen(path.c_str(), "wbx");
}

namespace {

// The system's reason after a path, " (Permission denied)"; "" without one.
std::string reasonOf(int errnoValue) {
  return errnoValue != 0 ? " (" + std::string(std::strerror(errnoValue)) + ")" : std::string();
}

}  // namespace

void RaiseWriteError(int errnoValue, const std::string& path) {
  // The file-size limit (EFBIG, SIGXFSZ ignored) ends a write as a full disk or quota does.
  if (errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG)
    platform::raise(61, "Corvex", "Disk full: " + path + " (" + std::strerror(errnoValue) + ")");
  platform::raise(75, "Corvex", "Path/File access error: " + path + reasonOf(errnoValue));
}

bool FileLeftItsPath(std::FILE* file, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  // When fstat fails, the file counts as still in place.
  if (::fstat(::fileno(file), &opened) != 0) return false;
  // A link count of 0 means the file was removed; a path that no longer stats means the file or
  // its folder went.
  if (opened.st_nlink == 0 || ::stat(path.c_str(), &named) != 0) return true;
  // Another device or inode at the path means the name now leads to a different file.
  return opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
}

void RaiseFileLeftItsPath(const std::string& path) {
  platform::raise(75, "Corvex", "Path/File access error: " + path + " (" + std::string(kFileLeftItsPath) + ")");
}

void WriteAndClose(std::FILE* file, const std::string& path, std::string_view text) {
  errno = 0;
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = ok ? 0 : errno;
  // Buffered data reaches the system only at the flush, so a full disk shows up here with its
  // errno.
  if (ok && std::fflush(file) != 0) {
    ok = false;
    error = errno;
  }
  // Written whole into a file that is no longer there (its folder removed or moved during the
  // run): no report is where the run would name it.
  const bool gone = ok && FileLeftItsPath(file, path);
  // The file is closed on every path, before any raise, so no handle is left open.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // This raise comes before the removal, so a path that now names another file, or nothing, is
  // never removed.
  if (gone) RaiseFileLeftItsPath(path);
  if (ok) return;
  // A partial file is not left behind.
  std::remove(path.c_str());
  RaiseWriteError(error, path);
}

void RaiseCreateError(int errnoValue, const std::string& path) {
  if (errnoValue == EEXIST) platform::raise(58, "Corvex", "File already exists: " + path);
  // Example: EACCES gives 70, ENOENT gives 53.
  platform::raise(OpenErrorNumber(errnoValue), "Corvex", "Path/File access error: " + path + reasonOf(errnoValue));
}
