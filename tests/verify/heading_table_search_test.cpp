// The heading-table search: references and their families, candidate slots, the date variant,
// the saved name heading of the subject index, bibliographic records; the statements, their
// values and the run caches.

#include <fstream>

#include "heading_search_support.h"

namespace {

using namespace search_test;
using sampledb::Dialect;

// The fixture owns the verification object, so the reference that verification() returns stays
// valid for the whole test. Each call replaces the previous object.
class HeadingTable : public SampleSearchTest {
 protected:
  // Tests call this after loadSample, and connect() registers the fixture's db as "Main".
  VerificationClassUtf8& verification() {
    v = std::make_unique<VerificationClassUtf8>();
    connect(*v);
    return *v;
  }
  std::unique_ptr<VerificationClassUtf8> v;
};
INSTANTIATE_TEST_SUITE_P(Sample, HeadingTable, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

// ReferenceLoop is driven directly with a hand-built entry and state. Each row gives a record
// number and a reference type, and the see-also row of record 2 comes before the authorized row of
// record 5. Record 5 decides with "+", while record 2 is only remembered as the see-also.
TEST_P(HeadingTable, ASeeAlsoThenTheAuthorizedReferenceOfOneRowGivesPlus) {
  loadSample(kAuthorityLdr + "001 5\n" + kEstablished + "100 1_$aGreen, Mary,$d1900-1980\n");
  VerificationClassUtf8& ver = verification();
  HeadingEntry entry;
  entry.TagAdjusted = "100";
  entry.Tag = "100";
  entry.Indicators = "1 ";
  entry.Raw = d("$aGreen, Mary,$d1900-1980");
  // The entry starts out as not found, so any other result must come from the loop.
  entry.AuthorityResults = "0";
  HeadingSearchState state;
  state.Key = "GREEN MARY 1900 1980";
  // The table prefix points the loop's statements at the sample database's tables.
  state.TableNamePrefix = db->prefix();
  ReferenceCandidates candidates;
  // Record 2 has the name as a see-also (5XX), record 5 establishes it.
  EXPECT_TRUE(TA::ReferenceLoop(ver, 1, state, entry, candidates, {{"2", "a", ""}, {"5", "A", ""}}));
  EXPECT_EQ(entry.AuthorityResults.str(), "+");
  EXPECT_EQ(entry.AuthorityRecordNumber, "5");
  EXPECT_TRUE(state.SeeAlsoSaved);
  EXPECT_EQ(state.SeeAlsoRecordNumber, "2");
}

TEST_P(HeadingTable, AMatchUnderAnotherTypeTakesTheFirstFilledSlot) {
  loadSample(kAuthorityLdr + "001 42\n" + kEstablished + "130 _0$aJournal of things (Boston)\n");
  VerificationClassUtf8& ver = verification();
  // A name searched where only a title is established: the 1XX slot decides at the next row.
  const HeadingEntry e = search(ver, "700", "1 ", "$aJournal of things", "0", " ", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityRecordNumber, "40");
  EXPECT_NE(e.AuthorityResults.str(), "0");
  EXPECT_NE(e.AuthorityResults.str(), "+");
}

TEST_P(HeadingTable, TheReferenceSlotComesBeforeTheSeeAlsoSlot) {
  // The heading is a 530 of record 44 (read first: "a" sorts before "s") and a 430 of record 43.
  loadSample(kAuthorityLdr + "001 43\n" + kEstablished + "130 _0$aStuff journal\n430 _0$aJournal of stuff\n\n" +
             kAuthorityLdr + "001 44\n" + kEstablished + "130 _0$aStuff review\n530 _0$aJournal of stuff\n\n" +
             kAuthorityLdr + "001 45\n" + kEstablished + "130 _0$aJournal of stuff (Paris)\n");
  VerificationClassUtf8& ver = verification();
  // Record 45 extends the key with a qualifier, record 43 has it as a 430 and record 44 as a 530.
  // The 4XX record is expected to win.
  const HeadingEntry e = search(ver, "700", "1 ", "$aJournal of stuff", "0", " ", {}, nullptr, false);
  // Record 44 alone would decide through its slot (code "'"); the 4XX slot comes first.
  EXPECT_EQ(e.AuthorityRecordNumber, "43");
}

TEST_P(HeadingTable, AHeadingThatAnAuthorizedHeadingExtendsKeepsItsRecordAsTheAlternative) {
  loadSample();
  VerificationClassUtf8& ver = verification();
  // "Smith, John" without dates is not established. Record 1 of the sample file, whose heading
  // begins with this key, comes back as the alternative, with its text.
  const HeadingEntry e = search(ver, "100", "1 ", "$aSmith, John", "0", " ", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "0");
  EXPECT_EQ(e.AlternativeRecordNumber, "1");
  EXPECT_NE(e.AlternativeRecord.find("Smith, John"), std::string::npos);
  // A key that ends inside a subfield is not extended.
  EXPECT_EQ(search(ver, "100", "1 ", "$aSmith, Jo", "0", " ", {}, nullptr, false).AlternativeRecordNumber, "");
}

TEST_P(HeadingTable, AnOpenDateFindsAClosedOneThroughTheAddedReference) {
  // Record 7 has an open $d followed by $q, so its 1XX does not end in a closed date.
  loadSample(kAuthorityLdr + "001 7\n" + kEstablished + "100 1_$aGray, Ann,$d1900-$qAnnie\n");
  VerificationClassUtf8& ver = verification();
  const HeadingEntry closed = search(ver, "100", "1 ", "$aBrown, Mary,$d1900-", "0", " ", {}, nullptr, false);
  EXPECT_EQ(closed.AuthorityRecordNumber, "2");
  EXPECT_NE(closed.AuthorityResults.str(), "0");
  // A row continuing the key whose 1XX does not end in a closed $d is passed over.
  const HeadingEntry open = search(ver, "100", "1 ", "$aGray, Ann,$d1900-", "0", " ", {}, nullptr, false);
  EXPECT_EQ(open.AuthorityResults.str(), "0");
  EXPECT_EQ(open.AuthorityRecordNumber, "");
}

TEST_P(HeadingTable, ANameOnlyInTheSubjectIndexIsReadAfterTheLastRow) {
  loadSample();
  // An authority record stored without heading rows, reached only through a name heading of
  // the subject index.
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  loader.Store(dbtest::stored(records(kAuthorityLdr + "001 8\n" + kEstablished + "100 1_$aDoe, Jane\n").at(0)));
  // The heading has index type "S" and heading type "n". Heading 9001 is both pointer and pointee
  // of record 8's "A" reference.
  loader.InsertRow("HEADING", {{"HEADING_ID", 9001}, {"INDEX_TYPE", std::string("S")}, {"HEADING_TYPE", std::string("n")},
                               {"NORMAL_HEADING", std::string("DOE JANE")}, {"DISPLAY_HEADING", std::string("Doe, Jane")},
                               {"OPACBIBS", 0}, {"STAFFBIBS", 0}, {"STAFFREFS", std::string("R")}});
  loader.InsertRow("AUTH_HEADING", {{"AUTH_ID", 8}, {"HEADING_ID_POINTER", 9001}, {"HEADING_ID_POINTEE", 9001},
                                    {"REFERENCE_TYPE", std::string("A")}, {"DISPLAY_HEADING", std::string("Doe, Jane")}});
  VerificationClassUtf8& ver = verification();
  const HeadingEntry e = search(ver, "600", "10", "$aDoe, Jane", "1", "a", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "+");
  EXPECT_EQ(e.AuthorityRecordNumber, "8");
}

TEST_P(HeadingTable, TheRecordUnderVerificationIsNeverComparedWithItself) {
  const std::string bib200 = kBibLdr + "001 200\n700 1_$aNoauth, Paula\n245 00$aOne\n";
  const std::string bib201 = kBibLdr + "001 201\n700 1_$aNoauth, Paula\n245 00$aTwo\n";
  loadSample(bib200 + "\n" + bib201);
  VerificationClassUtf8& ver = verification();
  // The record under verification is replaced by record 200, so 200 is left out of the comparison
  // and only 201 can count.
  ver.setMarcRecordIn(records(bib200).at(0));
  // Record 201 uses the heading: it is compared; record 200 is the one being verified.
  const HeadingEntry e = search(ver, "700", "1 ", "$aNoauth, Paula", "0", " ", {}, nullptr, false);
  EXPECT_EQ(e.AuthorityResults.str(), "0");
  EXPECT_EQ(e.BibliographicResults.str(), "+");

  // A second sample holds record 200 alone. With 200 under verification, no other record uses the
  // heading there, so the bibliographic result is "0".
  auto alone = dbtest::makeSample(GetParam());
  ASSERT_TRUE(alone);
  storeWithHeadings(*alone, records(bib200));
  VerificationClassUtf8 only;
  only.setCharacterSetIn("U");
  only.setCharacterSetOut("U");
  only.setMarcRecordIn(records(bib200).at(0));
  addSampleConnection(only, *alone, "Alone");
  TA::SetUpConnections(only);
  EXPECT_EQ(search(only, "700", "1 ", "$aNoauth, Paula", "0", " ", {}, nullptr, false).BibliographicResults.str(), "0");
}

TEST_P(HeadingTable, StatementsCarryMarkersAndTheirValuesAreBound) {
  loadSample();
  VerificationClassUtf8& ver = verification();
  const std::string p = db->prefix();
  const std::string select =
      "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, STAFFREFS, STAFFBIBS, RAWTOHEX(NORMAL_HEADING), "
      "RAWTOHEX(DISPLAY_HEADING) FROM " + p;
  const std::string order = " ORDER BY NORMAL_HEADING, INDEX_TYPE, HEADING_TYPE";
  // The five searches below cover, in turn, an exact key, an open date, a closed range, a title
  // look-up and a gnd subdivision. Each should leave its statements in the run cache.
  search(ver, "100", "1 ", "$aSmith, John,$d1950-", "0", " ", {}, nullptr, false);
  search(ver, "100", "1 ", "$aNobody, Ann,$d1900-", "0", " ", {}, nullptr, false);
  search(ver, "100", "1 ", "$aNobody, Ann,$d1900-1980", "0", " ", {}, nullptr, false);
  search(ver, "730", "0 ", "$aNo such title", "0", " ", {}, nullptr, false);
  search(ver, "650", " 7", "$aArt$xNonesuch", "1", "z", "gnd", nullptr, false);
  using In = std::vector<SqlInput>;
  const std::string key = "SMITH JOHN 1950";
  // Every statement uses "?" markers, and the values are checked as bound inputs. Examples are the
  // key twice for the match-or-extension query, the integer heading id 1, the open-date pattern
  // "NOBODY ANN 1900 %" and the title prefix with a trailing "%".
  const std::pair<std::string, In> statements[] = {
      {select + "HEADING WHERE NORMAL_HEADING = ?" + order, In{key}},
      {select + "HEADING WHERE NORMAL_HEADING = ? OR NORMAL_HEADING LIKE ? || ' %'" + order, In{key, key}},
      {"SELECT AUTH_ID, REFERENCE_TYPE, RAWTOHEX(DISPLAY_HEADING) FROM " + p +
           "AUTH_HEADING WHERE HEADING_ID_POINTER = ? ORDER BY REFERENCE_TYPE",
       In{std::int32_t{1}}},
      {select + "HEADING WHERE NORMAL_HEADING LIKE ?" + order, In{std::string("NOBODY ANN 1900 %")}},
      {select + "HEADING WHERE NORMAL_HEADING = ?" + order, In{std::string("NOBODY ANN 1900")}},
      {"SELECT BIB_ID FROM " + p + "BIB_INDEX WHERE INDEX_CODE = '2450' AND NORMAL_HEADING LIKE ?",
       In{std::string("NO SUCH TITLE%")}},
      {"SELECT HEADING_TYPE FROM " + p + "HEADING_TYPE WHERE HEADING_CODE = ?", In{std::string("gnd")}},
      {"SELECT SUBDIV_TYPE, SUBDIV_ID, AUTHORIZED FROM " + p + "SUBDIVISION WHERE NORMAL_SUBDIV = ? AND HEADING_TYPE = ?",
       In{std::string("NONESUCH"), std::string("g")}},
  };
  // RunCacheHolds checks connection 1's run cache for the exact SQL text together with its list of
  // values.
  for (const auto& [sql, values] : statements) EXPECT_TRUE(TA::RunCacheHolds(ver, 1, sql, values)) << sql;
  // Each shape prepared once on the connection, whatever the values.
  const auto prepared = TA::Entry(ver, 1).Reader->StatementsPrepared();
  ver.setRunCachesOn(false);
  search(ver, "100", "1 ", "$aJones, David", "0", " ", {}, nullptr, false);
  search(ver, "100", "1 ", "$aNobody, Bob,$d1910-", "0", " ", {}, nullptr, false);
  search(ver, "650", " 7", "$aArt$xOther", "1", "z", "gnd", nullptr, false);
  EXPECT_EQ(TA::Entry(ver, 1).Reader->StatementsPrepared(), prepared);
}

TEST_P(HeadingTable, TheTraceMasksThePassword) {
  loadSample();
  VerificationClassUtf8& ver = verification();
  // The password must not be empty; otherwise finding no trace of it would prove nothing.
  const std::string password = readerPassword();
  ASSERT_FALSE(password.empty());
  TA::SetDebug(ver, true, settings->folder() + "/");
  search(ver, "100", "1 ", "$aSmith, John,$d1950-", "0", " ", {}, nullptr, false);
  std::ifstream in(TA::DebugFile(ver));
  const std::string trace{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(trace.find("Connection: >"), std::string::npos);
  // The trace names the connection but shows asterisks where the password would be, and the
  // password itself appears nowhere.
  EXPECT_NE(trace.find(":********"), std::string::npos);
  EXPECT_EQ(trace.find(password), std::string::npos);
}

TEST_P(HeadingTable, CachesOnAndOffGiveTheSameResultsAndAFormSearchedAgainRunsNoStatement) {
  loadSample(kAuthorityLdr + "001 5\n" + kEstablished + "100 1_$aGreen, Mary,$d1900-1980\n");
  struct Form {
    std::string tag, indicators, raw, use, shs, code;
  };
  const Form forms[] = {
      {"100", "1 ", "$aSmith, John,$d1950-", "0", " ", ""},    {"700", "1 ", "$aSmith, J.$q(John),$d1950-", "0", " ", ""},
      {"600", "10", "$aSmith, John,$d1950-", "1", "a", "lcsh"}, {"650", " 0", "$aArt$zFrance$xHistory", "1", "a", ""},
      {"651", " 0", "$aChicago (Ill.)", "1", "a", ""},          {"830", " 0", "$aJournal", "2", " ", ""},
      {"100", "1 ", "$aBrown, Mary,$d1900-", "0", " ", ""},     {"650", " 7", "$aArt.", "1", "z", "gnd"},
      {"700", "1 ", "$aGreen, Mary,$d1900-1980", "0", " ", ""}, {"730", "0 ", "$aTitle (Motion picture)", "0", " ", ""},
      {"650", " 0", "$aArt$xHistory$y20th century", "1", "a", ""},
      {"110", "1 ", "$aIllinois.$bDepartment of Health", "0", " ", ""},
  };
  // Each run builds a fresh verification with caches on or off and searches every form twice. With
  // caches on, the second round must run no statement on connection 1. Seven fields of each result
  // are joined with "|" so that both runs can be compared whole.
  auto run = [&](bool caches) {
    VerificationClassUtf8 ver;
    connect(ver);
    ver.setRunCachesOn(caches);
    std::vector<std::string> results;
    for (int round = 0; round < 2; ++round) {
      for (const Form& f : forms) {
        const auto before = TA::StatementsExecuted(ver, 1);
        const HeadingEntry e = search(ver, f.tag, f.indicators, f.raw, f.use, f.shs, f.code, nullptr, false);
        if (caches && round == 1) {
          EXPECT_EQ(TA::StatementsExecuted(ver, 1), before) << f.raw;
        }
        results.push_back(e.AuthorityResults.str() + "|" + e.BibliographicResults.str() + "|" + e.AuthorityCodes +
                          "|" + e.BibliographicCodes + "|" + e.AuthorityRecordNumber + "|" + e.TagAdjusted.str() +
                          "|" + e.ConnectionName);
      }
    }
    return results;
  };
  const auto on = run(true);
  EXPECT_EQ(on, run(false));
  // The first form, Smith, John 1950-, reads "+" in the authority, "0" in the bibliographic
  // records, code "c", no bibliographic codes, record 1, tag 100 and connection Main.
  EXPECT_EQ(on.front(), "+|0|c||1|100|Main");
}

}  // namespace
