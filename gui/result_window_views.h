#pragma once
// Qt views of the results window (frmDorvResults) and its companion windows: widgets placed at
// the controls' places (twips), the operator's clicks handed to the forms' event methods, and
// refresh() showing the forms' state again.

#include <QWidget>
#include <array>
#include <functional>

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

// A window of fixed controls without a close box; afterEvent runs after each event it hands on.
class FormView : public QWidget {
 public:
  explicit FormView(std::function<void()> afterEvent);

 protected:
  void handled();
  void closeEvent(QCloseEvent* event) override;
  std::function<void()> afterEvent_;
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
  void resizeEvent(QResizeEvent* event) override;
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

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

 protected:
  void resizeEvent(QResizeEvent* event) override;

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
