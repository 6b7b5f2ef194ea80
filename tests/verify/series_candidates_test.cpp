// Series authority candidates on the sample database, and the traced series authority that a
// 490 heading not found takes from them.

#include <algorithm>

#include "db/reader_test_support.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using dbtest::SampleDb;
using marc_test::IsoField;
using sampledb::Dialect;
using Strings = std::vector<std::string>;

// An authority 008 of series type `type` (008/12) and description rules `rules` (008/10).
std::string series008(char type, char rules = 'c') {
  std::string text = "850101n| acannaaba           a aaa     c";
  text[10] = rules;
  text[12] = type;
  return text;
}

struct AuthoritySpec {
  std::int32_t id;
  std::vector<IsoField> fields;
};

// The series authority records of the cases; ids also serve as 001 unless a case says otherwise.
std::vector<AuthoritySpec> seriesRecords() {
  auto simple = [](std::int32_t id, const std::string& heading, std::vector<IsoField> more = {}) {
    std::vector<IsoField> fields{{"001", std::to_string(id)}, {"008", series008('a')}, {"130", " 0$a" + heading}};
    fields.insert(fields.end(), more.begin(), more.end());
    return AuthoritySpec{id, fields};
  };
  std::vector<AuthoritySpec> records{
      // Occasional papers: one candidate.
      simple(101, "Occasional papers (Society of Things)", {{"643", "  $aLondon :$bSociety of Things"}}),
      {102, {{"001", "102"}, {"008", series008('n')}, {"130", " 0$aOccasional papers (Museum)"}}},
      {103, {{"008", series008('a')}, {"130", " 0$aOccasional papers (Academy)"}}},
      {104, {{"001", "101"}, {"008", series008('a')}, {"130", " 0$aOccasional papers (Other)"}}},
      simple(108, "Occasional papersets (Club)"),
      // Proceedings: two national records of one national number.
      simple(105, "Proceedings (Institute)", {{"010", "  $an 80000001 "}}),
      simple(106, "Proceedings (Institute of Things)", {{"010", "  $an 80000001 "}}),
      // Bulletin: the publisher decision.
      simple(111, "Bulletin (Society)", {{"643", "  $aLondon :$bSociety of Things"}}),
      simple(112, "Bulletin (Widgets)", {{"643", "  $aParis :$bAcme Widgets"}}),
      simple(113, "Bulletin (Circle)"),
      // Unnumbered series.
      simple(114, "Pamphlet series (Unnumbered)"),
      // Found only as a see-from heading.
      simple(115, "Studies of the Club", {{"430", " 0$aMonographs (Club)"}}),
      // No qualifier: the whole field text carries the title.
      simple(116, "Annals of things", {{"642", "  $av. 1$5DLC"}, {"643", "  $aLondon :$bSociety of Things"}}),
      // Traced series.
      {120, {{"001", "120"}, {"008", series008('a', 'c')}, {"010", "  $an 81000001 "},
             {"130", " 0$aTracts (Society)"}, {"645", "  $at$5DLC"}}},
      {121, {{"001", "121"}, {"008", series008('a', 'c')}, {"130", " 0$aTracts (Circle)"}, {"645", "  $at$5ABC"}}},
      {122, {{"001", "122"}, {"008", series008('a')}, {"010", "  $an 81000002 "},
             {"130", " 0$aEssays (Society)"}, {"645", "  $an$5XYZ"}, {"645", "  $at$5DLC"}}},
      {123, {{"001", "123"}, {"008", series008('a')}, {"010", "  $an 81000003 "},
             {"130", " 0$aHouse document (United States. Congress. House)"}, {"645", "  $at$5DLC"}}},
      {124, {{"001", "124"}, {"008", series008('a')}, {"010", "  $an 81000004 "},
             {"130", " 0$aKunst und Leben"}, {"645", "  $at$5DLC"}}},
  };
  // Reports: one heading shared by 30 records.
  for (std::int32_t n = 0; n < 30; ++n) records.push_back(simple(200 + n, "Reports"));
  // Notes: 12 headings.
  for (std::int32_t n = 0; n < 12; ++n) records.push_back(simple(300 + n, "Notes (Body " + std::to_string(n) + ")"));
  return records;
}

class SeriesCandidates : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    std::vector<sampledb::StoredRecord> records;
    for (const AuthoritySpec& spec : seriesRecords())
      records.push_back(dbtest::stored(marc_test::isoRecord(kAuthorityLeader, spec.fields), spec.id));
    dbtest::storeWithHeadings(*db, records);
  }
  // A verification object on the sample holding a record published by the Society of Things.
  void prepare(VerificationClassUtf8& v, const std::vector<IsoField>& more = {},
               const std::string& language = "eng") {
    dbtest::addSampleConnection(v, *db, "Main");
    v.setNucCode("XYZ");
    TA::SetUpConnections(v);
    std::vector<IsoField> fields{{"008", "900101s1990    enk           000 0 " + language + " d"},
                                 {"245", "10$aBook."},
                                 {"260", "  $aLondon :$bSociety of Things,$c1990."}};
    fields.insert(fields.end(), more.begin(), more.end());
    v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, fields));
  }
  static Strings controlNumbers(const VerificationClassUtf8& v) {
    Strings numbers;
    for (const auto& candidate : TA::SeriesCandidates(v)) numbers.push_back(candidate.ControlNumber);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
};

TEST_P(SeriesCandidates, OnlyAdmittedRecordsBecomeCandidates) {
  struct Case {
    std::string heading, numbering;
    Strings expected;
  } cases[] = {
      // 008/12 "n", no 001, a repeated 001 and a title that only begins like the heading: none.
      {"OCCASIONAL PAPERS", "", {"101"}},
      // The second national record of one national number is not added.
      {"PROCEEDINGS", "", {"105"}},
      // A differing publisher excludes; a matching one or none admits.
      {"BULLETIN", "", {"111", "113"}},
      {"PAMPHLET SERIES", "no. 5", {}},
      {"PAMPHLET SERIES", "", {"114"}},
      {"MONOGRAPHS", "", {"115"}},
      {"ANNALS OF THINGS", "", {"116"}},
  };
  VerificationClassUtf8 v;
  prepare(v);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading + " / " + c.numbering);
    TA::FindSeriesAuthorityCandidates(v, c.heading, c.numbering);
    EXPECT_EQ(controlNumbers(v), c.expected);
  }

  TA::FindSeriesAuthorityCandidates(v, "PROCEEDINGS", "");
  ASSERT_EQ(TA::SeriesCandidates(v).size(), 1u);
  EXPECT_TRUE(TA::SeriesCandidates(v)[0].IsNational);
  EXPECT_EQ(TA::SeriesCandidates(v)[0].NationalNumber, "N 80000001");
  EXPECT_TRUE(TA::SeriesCandidates(v)[0].HasQualifier);
  EXPECT_TRUE(TA::SeriesCandidates(v)[0].FromTitleSearch);

  TA::FindSeriesAuthorityCandidates(v, "MONOGRAPHS", "");
  ASSERT_EQ(TA::SeriesCandidates(v).size(), 1u);
  EXPECT_EQ(TA::SeriesCandidates(v)[0].FieldTag, "430");
  EXPECT_EQ(TA::SeriesCandidates(v)[0].FieldText, d + "aMonographs (Club)");

  TA::FindSeriesAuthorityCandidates(v, "ANNALS OF THINGS", "");
  ASSERT_EQ(TA::SeriesCandidates(v).size(), 1u);
  const TA::SeriesCandidate annals = TA::SeriesCandidates(v)[0];
  EXPECT_EQ(annals.FieldTag, "130");
  EXPECT_EQ(annals.FieldIndicators, " 0");
  EXPECT_EQ(annals.FieldNormalized, "ANNALS OF THINGS");
  EXPECT_FALSE(annals.HasQualifier);
  EXPECT_FALSE(annals.IsNational);
  EXPECT_EQ(annals.NationalNumber, "");
  EXPECT_EQ(annals.Numbering642, d + "av. 1" + d + "5DLC");
  EXPECT_EQ(annals.PublisherNames643, "LONDON SOCIETY OF THINGS");
  EXPECT_NE(annals.AuthorityRecord.find("Annals of things"), std::string::npos);
}

TEST_P(SeriesCandidates, TheSearchStopsAfterTwentyFiveCandidatesOrTenHeadings) {
  VerificationClassUtf8 v;
  prepare(v);
  TA::FindSeriesAuthorityCandidates(v, "REPORTS", "");
  EXPECT_EQ(TA::SeriesCandidates(v).size(), 26u);
  TA::FindSeriesAuthorityCandidates(v, "NOTES", "");
  EXPECT_EQ(TA::SeriesCandidates(v).size(), 10u);

  // The statements are prepared once: searching again prepares nothing new.
  TolbinerDllClass6& layer = TA::Entry(v, 1).Reader->Layer();
  const auto prepared = layer.StatementsPrepared();
  for (int n = 0; n < 5; ++n) TA::FindSeriesAuthorityCandidates(v, "BULLETIN", "");
  EXPECT_EQ(layer.StatementsPrepared(), prepared);
  // An apostrophe is text.
  TA::FindSeriesAuthorityCandidates(v, "BULLETIN'S", "");
  EXPECT_EQ(TA::SeriesCandidates(v).size(), 0u);
}

// The 490 of the record decomposed with its heading not found.
struct SeriesRun {
  RecordingFormSearcher searcher;
  std::vector<HeadingEntry> table;
  std::int16_t last = -1, bound = 0, resultIndex = 0;
};

TEST_P(SeriesCandidates, ATracedCandidateMarksTheSeriesStatement) {
  struct Case {
    std::string field490, language;
    std::string results, codes, number;
    bool national;
  } cases[] = {
      {"0 $aTracts ;$vno. 5", "eng", "+", "Tc", "120", true},
      // The local "n" decides over the DLC "t".
      {"0 $aEssays", "eng", "0", "", "", false},
      {"0 $aHouse document / 98th Congress, 2d session ;$vno. 12", "eng", "+", "Tc", "123", true},
      {"0 $aKunst & Leben", "ger", "+", "Tc", "124", true},
      {"0 $aKunst & Leben", "fre", "0", "", "", false},
      {"0 $aNo such series", "eng", "0", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field490 + " " + c.language);
    VerificationClassUtf8 v;
    prepare(v, {{"490", c.field490}}, c.language);
    SeriesRun run;
    ASSERT_TRUE(TA::RecordObject(v).FldFindFirst("490", ""));
    TA::SetFormSearcher(v, &run.searcher);
    TA::NOBH(v, run.table, run.last, run.bound, "", true, run.resultIndex, false);
    ASSERT_EQ(run.last, 0);
    const HeadingEntry& entry = run.table[0];
    EXPECT_EQ(entry.AuthorityResults.str(), c.results);
    EXPECT_EQ(entry.AuthorityCodes, c.codes);
    EXPECT_EQ(entry.AuthorityRecordNumber, c.number);
    EXPECT_EQ(entry.AuthorityRecordNationalLevel, c.national);
    EXPECT_EQ(entry.AuthorityRecord.empty(), c.number.empty());
  }

  // Not national: 008/10 in capitals. A heading that was found is left alone.
  for (const std::string found : {"0", "+"}) {
    VerificationClassUtf8 v;
    prepare(v, {{"490", "0 $aTracts (Circle)"}});
    v.setNucCode("ABC");
    SeriesRun run;
    run.searcher.answers = {{-1, found}};
    ASSERT_TRUE(TA::RecordObject(v).FldFindFirst("490", ""));
    TA::SetFormSearcher(v, &run.searcher);
    TA::NOBH(v, run.table, run.last, run.bound, "", true, run.resultIndex, false);
    ASSERT_EQ(run.last, 0);
    EXPECT_EQ(run.table[0].AuthorityCodes, found == "0" ? "TC" : "");
    EXPECT_EQ(run.table[0].AuthorityRecordNumber, found == "0" ? "121" : "");
    EXPECT_FALSE(run.table[0].AuthorityRecordNationalLevel);
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, SeriesCandidates, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
