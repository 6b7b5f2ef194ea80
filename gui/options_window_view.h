#pragma once
// The Qt view of frmTamberOptions, kept in step with the form as the main window's view is; the
// form's size is its starting size, grown where the texts need room.

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class frmTamberOptions;

namespace gui {

class OptionsWindowView : public QWidget {
 public:
  OptionsWindowView(frmTamberOptions& form, std::function<void()> afterEvent);

  void refresh();
  frmTamberOptions& form() { return form_; }

  QLineEdit* txtDSN = nullptr;
  QLineEdit* txtTNP = nullptr;
  QLineEdit* txtReadUID = nullptr;
  QLineEdit* txtReadPWD = nullptr;
  QLineEdit* txtWriteUID = nullptr;
  QLineEdit* txtWritePWD = nullptr;
  QListWidget* lstOwningLibrary = nullptr;
  QCheckBox* chkAllOwningLibraries = nullptr;
  QComboBox* cmbHappening = nullptr;
  QLineEdit* txtVoyagerPath = nullptr;
  QLineEdit* txtValidationPath = nullptr;
  QLineEdit* txtFolderForReports = nullptr;
  QLineEdit* txtNUC = nullptr;
  std::array<QPushButton*, 4> Command1{};  // 0 Browse, 1 Cancel, 2 OK, 3 OK and make default

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void handled();

  frmTamberOptions& form_;
  std::function<void()> afterEvent_;
  QPoint shownPlace_{-1, -1};
};

}  // namespace gui
