#pragma once
// Front-end tests: one Qt application object on the offscreen platform, a settings folder of the
// case's own, a recording message sink, and the program's state with its main window and front
// end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/settings_folder_test.h"
#include "gui/front_end.h"
#include "gui/services.h"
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

}  // namespace gui_test

class FrontEndTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    gui_test::application();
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
};
