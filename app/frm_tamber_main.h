#pragma once
// frmTamberMain: the program's main window as form logic. Its Load event is the start-up; the
// operator picks the record source (one tab each), the kind of record numbers, the checks and
// the selection criteria, then Perform, Options or Exit. Controls are plain state; a front end
// shows them and calls the event methods.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/file_dialog.h"

class ProgramState;
class frmTamberOptions;

class frmTamberMain {
 public:
  explicit frmTamberMain(ProgramState& program);
  ~frmTamberMain();
  frmTamberMain(const frmTamberMain&) = delete;
  frmTamberMain& operator=(const frmTamberMain&) = delete;

  ProgramState& Program() { return program_; }

  // ---- The window and its controls
  platform::FormState Form;
  platform::CheckBox chkValidation, chkVerification, chkVerificationOnlyBad, chkProductionRun, chkSubjectsOnly;
  platform::TabControl SSTab1{3};
  std::array<platform::EditBox, 2> txtInputFile;  // tab 0 record numbers, tab 1 MARC records
  platform::OptionGroup optFileType{3};          // authority, bibliographic, holdings record IDs
  platform::CheckBox chkSelectByDate, chkSelectByRecordID, chkSelectByCreateID, chkSelectBy035Field;
  std::array<platform::EditBox, 2> txtYear, txtMonth, txtDay;  // 0 begin date, 1 end date
  std::array<platform::UpDown, 2> updYear, updMonth, updDay;
  std::array<platform::EditBox, 2> txtVoyagerID;
  platform::EditBox txtOperatorIDs, txt035Field;
  platform::CommonDialog CommonDialog1;

  // ---- Events (frm_tamber_main.cpp)
  // Start-up with the program's argument text (everything after the program's own name).
  void Form_Load(std::string_view commandLine);
  void mnuExit_Click();
  void mnuPerform_Click();
  void mnuOptions_Click();  // frm_tamber_options_open.cpp
  void cmdBrowse_Click(int index);

  // ---- Check-box interlocks (frm_tamber_main_checks.cpp)
  void chkValidation_Click();
  void chkVerification_Click();
  void chkVerificationOnlyBad_Click();
  void chkSelectByDate_Click();
  void chkSelectByOther_Click();  // record IDs, create operator IDs, 035 field

  // ---- Date up-downs (frm_tamber_main_dates.cpp); index 0 begin, 1 end
  void updDay_Change(int index);
  void updMonth_Change(int index);
  void updYear_Change(int index);

  // ---- Program end and the options window
  // True once Exit or Perform ended the program; the front end then quits.
  bool EndRequested() const { return endRequested_; }
  // True once Perform handed the run on (the program then ends after it).
  bool Performed() const { return performed_; }
  // The program's exit status: 0 unless Perform ran, else that of the run (RunExitStatus).
  int ExitStatus() const;
  // The options window while it is loaded, else null.
  frmTamberOptions* Options();
  // The options window unloads itself; the main window drops it at its next Options command.
  void OptionsClosed();

 private:
  void attachHandlers();
  void showDate(int index);

  ProgramState& program_;
  std::unique_ptr<frmTamberOptions> options_;
  bool endRequested_ = false;
  bool performed_ = false;
  bool dayBusy_ = false;
  bool monthBusy_ = false;
  bool yearBusy_ = false;
};

// The program's argument text: the arguments joined by blanks, one that holds a blank quoted.
std::string ProgramArgumentText(const std::vector<std::string>& arguments);

// The settings file named by the option " -i" in the argument text, or the default when the
// option is missing or names nothing. The name runs to its closing quote when quoted, else to a
// blank followed by "-".
std::string SettingsFileFromCommandLine(std::string_view commandLine);

// The length of the month (1-12) in the year.
std::int32_t MonthLength(std::int32_t month, std::int32_t year);
