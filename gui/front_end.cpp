#include "gui/front_end.h"

#include <QCoreApplication>

#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "gui/main_window_view.h"
#include "gui/options_window_view.h"

namespace gui {

FrontEnd::FrontEnd(ProgramState& program, frmTamberMain& form) : program_(program), form_(form) {}

FrontEnd::~FrontEnd() = default;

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
