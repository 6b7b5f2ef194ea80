#pragma once
// Front-end tests: one Qt application object on the offscreen platform, a settings folder of the
// case's own, a recording message sink, and the program's state with its main window and front
// end. The process's time limit of database calls, which a run sets, is put back at the end.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/settings_folder_test.h"
#include "gui/front_end.h"
#include "gui/services.h"
#include "gui/text.h"
#include "platform/call_watch.h"
#include "platform/ui.h"

namespace gui_test {

// One application object for the program, on the offscreen platform unless another is named.
inline QApplication& application() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: destroyed among the exit handlers, it would outlive Qt's
  // own registry of input devices, which processed events fill.
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Without a runtime folder named (Qt takes an empty name as none), Qt makes one in the
    // temporary folder and leaves it: the program's own instead, removed at exit.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime == nullptr || *runtime == '\0') {
      static const struct RuntimeFolder {
        std::string path = (std::filesystem::temp_directory_path() / "corvex-gui-runtime-XXXXXX").string();
        RuntimeFolder() {
          if (::mkdtemp(path.data()) != nullptr) ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        }
        ~RuntimeFolder() {
          std::error_code ignored;
          std::filesystem::remove_all(path, ignored);
        }
      } runtimeFolder;
    }
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Saves the widget's picture under the build's screenshots folder and returns its size.
inline QSize screenshot(QWidget& widget, const std::string& name) {
  std::filesystem::create_directories(CORVEX_SCREENSHOT_DIR);
  const std::string file = std::string(CORVEX_SCREENSHOT_DIR) + "/" + name + ".png";
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(file)));
  const QImage saved(QString::fromStdString(file));
  return saved.size();
}

// A caption as shown: without the access-key marks.
inline QString shownText(QString text) { return text.remove('&'); }

// The texts of the window's shown labels, buttons, group boxes and tabs that are wider than
// their widgets, each with its widget's width and the width its text needs.
inline std::vector<std::string> clippedTexts(QWidget& window) {
  std::vector<std::string> clipped;
  auto check = [&](const QString& text, int need, int room) {
    if (need > room)
      clipped.push_back(gui::formText(text) + " (" + std::to_string(need) + " > " + std::to_string(room) + ")");
  };
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
    if (label->wordWrap()) {
      check(label->text(), label->heightForWidth(label->contentsRect().width()), label->height());
    } else {
      check(label->text(), label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    const QString text = shownText(button->text());
    const int advance = button->fontMetrics().horizontalAdvance(text);
    if (qobject_cast<const QPushButton*>(button)) {
      check(text, advance + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin), button->width());
    } else {
      check(text, button->sizeHint().width(), button->width());
    }
  }
  for (const QGroupBox* box : window.findChildren<QGroupBox*>())
    if (box->isVisibleTo(&window)) check(box->title(), box->fontMetrics().horizontalAdvance(box->title()), box->width());
  for (const QTabBar* bar : window.findChildren<QTabBar*>())
    for (int i = 0; i < bar->count(); ++i)
      check(bar->tabText(i), bar->fontMetrics().horizontalAdvance(shownText(bar->tabText(i))), bar->tabRect(i).width());
  return clipped;
}

}  // namespace gui_test

class FrontEndTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    gui_test::application();
    previousCallTimeout_ = platform::defaultCallTimeout();
    previousSink_ = platform::setMessageSink(&sink);
    services = std::make_unique<gui::InstalledServices>(false);
    program = std::make_unique<ProgramState>();
    form = std::make_unique<frmTamberMain>(*program);
    frontEnd = std::make_unique<gui::FrontEnd>(*program, *form);
  }
  void TearDown() override {
    frontEnd.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.reset();
    program.reset();
    services.reset();
    platform::setMessageSink(previousSink_);
    platform::setDefaultCallTimeout(previousCallTimeout_);
    SettingsFolderTest::TearDown();
  }

  QSize screenshot(QWidget& widget, const std::string& name) { return gui_test::screenshot(widget, name); }

  platform::RecordingMessageSink sink;
  std::unique_ptr<gui::InstalledServices> services;
  std::unique_ptr<ProgramState> program;
  std::unique_ptr<frmTamberMain> form;
  std::unique_ptr<gui::FrontEnd> frontEnd;

 private:
  platform::MessageSink* previousSink_ = nullptr;
  std::int32_t previousCallTimeout_ = 0;
};
