#pragma once
// The batch run: set-up, the loop over the records of the chosen source, the end steps and the
// report. One BatchRun object is one run; TamberMyCode::PerformRun makes and runs it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/record_sources.h"
#include "app/run_report.h"
#include "marc/readable_text.h"
#include "marc/utf8_marc_file_class.h"
#include "platform/error.h"

class ProgramState;
struct ProgramSettings;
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
  bool runErrorShown = false;  // the error was shown as a message when it ended the run
  std::string endNote;         // how a run that ended early ended, and after how many records
};

// The program's exit status after a run: 0 a normal end, 2 a normal end with records listed as
// severe format problems, 1 a run that did not start or ended early.
int RunExitStatus(const RunOutcome& outcome);

// What the program says when a run has ended (UTF-8): the error that ended it early, where the
// report went, whether records were listed as severe format problems. Empty when no report was
// written (the run's own message said why).
std::vector<std::string> RunEndLines(const RunOutcome& outcome);

// An error no handler covers, as the program reports it: "Error n (source): description".
std::string UnhandledErrorLine(const platform::Error& error);

// The selection of a criteria run from the window's choices (the settings for the dates the
// start-up could not read); a message says why the run is refused: incomplete criteria, a date
// of the settings file that is none, a begin date after the end date.
SelectionStatement CriteriaSelection(const ProgramSettings& settings, const frmTamberMain& form,
                                     std::string_view prefix);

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
  // The run's record; a validated record waiting for its load (see TakeValidatedRecord) is
  // loaded first.
  Utf8MarcRecordClass& Record();
  // Takes the record string the validation changed as the run's record. A string the load would
  // refuse or repair is loaded at once, so a failure lists the record now (raising as
  // LoadRecordOrRaise does); any other waits for a reader of Record(), and the next record's
  // load replaces it unread.
  void TakeValidatedRecord(std::string text);
  RunCounts& Counts() { return report_.counts; }
  const std::string& RecordIdText() const { return recordIdText_; }
  // The record ID as people read it (UTF-8).
  std::string ReadableRecordId();
  // Text of the record checks' components, held in the set, as UTF-8.
  std::string Readable(std::string_view text, std::string_view set) { return readable_.Utf8(text, set); }
  // The stamp of the run's files; once a file is made, the one the run took (see ClaimStamp).
  const std::string& RunStamp() const { return runStamp_; }
  // The reports folder of the settings, or the default folder when that is empty.
  const std::string& ReportsFolder() const { return reportsFolder_; }
  void setRunErrorText(std::string text) { report_.runErrorText = std::move(text); }
  // Creates the run's file with the ending, never one that exists: the stamp is claimed first.
  std::FILE* CreateRunFile(std::string_view ending);
  // The problems file's name for the report.
  void setProblemsFile(std::string name) { report_.problemsFile = std::move(name); }

  const RunOutcome& Outcome() const { return outcome_; }
  const RunReport& Report() const { return report_; }

  // Ends the run's files at once, from another thread while the run waits on the database (the
  // process ends next): see AbandonRun.
  std::string Abandon(const std::string& why, std::string* problemsNote);

 private:
  enum class Source { RecordIds = 0, MarcFile = 1, Criteria = 2 };

  bool SetUp();  // false: the run ends without a report
  bool OpenSource();
  void PrimeCorrectionObjects(const std::string& characterSet);
  void SelectRecords();
  void RecordLoop();
  bool NextRecord();  // false: the source is exhausted
  bool FetchRecord();  // false: the record was passed over
  // End steps: the report, then (disconnect) the sign-off.
  void EndRun(bool disconnect);
  void EndOnError(const platform::Error& error, bool disconnect);
  // The reader's sign-off after the report: a failure ends the run early without changing it.
  void SignOff();
  void ListRecord(std::string& list, std::int64_t& count);
  void ListSevereFormat(const platform::Error& error);
  // Ends the loop on an error or a stop met while a record was in hand: uncounted, named in the
  // report.
  void StopWithRecordInHand();
  // Lists a loaded record with fields its directory does not lead to; the record is still checked.
  void ListDirectoryFaults();
  void ShowRead();
  void Load(const std::string& record);
  std::string OutputPath(std::string_view ending) const;
  // Takes the first stamp, from the start time's on ("-2", "-3", ... added), that no file of
  // the run's names has, and creates the report there at once, so that no other run takes it.
  void ClaimStamp();
  std::string EndNote() const;
  // The report's owning-library line: the libraries the run is limited to, or why none apply.
  std::string OwningLibrariesLine() const;

  ProgramState& program_;
  frmTamberMain& form_;
  RecordChecks& checks_;
  frmTamberSplash* splash_ = nullptr;

  Source source_ = Source::RecordIds;
  bool subjectsOnly_ = false;
  std::string runStamp_;
  std::string reportsFolder_;
  std::FILE* reportFile_ = nullptr;  // created when the stamp is claimed, written at the end
  bool reportTried_ = false;         // the report's write was tried: never tried again
  std::string recordTypeLetter_;
  std::string operatorLocations_;
  std::string recordIdText_;
  std::int64_t recordNumber_ = 0;
  RunCounts countsBeforeRecord_;  // the counts before the record in hand was read
  bool recordInHand_ = false;     // a record was read and its turn of the loop has not ended
  std::string loadFailure_;      // why the run's load of the record failed its structure test
  std::string heldCharacterSet_;  // the set the records are held in (the last read's load)
  std::string recordDamage_;     // why the file reader could not follow the record's segments
  std::string validatedRecord_;  // see TakeValidatedRecord
  bool validatedRecordWaiting_ = false;
  std::int32_t recordInFile_ = 0;   // MARC-file source: the record's number in the file
  std::int64_t recordOffset_ = -1;  // and its octet offset; -1 for the other sources
  ReadableText readable_;
  bool idIsNumber_ = true;
  RunReport report_;
  RunOutcome outcome_;
  SelectionStatement selection_;
  RecordIdFile idFile_;
  Utf8MarcFileClass marcFile_;
  bool endedEarly_ = false;
  bool noRecordFound_ = false;  // a MARC file without any record: the run ends with status 1
  bool characterSetTaken_ = false;  // the run's character set was read (the database reached)
  bool lengthFault_ = false;    // the record read is listed for its length (loadFailure_ says why)
  bool runErrorShown_ = false;  // the error that ended the run was shown as a message
  std::string signOffError_;    // why the sign-off after the report failed
};

// The run in progress ends at once, its process with it: a database that answers neither a
// statement nor its cancellation, or a sign-on or sign-off given up (`why`). Called from any
// thread while the run waits in that call. The problems file keeps the records checked in full
// and says that it was cut there; the report, still empty (made now when the run waits in its
// sign-on), says why and how far the run got (the record in hand not counted), or is removed when
// it cannot be written; a report already written whole stands. Returns the report's path, "" when
// none was left, nothing when no run is in progress. What the report says of a problems file that
// had to give up blocks (or was removed) goes to *problemsNote too (ProblemsCut::Note), for a run
// left without its report.
std::optional<std::string> AbandonRun(const std::string& why, std::string* problemsNote = nullptr);

namespace TamberMyCode {

// The run of the Perform command: shows the progress window, runs, writes the report. The
// record checks are the program's, made at the first run when none are set.
void PerformRun(ProgramState& program, frmTamberMain& form);

}  // namespace TamberMyCode
