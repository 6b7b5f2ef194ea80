#pragma once
// Tags as numbers, for tests that compare a tag with many fixed ones.

#include <string_view>

namespace validation {

// The number of a tag of three digits; -1 for any other tag.
inline int tagNumber(std::string_view tag) {
  if (tag.size() != 3) return -1;
  int n = 0;
  for (const char c : tag) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace validation
