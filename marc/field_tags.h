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

// Whether a tag-list entry names a block of tags by digits and "X" ("1XX", "65X", "X00", "6"):
// at least one digit and nothing but digits and X. Such a block holds tags of digits only.
inline bool namesDigitBlock(std::string_view entry) {
  bool digit = false;
  for (const char c : entry) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != 'X')
      return false;
  }
  return digit;
}

// Whether a tag holds a letter other than "X" (an "X" in a tag given as a pattern fits any octet).
inline bool holdsLetter(std::string_view tag) {
  for (const char c : tag)
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && c != 'X') return true;
  return false;
}

// A tag of letters (1ab, CAT) does not fit a block named by digits and X, though X fits a letter.
inline bool letterTagOutsideBlock(std::string_view entry, std::string_view tag) {
  return holdsLetter(tag) && namesDigitBlock(entry);
}

}  // namespace marc_tags
