#pragma once
// Working types of the authority search of bibliographic headings: the search state of one
// heading in one connection, its candidate slots, the subdivision cache entries, the read-only
// run cache of a connection, and small text helpers of the search.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/tolbiner_class7.h"

// One row of a search statement: columns 1.. at index 0.., hexadecimal columns already decoded.
using SearchRow = std::vector<std::string>;
using SearchRows = std::vector<SearchRow>;

// The working record of one heading search in one connection.
struct HeadingSearchState {
  std::string Key;
  std::string TableNamePrefix;
  std::string WantedIndexTypes;
  std::string WantedHeadingTypes;
  bool Topical = false;
  bool GeographicRetry = false;
  bool Done = false;
  bool BibChecksOff = false;
  std::string KeyLiteral;
  std::string RowHeading;
  bool DateVariantMatch = false;
  bool WrongType = false;
  bool NameTitleIndex = false;
  bool SeriesTypeMatch = false;
  bool TagCheck = false;
  std::string ReferenceFamily;
  bool FieldMatched = false;
  std::string RecordNumber;
  std::string FoundRecord;
  std::string ResultCode;
  std::string ResultCodes;
  bool NationalLevel = false;
  bool HeadingSaved = false;
  std::string SavedHeadingId;
  std::string SavedHeadingBibs;
  bool SavedHeadingQueried = false;
  bool SeeAlsoSaved = false;
  std::string SeeAlsoCodes;
  std::string SeeAlsoRecord;
  std::string SeeAlsoRecordNumber;
  bool SeeAlsoNationalLevel = false;
  std::int32_t RowCount = 0;
  // Working texts of the last-subdivision search.
  std::string SubdivisionResult;
  std::string GeographicText;
};

// One candidate slot: a match under a heading of another type, kept for when nothing better comes.
struct ReferenceCandidate {
  std::string Code;
  bool NationalLevel = false;
  std::string Codes;
  std::string Record;
  std::string RecordNumber;  // empty: the slot is empty
};
// Slots 1XX, 4XX, 5XX at indexes 0, 1, 2.
using ReferenceCandidates = std::array<ReferenceCandidate, 3>;

// One distinct subdivision search and what it found.
struct SubdivisionCacheEntry {
  std::string Code;
  std::string HeadingType;
  std::string GeographicPractice = " ";
  std::string RulesCode = "n";
  std::string Text;
  std::string AuthorityRecordNumber;
  bool Found = false;
  bool FoundAsReference = false;
  bool FoundUnderOtherCode = false;
  std::string AuthorityRecord;
};

// Read-only cache of one connection for one run: the rows of repeated statements by text and
// values, and retrieved records by type, table set and ID. Each part is bounded: when full it is
// emptied and starts again.
class HeadingRunCache {
 public:
  static constexpr std::size_t kMaxStatements = 50000;
  static constexpr std::size_t kMaxRecords = 20000;

  // The key of a statement run: its text and its values.
  static std::string StatementKey(const std::string& sql, const std::vector<SqlInput>& inputs);
  std::shared_ptr<const SearchRows> FindRows(const std::string& key) const;
  void StoreRows(const std::string& key, std::shared_ptr<const SearchRows> rows);
  const std::string* FindRecord(const std::string& type, const std::string& prefix, const std::string& id) const;
  void StoreRecord(const std::string& type, const std::string& prefix, const std::string& id,
                   const std::string& record);
  void Clear();
  std::size_t StatementCount() const { return rows_.size(); }
  std::size_t RecordCount() const { return records_.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const SearchRows>> rows_;
  std::unordered_map<std::string, std::string> records_;
};

namespace heading_search {

// Width of the key columns the headings are searched in (NORMAL_HEADING, NORMAL_SUBDIV): a
// longer key cannot match.
inline constexpr std::size_t kHeadingKeyColumnOctets = 300;

// A $f text that is a date of work: four digits, and when longer a fifth character among ".,-"
// and then only digits, blanks, ".", "," and "-".
bool IsDateOfWork(std::string_view text);
// Cuts trailing ",/:;." (trimming after each); a text that would become empty is left whole. A
// closing quotation mark keeps its place and loses a ",/:;" before it.
void CutTrailingPunctuation(std::string& text, std::string_view quotes);
// The text without the characters of `drop`.
std::string Without(std::string_view text, char drop);
// "********" for a password that is not empty, else "".
std::string MaskedPassword(std::string_view password);

}  // namespace heading_search
