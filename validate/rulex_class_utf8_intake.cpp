#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "marc/field_tags.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

constexpr std::string_view kPrefix = "Invalid value for MarcRecordIn property: ";

bool allDigits(std::string_view s) {
  // Eight octets at a time: none at or above 0x80, none above '9', none below '0'.
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  std::size_t at = 0;
  for (; s.size() - at >= 8; at += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + at, 8);
    if ((x & highs) != 0 || (((x + ones * 0x46) | ~((x | highs) - ones * 0x30)) & highs) != 0) return false;
  }
  for (; at < s.size(); ++at)
    if (s[at] < '0' || s[at] > '9') return false;
  return true;
}

// A directory whose entries are a field tag (of digits or of letters) and nine digits each.
bool digitsBesideTags(std::string_view directory) {
  for (std::size_t e = 0; e < directory.size(); e += 12) {
    const std::string_view entry = directory.substr(e, 12);
    if (!marc_tags::isFieldTag(entry.substr(0, 3)) || !allDigits(entry.substr(3))) return false;
  }
  return true;
}

// Digits from the start, blanks skipped, up to the first other character; 0 without digits.
std::size_t statedLength(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

std::size_t number(std::string_view digits) {
  std::size_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<std::size_t>(c - '0');
  return n;
}

// The number of Count digits at p.
template <std::size_t Count>
std::size_t digitsAt(const char* p) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < Count; ++i) n = n * 10 + static_cast<std::size_t>(p[i] - '0');
  return n;
}

// Length (4 digits) and start (5 digits) of an all-digit directory entry: eight digits read at
// once, two at a time, then four, then the last digit of the start.
void directoryEntryNumbers(const char* entry, std::size_t& length, std::size_t& start) {
  std::uint64_t v;
  std::memcpy(&v, entry + 3, 8);
  v -= 0x3030303030303030ull;  // the digits' values, the first in the lowest octet
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  length = static_cast<std::size_t>(v & 0xFFFF);
  start = static_cast<std::size_t>(v >> 32) * 10 + static_cast<std::size_t>(entry[11] - '0');
}

// The first structural fault of a record string: its error number and text; number 0 when
// the string passes. Appends the distinct tags of a sound directory to tagsPresent.
struct Fault {
  std::int32_t n = 0;
  std::string text;
};

Fault checkStructure(const std::string& s, std::string& tagsPresent) {
  auto fault = [](std::int32_t n, std::string text) { return Fault{n, std::string(kPrefix) + text}; };
  if (s.back() != rulex::kEndOfRecord) return fault(8, "does not end with MARC end-of-record character");
  if (s.find(rulex::kEndOfRecord) != s.size() - 1)
    return fault(23, "contains MARC end-of-record character within the record");
  const std::string_view sv(s);
  const std::string first5(sv.substr(0, 5));
  if (statedLength(first5) != s.size())
    return fault(20, "record's stated length (" + first5 + ") does not match actual length (" +
                         std::to_string(s.size()) + ")");
  if (s.size() < 24 || !allDigits(sv.substr(0, 5)))
    return fault(16, "leader does not have proper record length (00-04)");
  if (sv.substr(10, 2) != "22")
    return fault(14, "leader does not have proper indicator and subfield code counts (10-11)");
  if (!allDigits(sv.substr(12, 5))) return fault(13, "leader does not have proper 'base address of data' (12-16)");
  if (sv.substr(20, 2) != "45") return fault(15, "leader does not have proper length information (20-21)");
  const std::size_t terminator = s.find(rulex::kEndOfField);
  if (terminator == std::string::npos) return fault(9, "does not have a recognizeable directory");
  const std::size_t p = terminator + 1;  // 1-based position of the directory's terminator
  if (number(sv.substr(12, 5)) != p) return fault(21, "leader's base address of data incorrect");
  if (p < 25 || (p - 25) % 12 != 0) return fault(7, "directory not a multiple of 12 in length");
  const std::string_view directory = sv.substr(24, p - 25);
  // Tags of letters are local fields: their entries carry numbers like any other.
  if (!allDigits(directory) && !digitsBesideTags(directory))
    return fault(22, "directory contains characters other than numerals");

  const std::string_view data = sv.substr(p);
  tagsPresent = "*000*";
  std::bitset<1000> listed;  // a tag of digits is a number below 1000
  listed.set(0);
  for (std::size_t e = 0; e < directory.size(); e += 12) {
    const char* entry = directory.data() + e;
    const std::string_view tag(entry, 3);
    std::size_t length = 0;
    std::size_t start = 0;
    directoryEntryNumbers(entry, length, start);
    // A field that runs past the data cannot end with its terminator inside the record.
    if (length == 0 || start > data.size() || length > data.size() - start || data[start + length - 1] != rulex::kEndOfField)
      return fault(12, "field " + std::string(tag) + " does not end with end-of-field marker");
    if (!marc_tags::isDigitTag(tag)) {
      if (tagsPresent.find(std::string(1, '*').append(tag)) == std::string::npos) tagsPresent.append(1, '*').append(tag);
    } else if (const std::size_t n = digitsAt<3>(entry); !listed.test(n)) {
      listed.set(n);
      tagsPresent += '*';
      tagsPresent += tag;
    }
    const std::string_view field(data.data() + start, length);  // within the data, as found above
    if (tag[0] == '0' && tag[1] == '0') {
      if (field.find(rulex::kDelimiter) != std::string_view::npos)
        return fault(10, "field " + std::string(tag) + " contains delimiter");
    } else if (marc_tags::isTagOfLetters(tag) && field.find(rulex::kDelimiter) == std::string_view::npos) {
      // A field of letters without a delimiter is a library system's control field.
    } else if (field.size() < 3 || field[2] != rulex::kDelimiter || field[0] == rulex::kDelimiter ||
               field[1] == rulex::kDelimiter) {
      // The first delimiter stands right after the indicators.
      return fault(11, "field " + std::string(tag) + " does not contain first delimiter in correct location");
    }
  }
  return {};
}

// "20" before a two-digit year up to "66", "19" otherwise; every position that is not a
// digit, and every missing one, becomes "0".
std::string yearOfEntry(const std::string& yy) {
  const std::string text = (yy <= "66" ? "20" : "19") + yy;
  std::string year(4, '0');
  for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') year[i] = text[i];
  return year;
}

}  // namespace

void RulexClassUtf8::setMarcRecordIn(const std::string& record) {
  m_oMarcRecord.setMakeNoChange(MakeNoChange_);
  m_sMarcRecordIn = record;
  m_bRecordModified = false;
  m_sMarcRecordNumber.clear();
  m_sHeadingLanguage.clear();
  m_sLanguage1.clear();
  m_sLanguage2.clear();
  m_sLanguage1Norm.clear();
  m_sLanguage2Norm.clear();
  if (record.empty()) {
    m_oMarcRecord.setMarcRecordIn(record);
    return;
  }

  std::string tagsPresent;
  const Fault fault = checkStructure(record, tagsPresent);
  if (fault.n != 0) {
    m_sMarcRecordIn.clear();
    platform::raise(platform::comErrorNumber(fault.n), rulex::kSource, fault.text);
  }
  m_sTagsPresent = tagsPresent;

  m_oMarcRecord.setMarcRecordIn(record);
  // A string the record object refuses (one under 50 octets) is refused with its reason; the
  // object is left empty rather than holding a part of the last record.
  if (const std::string refused = m_oMarcRecord.IsMarcErrorText(); !refused.empty()) {
    m_sMarcRecordIn.clear();
    m_oMarcRecord.setMarcRecordIn(std::string());
    platform::raise(platform::comErrorNumber(16), rulex::kSource, std::string(kPrefix) + refused);
  }
  if (m_oMarcRecord.MarcRecordModified()) m_bRecordModified = true;
  if (m_oMarcRecord.FldFindFirst("001", "")) m_sMarcRecordNumber = m_oMarcRecord.FldText();

  m_sYearOfEntry = yearOfEntry(m_oMarcRecord.Get008Value(0, 2));
  const std::string window =
      std::to_string(static_cast<long>(platform::Val(m_sYearOfEntry)) - AdjustmentForObsoleteData_) + "0000";
  m_sObsoleteFrom = window.substr(0, 4);

  m_sMarcRecordFormat = m_oMarcRecord.MarcRecordFormat();
  static constexpr std::string_view kBibFormats = "BDFMPSU";
  const std::string& format = m_sMarcRecordFormat;
  const std::size_t bib = format.size() == 1 ? kBibFormats.find(format[0]) : std::string_view::npos;
  if (bib != std::string_view::npos) {
    m_sRecordKind = "B";
    m_sUrlSubfields = BibUrlSubfields_;
    m_sInitialArticlesToTest = m_aInitialArticlesToTest[bib];
  } else if (format == "A") {
    m_sRecordKind = "A";
    m_sUrlSubfields = AuthUrlSubfields_;
    m_sInitialArticlesToTest = m_aInitialArticlesToTest[7];
  } else if (format == "H") {
    m_sRecordKind = "H";
    m_sUrlSubfields = HoldUrlSubfields_;
    m_sInitialArticlesToTest.clear();
  } else {
    m_sMarcRecordIn.clear();
    platform::raise(platform::comErrorNumber(19), rulex::kSource,
                    std::string(kPrefix) + "unrecognized record type (" + record.substr(6, 1) + ")");
  }

  if (m_sRecordKind == "A" && m_oMarcRecord.FldFindFirst("1", "")) {
    if (!m_oMarcRecord.SfdFindFirst("l", "")) {
      m_sLanguage1 = m_sLanguage2 = "unknown";
      return;
    }
    m_sHeadingLanguage = m_oMarcRecord.SfdText();
    std::size_t at = m_sHeadingLanguage.find('&');
    std::size_t width = 1;
    if (at == std::string::npos) {
      at = m_sHeadingLanguage.find(" and ");
      width = 5;
    }
    if (at == std::string::npos) {
      m_sLanguage1 = m_sHeadingLanguage;
      m_sLanguage1Norm = m_oMarcRecord.NormString(m_sLanguage1, true);
      m_sLanguage2 = "unknown";
      return;
    }
    m_sLanguage1 = platform::Trim(m_sHeadingLanguage.substr(0, at));
    m_sLanguage2 = platform::Trim(m_sHeadingLanguage.substr(at + width));
    m_sLanguage1Norm = m_oMarcRecord.NormString(m_sLanguage1, true);
    m_sLanguage2Norm = m_oMarcRecord.NormString(m_sLanguage2, true);
  }
}

std::string RulexClassUtf8::MarcRecordOut() {
  if (m_bRecordModified) return m_oMarcRecord.MarcRecordOut();
  return m_oMarcRecord.MarcRecordIn();
}
