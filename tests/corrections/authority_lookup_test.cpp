// The authority look-up on a sample database: the distinct authority records that the heading's
// HEADING rows (with references) lead to and that carry it in a field of the tag list.
#include "corrections/authority_lookup.h"
#include "db/reader_test_support.h"
#include "marc/utf8_marc_record_class.h"

namespace {

using sampledb::Dialect;

const std::string kLookupAuthorityLeader = "00000nz  a2200000n  4500";

std::string lookupAuthorityRecord(const std::string& id, const std::vector<marc_test::IsoField>& fields) {
  std::vector<marc_test::IsoField> all{{"001", id}, {"008", "101207n| azannaabn          |a aaa      "}};
  all.insert(all.end(), fields.begin(), fields.end());
  return marc_test::isoRecord(kLookupAuthorityLeader, all);
}

class AuthorityLookup : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    dbtest::ReaderTest::SetUp();
    if (IsSkipped()) return;
    dbtest::storeWithHeadings(
        *db, {// One heading under two index types (150 and 451) leading to one record.
              lookupAuthorityRecord("2001", {{"150", " 0$aMercury"}, {"451", " 0$aMercury"}}),
              // Two matching 4XX fields in one record.
              lookupAuthorityRecord("2002", {{"100", "1 $aSmith, John"}, {"400", "1 $aSmyth, John"}, {"410", "2 $aSmyth, John"}}),
              // Two records carrying one reference.
              lookupAuthorityRecord("2003", {{"110", "2 $aAcme"}, {"410", "2 $aWidget Co."}}),
              lookupAuthorityRecord("2004", {{"110", "2 $aBeta"}, {"410", "2 $aWidget Co."}}),
              // A 5XX only.
              lookupAuthorityRecord("2005", {{"150", " 0$aOcean"}, {"550", " 0$aSea"}}),
              // The 400's $x is no part of its heading key, but of the field's normalized form.
              lookupAuthorityRecord("2006", {{"100", "1 $aSmith, Joan"}, {"400", "1 $aSmith, Jo$xCorrespondence"}}),
              lookupAuthorityRecord("2007", {{"150", " 0$aRivers"}, {"450", " 0$aStreams"}})});
    write("UPDATE " + db->prefix() + "HEADING SET STAFFREFS = NULL WHERE NORMAL_HEADING = 'STREAMS'");
    reader = makeReader();
    for (Utf8MarcRecordClass* r : {&authority}) {
      r->setCharacterSetIn("U");
      r->setCharacterSetOut("U");
    }
    run.reader = reader.get();
    run.sharedRecord = &authority;
  }

  std::unique_ptr<TolbinerClass7> reader;
  Utf8MarcRecordClass authority;
  GroupRunContext run;
};
INSTANTIATE_TEST_SUITE_P(Sample, AuthorityLookup, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(AuthorityLookup, CountsDistinctRecordsWithAMatchingField) {
  const struct {
    const char* tags;
    const char* heading;
    std::int16_t count;
  } cases[] = {
      {"4", "Mercury", 1},             // two HEADING rows, one record
      {"4", "\x1f" "aSmyth, John", 1}, // two matching fields count once; delimiters removed
      {"4", "Widget Co.", 2},
      {"410", "Widget Co.", 2},
      {"4", "Sea", 0},                 // a 5XX does not take part
      {"4", "Ocean", 0},               // nor a 1XX
      {"1", "Ocean", 1},
      {"4", "Smith, Jo", 0},           // the field's normalized form has more text
      {"4", "Streams", 0},             // its HEADING row has no references
  };
  for (const auto& c : cases)
    EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, c.tags, c.heading), c.count) << c.tags << " " << c.heading;
}

TEST_P(AuthorityLookup, NoHeadingRowReadsNoRecord) {
  const std::string sentinel = lookupAuthorityRecord("9", {{"150", " 0$aSentinel"}});
  authority.setMarcRecordIn(sentinel);
  const std::string before = authority.MarcRecordOut();
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "No such heading"), 0);
  EXPECT_EQ(authority.MarcRecordOut(), before);
  // A heading found leaves the last record examined.
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "Streams"), 0);
  EXPECT_EQ(authority.MarcRecordOut(), before);
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "Sea"), 0);
  authority.FldFindFirst("001", "");
  EXPECT_EQ(authority.FldText(), "2005");
}

TEST_P(AuthorityLookup, LaterCallsReuseBothResultSets) {
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "Widget Co."), 2);
  const std::int16_t headings = run.headingResultSet;
  const std::int16_t links = run.authorityLinkResultSet;
  EXPECT_GT(headings, 0);
  EXPECT_GT(links, 0);
  EXPECT_NE(headings, links);
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "Mercury"), 1);
  EXPECT_EQ(run.headingResultSet, headings);
  EXPECT_EQ(run.authorityLinkResultSet, links);

  // A new reader (the program replaced its reader) gets result sets of its own.
  std::unique_ptr<TolbinerClass7> another = makeReader();
  run.reader = another.get();
  EXPECT_EQ(TamberMyCode::FindAuthorityForHeading(run, "4", "Widget Co."), 2);
  EXPECT_EQ(run.resultSetsReader, another.get());
}

}  // namespace
