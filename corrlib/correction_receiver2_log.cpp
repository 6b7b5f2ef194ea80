// The change log: entries, selection and the six getters.
#include <algorithm>
#include <string>

#include "corrlib/correction_receiver2.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"

namespace {

using CorrectionReceiver2::kErrorSource;

// A fixed-length value: cut, or padded with blanks on the right.
std::string fixedWidth(const std::string& value, std::size_t width) {
  std::string out = value.substr(0, width);
  // With a width of 3, "24" becomes "24 " and "2450" becomes "245".
  out.resize(width, ' ');
  return out;
}

// The selected entry; raises the getter's texts when there is none.
const CorrectionLogEntry& selectedEntry(const char* getter) {
  const CorrectionRequestState& s = CorrectionReceiver2::State();
  if (s.Log.Count() == 0)
    platform::raise(platform::kInvalidPropertyValue, kErrorSource,
                    "Invalid request for " + std::string(getter) + "; there are no messages to display");
  // LogMessageNumber counts from one, and zero means no entry is selected.
  if (s.LogMessageNumber == 0)
    platform::raise(platform::kInvalidPropertyValue, kErrorSource,
                    "Invalid request for " + std::string(getter) + "; LogMessageNumber not set");
  // The number is not checked again against the count here; it was checked when it was set.
  return s.Log[static_cast<std::int16_t>(s.LogMessageNumber - 1)];
}

}  // namespace

namespace CorrectionReceiver2 {

void AppendLogEntry(const std::string& oldTag, const std::string& oldIndicators, const std::string& oldField,
                    const std::string& newTag, const std::string& newIndicators, const std::string& newField) {
  CorrectionLogEntry& e = State().Log.Append();
  // Tags and indicators are stored cut or padded to a fixed width, while the fields are kept as
  // given.
  e.OldTag = fixedWidth(oldTag, 3);
  e.OldIndicators = fixedWidth(oldIndicators, 2);
  e.NewTag = fixedWidth(newTag, 3);
  e.NewIndicators = fixedWidth(newIndicators, 2);
  e.OldField = oldField;
  e.NewField = newField;
}

void InsertLogEntry(std::int16_t position, const std::string& oldTag, const std::string& oldIndicators,
                    const std::string& oldField, const std::string& newTag, const std::string& newIndicators,
                    const std::string& newField) {
  AppendLogEntry(oldTag, oldIndicators, oldField, newTag, newIndicators, newField);
  StepList<CorrectionLogEntry, 5>& log = State().Log;
  // The new entry is appended and then rotated into place. Inserting N at 1 into A,B,C gives
  // A,B,C,N and then A,N,B,C. A negative position, or one at or past the last entry, leaves it at
  // the end.
  if (position >= 0 && position < log.Count()) std::rotate(log.begin() + position, log.end() - 1, log.end());
}

}  // namespace CorrectionReceiver2

void FendrixClassUtf8::setLogMessageNumber(std::int16_t value) {
  CorrectionRequestState& s = S();
  const std::int16_t count = s.Log.Count();
  // Zero is accepted and clears the selection, after which every getter raises an error.
  if (value < 0 || value > count) {
    std::string text = "Invalid value (" + std::to_string(value) + ") for LogMesageNumber property; ";
    // The message depends on the count, so a log of one entry never offers a range.
    if (count == 0) text += "there are no messages";
    else if (count == 1) text += "there is only one message";
    else text += "acceptable values between 1 and " + std::to_string(count);
    platform::raise(platform::kInvalidPropertyValue, kErrorSource, text);
  }
  s.LogMessageNumber = value;
}

// Each getter passes its own name so that the error text names the property that was asked for.
std::string FendrixClassUtf8::LogMessageOldField() const { return selectedEntry("LogMessageOldField").OldField; }
std::string FendrixClassUtf8::LogMessageNewField() const { return selectedEntry("LogMessageNewField").NewField; }
std::string FendrixClassUtf8::LogMessageOldTag() const { return selectedEntry("LogMessageOldTag").OldTag; }
std::string FendrixClassUtf8::LogMessageNewTag() const { return selectedEntry("LogMessageNewTag").NewTag; }
std::string FendrixClassUtf8::LogMessageOldIndicators() const {
  return selectedEntry("LogMessageOldIndicators").OldIndicators;
}
std::string FendrixClassUtf8::LogMessageNewIndicators() const {
  return selectedEntry("LogMessageNewIndicators").NewIndicators;
}
