#pragma once
// Constants and small helpers shared by the record class's source files.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "marc/field_tags.h"
#include "platform/clock.h"
#include "platform/runtime.h"

namespace marc_record_internal {

inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEndOfField = '\x1E';
inline constexpr char kEndOfRecord = '\x1D';
inline constexpr char kFill = '|';
inline constexpr std::string_view kLinkageMarker = "\x1F" "6";
inline constexpr std::string_view kSource = "MarcClass";
inline constexpr std::int16_t kMaxFields = 32767;
inline constexpr char kEscape = '\x1B';
inline constexpr std::size_t npos = std::string::npos;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An indicator a data field stores as it is: a blank, a digit or a small letter (what MARC 21
// and MARCXML admit); any other becomes a blank. One look-up per octet: the loads ask per field.
inline constexpr std::array<bool, 256> kIndicatorOctets = [] {
  std::array<bool, 256> t{};
  t[' '] = true;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = true;
  return t;
}();
inline bool isIndicatorChar(char c) { return kIndicatorOctets[static_cast<unsigned char>(c)]; }

inline bool isMarc8Mark(unsigned char b) { return (b >= 0xE0 && b <= 0xFB) || b == 0xFE; }

// Leader format codes of bibliographic records.
inline bool isBibliographicFormat(const std::string& format) {
  return format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos;
}

// Today's date as yymmdd.
inline std::string todayYymmdd() {
  const platform::LocalTime t = platform::localTime(platform::now());
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", t.year % 100, t.month, t.day);
  return buffer;
}

// Every occurrence of what in text replaced by with, in one pass (replacements not rescanned).
inline void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  std::size_t at = text.find(what);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (; at != std::string::npos; at = text.find(what, from)) {
    out.append(text, from, at - from);
    out += with;
    from = at + what.size();
  }
  out.append(text, from);
  text = std::move(out);
}

inline bool isThreeDigitTag(std::string_view tag) {
  return tag.size() == 3 && isDigit(tag[0]) && isDigit(tag[1]) && isDigit(tag[2]);
}

// A tag of letters (CAT, SYS, lkr, 9AB): kept, ordered after the fields of digits.
inline bool isAlphabeticTag(std::string_view tag) { return marc_tags::isTagOfLetters(tag); }

// A tag a field may be stored under: three digits or a tag of letters.
inline bool isFieldTag(std::string_view tag) { return marc_tags::isFieldTag(tag); }

// Whether a field is stored as a control field (one text, no indicators): a tag beginning "00",
// or a tag of letters given without indicators and with a text that holds no delimiter, as
// library systems write such fields (FMT BK, SYS 000123456).
inline bool isControlField(std::string_view tag, std::string_view indicators, std::string_view text) {
  if (tag.size() >= 2 && tag[0] == '0' && tag[1] == '0') return true;
  return indicators.empty() && isAlphabeticTag(tag) && text.find('\x1F') == std::string_view::npos;
}

// The text without blanks (0x20 only) at either end.
inline std::string_view blankTrimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// The link a text carries: its first $6 with text, as the split stores it (without outer
// blanks; a subfield left empty is not written, so a written record would read the next $6).
// Empty when there is none.
// Subfields are read as the split reads them: the octet after a delimiter is its code, even a
// delimiter, and the next subfield begins at the next delimiter after the code.
inline std::string_view linkText(std::string_view text) {
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos;) {
    const std::size_t next = at + 2 <= text.size() ? text.find(kDelimiter, at + 2) : std::string_view::npos;
    if (at + 1 < text.size() && text[at + 1] == '6') {
      const std::string_view link = blankTrimmed(text.substr(at + 2, next == std::string_view::npos ? next : next - at - 2));
      if (!link.empty()) return link;
    }
    at = next;
  }
  return {};
}

// The tag a field is stored under: a text linked ($6) to its own tag of digits makes it an 880.
inline std::string_view storedFieldTag(std::string_view tag, std::string_view text) {
  if (!isThreeDigitTag(tag) || tag == "880") return tag;
  if (linkText(text).substr(0, 3) == tag) return "880";
  return tag;
}

// The slot of a two-octet character led by CC or CD, or of a three-octet one led by EF, where
// the marks above and below lie; -1 for any other text.
inline int utf8MarkSlot(std::string_view u) {
  const auto at = [u](std::size_t i) { return static_cast<unsigned char>(u[i]); };
  if (u.size() == 2 && (at(0) == 0xCC || at(0) == 0xCD) && (at(1) & 0xC0) == 0x80)
    return ((at(0) & 1) << 6) | (at(1) & 0x3F);
  if (u.size() == 3 && at(0) == 0xEF && (at(1) & 0xC0) == 0x80 && (at(2) & 0xC0) == 0x80)
    return 128 + (((at(1) & 0x3F) << 6) | (at(2) & 0x3F));
  return -1;
}


// Equality of short texts such as tags, octet by octet (no library call).
inline bool sameOctets(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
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
  unsigned long v = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  std::string s(width, '0');
  for (std::size_t i = width; i > 0 && v != 0; --i, v /= 10) s[i - 1] = static_cast<char>('0' + v % 10);
  return s;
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

// Whether a character reference in MARC-8 text may stand for the code point: a character, and
// none of the controls (the terminators, the delimiter, the escape among them).
constexpr bool referencedCharacter(char32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF) &&
         !(cp >= 0xFDD0 && cp <= 0xFDEF) && (cp & 0xFFFE) != 0xFFFE && cp <= 0x10FFFF;
}

// The code point of a hexadecimal character reference's digits: 1 to 6 digits naming a code
// point other than 0 and the surrogates, up to U+10FFFF, or 8 digits forming a surrogate pair.
inline bool hexReferenceCodePoint(std::string_view digits, char32_t& cp) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (char c : digits)
    if (value(c) < 0) return false;
  const std::size_t k = digits.size();
  cp = 0;
  if (k >= 1 && k <= 6) {
    for (char c : digits) cp = cp * 16 + static_cast<char32_t>(value(c));
    return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  }
  if (k != 8) return false;
  char32_t hi = 0;
  char32_t lo = 0;
  for (std::size_t j = 0; j < 4; ++j) hi = hi * 16 + static_cast<char32_t>(value(digits[j]));
  for (std::size_t j = 4; j < 8; ++j) lo = lo * 16 + static_cast<char32_t>(value(digits[j]));
  if (hi < 0xD800 || hi > 0xDBFF || lo < 0xDC00 || lo > 0xDFFF) return false;
  cp = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
  return true;
}

// A character reference at the start of text: "&#x" (also "&#X" when upperX), up to nine hex
// digits and ";", naming a character a reference may stand for; length receives its octets.
inline bool hexReferenceAt(std::string_view text, bool upperX, std::size_t& length, char32_t& cp) {
  if (text.size() < 5 || text[0] != '&' || text[1] != '#' || (text[2] != 'x' && !(upperX && text[2] == 'X')))
    return false;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  std::size_t k = 0;
  while (3 + k < text.size() && k < 9 && hex(text[3 + k])) ++k;
  if (3 + k >= text.size() || text[3 + k] != ';') return false;
  if (!hexReferenceCodePoint(text.substr(3, k), cp) || !referencedCharacter(cp)) return false;
  length = 3 + k + 1;
  return true;
}

// Whether a nonfiling table of any format names the tag (utf8_marc_record_nonfiling.cpp); a tag
// that is not three digits may be named.
bool mayHaveNonfilingCount(std::string_view tag);

// Decimal value of the leading digits of a directory number field, blanks ignored; 0 when
// there is none (the load's reading).
inline std::size_t numberField(std::string_view s) {
  std::size_t n = 0;
  std::size_t i = 0;
  // The leading digits (a directory's numbers are all digits), then the rest with its blanks.
  for (; i < s.size() && static_cast<unsigned char>(s[i] - '0') < 10; ++i) n = n * 10 + static_cast<std::size_t>(s[i] - '0');
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

// Length (octets 3-6) and start (7-11) of a directory entry of twelve octets whose numbers are
// all digits, as numberField reads them; false for any other entry.
inline bool digitEntryNumbers(std::string_view entry, std::size_t& length, std::size_t& start) {
  if (entry.size() != 12) return false;
  std::size_t n[2] = {0, 0};
  for (std::size_t i = 3; i < 12; ++i) {
    const unsigned d = static_cast<unsigned char>(entry[i]) - unsigned{'0'};
    if (d > 9) return false;
    std::size_t& v = n[i < 7 ? 0 : 1];
    v = v * 10 + d;
  }
  length = n[0];
  start = n[1];
  return true;
}

// Length and start of a directory entry as the load reads them.
inline void directoryEntryNumbers(std::string_view entry, std::size_t& length, std::size_t& start) {
  if (digitEntryNumbers(entry, length, start)) return;
  length = entry.size() > 3 ? numberField(entry.substr(3, 4)) : 0;
  start = entry.size() > 7 ? numberField(entry.substr(7, 5)) : 0;
}

// Val of the octets as a whole number (0 outside 32 bits), a run of up to nine digits read
// directly.
inline std::int32_t valOfOctets(std::string_view octets) {
  if (octets.size() > 9) return platform::ValInt32(octets);
  std::int32_t value = 0;
  for (char c : octets) {
    if (c < '0' || c > '9') return platform::ValInt32(octets);
    value = value * 10 + (c - '0');
  }
  return value;
}

// ---- Octet runs looked at eight at a time ----
// Whether all eight octets of a word lie in [0x1D, 0x7E] (plain ASCII of a MARC-8 text, the
// delimiter included), and whether all are below 0x80.
inline bool wordPlainAscii(std::uint64_t x) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low = x & 0x7F7F7F7F7F7F7F7Full;
  return (x & kHigh) == 0 && ((low + 0x6363636363636363ull) & kHigh) == kHigh &&
         ((low + 0x0101010101010101ull) & kHigh) == 0;
}
inline bool wordAscii(std::uint64_t x) { return (x & 0x8080808080808080ull) == 0; }
inline std::uint64_t loadWord(const char* at) {
  std::uint64_t x = 0;
  std::memcpy(&x, at, sizeof x);
  return x;
}
// Position of the first octet of text at or after from outside [0x1D, 0x7E] (text.size(): none).
inline std::size_t skipPlainAscii(std::string_view text, std::size_t from) {
  while (from + 8 <= text.size() && wordPlainAscii(loadWord(text.data() + from))) from += 8;
  while (from < text.size() && static_cast<unsigned char>(text[from]) >= 0x1D &&
         static_cast<unsigned char>(text[from]) <= 0x7E)
    ++from;
  return from;
}
// Position of the first octet of text at or after from that is 0x80 or above (text.size(): none).
inline std::size_t skipAscii(std::string_view text, std::size_t from) {
  while (from + 8 <= text.size() && wordAscii(loadWord(text.data() + from))) from += 8;
  while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) ++from;
  return from;
}
// Start of the run of octets in [0x1D, 0x7E] that ends at end, going back no further than floor.
inline std::size_t plainAsciiRunStart(std::string_view text, std::size_t end, std::size_t floor) {
  while (end >= floor + 8 && wordPlainAscii(loadWord(text.data() + end - 8))) end -= 8;
  while (end > floor && static_cast<unsigned char>(text[end - 1]) >= 0x1D &&
         static_cast<unsigned char>(text[end - 1]) <= 0x7E)
    --end;
  return end;
}

}  // namespace marc_record_internal
