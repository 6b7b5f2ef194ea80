/*
 * Builds sample databases for the database tests. Each sample gets its own temporary folder, an
 * ODBC data source added under a fresh name to one process-wide set of data-source files, and a
 * settings file with the reader's DSN, user and password. Each also gets a connected writer layer
 * that runs the schema script with the sample's table prefix. SQLite samples keep their database
 * file in the folder. PostgreSQL samples are built only when CORVEX_PG_SETTINGS names an existing
 * file, and live in a schema of their own that the destructor drops.
 */
#include "db/db_test_support.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ini.h"
#include "db/sample_headings.h"

namespace dbtest {

namespace {

// Folder of both driver libraries listed in DataSources.
constexpr const char* kDriverDir = "/usr/lib/x86_64-linux-gnu/odbc/";

// Sets DSN, user and password before connecting, since the connection is made from them.
std::unique_ptr<TolbinerDllClass6> connectedLayer(const std::string& dsn, const std::string& user,
                                                  const std::string& password) {
  auto layer = std::make_unique<TolbinerDllClass6>();
  layer->setDSN(dsn);
  layer->setuID(user);
  layer->setPWD(password);
  layer->ConnectToVoyager();
  return layer;
}

// The driver manager keeps the data-source file locations of its first use, so one folder per
// process holds the files, and every sample adds its data source under a name of its own.
struct DataSources {
  // Created once, when dataSources() is first called.
  std::string folder = makeTempFolder();
  std::vector<sampledb::DriverEntry> drivers{{"SQLite3", std::string(kDriverDir) + "libsqlite3odbc.so"},
                                             {"PostgreSQL ANSI", std::string(kDriverDir) + "psqlodbca.so"}};
  std::vector<sampledb::DataSourceEntry> sources;
  // Numbers each added data source, so every name differs.
  int count = 0;
  // Runs at process exit; the error_code overload keeps a failed removal from throwing out of a
  // destructor.
  ~DataSources() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

DataSources& dataSources() {
  // Function-local static: built on first use and shared by every sample of the process.
  static DataSources instance;
  return instance;
}

}  // namespace

// Writes the files with the sources added so far and points the driver manager at that folder.
void useOwnDataSourceFiles() {
  auto& all = dataSources();
  sampledb::WriteDataSourceFiles(all.folder, all.drivers, all.sources);
  sampledb::UseDataSourceFiles(all.folder);
}

// Collects the PostgreSQL driver logs in /tmp that begin "psqlodbc_" and end "_<user
// name><pid>.log". For example, user "runner" with pid 4242 gives the ending "_runner4242.log".
std::vector<std::string> driverLogsOfThisProcess() {
  // getpwuid can return null; the user name part is then empty.
  const passwd* user = ::getpwuid(::getuid());
  const std::string end = "_" + std::string(user != nullptr ? user->pw_name : "") + std::to_string(::getpid()) + ".log";
  std::vector<std::string> logs;
  std::error_code failed;
  // With the error_code overload, an unreadable /tmp yields an empty list instead of an exception.
  for (const auto& file : std::filesystem::directory_iterator("/tmp", failed)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("psqlodbc_", 0) == 0 && name.size() > end.size() &&
        name.compare(name.size() - end.size(), end.size(), end) == 0)
      logs.push_back(file.path().string());
  }
  return logs;
}

namespace {

// Adds a data source and returns its name.
std::string addDataSource(const std::string& stem, const std::string& driver,
                          std::vector<std::pair<std::string, std::string>> settings) {
  auto& all = dataSources();
  // The pre-increment makes the first name stem + "1", the next stem + "2", and so on.
  const std::string name = stem + std::to_string(++all.count);
  all.sources.push_back({name, driver, std::move(settings)});
  // The whole file set is rewritten with every source so far, then selected again.
  sampledb::WriteDataSourceFiles(all.folder, all.drivers, all.sources);
  sampledb::UseDataSourceFiles(all.folder);
  return name;
}

std::string readKey(const std::string& file, const char* section, const char* key) {
  // A missing key reads as an empty string; values are read with a limit of 256.
  return Ini::ReadIniKeyOrEmpty(file, section, key, 256);
}

class SqliteSample : public SampleDb {
 public:
  // busyWait becomes the data source's Timeout setting.
  explicit SqliteSample(int busyWait) {
    folder_ = makeTempFolder();
    const std::string dsn = addDataSource(
        "CorvexSample", "SQLite3",
        {{"Database", folder_ + "/sample.db"},
         {"LoadExt", CORVEX_SQLITE_EXT_PATH},
         {"Timeout", std::to_string(busyWait)},
         {"SyncPragma", "OFF"}});
    settings_ = folder_ + "/sample.ini";
    // SQLite takes any sign-on: the reader's password is a dummy.
    Ini::WriteIniKey(settings_, "Reader", "DSN", dsn);
    Ini::WriteIniKey(settings_, "Reader", "uID", "reader");
    Ini::WriteIniKey(settings_, "Reader", "PWD", "dummy");
    prefix_ = "main.";
    // The writer signs on as "loader" and runs the schema script, its tables qualified by "main.".
    writer_ = connectedLayer(dsn, "loader", "dummy");
    sampledb::RunScript(*writer_, sampledb::SchemaScript(sampledb::Dialect::SQLite, CORVEX_DB_SQL_DIR, prefix_));
  }
  ~SqliteSample() override {
    // The writer is released before the folder holding its database file is deleted.
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  sampledb::Dialect dialect() const override { return sampledb::Dialect::SQLite; }
  std::string attachResource(const SampleDb& resource, const std::string& name) override {
    // Appends "name folder/sample.db" to this sample's attach file and hands back "name." as the
    // prefix of the attached tables.
    std::ofstream(folder_ + "/sample.db.attach", std::ios::app) << name << " " << resource.folder() << "/sample.db\n";
    return name + ".";
  }
};

class PostgresSample : public SampleDb {
 public:
  explicit PostgresSample(const std::string& serverSettings) {
    folder_ = makeTempFolder();
    const std::string dsn = addDataSource("CorvexPg", "PostgreSQL ANSI",
                                          {{"Servername", readKey(serverSettings, "Server", "Host")},
                                           {"Port", readKey(serverSettings, "Server", "Port")},
                                           {"Database", readKey(serverSettings, "Server", "Database")},
                                           // Text crosses as bytes: no conversion to a client encoding.
                                           {"ConnSettings", "SET client_encoding TO 'SQL_ASCII'"}});
    settings_ = folder_ + "/sample.ini";
    Ini::WriteIniKey(settings_, "Reader", "DSN", dsn);
    Ini::WriteIniKey(settings_, "Reader", "uID", readKey(serverSettings, "Reader", "uID"));
    Ini::WriteIniKey(settings_, "Reader", "PWD", readKey(serverSettings, "Reader", "PWD"));
    // Pid plus a per-process counter names each schema uniquely; pid 4242's second sample gets
    // "t4242_2".
    static int counter = 0;
    schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    prefix_ = schema_ + ".";
    writer_ = connectedLayer(dsn, readKey(serverSettings, "Owner", "uID"),
                             readKey(serverSettings, "Owner", "PWD"));
    // The reader's user is also passed to the schema script.
    sampledb::RunScript(*writer_, sampledb::SchemaScript(sampledb::Dialect::PostgreSQL, CORVEX_DB_SQL_DIR, prefix_,
                                                         readKey(serverSettings, "Reader", "uID")));
  }
  ~PostgresSample() override {
    // The drop is wrapped in try/catch because a destructor must not throw; a failed drop is
    // ignored.
    try {
      sampledb::RunScript(*writer_, "DROP SCHEMA " + schema_ + " CASCADE;");
    } catch (...) {
    }
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  sampledb::Dialect dialect() const override { return sampledb::Dialect::PostgreSQL; }
  // Both samples share one server, so the other sample's tables are reached by its schema prefix;
  // the name is not used.
  std::string attachResource(const SampleDb& resource, const std::string&) override { return resource.prefix(); }

 private:
  std::string schema_;
};

}  // namespace

std::string makeTempFolder() {
  // mkdtemp fills in the XXXXXX of the writable buffer in place, so the string then holds the
  // created folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "corvex-db-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Returns an unconnected layer carrying the reader's sign-on from the sample's settings file.
std::unique_ptr<TolbinerDllClass6> SampleDb::makeReader() const {
  auto layer = std::make_unique<TolbinerDllClass6>();
  layer->setDSN(readKey(settings_, "Reader", "DSN"));
  layer->setuID(readKey(settings_, "Reader", "uID"));
  layer->setPWD(readKey(settings_, "Reader", "PWD"));
  return layer;
}

std::unique_ptr<SampleDb> makeSqliteSample(int busyWait) { return std::make_unique<SqliteSample>(busyWait); }

std::unique_ptr<SampleDb> makePostgresSample() {
  const char* settings = std::getenv("CORVEX_PG_SETTINGS");
  // A null, empty or nonexistent settings path gives nullptr, which callers can take as no
  // PostgreSQL server.
  if (!settings || !*settings || !std::filesystem::exists(settings)) return nullptr;
  return std::make_unique<PostgresSample>(settings);
}

std::unique_ptr<SampleDb> makeSample(sampledb::Dialect dialect) {
  // makeSqliteSample() uses the header's default busy wait.
  return dialect == sampledb::Dialect::SQLite ? makeSqliteSample() : makePostgresSample();
}

void storeWithHeadings(SampleDb& sample, const std::vector<sampledb::StoredRecord>& records,
                       std::map<std::string, std::string> thesaurusCodes) {
  // The heading writer is attached before any record is stored and finished after the last one, so
  // every stored record passes through it.
  sampledb::RecordLoader loader(sample.writer(), sample.dialect(), sample.prefix());
  sampledb::HeadingRowWriter writer("U", std::move(thesaurusCodes));
  writer.Attach(loader);
  for (const sampledb::StoredRecord& record : records) loader.Store(record);
  writer.Finish(loader);
}

void storeWithHeadings(SampleDb& sample, const std::vector<std::string>& records,
                       std::map<std::string, std::string> thesaurusCodes) {
  // Wraps each raw record string in a StoredRecord whose other fields keep their defaults.
  std::vector<sampledb::StoredRecord> stored(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) stored[i].record = records[i];
  storeWithHeadings(sample, stored, std::move(thesaurusCodes));
}

}  // namespace dbtest
