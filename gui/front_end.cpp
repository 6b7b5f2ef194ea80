#include "gui/front_end.h"

#include <QCoreApplication>

#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "app/frm_tamber_splash.h"
#include "app/program_state.h"
#include "gui/main_window_view.h"
#include "gui/options_window_view.h"
#include "gui/progress_window_view.h"

namespace gui {

FrontEnd::FrontEnd(ProgramState& program, frmTamberMain& form) : program_(program), form_(form) {
  // The run shows its progress window from inside Perform; the view follows its labels.
  program_.progressWindowShown = [this](frmTamberSplash& splash) {
    if (!progress_) progress_ = std::make_unique<ProgressWindowView>(splash);
    splash.labelChanged = [this](const platform::ControlState&, const std::string&) {
      if (progress_) progress_->refresh();
    };
    progress_->refresh();
    progress_->show();
    if (main_) main_->setVisible(form_.Form.Visible());
  };
}

FrontEnd::~FrontEnd() {
  program_.progressWindowShown = nullptr;
  program_.ProgressWindow().labelChanged = nullptr;
}

void FrontEnd::start(std::string_view commandLine) {
  form_.Form_Load(commandLine);
  main_ = std::make_unique<MainWindowView>(form_, [this] { sync(); });
  sync();
}

void FrontEnd::sync() {
  if (syncing_ || !main_) return;
  syncing_ = true;
  frmTamberOptions* options = form_.Options();
  if (options_ && !options) {
    options_->hide();
    // The view may be in the middle of its own signal: delete it once control returns.
    options_.release()->deleteLater();
  }
  if (options && !options_) options_ = std::make_unique<OptionsWindowView>(*options, [this] { sync(); });
  main_->refresh();
  main_->setVisible(form_.Form.Visible());
  if (progress_) progress_->refresh();
  if (options_) {
    options_->refresh();
    options_->setVisible(options->Form.Visible());
  }
  syncing_ = false;
  if (form_.EndRequested()) {
    main_->close();
    QCoreApplication::quit();
  }
}

}  // namespace gui
