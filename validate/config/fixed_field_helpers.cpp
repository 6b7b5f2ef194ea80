#include "validate/config/fixed_field_helpers.h"

#include <algorithm>

#include "platform/runtime.h"

namespace rulex {

std::string markDefined(std::string mask, std::int32_t start, std::int32_t length) {
  if (length <= 0) return mask;
  const std::size_t from = start >= 1 ? static_cast<std::size_t>(start - 1) : 0;
  if (from >= mask.size()) return mask + std::string(static_cast<std::size_t>(length), 'x');
  const std::size_t inside = std::min(static_cast<std::size_t>(length), mask.size() - from);
  mask.replace(from, inside, inside, 'x');
  mask.append(static_cast<std::size_t>(length) - inside, 'x');
  return mask;
}

std::string twoDigits(std::int32_t n) {
  const std::string digits = "00" + std::to_string(n);
  return digits.substr(digits.size() - 2);
}

std::string padCode(std::string code, std::int32_t length) {
  code.resize(length > 0 ? static_cast<std::size_t>(length) : 0, ' ');
  return code;
}

void parseLengths(const std::string& value, std::int16_t& minLength, std::int16_t& maxLength) {
  const std::size_t comma = value.find(',');
  minLength = platform::CInt(platform::Val(value.substr(0, comma)));
  maxLength = comma == std::string::npos ? minLength : platform::CInt(platform::Val(value.substr(comma + 1)));
}

bool liesWithin(std::string_view selector, std::string_view text) {
  return !selector.empty() && text.find(selector) != std::string_view::npos;
}

}  // namespace rulex
