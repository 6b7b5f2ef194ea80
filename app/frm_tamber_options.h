#pragma once
// frmTamberOptions: the options window as form logic (connection, sign-ons, folders, owning
// libraries and happening location). The main window's Options command loads, fills and shows
// it; OK checks and saves the entries, reloading the lists first when the connection or the
// operator changed.

#include <string>
#include <vector>

#include "platform/controls.h"

class ProgramState;
class frmTamberMain;
struct OwningLibraryEntry;
struct HappeningLocationEntry;

// The connection values the lists were last loaded for, and whether each list still holds what
// they load (a Change handler that empties a list clears its flag; an empty result sets none).
struct OptionsListsSource {
  std::string dataSourceName, tableNamePrefix, readUserId, readPassword, writeUserId;
  bool libraries = false;
  bool locations = false;
};

class frmTamberOptions {
 public:
  frmTamberOptions(ProgramState& program, frmTamberMain& main);

  // ---- The window and its controls
  platform::FormState Form;
  platform::EditBox txtDSN, txtTNP, txtReadUID, txtReadPWD, txtWriteUID, txtWritePWD;
  platform::ListControl lstOwningLibrary;  // extended multiple selection
  platform::CheckBox chkAllOwningLibraries;
  platform::ListControl cmbHappening;  // one selected line, or typed text
  platform::EditBox txtVoyagerPath, txtValidationPath, txtFolderForReports, txtNUC;
  // What the two lists show: OK loads a list again when it does not hold what the boxes name.
  OptionsListsSource listsLoadedFor;

  // ---- Events (frm_tamber_options.cpp)
  void Form_Load();
  void chkAllOwningLibraries_Click();
  // Change of one of the six connection boxes: the lists that the box decides empty (both for
  // the data source, the prefix and the read-only sign-on, the locations for the operator); a
  // password alone decides no list.
  void ConnectionBox_Change(const platform::EditBox& box);
  // Command1: 0 Browse, 1 Cancel, 2 OK, 3 OK and make default.
  void Command1_Click(int index);

  // True from Load until the window closes.
  bool Loaded() const { return loaded_; }
  ProgramState& Program() { return program_; }

 private:
  void close();

  ProgramState& program_;
  frmTamberMain& main_;
  bool loaded_ = false;
};

namespace TamberCommonRoutines {

// Empties both loaded lists, makes a new reader with the record's connection and, when all four
// connection values are there, loads the libraries and (only when that succeeded) the locations.
void FillOptionsLists(ProgramState& program, frmTamberOptions& form);

// The owning libraries of the reader's database into the list control and the entries; a
// single line is selected. False, with a message and the control empty, on a database error.
bool LoadOwningLibraries(ProgramState& program, platform::ListControl& list, std::vector<OwningLibraryEntry>& entries);

// The operator's cataloguing locations, sorted by their texts, into the control and the
// entries; the first line is selected. False for an empty operator ID, and, with a message, on a
// database error.
bool LoadHappeningLocations(ProgramState& program, platform::ListControl& list,
                            std::vector<HappeningLocationEntry>& entries, const std::string& operatorId);

// Checks the entries and saves them to the record and the INI file; true when the window may
// close, false when it must stay open.
bool SaveOptions(ProgramState& program, frmTamberOptions& form, const std::string& iniFile);

// The reports folder used when the operator leaves it empty (a folder of the user's own data).
std::string DefaultReportsFolder();

}  // namespace TamberCommonRoutines
