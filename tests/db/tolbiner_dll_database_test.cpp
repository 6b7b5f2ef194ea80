// TolbinerDllClass6 on the sample databases: SQLite always, PostgreSQL when its test server is
// configured ($CORVEX_PG_SETTINGS, see scripts/pg_test_server).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/unanswered_calls.h"
#include "db/tolbiner_dll_errors.h"
#include "db_test_helpers.h"
#include "db_test_support.h"
#include "platform/events.h"

namespace {

using namespace dbtest;
using sampledb::Dialect;

const SQLHANDLE kNullHandle = nullptr;

class OnDatabase : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db = makeSample(GetParam());
    if (!db) GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    reader = db->makeReader();
  }
  bool postgres() const { return GetParam() == Dialect::PostgreSQL; }
  std::string longText(int n) const {
    return postgres() ? "repeat('x', " + std::to_string(n) + ")"
                      : "substr(replace(hex(zeroblob(" + std::to_string(n) + ")), '0', 'x'), 1, " + std::to_string(n) +
                            ")";
  }
  std::unique_ptr<SampleDb> db;
  std::unique_ptr<TolbinerDllClass6> reader;
};

INSTANTIATE_TEST_SUITE_P(Sample, OnDatabase, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL), dialectName);

const std::string kTwelveRows =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 12) "
    "SELECT x, x * 10, 'r' || x FROM n ORDER BY x";

// --- Connection

TEST_P(OnDatabase, BadSignOnRaisesTheConnectionError) {
  // SQLite takes any password: a missing data source stands for the bad sign-on there.
  if (postgres()) {
    reader->setPWD("not-the-password");
  } else {
    reader->setDSN("NoSuchSource");
  }
  const auto e = raised([&] { reader->ConnectToVoyager(); });
  EXPECT_EQ(e.number(), kBase + 0x3EE);
  EXPECT_EQ(e.source(), "TolbinDLL");
  const std::string head = "Could not establish a database connection to " + reader->DSN() + "\n\n";
  EXPECT_EQ(e.description().substr(0, head.size()), head);
  EXPECT_NE(e.description().find(" Native error: "), std::string::npos);
  // The driver's diagnostic ends the text: no line with the bare return code.
  EXPECT_EQ(e.description().find("\n-1"), std::string::npos);
  EXPECT_EQ(e.description().find("not-the-password"), std::string::npos);
  EXPECT_FALSE(reader->Connected());
  EXPECT_EQ(reader->EnvironmentHandle(), kNullHandle);
}

// --- Result sets and execution

TEST_P(OnDatabase, EachNewSetGetsItsOwnNumberAndStatement) {
  EXPECT_EQ(run(*reader, "SELECT 1"), 1);
  const SQLHANDLE first = reader->ResultSetStatement();
  EXPECT_EQ(run(*reader, "SELECT 2"), 2);
  EXPECT_NE(reader->ResultSetStatement(), first);
  EXPECT_EQ(run(*reader, "SELECT 3", 1), 1);
  EXPECT_EQ(reader->ResultSetStatement(), first);
  EXPECT_EQ(rowsOf(*reader, 1), (Rows{{"3"}}));
  run(*reader, "SELECT 4");
  reader->setResultSet(2);
  const SQLHANDLE second = reader->ResultSetStatement();
  reader->AssignStatementHandle();
  EXPECT_EQ(reader->ResultSetStatement(), second);
  EXPECT_EQ(reader->SetCount(), 3);
}

TEST_P(OnDatabase, ExecuteSearchOnANewObjectMakesSetOne) {
  reader->setSQLString("SELECT 1");
  reader->ExecuteSearch();
  EXPECT_EQ(reader->ResultSet(), 1);
  EXPECT_EQ(reader->SetCount(), 1);
}

TEST_P(OnDatabase, BadStatementRaisesWithHandleTextAndReturnCode) {
  const std::string sql = "SELEC nothing FROM nowhere";
  reader->setSQLString(sql);
  const auto e = raised([&] { reader->ExecuteSQL(0); });
  const std::string handle = tolbin_dll::handleText(reader->ResultSetStatement());
  EXPECT_EQ(e.number(), kBase + 0x3E8);
  EXPECT_EQ(e.source(), handle + " TolbinDLL");
  const std::string head = handle + " : " + sql + " : ";
  EXPECT_EQ(e.description().substr(0, head.size()), head);
  EXPECT_NE(e.description().find(" Native error: "), std::string::npos);
  EXPECT_EQ(e.description().substr(e.description().size() - 11), "\nReturn: -1");
  // What a person reads starts at the statement: no handle, which changes from run to run.
  const std::string text = TolbinerDllClass6::ErrorText(e);
  EXPECT_EQ(text.substr(0, sql.size() + 3), sql + " : ") << text;
  EXPECT_EQ(text.find(handle), std::string::npos) << text;
}

// The text of an error for a report: one line, without the closing return code, and without the
// statement handle that starts a failed statement's description (only that one).
TEST(TolbinerDllErrorText, OneLineWithoutReturnCodeOrStatementHandle) {
  const struct {
    const char* source;
    const char* description;
    const char* text;
  } cases[] = {
      {"179546496 TolbinDLL", "179546496 : SELECT 1 : no such table Native error: 1\nReturn: -1",
       "SELECT 1 : no such table Native error: 1"},
      {"179546496 TolbinDLL", "179546496 : SELECT 1 : first line\nsecond line\nReturn: -1",
       "SELECT 1 : first line; second line"},
      {"TolbinDLL", "12 : a text that starts with a number", "12 : a text that starts with a number"},
      {"17 TolbinDLL", "170 : another handle's text", "170 : another handle's text"},
      {"17 Other", "17 : another source", "17 : another source"},
      {"TolbinDLL", "Could not establish a database connection to X\n\nno server", "Could not establish a database "
                                                                                    "connection to X; no server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(TolbinerDllClass6::ErrorText(platform::Error(kBase + 0x3E8, c.source, c.description)), c.text);
  }
}

// A statement with parameters on a missing table: the driver's words, wherever it finds the
// fault (SQLite at the prepare step), and the set runs a good statement afterwards.
TEST_P(OnDatabase, RefusedPreparedStatementRaisesTheDriversWords) {
  const std::string cause = postgres() ? "relation \"no_such_table\" does not exist" : "no such table: no_such_table";
  for (int attempt = 0; attempt < 2; ++attempt) {
    reader->setSQLString("SELECT A FROM no_such_table WHERE A = ?");
    reader->BindInputInteger(1, 1);
    const auto e = raised([&] { reader->ExecuteSQL(static_cast<std::int16_t>(attempt)); });
    EXPECT_EQ(e.number(), kBase + 0x3E8);
    EXPECT_TRUE(TolbinerDllClass6::IsDatabaseError(e));
    EXPECT_NE(e.description().find(cause), std::string::npos) << e.description();
    EXPECT_EQ(e.description().find("Function sequence error"), std::string::npos) << e.description();
  }
  reader->setSQLString("SELECT 2 WHERE 1 = ?");
  reader->BindInputInteger(1, 1);
  reader->ExecuteSQL(1);
  EXPECT_EQ(rowsOf(*reader, 1), (Rows{{"2"}}));
}

TEST_P(OnDatabase, ColumnHeadersJoinLabelsAndSqlStringShowsTheLastRun) {
  const auto set = run(*reader, "SELECT 1 AS A, 2 AS B, 3 AS C");
  std::string labels = reader->ColumnHeaders(set);
  if (postgres()) labels = platform::asciiUpper(labels);  // PostgreSQL folds unquoted labels
  EXPECT_EQ(labels, "A\nB\nC");
  reader->setSQLString("SELECT 9");
  EXPECT_EQ(reader->SQLString(), "SELECT 1 AS A, 2 AS B, 3 AS C");
}

TEST_P(OnDatabase, DisconnectThenPopAboveSetCountRaises) {
  run(*reader, "SELECT 1");
  run(*reader, "SELECT 2");
  reader->PushResultSet();
  reader->Disconnect();
  EXPECT_FALSE(reader->Connected());
  EXPECT_EQ(reader->RetrieveStatement(), kNullHandle);
  EXPECT_EQ(raised([&] { reader->PopResultSet(); }).number(), 380);
}

// --- Row model

TEST_P(OnDatabase, TwelveColumnsReadBackExactlyWithNullsAndLineFeeds) {
  const auto set = run(*reader,
                       "SELECT 'c1', 'c2', 'c3', 'c4', 'c5', 'c6', 'c7', NULL, '', 'c10' || CHR(10) || 'x', NULL, "
                       "'c12'");
  reader->GetNextRow(set);
  const std::string expected[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "", "", "c10\nx", "", "c12"};
  for (std::int16_t c = 1; c <= 12; ++c) EXPECT_EQ(reader->CurrentRow(c), expected[c - 1]) << "column " << c;
  const auto e = raised([&] { reader->CurrentRow(13); });
  EXPECT_EQ(e.number(), kBase + 0x41A);
  EXPECT_EQ(e.description(), "Invalid value (13) for column number in CurrentRow");
  EXPECT_EQ(raised([&] { reader->CurrentRow(0); }).number(), kBase + 0x41A);
}

TEST_P(OnDatabase, NinthOfNineColumnsKeepsItsLineFeed) {
  EXPECT_EQ(query(*reader, "SELECT 1, 2, 3, 4, 5, 6, 7, 8, 'a' || CHR(10) || 'b'"),
            (Rows{{"1", "2", "3", "4", "5", "6", "7", "8", "a\nb"}}));
}

TEST_P(OnDatabase, ValuesAreCutAt2047Bytes) {
  const auto rows = query(*reader, "SELECT " + longText(3000));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], std::string(2047, 'x'));
}

TEST_P(OnDatabase, NullInColumnOneEndsTheRowsAndFetchingAgainStaysEmpty) {
  const auto set = run(*reader, "SELECT NULL, 'b'");
  reader->GetNextRow(set);
  EXPECT_EQ(reader->CurrentRow(1), "");
  reader->GetNextRow(set);
  EXPECT_EQ(reader->CurrentRow(2), "");
}

TEST_P(OnDatabase, CurrentRowWithTwoArgumentsNamesTheSet) {
  run(*reader, "SELECT 'one', 'a'");
  run(*reader, "SELECT 'two', 'b'");
  reader->GetNextRow(1);
  reader->GetNextRow(2);
  EXPECT_EQ(reader->CurrentRow(1, 2), "a");
  EXPECT_EQ(reader->ResultSet(), 1);
  EXPECT_EQ(reader->CurrentRow(2, 0), "a");
  EXPECT_EQ(raised([&] { reader->CurrentRow(5, 1); }).number(), 380);
  const auto e = raised([&] {
    reader->setResultSet(0);
    reader->CurrentRow(1);
  });
  EXPECT_EQ(e.number(), kBase + 0x419);
  EXPECT_EQ(e.description(), "Invalid value (0) for ResultSet property in CurrentRow");
}

TEST_P(OnDatabase, SearchTypeShapesColumnsTwoAndSeven) {
  struct Case {
    std::int16_t type;
    std::string sql;
    std::int16_t column;
    std::string expected;
  };
  const Case cases[] = {
      {2, "SELECT 'id', 'A35A'", 2, "035"},       {2, "SELECT 'id', '035A'", 2, "035A"},
      {2, "SELECT 'id', 'A1'", 2, "01"},          {1, "SELECT 'id', '100H'", 2, "100"},
      {1, "SELECT 'id', 'ab'", 2, "ab"},          {0, "SELECT 'id', 'A35A'", 2, "A35A"},
      {3, "SELECT 1, 2, 3, 4, 5, 6, ''", 7, "N"}, {3, "SELECT 1, 2, 3, 4, 5, 6, 'R'", 7, "Y"},
  };
  for (const auto& c : cases) {
    const auto set = run(*reader, c.sql);
    reader->setResultSetSearchType(c.type);
    reader->GetNextRow(set);
    EXPECT_EQ(reader->CurrentRow(c.column), c.expected) << c.sql << " type " << c.type;
  }
}

TEST_P(OnDatabase, FetchErrorsRaiseExceptAnInvalidCursorState) {
  reader->ConnectToVoyager();
  reader->setResultSet(0);
  reader->AssignStatementHandle();  // a statement that was never executed
  const auto e = raised([&] { reader->GetNextRow(reader->ResultSet()); });
  EXPECT_EQ(e.number(), kBase + 0x3E8);
  EXPECT_EQ(e.source(), "TolbinDLL");
  EXPECT_FALSE(e.description().empty());

  // A statement without a result set: the fetch ends the rows quietly.
  auto& writer = db->writer();
  const auto set = run(writer, "INSERT INTO " + db->prefix() + "VERSIONS (VERSION, MODULE) VALUES ('1', 'X')");
  writer.GetNextRow(set);
  writer.GetNextRow(set);
  EXPECT_EQ(writer.ColumnCount(set), 0);
}

// --- Blocks and scrolling

TEST_P(OnDatabase, BlockFetchServesTwelveRowsFiveAtATimeInOrder) {
  reader->setRowsPerFetch(5);
  const auto set = run(*reader, kTwelveRows);
  EXPECT_EQ(reader->RowsPerFetch(), 5);
  const auto rows = rowsOf(*reader, set);
  ASSERT_EQ(rows.size(), 12u);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(rows[i - 1], (std::vector<std::string>{std::to_string(i), std::to_string(i * 10), "r" + std::to_string(i)}));
  }
  // The next execution on the set runs row by row, its columns unbound.
  run(*reader, "SELECT 'a', 'b', 'c'", set);
  EXPECT_EQ(reader->RowsPerFetch(), 0);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"a", "b", "c"}}));
}

TEST_P(OnDatabase, BlockFetchKeepsColumnsWithLineFeedsAndCutsAt299) {
  reader->setRowsPerFetch(3);
  const auto rows = query(*reader, "SELECT 'a' || CHR(10) || 'b', " + longText(400) + ", 'c'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a\nb", std::string(299, 'x'), "c"}));
}

TEST_P(OnDatabase, BlockFetchErrorIsRaisedNotReadAsTheEnd) {
  reader->setRowsPerFetch(5);
  const auto set = run(*reader, kTwelveRows);
  reader->FreeStatement(reader->ResultSetStatement());  // the cursor is gone: the block fetch fails
  const auto e = raised([&] { reader->GetNextRow(set); });
  EXPECT_EQ(e.number(), kBase + 0x3E8);
  EXPECT_EQ(e.source(), "TolbinDLL");
}

TEST_P(OnDatabase, BlockFetchRefusesTenColumns) {
  reader->setRowsPerFetch(3);
  reader->setSQLString("SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  EXPECT_EQ(raised([&] { reader->ExecuteSQL(0); }).number(), 9);
}

TEST_P(OnDatabase, NewStatementOnASetWithUnservedBlockRowsStartsAfresh) {
  reader->setRowsPerFetch(5);
  const auto set = run(*reader, kTwelveRows);
  reader->GetNextRow(set);
  EXPECT_EQ(reader->CurrentRow(1), "1");
  reader->setRowsPerFetch(5);
  run(*reader, "SELECT 'new', 'n', 'm'", set);
  reader->GetNextRow(set);
  EXPECT_EQ(reader->CurrentRow(1), "new");
}

TEST_P(OnDatabase, ScrollingStartsAtTheFirstRow) {
  const std::string sql = "SELECT 'a' UNION ALL SELECT 'b' UNION ALL SELECT 'c'";
  if (postgres()) {
    // The default forward-only cursor refuses to scroll: the error is raised.
    run(*reader, sql);
    EXPECT_EQ(raised([&] { reader->GetNextRowScroll(SQL_FETCH_PRIOR, 0); }).number(), kBase + 0x3E8);
  }
  reader->setScrollableCursor(true);
  run(*reader, sql);
  reader->GetNextRowScroll(SQL_FETCH_PRIOR, 0);
  EXPECT_EQ(reader->CurrentRow(1), "a");
  reader->GetNextRowScroll(SQL_FETCH_NEXT, 0);
  EXPECT_EQ(reader->CurrentRow(1), "b");
  reader->GetNextRowScroll(SQL_FETCH_LAST, 0);
  EXPECT_EQ(reader->CurrentRow(1), "c");
  reader->GetNextRowScroll(SQL_FETCH_NEXT, 0);
  EXPECT_EQ(reader->CurrentRow(1), "");
}

TEST_P(OnDatabase, ScrollingABlockSetMovesOneRowAtATime) {
  // Rows per fetch 3: each scroll still moves one row, and a block fetch afterwards goes on from
  // the row scrolled to.
  const std::string sql = "SELECT 'a' UNION ALL SELECT 'b' UNION ALL SELECT 'c' UNION ALL SELECT 'd' UNION ALL "
                          "SELECT 'e' UNION ALL SELECT 'f'";
  reader->setScrollableCursor(true);
  reader->setRowsPerFetch(3);
  const auto set = run(*reader, sql);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    reader->GetNextRowScroll(SQL_FETCH_NEXT, 0);
    seen.push_back(reader->CurrentRow(1));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"d"}, {"e"}, {"f"}}));
  // Scrolled to the end: empty rows, no error.
  reader->setScrollableCursor(true);
  reader->setRowsPerFetch(2);
  run(*reader, sql, set);
  seen.clear();
  for (int i = 0; i < 8; ++i) {
    reader->GetNextRowScroll(SQL_FETCH_NEXT, 0);
    seen.push_back(reader->CurrentRow(1));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "", ""}));
}

TEST_P(OnDatabase, AFailedStatementKeepsTheSetsColumnLabels) {
  const auto set = run(*reader, "SELECT 1 AS A, 2 AS B");
  const auto labels = [&] { return platform::asciiUpper(reader->ColumnHeaders(set)); };
  EXPECT_EQ(labels(), "A\nB");
  reader->setSQLString("SELEC nothing FROM nowhere");
  EXPECT_EQ(raised([&] { reader->ExecuteSQL(set); }).number(), kBase + 0x3E8);
  EXPECT_EQ(labels(), "A\nB");
  EXPECT_EQ(reader->ColumnCount(set), 2);
  // The next statement that runs has its own labels.
  run(*reader, "SELECT 3 AS C", set);
  EXPECT_EQ(labels(), "C");
}

// --- Parameters

class WithLocations : public OnDatabase {
 protected:
  void SetUp() override {
    OnDatabase::SetUp();
    if (!db) return;
    sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
    loader.InsertRow("LOCATION", {{"LOCATION_ID", 1}, {"LOCATION_CODE", std::string("main")},
                                  {"LOCATION_NAME", std::string("O'Brien's room")}});
    loader.InsertRow("LOCATION", {{"LOCATION_ID", 2}, {"LOCATION_CODE", std::string("ref")},
                                  {"LOCATION_NAME", std::string("Reference")}});
    selectByName = "SELECT LOCATION_CODE FROM " + db->prefix() + "LOCATION WHERE LOCATION_NAME = ?";
    selectById = "SELECT LOCATION_CODE FROM " + db->prefix() + "LOCATION WHERE LOCATION_ID = ?";
  }
  std::string selectByName, selectById;
};

INSTANTIATE_TEST_SUITE_P(Sample, WithLocations, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL), dialectName);

TEST_P(WithLocations, InputParametersBindTextWithApostrophesAndIntegers) {
  reader->BindInputText(1, "O'Brien's room");
  EXPECT_EQ(query(*reader, selectByName), (Rows{{"main"}}));
  reader->BindInputInteger(1, 2);
  EXPECT_EQ(query(*reader, selectById), (Rows{{"ref"}}));
  reader->BindInputText(1, "Nowhere' OR 'a' = 'a");
  EXPECT_EQ(query(*reader, selectByName), Rows{});
}

TEST_P(WithLocations, InputTextOfAnyLengthGoesIn) {
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  const std::string note(9000, 'n');
  loader.InsertRow("ITEM_NOTE", {{"ITEM_ID", 7}, {"ITEM_NOTE", note}});
  EXPECT_EQ(query(*reader, "SELECT LENGTH(ITEM_NOTE) FROM " + db->prefix() + "ITEM_NOTE WHERE ITEM_ID = 7"),
            (Rows{{"9000"}}));
}

TEST_P(WithLocations, BindParameterCharacterValueMatches) {
  reader->BindParameter(1, SQL_PARAM_OUTPUT, 1, std::string("O'Brien's room"));
  const auto set = run(*reader, selectByName);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"main"}}));
  EXPECT_EQ(std::get<std::string>(reader->FetchParameter(1, set)), "O'Brien's room");
}

TEST_P(WithLocations, NumericOutputParameterBindsOnSqlite) {
  if (postgres()) GTEST_SKIP() << "PostgreSQL refuses an output parameter in a plain query";
  reader->BindParameter(1, SQL_PARAM_OUTPUT, 4, 2);
  const auto set = run(*reader, selectById);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"ref"}}));
  EXPECT_EQ(std::get<std::int32_t>(reader->FetchParameter(1, set)), 2);
}

TEST_P(WithLocations, ASetThatHeldParametersRunsANewTextAsGiven) {
  reader->BindInputInteger(1, 1);
  const auto set = run(*reader, selectById);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"main"}}));
  run(*reader, "SELECT LOCATION_CODE FROM " + db->prefix() + "LOCATION WHERE LOCATION_ID = 2", set);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"ref"}}));
  // The same text again with new parameters is prepared anew.
  reader->BindInputInteger(1, 1);
  run(*reader, selectById, set);
  EXPECT_EQ(rowsOf(*reader, set), (Rows{{"main"}}));
}

TEST_P(WithLocations, FetchParameterChecksSetSequenceAndDirection) {
  reader->BindParameter(1, SQL_PARAM_OUTPUT, 1, std::string("Reference"));
  const auto set = run(*reader, selectByName);
  run(*reader, "SELECT 1");
  reader->BindInputInteger(1, 1);
  const auto inputSet = run(*reader, selectById);
  auto e = raised([&] { reader->FetchParameter(2, set); });
  EXPECT_EQ(e.number(), kBase + 0x422);
  EXPECT_EQ(e.description(), "Sequence number (2 in FetchParameter not valid; between 1 and 1");
  e = raised([&] { reader->FetchParameter(1, 5); });
  EXPECT_EQ(e.number(), kBase + 0x422);
  EXPECT_EQ(e.description(), "Set number (5 in FetchParameter not valid; between 1 and 3");
  e = raised([&] { reader->FetchParameter(1, inputSet); });
  EXPECT_EQ(e.number(), kBase + 0x423);
  EXPECT_EQ(e.description(), "Parameter 1 not defined as output or input/output");
}

TEST_P(WithLocations, AParameterNumberPastTheListIsRefusedAndTheListKept) {
  reader->BindInputInteger(1, 2);
  for (const std::int16_t n : {std::int16_t{32763}, std::int16_t{32767}}) {
    EXPECT_EQ(raised([&] { reader->BindInputInteger(n, 1); }).number(), 9);
    EXPECT_EQ(raised([&] { reader->BindParameter(n, SQL_PARAM_OUTPUT, 1, std::string("x")); }).number(), 9);
  }
  EXPECT_EQ(reader->PendingParameterCount(), 1);
  EXPECT_EQ(query(*reader, selectById), (Rows{{"ref"}}));
  EXPECT_EQ(query(*reader, "SELECT 1"), (Rows{{"1"}}));
}

// --- Handle lending (SQLite)

TEST(TolbinerDllLending, BorrowerAllocatesOnlyItsStatementAndNeverDisconnects) {
  auto db = makeSqliteSample();
  auto owner = db->makeReader();
  owner->ConnectToVoyager();
  {
    TolbinerDllClass6 borrower;
    borrower.setEnvironmentHandle(owner->EnvironmentHandle());
    borrower.setDatabaseHandle(owner->DatabaseHandle());
    borrower.ConnectToVoyager();
    EXPECT_TRUE(borrower.Connected());
    EXPECT_NE(borrower.RetrieveStatement(), kNullHandle);
    EXPECT_EQ(query(borrower, "SELECT 'lent'"), (Rows{{"lent"}}));
    borrower.Disconnect();
    EXPECT_TRUE(borrower.Connected());
  }
  EXPECT_EQ(query(*owner, "SELECT 'still'"), (Rows{{"still"}}));
  const SQLHANDLE held = owner->DatabaseHandle();
  owner->setDatabaseHandle(reinterpret_cast<SQLHANDLE>(1));
  EXPECT_EQ(owner->DatabaseHandle(), held);
}

TEST(TolbinerDllLending, FailedRetrievalStatementRaises) {
  SQLHANDLE env = kNullHandle, dbc = kNullHandle;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, kNullHandle, &env), SQL_SUCCESS);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
  {
    TolbinerDllClass6 borrower;  // lent a connection handle that never connected
    borrower.setEnvironmentHandle(env);
    borrower.setDatabaseHandle(dbc);
    const auto e = raised([&] { borrower.ConnectToVoyager(); });
    EXPECT_EQ(e.number(), kBase + 0x3EF);
    EXPECT_EQ(e.description(), "Could not allocate a 'retrieval' statement handle");
    EXPECT_FALSE(borrower.Connected());
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// --- Calls under the call watch on SQLite, whose driver waits out another session's lock (a
// server that does not answer, without a server). PostgreSQL's driver sends a prepared text to
// the server only when it runs, a step watched as well.

// Seconds since a start.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The longest a test's lock is held: a call that never gives up still ends then. The calls
// watched here end within a second or two of their start (the limit, or the stop and its grace);
// the sample's data source waits twice as long for a lock (its busy time). A call back while the
// lock is held thus came back of its own, on a machine however busy.
constexpr std::chrono::seconds kLockHeldAtMost{60};
constexpr int kBusyTimeMilliseconds = 2 * 60 * 1000;

// The writing session's exclusive lock, given back on a thread of its own when `until` holds
// (looked at every millisecond), when the test is done, or kLockHeldAtMost after it was taken.
// held() turns false just before the lock is given back.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(TolbinerDllClass6& writer, std::function<bool()> until = [] { return false; })
      : writer_(writer) {
    run(writer_, "BEGIN EXCLUSIVE");
    thread_ = std::thread([this, until = std::move(until)] {
      const auto last = std::chrono::steady_clock::now() + kLockHeldAtMost;
      while (!done_ && !until() && std::chrono::steady_clock::now() < last)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      held_ = false;
      run(writer_, "COMMIT");
    });
  }
  ~ExclusiveLock() {
    done_ = true;
    thread_.join();
  }
  bool held() const { return held_; }

 private:
  TolbinerDllClass6& writer_;
  std::atomic<bool> done_{false};
  std::atomic<bool> held_{true};
  std::thread thread_;
};

// A stop request by signal after a while, from a thread of its own; cleared when the test is done.
class StopLater {
 public:
  explicit StopLater(std::chrono::milliseconds wait)
      : thread_([this, wait] {
          std::this_thread::sleep_for(wait);
          requestedAt_ = std::chrono::steady_clock::now();
          platform::requestStop(platform::StopCause::Termination);
        }) {}
  ~StopLater() {
    if (thread_.joinable()) thread_.join();
    platform::clearStop();
  }
  // When the stop was requested (a moment before).
  std::chrono::steady_clock::time_point requestedAt() {
    if (thread_.joinable()) thread_.join();
    return requestedAt_;
  }

 private:
  std::chrono::steady_clock::time_point requestedAt_;
  std::thread thread_;
};

// A prepare that needs the server (SQLite looking again at a schema that changed since the
// sign-on) under another session's exclusive lock: SQLite's driver waits out a lock in its own
// loop, which a statement's execution runs and a prepare does not, so the prepare fails at once
// with the driver's words (SQLite, unable to read the new schema, names the table missing), a
// database error; nothing was executed, and the text prepares again and runs once the lock is
// gone. (A prepare that waits is watched as an execution is; no SQLite prepare waits: one that
// came back past the limit would raise the time-limit error.)
TEST(TolbinerDllWatch, APrepareRefusedUnderALockPreparesAgainOnceItIsGone) {
  auto db = makeSqliteSample();
  auto reader = db->makeReader();
  reader->setQueryTimeout(30);
  reader->ConnectToVoyager();
  run(db->writer(), "CREATE TABLE " + db->prefix() + "LATER_TABLE (X INTEGER)");
  platform::Error e(0, "", "");
  const std::string sql = "SELECT COUNT(*) FROM " + db->prefix() + "LATER_TABLE WHERE X = ?";
  {
    ExclusiveLock lock(db->writer());
    reader->setSQLString(sql);
    reader->BindInputInteger(1, 1);
    e = raised([&] { reader->ExecuteSQL(0); });
    EXPECT_TRUE(lock.held());
  }
  EXPECT_EQ(e.number(), kBase + 0x3E8);
  EXPECT_TRUE(TolbinerDllClass6::IsDatabaseError(e));
  EXPECT_NE(e.description().find("no such table: main.LATER_TABLE"), std::string::npos) << e.description();
  EXPECT_NE(e.description().find(sql), std::string::npos) << e.description();
  EXPECT_EQ(reader->StatementsPrepared(), 1);
  EXPECT_EQ(reader->StatementsExecuted(), 0);
  reader->setSQLString(sql);
  reader->BindInputInteger(1, 1);
  reader->ExecuteSQL(1);
  EXPECT_EQ(rowsOf(*reader, 1), (Rows{{"0"}}));
  EXPECT_EQ(reader->StatementsPrepared(), 2);
}

// A call under another session's lock (SQLite) ends at the time limit with the time-limit error,
// whatever busy time the data source gives (longer than the lock is held here): the sign-on gives
// the driver the limit as its busy time, which it waits once, and a call back after the limit is
// the limit's (a statement that failed; a sign-on even though the driver connected), nothing told
// to the unanswered handler. With no limit a call waits until the lock goes; a stop request is
// told to the handler (the batch program ends there), at once during a sign-on, which cannot be
// cancelled, and the short grace (a second) later during a statement, whose cancel does not end
// the wait; the call, back when the lock goes (here once the handler was told), raises the stop
// error. A sign-on given up leaves the reader unconnected.
TEST(TolbinerDllWatch, ALockedSqliteDatabaseEndsACallAtItsLimitOrOnAStop) {
  const struct {
    const char* name;
    bool signOn;
    std::int32_t timeout;
    bool stop;             // a termination 0.3 s in
    double toldAfterStop;  // seconds at least; negative: not told
    std::int32_t error;
    const char* words;
  } cases[] = {
      {"statement, time limit 1", false, 1, false, -1, TolbinerDllClass6::kErrTimeout,
       "The database did not answer within 1 seconds (the time limit); the statement was cancelled: "},
      {"statement, time limit 2", false, 2, false, -1, TolbinerDllClass6::kErrTimeout,
       "The database did not answer within 2 seconds (the time limit); the statement was cancelled: "},
      {"statement, stop request", false, 0, true, 1.0, TolbinerDllClass6::kErrCancelled,
       "The statement was cancelled by a stop request: "},
      {"sign-on, time limit", true, 1, false, -1, TolbinerDllClass6::kErrTimeout,
       "The database did not answer the sign-on within 1 seconds (the time limit)"},
      {"sign-on, stop request", true, 0, true, 0.0, TolbinerDllClass6::kErrCancelled,
       "The database had not answered the sign-on when the run was asked to stop"},
  };
  struct HandlerRemovedAtTheEnd {  // also when a failed assertion ends the test early
    ~HandlerRemovedAtTheEnd() { TolbinerDllClass6::setUnansweredHandler(nullptr); }
  } handlerRemovedAtTheEnd;
  TolbinerDllClass6::setUnansweredHandler(recordUnanswered);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gUnansweredCalls = 0;
    auto db = makeSqliteSample(kBusyTimeMilliseconds);
    auto reader = db->makeReader();
    reader->setQueryTimeout(c.timeout);
    if (!c.signOn) reader->ConnectToVoyager();
    const std::string sql = "SELECT COUNT(*) FROM " + db->prefix() + "BIB_MASTER";
    ExclusiveLock lock(db->writer(), [untilTold = c.stop] { return untilTold && gUnansweredCalls.load() > 0; });
    std::optional<StopLater> stop;
    if (c.stop) stop.emplace(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    const platform::Error e = raised([&] {
      if (c.signOn)
        reader->ConnectToVoyager();
      else
        run(*reader, sql);
    });
    const double seconds = secondsSince(start);
    const bool held = lock.held();
    if (c.stop) {
      EXPECT_FALSE(held) << "back before the lock went, after " << seconds << " s";
    } else {
      EXPECT_TRUE(held) << "back only when the lock went: the limit was not kept";
      EXPECT_GE(seconds, c.timeout - 0.05);
    }
    EXPECT_EQ(e.number(), c.error);
    EXPECT_TRUE(TolbinerDllClass6::IsDatabaseError(e));
    if (c.signOn) {
      EXPECT_EQ(e.description(), c.words);
      EXPECT_FALSE(reader->Connected());
    } else {
      EXPECT_NE(e.description().find(c.words + sql), std::string::npos) << e.description();
    }
    if (c.toldAfterStop >= 0) {
      ASSERT_EQ(gUnansweredCalls.load(), 1);
      EXPECT_EQ(gUnansweredText, c.signOn ? std::string(c.words)
                                          : "The database answers neither the statement nor its cancellation "
                                            "after a stop request");
      // The watchdog dates a cancel at the start of the look that saw the stop: a moment early.
      const double told = std::chrono::duration<double>(gUnansweredAt - stop->requestedAt()).count();
      EXPECT_GE(told, c.toldAfterStop - 0.1);
    } else {
      EXPECT_EQ(gUnansweredCalls.load(), 0);
    }
  }
}

}  // namespace
