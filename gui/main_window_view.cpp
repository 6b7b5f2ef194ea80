/*
 * Builds the main window's widgets from frmTamberMain's controls and keeps the two in step. Each
 * signal the operator raises runs the matching control setter or click handler of the form inside
 * runEvent, and then handled() runs the afterEvent hook the owner gave. refresh() goes the other
 * way: it copies the form's caption, place, enabled state and control values onto the widgets. It
 * runs once at construction and again whenever the owner asks. The form is held by reference, and
 * every connection keeps references to its controls, so the form must outlive the view.
 */
#include "gui/main_window_view.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/frm_tamber_main.h"
#include "gui/text.h"
#include "gui/widgets.h"

namespace gui {

MainWindowView::MainWindowView(frmTamberMain& form, std::function<void()> afterEvent)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(form),
      afterEvent_(std::move(afterEvent)) {
  // form_ and afterEvent_ are set before build() because the connections it makes use both;
  // refresh() comes last, once every widget it writes exists.
  build();
  startingSize(this, form.Form.Width(), form.Form.Height());
  refresh();
}

void MainWindowView::handled() {
  // An empty afterEvent is skipped, so only the form sees the event.
  if (afterEvent_) afterEvent_();
}

void MainWindowView::closeEvent(QCloseEvent* event) {
  // No close box: the program ends through Exit or Perform.
  if (!form_.EndRequested()) event->ignore();
}

void MainWindowView::build() {
  frmTamberMain& f = form_;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  // Each factory ties one widget to one form control, and the operator's change goes through that
  // control's setter before handled() runs. Check boxes use clicked and line edits use textEdited,
  // which Qt raises only for the operator's actions, so refresh() setting them does not feed back
  // into the form.
  auto check = [&](platform::CheckBox& control) {
    auto* box = new QCheckBox(qtText(control.Caption()), central);
    connect(box, &QCheckBox::clicked, this, [this, &control](bool checked) {
      runEvent([&] { control.setValue(checked); });
      handled();
    });
    return box;
  };
  auto edit = [&](platform::EditBox& control, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    connect(line, &QLineEdit::textEdited, this, [this, &control](const QString& text) {
      runEvent([&] { control.setText(formText(text)); });
      handled();
    });
    return line;
  };
  auto upDown = [&](platform::UpDown& control, QWidget* parent) {
    auto* spin = new DatePartSpinBox(parent);
    // qOverload selects the int form of valueChanged, which carries the new value.
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, &control](int value) {
      runEvent([&] { control.setValue(value); });
      handled();
    });
    return spin;
  };

  auto* checks = new QGridLayout();
  chkValidation = check(f.chkValidation);
  chkVerification = check(f.chkVerification);
  chkVerificationOnlyBad = check(f.chkVerificationOnlyBad);
  chkProductionRun = check(f.chkProductionRun);
  chkSubjectsOnly = check(f.chkSubjectsOnly);
  checks->addWidget(chkValidation, 0, 0);
  checks->addWidget(chkVerification, 0, 1);
  checks->addWidget(chkVerificationOnlyBad, 0, 2);
  checks->addWidget(chkProductionRun, 1, 0);
  checks->addWidget(chkSubjectsOnly, 1, 1);
  layout->addLayout(checks);

  SSTab1 = new QTabWidget(central);
  // The two Browse captions differ only in their mnemonic letter, so each tab's button has its own
  // Alt key.
  const char* browseCaptions[] = {"&Browse", "B&rowse"};
  for (int i = 0; i < 2; ++i) {
    auto* page = new QWidget(SSTab1);
    auto* pageLayout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel("Name of the file", page));
    txtInputFile[i] = edit(f.txtInputFile[i], page);
    row->addWidget(txtInputFile[i], 1);
    cmdBrowse[i] = new QPushButton(browseCaptions[i], page);
    // i is captured by value, so each button hands its own index to cmdBrowse_Click.
    connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] {
      runEvent([&] { form_.cmdBrowse_Click(i); });
      handled();
    });
    row->addWidget(cmdBrowse[i]);
    pageLayout->addLayout(row);
    // Only the first page, the file of record numbers, gets the three record-kind buttons; button
    // k selects option k of the form's optFileType.
    if (i == 0) {
      auto* frame = new QGroupBox("Kind of record numbers", page);
      auto* frameLayout = new QVBoxLayout(frame);
      const char* kinds[] = {"Authority record IDs", "Bibliographic record IDs", "Holdings record IDs"};
      for (int k = 0; k < 3; ++k) {
        optFileType[k] = new QRadioButton(kinds[k], frame);
        connect(optFileType[k], &QRadioButton::clicked, this, [this, k] {
          runEvent([&] { form_.optFileType.select(k); });
          handled();
        });
        frameLayout->addWidget(optFileType[k]);
      }
      pageLayout->addWidget(frame);
    }
    pageLayout->addStretch(1);
    SSTab1->addTab(page, i == 0 ? "File of record numbers" : "File of MARC records");
  }

  auto* criteria = new QWidget(SSTab1);
  auto* grid = new QGridLayout(criteria);
  chkSelectByDate = check(f.chkSelectByDate);
  chkSelectByRecordID = check(f.chkSelectByRecordID);
  chkSelectByCreateID = check(f.chkSelectByCreateID);
  chkSelectBy035Field = check(f.chkSelectBy035Field);
  // check() parents its boxes to the central widget; these four move to the criteria page that
  // lays them out.
  for (QCheckBox* box : {chkSelectByDate, chkSelectByRecordID, chkSelectByCreateID, chkSelectBy035Field})
    box->setParent(criteria);
  grid->addWidget(chkSelectByDate, 0, 0, 1, 2);
  // Begin date "through" end date, year, month and day each one spin box.
  auto* dates = new QHBoxLayout();
  for (std::size_t i = 0; i < 2; ++i) {
    if (i == 1) dates->addWidget(new QLabel("through", criteria));
    updYear[i] = upDown(f.updYear[i], criteria);
    updMonth[i] = upDown(f.updMonth[i], criteria);
    updDay[i] = upDown(f.updDay[i], criteria);
    for (QSpinBox* part : {updYear[i], updMonth[i], updDay[i]}) dates->addWidget(part);
  }
  dates->addStretch(1);
  grid->addLayout(dates, 1, 0, 1, 2);
  grid->addWidget(chkSelectByRecordID, 2, 0, 1, 2);
  auto* ids = new QHBoxLayout();
  txtVoyagerID[0] = edit(f.txtVoyagerID[0], criteria);
  txtVoyagerID[1] = edit(f.txtVoyagerID[1], criteria);
  ids->addWidget(txtVoyagerID[0]);
  ids->addWidget(new QLabel("through", criteria));
  ids->addWidget(txtVoyagerID[1]);
  grid->addLayout(ids, 3, 0, 1, 2);
  grid->addWidget(chkSelectByCreateID, 4, 0);
  txtOperatorIDs = edit(f.txtOperatorIDs, criteria);
  grid->addWidget(txtOperatorIDs, 4, 1);
  grid->addWidget(chkSelectBy035Field, 5, 0);
  txt035Field = edit(f.txt035Field, criteria);
  grid->addWidget(txt035Field, 5, 1);
  // Row 6 takes the spare height, keeping the criteria at the top of the page.
  grid->setRowStretch(6, 1);
  SSTab1->addTab(criteria, "Bib selection criteria");
  // Connected once the tabs are in: adding the first tab would report tab 0 as chosen.
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
    runEvent([&] { form_.SSTab1.setTab(index); });
    handled();
  });
  layout->addWidget(SSTab1, 1);
  setCentralWidget(central);

  mnuExit = menuBar()->addAction("E&xit");
  mnuPerform = menuBar()->addAction("&Perform");
  mnuOptions = menuBar()->addAction("&Options");
  connect(mnuExit, &QAction::triggered, this, [this] {
    runEvent([&] { form_.mnuExit_Click(); });
    handled();
  });
  connect(mnuPerform, &QAction::triggered, this, [this] {
    runEvent([&] { form_.mnuPerform_Click(); });
    handled();
  });
  connect(mnuOptions, &QAction::triggered, this, [this] {
    runEvent([&] { form_.mnuOptions_Click(); });
    handled();
  });
}

void MainWindowView::refresh() {
  frmTamberMain& f = form_;
  setWindowTitle(qtText(f.Form.Caption()));
  // The form's place is shown when it changes; the operator may move the window in between.
  if (const QPoint place(pixels(f.Form.Left()), pixels(f.Form.Top())); place != shownPlace_) {
    move(place);
    shownPlace_ = place;
  }
  // Disabling the window disables every child widget with it.
  setEnabled(f.Form.Enabled());
  showCheck(chkValidation, f.chkValidation);
  showCheck(chkVerification, f.chkVerification);
  showCheck(chkVerificationOnlyBad, f.chkVerificationOnlyBad);
  showCheck(chkProductionRun, f.chkProductionRun);
  showCheck(chkSubjectsOnly, f.chkSubjectsOnly);
  showCheck(chkSelectByDate, f.chkSelectByDate);
  showCheck(chkSelectByRecordID, f.chkSelectByRecordID);
  showCheck(chkSelectByCreateID, f.chkSelectByCreateID);
  showCheck(chkSelectBy035Field, f.chkSelectBy035Field);
  {
    // setCurrentIndex raises currentChanged; blocking it keeps the tab taken from the form from
    // being handed back to the form as the operator's choice.
    const QSignalBlocker block(SSTab1);
    SSTab1->setCurrentIndex(f.SSTab1.Tab());
  }
  for (int k = 0; k < 3; ++k) {
    const QSignalBlocker block(optFileType[k]);
    // With auto-exclusion on, Qt will not let code uncheck the checked radio button. It is
    // switched off while button k takes the form's value, so the form can show none of the three
    // chosen, and it is switched on again for the operator's clicks.
    optFileType[k]->setAutoExclusive(false);
    optFileType[k]->setChecked(f.optFileType.Value(k));
    optFileType[k]->setAutoExclusive(true);
  }
  // Index 0 is the record-numbers file, the begin date and the ID before "through"; index 1 is the
  // MARC file, the end date and the ID after it.
  for (std::size_t i = 0; i < 2; ++i) {
    showEdit(txtInputFile[i], f.txtInputFile[i]);
    showUpDown(updYear[i], f.updYear[i]);
    showUpDown(updMonth[i], f.updMonth[i]);
    showUpDown(updDay[i], f.updDay[i]);
    showEdit(txtVoyagerID[i], f.txtVoyagerID[i]);
  }
  showEdit(txtOperatorIDs, f.txtOperatorIDs);
  showEdit(txt035Field, f.txt035Field);
}

}  // namespace gui
