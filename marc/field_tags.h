#pragma once
// Which tags a field may carry: three digits, or a tag of letters as library systems write their
// own fields (CAT, SYS, LKR, lkr, Cat).
#include <string_view>

namespace marc_tags {

inline bool isDigitTag(std::string_view tag) {
  return tag.size() == 3 && tag[0] >= '0' && tag[0] <= '9' && tag[1] >= '0' && tag[1] <= '9' && tag[2] >= '0' &&
         tag[2] <= '9';
}

// Three ASCII letters and digits, at least one letter (of either case, mixed too: Cat).
inline bool isTagOfLetters(std::string_view tag) {
  if (tag.size() != 3) return false;
  bool letter = false;
  for (const char c : tag) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      letter = true;
    else if (c < '0' || c > '9')
      return false;
  }
  return letter;
}

// A tag a field may be stored under.
inline bool isFieldTag(std::string_view tag) { return isDigitTag(tag) || isTagOfLetters(tag); }

}  // namespace marc_tags
