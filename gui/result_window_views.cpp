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
#include <QStyle>
#include <algorithm>
#include <map>
#include <vector>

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

// Places a label or an option at its control's place, grown where its caption needs more room
// than the design gives: a wrapped label downwards, other captions to the right.
void placeCaption(QWidget* widget, const platform::ControlState& control) {
  place(widget, control);
  QSize size = widget->size();
  if (const auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap())
    size.setHeight(std::max(size.height(), label->heightForWidth(size.width())));
  else
    size.setWidth(std::max(size.width(), widget->sizeHint().width()));
  widget->resize(size);
}

void showButton(QPushButton* button, const platform::ControlState& control) {
  button->setText(qtText(control.Caption()));
  place(button, control);
}

void showListAt(QListWidget* widget, const platform::ListControl& control) {
  showList(widget, control);
  place(widget, control);
}

// The widget's selection and current line, into the list control: the control holds what the
// screen shows (a current line the operator left unselected stays unselected).
void takeSelection(QListWidget* widget, platform::ListControl& control) {
  const int count = std::min(widget->count(), control.ListCount());
  for (int i = 0; i < count; ++i) control.setSelected(i, widget->item(i)->isSelected());
  const int row = widget->currentRow();
  if (row < 0 || row >= control.ListCount()) return;
  control.setListIndex(row);
  if (row < count && !widget->item(row)->isSelected()) control.setSelected(row, false);
}

QListWidget* listWidget(QWidget* parent, bool multiple) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  return list;
}

// A picture for each kind of picture button, from the style's standard icons.
enum class Picture { Help, SearchRecords, SearchHeadings, Classification, BatchRequest };

void showPicture(QPushButton* button, Picture picture) {
  QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxQuestion;
  switch (picture) {
    case Picture::Help:
      pixmap = QStyle::SP_MessageBoxQuestion;
      break;
    case Picture::SearchRecords:
      pixmap = QStyle::SP_FileDialogContentsView;
      break;
    case Picture::SearchHeadings:
      pixmap = QStyle::SP_FileDialogDetailedView;
      break;
    case Picture::Classification:
      pixmap = QStyle::SP_FileDialogInfoView;
      break;
    case Picture::BatchRequest:
      pixmap = QStyle::SP_BrowserReload;
      break;
  }
  button->setIcon(button->style()->standardIcon(pixmap, nullptr, button));
}

// The width a push button needs for its caption (the access-key mark not shown).
int captionWidth(const QPushButton* button) {
  const QString shown = QString(button->text()).remove('&');
  const QStyle* style = button->style();
  return button->fontMetrics().horizontalAdvance(shown) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// The room kept between buttons that had to move, and right of the last one (the lists' right
// margin in the results window).
constexpr int kButtonGap = 8;
constexpr int kRightMargin = 16;

// Places the buttons at their controls' places (the captions already shown), each as wide as
// its caption needs where the design is narrower: buttons of one design left edge and width
// take the same width, and a button whose left neighbour on its row grew moves right as far as
// needed, with all buttons of its design left edge. Answers the window width in pixels that the
// buttons need: the right edge of each button that grew, moved or stands beyond the window's
// width, and the margin (0 when every button keeps its place inside the window).
int fitButtons(const std::vector<std::pair<QPushButton*, const platform::ControlState*>>& buttons, int windowWidth) {
  struct Item {
    QPushButton* widget;
    int left, top, width, height, wanted;
  };
  std::vector<Item> items;
  for (const auto& [widget, control] : buttons) {
    if (!control->Visible()) continue;
    const int width = pixels(control->Width());
    const bool caption = !widget->text().isEmpty();
    items.push_back({widget, pixels(control->Left()), pixels(control->Top()), width, pixels(control->Height()),
                     caption ? std::max(width, captionWidth(widget)) : width});
  }
  // One width per design column.
  std::map<std::pair<int, int>, int> columnWidth;
  for (const Item& i : items) {
    int& w = columnWidth[{i.left, i.width}];
    w = std::max(w, i.wanted);
  }
  for (Item& i : items) i.wanted = columnWidth[{i.left, i.width}];
  // The shift of each design left edge, from left to right.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.left < b.left; });
  std::map<int, int> shift;
  for (const Item& q : items) {
    int& moved = shift[q.left];
    for (const Item& p : items) {
      if (p.left >= q.left || p.top != q.top) continue;
      const int gap = std::clamp(q.left - (p.left + p.width), 0, kButtonGap);
      moved = std::max(moved, p.left + shift[p.left] + p.wanted + gap - q.left);
    }
  }
  int need = 0;
  for (const Item& i : items) {
    const int left = i.left + shift[i.left];
    i.widget->setGeometry(left, i.top, i.wanted, i.height);
    if (left != i.left || i.wanted != i.width || left + i.wanted > windowWidth)
      need = std::max(need, left + i.wanted + kRightMargin);
  }
  return need;
}

// The buttons with their controls, their captions shown.
template <std::size_t N>
std::vector<std::pair<QPushButton*, const platform::ControlState*>> buttonPlaces(
    const std::array<QPushButton*, N>& widgets, const std::array<platform::ControlState, N>& controls) {
  std::vector<std::pair<QPushButton*, const platform::ControlState*>> places;
  for (std::size_t i = 0; i < N; ++i) {
    widgets[i]->setText(qtText(controls[i].Caption()));
    places.emplace_back(widgets[i], &controls[i]);
  }
  return places;
}

// The results window's smallest size in twips: the form's own smallest width, and the height at
// which the heading list keeps a line and every control stands inside the window.
constexpr std::int32_t kResultsMinimumWidth = 6720;
constexpr std::int32_t kResultsMinimumHeight = 4500;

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
  if (refreshing_ || !resizedForm_ || !operatorResized(event, *resizedForm_)) return;
  resizedForm_->setSize(event->size().width() * kTwipsPerPixel, event->size().height() * kTwipsPerPixel);
  resize_();
  handled();
}

void FormView::keepRoom(platform::FormState& form, QSize minimum) {
  const std::int32_t width = std::max(form.Width(), minimum.width() * kTwipsPerPixel);
  const std::int32_t height = std::max(form.Height(), minimum.height() * kTwipsPerPixel);
  if (width != form.Width() || height != form.Height()) {
    form.setSize(width, height);
    if (resize_) resize_();
  }
  setMinimumSize(minimum);
}

void FormView::followList(QListWidget* widget, platform::ListControl& control, ListTrigger trigger,
                          std::function<void()> click) {
  auto* follower = new ListFollower(widget, control, trigger, std::move(click), [this] { handled(); });
  follower->setParent(this);
}

ListFollower::ListFollower(QListWidget* widget, platform::ListControl& control, ListTrigger trigger,
                           std::function<void()> click, std::function<void()> handled)
    : widget_(widget), control_(control), click_(std::move(click)), handled_(std::move(handled)) {
  // A press may change the current line (the change runs the click) before the click follows.
  widget->viewport()->installEventFilter(this);
  connect(widget, &QListWidget::itemSelectionChanged, this, [this, trigger] {
    takeSelection(widget_, control_);
    if (trigger == ListTrigger::Selection) runClick();
    handled_();
  });
  connect(widget, &QListWidget::currentRowChanged, this, [this, trigger](int row) {
    takeSelection(widget_, control_);
    if (trigger == ListTrigger::CurrentLine && row >= 0) runClick();
    handled_();
  });
  connect(widget, &QListWidget::itemClicked, this, [this] {
    takeSelection(widget_, control_);
    if (!clickRan_) runClick();
    handled_();
  });
}

void ListFollower::runClick() {
  clickRan_ = true;
  click_();
}

bool ListFollower::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) clickRan_ = false;
  return false;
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
  // Every change of the selection reaches the form; the line rules run on every change of the
  // current line, by the keyboard, the mouse or the program, and on a click on the current line.
  followList(lstDorv, form_.lstDorv, ListTrigger::CurrentLine, [this] { form_.lstDorv_Click(); });
  connect(lstDorv, &QListWidget::itemDoubleClicked, this, [this] {
    takeSelection(lstDorv, form_.lstDorv);
    form_.lstDorv_DblClick();
    handled();
  });
  followList(lstValid, form_.lstValid, ListTrigger::CurrentLine, [this] { form_.lstValid_Click(); });
  connect(lstValid, &QListWidget::itemDoubleClicked, this, [this] {
    takeSelection(lstValid, form_.lstValid);
    form_.lstValid_DblClick();
    handled();
  });
  // The help button (3) is only dragged: its press starts the drag (eventFilter).
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  showPicture(Command1[3], Picture::Help);
  showPicture(Command1[5], Picture::SearchRecords);
  showPicture(Command1[11], Picture::SearchHeadings);
  showPicture(Command1[8], Picture::Classification);
  showPicture(Command1[10], Picture::BatchRequest);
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
  const Refreshing scope(*this);
  const auto buttons = buttonPlaces(Command1, form_.Command1);
  keepRoom(form_.Form, QSize(std::max(fitButtons(buttons, pixels(form_.Form.Width())), pixels(kResultsMinimumWidth)),
                             pixels(kResultsMinimumHeight)));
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
  fitButtons(buttons, width());
}

// ---- Record window

RecordWindowView::RecordWindowView(frmWendRecord& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  setWindowIcon(recordWindowIcon());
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
  showPicture(Command1[2], Picture::BatchRequest);
  refresh();
}


void RecordWindowView::refresh() {
  const Refreshing scope(*this);
  const auto buttons = buttonPlaces(Command1, form_.Command1);
  // The right-hand buttons stand at the window's right edge: a second measure after the form
  // has grown places them again.
  for (int pass = 0; pass < 2; ++pass) keepRoom(form_.Form, QSize(fitButtons(buttons, pixels(form_.Form.Width())), 0));
  showForm(this, form_.Form);
  QString text = qtText(form_.txtRecord.Text());
  text.replace("\r\n", "\n");
  if (txtRecord->toPlainText() != text) {
    const QSignalBlocker block(txtRecord);
    txtRecord->setPlainText(text);
  }
  place(txtRecord, form_.txtRecord);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
  fitButtons(buttons, width());
}

// ---- Validation messages

ValidationWindowView::ValidationWindowView(frmWendValid& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  lstValid = listWidget(this, true);
  followResize(form_.Form, [this] { form_.Form_Resize(); });
  // The line check looks at the selected lines: it runs on every change of the selection.
  followList(lstValid, form_.lstValid, ListTrigger::Selection, [this] { form_.lstValid_Click(); });
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  showPicture(Command1[2], Picture::Help);
  refresh();
}


void ValidationWindowView::refresh() {
  const Refreshing scope(*this);
  const auto buttons = buttonPlaces(Command1, form_.Command1);
  // "C&lose" stands at the window's right edge: measured again once the form has grown.
  for (int pass = 0; pass < 2; ++pass) keepRoom(form_.Form, QSize(fitButtons(buttons, pixels(form_.Form.Width())), 0));
  showForm(this, form_.Form);
  showListAt(lstValid, form_.lstValid);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
  fitButtons(buttons, width());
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
  placeCaption(truncation, form.lblTruncation);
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
  followList(lstResults, form_.lstResults, ListTrigger::CurrentLine, [this] { form_.lstResults_Click(); });
  makeButtons(Command1, [this](int index) { form_.Command1_Click(index); });
  showPicture(Command1[6], Picture::Help);
  Command1[4]->setDefault(true);
  refresh();
}

void CallNumberWindowView::refresh() {
  const Refreshing scope(*this);
  frmWendListForOneSubject& f = form_;
  showForm(this, f.Form);
  // A fixed window: it grows where its buttons need more room than the design's.
  const auto buttons = buttonPlaces(Command1, f.Command1);
  setFixedSize(std::max(pixels(f.Form.Width()), fitButtons(buttons, pixels(f.Form.Width()))), pixels(f.Form.Height()));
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
    placeCaption(option, f.optShs.Option(i));
  }
  for (int i = 0; i < 5; ++i) {
    QRadioButton* option = optCallNo[static_cast<std::size_t>(i)];
    const QSignalBlocker block(option);
    option->setAutoExclusive(false);
    option->setChecked(f.optCallNo.Value(i));
    option->setAutoExclusive(true);
    placeCaption(option, f.optCallNo.Option(i));
  }
  showCombo(cmbShs, f.cmbShs);
  place(cmbShs, f.cmbShs);
  lblScope->setText(qtText(f.lblScope.Caption()));
  placeCaption(lblScope, f.lblScope);
  showListAt(lstResults, f.lstResults);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], f.Command1[i]);
  fitButtons(buttons, width());
}

// ---- Indirect subdivision question

IndirectSubdivisionView::IndirectSubdivisionView(frmIndirectSubdivision& form, std::function<void()> afterEvent)
    : FormView(std::move(afterEvent)), form_(form) {
  for (const platform::ControlState& text : form.Label1) {
    auto* label = new QLabel(qtText(text.Caption()), this);
    label->setWordWrap(true);
    placeCaption(label, text);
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
  const Refreshing scope(*this);
  showForm(this, form_.Form);
  const auto buttons = buttonPlaces(Command1, form_.Command1);
  setFixedSize(std::max(pixels(form_.Form.Width()), fitButtons(buttons, pixels(form_.Form.Width()))),
               pixels(form_.Form.Height()));
  showEdit(txtOldForm, form_.txtOldForm);
  place(txtOldForm, form_.txtOldForm);
  showEdit(txtNewForm, form_.txtNewForm);
  place(txtNewForm, form_.txtNewForm);
  for (std::size_t i = 0; i < Command1.size(); ++i) showButton(Command1[i], form_.Command1[i]);
  fitButtons(buttons, width());
}

}  // namespace gui
