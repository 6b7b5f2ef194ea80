/*
 * Creates the run's correction object on first use and wraps each call on it so that a failing
 * result raises the object's error. It also resets the program's request record to its defaults.
 */
#include "corrections/correction_object.h"

namespace TamberMyCode {

fendrix::FendrixClassUtf8Interface& CorrectionObject(GroupRunContext& run) {
  // Later calls return the same object, and the group requests Reset it before writing each
  // request.
  if (!run.correctionObject)
    run.correctionObject =
        platform::com::createInstanceAs<fendrix::FendrixClassUtf8Interface>(fendrix::kClassId, fendrix::kInterfaceId);
  return *run.correctionObject.get();
}

}  // namespace TamberMyCode

namespace CorrectionCommon1 {

void ResetCorrectionRequest(GroupRunContext& run, const std::string& actionLetter) {
  CorrectionRequestRecord& r = run.correctionRequest;
  // Assigning a fresh record first empties all 25 texts and zeroes the 19 integers, so only the
  // six texts set below carry values.
  r = CorrectionRequestRecord{};
  r.texts[CorrectionRequestRecord::kDescCatCode] = "c";
  r.texts[CorrectionRequestRecord::kSeriesCode] = "n";
  r.texts[CorrectionRequestRecord::kSubjectSystemCode] = "a";
  r.texts[CorrectionRequestRecord::kActionLetter] = actionLetter;
  r.texts[CorrectionRequestRecord::kSwitchText] = "N";
  r.texts[CorrectionRequestRecord::kRecordKind] = "B";
}

}  // namespace CorrectionCommon1

namespace correction_calls {

void Check(platform::com::HResult hr, Fendrix& object) { platform::com::raiseOnFailure(hr, &object); }

void Reset(Fendrix& object) { Check(object.Reset(), object); }

// The put argument is a pointer to a member put operation, such as &Fendrix::put_OldTag. It is
// invoked on the object and its result goes through Check.
void PutText(Fendrix& object, platform::com::HResult (Fendrix::*put)(const std::string&), const std::string& value) {
  Check((object.*put)(value), object);
}

void PutInteger(Fendrix& object, platform::com::HResult (Fendrix::*put)(std::int16_t), std::int16_t value) {
  Check((object.*put)(value), object);
}

std::int16_t ChangeThisRecord(Fendrix& object, std::string& record) {
  std::int16_t result = 0;
  // The string is passed by address, so the library's rewritten record replaces the caller's text.
  // The group requests treat a result of 0 as success.
  Check(object.ChangeThisRecord(&record, &result), object);
  return result;
}

}  // namespace correction_calls
