#include "gui/result_window_views.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>

#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "gui/text.h"
#include "gui/widgets.h"

namespace gui {
namespace {

constexpr const char* kHelpMime = "application/x-corvex-help";

void place(QWidget* widget, const platform::ControlState& control) {
  widget->setGeometry(pixels(control.Left()), pixels(control.Top()), pixels(control.Width()),
                      pixels(control.Height()));
  widget->setEnabled(control.Enabled());
  widget->setHidden(!control.Visible());
  widget->setToolTip(qtText(control.ToolTipText()));
}

void showButton(QPushButton* button, const platform::ControlState& control) {
  button->setText(qtText(control.Caption()));
  place(button, control);
}

void showListAt(QListWidget* widget, const platform::ListControl& control) {
  showList(widget, control);
  place(widget, control);
}

// The operator's selection of the widget, into the list control (the clicked line current).
void takeSelection(QListWidget* widget, platform::ListControl& control) {
  for (int i = 0; i < widget->count() && i < control.ListCount(); ++i)
    control.setSelected(i, widget->item(i)->isSelected());
  const int row = widget->currentRow();
  if (row >= 0 && row < control.ListCount()) control.setListIndex(row);
}

QListWidget* listWidget(QWidget* parent, bool multiple) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  return list;
}

// The window's size in twips when the operator changed it, else false.
bool operatorResized(QResizeEvent* event, const platform::FormState& form) {
  return event->size() != QSize(pixels(form.Width()), pixels(form.Height()));
}

void showForm(QWidget* view, const platform::FormState& form) {
  view->setWindowTitle(qtText(form.Caption()));
  if (view->size() != QSize(pixels(form.Width()), pixels(form.Height())))
    view->resize(pixels(form.Width()), pixels(form.Height()));
  view->move(pixels(form.Left()), pixels(form.Top()));
}

}  // namespace

FormView::FormView(std::function<void()> afterEvent)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      afterEvent_(std::move(afterEvent)) {}

void FormView::handled() {
  if (afterEvent_) afterEvent_();
}

void FormView::closeEvent(QCloseEvent* event) {
  // No control box: the program hides these windows.
  event->ignore();
}

void FormView::followResize(platform::FormState& form, std::function<void()> resize) {
  resizedForm_ = &form;
  resize_ = std::move(resize);
}

void FormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!resizedForm_ || !operatorResized(event, *resizedForm_)) return;
  resizedForm_->setSize(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
  resize_();
  handled();
}

QPushButton* FormView::makeButton(int index, const std::function<void(int)>& click) {
  auto* button = new QPushButton(this);
  connect(button, &QPushButton::clicked, this, [this, index, click] {
    click(index);
    handled();
  });
  return button;
}

// ---- Results window

ResultsWindowView::ResultsWindowView(frmDorvResults& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  lstDorv = listWidget(this, true);
  lstValid = listWidget(this, true);
  StatusBar1 = new QLineEdit(this);
  StatusBar1->setReadOnly(true);
  StatusBar1->setStyleSheet("background-color: palette(button);");
  connect(lstDorv, &QListWidget::itemClicked, this, [this] {
    takeSelection(lstDorv, form_.lstDorv);
    form_.lstDorv_Click();
    handled();
  });
  connect(lstDorv, &QListWidget::itemDoubleClicked, this, [this] {
    takeSelection(lstDorv, form_.lstDorv);
    form_.lstDorv_DblClick();
    handled();
  });
  connect(lstValid, &QListWidget::itemClicked, this, [this] {
    takeSelection(lstValid, form_.lstValid);
    form_.lstValid_Click();
    handled();
  });
  connect(lstValid, &QListWidget::itemDoubleClicked, this, [this] {
    takeSelection(lstValid, form_.lstValid);
    form_.lstValid_DblClick();
    handled();
  });
  // The help button (3) is only dragged: its press starts the drag (eventFilter).
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  for (QPushButton* button : Command1) {
    button->setAcceptDrops(true);
    button->installEventFilter(this);
  }
  for (QWidget* target : {static_cast<QWidget*>(lstDorv), static_cast<QWidget*>(lstValid)}) {
    target->setAcceptDrops(true);
    static_cast<QAbstractItemView*>(target)->viewport()->installEventFilter(this);
  }
  StatusBar1->setAcceptDrops(true);
  StatusBar1->installEventFilter(this);
  followResize(form_.Form, [this] { form_.Form_Resize(); });
  // "C&lose" is the window's cancel button.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
    form_.Command1_Click(0);
    handled();
  });
  refresh();
}

void ResultsWindowView::helpDropped(QWidget* target) {
  if (target == lstDorv || target == lstDorv->viewport()) {
    form_.lstDorv_DragDrop();
  } else if (target == lstValid || target == lstValid->viewport()) {
    form_.lstValid_DragDrop();
  } else if (target == StatusBar1) {
    form_.StatusBar1_DragDrop();
  } else {
    for (int i = 0; i < 14; ++i)
      if (target == Command1[static_cast<std::size_t>(i)]) form_.Command1_DragDrop(i);
  }
  handled();
}

bool ResultsWindowView::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == Command1[3] && event->type() == QEvent::MouseButtonPress) {
    // Pressing the help button starts a drag, never a click.
    auto* drag = new QDrag(widget);
    auto* data = new QMimeData();
    data->setData(kHelpMime, QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    return true;
  }
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasFormat(kHelpMime)) {
      drag->acceptProposedAction();
      return true;
    }
  }
  if (event->type() == QEvent::Drop && static_cast<QDropEvent*>(event)->mimeData()->hasFormat(kHelpMime)) {
    static_cast<QDropEvent*>(event)->acceptProposedAction();
    helpDropped(widget);
    return true;
  }
  return FormView::eventFilter(watched, event);
}


void ResultsWindowView::refresh() {
  showForm(this, form_.Form);
  showListAt(lstDorv, form_.lstDorv);
  showListAt(lstValid, form_.lstValid);
  {
    const QSignalBlocker block(StatusBar1);
    const QString text = qtText(form_.StatusBar1.Text());
    if (StatusBar1->text() != text) StatusBar1->setText(text);
    place(StatusBar1, form_.StatusBar1);
  }
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
}

// ---- Record window

RecordWindowView::RecordWindowView(frmWendRecord& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  txtRecord = new QPlainTextEdit(this);
  txtRecord->setReadOnly(true);
  txtRecord->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  followResize(form_.Form, [this] { form_.Form_Resize(); });
  connect(txtRecord, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    form_.txtRecord.setSelStart(txtRecord->textCursor().position());
    form_.txtRecord_Click();
    handled();
  });
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  refresh();
}


void RecordWindowView::refresh() {
  showForm(this, form_.Form);
  QString text = qtText(form_.txtRecord.Text());
  text.replace("\r\n", "\n");
  if (txtRecord->toPlainText() != text) {
    const QSignalBlocker block(txtRecord);
    txtRecord->setPlainText(text);
  }
  place(txtRecord, form_.txtRecord);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
}

// ---- Validation messages

ValidationWindowView::ValidationWindowView(frmWendValid& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  lstValid = listWidget(this, true);
  followResize(form_.Form, [this] { form_.Form_Resize(); });
  connect(lstValid, &QListWidget::itemClicked, this, [this] {
    takeSelection(lstValid, form_.lstValid);
    form_.lstValid_Click();
    handled();
  });
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  refresh();
}


void ValidationWindowView::refresh() {
  showForm(this, form_.Form);
  showListAt(lstValid, form_.lstValid);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
}

// ---- Call numbers for a subject

CallNumberWindowView::CallNumberWindowView(frmWendListForOneSubject& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  fraSubject = new QGroupBox(qtText(form.fraSubject.Caption()), this);
  txtHeadingOfInterest = new QLineEdit(fraSubject);
  connect(txtHeadingOfInterest, &QLineEdit::textEdited, this, [this](const QString& text) {
    form_.txtHeadingOfInterest.setText(formText(text));
    handled();
  });
  auto* truncation = new QLabel(qtText(form.lblTruncation.Caption()), fraSubject);
  place(truncation, form.lblTruncation);
  for (int i = 0; i < 8; ++i) {
    QRadioButton* option = new QRadioButton(qtText(form.optShs.Option(i).Caption()), fraSubject);
    optShs[static_cast<std::size_t>(i)] = option;
    connect(option, &QRadioButton::clicked, this, [this, i] {
      form_.optShs.select(i);
      form_.optShs_Click(i);
      handled();
    });
  }
  cmbShs = new QComboBox(fraSubject);
  fraCallNumber = new QGroupBox(qtText(form.fraCallNumber.Caption()), this);
  for (int i = 0; i < 5; ++i) {
    QRadioButton* option = new QRadioButton(qtText(form.optCallNo.Option(i).Caption()), fraCallNumber);
    optCallNo[static_cast<std::size_t>(i)] = option;
    connect(option, &QRadioButton::clicked, this, [this, i] {
      form_.optCallNo.select(i);
      form_.optCallNo_Click(i);
      handled();
    });
  }
  lblScope = new QLabel(this);
  lstResults = listWidget(this, false);
  lstResults->setFont(QFont("Courier New", 9));
  connect(lstResults, &QListWidget::itemClicked, this, [this] {
    takeSelection(lstResults, form_.lstResults);
    form_.lstResults_Click();
    handled();
  });
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  Command1[4]->setDefault(true);
  refresh();
}

void CallNumberWindowView::refresh() {
  frmWendListForOneSubject& f = form_;
  showForm(this, f.Form);
  setFixedSize(pixels(f.Form.Width()), pixels(f.Form.Height()));
  place(fraSubject, f.fraSubject);
  place(fraCallNumber, f.fraCallNumber);
  showEdit(txtHeadingOfInterest, f.txtHeadingOfInterest);
  place(txtHeadingOfInterest, f.txtHeadingOfInterest);
  for (int i = 0; i < 8; ++i) {
    QRadioButton* option = optShs[static_cast<std::size_t>(i)];
    const QSignalBlocker block(option);
    option->setAutoExclusive(false);
    option->setChecked(f.optShs.Value(i));
    option->setAutoExclusive(true);
    place(option, f.optShs.Option(i));
  }
  for (int i = 0; i < 5; ++i) {
    QRadioButton* option = optCallNo[static_cast<std::size_t>(i)];
    const QSignalBlocker block(option);
    option->setAutoExclusive(false);
    option->setChecked(f.optCallNo.Value(i));
    option->setAutoExclusive(true);
    place(option, f.optCallNo.Option(i));
  }
  showCombo(cmbShs, f.cmbShs);
  place(cmbShs, f.cmbShs);
  lblScope->setText(qtText(f.lblScope.Caption()));
  place(lblScope, f.lblScope);
  showListAt(lstResults, f.lstResults);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], f.Command1[i]);
}

// ---- Indirect subdivision question

IndirectSubdivisionView::IndirectSubdivisionView(frmIndirectSubdivision& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  for (const platform::ControlState& text : form.Label1) {
    auto* label = new QLabel(qtText(text.Caption()), this);
    label->setWordWrap(true);
    place(label, text);
  }
  auto edit = [this](platform::EditBox& box) {
    auto* line = new QLineEdit(this);
    connect(line, &QLineEdit::textEdited, this, [this, &box](const QString& text) {
      box.setText(formText(text));
      handled();
    });
    return line;
  };
  txtOldForm = edit(form.txtOldForm);
  txtNewForm = edit(form.txtNewForm);
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  refresh();
}

void IndirectSubdivisionView::refresh() {
  showForm(this, form_.Form);
  setFixedSize(pixels(form_.Form.Width()), pixels(form_.Form.Height()));
  showEdit(txtOldForm, form_.txtOldForm);
  place(txtOldForm, form_.txtOldForm);
  showEdit(txtNewForm, form_.txtNewForm);
  place(txtNewForm, form_.txtNewForm);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
}

}  // namespace gui
