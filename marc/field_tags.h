#pragma once
// Which tags a field may carry: three digits, or a tag of letters as library systems write their
// own fields (CAT, SYS, LKR, lkr).
#include <string_view>

namespace marc_tags {

inline bool isDigitTag(std::string_view tag) {
  return tag.size() == 3 && tag[0] >= '0' && tag[0] <= '9' && tag[1] >= '0' && tag[1] <= '9' && tag[2] >= '0' &&
         tag[2] <= '9';
}

// Three ASCII letters and digits, at least one letter, the letters all upper or all lower case.
inline bool isTagOfLetters(std::string_view tag) {
  if (tag.size() != 3) return false;
  bool upper = false;
  bool lower = false;
  for (const char c : tag) {
    if (c >= 'A' && c <= 'Z')
      upper = true;
    else if (c >= 'a' && c <= 'z')
      lower = true;
    else if (c < '0' || c > '9')
      return false;
  }
  return upper != lower;
}

// A tag a field may be stored under.
inline bool isFieldTag(std::string_view tag) { return isDigitTag(tag) || isTagOfLetters(tag); }

}  // namespace marc_tags
