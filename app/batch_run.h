#pragma once
// The batch run: set-up, the loop over the records of the chosen source, the end steps and the
// report. One BatchRun object is one run; TamberMyCode::PerformRun makes and runs it.

#include <cstdint>
#include <memory>
#include <string>

#include "app/record_sources.h"
#include "app/run_report.h"
#include "marc/utf8_marc_file_class.h"
#include "platform/error.h"

class ProgramState;
class frmTamberMain;
class frmTamberSplash;
class RecordChecks;
class Utf8MarcRecordClass;

// How a run ended, for the headless program's status.
struct RunOutcome {
  enum class Status { NotRun, Normal, NormalWithBadRecords, EndedEarly };
  Status status = Status::NotRun;
  std::string reportPath;    // empty when no report was written
  std::string runErrorText;  // the report's error line, or the message that ended the run
};

class BatchRun {
 public:
  BatchRun(ProgramState& program, frmTamberMain& form, RecordChecks& checks);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  void Perform();

  // ---- What the record checks see
  ProgramState& Program() { return program_; }
  frmTamberMain& MainForm() { return form_; }
  frmTamberSplash& Splash() { return *splash_; }
  Utf8MarcRecordClass& Record();
  RunCounts& Counts() { return report_.counts; }
  const std::string& RecordIdText() const { return recordIdText_; }
  const std::string& RunStamp() const { return runStamp_; }
  const std::string& ReportsFolder() const;
  void setRunErrorText(std::string text) { report_.runErrorText = std::move(text); }

  const RunOutcome& Outcome() const { return outcome_; }
  const RunReport& Report() const { return report_; }

 private:
  enum class Source { RecordIds = 0, MarcFile = 1, Criteria = 2 };

  bool SetUp();  // false: the run ends without a report
  bool OpenSource();
  void SelectRecords();
  void RecordLoop();
  bool NextRecord();  // false: the source is exhausted
  bool FetchRecord();  // false: the record was passed over
  void EndRun(bool disconnect);
  void EndOnError(const platform::Error& error, bool disconnect);
  void ListRecord(std::string& list, std::int64_t& count);
  void ListSevereFormat(const platform::Error& error);
  void ShowRead();
  void Load(const std::string& record);
  std::string OutputPath(std::string_view ending) const;

  ProgramState& program_;
  frmTamberMain& form_;
  RecordChecks& checks_;
  frmTamberSplash* splash_ = nullptr;

  Source source_ = Source::RecordIds;
  bool subjectsOnly_ = false;
  std::string runStamp_;
  std::string recordTypeLetter_;
  std::string operatorLocations_;
  std::string recordIdText_;
  std::int64_t recordNumber_ = 0;
  bool idIsNumber_ = true;
  RunReport report_;
  RunOutcome outcome_;
  SelectionStatement selection_;
  RecordIdFile idFile_;
  Utf8MarcFileClass marcFile_;
  bool endedEarly_ = false;
};

namespace TamberMyCode {

// The run of the Perform command: shows the progress window, runs, writes the report. The
// record checks are the program's, made at the first run when none are set.
void PerformRun(ProgramState& program, frmTamberMain& form);

}  // namespace TamberMyCode
