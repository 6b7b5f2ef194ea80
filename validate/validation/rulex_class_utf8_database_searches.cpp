// The validation object's own database reader, and the search for other bibliographic records
// that carry a record's standard numbers (built-in error 51).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/validation_helpers.h"

namespace {

constexpr char kSearchDelimiter = '\x1F';

struct IndexedSubfields {
  std::string_view tag;
  std::string_view codes;
};

// The subfields the reader indexes for a tag searched with the code "*".
constexpr IndexedSubfields kIndexedSubfields[] = {
    {"010", "az"}, {"019", "a"}, {"020", "az"}, {"022", "ayz"}, {"024", "az"}, {"028", "a"}, {"035", "az9"},
};

std::string_view IndexedCodes(const std::string& tag) {
  for (const auto& entry : kIndexedSubfields)
    if (entry.tag == tag) return entry.codes;
  return {};
}

bool searchIsDigit(char c) { return c >= '0' && c <= '9'; }

// The trimmed texts of the field's subfields with one of the codes, last subfield first.
std::vector<std::string> NumbersFromTheEnd(const std::string& fieldText, std::string_view codes) {
  std::vector<std::string> numbers;
  std::size_t end = fieldText.size();
  while (end > 0) {
    const std::size_t at = fieldText.rfind(kSearchDelimiter, end - 1);
    if (at == std::string::npos) break;
    if (at + 1 < end && codes.find(fieldText[at + 1]) != std::string_view::npos)
      numbers.push_back(platform::Trim(fieldText.substr(at + 2, end - at - 2)));
    end = at;
  }
  return numbers;
}

// Whether a found record ID names the record itself: its 001, trimmed, or the digits of an 001
// that is letters followed by digits (a prefixed control number such as "tes96000005").
bool IsOwnRecord(std::string_view id, std::string_view number001) {
  std::string_view n = number001;
  while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  if (id == n) return true;
  // Letters, then digits to the end.
  std::size_t digits = 0;
  while (digits < n.size() && ((n[digits] >= 'a' && n[digits] <= 'z') || (n[digits] >= 'A' && n[digits] <= 'Z')))
    ++digits;
  if (digits == 0 || digits == n.size()) return false;
  for (std::size_t i = digits; i < n.size(); ++i)
    if (!searchIsDigit(n[i])) return false;
  return n.substr(digits) == id;
}

std::string PadTo8(const std::string& n) { return n.size() < 8 ? std::string(8 - n.size(), '0') + n : n; }

}  // namespace

TolbinerClass7& RulexClassUtf8::DatabaseReader() {
  if (!m_oDatabaseReader) m_oDatabaseReader = std::make_unique<TolbinerClass7>();
  return *m_oDatabaseReader;
}

void RulexClassUtf8::PrimeDatabaseReader() {
  Seam("PrimeDatabaseReader");
  if (m_bReaderPrimed) return;
  TolbinerClass7& reader = DatabaseReader();
  if (m_sTableNamePrefix.empty()) return;
  reader.setTableNamePrefix(m_sTableNamePrefix);
  if (m_hDatabase != SQL_NULL_HANDLE && m_hEnvironment != SQL_NULL_HANDLE) {
    // The reader checks its sign-on values before every search, even on lent handles.
    if (!DSN_.empty()) reader.setDSN(DSN_);
    if (!uID_.empty()) reader.setuID(uID_);
    if (!PWD_.empty()) reader.setPWD(PWD_);
    reader.setDatabaseHandle(m_hDatabase);
    reader.setEnvironmentHandle(m_hEnvironment);
    m_bReaderPrimed = true;
  } else if (!PWD_.empty() && !uID_.empty() && !DSN_.empty()) {
    reader.setDSN(DSN_);
    reader.setuID(uID_);
    reader.setPWD(PWD_);
    m_bReaderPrimed = true;
  }
}

bool RulexClassUtf8::SearchStandardNumberRows(const std::string& tag, const std::string& code,
                                              const std::string& number, bool truncated,
                                              const std::string& displayMustHold, const std::string& suffix,
                                              std::string& found, bool keptRows) {
  TolbinerClass7& reader = DatabaseReader();
  // Rows found before are gone through again without the search; a debugging run searches.
  keptRows = keptRows && !m_bDebugging;
  std::string key;
  if (keptRows) {
    key.resize(tag.size() + code.size() + displayMustHold.size() + number.size() + 3);
    char* at = key.data();
    const auto put = [&at](std::string_view piece) {
      if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
      at += piece.size();
    };
    for (const std::string_view piece : {std::string_view(tag), std::string_view("\x1F"), std::string_view(code),
                                         std::string_view(truncated ? "1" : "0"), std::string_view(displayMustHold),
                                         std::string_view("\x1F"), std::string_view(number)})
      put(piece);
    const auto kept = m_oStandardNumberRows.find(key);
    // A row the search passed over as the record's own has no display text for another record.
    auto usable = [&](const StandardNumberRow& row) {
      return row.displayRead || displayMustHold.empty() || IsOwnRecord(row.id, m_sMarcRecordNumber);
    };
    if (kept != m_oStandardNumberRows.end() && std::all_of(kept->second.begin(), kept->second.end(), usable)) {
      for (StandardNumberRow& row : kept->second) {
        platform::doEvents();
        if (IsOwnRecord(row.id, m_sMarcRecordNumber)) continue;
        if (!displayMustHold.empty() && row.display.find(displayMustHold) == std::string::npos) continue;
        if (!BibDupAllOwning_ && !row.libraryRead) {
          reader.RetrieveBibRecord(row.id);
          row.retrieved = true;
          row.library = reader.BibOwningLibraryNumber();
          row.libraryRead = true;
        } else if (!row.retrieved) {
          reader.RetrieveBibRecord(row.id);
          row.retrieved = true;
        }
        if (!BibDupAllOwning_ && row.library != VgerBibOwningLibrary_) continue;
        found.append(1, ' ').append(row.id).append(suffix);
      }
      return true;
    }
  }
  try {
    reader.SearchStandardNumber("B", tag, code, number, m_iSearchResultSet, truncated, false);
  } catch (const platform::Error& e) {
    // A search the database could not run found nothing: the run hears of it.
    if (TolbinerDllClass6::IsDatabaseError(e)) throw;
    WriteDebugLine("Standard-number search failed: " + e.description());
    return false;
  }
  std::vector<StandardNumberRow> rows;
  while (reader.GetNextRow(m_iSearchResultSet)) {
    StandardNumberRow& row = rows.emplace_back();
    row.id = reader.CurrentRow(1);
    const std::string& id = row.id;
    if (m_bDebugging) WriteDebugLine("MVMRTLFLO retrieved " + id);
    platform::doEvents();
    if (IsOwnRecord(id, m_sMarcRecordNumber)) continue;
    if (!displayMustHold.empty()) {
      row.display = platform::asciiUpper(reader.CurrentRow(3));
      row.displayRead = true;
      const std::string& display = row.display;
      if (m_bDebugging) WriteDebugLine("Comparing: >" + display + "< >" + displayMustHold + "<");
      if (display.find(displayMustHold) == std::string::npos) {
        WriteDebugLine("Rejected because of prefix");
        continue;
      }
    }
    reader.RetrieveBibRecord(id);
    row.retrieved = true;
    if (BibDupAllOwning_) {
      WriteDebugLine("Match because all owning allowed");
    } else {
      row.library = reader.BibOwningLibraryNumber();
      row.libraryRead = true;
      const std::string& library = row.library;
      if (library != VgerBibOwningLibrary_) {
        if (m_bDebugging)
          WriteDebugLine("No match because of library ID " + VgerBibOwningLibrary_ + "< >" + library + "<");
        continue;
      }
      WriteDebugLine("Match because correct owning");
    }
    found.append(1, ' ').append(id).append(suffix);
  }
  if (keptRows) {
    if (m_oStandardNumberRows.size() >= kStandardNumberSearchesKept) m_oStandardNumberRows.clear();
    m_oStandardNumberRows.insert_or_assign(std::move(key), std::move(rows));
  }
  return true;
}

void RulexClassUtf8::CheckStandardNumberDuplicates(std::int16_t position, const std::string&,
                                                   const std::string& text) {
  Seam("CheckStandardNumberDuplicates");
  const std::string& list = StandardNumbersToTestForDuplication_;
  if (position < 1 || static_cast<std::size_t>(position) > list.size()) return;
  const std::string entry = list.substr(static_cast<std::size_t>(position - 1),
                                        list.find(' ', static_cast<std::size_t>(position - 1)) -
                                            static_cast<std::size_t>(position - 1));
  const std::string tag = entry.substr(0, 3);
  const std::size_t slash = entry.find('/');
  if (slash == std::string::npos) return;
  const std::string code = platform::Trim(entry.substr(slash + 1)).substr(0, 1);
  if (code.empty()) return;
  const bool truncated = tag == "020" || tag == "024";
  // "*" takes every subfield the reader indexes for the tag, each searched under the whole list.
  const std::string_view codes = code == "*" ? IndexedCodes(tag) : std::string_view(code);

  std::string found;
  std::string written;
  // One search; false ends the field.
  auto search = [&](const std::string& searchTag, const std::string& number, bool oclc) {
    return SearchStandardNumberRows(searchTag, code, number, truncated, oclc ? "OCOLC" : "",
                                    searchTag == tag ? " " : " (" + searchTag + ")", found, true);
  };
  // The sequences answer false when a search raised: the field's remaining searches are skipped.
  // A stem shorter than an ISBN's nine digits identifies no record: it is not searched.
  auto isbnSequence = [&](const std::string& stem) {
    if (stem.size() < 9) return true;
    return search("020", stem, false) && search("020", "978" + stem, false) && search("024", "978" + stem, false);
  };
  auto oclcSequence = [&](const std::string& n) {
    if (!search("019", n, true) || !search("035", n, true) || !search("035", "ocm" + n, true)) return false;
    return n.size() >= 8 || (search("035", PadTo8(n), true) && search("035", "ocm" + PadTo8(n), true));
  };
  // An OCLC number from its first digit 1 to 9; empty when it has none.
  auto oclcNumber = [](const std::string& v) {
    const std::size_t first = v.find_first_of("123456789");
    return first == std::string::npos ? std::string() : v.substr(first);
  };

  for (const std::string& v : NumbersFromTheEnd(text, codes)) {
    // An empty number is not searched: the reader would repeat its previous number.
    if (v.empty()) continue;
    written = v;
    bool goOn = true;
    if (tag == "019" || (tag == "035" && v.compare(0, 7, "(OCoLC)") == 0)) {
      const std::string n = oclcNumber(v);
      if (n.empty()) return;
      goOn = oclcSequence(n);
    } else if (tag == "020") {
      std::string digits = validation::isbnDigits(v);
      if (digits.size() == 9) digits.insert(0, "0");
      goOn = isbnSequence(digits.size() > 12 && digits.compare(0, 3, "978") == 0 ? digits.substr(3, 9)
                                                                                : digits.substr(0, 9));
    } else if (tag == "024") {
      const std::string digits = validation::isbnDigits(v);
      goOn = digits.compare(0, 3, "978") == 0 ? isbnSequence(digits.substr(3, 9)) : search("024", v, false);
    } else if (tag == "035" && !searchIsDigit(v.back())) {
      return;
    } else {
      goOn = search(tag, v, false);
    }
    if (!goOn) break;
  }

  found = platform::Trim(found);
  if (found.empty()) return;
  if (!validation::commasForBlankPairs(found)) found = m_oMarcRecord.ReplaceCharacters(found, "  ", ", ", false);
  ReportInternalError(51, tag, 0, 0, tag + " (" + written + ") also occurs in " + found);
}
