#pragma once
// A test case with a settings folder of its own: $CORVEX_SETTINGS_DIR points at a fresh
// temporary folder for the case and is restored afterwards.

#include <cstdlib>
#include <optional>
#include <string>

#include "common/test_folder.h"
#include "platform/profile.h"

class SettingsFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (const char* old = std::getenv("CORVEX_SETTINGS_DIR")) saved_ = old;
    ::setenv("CORVEX_SETTINGS_DIR", folder_.c_str(), 1);
    platform::profile::clearCache();
  }
  void TearDown() override {
    if (saved_)
      ::setenv("CORVEX_SETTINGS_DIR", saved_->c_str(), 1);
    else
      ::unsetenv("CORVEX_SETTINGS_DIR");
    platform::profile::clearCache();
    TempFolderTest::TearDown();
  }

 private:
  std::optional<std::string> saved_;
};
