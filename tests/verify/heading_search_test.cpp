// The search of one heading form (GoOneBib) and of an entry in the connections, on the sample
// database.

#include "heading_search_support.h"

namespace {

using namespace search_test;
using sampledb::Dialect;

class OneForm : public SampleSearchTest {};
// Each test of OneForm runs once against a SQLite sample and once against a PostgreSQL sample, and
// dbtest::dialectName names each instance after its dialect.
INSTANTIATE_TEST_SUITE_P(Sample, OneForm, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(OneForm, FormsAsTheyAreSearched) {
  // Record 5 adds an established heading that contains an apostrophe, so the O'Brien case below
  // has a row to find and can expect record number "5".
  loadSample(kAuthorityLdr + "001 5\n" + kEstablished + "100 1_$aO'Brien, Pat\n");
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  // Each case gives the field as written (tag, indicators, raw form) and what the returned entry
  // must hold. FieldIndicators keeps the field's own indicators, while Indicators and TagAdjusted
  // show what was searched. For example, 110 "1 " Ohio is searched as 151 " 0", and its full stop
  // is gone from Raw.
  struct Case {
    std::string tag, indicators, raw, authorityResults, recordNumber, tagAdjusted, searchIndicators, searchedRaw;
    bool dateOfWork;
  };
  const Case cases[] = {
      {"100", "1 ", "$aSmith, John,$d1950-", "+", "1", "100", "1 ", "$aSmith, John,$d1950-", false},
      // A corporate name of a jurisdiction alone is searched as a place, without its full stop.
      {"110", "1 ", "$aOhio.", "0", "", "151", " 0", "$aOhio", false},
      // Octets above 126 and an apostrophe are values, not SQL.
      {"100", "1 ", "$aE\xCC\x81mile, Jean,$d1820-1890.", "+", "4", "100", "1 ", "$aE\xCC\x81mile, Jean,$d1820-1890",
       false},
      {"100", "1 ", "$aO'Brien, Pat", "+", "5", "100", "1 ", "$aO'Brien, Pat", false},
      {"240", "10", "$aWorks.$f1808-1810", "0", "", "240", "10", "$aWorks.$f1808-1810", true},
      {"240", "10", "$aWorks.$f1808", "0", "", "240", "10", "$aWorks.$f1808", true},
      {"240", "10", "$aWorks.$f18th century", "0", "", "240", "10", "$aWorks.$f18th century", false},
  };
  for (const Case& c : cases) {
    // keep is false, so no case joins the record's table. Each form is therefore searched on its
    // own, and no earlier case can stand for a later one.
    const HeadingEntry e = search(v, c.tag, c.indicators, c.raw, "0", " ", {}, nullptr, false);
    // The trace puts the raw form, its search key and the authority codes into every failure
    // message of this iteration, so that a failing row can be identified.
    SCOPED_TRACE(c.raw + " key " + e.SearchNormalized + " codes " + e.AuthorityCodes);
    EXPECT_EQ(e.AuthorityResults.str(), c.authorityResults);
    EXPECT_EQ(e.AuthorityRecordNumber, c.recordNumber);
    EXPECT_EQ(e.TagAdjusted.str(), c.tagAdjusted);
    EXPECT_EQ(e.Tag.str(), c.tag);
    EXPECT_EQ(e.Indicators.str(), c.searchIndicators);
    EXPECT_EQ(e.FieldIndicators.str(), c.indicators);
    // The expected raw text is written with "$", so d() turns it into the delimiter before the
    // comparison.
    EXPECT_EQ(e.Raw, d(c.searchedRaw));
    // Only the two $f values that are years or a year range count as a date of work; "18th
    // century" does not.
    EXPECT_EQ(e.EndsWithWorkDate, c.dateOfWork);
    EXPECT_EQ(e.WorkDateMarked, c.dateOfWork);
    // A date of work not found as a heading is marked once.
    EXPECT_EQ(e.BibliographicCodes, c.dateOfWork ? "f" : "");
  }
}

TEST_P(OneForm, RolesSpecialCodesAndTheCallersText) {
  loadSample();
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  // The search is filled in by hand rather than through search(). This way one table, last and
  // bound carry over every step, and the role template, UnsearchedCode and History can be set.
  OneFormSearch f;
  f.RoleTemplate = "a sn";
  f.Role = "    ";
  f.Tag = "100";
  f.Indicators = "1 ";
  f.Raw = d("$aSmith, John,$d1950-.");
  f.NormalizedForm = normalizedForm(v, f.Raw);
  f.UseCode = "0";
  f.Status = "1";
  std::vector<HeadingEntry> table;
  std::int16_t last = -1, bound = 0;
  // With template "a sn", SearchForm returns -1 and leaves last at -1, so nothing was appended to
  // the table.
  EXPECT_EQ(TA::SearchForm(v, table, last, bound, f), -1);
  EXPECT_EQ(last, -1) << "role n makes no entry";

  // Role "?" after $d of a corporate name declines; after $a it searches.
  f.RoleTemplate = "b s?";
  f.Role = "d sy";
  f.Tag = "110";
  EXPECT_EQ(TA::SearchForm(v, table, last, bound, f), -1);
  EXPECT_EQ(last, -1);

  // Codes -12 and -11 store the entry unsearched.
  f.RoleTemplate = "a sy";
  f.Tag = "100";
  // Each pass appends one entry: -12 puts its entry at index 0 and -11 at index 1, which the check
  // after the loop confirms. An unchanged count of statements executed on connection 1 shows that
  // no look-up ran.
  for (const auto& [code, letter] : {std::pair<std::int16_t, std::string>{-12, "f"}, {-11, "F"}}) {
    f.UnsearchedCode = code;
    const auto executed = TA::StatementsExecuted(v, 1);
    TA::SearchForm(v, table, last, bound, f);
    EXPECT_EQ(table.at(static_cast<std::size_t>(last)).BibliographicResults.str(), letter);
    EXPECT_EQ(table.at(static_cast<std::size_t>(last)).AuthorityResults.str(), "0");
    EXPECT_EQ(TA::StatementsExecuted(v, 1), executed);
  }
  EXPECT_EQ(last, 1);

  // A form the analysis marked for history is never searched: "H" in every connection.
  f.UnsearchedCode = 0;
  f.History = true;
  const auto executed = TA::StatementsExecuted(v, 1);
  TA::SearchForm(v, table, last, bound, f);
  EXPECT_EQ(table.at(static_cast<std::size_t>(last)).AuthorityResults.str(), "H");
  EXPECT_EQ(TA::StatementsExecuted(v, 1), executed);
  // The history form also leaves connection 1 marked Locked.
  EXPECT_TRUE(TA::Entry(v, 1).Locked);
}

// These searches keep their entries, so the record's table grows: 100 at index 0, the 600 subject
// at 1 and 650 Art at 2. A 700 with the same name and use 0 finds index 0 and adds nothing, so
// RecordHeadingLast stays at 1.
TEST_P(OneForm, EarlierHeadingsOfTheRecordStandForTheForm) {
  loadSample(kAuthorityLdr + "001 6\n" + "008 850101n| acannaaba           a aaa     c\n" + "151 __$aOhio\n");
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  // 100 then 600: the subject use is a heading of its own, judged for that use; the name use
  // again stands for itself.
  EXPECT_EQ(search(v, "100", "1 ", "$aSmith, John,$d1950-").AuthorityResults.str(), "+");
  // seen starts at -2, so a -1 written by search() can be told apart from a value that was never
  // set.
  std::int16_t seen = -2;
  const HeadingEntry subject = search(v, "600", "10", "$aSmith, John,$d1950-", "1", "a", "lcsh", &seen);
  EXPECT_EQ(seen, -1);
  EXPECT_EQ(subject.UseCode.str(), "1");
  EXPECT_EQ(subject.AuthorityResults.str(), "+");
  EXPECT_EQ(TA::RecordHeadings(v).at(0).UseCode.str(), "0");
  search(v, "700", "1 ", "$aSmith, John,$d1950-", "0", " ", {}, &seen);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(TA::RecordHeadingLast(v), 1);

  // The same subject again with the same system: the earlier entry; another system: a new one.
  search(v, "650", " 0", "$aArt", "1", "a");
  // "Art." with the trailing full stop and the same system "a" is matched to the entry at index 2.
  // Searching with system "z" and source gnd makes a new entry instead.
  search(v, "650", " 0", "$aArt.", "1", "a", {}, &seen);
  EXPECT_EQ(seen, 2);
  search(v, "650", " 7", "$aArt", "1", "z", "gnd", &seen);
  EXPECT_EQ(seen, -1);
}

TEST_P(OneForm, AFormSubdivisionBeforeATopicalOneIsMarked) {
  loadSample();
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  // Both forms have a $v before the $x and keep is false. "Catalogs" is marked "v" and
  // "Dictionaries" is not.
  EXPECT_EQ(search(v, "650", " 0", "$aArt$vCatalogs$xFrench", "1", "a", {}, nullptr, false).BibliographicCodes, "v");
  EXPECT_NE(search(v, "650", " 0", "$aArt$vDictionaries$xFrench", "1", "a", {}, nullptr, false).BibliographicCodes,
            "v");
}

class Connections : public SampleSearchTest {};
INSTANTIATE_TEST_SUITE_P(Sample, Connections, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

// With debug on, the trace file goes into the settings folder. Each line that starts with "FUzzy?
// " records one pass, and the character after that seven-character prefix is the pass number. An
// open date gives passes 0 and 1, a closed range 0 and 2, and a bare year only 0.
TEST_P(Connections, OpenAndClosedDatesGetASecondPass) {
  loadSample();
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  const std::string folder = settings->folder() + "/";
  TA::SetDebug(v, true, folder);
  struct Case {
    std::string raw;
    std::vector<std::string> passes;
  };
  const Case cases[] = {{"$aNobody, Ann,$d1900-", {"0", "1"}},
                        {"$aNobody, Ann,$d1900-1980", {"0", "2"}},
                        {"$aNobody, Ann,$d1900", {"0"}}};
  for (const Case& c : cases) {
    // The trace is removed before each search, so the lines read back belong to that search alone.
    std::remove(TA::DebugFile(v).c_str());
    search(v, "100", "1 ", c.raw, "0", " ", {}, nullptr, false);
    std::ifstream in(TA::DebugFile(v));
    std::vector<std::string> passes;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("FUzzy? ", 0) == 0) passes.push_back(line.substr(7, 1));
    EXPECT_EQ(passes, c.passes) << c.raw;
  }
  // The date variant: 1900- finds the heading of 1900-1980 through the added reference.
  const HeadingEntry open = search(v, "100", "1 ", "$aBrown, Mary,$d1900-", "0", " ", {}, nullptr, false);
  EXPECT_NE(open.AuthorityResults.str(), "0");
  EXPECT_EQ(open.AuthorityRecordNumber, "2");
}

// Three connections are registered in order: First on an empty sample, Second on the loaded
// sample, Third on a sample holding only the sample file. The heading is expected to be decided,
// and named, by Second.
TEST_P(Connections, TheSecondOfThreeDecidesAndNamesItself) {
  loadSample();
  auto empty = dbtest::makeSample(GetParam());
  auto third = dbtest::makeSample(GetParam());
  // Neither extra sample may be missing; otherwise the test stops here.
  ASSERT_TRUE(empty && third);
  storeWithHeadings(*third, sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U"));
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  addSampleConnection(v, *empty, "First");
  addSampleConnection(v, *db, "Second");
  addSampleConnection(v, *third, "Third");
  TA::SetUpConnections(v);
  const HeadingEntry e = search(v, "100", "1 ", "$aJones, David", "0", " ", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "+");
  EXPECT_EQ(e.ConnectionName, "Second");
  // A count of 0 statements on connection 3 shows the search never reached the third connection.
  EXPECT_EQ(TA::StatementsExecuted(v, 3), 0) << "the sweep stops at the connection that decides";

  // A date of work not found anywhere: "f" once over the three connections.
  EXPECT_EQ(search(v, "240", "10", "$aWorks.$f1808", "0", " ", {}, nullptr, false).BibliographicCodes, "f");
}

TEST_P(Connections, APlaceFoundWithoutItsFeatureWordIsCodedO) {
  // Record 6 establishes the place "Ohio" as a 151. The search for "Ohio Valley" is expected to
  // find it and return code "o" with record number 6.
  loadSample(kAuthorityLdr + "001 6\n" + "008 850101n| acannaaba           a aaa     c\n" + "151 __$aOhio\n");
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  const HeadingEntry e = search(v, "651", " 0", "$aOhio Valley", "1", "a", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "o");
  EXPECT_EQ(e.AuthorityRecordNumber, "6");
}

TEST_P(Connections, AResourceOnlyMatchIsMarkedWithTheResourcesRecord) {
  loadSample();
  auto resource = dbtest::makeSample(GetParam());
  ASSERT_TRUE(resource);
  // AUTH_ID 1 names another record in the resource than in the main tables.
  storeWithHeadings(*resource, records(kAuthorityLdr + "001 1\n" + kEstablished + "100 1_$aResource, Rita\n"));
  // attachResource returns the table prefix under which the resource's tables are reached; that
  // prefix is then given to the connection.
  const std::string prefix = db->attachResource(*resource, "RES");
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  addSampleConnection(v, *db, "Main");
  // The resource's prefix and type are set after ConnectionResourceAdd and before SetUpConnections
  // builds the connections.
  v.ConnectionResourceAdd();
  v.setConnectionResourceTableNamePrefix(prefix);
  v.setConnectionResourceType("*");
  TA::SetUpConnections(v);
  const HeadingEntry e = search(v, "100", "1 ", "$aResource, Rita", "0", " ", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "+");
  EXPECT_TRUE(e.AuthorityRecordConnectionResource);
  EXPECT_EQ(e.AuthorityRecordNumber, "1");
  EXPECT_NE(e.AuthorityRecord.find("Resource, Rita"), std::string::npos);
  // A heading found in the main tables is not flagged as coming from the resource.
  EXPECT_FALSE(search(v, "100", "1 ", "$aSmith, John,$d1950-", "0", " ", {}, nullptr, false)
                   .AuthorityRecordConnectionResource);
}

TEST_P(Connections, AnAddedUniformTitleFoundAsATitleGetsX) {
  // Record 200 has only a title, while record 201 has a 100 main entry. This lets the test
  // contrast a title that counts with one that does not.
  loadSample(kBibLdr + "001 200\n" + "245 00$aLonely planet guide.$nPart 2\n\n" + kBibLdr + "001 201\n" +
             "100 1_$aSmith, John\n245 10$aSea songs\n");
  VerificationClassUtf8 v;
  v.setCharacterSetIn("U");
  v.setCharacterSetOut("U");
  connect(v);
  EXPECT_EQ(search(v, "730", "0 ", "$aLonely planet guide.$nPart 2", "0", " ", {}, nullptr, false).BibliographicCodes,
            "X");
  // An apostrophe in the title is a value: the look-up runs and finds nothing.
  EXPECT_EQ(search(v, "730", "0 ", "$aO'Brien's guide", "0", " ", {}, nullptr, false).BibliographicCodes, "");
  // A title of a record with a main entry does not count.
  EXPECT_EQ(search(v, "730", "0 ", "$aSea songs", "0", " ", {}, nullptr, false).BibliographicCodes, "");
}

}  // namespace
