#include <string>

#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

// Force actions write into the fields-involved entries and mark them changed; the force-rule
// application stores the marked entries back into the record. A position or indicator action
// never changes a length: a value not exactly as long as its positions (or not one character
// for an indicator) is not applied.

std::int16_t RulexClassUtf8::ApplyForceAction(std::int16_t& ruleNumber, MatchSpec& action, std::string& message,
                                              std::int16_t& severity1, std::int16_t severity2) {
  message.clear();
  severity1 = -1;
  switch (action.type) {
    case -3:
      return ForcePositions(action);
    case -4:
      return ForceSubfield(action);
    case -5:
      return ForceIndicator(action);
    case -6:
    case -2:
    case -1:
    case 0:
      return 5;
    default:
      return RunSpecialForceSpec(action, ruleNumber, -1, severity2);
  }
}

std::int16_t RulexClassUtf8::ForcePositions(const MatchSpec& action) {
  if (action.length < 1 || static_cast<std::size_t>(action.length) != action.code.size()) return 5;
  auto longEnough = [&action](const std::string& text) {
    return action.start >= 1 && static_cast<long>(text.size()) + 1 >= static_cast<long>(action.start) + action.length;
  };
  std::int16_t target = 0;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast && target == 0; ++i) {
    const FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (e.Tag == action.Tag && longEnough(e.Text)) target = i;
  }
  if (target == 0) {
    if (action.Tag == "000") {
      AppendFieldInvolved(LeaderInvolved());
      if (!longEnough(m_oMarcRecord.Leader())) return 4;
      target = iFieldsInvolvedLast;
    } else if (action.Tag == "008") {
      if (!m_oMarcRecord.FldFindFirst("008", "")) return 5;
      FieldInvolved field = CurrentFieldInvolved();
      if (!longEnough(field.Text)) return 5;
      AppendFieldInvolved(std::move(field));
      target = iFieldsInvolvedLast;
    } else {
      return 4;
    }
  }
  FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(target)];
  const std::size_t at = static_cast<std::size_t>(action.start - 1);
  if (e.Text.compare(at, action.code.size(), action.code) == 0) return 5;
  e.Text.replace(at, action.code.size(), action.code);
  e.Changed = 1;
  ReportOneChange(m_iForceRuleNumber, m_iForceSeverity1, m_iForceSeverity2, action.Tag,
                  static_cast<std::int16_t>(action.start - 1), action.length,
                  "Position " + std::to_string(action.start) + " in " + action.Tag + " field changed");
  return 5;
}

std::int16_t RulexClassUtf8::ForceIndicator(const MatchSpec& action) {
  if (action.code.size() != 1) return 5;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (e.Tag != action.Tag) continue;
    const std::size_t at = static_cast<std::size_t>(action.start - 1);
    // An entry without that indicator (a control field) is left alone.
    if (action.start < 1 || at >= e.Indicators.size() || e.Indicators[at] == action.code[0]) return 5;
    e.Indicators[at] = action.code[0];
    ReportOneChange(m_iForceRuleNumber, m_iForceSeverity1, m_iForceSeverity2, action.Tag,
                    static_cast<std::int16_t>(action.start - 1), action.length,
                    "Indicator " + std::to_string(action.start) + " in " + action.Tag + " field changed to '" +
                        action.code + "'");
    e.Changed = 1;
    return 5;
  }
  return 5;
}

std::int16_t RulexClassUtf8::ForceSubfield(const MatchSpec& action) {
  const std::size_t split = action.code.find("//");
  const bool hasOld = split != std::string::npos;
  const std::string oldValue = hasOld ? action.code.substr(0, split) : std::string();
  const std::string newValue = hasOld ? action.code.substr(split + 2) : action.code;
  const std::string pattern = action.sfc + oldValue;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
    FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (e.Tag != action.Tag) continue;
    const std::size_t at = e.Text.find(pattern);
    if (at == std::string::npos) continue;
    const std::size_t begin = at + action.sfc.size();
    const std::size_t next = e.Text.find(rulex::kDelimiter, begin);
    const std::size_t end = next == std::string::npos ? e.Text.size() : next;
    if (hasOld && e.Text.compare(begin, end - begin, oldValue) != 0) continue;
    e.Text.replace(begin, end - begin, newValue);
    ReportOneChange(m_iForceRuleNumber, m_iForceSeverity1, m_iForceSeverity2, action.Tag, 0, 0,
                    "Subfield $" + action.sfc.substr(1) + "  text in " + action.Tag + " field changed to '" +
                        action.code + "'");
    e.Changed = 1;
  }
  return 5;
}
