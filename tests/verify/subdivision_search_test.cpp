// The subdivision route of a subject heading: the last subdivision, the pair of the last two,
// the subdivision table and its cache.

#include "heading_search_support.h"

namespace {

using namespace search_test;
using sampledb::Dialect;

const std::string kSubdivisions =
    kAuthorityLdr + "001 33\n008 850101n| dcannbaba           a aaa     c\n180 __$xMaps$yEarly works\n\n" +
    kAuthorityLdr + "001 34\n008 850101i| dcannbaba           a aaa     c\n180 __$xColonies\n\n" + kAuthorityLdr +
    "001 35\n008 850101n| acannbaba           a aaa     c\n150 __$aTopology\n";

class Subdivisions : public SampleSearchTest {
 protected:
  void SetUp() override {
    SampleSearchTest::SetUp();
    if (IsSkipped()) return;
    loadSample(kSubdivisions);
  }
  static HeadingEntry subject(const std::string& tag = "650") {
    HeadingEntry entry;
    entry.TagAdjusted = tag;
    entry.Tag = tag;
    entry.SHS = "a";
    entry.Indirect = " ";
    entry.AuthorityResults = "0";
    return entry;
  }
};
INSTANTIATE_TEST_SUITE_P(Sample, Subdivisions, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(Subdivisions, HeadingsNotFoundAsAWhole) {
  VerificationClassUtf8 v;
  connect(v);
  struct Case {
    std::string raw;
    bool formSubdivision;
    std::string bibliographicCodes, recordNumber;
  };
  const Case cases[] = {
      // History with a period, established as one subdivision record.
      {"$aArt$xHistory$y20th century", false, "f", "30"},
      // Only as a 480 of a subdivision record.
      {"$aArt$xPeriodicals", false, "!", "31"},
      // A pair coded $v established under $x: "f" for a form subdivision, else "e".
      {"$aArt$vMaps$yEarly works", true, "f", ""},
      {"$aArt$vMaps$yEarly works", false, "e", ""},
      // The topic after "Contributions in" is searched as a heading of its own.
      {"$aArt$xContributions in topology", false, "f", ""},
      {"$aArt$xContributions in nothing", false, "f", ""},
  };
  for (const Case& c : cases) {
    const HeadingEntry e = search(v, "650", " 0", c.raw, "1", "a", {}, nullptr, false, c.formSubdivision);
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(e.AuthorityResults.str(), "0");
    EXPECT_EQ(e.BibliographicCodes, c.bibliographicCodes);
    EXPECT_EQ(e.AuthorityRecordNumber, c.recordNumber);
    EXPECT_EQ(e.SHS.str(), "a");
    EXPECT_EQ(e.Indirect, " ");
  }
  // The pair of History and a period is searched first, and alone ends the search; two $x are
  // searched as a pair and then the last alone.
  EXPECT_TRUE(TA::SubdivisionSearched(v, "axHISTORYy20TH CENTURY"));
  EXPECT_FALSE(TA::SubdivisionSearched(v, "ay20TH CENTURY"));
  search(v, "650", " 0", "$aArt$xHistory$xSources", "1", "a", {}, nullptr, false);
  EXPECT_TRUE(TA::SubdivisionSearched(v, "axHISTORYxSOURCES"));
  EXPECT_TRUE(TA::SubdivisionSearched(v, "axSOURCES"));
}

TEST_P(Subdivisions, OneSubdivisionNeverReachesThePairQuery) {
  VerificationClassUtf8 v;
  connect(v);
  search(v, "650", " 0", "$aArt$xNonesuch", "1", "a", {}, nullptr, false);
  // The two heading statements and the one subdivision statement of the last subdivision.
  EXPECT_EQ(TA::RunCacheStatementCount(v, 1), 3u);
  EXPECT_TRUE(TA::SubdivisionSearched(v, "axNONESUCH"));
}

TEST_P(Subdivisions, TheCacheAnswersASecondSearchWithoutAStatement) {
  VerificationClassUtf8 v;
  connect(v);
  struct Case {
    std::string code, text;
    bool formSubdivision;
    std::string result, codes, record;
    bool done;
    std::string resultOfHit;
  };
  const Case cases[] = {
      {"x", "HISTORY", false, "1fcn", "f", "32", true, "1fcn"},
      // Found as a reference: "2!" on the first search as on a cache hit.
      {"x", "PERIODICALS", false, "2!n", "!", "31", true, "2!n"},
      // Authorized under the other code: "e", and Indirect and SHS keep their values; a cache
      // hit adds the geographic practice.
      {"v", "HISTORY", false, "1e  ", "e", "32", false, "1e n"},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(c.code + c.text + " round " + std::to_string(round));
      HeadingEntry entry = subject();
      entry.WorkDateMarked = c.formSubdivision;
      bool done = false;
      std::string result = "    ", remainder;
      const auto before = TA::StatementsExecuted(v, 1);
      TA::SearchSubdivisionTable(v, 1, entry, c.code, c.text, "", "", done, "a", result, remainder);
      if (round == 1) {
        EXPECT_EQ(TA::StatementsExecuted(v, 1), before);
      }
      EXPECT_EQ(result, round == 0 ? c.result : c.resultOfHit);
      EXPECT_EQ(entry.BibliographicCodes, c.codes);
      EXPECT_EQ(entry.AuthorityRecordNumber, c.record);
      EXPECT_EQ(done, c.done || round == 1);
      EXPECT_EQ(entry.SHS.str(), "a");
      EXPECT_EQ(entry.Indirect, " ");
      // A second search of the same entry appends its code once.
      if (c.codes != "e") {
        TA::SearchSubdivisionTable(v, 1, entry, c.code, c.text, "", "", done, "a", result, remainder);
        EXPECT_EQ(entry.BibliographicCodes, c.codes);
      }
    }
  }
}

TEST_P(Subdivisions, ColoniesUnderA650OfTheLibraryOfCongressIsNotSubdividedGeographically) {
  for (const std::string tag : {"650", "651"}) {
    VerificationClassUtf8 v;
    connect(v);
    HeadingEntry entry = subject(tag);
    bool done = false;
    std::string result = "    ", remainder;
    TA::SearchSubdivisionTable(v, 1, entry, "x", "COLONIES", "", "", done, "a", result, remainder);
    EXPECT_EQ(result, tag == "650" ? "1fcn" : "1fcd") << tag;
  }
}

TEST_P(Subdivisions, AFormSubdivisionFoundOnlyAsTopicalIsAcceptedWithoutARecord) {
  VerificationClassUtf8 v;
  connect(v);
  HeadingEntry entry = subject();
  entry.WorkDateMarked = true;
  bool done = false;
  std::string result = "    ", remainder;
  TA::SearchSubdivisionTable(v, 1, entry, "v", "HISTORY", "", "", done, "a", result, remainder);
  EXPECT_EQ(result, "1f  ");
  EXPECT_EQ(entry.BibliographicCodes, "");
  EXPECT_EQ(entry.AuthorityRecord, "");
  TA::SearchSubdivisionTable(v, 1, entry, "x", "CONTRIBUTIONS IN TOPOLOGY", "", "", done, "a", result, remainder);
  EXPECT_EQ(remainder, "TOPOLOGY");
}

}  // namespace
