// frmTamberMain's Options command: prepares, fills and shows the options window and hides the
// main window.

#include <memory>

#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "app/program_state.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "platform/events.h"

void frmTamberMain::mnuOptions_Click() {
  // The window is open already (this window is then disabled): keep the loaded one.
  if (Options()) return;
  ProgramState& p = program_;
  UtliMiscNonUtf8::ShowHourglass(true);
  p.optionsLoading = true;

  p.onEntry.dataSourceName = p.settings.dataSourceName;
  p.onEntry.tableNamePrefix = p.settings.tableNamePrefix;
  p.onEntry.readUserId = p.settings.readUserId;
  p.onEntry.readPassword = p.settings.readPassword;
  p.onEntry.writeUserId = p.settings.writeUserId;
  p.onEntry.chosenLibraries.clear();

  options_ = std::make_unique<frmTamberOptions>(p, *this);
  frmTamberOptions& o = *options_;
  o.Form_Load();
  p.working = p.loaded;

  if (p.loaded.libraries.size() > 1 && !p.settings.owningLibraryString.empty()) {
    for (const OwningLibraryEntry& entry : p.loaded.libraries) {
      if (p.settings.owningLibraryString.find(" " + entry.libraryId + " ") == std::string::npos) continue;
      o.lstOwningLibrary.setSelected(entry.listIndex, true);
      p.onEntry.chosenLibraries += ">" + o.lstOwningLibrary.List(entry.listIndex) + "<";
    }
  }
  if (p.loaded.locations.size() > 1) {
    o.cmbHappening.setListIndex(0);
    if (p.settings.happeningLocation > 0) {
      for (std::size_t i = 0; i < p.loaded.locations.size(); ++i) {
        if (p.loaded.locations[i].locationId != p.settings.happeningLocation) continue;
        try {
          o.cmbHappening.setListIndex(static_cast<int>(i));
        } catch (const platform::Error&) {
        }
        p.onEntry.happeningLocation = ">" + o.cmbHappening.Text() + "<";
        break;
      }
    }
  }
  if (!o.lstOwningLibrary.Enabled() && !o.chkAllOwningLibraries.Value()) o.lstOwningLibrary.setEnabled(true);
  if (!o.cmbHappening.Enabled()) o.cmbHappening.setEnabled(true);

  o.Form.setVisible(true);
  platform::doEvents();
  const platform::ScreenSize screen = platform::screenSize();
  o.Form.centre(screen.width, screen.height);
  platform::doEvents();
  Form.setEnabled(false);
  UtliMiscNonUtf8::ShowHourglass(false);
  Form.setVisible(false);
  p.optionsLoading = false;
}
