/*
 * Decides whether publisher statements match by comparing the words of publisher names.
 * GatherPublisherNames collects $b and $f of each field with a tag, in the comparison form made by
 * PublisherComparisonForm, separated by newlines. CompareStatementLists first accepts a few known
 * abbreviation pairs, then tries each pair of names from the two lists in both directions through
 * CompareTwoPublishers, which counts the words of one name found in the other.
 * PublisherStatementsMatch tries the further list before the record's own list. The stop and
 * corporate word lists are sorted once, on first use.
 */
#include "verify/compare_publisher_statements.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_lists.h"

FixedPoint4 FixedPoint4::FromDouble(double value) {
  // Rounds to the nearest ten-thousandth in the current rounding mode. For example, 66.666666
  // becomes 666667 units.
  return FixedPoint4(static_cast<std::int64_t>(std::nearbyint(value * 10000.0)));
}

namespace ComparePublisherStatements1 {
namespace {

// The entries of a blank-delimited list text, sorted by octets; a double blank gives the empty
// entry.
std::vector<std::string_view> sortedEntries(std::string_view text) {
  std::vector<std::string_view> entries;
  // The first and last octets of the list text are dropped before the split. Sorting and removing
  // duplicates make binary_search and lower_bound valid on the result.
  text.remove_prefix(1);
  text.remove_suffix(1);
  std::size_t at = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', at);
    entries.push_back(text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at));
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

const std::vector<std::string_view>& stopWords() {
  // Built once, on the first call, and shared by every later call.
  static const std::vector<std::string_view> words = sortedEntries(kStopWords);
  return words;
}

const std::vector<std::string_view>& corporateWords() {
  static const std::vector<std::string_view> words = sortedEntries(kCorporateWords);
  return words;
}

using verification_lists::contains;

// The first occurrence of the pattern (blank, text, blank) has its text replaced.
void replaceFirstBounded(std::string& name, std::string_view pattern, std::string_view replacement,
                         Utf8MarcRecordClass& record) {
  const std::size_t at = name.find(pattern);
  if (at == std::string::npos) return;
  name = record.SafeStuff(name, static_cast<std::int32_t>(at + 2), static_cast<std::int16_t>(pattern.size() - 2),
                          std::string(replacement));
}

bool isJoinableLetter(std::string_view word) {
  return word.size() == 1 && ((word[0] >= 'A' && word[0] <= 'Z') || word[0] == '+' || word[0] == '&');
}

}  // namespace

bool IsStopWord(std::string_view word) {
  return std::binary_search(stopWords().begin(), stopWords().end(), word);
}

bool IsCorporateWord(std::string_view word) {
  const auto& words = corporateWords();
  // One- and two-octet words must match an entry exactly. A longer word counts when some entry
  // begins with it: lower_bound lands on the first entry not less than the word, which is the
  // first with that prefix if any exists.
  if (word.size() < 3) return std::binary_search(words.begin(), words.end(), word);
  const auto it = std::lower_bound(words.begin(), words.end(), word);
  return it != words.end() && it->substr(0, word.size()) == word;
}

bool CompareStatementLists(const std::string& list1, const std::string& list2, Utf8MarcRecordClass& record,
                           FixedPoint4& score) {
  score = FixedPoint4();
  // On failure the score stays zero.
  if (list1.empty() || list2.empty()) return false;

  bool special = false;
  if (contains(list2, "GPO") || contains(list2, "G P O")) {
    special = contains(list1, "GPO") || contains(list1, "G P O") || contains(list1, "US");
  } else if (list2 == "OECD") {
    special = contains(list1, "FOR ECONOMIC CO");
  } else if (list1 == "OECD") {
    special = contains(list2, "FOR ECONOMIC CO");
  } else if (contains(list2, "AMA") || contains(list2, "AMACOM")) {
    special = contains(list1, "AMERICAN MANAGEMENT") || contains(list1, "AMACOM");
  } else if (contains(list1, "AMA") || contains(list1, "AMACOM")) {
    special = contains(list2, "AMERICAN MANAGEMENT") || contains(list2, "AMACOM");
  }
  // The known pairs score 100 directly, as 1,000,000 units.
  if (special) {
    score = FixedPoint4::FromUnits(100 * 10000);
    return true;
  }

  std::string rest2 = list2;
  std::string name2;
  // Every name of list2 is tried against every name of list1, in both directions. The first pair
  // that matches gives the score, and the score of a failed pair is discarded.
  do {
    UtliMiscNonUtf8::SplitAtSeparator(rest2, name2, "\n");
    std::string rest1 = list1;
    std::string name1;
    do {
      UtliMiscNonUtf8::SplitAtSeparator(rest1, name1, "\n");
      FixedPoint4 pairScore;
      if (CompareTwoPublishers(name2, name1, record, pairScore) ||
          CompareTwoPublishers(name1, name2, record, pairScore)) {
        score = pairScore;
        return true;
      }
      platform::doEvents();
    } while (!rest1.empty());
  } while (!rest2.empty());
  return false;
}

bool CompareTwoPublishers(std::string nameA, std::string nameB, Utf8MarcRecordClass& record, FixedPoint4& score) {
  if (nameA.empty() || nameB.empty()) return false;
  // In each name both spellings become "A&M" before words are compared.
  for (std::string* name : {&nameA, &nameB}) {
    replaceFirstBounded(*name, " A & M ", "A&M", record);
    replaceFirstBounded(*name, " A &M ", "A&M", record);
  }
  const std::string paddedA = " " + nameA + " ";
  std::int32_t significant = 0, corporateMatched = 0, matched = 0, unmatched = 0;

  std::string rest = nameB;
  std::string word;
  do {
    UtliMiscNonUtf8::SplitAtSeparator(rest, word, " ");
    // Stop words are ignored. Words of two or more octets count as significant. A word of one or
    // two octets must stand whole in nameA, with a blank after it, while a longer one only needs
    // to begin a word there. Unmatched corporate words and one-octet words do not count against
    // the pair.
    if (!IsStopWord(word)) {
      std::string probe = " " + word;
      if (word.size() >= 2) ++significant;
      if (word.size() < 3) probe += ' ';
      if (contains(paddedA, probe)) {
        if (IsCorporateWord(word))
          ++corporateMatched;
        else
          ++matched;
      } else if (word.size() >= 2 && !IsCorporateWord(word)) {
        ++unmatched;
      }
    }
    platform::doEvents();
  } while (!rest.empty());

  // For example, 3 matched and 1 unmatched ordinary words give 75 and a match, while 1 and 1 give
  // 50 and no match. With no ordinary words counted, the pair matches with 100 only when every
  // significant word is a matched corporate word.
  if (matched + unmatched > 0) {
    score = FixedPoint4::FromDouble(static_cast<double>(matched) / static_cast<double>(matched + unmatched) * 100.0);
  } else {
    score = FixedPoint4::FromUnits(corporateMatched > 0 && corporateMatched == significant ? 100 * 10000 : 0);
  }
  if (matched > 0) return unmatched == 0 || unmatched < matched;
  return corporateMatched > 0 && corporateMatched == significant;
}

std::string GatherPublisherNames(const std::string& tag, Utf8MarcRecordClass& record) {
  std::string names;
  // Moves the record's field cursor back to the top and leaves it after the last field found.
  record.FldMoveTop();
  while (record.FldFindNext(tag, "")) {
    for (bool more = record.SfdMoveFirst(); more; more = record.SfdMoveNext()) {
      const std::string code = record.SfdCode();
      if (code == "b" || code == "f") {
        if (!names.empty()) names += '\n';
        names += PublisherComparisonForm(record, record.SfdText());
      }
      platform::doEvents();
    }
  }
  return names;
}

std::string PublisherComparisonForm(Utf8MarcRecordClass& record, const std::string& name) {
  std::string text = record.SafeUCase(name);
  if (!text.empty() && text.back() == ',') {
    text.pop_back();
    text = platform::Trim(text);
  }
  // "&" and later "+" are spaced so they stand as words, and periods become blanks. For example,
  // "U.S. Govt. Print. Off.," loses its trailing comma and ends up as " US GOVT PRINT OFF" before
  // NormString.
  text = " " + record.ReplaceCharacters(text, "&", " & ", false) + " ";

  // Elisions: " L'" and " D'" lose the letter and the apostrophe.
  std::string elided;
  elided.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An L or D with a blank before it and an apostrophe after it is dropped together with the
    // apostrophe. For example, " L'HARMATTAN" becomes " HARMATTAN". The leading blank added above
    // lets a name that starts with L' qualify too.
    const bool elision = i + 1 < text.size() && text[i + 1] == '\'' && (text[i] == 'L' || text[i] == 'D') && i >= 1 &&
                         text[i - 1] == ' ';
    if (elision) {
      ++i;
      continue;
    }
    elided += text[i];
  }

  text = record.ReplaceCharacters(elided, "+", " + ", false);
  text = record.ReplaceCharacters(text, ".", " ", false);
  text = platform::Trim(record.RemoveRepeatedCharacters(text, " ")) + " ";

  // Single letters (and + or &) in a row join into one word: U S becomes US.
  std::string rebuilt;
  std::string_view rest(text);
  bool previousJoinable = false;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    const bool joinable = isJoinableLetter(word);
    // Each word gets a blank before it unless both it and the previous word are single letters,
    // "+" or "&", so "U S" joins into "US".
    if (!(joinable && previousJoinable)) rebuilt += ' ';
    rebuilt += word;
    previousJoinable = joinable;
  }
  return record.NormString(rebuilt, true);
}

}  // namespace ComparePublisherStatements1

namespace DorvStuffCleanup490Publisher {

// Returns 1 when the further list (if any) or the record's list matches, 0 when neither does, and
// -1 when the authority list is empty and no further list matched. A failed first comparison
// resets the score, which the second comparison then sets.
std::int16_t PublisherStatementsMatch(Utf8MarcRecordClass& record, const std::string& authorityPublishers,
                                      const std::string& recordPublishers, const std::string& furtherPublishers,
                                      FixedPoint4& score) {
  using namespace ComparePublisherStatements1;
  score = FixedPoint4();
  if (!furtherPublishers.empty() && CompareStatementLists(authorityPublishers, furtherPublishers, record, score))
    return 1;
  if (authorityPublishers.empty()) return -1;
  return CompareStatementLists(authorityPublishers, recordPublishers, record, score) ? 1 : 0;
}

}  // namespace DorvStuffCleanup490Publisher
