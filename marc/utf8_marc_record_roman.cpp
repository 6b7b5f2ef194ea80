// Roman numerals (subtractive and additive spellings) and the first year in a text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/error.h"

using namespace marc_record_internal;

namespace {

// Only upper-case letters count. Lower case, blanks and every other character map to 0, which
// romanWalk and IsThisARomanNumeral read as not Roman.
std::int32_t romanLetterValue(char c) {
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

// The value of the walk from the last character to the first; false for a non-Roman character.
bool romanWalk(std::string_view text, std::int64_t& sum) {
  sum = 0;
  std::int64_t largest = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    // Blanks are skipped, so "X V" walks like "XV".
    if (text[i] == ' ') continue;
    const std::int64_t w = romanLetterValue(text[i]);
    if (w == 0) return false;
    if (w < largest) {
      sum -= w;
    } else {
      largest = w;
      sum += w;
    }
  }
  return true;
}

// The first n letters of pattern (n may be 0).
std::string firstLetters(std::string_view pattern, std::int32_t n) {
  // A count beyond the pattern's length yields the whole pattern, because substr clamps it.
  return std::string(pattern.substr(0, static_cast<std::size_t>(n)));
}

// Subtractive digit: nine, five to eight, four, zero to three.
std::string subtractive(std::int32_t digit, std::string_view nine, std::string_view fives, std::string_view four,
                        std::string_view ones) {
  // For a digit of 5 to 8 the pattern holds the spelling of 8, and digit-4 letters of it are kept:
  // 6 takes "VI" from "VIII" and 5 takes just "V". A digit of 0 gives the empty string.
  if (digit == 9) return std::string(nine);
  if (digit >= 5) return firstLetters(fives, digit - 4);
  if (digit == 4) return std::string(four);
  return firstLetters(ones, digit);
}

std::string additive(std::int32_t digit, std::string_view fives, std::string_view ones) {
  // There is no subtractive pair: 9 takes all five letters of "VIIII" and 4 takes all of "IIII".
  return digit >= 5 ? firstLetters(fives, digit - 4) : firstLetters(ones, digit);
}

}  // namespace

std::string Utf8MarcRecordClass::RomanThousands(std::int32_t v) {
  // Each full thousand of a non-negative v is one M, with no cap: 3999 gives MMM and 12000 gives
  // twelve Ms.
  return std::string(static_cast<std::size_t>(v / 1000), 'M');
}
std::string Utf8MarcRecordClass::RomanHundreds(std::int32_t v) {
  // Only the hundreds digit of v is spelled, so 1994 gives digit 9 and thus CM.
  return subtractive((v % 1000) / 100, "CM", "DCCC", "CD", "CCC");
}
std::string Utf8MarcRecordClass::RomanHundredsAdditive(std::int32_t v) {
  return additive((v % 1000) / 100, "DCCCC", "CCCC");
}
std::string Utf8MarcRecordClass::RomanTens(std::int32_t v) { return subtractive((v % 100) / 10, "XC", "LXXX", "XL", "XXX"); }
std::string Utf8MarcRecordClass::RomanTensAdditive(std::int32_t v) { return additive((v % 100) / 10, "LXXXX", "XXXX"); }
std::string Utf8MarcRecordClass::RomanUnits(std::int32_t v) { return subtractive(v % 10, "IX", "VIII", "IV", "III"); }
std::string Utf8MarcRecordClass::RomanUnitsAdditive(std::int32_t v) { return additive(v % 10, "VIIII", "IIII"); }

std::int32_t Utf8MarcRecordClass::RomanNumberValue(const std::string& sNormalizedPutativeRomanNumeral) const {
  std::int64_t sum = 0;
  // A text holding any non-Roman character, including lower case, gives 0, and so does an empty
  // text. A walk outside the 32-bit range raises the platform overflow error instead of wrapping.
  if (!romanWalk(sNormalizedPutativeRomanNumeral, sum)) return 0;
  if (sum > INT32_MAX || sum < INT32_MIN) platform::raiseOverflow(kSource);
  return static_cast<std::int32_t>(sum);
}

bool Utf8MarcRecordClass::IsThisARomanNumeral(const std::string& sPotentialRomanNumeral) const {
  const std::string& text = sPotentialRomanNumeral;
  // Only a text of Roman letters can equal a built form, and such a text is its own
  // normalized form; a negative or oversized value has no form and is refused.
  std::int64_t sum = 0;
  for (char c : text)
    if (romanLetterValue(c) == 0) return false;
  romanWalk(text, sum);
  // The walk's value decides which canonical spellings are built. The thousands test refuses any
  // value that would need more Ms than the text has characters, which also keeps the built string
  // short.
  if (sum < 0 || sum > INT32_MAX || static_cast<std::uint64_t>(sum / 1000) > text.size()) return false;
  const auto v = static_cast<std::int32_t>(sum);
  const std::string thousands = RomanThousands(v);
  const std::array<std::string, 2> hundreds = {RomanHundreds(v), RomanHundredsAdditive(v)};
  const std::array<std::string, 2> tens = {RomanTens(v), RomanTensAdditive(v)};
  const std::array<std::string, 2> units = {RomanUnits(v), RomanUnitsAdditive(v)};
  // Each of the eight mixes of subtractive and additive hundreds, tens and units is tried. MCMXCIV
  // (walk 1994: M, CM, XC, IV) passes, and so does IIII (walk 4, additive units). IIX (walk 8,
  // whose only form is VIII) fails.
  for (const std::string& h : hundreds)
    for (const std::string& t : tens)
      for (const std::string& u : units)
        if (text == thousands + h + t + u) return true;
  return false;
}

std::string Utf8MarcRecordClass::FindDateInString(const std::string& sText) const {
  const std::size_t n = sText.size();
  // Texts of three characters or fewer come back unchanged.
  if (n <= 3) return sText;
  std::size_t remembered = std::string::npos;
  // Only starts with three characters after them are tried, so a digit in the last three places is
  // never taken. The first non-zero digit followed by three digits wins, and the text from it on
  // is returned: "c. 1887." gives "1887.". Failing that, the text from the first non-zero digit is
  // returned, or else the whole text.
  for (std::size_t i = 0; i + 3 < n; ++i) {
    if (sText[i] < '1' || sText[i] > '9') continue;
    if (remembered == std::string::npos) remembered = i;
    if (isDigit(sText[i + 1]) && isDigit(sText[i + 2]) && isDigit(sText[i + 3])) return sText.substr(i);
  }
  return remembered == std::string::npos ? sText : sText.substr(remembered);
}
