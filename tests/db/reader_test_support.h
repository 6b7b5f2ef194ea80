#pragma once
// Reader tests: a settings folder of their own ("TOLBIN.INI" is a bare name), a sample database
// of the dialect, readers signed on to it, and sample records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "common/ini.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "db_test_helpers.h"
#include "db_test_support.h"
#include "marc/iso_record_builder.h"
#include "platform/profile.h"

namespace dbtest {

// $CORVEX_SETTINGS_DIR points at a fresh folder for the test and is restored afterwards. The
// driver manager reads the process's own data-source files.
class SettingsFolder {
 public:
  SettingsFolder() : folder_(makeTempFolder()) {
    useOwnDataSourceFiles();
    if (const char* old = std::getenv("CORVEX_SETTINGS_DIR")) saved_ = old;
    ::setenv("CORVEX_SETTINGS_DIR", folder_.c_str(), 1);
    platform::profile::clearCache();
  }
  ~SettingsFolder() {
    if (saved_)
      ::setenv("CORVEX_SETTINGS_DIR", saved_->c_str(), 1);
    else
      ::unsetenv("CORVEX_SETTINGS_DIR");
    platform::profile::clearCache();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << text;
    platform::profile::clearCache();
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string folder_;
  std::optional<std::string> saved_;
};

class ReaderTest : public ::testing::TestWithParam<sampledb::Dialect> {
 protected:
  void SetUp() override {
    settings = std::make_unique<SettingsFolder>();
    db = makeSample(GetParam());
    if (!db) GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    loadSampleRows();
  }
  void TearDown() override {
    db.reset();
    settings.reset();
  }
  bool postgres() const { return GetParam() == sampledb::Dialect::PostgreSQL; }

  // A reader with the sample's read-only sign-on and prefix.
  std::unique_ptr<TolbinerClass7> makeReader() const {
    auto reader = std::make_unique<TolbinerClass7>();
    reader->setDSN(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "DSN", 256));
    reader->setuID(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "uID", 256));
    reader->setPWD(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "PWD", 256));
    reader->setTableNamePrefix(db->prefix());
    return reader;
  }
  std::string readerPassword() const { return Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "PWD", 256); }

  // The reference rows of db/sql/sample_rows.sql (version, library, locations, operator, ...).
  void loadSampleRows() {
    std::ifstream in(std::string(CORVEX_DB_SQL_DIR) + "/sample_rows.sql", std::ios::binary);
    std::string script{std::istreambuf_iterator<char>(in), {}};
    for (std::size_t at; (at = script.find("@PREFIX@")) != std::string::npos;) script.replace(at, 8, db->prefix());
    sampledb::RunScript(db->writer(), script);
  }

  // Runs statements with the writing sign-on.
  void write(const std::string& script) { sampledb::RunScript(db->writer(), script); }
  sampledb::RecordLoader loader() { return sampledb::RecordLoader(db->writer(), db->dialect(), db->prefix()); }

  std::unique_ptr<SettingsFolder> settings;
  std::unique_ptr<SampleDb> db;
};

// A bibliographic record with an 001 and a 245; leader/09 "a" unless eightBit.
inline std::string bibRecord(const std::string& id, bool eightBit = false, const std::string& title = "A title") {
  return marc_test::isoRecord(eightBit ? marc_test::kBookLeader8Bit : marc_test::kBookLeader,
                              {{"001", id}, {"245", "10$a" + title}});
}

// A holdings record linked by 004 to a bibliographic record.
inline std::string holdingsRecord(const std::string& id, const std::string& bibId, bool eightBit = false) {
  return marc_test::isoRecord(eightBit ? "00000nx   2200000 i 4500" : "00000nx  a2200000 i 4500",
                              {{"001", id}, {"004", bibId}, {"852", "0 $bmain"}});
}

inline sampledb::StoredRecord stored(std::string record, std::int32_t id = 0) {
  sampledb::StoredRecord r;
  r.record = std::move(record);
  r.id = id;
  return r;
}

}  // namespace dbtest
