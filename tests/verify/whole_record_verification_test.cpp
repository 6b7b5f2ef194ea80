// Whole records of the sample verified against the sample database: the heading table of two
// bibliographic and two authority records, the same on SQLite and PostgreSQL.

#include <random>

#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "marc/iso_record_builder.h"
#include "verify/sample_connection.h"
#include "verification_test_support.h"

namespace {

using sampledb::Dialect;

class WholeRecord : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    records = sampledb::ReadMarcText(kSampleFile, "U");
    dbtest::storeWithHeadings(*db, records);
  }
  void addConnection(VerificationClassUtf8& v) const { dbtest::addSampleConnection(v, *db, "Sample"); }
  const std::string& record(const std::string& id) const {
    for (const std::string& r : records)
      if (sampledb::ControlField(r, "001") == id) return r;
    throw std::runtime_error("no record " + id);
  }
  // One line per entry: tag, adjusted tag, results, codes, normalized form, record number.
  static std::vector<std::string> table(VerificationClassUtf8& v) {
    std::vector<std::string> lines;
    for (std::int16_t n = 0; n < v.HeadingCount(); ++n) {
      v.setHeadingIndex(n);
      lines.push_back(v.HeadingTag() + "|" + v.HeadingTagAdjusted() + "|" + v.HeadingAuthorityResults() +
                      v.HeadingBibliographicResults() + "|" + v.HeadingAuthorityCodes() + "|" +
                      v.HeadingBibliographicCodes() + "|" + TA::Heading(v, static_cast<std::size_t>(n)).SearchNormalized +
                      "|" + v.HeadingAuthorityRecordNumber());
    }
    return lines;
  }
  std::vector<std::string> records;
};

TEST_P(WholeRecord, HeadingTablesOfSampleRecords) {
  // tag | adjusted tag | authority and bibliographic results | authority codes | bibliographic
  // codes | normalized form | authority record number
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"100",
       {"100|100|+0|c||SMITH JOHN 1950|1", "240|100|00|||SMITH JOHN 1950 WORKS|",
        "245|100|00|||SMITH JOHN 1950 COLLECTED WORKS|", "650|650|!0|c||ART FRANCE|20", "650|651|00|||FRANCE|",
        "650|650|+0|c@||ART|21", "650|650|00||f|ART HISTORY|32", "651|651|%0|c||CHICAGO ILL|12",
        "830|830|+0|c5||JOURNAL OF THINGS|40"}},
      {"101",
       {"100|100|+0|c||BROWN MARY 1900 1980|2", "245|100|00|||BROWN MARY 1900 1980 LIFE|",
        "600|600|+0|c||SMITH JOHN 1950|1", "700|700|!0|c||SMITH J JOHN 1950|1"}},
      // The see-from of record 1 is used by record 101's 700.
      {"1", {"100|100|00|||SMITH JOHN 1950|", "400|400|0!|||SMITH J JOHN 1950|"}},
      {"2",
       {"100|100|00|||BROWN MARY 1900 1980|", "400|400|00|||BROWN M MARY 1900 1980|",
        "500|500|00|||GREEN MARY 1900 1980|"}},
  };
  VerificationClassUtf8 v;
  addConnection(v);
  for (const auto& [id, lines] : expected) {
    v.setMarcRecordIn(record(id));
    v.VerifyMarcRecord();
    EXPECT_EQ(table(v), lines) << "record " << id;
  }
  // Verified again, a record gives the same table.
  v.setMarcRecordIn(record("100"));
  v.VerifyMarcRecord();
  EXPECT_EQ(table(v), expected[0].second);
}

// Seeded records of repeated and overlapping headings: the look for an earlier heading through
// the key index finds what the walk of every entry finds.
TEST_P(WholeRecord, KeyIndexFindsWhatTheWalkFinds) {
  const std::vector<marc_test::IsoField> pool = {
      {"100", "1 $aSmith, John,$d1950-"}, {"600", "10$aSmith, John,$d1950-"}, {"700", "1 $aSmith, John,$d1950-"},
      {"700", "1 $aBrown, Mary,$d1900-1980."}, {"650", " 0$aArt$zFrance."}, {"650", " 0$aArt."},
      {"650", " 0$aArt$xHistory."}, {"650", " 0$aArt$xHistory$vDictionaries."}, {"650", " 7$aArt.$2fast"},
      {"651", " 0$aChicago (Ill.)"}, {"651", " 0$aFrance$xHistory."}, {"650", " 0$aFrance."},
      {"830", " 0$aJournal of things ;$vv. 1."}, {"490", "1 $aJournal of things ;$vv. 2"},
      {"440", " 0$aJournal of things ;$vv. 3"}, {"650", " 0$aArt$zChicago (Ill.)$xHistory."},
      {"600", "10$aSmith, John,$d1950-$tWorks."}, {"240", "10$aWorks."}, {"650", " 0$aHistory."}};
  std::mt19937 random(5);
  VerificationClassUtf8 indexed, walked;
  addConnection(indexed);
  addConnection(walked);
  TA::SetHeadingKeyIndexOn(walked, false);
  for (int round = 0; round < 40; ++round) {
    std::vector<marc_test::IsoField> fields = {{"001", std::to_string(900 + round)}, {"245", "10$aTitle."}};
    for (std::size_t n = 2 + random() % 14; n > 0; --n) fields.push_back(pool[random() % pool.size()]);
    const std::string text = marc_test::isoRecord(marc_test::kBookLeader, fields);
    indexed.setMarcRecordIn(text);
    indexed.VerifyMarcRecord();
    walked.setMarcRecordIn(text);
    walked.VerifyMarcRecord();
    ASSERT_EQ(table(indexed), table(walked)) << "round " << round;
  }
  for (const std::string& text : records) {
    indexed.setMarcRecordIn(text);
    indexed.VerifyMarcRecord();
    walked.setMarcRecordIn(text);
    walked.VerifyMarcRecord();
    EXPECT_EQ(table(indexed), table(walked));
  }
}

// Fields with tags of letters (a library system's own, an 880 linked to one among them) are no
// headings: the record gives the table it gives without them.
TEST_P(WholeRecord, FieldsWithTagsOfLettersAddNoHeading) {
  const std::vector<marc_test::IsoField> plain = {{"001", "950"},
                                                  {"100", "1 $aSmith, John,$d1950-"},
                                                  {"245", "10$aTitle."},
                                                  {"650", " 0$aArt$zFrance."},
                                                  {"700", "1 $aBrown, Mary,$d1900-1980."}};
  std::vector<marc_test::IsoField> lettered = plain;
  for (const marc_test::IsoField& f : std::vector<marc_test::IsoField>{{"CAT", "  $aBATCH$b00$c20020105$lUSM01$h1458"},
                                                                      {"SYS", "  $a000123456"},
                                                                      {"LKR", "  $6880-01$aUP$b000012345"},
                                                                      {"880", "  $6LKR-01$aUP$b000012345"},
                                                                      {"lkr", "  $aSmith, John,$d1950-"},
                                                                      {"Cat", "  $aSmith, John,$d1950-"},
                                                                      {"FMT", "BK"},
                                                                      {"SYS", "000123456"}})
    lettered.push_back(f);
  VerificationClassUtf8 v;
  addConnection(v);
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, plain));
  v.VerifyMarcRecord();
  const std::vector<std::string> without = table(v);
  ASSERT_FALSE(without.empty());
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, lettered));
  v.VerifyMarcRecord();
  EXPECT_EQ(table(v), without);
}

INSTANTIATE_TEST_SUITE_P(Sample, WholeRecord, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
