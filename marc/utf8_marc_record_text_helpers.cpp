// Character-set-aware string helpers: lengths, cuts, splices, searches, case mapping and
// character tests. UTF-8 records work on whole characters through CharObject, 8-bit records on
// bytes with the constructor's tables.
#include <algorithm>
#include <stdexcept>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// Reads a char as its unsigned octet so that values 128-255 compare and index as 128-255, not as
// negatives.
inline unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }
// True for every octet that is not a continuation octet (10xxxxxx), so ASCII bytes and UTF-8 lead
// octets both count as the start of a character.
inline bool isLeadOctet(char c) { return (byteOf(c) & 0xC0) != 0x80; }
inline bool contains(const std::string& table, char c) { return table.find(c) != std::string::npos; }

// Exact string match against each listed code; an empty list gives false.
bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

// Category of an 8-bit byte; `voyagerIn` selects "Nd" for C0-C6.
const char* byteCategory(unsigned char b, bool voyagerIn) {
  // Single bytes are checked before the ranges below, so 45 is "Pd" and 60 is "Ps" whatever a
  // range says.
  switch (b) {
    case 27: case 29: case 30: case 31: return "Cc";
    case 32: return "Zs";
    case 34: case 39: return "Pi";
    case 40: case 60: case 91: case 123: return "Ps";
    case 41: case 62: case 93: case 125: return "Pe";
    case 45: return "Pd";
    default: break;
  }
  if ((b >= 48 && b <= 57) || (b >= 208 && b <= 223)) return "Nd";
  if ((b >= 65 && b <= 90) || (b >= 161 && b <= 166) || b == 172 || b == 173) return "Lu";
  if ((b >= 97 && b <= 122) || b == 145 || b == 160 || b == 175 || (b >= 177 && b <= 182) || b == 186 ||
      (b >= 188 && b <= 191))
    return "Ll";
  if (b >= 192 && b <= 198) return voyagerIn ? "Nd" : "Po";
  if (b >= 199 && b <= 201) return "Nd";
  // Every byte from 224 up is a nonspacing mark ("Mn").
  if (b >= 224) return "Mn";
  // Each byte matched nowhere above gives "Po", including control bytes below 32 other than 27 and
  // 29-31.
  return "Po";
}

}  // namespace

// ---- Lengths and cuts ----------------------------------------------------------------------------

std::int32_t Utf8MarcRecordClass::SafeLen(const std::string& sString) {
  // In an 8-bit record every octet is one character.
  if (!isUtf8_) return static_cast<std::int32_t>(sString.size());
  const std::string_view s(sString);
  std::int32_t count = 0;
  // Each step skips the octet count that CharObject reports for the lead octet, so the count is in
  // characters, not octets.
  for (std::size_t i = 0; i < s.size(); i += static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(i, 1))))
    ++count;
  return count;
}

std::string Utf8MarcRecordClass::SafeMid(const std::string& sSourceString, std::int32_t lStart,
                                         std::int32_t lLengthInCharacters,
                                         bool bStartIsGivenInUtf8CharactersNotOctets) {
  const std::string_view s(sSourceString);
  // -1 means "to the end"; the octet size is at least the character count, so it serves as a cap.
  std::int64_t length = lLengthInCharacters == -1 ? static_cast<std::int64_t>(s.size()) : lLengthInCharacters;
  if (length < 1) return {};
  // Positions are 1-based; a start below 1 is taken as the first position.
  if (lStart < 1) lStart = 1;
  if (!isUtf8_) {
    if (static_cast<std::size_t>(lStart) > s.size()) return {};
    // substr stops at the end, so a length running past it just takes the rest.
    return std::string(s.substr(static_cast<std::size_t>(lStart) - 1, static_cast<std::size_t>(length)));
  }
  auto step = [&](std::size_t at) { return static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(at, 1))); };
  // By default lStart is a 1-based octet position.
  std::size_t begin = static_cast<std::size_t>(lStart) - 1;
  // Counted in characters, the start is found by stepping over lStart-1 characters, e.g. lStart 3
  // skips two characters whatever their octet sizes.
  if (bStartIsGivenInUtf8CharactersNotOctets && lStart > 1) {
    begin = 0;
    for (std::int32_t k = 1; k < lStart && begin < s.size(); ++k) begin += step(begin);
  }
  if (begin >= s.size()) return {};
  std::size_t end = begin;
  // The last step may pass the end of a truncated character, which is why the end is capped on the
  // next line.
  for (std::int64_t k = 0; k < length && end < s.size(); ++k) end += step(end);
  return std::string(s.substr(begin, std::min(end, s.size()) - begin));
}

std::string Utf8MarcRecordClass::SafeRight(const std::string& sSourceString, std::int32_t lLengthInCharacters) {
  if (lLengthInCharacters < 1) return {};
  const std::size_t n = static_cast<std::size_t>(lLengthInCharacters);
  if (!isUtf8_) return sSourceString.size() <= n ? sSourceString : sSourceString.substr(sSourceString.size() - n);
  std::size_t leads = 0;
  // Scans backward counting lead octets; the n-th one from the end starts the result. For n=2 on
  // "abé" (é two octets), the continuation octet is skipped, é's lead counts 1 and "b" counts 2,
  // giving "bé".
  for (std::size_t i = sSourceString.size(); i-- > 0;)
    if (isLeadOctet(sSourceString[i]) && ++leads == n) return sSourceString.substr(i);
  // A text with fewer than n characters is returned whole.
  return sSourceString;
}

std::string Utf8MarcRecordClass::SafeStuff(const std::string& sOriginalText, std::int32_t lStartingPositionInOctets,
                                           std::int16_t iLengthToRemoveInOctets,
                                           const std::string& sReplacementText) const {
  const std::string& t = sOriginalText;
  const std::int64_t length = static_cast<std::int64_t>(t.size());
  const std::int64_t p = lStartingPositionInOctets;
  const std::int64_t r = iLengthToRemoveInOctets;
  try {
    std::string out;
    out.reserve(t.size() + sReplacementText.size());
    // A positive removal length replaces octets; zero or less inserts without removing.
    if (r > 0) {
      if (length < 1) return sReplacementText;
      // A position before the text prepends and removes nothing; a position past it (next line)
      // appends.
      if (p < 1) return out.append(sReplacementText).append(t);
      if (p > length) return out.append(t).append(sReplacementText);
      // Keeps the p-1 octets before the position, inserts, then skips r octets: "abcdef", p=3,
      // r=2, "X" gives "ab"+"X"+"ef" = "abXef".
      out.append(t, 0, static_cast<std::size_t>(p - 1)).append(sReplacementText);
      // A removal reaching the end keeps nothing after the replacement.
      if (p - 1 + r < length) out.append(t, static_cast<std::size_t>(p - 1 + r));
      return out;
    }
    if (p <= 1) return out.append(sReplacementText).append(t);
    if (p > length) return out.append(t).append(sReplacementText);
    // Pure insertion before position p: "abc", p=2, "X" gives "aXbc".
    return out.append(t, 0, static_cast<std::size_t>(p - 1))
        .append(sReplacementText)
        .append(t, static_cast<std::size_t>(p - 1));
  } catch (const std::exception&) {
    return {};  // any failure inside gives the empty text
  }
}

// Returns the 1-based octet position of the last occurrence, 0 when there is none: "abcab" with
// "ab" gives 4.
std::int32_t Utf8MarcRecordClass::Rat(const std::string& sSourceString, const std::string& sStringToFind) const {
  if (sSourceString.empty() || sStringToFind.empty() || sStringToFind.size() > sSourceString.size()) return 0;
  const std::size_t at = sSourceString.rfind(sStringToFind);
  return at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// Returns the 1-based octet position of the first difference within the shorter length, 0 when
// none is found, so "ab" against "abc" gives 0.
std::int32_t Utf8MarcRecordClass::CLCL(const std::string& sString1, const std::string& sString2) {
  const std::size_t m = std::min(sString1.size(), sString2.size());
  // With an empty text: 0 when the first is empty, else 1.
  if (m == 0) return sString1.empty() ? 0 : 1;
  if (!isUtf8_) {
    for (std::size_t i = 0; i < m; ++i)
      if (sString1[i] != sString2[i]) return static_cast<std::int32_t>(i + 1);
    return 0;
  }
  const std::string_view a(sString1);
  const std::string_view b(sString2);
  for (std::size_t i = 0; i < m;) {
    const auto na = static_cast<std::size_t>(charObject_.Utf8CharOctets(a.substr(i, 1)));
    const auto nb = static_cast<std::size_t>(charObject_.Utf8CharOctets(b.substr(i, 1)));
    // A character cut short by the end of its text differs from a whole one.
    if (na != nb || a.substr(i, na) != b.substr(i, nb)) return static_cast<std::int32_t>(i + 1);
    // Both texts advance by the same count because na equals nb here, so they stay aligned on
    // character starts.
    i += na;
  }
  return 0;
}

namespace {

// True where replacing every occurrence from the start gives what the scan from the end on the
// changed text gives: occurrences of the text removed cannot overlap (no proper prefix is also a
// suffix) and the replacement, not empty, holds none of its characters, so it forms no new one.
bool replacesInOnePass(const std::string& removed, const std::string& replacement) {
  // An empty replacement, or one sharing any octet with the removed text, rules the fast path out.
  if (replacement.empty() || replacement.find_first_of(removed) != std::string::npos) return false;
  // Compares each proper prefix with the suffix of the same length: "aba" fails at n=1, since "a"
  // is both.
  for (std::size_t n = 1; n < removed.size(); ++n)
    if (removed.compare(0, n, removed, removed.size() - n, n) == 0) return false;
  return true;
}

}  // namespace

std::string Utf8MarcRecordClass::ReplaceCharacters(const std::string& sIn, const std::string& sCharacterToRemove,
                                                   const std::string& sReplacementCharacter,
                                                   bool bReplaceMultipleSpacesWithSingle) {
  // An empty pattern, or one equal to its replacement, leaves the text unchanged.
  if (sCharacterToRemove.empty() || sReplacementCharacter == sCharacterToRemove) return sIn;
  const bool collapse = bReplaceMultipleSpacesWithSingle && sReplacementCharacter == " ";
  // With no occurrence, runs of spaces are still collapsed when that was asked for.
  if (sIn.find(sCharacterToRemove) == std::string::npos) return collapse ? RemoveRepeatedCharacters(sIn, " ") : sIn;
  if (!collapse && replacesInOnePass(sCharacterToRemove, sReplacementCharacter)) {
    std::string out = sIn;
    replaceAll(out, sCharacterToRemove, sReplacementCharacter);
    return out;
  }
  // Works from the last position to the first on the text as changed so far: `tail` holds the
  // changed text from the current position on, reversed, so each step is a push or a pop.
  const std::string removeReversed(sCharacterToRemove.rbegin(), sCharacterToRemove.rend());
  const std::string replacementReversed(sReplacementCharacter.rbegin(), sReplacementCharacter.rend());
  const std::size_t k = removeReversed.size();
  std::string tail;
  tail.reserve(sIn.size());
  // The match nearest the end wins: "aaa" with "aa" replaced by "b" matches the last two octets
  // first, then the remaining "a" forms no match, giving "ab".
  for (std::size_t i = sIn.size(); i-- > 0;) {
    tail.push_back(sIn[i]);
    // The last k pushed octets equal the reversed pattern exactly when the pattern begins at the
    // current position of the changed text.
    if (tail.size() >= k && tail.compare(tail.size() - k, k, removeReversed) == 0) {
      tail.resize(tail.size() - k);
      tail += replacementReversed;
    }
  }
  std::string out(tail.rbegin(), tail.rend());
  if (bReplaceMultipleSpacesWithSingle && sReplacementCharacter == " ") out = RemoveRepeatedCharacters(out, " ");
  return out;
}

// ---- Case mapping --------------------------------------------------------------------------------

std::string Utf8MarcRecordClass::SafeUCase(const std::string& sSourceString) {
  std::string out;
  out.reserve(sSourceString.size());
  if (!isUtf8_) {
    // In an 8-bit record only ASCII a-z are raised; every other byte is copied.
    for (char c : sSourceString) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
  }
  const std::string_view s(sSourceString);
  for (std::size_t i = 0; i < s.size();) {
    // CharObject is given the rest of the text and reads its first character; the step on the next
    // line moves past it.
    charObject_.setUtf8Char(s.substr(i));
    out += charObject_.Utf8CharUCase();
    i += static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(i, 1)));
  }
  return out;
}

std::string Utf8MarcRecordClass::SafeLCase(const std::string& sSourceString) {
  std::string out;
  out.reserve(sSourceString.size());
  if (!isUtf8_) {
    const Tables& t = tables_;
    for (char c : sSourceString) {
      if (c >= 'A' && c <= 'Z') {
        out += static_cast<char>(c - 'A' + 'a');
        continue;
      }
      // Non-ASCII capitals map through two tables kept index for index: the capital's position in
      // one picks the small letter in the other.
      const std::size_t at = t.SpecialUpperLetters.find(c);
      out += at != std::string::npos ? t.SpecialLowerLetters[at] : c;
    }
    return out;
  }
  const std::string_view s(sSourceString);
  for (std::size_t i = 0; i < s.size();) {
    charObject_.setUtf8Char(s.substr(i));
    out += charObject_.Utf8CharLCase();
    i += static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(i, 1)));
  }
  return out;
}

std::string Utf8MarcRecordClass::UCaseFirstWord(const std::string& sString, bool bUppercaseAtHyphens) {
  if (sString.empty()) return sString;
  // The prefix: a leading delimiter and its code; after $6 also through the next delimiter and code.
  std::size_t start = 0;
  if (sString[0] == kDelimiter) {
    // Clamped so that a text holding only the delimiter, or the delimiter and its code, gives a
    // start at its end.
    start = std::min<std::size_t>(2, sString.size());
    if (sString.size() >= 2 && sString[1] == '6') {
      const std::size_t next = sString.find(kDelimiter, 2);
      // For "$6880-01$aword" the start moves past "$a" onto "w"; with no later delimiter it stays
      // after "$6".
      if (next != std::string::npos) start = std::min(next + 2, sString.size());
    }
  }
  std::string out = sString;
  const Tables& t = tables_;
  if (!isUtf8_) {
    // Skips to the first cased character or stopper: a small letter is raised and the scan ends,
    // while a capital, digit, currency or math sign ends it unchanged. "(the" becomes "(The" and
    // "1st" stays.
    for (std::size_t i = start; i < out.size(); ++i) {
      const char c = out[i];
      if (contains(t.AsciiUpperLetters, c)) break;
      if (const std::size_t at = t.AsciiLowerLetters.find(c); at != std::string::npos) {
        out[i] = t.AsciiUpperLetters[at];
        break;
      }
      if (isDigit(c) || contains(t.CurrencySigns, c) || contains(t.MathSigns, c)) break;
      if (const std::size_t at = t.SpecialLowerLetters.find(c); at != std::string::npos) {
        out[i] = t.SpecialUpperLetters[at];
        break;
      }
      if (contains(t.SpecialUpperLetters, c)) break;
    }
    return out;
  }
  // The uppercase form may differ in octet length; the loop stops right after the replacement, so
  // no later index is affected.
  for (std::size_t i = start; i < out.size();) {
    const std::string_view rest = std::string_view(out).substr(i);
    charObject_.setUtf8Char(rest);
    const std::string category = charObject_.Utf8CharCategory();
    if (category == "Ll") {
      out.replace(i, charObject_.Utf8Char().size(), charObject_.Utf8CharUCase());
      break;
    }
    // Capitals, title case, numbers and currency or math signs end the scan; marks, punctuation
    // and spaces are passed over.
    if (isOneOf(category, {"Lu", "Lt", "Nd", "Nl", "No", "Sc", "Sm"})) break;
    i += static_cast<std::size_t>(charObject_.Utf8CharOctets(rest.substr(0, 1)));
  }
  if (bUppercaseAtHyphens) {
    std::size_t partEnd = out.find(kDelimiter, start);
    if (partEnd == std::string::npos) partEnd = out.size();
    // Walks backward, so a replacement, which may change octet length, always lies after every
    // hyphen still to visit. "jean-paul" becomes "Jean-Paul".
    for (std::size_t h = partEnd; h-- > start;) {
      // A hyphen that ends the part has nothing after it to raise.
      if (out[h] != '-' || h + 1 >= partEnd) continue;
      charObject_.setUtf8Char(std::string_view(out).substr(h + 1, partEnd - (h + 1)));
      if (charObject_.Utf8CharCategory() == "Ll")
        out.replace(h + 1, charObject_.Utf8Char().size(), charObject_.Utf8CharUCase());
    }
  }
  return out;
}

std::string Utf8MarcRecordClass::LCaseFirstWord(const std::string& sString) {
  if (sString.empty()) return sString;
  // Only a leading delimiter and its code are skipped here; "$6" gets no further handling.
  const std::size_t start = sString[0] == kDelimiter ? std::min<std::size_t>(2, sString.size()) : 0;
  std::string out = sString;
  const Tables& t = tables_;
  if (!isUtf8_) {
    for (std::size_t i = start; i < out.size(); ++i) {
      const char c = out[i];
      if (contains(t.AsciiLowerLetters, c)) break;
      if (const std::size_t at = t.AsciiUpperLetters.find(c); at != std::string::npos) {
        out[i] = t.AsciiLowerLetters[at];
        break;
      }
      if (isDigit(c) || contains(t.CurrencySigns, c) || contains(t.MathSigns, c)) break;
      if (const std::size_t at = t.SpecialUpperLetters.find(c); at != std::string::npos) {
        out[i] = t.SpecialLowerLetters[at];
        break;
      }
      if (contains(t.SpecialLowerLetters, c)) break;
    }
    return out;
  }
  for (std::size_t i = start; i < out.size();) {
    const std::string_view rest = std::string_view(out).substr(i);
    charObject_.setUtf8Char(rest);
    const std::string category = charObject_.Utf8CharCategory();
    if (category == "Lu") {
      out.replace(i, charObject_.Utf8Char().size(), charObject_.Utf8CharLCase());
      break;
    }
    if (isOneOf(category, {"Ll", "Lt", "Nd", "Nl", "No", "Sc", "Sm"})) break;
    i += static_cast<std::size_t>(charObject_.Utf8CharOctets(rest.substr(0, 1)));
  }
  return out;
}

// ---- Character tests -----------------------------------------------------------------------------

bool Utf8MarcRecordClass::CharIsNumeric(const std::string& sInChar, std::int16_t& iReturnValue) {
  static constexpr std::string_view kDigits = "0123456789";
  // The first ten octets of the subscript table are taken as the digits 0-9 in order, so an
  // octet's index is its value.
  const std::string_view subscripts = std::string_view(tables_.SubscriptDigits).substr(0, 10);
  std::int16_t value = 0;
  bool digit = false;
  if (isUtf8_) {
    charObject_.setUtf8Char(sInChar);
    digit = charObject_.Utf8CharCategory() == "Nd";
    if (digit) value = charObject_.Utf8CharVal(charObject_.Utf8Char());
  } else if (!sInChar.empty()) {
    const char first = sInChar[0];
    if (const std::size_t at = kDigits.find(first); at != std::string_view::npos) {
      digit = true;
      value = static_cast<std::int16_t>(at);
    } else if (const std::size_t sub = subscripts.find(first); sub != std::string_view::npos) {
      digit = true;
      value = static_cast<std::int16_t>(sub);
    } else if (first == '\x1B' && sInChar.size() > 2) {
      // An escape sequence: the text after the escape and its set letter, as one candidate.
      const std::string_view candidate = std::string_view(sInChar).substr(2);
      const std::size_t sub = tables_.SubscriptDigits.find(candidate);
      // Matches when the candidate occurs within "0123456789"; the value comes from its first
      // octet.
      if (kDigits.find(candidate) != std::string_view::npos) {
        digit = true;
        value = static_cast<std::int16_t>(candidate[0] - '0');
      } else if (sub != std::string::npos && sub < 10) {
        digit = true;
        value = static_cast<std::int16_t>(sub);
      }
    }
  }
  // -99 passed in means no value is wanted; otherwise the value is written only for a digit.
  if (digit && iReturnValue != -99) iReturnValue = value;
  return digit;
}

bool Utf8MarcRecordClass::CharIsAlpha(const std::string& sInChar) {
  if (sInChar.empty()) return false;
  if (isUtf8_) {
    charObject_.setUtf8Char(sInChar);
    const std::string category = charObject_.Utf8CharCategory();
    // Any letter category (first letter 'L') counts, not only upper and lower case.
    return !category.empty() && category[0] == 'L';
  }
  const Tables& t = tables_;
  const char c = sInChar[0];
  return contains(t.AsciiUpperLetters, c) || contains(t.AsciiLowerLetters, c) || contains(t.SpecialUpperLetters, c) ||
         contains(t.SpecialLowerLetters, c);
}

bool Utf8MarcRecordClass::CharIsUpper(const std::string& sInChar) {
  if (sInChar.empty()) return false;
  if (isUtf8_) {
    charObject_.setUtf8Char(sInChar);
    const std::string category = charObject_.Utf8CharCategory();
    return category == "Lu" || category == "Lt";
  }
  return contains(tables_.AsciiUpperLetters, sInChar[0]) || contains(tables_.SpecialUpperLetters, sInChar[0]);
}

bool Utf8MarcRecordClass::CharIsLower(const std::string& sInChar) {
  if (sInChar.empty()) return false;
  if (isUtf8_) {
    charObject_.setUtf8Char(sInChar);
    return charObject_.Utf8CharCategory() == "Ll";
  }
  return contains(tables_.AsciiLowerLetters, sInChar[0]) || contains(tables_.SpecialLowerLetters, sInChar[0]);
}

bool Utf8MarcRecordClass::StringIsNumeric(const std::string& sInString, const std::string& sAdditionalAllowedCharacters) {
  std::int16_t unused = -99;
  // Each octet is judged alone, so an empty text gives true here; each octet must be a digit, a
  // subscript digit or one of the allowed octets.
  if (!isUtf8_) {
    for (char c : sInString)
      if (!CharIsNumeric(std::string(1, c), unused) && !contains(sAdditionalAllowedCharacters, c)) return false;
    return true;
  }
  // At least one character is judged: the empty text is the empty character, which only a
  // non-empty list of additional characters admits.
  const std::string_view s(sInString);
  std::size_t i = 0;
  do {
    charObject_.setUtf8Char(s.substr(i));
    if (charObject_.Utf8CharCategory() != "Nd") {
      const std::string& octets = charObject_.Utf8Char();
      // The allowed list is searched for the character's whole octet sequence.
      if (sAdditionalAllowedCharacters.empty() || sAdditionalAllowedCharacters.find(octets) == std::string::npos)
        return false;
    }
    // The empty text steps by 1 so that the loop ends after judging its one empty character.
    i += s.empty() ? 1 : static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(i, 1)));
  } while (i < s.size());
  return true;
}

std::string Utf8MarcRecordClass::CharCategory(const std::string& sChar) {
  // An empty character is reported as "Cc".
  if (sChar.empty()) return "Cc";
  if (isUtf8_) {
    charObject_.setUtf8Char(sChar);
    return charObject_.Utf8CharCategory();
  }
  // When the input set is "V", octets C0-C6 are reported as digits.
  return byteCategory(byteOf(sChar[0]), CharacterSetIn() == "V");
}

std::string Utf8MarcRecordClass::LastNondiacriticCharacter(const std::string& sMarcString) {
  if (sMarcString.empty()) return {};
  // An 8-bit record returns its last octet as it is, whatever its category.
  if (!isUtf8_) return sMarcString.substr(sMarcString.size() - 1);
  const std::string_view s(sMarcString);
  std::int32_t position = static_cast<std::int32_t>(s.size());
  while (position >= 1) {
    // Finds the 1-based lead position of the character covering position, so each pass moves back
    // one whole character. For "e" followed by a combining acute, the acute is skipped and "e"
    // returned.
    const std::int32_t lead = Utf8CharClass::Utf8CharFindFirstOctet(s, position);
    charObject_.setUtf8Char(s.substr(static_cast<std::size_t>(lead) - 1));
    if (charObject_.Utf8CharCategory() != "Mn") return charObject_.Utf8Char();
    position = lead - 1;
  }
  // A text made only of nonspacing marks gives the empty text.
  return {};
}
