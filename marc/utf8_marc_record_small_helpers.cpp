// $6 linkage pieces, truth words, the final full stop of a heading, ISBN-10 to ISBN-13.
#include <array>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using marc_record_internal::isDigit;

namespace {

bool oneOf(std::string_view value, std::initializer_list<std::string_view> list) {
  for (std::string_view item : list)
    if (value == item) return true;
  return false;
}

}  // namespace

// Splits $6 text into tag, sequence and suffix: for "880-5/r" the tag is "880", the sequence "5"
// padded to "05" and the suffix "/r"; with no digits after the tag the sequence is "00".
void Utf8MarcRecordClass::IdentifySubfield6Pieces(const std::string& sIncomingSubfield6Text, std::string& sReturnTag,
                                                  std::string& sReturnSequence, std::string& sReturnSuffix) const {
  const std::string& s = sIncomingSubfield6Text;
  sReturnSequence.clear();
  sReturnTag = s.substr(0, 3);
  // Reading starts after the three-character tag, or at the end of a shorter text, and skips
  // non-digits such as the hyphen before the sequence digits.
  std::size_t i = std::min<std::size_t>(3, s.size());
  while (i < s.size() && !isDigit(s[i])) ++i;
  const std::size_t digits = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  sReturnSequence = s.substr(digits, i - digits);
  if (sReturnSequence.size() < 2) sReturnSequence.insert(0, 2 - sReturnSequence.size(), '0');
  sReturnSuffix = platform::Trim(i < s.size() ? std::string_view(s).substr(i) : std::string_view());
  // A suffix without a leading slash gets one, so "880-01 r" gives "/r".
  if (!sReturnSuffix.empty() && sReturnSuffix.front() != '/') sReturnSuffix.insert(0, 1, '/');
}

bool Utf8MarcRecordClass::IsTrue(const std::string& sInput) {
  const std::string v = NormString(sInput, true);
  // The normalized input must equal one of these words exactly; anything else, empty input
  // included, is false.
  return oneOf(v, {"TRUE", "YES", "Y", "T", "1"});
}

// Returns 1 when there is no final full stop (closing quotes are looked through) or it follows a
// lone capital initial or a listed abbreviation, 2 when it follows a digit or the last word
// appears elsewhere in the record followed by punctuation, and 3 otherwise.
std::int16_t Utf8MarcRecordClass::IsTheFullStopAtTheEndProbablyIntegral(const std::string& sHeadingOrWordToTest) {
  std::string text = sHeadingOrWordToTest;
  // Closing quotes are looked through; any other last character means no final full stop.
  while (text.empty() || text.back() != '.') {
    if (text.empty() || (text.back() != '"' && text.back() != '\'')) return 1;
    text.pop_back();
  }
  // With a subfield delimiter present, only what follows the last delimiter and its code character
  // is tested.
  if (const std::size_t d = text.rfind('\x1F'); d != std::string::npos)
    text = platform::Trim(d + 2 <= text.size() ? std::string_view(text).substr(d + 2) : std::string_view());
  // Three characters are needed because the byte branch reads two places before the full stop.
  if (text.size() < 3) return 3;

  const bool olderForm = IsCorrectionLibraryVariant();
  const auto n = static_cast<std::int32_t>(text.size());
  if (IsUtf8()) {
    // The character just before the final full stop.
    const std::int32_t lead = Utf8CharClass::Utf8CharFindFirstOctet(text, n - 1);
    Utf8CharClass& ch = CharObject();
    ch.setUtf8Char(std::string_view(text).substr(static_cast<std::size_t>(lead - 1),
                                                 static_cast<std::size_t>(n - lead)));
    const std::string category = ch.Utf8CharCategory();
    if (category == "Nd") return 2;
    // A capital at the start or after a blank or full stop, as in "Smith, J.", is taken as an
    // initial.
    if (category == "Lu" || category == "Lt") {
      if (lead == 1) return 1;
      const char before = text[static_cast<std::size_t>(lead - 2)];
      if (before == ' ' || before == '.') return 1;
    }
    std::string last5 = SafeUCase(SafeRight(text, 5));
    const std::int32_t characters = SafeLen(last5);
    // Left padding with blanks lets "Co." become "  CO." and match " CO.".
    if (characters < 5) last5.insert(0, static_cast<std::size_t>(5 - characters), ' ');
    const std::string last4 = SafeMid(last5, 2);
    if (oneOf(last5, {"CENT.", " A.D.", "DEPT.", " B.C.", " ESQ.", " ETC.", " REV.", " INC.", " LTD.", " ARR."}))
      return 1;
    if (oneOf(last4, {" DR.", " CO.", " JR."})) return 1;
  } else {
    const char before = text[text.size() - 2];
    if (isDigit(before)) return 2;
    if (before >= 'A' && before <= 'Z') {
      const char prior = text[text.size() - 3];
      if (prior == ' ' || prior == '.') return 1;
    }
    const std::string last5 = platform::asciiUpper(std::string_view(text).substr(text.size() - std::min<std::size_t>(5, text.size())));
    std::string last4 = platform::asciiUpper(std::string_view(text).substr(text.size() - std::min<std::size_t>(4, text.size())));
    if (last4.size() < 4) last4.insert(0, 4 - last4.size(), ' ');
    // Unlike the UTF-8 branch, the REV. forms and the unspaced "ESQ." count only when the
    // correction-library variant is off.
    if (oneOf(last5, {"CENT.", " A.D.", "DEPT.", " B.C.", " ESQ.", " ETC.", " INC.", " LTD.", " ARR."}) ||
        (!olderForm && last5 == " REV."))
      return 1;
    if (oneOf(last4, {" DR.", " CO.", " JR."}) || (!olderForm && oneOf(last4, {"REV.", "ESQ."}))) return 1;
  }
  if (olderForm) return 3;

  // The last word, looked for in the fields of the loaded record.
  const std::size_t blank = text.rfind(' ');
  // The last blank-separated word without its full stop; for "Boston, Mass." it is "Mass".
  std::string word = blank == std::string::npos ? text : text.substr(blank + 1);
  if (!word.empty() && word.back() == '.') word.pop_back();
  word = platform::Trim(word);
  static constexpr std::string_view kFollowers = "])/:;,- ";
  // Only the first occurrence of the word in each undeleted field is checked, and it may sit
  // inside a longer word; "Mass;" or "Mass)" there gives 2.
  for (std::int16_t i = fldFirst_; i >= 0 && i < FldCount();) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    i = f.NextFld;
    if (f.Deleted) continue;
    const std::string fieldTextNow = fieldText(f);
    const std::size_t q = fieldTextNow.find(word);
    if (q == std::string::npos) continue;
    if (fieldTextNow.size() > q + word.size() && kFollowers.find(fieldTextNow[q + word.size()]) != std::string_view::npos)
      return 2;
  }
  return 3;
}

std::string Utf8MarcRecordClass::ConvertISBN10To13(const std::string& s10CharacterISBN) const {
  std::string s;
  s.reserve(s10CharacterISBN.size());
  for (char c : s10CharacterISBN)
    if (c != '-') s += c;
  // A lower-case "x" is the same check character as "X".
  std::size_t end = 0;
  while (end < s.size() && (isDigit(s[end]) || s[end] == 'X' || s[end] == 'x')) ++end;
  // Hyphens are already gone; whatever follows the run of digits and X, such as " (pbk.)", is
  // appended unchanged.
  const std::string number = s.substr(0, end), qualifier = s.substr(end);

  std::string twelve;
  // Ten characters keep their first nine after "978"; a nine-character number gets "9780" plus its
  // first eight; other lengths come back unconverted.
  if (number.size() == 10)
    twelve = "978" + number.substr(0, 9);
  else if (number.size() == 9)
    twelve = "9780" + number.substr(0, 8);
  else
    return number + qualifier;

  // Weights 1, 3, 1, ...: 978030640615 sums to 93, so the check is (10 - 3) % 10 = 7, giving
  // 9780306406157.
  int sum = 0;
  for (std::size_t i = 0; i < twelve.size(); ++i) {
    const int digit = isDigit(twelve[i]) ? twelve[i] - '0' : 0;
    sum += digit * (i % 2 == 0 ? 1 : 3);
  }
  return twelve + static_cast<char>('0' + (10 - sum % 10) % 10) + qualifier;
}
