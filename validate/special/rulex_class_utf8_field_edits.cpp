/*
 * Four special kinds are handled here, each a RulexClassUtf8 method that first parses
 * m_sMatchSpecCode through DigestMatchSpec or DigestMatchSpecKept and returns without a result
 * when the digest yields form 0. With correcting at 0 a method only sets m_iTestResult; otherwise
 * it edits the fields-involved entries (setting Changed and usually calling SetSpecialChange) or
 * the record itself (setting m_iRecordModified to -1). CheckFieldWrappers tries the
 * fields-involved entries first and then the record's fields of the tag. The other three methods
 * edit one fields-involved entry chosen by tag.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 13, 40, 43 and 48: wrapper characters around a field or the last subfield of a code, the
// replacement of a subfield, of a text inside subfields, and of subfield codes. Testing mode never
// changes an entry or the record.

namespace {

using rulex::kDelimiter;
using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::kNotApplicable;
using special_tests::FieldTextIsWrapped;
using special_tests::LastSubfieldIsWrapped;
using special_tests::UnwrapFieldText;
using special_tests::UnwrapLastSubfield;

// Kind 13's forms: the field's text or a subfield, over the fields involved then the record, or
// over the record only (",Y").
constexpr std::int16_t kEditFieldForm = 1;
// Forms 1 and 2 get kEditSubfieldOffset added when a "/code" follows the tag, giving the four
// valid forms 1, 2, 11 and 12.
constexpr std::int16_t kEditFieldRecordForm = 2;
constexpr std::int16_t kEditSubfieldOffset = 10;

// Holds one parsed kind 13 spec: the three-character tag, the subfield code (0 for the field
// form), and the opening and closing wrapper characters.
struct FieldWrapperSpec {
  std::string tag;
  char code = 0;
  char opening = 0;
  char closing = 0;
};

// Parses the spec into out and returns its form, or -1 on a bad shape. "245,[]" gives 1,
// "245/a,[]" gives 11 with code 'a', and "245,[],Y" gives 2; "245/" returns -1.
std::int16_t ParseFieldWrapperSpec(std::string_view spec, FieldWrapperSpec& out) {
  std::string cut(spec);
  std::int16_t form = 0;
  if (spec.size() >= 4 && spec[3] == '/') {
    if (spec.size() < 5) return -1;
    out.code = spec[4];
    // Dropping "/x" leaves a string that the field-form checks below can read unchanged, so
    // "245/a,[]" is checked as "245,[]".
    cut = std::string(spec.substr(0, 3)) + std::string(spec.substr(5));
    form = kEditSubfieldOffset;
  }
  if (cut.size() == 6 && cut[3] == ',')
    form += kEditFieldForm;
  else if (cut.size() == 8 && cut[3] == ',' && cut.compare(6, 2, ",Y") == 0)
    form += kEditFieldRecordForm;
  else
    return -1;
  out.tag = cut.substr(0, 3);
  // Tags with a numeric value below 10 are rejected.
  if (special_tests::NumericValue(out.tag) < 10) return -1;
  out.opening = cut[4];
  out.closing = cut[5];
  return form;
}

// Accepts lower-case ASCII letters and digits only.
bool IsSubfieldCode(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

void RulexClassUtf8::CheckFieldWrappers(std::int16_t correcting) {
  const FieldWrapperSpec* kept = nullptr;
  const std::int16_t form = DigestMatchSpecKept(
      13, kept,
      [&](FieldWrapperSpec& parsed) { return ParseFieldWrapperSpec(m_sMatchSpecCode, parsed); },
      [](std::int16_t f) { return f % kEditSubfieldOffset >= 1 && f % kEditSubfieldOffset <= 2 && f <= 12; });
  if (form == 0) return;
  const FieldWrapperSpec& spec = *kept;
  // Form 11 or 12 works on the last subfield of spec.code rather than on the whole field text.
  const bool subfield = form > kEditSubfieldOffset;
  // Forms 2 and 12 skip the fields-involved entries and look at the record only.
  const bool recordOnly = form % kEditSubfieldOffset == kEditFieldRecordForm;
  auto treat = [&](const std::string& text) {
    return subfield ? UnwrapLastSubfield(text, spec.code, spec.opening, spec.closing)
                    : UnwrapFieldText(text, spec.opening, spec.closing);
  };
  auto wrapped = [&](std::string_view text) {
    return subfield ? LastSubfieldIsWrapped(text, spec.code, spec.opening, spec.closing)
                    : FieldTextIsWrapped(text, spec.opening, spec.closing);
  };
  auto change = [&] {
    return "Wrapper characters removed from " + spec.tag + (subfield ? std::string("/") + spec.code : std::string(" field"));
  };
  bool seen = false;
  // Entries run from index 1 to iFieldsInvolvedLast, bounded by the vector size. Only the first
  // wrapped entry of the tag is tested or unwrapped: correcting sets kNoMatch and returns at once.
  if (!recordOnly) {
    for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
      FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
      if (entry.Tag != spec.tag) continue;
      seen = true;
      if (!wrapped(entry.Text)) continue;
      if (correcting == 0) {
        m_iTestResult = kMatch;
        return;
      }
      entry.Text = treat(entry.Text);
      entry.Changed = 1;
      SetSpecialChange(spec.tag, change());
      m_iTestResult = kNoMatch;
      return;
    }
  }
  // Fields of the tag read where they stand: when none is wrapped the cursor is left as the find
  // walk leaves it; otherwise the walk runs.
  bool anyWrapped = !rules::PlainTagList(spec.tag);
  if (!anyWrapped) {
    auto walk = rules::SelectFields(
        m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections, rules::TagSelections::kWrapped, spec.tag,
        [&spec](const std::string& tag) { return rules::PlainTagFits(spec.tag, tag); });
    std::string& text = m_sWalkFieldText;
    bool found = false;
    // The walk stops at the first wrapped field, since one is enough to send control to the record
    // scan.
    for (std::int16_t i = walk.Next(); i >= 0 && !anyWrapped; i = walk.Next()) {
      found = true;
      // The last subfield of the code read where it stands, where that tells.
      std::string_view last;
      // A non-negative result settles the field from the subfield read in place. Only a result of
      // 1 with wrapped subfield text counts as wrapped; -1 falls back to the whole field text.
      const int inPlace = subfield ? rules::LastSubfieldTextOf(walk.Field(i), spec.code, last) : -1;
      if (inPlace >= 0) {
        anyWrapped = inPlace == 1 && special_tests::SubfieldTextIsWrapped(last, spec.opening, spec.closing);
        continue;
      }
      rules::FieldTextInto(walk.Field(i), text);
      anyWrapped = wrapped(text);
    }
    if (!anyWrapped) {
      // The walk's fields count as seen only when none was wrapped, because otherwise the record
      // scan sets seen itself.
      seen = seen || found;
      rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
      m_oMarcRecord.FldFindNext(spec.tag, "");  // at the end: only takes the tag list
    }
  }
  if (anyWrapped) {
    m_oMarcRecord.FldMoveTop();
    // Unlike the entry loop, correcting here goes on through every field of the tag and unwraps
    // each wrapped one; test mode stops with kMatch at the first.
    while (m_oMarcRecord.FldFindNext(spec.tag, "")) {
      seen = true;
      const std::string text = m_oMarcRecord.FldText();
      if (!wrapped(text)) continue;
      if (correcting == 0) {
        m_iTestResult = kMatch;
        return;
      }
      SetSpecialChange(spec.tag, change());
      m_oMarcRecord.setFldText(treat(text));
      m_iRecordModified = -1;
    }
  }
  // In the record-only forms, seeing the tag gives kMatch. Otherwise a field of the tag gives
  // kNoMatch, and no field gives kNotApplicable.
  if (recordOnly)
    m_iTestResult = seen ? kMatch : kNoMatch;
  else
    m_iTestResult = seen ? kNoMatch : kNotApplicable;
}

// The spec reads "245,|b,|b..." where s[5] names the subfield to replace and s[8] onward, after
// BlanksForUnderscores, becomes the new subfield behind a delimiter.
void RulexClassUtf8::ReplaceSubfieldOfField(std::int16_t correcting) {
  std::string tag, subfield;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& s = m_sMatchSpecCode;
        if (s.size() < 10 || s[3] != ',' || s[6] != ',' || s[4] != '|' || s[7] != '|') return -1;
        tag = s.substr(0, 3);
        subfield = kDelimiter + special_tests::BlanksForUnderscores(std::string_view(s).substr(8));
        return 1;
      },
      [](std::int16_t f) { return f == 1; });
  // Tags beginning "00" are left alone.
  if (form == 0 || tag.compare(0, 2, "00") == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(tag);
  if (entry == nullptr) return;
  const std::string designator{kDelimiter, m_sMatchSpecCode[5]};
  const std::size_t at = entry->Text.find(designator);
  if (at == std::string::npos) return;
  // Test mode sets kNoMatch only when the subfield is present; when it is absent the result is
  // left untouched.
  if (correcting == 0) {
    m_iTestResult = kNoMatch;
    return;
  }
  const std::size_t next = entry->Text.find(kDelimiter, at + 2);
  const std::string prefix = entry->Text.substr(0, at);
  const std::string suffix = next == std::string::npos ? std::string() : entry->Text.substr(next);
  // With D for the delimiter and text "DaX DbY DcZ" without blanks, a replacement "DbW" stays in
  // place, giving "DaXDbWDcZ". A replacement "DdW" with another code drops DbY and is appended,
  // giving "DaXDcZDdW". Only the first subfield of the code is replaced.
  entry->Text = subfield.compare(0, 2, designator) == 0 ? prefix + subfield + suffix : prefix + suffix + subfield;
  entry->Changed = 1;
  SetSpecialChange(tag, tag + " field changed");
}

// The spec reads "650/x,old,new", split at the first comma after index 6, so the new text may hold
// commas. "650/x,abc,xyz" gives form 4, one more than the old text's length.
void RulexClassUtf8::ReplaceTextInSubfield(std::int16_t correcting) {
  std::string tag, oldText, newText;
  char code = 0;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& s = m_sMatchSpecCode;
        if (s.size() < 8 || s[3] != '/' || s[5] != ',') return -1;
        tag = s.substr(0, 3);
        code = s[4];
        if (!special_tests::AllDigits(tag) || !IsSubfieldCode(code)) return -1;
        const std::string rest = s.substr(6);
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos || comma < 1) return -1;
        oldText = rest.substr(0, comma);
        newText = rest.substr(comma + 1);
        if (newText == oldText) return -1;
        return static_cast<std::int16_t>(comma + 1);
      },
      [](std::int16_t f) { return f >= 2; });
  if (form == 0) return;
  const std::int16_t i = special_tests::FindFieldInvolved(aFieldsInvolved, iFieldsInvolvedLast, true,
                                                          [&tag](const std::string& t) { return t == tag; });
  // An index of 0 means no entry of the tag was found, and nothing is edited.
  if (i != 0) {
    FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
    std::string text = entry.Text;
    const std::string designator{kDelimiter, code};
    // From the last subfield to the first: an edit moves only the text after the one edited.
    for (std::size_t at = text.rfind(designator); at != std::string::npos;
         at = at == 0 ? std::string::npos : text.rfind(designator, at - 1)) {
      std::size_t from = at + 2;
      for (;;) {
        // The subfield's end is recomputed after each replacement because the text length changes.
        // A match that runs past the next delimiter does not count.
        const std::size_t end = std::min(text.find(kDelimiter, at + 2), text.size());
        const std::size_t found = text.find(oldText, from);
        if (found == std::string::npos || found + oldText.size() > end) break;
        if (correcting == 0) {
          m_iTestResult = kNoMatch;
          return;
        }
        text = m_oMarcRecord.SafeStuff(text, static_cast<std::int32_t>(found + 1),
                                       static_cast<std::int16_t>(oldText.size()), newText);
        from = found + newText.size();  // the search resumes after the inserted text
        entry.Text = text;
        entry.Changed = 1;
      }
    }
  }
  // In correcting mode the result is left as it was.
  if (correcting == 0) m_iTestResult = kMatch;
}

// The spec reads "245,a,2,b": the code, a count, and the new code after the last comma. A count of
// 9 stands for 32000, so every occurrence is renamed. This spec gives form 1.
void RulexClassUtf8::ChangeSubfieldCodes(std::int16_t correcting) {
  std::string tag;
  char code = 0, newCode = 0;
  std::int32_t limit = 0;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& s = m_sMatchSpecCode;
        const std::size_t last = s.rfind(',');
        if (s.size() < 9 || s[3] != ',' || s[5] != ',' || last == std::string::npos || last < 7 ||
            last + 1 >= s.size())
          return -1;
        tag = s.substr(0, 3);
        code = s[4];
        newCode = s[last + 1];
        const std::int32_t n = special_tests::NumericValue(std::string_view(s).substr(6, last - 6));
        if (!special_tests::AllDigits(tag) || !IsSubfieldCode(code) || !IsSubfieldCode(newCode) || n < 1) return -1;
        limit = n == 9 ? 32000 : n;
        return static_cast<std::int16_t>(last - 6);
      },
      [](std::int16_t f) { return f >= 1; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(tag);
  if (entry == nullptr) return;
  std::string text = entry->Text;
  std::int32_t count = 0;
  // Only the first limit subfields of the code are renamed, in text order; the search resumes one
  // character on.
  for (std::size_t at = text.find(std::string{kDelimiter, code}); at != std::string::npos && count < limit;
       at = text.find(std::string{kDelimiter, code}, at + 1)) {
    ++count;
    text[at + 1] = newCode;
  }
  // With no subfield of the code, test mode gives kMatch and correcting mode leaves the result
  // untouched.
  if (count == 0) {
    if (correcting == 0) m_iTestResult = kMatch;
    return;
  }
  if (correcting == 0) {
    m_iTestResult = kNoMatch;  // a code would change; the entry stays as it is
    return;
  }
  // Unlike the other entry edits, this one also sets m_iRecordModified and reports kMatch after
  // correcting, with no SetSpecialChange call.
  entry->Text = std::move(text);
  entry->Changed = 1;
  m_iRecordModified = -1;
  m_iTestResult = kMatch;
}
