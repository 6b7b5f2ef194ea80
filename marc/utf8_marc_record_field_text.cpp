// Field-text helpers: blanks around delimiters, subfield extraction, padding and trimming of
// repeated strings. They work on octets and never touch the record's field list.
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

std::string trimmedCopy(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

// One pass with the result of the backward insertions: a blank before each delimiter that is
// not first and one after its code. A delimiter standing as the code of another delimiter gets
// its own blank in front, so the first one's "after the code" blank lands before it as well.
std::string Utf8MarcRecordClass::AddSpacesAroundDelimiters(const std::string& sInputMarcString) const {
  const std::string& s = sInputMarcString;
  const std::size_t n = s.size();
  std::string out;
  out.reserve(n + n / 4 + 2);
  std::size_t i = 0;
  while (i < n) {
    if (s[i] != kDelimiter || i + 1 == n) {
      out += s[i++];
      continue;
    }
    if (i > 0) out += ' ';
    out += kDelimiter;
    if (s[i + 1] == kDelimiter && i + 2 < n) {
      out += ' ';
      i += 1;
    } else {
      out += s[i + 1];
      out += ' ';
      i += 2;
    }
  }
  return out;
}

// Not called by the system; follows the scan from the end literally, trims included.
std::string Utf8MarcRecordClass::RemoveSpacesAroundDelimiters(const std::string& sText) const {
  std::string t = sText;
  // p is 1-based; after a change the scan goes on with p - 1 in the changed text.
  for (std::size_t p = t.size(); p >= 1; --p) {
    if (p > t.size() || t[p - 1] != kDelimiter) continue;
    if (p + 1 <= t.size()) t = t.substr(0, p + 1) + trimmedCopy(std::string_view(t).substr(p + 1));
    if (p > 1 && t[p - 2] == ' ') t = trimmedCopy(std::string_view(t).substr(0, p - 1)) + t.substr(p - 1);
  }
  return t;
}

std::string Utf8MarcRecordClass::RemoveSpaces(const std::string& sText) const {
  std::string out;
  out.reserve(sText.size());
  for (char c : sText)
    if (c != ' ') out += c;
  return out;
}

// A negative length gives ""; an empty padding string pads with blanks.
std::string Utf8MarcRecordClass::LeftPad(const std::string& sIn, std::int16_t iFinishedLengthInOctets,
                                         const std::string& sPaddingCharacter) const {
  if (iFinishedLengthInOctets <= 0) return {};
  const auto n = static_cast<std::size_t>(iFinishedLengthInOctets);
  const char pad = sPaddingCharacter.empty() ? ' ' : sPaddingCharacter[0];
  if (sIn.size() >= n) return sIn.substr(sIn.size() - n);
  return std::string(n - sIn.size(), pad) + sIn;
}

// A starting position below 1 searches from the start.
std::int32_t Utf8MarcRecordClass::ExtractSubfield(const std::string& sOriginalField,
                                                  const std::string& sSubfieldCodeWithoutDelimiter,
                                                  std::string& sReturnedSubfieldText,
                                                  std::int32_t lStartingPosition) const {
  sReturnedSubfieldText.clear();
  if (sSubfieldCodeWithoutDelimiter.empty()) return 0;
  const std::string find = sSubfieldCodeWithoutDelimiter.size() == 1
                               ? std::string(1, kDelimiter) + sSubfieldCodeWithoutDelimiter
                               : sSubfieldCodeWithoutDelimiter;
  const std::size_t from = lStartingPosition < 1 ? 0 : static_cast<std::size_t>(lStartingPosition - 1);
  if (from >= sOriginalField.size()) return 0;
  const std::size_t at = sOriginalField.find(find, from);
  if (at == std::string::npos) return 0;
  const std::string_view rest = std::string_view(sOriginalField).substr(std::min(at + 2, sOriginalField.size()));
  std::string text = trimmedCopy(rest);
  const std::size_t delimiter = text.find(kDelimiter);
  if (delimiter != std::string::npos) text = trimmedCopy(std::string_view(text).substr(0, delimiter));
  sReturnedSubfieldText = std::move(text);
  return static_cast<std::int32_t>(at + 1 + 2);
}

std::string Utf8MarcRecordClass::RemoveLeadingCharacter(const std::string& sOriginalString,
                                                        const std::string& sCharacterToRemove) const {
  const std::size_t k = sCharacterToRemove.size();
  if (k == 0) return sOriginalString;
  std::size_t p = 0;
  while (p + k <= sOriginalString.size() && sOriginalString.compare(p, k, sCharacterToRemove) == 0) p += k;
  return sOriginalString.substr(p);
}

std::string Utf8MarcRecordClass::RemoveTrailingCharacter(const std::string& sOriginalString,
                                                         const std::string& sCharacterToRemove) const {
  const std::size_t k = sCharacterToRemove.size();
  if (k == 0 || k > sOriginalString.size()) return sOriginalString;
  std::size_t end = sOriginalString.size();
  while (end >= k && sOriginalString.compare(end - k, k, sCharacterToRemove) == 0) end -= k;
  return sOriginalString.substr(0, end);
}

std::int32_t Utf8MarcRecordClass::RatExtended(const std::string& sSourceString, const std::string& sStringToFind,
                                              int ComparisonType) const {
  if (ComparisonType != 1) return Rat(sSourceString, sStringToFind);
  if (sSourceString.empty() || sStringToFind.empty() || sStringToFind.size() > sSourceString.size()) return 0;
  for (std::size_t p = sSourceString.size() - sStringToFind.size() + 1; p >= 1; --p)
    if (sSourceString.compare(p - 1, sStringToFind.size(), sStringToFind) == 0) return static_cast<std::int32_t>(p);
  return 0;
}
