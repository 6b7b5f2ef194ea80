#pragma once
// Qt views of the results window (frmDorvResults) and its companion windows: widgets placed at
// the controls' places (twips), the operator's clicks handed to the forms' event methods, and
// refresh() showing the forms' state again.

#include <QWidget>
#include <array>
#include <functional>

#include "platform/controls.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QComboBox;
class QGroupBox;
class QLabel;
class frmDorvResults;
class frmWendRecord;
class frmWendValid;
class frmWendListForOneSubject;
class frmIndirectSubdivision;

namespace gui {

// What runs a list's Click: a change of its current line, or a change of its selection.
enum class ListTrigger { CurrentLine, Selection };

// Keeps a list control in step with its widget: every change of the widget's selection and
// current line (keyboard, mouse, drag, program) goes to the control; the Click runs on every
// change of the trigger, and on a click that changed none.
class ListFollower : public QObject {
 public:
  ListFollower(QListWidget* widget, platform::ListControl& control, ListTrigger trigger, std::function<void()> click,
               std::function<void()> handled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void runClick();
  QListWidget* widget_;
  platform::ListControl& control_;
  std::function<void()> click_;
  std::function<void()> handled_;
  bool clickRan_ = false;
};

// A window of fixed controls without a close box; afterEvent runs after each event it hands on.
class FormView : public QWidget {
 public:
  explicit FormView(std::function<void()> afterEvent);

 protected:
  // Marks a refresh: the sizes it gives the window are the form's, not the operator's.
  class Refreshing {
   public:
    explicit Refreshing(FormView& view) : view_(view), was_(view.refreshing_) { view.refreshing_ = true; }
    ~Refreshing() { view_.refreshing_ = was_; }
    Refreshing(const Refreshing&) = delete;
    Refreshing& operator=(const Refreshing&) = delete;

   private:
    FormView& view_;
    bool was_;
  };

  void handled();
  // The window keeps at least `minimum` pixels: the operator cannot make it smaller, and a form
  // below it takes that size, its Resize handler placing its controls.
  void keepRoom(platform::FormState& form, QSize minimum);
  void followList(QListWidget* widget, platform::ListControl& control, ListTrigger trigger, std::function<void()> click);
  void closeEvent(QCloseEvent* event) override;
  // The operator's resizing goes to the form's size, then to its Resize handler.
  void resizeEvent(QResizeEvent* event) override;
  void followResize(platform::FormState& form, std::function<void()> resize);
  // Makes the buttons of a control array; a click runs `click` with the index.
  template <std::size_t N>
  void makeButtons(std::array<QPushButton*, N>& buttons, const std::function<void(int)>& click) {
    for (std::size_t i = 0; i < N; ++i) buttons[i] = makeButton(static_cast<int>(i), click);
  }

 private:
  QPushButton* makeButton(int index, const std::function<void(int)>& click);
  std::function<void()> afterEvent_;
  bool refreshing_ = false;
  platform::FormState* resizedForm_ = nullptr;
  std::function<void()> resize_;
};

class ResultsWindowView : public FormView {
 public:
  ResultsWindowView(frmDorvResults& form, std::function<void()> afterEvent);
  void refresh();
  frmDorvResults& form() { return form_; }

  QListWidget* lstDorv = nullptr;
  QListWidget* lstValid = nullptr;
  QLineEdit* StatusBar1 = nullptr;
  std::array<QPushButton*, 14> Command1{};

  // The help button dropped on a widget of the window (the drop targets' handler).
  void helpDropped(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmDorvResults& form_;
};

class RecordWindowView : public FormView {
 public:
  RecordWindowView(frmWendRecord& form, std::function<void()> afterEvent);
  void refresh();
  frmWendRecord& form() { return form_; }

  QPlainTextEdit* txtRecord = nullptr;
  std::array<QPushButton*, 8> Command1{};

 private:
  frmWendRecord& form_;
};

class ValidationWindowView : public FormView {
 public:
  ValidationWindowView(frmWendValid& form, std::function<void()> afterEvent);
  void refresh();
  frmWendValid& form() { return form_; }

  QListWidget* lstValid = nullptr;
  std::array<QPushButton*, 3> Command1{};

 private:
  frmWendValid& form_;
};

class CallNumberWindowView : public FormView {
 public:
  CallNumberWindowView(frmWendListForOneSubject& form, std::function<void()> afterEvent);
  void refresh();
  frmWendListForOneSubject& form() { return form_; }

  QGroupBox* fraSubject = nullptr;
  QGroupBox* fraCallNumber = nullptr;
  QLineEdit* txtHeadingOfInterest = nullptr;
  std::array<QRadioButton*, 8> optShs{};
  QComboBox* cmbShs = nullptr;
  std::array<QRadioButton*, 5> optCallNo{};
  QLabel* lblScope = nullptr;
  QListWidget* lstResults = nullptr;
  std::array<QPushButton*, 7> Command1{};

 private:
  frmWendListForOneSubject& form_;
};

class IndirectSubdivisionView : public FormView {
 public:
  IndirectSubdivisionView(frmIndirectSubdivision& form, std::function<void()> afterEvent);
  void refresh();
  frmIndirectSubdivision& form() { return form_; }

  QLineEdit* txtOldForm = nullptr;
  QLineEdit* txtNewForm = nullptr;
  std::array<QPushButton*, 3> Command1{};

 private:
  frmIndirectSubdivision& form_;
};

}  // namespace gui
