// Batch runs on the PostgreSQL test server ($CORVEX_PG_SETTINGS; skipped without it) whose
// database fails them mid-run: the connection ended by the server, a table locked by another
// session past the time limit, a stop request while a statement waits.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "batch_run_support.h"
#include "common/password.h"
#include "db/sample_database.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"

namespace {

class PostgresRunTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    pg = dbtest::makePostgresSample();
    if (!pg) GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    sampledb::LoadSampleLibrary(pg->writer(), pg->dialect(), pg->prefix(), CORVEX_DB_SQL_DIR,
                                std::string(CORVEX_DATA_DIR) + "/samples");
    dsn = Ini::ReadIniKeyOrEmpty(pg->settingsFile(), "Reader", "DSN", 256);
    setKey("Connection", "DSN", dsn);
    setKey("Connection", "TNP", pg->prefix());
    setKey("Read", "UID", Ini::ReadIniKeyOrEmpty(pg->settingsFile(), "Reader", "uID", 256));
    setKey("Read", "PWD", Password::Scramble(Ini::ReadIniKeyOrEmpty(pg->settingsFile(), "Reader", "PWD", 256)));
  }
  void TearDown() override {
    releaseLock();
    main.reset();
    program.reset();
    pg.reset();
    BatchRunTest::TearDown();
  }

  // The longest the writing session's lock is held: a run that never gives up still ends then.
  // The runs here end within seconds of the lock, so one that ends while it is held came back of
  // its own, on a machine however busy.
  static constexpr std::chrono::seconds kLockHeldAtMost{60};

  // The writing session locks the bibliographic records' segments until releaseLock (or
  // kLockHeldAtMost).
  void lockRecords() {
    SQLSetConnectAttr(pg->writer().DatabaseHandle(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0);
    sampledb::RunScript(pg->writer(), "LOCK TABLE " + pg->prefix() + "BIB_DATA IN ACCESS EXCLUSIVE MODE;");
    locked_ = true;
    guard_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!released_.wait_for(lock, kLockHeldAtMost, [this] { return !locked_; })) endLock();
    });
  }
  // Whether the lock is still held (not yet given back by releaseLock or at kLockHeldAtMost).
  bool stillLocked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return locked_;
  }
  // Waits (on the calling thread, at most kLockHeldAtMost) until the session of the run waits for
  // a lock, seen through a session of its own.
  void waitUntilTheRunWaits(const std::string& backend) {
    auto other = pg->makeReader();
    other->ConnectToVoyager();
    other->setSQLString("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = " + backend);
    const auto last = std::chrono::steady_clock::now() + kLockHeldAtMost;
    while (std::chrono::steady_clock::now() < last) {
      other->ExecuteSQL(0);
      other->GetNextRow(0);
      if (other->CurrentRow(1) != "0") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void releaseLock() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (locked_) endLock();
    }
    released_.notify_all();
    if (guard_.joinable()) guard_.join();
  }
  // The run's own session on the server.
  std::string backendOfTheRun() {
    TolbinerClass7& reader = program->Reader();
    std::int16_t set = 0;
    reader.ExecuteSQL("SELECT pg_backend_pid()", set);
    reader.GetNextRow(set);
    return reader.CurrentRow(1);
  }
  // A run over three sample records that does the step after the first.
  double runWithStepAfterFirst(const std::function<void()>& step) {
    checks->onRecord = [this, step](BatchRun&) {
      if (checks->ids.size() == 1) step();
    };
    const auto start = std::chrono::steady_clock::now();
    runIds("11939876\r\n96000001\r\n12883376\r\n");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::unique_ptr<dbtest::SampleDb> pg;

 private:
  void endLock() {
    SQLEndTran(SQL_HANDLE_DBC, pg->writer().DatabaseHandle(), SQL_ROLLBACK);
    SQLSetConnectAttr(pg->writer().DatabaseHandle(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    locked_ = false;
  }
  std::mutex mutex_;
  std::condition_variable released_;
  bool locked_ = false;
  std::thread guard_;
};

// The server ends the run's session after the first record: the record in hand is named and not
// counted, and the run ends early with the driver's message.
TEST_F(PostgresRunTest, ASessionEndedByTheServerNamesTheRecordInHand) {
  runWithStepAfterFirst([&] {
    auto other = pg->makeReader();
    other->ConnectToVoyager();
    sampledb::RunScript(*other, "SELECT pg_terminate_backend(" + backendOfTheRun() + ");");
  });
  const std::string text = report();
  EXPECT_NE(text.find("       1 records read\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Run ended early: stopped by an error after 1 record read\r\n\r\nError from the library "
                      "database: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nRecord in hand, not checked: 96000001\r\n"), std::string::npos) << text;
  EXPECT_EQ(checks->ids, std::vector<std::string>{"11939876"});
  EXPECT_EQ(RunExitStatus(outcome()), 1);
}

// A statement that waits on a lock past the time limit is cancelled and ends the run with the
// reason; the run ends at the limit, while the lock is still held.
TEST_F(PostgresRunTest, AStatementPastTheTimeLimitEndsTheRun) {
  setKey("Connection", "Timeout", "1");
  const double seconds = runWithStepAfterFirst([&] { lockRecords(); });
  EXPECT_TRUE(stillLocked()) << "the run went on only when the lock went, after " << seconds << " s";
  EXPECT_GE(seconds, 1.0);
  const std::string text = report();
  EXPECT_NE(text.find("Error from the library database: The database did not answer within 1 seconds"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nRecord in hand, not checked: 96000001\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("       1 records read\r\n"), std::string::npos) << text;
  EXPECT_EQ(RunExitStatus(outcome()), 1);
}

// A termination request while a statement waits (no time limit near) cancels it at once: the run
// ends while the lock is still held.
TEST_F(PostgresRunTest, ATerminationWhileAStatementWaitsEndsTheRunAtOnce) {
  std::thread signal;
  const double seconds = runWithStepAfterFirst([&] {
    lockRecords();
    signal = std::thread([this, backend = backendOfTheRun()] {
      waitUntilTheRunWaits(backend);
      platform::requestStop(platform::StopCause::Termination);
    });
  });
  signal.join();
  EXPECT_TRUE(stillLocked()) << "the run went on only when the lock went, after " << seconds << " s";
  const std::string text = report();
  EXPECT_NE(text.find("Run ended early: terminated after 1 record read\r\n\r\nRecord in hand, not checked: "
                      "96000001\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(RunExitStatus(outcome()), 1);
}

// The driver reads its settings from the process's own registration, never the machine's: the
// run's session and the sample's, opened and closed, leave no log of its own outside the test's
// folder.
TEST_F(PostgresRunTest, TheDriverLeavesNoLogOutsideTheTestsFolder) {
  runIds("11939876\r\n");
  pg.reset();  // the sample's own session too
  EXPECT_EQ(dbtest::driverLogsOfThisProcess(), std::vector<std::string>{});
}

// A backslash in the 035 text is itself, as on SQLite (PostgreSQL's LIKE escapes with it unless
// told otherwise); "%" stays a wildcard.
TEST_F(PostgresRunTest, The035TextMeansWhatItMeansOnSqlite) {
  const struct {
    const char* text;
    std::size_t records;
  } cases[] = {{"1193", 1}, {"\\1193", 0}, {"\\1", 0}, {"%1193", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    nextRun();
    checks->ids.clear();
    main->Form_Load("");
    main->SSTab1.setTab(2);
    main->chkSelectByDate.setValue(false);
    main->chkSelectByCreateID.setValue(false);
    main->chkSelectBy035Field.setValue(true);
    main->txt035Field.setText(c.text);
    main->chkSelectByRecordID.setValue(false);
    main->mnuPerform_Click();
    EXPECT_EQ(checks->ids.size(), c.records) << report();
  }
}

}  // namespace
