#pragma once
// Small text helpers of the validation tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace validation {

// Digits with optional surrounding blanks, one optional sign and one optional decimal point;
// at least one digit. An all-blank text does not read as a number.
bool readsAsNumber(std::string_view text);

// The number at the start of a text: leading blanks skipped, an optional sign, then digits up
// to the first other character; 0 without digits. Kept within 16 bits.
std::int32_t leadingNumber(std::string_view text);

// At most n octets of the text; in UTF-8 the cut backs off to a character boundary.
std::string excerpt(const std::string& text, std::size_t n, bool utf8);

// UTF-8 text with each character that has a canonical decomposition but no comparison form of
// its own (a precomposed letter, whatever its code point) replaced by that decomposition, so its
// base letter counts as in the heading keys. changed tells whether any was replaced.
std::string decomposeFormlessCharacters(const std::string& text, bool& changed);

// An ISBN without hyphens, blanks and qualifier: the leading run of digits, "X", hyphens and
// blanks with the hyphens and blanks taken out; the text unchanged when that leaves nothing.
std::string isbnDigits(const std::string& number);

// As text.find(c, from), through memchr.
inline std::size_t findOctet(const std::string& text, char c, std::size_t from) {
  if (from >= text.size()) return std::string::npos;
  const void* at = std::memchr(text.data() + from, c, text.size() - from);
  return at == nullptr ? std::string::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// As text.find(what) != npos (rulex::contains), a one-octet `what` through memchr.
inline bool holdsText(std::string_view text, std::string_view what) {
  if (what.size() == 1) return !text.empty() && std::memchr(text.data(), what[0], text.size()) != nullptr;
  return text.find(what) != std::string_view::npos;
}

// As text.find(what), a one-octet `what` through memchr.
inline std::size_t findText(const std::string& text, std::string_view what) {
  if (what.size() == 1) return findOctet(text, what[0], 0);
  return text.find(what);
}

// ReplaceCharacters(text, "  ", ", ", false) in place where no three blanks stand together (the
// pairs are apart and a comma forms no new one); false, the text unchanged, where three do.
bool commasForBlankPairs(std::string& text);

}  // namespace validation
