#pragma once
// Each test gets its own settings folder (PlessaDLL.INI lives there) and runs its body on a
// fresh thread, so it starts from a zeroed request state whatever ran before it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "common/test_folder.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"

class FendrixTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    settingsFolder_.emplace(folder_);
  }
  void TearDown() override {
    settingsFolder_.reset();
    TempFolderTest::TearDown();
  }

  // Runs the body on a new thread (a new request state).
  static void onFreshThread(const std::function<void()>& body) {
    std::thread t(body);
    t.join();
  }

  static std::string delimiter() { return std::string(1, '\x1f'); }

  std::optional<ScopedSettingsFolder> settingsFolder_;
};

// The triple of an error the call raises; number 0 when it raises none.
struct RaisedError {
  std::int32_t number = 0;
  std::string source;
  std::string description;
};

template <typename F>
RaisedError raisedBy(F&& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}
