#include <new>
#include <string>

#include "platform/events.h"
#include "platform/ui.h"
#include "validate/rules/live_fields.h"
#include "validate/rules/rule_line.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::fits;

// Severities handed with a refinement or an action: they only matter for a special test.
struct SpecSeverities {
  std::int16_t first = 0;
  std::int16_t second = 0;
};

SpecSeverities severitiesFor(const MatchSpec& spec, const ValidationRule& rule) {
  return spec.type > 0 ? SpecSeverities{rule.ECode1, rule.ECode2} : SpecSeverities{};
}

// Lets a rule pass keep the field index for its stretch: dropped on entering and on leaving.
class RuleFieldIndexPass {
 public:
  RuleFieldIndexPass(rules::RecordFieldIndex& index, bool& live) : index_(index), live_(live), wasLive_(live) {
    index_.Drop();
    live_ = true;
  }
  ~RuleFieldIndexPass() {
    index_.Drop();
    live_ = wasLive_;
  }
  RuleFieldIndexPass(const RuleFieldIndexPass&) = delete;
  RuleFieldIndexPass& operator=(const RuleFieldIndexPass&) = delete;

 private:
  rules::RecordFieldIndex& index_;
  bool& live_;
  bool wasLive_;
};

}  // namespace

// The two passes of the driver; each first tells the seam observer that it was reached.
void RulexClassUtf8::EvaluateTestRules() {
  Seam("EvaluateTestRules");
  EvaluateRuleSet(aaTEST[RuleSetIndex(m_sMarcRecordFormat)], 0);
}

void RulexClassUtf8::ApplyForceRules(bool makeNoChange) {
  Seam("ApplyForceRules");
  RuleSet& set = aaFORCE[RuleSetIndex(m_sMarcRecordFormat)];
  if (makeNoChange)
    EvaluateRuleSet(set, -1);
  else
    ApplyForceRuleSet(set);
}

bool RulexClassUtf8::PrepareFieldsInvolved() {
  if (iFieldsInvolvedMax >= 1) return true;
  try {
    aFieldsInvolved.assign(11, FieldInvolved{});
    iFieldsInvolvedMax = 10;
    return true;
  } catch (const std::bad_alloc&) {
    platform::MsgBox("Attempting to resize: aFieldsInvolved(0 To 10)\nOut of memory", 0, "MVMRTAW 1");
    return false;
  }
}

void RulexClassUtf8::GrowFieldsInvolved() {
  ++iFieldsInvolvedLast;
  if (iFieldsInvolvedLast > iFieldsInvolvedMax || iFieldsInvolvedMax == 0) {
    const int bound = iFieldsInvolvedMax + 2;
    try {
      if (bound > 32767) throw std::bad_alloc();
      aFieldsInvolved.resize(static_cast<std::size_t>(bound) + 1);
      iFieldsInvolvedMax = static_cast<std::int16_t>(bound);
    } catch (const std::bad_alloc&) {
      --iFieldsInvolvedLast;
      platform::MsgBox("Attempting to resize: Preserve aFieldsInvolved(0 To " + std::to_string(bound) +
                           ")\nOut of memory",
                       0, "MGNFI");
      platform::raiseSubscriptOutOfRange("Rulex");
    }
  }
}

void RulexClassUtf8::AppendFieldInvolved(FieldInvolved entry) {
  GrowFieldsInvolved();
  aFieldsInvolved[static_cast<std::size_t>(iFieldsInvolvedLast)] = std::move(entry);
}

const rules::RecordFieldIndex* RulexClassUtf8::RuleFieldIndex() {
  if (!m_bRuleFieldIndexLive || !m_bRuleFieldIndexOn) return nullptr;
  if (!m_oRuleFieldIndex.Ready() && !m_oRuleFieldIndex.Take(m_oMarcRecord)) return nullptr;
  return &m_oRuleFieldIndex;
}

void RulexClassUtf8::EvaluateRuleSet(RuleSet& set, std::int16_t forceFlag) {
  if (!PrepareFieldsInvolved()) return;
  const std::string& format = m_sMarcRecordFormat;
  // No test of an evaluating pass adds, deletes or relinks a field.
  const RuleFieldIndexPass indexPass(m_oRuleFieldIndex, m_bRuleFieldIndexLive);

  // Leader phase.
  if (set.sTagList.find("000") != std::string::npos) {
    const FieldInvolved leader{"000", 0, "", 0, m_oMarcRecord.Leader()};
    for (std::int16_t i = 1; i <= set.iLast; ++i) {
      RuleGroup& g = set.a[static_cast<std::size_t>(i)];
      if (g.Tag != "000" || !fits(g.Formats, format)) continue;
      for (std::int16_t j = 1; j <= g.Last; ++j) {
        PrimaryTest& t = g.Tests[static_cast<std::size_t>(j)];
        if (fits(t.Formats, format)) EvaluatePrimaryTest(t, leader, RulePhase::Leader, forceFlag, "000");
      }
    }
  }

  // Standard-number duplicates, in every evaluating pass.
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos &&
      (!DSN_.empty() || m_hEnvironment != SQL_NULL_HANDLE) && !StandardNumbersToTestForDuplication_.empty()) {
    if (!m_bReaderPrimed) PrimeDatabaseReader();
    // The cursor stands only on the fields looked at, and ends as the walk with it would end.
    if (m_bReaderPrimed) {
      TagListPositions& positions = m_oDuplicateTagPositions;
      positions.Use(StandardNumbersToTestForDuplication_);
      auto walk = rules::SelectFields(
          m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections, rules::TagSelections::kDuplicateTags,
          StandardNumbersToTestForDuplication_,
          [&positions](const std::string& tag) { return positions.Find(tag) != std::string::npos; });
      for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
        const std::size_t at = positions.Find(walk.Field(p).Tag);
        rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), p);
        CheckStandardNumberDuplicates(static_cast<std::int16_t>(at + 1), m_oMarcRecord.FldInd(),
                                      m_oMarcRecord.FldText());
      }
      rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
    }
  }

  // Field phase: only fields whose tag begins a rule.
  if (!set.sTagList.empty()) {
    // As rules::ForEachFieldOfTags visits them, from the index.
    TagListPositions& positions = m_oEvaluatedTagPositions;
    positions.Use(set.sTagList);
    auto walk = rules::SelectFields(
        m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections, rules::TagSelections::kRuleTags, set.sTagList,
        [&positions](const std::string& tag) { return positions.Find(tag) != std::string_view::npos; });
    for (std::int16_t pointer = walk.Next(); pointer >= 0; pointer = walk.Next()) {
      const std::string tag = walk.Field(pointer).Tag;
      rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), pointer);
      for (std::int16_t i = 1; i <= set.iLast; ++i) {
        RuleGroup& g = set.a[static_cast<std::size_t>(i)];
        if (g.Tag != tag || !fits(g.Formats, format)) continue;
        FieldInvolved& primary = m_oRulePrimary;
        m_oMarcRecord.FldLoadInfo(primary.Tag, primary.Indicators, primary.Text);
        primary.FieldPointer = pointer;
        primary.Changed = 0;
        for (std::int16_t j = 1; j <= g.Last; ++j) {
          PrimaryTest& t = g.Tests[static_cast<std::size_t>(j)];
          if (!fits(t.Formats, format)) continue;
          EvaluatePrimaryTest(t, primary, RulePhase::Field, forceFlag, primary.Tag);
          m_oMarcRecord.setFldPointer(pointer);
        }
      }
      m_oMarcRecord.setFldPointer(pointer);
    }
    rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
  }

  // Absent-field phase: entry 1 is a placeholder with no tag and no field.
  for (std::int16_t n = 1; n <= set.iNotLast; ++n) {
    const NotTestRef& ref = set.aNot[static_cast<std::size_t>(n)];
    if (m_sTagsPresent.find(ref.Tag) != std::string::npos) continue;
    PrimaryTest& t = set.a[static_cast<std::size_t>(ref.Group)].Tests[static_cast<std::size_t>(ref.Test)];
    if (fits(t.Formats, format)) EvaluatePrimaryTest(t, FieldInvolved{}, RulePhase::AbsentField, forceFlag, ref.Tag);
  }
}

void RulexClassUtf8::EvaluatePrimaryTest(PrimaryTest& test, const FieldInvolved& primary, RulePhase phase,
                                         std::int16_t forceFlag, const std::string& reportTag) {
  auto restart = [&] {
    aFieldsInvolved[1] = primary;
    aFieldsInvolved[1].Changed = 0;
    iFieldsInvolvedLast = 1;
  };
  restart();
  if (EvaluateMatchSpec(test.TPrimary, 0, -1, -1) != 3) return;

  for (std::int16_t k = 1; k <= test.Last; ++k) {
    ValidationRule& rule = test.Individuals[static_cast<std::size_t>(k)];
    if (!fits(rule.Formats, m_sMarcRecordFormat)) continue;
    if (phase == RulePhase::Field) m_bSpecialTestReported = false;
    // In the absent-field phase every spec of the rule takes the severities its first action would.
    const SpecSeverities absent = severitiesFor(rule.Actions[1], rule);

    bool goOn = true;
    for (std::int16_t l = 1; l <= rule.RLast && goOn; ++l) {
      MatchSpec& spec = rule.Refinements[static_cast<std::size_t>(l)];
      const SpecSeverities s = phase == RulePhase::Leader  ? severitiesFor(spec, rule)
                               : phase == RulePhase::Field ? SpecSeverities{}
                                                           : absent;
      const std::int16_t result = EvaluateMatchSpec(spec, rule.rule, s.first, s.second);
      if (rule.Rif == -1) {
        goOn = result == 3;
      } else if (result == 3) {
        return;  // an OR primary part that holds ends this primary test for the field
      } else {
        goOn = result == 4 && l < rule.RLast;
      }
    }
    if (goOn) {
      bool holds = rule.Aif == -1;
      for (std::int16_t l = 1; l <= rule.ALast; ++l) {
        MatchSpec& spec = rule.Actions[static_cast<std::size_t>(l)];
        const SpecSeverities s = phase == RulePhase::AbsentField ? absent : severitiesFor(spec, rule);
        const std::int16_t result = EvaluateMatchSpec(spec, rule.rule, s.first, s.second);
        const bool passes = result == 3 || (result == 5 && spec.tf == -1);
        if (rule.Aif == -1 && !passes) {
          holds = false;
          break;
        }
        if (rule.Aif != -1 && passes) {
          holds = true;
          break;
        }
      }
      if (!holds && !(rule.EText.empty() && forceFlag != 0)) {
        if (phase == RulePhase::Field && m_bSpecialTestReported) {
          m_bSpecialTestReported = false;
        } else {
          ReportOneError(rule.rule, rule.ECode1, rule.ECode2, reportTag, 0, 0, FillExtraErrorInfo(rule.EText),
                         rule.op);
        }
      }
    }
    restart();
  }
}

std::int16_t RulexClassUtf8::EvaluateMatchSpec(MatchSpec& spec, std::int16_t ruleNumber, std::int16_t severity1,
                                               std::int16_t severity2) {
  platform::doEvents();
  std::int16_t result = 5;
  switch (spec.type) {
    case 0:
      return 5;
    case -1:
      result = TestFieldSpec(spec);
      break;
    case -2:
      result = TestSubfieldPresent(spec);
      break;
    case -3:
      result = TestPositions(spec);
      break;
    case -4:
      result = TestSubfieldValue(spec, false);
      break;
    case -5:
      result = TestIndicator(spec);
      break;
    case -6:
      result = TestSubfieldValue(spec, true);
      break;
    default:
      result = RunSpecialTestSpec(spec, ruleNumber, severity1, severity2);
      break;
  }
  if (spec.tf == -1 && result != 5) result = result == 3 ? 4 : 3;
  return result;
}
