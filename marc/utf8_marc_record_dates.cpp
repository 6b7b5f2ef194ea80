// Filing forms of dates of persons and of chronological subdivisions: era words, cleaning,
// months, centuries, ranges and open starts, coded as digits with one marker letter so that the
// forms compare in chronological order as plain strings.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Bounds that the saturating helpers below return in place of a wrapped value, so an absurdly long
// year reads as kMax rather than going negative.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

bool isYearLead(char c) { return c >= '1' && c <= '9'; }
bool beginsWithDigit(std::string_view t) { return !t.empty() && isDigit(t[0]); }

// Decimal value of the number at the start of t: blanks, tabs and line feeds are skipped, reading
// stops at the first other non-digit; no number gives 0; a number too long saturates.
std::int64_t dateVal(std::string_view t) {
  std::int64_t v = 0;
  for (char c : t) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (!isDigit(c)) break;
    const int d = c - '0';
    // v * 10 + d stays within kMax exactly when v <= (kMax - d) / 10. Once v is kMax it stays
    // kMax, since kMax exceeds that quotient. For example "1 8 5 0" reads as 1850.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return v;
}

std::int64_t satAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // A sum can only overflow on the side of b's sign, so b > 0 picks kMax and anything else kMin.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}

std::int64_t satSub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // A difference overflows upward only when b is negative, so that case gives kMax and the other
  // kMin.
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}

// x * 100 + 99, the last year of century x + 1, saturated.
std::int64_t centuryEnd(std::int64_t x) {
  std::int64_t r;
  // If the product overflows, the sign of x picks the bound; for example x = 18 gives 1800 + 99 =
  // 1899.
  if (__builtin_mul_overflow(x, 100, &r)) return x > 0 ? kMax : kMin;
  return satAdd(r, 99);
}

std::string dec(std::int64_t n) { return std::to_string(n); }

// The last `width` characters of `width` zeros followed by s.
std::string padZeros(std::string_view s, std::size_t width) {
  // A longer s is cut to its last `width` characters: pad4("7") is "0007" but pad4("12345") is
  // "2345".
  std::string t(width, '0');
  t.append(s);
  return t.substr(t.size() - width);
}
std::string pad2(std::string_view s) { return padZeros(s, 2); }
std::string pad4(std::string_view s) { return padZeros(s, 4); }
std::string pad5(std::string_view s) { return padZeros(s, 5); }
std::string pad8(std::string_view s) { return padZeros(s, 8); }

// Two-digit day code: "5" gives "05", text without a number gives "00", and "123" keeps only "23".
std::string dd(std::string_view t) { return pad2(dec(dateVal(t))); }

std::string digitsOnly(std::string_view t) {
  std::string out;
  for (char c : t)
    if (isDigit(c)) out += c;
  return out;
}

std::string trim(std::string_view t) { return platform::Trim(t); }

// Text up to its first blank (all of it without one).
std::string firstWord(std::string_view t) { return std::string(t.substr(0, t.find(' '))); }

// The first ", word" loses its comma; else the first ",word" has its comma made a blank.
void fixEraComma(std::string& text, const std::string& word) {
  // "100, B.C." becomes "100 B.C." and "100,B.C." becomes "100 B.C.", so the era word is always
  // preceded by a blank.
  if (const std::size_t at = text.find(", " + word); at != npos) {
    text.erase(at, 1);
    return;
  }
  if (const std::size_t at = text.find("," + word); at != npos) text[at] = ' ';
}

// first3 is the lookup key; ending is fullName after its first three letters, without the blank,
// which IsThisAMonth uses to lengthen an abbreviation to the full name.
struct MonthRow {
  std::string_view first3;
  std::string_view number;
  std::string_view fullName;
  std::string_view ending;
};

constexpr std::array<MonthRow, 12> kMonths = {{
    {"JAN", "01", "JANUARY ", "UARY"},
    {"FEB", "02", "FEBRUARY ", "RUARY"},
    {"MAR", "03", "MARCH ", "CH"},
    {"APR", "04", "APRIL ", "IL"},
    {"MAY", "05", "MAY ", ""},
    {"JUN", "06", "JUNE ", "E"},
    {"JUL", "07", "JULY ", "Y"},
    {"AUG", "08", "AUGUST ", "UST"},
    {"SEP", "09", "SEPTEMBER ", "TEMBER"},
    {"OCT", "10", "OCTOBER ", "OBER"},
    {"NOV", "11", "NOVEMBER ", "EMBER"},
    {"DEC", "12", "DECEMBER ", "EMBER"},
}};

// Only the first three characters are compared, so "MAR", "MARCH" and "MAR." all find March; texts
// shorter than three characters never match.
const MonthRow* monthRow(std::string_view text) {
  const std::string_view first3 = text.substr(0, 3);
  for (const MonthRow& row : kMonths)
    if (row.first3 == first3) return &row;
  return nullptr;
}

// B.C. words looked for after the "-" of a range.
constexpr std::array<std::string_view, 3> kBcWords = {"B.C.", "B. C.", " BC"};

// Words that the cleaning replaces by a blank, in order.
constexpr std::array<std::string_view, 10> kEraWords = {"B.C.E.", "B. C. E.", "BCE", "B.C.", "B. C.",
                                                       "C.E.",   "C. E.",    "A.D.", "A. D.", " AD"};

}  // namespace

// ---- Era words, cleaning, months --------------------------------------------------------------

void Utf8MarcRecordClass::SfdSortingFormEra(std::string& sText, bool& bBc, bool& bAd) const {
  // The three B.C. forms are tried in order and only the first one found has its comma fixed; for
  // " BC" only ", BC" loses its comma.
  bBc = true;
  if (sText.find("B.C.") != npos) {
    fixEraComma(sText, "B.C.");
  } else if (sText.find("B. C.") != npos) {
    fixEraComma(sText, "B. C.");
  } else if (sText.find(" BC") != npos) {
    if (const std::size_t at = sText.find(", BC"); at != npos) sText.erase(at, 1);
  } else {
    bBc = false;
  }
  bAd = false;
  // The first A.D. word found sets bAd and has its comma fixed; the rest are not looked at.
  for (const char* word : {"C.E.", "C. E.", "A.D.", "A. D."}) {
    if (sText.find(word) == npos) continue;
    bAd = true;
    fixEraComma(sText, word);
    break;
  }
  // A B.C. range without an A.D. word: the end is A.D. when the text after the first "-" holds a
  // number and no B.C. word ("100 B.C.-50"); "100-50 B.C." stays B.C. throughout.
  if (bBc && !bAd) {
    // Only the first "-" splits the text; without one bAd stays false.
    const std::size_t dash = sText.find('-');
    if (dash != npos) {
      const std::string_view after = std::string_view(sText).substr(dash + 1);
      bool bcAfter = false;
      for (std::string_view w : kBcWords) bcAfter = bcAfter || after.find(w) != npos;
      bool digitAfter = false;
      for (char c : after) digitAfter = digitAfter || isDigit(c);
      bAd = digitAfter && !bcAfter;
    }
  }
}

std::string Utf8MarcRecordClass::SfdSortingFormClean(const std::string& sText) const {
  std::string t = sText;
  // Each era word becomes a blank, so "1850 A.D." becomes "1850  " before the blanks are reduced
  // and trimmed.
  for (std::string_view w : kEraWords) replaceAll(t, w, " ");
  // A leading "CA." is dropped with the blanks after it, and any " CA." elsewhere becomes a blank;
  // "CA. 1850-1900." ends as "1850-1900".
  if (startsWith(t, "CA.")) t = trim(std::string_view(t).substr(3));
  replaceAll(t, " CA.", " ");
  std::string kept;
  kept.reserve(t.size());
  // Brackets of all three kinds are removed without leaving a blank, so "[1850]" becomes "1850".
  for (char c : t)
    if (std::string_view("()[]{}").find(c) == std::string_view::npos) kept += c;
  // Only one trailing comma or period is removed.
  if (!kept.empty() && (kept.back() == ',' || kept.back() == '.')) {
    kept.pop_back();
    kept = trim(kept);
  }
  return trim(RemoveRepeatedCharacters(kept, " "));
}

bool Utf8MarcRecordClass::IsThisAMonth(const std::string& sText, std::string& sMonthNumber) {
  const MonthRow* row = monthRow(sText);
  if (row == nullptr) {
    sMonthNumber.clear();
    return false;
  }
  sMonthNumber = std::string(row->number);
  const std::string n = NormString(sText, true);
  const std::string full(row->fullName);
  // The text is taken as the full month name when it equals that name.
  if (n + " " == full) return true;
  // An abbreviation such as "JAN" is lengthened by the row's ending, giving "JANUARY ", before
  // being compared with the full name by CLCL.
  const std::string s = n + std::string(row->ending) + " ";
  const std::int32_t differ = CLCL(full, s);
  // The match is accepted when CLCL gives 0 or a position whose character in s is the blank;
  // otherwise the number set above is cleared again.
  if (differ == 0 || s[static_cast<std::size_t>(differ - 1)] == ' ') return true;
  sMonthNumber.clear();
  return false;
}

std::string Utf8MarcRecordClass::SfdSortingFormDExtension(const std::string& sMonthAndDay) {
  // An empty text gives "", which SfdSortingFormD replaces by "00".
  if (sMonthAndDay.empty()) return {};
  const std::size_t blank = sMonthAndDay.find(' ');
  const std::string word = sMonthAndDay.substr(0, blank);
  // "MAR 5" yields month "03" and day "05", so the result is "0305"; without a blank the day is
  // "00". An unknown word gives month "00".
  const std::string day = blank == npos ? std::string("00") : sMonthAndDay.substr(blank + 1);
  const MonthRow* row = monthRow(NormString(word, true));
  return std::string(row != nullptr ? row->number : "00") + dd(day);
}

// ---- Dates of a person ------------------------------------------------------------------------

std::string Utf8MarcRecordClass::SfdSortingFormD(const std::string& sSfdText) {
  // Produces year1, ext1, marker, year2, ext2. For example "1850-1900" gives "1850" "00" "D"
  // "8099" "00", where the end is stored as 9999 less its year so that later ends sort earlier.
  std::string t = SafeUCase(sSfdText);
  bool bc = false;
  bool ad = false;
  SfdSortingFormEra(t, bc, ad);
  t = SfdSortingFormClean(t);

  // Centuries become the range of their years.
  if (const std::size_t last = t.rfind(' '); last != npos) {
    const std::string word = NormString(t.substr(last + 1), true);
    if (word == "CENT" || word == "CENTURY" || word == "CENTURIES") {
      t = trim(std::string_view(t).substr(0, last));
      // Only the word just before the century word is kept, so "EARLY 19TH" reduces to "19TH".
      if (const std::size_t b = t.rfind(' '); b != npos) t = t.substr(b + 1);
      std::int64_t x;
      std::int64_t y;
      if (const std::size_t p = t.find('-'); p != npos) {
        x = dateVal(std::string_view(t).substr(0, p)) - 1;
        y = dateVal(trim(std::string_view(t).substr(p + 1))) - 1;
      } else {
        x = y = dateVal(t) - 1;
      }
      // A range such as "17TH-18TH" gives x = 16 and y = 17, hence "1600-1799"; the first century
      // gives "0000-0099".
      t = pad4(dec(x) + "00") + "-" + pad4(dec(y) + "99");
    }
  }

  std::string y1;
  std::string y2;
  // Without a dash both years come from the same text, so a single year files as a range of one
  // year.
  if (const std::size_t p = t.find('-'); p != npos) {
    y1 = NormString(t.substr(0, p), true);
    y2 = NormString(t.substr(p + 1), true);
  } else {
    y1 = NormString(t, true);
    y2 = t;
  }
  std::string e1 = "00";
  std::string e2 = "00";
  for (auto [part, ext] : {std::pair{&y1, &e1}, std::pair{&y2, &e2}}) {
    std::string& y = *part;
    const bool hadText = !y.empty();
    while (!y.empty() && !isDigit(y[0])) y = trim(std::string_view(y).substr(1));
    if (hadText && y.empty()) y = "0000";
    // Text past the fourth character becomes the month-day extension: "1850 MAR 5" gives year
    // "1850" and extension "0305".
    if (y.size() > 4) {
      *ext = SfdSortingFormDExtension(trim(std::string_view(y).substr(4)));
      if (ext->empty()) *ext = "00";
      y.resize(4);
    }
    y = digitsOnly(y);
    if (y.size() < 4) y = pad4(y);
  }

  std::string marker = "D";
  if (bc) {
    const std::int64_t d = dateVal(y1);
    // A B.C. start is stored as "0000" plus 99999 less its year in five digits, so earlier years
    // give smaller strings: 100 B.C. gives "000099899". A start of 0 gives "000099998".
    y1 = d == 0 ? std::string("000099998") : "0000" + pad5(dec(satSub(99999, d)));
    if (ad) {
      y2 = pad4(dec(satSub(9999, dateVal(y2))));
      // Marker C marks a start in B.C. with an end in A.D.; the end is inverted as for A.D. dates.
      marker = "C";
    } else {
      // A B.C. end keeps its year, padded to eight digits: "0050" becomes "00000050".
      y2 = pad8(y2);
    }
  } else {
    // Without an era a zero start is raised to "0001". The end goes through 9999 less its year, so
    // an open end "0000" becomes "9999".
    if (y1 == "0000") y1 = "0001";
    y2 = pad4(dec(satSub(9999, dateVal(y2))));
  }
  return y1 + e1 + marker + y2 + e2;
}

// ---- Chronological subdivisions ---------------------------------------------------------------

bool Utf8MarcRecordClass::YearFollowsTo(const std::string& sText, std::int32_t lPosition) const {
  if (lPosition < 1) return false;
  // lPosition is the 1-based position of the blank that begins " TO ", so adding 3 gives the
  // 0-based index just past " TO ". A position of 0 means " TO " was not found.
  const std::size_t at = static_cast<std::size_t>(lPosition) + 3;  // four places after, 0-based
  return at < sText.size() && isYearLead(sText[at]);
}

std::int16_t Utf8MarcRecordClass::SfdSortingFormYPhrase(std::string& sText, std::int32_t lLastBlank, bool& bBc,
                                                       bool& bAd) {
  std::string& u = sText;
  // lLastBlank is 1-based, so a is the 0-based index of the last blank and after is the last word.
  // The return value is 0 when no phrase is recognized, 1 when u is already the final form, and 2
  // when u is a "start-end" text still to be coded.
  const std::size_t a = static_cast<std::size_t>(lLastBlank - 1);
  const std::string after = u.substr(a + 1);
  const auto position = [](std::size_t at) { return at == npos ? 0 : static_cast<std::int32_t>(at + 1); };

  const auto oneCentury = [&](std::int64_t v) -> std::int16_t {
    const std::int64_t x = v - 1;
    // A B.C. century v = 5 gives x = 4 and "0499-0300"; an A.D. century v = 19 gives "1800-1899".
    // Both return 2, leaving the coding to SfdSortingFormY.
    if (bBc)
      u = x == 0 ? std::string("0099-0001") : pad4(dec(x) + "99") + "-" + pad4(dec(x - 1) + "00");
    else
      u = x == 0 ? std::string("0001-0099") : pad4(dec(x) + "00") + "-" + pad4(dec(centuryEnd(x)));
    return 2;
  };
  // A range of centuries: a B.C. start is written as every B.C. start (9999 less its year), an
  // A.D. end as every A.D. end, so the form files among the others.
  const auto centuryRange = [&](std::size_t p) -> std::int16_t {
    u = trim(std::string_view(u).substr(0, p)) + "-" + trim(std::string_view(u).substr(p + 1));
    const std::size_t dash = u.rfind('-');
    const std::int64_t x = dateVal(std::string_view(u).substr(0, dash)) - 1;
    const std::int64_t y = dateVal(std::string_view(u).substr(dash + 1)) - 1;
    const std::string bcStart = "0000" + pad4(dec(satSub(9999, centuryEnd(x))));
    if (bBc && bAd)
      u = bcStart + "C" + pad4(dec(satSub(9999, centuryEnd(y))));
    else if (bBc)
      u = bcStart + "D" + "0000" + (y == 0 ? std::string("0001") : pad4(dec(y) + "00"));
    else
      u = (x == 0 ? std::string("0001") : pad4(dec(x) + "00")) + "D" + pad4(dec(satSub(9999, centuryEnd(y))));
    return 1;
  };
  const auto openStart = [&](const std::string& end) -> std::int16_t {
    // A start of 9999 coded as B.C. becomes "0000" + "0000" in SfdSortingFormY, so the form files
    // before every dated start. An end that was not B.C. is made A.D.
    u = "9999-" + end;
    if (!bBc) bAd = true;
    bBc = true;
    return 2;
  };

  if (NormString(after.substr(0, 4), true) == "CENT") {
    // Handles a single century, that is a last word other than "CENTURIES" with no " AND " in the
    // text.
    if (!startsWith(after, "CENTURIES") && u.find(" AND ") == npos) {
      u = trim(std::string_view(u).substr(0, a));
      std::size_t n = u.rfind('-');
      if (n != npos) {
        std::string p = trim(std::string_view(u).substr(0, n));
        std::size_t lead = npos;
        // Looks for the first word before the last dash that begins with a year digit, so "LATE
        // 17TH-18TH" keeps "17TH-18TH".
        for (std::size_t i = 0; i < p.size() && lead == npos; ++i)
          if (isYearLead(p[i]) && (i == 0 || p[i - 1] == ' ')) lead = i;
        if (lead != npos) {
          u = firstWord(trim(std::string_view(p).substr(lead))) + u.substr(n);
          n = u.rfind('-');
        } else if (p.find(' ') != npos) {
          u = firstWord(p) + u.substr(n + 1);
          n = u.rfind('-');
        }
      }
      const std::size_t l = u.rfind(' ');
      // A dash after the last blank makes a range of centuries; otherwise the last word, or the
      // whole text, gives one century.
      if (n != npos && (l == npos || n > l)) return centuryRange(n);
      if (l != npos && l + 1 < u.size() && isYearLead(u[l + 1])) return oneCentury(dateVal(u.substr(l + 1)));
      return oneCentury(dateVal(u));
    }
    u = trim(std::string_view(u).substr(0, a));
    const auto join = [&](std::size_t at, std::size_t width) {
      // Joins the text around a connector with "-": "18TH AND 19TH" becomes "18TH-19TH", and
      // centuryRange then gives "1700D8100".
      u = trim(std::string_view(u).substr(0, at)) + "-" + trim(std::string_view(u).substr(at + width));
    };
    if (const std::size_t o = u.rfind(" AND "); o != npos) {
      join(o, 5);
    } else if (const std::size_t amp = u.rfind(" & "); amp != npos) {
      join(amp, 3);
    } else if (const std::size_t to = u.rfind(" TO "); to != npos && YearFollowsTo(u, position(to))) {
      join(to, 4);
    } else if (const std::size_t dash = u.rfind('-'); dash != npos) {
      join(dash, 1);
    }
    if (const std::size_t b = u.rfind(' '); b != npos) u = trim(std::string_view(u).substr(b + 1));
    if (const std::size_t p = u.find('-'); p != npos) return centuryRange(p);
    if (!u.empty() && isYearLead(u[0])) return oneCentury(dateVal(u));
    // Nothing that reads as a century leaves u as it stands, returned as the final form.
    return 1;
  }

  if (startsWith(u, "EARLY ")) {
    const std::size_t t = u.find(" TO ");
    // An "EARLY ..." text counts only with " TO " and a following year, for example "EARLY TIMES
    // TO 1500" gives "9999-1500".
    if (!YearFollowsTo(u, position(t))) return 0;
    return openStart(trim(std::string_view(u).substr(t + 4)));
  }
  if (startsWith(u, "ANCIENT TO ")) return openStart(trim(std::string_view(u).substr(11)));
  if (startsWith(u, "BEFORE ")) return openStart(trim(std::string_view(u).substr(7)));
  if (startsWith(u, "TO ") && u.size() > 3 && isYearLead(u[3])) return openStart(trim(std::string_view(u).substr(3)));
  const std::size_t t = u.find(" TO ");
  if (!YearFollowsTo(u, position(t))) return 0;
  std::size_t digit = npos;
  // A digit before " TO " gives a plain range: "1800 TO 1850" becomes "1800-1850". Without such a
  // digit, the first word after " TO " is treated as the end of an open start.
  for (std::size_t i = 0; i < t && digit == npos; ++i)
    if (isDigit(u[i])) digit = i;
  if (digit != npos) {
    u = trim(std::string_view(u).substr(digit, t - digit)) + "-" + trim(std::string_view(u).substr(t + 4));
    return 2;
  }
  return openStart(firstWord(trim(std::string_view(u).substr(t + 4))));
}

std::string Utf8MarcRecordClass::SfdSortingFormY(const std::string& sSfdText) {
  std::string t = SafeUCase(sSfdText);
  bool bc = false;
  bool ad = false;
  SfdSortingFormEra(t, bc, ad);
  std::string md;
  std::string month;

  // A trailing qualifier: a month (and day) moves into the month-day code, anything else but a
  // number is dropped.
  if (!t.empty() && t.back() == ')') {
    // A qualifier that begins with a digit is kept for the range handling. Any other qualifier is
    // cut off, and a month found in it supplies the month-day code.
    if (const std::size_t d = t.rfind(" ("); d != npos) {
      const std::string q = NormString(t.substr(d + 2), true);
      if (!beginsWithDigit(q)) {
        if (IsThisAMonth(q, month)) {
          md = month;
          if (const std::size_t b = q.find(' '); b != npos) md += dd(firstWord(trim(std::string_view(q).substr(b + 1))));
        }
        t.resize(d);
      }
    }
  }
  // "WAR (1914-1918" becomes "WAR, 1914-1918", so the comma search below finds the date; the
  // cleaning later removes a closing ")".
  if (const std::size_t d2 = t.rfind('('); d2 != npos && d2 + 1 < t.size() && isYearLead(t[d2 + 1]))
    t = trim(std::string_view(t).substr(0, d2)) + ", " + trim(std::string_view(t).substr(d2 + 1));

  std::string u = SfdSortingFormClean(t);
  // u0 lets the comma, month and " TO " searches start again from the cleaned text when no phrase
  // was recognized.
  const std::string u0 = u;
  bool range = false;
  if (const std::size_t f = u.rfind(' '); f != npos) {
    const std::int16_t r = SfdSortingFormYPhrase(u, static_cast<std::int32_t>(f + 1), bc, ad);
    if (r == 1) return u;
    range = r == 2;
    if (!range) {
      u = u0;
      range = beginsWithDigit(u);
      // The date after the last comma that is followed by a year or a month.
      for (std::size_t c = u.rfind(','); !range && c != npos; c = c == 0 ? npos : u.rfind(',', c - 1)) {
        const std::string q = trim(std::string_view(u).substr(c + 1));
        if (beginsWithDigit(q)) {
          u = q;
          range = true;
        } else if (IsThisAMonth(q, month)) {
          md = month;
          range = true;
          const std::size_t qb = q.find(' ');
          if (qb == npos) break;
          const std::string r2 = trim(std::string_view(q).substr(qb + 1));
          const std::size_t rb = r2.find(' ');
          if (rb == npos) {
            u = r2;
          } else {
            md += dd(trim(std::string_view(r2).substr(0, rb)));
            const std::string rest = r2.substr(rb + 1);
            u = !rest.empty() && isYearLead(rest[0]) ? rest : r2;
          }
        }
      }
      for (const char* word : {" OF ", " DE "}) {
        if (range) break;
        const std::size_t l = u.rfind(word);
        if (l == npos) continue;
        // Both words are four characters long, so l + 4 is the first character after either of
        // them.
        const std::string rest = trim(std::string_view(u).substr(l + 4));
        if (beginsWithDigit(rest)) {
          u = rest;
          range = true;
        }
      }
      if (!range && IsThisAMonth(u, month)) {
        md = month;
        u = trim(std::string_view(u).substr(u.find(' ') + 1));
        // A leading month counts only when it is followed by a four-digit year that begins with
        // 1-9; otherwise the month code is dropped.
        range = u.size() > 3 && isYearLead(u[0]) && isDigit(u[1]) && isDigit(u[2]) && isDigit(u[3]);
        if (!range) md.clear();
      }
      if (!range) {
        const std::size_t to = u.find(" TO ");
        // With no date found, the normalized cleaned text itself is the sort form.
        if (to == npos || !YearFollowsTo(u, static_cast<std::int32_t>(to + 1))) return NormString(u0, true);
        u = trim(std::string_view(u).substr(to + 4));
        range = true;
      }
    }
  } else if (!u.empty() && u[0] == '-') {
    // A text with no blank that begins with "-" is an open start, for example "-1850" becomes
    // "0000-1850" coded like "BEFORE".
    if (!bc) ad = true;
    bc = true;
    u = "0000" + u;
  } else if (!beginsWithDigit(u)) {
    // A single word without a leading digit files as its normalized uncleaned text.
    return NormString(t, true);
  }

  std::string a;
  std::string b;
  if (const std::size_t p = u.find('-'); p != npos) {
    a = NormString(u.substr(0, p), true);
    b = NormString(u.substr(p + 1), true);
    // An open end, as in "1914-", becomes 9999, which the inversion below turns into "0000", the
    // latest possible end.
    if (b.empty()) b = "9999";
  } else {
    a = b = NormString(u, true);
  }
  if (const std::size_t s = a.find(' '); s != npos) {
    // A month after the first blank of the start, as in "1914 AUG 4", gives md "0804". Anything
    // else there clears any month found earlier.
    if (IsThisAMonth(a.substr(s + 1), month)) {
      md = month;
      const std::string r = trim(std::string_view(a).substr(s + 1));
      a.resize(s);
      if (const std::size_t rb = r.find(' '); rb != npos) md += dd(trim(std::string_view(r).substr(rb + 1)));
    } else {
      md.clear();
    }
  }
  a = digitsOnly(a);
  if (a.size() < 4) a = pad4(a);
  b = digitsOnly(b);
  // The start is padded but never cut, while the end keeps only its first four digits.
  b = b.size() > 4 ? b.substr(0, 4) : pad4(b);
  if (bc) {
    // The B.C. start takes four digits here, not the five used by SfdSortingFormD, so the two
    // forms differ in length.
    a = "0000" + pad4(dec(satSub(9999, dateVal(a))));
    b = ad ? pad4(dec(satSub(9999, dateVal(b)))) : "0000" + b;
  } else {
    b = pad4(dec(satSub(9999, dateVal(b))));
  }
  if (!md.empty()) a += "E" + md;
  // For example "1914-1918" gives "1914D8081", and with a month "1914E0804D…".
  return a + (bc && ad ? "C" : "D") + b;
}
