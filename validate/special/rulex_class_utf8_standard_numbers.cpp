/*
 * ValidateStandardNumber picks one checker by rules tag from a small table. It falls back to the
 * ISSN checker when the code holds an x and to the ISBN checker otherwise. Each checker receives a
 * Call holding references to the caller's outputs, so it writes the verdict, the rewritten text,
 * the LCCN prefix and the messages in place. Verdicts are 0 accepted, 1 invalid, 2 rewritten and 3
 * valid but in $y or $z, and a message may accompany any of them. The character helpers step by
 * whole UTF-8 characters when the record's output set is UTF-8, and by octets otherwise.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/ini.h"
#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

using rulex::isDigit;

// The checker of kind 10: one subfield's text judged as the standard number or coded value that
// the rules tag carries (LCCN, national agency number, ISBN, ISSN, ISMN, 045, 046, 263).

namespace {

// One call of the checker: its arguments and the object's parts the checks read.
struct Call {
  // Each reference member points straight at one of ValidateStandardNumber's arguments, so
  // checkers write the caller's outputs in place.
  const std::string& tag;
  const std::string& indicators;
  char code;  // the subfield code, or 0 when the argument holds none
  std::string& text;
  std::int16_t& verdict;
  std::string& lccnPrefix;
  std::string& messages;
  bool lc;
  const std::string& rulesTag;
  Utf8MarcRecordClass& record;
  const Utf8CharClass& chars;
  // True when the record's output character set is "U". This decides whether the helpers step by
  // UTF-8 characters or by octets.
  bool utf8;
  // The [LccnPrefix] value of a key; failed when it could not be read.
  std::function<std::string(const std::string& key, bool& failed)> prefixValue;
};

void appendLine(std::string& messages, const std::string& line) {
  // Lines are joined with a newline, and none is put before the first.
  messages = messages.empty() ? line : messages + "\n" + line;
}


// An empty text counts as all digits, so the time-period check accepts an empty text for code c.
bool numberAllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), isDigit); }

// Assumes digits only; for example, "67" gives 67.
int digitValue(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string trimmed(std::string_view s) {
  // Only blanks are trimmed, and an all-blank text gives an empty one.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// An empty text counts as all blanks.
bool allBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Octets of the character that starts at i: whole UTF-8 characters in UTF-8 mode, never past the end.
std::size_t charOctets(const Call& c, std::string_view s, std::size_t i) {
  // A lead octet reporting fewer than one octet counts as one, so loops over characters always
  // advance.
  if (!c.utf8) return 1;
  const std::int16_t n = c.chars.Utf8CharOctets(s.substr(i, 1));
  return std::clamp<std::size_t>(n < 1 ? 1 : static_cast<std::size_t>(n), 1, s.size() - i);
}

// The first n characters of s.
std::string leftChars(const Call& c, std::string_view s, std::size_t n) {
  // Stops at the end of s when it holds fewer than n characters.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += charOctets(c, s, i);
  return std::string(s.substr(0, i));
}

std::size_t charCount(const Call& c, std::string_view s) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.size(); i += charOctets(c, s, i)) ++k;
  return k;
}

// s padded with blanks to n characters.
std::string padded(const Call& c, std::string s, std::size_t n) {
  // Padding counts characters rather than octets, so a two-octet letter counts once.
  const std::size_t have = charCount(c, s);
  if (have < n) s.append(n - have, ' ');
  return s;
}

// The whole character that holds the octet at 0-based index i.
std::string charAt(const Call& c, std::string_view s, std::size_t i) {
  if (!c.utf8) return std::string(1, s[i]);
  // Utf8CharFindFirstOctet is given the 1-based position i + 1, and its result is turned back to a
  // 0-based index.
  const std::size_t lead =
      static_cast<std::size_t>(Utf8CharClass::Utf8CharFindFirstOctet(s, static_cast<std::int32_t>(i + 1)) - 1);
  return std::string(s.substr(lead, charOctets(c, s, lead)));
}

std::string withoutHyphens(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
  return s;
}

// Weighted sum of the digits of s from index `from` to `to` (exclusive); -1 when one is not a digit,
// with its index in `bad`.
int weightedSum(std::string_view s, std::size_t from, std::size_t to, int (*weight)(std::size_t), std::size_t& bad) {
  // Weights depend on the absolute index, and `to` must not exceed the size of s.
  int sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (!isDigit(s[i])) {
      bad = i;
      return -1;
    }
    sum += (s[i] - '0') * weight(i);
  }
  return sum;
}

// Example: 9780306406157 weighs to 100, a multiple of ten, so it passes.
int ean13Weight(std::size_t i) { return i % 2 == 0 ? 1 : 3; }

// EAN-13 check of 13 characters: 1 valid, 0 invalid, -1 a non-digit at `bad`.
int ean13(std::string_view s, std::size_t& bad) {
  // Callers pass exactly 13 characters; the check digit is weighed along with the rest.
  const int sum = weightedSum(s, 0, 13, ean13Weight, bad);
  if (sum < 0) return -1;
  return sum % 10 == 0 ? 1 : 0;
}

// ---- LCCN ----

void checkLccn(Call& c, const std::string& original) {
  const std::string& T = c.tag;
  const std::string& S = original;
  auto line = [&c](const std::string& text) { appendLine(c.messages, text); };
  // Checks work on a copy, while original stays as given for the messages.
  std::string s = c.text;
  // Under LC practice, the whole text must be 12 octets. A slash suffix is reported and cut off
  // before the rest is checked.
  if (c.lc) {
    if (s.size() != 12) line(T + " (" + S + ") length incorrect; must be 12 characters (including spaces)");
    if (const std::size_t slash = s.find('/'); slash != std::string::npos) {
      line(T + " (" + S + ") contains suffix; all suffixes now invalid");
      s.resize(slash);
    }
  }
  // Prefix: whole characters up to the first digit.
  std::size_t i = 0;
  // The prefix is every whole character before the first one that CharIsNumeric accepts. The
  // numeric kind it reports back is not used.
  std::int16_t unused = -99;
  while (i < s.size()) {
    const std::size_t n = charOctets(c, s, i);
    if (c.record.CharIsNumeric(s.substr(i, n), unused)) break;
    i += n;
  }
  // A text with no such character is invalid, and no message is set.
  if (i >= s.size()) {
    c.verdict = 1;
    return;
  }
  const std::string rawPrefix = s.substr(0, i);
  // The raw prefix is passed back whatever the later checks find.
  c.lccnPrefix = rawPrefix;
  s.erase(0, i);

  // Serial portion and suffix.
  std::string serial, suffix;
  if (const std::size_t slash = s.find('/'); slash != std::string::npos) {
    serial = s.substr(0, slash);
    suffix = s.substr(slash);
  } else {
    // Without a slash, the rest needs a digit (or, outside LC practice, a hyphen) to count as a
    // serial portion.
    const bool counted = std::any_of(s.begin(), s.end(), [&c](char ch) { return isDigit(ch) || (!c.lc && ch == '-'); });
    if (!counted) {
      c.verdict = 1;
      return;
    }
    serial = s;
  }
  // Trailing blanks of the serial move to the front of the suffix. For example, "85012345 " gives
  // serial "85012345" and suffix " ".
  while (!serial.empty() && serial.back() == ' ') {
    serial.pop_back();
    suffix.insert(0, 1, ' ');
  }
  const std::string invalidCharacters = ") contains invalid character(s)";
  if (!c.record.StringIsNumeric(serial, c.lc ? "" : "-"))
    line("Serial portion of " + T + " (" + serial + invalidCharacters);
  const std::string invalidLength = "Serial portion of " + T + " (";
  // A hyphenated serial is padded after the hyphen to six digits, so "85-1234" becomes "85001234".
  // A serial longer than nine is reported first, and a leading hyphen makes the text invalid.
  if (const std::size_t hyphen = serial.find('-'); hyphen != std::string::npos) {
    if (c.lc) line("Serial portion of " + T + " (" + serial + ") contains invalid hyphen");
    if (hyphen == 0) {
      c.verdict = 1;
      return;
    }
    if (serial.size() > 9) line(invalidLength + serial + ") has invalid length");
    const std::string after = "000000" + serial.substr(hyphen + 1);
    serial = serial.substr(0, hyphen) + after.substr(after.size() - 6);
    if (!c.record.StringIsNumeric(serial, "")) line("Serial portion of " + T + " (" + serial + invalidCharacters);
  }

  // Form 1: two-digit year, 8 digits, 3-character prefix and a suffix; form 2: four-digit year,
  // 10 digits, 2-character prefix, no suffix.
  int form = 1;
  // A non-blank suffix with a 10-digit serial selects form 2 and is dropped. A suffix of exactly
  // one blank requires 8 digits. An empty or longer blank suffix allows 10 digits for form 2 and
  // otherwise requires 8.
  if (!allBlanks(suffix)) {
    if (serial.size() == 10) {
      form = 2;
      suffix.clear();
    } else if (serial.size() != 8) {
      line(invalidLength + serial + ") has invalid length");
    }
  } else if (suffix == " ") {
    if (serial.size() != 8) line(invalidLength + serial + ") has invalid length");
  } else if (serial.size() == 10) {
    form = 2;
  } else if (serial.size() != 8) {
    line(invalidLength + serial + ") has invalid length");
  }

  // Outside LC practice, form 1 needs a suffix that starts with a blank, and a second character,
  // when present, must be a slash.
  if (form == 1 && !c.lc) {
    if (suffix.empty())
      line("Suffix in " + T + " (" + S + ") missing; should be space");
    else if (suffix[0] != ' ')
      line("Suffix in " + T + " (" + S + ") should start with a space");
    else if (suffix.size() > 1 && suffix[1] != '/')
      line("Improper suffix in " + T + " (" + S + "); slash needed");
  } else if (form == 1 && !suffix.empty() && suffix != " ") {
    line("Suffix in " + T + " (" + S + ") should be single space");
  } else if (form == 2 && !suffix.empty()) {
    line(T + " (" + S + ") should not have any suffix");
  }

  // The prefix width follows the form: 3 characters for form 1, 2 for form 2.
  const std::size_t width = form == 1 ? 3 : 2;
  std::string prefix;
  if (!rawPrefix.empty()) {
    if (!allBlanks(rawPrefix) && rawPrefix[0] == ' ') line(T + " prefix (" + rawPrefix + ") begins with space(s)");
    if (charCount(c, rawPrefix) != width)
      line("Bad prefix length in " + T + " (" + S + "); should be " + std::to_string(width) + ", including spaces");
    // The rebuilt prefix is the trimmed raw prefix cut to that width.
    prefix = leftChars(c, trimmed(rawPrefix), width);
    if (!allBlanks(rawPrefix)) {
      std::string key = rawPrefix;
      // The codes.cfg key is the prefix with blanks turned into B, led by A in authority records
      // and by B otherwise. For example, prefix "n  " in an authority record gives "AnBB".
      std::replace(key.begin(), key.end(), ' ', 'B');
      bool failed = false;
      const std::string value = c.prefixValue((c.record.IsAuthority() ? "A" : "B") + key, failed);
      // A failed read makes the number invalid at once, with no message.
      if (failed) {
        c.verdict = 1;
        return;
      }
      // NONE is the default read for an absent key, so an unknown prefix is reported.
      if (value == "NONE") line(T + " prefix (" + S + ") not defined");
    }
  } else if (c.record.IsAuthority()) {
    line("Prefix required in " + T + " (" + S + ")");
  } else {
    line("Bad prefix length in " + T + " (" + S + "); should be " + std::to_string(width) + " spaces");
  }

  // Form 1 is rebuilt as the prefix padded to 3, the serial, a blank and the trimmed suffix, e.g.
  // "n  85001234 ". Form 2 is the prefix padded to 2 followed by the serial. Verdict 2 is set only
  // when the result differs from the text.
  const std::string rebuilt =
      form == 1 ? padded(c, prefix, 3) + serial + " " + trimmed(suffix) : padded(c, prefix, 2) + serial;
  if (rebuilt != c.text) {
    c.text = rebuilt;
    c.verdict = 2;
  }
}

// ---- ISBN ----

int isbn10Weight(std::size_t i) { return 10 - static_cast<int>(i); }

void checkIsbn(Call& c, const std::string& S) {
  std::string s = c.text;
  // Only the first five octets are upper-cased, so that an "ISBN:" or "ISBN " prefix is found in
  // any case.
  std::string head = s.substr(0, 5);
  std::transform(head.begin(), head.end(), head.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
  const bool hadPrefix = head == "ISBN:" || head == "ISBN ";
  if (hadPrefix) s = trimmed(std::string_view(s).substr(5));

  std::string number;
  std::size_t i = 0;
  // Digits, hyphens and x are gathered and blanks skipped until some other character appears; the
  // rest becomes the qualifier with one leading blank. For example, "0-306-40615-2 (pbk.)" gives
  // number "0-306-40615-2" and qualifier " (pbk.)".
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (isDigit(ch) || ch == '-' || ch == 'x' || ch == 'X')
      number += ch;
    else if (ch != ' ')
      break;
  }
  std::string qualifier = trimmed(std::string_view(s).substr(i));
  if (!qualifier.empty()) qualifier.insert(0, 1, ' ');

  // Unless rules::OwnCapitals holds for the number, it is upper-cased with SafeUCase, and any
  // change is noted for the message.
  const std::string upper = rules::OwnCapitals(number) ? number : c.record.SafeUCase(number);
  const bool upperCased = upper != number;
  number = withoutHyphens(upper);
  // Hyphens are detected by the drop in length once they are removed.
  const bool hadHyphens = number.size() != upper.size();

  // Made only where a nine-digit number is reported.
  const auto lengthMessage = [&S, &qualifier] {
    return "ISBN (" + S + (qualifier.empty() ? ") has incorrect length" : ") has incorrect length or bad data");
  };
  bool sbn = false;
  // A nine-digit number is completed with a leading 0 to ten digits and remembered for the length
  // message.
  if (number.size() == 9) {
    number.insert(0, 1, '0');
    sbn = true;
  } else if (number.size() != 10 && number.size() != 13) {
    c.messages =
        "ISBN (" + S + (qualifier.empty() ? ") has incorrect length" : ") has incorrect length or has bad data");
    c.verdict = 1;
    return;
  }

  std::size_t bad = 0;
  bool valid = false;
  if (number.size() == 10) {
    // ISBN-10 weighs the first nine characters from 10 down to 2 and adds the check character,
    // with X counting 10; the total must divide by 11. Example: 0306406152 weighs to 130, plus 2
    // gives 132, which is 12 × 11.
    int sum = weightedSum(number, 0, 9, isbn10Weight, bad);
    if (sum >= 0 && !isDigit(number[9]) && number[9] != 'X') bad = 9, sum = -1;
    if (sum >= 0) valid = (sum + (number[9] == 'X' ? 10 : number[9] - '0')) % 11 == 0;
    if (sum < 0) {
      c.messages = "Unrecognized character (" + number.substr(bad, 1) + ") in ISBN (" + S + ")";
      c.verdict = 1;
      return;
    }
  } else {
    // A 13-character number must begin with 978 or 979 before its EAN-13 check.
    if (number.compare(0, 3, "978") != 0 && number.compare(0, 3, "979") != 0) {
      c.messages = "ISBN-13 (" + number + ") must begin '978' or '979'";
      c.verdict = 1;
      return;
    }
    const int check = ean13(number, bad);
    if (check < 0) {
      c.messages = "Unrecognized character (" + number.substr(bad, 1) + ") in ISBN (" + S + ")";
      c.verdict = 1;
      return;
    }
    valid = check == 1;
  }

  if (valid) {
    // A valid number in $z under rules tag 020 gets verdict 3 and is not rebuilt.
    if (c.code == 'z' && c.rulesTag == "020") {
      c.messages = "ISBN (" + S + ") in subfield $z is valid for use in subfield $a";
      c.verdict = 3;
      return;
    }
    const std::string rebuilt = number + qualifier;
    // The rebuilt text is the hyphen-less, possibly upper-cased number followed by the qualifier.
    // When it equals the input, the verdict stays 0.
    if (rebuilt == c.text) return;
    c.text = rebuilt;
    c.verdict = 2;
    // Only the first reason that applies is reported, in the order nine digits, hyphens, case,
    // prefix. A change in the qualifier's blanks alone sets no message.
    if (sbn)
      c.messages = lengthMessage();
    else if (hadHyphens)
      c.messages = "Remove hyphen(s) from ISBN (" + S + ")";
    else if (upperCased)
      c.messages = "Need upper-case character in ISBN (" + S + ")";
    else if (hadPrefix)
      c.messages = "Remove prefix from ISBN (" + S + ")";
    return;
  }
  // An invalid check digit in $y or $z is accepted with verdict 0.
  if (c.code == 'y' || c.code == 'z') return;
  c.verdict = 1;
  if (sbn)
    c.messages = lengthMessage();
  else
    c.messages = "Check-digit in ISBN (" + S +
                 (c.tag.rfind('0', 0) == 0 ? ") improper; revise, move to subfield $z, or delete subfield"
                                           : ") improper; check for accuracy");
}

// ---- ISSN ----

int issnWeight(std::size_t i) { return i < 4 ? 8 - static_cast<int>(i) : 9 - static_cast<int>(i); }

void checkIssn(Call& c, const std::string& S) {
  std::string s = c.text;
  // At least nine octets are needed, in the form NNNN-NNNC. Anything after them is a qualifier,
  // which must not begin with a digit.
  if (s.size() < 9) {
    c.messages = "ISSN (" + S + ") has incorrect length";
    c.verdict = 1;
    return;
  }
  std::string qualifier;
  if (s.size() > 9) {
    qualifier = s.substr(9);
    s.resize(9);
    if (isDigit(qualifier[0])) {
      c.messages = "Invalid character(s) (" + qualifier + ") in ISSN (" + S + ")";
      c.verdict = 1;
      return;
    }
  }
  // Only an "x" can be upper-cased in a valid number; any other letter is reported as it stands.
  std::string upper = s;
  for (char& ch : upper)
    if (ch == 'x') ch = 'X';
  if (upper[4] != '-') {
    c.messages = "ISSN (" + S + ") requires hyphen as 5th character";
    c.verdict = 1;
    return;
  }
  int sum = 0;
  // Weights run from 8 to 5 over the first four digits and from 4 to 2 over the three after the
  // hyphen. The check character adds its own value, with X counting 10, and the total must divide
  // by 11. Example: 0378-5955 gives 103 + 57 + 5 = 165, which is 15 × 11.
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const char ch = upper[i];
    const bool allowed = isDigit(ch) || (i == 8 && ch == 'X');
    if (!allowed) {
      // The offending character is shown whole from the original text, which may be UTF-8.
      c.messages = "Invalid character (" + charAt(c, c.text, i) + ") in ISSN (" + S + ")";
      c.verdict = 1;
      return;
    }
    sum += i == 8 ? (ch == 'X' ? 10 : ch - '0') : (ch - '0') * issnWeight(i);
  }
  if (sum % 11 == 0) {
    // A valid number in $y or $z under rules tag 022 gets verdict 3.
    if (c.rulesTag == "022" && (c.code == 'y' || c.code == 'z')) {
      c.messages = "ISSN (" + S + ") in subfield $" + std::string(1, c.code) + " is valid for use in subfield $a";
      c.verdict = 3;
      return;
    }
    // The only possible rewrite of a valid number is a lower-case x turned into X.
    if (upper + qualifier != c.text) {
      c.messages = "Need upper-case character in ISSN (" + S + ")";
      c.text = upper + qualifier;
      c.verdict = 2;
    }
    return;
  }
  // Unlike an ISBN, an invalid check digit here is reported whatever the subfield code.
  c.messages = "Check-digit in ISSN (" + S +
               (c.tag.rfind('0', 0) == 0 ? ") improper; revise, move to subfield $y, or delete subfield"
                                         : ") improper; check for accuracy");
  c.verdict = 1;
}

// ---- ISMN ----

int ismn10Weight(std::size_t i) { return i % 2 == 0 ? 3 : 1; }

void checkIsmn(Call& c, const std::string& S) {
  // Only fields with first indicator 2 are checked; others pass with verdict 0.
  if (c.indicators.empty() || c.indicators[0] != '2') return;
  const std::string s = trimmed(c.text);
  std::string number;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    // Digits, M and hyphens are gathered, with m turned into M and blanks skipped; the rest
    // becomes the qualifier.
    if (isDigit(ch) || ch == 'M' || ch == 'm' || ch == '-')
      number += ch == 'm' ? 'M' : ch;
    else if (ch != ' ')
      break;
  }
  std::string qualifier = trimmed(std::string_view(s).substr(i));
  if (!qualifier.empty()) qualifier.insert(0, 1, ' ');
  number = withoutHyphens(number);

  std::size_t bad = 0;
  if (number.size() == 10) {
    // A ten-character number must start with M. The nine digits after it are weighed 1, 3, 1 and
    // so on, and 9 is added for the M. Example: M230671187 weighs to 71, plus 9 gives 80, a
    // multiple of ten.
    const int sum = number[0] == 'M' ? weightedSum(number, 1, 10, ismn10Weight, bad) : -1;
    if (sum < 0 || (sum + 9) % 10 != 0) {
      c.verdict = 1;
      return;
    }
    // Only the ten-character form is rewritten, to the hyphen-less number plus the qualifier.
    if (number + qualifier != c.text) {
      c.text = number + qualifier;
      c.verdict = 2;
    }
  } else if (number.size() == 13) {
    // A 13-digit number is checked but never rewritten, and a bad check digit is accepted in $y or
    // $z.
    const int check = ean13(number, bad);
    if (check < 0) {
      c.messages = "Unrecognized character (" + number.substr(bad, 1) + ") in ISBN (" + S + ")";
      c.verdict = 1;
    } else if (check == 0 && c.code != 'y' && c.code != 'z') {
      c.messages = "Check-digit in ISMN (" + S +
                   (c.tag.rfind('0', 0) == 0 ? ") improper; revise, move to subfield $z, or delete subfield"
                                             : ") improper; check for accuracy");
      c.verdict = 1;
    }
  } else {
    // Any other length is invalid, and no message is set.
    c.verdict = 1;
  }
}

// ---- National bibliographic agency number ----

void checkAgencyNumber(Call& c, const std::string&) {
  const std::string& t = c.text;
  std::size_t i = 0;
  // Up to three non-digit characters form the prefix. The number must follow them and must not run
  // to the end of the text.
  for (int k = 0; k < 3 && i < t.size() && !isDigit(t[i]); ++k) i += charOctets(c, t, i);
  if (i >= t.size() || !isDigit(t[i])) {
    c.verdict = 1;
    return;
  }
  std::string prefix = t.substr(0, i);
  std::size_t end = i;
  while (end < t.size() && isDigit(t[end])) ++end;
  if (end == t.size()) {
    c.verdict = 1;
    return;
  }
  const std::string number = t.substr(i, end - i);
  std::string rest = t.substr(end);
  std::string letter = " ";
  // An E or L right after the number is kept as the letter. Otherwise the letter is a blank and
  // the rest stays whole.
  if (rest[0] == 'E' || rest[0] == 'L') {
    letter = rest.substr(0, 1);
    rest.erase(0, 1);
  }
  const bool shortPrefix = prefix.empty() || prefix == " ";
  // A 9-digit number whose first two digits are 67 or more gets a one-blank prefix. An 11-digit
  // number whose first four digits are 2001 or more gets none. Both need an empty or one-blank
  // prefix to begin with, and anything else is invalid.
  if (number.size() == 9 && shortPrefix && digitValue(number.substr(0, 2)) >= 67) {
    prefix = " ";
  } else if (number.size() == 11 && shortPrefix && digitValue(number.substr(0, 4)) >= 2001) {
    prefix.clear();
  } else {
    c.verdict = 1;
    return;
  }
  // Example: "20011234567E" has no prefix, number 20011234567 and letter E. The rest is empty, so
  // a blank is added, giving "20011234567E " with verdict 2.
  const std::string rebuilt = prefix + number + letter + (rest.empty() ? " " : rest);
  if (rebuilt != t) {
    c.text = rebuilt;
    c.verdict = 2;
  }
}

// ---- Coded values ----

bool timePeriodPasses(char code, std::string_view s) {
  auto between = [&s](std::size_t at, int low, int high) {
    const int v = digitValue(s.substr(at, 2));
    return v >= low && v <= high;
  };
  // Code a needs four characters in two pairs. Each pair is an a followed by 0 or a hyphen, or a
  // letter b to y followed by a digit or a hyphen, so "d7e-" passes. Code b needs c or d, a
  // four-digit year, then optionally a month up to 12, a day up to 31 and an hour up to 23. That
  // makes 5, 7, 9 or 11 characters, and 00 is accepted in each of these parts.
  switch (code) {
    case 'a':
      if (s.size() != 4) return false;
      for (std::size_t at = 0; at < 4; at += 2) {
        const char first = s[at], second = s[at + 1];
        if (first == 'a') {
          if (second != '0' && second != '-') return false;
        } else if (first >= 'b' && first <= 'y') {
          if (!isDigit(second) && second != '-') return false;
        } else {
          return false;
        }
      }
      return true;
    case 'b':
      if (s.empty() || (s[0] != 'c' && s[0] != 'd') || !numberAllDigits(s.substr(1))) return false;
      if (s.size() != 5 && s.size() != 7 && s.size() != 9 && s.size() != 11) return false;
      return (s.size() < 7 || between(5, 0, 12)) && (s.size() < 9 || between(7, 0, 31)) &&
             (s.size() < 11 || between(9, 0, 23));
    case 'c':
      return numberAllDigits(s);
    default:
      return true;
  }
}

bool specialDatePasses(char code, std::string_view s) {
  // Code a takes one letter of the listed set. Codes b to e take up to four digits, u or hyphens,
  // an empty text included. Other codes pass.
  if (code == 'a') return s.size() == 1 && std::string_view("tikmnpqrs").find(s[0]) != std::string_view::npos;
  if (code >= 'b' && code <= 'e')
    return s.size() <= 4 && s.find_first_not_of("0123456789u-") == std::string_view::npos;
  return true;
}

bool projectedDatePasses(std::string_view s) {
  // The date has four or six characters, optionally ending in "--" for an open month, with the
  // rest all digits. A six-character date needs a year of 1999 or later, and unless open, a month
  // from 01 to 12. For example, "199912" and "1999--" pass, while "199913" does not.
  if (s.size() != 4 && s.size() != 6) return false;
  const bool open = s.substr(s.size() - 2) == "--";
  const std::string_view checked = open ? s.substr(0, s.size() - 2) : s;
  if (!numberAllDigits(checked)) return false;
  if (s.size() == 6 && digitValue(s.substr(0, 4)) < 1999) return false;
  if (open) return true;
  const int month = digitValue(s.substr(s.size() - 2));
  return month >= 1 && month <= 12;
}

void checkTimePeriod(Call& c, const std::string&) {
  if (!timePeriodPasses(c.code, c.text)) c.verdict = 1;
}

void checkSpecialDates(Call& c, const std::string&) {
  if (!specialDatePasses(c.code, c.text)) c.verdict = 1;
}

void checkProjectedDate(Call& c, const std::string&) {
  if (!projectedDatePasses(c.text)) c.verdict = 1;
}

}  // namespace

void RulexClassUtf8::AppendMessageLine(std::string& messages, const std::string& line) {
  appendLine(messages, line);
}

void RulexClassUtf8::ValidateStandardNumber(const std::string& fieldTag, const std::string& indicators,
                                            const std::string& code, std::string& text, std::int16_t& verdict,
                                            std::string& lccnPrefix, std::string& messages, bool lcPractice,
                                            const std::string& rulesTag) {
  // Only verdict is reset on each call; messages and lccnPrefix keep whatever the caller passes
  // in.
  verdict = 0;
  // The subfield code is the octet after the delimiter in code, or 0 when code is shorter.
  const char subfieldCode = code.size() > 1 ? code[1] : '\0';
  // A prefix is read from codes.cfg once per key for the object's life, misses included.
  auto prefixValue = [this](const std::string& key, bool& failed) -> std::string {
    if (m_dLccnPrefixes.Exists(key)) return m_dLccnPrefixes.Item(key);
    std::string value;
    try {
      value = Ini::ReadIniKey(m_sConfigurationFilePath + "codes.cfg", "LccnPrefix", key, "NONE", 300);
    } catch (...) {
      // A failed read is not stored, so the key is read again on the next call that needs it.
      failed = true;
      return {};
    }
    m_dLccnPrefixes.Add(key, value);
    return value;
  };
  Call c{fieldTag,      indicators, subfieldCode, text, verdict, lccnPrefix, messages, lcPractice, rulesTag,
         m_oMarcRecord, m_oChar,    m_oMarcRecord.CharacterSetOut() == "U", prefixValue};
  // The text as given is kept for the messages, because checkers overwrite text.
  const std::string original = text;
  using Check = void (*)(Call&, const std::string&);
  struct Row {
    std::string_view tag;
    Check check;
  };
  static constexpr Row kChecks[] = {
      {"010", checkLccn},         {"016", checkAgencyNumber}, {"020", checkIsbn},         {"022", checkIssn},
      {"024", checkIsmn},         {"045", checkTimePeriod},   {"046", checkSpecialDates}, {"263", checkProjectedDate}};
  // The rules tag picks the checker. An unlisted tag falls back to the ISSN check when code holds
  // an x and to the ISBN check otherwise; for example, rules tag 776 with $x is checked as an
  // ISSN.
  const auto row =
      std::find_if(std::begin(kChecks), std::end(kChecks), [&](const Row& r) { return r.tag == rulesTag; });
  if (row != std::end(kChecks))
    row->check(c, original);
  else if (code.find('x') != std::string::npos)
    checkIssn(c, original);
  else
    checkIsbn(c, original);
}
