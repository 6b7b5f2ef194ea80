#pragma once
// Small helpers shared by the fixed-field readers of the tag tables.

#include <cstdint>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

#include "validate/config_tags.h"

namespace rulex {

// The mask with length characters from the 1-based start made "x"; a start past the end
// appends them, and characters that run past the end are appended.
std::string markDefined(std::string mask, std::int32_t start, std::int32_t length);

// "ab" with the 16-bit number as at least two digits: 5 gives "05".
std::string twoDigits(std::int32_t n);

// The code cut or padded with blanks to the length.
std::string padCode(std::string code, std::int32_t length);

// [FixedFieldLengths] value: "min,max" or one number for both; anything else 0.
void parseLengths(const std::string& value, std::int16_t& minLength, std::int16_t& maxLength);

// True when the selector occurs, whole, in the text (an empty selector never does).
bool liesWithin(std::string_view selector, std::string_view text);

// Grows an array of entries 0..max by ten when last passes max (or max is 0).
template <typename T>
void growByTen(std::vector<T>& items, std::int16_t last, std::int16_t& max) {
  if (max != 0 && max >= last) return;
  const std::int32_t newMax = max + 10;
  if (newMax > INT16_MAX) throw std::overflow_error("Overflow");
  items.resize(static_cast<std::size_t>(newMax) + 1);
  max = static_cast<std::int16_t>(newMax);
}

}  // namespace rulex
