#pragma once
// The record checks of a run, as the run sees them: set-up, one record, end. The checks raise
// the run's two guarded failures through GuardSevereFormat and GuardVerification; any other
// error they let through is an unguarded error of the run.

#include <functional>

#include "platform/error.h"

class BatchRun;

// A load or hand-over of the record failed: the record is listed and the run goes on.
class SevereFormatError : public platform::Error {
 public:
  explicit SevereFormatError(const platform::Error& e) : platform::Error(e) {}
};

// The verification failed: the record loop ends.
class VerificationError : public platform::Error {
 public:
  explicit VerificationError(const platform::Error& e) : platform::Error(e) {}
};

// Runs the step; an error it raises becomes a SevereFormatError (VerificationError).
void GuardSevereFormat(const std::function<void()>& step);
void GuardVerification(const std::function<void()>& step);

class RecordChecks {
 public:
  virtual ~RecordChecks() = default;
  // Components and switches (after the reader has its connection values).
  virtual void SetUp(BatchRun&) {}
  // The progress window's label for the checks' own progress texts.
  virtual void AttachProgressLabel(BatchRun&) {}
  // The problems file.
  virtual void OpenProblemsFile(BatchRun&) {}
  // The per-record flags start false.
  virtual void StartRecord(BatchRun&) {}
  // The record loaded in the shared record.
  virtual void CheckRecord(BatchRun&) {}
  // Closes the problems file.
  virtual void Close(BatchRun&) {}
};

// Stands in until the verification and validation are built: checks nothing, but hands the
// record over as the validation would take it, so a record string that fails the structure
// test (it rebuilds empty) is listed as a severe format problem.
class HandOverOnlyChecks : public RecordChecks {
 public:
  void CheckRecord(BatchRun& run) override;
};
