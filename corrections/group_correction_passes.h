#pragma once
// The group-correction mode of a run, which no setting switches on: each record's headings go
// through the group correction twice. First pass: every heading the verification does not accept
// is corrected; an answer of 1 counts, and while the run's count stays below 20 the changed record
// is verified again from its beginning. Second pass: the record is verified again, each heading
// still not accepted is corrected once more, and one whose answer is neither 1 nor 2 is listed
// as a problem and counted. Then a 6XX field that repeats an earlier one (tag and normalized
// text) is deleted, and the record, when it still holds a 6XX field, goes to the run's MARC
// output file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "corrections/group_run_context.h"
#include "marc/readable_text.h"

// The verification as the passes drive it; its current entry is the heading corrected.
class GroupVerification : public CurrentHeading {
 public:
  // Verifies the record string, which the run's record object has just been loaded with.
  virtual void VerifyRecord(const std::string& record) = 0;
  virtual std::int16_t HeadingCount() const = 0;
  virtual void setHeadingIndex(std::int16_t index) = 0;
  virtual bool HeadingProbablyOK() const = 0;
};

// The run's state of the passes: the count of answers 1 (kept for the whole run) and the problems.
struct GroupCorrectionPasses {
  static constexpr std::int16_t kRestartLimit = 20;
  std::int16_t changedAnswers = 0;
  std::int32_t problemsListed = 0;
  // Receives each line of a problem listing (the problems file), as UTF-8.
  std::function<void(std::string_view line)> writeLine;
  // Receives the record string for the run's MARC output file.
  std::function<void(const std::string& record)> appendRecord;
  ReadableText readable;
  // The correction of the current heading (TamberMyCode::CorrectCurrentHeading unless a test
  // gives another).
  std::function<std::int16_t(GroupRunContext&)> correct;
};

namespace TamberMyCode {

// Runs both passes over the record held by the context's run record object; the context's
// heading is the verification's current entry meanwhile.
void CorrectRecordInTwoPasses(GroupRunContext& run, GroupVerification& verification, GroupCorrectionPasses& passes);

// A problem heading's two lines: TAB, the results and codes, ":", the bibliographic results and
// codes, a blank, the tag, ":" and the normalized heading in upper case; then TAB, the field's
// tag, a blank, its indicators, a blank and its text with "$" for each delimiter.
std::string GroupProblemHeadingLine(const CurrentHeading& heading);
std::string GroupProblemFieldLine(Utf8MarcRecordClass& record, std::int16_t fieldIndex);

}  // namespace TamberMyCode
