// corvex_sample_db <folder>: writes odbcinst.ini and odbc.ini into the folder, with the data
// source of data/sample/SampleDatabase.ini on <folder>/sample.db, and makes that database with
// the sample library and its heading rows unless it exists already. Installed, it takes the
// data, the SQL scripts and the SQLite extension from its installed tree (share/corvex,
// lib/corvex beside its bin folder); in a build folder, from the source tree and the build.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/ini.h"
#include "db/sample_database.h"
#include "db/sample_library.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace {

// Where the data, the SQL scripts and the extension are: the installed tree around this program
// when it has them, else the source and build folders it was built from.
struct SampleSources {
  std::string data = CORVEX_DATA_DIR;
  std::string sql = CORVEX_DB_SQL_DIR;
  std::string extension = CORVEX_SQLITE_EXT_PATH;
};

SampleSources sampleSources() {
  SampleSources sources;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return sources;
  const std::filesystem::path prefix = self.parent_path().parent_path();
  const std::filesystem::path share = prefix / "share" / "corvex";
  if (!std::filesystem::is_directory(share / "sql", ec)) return sources;
  sources.data = share.string();
  sources.sql = (share / "sql").string();
  const std::filesystem::path module = prefix / "lib" / "corvex" / "corvex_sqlite_ext.so";
  if (std::filesystem::is_regular_file(module, ec)) sources.extension = module.string();
  return sources;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvex_sample_db <folder>\n";
    return 1;
  }
  const SampleSources sources = sampleSources();
  const std::string folder = std::filesystem::absolute(argv[1]).string();
  const std::string settings = sources.data + "/sample/SampleDatabase.ini";
  const std::string dsn = Ini::ReadIniKeyOrEmpty(settings, "Connection", "DSN", 256);
  const char* driver = std::getenv("CORVEX_SQLITE_ODBC_DRIVER");
  const std::string database = folder + "/sample.db";
  try {
    std::filesystem::create_directories(folder);
    sampledb::WriteDataSourceFiles(
        folder, {{"SQLite3", driver && *driver ? driver : "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"}},
        {{dsn, "SQLite3", {{"Database", database}, {"LoadExt", sources.extension}, {"Timeout", "10000"}}}});
    if (std::filesystem::exists(database)) return 0;
    sampledb::UseDataSourceFiles(folder);
    TolbinerDllClass6 writer;
    writer.setDSN(dsn);
    writer.setuID(Ini::ReadIniKeyOrEmpty(settings, "Loader", "UID", 256));
    writer.setPWD(Ini::ReadIniKeyOrEmpty(settings, "Loader", "PWD", 256));
    writer.ConnectToVoyager();
    const std::string prefix = "main.";
    sampledb::RunScript(writer, sampledb::SchemaScript(sampledb::Dialect::SQLite, sources.sql, prefix));
    sampledb::LoadSampleLibrary(writer, sampledb::Dialect::SQLite, prefix, sources.sql, sources.data + "/samples", true);
    std::cerr << "corvex_sample_db: made " << database << '\n';
    return 0;
  } catch (const platform::Error& e) {
    std::cerr << "corvex_sample_db: " << e.description() << '\n';
    std::filesystem::remove(database);
    return 1;
  }
}
