#pragma once
// Main-window tests: a settings folder of their own, the message and file-dialog services
// replaced, and the program's state with its main window. The process's time limit of database
// calls, which a run sets, is put back at the end.

#include <cstdint>
#include <memory>
#include <string>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "common/ini.h"
#include "platform/call_watch.h"
#include "platform/file_dialog.h"
#include "platform/ui.h"
#include "settings_folder_test.h"

class MainWindowTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    previousCallTimeout_ = platform::defaultCallTimeout();
    previousSink_ = platform::setMessageSink(&sink);
    previousDialog_ = platform::setFileDialogService(&dialog);
    program = std::make_unique<ProgramState>();
    main = std::make_unique<frmTamberMain>(*program);
  }
  void TearDown() override {
    main.reset();
    program.reset();
    platform::setFileDialogService(previousDialog_);
    platform::setMessageSink(previousSink_);
    platform::setDefaultCallTimeout(previousCallTimeout_);
    SettingsFolderTest::TearDown();
  }

  // Writes a key of the program settings file.
  void setKey(const std::string& section, const std::string& key, const std::string& value,
              const std::string& file = "CorvexBasic.INI") {
    Ini::WriteIniKey(file, section, key, value);
  }
  std::string key(const std::string& section, const std::string& key, const std::string& file = "CorvexBasic.INI") {
    platform::profile::clearCache();
    return Ini::ReadIniKeyOrEmpty(file, section, key, 1024);
  }

  platform::RecordingMessageSink sink;
  platform::ScriptedFileDialog dialog;
  std::unique_ptr<ProgramState> program;
  std::unique_ptr<frmTamberMain> main;

 private:
  platform::MessageSink* previousSink_ = nullptr;
  platform::FileDialogService* previousDialog_ = nullptr;
  std::int32_t previousCallTimeout_ = 0;
};
