#include "validate/special/special_test_helpers.h"

#include <cmath>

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
