#pragma once
// The Qt view of frmTamberSplash, the run's progress window: a fixed-size window without
// minimize, maximize or close buttons, its labels and its Cancel button.

#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;
class frmTamberSplash;

namespace gui {

class ProgressWindowView : public QWidget {
 public:
  explicit ProgressWindowView(frmTamberSplash& form);

  // Shows the form's caption, labels and button.
  void refresh();

  QLabel* lblStarted = nullptr;
  QLabel* lblProcessingStepText = nullptr;
  QLabel* lblRecordsRetrieved = nullptr;
  QLabel* lblRecordsChanged = nullptr;
  QPushButton* Command1 = nullptr;

 private:
  frmTamberSplash& form_;
  QPoint shownPlace_{-1, -1};
};

}  // namespace gui
