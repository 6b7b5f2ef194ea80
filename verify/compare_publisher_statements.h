#pragma once
// Publisher statement comparison: the publisher names of a series authority record (643) against
// those of a bibliographic record (260), word by word, with stop words, corporate words that do
// not decide a match alone, and the special cases of the GPO, the OECD and the AMA. Publisher
// lists are names in comparison form joined by line feeds; "" means no name. Comparisons are
// exact and case-sensitive.

#include <cstdint>
#include <string>
#include <string_view>

class Utf8MarcRecordClass;

// A fixed-point value with four decimal places (units of 1/10,000), as the comparison's score.
class FixedPoint4 {
 public:
  constexpr FixedPoint4() = default;
  // Rounded to the nearest unit, ties to even.
  static FixedPoint4 FromDouble(double value);
  static constexpr FixedPoint4 FromUnits(std::int64_t units) { return FixedPoint4(units); }
  constexpr std::int64_t Units() const { return units_; }
  double ToDouble() const { return static_cast<double>(units_) / 10000.0; }
  friend constexpr bool operator==(FixedPoint4, FixedPoint4) = default;

 private:
  constexpr explicit FixedPoint4(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

namespace ComparePublisherStatements1 {

// The word lists as blank-delimited texts (publisher_words.cpp).
extern const std::string_view kStopWords;
extern const std::string_view kCorporateWords;

// True for a word of the stop list (the empty word included).
bool IsStopWord(std::string_view word);
// The corporate-word test of a probe word: a word of three or more characters matches every
// entry it begins; a shorter word matches only an equal entry.
bool IsCorporateWord(std::string_view word);

// List 1 holds the authority's names, list 2 the record's (or further names).
bool CompareStatementLists(const std::string& list1, const std::string& list2, Utf8MarcRecordClass& record,
                           FixedPoint4& score);
// The words of name B looked up in name A.
bool CompareTwoPublishers(std::string nameA, std::string nameB, Utf8MarcRecordClass& record, FixedPoint4& score);
// The $b and $f texts of every field with the tag, in comparison form, joined by line feeds.
std::string GatherPublisherNames(const std::string& tag, Utf8MarcRecordClass& record);
std::string PublisherComparisonForm(Utf8MarcRecordClass& record, const std::string& name);

}  // namespace ComparePublisherStatements1

namespace DorvStuffCleanup490Publisher {

// 1 when the further names (when given) or the record's names match the authority's, -1 when
// the authority has no name, else 0.
std::int16_t PublisherStatementsMatch(Utf8MarcRecordClass& record, const std::string& authorityPublishers,
                                      const std::string& recordPublishers, const std::string& furtherPublishers,
                                      FixedPoint4& score);

}  // namespace DorvStuffCleanup490Publisher
