/*
 * Text helpers for the validation tests: reading numbers in text, cutting text at a UTF-8
 * boundary, replacing precomposed characters that lack a comparison form, taking an ISBN's digits,
 * and turning blank pairs into commas. The helpers share no state, and each works only on its own
 * arguments. Only decomposeFormlessCharacters uses the Unicode tables and Utf8CharClass.
 */
#include "validate/validation/validation_helpers.h"

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"

namespace validation {

// For example, " -12.5 " reads as a number. "." has no digit, "1.2.3" stops at the second point
// with octets left over, and "" reads as nothing.
bool readsAsNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  while (i < n && text[i] == ' ') ++i;
  return digits && i == n;
}

std::int32_t leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap applies after each digit, so "99999" gives 32767 and "-99999" gives -32767. "12ab"
    // gives 12.
    if (value > 32767) value = 32767;
  }
  return negative ? -value : value;
}

std::string excerpt(const std::string& text, std::size_t n, bool utf8) {
  if (text.size() <= n) return text;
  std::size_t cut = n;
  if (utf8)
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string decomposeFormlessCharacters(const std::string& text, bool& changed) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  Utf8CharClass character;
  std::string decomposed;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead octets below 0xC2 or from 0xF5 up, and sequences broken by a missing continuation
    // octet, count as one octet. Such octets are copied unchanged.
    std::size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    for (std::size_t k = 1; k < n; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
    const std::string_view one(text.data() + i, n);
    i += n;
    if (n > 1) {
      decomposed.clear();
      unicode_tables::appendCanonicalDecomposition(one, decomposed);
      if (decomposed != one) {
        character.setUtf8Char(one);
        // A character is replaced only when its decomposition differs from it and it has no
        // comparison form.
        if (character.Utf8CharNorm().empty()) {
          out += decomposed;
          changed = true;
          continue;
        }
      }
    }
    out.append(one);
  }
  return out;
}

std::string isbnDigits(const std::string& number) {
  const std::size_t end = number.find_first_not_of("0123456789Xx- ");
  std::string digits;
  for (char c : number.substr(0, end))
    if (c != '-' && c != ' ') digits += c;
  // For example, "0-19-852663-6 (pbk.)" gives "0198526636", while "(pbk.)" is returned unchanged.
  return digits.empty() ? number : digits;
}

bool commasForBlankPairs(std::string& text) {
  if (text.find("   ") != std::string::npos) return false;
  // Only the first blank of each pair becomes a comma, and the search resumes past the pair. For
  // example, "a  b" becomes "a, b".
  for (std::size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at + 2)) text[at] = ',';
  return true;
}

}  // namespace validation
