#pragma once
// Small text helpers of the correction library, over plain byte strings.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Utf8MarcRecordClass;

namespace CorrectionText {

inline constexpr char kDelimiter = '\x1f';

// A delimiter and its subfield code.
inline std::string sub(char code) { return {kDelimiter, code}; }
// The record object's normalized form of a text (NormString, trimming). In a UTF-8 record the
// text is first taken in its full canonical decomposition, so a heading compares the same in
// composed and decomposed form.
std::string normForm(Utf8MarcRecordClass& record, const std::string& text);
// The comparison form of a text: normForm of the library's record object, trimmed.
std::string comparisonForm(const std::string& text);

// Characters from the 0-based offset on; "" past the end.
inline std::string from(std::string_view s, std::size_t offset) {
  return offset < s.size() ? std::string(s.substr(offset)) : std::string();
}
// Up to count characters from the 0-based offset; "" past the end.
inline std::string mid(std::string_view s, std::size_t offset, std::size_t count) {
  return offset < s.size() ? std::string(s.substr(offset, count)) : std::string();
}
// Positions 2-3 of a tag.
inline std::string tagTail(std::string_view tag) { return mid(tag, 1, 2); }
// The character at the 0-based offset as a string ("" past the end).
inline std::string at(std::string_view s, std::size_t offset) { return mid(s, offset, 1); }
// Sets the character at the 0-based offset, padding with blanks when the text is shorter.
inline void setAt(std::string& s, std::size_t offset, char c) {
  if (s.size() <= offset) s.resize(offset + 1, ' ');
  s[offset] = c;
}
inline bool holds(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
inline bool startsWith(std::string_view s, std::string_view part) { return s.substr(0, part.size()) == part; }
inline bool isAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One subfield of a field text: its code and its text up to the next delimiter.
struct Subfield {
  char Code;
  std::string Text;
};
// The subfields of a field text, from its first delimiter on (a final delimiter gives code " ").
std::vector<Subfield> subfieldsOf(std::string_view text);
// Delimiter, code and text of each subfield, in order.
std::string joined(const std::vector<Subfield>& subfields);

// A heading put after an initial article: its first letter in the case that `written` (the
// text after the same article where the record has it) gives it, when both are that letter.
inline std::string withCaseOf(std::string heading, std::string_view written) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!heading.empty() && !written.empty() && letter(heading[0]) && letter(written[0]) &&
      lower(heading[0]) == lower(written[0]))
    heading[0] = written[0];
  return heading;
}

// Why a request's text of subfields cannot go into a record read in the request's character
// set (utf8: "U"): "" when it can. A field or record terminator, a delimiter without a subfield
// code after it (at the end, before another delimiter, a blank or a control character), another
// control character (C0; the escape only in the 8-bit sets, whose MARC-8 texts need it; in UTF-8
// also C1, U+0080 to U+009F, except the nonsort markers U+0098 and U+009C), the octet FF in the
// 8-bit sets (which use none), and in UTF-8 octets that are not well-formed UTF-8 break or
// falsify the record it is written into.
std::string subfieldTextFault(std::string_view text, bool utf8);
// Whether a text reads the same in every set: blanks, ASCII graphic characters, DEL and
// delimiters only (no escape, no octet above 7F).
bool readsTheSameInEverySet(std::string_view text);
// The text given under the set `from` taken into the set `to` ("M", "V", "O", "U") through the
// record object's conversions of a field's text (8-bit sets into UTF-8 and back; from one 8-bit
// set into another by way of UTF-8; DEL stays DEL): false, and the text as it was, when a
// character of it has no form in `to` (or none in UTF-8), or an escape designates no set. An
// empty `from` or one equal to `to` changes nothing. Counts the translations it makes
// (CorrectionRequestState::TextTranslations).
bool translatedText(std::string& text, const std::string& from, const std::string& to);
// Why a request's indicators cannot go into a record: "" when they can. Two characters, each a
// blank, a digit or a lower-case letter, or "X", which keeps the field's own indicator; or none.
std::string indicatorsFault(std::string_view indicators);
// A value as an error text quotes it: "$" for the delimiter, "<1E>" for another control character
// and for an octet that begins no well-formed UTF-8 character.
std::string shownValue(std::string_view value);

}  // namespace CorrectionText
