#include "gui/progress_window_view.h"

#include <QLabel>
#include <QPushButton>

#include "app/frm_tamber_splash.h"
#include "gui/text.h"

namespace gui {
namespace {

QLabel* label(QWidget* parent, int left, int top, int width, int height) {
  auto* l = new QLabel(parent);
  l->setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
  return l;
}

}  // namespace

ProgressWindowView::ProgressWindowView(frmTamberSplash& form)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(form) {
  setFixedSize(pixels(form.Form.Width()), pixels(form.Form.Height()));
  lblStarted = label(this, 360, 240, 3015, 255);
  lblProcessingStepText = label(this, 720, 720, 3855, 375);
  lblRecordsRetrieved = label(this, 1200, 1320, 3255, 255);
  lblRecordsChanged = label(this, 1200, 1800, 3255, 375);
  Command1 = new QPushButton(this);
  Command1->setGeometry(pixels(2040), pixels(2760), pixels(1215), pixels(495));
  connect(Command1, &QPushButton::clicked, this, [this] { form_.Command1_Click(); });
  refresh();
}

void ProgressWindowView::refresh() {
  setWindowTitle(qtText(form_.Form.Caption()));
  move(pixels(form_.Form.Left()), pixels(form_.Form.Top()));
  lblStarted->setText(qtText(form_.lblStarted.Caption()));
  lblProcessingStepText->setText(qtText(form_.lblProcessingStepText.Caption()));
  lblRecordsRetrieved->setText(qtText(form_.lblRecordsRetrieved.Caption()));
  lblRecordsChanged->setText(qtText(form_.lblRecordsChanged.Caption()));
  Command1->setText(qtText(form_.Command1.Caption()));
  Command1->setEnabled(form_.Command1.Enabled());
  Command1->setVisible(form_.Command1.Visible());
}

}  // namespace gui
