// TolbinerClass7 on the sample databases: version, character set, ad-hoc SQL and dumps
// (SQLite always, PostgreSQL when its test server is configured).

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>

#include "common/utli_misc_non_utf8.h"
#include "platform/clock.h"
#include "reader_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Dialect;

class ReaderOnDatabase : public ReaderTest {};
INSTANTIATE_TEST_SUITE_P(Sample, ReaderOnDatabase, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dialectName);

// The read-only sign-on of the PostgreSQL test server reads what the test makes after the schema.
std::string grantToReader(const std::string& object) {
  const char* settings = std::getenv("CORVEX_PG_SETTINGS");
  return "GRANT SELECT ON " + object + " TO " + Ini::ReadIniKeyOrEmpty(settings, "Reader", "uID", 256) + ";";
}

TEST_P(ReaderOnDatabase, MajorVersionOfTheVersionText) {
  const std::pair<std::string, std::int16_t> cases[] = {
      {"2000.1.3", 2000}, {"99.1", 1999}, {"7.2.1", 7}, {"96", 1996}, {"2024.1.0", 2024}, {"", 0}, {"x.1", 0}};
  for (const auto& [text, major] : cases) {
    write("UPDATE " + db->prefix() + "VERSIONS SET VERSION = '" + text + "' WHERE MODULE = 'DATABASE';");
    auto reader = makeReader();
    EXPECT_EQ(reader->VgerMajorVersion(), major) << text;
    EXPECT_EQ(reader->VgerVersion(), text);
  }
}

TEST_P(ReaderOnDatabase, VersionFallbacks) {
  write("INSERT INTO " + db->prefix() + "VERSIONS (VERSION, MODULE) VALUES ('7.0.1', 'CAT');");
  // A failing 'DATABASE' row: the statement differs from the 'CAT' one only in its literal, so
  // the row itself raises.
  const std::string p = db->prefix();
  const std::string failing = postgres() ? "CAST(1 / (LENGTH(VERSION) - LENGTH(VERSION)) AS VARCHAR)" : "json(VERSION)";
  write("ALTER TABLE " + p + "VERSIONS RENAME TO VERSIONS_T;");
  write("UPDATE " + p + "VERSIONS_T SET VERSION = 'not json' WHERE MODULE = 'DATABASE';");
  write("CREATE VIEW " + p + "VERSIONS AS SELECT CASE WHEN MODULE = 'DATABASE' THEN " + failing +
        " ELSE VERSION END AS VERSION, MODULE FROM " + p + "VERSIONS_T;");
  if (postgres()) write(grantToReader(p + "VERSIONS"));
  {
    auto reader = makeReader();
    EXPECT_EQ(reader->VgerVersion(), "7.0.1");
    EXPECT_EQ(reader->VgerMajorVersion(), 7);
  }
  // Only a 'CAT' row: no retry, version empty and major 0.
  write("DROP VIEW " + p + "VERSIONS;");
  write("ALTER TABLE " + p + "VERSIONS_T RENAME TO VERSIONS;");
  write("DELETE FROM " + p + "VERSIONS WHERE MODULE = 'DATABASE';");
  {
    auto reader = makeReader();
    EXPECT_EQ(reader->VgerMajorVersion(), 0);
    EXPECT_EQ(reader->VgerVersion(), "");
  }
  // No VERSIONS table: empty and 2000, no error, and the reader works on.
  write("DROP TABLE " + p + "VERSIONS;");
  auto reader = makeReader();
  EXPECT_EQ(reader->VgerVersion(), "");
  EXPECT_EQ(reader->VgerMajorVersion(), 2000);
  EXPECT_EQ(reader->VgerCharacterSet(), "V");
}

TEST_P(ReaderOnDatabase, CharacterSetOfTheStoredRecords) {
  {
    auto reader = makeReader();
    EXPECT_EQ(reader->VgerCharacterSet(), "V");  // empty database: 24 blanks
  }
  auto l = loader();
  // UTF-8: every record has leader/09 "a"; the holdings record is read first.
  l.Store(stored(bibRecord("11", false, "Caf\xC3\xA9")));
  l.Store(stored(holdingsRecord("21", "11")));
  auto reader = makeReader();
  EXPECT_EQ(reader->VgerCharacterSet(), "U");
  const auto executed = reader->Layer().StatementsExecuted();
  EXPECT_EQ(reader->VgerCharacterSet(), "U");
  EXPECT_EQ(reader->Layer().StatementsExecuted(), executed);
}

TEST_P(ReaderOnDatabase, MarcEightDatabaseReadsV) {
  auto l = loader();
  l.Store(stored(bibRecord("12", true)));
  auto reader = makeReader();
  EXPECT_EQ(reader->VgerCharacterSet(), "V");
}

TEST_P(ReaderOnDatabase, CharacterSetTraceFollowsTheSteps) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  const auto fixed = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  struct RealClockAtTheEnd {  // also when an error or a failed assertion ends the test early
    ~RealClockAtTheEnd() {
      platform::setClock({});
      platform::setTickCounter({});
    }
  } realClockAtTheEnd;
  platform::setClock([fixed] { return fixed; });
  platform::setTickCounter([] { return 1234u; });
  auto l = loader();
  l.Store(stored(holdingsRecord("21", "11"), 21));
  const std::string log = settings->path("zelt.txt");
  settings->write("TOLBIN.INI", "[General]\nDebuggingOn=TRUE\nDebuggingFile=" + log + "\n");
  auto reader = makeReader();
  EXPECT_EQ(reader->VgerCharacterSet(), "U");
  reader->setTraceOn(false);  // the driver manager's trace is process-wide

  const std::string text =
      std::regex_replace(settings->read("zelt.txt"), std::regex("version SQL with [0-9]+"), "version SQL with <handle>");
  std::ifstream golden(std::string(CORVEX_FIXTURES_DIR) + "/db/reader_character_set_trace.txt", std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(golden), {}};
  EXPECT_EQ(text, expected);
  for (const std::string file : {"zelt.txt", "zelt.txtfile2.txt"})
    EXPECT_EQ(settings->read(file).find(readerPassword()), std::string::npos) << file;
}

TEST_P(ReaderOnDatabase, LiteralsReachTheStoredValue) {
  auto l = loader();
  l.InsertRow("LIBRARY", {{"LIBRARY_ID", 7}, {"LIBRARY_NAME", std::string("M\xC3\xBCller caf\xC3\xA9s")}});
  l.InsertRow("LIBRARY", {{"LIBRARY_ID", 8}, {"LIBRARY_NAME", std::string("O'Brien")}});
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT LIBRARY_ID FROM " + db->prefix() + "LIBRARY WHERE LIBRARY_NAME = 'M\xC3\xBCller caf\xC3\xA9s'",
                     set);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "7");
  // An outside value goes in bound.
  reader->ExecuteSQL("SELECT LIBRARY_ID FROM " + db->prefix() + "LIBRARY WHERE LIBRARY_NAME = ?", set,
                     {std::string("O'Brien")});
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "8");
  EXPECT_FALSE(reader->GetNextRow(set));
}

TEST_P(ReaderOnDatabase, ExecuteSqlSetsRowsAndColumns) {
  auto reader = makeReader();
  const std::string twoRows = "SELECT LOCATION_ID AS A, LOCATION_CODE AS B FROM " + db->prefix() +
                              "LOCATION ORDER BY LOCATION_ID";
  std::int16_t first = 0;
  reader->ExecuteSQL(twoRows, first);
  EXPECT_GE(first, 1);
  std::int16_t second = 0;
  reader->ExecuteSQL(twoRows, second);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(reader->SQLString(), twoRows);
  std::int16_t again = first;
  reader->ExecuteSQL("", again);  // the text set before, in the same set
  EXPECT_EQ(again, first);
  EXPECT_EQ(reader->Layer().SetCount(), second);

  ASSERT_TRUE(reader->GetNextRow(first));
  EXPECT_EQ(reader->CurrentRow(2), "main");
  ASSERT_TRUE(reader->GetNextRow(first));
  EXPECT_EQ(reader->CurrentRow(first, 2), "ref");
  EXPECT_FALSE(reader->GetNextRow(first));
  EXPECT_EQ(reader->CurrentRow(1), "");
  EXPECT_EQ(reader->CurrentRow(2), "");

  EXPECT_EQ(reader->ColumnCount(first), 2);
  EXPECT_EQ(platform::asciiUpper(reader->ColumnHeader(first, 1)), "A");
  EXPECT_EQ(platform::asciiUpper(reader->ColumnHeader(first, 2)), "B");
  auto e = raised([&] { reader->ColumnHeader(first, 3); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value for column property (maximum of 2)");
  e = raised([&] { reader->ColumnHeader(0, 1); });
  EXPECT_EQ(e.description(), "Invalid value for ResultSet property: 0");
  e = raised([&] { reader->CurrentRow(0); });
  EXPECT_EQ(e.number(), kBase + 0x41A);
}

TEST_P(ReaderOnDatabase, HexColumnsDecodeOnlyForTheSearchTypeNamingThem) {
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT 'x', '41', '414243', '4445'", set);
  const std::pair<std::int16_t, std::vector<std::string>> cases[] = {
      {0, {"41", "414243", "4445"}}, {1, {"41", "414243", "DE"}}, {2, {"41", "ABC", "4445"}},
      {4, {"A", "414243", "4445"}},  {6, {"A", "414243", "4445"}}, {7, {"41", "ABC", "4445"}},
      {3, {"41", "414243", "4445"}}, {5, {"41", "414243", "4445"}}};
  for (const auto& [type, columns] : cases) {
    reader->ExecuteSQL("", set);
    reader->Layer().setResultSetSearchType(type);
    ASSERT_TRUE(reader->GetNextRow(set));
    for (std::int16_t k = 2; k <= 4; ++k)
      EXPECT_EQ(reader->CurrentRow(k), columns[static_cast<std::size_t>(k - 2)]) << "type " << type << " col " << k;
  }
}

TEST_P(ReaderOnDatabase, DumpTableWritesTheHeaderAndAtMostTheLimit) {
  const std::string table = db->prefix() + "TEN_ROWS";
  write("CREATE TABLE " + table + " (N INTEGER, T VARCHAR(10));");
  for (int i = 1; i <= 10; ++i)
    write("INSERT INTO " + table + " (N, T) VALUES (" + std::to_string(i) + ", 'r" + std::to_string(i) + "');");
  if (postgres()) write(grantToReader(table));
  auto reader = makeReader();
  std::int16_t caller = 0;
  reader->ExecuteSQL("SELECT 1", caller);
  reader->DumpTable(table, settings->path("two.txt"), 2);
  EXPECT_EQ(reader->ResultSet(), caller);
  EXPECT_EQ(platform::asciiUpper(settings->read("two.txt")), "N\tT\r\n1\tR1\r\n2\tR2\r\n");
  reader->DumpTable(table, settings->path("all.txt"), 0);
  const std::string all = settings->read("all.txt");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 11);
  EXPECT_NE(all.find("10\tr10\r\n"), std::string::npos);

  auto e = raised([&] { reader->DumpTable("", "x.txt", 0); });
  EXPECT_EQ(e.number(), kBase + 0x41B);
  e = raised([&] { reader->DumpTable(table, "", 0); });
  EXPECT_EQ(e.number(), kBase + 0x41C);
  e = raised([&] { reader->DumpTable(table + "; DROP TABLE X", settings->path("x.txt"), 0); });
  EXPECT_EQ(e.number(), 380);
}

TEST_P(ReaderOnDatabase, DumpDatabaseStructureLeavesOutViewsUnlessAsked) {
  write("CREATE VIEW " + db->prefix() + "LIBRARY_VW AS SELECT LIBRARY_ID, LIBRARY_NAME FROM " + db->prefix() +
        "LIBRARY;");
  if (postgres()) write(grantToReader(db->prefix() + "LIBRARY_VW"));
  auto reader = makeReader();
  reader->DumpDatabaseStructure(settings->path("tables.txt"), false);
  const std::string tables = settings->read("tables.txt");
  EXPECT_NE(tables.find("\r\nLIBRARY\r\n\tLIBRARY_DISPLAY_NAME "), std::string::npos) << tables;
  EXPECT_EQ(tables.find("LIBRARY_VW"), std::string::npos);
  EXPECT_NE(tables.find("BIB_DATA\r\n\tBIB_ID "), std::string::npos);
  reader->DumpDatabaseStructure(settings->path("views.txt"), true);
  EXPECT_NE(settings->read("views.txt").find("\r\nLIBRARY_VW\r\n\tLIBRARY_ID "), std::string::npos);
}

TEST_P(ReaderOnDatabase, DumpDatabaseStructureBindsTheOwnerName) {
  // A prefix with a quote is a value of the statement, not a piece of its text: no owner has it.
  auto reader = makeReader();
  reader->setTableNamePrefix("ma'in.");
  reader->DumpDatabaseStructure(settings->path("quoted.txt"), false);
  EXPECT_EQ(settings->read("quoted.txt"), "");
}

}  // namespace
