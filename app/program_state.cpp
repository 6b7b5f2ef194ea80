/*
 * Each accessor makes its object on first use and keeps it for the life of ProgramState. The
 * reader is the exception: Reader goes through TamberCommonRoutines::NewReader. NewReader installs
 * a fresh reader with ReplaceReader and resets the remembered result sets. SetReaderConnection
 * gets the reader, making one if needed, and passes it the connection values.
 */
#include "app/program_state.h"

#include "app/batch_run.h"
#include "app/frm_tamber_splash.h"
#include "app/record_checks.h"
#include "app/result_windows.h"
#include "corrections/group_run_context.h"
#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

ProgramState::ProgramState() = default;
ProgramState::~ProgramState() = default;

Utf8MarcRecordClass& ProgramState::SharedRecord() {
  if (!sharedRecord_) sharedRecord_ = std::make_unique<Utf8MarcRecordClass>();
  return *sharedRecord_;
}

Utf8MarcRecordClass& ProgramState::SecondRecord() {
  if (!secondRecord_) secondRecord_ = std::make_unique<Utf8MarcRecordClass>();
  return *secondRecord_;
}

Utf8MarcRecordClass& ProgramState::DatabaseRecord() {
  if (!databaseRecord_) databaseRecord_ = std::make_unique<Utf8MarcRecordClass>();
  return *databaseRecord_;
}

GroupRunContext& ProgramState::GroupRun() {
  if (!groupRun_) groupRun_ = std::make_unique<GroupRunContext>();
  return *groupRun_;
}

frmTamberSplash& ProgramState::ProgressWindow() {
  if (!progressWindow_) progressWindow_ = std::make_unique<frmTamberSplash>();
  return *progressWindow_;
}

RunOutcome& ProgramState::LastRun() {
  if (!lastRun_) lastRun_ = std::make_unique<RunOutcome>();
  return *lastRun_;
}

TolbinerClass7& ProgramState::Reader() {
  // NewReader fills reader_ through ReplaceReader, never through Reader, so this does not recurse.
  if (!reader_) TamberCommonRoutines::NewReader(*this);
  return *reader_;
}

void ProgramState::ReplaceReader(std::unique_ptr<TolbinerClass7> reader) {
  // A failed Disconnect is swallowed so the old reader is still dropped and the new one kept.
  if (reader_) {
    try {
      reader_->Disconnect();
    } catch (const platform::Error&) {
    }
  }
  reader_ = std::move(reader);
}

namespace TamberCommonRoutines {

void NewReader(ProgramState& program) {
  // Dropping the old reader first means it is disconnected and destroyed before the new one is
  // constructed.
  program.ReplaceReader(nullptr);
  program.ReplaceReader(std::make_unique<TolbinerClass7>());
  program.resultSets.Reset();
}

void SetReaderConnection(ProgramState& program, const std::string& dataSourceName, const std::string& tableNamePrefix,
                         const std::string& userId, const std::string& password) {
  TolbinerClass7& reader = program.Reader();
  // Each setter is guarded on its own, so one refused value does not skip the ones after it.
  auto ignoringErrors = [](auto&& set) {
    try {
      set();
    } catch (const platform::Error&) {
    }
  };
  ignoringErrors([&] { reader.setDSN(dataSourceName); });
  ignoringErrors([&] { reader.setTableNamePrefix(tableNamePrefix); });
  ignoringErrors([&] { reader.setuID(userId); });
  ignoringErrors([&] { reader.setPWD(password); });
}

}  // namespace TamberCommonRoutines
