#include "gui/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QSignalBlocker>
#include <exception>

#include "app/batch_run.h"
#include "app/program_state.h"
#include "gui/text.h"
#include "platform/ui.h"

namespace gui {

void runEvent(const std::function<void()>& event) {
  std::string message;
  try {
    event();
    return;
  } catch (const platform::Error& e) {
    message = UnhandledErrorLine(e);
  } catch (const std::exception& e) {
    message = e.what();
  }
  platform::MsgBox(message, platform::kOkOnly, std::string(kProgramTitle));
  QCoreApplication::exit(1);
}

QIcon programIcon() { return QIcon(QStringLiteral(":/icons/corvex.png")); }
QIcon recordWindowIcon() { return QIcon(QStringLiteral(":/icons/record.png")); }

namespace {

// Swallows every event of a retired view's objects but the view's own deferred deletion.
class RetiredViewGate : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() != QEvent::DeferredDelete; }
};

}  // namespace

void retireView(QWidget* view) {
  // Detached before it is hidden: hiding moves the focus, whose events would reach the form.
  auto* gate = new RetiredViewGate(view);
  const auto detach = [gate](QObject* object) {
    object->blockSignals(true);
    object->installEventFilter(gate);
  };
  detach(view);
  for (QObject* object : view->findChildren<QObject*>())
    if (object != gate) detach(object);
  view->hide();
  view->deleteLater();
}

void startingSize(QWidget* window, int widthTwips, int heightTwips) {
  if (QLayout* layout = window->layout()) layout->activate();
  window->resize(QSize(pixels(widthTwips), pixels(heightTwips)).expandedTo(window->minimumSizeHint()));
}

DatePartSpinBox::DatePartSpinBox(QWidget* parent) : QSpinBox(parent) {
  setWrapping(false);
  lineEdit()->setReadOnly(true);
}

void showCheck(QCheckBox* widget, const platform::CheckBox& control) {
  const QSignalBlocker block(widget);
  widget->setChecked(control.Value());
  widget->setEnabled(control.Enabled());
}

void showEdit(QLineEdit* widget, const platform::EditBox& control) {
  const QSignalBlocker block(widget);
  const QString text = qtText(control.Text());
  if (widget->text() != text) widget->setText(text);
  widget->setReadOnly(control.Locked());
  widget->setEnabled(control.Enabled());
  widget->setEchoMode(control.Masked() ? QLineEdit::Password : QLineEdit::Normal);
  if (control.HasFocus() && !widget->hasFocus()) widget->setFocus();
}

void showUpDown(QSpinBox* widget, const platform::UpDown& control) {
  const QSignalBlocker block(widget);
  widget->setWrapping(false);
  widget->setRange(control.Min(), control.Max());
  widget->setValue(control.Value());
  widget->setEnabled(control.Enabled());
}

void showList(QListWidget* widget, const platform::ListControl& control) {
  const QSignalBlocker block(widget);
  bool same = widget->count() == control.ListCount();
  for (int i = 0; same && i < control.ListCount(); ++i) same = widget->item(i)->text() == qtText(control.List(i));
  if (!same) {
    widget->clear();
    for (int i = 0; i < control.ListCount(); ++i) widget->addItem(qtText(control.List(i)));
  }
  // Only the lines that differ: a drag in progress keeps its own selection.
  for (int i = 0; i < control.ListCount(); ++i)
    if (widget->item(i)->isSelected() != control.Selected(i)) widget->item(i)->setSelected(control.Selected(i));
  // The current line moves without touching the selection.
  if (widget->currentRow() != control.ListIndex())
    widget->selectionModel()->setCurrentIndex(widget->model()->index(control.ListIndex(), 0),
                                              QItemSelectionModel::NoUpdate);
  widget->setEnabled(control.Enabled());
}

void showCombo(QComboBox* widget, const platform::ListControl& control) {
  const QSignalBlocker block(widget);
  bool same = widget->count() == control.ListCount();
  for (int i = 0; same && i < control.ListCount(); ++i) same = widget->itemText(i) == qtText(control.List(i));
  if (!same) {
    widget->clear();
    for (int i = 0; i < control.ListCount(); ++i) widget->addItem(qtText(control.List(i)));
  }
  widget->setCurrentIndex(control.ListIndex());
  if (widget->isEditable() && widget->currentText() != qtText(control.Text()))
    widget->setEditText(qtText(control.Text()));
  widget->setEnabled(control.Enabled());
}

FocusLineEdit::FocusLineEdit(platform::EditBox& box, std::function<void()> afterEvent, QWidget* parent)
    : QLineEdit(parent), box_(box), afterEvent_(std::move(afterEvent)) {}

void FocusLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (box_.HasFocus()) return;
  box_.SetFocus();
  if (box_.SelLength() > 0) setSelection(static_cast<int>(box_.SelStart()), static_cast<int>(box_.SelLength()));
  if (afterEvent_) afterEvent_();
}

void FocusLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  box_.LostFocus();
}

}  // namespace gui
