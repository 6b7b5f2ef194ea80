/*
 * Builds the options window's widgets from frmTamberOptions' controls and keeps them in step, as
 * the main window's view does. Each operator action runs the form's setter or Command1_Click
 * inside runEvent and then handled(), and refresh() copies the form back onto the widgets. The
 * window stays open while the form is loaded, so the form's handlers decide when it closes.
 */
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
  // build() runs before refresh(), which writes into the widgets that build() makes.
  build();
  startingSize(this, form.Form.Width(), form.Form.Height());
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
  // Labels in column 0, boxes in 1; the passwords take columns 2 and 3. The folder boxes span
  // the width and stretch with the window; the NUC code follows the reports folder.
  auto* grid = new QGridLayout(this);
  // Each box is a FocusLineEdit given its control and a hook that runs handled(); its textEdited
  // signal, raised only by typing, writes the text through the control's setter.
  auto edit = [&](platform::EditBox& control) {
    auto* line = new FocusLineEdit(control, [this] { handled(); }, this);
    connect(line, &QLineEdit::textEdited, this, [this, &control](const QString& text) {
      runEvent([&] { control.setText(formText(text)); });
      handled();
    });
    return line;
  };
  int row = 0;
  // Puts the caption at column and the field from column + 1 across span columns. A password at
  // column 2 has its label in 2 and its box in 3, and a folder with span 3 fills columns 1 to 3.
  auto labelled = [&](const char* caption, QWidget* field, int column = 0, int span = 1) {
    grid->addWidget(new QLabel(caption, this), row, column);
    grid->addWidget(field, row, column + 1, 1, span);
  };
  txtDSN = edit(f.txtDSN);
  labelled("ODBC connection name", txtDSN);
  ++row;
  txtTNP = edit(f.txtTNP);
  labelled("Voyager database prefix", txtTNP);
  ++row;
  // The signon and its password share one row, with their labels in columns 0 and 2.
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

  lstOwningLibrary = new QListWidget(this);
  lstOwningLibrary->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(lstOwningLibrary, &QListWidget::itemSelectionChanged, this, [this] {
    // Every row's selection is copied into the form, up to the shorter of the two lists, so a list
    // whose length differs from the form's does not index past either.
    runEvent([&] {
      for (int i = 0; i < lstOwningLibrary->count() && i < form_.lstOwningLibrary.ListCount(); ++i)
        form_.lstOwningLibrary.setSelected(i, lstOwningLibrary->item(i)->isSelected());
    });
    handled();
  });
  grid->addWidget(new QLabel("Voyager owning library", this), row, 0, Qt::AlignTop);
  grid->addWidget(lstOwningLibrary, row, 1, 1, 3);
  // The list's row takes the window's spare height.
  grid->setRowStretch(row, 1);
  ++row;
  chkAllOwningLibraries = new QCheckBox(qtText(f.chkAllOwningLibraries.Caption()), this);
  connect(chkAllOwningLibraries, &QCheckBox::clicked, this, [this](bool checked) {
    runEvent([&] { form_.chkAllOwningLibraries.setValue(checked); });
    handled();
  });
  grid->addWidget(chkAllOwningLibraries, row, 1, 1, 3);
  ++row;

  cmbHappening = new QComboBox(this);
  // Editable so that a location can be typed; NoInsert keeps typed text out of the item list. A
  // pick from the list reaches the form by index, and typing reaches it as text.
  cmbHappening->setEditable(true);
  cmbHappening->setInsertPolicy(QComboBox::NoInsert);
  connect(cmbHappening, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    runEvent([&] { form_.cmbHappening.setListIndex(index); });
    handled();
  });
  connect(cmbHappening->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    runEvent([&] { form_.cmbHappening.typeText(formText(text)); });
    handled();
  });
  labelled("Voyager cataloging location", cmbHappening, 0, 3);
  ++row;

  txtVoyagerPath = edit(f.txtVoyagerPath);
  // Span 2 leaves column 3 of this row for the Browse button, Command1[0].
  labelled("Folder that contains 'Voyager.INI'", txtVoyagerPath, 0, 2);
  Command1[0] = new QPushButton("&Browse ...", this);
  grid->addWidget(Command1[0], row, 3);
  ++row;
  txtValidationPath = edit(f.txtValidationPath);
  labelled("Folder for validation files", txtValidationPath, 0, 3);
  ++row;
  txtFolderForReports = edit(f.txtFolderForReports);
  txtNUC = edit(f.txtNUC);
  labelled("Folder for reports", txtFolderForReports, 0, 3);
  ++row;
  labelled("NUC code", txtNUC);
  ++row;

  auto* buttons = new QHBoxLayout();
  Command1[2] = new QPushButton("&OK", this);
  Command1[3] = new QPushButton("OK; &make default", this);
  Command1[1] = new QPushButton("&Cancel", this);
  // From left to right the buttons read OK, OK and make default, Cancel, whatever their indices.
  for (int index : {2, 3, 1}) buttons->addWidget(Command1[static_cast<std::size_t>(index)]);
  grid->addLayout(buttons, row, 0, 1, 4);
  // Column 1, the main boxes, grows three times as fast as column 3, the password boxes.
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 1);
  // All four buttons, Browse included, go to Command1_Click with their index.
  for (int index = 0; index < 4; ++index) {
    connect(Command1[static_cast<std::size_t>(index)], &QPushButton::clicked, this, [this, index] {
      runEvent([&] { form_.Command1_Click(index); });
      handled();
    });
  }
}

void OptionsWindowView::refresh() {
  frmTamberOptions& f = form_;
  setWindowTitle(qtText(f.Form.Caption()));
  // The form's place is shown when it changes (the form centres itself on the screen).
  if (const QPoint place(pixels(f.Form.Left()), pixels(f.Form.Top())); place != shownPlace_) {
    move(place);
    shownPlace_ = place;
  }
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
