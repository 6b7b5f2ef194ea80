#pragma once
// The special tests as the rule language reaches them: inputs set before a run, outputs read
// after it. The validation object is its own port (validate/special/); tests hand it another.

#include <cstdint>
#include <string>

class SpecialTestPort {
 public:
  virtual ~SpecialTestPort() = default;
  // Inputs of the next run.
  virtual void setMatchSpecTag(const std::string& v) = 0;
  virtual void setMatchSpecType(std::int16_t v) = 0;
  virtual void setMatchSpecCode(const std::string& v) = 0;
  virtual void setMatchSpecDigestion(std::int16_t v) = 0;
  // Testing and correcting modes.
  virtual void SpecialTest() = 0;
  virtual void SpecialForce() = 0;
  // Outcome of the last run: 3 match, 4 no match, 5 not applicable; -1 when the record changed.
  virtual std::int16_t MatchSpecDigestion() const = 0;
  virtual std::int16_t TestResult() const = 0;
  virtual std::int16_t RecordModified() const = 0;
  // Error and change texts, several separated by line feeds.
  virtual std::string DllErrorMessageText() const = 0;
  virtual std::string DllErrorMessageTag() const = 0;
  virtual std::int16_t DllErrorMessageOffset() const = 0;
  virtual std::int16_t DllErrorMessageLength() const = 0;
  virtual std::int16_t DllErrorMessageSeverityCode1() const = 0;
  virtual std::int16_t DllErrorMessageSeverityCode2() const = 0;
  virtual std::string DllChangeMessageText() const = 0;
  virtual std::string DllChangeMessageTag() const = 0;
  virtual std::int16_t DllChangeMessageOffset() const = 0;
  virtual std::int16_t DllChangeMessageLength() const = 0;
  // Extra texts left for the "%%" places of rule messages.
  virtual std::int16_t ExtraErrorInfoCount() const = 0;
  virtual void setExtraErrorInfoNumber(std::int16_t v) = 0;
  virtual std::string ExtraErrorInfoText() const = 0;
  virtual void ClearExtraErrorInfo() = 0;
  // Coded-value lists (type 1 language, 2 place of publication).
  virtual void CodedValueNew() = 0;
  virtual void setCodedValueType(std::int16_t v) = 0;
  virtual void setCodedValueList(const std::string& v) = 0;
};
