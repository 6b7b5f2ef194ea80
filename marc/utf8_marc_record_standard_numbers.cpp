// Standard numbers (search keys, check digits, ISBN-13 to ISBN-10) and the test whether a
// holdings location field carries a real call number.
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Key characters for 010 and 020; the 022 set also keeps the hyphen, which the next step turns
// into a blank, so "1234-5679" becomes "1234 5679".
constexpr std::string_view kLettersDigitsBlank = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
constexpr std::string_view kLettersDigitsHyphenBlank = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- ";
// Matched as substrings of the normalized $h.
constexpr std::string_view kCallNumberStopWords[] = {"ON ORDER", "IN PROCESS", "APPRO", "YANK"};

// Non-digits count as zero in the weighted sums.
int digitValue(char c) { return isDigit(c) ? c - '0' : 0; }

std::string withoutHyphens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '-') out += c;
  return out;
}

// The first occurrence of the subfield, trimmed.
std::string subfieldTrimmed(const std::string& field, char code, bool& found) {
  return platform::Trim(subfieldValue(field, code, found));
}

}  // namespace

std::string Utf8MarcRecordClass::NormalizeStandardNumber(const std::string& sStandardNumberTag,
                                                        const std::string& sStandardNumberText) {
  const std::string& tag = sStandardNumberTag;
  if (tag != "010" && tag != "020" && tag != "022" && tag != "035") return platform::Trim(sStandardNumberText);
  std::string key = platform::Trim(SafeUCase(sStandardNumberText));
  if (tag == "035") {
    const std::size_t close = key.find(')');
    // A leading parenthesized prefix is dropped, so "(ABC)12345" gives "12345"; otherwise the 035
    // text is only trimmed and upper-cased.
    if (!key.empty() && key[0] == '(' && close != std::string::npos) key = platform::Trim(key.substr(close + 1));
    return key;
  }
  KeepOnlyCharactersInSet(key, std::string(tag == "022" ? kLettersDigitsHyphenBlank : kLettersDigitsBlank));
  for (char& c : key)
    if (c == '-') c = ' ';
  // Runs of blanks, including those left by hyphens, collapse to one.
  return platform::Trim(RemoveRepeatedCharacters(key, " "));
}

bool Utf8MarcRecordClass::CheckISXN(const std::string& sIsbnOrIssn) const {
  const std::string s = withoutHyphens(platform::asciiUpper(sIsbnOrIssn));
  const std::size_t n = s.size();
  // Eight characters means an ISSN, ten an ISBN or M-form number, thirteen an ISBN-13.
  if (n != 8 && n != 10 && n != 13) return false;
  if (s[0] == 'M') {
    // The letter M counts 3, with weight 3; then weights 1, 3, 1, ... over positions 2 to 10.
    int sum = 9;
    for (std::size_t i = 1; i < 10; ++i) sum += (i < n ? digitValue(s[i]) : 0) * (i % 2 == 1 ? 1 : 3);
    return sum % 10 == 0;
  }
  const char last = s[n - 1];
  if (last != 'X' && !isDigit(last)) return false;
  if (n == 13) {
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) sum += digitValue(s[i]) * (i % 2 == 0 ? 1 : 3);
    // A last character X never equals a computed digit, so it fails here.
    return last == static_cast<char>('0' + (10 - sum % 10) % 10);
  }
  // Modulus 11 with weights n down to 2 and weight 1 on the check character, X counting 10:
  // 0317-8471 sums 0*8+3*7+1*6+7*5+8*4+4*3+7*2+1 = 121 = 11*11.
  int sum = last == 'X' ? 10 : last - '0';
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!isDigit(s[i])) return false;
    sum += (s[i] - '0') * static_cast<int>(n - i);
  }
  return sum % 11 == 0;
}

std::string Utf8MarcRecordClass::ConvertISBN13To10(const std::string& s13CharacterISBN) const {
  std::string s = withoutHyphens(s13CharacterISBN);
  s = s.substr(0, s.find_first_not_of("0123456789X-"));
  // Anything shorter than thirteen or not starting with 978 is returned as given, hyphens
  // included.
  if (s.size() < 13 || !startsWith(s, "978")) return s13CharacterISBN;
  const std::string nine = s.substr(3, 9);
  int sum = 0;
  for (std::size_t i = 0; i < nine.size(); ++i) sum += digitValue(nine[i]) * static_cast<int>(10 - i);
  // 9780306406157 gives 030640615 with sum 130, 130 % 11 = 9, check 2, so "0306406152"; a
  // remainder of 1 gives X and 0 gives "0".
  const int check = 11 - sum % 11;
  return nine + (check == 10 ? "X" : check == 11 ? "0" : std::string(1, static_cast<char>('0' + check)));
}

bool Utf8MarcRecordClass::TestForCallNumber(const std::string& sIndicators, const std::string& sField,
                                            const std::string& sTnp) {
  bool found = false;
  // A nonempty $i alone makes it a call number; found is then overwritten by the $h lookup.
  if (!NormString(subfieldTrimmed(sField, 'i', found), true).empty()) return true;
  const std::string h = subfieldTrimmed(sField, 'h', found);
  if (!found) return false;
  const std::string normalizedH = platform::Trim(NormString(h, true));
  if (normalizedH.empty()) return false;
  // A first indicator other than 8 or blank makes it a call number; empty indicators skip this
  // test.
  if (!sIndicators.empty() && sIndicators[0] != '8' && sIndicators[0] != ' ') return true;
  if (NormString(sTnp, true) != "TAVRO") return true;
  for (std::string_view word : kCallNumberStopWords)
    if (normalizedH.find(word) != std::string::npos) return false;
  // Only a $b of "tovex" with the hyphen third is tested further: two digits, hyphen and a digit,
  // as in "12-3", mean no call number.
  if (subfieldTrimmed(sField, 'b', found) != "tovex" || h.find('-') != 2) return true;
  std::int16_t unused = -99;
  const bool digits = CharIsNumeric(h.substr(0, 1), unused) && CharIsNumeric(h.substr(1, 1), unused) &&
                      h.size() > 3 && CharIsNumeric(h.substr(3, 1), unused);
  return !digits;
}
