#pragma once
// The order of a record's messages: by tag (octet by octet), then offset, as reported.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "validate/rulex_class_utf8.h"

namespace validation {

// Stable sort of entries 1..last by tag (octet by octet), then offset; a list in order, the
// usual case, is left as it is.
inline void sortMessages(std::vector<ValidationMessage>& list, std::int16_t last) {
  if (last < 2) return;
  const auto first = list.begin() + 1, end = list.begin() + 1 + last;
  auto before = [](const ValidationMessage& a, const ValidationMessage& b) {
    const int c = a.Tag.compare(b.Tag);
    if (c != 0) return c < 0;
    return a.Offset < b.Offset;
  };
  if (!std::is_sorted(first, end, before)) std::stable_sort(first, end, before);
}

}  // namespace validation
