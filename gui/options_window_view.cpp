#include "gui/options_window_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/frm_tamber_options.h"
#include "gui/text.h"
#include "gui/widgets.h"

namespace gui {

OptionsWindowView::OptionsWindowView(frmTamberOptions& form, std::function<void()> afterEvent)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(form),
      afterEvent_(std::move(afterEvent)) {
  build();
  refresh();
}

void OptionsWindowView::handled() {
  if (afterEvent_) afterEvent_();
}

void OptionsWindowView::closeEvent(QCloseEvent* event) {
  // Only Cancel and a successful OK close the window.
  if (form_.Loaded()) event->ignore();
}

void OptionsWindowView::build() {
  frmTamberOptions& f = form_;
  auto* grid = new QGridLayout(this);
  auto edit = [&](platform::EditBox& control) {
    auto* line = new FocusLineEdit(control, [this] { handled(); }, this);
    connect(line, &QLineEdit::textEdited, this, [this, &control](const QString& text) {
      control.setText(formText(text));
      handled();
    });
    return line;
  };
  int row = 0;
  auto labelled = [&](const char* caption, QLineEdit* line, int column = 0) {
    grid->addWidget(new QLabel(caption, this), row, column);
    grid->addWidget(line, row, column + 1);
  };
  txtDSN = edit(f.txtDSN);
  labelled("ODBC connection name", txtDSN);
  ++row;
  txtTNP = edit(f.txtTNP);
  labelled("Voyager database prefix", txtTNP);
  ++row;
  txtReadUID = edit(f.txtReadUID);
  txtReadPWD = edit(f.txtReadPWD);
  labelled("ODBC read-only signon", txtReadUID);
  labelled("Password", txtReadPWD, 2);
  ++row;
  txtWriteUID = edit(f.txtWriteUID);
  txtWritePWD = edit(f.txtWritePWD);
  labelled("Voyager cat/acq signon", txtWriteUID);
  labelled("Password", txtWritePWD, 2);
  ++row;

  grid->addWidget(new QLabel("Voyager owning library", this), row, 0);
  lstOwningLibrary = new QListWidget(this);
  lstOwningLibrary->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(lstOwningLibrary, &QListWidget::itemSelectionChanged, this, [this] {
    for (int i = 0; i < lstOwningLibrary->count() && i < form_.lstOwningLibrary.ListCount(); ++i)
      form_.lstOwningLibrary.setSelected(i, lstOwningLibrary->item(i)->isSelected());
    handled();
  });
  grid->addWidget(lstOwningLibrary, row, 1, 2, 1);
  chkAllOwningLibraries = new QCheckBox(qtText(f.chkAllOwningLibraries.Caption()), this);
  connect(chkAllOwningLibraries, &QCheckBox::clicked, this, [this](bool checked) {
    form_.chkAllOwningLibraries.setValue(checked);
    handled();
  });
  grid->addWidget(chkAllOwningLibraries, row, 2, 1, 2);
  row += 2;

  grid->addWidget(new QLabel("Voyager cataloging location", this), row, 0);
  cmbHappening = new QComboBox(this);
  cmbHappening->setEditable(true);
  cmbHappening->setInsertPolicy(QComboBox::NoInsert);
  connect(cmbHappening, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    form_.cmbHappening.setListIndex(index);
    handled();
  });
  connect(cmbHappening->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    form_.cmbHappening.typeText(formText(text));
    handled();
  });
  grid->addWidget(cmbHappening, row, 1);
  ++row;

  txtVoyagerPath = edit(f.txtVoyagerPath);
  labelled("Folder that contains 'Voyager.INI'", txtVoyagerPath);
  Command1[0] = new QPushButton("&Browse ...", this);
  grid->addWidget(Command1[0], row, 2);
  ++row;
  txtValidationPath = edit(f.txtValidationPath);
  labelled("Folder for validation files", txtValidationPath);
  ++row;
  txtFolderForReports = edit(f.txtFolderForReports);
  txtNUC = edit(f.txtNUC);
  labelled("Folder for reports", txtFolderForReports);
  labelled("NUC code", txtNUC, 2);
  ++row;

  auto* buttons = new QHBoxLayout();
  Command1[2] = new QPushButton("&OK", this);
  Command1[3] = new QPushButton("OK; &make default", this);
  Command1[1] = new QPushButton("&Cancel", this);
  for (int index : {2, 3, 1}) buttons->addWidget(Command1[static_cast<std::size_t>(index)]);
  grid->addLayout(buttons, row, 0, 1, 4);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 2);
  for (int index = 0; index < 4; ++index) {
    connect(Command1[static_cast<std::size_t>(index)], &QPushButton::clicked, this, [this, index] {
      form_.Command1_Click(index);
      handled();
    });
  }
}

void OptionsWindowView::refresh() {
  frmTamberOptions& f = form_;
  setWindowTitle(qtText(f.Form.Caption()));
  setFixedSize(pixels(f.Form.Width()), pixels(f.Form.Height()));
  move(pixels(f.Form.Left()), pixels(f.Form.Top()));
  showEdit(txtDSN, f.txtDSN);
  showEdit(txtTNP, f.txtTNP);
  showEdit(txtReadUID, f.txtReadUID);
  showEdit(txtReadPWD, f.txtReadPWD);
  showEdit(txtWriteUID, f.txtWriteUID);
  showEdit(txtWritePWD, f.txtWritePWD);
  showList(lstOwningLibrary, f.lstOwningLibrary);
  showCheck(chkAllOwningLibraries, f.chkAllOwningLibraries);
  showCombo(cmbHappening, f.cmbHappening);
  showEdit(txtVoyagerPath, f.txtVoyagerPath);
  showEdit(txtValidationPath, f.txtValidationPath);
  showEdit(txtFolderForReports, f.txtFolderForReports);
  showEdit(txtNUC, f.txtNUC);
}

}  // namespace gui
