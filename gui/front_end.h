#pragma once
// The Qt front end of the program: starts the main window's form, keeps one view per loaded
// form, shows and hides them as the forms say, and quits when the program ends.

#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

class ProgramState;
namespace platform {
class ControlState;
}
class frmTamberMain;

namespace gui {

class MainWindowView;
class OptionsWindowView;
class ProgressWindowView;
class ResultsWindowView;
class RecordWindowView;
class ValidationWindowView;
class CallNumberWindowView;
class IndirectSubdivisionView;

// Refuses a start whose settings cannot serve the window (see WindowStartRefusal): the reason on
// the error stream and in a message box, since a program started from a menu has no terminal.
// False when the window may start.
bool RefuseStart(const std::vector<std::string>& arguments, std::ostream& err);

class FrontEnd {
 public:
  static constexpr std::chrono::milliseconds kProgressInterval{100};

  FrontEnd(ProgramState& program, frmTamberMain& form);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Runs the start-up and shows the main window, then a message naming a [Criteria] date of the
  // settings file that is none (TamberMyCode::CriteriaDateNotice). False: the start-up failed on
  // an error, which a message named; the program ends.
  bool start(std::string_view commandLine);
  // Shows the forms' state after an event; run by the views after each event they hand on.
  void sync();

  MainWindowView* mainView() { return main_.get(); }
  // The options window's view while the window is loaded, else null.
  OptionsWindowView* optionsView() { return options_.get(); }
  // The run's progress window once a run has shown it, else null. Its labels change with every
  // record; the view shows them at most every kProgressInterval (the step text at once).
  ProgressWindowView* progressView() { return progress_.get(); }
  // The results windows' views (0 authority, 1 bibliographic, 2 holdings) and the validation
  // window's, once start-up made the windows; the companions' views while they are loaded.
  ResultsWindowView* resultsView(int index) { return results_.at(static_cast<std::size_t>(index)).get(); }
  ValidationWindowView* validationView() { return validation_.get(); }
  RecordWindowView* recordView() { return record_.get(); }
  CallNumberWindowView* callNumberView() { return callNumber_.get(); }
  IndirectSubdivisionView* indirectSubdivisionView() { return indirect_.get(); }

 private:
  // Hands each message to the sink installed before the front end, once the main window's view
  // shows the form's visibility: the run hides the form and then asks a question.
  class MessageSinkAfterSync : public platform::MessageSink {
   public:
    explicit MessageSinkAfterSync(FrontEnd& front) : front_(front) {}
    int show(const std::string& text, int style, const std::string& title) override;
    platform::MessageSink* next = nullptr;

   private:
    FrontEnd& front_;
  };

  void syncResultWindows();
  void progressChanged(const platform::ControlState& label);
  void refreshProgress();
  void sayHowTheRunEnded();
  void retireGoneViews();
  void syncQuestionWindow();

  ProgramState& program_;
  frmTamberMain& form_;
  std::unique_ptr<MainWindowView> main_;
  std::unique_ptr<OptionsWindowView> options_;
  std::unique_ptr<ProgressWindowView> progress_;
  std::array<std::unique_ptr<ResultsWindowView>, 3> results_;
  std::unique_ptr<ValidationWindowView> validation_;
  std::unique_ptr<RecordWindowView> record_;
  std::unique_ptr<CallNumberWindowView> callNumber_;
  std::unique_ptr<IndirectSubdivisionView> indirect_;
  std::unique_ptr<QTimer> progressTimer_;
  QElapsedTimer progressShown_;
  bool syncing_ = false;
  bool runEndSaid_ = false;
  bool resultsUnloaded_ = false;
  std::function<void()> previousEventHook_;
  MessageSinkAfterSync messageSink_{*this};
};

}  // namespace gui
