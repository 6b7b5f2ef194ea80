// The batch run: set-up, the record loop, the end steps and the report.

#include "app/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "app/check_components.h"
#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "app/frm_tamber_splash.h"
#include "app/program_state.h"
#include "app/record_checks.h"
#include "corrections/group_run_context.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/directory_entry_faults.h"
#include "marc/raw_record_id.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/clock.h"
#include "platform/error_text.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace {

// A month or day of a criteria date, two digits.
std::string twoDigitText(std::int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

constexpr std::string_view kOpenError = "Error opening your input file: ";

RunTimes timesNow() {
  const platform::LocalTime t = platform::localTime(platform::now());
  return RunTimeTexts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The value of the decimal number at the start of the text (0 without one); saturates.
std::int64_t leadingNumber(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value > (INT64_MAX - (c - '0')) / 10) return INT64_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The input file as it exists on disk.
std::string inputPath(const std::string& name) { return platform::resolveExisting(platform::toSlashes(name)); }

// 0 when the file opens for reading, else its run-time error number.
std::int32_t tryOpening(const std::string& path) {
  RecordIdFile probe;
  return probe.Open(path);
}

// The reports folder of the settings, or the default folder when that is empty (or blank); made
// when missing. Raises 76 naming the folder when it cannot be made.
std::string reportsFolderOf(const std::string& setting) {
  std::string folder = platform::Trim(setting).empty() ? TamberCommonRoutines::DefaultReportsFolder() : setting;
  const std::string path = platform::toSlashes(folder);
  std::error_code error;
  if (!path.empty() && !std::filesystem::is_directory(path, error)) {
    std::filesystem::create_directories(path, error);
    if (!std::filesystem::is_directory(path)) {
      const std::string reason = error ? error.message() : std::string("a file has its name");
      platform::raise(76, "Corvex", platform::StandardErrorText(76) + ": the reports folder " + path +
                                        " does not exist and cannot be made (" + reason + ")");
    }
  }
  return folder;
}

// The record ID of a record string that did not load: its 001 when the raw record holds one.
std::string rawRecordId(const std::string& record) {
  std::string id = marc::RawControlNumber(record);
  return id.empty() ? std::string("00000000") : id;
}

// Whether the checks take records of the loaded record's type (leader/06).
bool knownRecordType(const Utf8MarcRecordClass& record) {
  const std::string& format = record.MarcRecordFormat();
  return format.size() == 1 && std::string_view("BDFMPSUAH").find(format[0]) != std::string_view::npos;
}

// Why a record string of a plain file whose length prefix understates it is listed; "" for
// any other.
std::string lengthFaultOf(const std::string& record) {
  const std::size_t declared = static_cast<std::size_t>(leadingNumber(std::string_view(record).substr(0, 5)));
  if (record.size() < 5 || declared >= record.size()) return {};
  const std::string lengths =
      ": declared length " + std::to_string(declared) + ", actual length " + std::to_string(record.size());
  return record.back() != '\x1D' ? "Record does not end with end-of-record character" + lengths
                                  : "Record length in leader does not match actual record length" + lengths;
}

// What a component said beyond the standard text: the description without its leading
// "Invalid value for <name> property: ", "" when it says no more than the standard text.
std::string causeOf(const platform::Error& error, const std::string& standardText) {
  std::string text = error.description();
  constexpr std::string_view kInvalid = "Invalid value for ";
  if (text.compare(0, kInvalid.size(), kInvalid) == 0) {
    const std::size_t colon = text.find(" property: ");
    text = colon == std::string::npos ? std::string() : text.substr(colon + 11);
  }
  // A description that repeats the standard text gives only what follows it.
  if (text.size() > standardText.size() + 2 && text.compare(0, standardText.size(), standardText) == 0 &&
      text.compare(standardText.size(), 2, ": ") == 0)
    text.erase(0, standardText.size() + 2);
  return text == standardText ? std::string() : text;
}

// The setting an empty connection value of the reader's refusal came from ("No UID supplied"
// and the like); "" for any other error.
std::string_view emptyConnectionSetting(const platform::Error& error) {
  if (error.source() != "Tolbin") return {};
  switch (error.number()) {
    case platform::comErrorNumber(1061):
      return "[Connection] TNP";
    case platform::comErrorNumber(1063):
      return "[Connection] DSN";
    case platform::comErrorNumber(1064):
      return "[Read] UID";
    case platform::comErrorNumber(1065):
      return "[Read] PWD";
    default:
      return {};
  }
}

// How a stop request ended the run, as the report says it.
std::string_view stopWording(platform::StopCause cause) {
  switch (cause) {
    case platform::StopCause::Interrupt:
      return "interrupted";
    case platform::StopCause::Termination:
      return "terminated";
    default:
      return "cancelled";
  }
}

}  // namespace

int RunExitStatus(const RunOutcome& outcome) {
  switch (outcome.status) {
    case RunOutcome::Status::Normal:
      return 0;
    case RunOutcome::Status::NormalWithBadRecords:
      return 2;
    default:
      return 1;
  }
}

std::vector<std::string> RunEndLines(const RunOutcome& outcome) {
  std::vector<std::string> lines;
  if (outcome.reportPath.empty()) return lines;
  // One line for each of the text's lines (the record in hand follows a database error).
  const std::string error = WellFormedUtf8(outcome.runErrorText);
  for (std::size_t at = 0; at < error.size();) {
    const std::size_t end = std::min(error.find("\r\n", at), error.size());
    lines.push_back(error.substr(at, end - at));
    at = end + 2;
  }
  lines.push_back("Report: " + outcome.reportPath);
  if (outcome.status == RunOutcome::Status::NormalWithBadRecords)
    lines.emplace_back("The run ended with records listed as severe format problems.");
  return lines;
}

std::string UnhandledErrorLine(const platform::Error& error) {
  return "Error " + std::to_string(error.number()) + " (" + error.source() + "): " + error.description();
}

SelectionStatement CriteriaSelection(const ProgramSettings& s, const frmTamberMain& form, std::string_view prefix) {
  SelectionCriteria c;
  c.byDate = form.chkSelectByDate.Value();
  c.byOperators = form.chkSelectByCreateID.Value();
  c.by035 = form.chkSelectBy035Field.Value();
  c.byRange = form.chkSelectByRecordID.Value();
  c.beginYear = form.updYear[0].Value();
  c.beginMonth = form.updMonth[0].Value();
  c.beginDay = form.updDay[0].Value();
  c.endYear = form.updYear[1].Value();
  c.endMonth = form.updMonth[1].Value();
  c.endDay = form.updDay[1].Value();
  c.operatorIds = form.txtOperatorIDs.Text();
  c.field035 = form.txt035Field.Text();
  c.firstId = form.txtVoyagerID[0].Text();
  c.lastId = form.txtVoyagerID[1].Text();
  SelectionStatement statement = BuildSelectionSql(c, prefix);
  // A date of the settings file that names no date, not set in the window since.
  for (std::size_t i = 0; i < 2 && c.byDate && statement.message.empty(); ++i)
    if (!s.criteriaDateFault[i].empty()) statement.message = s.criteriaDateFault[i];
  // A range that ends before it begins selects nothing: said, never run as an empty selection.
  if (c.byDate && statement.message.empty() &&
      std::tie(c.beginYear, c.beginMonth, c.beginDay) > std::tie(c.endYear, c.endMonth, c.endDay))
    statement.message = "The setting [Criteria] BeginDate of " + s.settingsFileName + " is after [Criteria] EndDate: " +
                        std::to_string(c.beginYear) + twoDigitText(c.beginMonth) + twoDigitText(c.beginDay) + " to " +
                        std::to_string(c.endYear) + twoDigitText(c.endMonth) + twoDigitText(c.endDay) +
                        " selects no record";
  if (!statement.message.empty()) {
    statement.sql.clear();
    statement.inputs.clear();
  }
  return statement;
}

BatchRun::BatchRun(ProgramState& program, frmTamberMain& form, RecordChecks& checks)
    : program_(program), form_(form), checks_(checks) {}

BatchRun::~BatchRun() {
  if (reportFile_) std::fclose(reportFile_);
}

Utf8MarcRecordClass& BatchRun::Record() {
  Utf8MarcRecordClass& record = program_.SharedRecord();
  if (validatedRecordWaiting_) {
    validatedRecordWaiting_ = false;
    LoadRecordOrRaise(record, validatedRecord_);
  }
  return record;
}

void BatchRun::TakeValidatedRecord(std::string text) {
  Utf8MarcRecordClass& record = program_.SharedRecord();
  validatedRecordWaiting_ = false;
  // IsMarc only sets the error text, which either load sets again.
  if (text.empty() || !record.IsMarc(text)) {
    LoadRecordOrRaise(record, text);
    return;
  }
  validatedRecord_ = std::move(text);
  validatedRecordWaiting_ = true;
}

std::string BatchRun::OutputPath(std::string_view ending) const {
  return platform::toSlashes(RunFileName(ReportsFolder(), runStamp_, ending));
}

void BatchRun::ClaimStamp() {
  if (reportFile_) return;
  const std::string_view endings[] = {".Report.txt", ".Authority.mrc", ProblemsFileEnding(true, true),
                                      ProblemsFileEnding(false, true), ProblemsFileEnding(true, false)};
  const std::string start = runStamp_;
  constexpr int kTries = 1000;
  for (int n = 1; n <= kTries; ++n) {
    runStamp_ = n == 1 ? start : start + "-" + std::to_string(n);
    bool taken = false;
    for (std::string_view ending : endings) {
      std::error_code ignored;
      taken = taken || std::filesystem::exists(OutputPath(ending), ignored);
    }
    if (taken) continue;
    const std::string path = OutputPath(".Report.txt");
    reportFile_ = CreateNewFile(path);
    if (reportFile_) return;
    if (errno != EEXIST) RaiseCreateError(errno, path);
  }
  RaiseCreateError(EEXIST, OutputPath(".Report.txt"));
}

std::FILE* BatchRun::CreateRunFile(std::string_view ending) {
  ClaimStamp();
  const std::string path = OutputPath(ending);
  std::FILE* file = CreateNewFile(path);
  if (!file) RaiseCreateError(errno, path);
  return file;
}

namespace {

// The run in progress, for AbandonRun.
std::mutex gActiveRunMutex;
BatchRun* gActiveRun = nullptr;

struct ActiveRun {
  explicit ActiveRun(BatchRun* run) {
    std::lock_guard<std::mutex> lock(gActiveRunMutex);
    gActiveRun = run;
  }
  ~ActiveRun() {
    std::lock_guard<std::mutex> lock(gActiveRunMutex);
    gActiveRun = nullptr;
  }
};

}  // namespace

std::optional<std::string> AbandonRun(const std::string& why, std::string* problemsNote) {
  std::lock_guard<std::mutex> lock(gActiveRunMutex);
  if (!gActiveRun) return std::nullopt;
  return gActiveRun->Abandon(why, problemsNote);
}

std::string BatchRun::Abandon(const std::string& why, std::string* problemsNote) {
  const std::string note = checks_.CutShort(why);
  if (problemsNote) *problemsNote = note;
  // A selection cut short leaves no list of its own; Scratch.$$$ stays the last one put in place.
  if (!runStamp_.empty() && source_ == Source::Criteria) std::remove(OutputPath(".Scratch.$$$").c_str());
  // A report written whole (the run waits in its sign-off) stands.
  if (!outcome_.reportPath.empty()) return outcome_.reportPath;
  // A run that waits before its first file (its sign-on) makes its report now.
  if (!reportFile_ && !reportTried_ && !runStamp_.empty()) {
    try {
      ClaimStamp();
    } catch (const std::exception&) {
      return {};
    }
  }
  if (!reportFile_) return {};  // no stamp yet, or the report's write failed
  RunReport report = report_;
  std::string error = why + note;
  if (recordInHand_) {
    report.counts = countsBeforeRecord_;
    error += "\r\nRecord in hand, not checked: " + ReadableRecordId();
  }
  report.endTime = timesNow().text;
  const std::string_view how = platform::stopRequested() ? stopWording(platform::stopCause()) : "stopped by an error";
  report.endNote = EndedEarlyLine(how, report.counts.recordsRead);
  report.runErrorText = readable_.Utf8(error, "U");
  report.characterSet = characterSetTaken_ && report.counts.recordsRead > 0 ? heldCharacterSet_ : std::string();
  const std::string path = OutputPath(".Report.txt");
  reportTried_ = true;
  try {
    WriteAndClose(std::exchange(reportFile_, nullptr), path, RunReportText(report));
  } catch (const std::exception&) {
    return {};  // removed
  }
  return path;
}

void BatchRun::Perform() {
  ActiveRun active(this);
  outcome_ = RunOutcome{};
  bool disconnect = false;
  try {
    if (!SetUp()) {
      // An early end skips to the report; a criteria message ends the run without one.
      if (!runStamp_.empty()) EndRun(false);
    } else {
      disconnect = true;
      RecordLoop();
      EndRun(true);
    }
  } catch (const std::exception& e) {
    EndOnError(RecordErrorOf(e), disconnect);
  }
  if (outcome_.status == RunOutcome::Status::NotRun || endedEarly_ || noRecordFound_ || !signOffError_.empty())
    outcome_.status = RunOutcome::Status::EndedEarly;
  outcome_.runErrorText = report_.runErrorText;
  // A sign-off that failed after the report is said where the run's end is shown.
  if (!signOffError_.empty())
    outcome_.runErrorText += (outcome_.runErrorText.empty() ? "" : "\r\n") + signOffError_;
  outcome_.runErrorShown = runErrorShown_;
  outcome_.endNote = report_.endNote;
}

void BatchRun::EndOnError(const platform::Error& e, bool disconnect) {
  // An error no guard covers: the report still goes out, with the error's number and text.
  endedEarly_ = true;
  if (reportTried_) {
    // The report's own write failed: said once, and not written again under another stamp; how
    // far the run got is said on its own, and the error the report was to give after it.
    const std::string lost = runErrorShown_ ? std::string() : report_.runErrorText;
    report_.runErrorText = "The report could not be written: " + e.description();
    report_.endNote = EndNote();
    platform::MsgBox(lost.empty() ? report_.runErrorText : report_.runErrorText + "\r\n" + lost, platform::kOkOnly,
                     std::string(kProgramTitle));
    return;
  }
  // The database's own failures (a connection, the selection) are said as the record loop says
  // them: the driver's words on one line.
  report_.runErrorText = TolbinerDllClass6::IsDatabaseError(e)
                             ? "Error from the library database: " + TolbinerDllClass6::ErrorText(e)
                             : UnhandledErrorLine(e);
  // An empty connection value is named as the setting, as the other refusals of the settings are.
  if (const std::string_view setting = emptyConnectionSetting(e); !setting.empty())
    report_.runErrorText += ": the setting " + std::string(setting) + " of " +
                            platform::resolveSettingsFile(program_.settings.settingsFileName) + " is empty";
  platform::MsgBox(report_.runErrorText, platform::kOkOnly, std::string(kProgramTitle));
  runErrorShown_ = true;
  if (runStamp_.empty()) return;
  try {
    EndRun(disconnect);
  } catch (const std::exception& again) {
    platform::MsgBox("The report could not be written: " + RecordErrorOf(again).description(), platform::kOkOnly,
                     std::string(kProgramTitle));
  }
}

bool BatchRun::SetUp() {
  ProgramSettings& s = program_.settings;
  // 1. Start time and stamp.
  const RunTimes start = timesNow();
  report_.startTime = start.text;
  // Before the stamp: a folder that cannot be made ends the run with its error and no report.
  reportsFolder_ = reportsFolderOf(s.reportsFolder);
  runStamp_ = start.stamp;
  report_.production = program_.productionRun;
  report_.dataSourceName = s.dataSourceName;
  report_.tableNamePrefix = s.tableNamePrefix;
  report_.readUserId = s.readUserId;
  report_.writeUserId = s.writeUserId;

  // 2. Progress window.
  frmTamberSplash& splash = program_.ProgressWindow();
  splash_ = &splash;
  splash.Form_Load();
  splash.setLabel(splash.lblStarted, "Started: " + start.text);
  splash.setLabel(splash.lblProcessingStepText, "Performing task");
  splash.setLabel(splash.lblRecordsRetrieved, "");
  splash.setLabel(splash.lblRecordsChanged, "");
  const platform::ScreenSize screen = platform::screenSize();
  splash.Form.centre(screen.width, screen.height);
  splash.Command1.setVisible(true);
  splash.Command1.setEnabled(false);
  platform::doEvents();
  splash.Form.setVisible(true);
  if (program_.progressWindowShown) program_.progressWindowShown(splash);

  // 3. Subjects only; the main window hides.
  subjectsOnly_ = form_.chkSubjectsOnly.Value();
  form_.Form.setVisible(false);

  // 4. Connection values; the time a database call may wait.
  TolbinerDllClass6::setDefaultTimeout(s.databaseTimeout);
  // 5. The record checks' components. An empty data-source name is refused by the first
  // component given it; the error then names the setting.
  try {
    TamberCommonRoutines::SetReaderConnection(program_, s.dataSourceName, s.tableNamePrefix, s.readUserId,
                                              s.readPassword);
    checks_.SetUp(*this);
  } catch (const CheckSettingsError& e) {
    // Said once, in the report and where the run's end is shown; nothing is listed.
    report_.runErrorText = e.description();
    endedEarly_ = true;
    return false;
  } catch (const platform::Error& e) {
    if (e.number() != 380 || !platform::Trim(s.dataSourceName).empty()) throw;
    platform::raise(e.number(), e.source(),
                    e.description() + ": the setting [Connection] DSN of " +
                        platform::resolveSettingsFile(s.settingsFileName) + " is empty");
  }

  const int tab = form_.SSTab1.Tab();
  source_ = tab == 1 ? Source::MarcFile : tab == 2 ? Source::Criteria : Source::RecordIds;
  report_.owningLibraries = OwningLibrariesLine();

  // 6. Record type of the ID file.
  if (source_ == Source::RecordIds) {
    switch (s.recordType) {
      case 0:
        recordTypeLetter_ = "A";
        break;
      case 1:
        recordTypeLetter_ = "B";
        break;
      case 2:
        recordTypeLetter_ = "H";
        break;
      default:
        report_.runErrorText = "Unrecognized record type code: " + std::to_string(s.recordType);
        endedEarly_ = true;
        return false;
    }
  }
  // 7. The source.
  if (!OpenSource()) return false;

  // 8. The MARC output file stays empty.
  // Made first: making it may claim another stamp, which its path then has.
  std::FILE* authority = CreateRunFile(".Authority.mrc");
  WriteAndClose(authority, OutputPath(".Authority.mrc"), "");

  // 9. Character sets of the shared record.
  Utf8MarcRecordClass& record = Record();
  TolbinerClass7& reader = program_.Reader();
  std::string characterSet;
  if (source_ == Source::MarcFile) {
    const int answer = platform::MsgBox("Force CharSetIn to 'M'?", platform::kYesNo, std::string(kProgramTitle));
    characterSet = answer == platform::kAnswerYes ? "M" : marcFile_.CharacterizeCharacterSet();
    // A stop asked while the census read the file ends the run before its first record.
    if (platform::stopRequested()) {
      endedEarly_ = true;
      return false;
    }
  } else {
    characterSet = reader.VgerCharacterSet();
  }
  record.setCharacterSetIn(characterSet);
  record.setCharacterSetOut(characterSet);
  heldCharacterSet_ = characterSet;
  record.setNormalizationScheme("V");
  PrimeCorrectionObjects(characterSet);
  checks_.TakeRunCharacterSet(*this, source_ == Source::MarcFile ? characterSet : std::string());
  characterSetTaken_ = true;

  // 10. The operator's rights and locations.
  reader.RetrieveOperatorPermissions(s.writeUserId);
  operatorLocations_ = " " + reader.RetrieveOperatorCatLocations(s.writeUserId) + " ";

  // 11. Cancel enabled; the checks take the progress label.
  splash.Command1.setEnabled(true);
  platform::doEvents();
  checks_.AttachProgressLabel(*this);

  // 12. The selection.
  if (source_ == Source::Criteria) SelectRecords();
  // 13. The problems file.
  checks_.OpenProblemsFile(*this);
  // 14.
  splash.setLabel(splash.lblProcessingStepText, "Retrieving records");
  return true;
}

// The record objects of the correction features and their view of the run.
void BatchRun::PrimeCorrectionObjects(const std::string& characterSet) {
  Utf8MarcRecordClass& second = program_.SecondRecord();
  second.setCharacterSetIn(characterSet);
  second.setCharacterSetOut(characterSet);
  second.setNormalizationScheme("V");
  TolbinerClass7& reader = program_.Reader();
  const std::string databaseSet = reader.VgerCharacterSet();
  Utf8MarcRecordClass& database = program_.DatabaseRecord();
  database.setCharacterSetIn(databaseSet);
  database.setCharacterSetOut(databaseSet);

  GroupRunContext& group = program_.GroupRun();
  group.replacementLog.Close();
  group.reader = &reader;
  group.runStamp = runStamp_;
  group.outputPath = [folder = ReportsFolder(), stamp = runStamp_](std::string_view ending) {
    return platform::toSlashes(RunFileName(folder, stamp, ending));
  };
  group.runRecord = &Record();
  group.secondRecord = &second;
  group.sharedRecord = &database;
}

bool BatchRun::OpenSource() {
  ProgramSettings& s = program_.settings;
  if (source_ == Source::Criteria) {
    recordTypeLetter_ = "B";
    SelectionStatement statement = CriteriaSelection(s, form_, program_.Reader().TableNamePrefix());
    if (!statement.message.empty()) {
      platform::MsgBox(statement.message, platform::kOkOnly, std::string(kProgramTitle));
      report_.runErrorText = statement.message;
      endedEarly_ = true;
      runStamp_.clear();  // nothing is written
      return false;
    }
    selection_ = std::move(statement);
    return true;
  }
  const std::string path = inputPath(s.fileName);
  const std::int32_t error = tryOpening(path);
  if (error != 0) {
    // The standard text, and the file it was said of.
    report_.runErrorText = std::string(kOpenError) + platform::StandardErrorText(error) + ": " + path;
    endedEarly_ = true;
    return false;
  }
  if (source_ == Source::RecordIds) {
    // A file that is not text (a MARC or other binary file given as the ID file) is refused
    // before any of its lines becomes a record ID.
    if (const std::string fault = IdFileTextFault(path); !fault.empty()) {
      report_.runErrorText = "Error reading your input file: " + path + " is no text file of record IDs: " + fault;
      endedEarly_ = true;
      return false;
    }
    idFile_.Open(path);
  } else {
    // An input that never ends (a device, a pipe) is read until a stop is asked.
    marcFile_.setReadWatch([] {
      platform::doEvents();
      return platform::stopRequested();
    });
    marcFile_.OpenFile(path);
  }
  return true;
}

void BatchRun::SelectRecords() {
  TolbinerClass7& reader = program_.Reader();
  // The IDs go to a file of the run's own stamp, which no other run writes; once open for reading
  // it replaces Scratch.$$$ whole, so that file holds the latest selection while a run still
  // reading an earlier one keeps its own list.
  const std::string own = OutputPath(".Scratch.$$$");
  const std::string scratch = platform::toSlashes(platform::joinPath(ReportsFolder(), "Scratch.$$$"));
  std::FILE* file = CreateRunFile(".Scratch.$$$");
  std::int16_t& set = program_.resultSets.numbers[0];
  bool ok = true;
  int error = 0;  // errno of the first failed write
  try {
    reader.ExecuteSQL(selection_.sql, set, selection_.inputs);
    while (reader.GetNextRow(set)) {
      platform::doEvents();
      const std::string id = reader.CurrentRow(1);
      if (ok && !(std::fwrite(id.data(), 1, id.size(), file) == id.size() && std::fwrite("\r\n", 1, 2, file) == 2)) {
        ok = false;
        error = errno;
      }
    }
  } catch (...) {
    std::fclose(file);
    std::remove(own.c_str());
    throw;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(own.c_str());
    RaiseWriteError(error, own);
  }
  if (const std::int32_t error = idFile_.Open(own); error != 0) {
    std::remove(own.c_str());
    platform::raise(error, "Corvex", platform::StandardErrorText(error) + ": " + own);
  }
  std::error_code renamed;
  std::filesystem::rename(own, scratch, renamed);
  if (renamed) {
    std::remove(own.c_str());
    platform::raise(75, "Corvex", "Path/File access error: " + scratch);
  }
}

void BatchRun::RecordLoop() {
  for (;;) {
    recordInHand_ = false;
    checks_.StartRecord(*this);
    loadFailure_.clear();
    recordDamage_.clear();
    if (!NextRecord()) break;
    if (platform::stopRequested()) {
      endedEarly_ = true;
      break;
    }
    platform::doEvents();
    countsBeforeRecord_ = report_.counts;
    recordInHand_ = true;
    ++report_.counts.recordsRead;
    ShowRead();
    platform::doEvents();
    recordNumber_ = leadingNumber(recordIdText_);
    if (lengthFault_) {
      lengthFault_ = false;
      ListSevereFormat(platform::Error(380, "Corvex", ""));
      continue;
    }
    try {
      if (!recordDamage_.empty())
        throw SevereFormatError(platform::Error(platform::kInvalidPropertyValue, "Corvex", recordDamage_));
      if (source_ != Source::MarcFile && !FetchRecord()) continue;
      if (Record().Leader().empty()) {
        ListRecord(report_.emptyList, report_.counts.recordsEmpty);
        continue;
      }
      ListDirectoryFaults();
      checks_.CheckRecord(*this);
    } catch (const SevereFormatError& e) {
      ListSevereFormat(e);
    } catch (const ChecksStopped&) {
      // The stop is said by the end note; the record in hand is named.
      StopWithRecordInHand();
      break;
    } catch (const platform::Error& e) {
      // A search or retrieval the database could not run (the verification's look-ups too): the
      // run stops rather than read it as "not found". A stop request that cancelled the statement
      // is said by the end note alone.
      if (TolbinerDllClass6::IsDatabaseError(e)) {
        if (!(platform::stopRequested() && e.number() == TolbinerDllClass6::kErrCancelled))
          report_.runErrorText = "Error from the library database: " + TolbinerDllClass6::ErrorText(e);
      } else if (dynamic_cast<const VerificationError*>(&e) != nullptr) {
        report_.runErrorText = "Error during verification: " + platform::StandardErrorText(e.number());
      } else {
        throw;
      }
      StopWithRecordInHand();
      break;
    }
  }
  recordInHand_ = false;
  // A stop during the last record's checks cut them short too.
  if (platform::stopRequested()) endedEarly_ = true;
}

void BatchRun::StopWithRecordInHand() {
  // The record was counted as read but never checked: it leaves every count and the problems
  // file, and the report names it.
  report_.counts = countsBeforeRecord_;
  recordInHand_ = false;
  checks_.DropRecord(*this);
  const std::string inHand = "Record in hand, not checked: " + ReadableRecordId();
  report_.runErrorText = report_.runErrorText.empty() ? inHand : report_.runErrorText + "\r\n" + inHand;
  endedEarly_ = true;
}

bool BatchRun::NextRecord() {
  if (source_ != Source::MarcFile) {
    if (idFile_.Next(recordIdText_)) return true;
    // An ID file without any ID says so, as a MARC file without any record does.
    if (source_ == Source::RecordIds && report_.counts.recordsRead == 0 && !platform::stopRequested()) {
      report_.runErrorText = "No record ID found in " + inputPath(program_.settings.fileName);
      noRecordFound_ = true;
    }
    return false;
  }
  // Not Record(): a validated record still waiting is replaced by this load unread.
  Utf8MarcRecordClass& record = program_.SharedRecord();
  for (;;) {
    std::string text;
    if (!marcFile_.ReadNextRecord(text)) {
      if (marcFile_.ReadFailed()) {
        // A plain file names the record it ended in, as the severe lines do.
        report_.runErrorText = "Error reading your input file: " + platform::StandardErrorText(62) +
                               (marcFile_.FileIsSegmented()
                                    ? " (after record " + std::to_string(marcFile_.RecordIndex()) + ")"
                                    : " (record " + std::to_string(marcFile_.RecordIndex() + 1) +
                                          " of the file, at octet " + std::to_string(marcFile_.RecordOffset()) + ")");
        endedEarly_ = true;
      } else if (marcFile_.RecordIndex() == 0 && !platform::stopRequested()) {
        report_.runErrorText = "No MARC record found in " + inputPath(program_.settings.fileName);
        noRecordFound_ = true;
      }
      return false;
    }
    platform::doEvents();
    recordIdText_.clear();
    recordInFile_ = marcFile_.RecordIndex();
    recordOffset_ = marcFile_.RecordOffset();
    if (!marcFile_.RecordDamage().empty()) {
      // Counted as read and listed in the loop; nothing of it is loaded. The octets of a segmented
      // record are not the record's (segments are missing or cut), so no 001 read from them can
      // be trusted; those of a plain file are the damaged record's own.
      recordDamage_ = marcFile_.RecordDamage();
      recordIdText_ = marcFile_.FileIsSegmented() ? std::string("00000000") : rawRecordId(text);
      return true;
    }
    // A length that understates the record: listed as it stands, never loaded.
    if (!marcFile_.FileIsSegmented()) loadFailure_ = lengthFaultOf(text);
    if (!loadFailure_.empty()) {
      recordIdText_ = rawRecordId(text);
      lengthFault_ = true;
      return true;
    }
    try {
      Load(text);
    } catch (const SevereFormatError& e) {
      recordIdText_ = rawRecordId(text);
      ListSevereFormat(e);
      continue;
    }
    // Subjects only passes over a record without subject fields, never one the run cannot read
    // whole: that one is listed whatever the letters say.
    if (subjectsOnly_ && !record.FldFindFirst("6", "") && loadFailure_.empty() && knownRecordType(record) &&
        DirectoryEntryFaults(record).empty())
      continue;
    if (!loadFailure_.empty()) {
      recordIdText_ = rawRecordId(text);
    } else {
      recordIdText_ = record.FldFindFirst("001", "") ? marc::ControlNumberText(record.FldText()) : std::string();
      if (recordIdText_.empty()) recordIdText_ = "00000000";
    }
    if (subjectsOnly_) {
      record.FldMoveTop();
      while (record.FldMoveNext(true)) {
        const std::string tag = record.FldTag();
        if (tag >= "100" && tag != "245" && !(tag >= "600" && tag <= "655")) record.FldDelete();
      }
    }
    return true;
  }
}

bool BatchRun::FetchRecord() {
  ProgramSettings& s = program_.settings;
  TolbinerClass7& reader = program_.Reader();
  if (!RecordNumberOf(recordIdText_)) {
    ListSevereFormat(platform::Error(13, "Corvex", "Type mismatch"));
    return false;
  }
  const bool checkOwner = !s.allOwningLibraries;
  auto ownedHere = [&] {
    return s.owningLibraryString.find(" " + reader.BibOwningLibraryNumber() + " ") != std::string::npos;
  };
  auto listEmpty = [&] {
    ListRecord(report_.emptyList, report_.counts.recordsEmpty);
    return false;
  };
  if (recordTypeLetter_ == "A") {
    if (!reader.OperatorAuthUpdate()) {
      ListRecord(report_.notAllowedList, report_.counts.recordsNotAllowed);
      return false;
    }
    reader.RetrieveAuthRecord(recordIdText_);
    if (reader.AuthRecord().empty()) return listEmpty();
    Load(reader.AuthRecord());
  } else if (recordTypeLetter_ == "B") {
    if (!reader.OperatorBibUpdate()) {
      ListRecord(report_.notAllowedList, report_.counts.recordsNotAllowed);
      return false;
    }
    reader.RetrieveBibRecord(recordIdText_);
    if (reader.BibRecord().empty()) return listEmpty();
    if (checkOwner && !ownedHere()) {
      ++report_.counts.recordsExcluded;
      return false;
    }
    Load(reader.BibRecord());
  } else {
    if (!reader.OperatorHoldUpdate()) {
      ListRecord(report_.notAllowedList, report_.counts.recordsNotAllowed);
      return false;
    }
    reader.RetrieveHoldRecord(recordIdText_);
    if (reader.HoldRecord().empty()) return listEmpty();
    if (checkOwner) {
      const std::string bib = reader.HoldBibRecordNumber();
      if (bib.empty()) {
        ++report_.counts.recordsExcluded;
        return false;
      }
      reader.setBibRecordNumber(bib);
      reader.RetrieveBibRecord();
      if (!ownedHere()) {
        ++report_.counts.recordsExcluded;
        return false;
      }
    }
    if (operatorLocations_.find(" " + reader.HoldLocationID() + " ") == std::string::npos) {
      ListRecord(report_.notAllowedHereList, report_.counts.recordsNotAllowedHere);
      return false;
    }
    Load(reader.HoldRecord());
  }
  return true;
}

void BatchRun::Load(const std::string& record) {
  // A load replaces all that a waiting validated record's load would leave.
  validatedRecordWaiting_ = false;
  Utf8MarcRecordClass& shared = program_.SharedRecord();
  GuardSevereFormat([&] { shared.setMarcRecordIn(record); });
  heldCharacterSet_ = shared.CharacterSetOut();
  // The record object raises nothing for a malformed string; its reason names the record if a
  // later load or hand-over fails.
  loadFailure_ = record.empty() ? std::string() : shared.IsMarcErrorText();
}

void BatchRun::ListRecord(std::string& list, std::int64_t& count) {
  TamberCommonRoutines::AddToReportList(list, recordTypeLetter_ + " " + std::to_string(recordNumber_));
  ++count;
}

void BatchRun::ListSevereFormat(const platform::Error& error) {
  std::string& list = report_.severeFormatList;
  if (!list.empty()) list += "\r\n";
  list += ReadableRecordId();
  list += '\t';
  const std::string standard = platform::StandardErrorText(error.number());
  list += standard;
  const std::string cause = loadFailure_.empty() ? causeOf(error, standard) : loadFailure_;
  if (!cause.empty()) list += ": " + readable_.Utf8(cause, "U");
  if (recordOffset_ >= 0)
    list += " (record " + std::to_string(recordInFile_) + " of the file, at octet " + std::to_string(recordOffset_) + ")";
}

void BatchRun::ListDirectoryFaults() {
  const std::string faults = DirectoryEntryFaults(program_.SharedRecord());
  if (!faults.empty()) ListSevereFormat(platform::Error(platform::kInvalidPropertyValue, "Corvex", faults));
}

void BatchRun::ShowRead() {
  splash_->setLabel(splash_->lblRecordsRetrieved, "Read:  " + std::to_string(report_.counts.recordsRead));
}

void BatchRun::EndRun(bool disconnect) {
  frmTamberSplash& splash = program_.ProgressWindow();
  splash_ = &splash;
  splash.setLabel(splash.lblProcessingStepText, "Preparing report");
  splash.Command1.setVisible(false);
  platform::doEvents();
  report_.endTime = timesNow().text;
  checks_.Close(*this);
  program_.GroupRun().replacementLog.Close();
  // The set the records were held in (a UTF-8 file forced to MARC-8 is held in MARC-8; a record
  // the validation handed back in another set does not change it); a run that read no record, or
  // never learnt the set, names none.
  if (!characterSetTaken_ || report_.counts.recordsRead == 0) {
    report_.characterSet.clear();
  } else {
    report_.characterSet = heldCharacterSet_.empty() ? Record().CharacterSetOut() : heldCharacterSet_;
  }
  report_.endNote = EndNote();
  report_.runErrorText = readable_.Utf8(report_.runErrorText, "U");
  ClaimStamp();
  const std::string path = OutputPath(".Report.txt");
  reportTried_ = true;
  WriteAndClose(std::exchange(reportFile_, nullptr), path, RunReportText(report_));
  outcome_.reportPath = path;
  outcome_.status = !report_.severeFormatList.empty() ? RunOutcome::Status::NormalWithBadRecords
                                                      : RunOutcome::Status::Normal;
  // The sign-off comes after the report, which a server that answers nothing more cannot hold.
  if (disconnect) SignOff();
}

void BatchRun::SignOff() {
  try {
    program_.Reader().Disconnect();
  } catch (const platform::Error& e) {
    signOffError_ = TolbinerDllClass6::IsDatabaseError(e)
                        ? "Error from the library database: " + TolbinerDllClass6::ErrorText(e)
                        : UnhandledErrorLine(e);
  }
}

std::string BatchRun::OwningLibrariesLine() const {
  const ProgramSettings& s = program_.settings;
  if (source_ == Source::MarcFile) return "not checked (file of MARC records)";
  if (source_ == Source::RecordIds && s.recordType == 0) return "not checked (authority records)";
  if (s.allOwningLibraries) return "all owning libraries";
  const std::string ids = platform::Trim(s.owningLibraryString);
  // An empty string admits no record: say so rather than let the run look like one with nothing
  // to report.
  if (ids.empty()) return "none: every bibliographic and holdings record is excluded";
  return ids;
}

std::string BatchRun::ReadableRecordId() {
  // A 001 is text of the record's set; a line of an ID file is taken as UTF-8. No load changes
  // the output set, so a waiting validated record need not be loaded for it.
  const Utf8MarcRecordClass& record = program_.SharedRecord();
  return readable_.Utf8(recordIdText_, source_ == Source::MarcFile ? record.CharacterSetOut() : "U");
}

std::string BatchRun::EndNote() const {
  if (!endedEarly_) return {};
  const std::string_view how = platform::stopRequested() ? stopWording(platform::stopCause()) : "stopped by an error";
  return EndedEarlyLine(how, report_.counts.recordsRead);
}

namespace TamberMyCode {

void PerformRun(ProgramState& program, frmTamberMain& form) {
  if (!program.recordChecks) program.recordChecks = std::make_unique<RunRecordChecks>(MakeCheckComponents());
  BatchRun run(program, form, *program.recordChecks);
  run.Perform();
  program.LastRun() = run.Outcome();
}

}  // namespace TamberMyCode
