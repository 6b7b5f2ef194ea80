#pragma once
// The program's correction object and the calls the group corrections make on it: each call
// through the interface that fails raises the object's error triple again.

#include <cstdint>
#include <string>

#include "corrections/group_run_context.h"

namespace TamberMyCode {

// The context's correction object, created by its class identifier on first use (raises 429
// when the class is not registered or its library cannot be loaded).
fendrix::FendrixClassUtf8Interface& CorrectionObject(GroupRunContext& run);

}  // namespace TamberMyCode

namespace CorrectionCommon1 {

// Sets the program's request record to its defaults: "c", "n", "a", the action letter, "N",
// "B", the other texts empty, every integer 0.
void ResetCorrectionRequest(GroupRunContext& run, const std::string& actionLetter);

}  // namespace CorrectionCommon1

namespace correction_calls {

using Fendrix = fendrix::FendrixClassUtf8Interface;

// Raises the object's error when the call failed.
void Check(platform::com::HResult hr, Fendrix& object);
void Reset(Fendrix& object);
// Writes a text property through its put operation.
void PutText(Fendrix& object, platform::com::HResult (Fendrix::*put)(const std::string&), const std::string& value);
void PutInteger(Fendrix& object, platform::com::HResult (Fendrix::*put)(std::int16_t), std::int16_t value);
// Hands the record string to ChangeThisRecord (rewritten in place by the library) and answers
// the library's result code.
std::int16_t ChangeThisRecord(Fendrix& object, std::string& record);

}  // namespace correction_calls
