/*
 * Checks and corrects coded values in fixed fields against specs read from m_sMatchSpecCode. Each
 * check first parses its spec through DigestMatchSpec, or DigestMatchSpecKept, which hands back a
 * kept parsed spec, and stops when that gives 0. It then reads text from the involved-field table
 * (aFieldsInvolved, up to iFieldsInvolvedLast) or from the record's cursor. With correcting 0 a
 * check only sets m_iTestResult; otherwise it rewrites an entry's Text and sets Changed, or
 * changes the record's 008 directly, reporting through SetSpecialChange or SetSpecialError.
 */
#include <array>
#include <string>
#include <string_view>

#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 2, 4, 5 and 9: coded values at positions of a field, the length of a field or subfield,
// and the order and repeats of the codes of a range. Positions in specs count octets from 0.

namespace {

using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::NumericValue;
using special_tests::PadOrCut;
using special_tests::TrimBlanks;

using rulex::kDelimiter;
// A fill character that CheckRedundantCodes never blanks, however often it repeats.
constexpr char kFill = '|';

// ---- Kind 2 ----

struct CodedPositionSpec {
  // tag names the field whose positions take the value; sourceTag names the field whose subfield
  // supplies it.
  std::string tag, sourceTag;  // TTT and UUU
  char code = 0;
  // first is a 0-based octet position; length stays 1 in form 1 and is q-p+1 in form 2.
  std::int32_t first = 0, length = 1;
};

// "TTT/p,UUU/s" (form 1) or "TTT/p-q,UUU/s" (form 2); -1 for any other text or an end before
// the start.
std::int16_t ParseCodedPositionSpec(std::string_view code, CodedPositionSpec& spec) {
  // Trace "008/35-37,041/a": target "008/35-37", source "041/a", code 'a', positions "35-37",
  // first 35, last 37, length 3, form 2.
  const std::size_t comma = code.find(',');
  if (comma == std::string_view::npos) return -1;
  const std::string_view target = code.substr(0, comma), source = code.substr(comma + 1);
  // Both halves need '/' at index 3 and five characters at least; the code is the fifth character
  // of the source half, and anything after it is ignored.
  if (target.size() < 5 || target[3] != '/' || source.size() < 5 || source[3] != '/') return -1;
  spec.tag = std::string(target.substr(0, 3));
  spec.sourceTag = std::string(source.substr(0, 3));
  spec.code = source[4];
  const std::string_view positions = target.substr(4);
  const std::size_t dash = positions.find('-');
  spec.first = NumericValue(positions.substr(0, dash));
  if (spec.first < 0) return -1;
  // Without a dash the whole positions text is the start, and length keeps its default 1.
  if (dash == std::string_view::npos) return 1;
  const std::int32_t last = NumericValue(positions.substr(dash + 1));
  if (last < spec.first) return -1;
  spec.length = last - spec.first + 1;
  return 2;
}

// ---- Kind 4 ----

// Operators by form number, from 1.
constexpr std::array<std::string_view, 6> kLengthOperators = {"=", "<", ">", "<=", ">=", "<>"};

struct LengthSpec {
  std::string tag;
  char code = 0;  // 0 for the field form
  special_tests::Relation relation = special_tests::Relation::Equal;
  std::int32_t number = 0;
};

// "TTT,op,n" or "TTT/s,op,n": the operator's form number, -1 for any other text.
std::int16_t ParseLengthSpec(std::string_view code, LengthSpec& spec) {
  const std::size_t comma = code.find(',');
  // The subfield form has its first comma at 5, e.g. "100/a,<=,20"; the field form has it at 3,
  // e.g. "245,>,0".
  const bool subfield = comma == 5 && code[3] == '/';
  if (comma != 3 && !subfield) return -1;
  const std::size_t second = code.find(',', comma + 1);
  if (second == std::string_view::npos) return -1;
  const std::string_view op = code.substr(comma + 1, second - comma - 1);
  std::int16_t form = 0;
  // The operator must equal a whole entry, so "<=" matches only entry 4 and gives form 4.
  for (std::size_t i = 0; i < kLengthOperators.size(); ++i)
    if (op == kLengthOperators[i]) form = static_cast<std::int16_t>(i + 1);
  if (form == 0) return -1;
  spec.tag = std::string(code.substr(0, 3));
  spec.code = subfield ? code[4] : 0;
  spec.relation = *special_tests::ParseRelation(op);
  // The number is read after the last comma of the whole code.
  spec.number = NumericValue(code.substr(code.rfind(',') + 1));
  return form;
}

// ---- Kinds 5 and 9 ----

struct RangeSpec {
  std::string tag;
  std::int32_t first = 0, length = 0;
};

// "TTT/p-q" with two positions at least: form 2, or -1. With a misplaced "/" kind 5 ignores the
// spec (0) and kind 9 refuses it.
std::int16_t ParseRangeSpec(std::string_view code, bool ignoreMisplacedSlash, RangeSpec& spec) {
  // CheckCodeOrder passes true, so its spec is skipped with 0; CheckRedundantCodes passes false
  // and refuses it.
  if (code.find('/') != 3) return ignoreMisplacedSlash ? 0 : -1;
  const std::string_view positions = code.substr(4);
  const std::size_t dash = positions.find('-');
  if (dash == std::string_view::npos) return -1;
  const std::int32_t p = NumericValue(positions.substr(0, dash));
  const std::int32_t q = NumericValue(positions.substr(dash + 1));
  // Trace "008/18-21": p 18, q 21, length 4, form 2; "008/18-18" gives length 1 and is refused.
  if (q < 1 || p < 0 || q - p + 1 < 2) return -1;
  spec.tag = std::string(code.substr(0, 3));
  spec.first = p;
  spec.length = q - p + 1;
  return 2;
}

// The only form DigestMatchSpec accepts for kinds 5 and 9.
bool IsRangeForm(std::int16_t form) { return form == 2; }

// True when the text holds every octet of the range; e.g. a 40-octet text reaches 35-37 because 35
// + 3 = 38 <= 40.
bool Reaches(const std::string& text, std::int32_t first, std::int32_t length) {
  return text.size() >= static_cast<std::size_t>(first) + static_cast<std::size_t>(length);
}

}  // namespace

void RulexClassUtf8::CheckCodedPosition(std::int16_t correcting) {
  CodedPositionSpec spec;
  if (DigestMatchSpec([&] { return ParseCodedPositionSpec(m_sMatchSpecCode, spec); },
                      [](std::int16_t f) { return f == 1 || f == 2; }) == 0)
    return;
  // target keeps the index of the last involved entry with the target tag, sourcePointer the
  // FieldPointer of the last with the source tag; 0 and -1 mean none.
  std::int16_t target = 0;
  std::int32_t sourcePointer = -1;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (e.Tag == spec.tag) target = i;
    if (e.Tag == spec.sourceTag) sourcePointer = e.FieldPointer;
  }
  // The current positions are read from the record's first 008, whatever tag the spec targets.
  if (!m_oMarcRecord.FldFindFirst("008", "")) return;
  const std::string fixed = m_oMarcRecord.FldText();
  const auto first = static_cast<std::size_t>(spec.first), length = static_cast<std::size_t>(spec.length);
  if (!Reaches(fixed, spec.first, spec.length) || sourcePointer < 0) return;
  m_oMarcRecord.setFldPointer(static_cast<std::int16_t>(sourcePointer));
  // Only the first subfield with the code supplies the value.
  if (!m_oMarcRecord.SfdFindFirst(std::string(1, spec.code), "")) return;
  std::string value = m_oMarcRecord.SfdText();
  const std::string current = fixed.substr(first, length);
  // Trace with length 3: "engl" is cut to "eng"; "en" is padded to "en " only when the current
  // range starts or ends with a blank, e.g. "   ", and against "fre" the check stops without a
  // result.
  if (value.size() > length) {
    value.resize(length);
  } else if (value.size() < length) {
    // A shorter code is compared only with a range that is not filled out.
    if (current.front() != ' ' && current.back() != ' ') return;
    value.resize(length, ' ');
  }
  if (correcting == 0) {
    m_iTestResult = value == current ? kMatch : kNoMatch;
    return;
  }
  if (value == current) return;

  bool listed = true;
  // A 041 code is looked up in the coded-value list of Type 1, a 044 code in Type 2; any other
  // source tag counts as listed.
  const std::int16_t listType = spec.sourceTag == "041" ? 1 : spec.sourceTag == "044" ? 2 : 0;
  if (listType != 0) {
    listed = false;
    bool haveList = false;
    for (std::int16_t i = 1; i <= iCodedValuesLast; ++i) {
      const CodedValue& list = aCodedValues[static_cast<std::size_t>(i)];
      if (list.Type != listType) continue;
      haveList = true;
      // Only the first list of the type is used; the value counts as listed when it appears
      // followed by "*" anywhere in the list.
      listed = list.List.find(value + "*") != std::string::npos;
      break;
    }
    // Without the list the value cannot be judged: said once, and nothing is changed.
    if (!haveList) {
      // The flag keeps the message to one box for as long as it stays set.
      if (!m_bCodedValueListMissingSaid) {
        m_bCodedValueListMissingSaid = true;
        platform::MsgBox(std::string("Codes of ") + (listType == 1 ? "041" : "044") +
                             " are not copied into the 008: the tag tables give no 008 " +
                             (listType == 1 ? "language" : "country") + " list",
                         platform::kOkOnly, "Rulex");
      }
      return;
    }
  }
  if (!listed) {
    // The position is shown as its last two digits: 7 gives "007" and so "07", 35 gives "0035" and
    // so "35".
    const std::string position = "00" + std::to_string(spec.first);
    SetSpecialError(spec.tag,
                    "Value (" + value + ") in " + spec.sourceTag + "/" + spec.code + " not value for use in " + spec.tag +
                        "/" + position.substr(position.size() - 2),
                    5, 9);
    return;
  }
  // With an involved entry for the tag, that entry takes the 008 text with the range replaced;
  // without one, the record's 008 is changed in place and the record is marked modified.
  if (target != 0) {
    FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(target)];
    entry.Text = fixed;
    entry.Text.replace(first, length, value);
    entry.Changed = 1;
    SetSpecialChange(spec.tag, "Position " + std::to_string(spec.first) + " in " + spec.tag + " field changed");
    return;
  }
  m_oMarcRecord.Change008Value(static_cast<std::int16_t>(spec.first), value);
  m_iRecordModified = -1;
}

void RulexClassUtf8::TestFieldLength() {
  const LengthSpec* kept = nullptr;
  if (DigestMatchSpecKept(
          4, kept, [&](LengthSpec& parsed) { return ParseLengthSpec(m_sMatchSpecCode, parsed); },
          [](std::int16_t f) { return f >= 1 && f <= 6; }) == 0)
    return;
  const LengthSpec& spec = *kept;
  // The involved entry whose tag equals the spec's tag; 0 leaves m_iTestResult as it was.
  const std::int16_t i = special_tests::FindFieldInvolved(aFieldsInvolved, iFieldsInvolvedLast, true,
                                                          [&](const std::string& t) { return t == spec.tag; });
  if (i == 0) return;
  m_oMarcRecord.setFldPointer(static_cast<std::int16_t>(aFieldsInvolved[static_cast<std::size_t>(i)].FieldPointer));
  std::string text;
  if (spec.code != 0) {
    // A missing subfield leaves the text empty, so its length is 0.
    if (m_oMarcRecord.SfdFindFirst(std::string(1, spec.code), "")) text = m_oMarcRecord.SfdText();
  } else {
    text = m_oMarcRecord.FldText();
    // Only the leading delimiter and its code are dropped; later designators count toward the
    // length.
    if (!text.empty() && text[0] == kDelimiter) text.erase(0, 2);
  }
  // The length counts octets.
  const auto length = static_cast<std::int64_t>(text.size());
  // Trace "100/a,<=,20" with a 25-octet subfield: comparison 1, and "<=" does not hold, so no
  // match.
  const int comparison = length < spec.number ? -1 : length > spec.number ? 1 : 0;
  m_iTestResult = special_tests::RelationHolds(spec.relation, comparison) ? kMatch : kNoMatch;
}

void RulexClassUtf8::CheckCodeOrder(std::int16_t correcting) {
  RangeSpec spec;
  if (DigestMatchSpec([&] { return ParseRangeSpec(m_sMatchSpecCode, true, spec); }, IsRangeForm) == 0) return;
  const auto first = static_cast<std::size_t>(spec.first), length = static_cast<std::size_t>(spec.length);
  // After one entry needs a change, every later entry of the tag gets kNoMatch or is rewritten,
  // even if its own codes are in order.
  bool needsChange = false;  // once set, stays set for the later entries of the tag
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
    FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (entry.Tag != spec.tag) continue;
    const bool examined = Reaches(entry.Text, spec.first, spec.length);
    std::string codes;
    if (examined) {
      const std::string range = entry.Text.substr(first, length);
      // A leading blank before a code means the codes are not left-aligned, e.g. " ab" needs to
      // become "ab".
      if (!range.empty() && range.front() == ' ' && range.find_first_not_of(' ') != std::string::npos) needsChange = true;
      codes = TrimBlanks(range);
      // A true result from the sort is taken as a change in order.
      if (special_tests::BubbleSort(codes)) needsChange = true;
      // Walking down from the end keeps the earlier indexes valid while erasing; sorted "abb"
      // becomes "ab".
      for (std::size_t k = codes.size(); k-- > 1;)
        if (codes[k] == codes[k - 1]) {
          codes.erase(k, 1);
          needsChange = true;
        }
    }
    if (!needsChange) {
      if (correcting == 0) m_iTestResult = kMatch;
      continue;
    }
    if (correcting == 0) {
      // Testing never rewrites an entry.
      m_iTestResult = kNoMatch;
      continue;
    }
    // An entry too short for the range is left untouched even while needsChange holds.
    if (!examined) continue;
    // The new codes go back into the range through PadOrCut with the range's length.
    entry.Text.replace(first, length, PadOrCut(codes, length));
    entry.Changed = 1;
    SetSpecialChange(spec.tag, "Order of " + std::to_string(spec.length) + " codes in " + spec.tag +
                                   " field at position " + std::to_string(spec.first) + " changed");
  }
}

void RulexClassUtf8::CheckRedundantCodes(std::int16_t correcting) {
  RangeSpec spec;
  if (DigestMatchSpec([&] { return ParseRangeSpec(m_sMatchSpecCode, false, spec); }, IsRangeForm) == 0) return;
  // Only the first involved entry with the tag is checked.
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr || !Reaches(entry->Text, spec.first, spec.length)) return;
  const auto first = static_cast<std::size_t>(spec.first), length = static_cast<std::size_t>(spec.length);
  const std::string current = entry->Text.substr(first, length);
  std::string codes = TrimBlanks(current);
  if (codes.empty()) return;
  // Each code stays at its first occurrence; fill characters stay.
  for (std::size_t k = codes.size(); k-- > 0;) {
    if (codes[k] == kFill) continue;
    const std::size_t other = codes.find(codes[k]);
    if (other != k || codes.find(codes[k], k + 1) != std::string::npos) codes[k] = ' ';
  }
  // Only redundant codes lead on; codes merely out of order match here.
  if (PadOrCut(codes, length) == current) return;
  if (correcting == 0) {
    m_iTestResult = kNoMatch;
    return;
  }
  // The relief codes of maps keep their order.
  const std::string& in = m_oMarcRecord.MarcRecordIn();
  // Leader octet 6 of the incoming record and the range's start decide whether the sort is
  // skipped.
  const bool map = in.size() > 6 && (in[6] == 'e' || in[6] == 'f') && spec.first == 18;
  if (!map) special_tests::BubbleSort(codes);
  // After the sort the result is compared again, so a rewrite that changes nothing is neither
  // stored nor reported.
  const std::string result = PadOrCut(TrimBlanks(codes), length);
  if (result == current) return;
  entry->Text.replace(first, length, result);
  entry->Changed = 1;
  SetSpecialChange(spec.tag, "Redundant codes removed and remaining codes resorted in " + spec.tag +
                                 " field at position " + std::to_string(spec.first));
}
