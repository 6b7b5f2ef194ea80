#pragma once
// The record checks of a run, as the run sees them: set-up, one record, end. The checks raise
// the run's two guarded failures through GuardSevereFormat and GuardVerification; any other
// error they let through is an unguarded error of the run.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/corvex_neutral.h"
#include "platform/error.h"

class BatchRun;
class CheckComponents;
class RunVerification;
class Utf8MarcRecordClass;
class frmTamberSplash;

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

// A stop was asked before the record's checks ended: they may have been cut short (the heading
// loop left, a look-up cancelled that a component took as nothing found), so the record in hand
// is left out and named, as when the database fails.
class ChecksStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the record's checks were stopped"; }
};

// A check component could not load its settings: the run stops before its first record with
// this one message.
class CheckSettingsError : public platform::Error {
 public:
  explicit CheckSettingsError(const std::string& message) : platform::Error(5, "Corvex", message) {}
};

// The message of a validation that could not load its settings (`error`): what it said, on one
// line, then the setting of the shared settings file `settingsFile` behind it ([Files] VgerPath
// for the tag tables, else [Files] ValidationFiles) with its value, or the settings folder when
// the file does not exist.
std::string ValidationSettingsFault(const platform::Error& error, const CorvexNeutral::SharedSettings& settings,
                                    const std::string& settingsFile);

// The error a failure of one record's step is listed with: the system's own error as it is, an
// allocation failure 7 "Out of memory", any other standard exception 51 "Internal error".
platform::Error RecordErrorOf(const std::exception& e);

// Runs the step; an error it raises becomes a SevereFormatError. GuardVerification makes the
// system's own errors a VerificationError, except an overflow, which the record's size causes.
void GuardSevereFormat(const std::function<void()>& step);
void GuardVerification(const std::function<void()>& step);

class RecordChecks {
 public:
  virtual ~RecordChecks() = default;
  // Components and switches (after the reader has its connection values).
  virtual void SetUp(BatchRun&) {}
  // The set the run's records are read in, for a MARC file; "" for a database source.
  virtual void TakeRunCharacterSet(BatchRun&, const std::string&) {}
  // The progress window's label for the checks' own progress texts.
  virtual void AttachProgressLabel(BatchRun&) {}
  // The problems file.
  virtual void OpenProblemsFile(BatchRun&) {}
  // The per-record flags start false.
  virtual void StartRecord(BatchRun&) {}
  // The record loaded in the shared record. Raises ChecksStopped, writing nothing for the record,
  // when a stop was asked before its checks ended.
  virtual void CheckRecord(BatchRun&) {}
  // Closes the problems file.
  virtual void Close(BatchRun&) {}
  // The record in hand was not checked (the run stops on a database failure or a stop during its
  // checks): what it wrote so far goes with it.
  virtual void DropRecord(BatchRun&) {}
  // The process ends at once, from any thread, while the run waits on the database: the problems
  // file keeps the records checked in full and says why it ends there. Returns what the report
  // says of the file beyond that (ProblemsCut::Note).
  virtual std::string CutShort(const std::string&) { return {}; }
};

// How a problems file was ended after a failed write: kept with its "Cut short" line, perhaps
// with the blocks of the last records taken out to make room for that line; kept without it
// when it cannot be written for another reason than room; removed when it holds no whole block
// then (or is gone).
struct ProblemsCut {
  bool kept = false;       // the file stays
  bool lineAdded = false;  // with its "Cut short" line
  std::size_t blocksDropped = 0;  // blocks taken out from the file's end
  std::string lastKept;           // the record ID line of the last block kept
  std::string lineError;          // why the line could not be added to a file kept without it
  // What the report (or standard error) adds to the error: "" when the file kept every block
  // written whole, else "; the problems file ..." saying where it now ends or that it is gone.
  std::string Note() const;
};

// The ending of the problems file's name for the checks that are on; "" for neither.
std::string_view ProblemsFileEnding(bool verification, bool validation);

// One heading line of the problems file: TAB, the authority results and codes, ":", the
// bibliographic results and codes, a blank, the tag, ":" and the normalized heading, in lower
// case for an accepted heading and in upper case for a problem (ASCII letters only).
std::string ProblemsHeadingLine(std::string_view authorityResults, std::string_view authorityCodes,
                                std::string_view bibliographicResults, std::string_view bibliographicCodes,
                                std::string_view tag, std::string_view normalized, bool accepted);

// Deletes each field with a tag beginning "6" whose normalized form an earlier such field had.
void DropRepeatedSubjectFields(Utf8MarcRecordClass& record);

// Loads the record string; a non-empty string that the record object refuses raises 380.
void LoadRecordOrRaise(Utf8MarcRecordClass& record, const std::string& text);

// The run's record checks: the shared settings read once, the verification and the validation
// of every record, and the problems file.
class RunRecordChecks : public RecordChecks {
 public:
  explicit RunRecordChecks(std::unique_ptr<CheckComponents> components);
  ~RunRecordChecks() override;
  RunRecordChecks(const RunRecordChecks&) = delete;
  RunRecordChecks& operator=(const RunRecordChecks&) = delete;

  void SetUp(BatchRun& run) override;
  void TakeRunCharacterSet(BatchRun& run, const std::string& set) override;
  void AttachProgressLabel(BatchRun& run) override;
  void OpenProblemsFile(BatchRun& run) override;
  void StartRecord(BatchRun& run) override;
  void CheckRecord(BatchRun& run) override;
  void Close(BatchRun& run) override;
  void DropRecord(BatchRun& run) override;
  std::string CutShort(const std::string& why) override;

  const CorvexNeutral::SharedSettings& SharedSettings() const { return settings_; }
  bool VerificationOn() const { return verificationOn_; }
  bool OnlyProblems() const { return onlyProblems_; }
  bool ValidationOn() const { return validationOn_; }

 private:
  class ProgressLabel;

  void Verify(BatchRun& run);
  void Validate(BatchRun& run);
  void WriteIdLine(BatchRun& run);
  void CountRecordWithProblem(BatchRun& run);
  void WriteLine(std::string_view line);
  void WriteHeadingLine(BatchRun& run, RunVerification& verification, bool accepted);
  // Writes the record's block, ended by its empty line, and flushes it: a run that stops later
  // keeps it. A failed write cuts the file (CutProblemsFile) and raises the write error.
  void WriteBlock(BatchRun& run);
  // Closes the file, ends it after the last block written whole and adds a line saying why it
  // ends there. When the line does not fit (a full disk or the file-size limit), whole blocks go
  // from the file's end until it does; a file that cannot take the line even with no block left
  // is removed.
  ProblemsCut CutProblemsFile(const std::string& why);

  // The label outlives the components, which hold it until they end.
  std::unique_ptr<ProgressLabel> label_;
  std::unique_ptr<CheckComponents> components_;
  CorvexNeutral::SharedSettings settings_;
  bool verificationOn_ = false;
  bool onlyProblems_ = false;
  bool validationOn_ = false;
  std::FILE* problems_ = nullptr;
  std::string problemsPath_;
  std::string block_;            // the record in hand's lines, written when its checks end
  std::vector<std::uint64_t> blockEnds_;  // where each block written whole ends in the file
  bool idLinePrinted_ = false;
  bool recordHasProblem_ = false;
};
