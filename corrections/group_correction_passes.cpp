#include "corrections/group_correction_passes.h"

#include <unordered_set>

#include "corrections/current_heading_correction.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace {

// The run's record object and the verification loaded from one record string, so that the
// entries' directory positions name the run record's fields.
void VerifyAfresh(GroupRunContext& run, GroupVerification& verification) {
  const std::string text = run.runRecord->MarcRecordOut();
  run.runRecord->setMarcRecordIn(text);
  verification.VerifyRecord(text);
}

std::int16_t CorrectWith(GroupCorrectionPasses& passes, GroupRunContext& run) {
  return passes.correct ? passes.correct(run) : TamberMyCode::CorrectCurrentHeading(run);
}

// The first pass: true when it ended by restarting (the caller verifies again).
bool FirstPassRestarts(GroupRunContext& run, GroupVerification& verification, GroupCorrectionPasses& passes) {
  VerifyAfresh(run, verification);
  const std::int16_t headings = verification.HeadingCount();
  for (std::int16_t index = 0; index < headings; ++index) {
    verification.setHeadingIndex(index);
    if (verification.HeadingProbablyOK()) continue;
    if (CorrectWith(passes, run) != 1) continue;
    if (passes.changedAnswers < INT16_MAX) ++passes.changedAnswers;
    if (passes.changedAnswers < GroupCorrectionPasses::kRestartLimit) return true;
  }
  return false;
}

// Deletes each 6XX field whose normalized text repeats an earlier 6XX field's, whatever their tags
// (a 651 of a 650's text goes), as the run's record checks do; true when a 6XX field is left.
bool DropRepeatedSubjectFields(Utf8MarcRecordClass& record) {
  std::unordered_set<std::string> seen;
  bool subjectLeft = false;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag.empty() || tag[0] != '6') continue;
    if (seen.insert(record.FldNorm()).second) {
      subjectLeft = true;
      continue;
    }
    record.FldDelete();
  }
  return subjectLeft;
}

}  // namespace

namespace TamberMyCode {

void CorrectRecordInTwoPasses(GroupRunContext& run, GroupVerification& verification, GroupCorrectionPasses& passes) {
  // The verification's entry is the context's heading until the passes end, however they end.
  struct HeadingScope {
    GroupRunContext& run;
    const CurrentHeading* previous;
    ~HeadingScope() { run.heading = previous; }
  } scope{run, run.heading};
  run.heading = &verification;
  while (FirstPassRestarts(run, verification, passes)) {
  }

  VerifyAfresh(run, verification);
  const std::int16_t headings = verification.HeadingCount();
  for (std::int16_t index = 0; index < headings; ++index) {
    verification.setHeadingIndex(index);
    if (verification.HeadingProbablyOK()) continue;
    const std::int16_t result = CorrectWith(passes, run);
    if (result == 1 || result == 2) continue;
    if (passes.writeLine) {
      const std::string set = run.runRecord->CharacterSetOut();
      passes.writeLine(passes.readable.Utf8(GroupProblemHeadingLine(verification), set));
      passes.writeLine(
          passes.readable.Utf8(GroupProblemFieldLine(*run.runRecord, verification.HeadingDirectoryPointer()), set));
    }
    ++passes.problemsListed;
  }

  if (DropRepeatedSubjectFields(*run.runRecord) && passes.appendRecord)
    passes.appendRecord(run.runRecord->MarcRecordOut());
}

std::string GroupProblemHeadingLine(const CurrentHeading& heading) {
  return "\t" + heading.HeadingAuthorityResults() + heading.HeadingAuthorityCodes() + ":" +
         heading.HeadingBibliographicResults() + heading.HeadingBibliographicCodes() + " " + heading.HeadingTag() + ":" +
         platform::asciiUpper(heading.HeadingNormalized());
}

std::string GroupProblemFieldLine(Utf8MarcRecordClass& record, std::int16_t fieldIndex) {
  record.setFldPointer(fieldIndex);
  if (record.FldPointer() < 0 || record.FldPointer() >= record.FldCount()) return "\t";
  std::string text = record.FldText();
  for (char& c : text)
    if (c == '\x1F') c = '$';
  return "\t" + record.FldTag() + " " + record.FldInd() + " " + text;
}

}  // namespace TamberMyCode
