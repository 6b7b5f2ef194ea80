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

// An ISBN without hyphens, blanks and qualifier: the leading run of digits, "X", hyphens and
// blanks with the hyphens and blanks taken out; the text unchanged when that leaves nothing.
std::string isbnDigits(const std::string& number);

// As text.find(c, from), through memchr.
inline std::size_t findOctet(const std::string& text, char c, std::size_t from) {
  if (from >= text.size()) return std::string::npos;
  const void* at = std::memchr(text.data() + from, c, text.size() - from);
  return at == nullptr ? std::string::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// ReplaceCharacters(text, "  ", ", ", false) in place where no three blanks stand together (the
// pairs are apart and a comma forms no new one); false, the text unchanged, where three do.
bool commasForBlankPairs(std::string& text);

}  // namespace validation
