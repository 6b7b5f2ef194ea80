// The validation object's database reader: priming, the standard-number duplicate search
// (error 51), the linking-entry links (error 54) and the authority look-up of the subject test,
// on the sample database (SQLite; PostgreSQL when $CORVEX_PG_SETTINGS is set).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/ini.h"
#include "db/db_test_support.h"
#include "db/reader_test_support.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

const std::string kSearchedBook = "00000nam a2200000 i 4500";
const std::string kOwnId = "9999";

// The texts of the errors with the rule number.
std::vector<std::string> errorTexts(const RulexClassUtf8& r, int rule) {
  std::vector<std::string> out;
  for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
    const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
    if (m.RuleNumber == rule) out.push_back(m.Text);
  }
  return out;
}

// Each row sets prefix, DSN, user and password, lends the two handles or not, and states whether
// priming succeeds: an empty prefix never primes; without lent handles all three sign-on values
// are needed; with lent handles a prefix alone is enough.
TEST(ReaderPriming, NeedsAPrefixAndLentHandlesOrAFullSignOn) {
  int environment = 0, database = 0;  // any non-null handles: priming only lends them
  // The last row shows that lent handles do not stop a full sign-on from being handed on as well;
  // DSN and uID are then still compared at 67.
  const struct {
    std::string prefix, dsn, uid, pwd;
    bool handles, primed;
  } cases[] = {
      {"", "dsn", "me", "pw", true, false},     {"lib", "dsn", "", "pw", false, false},
      {"lib", "", "me", "pw", false, false},    {"lib", "dsn", "me", "", false, false},
      {"lib", "dsn", "me", "pw", false, true},  {"lib", "", "", "", true, true},
      {"lib", "dsn", "me", "pw", true, true},  // the reader checks its sign-on even on lent handles
  };
  for (const auto& c : cases) {
    RulexClassUtf8 r;
    r.setTableNamePrefix(c.prefix);
    r.setDSN(c.dsn);
    r.setuID(c.uid);
    r.setPWD(c.pwd);
    if (c.handles) {
      r.setEnvironmentHandle(&environment);
      r.setDatabaseHandle(&database);
    }
    // A fresh object per row, so each row primes once; the repeated call at 74 checks that a
    // second priming changes nothing.
    A::primeReader(r);
    EXPECT_EQ(A::readerPrimed(r), c.primed) << c.prefix << "/" << c.dsn << "/" << c.uid << "/" << c.pwd;
    if (!c.primed) continue;
    // The prefix is handed on with a dot added, so "lib" becomes "lib.".
    EXPECT_EQ(A::reader(r).TableNamePrefix(), "lib.");
    // The all-empty row gives the reader no DSN or user to compare, so these checks run only when
    // a DSN was given.
    if (!c.dsn.empty()) {
      EXPECT_EQ(A::reader(r).DSN(), c.dsn);
      EXPECT_EQ(A::reader(r).uID(), c.uid);
    }
    // The reader gets the lent database handle only when handles were set; otherwise it holds
    // SQL_NULL_HANDLE.
    EXPECT_EQ(A::reader(r).DatabaseHandle(), c.handles ? static_cast<SQLHANDLE>(&database) : SQL_NULL_HANDLE);
    // Once: later values are not handed on.
    r.setTableNamePrefix("other");
    A::primeReader(r);
    EXPECT_EQ(A::reader(r).TableNamePrefix(), "lib.");
  }
}

// Each test runs once per dialect, against a fresh sample database with the rows of
// sample_rows.sql and whatever it seeds itself.
class DatabaseSearchTest : public ::testing::TestWithParam<sampledb::Dialect> {
 protected:
  void SetUp() override {
    // The settings folder is made first and released last in TearDown, so it outlives the database
    // and loader that may write into it.
    settings_ = std::make_unique<dbtest::SettingsFolder>();
    db_ = dbtest::makeSample(GetParam());
    // makeSample yields nothing when the PostgreSQL server isn't configured, and the test is then
    // skipped, not failed.
    if (!db_) GTEST_SKIP() << "PostgreSQL test server not configured (scripts/pg_test_server start)";
    std::ifstream in(std::string(CORVEX_DB_SQL_DIR) + "/sample_rows.sql", std::ios::binary);
    std::string script{std::istreambuf_iterator<char>(in), {}};
    // Every "@PREFIX@" placeholder (8 characters, hence the 8) becomes this sample's table prefix;
    // the search restarts from the front after each replacement.
    for (std::size_t at; (at = script.find("@PREFIX@")) != std::string::npos;) script.replace(at, 8, db_->prefix());
    sampledb::RunScript(db_->writer(), script);
    // The loader writes through the sample's writer session, under the same dialect and prefix.
    loader_ = std::make_unique<sampledb::RecordLoader>(db_->writer(), db_->dialect(), db_->prefix());
  }
  void TearDown() override {
    // Released in reverse order of creation: the loader uses the database's writer, so it must go
    // before the database does.
    loader_.reset();
    db_.reset();
    settings_.reset();
  }

  // A stored record with the ID and one index row under the code, keyed as the index keys it.
  void seed(std::int32_t id, const std::string& indexCode, const std::string& normal, const std::string& display,
            std::int32_t library = 1) {
    // insert(...).second is true only the first time an ID is seen, so each record is stored once
    // while later calls for the same ID add further index rows.
    if (stored_.insert(id).second) {
      sampledb::StoredRecord s;
      // The stored record's 001 is its ID, so seed(1001, ...) yields a record whose 001 is "1001".
      s.record = isoRecord(kSearchedBook, {{"001", std::to_string(id)}, {"245", "10$aT"}});
      s.id = id;
      s.libraryId = library;
      loader_->Store(s);
    }
    // INDEX_CODE joins tag and subfield code ("020A", "0359"); NORMAL_HEADING is the form searched
    // (e.g. "OCM12345") and DISPLAY_HEADING the shown form (e.g. "(OCoLC)ocm12345"), which some
    // searches also test.
    loader_->InsertRow("BIB_INDEX", {{"BIB_ID", id},
                                     {"INDEX_CODE", indexCode},
                                     {"NORMAL_HEADING", normal},
                                     {"DISPLAY_HEADING", display}});
  }

  // A validation object signed on to the sample, holding a book with the fields.
  void connect(RulexClassUtf8& r, const std::vector<marc_test::IsoField>& fields, const std::string& own = kOwnId) {
    // The reader's sign-on comes from the [Reader] section of the sample's own settings file.
    r.setDSN(Ini::ReadIniKeyOrEmpty(db_->settingsFile(), "Reader", "DSN", 256));
    r.setuID(Ini::ReadIniKeyOrEmpty(db_->settingsFile(), "Reader", "uID", 256));
    r.setPWD(Ini::ReadIniKeyOrEmpty(db_->settingsFile(), "Reader", "PWD", 256));
    r.setTableNamePrefix(db_->prefix());
    // Every owning library counts unless a test turns this off and names a library, as at 262 and
    // 298.
    r.setBibDupAllOwning(true);
    // The record's own 001 goes first; the searches pass over stored records with that ID.
    std::vector<marc_test::IsoField> all{{"001", own}};
    all.insert(all.end(), fields.begin(), fields.end());
    r.setMarcRecordIn(isoRecord(kSearchedBook, all));
  }

  // The duplicate messages of a book with the field, the list and the 001 given.
  std::vector<std::string> duplicates(const std::string& list, const std::string& tag, const std::string& field,
                                      const std::string& own = kOwnId) {
    RulexClassUtf8 r;
    r.setStandardNumbersToTestForDuplication(list);
    connect(r, {{tag, field}}, own);
    A::primeReader(r);
    // FldFindFirst places the record on the first field with the tag, and FldText then gives that
    // field's text; without such a field an empty text is searched.
    A::checkDuplicates(r, tag, A::record(r).FldFindFirst(tag, "") ? A::record(r).FldText() : std::string());
    // Only error 51's messages, stored under rule number -51, are returned.
    return errorTexts(r, -51);
  }

  // Statements the reader ran for the call (after a first search that tested the database).
  template <typename F>
  std::int64_t statements(RulexClassUtf8& r, F&& f) {
    // Counts the statements the call ran by comparing the reader's running total before and after.
    const std::int64_t before = A::reader(r).StatementsExecuted();
    f();
    return A::reader(r).StatementsExecuted() - before;
  }

  std::unique_ptr<dbtest::SettingsFolder> settings_;
  std::unique_ptr<dbtest::SampleDb> db_;
  std::unique_ptr<sampledb::RecordLoader> loader_;
  // IDs already stored by seed in this test, so a record is stored only once.
  std::set<std::int32_t> stored_;
};

// dialectName names each instantiation after its dialect.
INSTANTIATE_TEST_SUITE_P(Dialects, DatabaseSearchTest,
                         ::testing::Values(sampledb::Dialect::SQLite, sampledb::Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(DatabaseSearchTest, StandardNumberDuplicates) {
  // ISBN 0123456789: its stem, 978 + stem under 020, and under 024; the record itself too.
  seed(1001, "020A", "0123456789", "0123456789");
  // 978 plus the nine-digit stem 012345678 plus its own check digit; it matches the ISBN-10 row
  // 1001 through the shared stem.
  seed(1002, "020A", "9780123456786", "9780123456786");
  seed(1003, "024A", "9780123456786", "9780123456786");
  // The record under validation (001 9999); it never appears in the expected messages below.
  seed(9999, "020A", "0123456789", "0123456789");
  // 0-19-852663-6: the stem 019852663, not 0198526.
  seed(1011, "020A", "0198526636", "0198526636");
  // Shares "0198526" with 1011 but not the stem 019852663, so it never matches.
  seed(1012, "020A", "0198526999", "0198526999");
  // OCLC numbers: rows count only with "(OCoLC)" in their display form.
  seed(1101, "019A", "12345", "(OCoLC)12345");
  seed(1102, "035A", "12345", "(OCoLC)12345");
  seed(1103, "035A", "OCM12345", "(OCoLC)ocm12345");
  seed(1104, "035A", "00012345", "(OCoLC)00012345");
  seed(1105, "035A", "OCM00012345", "(OCoLC)ocm00012345");
  // Same normal heading as 1102, but without "(OCoLC)" in its display form it is never listed.
  seed(1106, "035A", "12345", "(XyZ)12345");
  seed(1111, "019A", "12345678", "(OCoLC)12345678");
  seed(2222, "035A", "12345678", "(OCoLC)12345678");
  // Quotes in a number.
  seed(1301, "035A", "O'B1", "(XyZ)O'B1");

  // Each row gives the list of tags and subfields to test, the field searched and the one expected
  // message (empty for none). IDs found under the searched tag are joined by ", "; an ID found
  // under another tag is followed by that tag in parentheses, e.g. "1001 (020) 1002 (020) 1003"
  // for a 024 search.
  const struct {
    std::string list, tag, field, message;
  } cases[] = {
      {"020/a", "020", "  $a0123456789$c$10.00",
       "020 (0123456789) also occurs in 1001, 1002, 1003 (024)"},
      {"020/a", "020", "  $a123456789", "020 (123456789) also occurs in 1001, 1002, 1003 (024)"},
      {"020/a", "020", "  $a978-0-12-345678-6 (pbk.)",
       "020 (978-0-12-345678-6 (pbk.)) also occurs in 1001, 1002, 1003 (024)"},
      {"020/a", "020", "  $a0-19-852663-6", "020 (0-19-852663-6) also occurs in 1011"},
      {"022/a 020/*", "020", "  $a0123456789$z0-19-852663-6",
       "020 (0123456789) also occurs in 1011, 1001, 1002, 1003 (024)"},
      {"024/a", "024", "3 $a9780123456786", "024 (9780123456786) also occurs in 1001 (020) 1002 (020) 1003"},
      // A number too short to identify a record searches nothing.
      {"024/a", "024", "3 $a978 (pbk.)", ""},
      {"024/a", "024", "3 $a978-", ""},
      {"020/a", "020", "  $a978", ""},
      {"020/a", "020", "  $a0-12 (pbk.)", ""},
      {"035/a", "035", "  $a(OCoLC)ocm0012345",
       "035 ((OCoLC)ocm0012345) also occurs in 1101 (019) 1102, 1103, 1104, 1105"},
      {"035/a", "035", "  $a(OCoLC)12345678", "035 ((OCoLC)12345678) also occurs in 1111 (019) 2222"},
      {"019/a 035/a", "019", "  $aocm12345", "019 (ocm12345) also occurs in 1101, 1102 (035) 1103 (035) 1104 (035) 1105 (035)"},
      {"035/a", "035", "  $a(XyZ)O'B1", "035 ((XyZ)O'B1) also occurs in 1301"},
      {"035/a", "035", "  $a(OCoLC)000", ""},
      {"035/a", "035", "  $a(XyZ)12345x", ""},
      {"035/a", "035", "  $a(XyZ)12345$a(XyZ)1234y", ""},  // ends the whole field
      {"020", "020", "  $a0123456789", ""},
      {"020/a", "020", "  $a$a0123456789", "020 (0123456789) also occurs in 1001, 1002, 1003 (024)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(duplicates(c.list, c.tag, c.field),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.list << " " << c.field;
  // The record itself, also under an 001 of letters and digits.
  for (const std::string own : {"1001", " 1001 ", "tes1001", "x1001"})
    EXPECT_EQ(duplicates("020/a", "020", "  $a0123456789", own),
              std::vector<std::string>{"020 (0123456789) also occurs in 9999, 1002, 1003 (024)"})
        << own;
  // "t-1001" is not read as 1001, so 1001 stays in the list.
  const auto other = duplicates("020/a", "020", "  $a0123456789", "t-1001");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_NE(other.front().find("1001, "), std::string::npos) << other.front();
}

// Checks how often the duplicate search reports for one record depending on MakeNoChange: twice
// with it set, once without.
TEST_P(DatabaseSearchTest, EachEvaluatingRulePassSearches) {
  seed(1001, "020A", "0123456789", "0123456789");
  // The tag tables come from a fixture copied into the test's settings folder, with an empty cache
  // folder for the compressed tables.
  std::filesystem::copy(fixturePath("validate/tags2000"), settings_->folder(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(settings_->path("cache"));
  RulexClassUtf8 r;
  r.setTagTablePath(settings_->path("tables/marc"));
  r.setConfigurationFilePath(settings_->path("config"));
  r.setCompressedTagTablePath(settings_->path("cache"));
  r.setTagTableFormat("V");
  r.setStandardNumbersToTestForDuplication("020/a");
  connect(r, {{"008", "030101s2003    xxu           000 0 eng d"}, {"020", "  $a0123456789"}, {"245", "10$aT"}});
  // The record is read back from the object, so both runs validate exactly the same record text.
  const std::string record = r.MarcRecordIn();
  r.setMakeNoChange(true);
  r.ValidateMarcRecord(record);
  EXPECT_EQ(errorTexts(r, -51), std::vector<std::string>(2, "020 (0123456789) also occurs in 1001"));
  // The messages of the first run are not expected in the second: it reports its single message
  // alone.
  r.setMakeNoChange(false);
  r.ValidateMarcRecord(record);
  EXPECT_EQ(errorTexts(r, -51), std::vector<std::string>(1, "020 (0123456789) also occurs in 1001"));
}

TEST_P(DatabaseSearchTest, DuplicateSearchCountsAndOwningLibrary) {
  seed(1001, "020A", "0123456789", "0123456789", 2);
  RulexClassUtf8 r;
  r.setStandardNumbersToTestForDuplication("020/a 035/a");
  connect(r, {{"020", "  $a0123456789"}});
  A::primeReader(r);
  // The first search also tests the database, so it runs before the counted cases and their counts
  // hold only searches.
  A::checkDuplicates(r, "020", "\x1F" "a0123456789");  // tests the database once
  ASSERT_EQ(errorTexts(r, -51).size(), 1u);
  // Statements per field: an OCLC number with "ocm" takes 5, one without takes 3, "(XyZ)123" takes
  // 1, "(OCoLC)000" and "ABC123x" none, and an ISBN 3 ending under 024.
  const struct {
    std::string tag, field;
    std::int64_t searches;
  } cases[] = {
      {"035", "\x1F" "a(OCoLC)ocm0087654", 5}, {"035", "\x1F" "a(OCoLC)87654321", 3},
      {"035", "\x1F" "a(OCoLC)000", 0},         {"035", "\x1F" "aABC123x", 0},
      {"035", "\x1F" "a(XyZ)123", 1},            {"020", "\x1F" "a1111111111", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statements(r, [&] { A::checkDuplicates(r, c.tag, c.field); }), c.searches) << c.field;
    if (c.searches) {
      // The reader keeps the tag of its last search: 024 after an ISBN, 035 after an OCLC number.
      EXPECT_EQ(A::reader(r).StandardNumberTag(), c.tag == "020" ? "024" : "035") << c.field;
    }
  }
  // The last ISBN search used 978 plus the stem: 1111111111 loses its check digit to give
  // 111111111, hence "978111111111".
  EXPECT_EQ(A::reader(r).StandardNumber(), "978111111111");
  // Only the wanted owning library counts; without BibDupAllOwning and a library nothing does.
  r.setBibDupAllOwning(false);
  // Messages are cleared so each check below is judged on its own output.
  A::clearMessages(r);
  A::checkDuplicates(r, "020", "\x1F" "a0123456789");
  EXPECT_TRUE(errorTexts(r, -51).empty());
  // The sample record 1001 was seeded with library 2, so naming library 2 makes it count again.
  r.setVgerBibOwningLibrary("2");
  A::checkDuplicates(r, "020", "\x1F" "a0123456789");
  EXPECT_EQ(errorTexts(r, -51), std::vector<std::string>{"020 (0123456789) also occurs in 1001"});
}

// Shows that found rows are kept across searches of the same number, across records, until a
// connection value is set again.
TEST_P(DatabaseSearchTest, ARepeatedDuplicateSearchUsesTheRowsFoundBefore) {
  seed(1001, "020A", "0123456789", "0123456789", 2);
  seed(1002, "020A", "0123456789", "0123456789", 1);
  seed(1003, "035A", "OCM87654321", "(OCoLC)ocm87654321");
  RulexClassUtf8 r;
  r.setStandardNumbersToTestForDuplication("020/a 035/a");
  // The record's own 001 is 1001, so the first search finds 1001 but passes over it.
  connect(r, {{"020", "  $a0123456789"}, {"035", "  $a(OCoLC)87654321"}}, "1001");
  A::primeReader(r);
  const std::string isbn = "\x1F" "a0123456789", oclc = "\x1F" "a(OCoLC)ocm87654321";
  // The first search runs its statements; the record itself (1001) is passed over.
  EXPECT_GT(statements(r, [&] { A::checkDuplicates(r, "020", isbn); }), 0);
  EXPECT_GT(statements(r, [&] { A::checkDuplicates(r, "035", oclc); }), 0);
  const std::vector<std::string> first = errorTexts(r, -51);
  EXPECT_EQ(first, (std::vector<std::string>{"020 (0123456789) also occurs in 1002",
                                             "035 ((OCoLC)ocm87654321) also occurs in 1003"}));
  // Another record with the same numbers: 1001 now counts; its library is read only when wanted.
  const struct {
    bool allOwning;
    std::string library;
    std::vector<std::string> expected;
  } cases[] = {
      {true, "", {"020 (0123456789) also occurs in 1001, 1002", "035 ((OCoLC)ocm87654321) also occurs in 1003"}},
      {false, "2", {"020 (0123456789) also occurs in 1001"}},
      {false, "1", {"020 (0123456789) also occurs in 1002", "035 ((OCoLC)ocm87654321) also occurs in 1003"}},
  };
  for (const auto& c : cases) {
    // A new record with 001 9999 and only an 020; the 035 number is still checked directly at 304.
    connect(r, {{"020", "  $a0123456789"}}, "9999");
    r.setBibDupAllOwning(c.allOwning);
    r.setVgerBibOwningLibrary(c.library);
    A::clearMessages(r);
    // No search statement runs again; a record not retrieved before is retrieved once.
    statements(r, [&] {
      A::checkDuplicates(r, "020", isbn);
      A::checkDuplicates(r, "035", oclc);
    });
    EXPECT_EQ(errorTexts(r, -51), c.expected) << c.library;
  }
  // Still the last number searched in the first round; the cached checks since then searched
  // nothing.
  EXPECT_EQ(A::reader(r).StandardNumber(), "ocm87654321");
  A::clearMessages(r);
  r.setBibDupAllOwning(true);
  // All rows and libraries are known by now, so a repeat runs no statement at all.
  EXPECT_EQ(statements(r, [&] { A::checkDuplicates(r, "020", isbn); }), 0);
  // New connection values empty the rows kept: the number is searched again.
  r.setDSN(r.DSN());
  EXPECT_GT(statements(r, [&] { A::checkDuplicates(r, "020", isbn); }), 0);
  // Two equal messages because messages were not cleared between the checks at 311 and 314.
  EXPECT_EQ(errorTexts(r, -51), (std::vector<std::string>(2, "020 (0123456789) also occurs in 1001, 1002")));
}

// The linking-field test against the index: $x numbers are sought under 022, $w numbers under the
// index their prefix names, and $w with the NUC code under the record ID or a 0359 row.
TEST_P(DatabaseSearchTest, LinkingEntryLinks) {
  seed(2001, "010A", "85012345", "85012345");
  seed(2101, "019A", "1234567", "(OCoLC)1234567");
  seed(2102, "035A", "1234567", "(OCoLC)1234567");
  seed(2103, "035A", "OCM1234567", "(OCoLC)ocm1234567");
  seed(2104, "035A", "01234567", "(OCoLC)01234567");
  seed(2105, "035A", "OCM01234567", "(OCoLC)ocm01234567");
  seed(2106, "035A", "1234567", "(XyZ)1234567");
  seed(2201, "0359", "ABC1", "abc1");
  seed(2301, "022A", "1234 5679", "1234-5679");
  seed(2401, "035A", "12345678", "(OCoLC)12345678");
  seed(2402, "019A", "12345678", "(OCoLC)12345678");
  seed(2501, "035A", "QQ9", "(CaOONL)qq9");
  seed(2502, "035A", "QQ9", "(XyZ)qq9");
  seed(9999, "022A", "1234 5679", "1234-5679");

  RulexClassUtf8 r;
  // With "XXU" as the NUC code, $w(XXU)2001 is read as a record ID and not as a number of another
  // agency.
  r.setNucCode("XXU");
  // 759 and 790 yield no messages, nor does the $w without a parenthesized prefix; 789's $y
  // reports nothing though 2301 holds the number under 022.
  connect(r, {{"759", "0 $x1234-5679"},
              {"760", "0 $x1234-5679"},
              {"773", "0 $w(DLC)85012345$w(DLC)99999999"},
              {"776", "08$w(OCoLC)ocm01234567$w(OCoLC)12345678$wno prefix"},
              {"777", "0 $w(XXU)2001$w(XXU)7777$w(XXU)abc1$w(CaOONL)qq9$w(XXU)"},
              {"780", "00$x1234-5679"},
              {"789", "0 $y1234-5679"},
              {"790", "0 $x1234-5679"}});
  A::testLinks(r);
  // The record itself (9999, also under 022) is never listed; (CaOONL)qq9 finds only 2501, since
  // 2502's display form has another prefix.
  EXPECT_EQ(errorTexts(r, -54), (std::vector<std::string>{
                                     "760 linking sfd $x 1234-5679 links to 2301",
                                     "773 linking sfd $w (DLC)85012345 links to 2001",
                                     "773 linking sfd $w (DLC)99999999 links to nothing",
                                     "776 linking sfd $w (OCoLC)ocm01234567 links to 2101, 2102, 2103, 2104, 2105",
                                     "776 linking sfd $w (OCoLC)12345678 links to 2402, 2401",
                                     "777 linking sfd $w (XXU)2001 links to Voyager bib record",
                                     "777 linking sfd $w (XXU)7777 links to nothing",
                                     "777 linking sfd $w (XXU)abc1 links to 2201",
                                     "777 linking sfd $w (CaOONL)qq9 links to 2501",
                                     "777 linking sfd $w (XXU) links to nothing",
                                     "780 linking sfd $x 1234-5679 links to 2301",
                                     "789 linking sfd $y 1234-5679 links to nothing",
                                 }));

  // The number of searches of one subfield.
  const struct {
    std::string code, text;
    std::int64_t searches;
    std::string lastTag, lastNumber;
  } cases[] = {
      {"w", "(DLC)99999999", 1, "010", "99999999"},
      {"w", "(OCoLC)ocm07654321", 5, "035", "ocm07654321"},
      {"w", "(OCoLC)987654321", 3, "035", "ocn987654321"},
      {"x", "9999-9999", 1, "022", "9999-9999"},
      {"z", "978-0-19-852663-6", 3, "024", "978019852663"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statements(r, [&] { A::testLinkOne(r, "776", c.code, c.text); }), c.searches) << c.text;
    EXPECT_EQ(A::reader(r).StandardNumberTag(), c.lastTag) << c.text;
    EXPECT_EQ(A::reader(r).StandardNumber(), c.lastNumber) << c.text;
  }
}

// The debugging log of the link test: the field in display form, the alternatives counted with a
// blank before the number, and why a found record counts.
TEST_P(DatabaseSearchTest, LinkingEntryLinksDebuggingLog) {
  seed(2301, "022A", "1234 5679", "1234-5679", 2);
  // Turns debugging on, with the log written into the test's settings folder.
  settings_->write("RULEX.INI", "[General]\r\nDebuggingTurnedOn=Y\r\nDebuggingPath=" + settings_->folder() + "\r\n");
  {
    RulexClassUtf8 r;
    connect(r, {{"780", "00$x1234-5679$tEarlier title"}});
    A::testLinks(r);
    // The second run checks the owning library: 2301 was seeded with library 2.
    r.setBibDupAllOwning(false);
    r.setVgerBibOwningLibrary("2");
    A::testLinks(r);
  }
  const std::string log = settings_->read("RulexDebugging.txt");
  // The log shows subfields as "|x" with blanks around them, and says why a found record counts:
  // all owning libraries allowed, or the right owning library.
  for (const char* line : {"Portential field of interest: 780:00:|x 1234-5679 |t Earlier title\r\n",
                           "MVMRTLFLO 022:a >1234-5679< False cycle  0\r\n", "Match because all owning allowed\r\n",
                           "Match because correct owning\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // No raw subfield delimiter reaches the log.
  EXPECT_EQ(log.find('\x1F'), std::string::npos);
}

// The driver reads its settings from the process's own registration, never the machine's: a
// reader's session and the sample's, opened and closed, leave no log of its own outside the
// test's folder.
TEST_P(DatabaseSearchTest, TheDriverLeavesNoLogOutsideTheTestsFolder) {
  auto reader = db_->makeReader();
  // Opens and closes a reader session of its own.
  reader->ConnectToVoyager();
  reader->Disconnect();
  loader_.reset();
  // The loader and the sample's own session are closed too before the logs are checked.
  db_.reset();  // the sample's own session too
  EXPECT_EQ(dbtest::driverLogsOfThisProcess(), std::vector<std::string>{});
}

TEST_P(DatabaseSearchTest, NoLinksWithoutADataSourceOrForOtherFormats) {
  seed(2301, "022A", "1234 5679", "1234-5679");
  RulexClassUtf8 r;
  connect(r, {marc_test::IsoField{"780", "00$x1234-5679"}});
  // Without a DSN the link test does not prime the reader.
  r.setDSN("");
  A::testLinks(r);
  EXPECT_FALSE(A::readerPrimed(r));
  // A record with an "nz" leader and the same 780 primes the reader but gets no link message.
  r.setMarcRecordIn(isoRecord("00000nz  a2200000n  4500", {{"001", "1"}, {"780", "00$x1234-5679"}}));
  r.setDSN(Ini::ReadIniKeyOrEmpty(db_->settingsFile(), "Reader", "DSN", 256));
  A::testLinks(r);
  EXPECT_TRUE(A::readerPrimed(r));
  EXPECT_TRUE(errorTexts(r, -54).empty());
}

TEST_P(DatabaseSearchTest, ExtinctCityTakesItsAuthorityCodes) {
  // The authority for the heading holds 043 a-tu--- and a 551 broader term "Anatolia".
  dbtest::storeWithHeadings(*db_, std::vector<std::string>{
                                      isoRecord("00000nz  a2200000n  4500",
                                                {{"001", "501"},
                                                 {"008", "850101n| acannaaba           a aaa     c"},
                                                 {"043", "  $aa-tu---"},
                                                 {"151", "  $aTroy (Extinct city)"},
                                                 {"551", "  $wg$aAnatolia"}}),
                                  });
  // Geographic headings of the sample are name headings; this one serves as a subject.
  sampledb::RunScript(db_->writer(), "UPDATE " + db_->prefix() + "HEADING SET INDEX_TYPE = 'S'");
  // Maps the broader term's name to a second geographic code, a-ie---.
  settings_->write("gacs.cfg", "[GACsByCountry]\nANATOLIA=a-ie---\n");
  RulexClassUtf8 r;
  r.setConfigurationFilePath(settings_->folder());
  // The 651's second indicator is 0, so it is a subject of interest.
  r.setSubjectIndicatorsOfInterest("0");
  connect(r, {marc_test::IsoField{"651", " 0$aTroy (Extinct city)"}});
  // The correction on error slot 22 names the 043; the expected message offers both codes, the
  // authority's own and the one mapped from Anatolia.
  A::errorSlotToSet(r, 22).OperatorCorrection = "043,%%";
  A::checkSubjects(r);
  EXPECT_EQ(errorTexts(r, -22), std::vector<std::string>{"Add to 043 field? \x1F" "aa-tu---\x1F" "aa-ie---"});
}


// A search the database refuses (the read-only sign-on lost its grant on the index) is no
// "not found": the validation raises the layer's error with the driver's message, for the
// duplicate search and the link test alike.
TEST_P(DatabaseSearchTest, ASearchTheDatabaseRefusesIsRaisedNotReadAsNotFound) {
  // SQLite has no sign-ons whose grants could be taken away.
  if (GetParam() == sampledb::Dialect::SQLite) GTEST_SKIP() << "SQLite has no sign-ons";
  seed(1001, "020A", "0123456789", "0123456789");
  seed(2301, "022A", "1234 5679", "1234-5679");
  const std::string role = Ini::ReadIniKeyOrEmpty(db_->settingsFile(), "Reader", "uID", 256);
  // Takes the reader's read grant on the index table away, so every search of it fails.
  sampledb::RunScript(db_->writer(), "REVOKE SELECT ON " + db_->prefix() + "BIB_INDEX FROM " + role + ";");
  // Passes only when the step raises a database error whose driver text says "permission denied";
  // a step that returns normally is a failure.
  const auto refused = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const platform::Error& e) {
      EXPECT_TRUE(TolbinerDllClass6::IsDatabaseError(e)) << e.description();
      EXPECT_NE(TolbinerDllClass6::ErrorText(e).find("permission denied"), std::string::npos) << e.description();
      return;
    }
    ADD_FAILURE() << "no error raised";
  };
  {
    RulexClassUtf8 r;
    r.setStandardNumbersToTestForDuplication("020/a");
    connect(r, {{"020", "  $a0123456789"}});
    A::primeReader(r);
    refused([&] { A::checkDuplicates(r, "020", "\x1F" "a0123456789"); });
    // The refused search leaves no duplicate message behind.
    EXPECT_TRUE(errorTexts(r, -51).empty());
  }
  RulexClassUtf8 r;
  connect(r, {{"776", "08$x1234-5679"}});
  // testLinks primes the reader on its own, so no primeReader call is needed here.
  refused([&] { A::testLinks(r); });
  EXPECT_TRUE(errorTexts(r, -54).empty());
}

}  // namespace
