#include <string>

#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

// The correcting force pass: rules marked "F" apply their actions and the marked entries are
// written back into the record; rules marked "T" are evaluated and reported as test rules.

namespace {

using rulex::fits;

}  // namespace

void RulexClassUtf8::ApplyForceRuleSet(RuleSet& set) {
  if (!PrepareFieldsInvolved()) return;
  const std::string& format = m_sMarcRecordFormat;

  if (set.sTagList.find("000") != std::string::npos) {
    for (std::int16_t i = 1; i <= set.iLast; ++i) {
      RuleGroup& g = set.a[static_cast<std::size_t>(i)];
      if (g.Tag != "000" || !fits(g.Formats, format)) continue;
      for (std::int16_t j = 1; j <= g.Last; ++j) {
        PrimaryTest& t = g.Tests[static_cast<std::size_t>(j)];
        const FieldInvolved leader{"000", 0, "", 0, m_oMarcRecord.Leader()};
        if (fits(t.Formats, format)) ApplyPrimaryTest(t, leader, RulePhase::Leader, "000");
      }
    }
  }

  // The cursor stands only on the fields of the rules' tags, and ends as the walk with it would end.
  if (!set.sTagList.empty()) {
    rules::ForEachFieldOfTags(m_oMarcRecord, set.sTagList, m_oForcedTagPositions,
                              [&](std::int16_t pointer, const std::string& tag) {
      bool gone = false;
      for (std::int16_t i = 1; i <= set.iLast && !gone; ++i) {
        RuleGroup& g = set.a[static_cast<std::size_t>(i)];
        if (g.Tag != tag || !fits(g.Formats, format)) continue;
        for (std::int16_t j = 1; j <= g.Last && !gone; ++j) {
          PrimaryTest& t = g.Tests[static_cast<std::size_t>(j)];
          if (!fits(t.Formats, format)) continue;
          m_oMarcRecord.setFldPointer(pointer);
          FieldInvolved& primary = m_oRulePrimary;
          m_oMarcRecord.FldLoadInfo(primary.Tag, primary.Indicators, primary.Text);
          primary.FieldPointer = m_oMarcRecord.FldPointer();
          primary.Changed = 0;
          gone = !ApplyPrimaryTest(t, primary, RulePhase::Field, primary.Tag);
        }
      }
      m_oMarcRecord.setFldPointer(pointer);
    });
  }

  for (std::int16_t n = 1; n <= set.iNotLast; ++n) {
    const NotTestRef& ref = set.aNot[static_cast<std::size_t>(n)];
    if (m_sTagsPresent.find(ref.Tag) != std::string::npos) continue;
    PrimaryTest& t = set.a[static_cast<std::size_t>(ref.Group)].Tests[static_cast<std::size_t>(ref.Test)];
    if (fits(t.Formats, format)) ApplyPrimaryTest(t, FieldInvolved{}, RulePhase::AbsentField, ref.Tag);
  }
}

bool RulexClassUtf8::ApplyPrimaryTest(PrimaryTest& test, const FieldInvolved& primary, RulePhase phase,
                                      const std::string& reportTag) {
  FieldInvolved& kept = m_oForceKept;
  kept = primary;
  kept.Changed = 0;
  const std::int16_t pointer = m_oMarcRecord.FldPointer();
  auto restart = [&] {
    aFieldsInvolved[1] = kept;
    iFieldsInvolvedLast = 1;
    if (phase == RulePhase::Field) m_oMarcRecord.setFldPointer(pointer);
  };
  restart();
  if (EvaluateMatchSpec(test.TPrimary, 0, -1, -1) != 3) return true;

  // After a change of the primary field the rules go on from the rule that made it (its
  // refinements asked again), past the action that made it: the rules before it, and its own
  // actions up to that one, ran on this field already and are not applied a second time; the
  // rules after it run on the changed field. Each re-evaluation so starts past the last, and
  // there are no more of them than actions.
  std::int16_t resume = 0, resumeRule = 0, startRule = 1;
  bool again = true;
  while (again) {
    again = false;
    for (std::int16_t k = startRule; k <= test.Last && !again; ++k) {
      ValidationRule& rule = test.Individuals[static_cast<std::size_t>(k)];
      const std::int16_t skipTo = k == resumeRule ? resume : 0;
      if (k == resumeRule) resume = resumeRule = 0;
      if (!fits(rule.Formats, m_sMarcRecordFormat)) continue;
      bool passed = true;
      for (std::int16_t l = 1; l <= rule.RLast && passed; ++l) {
        const std::int16_t result =
            EvaluateMatchSpec(rule.Refinements[static_cast<std::size_t>(l)], rule.rule, -1, -1);
        if (rule.Rif == -1) {
          passed = result == 3;
        } else if (result == 3) {
          return true;
        } else {
          passed = result == 4 && l < rule.RLast;
        }
      }
      if (!passed) {
        restart();
        continue;
      }

      if (rule.Marker != "F") {
        bool holds = rule.Aif == -1;
        for (std::int16_t l = 1; l <= rule.ALast; ++l) {
          MatchSpec& spec = rule.Actions[static_cast<std::size_t>(l)];
          const std::int16_t result = EvaluateMatchSpec(spec, rule.rule, -1, -1);
          const bool ok = result == 3 || (result == 5 && spec.tf == -1);
          if (rule.Aif == -1 && !ok) {
            holds = false;
            break;
          }
          if (rule.Aif != -1 && ok) {
            holds = true;
            break;
          }
        }
        if (!holds)
          ReportOneError(rule.rule, rule.ECode1, rule.ECode2, reportTag, 0, 0, FillExtraErrorInfo(rule.EText),
                         rule.op);
        restart();
        continue;
      }

      std::int16_t first = 1;
      if (skipTo > 0) {
        if (skipTo >= rule.ALast) {
          restart();
          continue;
        }
        first = static_cast<std::int16_t>(skipTo + 1);
      }
      if (phase == RulePhase::Field)
        for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) aFieldsInvolved[static_cast<std::size_t>(i)].Changed = 0;

      for (std::int16_t l = first; l <= rule.ALast && !again; ++l) {
        MatchSpec& action = rule.Actions[static_cast<std::size_t>(l)];
        std::int16_t s1 = 0, s2 = 0;
        if (rule.FCode1 > 0 || rule.FCode2 > 0) {
          s1 = rule.FCode1;
          s2 = rule.FCode2;
        } else if (action.type < 0 && -action.type <= INTCHG_Max) {
          s1 = gblaInternalChange[static_cast<std::size_t>(-action.type)].SeverityCode1;
          s2 = gblaInternalChange[static_cast<std::size_t>(-action.type)].SeverityCode2;
        }
        m_iForceRuleNumber = rule.rule;
        m_iForceSeverity1 = s1;
        m_iForceSeverity2 = s2;
        std::int16_t ruleNumber = rule.rule, given1 = s1;
        std::string message;
        ApplyForceAction(ruleNumber, action, message, given1, s2);

        bool changed = false, gone = false;
        for (std::int16_t i = 1; i <= iFieldsInvolvedLast; ++i) {
          FieldInvolved& e = aFieldsInvolved[static_cast<std::size_t>(i)];
          // The placeholder of the absent-field phase and entries without a tag are never stored.
          if (e.Tag.empty() || e.Changed == 0) continue;
          const std::int16_t second = action.type > 0 ? rule.FCode2 : 0;
          if (e.Changed == 1) {
            if (e.Tag == "000") {
              m_oMarcRecord.setLeader(e.Text);
            } else {
              m_oMarcRecord.setFldPointer(static_cast<std::int16_t>(e.FieldPointer));
              m_oMarcRecord.FldReset(e.Tag, e.Indicators, e.Text);
            }
            m_bRecordModified = true;
            if (phase == RulePhase::AbsentField)
              ReportOneChange(rule.rule, -1, second, e.Tag, 0, 0, rule.FText);
            if (i == 1) {
              e.Changed = 0;
              changed = true;
              resume = l;
              resumeRule = startRule = k;
            }
          } else if (e.Changed == 2 && e.Tag != "000") {
            m_oMarcRecord.setFldPointer(static_cast<std::int16_t>(e.FieldPointer));
            m_oMarcRecord.FldDelete();
            m_bRecordModified = true;
            if (phase == RulePhase::Leader) ReportOneChange(rule.rule, -1, s2, e.Tag, 0, 0, "");
            if (phase == RulePhase::AbsentField) ReportOneChange(rule.rule, -1, second, e.Tag, 0, 0, rule.FText);
            if (i == 1) gone = true;
          }
        }
        if (gone) return false;
        if (changed) {
          kept = aFieldsInvolved[1];
          if (EvaluateMatchSpec(test.TPrimary, 0, -1, -1) != 3) return true;
          again = true;
        }
      }
      if (!again) restart();
    }
  }
  return true;
}
