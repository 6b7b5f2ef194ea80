#pragma once
// Sample databases for the database tests: an SQLite file in a temporary folder, and, on demand,
// a schema of its own on the PostgreSQL test server named by $CORVEX_PG_SETTINGS. Data sources
// come from odbc.ini and odbcinst.ini written into the temporary folder.

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/sample_database.h"
#include "db/tolbiner_dll_class6.h"

namespace dbtest {

class SampleDb {
 public:
  virtual ~SampleDb() = default;
  virtual sampledb::Dialect dialect() const = 0;
  // The table-name prefix, ending in ".".
  const std::string& prefix() const { return prefix_; }
  // The layer with the writing sign-on, connected, that made the schema.
  TolbinerDllClass6& writer() { return *writer_; }
  // A new, unconnected layer with the read-only sign-on of the settings file.
  std::unique_ptr<TolbinerDllClass6> makeReader() const;
  const std::string& folder() const { return folder_; }
  // Makes the other sample's tables a resource of this one, seen by connections made from now
  // on, and returns its table-name prefix: an attached database on SQLite (named by the
  // argument), the other sample's schema on PostgreSQL.
  virtual std::string attachResource(const SampleDb& resource, const std::string& name) = 0;
  const std::string& settingsFile() const { return settings_; }

 protected:
  std::string folder_;
  std::string settings_;  // [Reader] DSN, uID, PWD
  std::string prefix_;
  std::unique_ptr<TolbinerDllClass6> writer_;
};

// A fresh SQLite sample (schema and reference rows); never null. A connection waits up to
// busyWait milliseconds for another session's lock.
std::unique_ptr<SampleDb> makeSqliteSample(int busyWait = 10000);
// A fresh PostgreSQL sample, or null when $CORVEX_PG_SETTINGS names no server settings.
std::unique_ptr<SampleDb> makePostgresSample();
std::unique_ptr<SampleDb> makeSample(sampledb::Dialect dialect);

// Stores the records in the sample with the heading rows of their headings, as a UTF-8 database;
// thesaurusCodes maps $2 codes to heading-type letters. The text form takes each record's number
// from its 001.
void storeWithHeadings(SampleDb& sample, const std::vector<sampledb::StoredRecord>& records,
                       std::map<std::string, std::string> thesaurusCodes = {});
void storeWithHeadings(SampleDb& sample, const std::vector<std::string>& records,
                       std::map<std::string, std::string> thesaurusCodes = {});

// A temporary folder of its own for this process.
std::string makeTempFolder();

// Points the driver manager at this process's data-source files, which the samples add to: a
// data source looked up before any sample is made is then looked up there, and the driver
// manager makes no file in the home folder (it keeps the locations of its first use).
void useOwnDataSourceFiles();

// The logs a driver has written for this process outside the test's folder (the PostgreSQL
// driver's communication log, psqlodbc_<program>_<user><pid>.log, in /tmp): none where the
// driver reads its settings from the process's own registration.
std::vector<std::string> driverLogsOfThisProcess();

}  // namespace dbtest

namespace sampledb {

// Names the dialect where Google Test prints the parameter (instead of its raw bytes).
inline void PrintTo(Dialect dialect, std::ostream* os) {
  *os << (dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL");
}

}  // namespace sampledb
