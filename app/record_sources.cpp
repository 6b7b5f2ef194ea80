/*
 * Turns a run's selection criteria into one SELECT DISTINCT with its bound values, and reads and
 * checks files of record IDs. BuildSelectionSql visits the date, operator, 035 and range criteria
 * in that order. Each criterion appends to the WHERE text, adds its table to FROM through addTable
 * and pushes its bound values in the order of its "?" marks. A missing or bad value returns at
 * once with only a message. IdFileTextFault screens an ID file, RecordIdFile hands out its IDs one
 * per Next after a successful Open, and RecordNumberOf turns an ID into its number.
 */
#include "app/record_sources.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

// The longest line of an ID file kept: the rest of a longer line is read past.
constexpr std::size_t kLongestIdLine = 4096;

// Values 0 to 9 get a leading zero: 7 gives "07", 12 gives "12".
std::string twoDigits(std::int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// An empty text is not all digits, so an empty range bound is refused; only ASCII '0' to '9'
// count.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Adds the table to the FROM list unless a table of that name is there.
void addTable(std::string& from, std::int32_t& n, std::string_view prefix, std::string_view table,
              std::string_view alias, std::int32_t aliasNumber) {
  // The table name is sought anywhere in the FROM text, so a table an earlier criterion listed is
  // not listed twice. The first table listed sets n, the alias whose BIB_ID the SELECT returns and
  // that later joins point at.
  if (from.find(table) != std::string::npos) return;
  const std::string entry = std::string(prefix) + std::string(table) + " " + std::string(alias);
  if (from.empty()) {
    from = entry;
    n = aliasNumber;
  } else {
    from += ", " + entry;
  }
}

}  // namespace

std::string SelectionDateText(std::int32_t year, std::int32_t month, std::int32_t day) {
  return std::to_string(year) + " " + twoDigits(month) + " " + twoDigits(day);
}

// A month outside 1 to 12 is taken as 31 days long. Example: day 28 of month 2 becomes day 29 in a
// leap year, else day 1 of month 3; day 31 of month 12 becomes day 1 of month 1 of the next year.
void DayAfter(std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  static constexpr std::int32_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int32_t length = month >= 1 && month <= 12 ? kLengths[month - 1] : 31;
  if (month == 2 && UtliMiscNonUtf8::IsLeapYear(year)) length = 29;
  if (++day > length) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

SelectionStatement BuildSelectionSql(const SelectionCriteria& c, std::string_view prefix) {
  SelectionStatement result;
  std::string where, from, join;
  std::int32_t n = 0;

  if (c.byDate) {
    // TO_DATE of a bare date is that day's midnight, so the upper bound is the day after the end
    // date, which keeps actions made during the end day.
    std::int32_t y = c.endYear, m = c.endMonth, d = c.endDay;
    DayAfter(y, m, d);
    where = "T1.ACTION_DATE BETWEEN TO_DATE('" + SelectionDateText(c.beginYear, c.beginMonth, c.beginDay) +
            "', 'yyyy mm dd') AND TO_DATE('" + SelectionDateText(y, m, d) + "', 'yyyy mm dd')";
    // BIB_HISTORY is the first table here, so T1 supplies the selected BIB_ID.
    from = std::string(prefix) + "BIB_HISTORY T1";
    n = 1;
  }

  if (c.byOperators) {
    std::vector<std::string> ids;
    // The list is cut at each blank, and LTrim drops the run of blanks after it, so "A  B" gives
    // the two IDs "A" and "B".
    std::string rest = platform::Trim(c.operatorIds);
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      ids.push_back(rest.substr(0, blank));
      rest = blank == std::string::npos ? std::string() : platform::LTrim(rest.substr(blank));
    }
    if (ids.empty()) {
      result.message = kNoOperatorMessage;
      return result;
    }
    if (!where.empty()) where += " AND ";
    if (ids.size() == 1) {
      where += " T1.OPERATOR_ID = ?";
    } else {
      where += " T1.OPERATOR_ID IN(";
      for (std::size_t i = 0; i < ids.size(); ++i) where += i == 0 ? "?" : ", ?";
      where += ")";
    }
    for (std::string& id : ids) result.inputs.emplace_back(std::move(id));
    // When the date criterion has already listed BIB_HISTORY nothing is added; otherwise
    // BIB_HISTORY becomes the first table and n becomes 1.
    addTable(from, n, prefix, "BIB_HISTORY", "T1", 1);
  }

  if (c.by035) {
    const std::string text = platform::Trim(c.field035);
    if (text.empty()) {
      result.message = kNo035Message;
      return result;
    }
    // The escape is named, so that the pattern means the same on every database: "%" and "_"
    // stay wildcards, a backslash is itself.
    if (where.empty()) {
      where = "T5.INDEX_CODE = '035A' AND T5.NORMAL_HEADING LIKE ? ESCAPE '\\'";
    } else {
      where += " AND T5.INDEX_CODE = '035A' AND T5.NORMAL_HEADING LIKE ? ESCAPE '\\'";
      // A WHERE text already set came from the date or operator criteria, both on T1, so T5 is
      // tied to T1's records; with no earlier criterion T5 stands alone and needs no join.
      join = " T5.BIB_ID = T1.BIB_ID ";
    }
    // Each backslash is doubled so that, under ESCAPE '\', it matches itself: "a\b" becomes
    // "a\\b".
    std::string pattern;
    pattern.reserve(text.size() + 4);
    for (const char c : text) {
      if (c == '\\') pattern += '\\';
      pattern += c;
    }
    // The trailing "%" makes the text a prefix: any heading that starts with it matches.
    result.inputs.emplace_back(pattern + "%");
    addTable(from, n, prefix, "BIB_INDEX", "T5", 5);
  }

  if (c.byRange) {
    // Both bounds must be digits only, fit 64 bits and then fit a signed 32-bit integer, since
    // they are bound as 32-bit values; "2147483648" is refused.
    if (!allDigits(c.firstId) || !allDigits(c.lastId) || !RecordNumberOf(c.firstId) || !RecordNumberOf(c.lastId) ||
        *RecordNumberOf(c.firstId) > INT32_MAX || *RecordNumberOf(c.lastId) > INT32_MAX) {
      result.message = kBadRangeMessage;
      // Inputs pushed by earlier criteria are dropped, so a failed statement carries only its
      // message.
      result.inputs.clear();
      return result;
    }
    if (where.empty()) {
      where = "T6.BIB_ID BETWEEN ? AND ?";
    } else {
      where += "  AND T6.BIB_ID BETWEEN ? AND ?";
      // T<n> is the first table in FROM; after a 035 join the new condition is chained with AND.
      // Example: date and range give n = 1 and "T6.BIB_ID = T1.BIB_ID".
      join += (join.empty() ? "T6.BIB_ID = T" : " AND T6.BIB_ID = T") + std::to_string(n) + ".BIB_ID";
    }
    result.inputs.emplace_back(static_cast<std::int32_t>(*RecordNumberOf(c.firstId)));
    result.inputs.emplace_back(static_cast<std::int32_t>(*RecordNumberOf(c.lastId)));
    addTable(from, n, prefix, "BIB_MASTER", "T6", 6);
  }

  if (where.empty()) {
    result.message = kNotLogicalMessage;
    result.inputs.clear();
    return result;
  }
  // The join conditions follow the WHERE conditions after AND. Example: date and 035 give "SELECT
  // DISTINCT T1.BIB_ID FROM <prefix>BIB_HISTORY T1, <prefix>BIB_INDEX T5 WHERE ... AND  T5.BIB_ID
  // = T1.BIB_ID".
  result.sql = platform::Trim("SELECT DISTINCT T" + std::to_string(n) + ".BIB_ID FROM " + from + " WHERE " + where);
  if (!join.empty()) result.sql += " AND " + join;
  return result;
}

std::int32_t OpenErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return 53;
    case EACCES:
    case EPERM:
      return 70;
    case ENOTDIR:
      return 76;
    // Any other value, 0 included, gives 75.
    default:
      return 75;
  }
}

std::string IdFileTextFault(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened yields "", leaving the opening error to RecordIdFile::Open.
  if (!file) return {};
  std::string fault;
  std::int64_t line = 1;
  bool afterCr = false;
  char buffer[65536];
  // Reading in 64 KiB blocks ends at the first fault, at the end of the file, on a read error or
  // on a stop; a stop before any fault yields "".
  for (std::size_t n; fault.empty() && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // An input that never ends (a device, a pipe) is read until a stop is asked.
    platform::doEvents();
    if (platform::stopRequested()) break;
    for (std::size_t i = 0; i < n; ++i) {
      const auto octet = static_cast<unsigned char>(buffer[i]);
      // afterCr carries over between blocks, so a CR LF split across two reads is still one line
      // end; a CR as the file's last octet leaves afterCr set and yields no fault.
      if (afterCr && octet != '\n') {
        fault = "line " + std::to_string(line) + " holds a carriage return that ends no line";
        break;
      }
      afterCr = octet == '\r';
      if (octet == '\n') {
        ++line;
      } else if ((octet < 0x20 && octet != '\t' && octet != '\r') || octet == 0x7F) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // The octet is written as two hex digits: 0x0C gives "0x0C".
        fault = "line " + std::to_string(line) + " holds the control character 0x" + kHex[octet >> 4] + kHex[octet & 15];
        break;
      }
    }
  }
  std::fclose(file);
  return fault;
}

RecordIdFile::~RecordIdFile() { Close(); }

std::int32_t RecordIdFile::Open(const std::string& path) {
  // Closing first makes a second Open release the first file; on any failure file_ stays null and
  // Next returns false.
  Close();
  // errno is cleared so that a failure reads fopen's own error.
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return OpenErrorNumber(errno);
  // A folder opens on Linux but cannot be read.
  if (std::fgetc(file_) == EOF && std::ferror(file_)) {
    // An empty file reads EOF without the error flag and opens normally.
    const int error = errno;
    Close();
    return OpenErrorNumber(error);
  }
  // rewind also clears the EOF and error flags left by the test read.
  std::rewind(file_);
  // A UTF-8 byte-order mark that an editor put at the start is no part of the first ID.
  char mark[3];
  // A file shorter than three octets, or one not starting with the mark, is read from its first
  // octet.
  if (std::fread(mark, 1, sizeof mark, file_) != sizeof mark || std::string_view(mark, sizeof mark) != "\xEF\xBB\xBF")
    std::rewind(file_);
  return 0;
}

bool RecordIdFile::Next(std::string& id) {
  if (!file_) return false;
  std::string line;
  for (;;) {
    line.clear();
    int c;
    bool any = false;
    // any records that an octet was read, so a last line without LF still yields its ID, and false
    // comes only when EOF arrives before any octet.
    while ((c = std::fgetc(file_)) != EOF) {
      any = true;
      if (c == '\n') break;
      // No ID is this long: the rest of an endless line is read past, not held.
      if (line.size() < kLongestIdLine) line += static_cast<char>(c);
    }
    if (!any) return false;
    // Only a CR among the kept octets is dropped; a line cut at kLongestIdLine has already lost
    // its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    id = platform::Trim(line);
    // Lines that trim to nothing are skipped by reading the next line.
    if (!id.empty()) return true;
  }
}

void RecordIdFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::optional<std::int64_t> RecordNumberOf(std::string_view id) {
  if (!allDigits(id)) return std::nullopt;
  std::int64_t value = 0;
  for (char c : id) {
    // This is value * 10 + digit > INT64_MAX rearranged so that it cannot overflow:
    // "9223372036854775807" fits, "9223372036854775808" gives nothing. Leading zeros add nothing:
    // "007" gives 7.
    if (value > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}
