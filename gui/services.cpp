#include "gui/services.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include <memory>

#include "gui/text.h"
#include "platform/controls.h"
#include "platform/events.h"

namespace gui {

void setMessageText(QMessageBox& box, const std::string& text) {
  // A path: a run without blanks that begins at a root, a home or a drive, or holds two slashes
  // ("Path/File" and "and/or" are words).
  static const QRegularExpression path(
      QStringLiteral(R"((?<!\S)(?:(?:[~.]*|[A-Za-z]:)[/\\]\S*|\S*[/\\]\S*[/\\]\S*))"));
  QString shown = qtText(text);
  // Word joiners between the characters of each path's file name: a line may break within the
  // folders, never within the file name.
  for (qsizetype from = 0;;) {
    const QRegularExpressionMatch match = path.match(shown, from);
    if (!match.hasMatch()) break;
    const QString whole = match.captured();
    const qsizetype name = std::max(whole.lastIndexOf(u'/'), whole.lastIndexOf(u'\\')) + 1;
    QString joined = whole.left(name);
    for (qsizetype i = name; i < whole.size(); ++i) {
      if (i > name && !whole[i].isLowSurrogate()) joined += QChar(0x2060);
      joined += whole[i];
    }
    shown.replace(match.capturedStart(), whole.size(), joined);
    from = match.capturedStart() + joined.size();
  }
  box.setText(shown);
}

int QtMessageSink::show(const std::string& text, int style, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, qtText(title), QString());
  setMessageText(box, text);
  switch (style) {
    case platform::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case platform::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return platform::kAnswerCancel;
    case QMessageBox::Yes:
      return platform::kAnswerYes;
    case QMessageBox::No:
      return platform::kAnswerNo;
    default:
      return platform::kAnswerOk;
  }
}

std::string qtNameFilter(const std::string& filter) {
  std::string result;
  std::size_t at = 0;
  while (at <= filter.size()) {
    const std::size_t bar = filter.find('|', at);
    if (bar == std::string::npos) break;
    const std::size_t end = std::min(filter.find('|', bar + 1), filter.size());
    const std::string text = filter.substr(at, bar - at);
    std::string pattern = filter.substr(bar + 1, end - bar - 1);
    if (pattern == "*.*") pattern = "*";
    if (!result.empty()) result += ";;";
    result += text + " (" + pattern + ")";
    at = end + 1;
  }
  return result;
}

std::optional<std::string> QtFileDialog::openFile(const platform::FileDialogRequest& request) {
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), qtText(request.title),
                                                      qtText(request.initialFolder),
                                                      qtText(qtNameFilter(request.filter)));
  if (chosen.isEmpty()) return std::nullopt;
  return formText(chosen);
}

void QtScreenCursor::set(platform::Cursor cursor) {
  if (cursor == cursor_) return;
  if (cursor_ == platform::Cursor::Hourglass) QGuiApplication::restoreOverrideCursor();
  if (cursor == platform::Cursor::Hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  cursor_ = cursor;
}

void QtClipboard::clear() {
  if (QClipboard* board = QGuiApplication::clipboard()) board->clear();
}

void QtClipboard::setText(const std::string& octets) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return;
  const QByteArray bytes(octets.data(), static_cast<qsizetype>(octets.size()));
  auto* data = new QMimeData;
  data->setData("text/plain", bytes);
  data->setData("application/marc", bytes);
  board->setMimeData(data);
}

InstalledServices::InstalledServices(bool interactive) : interactive_(interactive) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    previousScreenSize_ = platform::screenSize();
    platform::setScreenSize({area.width() * kTwipsPerPixel, area.height() * kTwipsPerPixel});
  }
  // A run yields several times per record and per heading; one pass over Qt's event queue
  // costs more than a record's checks, so a yield passes at most every kEventPumpInterval.
  previousEventHook_ = platform::setEventHook([since = std::make_shared<QElapsedTimer>()] {
    if (since->isValid() && !since->hasExpired(kEventPumpInterval.count())) return;
    QCoreApplication::processEvents();
    since->start();
  });
  if (interactive_) {
    previousSink_ = platform::setMessageSink(&sink_);
    previousDialog_ = platform::setFileDialogService(&dialog_);
    previousCursor_ = platform::setScreenCursor(&cursor_);
    previousClipboard_ = platform::setClipboard(&clipboard_);
  }
}

InstalledServices::~InstalledServices() {
  if (interactive_) {
    platform::setClipboard(previousClipboard_);
    platform::setScreenCursor(previousCursor_);
    platform::setFileDialogService(previousDialog_);
    platform::setMessageSink(previousSink_);
  }
  platform::setEventHook(std::move(previousEventHook_));
  if (previousScreenSize_) platform::setScreenSize(*previousScreenSize_);
}

}  // namespace gui
