// frmTamberOptions: construction, Load, the change and click handlers and the buttons.

#include "app/frm_tamber_options.h"

#include <algorithm>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/run_settings.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

frmTamberOptions::frmTamberOptions(ProgramState& program, frmTamberMain& main) : program_(program), main_(main) {
  Form.setCaption("Options");
  Form.setSize(8400, 6780);
  Form.setVisible(false);
  txtReadPWD.setMasked(true);
  txtWritePWD.setMasked(true);
  chkAllOwningLibraries.setCaption("Perform work for records of all owning libraries");
  cmbHappening.setSingleSelection(true);
  for (platform::EditBox* box : {&txtDSN, &txtTNP, &txtReadUID, &txtReadPWD, &txtWriteUID, &txtWritePWD})
    box->setChangeHandler([this, box] { ConnectionBox_Change(*box); });
  for (platform::EditBox* box :
       {&txtDSN, &txtTNP, &txtReadUID, &txtReadPWD, &txtWriteUID, &txtWritePWD, &txtVoyagerPath, &txtFolderForReports})
    box->setGotFocusHandler([box] { UtliMiscNonUtf8::SelectAllText(*box); });
  chkAllOwningLibraries.setClickHandler([this] { chkAllOwningLibraries_Click(); });
}

void frmTamberOptions::Form_Load() {
  loaded_ = true;
  Form.setCaption("Basic Corvex - Options");
  const ProgramSettings& s = program_.settings;
  if (s.allOwningLibraries) {
    chkAllOwningLibraries.setValue(true);
    lstOwningLibrary.setEnabled(false);
  } else {
    chkAllOwningLibraries.setValue(false);
  }
  txtDSN.setText(s.dataSourceName);
  txtTNP.setText(s.tableNamePrefix);
  txtReadUID.setText(s.readUserId);
  txtReadPWD.setText(s.readPassword);
  txtWriteUID.setText(s.writeUserId);
  txtWritePWD.setText(s.writePassword);
  txtVoyagerPath.setText(s.voyagerFolder);
  txtFolderForReports.setText(s.reportsFolder);
  txtValidationPath.setText(s.validationFolder);
  txtNUC.setText(s.nucCode);
  TamberCommonRoutines::FillOptionsLists(program_, *this);
}

void frmTamberOptions::ConnectionBox_Change(const platform::EditBox& box) {
  if (program_.optionsLoading || &box == &txtReadPWD || &box == &txtWritePWD) return;
  if (&box != &txtWriteUID) {
    if (lstOwningLibrary.ListCount() > 0) lstOwningLibrary.Clear();
    if (lstOwningLibrary.Enabled()) lstOwningLibrary.setEnabled(false);
    listsLoadedFor.libraries = false;
  }
  listsLoadedFor.locations = false;
  if (cmbHappening.Enabled()) {
    if (cmbHappening.ListCount() > 0) cmbHappening.Clear();
    cmbHappening.setEnabled(false);
  }
}

void frmTamberOptions::chkAllOwningLibraries_Click() {
  if (chkAllOwningLibraries.Value()) {
    if (lstOwningLibrary.Enabled()) lstOwningLibrary.setEnabled(false);
  } else if (!lstOwningLibrary.Enabled() && lstOwningLibrary.ListCount() > 0) {
    lstOwningLibrary.setEnabled(true);
  }
}

void frmTamberOptions::Command1_Click(int index) {
  const std::string& settingsFile = program_.settings.settingsFileName;
  switch (index) {
    case 0: {
      platform::CommonDialog& dialog = main_.CommonDialog1;
      if (!program_.settings.voyagerFolder.empty()) dialog.setInitDir(program_.settings.voyagerFolder);
      dialog.setFilter(".INI files|*.ini");
      dialog.setDialogTitle("Find Voyager.INI");
      if (!dialog.ShowOpen()) return;
      const std::string name = dialog.FileName();
      const std::string upper = platform::asciiUpper(name);
      const std::string_view ending = "VOYAGER.INI";
      if (upper.size() < ending.size() || upper.compare(upper.size() - ending.size(), ending.size(), ending) != 0)
        return;
      Utf8MarcRecordClass& record = program_.SharedRecord();
      const std::int32_t slash = std::max(record.Rat(name, "\\"), record.Rat(name, "/"));
      txtVoyagerPath.setText(slash > 0 ? name.substr(0, static_cast<std::size_t>(slash)) : name);
      return;
    }
    case 1:
      close();
      return;
    case 2:
      if (!TamberCommonRoutines::SaveOptions(program_, *this, settingsFile)) return;
      TamberMyCode::SaveRunSettings(program_, main_);
      close();
      return;
    case 3:
      if (!TamberCommonRoutines::SaveOptions(program_, *this, settingsFile)) return;
      if (!TamberCommonRoutines::SaveOptions(program_, *this, std::string(kDefaultConnectionFile))) return;
      TamberMyCode::SaveRunSettings(program_, main_);
      close();
      return;
    default:
      return;
  }
}

void frmTamberOptions::close() {
  loaded_ = false;
  Form.setVisible(false);
  main_.OptionsClosed();
}
