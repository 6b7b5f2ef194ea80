// The README's steps for a PostgreSQL library database, on the test server ($CORVEX_PG_SETTINGS;
// skipped without it): corvex_sample_db loads the sample library into a schema of its own and
// writes the data-source files, corvex_password stores the reader's password, and the headless
// run gives the report and problems file of the same run on the SQLite sample, but for the
// times, the stamps and the connection lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "common/ini.h"
#include "sample_run_support.h"

namespace {

using namespace sample_run;

// The report without the lines that name the run's times, files and connection.
std::string comparableReport(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("* Run ", 0) == 0 || line.rfind("Problems file: ", 0) == 0 ||
        line.rfind("\tTable name prefix: ", 0) == 0 || line.rfind("\tRead-only UID: ", 0) == 0)
      continue;
    kept += line + "\n";
  }
  return kept;
}

class SampleRunOnPostgres : public SampleRunFolder {
 protected:
  void SetUp() override {
    const char* settings = std::getenv("CORVEX_PG_SETTINGS");
    if (!settings || !*settings || !fs::exists(settings))
      GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    server_ = settings;
    SampleRunFolder::SetUp();
    schema_ = "sample" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!folder_.empty()) {
      // The schema goes with the test (psql signs on with a password file of the test's own).
      const std::string pgpass = folder_ + "/pgpass";
      writeAll(pgpass, key("Server", "Host") + ":" + key("Server", "Port") + ":*:" + key("Owner", "uID") + ":" +
                           key("Owner", "PWD") + "\n");
      runShell("PGPASSFILE=" + shellQuoted(pgpass) + " psql -q -h " + shellQuoted(key("Server", "Host")) + " -p " +
               shellQuoted(key("Server", "Port")) + " -U " + shellQuoted(key("Owner", "uID")) + " -d " +
               shellQuoted(key("Server", "Database")) + " -c " +
               shellQuoted("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE"));
    }
    SampleRunFolder::TearDown();
  }
  std::string key(const char* section, const char* name) const {
    return Ini::ReadIniKeyOrEmpty(server_, section, name, 256);
  }

  std::string server_, schema_;
};

TEST_F(SampleRunOnPostgres, GivesTheReportOfTheSqliteSample) {
  const std::string sqlite = folder_ + "/sqlite", pg = folder_ + "/pg";
  writeSettings(sqlite);
  writeSettings(pg);
  CommandOutcome made = runProgram(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " " + shellQuoted(sqlite + "/odbc"));
  ASSERT_EQ(made.status, 0) << made.output;

  writeAll(folder_ + "/owner.txt", key("Owner", "PWD") + "\n");
  writeAll(folder_ + "/reader.txt", key("Reader", "PWD") + "\n");
  made = runProgram(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " --postgresql " + shellQuoted(pg + "/odbc") + " " +
                  shellQuoted(key("Server", "Host")) + " " + shellQuoted(key("Server", "Port")) + " " +
                  shellQuoted(key("Server", "Database")) + " " + schema_ + " " + shellQuoted(key("Owner", "uID")) + " " +
                  shellQuoted(key("Reader", "uID")) + " < " + shellQuoted(folder_ + "/owner.txt"));
  ASSERT_EQ(made.status, 0) << made.output;
  const CommandOutcome stored = runProgram("CORVEX_SETTINGS_DIR=" + shellQuoted(pg + "/settings") + " " +
                                         shellQuoted(CORVEX_PASSWORD_TOOL) + " < " + shellQuoted(folder_ + "/reader.txt"));
  ASSERT_EQ(stored.status, 0) << stored.output;
  ASSERT_EQ(stored.output.find(key("Reader", "PWD")), std::string::npos);
  const std::string settings = pg + "/settings/CorvexBasic.INI";
  Ini::WriteIniKey(settings, "Connection", "TNP", schema_ + ".");
  Ini::WriteIniKey(settings, "Read", "UID", key("Reader", "uID"));
  Ini::WriteIniKey(settings, "Read", "PWD", stored.output.substr(0, stored.output.find('\n')));

  const auto [sqliteReport, sqliteProblems] = runSample(sqlite);
  const auto [pgReport, pgProblems] = runSample(pg);
  ASSERT_NE(sqliteReport.find("records read"), std::string::npos) << sqliteReport;
  EXPECT_NE(pgReport.find("\tTable name prefix: " + schema_ + ".\r\n"), std::string::npos) << pgReport;
  EXPECT_EQ(comparableReport(pgReport), comparableReport(sqliteReport));
  EXPECT_EQ(pgProblems, sqliteProblems);
  EXPECT_FALSE(sqliteProblems.empty());
}

}  // namespace
