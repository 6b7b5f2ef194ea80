#pragma once
// The README's steps of the main job on the sample data, as scripts/run_sample takes them: the
// settings of a run in a folder of the test's own (step 3) and the headless run (step 4), with
// the programs of the build run by the shell.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "db/db_test_support.h"

namespace sample_run {

namespace fs = std::filesystem;

struct CommandOutcome {
  int status = -1;
  std::string output;
};

inline CommandOutcome runShell(const std::string& command) {
  CommandOutcome outcome;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// The file of the reports folder whose name ends so.
inline fs::path reportFile(const fs::path& folder, const std::string& ending) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return entry.path();
  }
  return {};
}

// A folder of the test's own for the sample's runs.
class SampleRunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dbtest::makeTempFolder();
    // A sanitized build's programs: the PostgreSQL driver keeps allocations of its own to the end.
    writeAll(folder_ + "/lsan.supp", "leak:psqlodbca.so\nleak:libodbc.so\nleak:libodbcinst.so\n");
  }
  void TearDown() override {
    if (folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // A program of the build, run by the shell.
  CommandOutcome runProgram(const std::string& command) const {
    return runShell("LSAN_OPTIONS=suppressions=" + shellQuoted(folder_ + "/lsan.supp") + " " + command);
  }
  // Step 3 of the README: the settings of a run in the folder.
  void writeSettings(const std::string& run) {
    const std::string data = CORVEX_DATA_DIR;
    fs::create_directories(run + "/settings");
    fs::create_directories(run + "/reports");
    fs::copy(data + "/validation", run + "/validation", fs::copy_options::recursive);
    fs::copy_file(data + "/sample/MATCHEL.INI", run + "/settings/MATCHEL.INI");
    fs::copy_file(data + "/sample/RULEX.INI", run + "/settings/RULEX.INI");
    auto filled = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& fills) {
      std::string text = readAll(data + "/sample/" + name);
      for (const auto& [mark, value] : fills)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
      writeAll(run + "/settings/" + name, text);
    };
    filled("CorvexBasic.INI", {{"@REPORTS@", run + "/reports"}, {"@DATA@", data}});
    filled("wendv.ini", {{"@DATA@", data}, {"@VALIDATION@", run + "/validation"}});
  }
  // Step 4: the headless run; the report and the problems file.
  std::pair<std::string, std::string> runSample(const std::string& run) {
    const CommandOutcome outcome =
        runProgram("ODBCINI=" + shellQuoted(run + "/odbc/odbc.ini") + " ODBCSYSINI=" + shellQuoted(run + "/odbc") +
                   " CORVEX_SETTINGS_DIR=" + shellQuoted(run + "/settings") + " " + shellQuoted(CORVEX_PROGRAM_PATH) +
                   " --batch -i " + shellQuoted(run + "/settings/CorvexBasic.INI"));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    return {readAll(reportFile(run + "/reports", ".Report.txt")),
            readAll(reportFile(run + "/reports", ".VerificationAndValidationProblems.txt"))};
  }

  std::string folder_;
};

}  // namespace sample_run
