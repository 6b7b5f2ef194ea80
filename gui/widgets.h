#pragma once
// Showing plain control state in Qt widgets without running a handler: every write blocks the
// widget's signals, so only the operator's own changes reach the forms.

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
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

// Runs an operator's event on a form. An error that no handler of the form covers ends the
// program with a message naming it, as an unhandled error does: the event loop exits with 1.
void runEvent(const std::function<void()>& event);

// The program's icon, which its windows carry (the application's window icon), and the record
// window's own; both are resources of this library.
QIcon programIcon();
QIcon recordWindowIcon();

// Retires the view of a form that was unloaded or went away: from now on the view and its
// widgets take no event and send no signal, so none reaches the form (which may be destroyed
// before the view); the view is hidden and deleted once control returns (it may be in the
// middle of its own signal).
void retireView(QWidget* view);

// Gives a window with a layout the form's size as its starting size, grown where its texts
// need more room; the window stays resizable.
void startingSize(QWidget* window, int widthTwips, int heightTwips);

// The spin box of one date part (an up-down with its read-only number box): the arrows, the
// arrow keys and the wheel step it, typing does not.
class DatePartSpinBox : public QSpinBox {
 public:
  explicit DatePartSpinBox(QWidget* parent = nullptr);
};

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
