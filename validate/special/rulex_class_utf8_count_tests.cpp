#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 14 and 15: counts of fields, subfields or indicator values. The field counts walk the
// record's live fields once per call.

namespace {

using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::Relation;

// Base forms of kind 14; the relation's index is added to them.
constexpr std::int16_t kFields = 1;
constexpr std::int16_t kSubfields = 11;
constexpr std::int16_t kIndicators = 21;

struct CountSpec {
  std::string tag;
  std::string codes;     // subfield form
  std::size_t indicator = 0;  // indicator form: 1 or 2
  char value = 0;
  Relation relation = Relation::Equal;
  std::int32_t number = 0;
};

// Reads "TTT,op,n", "TTT/codes,op,n" or "TTT:i=v,op,n"; the form, or -1 when it does not fit.
std::int16_t ParseCountSpec(std::string_view code, CountSpec& spec) {
  const std::size_t comma = code.find(',');
  if (comma == std::string_view::npos) return -1;
  const std::string_view item = code.substr(0, comma);
  const std::string_view rest = code.substr(comma + 1);
  const bool subfieldForm = item.size() >= 4 && item[3] == '/';
  const bool digitTag = special_tests::AllDigits(item.substr(0, 3));
  std::int16_t base = -1;
  if (item.size() == 3) {
    base = kFields;
  } else if (item.size() == 5) {
    if (subfieldForm) base = kSubfields;
  } else if (item.size() == 7 && subfieldForm && digitTag) {
    base = kSubfields;
  } else if (item.size() == 7) {
    const std::int32_t i = special_tests::NumericValue(item.substr(4, 1));
    if (item[3] == ':' && (i == 1 || i == 2) && item[5] == '=') {
      base = kIndicators;
      spec.indicator = static_cast<std::size_t>(i);
      spec.value = item[6];
    }
  } else if (subfieldForm && digitTag) {
    base = kSubfields;
  }
  if (base < 0) return -1;
  spec.tag = std::string(item.substr(0, 3));
  if (base == kSubfields) spec.codes = std::string(item.substr(4));

  const std::size_t next = rest.find(',');
  if (next == std::string_view::npos) return -1;
  const std::optional<Relation> relation = special_tests::ParseRelation(rest.substr(0, next));
  if (!relation) return -1;
  spec.relation = *relation;
  spec.number = special_tests::NumericValue(code.substr(code.rfind(',') + 1));
  return static_cast<std::int16_t>(base + static_cast<std::int16_t>(*relation));
}

bool KnownCountForm(std::int16_t form) {
  for (const std::int16_t base : {kFields, kSubfields, kIndicators})
    if (form >= base && form <= base + 5) return true;
  return false;
}

// The pattern a tag is compared with: "6XX" gives "6", "65X" gives "65".
std::string CountedTagPattern(std::string tag) {
  if (tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "XX") == 0)
    tag.resize(tag.size() - 2);
  else if (!tag.empty() && tag.back() == 'X')
    tag.pop_back();
  return tag;
}

// The subfields of the codes in a field text: each code counted once, its pairs overwritten as
// they are counted; empty codes count every subfield.
std::int32_t CountSubfields(std::string text, const std::string& codes) {
  const char delimiter = rulex::kDelimiter;
  if (codes.empty()) return static_cast<std::int32_t>(std::count(text.begin(), text.end(), delimiter));
  std::int32_t count = 0;
  for (const char code : codes) {
    const char pair[] = {delimiter, code};
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(std::string_view(pair, 2), from)) != std::string::npos;) {
      ++count;
      text[at] = text[at + 1] = 'x';
      // Overwriting may make a delimiter just before it the start of a new pair.
      from = at == 0 ? 0 : at - 1;
    }
  }
  return count;
}

}  // namespace

void RulexClassUtf8::TestOccurrenceCount() {
  const CountSpec* kept = nullptr;
  const std::int16_t form = DigestMatchSpecKept(
      14, kept, [&](CountSpec& parsed) { return ParseCountSpec(m_sMatchSpecCode, parsed); },
      KnownCountForm);
  if (form == 0) return;
  const CountSpec& spec = *kept;
  // Digits and capitals are their own capitals.
  const std::string pattern =
      CountedTagPattern(rules::PlainTagList(spec.tag) ? spec.tag : m_oMarcRecord.SafeUCase(spec.tag));

  std::int32_t count = 0;
  if (form >= kSubfields && form < kIndicators) {
    const std::int16_t i = special_tests::FindFieldInvolved(
        aFieldsInvolved, iFieldsInvolvedLast, true,
        [&](const std::string& tag) { return m_oMarcRecord.TagCompare(pattern, tag); });
    if (i == 0) {
      m_iTestResult = kMatch;
      return;
    }
    count = CountSubfields(aFieldsInvolved[static_cast<std::size_t>(i)].Text, spec.codes);
  } else {
    // The fields are read where they stand; the cursor ends as the walk with it would leave it.
    const bool plain = rules::PlainTagList(pattern);
    auto walk = rules::SelectFields(m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections,
                                    rules::TagSelections::kCounted, pattern, [&](const std::string& tag) {
                                      return plain ? rules::PlainTagFits(pattern, tag)
                                                   : m_oMarcRecord.TagCompare(pattern, tag);
                                    });
    for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
      const Utf8MarcRecordClass::FldEntry& field = walk.Field(p);
      if (form >= kIndicators) {
        // The indicators as FldInd gives them: none for a control field.
        const bool control = field.IsControl || rules::BeginsZeroZero(field.Tag);
        const std::string_view indicators = control ? std::string_view() : std::string_view(field.Indicators);
        if (indicators.size() < spec.indicator || indicators[spec.indicator - 1] != spec.value) continue;
      }
      ++count;
    }
    rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
  }
  const int comparison = count < spec.number ? -1 : count > spec.number ? 1 : 0;
  m_iTestResult = special_tests::RelationHolds(spec.relation, comparison) ? kMatch : kNoMatch;
}

void RulexClassUtf8::TestTagCountsEqual() {
  const std::string_view code = m_sMatchSpecCode;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t { return code.size() == 7 && code.find(',') == 3 ? 1 : -1; },
      [](std::int16_t f) { return f == 1; });
  if (form == 0) return;
  const std::string_view first = code.substr(0, 3), second = code.substr(4);
  std::int32_t firstCount = 0, secondCount = 0;
  if (m_oMarcRecord.FldMoveTop()) {
    while (m_oMarcRecord.FldMoveNext(true)) {
      const std::string tag = m_oMarcRecord.FldTag();
      if (tag == first) ++firstCount;
      if (tag == second) ++secondCount;
    }
  }
  if (firstCount != secondCount)
    m_iTestResult = kNoMatch;
  else if (firstCount != 0)
    m_iTestResult = kMatch;
}
