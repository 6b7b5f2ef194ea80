#include "app/record_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/batch_run.h"
#include "app/check_components.h"
#include "app/frm_tamber_main.h"
#include "app/frm_tamber_splash.h"
#include "app/program_state.h"
#include "app/record_sources.h"
#include "app/run_report.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

platform::Error RecordErrorOf(const std::exception& e) {
  if (const auto* error = dynamic_cast<const platform::Error*>(&e)) return *error;
  // A record too large for a table or for memory.
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
    return platform::Error(7, "Corvex", "Out of memory");
  return platform::Error(51, "Corvex", std::string("Internal error: ") + e.what());
}

void GuardSevereFormat(const std::function<void()>& step) {
  try {
    step();
  } catch (const SevereFormatError&) {
    throw;
  } catch (const VerificationError&) {
    throw;
  } catch (const platform::Error& e) {
    // A failure of the database is no fault of the record: the run stops on it.
    if (TolbinerDllClass6::IsDatabaseError(e)) throw;
    throw SevereFormatError(e);
  } catch (const std::exception& e) {
    throw SevereFormatError(RecordErrorOf(e));
  }
}

void GuardVerification(const std::function<void()>& step) {
  try {
    step();
  } catch (const SevereFormatError&) {
    throw;
  } catch (const VerificationError&) {
    throw;
  } catch (const platform::Error& e) {
    // An overflow is the record's size passing a bound: the record is listed.
    if (e.number() == platform::kOverflow) throw SevereFormatError(e);
    throw VerificationError(e);
  } catch (const std::exception& e) {
    throw SevereFormatError(RecordErrorOf(e));
  }
}

std::string ValidationSettingsFault(const platform::Error& error, const CorvexNeutral::SharedSettings& settings,
                                    const std::string& settingsFile) {
  // The component's text on one line: "...files\n\n(Can't find: ...)" becomes "...files (Can't find: ...)".
  std::string said;
  for (char c : error.description()) {
    if (c == '\r' || c == '\n') {
      if (!said.empty() && said.back() != ' ') said += ' ';
    } else {
      said += c;
    }
  }
  // The tag tables' folder; anything else (the cache's, the rules' folder) is ValidationFiles.
  const bool tagTables = said.rfind("TagTablePath", 0) == 0 || said.rfind("No TagTablePath", 0) == 0 ||
                         said.find("TagTableFormat") != std::string::npos;
  const std::string key = tagTables ? "VgerPath" : "ValidationFiles";
  const std::string& value = tagTables ? settings.VgerPath : settings.ValidationFiles;
  std::string message = "The validation cannot load its settings: " + said + ". The setting [Files] " + key + " of " +
                        settingsFile;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(settingsFile, ignored)) {
    const std::size_t slash = settingsFile.rfind('/');
    message += " is missing: the file is not in the settings folder " +
               (slash == std::string::npos ? std::string(".") : settingsFile.substr(0, slash));
  } else if (value.empty()) {
    message += " is empty or missing";
  } else {
    message += " is \"" + value + "\"";
  }
  return message + ".";
}

std::string_view ProblemsFileEnding(bool verification, bool validation) {
  if (verification && validation) return ".VerificationAndValidationProblems.txt";
  if (validation) return ".ValidationProblems.txt";
  if (verification) return ".VerificationProblems.txt";
  return {};
}

std::string ProblemsHeadingLine(std::string_view authorityResults, std::string_view authorityCodes,
                                std::string_view bibliographicResults, std::string_view bibliographicCodes,
                                std::string_view tag, std::string_view normalized, bool accepted) {
  std::string line = "\t";
  line += authorityResults;
  line += authorityCodes;
  line += ':';
  line += bibliographicResults;
  line += bibliographicCodes;
  line += ' ';
  line += tag;
  line += ':';
  line += accepted ? platform::asciiLower(normalized) : platform::asciiUpper(normalized);
  return line;
}

void DropRepeatedSubjectFields(Utf8MarcRecordClass& record) {
  std::string seen = "*";
  record.FldMoveTop();
  while (record.FldFindNext("6", "")) {
    const std::string form = record.FldNorm();
    if (seen.find("*" + form + "*") != std::string::npos) {
      record.FldDelete();
    } else {
      seen += form;
      seen += '*';
    }
  }
}

void LoadRecordOrRaise(Utf8MarcRecordClass& record, const std::string& text) {
  record.setMarcRecordIn(text);
  if (!text.empty() && !record.IsMarcErrorText().empty())
    platform::raise(platform::kInvalidPropertyValue, "MarcClass",
                    "Invalid value for MarcRecordIn property: " + record.IsMarcErrorText());
}

// The progress window's label as a control the verification writes to; after the run it
// keeps the texts to itself.
class RunRecordChecks::ProgressLabel : public platform::LabelControl {
 public:
  ProgressLabel(frmTamberSplash& splash, platform::ControlState& label) : splash_(&splash), label_(&label) {}
  std::string Caption() const override { return label_ ? label_->Caption() : caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    if (splash_) splash_->setLabel(*label_, caption);
  }
  void detach() {
    splash_ = nullptr;
    label_ = nullptr;
  }

 private:
  frmTamberSplash* splash_;
  platform::ControlState* label_;
  std::string caption_;
};

RunRecordChecks::RunRecordChecks(std::unique_ptr<CheckComponents> components) : components_(std::move(components)) {}

RunRecordChecks::~RunRecordChecks() {
  if (label_) label_->detach();
  if (problems_) std::fclose(problems_);
}

void RunRecordChecks::SetUp(BatchRun& run) {
  ProgramState& program = run.Program();
  // The shared settings, then the components configured from them and the connection.
  settings_ = CorvexNeutral::ReadSharedSettings(run.Record());
  TolbinerClass7& reader = program.Reader();
  const ProgramSettings& s = program.settings;
  components_->Configure(settings_, RunConnection{s.dataSourceName, s.readUserId, s.readPassword, s.tableNamePrefix,
                                                  reader.DatabaseHandle(), reader.EnvironmentHandle()});
  // The checks of the run.
  const frmTamberMain& form = run.MainForm();
  verificationOn_ = form.chkVerification.Value() || form.chkVerificationOnlyBad.Value();
  onlyProblems_ = !form.chkVerification.Value() && form.chkVerificationOnlyBad.Value();
  validationOn_ = form.chkValidation.Value();
  // A validation without its tag tables or rules stops the run before the first record.
  if (!validationOn_) return;
  try {
    components_->Validation().LoadSettings();
  } catch (const std::exception& e) {
    throw CheckSettingsError(ValidationSettingsFault(
        RecordErrorOf(e), settings_, platform::resolveSettingsFile(std::string(CorvexNeutral::kSharedSettingsFile))));
  }
}

void RunRecordChecks::TakeRunCharacterSet(BatchRun&, const std::string& set) {
  components_->Validation().TakeRunCharacterSet(set);
  components_->Verification().TakeRunCharacterSet(set);
}

void RunRecordChecks::AttachProgressLabel(BatchRun& run) {
  if (label_) label_->detach();
  label_ = std::make_unique<ProgressLabel>(run.Splash(), run.Splash().lblRecordsChanged);
  components_->Verification().setCommunicationLabel(label_.get());
}

void RunRecordChecks::OpenProblemsFile(BatchRun& run) {
  const std::string_view ending = ProblemsFileEnding(verificationOn_, validationOn_);
  if (ending.empty()) return;
  blockEnds_.clear();
  problems_ = run.CreateRunFile(ending);
  problemsPath_ = platform::toSlashes(RunFileName(run.ReportsFolder(), run.RunStamp(), ending));
  run.setProblemsFile(RunFileName("", run.RunStamp(), ending));
}

void RunRecordChecks::StartRecord(BatchRun&) {
  idLinePrinted_ = false;
  recordHasProblem_ = false;
}

void RunRecordChecks::CheckRecord(BatchRun& run) {
  if (!verificationOn_ && !validationOn_) return;
  // A stop asked before the checks end leaves the record in hand out (ChecksStopped): its block
  // would lack what the stop cut off. The validation of such a record is not begun.
  if (platform::stopRequested()) throw ChecksStopped();
  try {
    if (verificationOn_) Verify(run);
    if (validationOn_ && !platform::stopRequested()) Validate(run);
  } catch (const SevereFormatError&) {
    WriteBlock(run);
    throw;
  } catch (const VerificationError&) {
    throw;  // the record in hand is not checked: its lines go (DropRecord)
  } catch (const platform::Error& e) {
    // A database failure: as a failed verification. Any other error ends the run with the record
    // counted: its lines so far are written, saying that its checks did not end.
    if (!TolbinerDllClass6::IsDatabaseError(e) && idLinePrinted_) {
      WriteLine("\t(checks not finished: the run ended on an error)");
      WriteBlock(run);
    }
    throw;
  } catch (const std::exception& e) {
    // Memory or a table exhausted by this record: listed like a record that fails to load.
    WriteBlock(run);
    throw SevereFormatError(RecordErrorOf(e));
  }
  if (platform::stopRequested()) throw ChecksStopped();
  WriteBlock(run);
}

void RunRecordChecks::Close(BatchRun& run) {
  if (label_) label_->detach();
  block_.clear();
  if (!problems_) return;
  // A file removed (or its folder) during the run is not named in the report as if it were there.
  const bool gone = FileLeftItsPath(problems_, problemsPath_);
  const int status = std::fclose(problems_);
  problems_ = nullptr;
  if (gone) {
    run.setProblemsFile("");
    RaiseFileLeftItsPath(problemsPath_);
  }
  if (status != 0) RaiseWriteError(errno, problemsPath_);
}

void RunRecordChecks::DropRecord(BatchRun&) {
  block_.clear();
  idLinePrinted_ = false;
}

std::string RunRecordChecks::CutShort(const std::string& why) {
  if (!problems_) return {};
  block_.clear();
  return CutProblemsFile(why).Note();
}

void RunRecordChecks::WriteBlock(BatchRun& run) {
  if (block_.empty()) return;
  block_ += "\r\n";  // the block's empty line
  std::string block = std::exchange(block_, std::string());
  idLinePrinted_ = false;
  if (!problems_) return;
  errno = 0;
  if (std::fwrite(block.data(), 1, block.size(), problems_) == block.size() && std::fflush(problems_) == 0) {
    blockEnds_.push_back((blockEnds_.empty() ? 0 : blockEnds_.back()) + block.size());
    return;
  }
  const int error = errno;
  try {
    RaiseWriteError(error, problemsPath_);
  } catch (const platform::Error& e) {
    // The report, written next, says how far the run got.
    const ProblemsCut cut = CutProblemsFile(e.description());
    if (!cut.kept) run.setProblemsFile("");
    if (cut.Note().empty()) throw;
    platform::raise(e.number(), e.source(), e.description() + cut.Note());
  }
}

namespace {

// Appends the line to the file; 0, or the errno of the failure.
int appendProblemsLine(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < line.size() && error == 0) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0)
      error = ENOSPC;  // nothing taken: no room
    else if (errno != EINTR)
      error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The first line of the file from the offset on (a block's record ID line), without its CR LF.
std::string lineAt(const std::string& path, std::uint64_t offset) {
  std::string text(4096, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::pread(fd, text.data(), text.size(), static_cast<off_t>(offset));
  ::close(fd);
  text.erase(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text.substr(0, text.find("\r\n"));
}

// "the block of the last record was" or "the blocks of the last n records were", as the cut
// says them.
std::string lastBlocks(std::size_t n) {
  return n == 1 ? std::string("the block of the last record was")
                : "the blocks of the last " + std::to_string(n) + " records were";
}

}  // namespace

std::string ProblemsCut::Note() const {
  if (!kept) return "; the problems file was removed: the line saying where it was cut could not be added";
  if (!lineAdded)
    return "; the problems file ends after the block of record " + lastKept +
           ", without the line saying where it was cut: that line could not be added (" + lineError + ")";
  if (blocksDropped == 0) return {};
  const std::string where = lastKept.empty() ? std::string("it holds no record's block")
                                             : "it ends after the block of record " + lastKept;
  return "; to make room in the problems file for the line saying where it was cut, " + lastBlocks(blocksDropped) +
         " taken out: " + where;
}

ProblemsCut RunRecordChecks::CutProblemsFile(const std::string& why) {
  if (std::FILE* file = std::exchange(problems_, nullptr)) std::fclose(file);
  ProblemsCut cut;
  std::size_t blocks = blockEnds_.size();
  const auto endOf = [&](std::size_t n) { return n == 0 ? std::uint64_t{0} : blockEnds_[n - 1]; };
  const auto endAt = [&](std::size_t n) {
    std::error_code ignored;
    std::filesystem::resize_file(problemsPath_, endOf(n), ignored);
    cut.blocksDropped = blockEnds_.size() - n;
    cut.lastKept = n > 0 ? lineAt(problemsPath_, endOf(n - 1)) : std::string();
  };
  int error = 0;
  for (;;) {
    endAt(blocks);
    const std::string dropped = ". To make room for this line, " + lastBlocks(cut.blocksDropped) + " taken out";
    const std::string line =
        "Cut short: " + why +
        (cut.blocksDropped == 0 ? std::string(". The records checked in full before that are above.")
         : blocks == 0
             ? dropped + "."
             : dropped + "; the records checked in full up to record " + cut.lastKept + " are above.") +
        "\r\n";
    error = appendProblemsLine(problemsPath_, line);
    if (error == 0) {
      cut.kept = cut.lineAdded = true;
      return cut;
    }
    // Room comes only from whole blocks taken out from the end, one at a time, so that the most
    // stay. (Each block a file of a full disk gives up frees room once it ends a disk block.)
    if (blocks == 0 || !(error == ENOSPC || error == EDQUOT || error == EFBIG)) break;
    --blocks;
  }
  // The line cannot be added for another reason: the whole blocks stay without it. A file gone
  // or without any block is removed.
  if (blocks > 0 && error != ENOENT) {
    endAt(blocks);
    cut.kept = true;
    cut.lineError = std::strerror(error);
    return cut;
  }
  std::remove(problemsPath_.c_str());
  return cut;
}

void RunRecordChecks::Verify(BatchRun& run) {
  Utf8MarcRecordClass& record = run.Record();
  RunVerification& verification = components_->Verification();
  // The record loaded afresh, handed over and verified.
  GuardSevereFormat([&] { LoadRecordOrRaise(record, record.MarcRecordOut()); });
  GuardSevereFormat([&] {
    const std::string text = record.MarcRecordOut();
    // A record that failed the structure test has no fields to verify.
    if (text.empty())
      platform::raise(platform::kInvalidPropertyValue, "Matchel",
                      "Invalid value for MarcRecordIn property: the record has no fields");
    verification.setMarcRecordIn(text);
  });
  GuardVerification([&] { verification.VerifyMarcRecord(); });

  // 4. The heading table.
  RunCounts& counts = run.Counts();
  const std::int16_t headings = verification.HeadingCount();
  for (std::int16_t index = 0; index < headings; ++index) {
    platform::doEvents();
    if (platform::stopRequested()) break;
    verification.setHeadingIndex(index);
    if (verification.HeadingProbablyOK()) {
      if (!onlyProblems_) {
        WriteIdLine(run);
        WriteHeadingLine(run, verification, true);
      }
      ++counts.headingsChecked;
      continue;
    }
    if (verification.HeadingAuthorityResults().compare(0, 1, "!") == 0 && verification.HeadingTag() == "245" &&
        record.FldFindFirst("240", ""))
      continue;
    WriteIdLine(run);
    CountRecordWithProblem(run);
    WriteHeadingLine(run, verification, false);
    ++counts.problemsReported;
    ++counts.headingsChecked;
  }

  // 5. Repeated subject fields.
  GuardSevereFormat([&] { DropRepeatedSubjectFields(record); });
}

void RunRecordChecks::Validate(BatchRun& run) {
  Utf8MarcRecordClass& record = run.Record();
  RunValidation& validation = components_->Validation();
  GuardSevereFormat([&] { validation.setMarcRecordIn(record.MarcRecordOut()); });
  GuardSevereFormat([&] {
    std::string none;
    validation.ValidateMarcRecord(none);
  });
  if (validation.MarcRecordModified())
    GuardSevereFormat([&] { run.TakeValidatedRecord(validation.MarcRecordOut()); });
  const std::int16_t messages = validation.ErrorMessageCount();
  if (messages > 0 && idLinePrinted_) WriteLine("");
  for (std::int16_t index = 0; index < messages; ++index) {
    validation.setErrorMessage(index);
    WriteIdLine(run);
    CountRecordWithProblem(run);
    WriteLine("\t" + run.Readable(validation.ErrorMessageText(), validation.TextCharacterSet()));
  }
}

void RunRecordChecks::WriteIdLine(BatchRun& run) {
  if (idLinePrinted_) return;
  WriteLine(run.ReadableRecordId());
  idLinePrinted_ = true;
}

void RunRecordChecks::CountRecordWithProblem(BatchRun& run) {
  if (recordHasProblem_) return;
  recordHasProblem_ = true;
  ++run.Counts().recordsWithProblems;
}

void RunRecordChecks::WriteHeadingLine(BatchRun& run, RunVerification& v, bool accepted) {
  WriteLine(ProblemsHeadingLine(v.HeadingAuthorityResults(), v.HeadingAuthorityCodes(), v.HeadingBibliographicResults(),
                                v.HeadingBibliographicCodes(), v.HeadingTag(),
                                run.Readable(v.HeadingNormalized(), v.TextCharacterSet()), accepted));
}

void RunRecordChecks::WriteLine(std::string_view text) {
  if (!problems_) return;
  const std::size_t at = block_.size();
  block_ += text;
  // The file is for people: a subfield delimiter quoted from a record is shown as "$".
  std::replace(block_.begin() + static_cast<std::ptrdiff_t>(at), block_.end(), '\x1F', '$');
  block_ += "\r\n";
}
