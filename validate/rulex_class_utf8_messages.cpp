#include <cstdint>
#include <string>

#include "platform/error.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

std::string fixedTag(const std::string& tag) {
  std::string out = tag.substr(0, 3);
  out.resize(3, ' ');
  return out;
}

bool dropped(std::int16_t severity1, std::int16_t severity2, std::int16_t minimum1, std::int16_t minimum2) {
  return severity1 < minimum1 && severity2 < minimum2;
}

// Appends one entry to a list whose entries 1..last are used and whose array holds 0..max,
// growing it by 10; raises 6 (overflow) before anything changes when the counts would pass
// 16 bits.
ValidationMessage& appendEntry(std::vector<ValidationMessage>& list, std::int16_t& last, std::int16_t& max) {
  const std::int32_t next = last + 1;
  std::int32_t newMax = max;
  if (next > max || max == 0) newMax = max + 10;
  if (next > INT16_MAX || newMax > INT16_MAX)
    platform::raise(platform::kOverflow, rulex::kSource,
                    "Overflow: the record produced more messages than a record can hold");
  if (newMax != max) {
    list.resize(static_cast<std::size_t>(newMax) + 1);
    max = static_cast<std::int16_t>(newMax);
  }
  last = static_cast<std::int16_t>(next);
  return list[static_cast<std::size_t>(last)];
}

void fill(ValidationMessage& entry, std::int16_t ruleNumber, std::int16_t severityCode1, std::int16_t severityCode2,
          const std::string& tag, std::int16_t offset, std::int16_t length, const std::string& text,
          const std::string& operatorCorrection, const char* emptyText) {
  entry.RuleNumber = ruleNumber;
  entry.Tag = fixedTag(tag);
  entry.Offset = offset;
  entry.Length = length;
  entry.SeverityCode1 = severityCode1;
  entry.SeverityCode2 = severityCode2;
  entry.OperatorCorrection = operatorCorrection;
  entry.Text = text.empty() ? emptyText + std::to_string(ruleNumber) : text;
}

[[noreturn]] void raiseSelection(const char* property, std::int16_t i, std::int16_t last) {
  platform::raise(platform::kInvalidPropertyValue, rulex::kSource,
                  "Invalid value (" + std::to_string(i) + ") for " + property + " property (max of " +
                      std::to_string(last - 1) + ")");
}

}  // namespace

void RulexClassUtf8::ReportOneError(std::int16_t ruleNumber, std::int16_t severityCode1, std::int16_t severityCode2,
                                    const std::string& tag, std::int16_t offset, std::int16_t length,
                                    const std::string& text, const std::string& operatorCorrection) {
  if (dropped(severityCode1, severityCode2, MinimumSeverityLevel1_, MinimumSeverityLevel2_)) return;
  ValidationMessage& entry = appendEntry(m_aErrorMessage, m_iErrorMessageLast, m_iErrorMessageMax);
  fill(entry, ruleNumber, severityCode1, severityCode2, tag, offset, length, text, operatorCorrection,
       "No message for test #");
}

void RulexClassUtf8::ReportOneChange(std::int16_t ruleNumber, std::int16_t severityCode1, std::int16_t severityCode2,
                                     const std::string& tag, std::int16_t offset, std::int16_t length,
                                     const std::string& text) {
  if (dropped(severityCode1, severityCode2, MinimumSeverityLevel1_, MinimumSeverityLevel2_)) return;
  ValidationMessage& entry = appendEntry(m_aChangeMessage, m_iChangeMessageLast, m_iChangeMessageMax);
  fill(entry, ruleNumber, severityCode1, severityCode2, tag, offset, length, text, std::string(),
       "No message for change #");
}

void RulexClassUtf8::setErrorMessage(std::int16_t i) {
  if (i < 0 || i >= m_iErrorMessageLast) raiseSelection("ErrorMessage", i, m_iErrorMessageLast);
  m_iErrorMessageSelected = i;
  m_oSelectedError = m_aErrorMessage[static_cast<std::size_t>(i) + 1];
}

void RulexClassUtf8::setChangeMessage(std::int16_t i) {
  if (i < 0 || i >= m_iChangeMessageLast) raiseSelection("ChangeMessage", i, m_iChangeMessageLast);
  m_iChangeMessageSelected = i;
  m_oSelectedChange = m_aChangeMessage[static_cast<std::size_t>(i) + 1];
  m_oSelectedChange.OperatorCorrection.clear();
}
