#pragma once
// Constants and small helpers shared by the record class's source files.
#include <cstdint>
#include <string>
#include <string_view>

namespace marc_record_internal {

inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEndOfField = '\x1E';
inline constexpr char kEndOfRecord = '\x1D';
inline constexpr char kFill = '|';
inline constexpr std::string_view kLinkageMarker = "\x1F" "6";
inline constexpr std::string_view kSource = "MarcClass";
inline constexpr std::int16_t kMaxFields = 32767;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool isThreeDigitTag(std::string_view tag) {
  return tag.size() == 3 && isDigit(tag[0]) && isDigit(tag[1]) && isDigit(tag[2]);
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Binary comparison of byte strings (unsigned octets).
inline int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// n written with leading zeros to `width` digits; of a longer number the last `width` digits.
inline std::string zeroPad(long n, std::size_t width) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s.substr(s.size() - width);
}

// The text after the first "<delimiter><code>", up to the next delimiter; found tells whether
// the subfield occurs.
inline std::string subfieldValue(std::string_view text, char code, bool& found) {
  const char marker[2] = {kDelimiter, code};
  const std::size_t at = text.find(std::string_view(marker, 2));
  found = at != std::string_view::npos;
  if (!found) return {};
  std::string_view rest = text.substr(at + 2);
  return std::string(rest.substr(0, rest.find(kDelimiter)));
}

}  // namespace marc_record_internal
