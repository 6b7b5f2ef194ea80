#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/test_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome runCommand(const std::string& command) {
  Outcome outcome;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, read);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The program copied alone into a folder of its own, where the window program beside it can be
// a stand-in or missing.
class LauncherTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    program_ = path("corvex");
    fs::copy_file(CORVEX_PROGRAM_PATH, program_);
  }
  // The program as a window session starts it: on a Qt platform that needs no display, with the
  // settings folder the test's own.
  std::string windowSession(const std::string& arguments = "") const {
    return "QT_QPA_PLATFORM=offscreen CORVEX_SETTINGS_DIR='" + path("") + "' '" + program_ + "'" +
           (arguments.empty() ? "" : " " + arguments);
  }
  std::string program_;
};

TEST_F(LauncherTest, WindowSessionGoesOnInTheProgramBesideWithTheSameArguments) {
  writeFile("corvex-gui", "#!/bin/sh\necho \"front end: $0 [$1] [$2] [$3]\"\nexit 7\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  writeFile("a b.ini", "[File]\nSourceType=0\n");
  const Outcome outcome = runCommand(windowSession("-i 'a b.ini' x"));
  EXPECT_EQ(outcome.status, 7);
  // An argument the program does not take is said on standard error, as the headless run says it.
  EXPECT_EQ(outcome.output,
            "corvex: unknown option: x (ignored)\nfront end: " + path("corvex-gui") + " [-i] [a b.ini] [x]\n");
}

TEST_F(LauncherTest, MissingWindowProgramIsNamedAndTheProgramFails) {
  const Outcome outcome = runCommand(windowSession());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("corvex: the window program " + path("corvex-gui") + " cannot be started"),
            std::string::npos)
      << outcome.output;
}

TEST_F(LauncherTest, HeadlessRunNeitherStartsTheWindowProgramNorLoadsQt) {
  writeFile("corvex-gui", "#!/bin/sh\necho front end started\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  const Outcome batch = runCommand("'" + program_ + "' --batch -i '" + path("missing.ini") + "'");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.output.find("front end started"), std::string::npos) << batch.output;
  EXPECT_NE(batch.output.find("missing.ini"), std::string::npos) << batch.output;
  // The libraries the program needs: the Qt libraries are the front end's alone.
  const Outcome needed = runCommand("readelf -d '" + program_ + "'");
  ASSERT_EQ(needed.status, 0) << needed.output;
  EXPECT_NE(needed.output.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(needed.output.find("libQt"), std::string::npos) << needed.output;
}

TEST_F(LauncherTest, HelpPrintsTheUsageAndStartsNothing) {
  writeFile("corvex-gui", "#!/bin/sh\necho front end started\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  for (const char* option : {"--help", "-h"}) {
    const Outcome outcome = runCommand("'" + program_ + "' " + option);
    EXPECT_EQ(outcome.status, 0) << option;
    EXPECT_EQ(outcome.output.rfind("usage: corvex [-i SETTINGS-FILE]\n", 0), 0u) << outcome.output;
    EXPECT_EQ(outcome.output.find("front end started"), std::string::npos) << outcome.output;
  }
}

TEST_F(LauncherTest, WithoutADisplayTheWindowProgramIsNotStarted) {
  writeFile("corvex-gui", "#!/bin/sh\necho front end started\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  const Outcome outcome = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program_ + "'");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output, "corvex: no display: use --batch to run without a window\n");
}

// Without a display the settings that cannot serve the window are refused here, on standard
// error; with one they go on to the window program, which shows the refusal in a message box.
TEST_F(LauncherTest, SettingsThatCannotServeTheWindowAreRefused) {
  writeFile("corvex-gui", "#!/bin/sh\necho front end started\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  const std::string noDisplay =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM CORVEX_SETTINGS_DIR='" + path("") + "' '" + program_ + "'";
  writeFile("odd.ini", "[File]\nSourceType=7\n");
  const struct {
    std::string arguments, said;
  } cases[] = {
      {"-i '\"\"'", "corvex: The settings file name given with -i is empty.\n"},
      {"-i '" + path("none.ini") + "'", "corvex: The settings file " + path("none.ini") + " is missing or cannot be read.\n"},
      {"-i '" + path("odd.ini") + "'",
       "corvex: The setting [File] SourceType of " + path("odd.ini") + " has the value \"7\"; it must be 0, 1 or 2.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome outcome = runCommand(noDisplay + " " + c.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, c.said);
    outcome = runCommand(windowSession(c.arguments));
    EXPECT_EQ(outcome.output, "front end started\n");
  }
  // A readable one, quoted, goes on to the window program.
  writeFile("my settings.ini", "[File]\nSourceType=0\n");
  const Outcome outcome = runCommand(windowSession("-i '\"" + path("my settings.ini") + "\"'"));
  EXPECT_EQ(outcome.output, "front end started\n");
}

}  // namespace
