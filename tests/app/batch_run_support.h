#pragma once
// Batch-run tests: the sample library in an SQLite database of the test's own, program settings
// pointing at it, reports into a folder of the test, the clock at 7 December 2010 14:30:05.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/frm_tamber_splash.h"
#include "app/record_checks.h"
#include "db/sample_library.h"
#include "db_test_support.h"
#include "main_window_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "support/local_time.h"

// Record checks that note each record and run a test's step on it.
class NotingChecks : public RecordChecks {
 public:
  void SetUp(BatchRun& run) override {
    if (onSetUp) onSetUp(run);
  }
  void CheckRecord(BatchRun& run) override {
    ids.push_back(run.RecordIdText());
    std::vector<std::string> tags;
    Utf8MarcRecordClass& record = run.Record();
    record.FldMoveTop();
    while (record.FldMoveNext(true)) tags.push_back(record.FldTag());
    recordTags.push_back(tags);
    if (onRecord) onRecord(run);
  }
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> recordTags;
  std::function<void(BatchRun&)> onRecord;
  std::function<void(BatchRun&)> onSetUp;
};

class BatchRunTest : public MainWindowTest {
 protected:
  static constexpr const char* kStamp = "20101207.143005";

  void SetUp() override {
    MainWindowTest::SetUp();
    platform::clearStop();
    const platform::TimePoint at = localTimePoint(2010, 12, 7, 14, 30, 5);
    platform::setClock([at] { return at; });
    useSample();
    reports = path("reports") + "/";
    std::filesystem::create_directories(reports);
    setKey("Connection", "TNP", "main.");
    setKey("Read", "UID", "reader");
    setKey("Read", "PWD", "dummy");
    setKey("Write", "UID", "cat1");
    setKey("Miscellaneous", "OwningLibraryString", "1");
    setKey("Miscellaneous", "BooleansDefaultTrue", "FTTTTTTTTT");
    setKey("Folders", "FolderForReports", reports);
    setKey("Booleans", "DefaultTrue", "TTTFFFFF");
    writeSharedSettings();
    program->performRun = [](ProgramState& p, frmTamberMain& f) { TamberMyCode::PerformRun(p, f); };
    auto owned = std::make_unique<NotingChecks>();
    checks = owned.get();
    program->recordChecks = std::move(owned);
  }
  void TearDown() override {
    main.reset();
    program.reset();
    db.reset();
    platform::setClock({});
    platform::clearStop();
    MainWindowTest::TearDown();
  }

  // The sample library in a new SQLite database, whose data source waits busyWait milliseconds
  // for another session's lock, and the program's data source set to it.
  void useSample(int busyWait = 10000) {
    db = dbtest::makeSqliteSample(busyWait);
    sampledb::LoadSampleLibrary(db->writer(), db->dialect(), db->prefix(), CORVEX_DB_SQL_DIR,
                                std::string(CORVEX_DATA_DIR) + "/samples");
    dsn = Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "DSN", 256);
    setKey("Connection", "DSN", dsn);
  }

  // The sample's shared settings in the settings folder, with a copy of the validation files.
  void writeSharedSettings() {
    const std::string data = CORVEX_DATA_DIR;
    std::filesystem::copy(data + "/validation", path("validation"), std::filesystem::copy_options::recursive);
    std::ifstream in(data + "/sample/wendv.ini", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::pair<std::string, std::string> fills[] = {{"@DATA@", data}, {"@VALIDATION@", path("validation")}};
    for (const auto& [mark, value] : fills)
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    writeFile("wendv.ini", text);
  }

  // Starts the program with the source, file and record type, then Perform.
  void perform(int source, const std::string& file, int recordType = 1) {
    setKey("File", "SourceType", std::to_string(source));
    setKey("File", "Name", file);
    setKey("File", "Type", std::to_string(recordType));
    main->Form_Load("");
    if (source < 2) main->txtInputFile[static_cast<std::size_t>(source)].setText(file);
    main->mnuPerform_Click();
  }
  void runIds(const std::string& content, int recordType = 1) { perform(0, writeFile("ids.txt", content), recordType); }

  std::string output(const std::string& ending, const std::string& stamp = kStamp) const {
    std::ifstream in(reports + "Corvex." + stamp + ending, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& ending, const std::string& stamp = kStamp) const {
    return std::filesystem::exists(reports + "Corvex." + stamp + ending);
  }
  std::string report(const std::string& stamp = kStamp) const { return output(".Report.txt", stamp); }
  // Empties the reports folder and makes a new main window for the next run.
  void nextRun() {
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    main = std::make_unique<frmTamberMain>(*program);
  }
  // An expected report of tests/fixtures/run with the test's data source filled in.
  std::string expected(const std::string& name) const {
    std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/run/" + name, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    for (std::size_t at; (at = text.find("@DSN@")) != std::string::npos;) text.replace(at, 5, dsn);
    return text;
  }
  const RunOutcome& outcome() { return program->LastRun(); }

  std::unique_ptr<dbtest::SampleDb> db;
  std::string dsn;
  std::string reports;
  NotingChecks* checks = nullptr;
};
