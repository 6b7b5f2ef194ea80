// The statements of the authority search: prepared once per connection and table set with their
// values bound, the run caches and their switch, records per table set, heading types.

#include "heading_search_support.h"

namespace {

using namespace search_test;
using sampledb::Dialect;

class SearchStatements : public HeadingSearchTest {
 protected:
  void SetUp() override {
    HeadingSearchTest::SetUp();
    if (IsSkipped()) return;
    storeWithHeadings(*db,
         records(kAuthorityLdr + "001 1\n008 850101n| acannaaba           a aaa     c\n100 1_$aSmith, John\n"),
         {{"gnd", "g"}, {"o'neill", "q"}, {"caf\xC3\xA9", "k"}});
  }

  // A second sample database attached as "RES", holding one authority record (Resource, Rita).
  bool attachResource() {
    resource_ = dbtest::makeSample(GetParam());
    if (!resource_) return false;
    storeWithHeadings(*resource_,
         records(kAuthorityLdr + "001 1\n008 850101n| acannaaba           a aaa     c\n100 1_$aResource, Rita\n"));
    resourcePrefix_ = db->attachResource(*resource_, "RES");
    return true;
  }

  std::unique_ptr<dbtest::SampleDb> resource_;
  std::string resourcePrefix_;
};
INSTANTIATE_TEST_SUITE_P(Sample, SearchStatements, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(SearchStatements, HeadingTypesComeFromTheTableOnceAndBindTheCode) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  TA::SetUpConnections(v);
  struct Case {
    std::string code, letter;
  };
  const Case cases[] = {{"gnd", "g"}, {"o'neill", "q"}, {"caf\xC3\xA9", "k"}, {"none", "z"}, {"'; DROP", "z"}};
  HeadingEntry entry;
  for (const Case& c : cases) {
    entry.ShsCode = c.code;
    EXPECT_EQ(TA::HeadingTypeForShsCode(v, 1, db->prefix(), entry), c.letter) << c.code;
  }
  TolbinerClass7& reader = *TA::Entry(v, 1).Reader;
  EXPECT_EQ(reader.StatementsPrepared(), 1);
  const auto executed = reader.StatementsExecuted();
  // A code looked up once is not looked up again, whatever the connection.
  for (const Case& c : cases) {
    entry.ShsCode = c.code;
    EXPECT_EQ(TA::HeadingTypeForShsCode(v, 1, "OTHER.", entry), c.letter);
  }
  EXPECT_EQ(reader.StatementsExecuted(), executed);
  EXPECT_EQ(TA::HeadingTypeCacheSize(v), 5u);
}

TEST_P(SearchStatements, RowsAreCachedByTextAndValuesUntilTheSwitchTurnsThemOff) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  TA::SetUpConnections(v);
  const std::string sql = "SELECT HEADING_ID, INDEX_TYPE, RAWTOHEX(NORMAL_HEADING) FROM " + db->prefix() +
                          "HEADING WHERE NORMAL_HEADING = ?";
  auto rows = TA::QueryRows(v, 1, sql, {SqlInput(std::string("SMITH JOHN"))}, 1u << 2);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().at(1), "N");
  EXPECT_EQ(rows->front().at(2), "SMITH JOHN");  // decoded once
  const auto executed = TA::StatementsExecuted(v, 1);
  EXPECT_EQ(TA::QueryRows(v, 1, sql, {SqlInput(std::string("SMITH JOHN"))}, 1u << 2), rows);
  EXPECT_EQ(TA::StatementsExecuted(v, 1), executed);
  EXPECT_TRUE(TA::QueryRows(v, 1, sql, {SqlInput(std::string("SMITH JOHN'S"))})->empty());
  EXPECT_EQ(TA::StatementsExecuted(v, 1), executed + 1);

  EXPECT_EQ(TA::RetrieveConnectionRecord(v, 1, db->prefix(), "1", "A").find("Smith, John") != std::string::npos,
            true);
  const auto afterRecord = TA::StatementsExecuted(v, 1);
  TA::RetrieveConnectionRecord(v, 1, "", "1", "A");
  EXPECT_EQ(TA::StatementsExecuted(v, 1), afterRecord);

  const auto prepared = TA::Entry(v, 1).Reader->StatementsPrepared();
  v.setRunCachesOn(false);
  const auto before = TA::StatementsExecuted(v, 1);
  const auto again = TA::QueryRows(v, 1, sql, {SqlInput(std::string("SMITH JOHN"))}, 1u << 2);
  EXPECT_EQ(*again, *rows);
  TA::RetrieveConnectionRecord(v, 1, "", "1", "A");
  EXPECT_GT(TA::StatementsExecuted(v, 1), before + 1);
  EXPECT_EQ(TA::Entry(v, 1).Reader->StatementsPrepared(), prepared) << "each text prepared once";
}

TEST_P(SearchStatements, AResourceRecordComesFromTheResourceTables) {
  ASSERT_TRUE(attachResource());
  const std::string& prefix = resourcePrefix_;
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  TA::SetUpConnections(v);
  // The main reader signs on first; the resource reader borrows its handles.
  EXPECT_NE(TA::RetrieveConnectionRecord(v, 1, db->prefix(), "1", "A").find("Smith, John"), std::string::npos);
  EXPECT_NE(TA::RetrieveConnectionRecord(v, 1, prefix, "1", "A").find("Resource, Rita"), std::string::npos);
  EXPECT_NE(TA::RetrieveConnectionRecord(v, 1, db->prefix(), "1", "A").find("Smith, John"), std::string::npos);
  EXPECT_EQ(TA::Entry(v, 1).Reader->TableNamePrefix(), db->prefix());
}

}  // namespace

namespace {

TEST(HeadingRunCache, EachPartIsBoundedAndKeyedByTextAndValues) {
  HeadingRunCache cache;
  const auto rows = std::make_shared<const SearchRows>(SearchRows{{"1"}});
  const std::string a = HeadingRunCache::StatementKey("S ?", {SqlInput(std::string("X"))});
  EXPECT_NE(a, HeadingRunCache::StatementKey("S ?", {SqlInput(std::int32_t{1})}));
  EXPECT_NE(a, HeadingRunCache::StatementKey("S ? ?", {SqlInput(std::string("X")), SqlInput(std::string(""))}));
  for (std::size_t n = 0; n < HeadingRunCache::kMaxStatements; ++n) cache.StoreRows(std::to_string(n), rows);
  EXPECT_EQ(cache.StatementCount(), HeadingRunCache::kMaxStatements);
  cache.StoreRows(a, rows);
  EXPECT_EQ(cache.StatementCount(), 1u);
  EXPECT_EQ(cache.FindRows(a), rows);
  cache.StoreRecord("A", "P.", "1", "record");
  EXPECT_EQ(*cache.FindRecord("A", "P.", "1"), "record");
  EXPECT_EQ(cache.FindRecord("B", "P.", "1"), nullptr);
  EXPECT_EQ(cache.FindRecord("A", "Q.", "1"), nullptr);
}

TEST(HeadingSearchText, DatesOfWorkAndTrailingPunctuation) {
  struct Date {
    std::string text;
    bool date;
  };
  for (const Date& c : {Date{"1808", true}, Date{" 1808-1810 ", true}, Date{"1808.", true}, Date{"1808, 1810", true},
                        Date{"18th century", false}, Date{"180", false}, Date{"1808a", false}, Date{"1808-18x", false}})
    EXPECT_EQ(heading_search::IsDateOfWork(c.text), c.date) << c.text;
  struct Cut {
    std::string in, out;
  };
  for (const Cut& c : {Cut{"Smith, John,", "Smith, John"}, Cut{"Title / ;", "Title"}, Cut{".", "."},
                       Cut{"Title ,\"", "Title\""}, Cut{"Title.\"", "Title.\""}, Cut{"Title", "Title"}}) {
    std::string text = c.in;
    heading_search::CutTrailingPunctuation(text, "\"'");
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_P(SearchStatements, ADeletedConnectionTakesItsCachesAndResourceReadersWithIt) {
  ASSERT_TRUE(attachResource());
  const std::string& prefix = resourcePrefix_;
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  TA::SetUpConnections(v);
  EXPECT_NE(TA::RetrieveConnectionRecord(v, 1, prefix, "1", "A").find("Resource, Rita"), std::string::npos);
  v.setConnectionIndex(1);
  v.ConnectionDelete();
  addSampleConnection(v, *resource_, "Other");
  TA::SetUpConnections(v);
  // Whatever address the new reader has, nothing of the deleted connection answers for it.
  EXPECT_EQ(TA::RunCacheStatementCount(v, 1), 0u);
  EXPECT_NE(TA::RetrieveConnectionRecord(v, 1, "", "1", "A").find("Resource, Rita"), std::string::npos);
}

}  // namespace
