#include <new>
#include <string>
#include <string_view>

#include "common/ini.h"
#include "platform/ui.h"
#include "validate/rules/rule_line.h"
#include "validate/rulex_class_utf8.h"

namespace {

constexpr int kMaxBound = 32767;

// One array that a line may grow: its new bound, or 0 when it keeps its bound.
struct Growth {
  int bound = 0;
  const char* text = "";
  const char* title = "";
};

void showGrowthFailure(const Growth& g, const std::string& reason) {
  platform::MsgBox(g.text + std::to_string(g.bound) + ")\n" + reason, 0, g.title);
}

// Appends each letter of the rule's formats that the union lacks, within nine letters.
void addFormats(std::string& formats, const std::string& letters) {
  for (char c : letters)
    if (formats.size() < 9 && formats.find(c) == std::string::npos) formats += c;
}

std::string paddedTag(const std::string& tag) { return (tag + "   ").substr(0, std::max<std::size_t>(3, tag.size())); }

}  // namespace

bool RulexClassUtf8::DigestMatchSpecs(std::string_view text, std::vector<MatchSpec>& specs, std::int16_t& count,
                                      std::int16_t& connective) {
  count = 0;
  connective = -1;
  specs.assign(1, MatchSpec{});
  std::string rest = platform::Trim(text);
  while (!rest.empty()) {
    auto take = [&rest]() {
      const std::size_t blank = rest.find(' ');
      std::string word = rest.substr(0, blank);
      rest = blank == std::string::npos ? std::string() : platform::Trim(std::string_view(rest).substr(blank));
      return word;
    };
    std::string word = take();
    if (word == "AND" || word == "OR") {
      connective = word == "AND" ? -1 : 0;
      word = take();
      if (word.empty()) break;
    }
    MatchSpec spec;
    bool braced = false;
    const rules::WordResult result = rules::ParseMatchSpecWord(word, spec, braced);
    if (result == rules::WordResult::BadNumber) return false;
    if (result == rules::WordResult::Dropped) continue;
    if (braced) {
      const std::string normal = m_oMarcRecord.NormString(spec.code.substr(1, spec.code.size() - 2), true);
      if (!normal.empty()) {
        spec.code = normal;
        spec.type = -6;
      }
    }
    if (count == kMaxBound) {
      platform::MsgBox("Attempting to resize: aMatch(iMax%)\nOverflow", 0, "MRRNDMS 1");
      return true;
    }
    try {
      if (specs.size() < static_cast<std::size_t>(count) + 2) specs.resize(static_cast<std::size_t>(count) + 3);
    } catch (const std::bad_alloc&) {
      platform::MsgBox("Attempting to resize: aMatch(iMax%)\nOut of memory", 0, "MRRNDMS 1");
      return true;
    }
    ++count;
    specs[static_cast<std::size_t>(count)] = std::move(spec);
  }
  specs.resize(static_cast<std::size_t>(count) + 1);
  return true;
}

void RulexClassUtf8::ParseRuleLine(RuleSet& set, std::string_view line, std::int16_t sectionKind) {
  std::optional<rules::RuleLineParts> parts = rules::SplitRuleLine(line, sectionKind);
  if (!parts) return;
  std::vector<MatchSpec> primary;
  std::vector<MatchSpec> actions;
  std::int16_t pCount = 0, aCount = 0, rif = -1, aif = -1;
  if (!DigestMatchSpecs(parts->primary, primary, pCount, rif) || pCount == 0) return;
  if (!DigestMatchSpecs(parts->assertion, actions, aCount, aif) || aCount == 0) return;
  const MatchSpec& p1 = primary[1];
  const bool absentField = p1.type == -1 && p1.tf == -1;

  // Where the rule goes: its group (by the tag as written) and its primary test.
  int group = 0;
  for (int i = 1; i <= set.iLast && group == 0; ++i)
    if (set.a[static_cast<std::size_t>(i)].Tag == p1.Tag) group = i;
  int test = 0;
  std::string specKey = PrimarySpecKey(p1);
  if (group != 0) {
    const RuleGroup& g = set.a[static_cast<std::size_t>(group)];
    const auto known = g.TestOfSpec.find(specKey);
    if (known != g.TestOfSpec.end()) test = known->second;
  }
  const bool newNot = absentField && test == 0;

  // The bounds this line needs, checked before anything changes: a line that cannot be stored
  // whole leaves the store as it was.
  Growth notGrowth{0, "Attempting to resize: aNot(0 To ", "MRRNOL 1"};
  Growth groupGrowth{0, "Attempting to resize: a(0 To ", "MRRNOL 2"};
  Growth testGrowth{0, "Attempting to resize: a(iPtr%).Tests(0 To ", "MRRNOL 3"};
  Growth ruleGrowth{0, "Attempting to resize: a(iPtr%).Tests(iPtr2%).Individuals(0 To ", "MRRNOL 4"};
  if (newNot && (set.iNotMax < set.iNotLast + 1 || set.iNotMax == 0)) notGrowth.bound = set.iNotMax + 5;
  if (group == 0 && (set.iMax < set.iLast + 1 || set.iMax == 0)) groupGrowth.bound = set.iMax + 10;
  const int testsLast = group == 0 ? 0 : set.a[static_cast<std::size_t>(group)].Last;
  const int testsMax = group == 0 ? 0 : set.a[static_cast<std::size_t>(group)].Max;
  if (test == 0 && (testsMax < testsLast + 1 || testsMax == 0)) {
    const char first = p1.Tag.empty() ? ' ' : p1.Tag[0];
    testGrowth.bound = testsMax + (first == '0' ? 5 : first == '1' ? 2 : 1);
  }
  const PrimaryTest* existing =
      test == 0 ? nullptr : &set.a[static_cast<std::size_t>(group)].Tests[static_cast<std::size_t>(test)];
  const int rulesLast = existing ? existing->Last : 0;
  const int rulesMax = existing ? existing->Max : 0;
  if (rulesMax < rulesLast + 1) ruleGrowth.bound = rulesMax + 2;
  for (const Growth* g : {&notGrowth, &groupGrowth, &testGrowth, &ruleGrowth}) {
    if (g->bound > kMaxBound) {
      showGrowthFailure(*g, "Overflow");
      return;
    }
  }

  ValidationRule rule;
  rule.RLast = static_cast<std::int16_t>(pCount - 1);
  rule.ALast = aCount;
  rule.Rif = rif;
  rule.Aif = aif;
  rule.rule = parts->number;
  rule.ECode1 = parts->errorSeverity1;
  rule.ECode2 = parts->errorSeverity2;
  rule.EText = parts->errorText;
  rule.FCode1 = parts->changeSeverity1;
  rule.FCode2 = parts->changeSeverity2;
  rule.FText = parts->changeText;
  rule.Formats = parts->formats;
  rule.Marker = std::string(1, parts->marker);
  if (parts->operatorCorrection)
    rule.op = Ini::ReadIniKeyOrEmpty(m_sCurrentRuleFile, "OperatorCorrections", std::to_string(rule.rule), 260);

  const Growth* failed = nullptr;
  try {
    failed = &ruleGrowth;
    rule.Refinements.assign(primary.begin(), primary.end());
    rule.Refinements.erase(rule.Refinements.begin() + 1);  // P2..Pn at 1..n-1
    failed = &notGrowth;
    if (notGrowth.bound) set.aNot.resize(static_cast<std::size_t>(notGrowth.bound) + 1);
    failed = &groupGrowth;
    if (groupGrowth.bound) set.a.resize(static_cast<std::size_t>(groupGrowth.bound) + 1);
    failed = &testGrowth;
    if (testGrowth.bound)
      set.a[static_cast<std::size_t>(group == 0 ? set.iLast + 1 : group)].Tests.resize(
          static_cast<std::size_t>(testGrowth.bound) + 1);
    failed = &ruleGrowth;
    if (ruleGrowth.bound && existing)
      set.a[static_cast<std::size_t>(group)].Tests[static_cast<std::size_t>(test)].Individuals.resize(
          static_cast<std::size_t>(ruleGrowth.bound) + 1);
  } catch (const std::bad_alloc&) {
    showGrowthFailure(*failed, "Out of memory");
    return;
  }
  rule.Actions = std::move(actions);

  // Store: the bounds are in place, nothing below can fail part-way.
  if (notGrowth.bound) set.iNotMax = static_cast<std::int16_t>(notGrowth.bound);
  if (!absentField && set.sTagList.find(p1.Tag) == std::string::npos) {
    if (set.sTagList.empty()) set.sTagList = "*";
    set.sTagList += p1.Tag + "*";
  }
  if (group == 0) {
    if (groupGrowth.bound) set.iMax = static_cast<std::int16_t>(groupGrowth.bound);
    group = ++set.iLast;
    RuleGroup& g = set.a[static_cast<std::size_t>(group)];
    g.Tag = paddedTag(p1.Tag);
    g.Formats = rule.Formats;
  }
  RuleGroup& g = set.a[static_cast<std::size_t>(group)];
  addFormats(g.Formats, rule.Formats);
  if (test == 0) {
    if (testGrowth.bound) g.Max = static_cast<std::int16_t>(testGrowth.bound);
    test = ++g.Last;
    g.TestOfSpec.emplace(std::move(specKey), static_cast<std::int16_t>(test));
    PrimaryTest& t = g.Tests[static_cast<std::size_t>(test)];
    t.TPrimary = p1;
    t.Formats = rule.Formats;
    t.Individuals.resize(3);
    t.Max = 2;
    if (newNot) {
      NotTestRef& ref = set.aNot[static_cast<std::size_t>(++set.iNotLast)];
      ref.Tag = paddedTag(p1.Tag);
      ref.Group = static_cast<std::int16_t>(group);
      ref.Test = static_cast<std::int16_t>(test);
    }
  } else {
    addFormats(g.Tests[static_cast<std::size_t>(test)].Formats, rule.Formats);
    if (ruleGrowth.bound) g.Tests[static_cast<std::size_t>(test)].Max = static_cast<std::int16_t>(ruleGrowth.bound);
  }
  PrimaryTest& t = g.Tests[static_cast<std::size_t>(test)];
  t.Individuals[static_cast<std::size_t>(++t.Last)] = std::move(rule);
}
