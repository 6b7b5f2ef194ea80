#include <string>

#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

[[noreturn]] void raise380(const std::string& text) {
  platform::raise(platform::kInvalidPropertyValue, rulex::kSource, text);
}

void checkNotNegative(std::int16_t v, const char* property) {
  if (v < 0)
    raise380("Invalid value (" + std::to_string(v) + ") for " + property +
             " property (may not be a negative number)");
}

bool isBlankOrEmpty(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }

// The character-set code of a value: "V" (also for "R"), "O", "M", "U"; "" for none.
std::string characterSetCode(const std::string& value) {
  if (value.empty()) return {};
  switch (platform::asciiUpper(value.substr(0, 1))[0]) {
    case 'V':
    case 'R':
      return "V";
    case 'O':
      return "O";
    case 'M':
      return "M";
    case 'U':
      return "U";
    default:
      return {};
  }
}

// The PCC model of a value: "O" or "P"; "" for none.
std::string pccModel(const std::string& value) {
  if (value.empty()) return {};
  const char c = platform::asciiUpper(value.substr(0, 1))[0];
  return c == 'O' || c == 'P' ? std::string(1, c) : std::string();
}

std::string blanksForMarks(std::string v) {
  for (char& c : v)
    if (c == '#' || c == '_') c = ' ';
  return v;
}

}  // namespace

void RulexClassUtf8::setTestSubfieldOrder(bool v) {
  TestSubfieldOrder_ = v;
  m_oMarcRecord.setTestSubfieldOrder(v);
}

void RulexClassUtf8::setTestFieldOrder(bool v) {
  m_bNoFieldOrderTest = !v;
  m_oMarcRecord.setTestFieldOrder(v);
}

void RulexClassUtf8::setAllowFillCharacterInDates(bool v) {
  AllowFillCharacterInDates_ = v;
  m_sDateCharacters = rulex::kDateCharacters;
  if (v) m_sDateCharacters += m_oMarcRecord.MarcFill();
}

void RulexClassUtf8::setMinimumSeverityLevel1(std::int16_t v) {
  checkNotNegative(v, "MinimumSeverityLevel1");
  MinimumSeverityLevel1_ = v;
}

void RulexClassUtf8::setMinimumSeverityLevel2(std::int16_t v) {
  checkNotNegative(v, "MinimumSeverityLevel2");
  MinimumSeverityLevel2_ = v;
}

void RulexClassUtf8::setAdjustmentForObsoleteData(std::int16_t v) {
  checkNotNegative(v, "AdjustmentForObsoleteData");
  AdjustmentForObsoleteData_ = v;
}

void RulexClassUtf8::setNucCode(const std::string& v) {
  if (v.find("%%NUC") != std::string::npos) raise380("Invalid value (%%NUC) for NucCode property");
  NucCode_ = v;
}

void RulexClassUtf8::setCharacterSetIn(const std::string& v) {
  const std::string code = characterSetCode(v);
  if (code.empty()) {
    if (!isBlankOrEmpty(v)) platform::raiseInvalidProperty(rulex::kSource, "CharacterSetIn");
    CharacterSetIn_.clear();
    return;
  }
  CharacterSetIn_ = code;
  m_oMarcRecord.setCharacterSetIn(code);
  m_oWorkRecord.setCharacterSetIn(code);
}

void RulexClassUtf8::setCharacterSetOut(const std::string& v) {
  const std::string code = characterSetCode(v);
  if (code.empty()) {
    if (!isBlankOrEmpty(v)) platform::raiseInvalidProperty(rulex::kSource, "CharacterSetOut");
    CharacterSetOut_.clear();
    return;
  }
  CharacterSetOut_ = code;
  m_oMarcRecord.setCharacterSetOut(code);
  m_oWorkRecord.setCharacterSetOut(code);
}

std::string RulexClassUtf8::SubjectIndicatorsOfInterest() const {
  static const std::string pair = std::string(1, rulex::kDelimiter) + "2";
  std::string out;
  out.reserve(SubjectIndicatorsOfInterest_.size());
  for (std::size_t i = 0; i < SubjectIndicatorsOfInterest_.size();) {
    if (SubjectIndicatorsOfInterest_.compare(i, 2, pair) == 0) {
      i += 2;
      continue;
    }
    out += SubjectIndicatorsOfInterest_[i++];
  }
  return out;
}

void RulexClassUtf8::setSubjectIndicatorsOfInterest(const std::string& v) {
  std::string result;
  std::size_t from = 0;
  if (!v.empty()) {
    while (true) {
      const std::size_t sep = v.find("//", from);
      const std::string entry = v.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
      const char c = entry.empty() ? '\0' : entry[0];
      // An empty entry passes and stays empty.
      if (!entry.empty() && (c < '0' || c > '9'))
        raise380(std::string("Improper value (") + c + ") for SubjectIndicatorsOfInterest property");
      if (!result.empty()) result += "//";
      if (c == '7') {
        if (entry.size() == 1) raise380("Improper value (7) for SubjectIndicatorsOfInterest property");
        result += '7';
        result += rulex::kDelimiter;
        result += '2';
        result += entry.substr(1);
      } else if (!entry.empty()) {
        result += c;
      }
      if (sep == std::string::npos) break;
      from = sep + 2;
    }
  }
  SubjectIndicatorsOfInterest_ = result;
}

void RulexClassUtf8::setPccModelIn(const std::string& v) {
  const std::string model = pccModel(v);
  if (model.empty()) {
    if (!isBlankOrEmpty(v)) platform::raiseInvalidProperty(rulex::kSource, "PccModelIn");
    PccModelIn_.clear();
    m_bConvertPccModel = false;
    m_bTestPccModel = false;
    return;
  }
  PccModelIn_ = model;
  m_bTestPccModel = true;
  m_bConvertPccModel = !PccModelOut_.empty() && PccModelOut_ != model;
}

void RulexClassUtf8::setPccModelOut(const std::string& v) {
  const std::string model = pccModel(v);
  if (model.empty()) {
    if (!isBlankOrEmpty(v)) platform::raiseInvalidProperty(rulex::kSource, "PccModelOut");
    PccModelOut_.clear();
    m_bConvertPccModel = false;
    return;
  }
  PccModelOut_ = model;
  m_bConvertPccModel = !PccModelIn_.empty() && PccModelIn_ != model;
}

void RulexClassUtf8::setPccEncodingLevelWith042pcc(const std::string& v) {
  PccEncodingLevelWith042pcc_ = blanksForMarks(v);
}

void RulexClassUtf8::setPccSourceCodeWith042pcc(const std::string& v) { PccSourceCodeWith042pcc_ = blanksForMarks(v); }

void RulexClassUtf8::setSortingIndicatorFor653Field(const std::string& v) {
  std::string digit = platform::Trim(v).substr(0, 1);
  if (digit.empty() || digit[0] < '0' || digit[0] > '9') digit = "9";
  SortingIndicatorFor653Field_ = digit;
  m_oMarcRecord.setSortingIndicatorFor653Field(digit);
}

void RulexClassUtf8::setFieldsToTestForEmptySubfieldsAuth(const std::string& v) {
  FieldsToTestForEmptySubfieldsAuth_ = v;
  m_oMarcRecord.setFieldsToTestForEmptySubfieldsAuth(v);
  m_oWorkRecord.setFieldsToTestForEmptySubfieldsAuth(v);
}

void RulexClassUtf8::setFieldsToTestForEmptySubfieldsBib(const std::string& v) {
  FieldsToTestForEmptySubfieldsBib_ = v;
  m_oMarcRecord.setFieldsToTestForEmptySubfieldsBib(v);
  m_oWorkRecord.setFieldsToTestForEmptySubfieldsBib(v);
}

void RulexClassUtf8::setFieldsToTestForEmptySubfieldsHold(const std::string& v) {
  FieldsToTestForEmptySubfieldsHold_ = v;
  m_oMarcRecord.setFieldsToTestForEmptySubfieldsHold(v);
  m_oWorkRecord.setFieldsToTestForEmptySubfieldsHold(v);
}

void RulexClassUtf8::setInternetTransferControl(UrlFetcher* fetcher) {
  if (!m_bInternetTransferControlSet) {
    m_oInternetTransferControl = fetcher;
    m_bInternetTransferControlSet = true;
  }
  m_bInternetTransferActive = true;
}

bool RulexClassUtf8::InternetTransferControlActive() const {
  return m_bInternetTransferControlSet && m_bInternetTransferActive;
}

void RulexClassUtf8::setInternetTransferControlActive(bool v) {
  if (m_bInternetTransferControlSet && !v) m_bInternetTransferActive = false;
}

void RulexClassUtf8::setCommunicationLabel(platform::Control* control) {
  m_oCommunicationLabel = control;
  m_bCommunicationLabelSet = true;
  CommunicationLabelActive_ = true;
  if (dynamic_cast<platform::TextBoxControl*>(control))
    m_sCommunicationLabelKind = "T";
  else if (dynamic_cast<platform::LabelControl*>(control))
    m_sCommunicationLabelKind = "L";
  else
    platform::raise(platform::kInvalidPropertyValue, "Tolbin",
                    "Invalid value for CommunicationLabel property: not text box control or label control");
}

void RulexClassUtf8::CommunicationLabelShow(const std::string& text) {
  if (!m_bCommunicationLabelSet || !CommunicationLabelActive_) return;
  if (m_sCommunicationLabelKind == "L") {
    if (auto* label = dynamic_cast<platform::LabelControl*>(m_oCommunicationLabel)) label->setCaption(text);
  } else if (m_sCommunicationLabelKind == "T") {
    if (auto* box = dynamic_cast<platform::TextBoxControl*>(m_oCommunicationLabel)) box->setText(text);
  }
}
