#include "validate/special/special_test_helpers.h"

#include <cmath>
#include <utility>

#include "platform/runtime.h"

namespace special_tests {

std::int32_t NumericValue(std::string_view text) {
  const double value = std::nearbyint(platform::Val(text));
  if (!(value >= -32768.0)) return -32768;  // also a value that is not a number
  if (value > 32767.0) return 32767;
  return static_cast<std::int32_t>(value);
}

std::string BlanksForUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string PadOrCut(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

bool BubbleSort(std::string& text) {
  bool swapped = false;
  for (std::size_t end = text.size(); end > 1; --end) {
    bool pass = false;
    for (std::size_t i = 0; i + 1 < end; ++i)
      if (static_cast<unsigned char>(text[i]) > static_cast<unsigned char>(text[i + 1])) {
        std::swap(text[i], text[i + 1]);
        pass = true;
      }
    if (!pass) break;
    swapped = true;
  }
  return swapped;
}

std::optional<Relation> ParseRelation(std::string_view op) {
  for (std::size_t i = 0; i < kRelationNames.size(); ++i)
    if (op == kRelationNames[i]) return static_cast<Relation>(i);
  return std::nullopt;
}

bool RelationHolds(Relation relation, int comparison) {
  switch (relation) {
    case Relation::Equal:
      return comparison == 0;
    case Relation::Less:
      return comparison < 0;
    case Relation::LessOrEqual:
      return comparison <= 0;
    case Relation::Greater:
      return comparison > 0;
    case Relation::GreaterOrEqual:
      return comparison >= 0;
    case Relation::NotEqual:
      return comparison != 0;
  }
  return false;
}

}  // namespace special_tests
