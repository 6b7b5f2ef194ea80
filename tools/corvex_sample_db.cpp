// corvex_sample_db <folder>: adds to odbcinst.ini and odbc.ini of the folder the data source of
// data/sample/SampleDatabase.ini on <folder>/sample.db, and makes that database with the sample
// library and its heading rows unless a sample database is there already (any other file of
// that name is refused). The load runs on data-source files of a scratch folder; the folder's
// files get the entries only after it succeeded, and keep every other data source and driver; a
// refused load leaves nothing it made. Installed, it takes the
// data, the SQL scripts and the SQLite extension from its installed tree (share/corvex,
// lib/corvex beside its bin folder); in a build folder, from the source tree and the build.
//
// corvex_sample_db --postgresql <folder> <host> <port> <database> <schema> <owner> <reader>:
// the same data source on a PostgreSQL server (driver psqlODBC), and the sample library in a new
// schema of the database, made by the owner (whose password is the first line of standard
// input); the reader role is granted reading. The database's functions
// (db/sql/postgresql_functions.sql) are made or replaced first. All of it is one transaction,
// and loads into one database take turns.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"
#include "db/sample_database.h"
#include "db/sample_library.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace {

constexpr const char* kUsage =
    "usage: corvex_sample_db <folder>\n"
    "       corvex_sample_db --postgresql <folder> <host> <port> <database> <schema> <owner> <reader>\n"
    "       (the owner's password on the first line of standard input)\n";

// A name that SQL takes unquoted: a letter or "_", then letters, digits or "_" (at most 63).
bool isSqlName(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A host name or address for odbc.ini: letters, digits, ".", "-", ":".
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  for (const char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':'))
      return false;
  return true;
}

bool isPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int value = std::stoi(std::string(port));
  return value >= 1 && value <= 65535;
}

// Where the data, the SQL scripts and the extension are: the installed tree around this program
// when it has them, else the source and build folders it was built from.
struct SampleSources {
  std::string data = CORVEX_DATA_DIR;
  std::string sql = CORVEX_DB_SQL_DIR;
  std::string extension = CORVEX_SQLITE_EXT_PATH;
};

const SampleSources& sampleSources() {
  static const SampleSources sources = [] {
    SampleSources found;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return found;
    const std::filesystem::path prefix = self.parent_path().parent_path();
    const std::filesystem::path share = prefix / "share" / "corvex";
    if (!std::filesystem::is_directory(share / "sql", ec)) return found;
    found.data = share.string();
    found.sql = (share / "sql").string();
    const std::filesystem::path module = prefix / "lib" / "corvex" / "corvex_sqlite_ext.so";
    if (std::filesystem::is_regular_file(module, ec)) found.extension = module.string();
    return found;
  }();
  return sources;
}

std::string sampleSetting(const char* section, const char* key) {
  return Ini::ReadIniKeyOrEmpty(sampleSources().data + "/sample/SampleDatabase.ini", section, key, 256);
}

std::string driverPath(const char* variable, const char* library) {
  const char* driver = std::getenv(variable);
  return driver && *driver ? driver : std::string("/usr/lib/x86_64-linux-gnu/odbc/") + library;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) platform::raise(53, "corvex_sample_db", "File not found: " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own under the temporary folder, removed with the object: the data-source
// files the load connects through.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvex_sample_db.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      platform::raise(75, "corvex_sample_db", "Path/File access error: " + pattern + " (" + std::strerror(errno) + ")");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The folders that making the path creates; removed again with the object unless kept, so that
// a refused load leaves no folder it made.
class MadeFolders {
 public:
  explicit MadeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
      top_ = p;
      if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) platform::raise(75, "corvex_sample_db", "Path/File access error: " + folder.string() + " (" + ec.message() + ")");
  }
  ~MadeFolders() {
    std::error_code ignored;
    if (!kept_ && !top_.empty()) std::filesystem::remove_all(top_, ignored);
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  void keep() { kept_ = true; }

 private:
  std::filesystem::path top_;
  bool kept_ = false;
};

// Why the data source's database is no sample database: the driver's words for the first table
// of the schema that it cannot read (a file that is no database fails on the first); "" when it
// holds every table. Nothing is written to it.
std::string sampleDatabaseFault(const std::string& dsn, const std::string& schemaScript) {
  try {
    TolbinerDllClass6 reader;
    reader.setDSN(dsn);
    reader.setuID(sampleSetting("Loader", "UID"));
    reader.setPWD(sampleSetting("Loader", "PWD"));
    reader.ConnectToVoyager();
    for (const std::string& table : sampledb::ScriptTables(schemaScript))
      sampledb::RunScript(reader, "SELECT 1 FROM " + table + " WHERE 1 = 0;");
    reader.Disconnect();
  } catch (const platform::Error& e) {
    return TolbinerDllClass6::ErrorText(e);
  }
  return {};
}

int makeSqlite(const std::string& folder) {
  const std::string dsn = sampleSetting("Connection", "DSN");
  const std::string database = folder + "/sample.db";
  const std::vector<sampledb::DriverEntry> drivers{{"SQLite3", driverPath("CORVEX_SQLITE_ODBC_DRIVER", "libsqlite3odbc.so")}};
  const std::vector<sampledb::DataSourceEntry> sources{
      {dsn,
       "SQLite3",
       {{"Database", database}, {"LoadExt", sampleSources().extension}, {"Timeout", "10000"}, {"SyncPragma", "OFF"}}}};
  bool making = false;
  try {
    MadeFolders made(folder);
    sampledb::CheckDataSourceFiles(folder);
    const ScratchFolder scratch;
    sampledb::WriteDataSourceFiles(scratch.path(), drivers, sources);
    sampledb::UseDataSourceFiles(scratch.path());
    const std::string prefix = "main.";
    const std::string schema = sampledb::SchemaScript(sampledb::Dialect::SQLite, sampleSources().sql, prefix);
    std::error_code ec;
    if (std::filesystem::exists(database, ec) || ec) {
      // A database made before is kept; any other file of the name is refused, and the data
      // source never names it.
      if (const std::string fault = sampleDatabaseFault(dsn, schema); !fault.empty()) {
        std::cerr << "corvex_sample_db: " << database << " is there but is no sample database (" << fault
                  << "); move it away or name another folder\n";
        return 1;
      }
      sampledb::MergeDataSourceFiles(folder, drivers, sources);
      made.keep();
      std::cerr << "corvex_sample_db: kept the sample database " << database << '\n';
      return 0;
    }
    making = true;
    TolbinerDllClass6 writer;
    writer.setDSN(dsn);
    writer.setuID(sampleSetting("Loader", "UID"));
    writer.setPWD(sampleSetting("Loader", "PWD"));
    writer.ConnectToVoyager();
    sampledb::RunScript(writer, schema);
    sampledb::LoadSampleLibrary(writer, sampledb::Dialect::SQLite, prefix, sampleSources().sql,
                                sampleSources().data + "/samples", true);
    writer.Disconnect();
    sampledb::MergeDataSourceFiles(folder, drivers, sources);
    made.keep();
    std::cerr << "corvex_sample_db: made " << database << '\n';
    return 0;
  } catch (const platform::Error& e) {
    std::cerr << "corvex_sample_db: " << TolbinerDllClass6::ErrorText(e) << '\n';
    // A database half made goes, so that the command can run again; one that was there stays.
    if (making) {
      std::error_code ignored;
      std::filesystem::remove(database, ignored);
    }
    return 1;
  }
}

int makePostgres(const std::string& folder, const std::string& host, const std::string& port,
                 const std::string& database, const std::string& schema, const std::string& owner,
                 const std::string& reader) {
  if (!isHostName(host) || !isPort(port) || !isSqlName(database) || !isSqlName(schema) || !isSqlName(owner) ||
      !isSqlName(reader)) {
    std::cerr << "corvex_sample_db: the host, port, database, schema, owner and reader must be a host name, a "
                 "port number and names of letters, digits and \"_\"\n"
              << kUsage;
    return 1;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  const std::string dsn = sampleSetting("Connection", "DSN");
  bool committed = false;
  // Text crosses as bytes: no conversion to a client encoding.
  const std::vector<sampledb::DriverEntry> drivers{{"PostgreSQL ANSI", driverPath("CORVEX_PG_ODBC_DRIVER", "psqlodbca.so")}};
  const std::vector<sampledb::DataSourceEntry> sources{{dsn,
                                                        "PostgreSQL ANSI",
                                                        {{"Servername", host},
                                                         {"Port", port},
                                                         {"Database", database},
                                                         {"ConnSettings", "SET client_encoding TO 'SQL_ASCII'"}}}};
  TolbinerDllClass6 writer;
  try {
    MadeFolders made(folder);
    sampledb::CheckDataSourceFiles(folder);
    const ScratchFolder scratch;
    sampledb::WriteDataSourceFiles(scratch.path(), drivers, sources);
    sampledb::UseDataSourceFiles(scratch.path());
    writer.setDSN(dsn);
    writer.setuID(owner);
    writer.setPWD(password);
    writer.ConnectToVoyager();
    // One transaction: a load that fails part-way (a reader role that does not exist, a lost
    // session) leaves the database as it was, so the same command runs again once the cause is
    // mended. Loads into one database take turns: two replacing the same function at once would
    // fail ("tuple concurrently updated").
    sampledb::RunScript(writer, "BEGIN;\nSELECT pg_advisory_xact_lock(hashtext('corvex_sample_db'));");
    sampledb::RunScript(writer, readText(sampleSources().sql + "/postgresql_functions.sql"));
    const std::string prefix = schema + ".";
    sampledb::RunScript(writer,
                        sampledb::SchemaScript(sampledb::Dialect::PostgreSQL, sampleSources().sql, prefix, reader));
    sampledb::LoadSampleLibrary(writer, sampledb::Dialect::PostgreSQL, prefix, sampleSources().sql,
                                sampleSources().data + "/samples", true);
    sampledb::RunScript(writer, "COMMIT;");
    committed = true;
    sampledb::MergeDataSourceFiles(folder, drivers, sources);
    made.keep();
    std::cerr << "corvex_sample_db: made the sample library in schema " << schema << " of database " << database
              << " on " << host << ":" << port << " (data source " << dsn << ", table name prefix " << prefix << ")\n";
    return 0;
  } catch (const platform::Error& e) {
    std::cerr << "corvex_sample_db: " << TolbinerDllClass6::ErrorText(e) << '\n';
    const std::vector<std::string>& states = writer.LastSqlStates();
    if (std::find(states.begin(), states.end(), "42P06") != states.end())  // duplicate_schema
      std::cerr << "corvex_sample_db: the schema " << schema << " of database " << database
                << " exists already and is left as it is; name a new schema, or drop that one (DROP SCHEMA " << schema
                << " CASCADE) when nothing else needs it\n";
    try {
      // The load's own schema goes when the files could not name it; otherwise nothing was kept.
      if (writer.Connected())
        sampledb::RunScript(writer, committed ? "DROP SCHEMA " + schema + " CASCADE;" : std::string("ROLLBACK;"));
    } catch (const platform::Error&) {
    }
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit fails the write (EFBIG), which is then said, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help or -h gives the usage; another lone option is no folder name (a folder "-x" is "./-x").
  if (argc == 2 && argv[1][0] == '-') {
    const std::string_view option = argv[1];
    const bool help = option == "--help" || option == "-h";
    if (!help) std::cerr << "corvex_sample_db: unknown option: " << option << '\n';
    (help ? std::cout : std::cerr) << kUsage;
    return help ? 0 : 1;
  }
  if (argc == 2)
    return makeSqlite(std::filesystem::absolute(argv[1]).string());
  if (argc == 9 && std::string_view(argv[1]) == "--postgresql")
    return makePostgres(std::filesystem::absolute(argv[2]).string(), argv[3], argv[4], argv[5], argv[6], argv[7],
                        argv[8]);
  std::cerr << kUsage;
  return 1;
}
