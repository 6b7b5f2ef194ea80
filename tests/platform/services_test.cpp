/*
 * Tests the platform services. An installed event hook runs on each doEvents pump until the
 * previous hook is put back. The stop flag keeps the cause of its first request until cleared. The
 * tick counter and clock can be swapped and reset with an empty function, and message boxes go to
 * a replaceable sink. The path tests each get a fresh temporary folder holding Sub/MyFile.INI, so
 * case-blind resolution and settings lookup have a real file to find.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

TEST(Events, PumpRunsTheInstalledHook) {
  int calls = 0;
  // setEventHook returns the hook it replaces. Putting it back before the third pump keeps that
  // pump out of the count, so calls ends at 2.
  auto previous = platform::setEventHook([&] { ++calls; });
  platform::doEvents();
  platform::doEvents();
  platform::setEventHook(previous);
  platform::doEvents();
  EXPECT_EQ(calls, 2);
}

TEST(Events, StopFlag) {
  platform::clearStop();
  EXPECT_FALSE(platform::stopRequested());
  EXPECT_EQ(platform::stopCause(), platform::StopCause::None);
  // Without an argument the request's cause is Cancel.
  platform::requestStop();
  EXPECT_TRUE(platform::stopRequested());
  EXPECT_EQ(platform::stopCause(), platform::StopCause::Cancel);
  // A second request while one is pending does not overwrite the cause; only clearStop resets it
  // to None.
  platform::requestStop(platform::StopCause::Termination);
  EXPECT_EQ(platform::stopCause(), platform::StopCause::Cancel) << "the first request's cause stays";
  platform::clearStop();
  EXPECT_EQ(platform::stopCause(), platform::StopCause::None);
  platform::requestStop(platform::StopCause::Interrupt);
  EXPECT_EQ(platform::stopCause(), platform::StopCause::Interrupt);
  platform::clearStop();
}

TEST(Clock, CanBeReplaced) {
  platform::setTickCounter([] { return 42u; });
  EXPECT_EQ(platform::tickCount(), 42u);
  // An empty function puts back the default counter, as the clock check below shows for setClock.
  platform::setTickCounter({});
  // 86400 * 365 = 31,536,000 seconds, one 365-day year after the epoch, a reading the real clock
  // cannot give now.
  const auto fixed = std::chrono::system_clock::from_time_t(86400 * 365);
  platform::setClock([=] { return fixed; });
  EXPECT_EQ(platform::now(), fixed);
  platform::setClock({});
  EXPECT_NE(platform::now(), fixed);
}

TEST(Messages, DefaultSinkRecordsAndAnswers) {
  platform::RecordingMessageSink sink;
  sink.answer = platform::kAnswerYes;
  // The sink is put back before the ASSERT, which can return early, so the global never keeps
  // pointing at this local sink.
  auto* previous = platform::setMessageSink(&sink);
  // The returned answer is whatever sink.answer holds, not a user's choice.
  EXPECT_EQ(platform::MsgBox("Force MARC-8?", 4, "Corvex"), platform::kAnswerYes);
  platform::setMessageSink(previous);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Force MARC-8?");
  EXPECT_EQ(sink.messages[0].title, "Corvex");
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and different tests out of each other's
    // folders; remove_all clears leftovers of an earlier run.
    dir = fs::temp_directory_path() / ("corvex-paths-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Sub");
    std::ofstream(dir / "Sub" / "MyFile.INI") << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PathsTest, JoinAndSeparators) {
  EXPECT_EQ(platform::joinPath("", "a.ini"), "a.ini");
  EXPECT_EQ(platform::joinPath("c/d", "a.ini"), "c/d/a.ini");
  // Backslashes become slashes and the trailing separator is dropped before joining.
  EXPECT_EQ(platform::joinPath("c\\d\\", "a.ini"), "c/d/a.ini");
  EXPECT_EQ(platform::toSlashes("a\\b/c"), "a/b/c");
  EXPECT_TRUE(platform::hasFolder("a\\b"));
  EXPECT_FALSE(platform::hasFolder("b.ini"));
}

TEST_F(PathsTest, ResolvesNamesWithoutRegardToCase) {
  const std::string base = dir.string();
  // Each existing component takes the case found on disk, whatever separators or case were given.
  EXPECT_EQ(platform::resolveExisting(base + "/sub/myfile.ini"), base + "/Sub/MyFile.INI");
  EXPECT_EQ(platform::resolveExisting(base + "\\SUB\\MYFILE.INI"), base + "/Sub/MyFile.INI");
  // A name that matches nothing is kept as given.
  EXPECT_EQ(platform::resolveExisting(base + "/sub/other.ini"), base + "/Sub/other.ini");
  EXPECT_EQ(platform::resolveExisting(base + "/nope/x/y.ini"), base + "/nope/x/y.ini");
}

TEST_F(PathsTest, BareNamesLiveInTheSettingsFolder) {
  // The old value is saved and restored at the end; EXPECT failures do not return, so the restore
  // still runs.
  const char* old = std::getenv("CORVEX_SETTINGS_DIR");
  std::string saved = old ? old : "";
  ::setenv("CORVEX_SETTINGS_DIR", (dir / "Sub").c_str(), 1);
  EXPECT_EQ(platform::settingsFolder(), (dir / "Sub").string());
  EXPECT_EQ(platform::resolveSettingsFile("myfile.ini"), (dir / "Sub" / "MyFile.INI").string());

  // A key never written reads as an empty string. The write lands in the settings folder, which
  // TearDown deletes.
  EXPECT_EQ(platform::readUserPreference("App", "Preferences", "Flag"), "");
  EXPECT_TRUE(platform::writeUserPreference("App", "Preferences", "Flag", "True"));
  EXPECT_EQ(platform::readUserPreference("App", "Preferences", "Flag"), "True");
  if (old)
    ::setenv("CORVEX_SETTINGS_DIR", saved.c_str(), 1);
  else
    ::unsetenv("CORVEX_SETTINGS_DIR");
}

}  // namespace
