#pragma once
// Splitting of a rule line and of its match-spec words, free of object state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "validate/rules/rule_store.h"

namespace rules {

// Section kinds of a rule file.
inline constexpr std::int16_t kNoSection = 0;
inline constexpr std::int16_t kTestSection = 1;
inline constexpr std::int16_t kForceSection = 2;

// The leading numeric value of the text, rounded; false when it does not fit 16 bits.
bool ToInt16(std::string_view text, std::int16_t& value);

// The lines of a rule file: a line ends at CR LF, CR or LF; no line keeps a CR; tabs become blanks.
std::vector<std::string> SplitRuleFileLines(std::string_view content);

// The parts of an accepted rule line.
struct RuleLineParts {
  std::int16_t number = 0;
  bool operatorCorrection = false;
  std::string formats;  // first 9 characters of the formats word
  char marker = 'T';
  std::string primary;
  std::string assertion;
  std::int16_t errorSeverity1 = 0, errorSeverity2 = 0;
  std::string errorText;
  std::int16_t changeSeverity1 = 0, changeSeverity2 = 0;
  std::string changeText;
};

// Splits a line of a rule section of the given kind; nothing when the line is to be ignored.
std::optional<RuleLineParts> SplitRuleLine(std::string_view line, std::int16_t sectionKind);

// What became of one match-spec word.
enum class WordResult { Dropped, Stored, BadNumber };

// Parses one word of a primary or assertion part (negation, special test, the field forms).
// A kind -4 value in braces comes back with braced set: the caller decides on its normal form.
WordResult ParseMatchSpecWord(std::string word, MatchSpec& spec, bool& braced);

}  // namespace rules

namespace rules {

// A subfield value against a spec's code: compare 0 equal, 1 begins with, 2 ends with, else contains.
bool ValueMatches(std::string_view value, std::string_view code, std::int16_t compare);

// Positions start (from 1) .. start + length - 1 of text against code: with length 1 the
// character must be one of code's, otherwise the positions must equal code. Nothing matches
// a text that is too short.
bool PositionsMatch(std::string_view text, std::int16_t start, std::int16_t length, std::string_view code);

// Whether the text is long enough for the positions.
inline bool PositionsFit(std::string_view text, std::int16_t start, std::int16_t length) {
  return start >= 1 && static_cast<long>(text.size()) + 1 >= static_cast<long>(start) + length;
}

// Every occurrence of the placeholder replaced by the value in one left-to-right pass: the search
// goes on after each inserted value, so a value holding the placeholder is never replaced again.
std::string ReplaceEveryPlaceholder(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace rules
