// The README's steps for a PostgreSQL library database, on the test server ($CORVEX_PG_SETTINGS;
// skipped without it): corvex_sample_db loads the sample library into a schema of its own and
// writes the data-source files, corvex_password stores the reader's password, and the headless
// run gives the report and problems file of the same run on the SQLite sample, but for the
// times, the stamps and the connection lines. corvex_sample_db keeps the other entries of a
// folder's data-source files, and leaves them alone when it refuses (no server needed).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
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

// A load that fails or is refused (a driver that does not load, a server that is not there, a
// sample.db that is no sample database, a data-source file name that is a folder) leaves the
// folder's files as they were, with the reason on standard error, and makes nothing: no
// database, no folder.
TEST_F(SampleDbTool, ARefusedLoadLeavesTheFolderAlone) {
  const std::string tool = shellQuoted(CORVEX_SAMPLE_DB_TOOL);
  struct Case {
    const char* name;
    std::string command;
    std::string words;
    std::function<void(const fs::path&)> prepare;  // after the other entries are written
  } cases[] = {
      {"SQLite driver missing", "CORVEX_SQLITE_ODBC_DRIVER=/nonexistent/libsqlite3odbc.so " + tool + " @",
       "corvex_sample_db: Could not establish a database connection to CorvexSample; [unixODBC][Driver Manager]", {}},
      {"no PostgreSQL server", "echo secret | " + tool + " --postgresql @ 127.0.0.1 1 corvex sample owner reader",
       "corvex_sample_db: Could not establish a database connection to CorvexSample; ", {}},
      {"sample.db no database", tool + " @", "corvex_sample_db: @/sample.db is there but is no sample database (",
       [](const fs::path& odbc) { writeAll(odbc / "sample.db", "notes, not a database\n"); }},
      {"sample.db empty", tool + " @", "corvex_sample_db: @/sample.db is there but is no sample database (",
       [](const fs::path& odbc) { writeAll(odbc / "sample.db", ""); }},
      {"sample.db a folder", tool + " @", "corvex_sample_db: @/sample.db is there but is no sample database (",
       [](const fs::path& odbc) { fs::create_directories(odbc / "sample.db"); }},
      {"odbc.ini a folder", tool + " @", "corvex_sample_db: Path/File access error: @/odbc.ini (Is a directory)",
       [](const fs::path& odbc) {
         fs::remove(odbc / "odbc.ini");
         fs::create_directories(odbc / "odbc.ini");
       }},
      {"odbc.ini a folder, PostgreSQL",
       "echo secret | " + tool + " --postgresql @ 127.0.0.1 1 corvex sample owner reader",
       "corvex_sample_db: Path/File access error: @/odbc.ini (Is a directory)",
       [](const fs::path& odbc) {
         fs::remove(odbc / "odbc.ini");
         fs::create_directories(odbc / "odbc.ini");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path odbc = folder_ + "/odbc";
    fs::remove_all(odbc);
    writeOtherEntries(odbc);
    if (c.prepare) c.prepare(odbc);
    const std::string sampleDb = fs::is_regular_file(odbc / "sample.db") ? readAll(odbc / "sample.db") : "";
    std::string command = c.command, words = c.words;
    command.replace(command.find('@'), 1, shellQuoted(odbc.string()));
    if (const std::size_t at = words.find('@'); at != std::string::npos) words.replace(at, 1, odbc.string());
    const CommandOutcome refused = runShell(command);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output.rfind(words, 0), 0u) << refused.output;
    EXPECT_EQ(refused.output.find("Return: "), std::string::npos) << refused.output;
    if (fs::is_regular_file(odbc / "odbc.ini")) {
      EXPECT_EQ(readAll(odbc / "odbc.ini"), kOtherSources);
    }
    EXPECT_EQ(readAll(odbc / "odbcinst.ini"), kOtherDrivers);
    if (c.prepare) {
      EXPECT_EQ(fs::is_regular_file(odbc / "sample.db") ? readAll(odbc / "sample.db") : "", sampleDb);
    } else {
      EXPECT_FALSE(fs::exists(odbc / "sample.db"));
    }
  }
  // A folder the refused load had to make goes again.
  const fs::path made = folder_ + "/new";
  const CommandOutcome refused =
      runShell("CORVEX_SQLITE_ODBC_DRIVER=/nonexistent/libsqlite3odbc.so " + tool + " " + shellQuoted(made.string() + "/odbc"));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_FALSE(fs::exists(made));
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
    // The schema goes with the test.
    if (!folder_.empty()) psql("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    SampleRunFolder::TearDown();
  }
  std::string key(const char* section, const char* name) const {
    return Ini::ReadIniKeyOrEmpty(server_, section, name, 256);
  }
  // The statement run by psql as the owner (with a password file of the test's own), its rows
  // unaligned.
  CommandOutcome psql(const std::string& sql) const {
    const std::string pgpass = folder_ + "/pgpass";
    writeAll(pgpass, key("Server", "Host") + ":" + key("Server", "Port") + ":*:" + key("Owner", "uID") + ":" +
                         key("Owner", "PWD") + "\n");
    return runShell("PGPASSFILE=" + shellQuoted(pgpass) + " psql -q -At -h " + shellQuoted(key("Server", "Host")) +
                    " -p " + shellQuoted(key("Server", "Port")) + " -U " + shellQuoted(key("Owner", "uID")) + " -d " +
                    shellQuoted(key("Server", "Database")) + " -c " + shellQuoted(sql));
  }

  std::string server_, schema_;
};

// A load that fails part-way (a reader role that does not exist fails its grant after the tables
// were made) leaves no schema and no files, so the same command runs once the role is mended;
// a schema that exists is named with what would drop it.
TEST_F(SampleRunOnPostgres, AFailedLoadLeavesNothingSoTheSameCommandRunsOnceMended) {
  writeAll(folder_ + "/owner.txt", key("Owner", "PWD") + "\n");
  const std::string odbc = folder_ + "/made/odbc";
  auto load = [&](const std::string& reader) {
    return runProgram(shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " --postgresql " + shellQuoted(odbc) + " " +
                      shellQuoted(key("Server", "Host")) + " " + shellQuoted(key("Server", "Port")) + " " +
                      shellQuoted(key("Server", "Database")) + " " + schema_ + " " + shellQuoted(key("Owner", "uID")) +
                      " " + shellQuoted(reader) + " < " + shellQuoted(folder_ + "/owner.txt"));
  };
  const std::string schemaCount =
      "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '" + schema_ + "'";
  const CommandOutcome failed = load(key("Reader", "uID") + "_mistyped");
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_NE(failed.output.find("role \"" + key("Reader", "uID") + "_mistyped\" does not exist"), std::string::npos)
      << failed.output;
  EXPECT_EQ(psql(schemaCount).output, "0\n");
  EXPECT_FALSE(fs::exists(folder_ + "/made"));

  const CommandOutcome mended = load(key("Reader", "uID"));
  ASSERT_EQ(mended.status, 0) << mended.output;
  EXPECT_EQ(psql(schemaCount).output, "1\n");
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty(odbc + "/odbc.ini", "CorvexSample", "Database", 256), key("Server", "Database"));

  const std::string sources = readAll(odbc + "/odbc.ini");
  const CommandOutcome again = load(key("Reader", "uID"));
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_NE(again.output.find("(DROP SCHEMA " + schema_ + " CASCADE)"), std::string::npos) << again.output;
  EXPECT_EQ(psql("SELECT COUNT(*) > 20 FROM " + schema_ + ".BIB_MASTER").output, "t\n");
  EXPECT_EQ(readAll(odbc + "/odbc.ini"), sources);
}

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
