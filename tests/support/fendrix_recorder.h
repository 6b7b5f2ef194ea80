#pragma once
// The tests' recording stand-in of the correction class: a server library of its own that
// serves fendrix::kClassId with the same interface. Every object of it shares one recording (as
// the real library's objects share one request state): the property writes and method calls in
// order, and the answers scripted for ChangeThisRecord. Tests reach the recording through the
// interface below, asked of any object of the stand-in.

#include <cstdint>
#include <string>

#include "corrlib/fendrix_interface.h"

namespace fendrix_test {

inline constexpr const char* kRecorderInterfaceId = "{9B3E61C2-5D47-4F0A-8E19-2A6C4D8B7E05}";

class FendrixRecorderInterface : public platform::com::Unknown {
 public:
  // The calls so far, one line each, joined by "\n": "Name=value" for a property write (texts
  // as given, integers and truth values in decimal), "Name(arguments)" for a method call, its
  // arguments joined by ", " ("ChangeThisRecord()": its records are kept apart).
  virtual platform::com::HResult Calls(std::string* lines) = 0;
  // Forgets the calls, the scripts, the stored property values and the records handed in.
  virtual platform::com::HResult Clear() = 0;
  // The next ChangeThisRecord answers code; when recordAfter is not empty it also replaces the
  // record string by it. Answers queue up; without one left, ChangeThisRecord answers 1.
  virtual platform::com::HResult ScriptChange(std::int16_t code, const std::string& recordAfter) = 0;
  // Every write of the property (or call of the method) named fails with this error triple.
  virtual platform::com::HResult ScriptFailure(const std::string& member, std::int32_t number,
                                               const std::string& source, const std::string& description) = 0;
  // The record strings that ChangeThisRecord was handed, joined by "\n" (record strings end in
  // 1D, never hold a line feed).
  virtual platform::com::HResult RecordsHandedIn(std::string* records) = 0;

 protected:
  ~FendrixRecorderInterface() = default;
};

}  // namespace fendrix_test
