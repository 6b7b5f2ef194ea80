// Utf8CharClass: comparison form of the current character and decimal digit values.

#include <array>

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"

namespace {

// Packed value of a code point of the BMP (its UTF-8 octets as one big-endian number).
constexpr std::int64_t P(char32_t cp) {
  // Only code points below 0x10000 give a correct value. Example: P(0x2113) is 0xE28493, since
  // E0|0x2 = E2, 0x80|0x04 = 84, and 0x80|0x13 = 93. Being constexpr, it can be used in case
  // labels.
  if (cp < 0x80) return cp;
  if (cp < 0x800) return ((0xC0 | (cp >> 6)) << 8) | (0x80 | (cp & 0x3F));
  return ((0xE0 | (cp >> 12)) << 16) | ((0x80 | ((cp >> 6) & 0x3F)) << 8) | (0x80 | (cp & 0x3F));
}

// Compares a two-character category code with the first two characters of two.
constexpr bool is(std::string_view code, const char* two) { return code == std::string_view(two, 2); }

// The Po rule: " " turns the mark into a separator, an empty text drops it, and self keeps it
// unchanged.
std::string punctuationForm(std::int64_t v, const std::string& self) {
  switch (v) {
    case '!': case '"': case '%': case '*': case ',': case '.': case '/': case ':': case ';':
    case '?': case '@': case '\\': case P(0x00A1): case P(0x00BF):
      return " ";
    case '\'': case P(0x00B7):
      return {};
    default:
      return self;  // "#", "&" and every other "Po" character stay as they are
  }
}

// The double quotation marks and the guillemets, which key as the ASCII quotation mark does.
constexpr bool isQuotationMark(std::int64_t v) {
  // Checked before any category rule, so these marks key as a space even in the Pi and Pf
  // categories, which otherwise keep the character.
  return v == P(0x00AB) || v == P(0x00BB) || (v >= P(0x201C) && v <= P(0x201F)) || v == P(0x2039) ||
         v == P(0x203A);
}

// Superscript and subscript digits and signs become their ASCII key. In each digit range only the
// last octet varies, so the difference of packed values is the digit offset: P(0x2076) - P(0x2074)
// = 2 gives '6'. Anything unlisted gives an empty text.
std::string compatibilityForm(std::int64_t v) {
  if (v == P(0x2070)) return "0";
  if (v == P(0x00B9)) return "1";
  if (v == P(0x00B2)) return "2";
  if (v == P(0x00B3)) return "3";
  if (v >= P(0x2074) && v <= P(0x2079)) return std::string(1, static_cast<char>('4' + (v - P(0x2074))));
  if (v >= P(0x2080) && v <= P(0x2089)) return std::string(1, static_cast<char>('0' + (v - P(0x2080))));
  switch (v) {
    case P(0x207A): case P(0x207B): case P(0x207D): case P(0x207E):
    case P(0x208A): case P(0x208B): case P(0x208D): case P(0x208E):
      return " ";
    case P(0x2113):
      return "L";
    default:
      return {};
  }
}

// A block of decimal digits as packed values. base is the packed value of the digit zero, so v -
// base is the digit. For 0x1369..0x1371, base is 0x1368, so U+1369 gives 1.
struct DigitBlock {
  std::int64_t first;
  std::int64_t last;
  std::int64_t base;
};

// Blocks of decimal digits in the order they are tested; within each only the last octet varies.
constexpr std::array<DigitBlock, 19> kDigitBlocks = {{
    {P(0x0030), P(0x0039), P(0x0030)}, {P(0x0660), P(0x0669), P(0x0660)},
    {P(0x06F0), P(0x06F9), P(0x06F0)}, {P(0x0966), P(0x096F), P(0x0966)},
    {P(0x09E6), P(0x09EF), P(0x09E6)}, {P(0x0A66), P(0x0A6F), P(0x0A66)},
    {P(0x0AE6), P(0x0AEF), P(0x0AE6)}, {P(0x0B66), P(0x0B6F), P(0x0B66)},
    {P(0x0BE6), P(0x0BEF), P(0x0BE6)}, {P(0x0C66), P(0x0C6F), P(0x0C66)},
    {P(0x0CE6), P(0x0CEF), P(0x0CE6)}, {P(0x0D66), P(0x0D6F), P(0x0D66)},
    {P(0x0E50), P(0x0E59), P(0x0E50)}, {P(0x0ED0), P(0x0ED9), P(0x0ED0)},
    {P(0x0F20), P(0x0F29), P(0x0F20)}, {P(0x1040), P(0x1049), P(0x1040)},
    {P(0x1369), P(0x1371), P(0x1368)}, {P(0x17E0), P(0x17E9), P(0x17E0)},
    {P(0x1810), P(0x1819), P(0x1810)},
}};

}  // namespace

// Maps the current character to its comparison key using the cached category. An empty result
// means the character is dropped, " " means it separates, and anything else is the key. A category
// code that is not two characters long gives an empty result.
std::string Utf8CharClass::Utf8CharNorm() const {
  const std::string code = Utf8CharCategory();
  const std::int64_t v = utf8CharAsc_;
  if (code.size() != 2) return {};
  switch (code[0]) {
    case 'C':
      // A control character is kept only for 0x1F under normalization scheme "P"; every other one
      // is dropped.
      if (is(code, "Cc")) return (normalizationScheme_ == "P" && v == 0x1F) ? utf8Char_ : std::string();
      return {};  // Cf, Co, Cs
    case 'L':
      if (is(code, "Ll")) {
        // A lower-case letter without a small-letter form is dropped. An unmapped upper-case
        // letter below keeps itself.
        const char* form = unicode_tables::findMapping(unicode_tables::smallLetterFormTable(), v);
        return form ? std::string(form) : std::string();
      }
      if (is(code, "Lu")) {
        const char* form = unicode_tables::findMapping(unicode_tables::capitalLetterFormTable(), v);
        return form ? std::string(form) : utf8Char_;
      }
      if (is(code, "Lm")) return {};
      return utf8Char_;  // Lo, Lt
    case 'M':
      if (is(code, "Mn")) return {};
      return utf8Char_;  // Mc, Me
    case 'N':
      return utf8Char_;  // Nd, Nl, No
    case 'P':
      // The quotation marks are tested before the punctuation subcategories, so they become " "
      // whatever their category.
      if (isQuotationMark(v)) return " ";
      if (is(code, "Pc")) return v == '_' ? " " : utf8Char_;
      if (is(code, "Pd")) return v == '-' ? " " : utf8Char_;
      if (is(code, "Ps")) {
        if (v == '(' || v == '{' || v == P(0x3008)) return " ";
        // '(' '{' and U+3008 become a separator, while '[' is dropped. The closing forms below
        // mirror this.
        return v == '[' ? std::string() : utf8Char_;
      }
      if (is(code, "Pe")) {
        if (v == ')' || v == '}' || v == P(0x3009)) return " ";
        return v == ']' ? std::string() : utf8Char_;
      }
      if (is(code, "Po")) return punctuationForm(v, utf8Char_);
      if (is(code, "Pf") || is(code, "Pi")) return utf8Char_;
      return {};
    case 'S':
      if (is(code, "Sc")) return " ";
      if (is(code, "Sk")) {
        if (v == '^' || v == '`') return " ";
        if (v == P(0x02B9) || v == P(0x02BA)) return {};
        return utf8Char_;
      }
      if (is(code, "Sm")) {
        // '+' keys as itself; '|' and U+2228 are dropped; U+266F keeps itself. Every other math
        // symbol becomes a separator.
        if (v == '+') return "+";
        if (v == '|' || v == P(0x2228)) return {};
        if (v == P(0x266F)) return utf8Char_;
        return " ";
      }
      if (is(code, "So")) {
        if (v == P(0x00A9) || v == P(0x00AE) || v == P(0x2117)) return " ";
        // The degree sign keys as the digit "0".
        if (v == P(0x00B0)) return "0";
        return utf8Char_;
      }
      return {};
    case 'Z':
      if (is(code, "Zs")) return " ";
      if (is(code, "Zl") || is(code, "Zp")) return utf8Char_;
      // "ZZ" is resolved through compatibilityForm; any other Z code gives an empty text.
      if (is(code, "ZZ")) return compatibilityForm(v);
      return {};
    default:
      return {};
  }
}

std::int16_t Utf8CharClass::Utf8CharVal(const std::string& s) {
  // Replaces the current character when s differs, which also changes the cached category.
  // Example: U+0665 packs to 0xD9A5 and its block base 0x0660 packs to 0xD9A0, so the method
  // returns 5.
  if (s != utf8Char_) setUtf8Char(s);
  if (Utf8CharCategory() != "Nd") return 0;
  const std::int64_t v = utf8CharAsc_;
  // The blocks do not overlap, so the first match is the only one. An Nd digit outside every block
  // returns 0, the same value as the digit zero.
  for (const DigitBlock& block : kDigitBlocks) {
    if (v >= block.first && v <= block.last) return static_cast<std::int16_t>(v - block.base);
  }
  return 0;
}
