#pragma once
// A fresh temporary folder per test, removed afterwards, and scope guards of environment
// variables (the settings folder's among them) that put back what was there.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/profile.h"

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterized test's names hold "/": one folder level all the same, removed whole.
    std::string name = "corvex-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::string writeFile(const std::string& name, const std::string& content) const {
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out << content;
    return path(name);
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder_;
};

// Sets an environment variable for the guard's life, then puts back the value it had (or
// removes it when it had none).
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironmentVariable() {
    if (previous_)
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// $CORVEX_SETTINGS_DIR at the folder for the guard's life, the profile cache cleared when it
// is set and when it is put back.
class ScopedSettingsFolder {
 public:
  explicit ScopedSettingsFolder(const std::filesystem::path& folder)
      : variable_(std::in_place, "CORVEX_SETTINGS_DIR", folder.string()) {
    platform::profile::clearCache();
  }
  ~ScopedSettingsFolder() {
    variable_.reset();
    platform::profile::clearCache();
  }
  ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
  ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

 private:
  std::optional<ScopedEnvironmentVariable> variable_;
};
