#pragma once
// The Qt view of frmTamberMain: widgets built from the form's controls, the operator's changes
// fed back through the controls' setters, and refresh() showing the form's state again. The
// form's size is the window's starting size; the layout grows it where the texts need room.

#include <QMainWindow>
#include <QPoint>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class frmTamberMain;

namespace gui {

class MainWindowView : public QMainWindow {
 public:
  // afterEvent runs after every event the view hands to the form.
  MainWindowView(frmTamberMain& form, std::function<void()> afterEvent);

  void refresh();

  // Widgets the tests reach.
  QCheckBox* chkValidation = nullptr;
  QCheckBox* chkVerification = nullptr;
  QCheckBox* chkVerificationOnlyBad = nullptr;
  QCheckBox* chkProductionRun = nullptr;
  QCheckBox* chkSubjectsOnly = nullptr;
  QCheckBox* chkSelectByDate = nullptr;
  QCheckBox* chkSelectByRecordID = nullptr;
  QCheckBox* chkSelectByCreateID = nullptr;
  QCheckBox* chkSelectBy035Field = nullptr;
  QTabWidget* SSTab1 = nullptr;
  std::array<QLineEdit*, 2> txtInputFile{};
  std::array<QPushButton*, 2> cmdBrowse{};
  std::array<QRadioButton*, 3> optFileType{};
  // One spin box per date part: the up-down and its locked number box are one widget.
  std::array<QSpinBox*, 2> updYear{}, updMonth{}, updDay{};
  std::array<QLineEdit*, 2> txtVoyagerID{};
  QLineEdit* txtOperatorIDs = nullptr;
  QLineEdit* txt035Field = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuPerform = nullptr;
  QAction* mnuOptions = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void handled();

  frmTamberMain& form_;
  std::function<void()> afterEvent_;
  QPoint shownPlace_{-1, -1};
};

}  // namespace gui
