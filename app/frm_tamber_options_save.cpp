// The options window's check and save behind both OK buttons.

#include <cstdlib>

#include "app/frm_tamber_options.h"
#include "app/program_state.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace TamberCommonRoutines {
namespace {

constexpr std::string_view kNoLibraries =
    "There don't seem to be any Voyager owning libraries defined at the ODBC connection you've supplied.";
constexpr std::string_view kNoLocations =
    "There don't seem to be any Voyager happening locations defined for this operator.";

int ask(std::string_view text, int style) {
  return platform::MsgBox(std::string(text), style, std::string(kProgramTitle));
}

bool endsInSeparator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// The folder trimmed, with "/" appended when it ends in neither separator.
std::string folderText(std::string_view text) {
  std::string folder = platform::Trim(text);
  if (!folder.empty() && !endsInSeparator(folder)) folder += '/';
  return folder;
}

// Selects the first line whose ">text<" equals the wanted text.
void selectLineNamed(platform::ListControl& list, const std::string& wanted) {
  for (int i = 0; i < list.ListCount(); ++i) {
    if (">" + list.List(i) + "<" == wanted) {
      list.setListIndex(i);
      return;
    }
  }
}

// The owning-library string of the list: the single line's ID, else the IDs of all lines (all
// libraries) or of the selected ones, with one blank between and around.
std::string owningLibraryString(ProgramState& program, const frmTamberOptions& form) {
  const platform::ListControl& list = form.lstOwningLibrary;
  const std::vector<OwningLibraryEntry>& entries = program.working.libraries;
  auto idOfLine = [&](int line) -> std::string {
    for (const OwningLibraryEntry& entry : entries)
      if (entry.listIndex == line) return entry.libraryId;
    return {};
  };
  if (list.ListCount() == 1) return " " + idOfLine(0) + " ";
  std::string joined;
  for (int line = 0; line < list.ListCount(); ++line)
    if (form.chkAllOwningLibraries.Value() || list.Selected(line)) joined += " " + idOfLine(line);
  joined = program.SharedRecord().RemoveRepeatedCharacters(joined, " ");
  return " " + platform::Trim(joined) + " ";
}

void takeEnteredValues(OptionsEntryValues& onEntry, const std::string& dsn, const std::string& prefix,
                       const std::string& readUserId, const std::string& readPassword, const std::string& writeUserId) {
  onEntry.dataSourceName = dsn;
  onEntry.tableNamePrefix = prefix;
  onEntry.readUserId = readUserId;
  onEntry.readPassword = readPassword;
  onEntry.writeUserId = writeUserId;
  onEntry.chosenLibraries.clear();
}

}  // namespace

std::string DefaultReportsFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return platform::joinPath(data, "corvex/reports/");
  const char* home = std::getenv("HOME");
  return platform::joinPath(home ? home : "", ".local/share/corvex/reports/");
}

bool SaveOptions(ProgramState& program, frmTamberOptions& f, const std::string& iniFile) {
  OptionsEntryValues& onEntry = program.onEntry;
  if (!f.lstOwningLibrary.Enabled() && !f.chkAllOwningLibraries.Value()) f.lstOwningLibrary.setEnabled(true);
  if (!f.cmbHappening.Enabled()) f.cmbHappening.setEnabled(true);

  // Required entries, in order.
  struct Required {
    platform::EditBox* box;
    std::string_view message;
    std::string value;
  };
  Required required[] = {
      {&f.txtDSN, "You must supply a Data Set Name.", {}},
      {&f.txtTNP, "You must supply a table name prefix.", {}},
      {&f.txtReadUID, "You must supply a read-only signon.", {}},
      {&f.txtReadPWD, "You must supply a read-only password.", {}},
      {&f.txtWriteUID, "You must supply a Voyager user ID.", {}},
      {&f.txtWritePWD, "You must supply a Voyager user password.", {}},
  };
  for (Required& r : required) {
    r.value = platform::Trim(r.box->Text());
    if (r.value.empty()) {
      ask(r.message, platform::kOkCancel);
      r.box->SetFocus();
      return false;
    }
  }
  const std::string& dsn = required[0].value;
  std::string& prefix = required[1].value;
  if (prefix.back() != '.') prefix += '.';
  const std::string& readUserId = required[2].value;
  const std::string& readPassword = required[3].value;
  const std::string& writeUserId = required[4].value;
  const std::string& writePassword = required[5].value;

  // A list is loaded again when it does not hold what the boxes now name: a Change handler
  // emptied it, its last load failed or found nothing, or it was loaded for other values. The
  // operator reviews the reloaded lists when the connection or the operator differs from the
  // values on entry; a box typed back to its value just gets its list back.
  OptionsListsSource& lists = f.listsLoadedFor;
  const bool librariesStale = !lists.libraries || dsn != lists.dataSourceName || prefix != lists.tableNamePrefix ||
                              readUserId != lists.readUserId || readPassword != lists.readPassword;
  const bool locationsStale = librariesStale || !lists.locations || writeUserId != lists.writeUserId;
  const bool operatorChanged = writeUserId != onEntry.writeUserId;
  const bool changed = operatorChanged || prefix != onEntry.tableNamePrefix || dsn != onEntry.dataSourceName ||
                       readUserId != onEntry.readUserId || readPassword != onEntry.readPassword;
  bool reload = false;
  bool softStop = false;
  if (librariesStale) {
    if (prefix != lists.tableNamePrefix || dsn != lists.dataSourceName) NewReader(program);
    SetReaderConnection(program, dsn, prefix, readUserId, readPassword);
    lists = {dsn, prefix, readUserId, readPassword, writeUserId, false, false};
    softStop = !LoadOwningLibraries(program, f.lstOwningLibrary, program.working.libraries);
    if (!softStop && onEntry.dataSourceName.empty())
      softStop = !LoadOwningLibraries(program, f.lstOwningLibrary, program.loaded.libraries);
    if (!softStop) {
      if (f.lstOwningLibrary.ListCount() == 0) {
        ask(kNoLibraries, platform::kOkCancel);
        return false;
      }
      lists.libraries = true;
      if (!onEntry.chosenLibraries.empty()) {
        for (int i = 0; i < f.lstOwningLibrary.ListCount(); ++i)
          if (onEntry.chosenLibraries.find(">" + f.lstOwningLibrary.List(i) + "<") != std::string::npos)
            f.lstOwningLibrary.setSelected(i, true);
      }
    }
  }
  if (!softStop && locationsStale) {
    lists.writeUserId = writeUserId;
    lists.locations = false;
    softStop = !LoadHappeningLocations(program, f.cmbHappening, program.working.locations, writeUserId);
    if (!softStop) {
      if (f.cmbHappening.ListCount() == 0) {
        ask(kNoLocations, platform::kOkCancel);
        return false;
      }
      lists.locations = true;
      if (librariesStale || !operatorChanged) selectLineNamed(f.cmbHappening, onEntry.happeningLocation);
      reload = changed;
    }
  }
  if (softStop) {
    return ask("There are one or more problems with your definition so far.\n\nDo you want to try again ?",
               platform::kYesNo) != platform::kAnswerYes;
  }

  // Owning libraries.
  const std::string owning = owningLibraryString(program, f);
  const bool all = f.chkAllOwningLibraries.Value();
  if (!all && owning.size() < 3 && !reload) {
    takeEnteredValues(onEntry, dsn, prefix, readUserId, readPassword, writeUserId);
    ask("Select one or more owning libraries from the list, or check the 'all owning libraries' box",
        platform::kOkOnly);
    return false;
  }

  // Folders and code.
  std::string reports = folderText(f.txtFolderForReports.Text());
  if (reports.empty()) reports = DefaultReportsFolder();
  const std::string validation = folderText(f.txtValidationPath.Text());
  const std::string voyager = folderText(f.txtVoyagerPath.Text());
  if (voyager.empty()) {
    ask("You must supply a path to Voyager.INI.", platform::kOkCancel);
    f.txtVoyagerPath.SetFocus();
    return false;
  }
  const std::string nuc = platform::Trim(f.txtNUC.Text());

  if (f.cmbHappening.ListCount() == 0) {
    ask("The user ID you've given doesn't seem to be defined properly--it has no 'happening' locations associated "
        "with it.",
        platform::kOkCancel);
    return false;
  }

  takeEnteredValues(onEntry, dsn, prefix, readUserId, readPassword, writeUserId);

  // Save. After a reload the entries are saved too, before the message that says so; the window
  // then stays open for a review of the reloaded lists.
  program.loaded = program.working;
  ProgramSettings& s = program.settings;
  s.allOwningLibraries = all;
  s.owningLibraryString = owning;
  s.reportsFolder = reports;
  s.readUserId = readUserId;
  s.readPassword = readPassword;
  s.dataSourceName = dsn;
  s.tableNamePrefix = prefix;
  s.writeUserId = writeUserId;
  s.writePassword = writePassword;
  s.voyagerFolder = voyager;
  s.nucCode = nuc;
  s.validationFolder = validation;
  const int line = f.cmbHappening.ListIndex();
  s.happeningLocation = line >= 0 && static_cast<std::size_t>(line) < program.working.locations.size()
                            ? program.working.locations[static_cast<std::size_t>(line)].locationId
                            : 0;
  if (!WriteOptionKeys(s, iniFile)) {
    ask("The options could not be saved to " + iniFile + ".", platform::kOkOnly);
    return false;
  }
  if (reload) {
    ask("Everything you've supplied is fine, and the changes you've made up to this point have been saved.  You've "
        "changed some important parts of this definition, and some parts of the Options display have been changed to "
        "correspond.\n\nPlease consider all of the options once final time.  Pay special attention to the lists of "
        "owning libraries and happening locations.",
        platform::kOkCancel);
    return false;
  }
  return true;
}

}  // namespace TamberCommonRoutines
