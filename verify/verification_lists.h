#pragma once
// Checks and forms of the verification's setting lists: tag lists, subject-indicator lists and
// table-name prefixes.

#include <string>
#include <string_view>

namespace verification_lists {

// The tag list in three-digit form joined by single blanks, or "Error". The separator is the
// list's fourth character; a list of one tag is one item.
std::string CheckTagList(std::string_view list);

// The stored form of a subject-indicator list ("" and "*" as given; items "//"-separated, an
// item with a source code as indicator, delimiter, "2", code). Raises 380 (source "Matchel")
// naming the property for an indicator that is not a digit and for a "7" without a code.
std::string StoredSubjectIndicators(std::string_view list, std::string_view property, std::string_view delimiter);

// The constructor's expansion: "0..." becomes 0 with lcsh, "2..." 2 with mesh, other items stay.
std::string ExpandSubjectIndicatorCodes(std::string_view list, std::string_view delimiter);

// The stored form without the delimiter-and-"2" pairs.
std::string ExternalSubjectIndicators(std::string_view stored, std::string_view delimiter);

// True for an owner name as a table-name prefix: "" or letters, digits, "_", "$", "#", with at
// most one "." and that only at the end.
bool IsOwnerPrefix(std::string_view prefix);

// Small text helpers shared by the verification's sources.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
// Whether "*word*" occurs in a star-delimited list.
inline bool inStarList(std::string_view list, const std::string& word) {
  return list.find("*" + word + "*") != std::string_view::npos;
}
// Positions 2-3 of a tag; "" for a shorter one.
inline std::string lastTwo(const std::string& tag) { return tag.size() >= 3 ? tag.substr(1, 2) : std::string(); }
// Whether an authority record's 008/14-16 allows a place as a heading of use code `useCode`
// uses it: "0" (name) reads 008/14, any other 008/15 (subject). A blank 008/14-16 allows.
inline bool placeUseAllowed(std::string_view authorityUse, std::string_view useCode) {
  if (authorityUse.find_first_not_of(' ') == std::string_view::npos) return true;
  const std::size_t at = useCode == "0" ? 0 : 1;
  return at >= authorityUse.size() || authorityUse[at] == 'a';
}
// The text without leading and trailing blanks.
inline std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace verification_lists
