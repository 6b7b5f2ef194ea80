// The indirect geographic look-up on the sample database: connections in order, only type "V",
// the subject system of the record, the statement prepared once per connection.

#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using dbtest::SampleDb;
using sampledb::Dialect;

class IndirectLookup : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    storeWithHeadings(*db, sampledb::ReadMarcText(kSampleFile, "U"));
  }
  static std::string authId(const std::string& record) { return sampledb::ControlField(record, "001"); }
};

TEST_P(IndirectLookup, TheFirstRecordOfTheSubjectSystemAnswers) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  TA::SetUpConnections(v);
  std::string record = "previous";
  TA::SearchIndirectGeographic(v, "ILLINOIS CHICAGO", record, "a");
  EXPECT_EQ(authId(record), "12");
  // The MeSH record comes later in AUTH_ID order: it is found all the same.
  TA::SearchIndirectGeographic(v, "ILLINOIS CHICAGO", record, "c");
  EXPECT_EQ(authId(record), "15");
  TA::SearchIndirectGeographic(v, "ILLINOIS CHICAGO", record, "k");
  EXPECT_EQ(record, "");
  TA::SearchIndirectGeographic(v, "NEW YORK STATE BUFFALO", record, "a");
  EXPECT_EQ(authId(record), "13");
  TA::SearchIndirectGeographic(v, "O'HARE", record, "a");  // bound: an apostrophe is text
  EXPECT_EQ(record, "");
  EXPECT_TRUE(TA::Entry(v, 1).Locked);

  // One statement prepared for all the look-ups of the connection.
  TolbinerDllClass6& layer = TA::Entry(v, 1).Reader->Layer();
  const auto prepared = layer.StatementsPrepared();
  for (int n = 0; n < 20; ++n) TA::SearchIndirectGeographic(v, "ILLINOIS LINCOLN LOGAN COUNTY", record, "a");
  EXPECT_EQ(authId(record), "14");
  EXPECT_EQ(layer.StatementsPrepared(), prepared);
}

TEST_P(IndirectLookup, ConnectionsAreTriedInOrderAndOnlyOfTypeV) {
  auto empty = dbtest::makeSample(GetParam());
  auto other = dbtest::makeSample(GetParam());
  ASSERT_TRUE(empty && other);
  storeWithHeadings(*other, sampledb::ReadMarcText(kSampleFile, "U"));

  std::vector<std::string> shown;
  struct Recording : platform::LabelControl {
    std::vector<std::string>* texts = nullptr;
    std::string Caption() const override { return {}; }
    void setCaption(const std::string& caption) override { texts->push_back(caption); }
  } recording;
  recording.texts = &shown;

  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Not searched", "Voyager");  // not exactly "V"
  addSampleConnection(v, *empty, "Empty");
  addSampleConnection(v, *other, "Other");
  TA::SetUpConnections(v);
  v.setCommunicationLabel(&recording);
  std::string record;
  TA::SearchIndirectGeographic(v, "ILLINOIS CHICAGO", record, "c");
  EXPECT_EQ(authId(record), "15");
  EXPECT_EQ(shown, (std::vector<std::string>{"ILLINOIS CHICAGO"}));
  EXPECT_FALSE(TA::Entry(v, 1).Locked);
  EXPECT_EQ(TA::Entry(v, 1).Reader->Layer().StatementsExecuted(), 0);
  EXPECT_TRUE(TA::Entry(v, 2).Locked);
  EXPECT_TRUE(TA::Entry(v, 3).Locked);
  // Each connection keeps the set its own query made.
  EXPECT_GT(TA::Entry(v, 2).SavedResultSets[0], 0);
  EXPECT_GT(TA::Entry(v, 3).SavedResultSets[0], 0);
}

TEST_P(IndirectLookup, FixUpZSearchesTheFoundHeadingWithOrWithoutDebugging) {
  for (bool debugging : {false, true}) {
    VerificationClassUtf8 v;
    addSampleConnection(v, *db, "Main");
    TA::SetUpConnections(v);
    TA::SetDebug(v, debugging, settings->folder() + "/");
    RecordingFormSearcher searcher;
    searcher.answers = {{-1, "+"}};
    TA::SetFormSearcher(v, &searcher);
    std::vector<HeadingEntry> table;
    std::int16_t current = -1, bound = 0;
    std::string larger = "Illinois", smaller, indicators = " 0", marker = "#";
    bool handled = true;
    TA::FixUpZ(v, table, current, bound, larger, smaller, indicators, "a", "lcsh", handled, marker, "\x1F" "aART");
    // The indirect record's 151 is the form searched, debugging or not.
    EXPECT_EQ(searcher.raws(), (std::vector<std::string>{"\x1F" "aIllinois"})) << debugging;
    if (debugging) {
      const std::string log = settings->read("MatchelDebug.test.txt");
      EXPECT_NE(log.find("Searched indirect as 781 a; will blank out sAuthorityRecordFor7810$: >ILLINOIS< >"),
                std::string::npos);
      EXPECT_NE(log.find("FUZ calls GOB a"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, IndirectLookup, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
