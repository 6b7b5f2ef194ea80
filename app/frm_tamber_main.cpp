// frmTamberMain: construction, start-up, the command line, Browse, Perform and Exit.

#include "app/frm_tamber_main.h"

#include <algorithm>

#include "app/batch_run.h"
#include "app/frm_tamber_options.h"
#include "app/program_state.h"
#include "app/run_settings.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace {

constexpr std::int32_t kWidth = 10170;
constexpr std::int32_t kHeight = 7515;

}  // namespace

frmTamberMain::frmTamberMain(ProgramState& program) : program_(program) {
  Form.setCaption("Basic Corvex");
  Form.setSize(kWidth, kHeight);
  chkValidation.setCaption("Validation");
  chkVerification.setCaption("Verification");
  chkVerificationOnlyBad.setCaption("Verification: only show if uppercased");
  chkProductionRun.setCaption("Production run (make changes)");
  chkProductionRun.setEnabled(false);
  chkSubjectsOnly.setCaption("Subjects only");
  chkSelectByDate.setCaption("Select by date of record creation");
  chkSelectByRecordID.setCaption("Select by range of Vger bib IDs");
  chkSelectByCreateID.setCaption("Select by (create) operator IDs");
  chkSelectBy035Field.setCaption("Select by 035 field beginning:");
  for (int i = 0; i < 2; ++i) {
    updYear[i].init(1993, 2050, 2008);
    updMonth[i].init(0, 13, 1);
    updDay[i].init(0, 32, 1);
    txtYear[i].setLocked(true);
    txtMonth[i].setLocked(true);
    txtDay[i].setLocked(true);
  }
  attachHandlers();
}

frmTamberMain::~frmTamberMain() = default;

void frmTamberMain::attachHandlers() {
  chkValidation.setClickHandler([this] { chkValidation_Click(); });
  chkVerification.setClickHandler([this] { chkVerification_Click(); });
  chkVerificationOnlyBad.setClickHandler([this] { chkVerificationOnlyBad_Click(); });
  chkSelectByDate.setClickHandler([this] { chkSelectByDate_Click(); });
  chkSelectByRecordID.setClickHandler([this] { chkSelectByOther_Click(); });
  chkSelectByCreateID.setClickHandler([this] { chkSelectByOther_Click(); });
  chkSelectBy035Field.setClickHandler([this] { chkSelectByOther_Click(); });
  for (int i = 0; i < 2; ++i) {
    updDay[i].setChangeHandler([this, i] { updDay_Change(i); });
    updMonth[i].setChangeHandler([this, i] { updMonth_Change(i); });
    updYear[i].setChangeHandler([this, i] { updYear_Change(i); });
  }
}

void frmTamberMain::Form_Load(std::string_view commandLine) {
  TamberCommonRoutines::NewReader(program_);
  Form.setHeight(kHeight);
  const platform::ScreenSize screen = platform::screenSize();
  Form.centre(screen.width, screen.height);
  Form.setCaption("Basic Corvex");
  ProgramSettings& s = program_.settings;
  s.settingsFileName = std::string(kDefaultSettingsFile);
  chkVerification.setValue(true);
  chkValidation.setValue(true);

  s.settingsFileName = SettingsFileFromCommandLine(commandLine);
  TamberCommonRoutines::ReadSettings(s, program_.SharedRecord());

  // The saved name goes into the box of the saved source (LoadRunSettings), not the box whose
  // index happens to equal the record type.
  optFileType.select(s.recordType);

  if (program_.createResultWindows) program_.createResultWindows(program_);

  for (int i = 0; i < 2; ++i) showDate(i);
  txtVoyagerID[0].setText("");
  txtVoyagerID[1].setText("");
  txtOperatorIDs.setText("");
  txt035Field.setText("");

  TamberMyCode::LoadRunSettings(program_, *this);
}

void frmTamberMain::showDate(int index) {
  const auto i = static_cast<std::size_t>(index);
  txtYear[i].setText(std::to_string(updYear[i].Value()));
  txtMonth[i].setText(std::to_string(updMonth[i].Value()));
  txtDay[i].setText(std::to_string(updDay[i].Value()));
}

void frmTamberMain::mnuExit_Click() { endRequested_ = true; }

void frmTamberMain::mnuPerform_Click() {
  program_.productionRun = chkProductionRun.Value();
  const int tab = SSTab1.Tab();
  if ((tab == 0 || tab == 1) && platform::Trim(txtInputFile[static_cast<std::size_t>(tab)].Text()).empty()) {
    platform::MsgBox("Supply a file name", platform::kOkOnly, std::string(kProgramTitle));
    return;
  }
  // A run its criteria refuse writes nothing back; the run then says why.
  const bool refused = tab == 2 && !CriteriaSelection(program_.settings, *this, {}).message.empty();
  if (!refused) TamberMyCode::SaveRunSettings(program_, *this);
  if (program_.performRun) {
    performed_ = true;
    program_.performRun(program_, *this);
  }
  endRequested_ = true;
}

int frmTamberMain::ExitStatus() const { return performed_ ? RunExitStatus(program_.LastRun()) : 0; }

void frmTamberMain::cmdBrowse_Click(int index) {
  if (index != 0 && index != 1) return;
  const std::string text = txtInputFile[static_cast<std::size_t>(index)].Text();
  if (!text.empty()) {
    Utf8MarcRecordClass& record = program_.SharedRecord();
    const std::int32_t slash = std::max(record.Rat(text, "\\"), record.Rat(text, "/"));
    if (slash > 1) CommonDialog1.setInitDir(text.substr(0, static_cast<std::size_t>(slash - 1)));
  }
  CommonDialog1.setFilter("all files (*.*)|*.*");
  CommonDialog1.setDialogTitle(index == 0 ? "Find file of record numbers" : "Find file of MARC records");
  if (CommonDialog1.ShowOpen()) txtInputFile[static_cast<std::size_t>(index)].setText(CommonDialog1.FileName());
}

void frmTamberMain::OptionsClosed() {
  Form.setVisible(true);
  Form.setEnabled(true);
  platform::doEvents();
}

frmTamberOptions* frmTamberMain::Options() {
  return options_ && options_->Loaded() ? options_.get() : nullptr;
}

// ---- Command line

std::string ProgramArgumentText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    // A name that brings its own quotes keeps them as they are.
    const bool quoted = argument.size() >= 2 && argument.front() == '"' && argument.back() == '"';
    if (argument.find(' ') != std::string::npos && !quoted) {
      text += '"' + argument + '"';
    } else {
      text += argument;
    }
  }
  return text;
}

std::string SettingsFileFromCommandLine(std::string_view commandLine) {
  std::string text(commandLine);
  if (!text.empty()) text.insert(0, 1, ' ');
  const std::size_t option = text.find(" -i");
  if (option == std::string::npos) return std::string(kDefaultSettingsFile);
  std::string name(std::string_view(text).substr(option + 3));
  if (const std::string lead = platform::LTrim(name); !lead.empty() && lead.front() == '"') {
    name = lead.substr(1);
    const std::size_t close = name.find('"');
    if (close != std::string::npos) name.erase(close);
  } else {
    const std::size_t next = name.find(" -");
    if (next != std::string::npos) name.erase(next);
  }
  name = platform::Trim(name);
  return name.empty() ? std::string(kDefaultSettingsFile) : name;
}
