#include "corrlib/correction_engine_helpers.h"

#include <string_view>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_tables.h"
#include "corrlib/correction_text.h"
#include "platform/runtime.h"

namespace CorrectionEngine {
namespace {

using CorrectionText::kDelimiter;
constexpr std::string_view kNoSource = "#$#$#$#";

using CorrectionText::at;

// Key of FieldAlreadyPresent: tag, ":", the second indicator for 6XX, the normalized texts.
std::string presenceKey(const std::string& tag, const std::string& indicators, const std::string& text) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::string key = tag + ":";
  if (CorrectionText::startsWith(tag, "6")) key += at(indicators, 1);
  return key + platform::Trim(CorrectionText::normForm(record, record.RemoveDelimiters(text, "")));
}

enum class SlotKind { All, One, Two, TwoOrMore };
struct Slot {
  std::size_t Position = std::string::npos;  // of the delimiter
  std::size_t Length = 0;
  bool Whole = false;  // delimiter and "*": takes the whole held text
  char Code = 0;
  SlotKind Kind = SlotKind::All;
};

bool endsOrDelimiter(const std::string& text, std::size_t i) { return i >= text.size() || text[i] == kDelimiter; }

Slot findSlot(const std::string& text) {
  for (std::size_t j = text.find(kDelimiter); j != std::string::npos; j = text.find(kDelimiter, j + 1)) {
    if (j + 1 >= text.size()) break;
    if (text[j + 1] == '*') return {j, 2, true, 0, SlotKind::All};
    if (j + 2 >= text.size() || text[j + 2] != '*') continue;
    const char code = text[j + 1];
    if (endsOrDelimiter(text, j + 3)) return {j, 3, false, code, SlotKind::All};
    const char quantifier = text[j + 3];
    if (quantifier == '1') {
      if (endsOrDelimiter(text, j + 4)) return {j, 4, false, code, SlotKind::One};
      continue;
    }
    if (quantifier == '2') {
      if (endsOrDelimiter(text, j + 4)) return {j, 4, false, code, SlotKind::Two};
      if (text[j + 4] == '+' && endsOrDelimiter(text, j + 5)) return {j, 5, false, code, SlotKind::TwoOrMore};
      if (j + 5 >= text.size()) continue;  // two other characters at the end: no slot
      return {j, 3, false, code, SlotKind::All};
    }
  }
  return {};
}

// Takes every held subfield with the code into the collected text; returns how many.
int takeHeld(std::string& held, char code, std::string& collected) {
  const std::string mark = {kDelimiter, code};
  int taken = 0;
  for (std::size_t p; (p = held.find(mark)) != std::string::npos;) {
    const std::size_t end = held.find(kDelimiter, p + 2);
    collected += held.substr(p, end == std::string::npos ? std::string::npos : end - p);
    held.erase(p, end == std::string::npos ? std::string::npos : end - p);
    ++taken;
  }
  return taken;
}

}  // namespace

namespace {
// The trimmed text of the field's first $2; "" when it has none.
std::string sourceOf(const std::string& text) {
  const std::size_t two = text.find(std::string{kDelimiter, '2'});
  if (two == std::string::npos) return {};
  const std::size_t end = text.find(kDelimiter, two + 2);
  return platform::Trim(text.substr(two + 2, end == std::string::npos ? std::string::npos : end - two - 2));
}
}  // namespace

bool FieldFitsRequestThesaurus(const std::string& tag, const std::string& indicators, const std::string& text) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (tag == "655" && at(indicators, 1) == "7") {
    if (text.find(std::string{kDelimiter, '2'}) == std::string::npos) return false;
    const std::string source = sourceOf(text);
    if (source == s.PassGenreSource || source == s.OldGenreSource) return true;
    if (!s.OldGenreSource.empty()) return false;
    const std::string_view word = CorrectionReceiver2::SourceWordOfIndicator(at(s.PassOldIndicators, 1));
    s.OldGenreSource = std::string(word.empty() ? kNoSource : word);
    return source == s.OldGenreSource;
  }
  bool fits = true;
  const std::string passFirst = at(s.PassOldIndicators, 0);
  const std::string fieldFirst = at(indicators, 0);
  if (passFirst != "X" && passFirst != fieldFirst) {
    const std::string kind = CorrectionText::tagTail(s.PassOldTag);
    if (kind == "10" || kind == "11") {
    } else if (kind == "00") {
      const auto personal = [](const std::string& c) { return c == "1" || c == "2"; };
      if (!(personal(passFirst) && personal(fieldFirst))) fits = false;
    } else {
      fits = false;
    }
  }
  const std::string passSecond = at(s.PassOldIndicators, 1);
  const std::string fieldSecond = at(indicators, 1);
  if (passSecond != "X" && passSecond != fieldSecond) {
    if (tag == "655") {
      const bool coded = fieldSecond.size() == 1 && fieldSecond[0] >= '1' && fieldSecond[0] <= '6';
      if (!(coded && passSecond == "7" && fieldSecond == s.OldThesaurusIndicator)) fits = false;
    } else if (tag == "810" || tag == "811") {
      CorrectionText::setAt(s.PassOldIndicators, 1, 'X');
    } else {
      fits = false;
    }
  }
  // A subject field with the second indicator 7 belongs to the thesaurus its $2 names: for a
  // request of such a thesaurus (in a subject pass or a pass over every field), only that one.
  const std::string requestSource = CorrectionText::from(s.OldSubjectSource, 2);
  if (fits && (passSecond == "7" || s.OldThesaurusIndicator == "7") && fieldSecond == "7" &&
      CorrectionText::startsWith(tag, "6") && !requestSource.empty())
    fits = platform::asciiUpper(sourceOf(text)) == platform::asciiUpper(platform::Trim(requestSource));
  return fits;
}

// The $x pieces are set aside and dropped.
std::string NumberingToVolume(std::string& nextCode, const std::string& rest) {
  nextCode = "v";
  const std::size_t first = rest.find(kDelimiter);
  if (first == std::string::npos) return rest;
  std::string result;
  bool joined = false;
  const auto join = [&](const std::string& piece) {
    if (!joined) result = piece;
    else if (!result.empty() && result.back() == ',') result += "  " + piece;
    else result += ", " + piece;
    joined = true;
  };
  join(rest.substr(0, first));
  for (std::size_t p = first; p != std::string::npos;) {
    const std::size_t next = rest.find(kDelimiter, p + 1);
    const char code = p + 1 < rest.size() ? rest[p + 1] : ' ';
    const std::size_t start = std::min(rest.size(), p + 2);
    const std::string text = rest.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (code == 'v' || code == 'n' || code == 'p') join(text);
    else if (code != 'x') return rest;
    p = next;
  }
  if (!result.empty() && (result.back() == ',' || result.back() == ';')) {
    result.pop_back();
    result = platform::Trim(result);
  }
  return result;
}

bool FieldAlreadyPresent(const std::string& tag, const std::string& indicators, const std::string& text) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::int16_t saved = record.FldPointer();
  const std::string key = presenceKey(tag, indicators, text);
  bool found = false;
  if (record.FldMoveTop()) {
    while (record.FldMoveNext(true)) {
      if (record.FldDeleted()) continue;
      std::string fieldTag, fieldIndicators, fieldText;
      record.FldLoadInfo(fieldTag, fieldIndicators, fieldText);
      if (at(fieldTag, 0) != at(tag, 0)) continue;
      if (presenceKey(fieldTag, fieldIndicators, fieldText) == key) {
        found = true;
        break;
      }
    }
  }
  record.setFldPointer(saved);
  return found;
}

void HeadingMatchForm(const std::string& format, const std::string& tag, std::string& matchIndicators,
                      const std::string& indicators, std::string& text) {
  matchIndicators = indicators;
  if (at(matchIndicators, 0) == " ") matchIndicators[0] = 'X';
  if (at(matchIndicators, 1) == " ") matchIndicators[1] = 'X';
  if (format != "A") return;
  const std::int16_t position = CorrectionReceiver2::NonfilingIndicatorPosition(format, tag);
  if (position == 0) return;
  const std::string digit = at(matchIndicators, static_cast<std::size_t>(position - 1));
  const int count = digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : 0;
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  if (count <= 0) record.RemoveNonfilingZone(text);
  else if (CorrectionText::holds(text, std::string{kDelimiter, 'a'}))
    text = record.RemoveNonfilingCharacters(format, tag, indicators, text);
  CorrectionText::setAt(matchIndicators, static_cast<std::size_t>(position - 1), 'X');
}

void FillHeldSubfieldSlots(std::string& text, std::string& held) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  for (PatternToken& t : s.SavedSubfields) t.Used = false;
  if (s.SavedSubfields.Count() == 0) {
    held.clear();
    return;
  }
  while (CorrectionText::holds(text, "*") || !held.empty()) {
    const Slot slot = findSlot(text);
    if (slot.Position == std::string::npos) break;
    std::string replacement;
    if (slot.Whole) {
      replacement = held;
      held.clear();
    } else if (!held.empty()) {
      std::string collected;
      const int taken = takeHeld(held, slot.Code, collected);
      if (!collected.empty() && collected.back() == '.') collected = platform::Trim(collected.substr(0, collected.size() - 1));
      const bool met = slot.Kind == SlotKind::All || (slot.Kind == SlotKind::One && taken == 1) ||
                       (slot.Kind == SlotKind::Two && taken == 2) || (slot.Kind == SlotKind::TwoOrMore && taken >= 2);
      if (met) replacement = collected;
    }
    text.replace(slot.Position, slot.Length, replacement);
  }
  held.clear();
}

void DropIdentifiers(std::string& restCode, std::string& restText) {
  const bool coded = restCode.size() == 1 && restCode != " ";
  std::string rest = coded ? std::string{kDelimiter, restCode[0]} + restText : restText;
  bool dropped = false;
  for (std::size_t p = rest.find(kDelimiter); p != std::string::npos;) {
    const std::size_t next = rest.find(kDelimiter, p + 1);
    if (p + 1 < rest.size() && (rest[p + 1] == '0' || rest[p + 1] == '1')) {
      rest.erase(p, next == std::string::npos ? std::string::npos : next - p);
      dropped = true;
      p = rest.find(kDelimiter, p);
    } else {
      p = next;
    }
  }
  if (!dropped) return;
  if (!coded) {
    restText = rest;
  } else if (rest.size() >= 2 && rest[0] == kDelimiter) {
    restCode = std::string(1, rest[1]);
    restText = rest.substr(2);
  } else {
    restCode = " ";
    restText.clear();
  }
}

std::size_t TrailingControlStart(const std::string& text) {
  std::size_t trailing = std::string::npos;
  for (std::size_t p = text.rfind(kDelimiter); p != std::string::npos;
       p = p == 0 ? std::string::npos : text.rfind(kDelimiter, p - 1)) {
    if (p + 1 >= text.size() || std::string_view("01234568").find(text[p + 1]) == std::string_view::npos) break;
    trailing = p;
  }
  return trailing;
}

// The full stop goes before the run of control subfields that ends the field, as MARC
// punctuation places it.
std::string EnsureTerminalPeriod(const std::string& text) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::size_t trailing = TrailingControlStart(text);
  std::string body = text, tail;
  if (trailing != std::string::npos) {
    body = platform::Trim(std::string_view(text).substr(0, trailing));
    tail = text.substr(trailing);
  }
  const std::string last = record.SafeRight(body, 1);
  if (last.empty()) return text;
  std::int16_t digit = -99;
  if (record.CharIsUpper(record.SafeUCase(last)) || record.CharIsNumeric(last, digit)) return body + "." + tail;
  return text;
}

}  // namespace CorrectionEngine
