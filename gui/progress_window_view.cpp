#include "gui/progress_window_view.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/frm_tamber_splash.h"
#include "gui/text.h"

namespace gui {
namespace {

// The window's margin on the right of its labels, in twips (its first label's left margin).
constexpr int kProgressRightMargin = 360;

// A label at its place; it reaches to the window's right margin, so that a longer text than the
// design's still shows.
QLabel* progressLabel(QWidget* parent, int windowWidth, int left, int top, int width, int height) {
  auto* l = new QLabel(parent);
  l->setGeometry(pixels(left), pixels(top), pixels(std::max(width, windowWidth - kProgressRightMargin - left)),
                 pixels(height));
  return l;
}

// The text as the wrapping label shows it whole: a text taller than the label keeps the lines
// that fit, the last one ending in an ellipsis, so that no line is cut in half.
QString wrappedToFit(const QLabel* label, const QString& text) {
  const QRect room = label->contentsRect();
  const QFontMetrics metrics = label->fontMetrics();
  auto height = [&](const QString& shown) {
    return metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, shown).height();
  };
  if (height(text) <= room.height()) return text;
  static const QString kEllipsis(QChar(0x2026));
  qsizetype fits = 0;
  qsizetype tooMany = text.size();
  while (tooMany - fits > 1) {
    const qsizetype middle = (fits + tooMany) / 2;
    if (height(text.left(middle).trimmed() + kEllipsis) <= room.height()) fits = middle;
    else tooMany = middle;
  }
  return text.left(fits).trimmed() + kEllipsis;
}

}  // namespace

ProgressWindowView::ProgressWindowView(frmTamberSplash& form)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(form) {
  const int width = form.Form.Width();
  setFixedSize(pixels(width), pixels(form.Form.Height()));
  lblStarted = progressLabel(this, width, 360, 240, 3015, 255);
  lblProcessingStepText = progressLabel(this, width, 720, 720, 3855, 375);
  lblRecordsRetrieved = progressLabel(this, width, 1200, 1320, 3255, 255);
  // The verification's texts (headings searched) may be long: they wrap down to the button.
  lblRecordsChanged = progressLabel(this, width, 1200, 1800, 3255, 2760 - 60 - 1800);
  lblRecordsChanged->setWordWrap(true);
  lblRecordsChanged->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Command1 = new QPushButton(this);
  Command1->setGeometry(pixels(2040), pixels(2760), pixels(1215), pixels(495));
  connect(Command1, &QPushButton::clicked, this, [this] { form_.Command1_Click(); });
  refresh();
}

void ProgressWindowView::refresh() {
  setWindowTitle(qtText(form_.Form.Caption()));
  if (const QPoint place(pixels(form_.Form.Left()), pixels(form_.Form.Top())); place != shownPlace_) {
    move(place);
    shownPlace_ = place;
  }
  lblStarted->setText(qtText(form_.lblStarted.Caption()));
  lblProcessingStepText->setText(qtText(form_.lblProcessingStepText.Caption()));
  lblRecordsRetrieved->setText(qtText(form_.lblRecordsRetrieved.Caption()));
  lblRecordsChanged->setText(wrappedToFit(lblRecordsChanged, qtText(form_.lblRecordsChanged.Caption())));
  Command1->setText(qtText(form_.Command1.Caption()));
  Command1->setEnabled(form_.Command1.Enabled());
  Command1->setVisible(form_.Command1.Visible());
}

}  // namespace gui
