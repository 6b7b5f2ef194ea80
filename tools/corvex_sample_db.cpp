// corvex_sample_db <folder>: writes odbcinst.ini and odbc.ini into the folder, with the data
// source of data/sample/SampleDatabase.ini on <folder>/sample.db, and makes that database with
// the sample library and its heading rows unless it exists already.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/ini.h"
#include "db/sample_database.h"
#include "db/sample_library.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

int main(int argc, char** argv) {
  // --help or -h gives the usage; another option is no folder name (a folder "-x" is "./-x").
  if (argc == 2 && argv[1][0] == '-') {
    const std::string option = argv[1];
    const bool help = option == "--help" || option == "-h";
    if (!help) std::cerr << "corvex_sample_db: unknown option: " << option << '\n';
    (help ? std::cout : std::cerr) << "usage: corvex_sample_db <folder>\n";
    return help ? 0 : 1;
  }
  if (argc != 2) {
    std::cerr << "usage: corvex_sample_db <folder>\n";
    return 1;
  }
  const std::string folder = std::filesystem::absolute(argv[1]).string();
  const std::string settings = std::string(CORVEX_DATA_DIR) + "/sample/SampleDatabase.ini";
  const std::string dsn = Ini::ReadIniKeyOrEmpty(settings, "Connection", "DSN", 256);
  const char* driver = std::getenv("CORVEX_SQLITE_ODBC_DRIVER");
  const std::string database = folder + "/sample.db";
  try {
    std::filesystem::create_directories(folder);
    sampledb::WriteDataSourceFiles(
        folder, {{"SQLite3", driver && *driver ? driver : "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"}},
        {{dsn, "SQLite3", {{"Database", database}, {"LoadExt", CORVEX_SQLITE_EXT_PATH}, {"Timeout", "10000"}}}});
    if (std::filesystem::exists(database)) return 0;
    sampledb::UseDataSourceFiles(folder);
    TolbinerDllClass6 writer;
    writer.setDSN(dsn);
    writer.setuID(Ini::ReadIniKeyOrEmpty(settings, "Loader", "UID", 256));
    writer.setPWD(Ini::ReadIniKeyOrEmpty(settings, "Loader", "PWD", 256));
    writer.ConnectToVoyager();
    const std::string prefix = "main.";
    sampledb::RunScript(writer, sampledb::SchemaScript(sampledb::Dialect::SQLite, CORVEX_DB_SQL_DIR, prefix));
    sampledb::LoadSampleLibrary(writer, sampledb::Dialect::SQLite, prefix, CORVEX_DB_SQL_DIR,
                                std::string(CORVEX_DATA_DIR) + "/samples", true);
    std::cerr << "corvex_sample_db: made " << database << '\n';
    return 0;
  } catch (const platform::Error& e) {
    std::cerr << "corvex_sample_db: " << e.description() << '\n';
    std::filesystem::remove(database);
    return 1;
  }
}
