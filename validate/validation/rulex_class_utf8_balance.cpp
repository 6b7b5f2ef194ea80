// The balance test of brackets and nonfiling marks, and the switches that choose the brackets.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/validation_helpers.h"

namespace {

// The messages' excerpt: the first 20 octets (whole characters in UTF-8) of the field's normalized
// form. In UTF-8 text a precomposed letter keeps its base letter, as the heading keys fold it.
std::string BalanceExcerpt(Utf8MarcRecordClass& record, const std::string& text, bool utf8) {
  std::string plain = record.RemoveDelimiters(text, "");
  if (utf8) {
    bool changed = false;
    std::string decomposed = validation::decomposeFormlessCharacters(plain, changed);
    if (changed) plain = std::move(decomposed);
  }
  return validation::excerpt(record.NormString(plain, true), 20, utf8);
}

// Whether every octet of s is ASCII (eight at once).
bool balanceAllAscii(std::string_view s) {
  std::size_t i = 0;
  for (std::uint64_t eight = 0; i + 8 <= s.size(); i += 8) {
    std::memcpy(&eight, s.data() + i, 8);
    if ((eight & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Whether an octet of text is marked in the table, eight octets at a time.
bool balanceHoldsOctetOf(std::string_view text, const std::array<bool, 256>& marked) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + i);
    const unsigned hit = static_cast<unsigned>(marked[p[0]]) | marked[p[1]] | marked[p[2]] | marked[p[3]] |
                         marked[p[4]] | marked[p[5]] | marked[p[6]] | marked[p[7]];
    if (hit != 0) return true;
  }
  for (; i < text.size(); ++i)
    if (marked[static_cast<unsigned char>(text[i])]) return true;
  return false;
}

char partnerOf(char open) { return open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : '\0'; }

// Classes of an octet in the walk of both balance tests.
constexpr std::uint8_t kBalanceOfInterest = 1, kBalanceStop = 2;

// The nonfiling marks of both sets: UTF-8 begin and end, then MARC-8 begin and end.
const std::array<std::string, 4>& balanceNonSortMarks() {
  static const std::array<std::string, 4> marks = {Utf8CharClass::Utf8NonSortBegin(), Utf8CharClass::Utf8NonSortEnd(),
                                                   Utf8CharClass::MarcNonSortBegin(), Utf8CharClass::MarcNonSortEnd()};
  return marks;
}

bool balanceTagSkipped(const std::string& tag) {
  return tag.size() == 3 &&
         ((tag[0] == '8' && tag[1] == '8' && tag[2] == '0') || (tag[0] == '0' && tag[1] == '6' && tag[2] == '6'));
}

}  // namespace

void RulexClassUtf8::SwitchMarkPair(std::string& opening, std::string& closing, char open, char close, bool on) {
  if (on) {
    if (opening.find(open) == std::string::npos) opening += open;
    if (closing.find(close) == std::string::npos) closing += close;
    return;
  }
  if (const std::size_t p = opening.find(open); p != std::string::npos) opening.erase(p, 1);
  if (const std::size_t p = closing.find(close); p != std::string::npos) closing.erase(p, 1);
}

void RulexClassUtf8::setTestForUnmatchedParentheses(bool v) {
  TestForUnmatchedParentheses_ = v;
  m_bBalanceOctetsMade = false;
  m_iBalanceWalkKey = -1;
  SwitchMarkPair(m_sOpeningMarks, m_sClosingMarks, '(', ')', v);
}

void RulexClassUtf8::setTestForUnmatchedBrackets(bool v) {
  TestForUnmatchedBrackets_ = v;
  m_bBalanceOctetsMade = false;
  m_iBalanceWalkKey = -1;
  SwitchMarkPair(m_sOpeningMarks, m_sClosingMarks, '[', ']', v);
}

void RulexClassUtf8::setTestForUnmatchedBraces(bool v) {
  TestForUnmatchedBraces_ = v;
  m_bBalanceOctetsMade = false;
  m_iBalanceWalkKey = -1;
  SwitchMarkPair(m_sOpeningMarks, m_sClosingMarks, '{', '}', v);
}

bool RulexClassUtf8::BalanceMarksMayMatter(const std::string& text) {
  if (!m_bBalanceOctetsMade) {
    // The octets CheckBalancedMarks looks for before it walks the text.
    m_aBalanceOctets.fill(false);
    const std::string& opening = m_sOpeningMarks;
    const std::string& closing = m_sClosingMarks;
    for (const char c : opening) m_aBalanceOctets[static_cast<unsigned char>(c)] = true;
    for (std::size_t i = 0; i < closing.size() && i < opening.size(); ++i)
      m_aBalanceOctets[static_cast<unsigned char>(closing[i])] = true;
    for (const std::string& mark : {Utf8CharClass::Utf8NonSortBegin(), Utf8CharClass::Utf8NonSortEnd(),
                                    Utf8CharClass::MarcNonSortBegin(), Utf8CharClass::MarcNonSortEnd()})
      m_aBalanceOctets[static_cast<unsigned char>(mark[0])] = true;
    m_bBalanceOctetsMade = true;
  }
  return balanceHoldsOctetOf(text, m_aBalanceOctets);
}

void RulexClassUtf8::CheckBalancedMarks(const std::string& tag, const std::string& text, const std::string& opening,
                                        const std::string& closing) {
  if (tag == "880" || tag == "066") return;
  // The record's nonsort marks (MarcNonSortBegin and MarcNonSortEnd), made once.
  static const std::array<std::string, 4> kMarks = {Utf8CharClass::Utf8NonSortBegin(), Utf8CharClass::Utf8NonSortEnd(),
                                                    Utf8CharClass::MarcNonSortBegin(), Utf8CharClass::MarcNonSortEnd()};
  const bool utf8Record = m_oMarcRecord.IsUtf8();
  const std::string& begin = kMarks[utf8Record ? 0 : 2];
  const std::string& end = kMarks[utf8Record ? 1 : 3];
  const bool nonfiling = closing == end || opening == begin;
  if (nonfiling) {
    // Neither mark without its first octet.
    if (text.find(begin[0]) == std::string::npos && (end[0] == begin[0] || text.find(end[0]) == std::string::npos))
      return;
    if (text.find(end) == std::string::npos && text.find(begin) == std::string::npos) return;
  } else {
    // Any octet of the marks, by a table where the text is short.
    bool any = false;
    if (text.size() <= 256) {
      std::array<bool, 256> mark{};
      for (const char c : opening) mark[static_cast<unsigned char>(c)] = true;
      for (std::size_t i = 0; i < closing.size() && i < opening.size(); ++i) mark[static_cast<unsigned char>(closing[i])] = true;
      any = balanceHoldsOctetOf(text, mark);
    } else {
      for (std::size_t i = 0; i < opening.size() && !any; ++i)
        any = text.find(opening[i]) != std::string::npos || (i < closing.size() && text.find(closing[i]) != std::string::npos);
    }
    if (!any) return;
  }

  const bool utf8 = m_oMarcRecord.CharacterSetOut() == "U";
  std::string expected;
  int count = 0;
  bool open = false;
  bool unbalanced = false;
  bool counting = true;
  // Only a character that begins with the escape or with an octet of the marks can change
  // anything; the others are stepped over (8-bit text octet by octet, UTF-8 by lead octet).
  std::array<bool, 256> ofInterest{};
  ofInterest[0x1B] = true;
  std::size_t i = text.find('\x1B');
  for (const std::string* marks : {nonfiling ? &begin : &opening, nonfiling ? &end : &closing})
    for (const char c : *marks) {
      if (ofInterest[static_cast<unsigned char>(c)]) continue;
      ofInterest[static_cast<unsigned char>(c)] = true;
      i = std::min(i, text.find(c));
    }
  // Nothing before the first octet of interest changes anything: the walk begins there when the
  // octets before it are characters of their own.
  if (i == std::string::npos || (utf8 && !balanceAllAscii(std::string_view(text).substr(0, i)))) i = 0;
  // Where the walk stops: an octet of interest, or in UTF-8 text any octet beyond ASCII.
  std::array<bool, 256> stop = ofInterest;
  if (utf8) std::fill(stop.begin() + 0x80, stop.end(), true);
  while (i < text.size() && !unbalanced) {
    // ASCII octets (every octet of 8-bit text) are characters of their own: eight at a time first.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text.data()); i + 8 <= text.size(); i += 8)
      if ((static_cast<unsigned>(stop[p[i]]) | stop[p[i + 1]] | stop[p[i + 2]] | stop[p[i + 3]] | stop[p[i + 4]] |
           stop[p[i + 5]] | stop[p[i + 6]] | stop[p[i + 7]]) != 0)
        break;
    while (i < text.size() && !stop[static_cast<unsigned char>(text[i])]) ++i;
    if (i == text.size()) break;
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (utf8) {
      n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (i + n > text.size()) n = text.size() - i;
    }
    if (!ofInterest[lead]) {
      i += n;
      continue;
    }
    const std::string_view ch = std::string_view(text).substr(i, n);
    if (ch == "\x1B") {
      // An escape to basic Latin, by "s" or by "(B", turns counting back on.
      const char after = i + 1 < text.size() ? text[i + 1] : '\0';
      const bool basicLatin = after == '(' && i + 2 < text.size() && text[i + 2] == 'B';
      counting = basicLatin || (after != '\0' && std::string_view("sbpg").find(after) != std::string_view::npos);
      // The designation "(B" itself is no bracket.
      i += basicLatin ? 3 : n;
      continue;
    }
    if (counting) {
      if (nonfiling) {
        if (ch == begin) {
          if (open) unbalanced = true;
          open = true;
        } else if (ch == end) {
          if (!open) unbalanced = true;
          open = false;
        }
      } else if (ch.size() == 1 && opening.find(ch[0]) != std::string::npos) {
        expected += partnerOf(ch[0]);
        ++count;
      } else if (ch.size() == 1 && closing.find(ch[0]) != std::string::npos) {
        if (expected.empty() || expected.back() != ch[0]) {
          unbalanced = true;
        } else {
          expected.pop_back();
          --count;
        }
      }
    }
    i += n;
  }
  if (!unbalanced) unbalanced = nonfiling ? open : count != 0;
  if (!unbalanced) return;

  const std::string part = BalanceExcerpt(m_oMarcRecord, text, utf8);
  if (nonfiling)
    ReportInternalError(45, tag, 0, 0, tag + " (" + part + ") contains unbalanced nonfiling zone begin/end characters");
  else
    ReportInternalError(44, tag, 0, 0, tag + " (" + part + ") contains unbalanced (), [] or {}");
}

void RulexClassUtf8::CheckBalancedMarksTogether(const std::string& tag, const std::string& text, bool brackets,
                                                bool nonfiling) {
  if ((!brackets && !nonfiling) || balanceTagSkipped(tag)) return;
  const std::array<std::string, 4>& marks = balanceNonSortMarks();
  const bool utf8Record = m_oMarcRecord.IsUtf8();
  const std::string& begin = marks[utf8Record ? 0 : 2];
  const std::string& end = marks[utf8Record ? 1 : 3];
  const bool utf8 = m_oMarcRecord.CharacterSetOut() == "U";
  const std::string& opening = m_sOpeningMarks;
  const std::string& closing = m_sClosingMarks;
  const int key = (brackets ? 1 : 0) | (nonfiling ? 2 : 0) | (utf8Record ? 4 : 0) | (utf8 ? 8 : 0);
  std::array<std::uint8_t, 256>& table = m_aBalanceWalk;
  if (m_iBalanceWalkKey != key) {
    // The octets of interest are those of each walk; UTF-8 text also stops at every lead octet.
    table.fill(0);
    auto mark = [&](const std::string& octets) {
      for (const char c : octets) table[static_cast<unsigned char>(c)] = kBalanceOfInterest | kBalanceStop;
    };
    table[0x1B] = kBalanceOfInterest | kBalanceStop;
    if (brackets) {
      mark(opening);
      mark(closing);
    }
    if (nonfiling) {
      mark(begin);
      mark(end);
    }
    if (utf8)
      for (std::size_t o = 0x80; o < 256; ++o) table[o] |= kBalanceStop;
    m_iBalanceWalkKey = key;
  }

  // The walks of the two tests step through the same characters and escapes: one walk serves
  // both until each has its verdict.
  std::string& expected = m_sBalanceExpected;
  expected.clear();
  int count = 0;
  bool open = false, bracketsBad = false, nonfilingBad = false, counting = true;
  bool bracketsDone = !brackets, nonfilingDone = !nonfiling;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && !(bracketsDone && nonfilingDone)) {
    for (; i + 8 <= size; i += 8)
      if (((table[p[i]] | table[p[i + 1]] | table[p[i + 2]] | table[p[i + 3]] | table[p[i + 4]] | table[p[i + 5]] |
            table[p[i + 6]] | table[p[i + 7]]) &
           kBalanceStop) != 0)
        break;
    while (i < size && (table[p[i]] & kBalanceStop) == 0) ++i;
    if (i == size) break;
    const unsigned char lead = p[i];
    std::size_t n = 1;
    if (utf8) {
      n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (i + n > size) n = size - i;
    }
    if ((table[lead] & kBalanceOfInterest) == 0) {
      i += n;
      continue;
    }
    const std::string_view ch = std::string_view(text).substr(i, n);
    if (lead == 0x1B && n == 1) {
      // An escape to basic Latin, by "s" or by "(B", turns counting back on.
      const char after = i + 1 < size ? text[i + 1] : '\0';
      const bool basicLatin = after == '(' && i + 2 < size && text[i + 2] == 'B';
      counting = basicLatin || (after != '\0' && std::string_view("sbpg").find(after) != std::string_view::npos);
      // The designation "(B" itself is no bracket.
      i += basicLatin ? 3 : n;
      continue;
    }
    if (counting) {
      if (!nonfilingDone) {
        if (ch == begin) {
          if (open) nonfilingBad = nonfilingDone = true;
          open = true;
        } else if (ch == end) {
          if (!open) nonfilingBad = nonfilingDone = true;
          open = false;
        }
      }
      if (!bracketsDone && n == 1) {
        const char c = ch[0];
        if (opening.find(c) != std::string::npos) {
          expected += partnerOf(c);
          ++count;
        } else if (closing.find(c) != std::string::npos) {
          if (expected.empty() || expected.back() != c) {
            bracketsBad = bracketsDone = true;
          } else {
            expected.pop_back();
            --count;
          }
        }
      }
    }
    i += n;
  }
  if (brackets && !bracketsBad) bracketsBad = count != 0;
  if (nonfiling && !nonfilingBad) nonfilingBad = open;
  if (!bracketsBad && !nonfilingBad) return;

  const std::string part = BalanceExcerpt(m_oMarcRecord, text, utf8);
  if (bracketsBad)
    ReportInternalError(44, tag, 0, 0, tag + " (" + part + ") contains unbalanced (), [] or {}");
  if (nonfilingBad)
    ReportInternalError(45, tag, 0, 0, tag + " (" + part + ") contains unbalanced nonfiling zone begin/end characters");
}
