// The sample database: scripts, the dialect's functions, and records stored by the loader and
// reassembled from their segments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "common/utli_misc_non_utf8.h"
#include "db_test_helpers.h"
#include "db_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Dialect;

// Runs each test once per dialect against a fresh sample database; SetUp creates the database
// first and the reader from it, so a test body never starts with either one null.
class SampleDatabase : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db = makeSample(GetParam());
    // makeSample gives null when the PostgreSQL server is not configured; the skip leaves SetUp
    // before makeReader is reached, and gtest then skips the test body.
    if (!db) GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    reader = db->makeReader();
  }
  // Owns the sample; tests reach its writer, its dialect and its table prefix through it, and the
  // prefix is joined straight onto table names.
  std::unique_ptr<SampleDb> db;
  // The object the tests query through, bind inputs to and read rows from; the sample makes it
  // once the database exists.
  std::unique_ptr<TolbinerDllClass6> reader;
};

// Each TEST_P of this fixture runs for SQLite and for PostgreSQL, and dialectName names each
// instance.
INSTANTIATE_TEST_SUITE_P(Sample, SampleDatabase, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dialectName);

// Wraps record bytes and an id into a StoredRecord; every other field keeps its default until a
// test sets it, as the holdings test does with location, call number and history.
sampledb::StoredRecord stored(std::string record, std::int32_t id = 0) {
  sampledb::StoredRecord r;
  r.record = std::move(record);
  r.id = id;
  return r;
}

// Joins the segments as the reader does: each later segment starts at the next multiple of the
// block size.
std::string reassemble(const Rows& rows, std::size_t block) {
  std::string record;
  for (const auto& row : rows) {
    // Pads to the next multiple of block before each later segment; the outer modulo makes an
    // already full record add nothing. With block 990, a 990-byte first segment gets 0 spaces,
    // while a 980-byte one would get 10.
    if (!record.empty()) record.append((block - record.size() % block) % block, ' ');
    // Each row's first column is hex text from RAWTOHEX, so it is turned back into octets before
    // joining.
    record += UtliMiscNonUtf8::HexToString(row[0]);
  }
  return record;
}

// A minimal ISO 2709 record of control fields (tag, text) after the leader's type byte.
std::string makeRecord(char type, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    // Each field is its text followed by the field terminator 0x1e, and the field length counts
    // that terminator.
    const std::string field = text + "\x1e";
    // A directory entry is 12 characters: tag (3), field length (4) and start in the data (5),
    // plus the NUL; a tag that is not three characters, or a field of 10000 bytes or more, would
    // not fit and snprintf would cut it.
    char entry[13];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  directory += "\x1e";
  // The data starts after the 24-byte leader and the directory with its own terminator. For the
  // single field 001 "5001", the entry is 001000500000, the directory is 13 bytes, base is 37 and
  // length is 37 + 5 + 1 = 43.
  const std::size_t base = 24 + directory.size();
  // The final 1 is the record terminator 0x1d that is appended on return.
  const std::size_t length = base + data.size() + 1;
  char leader[25];
  // The 24-character leader holds the length at offsets 0–4, the type byte at offset 6, from which
  // the tests below see the kind read, and the base address at offsets 12–16.
  std::snprintf(leader, sizeof leader, "%05zun%c  a22%05zu   4500", length, type, base);
  return std::string(leader) + directory + data + "\x1d";
}

TEST(SampleScripts, SplitScriptDropsCommentsAndCutsAtLineEndSemicolons) {
  // The comment line and the blank line give nothing, the semicolon inside 'a;b' does not split
  // because it is not at a line end, and the last statement needs no semicolon.
  const auto statements = sampledb::SplitScript(
      "-- comment\nCREATE TABLE A (X INTEGER);\n\nINSERT INTO A\n  VALUES ('a;b');\nSELECT 1");
  EXPECT_EQ(statements,
            (std::vector<std::string>{"CREATE TABLE A (X INTEGER)", "INSERT INTO A\n  VALUES ('a;b')", "SELECT 1"}));
}

// A data source replaces its section whole; a driver sets its key and keeps the others; every
// other line stays as it was.
TEST(SampleScripts, WithIniSectionSetsOneSectionAndKeepsTheRest) {
  // One case per rule: text is the file before, expected is the file after setting Driver and
  // Database in section S; whole chooses replacing the section outright over setting only the
  // given keys.
  struct Case {
    const char* name;
    std::string text;
    bool whole;
    std::string expected;
  } cases[] = {
      {"empty file", "", true, "[S]\nDriver=D\nDatabase=x\n"},
      {"other sections kept, new one at the end", "[ODBC]\r\nTrace=No\r\n[Other]\r\nDriver=P", true,
       "[ODBC]\r\nTrace=No\r\n[Other]\r\nDriver=P\r\n[S]\r\nDriver=D\r\nDatabase=x\r\n"},
      {"a section of the name replaced whole, twice named", "[ s ]\nOld=1\n\n[A]\nk=v\n[S]\nDatabase=y\n", true,
       "[A]\nk=v\n[S]\nDriver=D\nDatabase=x\n"},
      {"keys set in place, others kept", "; drivers\n[s]\nDescription=d\n driver = old\nSetup=u\n\n[B]\nDriver=b\n",
       false, "; drivers\n[s]\nDescription=d\nDriver=D\nSetup=u\nDatabase=x\n\n[B]\nDriver=b\n"},
      {"a key added after the last line, cut short", "[S]\nDescription=d", false,
       "[S]\nDescription=d\nDriver=D\nDatabase=x\n"},
      {"commented key left alone", "[S]\n;Driver=c\n", false, "[S]\n;Driver=c\nDriver=D\nDatabase=x\n"},
  };
  // In the third case both [ s ] and [S] count as the section: the first is dropped with its
  // lines, and the second is rewritten in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Section and key names match regardless of case and surrounding blanks, as [ s ] and " driver
    // = old" show. New lines follow the file's own line ending, \n for an empty file, and missing
    // keys go at the end of their section.
    EXPECT_EQ(sampledb::WithIniSection(c.text, "S", {{"Driver", "D"}, {"Database", "x"}}, c.whole), c.expected);
  }
}

TEST(SampleScripts, ScriptTablesNamesEachCreatedTableWithItsPrefix) {
  // Only named CREATE TABLE statements count, with their prefix as written. The index, the view
  // and the unnamed table are left out, and a name is still found when the column list follows on
  // the next line or has no blank before it.
  EXPECT_EQ(sampledb::ScriptTables("-- t\nCREATE TABLE main.A (X INTEGER);\nCREATE INDEX I ON A (X);\n"
                                   "CREATE VIEW main.V AS SELECT 1;\n  CREATE TABLE  s.B(Y INTEGER);\nCREATE TABLE C;\n"
                                   "CREATE TABLE D\n  (Z INTEGER);\nCREATE TABLE (W INTEGER);"),
            (std::vector<std::string>{"main.A", "s.B", "C", "D"}));
  // The real schema script, written with the main. prefix, must give many tables, BIB_MASTER among
  // them.
  const auto tables = sampledb::ScriptTables(
      sampledb::SchemaScript(Dialect::SQLite, CORVEX_DB_SQL_DIR, "main."));
  EXPECT_GT(tables.size(), 30u);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "main.BIB_MASTER"), tables.end());
}

// A merge that cannot write one of the data-source files leaves both as they were; a file name
// that is a folder is refused before anything is written, by the check as by the merge.
TEST(SampleScripts, AMergeThatFailsChangesNeitherDataSourceFile) {
  namespace fs = std::filesystem;
  const std::vector<sampledb::DriverEntry> drivers{{"D", "/lib/d.so"}};
  const std::vector<sampledb::DataSourceEntry> sources{{"S", "D", {{"Database", "x"}}}};
  const std::string kDrivers = "[Other]\nDriver=/lib/o.so\n";
  // folderNamed is made a directory so that one write fails; checkRefuses tells whether
  // CheckDataSourceFiles already rejects it, which in these cases happens only when the folder has
  // a data-source file's own name, not the temporary one.
  const struct {
    const char* name;
    const char* folderNamed;  // made a folder
    bool driversThere;
    bool checkRefuses;
  } cases[] = {
      {"odbc.ini a folder", "odbc.ini", true, true},
      {"odbc.ini a folder, no odbcinst.ini", "odbc.ini", false, true},
      {"odbcinst.ini a folder", "odbcinst.ini", false, true},
      {"odbc.ini cannot be replaced", "odbc.ini.tmp", true, false},
      {"odbc.ini cannot be replaced, no odbcinst.ini", "odbc.ini.tmp", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps the cases from seeing each other's files; it is removed at the
    // end of each pass.
    const fs::path folder = dbtest::makeTempFolder();
    fs::create_directories(folder / c.folderNamed);
    if (c.driversThere) {
      std::ofstream(folder / "odbcinst.ini", std::ios::binary) << kDrivers;
    }
    // Returns the description of a platform::Error thrown by call, or an empty string when call
    // returns; any other exception type passes through.
    auto refusal = [&](const std::function<void()>& call) {
      try {
        call();
      } catch (const platform::Error& e) {
        return e.description();
      }
      return std::string();
    };
    const std::string checked = refusal([&] { sampledb::CheckDataSourceFiles(folder.string()); });
    if (c.checkRefuses) {
      EXPECT_NE(checked.find((folder / c.folderNamed).string() + " (Is a directory)"), std::string::npos) << checked;
    } else {
      EXPECT_EQ(checked, "");
    }
    const std::string merged = refusal([&] { sampledb::MergeDataSourceFiles(folder.string(), drivers, sources); });
    // The merge must name the file it failed on. find(".tmp") is npos for the plain names, so
    // substr keeps them whole, while odbc.ini.tmp is cut to odbc.ini.
    EXPECT_NE(merged.find(std::string(c.folderNamed).substr(0, std::string(c.folderNamed).find(".tmp"))),
              std::string::npos)
        << merged;
    // An odbcinst.ini that existed keeps its exact bytes, and one that did not exist is not
    // created, unless that name is the folder itself.
    if (c.driversThere) {
      std::ifstream in(folder / "odbcinst.ini", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kDrivers);
    } else if (std::string(c.folderNamed) != "odbcinst.ini") {
      EXPECT_FALSE(fs::exists(folder / "odbcinst.ini"));
    }
    // odbc.ini never exists before the merge here, so it must still be absent afterwards, except
    // where its name is the folder.
    if (std::string(c.folderNamed) != "odbc.ini") {
      EXPECT_FALSE(fs::exists(folder / "odbc.ini"));
    }
    fs::remove_all(folder);
  }
}

TEST(SampleScripts, RecordHelpersReadKindControlFieldsAndSegments) {
  // A holdings record with 001 5001 and 004 12: type byte x gives Holdings, z gives Authority and
  // a gives Bibliographic.
  const std::string record = makeRecord('x', {{"001", "5001"}, {"004", "12"}});
  EXPECT_EQ(sampledb::KindOfRecord(record), sampledb::RecordKind::Holdings);
  EXPECT_EQ(sampledb::KindOfRecord(makeRecord('z', {})), sampledb::RecordKind::Authority);
  EXPECT_EQ(sampledb::KindOfRecord(makeRecord('a', {})), sampledb::RecordKind::Bibliographic);
  EXPECT_EQ(sampledb::ControlField(record, "004"), "12");
  // A missing control field gives an empty string, not an error.
  EXPECT_EQ(sampledb::ControlField(record, "005"), "");
  // 2080 bytes in 990-byte segments give 990, 990 and the remaining 100.
  const auto parts = sampledb::Segments(std::string(2080, 'a'), 990);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].size(), 100u);
  const auto records = sampledb::ReadRecordFile(std::string(CORVEX_FIXTURES_DIR) + "/db/two-novels.mrc");
  ASSERT_EQ(records.size(), 2u);
  // Each record read from the file keeps its 0x1d terminator.
  EXPECT_EQ(records[1].back(), '\x1d');
}

TEST_P(SampleDatabase, DialectFunctionsWorkOnBytes) {
  // CHR(200) gives the single octet C8, HEXTORAW and RAWTOHEX round-trip, RAWTOHEX of text gives
  // its bytes, and text joined to a raw value gives text.
  EXPECT_EQ(query(*reader, "SELECT RAWTOHEX(CHR(200)), RAWTOHEX(HEXTORAW('41C81F')), RAWTOHEX('Ab'), "
                           "'x' || HEXTORAW('4243')"),
            (Rows{{"C8", "41C81F", "4162", "xBC"}}));
}

TEST_P(SampleDatabase, TextColumnsKeepEightBitOctets) {
  // Mixes an escape, octets above 0x7F and 0xFF, so the hex column shows each byte kept exactly as
  // written.
  const std::string heading = "\x1b\x80\xC8\xE1" "abc\xFF";
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  loader.InsertRow("BIB_INDEX", {{"BIB_ID", 5}, {"INDEX_CODE", std::string("245A")}, {"DISPLAY_HEADING", heading}});
  EXPECT_EQ(query(*reader, "SELECT RAWTOHEX(DISPLAY_HEADING), DISPLAY_HEADING FROM " + db->prefix() + "BIB_INDEX"),
            (Rows{{"1B80C8E1616263FF", heading}}));
  // Binding the same octets as input text must match the stored value, so the comparison is byte
  // for byte as well.
  reader->BindInputText(1, heading);
  EXPECT_EQ(query(*reader, "SELECT BIB_ID FROM " + db->prefix() + "BIB_INDEX WHERE DISPLAY_HEADING = ?"), (Rows{{"5"}}));
}

TEST_P(SampleDatabase, LikeIsCaseSensitiveAndSelectDistinctWorks) {
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  // Rows 1 and 2 hold main and row 3 holds Main, so a case-blind LIKE would count 3 for both
  // patterns.
  for (int id : {1, 2, 3}) {
    loader.InsertRow("LOCATION", {{"LOCATION_ID", id}, {"LOCATION_CODE", std::string(id == 3 ? "Main" : "main")}});
  }
  const std::string table = db->prefix() + "LOCATION";
  EXPECT_EQ(query(*reader, "SELECT COUNT(*) FROM " + table + " WHERE LOCATION_CODE LIKE 'm%'"), (Rows{{"2"}}));
  EXPECT_EQ(query(*reader, "SELECT COUNT(*) FROM " + table + " WHERE LOCATION_CODE LIKE 'M%'"), (Rows{{"1"}}));
  // DISTINCT keeps both spellings, and Main sorts first because 'M' (0x4D) comes before 'm'
  // (0x6D).
  EXPECT_EQ(query(*reader, "SELECT DISTINCT LOCATION_CODE FROM " + table + " ORDER BY LOCATION_CODE"),
            (Rows{{"Main"}, {"main"}}));
}

TEST_P(SampleDatabase, DataDictionaryViewNamesTheOwner) {
  // The owner is the prefix in capitals without its last character; for SQLite that is MAIN.
  std::string owner = platform::asciiUpper(db->prefix());
  owner.pop_back();
  if (GetParam() == Dialect::SQLite) {
    EXPECT_EQ(owner, "MAIN");
  }
  // BIB_DATA must list exactly its three columns under that owner in the data-dictionary view.
  EXPECT_EQ(query(*reader, "SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER='" + owner +
                               "' AND TABLE_NAME = 'BIB_DATA' ORDER BY TABLE_NAME, COLUMN_NAME"),
            (Rows{{"BIB_DATA", "BIB_ID"}, {"BIB_DATA", "RECORD_SEGMENT"}, {"BIB_DATA", "SEQNUM"}}));
}

TEST_P(SampleDatabase, SegmentsReassembleToTheStoredRecordByteForByte) {
  std::string record;
  // Every byte value from 0 to 255 appears eight times and then 32 more (2048 + 32), so the round
  // trip covers all octets.
  for (int i = 0; i < 2080; ++i) record += static_cast<char>(i % 256);
  // Offset 6 is the type byte; a makes the record bibliographic, so it is stored in BIB_DATA.
  record[6] = 'a';
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  // Store returns the id it stored under, here the one given.
  EXPECT_EQ(loader.Store(stored(record, 900)), 900);
  const auto rows = query(*reader, "SELECT RAWTOHEX(RECORD_SEGMENT), SEQNUM FROM " + db->prefix() +
                                       "BIB_DATA WHERE BIB_ID = 900 ORDER BY SEQNUM");
  ASSERT_EQ(rows.size(), 3u);
  // 1980 hex digits are 990 octets, and the last segment's 200 digits are the remaining 100.
  EXPECT_EQ(rows[0][0].size(), 1980u);
  EXPECT_EQ(rows[2][0].size(), 200u);
  EXPECT_EQ(rows[2][1], "3");
  // Full segments get no padding, so the joined octets equal the record.
  EXPECT_EQ(reassemble(rows, 990), record);
  // A column read as binary comes back as its octets.
  const auto set = run(*reader, "SELECT RECORD_SEGMENT FROM " + db->prefix() + "BIB_DATA WHERE BIB_ID = 900 AND SEQNUM = 3");
  // Asking for SQL_C_BINARY before fetching makes CurrentRow return the raw octets instead of hex,
  // here the last 100 bytes.
  reader->ResultSetColumnDataType(1, SQL_C_BINARY);
  reader->GetNextRow(set);
  EXPECT_EQ(reader->CurrentRow(1), record.substr(1980));
}

TEST_P(SampleDatabase, ReadOnlySignOnCannotWrite) {
  // SQLite gives the fixture no separate read-only sign-on to test.
  if (GetParam() == Dialect::SQLite) GTEST_SKIP() << "SQLite has no sign-ons";
  reader->setSQLString("INSERT INTO " + db->prefix() + "VERSIONS (VERSION, MODULE) VALUES ('1', 'X')");
  // The insert through the reader's read-only sign-on must raise error number kBase + 0x3E8
  // instead of writing.
  EXPECT_EQ(raised([&] { reader->ExecuteSQL(0); }).number(), kBase + 0x3E8);
}

TEST_P(SampleDatabase, LoaderStoresMasterHistoryAndLinkRows) {
  sampledb::RunScript(db->writer(), [&] {
    std::string script = "INSERT INTO @PREFIX@VERSIONS (VERSION, MODULE) VALUES ('2024.1.0', 'DATABASE');\n";
    // Replaces every @PREFIX@ (8 characters) with the table prefix; the lambda runs at once and
    // hands the finished script to RunScript.
    for (std::size_t at; (at = script.find("@PREFIX@")) != std::string::npos;) script.replace(at, 8, db->prefix());
    return script;
  }());
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  std::vector<std::int32_t> ids;
  for (const auto& record : sampledb::ReadRecordFile(std::string(CORVEX_FIXTURES_DIR) + "/db/two-novels.mrc")) {
    // No id is given, so each record is stored under the id Store returns; the first of these
    // links the holdings record below.
    ids.push_back(loader.Store(stored(record)));
  }
  ASSERT_EQ(ids.size(), 2u);
  const std::string p = db->prefix();
  // The 004 holds the first bib id, from which the BIB_MFHD row comes. The 600-byte 852 makes the
  // record about 670 bytes, hence three 300-byte segments in MFHD_DATA.
  const std::string holdings = makeRecord('x', {{"001", "5001"}, {"004", std::to_string(ids[0])},
                                                {"852", std::string(600, 'h')}});
  auto holdingsRow = stored(holdings);
  holdingsRow.locationId = 2;
  holdingsRow.displayCallNumber = "PZ7 .A1";
  holdingsRow.history = {{"2024-01-02 10:00:00", "cat1", 1}, {"2025-03-04 11:00:00", "cat2", 2}};
  loader.Store(holdingsRow);
  EXPECT_EQ(query(*reader, "SELECT MFHD_ID, SEQNUM FROM " + p + "MFHD_DATA ORDER BY SEQNUM"),
            (Rows{{"5001", "1"}, {"5001", "2"}, {"5001", "3"}}));
  EXPECT_EQ(reassemble(query(*reader, "SELECT RAWTOHEX(RECORD_SEGMENT) FROM " + p +
                                          "MFHD_DATA WHERE MFHD_ID = 5001 ORDER BY SEQNUM"),
                       300),
            holdings);
  EXPECT_EQ(query(*reader, "SELECT BIB_ID FROM " + p + "BIB_MFHD WHERE MFHD_ID = '5001' ORDER BY BIB_ID"),
            (Rows{{std::to_string(ids[0])}}));
  // Fields not set on the StoredRecord come back as N, an empty normalized call number and
  // call-number type 0, while location and display call number are as set.
  EXPECT_EQ(query(*reader, "SELECT SUPPRESS_IN_OPAC, LOCATION_ID, NORMALIZED_CALL_NO, DISPLAY_CALL_NO, CALL_NO_TYPE "
                           "FROM " + p + "MFHD_MASTER WHERE MFHD_ID = '5001'"),
            (Rows{{"N", "2", "", "PZ7 .A1", "0"}}));
  // A bibliographic record stored with no extras gets N and library 1.
  EXPECT_EQ(query(*reader, "SELECT SUPPRESS_IN_OPAC, LIBRARY_ID FROM " + p + "BIB_MASTER WHERE BIB_ID = " +
                               std::to_string(ids[1])),
            (Rows{{"N", "1"}}));
  // Of the two history entries, only the second has an action type other than 1.
  EXPECT_EQ(query(*reader, "SELECT ACTION_DATE, OPERATOR_ID FROM " + p +
                               "MFHD_HISTORY WHERE MFHD_ID = 5001 AND ACTION_TYPE_ID <> 1 ORDER BY ACTION_DATE DESC"),
            (Rows{{"2025-03-04 11:00:00", "cat2"}}));
  // The selection by history dates, as the run builds it.
  EXPECT_EQ(query(*reader, "SELECT DISTINCT T1.MFHD_ID FROM " + p +
                               "MFHD_HISTORY T1 WHERE T1.ACTION_DATE BETWEEN TO_DATE('2025 03 04', 'yyyy mm dd') "
                               "AND TO_DATE('2025 03 05', 'yyyy mm dd')"),
            (Rows{{"5001"}}));
  // TO_DATE with the 'yyyy mm dd' pattern is used on BIB_HISTORY too, where this one-day window
  // must hold two rows.
  EXPECT_EQ(query(*reader, "SELECT COUNT(*) FROM " + p +
                               "BIB_HISTORY T1 WHERE T1.ACTION_DATE BETWEEN TO_DATE('2024 01 02', 'yyyy mm dd') "
                               "AND TO_DATE('2024 01 03', 'yyyy mm dd')"),
            (Rows{{"2"}}));
  EXPECT_EQ(query(*reader, "SELECT VERSION FROM " + p + "VERSIONS WHERE MODULE = 'DATABASE'"), (Rows{{"2024.1.0"}}));
}

TEST_P(SampleDatabase, RowWritersAddRowsForEachStoredRecord) {
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  // The row writer is called on each Store with the loader, the record, its kind and its id; this
  // one adds an index row for authorities only.
  loader.AddRowWriter([](sampledb::RecordLoader& l, const sampledb::StoredRecord&, sampledb::RecordKind kind,
                         std::int32_t id) {
    if (kind == sampledb::RecordKind::Authority) {
      l.InsertRow("AUTH_INDEX", {{"AUTH_ID", id}, {"INDEX_CODE", std::string("A00A")},
                                 {"NORMAL_HEADING", std::string("SMITH JOHN")}});
    }
  });
  // No id is given, and AUTH_ID comes out as 77, the record's 001.
  loader.Store(stored(makeRecord('z', {{"001", "77"}})));
  EXPECT_EQ(query(*reader, "SELECT AUTH_ID, INDEX_CODE FROM " + db->prefix() +
                               "AUTH_INDEX WHERE NORMAL_HEADING LIKE 'SMITH%'"),
            (Rows{{"77", "A00A"}}));
}

TEST_P(SampleDatabase, ReferenceRowsScriptLoads) {
  sampledb::RunScript(db->writer(), [&] {
    // The rows script uses the same @PREFIX@ placeholder, which is replaced before the script
    // runs.
    std::ifstream in(std::string(CORVEX_DB_SQL_DIR) + "/sample_rows.sql");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at; (at = text.find("@PREFIX@")) != std::string::npos;) text.replace(at, 8, db->prefix());
    return text;
  }());
  // Joins operator cat1 to its profile's security locations, which the loaded script must set to
  // location 1.
  EXPECT_EQ(query(*reader, "SELECT T2.LOCATION_ID FROM " + db->prefix() + "CAT_OPERATOR T1, " + db->prefix() +
                               "CAT_SECURITY_LOCS T2 WHERE T1.OPERATOR_ID = 'cat1' AND T2.CAT_PROFILE_ID = "
                               "T1.CAT_PROFILE_ID"),
            (Rows{{"1"}}));
}

}  // namespace
