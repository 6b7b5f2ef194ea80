/*
 * Both entry points run one kind from the kind table through RunSpecialKind, after
 * ResetSpecialTestSlots clears every output. The record's field pointer is saved before the kind
 * runs and restored afterwards. Kinds report through shared slots that SetSpecialError,
 * SetSpecialChange and AddExtraErrorInfo fill for the evaluator to read. The coded-value and
 * extra-error lists are used from index 1 and grown by GrowByFive. Their setters raise a platform
 * error when called before any entry exists or with an out-of-range value.
 */
#include <string>

#include "platform/error.h"
#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// The special tests' side of the exchange with the rule evaluator: the two entry points, the
// reset of the outputs, the coded-value list and the extra error texts.

namespace {

// Grows a list used from index 1 by 5 entries when its count passes the capacity.
template <typename T>
void GrowByFive(std::vector<T>& list, std::int16_t& last, std::int16_t& max) {
  // The overflow check comes before the increment, so the count never passes INT16_MAX.
  if (last == INT16_MAX) platform::raiseOverflow(special_tests::kSource);
  ++last;
  // A max of 0 forces growth on first use. The vector holds one slot more than max, for the unused
  // index 0. Example: from last 0 and max 0, the list becomes 6 long with last 1; the sixth entry
  // raises max to 10 and the size to 11.
  if (last > max || max == 0) {
    max = static_cast<std::int16_t>(max + 5 > INT16_MAX ? INT16_MAX : max + 5);
    list.resize(static_cast<std::size_t>(max) + 1);
  }
}

}  // namespace

void RulexClassUtf8::SpecialTest() { RunSpecialKind(false); }

void RulexClassUtf8::SpecialForce() { RunSpecialKind(true); }

void RulexClassUtf8::RunSpecialKind(bool correcting) {
  ResetSpecialTestSlots();
  const std::int16_t pointer = m_oMarcRecord.FldPointer();
  // An unlisted kind leaves the outputs as reset, so the result stays not applicable. The mode's
  // own routine wins over the shared one, which gets -1 when correcting and 0 when testing.
  if (const SpecialKind* kind = FindSpecialKind(m_iMatchSpecType)) {
    const auto own = correcting ? kind->Force : kind->Test;
    if (own != nullptr)
      (this->*own)();
    else if (kind->Both != nullptr)
      (this->*kind->Both)(correcting ? -1 : 0);
  }
  // Routines search the record freely; putting the saved pointer back keeps the caller's position
  // in the record.
  m_oMarcRecord.setFldPointer(pointer);
}

void RulexClassUtf8::ResetSpecialTestSlots() {
  // Not applicable is the default, so a routine that returns early reports nothing.
  m_iTestResult = special_tests::kNotApplicable;
  iExtraErrorInfoLast = 0;
  m_iRecordModified = 0;
  m_sDllErrorMessageText.clear();
  m_iDllErrorMessageOffset = 0;
  m_iDllErrorMessageLength = 0;
  m_iDllErrorMessageSeverityCode1 = 0;
  m_iDllErrorMessageSeverityCode2 = 0;
  m_sDllErrorMessageTag.clear();
  m_sDllChangeMessageText.clear();
  m_iDllChangeMessageOffset = 0;
  m_iDllChangeMessageLength = 0;
}

std::int16_t RulexClassUtf8::DigestMatchSpec(const std::function<std::int16_t()>& parse,
                                             const std::function<bool(std::int16_t)>& known) {
  // Forwards to the template form of DigestMatchSpec, instantiated for references to these
  // std::function types.
  return DigestMatchSpec<const std::function<std::int16_t()>&, const std::function<bool(std::int16_t)>&>(parse, known);
}

FieldInvolved* RulexClassUtf8::FirstFieldInvolved(std::string_view tag) {
  const std::int16_t i = special_tests::FindFieldInvolved(aFieldsInvolved, iFieldsInvolvedLast, false,
                                                          [tag](const std::string& t) { return t == tag; });
  // The helper's index counts from 1 in aFieldsInvolved, with 0 meaning no field with that tag.
  return i == 0 ? nullptr : &aFieldsInvolved[static_cast<std::size_t>(i)];
}

void RulexClassUtf8::SetSpecialError(const std::string& tag, const std::string& text, std::int16_t severity1,
                                     std::int16_t severity2) {
  // A later call overwrites an earlier error, and the offset and length stay as reset.
  m_sDllErrorMessageText = text;
  m_sDllErrorMessageTag = tag;
  m_iDllErrorMessageSeverityCode1 = severity1;
  m_iDllErrorMessageSeverityCode2 = severity2;
}

void RulexClassUtf8::SetSpecialChange(const std::string& tag, const std::string& text) {
  m_sDllChangeMessageText = text;
  m_sDllChangeMessageTag = tag;
}

// ---- Coded values ----

void RulexClassUtf8::CodedValueNew() { GrowByFive(aCodedValues, iCodedValuesLast, iCodedValuesMax); }

void RulexClassUtf8::setCodedValueType(std::int16_t v) {
  // Applies to the last entry added by CodedValueNew; before the first such call there is no entry
  // to set.
  if (iCodedValuesLast < 1)
    platform::raise(platform::kInvalidPropertyValue, special_tests::kSource,
                    "Cannot set CodedValueType without first invoking CodedValueAdd");
  if (v < 1 || v > 2) platform::raiseInvalidProperty(special_tests::kSource, "CodedValueType");
  aCodedValues[static_cast<std::size_t>(iCodedValuesLast)].Type = v;
}

void RulexClassUtf8::setCodedValueList(const std::string& v) {
  if (iCodedValuesLast < 1)
    platform::raise(platform::kInvalidPropertyValue, special_tests::kSource,
                    "Cannot set CodedValueList without first invoking CodedValueAdd");
  aCodedValues[static_cast<std::size_t>(iCodedValuesLast)].List = v;
}

// ---- Extra error texts ----

void RulexClassUtf8::AddExtraErrorInfo(const std::string& text) {
  GrowByFive(aExtraErrorInfo, iExtraErrorInfoLast, iExtraErrorInfoMax);
  aExtraErrorInfo[static_cast<std::size_t>(iExtraErrorInfoLast)] = text;
}

void RulexClassUtf8::setExtraErrorInfoNumber(std::int16_t v) {
  // The number is 0-based. With two texts stored (last 2), only 0 and 1 are accepted, and with
  // none every value is refused.
  if (v < 0 || v > iExtraErrorInfoLast - 1) platform::raiseInvalidProperty(special_tests::kSource, "ExtraErrorInfoNumber");
  m_iExtraErrorInfoNumber = v;
}

std::string RulexClassUtf8::ExtraErrorInfoText() const {
  if (m_iExtraErrorInfoNumber < 0 || m_iExtraErrorInfoNumber > iExtraErrorInfoLast - 1)
    platform::raise(platform::kInvalidPropertyValue, special_tests::kSource,
                    "Invalid value for ExtraErrorInfoNumber property in ExtraErrorInfoText call");
  // The + 1 turns the 0-based number into the list's 1-based index, so number 1 reads entry 2.
  return aExtraErrorInfo[static_cast<std::size_t>(m_iExtraErrorInfoNumber) + 1];
}
