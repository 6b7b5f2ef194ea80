// The options window's lists: owning libraries and the operator's happening locations, read
// through the program's reader in its three remembered result sets.

#include <algorithm>

#include "app/frm_tamber_options.h"
#include "app/program_state.h"
#include "db/tolbiner_class7.h"
#include "platform/error.h"
#include "platform/error_text.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace TamberCommonRoutines {
namespace {

// A whole decimal number of a column; a text that is none raises 13 (type mismatch).
std::int32_t columnNumber(const std::string& text) {
  const std::string trimmed = platform::Trim(text);
  std::size_t i = (!trimmed.empty() && trimmed[0] == '-') ? 1 : 0;
  if (i == trimmed.size()) platform::raise(13, "Corvex", "Type mismatch");
  for (std::size_t k = i; k < trimmed.size(); ++k)
    if (trimmed[k] < '0' || trimmed[k] > '9') platform::raise(13, "Corvex", "Type mismatch");
  return platform::CLng(platform::Val(trimmed));
}

// The standard text of the error's number; a component's own error, which has none, by its own
// description (a failed connection names the data source and the driver manager's text).
void showLoadError(std::string_view lead, const platform::Error& e) {
  const bool ownError = e.number() >= platform::kComErrorBase && e.number() <= platform::comErrorNumber(0xFFFF);
  const std::string text = ownError ? e.description() : platform::StandardErrorText(e.number());
  platform::MsgBox(std::string(lead) + "\n\n" + text, platform::kOkOnly, std::string(kProgramTitle));
}

}  // namespace

void FillOptionsLists(ProgramState& program, frmTamberOptions& form) {
  program.loaded.libraries.clear();
  program.loaded.locations.clear();
  const ProgramSettings& s = program.settings;
  NewReader(program);
  SetReaderConnection(program, s.dataSourceName, s.tableNamePrefix, s.readUserId, s.readPassword);
  form.listsLoadedFor = {s.dataSourceName, s.tableNamePrefix, s.readUserId, s.readPassword, s.writeUserId, false, false};
  if (s.dataSourceName.empty() || s.tableNamePrefix.empty() || s.readUserId.empty() || s.readPassword.empty()) return;
  if (!LoadOwningLibraries(program, form.lstOwningLibrary, program.loaded.libraries)) return;
  form.listsLoadedFor.libraries = form.lstOwningLibrary.ListCount() > 0;
  if (LoadHappeningLocations(program, form.cmbHappening, program.loaded.locations, s.writeUserId))
    form.listsLoadedFor.locations = form.cmbHappening.ListCount() > 0;
}

bool LoadOwningLibraries(ProgramState& program, platform::ListControl& list, std::vector<OwningLibraryEntry>& entries) {
  list.Clear();
  entries.clear();
  try {
    TolbinerClass7& reader = program.Reader();
    std::int16_t& set = program.resultSets.numbers[0];
    reader.ExecuteSQL("SELECT LIBRARY_ID, LIBRARY_NAME FROM " + reader.TableNamePrefix() + "LIBRARY ORDER BY LIBRARY_NAME",
                      set);
    for (;;) {
      platform::doEvents();
      reader.GetNextRow(set);
      std::string id = reader.CurrentRow(1);
      if (id.empty()) break;
      entries.push_back({std::move(id), reader.CurrentRow(2), static_cast<std::int16_t>(entries.size())});
    }
  } catch (const platform::Error& e) {
    entries.clear();
    showLoadError("Severe problem encountered while retrieving a list of Voyager owning libraries:", e);
    return false;
  }
  for (const OwningLibraryEntry& entry : entries) list.AddItem(entry.libraryName);
  if (list.ListCount() == 1) list.setSelected(0, true);
  return true;
}

bool LoadHappeningLocations(ProgramState& program, platform::ListControl& list,
                            std::vector<HappeningLocationEntry>& entries, const std::string& operatorId) {
  list.Clear();
  entries.clear();
  if (operatorId.empty()) return false;
  try {
    TolbinerClass7& reader = program.Reader();
    const std::string prefix = reader.TableNamePrefix();
    auto& sets = program.resultSets.numbers;
    reader.ExecuteSQL("SELECT CAT_PROFILE_ID FROM " + prefix + "CAT_OPERATOR WHERE OPERATOR_ID = ?", sets[0],
                      {operatorId});
    const std::string locationsOfProfile = "SELECT T1.LOCATION_ID FROM " + prefix + "CAT_SECURITY_LOCS T1, " + prefix +
                                           "CAT_POLICY_LOCS T2 WHERE T1.CAT_PROFILE_ID = ? AND T2.LOCATION_ID = "
                                           "T1.LOCATION_ID AND T2.CATALOGING_LOCATION = 'Y'";
    const std::string location = "SELECT LOCATION_ID, LOCATION_CODE, LOCATION_NAME, LOCATION_DISPLAY_NAME FROM " +
                                 prefix + "LOCATION WHERE LOCATION_ID = ?";
    std::string seen = " ";
    for (;;) {
      platform::doEvents();
      reader.GetNextRow(sets[0]);
      const std::string profile = reader.CurrentRow(1);
      if (profile.empty()) break;
      reader.ExecuteSQL(locationsOfProfile, sets[1], {columnNumber(profile)});
      for (;;) {
        platform::doEvents();
        reader.GetNextRow(sets[1]);
        const std::string id = reader.CurrentRow(1);
        if (id.empty()) break;
        if (seen.find(" " + id + " ") != std::string::npos) continue;
        seen += id + " ";
        reader.ExecuteSQL(location, sets[2], {columnNumber(id)});
        reader.GetNextRow(sets[2]);
        const std::string found = reader.CurrentRow(1);
        if (!found.empty()) {
          entries.push_back({columnNumber(found), platform::Trim(reader.CurrentRow(2) + " " + reader.CurrentRow(3))});
        }
        reader.setResultSet(sets[1]);
      }
      reader.setResultSet(sets[0]);
    }
  } catch (const platform::Error& e) {
    entries.clear();
    showLoadError("Severe error encountered while retrieving a list of Voyager 'happening' locations:", e);
    return false;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HappeningLocationEntry& a, const HappeningLocationEntry& b) {
                     return a.displayText < b.displayText;
                   });
  for (const HappeningLocationEntry& entry : entries) list.AddItem(entry.displayText);
  if (list.ListCount() > 0) list.setListIndex(0);
  return true;
}

}  // namespace TamberCommonRoutines
