#pragma once
// Tags as numbers, for tests that compare a tag with many fixed ones.

#include <string_view>

namespace validation {

// The number of a tag of three digits; -1 for any other tag.
inline int tagNumber(std::string_view tag) {
  if (tag.size() != 3) return -1;
  const unsigned a = static_cast<unsigned char>(tag[0]) - unsigned{'0'};
  const unsigned b = static_cast<unsigned char>(tag[1]) - unsigned{'0'};
  const unsigned c = static_cast<unsigned char>(tag[2]) - unsigned{'0'};
  if (a > 9 || b > 9 || c > 9) return -1;
  return static_cast<int>(a * 100 + b * 10 + c);
}

}  // namespace validation
