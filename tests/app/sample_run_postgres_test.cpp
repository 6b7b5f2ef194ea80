// The README's steps for a PostgreSQL library database, on the test server ($CORVEX_PG_SETTINGS;
// skipped without it): corvex_sample_db loads the sample library into a schema of its own and
// writes the data-source files, corvex_password stores the reader's password, and the headless
// run gives the report and problems file of the same run on the SQLite sample, but for the
// times, the stamps and the connection lines. corvex_sample_db keeps the other entries of a
// folder's data-source files, and leaves them alone when it refuses (no server needed).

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

// Data-source files of a folder that already holds other entries (one under the sample's name).
const std::string kOtherSources =
    "[ODBC]\nTrace=No\n\n[Catalogue]\nDriver=PostgreSQL ANSI\nServername=db.example.org\nDatabase=lib\n\n"
    "[CorvexSample]\nDriver=Old\nReadOnly=Yes\n";
const std::string kOtherDrivers =
    "[SQLite3]\r\nDescription=SQLite 3\r\nDriver=/old/libsqlite3odbc.so\r\nSetup=/old/libsqlite3odbc.so\r\n"
    "[Vendor]\r\nDriver=/opt/vendor/libodbc.so\r\n";

void writeOtherEntries(const fs::path& folder) {
  fs::create_directories(folder);
  writeAll(folder / "odbc.ini", kOtherSources);
  writeAll(folder / "odbcinst.ini", kOtherDrivers);
}

// The other entries are still there, line for line; the sample's data source and driver are
// the loader's.
void expectOtherEntriesKept(const fs::path& folder, const std::string& driver) {
  const std::string sources = readAll(folder / "odbc.ini"), drivers = readAll(folder / "odbcinst.ini");
  EXPECT_EQ(sources.rfind(kOtherSources.substr(0, kOtherSources.find("[CorvexSample]")), 0), 0u) << sources;
  EXPECT_EQ(sources.find("ReadOnly"), std::string::npos) << sources;
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty((folder / "odbc.ini").string(), "CorvexSample", "Driver", 256), driver);
  EXPECT_NE(drivers.find("Description=SQLite 3\r\n"), std::string::npos) << drivers;
  EXPECT_NE(drivers.find("Setup=/old/libsqlite3odbc.so\r\n"), std::string::npos) << drivers;
  EXPECT_NE(drivers.find("[Vendor]\r\nDriver=/opt/vendor/libodbc.so\r\n"), std::string::npos) << drivers;
  const std::string library = Ini::ReadIniKeyOrEmpty((folder / "odbcinst.ini").string(), driver, "Driver", 256);
  EXPECT_NE(library.find("odbc"), std::string::npos) << drivers;
  EXPECT_NE(library, "/old/libsqlite3odbc.so") << drivers;
}

class SampleDbTool : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = dbtest::makeTempFolder(); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string folder_;
};

TEST_F(SampleDbTool, AddsItsEntriesToAFolderAndKeepsTheOthers) {
  const fs::path odbc = folder_ + "/odbc";
  writeOtherEntries(odbc);
  const CommandOutcome made = runShell(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " " + shellQuoted(odbc.string()));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(fs::exists(odbc / "sample.db"));
  expectOtherEntriesKept(odbc, "SQLite3");
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty((odbc / "odbc.ini").string(), "CorvexSample", "Database", 256),
            (odbc / "sample.db").string());
  // Again, with the database there: the files stay as they are.
  const std::string sources = readAll(odbc / "odbc.ini"), drivers = readAll(odbc / "odbcinst.ini");
  const CommandOutcome again = runShell(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " " + shellQuoted(odbc.string()));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(readAll(odbc / "odbc.ini"), sources);
  EXPECT_EQ(readAll(odbc / "odbcinst.ini"), drivers);
}

// A load that fails (a driver that does not load, a server that is not there) leaves the
// folder's files as they were, with the driver's words on standard error.
TEST_F(SampleDbTool, ARefusedLoadLeavesTheFolderAlone) {
  struct Case {
    const char* name;
    std::string command;
    std::string words;
  } cases[] = {
      {"SQLite driver missing",
       "CORVEX_SQLITE_ODBC_DRIVER=/nonexistent/libsqlite3odbc.so " + shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " @",
       "corvex_sample_db: Could not establish a database connection to CorvexSample; [unixODBC][Driver Manager]"},
      {"no PostgreSQL server",
       "echo secret | " + shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " --postgresql @ 127.0.0.1 1 corvex sample owner reader",
       "corvex_sample_db: Could not establish a database connection to CorvexSample; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path odbc = folder_ + "/odbc";
    writeOtherEntries(odbc);
    std::string command = c.command;
    command.replace(command.find('@'), 1, shellQuoted(odbc.string()));
    const CommandOutcome refused = runShell(command);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output.rfind(c.words, 0), 0u) << refused.output;
    EXPECT_EQ(refused.output.find("Return: "), std::string::npos) << refused.output;
    EXPECT_EQ(readAll(odbc / "odbc.ini"), kOtherSources);
    EXPECT_EQ(readAll(odbc / "odbcinst.ini"), kOtherDrivers);
    EXPECT_FALSE(fs::exists(odbc / "sample.db"));
  }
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
  writeOtherEntries(pg + "/odbc");
  made = runProgram(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " --postgresql " + shellQuoted(pg + "/odbc") + " " +
                  shellQuoted(key("Server", "Host")) + " " + shellQuoted(key("Server", "Port")) + " " +
                  shellQuoted(key("Server", "Database")) + " " + schema_ + " " + shellQuoted(key("Owner", "uID")) + " " +
                  shellQuoted(key("Reader", "uID")) + " < " + shellQuoted(folder_ + "/owner.txt"));
  ASSERT_EQ(made.status, 0) << made.output;
  expectOtherEntriesKept(pg + "/odbc", "PostgreSQL ANSI");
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
