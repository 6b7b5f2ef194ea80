#include "gui/front_end.h"

#include <QApplication>
#include <QCoreApplication>
#include <functional>

#include "app/batch_main.h"
#include "app/batch_run.h"
#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "app/frm_tamber_splash.h"
#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "app/program_state.h"
#include "app/result_windows.h"
#include "app/run_settings.h"
#include "gui/main_window_view.h"
#include "gui/options_window_view.h"
#include "gui/progress_window_view.h"
#include "gui/result_window_views.h"
#include "gui/widgets.h"
#include "marc/readable_text.h"
#include "platform/events.h"
#include "platform/ui.h"

namespace gui {

namespace {

// Keeps one view for the form while it is loaded (form not null), made, refreshed and shown as
// the form says; a view whose form went away is retired (detached at once, deleted later).
template <typename View, typename Form>
void follow(std::unique_ptr<View>& view, Form* form, const std::function<void()>& afterEvent) {
  if (view && (!form || &view->form() != form)) retireView(view.release());
  if (!form) return;
  if (!view) view = std::make_unique<View>(*form, afterEvent);
  view->refresh();
  const bool shown = form->Form.Visible();
  if (shown && !view->isVisible()) {
    view->show();
    view->raise();
    view->activateWindow();
  } else if (!shown && view->isVisible()) {
    view->hide();
  }
}

}  // namespace

FrontEnd::FrontEnd(ProgramState& program, frmTamberMain& form) : program_(program), form_(form) {
  // Every window carries the program's icon unless it has its own.
  QApplication::setWindowIcon(programIcon());
  // The run shows its progress window from inside Perform; the view follows its labels.
  program_.progressWindowShown = [this](frmTamberSplash& splash) {
    if (!progress_) progress_ = std::make_unique<ProgressWindowView>(splash);
    splash.labelChanged = [this](const platform::ControlState& label, const std::string&) { progressChanged(label); };
    refreshProgress();
    progress_->show();
  };
  progressTimer_ = std::make_unique<QTimer>();
  progressTimer_->setSingleShot(true);
  progressTimer_->callOnTimeout([this] { refreshProgress(); });
  // A caller that waits for the question window yields while it is visible: each yield shows or
  // hides its view first.
  previousEventHook_ = platform::setEventHook([this] {
    retireGoneViews();
    syncQuestionWindow();
    if (previousEventHook_) previousEventHook_();
  });
  messageSink_.next = platform::setMessageSink(&messageSink_);
}

int FrontEnd::MessageSinkAfterSync::show(const std::string& text, int style, const std::string& title) {
  // The message box runs Qt events as a yield does.
  front_.retireGoneViews();
  if (front_.main_) front_.main_->setVisible(front_.form_.Form.Visible());
  return next->show(text, style, title);
}

// A form's logic may unload or destroy a form (an unloaded options form is destroyed at the
// next Options command) and then yield or ask a question: before any Qt event runs, the views of such forms are
// retired, so none of their widgets reaches a form that is gone.
void FrontEnd::retireGoneViews() {
  const auto retireIfGone = [](auto& view, const auto* form) {
    if (view && &view->form() != form) retireView(view.release());
  };
  retireIfGone(options_, form_.Options());
  ResultWindows* module = program_.resultWindows.get();
  const frmDorvResults* windows[] = {module ? module->AuthorityResultsWindow.get() : nullptr,
                                     module ? module->BibResultsWindow.get() : nullptr,
                                     module ? module->HoldingsResultsWindow.get() : nullptr};
  for (std::size_t i = 0; i < results_.size(); ++i) retireIfGone(results_[i], windows[i]);
  retireIfGone(validation_, module ? module->ValidationWindow.get() : nullptr);
  retireIfGone(record_, module ? module->LoadedRecordWindow() : nullptr);
  retireIfGone(callNumber_, module ? module->LoadedCallNumberWindow() : nullptr);
  retireIfGone(indirect_, module ? module->LoadedIndirectSubdivisionWindow() : nullptr);
}

void FrontEnd::syncQuestionWindow() {
  ResultWindows* module = program_.resultWindows.get();
  frmIndirectSubdivision* question = module ? module->LoadedIndirectSubdivisionWindow() : nullptr;
  if (!question || (indirect_ && &indirect_->form() == question && question->Form.Visible() == indirect_->isVisible()))
    return;
  follow(indirect_, question, [this] { sync(); });
}


bool RefuseStart(const std::vector<std::string>& arguments, std::ostream& err) {
  const std::string refusal = WindowStartRefusal(arguments);
  if (refusal.empty()) return false;
  err << "corvex: " << refusal << '\n' << std::flush;
  platform::MsgBox(refusal, platform::kOkOnly, std::string(kProgramTitle));
  return true;
}

FrontEnd::~FrontEnd() {
  platform::setMessageSink(messageSink_.next);
  platform::setEventHook(previousEventHook_);
  program_.progressWindowShown = nullptr;
  program_.ProgressWindow().labelChanged = nullptr;
}

bool FrontEnd::start(std::string_view commandLine) {
  bool loaded = false;
  runEvent([&] {
    form_.Form_Load(commandLine);
    loaded = true;
  });
  if (!loaded) return false;
  main_ = std::make_unique<MainWindowView>(form_, [this] { sync(); });
  sync();
  // A date of the settings file that is none: said as the window opens, beside the date shown.
  if (const std::string notice = TamberMyCode::CriteriaDateNotice(program_.settings); !notice.empty())
    platform::MsgBox(notice, platform::kOkOnly, std::string(kProgramTitle));
  return true;
}

void FrontEnd::progressChanged(const platform::ControlState& label) {
  if (!progress_) return;
  // The form's labels change per record and per heading; repainting each change would cost the
  // run more than its checks. The step text shows at once, the counts at the interval.
  if (&label == &program_.ProgressWindow().lblProcessingStepText || !progressShown_.isValid() ||
      progressShown_.hasExpired(kProgressInterval.count())) {
    refreshProgress();
  } else if (!progressTimer_->isActive()) {
    progressTimer_->start(kProgressInterval - std::chrono::milliseconds(progressShown_.elapsed()));
  }
}

void FrontEnd::refreshProgress() {
  if (!progress_) return;
  progressTimer_->stop();
  progress_->refresh();
  progressShown_.start();
  // The run hides the main window while it runs.
  if (main_) main_->setVisible(form_.Form.Visible());
}

// Before the program ends after a run: how a run that ended early ended, the error that ended
// it, and where the report went.
void FrontEnd::sayHowTheRunEnded() {
  if (runEndSaid_ || !form_.Performed()) return;
  runEndSaid_ = true;
  const RunOutcome& outcome = program_.LastRun();
  std::vector<std::string> lines = RunEndLines(outcome);
  if (!lines.empty() && !outcome.endNote.empty()) lines.insert(lines.begin(), WellFormedUtf8(outcome.endNote));
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  if (!text.empty()) platform::MsgBox(text, platform::kOkOnly, std::string(kProgramTitle));
}

void FrontEnd::sync() {
  if (syncing_ || !main_) return;
  syncing_ = true;
  frmTamberOptions* options = form_.Options();
  retireGoneViews();
  if (options && !options_) options_ = std::make_unique<OptionsWindowView>(*options, [this] { sync(); });
  main_->refresh();
  main_->setVisible(form_.Form.Visible());
  if (progress_) refreshProgress();
  syncResultWindows();
  if (options_) {
    options_->refresh();
    options_->setVisible(options->Form.Visible());
  }
  syncing_ = false;
  if (form_.EndRequested()) {
    sayHowTheRunEnded();
    // The program ends: the results windows are unloaded (they tell the hooks while visible).
    if (ResultWindows* module = program_.resultWindows.get(); module && !resultsUnloaded_) {
      resultsUnloaded_ = true;
      for (frmDorvResults* w : {module->AuthorityResultsWindow.get(), module->BibResultsWindow.get(),
                                module->HoldingsResultsWindow.get()}) {
        bool cancel = false;
        if (w) w->Form_QueryUnload(cancel);
      }
    }
    main_->close();
    QCoreApplication::quit();
  }
}

void FrontEnd::syncResultWindows() {
  ResultWindows* module = program_.resultWindows.get();
  if (!module) return;
  const std::function<void()> afterEvent = [this] { sync(); };
  frmDorvResults* windows[] = {module->AuthorityResultsWindow.get(), module->BibResultsWindow.get(),
                               module->HoldingsResultsWindow.get()};
  for (std::size_t i = 0; i < results_.size(); ++i) follow(results_[i], windows[i], afterEvent);
  follow(validation_, module->ValidationWindow.get(), afterEvent);
  follow(record_, module->LoadedRecordWindow(), afterEvent);
  follow(callNumber_, module->LoadedCallNumberWindow(), afterEvent);
  follow(indirect_, module->LoadedIndirectSubdivisionWindow(), afterEvent);
}

}  // namespace gui
