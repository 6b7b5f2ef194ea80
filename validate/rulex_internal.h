#pragma once
// Constants shared by the sources of RulexClassUtf8.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace rulex {

inline constexpr std::string_view kSource = "Rulex";
inline constexpr std::string_view kSettingsFile = "RULEX.INI";
inline constexpr std::string_view kDateCharacters = "0123456789u";
inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEndOfField = '\x1E';
inline constexpr char kEndOfRecord = '\x1D';

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }
// Whether the format is one of the format letters.
// Where a list of fixed-field codes (each code followed by one mark: "*" current, "+" or "^"
// obsolete; the list starts with "*") holds the code as a whole code, not only inside one or
// across two; npos when it does not.
inline std::size_t findWholeCode(std::string_view codes, std::string_view code) {
  constexpr std::string_view marks = "*+^";
  if (code.empty()) return std::string_view::npos;
  for (std::size_t at = codes.find(code); at != std::string_view::npos; at = codes.find(code, at + 1)) {
    const std::size_t end = at + code.size();
    if (at > 0 && marks.find(codes[at - 1]) != std::string_view::npos && end < codes.size() &&
        marks.find(codes[end]) != std::string_view::npos)
      return at;
  }
  return std::string_view::npos;
}

// Puts marks, each with its canonical combining class, in canonical order: a mark moves before
// one of a higher class; a character of class 0 moves nowhere and no mark passes it.
template <class Mark>
void canonicalOrder(std::vector<std::pair<std::int16_t, Mark>>& marks) {
  // Each stretch of marks between characters of class 0 is sorted stably by class (n log n for
  // runs of thousands of marks).
  auto byClass = [](const auto& x, const auto& y) { return x.first < y.first; };
  for (auto begin = marks.begin(); begin != marks.end();) {
    if (begin->first == 0) {
      ++begin;
      continue;
    }
    auto end = begin;
    while (end != marks.end() && end->first != 0) ++end;
    std::stable_sort(begin, end, byClass);
    begin = end;
  }
}

inline bool fits(const std::string& formats, const std::string& format) {
  return format.size() == 1 && formats.find(format[0]) != std::string::npos;
}
// The text of a caught error, as a message box shows it.
inline std::string errorText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const platform::Error*>(&e)) return error->description();
  return e.what();
}

}  // namespace rulex
