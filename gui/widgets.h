#pragma once
// Showing plain control state in Qt widgets without running a handler: every write blocks the
// widget's signals, so only the operator's own changes reach the forms.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <functional>

#include "platform/controls.h"

namespace gui {

void showCheck(QCheckBox* widget, const platform::CheckBox& control);
void showEdit(QLineEdit* widget, const platform::EditBox& control);
void showUpDown(QSpinBox* widget, const platform::UpDown& control);
void showList(QListWidget* widget, const platform::ListControl& control);
void showCombo(QComboBox* widget, const platform::ListControl& control);

// A line edit that tells its box when it gets and loses the focus.
class FocusLineEdit : public QLineEdit {
 public:
  explicit FocusLineEdit(platform::EditBox& box, std::function<void()> afterEvent, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  platform::EditBox& box_;
  std::function<void()> afterEvent_;
};

}  // namespace gui
