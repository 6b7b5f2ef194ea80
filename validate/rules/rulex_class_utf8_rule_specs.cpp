#include <string>

#include "platform/runtime.h"
#include "validate/rules/live_fields.h"
#include "validate/rules/rule_line.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

// The built-in match specs. Each looks at the involved entries of its tag first and searches
// the record (its non-deleted fields in order) only when none has the tag; the field found
// joins the involved entries.

bool RulexClassUtf8::SpecTagMatches(const std::string& specTag, const std::string& tag) const {
  if (tag.empty()) return false;
  // Two tags of three digits fit exactly when they are the same.
  if (const int spec = validation::tagNumber(specTag); spec >= 0) {
    if (const int number = validation::tagNumber(tag); number >= 0) return spec == number;
  }
  return rules::PlainTagList(specTag) ? rules::PlainTagFits(specTag, tag) : m_oMarcRecord.TagCompare(specTag, tag);
}

FieldInvolved RulexClassUtf8::CurrentFieldInvolved() const {
  FieldInvolved entry;
  m_oMarcRecord.FldLoadInfo(entry.Tag, entry.Indicators, entry.Text);
  entry.FieldPointer = m_oMarcRecord.FldPointer();
  return entry;
}

FieldInvolved RulexClassUtf8::LeaderInvolved() const {
  return FieldInvolved{"000", 0, "  ", 0, m_oMarcRecord.Leader()};
}

std::int16_t RulexClassUtf8::TestFieldSpec(const MatchSpec& spec) {
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i)
    if (SpecTagMatches(spec.Tag, aFieldsInvolved[static_cast<std::size_t>(i)].Tag)) return 3;
  if (spec.Tag == "000") {
    AppendFieldInvolved(LeaderInvolved());
    return 3;
  }
  if (m_oMarcRecord.FldMoveTop()) {
    while (m_oMarcRecord.FldMoveNext(true)) {
      if (!SpecTagMatches(spec.Tag, m_oMarcRecord.FldTag())) continue;
      AppendFieldInvolved(CurrentFieldInvolved());
      return 3;
    }
  }
  return 4;
}

std::int16_t RulexClassUtf8::TestSubfieldPresent(const MatchSpec& spec) {
  bool seen = false;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (!SpecTagMatches(spec.Tag, e.Tag)) continue;
    if (e.Text.find(spec.sfc) != std::string::npos) return 3;
    seen = true;
  }
  if (seen) return 4;
  if (m_oMarcRecord.FldMoveTop()) {
    while (m_oMarcRecord.FldMoveNext(true)) {
      if (!SpecTagMatches(spec.Tag, m_oMarcRecord.FldTag())) continue;
      seen = true;
      if (m_oMarcRecord.FldText().find(spec.sfc) == std::string::npos) continue;
      AppendFieldInvolved(CurrentFieldInvolved());
      return 3;
    }
  }
  return seen ? 4 : 5;
}

std::int16_t RulexClassUtf8::TestPositions(const MatchSpec& spec) {
  bool seen = false;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (!SpecTagMatches(spec.Tag, e.Tag)) continue;
    seen = true;
    if (rules::PositionsMatch(e.Text, spec.start, spec.length, spec.code)) return 3;
  }
  if (spec.Tag == "000") {
    AppendFieldInvolved(LeaderInvolved());
    return rules::PositionsMatch(m_oMarcRecord.Leader(), spec.start, spec.length, spec.code) ? 3 : 4;
  }
  // The fields are read where they stand; the cursor ends as the walk with it would leave it.
  auto walk = rules::SelectFields(m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections,
                                  rules::TagSelections::kSpecTag, spec.Tag,
                                  [this, &spec](const std::string& tag) { return SpecTagMatches(spec.Tag, tag); });
  std::string& text = m_sWalkFieldText;
  for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
    seen = true;
    rules::FieldTextInto(walk.Field(p), text);
    if (!rules::PositionsFit(text, spec.start, spec.length)) continue;
    const bool match = rules::PositionsMatch(text, spec.start, spec.length, spec.code);
    if (spec.length == 1 && !match) continue;
    rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), p);
    AppendFieldInvolved(CurrentFieldInvolved());
    return match ? 3 : 4;
  }
  rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
  return seen ? 4 : 5;
}

std::int16_t RulexClassUtf8::TestSubfieldValue(const MatchSpec& spec, bool normalize) {
  bool entrySeen = false;
  bool lastHeld = false;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (!SpecTagMatches(spec.Tag, e.Tag)) continue;
    entrySeen = true;
    lastHeld = false;
    for (std::size_t at = e.Text.find(spec.sfc); at != std::string::npos; at = e.Text.find(spec.sfc, at + 1)) {
      lastHeld = true;
      const std::size_t begin = at + spec.sfc.size();
      const std::size_t end = e.Text.find(rulex::kDelimiter, begin);
      const std::size_t count = end == std::string::npos ? end : end - begin;
      std::string value = platform::Trim(std::string_view(e.Text).substr(begin, count));
      if (normalize) value = m_oMarcRecord.NormString(value, true);
      if (rules::ValueMatches(value, spec.code, spec.compare)) return 3;
    }
  }
  if (entrySeen) return lastHeld ? 4 : 5;

  const std::string code = spec.sfc.substr(1);
  bool seen = false;
  if (m_oMarcRecord.FldMoveTop()) {
    while (m_oMarcRecord.FldMoveNext(true)) {
      if (!SpecTagMatches(spec.Tag, m_oMarcRecord.FldTag()) || !m_oMarcRecord.SfdMoveTop()) continue;
      while (m_oMarcRecord.SfdMoveNext()) {
        if (m_oMarcRecord.SfdCode() != code) continue;
        seen = true;
        const std::string value = normalize ? m_oMarcRecord.SfdNorm() : m_oMarcRecord.SfdText();
        if (!rules::ValueMatches(value, spec.code, spec.compare)) continue;
        // The entry carries no tag, so no later spec finds it by tag.
        AppendFieldInvolved(FieldInvolved{"", m_oMarcRecord.FldPointer(), "", 0, value});
        return 3;
      }
    }
  }
  return seen ? 4 : 5;
}

std::int16_t RulexClassUtf8::TestIndicator(const MatchSpec& spec) {
  auto satisfies = [&spec](const std::string& indicators) {
    const std::size_t at = static_cast<std::size_t>(spec.start - 1);
    return spec.start >= 1 && at < indicators.size() && spec.code.find(indicators[at]) != std::string::npos;
  };
  bool seen = false;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (!SpecTagMatches(spec.Tag, e.Tag)) continue;
    if (satisfies(e.Indicators)) return 3;
    seen = true;
  }
  if (seen) return 4;
  if (m_oMarcRecord.FldMoveTop()) {
    while (m_oMarcRecord.FldMoveNext(true)) {
      if (!SpecTagMatches(spec.Tag, m_oMarcRecord.FldTag())) continue;
      seen = true;
      if (!satisfies(m_oMarcRecord.FldInd())) continue;
      AppendFieldInvolved(CurrentFieldInvolved());
      return 3;
    }
  }
  return seen ? 4 : 5;
}

