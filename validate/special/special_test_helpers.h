#pragma once
// Helpers of the special-test kinds that need no object state.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "validate/rules/rule_store.h"

namespace special_tests {

// Source of the errors the special-test members raise.
inline constexpr std::string_view kSource = "RulexDLL";

// Results of a kind.
inline constexpr std::int16_t kMatch = 3;
inline constexpr std::int16_t kNoMatch = 4;
inline constexpr std::int16_t kNotApplicable = 5;

// The number a text begins with (platform::Val), rounded half to even and held within 16 bits.
std::int32_t NumericValue(std::string_view text);

// The text with every "_" turned into a blank.
std::string BlanksForUnderscores(std::string_view text);

// Whether the text is not empty and all ASCII digits.
bool AllDigits(std::string_view text);

// The text without leading and trailing blanks (U+0020 only).
std::string TrimBlanks(std::string_view text);

// The text padded on the right with blanks to length characters and cut to length.
std::string PadOrCut(std::string_view text, std::size_t length);

// The field's text without the wrapper when its third character opens and its last closes.
std::string UnwrapFieldText(const std::string& text, char opening, char closing);

// The text with the last subfield of the code cleaned of the wrapper characters and blanks; an
// empty subfield goes with its delimiter and code.
std::string UnwrapLastSubfield(const std::string& text, char code, char opening, char closing);

// Whether UnwrapFieldText and UnwrapLastSubfield change the text (nothing built).
bool FieldTextIsWrapped(std::string_view text, char opening, char closing);
bool LastSubfieldIsWrapped(std::string_view text, char code, char opening, char closing);
// LastSubfieldIsWrapped's look at the text of the subfield it finds.
bool SubfieldTextIsWrapped(std::string_view content, char opening, char closing);

// Sorts the characters ascending by code with adjacent swaps; whether any pair was swapped.
bool BubbleSort(std::string& text);

// The text with every subfield of the code treated by treat, which answers its new text. With
// dropEmpty a subfield whose new text is empty goes with its delimiter and code.
template <typename Treat>
std::string TreatSubfields(const std::string& text, char delimiter, char code, bool dropEmpty, Treat treat) {
  const std::string pair{delimiter, code};
  std::string result;
  std::string_view rest = text;
  for (std::size_t at; (at = rest.find(pair)) != std::string_view::npos;) {
    result.append(rest.substr(0, at + 2));
    const std::size_t next = rest.find(delimiter, at + 2);
    const std::string treated = treat(std::string(rest.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2)));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    if (treated.empty() && dropEmpty)
      result.resize(result.size() - 2);
    else
      result += treated;
  }
  result.append(rest);
  return result;
}

// The relations of the match specs, in the order of their names below.
enum class Relation { Equal, Less, LessOrEqual, Greater, GreaterOrEqual, NotEqual };
inline constexpr std::array<std::string_view, 6> kRelationNames = {"=", "<", "<=", ">", ">=", "<>"};

// The relation an operator names; nothing for any other text.
std::optional<Relation> ParseRelation(std::string_view op);

// Whether a value stands in the relation to another, given their three-way comparison.
bool RelationHolds(Relation relation, int comparison);

// Index (1..last) of the first entry, or with fromEnd of the last, whose tag fits; 0 when none.
template <typename Fits>
std::int16_t FindFieldInvolved(const std::vector<FieldInvolved>& entries, std::int16_t last, bool fromEnd,
                               Fits fits) {
  if (entries.empty()) return 0;
  const std::int16_t end =
      static_cast<std::int16_t>(std::min<std::size_t>(static_cast<std::size_t>(last < 0 ? 0 : last), entries.size() - 1));
  for (std::int16_t n = 1; n <= end; ++n) {
    const std::int16_t i = fromEnd ? static_cast<std::int16_t>(end + 1 - n) : n;
    if (fits(entries[static_cast<std::size_t>(i)].Tag)) return i;
  }
  return 0;
}

}  // namespace special_tests
