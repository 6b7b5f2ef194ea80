#include <string>
#include <string_view>

#include "validate/rules/rule_line.h"
#include "validate/rulex_class_utf8.h"

// The bridge to the special tests: a spec is handed over through the port's inputs, the test
// runs in its testing or correcting mode, and its outcome comes back into the message lists.

namespace {
constexpr std::int16_t kTestingMode = -1;
constexpr std::int16_t kCorrectingMode = 0;

// Calls report(line) for each line of a text whose lines end in line feeds; a final line feed
// adds no empty line.
template <typename Report>
void ForEachLine(std::string_view text, Report report) {
  for (std::size_t at; (at = text.find('\n')) != std::string_view::npos;) {
    report(std::string(text.substr(0, at)));
    text.remove_prefix(at + 1);
    if (text.empty()) return;
  }
  report(std::string(text));
}
}  // namespace

std::int16_t RulexClassUtf8::RunSpecialTestSpec(MatchSpec& spec, std::int16_t ruleNumber, std::int16_t severity1,
                                                 std::int16_t severity2) {
  if (m_pSpecialTests == nullptr) return 5;
  PrepareSpecialTest(spec, kTestingMode);
  m_pSpecialTests->SpecialTest();
  return TakeSpecialTestResults(spec, kTestingMode, ruleNumber, severity1, severity2);
}

std::int16_t RulexClassUtf8::RunSpecialForceSpec(MatchSpec& action, std::int16_t ruleNumber, std::int16_t severity1,
                                                 std::int16_t severity2) {
  if (m_pSpecialTests == nullptr) return 5;
  PrepareSpecialTest(action, kCorrectingMode);
  m_pSpecialTests->SpecialForce();
  TakeSpecialTestResults(action, kCorrectingMode, ruleNumber, severity1, severity2);
  return 5;
}

void RulexClassUtf8::PrepareSpecialTest(const MatchSpec& spec, std::int16_t) {
  SpecialTestPort& port = *m_pSpecialTests;
  if (!m_bCodedValuesGiven) {
    m_bCodedValuesGiven = true;
    // The country and language lists of the 008: the common entry of the older layout, or else
    // the first entry of a material of the newer layout, which gives every material the same lists.
    const ConfigTags& t = gblsConfigBTags;
    const FfdEntry* common = nullptr;
    for (std::int16_t i = 1; i <= t.FfdLast && static_cast<std::size_t>(i) < t.Ffd.size(); ++i) {
      const FfdEntry& e = t.Ffd[static_cast<std::size_t>(i)];
      if (e.Tag != "008" || e.Selector.empty() || e.Selector.find_first_not_of("BDFMPSU") != std::string::npos) continue;
      if (e.Selector == "BDFMPSU") {
        common = &e;
        break;
      }
      if (common == nullptr) common = &e;
    }
    if (common != nullptr) {
      const FfdEntry& e = *common;
      for (std::int16_t d = 1; d <= e.DataCount && static_cast<std::size_t>(d) < e.Data.size(); ++d) {
        const FfdValue& v = e.Data[static_cast<std::size_t>(d)];
        if (v.Start != 16 && v.Start != 36) continue;
        port.CodedValueNew();
        port.setCodedValueType(v.Start == 16 ? 2 : 1);
        port.setCodedValueList(v.Codes);
      }
    }
  }
  // A code without the placeholder goes as it is, with no text made for it.
  if (NucCode().empty() || spec.code.find("%%NUC") == std::string::npos)
    port.setMatchSpecCode(spec.code);
  else
    port.setMatchSpecCode(rules::ReplaceEveryPlaceholder(spec.code, "%%NUC", NucCode()));
  port.setMatchSpecDigestion(spec.digest);
  port.setMatchSpecTag(spec.Tag);
  port.setMatchSpecType(spec.type);
}

std::int16_t RulexClassUtf8::TakeSpecialTestResults(MatchSpec& spec, std::int16_t mode, std::int16_t& ruleNumber,
                                                    std::int16_t severity1, std::int16_t severity2) {
  SpecialTestPort& port = *m_pSpecialTests;
  spec.digest = port.MatchSpecDigestion();
  if (mode == kTestingMode) {
    if (!port.DllErrorMessageText().empty()) {
      ReportSpecialTestErrors(ruleNumber, severity1, severity2);
      m_bSpecialTestReported = true;
    }
  } else {
    if (port.RecordModified() == -1) m_bRecordModified = true;
    if (!port.DllChangeMessageText().empty()) ReportSpecialForceChanges();
    if (!port.DllErrorMessageText().empty()) ReportSpecialTestErrors(ruleNumber, severity1, severity2);
  }
  return port.TestResult();
}

void RulexClassUtf8::ReportSpecialTestErrors(std::int16_t ruleNumber, std::int16_t severity1,
                                             std::int16_t severity2) {
  const SpecialTestPort& port = *m_pSpecialTests;
  if (severity1 <= 0) severity1 = port.DllErrorMessageSeverityCode1();
  if (severity2 <= 0) severity2 = port.DllErrorMessageSeverityCode2();
  const std::string tag = port.DllErrorMessageTag();
  const std::int16_t offset = port.DllErrorMessageOffset(), length = port.DllErrorMessageLength();
  ForEachLine(port.DllErrorMessageText(), [&](const std::string& line) {
    ReportOneError(ruleNumber, severity1, severity2, tag, offset, length, line, "");
  });
}

void RulexClassUtf8::ReportSpecialForceChanges() {
  const SpecialTestPort& port = *m_pSpecialTests;
  const std::string tag = port.DllChangeMessageTag();
  const std::int16_t offset = port.DllChangeMessageOffset(), length = port.DllChangeMessageLength();
  ForEachLine(port.DllChangeMessageText(), [&](const std::string& line) {
    ReportOneChange(m_iForceRuleNumber, m_iForceSeverity1, m_iForceSeverity2, tag, offset, length, line);
  });
}

std::string RulexClassUtf8::FillExtraErrorInfo(const std::string& text) {
  if (m_pSpecialTests == nullptr) return text;
  SpecialTestPort& port = *m_pSpecialTests;
  const std::int16_t count = port.ExtraErrorInfoCount();
  if (count <= 0) return text;
  std::string filled = text;
  for (std::int16_t n = 0; n < count; ++n) {
    const std::size_t at = filled.find("%%");
    if (at == std::string::npos) break;
    port.setExtraErrorInfoNumber(n);
    filled.replace(at, 2, port.ExtraErrorInfoText());
  }
  port.ClearExtraErrorInfo();
  return filled;
}
