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
  std::string program_;
};

TEST_F(LauncherTest, WindowSessionGoesOnInTheProgramBesideWithTheSameArguments) {
  writeFile("corvex-gui", "#!/bin/sh\necho \"front end: $0 [$1] [$2] [$3]\"\nexit 7\n");
  fs::permissions(path("corvex-gui"), fs::perms::owner_all);
  const Outcome outcome = runCommand("'" + program_ + "' -i 'a b.ini' x");
  EXPECT_EQ(outcome.status, 7);
  EXPECT_EQ(outcome.output, "front end: " + path("corvex-gui") + " [-i] [a b.ini] [x]\n");
}

TEST_F(LauncherTest, MissingWindowProgramIsNamedAndTheProgramFails) {
  const Outcome outcome = runCommand("'" + program_ + "'");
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

}  // namespace
