// Call-number search keys: Library of Congress and NLM, Dewey, SuDoc, and a plain form.
#include <algorithm>
#include <stdexcept>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/events.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Only ASCII capitals count here, so SuDoc keys keep just A to Z, while lcKey and deweyKey test
// the Unicode category "Lu".
inline bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool endsInBlank(const std::string& s) { return !s.empty() && s.back() == ' '; }

// platform::Trim without a copy: a key trimmed at every blank stays linear.
void trimBlanksInPlace(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Runs after the trailing blanks are gone, so the string is empty or has a non-blank, and
  // find_first_not_of finds it; on an empty string npos is clamped to size 0 and nothing is
  // erased.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
}

// Four blanks in front, the last four characters kept.
std::string rightJustify4(std::string_view s) {
  // For example "12" gives "    12" and then "  12"; "12345" gives "2345", because only the last
  // four characters are kept.
  std::string t = "    ";
  t += s;
  return t.substr(t.size() - 4);
}

// Gives 0 when `from` is at or past the end or the octet there is no digit.
std::size_t leadingDigits(std::string_view s, std::size_t from = 0) {
  std::size_t n = 0;
  while (from + n < s.size() && isDigit(s[from + n])) ++n;
  return n;
}

// ---- Library of Congress and NLM ----------------------------------------------------------------

enum class LcClass { Letter, Digit, Blank, Comma, FullStop };

// Pads the last token of the trimmed key to four characters with blanks in front when it
// begins with a digit and is one to three characters long. The token follows the last of
// `separators`; with `requireSeparator` a key without one is left alone, and a token ".n" is
// taken from after its full stop. The position found in the trimmed key is applied to the key.
void padLastToken(std::string& key, const char* separators, bool requireSeparator) {
  // The trimmed key is looked at in place: only its last token is read.
  const std::size_t front = std::min(key.find_first_not_of(' '), key.size());
  std::size_t back = key.size();
  while (back > front && key[back - 1] == ' ') --back;
  const std::string_view trimmed = std::string_view(key).substr(front, back - front);
  // The token is what follows the last separator found in the trimmed view; with no separator and
  // requireSeparator false, the whole trimmed key is the token.
  const std::size_t last = trimmed.find_last_of(separators);
  if (requireSeparator && last == std::string::npos) return;
  std::size_t start = last == std::string::npos ? 0 : last + 1;
  std::string_view token = trimmed.substr(start);
  // For example, with key "QA .5" the token ".5" becomes "5" and three blanks go in after the full
  // stop, giving "QA .   5".
  if (requireSeparator && token.size() >= 2 && token[0] == '.' && isDigit(token[1])) {
    token.remove_prefix(1);
    ++start;
  }
  // A token of four or more characters, such as "1990", or one beginning with a non-digit stays as
  // it is.
  if (!token.empty() && isDigit(token[0]) && token.size() <= 3)
    key.insert(std::min(start, key.size()), 4 - token.size(), ' ');
}

std::string lcKey(Utf8MarcRecordClass& record, const std::string& callNumber) {
  Utf8CharClass& chars = record.CharObject();
  // Clamps a character's octet count to the octets left, so a cut multi-octet character at the end
  // never reads past the string.
  auto octetsAt = [&chars](std::string_view s, std::size_t i) {
    return std::min(static_cast<std::size_t>(chars.Utf8CharOctets(s.substr(i, 1))), s.size() - i);
  };

  // Preparation.
  std::string text = platform::Trim(callNumber);
  text = record.RemoveRepeatedCharacters(text, " ");
  text = record.RemoveRepeatedCharacters(text, "-");
  text = record.SafeUCase(text);
  // Each trailing full stop goes with the blanks before it: "QA76. ." becomes "QA76".
  while (!text.empty() && text.back() == '.') {
    text.pop_back();
    trimBlanksInPlace(text);
  }

  // Class letters: up to five leading capitals.
  std::size_t i = 0;
  std::size_t letters = 0;
  // `i` counts octets and `letters` counts characters, so multi-octet capitals still end the run
  // at five.
  while (letters < 5 && i < text.size()) {
    const std::size_t n = octetsAt(text, i);
    chars.setUtf8Char(std::string_view(text).substr(i, n));
    if (chars.Utf8CharCategory() != "Lu") break;
    i += n;
    ++letters;
  }
  std::string key;
  std::size_t width = 20;
  // With class letters the key is the letters, one blank, then enough columns to make letters +
  // 17; without letters the key is 20 columns.
  if (letters > 0) {
    key = text.substr(0, i) + " ";
    width = letters + 17;
  }

  // Class number: at most ten characters; ".n" records the decimal position.
  std::string rest = platform::Trim(std::string_view(text).substr(i));
  std::string number;
  long decimal = -1;
  std::size_t k = 0;
  // `k` counts the octets of `rest`, including any full stop, so at most ten are taken. A full
  // stop counts only before a digit, and `decimal` is how many digits come before it; any other
  // character ends the number.
  for (; k < rest.size() && k < 10; ++k) {
    const char c = rest[k];
    if (isDigit(c))
      number += c;
    else if (c == '.' && k + 1 < rest.size() && isDigit(rest[k + 1]))
      decimal = static_cast<long>(number.size());
    else
      break;
  }
  rest.erase(0, k);
  // No decimal: "76" becomes "  76", while five digits or more stay. A decimal after one to four
  // digits pads the front to four, so "76.9" gives "  769"; the full stop itself is dropped.
  if (decimal < 0) {
    if (number.size() < 5) number = rightJustify4(number);
  } else if (decimal >= 1 && decimal <= 4) {
    number.insert(0, static_cast<std::size_t>(4 - decimal), ' ');
  }
  // The key is padded or cut to exactly `width`. "QA76.9" gives "QA   769" followed by blanks to
  // 19 columns.
  key = (key + number + std::string(width, ' ')).substr(0, width);

  // A trailing number after the class number.
  rest = platform::Trim(rest);
  // A run of digits after the class number, as in "QA76 1990", is taken here; the loop above
  // stopped at the blank.
  const std::size_t r = leadingDigits(rest);
  const std::string trailing = rest.substr(0, r);
  rest = platform::Trim(std::string_view(rest).substr(r));
  rest.erase(0, std::min(rest.find_first_not_of('-'), rest.size()));
  // When digits follow, the run goes back in front of `rest` for the main scan. Otherwise it
  // replaces the last trailing.size() + 1 columns of the fixed-width key: "1990" takes the last
  // five, ending the key in "1990 ".
  if (!trailing.empty()) {
    if (!rest.empty() && isDigit(rest[0])) {
      rest = trailing + " " + rest;
    } else {
      const std::size_t replaced = trailing.size() + 1;
      key = (replaced <= key.size() ? key.substr(0, key.size() - replaced) : std::string()) + trailing + " ";
    }
  }
  // A full stop in front of the cutter is dropped: ".M3" becomes "M3".
  if (!rest.empty() && rest[0] == '.') rest = platform::Trim(std::string_view(rest).substr(1));

  // Main scan.
  LcClass previous = LcClass::Blank;
  int hyphens = 0;
  bool settled = false;
  bool afterHyphen = false;
  auto blankUnlessEnding = [&key, &previous] {
    if (!endsInBlank(key)) key += ' ';
    previous = LcClass::Blank;
  };
  for (std::size_t pos = 0; pos < rest.size();) {
    const std::size_t n = octetsAt(rest, pos);
    const std::string_view c = std::string_view(rest).substr(pos, n);
    pos += n;
    const bool follows = pos < rest.size();
    const char next = follows ? rest[pos] : '\0';
    std::string s;
    // ASCII octets are uppercased directly; other characters go through Utf8CharNorm, and a
    // character that normalizes to nothing is skipped.
    if (n == 1 && static_cast<unsigned char>(c[0]) < 0x80) {
      s = platform::asciiUpper(c);
    } else {
      chars.setUtf8Char(c);
      s = chars.Utf8CharNorm();
    }
    if (s.empty()) continue;
    if (s == ",") {
      afterHyphen = false;
      // The first comma after a hyphen settles the hyphen range. It is written as "," when a blank
      // follows, because the next pass handles the blank, and as ", " otherwise.
      if (hyphens > 0 && !settled) {
        settled = true;
        if (follows) {
          if (next == ' ') {
            key += ",";
            previous = LcClass::Comma;
          } else {
            key += ", ";
            previous = LcClass::Blank;
          }
          continue;
        }
      }
      key += endsInBlank(key) ? "," : " ,";
      previous = LcClass::Comma;
      if (follows && next != ' ') {
        key += ' ';
        previous = LcClass::Blank;
      }
    } else if (s == ")" || s == "]") {
      if (hyphens == 0 && previous != LcClass::Blank) key += ' ';
      key += s;
      key += ' ';
      previous = LcClass::Blank;
    } else if (s == "/") {
      if (!afterHyphen) blankUnlessEnding();
    } else if (s == " ") {
      afterHyphen = false;
      // Each blank in the input becomes a three-blank gap. A key already ending in three blanks
      // gets two more, and the first gap after an unsettled hyphen is one blank shorter.
      if (key.size() >= 3 && key.compare(key.size() - 3, 3, "   ") == 0) {
        key += "  ";
      } else {
        trimBlanksInPlace(key);
        key += "   ";
      }
      if (hyphens > 0 && !settled) {
        key.pop_back();
        settled = true;
      }
      previous = LcClass::Blank;
    } else if (s == ".") {
      afterHyphen = false;
      const bool beforeDigit = follows && isDigit(next);
      // A full stop between digits stays as a decimal point. One not followed by a digit becomes a
      // separator. Otherwise it is " ." with FullStop, so the digit after it is joined without a
      // blank: "V.2" gives "V .2".
      if (previous == LcClass::Digit && beforeDigit) {
        key += ".";
      } else if (!beforeDigit) {
        blankUnlessEnding();
      } else {
        key += endsInBlank(key) ? "." : " .";
        previous = LcClass::FullStop;
      }
    } else if (s == "-") {
      afterHyphen = true;
      if (!follows || next == ' ') {
        padLastToken(key, " ", true);
        blankUnlessEnding();
      } else if (settled) {
        blankUnlessEnding();
      } else if (++hyphens == 1) {
        padLastToken(key, " .", false);
        key += ' ';
        // The number that follows ends right-justified in four; a longer one is not padded.
        const std::size_t digits = leadingDigits(rest, pos);
        if (digits >= 1 && digits <= 4) key.append(4 - digits, ' ');
        previous = LcClass::Blank;
      } else if (hyphens == 2) {
        if (previous == LcClass::Letter) {
          key += ' ';
          previous = LcClass::Blank;
        }
      } else {
        blankUnlessEnding();
      }
    } else if (s.size() == 1 && isDigit(s[0])) {
      if (previous == LcClass::Letter) key += ' ';
      key += s;
      previous = LcClass::Digit;
    } else {
      chars.setUtf8Char(c);
      // The key receives Utf8CharNorm of the character rather than `s`. A character that is
      // neither a capital nor handled above is kept as its original octets with blanks around it.
      if ((s >= "A" && s <= "Z") || chars.Utf8CharCategory() == "Lu") {
        if (previous == LcClass::Digit && !afterHyphen) key += ' ';
        key += chars.Utf8CharNorm();
        previous = LcClass::Letter;
      } else {
        if (previous != LcClass::Blank) key += ' ';
        key += c;
        key += ' ';
        previous = LcClass::Blank;
      }
    }
  }
  // An empty call number leads to a key of blanks only, so the result is empty.
  return platform::Trim(key);
}

// ---- Dewey --------------------------------------------------------------------------------------

std::string deweyKey(Utf8MarcRecordClass& record, const std::string& callNumber) {
  Utf8CharClass& chars = record.CharObject();
  const std::string text = record.SafeUCase(callNumber);
  const std::string_view view(text);
  auto octetsAt = [&chars, view](std::size_t i) {
    return std::min(static_cast<std::size_t>(chars.Utf8CharOctets(view.substr(i, 1))), view.size() - i);
  };
  // Tests for any Unicode decimal digit ("Nd"), not only ASCII. It also changes the current
  // character of `chars`, which is why the loop sets it again before reading the category.
  auto isDigitAt = [&](std::size_t i) {
    chars.setUtf8Char(view.substr(i, octetsAt(i)));
    return chars.Utf8CharCategory() == "Nd";
  };
  std::string key;
  // Starting as true when the text begins with a digit keeps a blank from going in front of it.
  bool previousDigit = !text.empty() && isDigitAt(0);
  for (std::size_t i = 0; i < view.size();) {
    platform::doEvents();
    const std::size_t n = octetsAt(i);
    const std::string_view c = view.substr(i, n);
    i += n;
    chars.setUtf8Char(c);
    const std::string category = chars.Utf8CharCategory();
    // Digits are grouped and letters are kept apart from them by blanks. The listed punctuation is
    // surrounded by blanks, and a full stop before a digit is a decimal point; every other
    // character is dropped.
    if (category == "Nd") {
      if (!previousDigit) key += ' ';
      key += c;
      previousDigit = true;
    } else if (category == "Lu") {
      if (previousDigit) key += ' ';
      key += chars.Utf8CharNorm();
      previousDigit = false;
    } else if (c == " ") {
      if (!endsInBlank(key)) key += ' ';
      previousDigit = false;
    } else if (c.size() == 1 && std::string_view("-/;,:[(])").find(c[0]) != std::string_view::npos) {
      key += ' ';
      key += c;
      key += ' ';
      previousDigit = false;
    } else if (c == ".") {
      if (i < view.size() && isDigitAt(i)) {
        key += previousDigit ? "." : " .";
        previousDigit = true;
      } else {
        key += ' ';
        previousDigit = false;
      }
    }
  }
  if (!key.empty() && key.back() == '.') key.pop_back();
  key = record.RemoveRepeatedCharacters(platform::Trim(key), " ");
  // A short integer part before a blank or a full stop becomes three digits.
  const std::size_t first = key.find_first_of("0123456789");
  if (first != std::string::npos) {
    const std::string_view from = std::string_view(key).substr(first);
    std::size_t p = from.find(' ');
    if (p == std::string_view::npos) p = from.find('.');
    if (p != std::string_view::npos && p + 1 <= 3) key.insert(first, 3 - p, '0');
  }
  return key;
}

// ---- SuDoc --------------------------------------------------------------------------------------

enum class SudocClass { Letter, Digit, Blank };

std::string sudocKey(Utf8MarcRecordClass& record, const std::string& callNumber) {
  const std::string text = record.SafeUCase(callNumber);
  // With no colon, the stem is the whole text and the suffix is empty.
  const std::size_t colon = text.find(':');
  const std::string stem = platform::Trim(std::string_view(text).substr(0, colon));
  std::string suffix = colon == std::string::npos ? std::string() : platform::Trim(std::string_view(text).substr(colon + 1));

  std::string key;
  SudocClass cls = SudocClass::Blank;
  // In the stem, digit runs are right-justified in four, and "." "/" "-" each become a two-blank
  // gap. Other characters are dropped. "Y 4.AG 8" gives "Y    4  AG    8".
  for (std::size_t i = 0; i < stem.size();) {
    const char c = stem[i];
    if (isCapital(c)) {
      if (cls == SudocClass::Digit) key += ' ';
      key += c;
      cls = SudocClass::Letter;
      ++i;
    } else if (isDigit(c)) {
      if (cls == SudocClass::Letter) key += ' ';
      const std::size_t n = leadingDigits(stem, i);
      key += rightJustify4(std::string_view(stem).substr(i, n));
      cls = SudocClass::Digit;
      i += n;
    } else if (c == ' ') {
      if (!endsInBlank(key)) key += ' ';
      cls = SudocClass::Blank;
      ++i;
    } else if (c == '.' || c == '/' || c == '-') {
      trimBlanksInPlace(key);
      key += "  ";
      cls = SudocClass::Blank;
      ++i;
    } else {
      ++i;
    }
  }
  // The delimiter part is appended even when there is no suffix.
  key = platform::Trim(key) + "  " + kDelimiter + " ";
  cls = SudocClass::Blank;

  // Suffix: single blanks, none between two digits.
  suffix = record.RemoveRepeatedCharacters(suffix, " ");
  std::string part;
  part.reserve(suffix.size());
  // A blank between two digits is dropped, so "19 95" becomes "1995" before the scan.
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (suffix[i] == ' ' && i > 0 && i + 1 < suffix.size() && isDigit(suffix[i - 1]) && isDigit(suffix[i + 1]))
      continue;
    part += suffix[i];
  }
  for (std::size_t i = 0; i < part.size();) {
    const char c = part[i++];
    if (isCapital(c)) {
      if (cls == SudocClass::Digit) key += ' ';
      key += c;
      cls = SudocClass::Letter;
    } else if (isDigit(c)) {
      if (cls == SudocClass::Letter) key += ' ';
      key += c;
      cls = SudocClass::Digit;
    } else if (c == ' ') {
      if (!endsInBlank(key)) key += ' ';
      cls = SudocClass::Blank;
    } else if (c == '/') {
      // A slash at the end or before a blank vanishes. After digits and before a capital it joins
      // them with no blank ("2/A" gives "2A"). It becomes a blank after digits otherwise, or
      // between a letter and a digit.
      if (i >= part.size() || part[i] == ' ') continue;
      if (cls == SudocClass::Digit) {
        if (isCapital(part[i])) {
          cls = SudocClass::Letter;
        } else {
          key += ' ';
          cls = SudocClass::Blank;
        }
      } else if (cls == SudocClass::Letter && isDigit(part[i])) {
        key += ' ';
        cls = SudocClass::Blank;
      }
    } else if (c == '.') {
      key += " .";
      while (i < part.size() && part[i] == ' ') ++i;
    } else if (c == '-') {
      // Before the hyphen, the last blank-separated token of digits is right-justified in four
      // when shorter than five; the digits after it are treated the same way. "5-12" gives "   5
      // 12".
      if (cls == SudocClass::Digit) {
        const std::size_t blank = key.rfind(' ');
        const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
        if (key.size() - start < 5) key.replace(start, std::string::npos, rightJustify4(std::string_view(key).substr(start)));
      }
      trimBlanksInPlace(key);
      key += ' ';
      const std::size_t n = leadingDigits(part, i);
      if (n > 0) {
        key += rightJustify4(std::string_view(part).substr(i, n));
        cls = SudocClass::Digit;
        i += n;
      } else {
        cls = SudocClass::Blank;
      }
    }
  }
  return key;
}

}  // namespace

std::string Utf8MarcRecordClass::NormalizeCallNumber(const std::string& callNumber, const std::string& callNumberType) {
  try {
    // "0", "2", "L" and "N" choose the LC/NLM key, "1" and "D" the Dewey key, and "3" and "S" the
    // SuDoc key. Any other type, including an empty one, gets the plain uppercased, blank-reduced
    // and trimmed form.
    if (callNumberType == "0" || callNumberType == "2" || callNumberType == "L" || callNumberType == "N")
      return lcKey(*this, callNumber);
    if (callNumberType == "1" || callNumberType == "D") return deweyKey(*this, callNumber);
    if (callNumberType == "3" || callNumberType == "S") return sudocKey(*this, callNumber);
    return platform::Trim(RemoveRepeatedCharacters(SafeUCase(callNumber), " "));
  } catch (const std::exception&) {
    return {};  // any failure inside gives the empty key
  }
}
