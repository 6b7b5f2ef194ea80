// The search of an authority record's headings in the connections, on sample databases:
// duplicates, colliding references, see-froms still used by bibliographic records, candidates
// of another heading type, resources and the statements run.

#include "heading_search_support.h"

namespace {

using namespace search_test;
using sampledb::Dialect;

// Builds the MARC text of an authority record. The f008 line comes right before the fields, so it
// must end in a newline, as the reference 008 below does. Several fields are joined with "\n", and
// this function adds the final newline.
std::string authority(const std::string& id, const std::string& fields, const std::string& f008 = kEstablished) {
  return kAuthorityLdr + "001 " + id + "\n" + f008 + fields + "\n";
}

std::string bib(const std::string& id, const std::string& fields) {
  // Each bibliographic record gets the same 008 and a 245 before the caller's fields, so only the
  // given fields differ between records.
  return kBibLdr + "001 " + id + "\n008 900101s1990    ilu           000 0 eng d\n245 10$aA book.\n" + fields + "\n";
}

// The authority records of the database and the bibliographic records that use their headings.
std::string sampleText() {
  // Bibliographic record 101 uses record 1's 400 exactly. Record 102 uses "Doe, Jane" only inside
  // a longer name/title. Record 103 has $v where record 6's 450 has $x.
  std::string text =
      authority("1", "100 1_$aSmith, John,$d1950-\n400 1_$aSmith, J.$q(John),$d1950-\n") +
      authority("2", "100 1_$aBrown, Mary\n500 1_$aGreen, Mary\n") +
      authority("3", "100 1_$aWhite, Ann\n400 1_$aBlack, Ann\n") + authority("4", "110 2_$aAcme Corporation\n") +
      authority("5", "110 2_$aZeta Works\n410 2_$aZeta Company\n") +
      authority("6", "150 __$aArt\n450 __$aArt$xPeriodicals\n") + bib("101", "700 1_$aSmith, J.$q(John),$d1950-\n") +
      bib("102", "700 1_$aDoe, Jane.$tPoems.\n") + bib("103", "650 _0$aArt$vPeriodicals.\n");
  // Records 7 and 8 share a 100 and record 9 has it as a 500, so one heading leads to three
  // records; MultipleProblemRecordsWhenTheSwitchIsGiven relies on this.
  text += authority("7", "100 1_$aTwin, Tom\n") + authority("8", "100 1_$aTwin, Tom\n") +
          authority("9", "100 1_$aOther, Tom\n500 1_$aTwin, Tom\n");
  // Records 200 to 224 differ from record 225 only by the comma in "Roe, Rick". The search cases
  // expect 225's match to be found normally and missed under setMax25BibsPerAuthority4xx.
  for (int n = 0; n < 25; ++n) text += bib(std::to_string(200 + n), "700 1_$aRoe Rick\n");
  text += bib("225", "700 1_$aRoe, Rick\n");
  return text;
}

class AuthoritySearch : public HeadingSearchTest {
 protected:
  void SetUp() override {
    HeadingSearchTest::SetUp();
    // When the base setup has skipped the test, nothing is stored.
    if (IsSkipped()) return;
    storeWithHeadings(*db, records(sampleText()));
  }
  // Verifies the record's fields of interest and returns the entries made.
  std::vector<HeadingEntry> verify(VerificationClassUtf8& v, const std::string& text) const {
    // Only the first record parsed from the text is verified.
    return verifyRecord(v, records(text).at(0));
  }
  static std::vector<HeadingEntry> verifyRecord(VerificationClassUtf8& v, const std::string& record) {
    // The character sets, connections and heading table are set up before the record is loaded.
    // The loop in SampleAuthorityFile reads each record's entries from index 0, which relies on
    // the table being reset for each record.
    v.setCharacterSetIn("U");
    v.setCharacterSetOut("U");
    TA::SetUpConnections(v);
    TA::ResetHeadingTable(v);
    v.setMarcRecordIn(record);
    Utf8MarcRecordClass& r = TA::RecordObject(v);
    for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
      const std::string tag = r.FldTag();
      // Only fields whose tag begins with 1, 4, 5 or 7 are verified. tag[0] assumes every tag is
      // non-empty.
      if (tag[0] != '1' && tag[0] != '4' && tag[0] != '5' && tag[0] != '7') continue;
      // The field pointer is saved and put back around the call, so FldMoveNext continues from
      // this field wherever the call left the record's position.
      const std::int16_t at = r.FldPointer();
      TA::VerifyAuthorityField(v);
      r.setFldPointer(at);
    }
    return TA::Headings(v);
  }
  // The entry of the verified record whose raw heading is the text ("$" the delimiter).
  static const HeadingEntry& entry(const std::vector<HeadingEntry>& entries, std::string raw) {
    // "$" becomes the MARC subfield delimiter 0x1F so the text can be compared with Raw.
    for (char& c : raw)
      if (c == '$') c = '\x1F';
    for (const HeadingEntry& e : entries)
      if (e.Raw == raw) return e;
    // When no entry matches, the test records a failure and gets a reference to an empty static
    // entry. The expectations that follow then fail on empty values instead of crashing. The entry
    // must be static because a reference is returned.
    static const HeadingEntry none;
    ADD_FAILURE() << "no entry " << raw;
    return none;
  }
};
// Every AuthoritySearch test runs once against a SQLite sample and once against a PostgreSQL
// sample.
INSTANTIATE_TEST_SUITE_P(Sample, AuthoritySearch, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

struct SearchCase {
  const char* name;
  std::string record;  // MARC text of the verified record
  std::string raw;     // the entry looked at
  // authorityRecordNumber is the 001 of the record found, or "" when none is expected.
  // bibliographicResults defaults to "0".
  std::string authorityResults, authorityRecordNumber, bibliographicResults = "0";
  std::function<void(VerificationClassUtf8&)> settings = [](VerificationClassUtf8&) {};
};

std::vector<SearchCase> searchCases() {
  // With this 008, "shorter heading of a reference record" expects "0". The same heading under the
  // default 008 gives "+" from record 1.
  const std::string reference = "008 850101n| bcannaaba           a aaa     c\n";
  // Traced against the sample: "Black, Ann" as a complete 100 or as a 500 hits record 3's 400 and
  // gives "!". "Green, Mary" hits record 2's 500 and gives "5". "Acme Corporation" in a 100 is
  // found only as record 4's 110 and gives "?". The verified record numbered "1" gives "0" for its
  // own heading.
  return {
      {"complete 1XX another record establishes", authority("900", "100 1_$aSmith, John,$d1950-"),
       "$aSmith, John,$d1950-", "!", "1"},
      {"complete 1XX another record has as see-also", authority("900", "100 1_$aGreen, Mary"), "$aGreen, Mary", "5",
       "2"},
      {"complete 1XX another record has as see-from", authority("900", "100 1_$aBlack, Ann"), "$aBlack, Ann", "!", "3"},
      {"own 1XX in the first connection", authority("1", "100 1_$aSmith, John,$d1950-"), "$aSmith, John,$d1950-", "0",
       ""},
      {"shorter heading of an established record", authority("900", "100 1_$aSmith, John,$d1950-$tWorks"),
       "$aSmith, John,$d1950-", "+", "1"},
      {"shorter heading of a reference record", authority("900", "100 1_$aSmith, John,$d1950-$tWorks", reference),
       "$aSmith, John,$d1950-", "0", ""},
      {"complete 4XX equal to an established heading",
       authority("900", "100 1_$aOther, Name\n400 1_$aSmith, John,$d1950-"), "$aSmith, John,$d1950-", "!", "1"},
      {"shorter 4XX heading found established",
       authority("900", "110 2_$aOther body\n410 2_$aAcme Corporation.$bSales"), "$aAcme Corporation", "+", "4"},
      {"5XX against an established heading", authority("900", "100 1_$aOther, Name\n500 1_$aSmith, John,$d1950-"),
       "$aSmith, John,$d1950-", "+", "1"},
      {"5XX against another record's 4XX", authority("900", "100 1_$aOther, Name\n500 1_$aBlack, Ann"), "$aBlack, Ann",
       "!", "3"},
      {"established only under another heading type", authority("900", "100 1_$aAcme Corporation"),
       "$aAcme Corporation", "?", "4"},
      {"reference only under another heading type", authority("900", "100 1_$aOther, Name\n500 1_$aZeta Company"),
       "$aZeta Company", "'", "5"},
      {"complete 4XX used by a bibliographic record",
       authority("900", "100 1_$aOther, Name\n400 1_$aSmith, J.$q(John),$d1950-"), "$aSmith, J.$q(John),$d1950-", "0",
       "", "!"},
      {"complete 4XX used in a longer heading", authority("900", "100 1_$aOther, Name\n400 1_$aDoe, Jane"),
       "$aDoe, Jane", "0", "", "!"},
      {"complete 4XX used with $v for $x", authority("900", "150 __$aPaintings\n450 __$aArt$xPeriodicals"),
       "$aArt$xPeriodicals", "0", "", "S"},
      {"complete 4XX used with $v for $x, ignored", authority("900", "150 __$aPaintings\n450 __$aArt$xPeriodicals"),
       "$aArt$xPeriodicals", "0", "", "0", [](VerificationClassUtf8& v) { v.setIgnoreSubjectVXDifference(true); }},
      {"the 26th bibliographic record", authority("900", "100 1_$aOther, Name\n400 1_$aRoe, Rick"), "$aRoe, Rick", "0",
       "", "!"},
      {"the 26th bibliographic record under the cap", authority("900", "100 1_$aOther, Name\n400 1_$aRoe, Rick"),
       "$aRoe, Rick", "0", "", "0", [](VerificationClassUtf8& v) { v.setMax25BibsPerAuthority4xx(true); }},
  };
}

TEST_P(AuthoritySearch, HeadingsAgainstTheSample) {
  // Each case runs with and without the run caches, and both passes must give the same results.
  for (const bool caches : {true, false}) {
    for (const SearchCase& c : searchCases()) {
      SCOPED_TRACE(std::string(c.name) + (caches ? "" : ", caches off"));
      // A new object for each case, so no cache or heading table carries over from the case
      // before.
      VerificationClassUtf8 v;
      v.setRunCachesOn(caches);
      c.settings(v);
      addSampleConnection(v, *db, "Main");
      const std::vector<HeadingEntry> entries = verify(v, c.record);
      const HeadingEntry& e = entry(entries, c.raw);
      EXPECT_EQ(e.AuthorityResults, c.authorityResults);
      EXPECT_EQ(e.AuthorityRecordNumber, c.authorityRecordNumber);
      EXPECT_EQ(e.BibliographicResults, c.bibliographicResults);
      // ConnectionName is expected to be set only when a record number is expected.
      EXPECT_EQ(e.ConnectionName, c.authorityRecordNumber.empty() ? "" : "Main");
      if (!c.authorityRecordNumber.empty()) {
        // The found record's 001 data sits between two field terminators of the stored record
        // text.
        EXPECT_NE(e.AuthorityRecord.find("\x1E" + c.authorityRecordNumber + "\x1E"), std::string::npos);
      }
      EXPECT_FALSE(e.AuthorityRecordConnectionResource);
    }
  }
}

TEST_P(AuthoritySearch, MultipleProblemRecordsWhenTheSwitchIsGiven) {
  for (const bool multiple : {false, true}) {
    SCOPED_TRACE(multiple ? "multiple" : "first only");
    VerificationClassUtf8 v;
    addSampleConnection(v, *db, "Main");
    const auto entries = verify(v, authority("900", "100 1_$aTwin, Tom"));
    // The entry is copied so its results can be cleared and searched again directly.
    HeadingEntry e = entries.at(0);
    EXPECT_EQ(e.AuthorityResults.str(), "!");
    EXPECT_EQ(e.AuthorityRecordNumber, "7");
    // Searched again with the switch given.
    e.AuthorityResults = "0";
    e.AuthorityRecordNumber.clear();
    TA::SearchAuthorityHeadingInConnection(v, e, 1, multiple);
    // Every record among the heading row's references; the code of the last one (a see-also).
    EXPECT_EQ(e.AuthorityRecordNumber, multiple ? "7 8 9" : "7");
    EXPECT_EQ(e.AuthorityResults.str(), multiple ? "5" : "!");
    // Record 8's 001 appears in AuthorityRecord only when the switch is given.
    EXPECT_EQ(e.AuthorityRecord.find("\x1E"
                                     "8"
                                     "\x1E") != std::string::npos,
              multiple);
  }
}

TEST_P(AuthoritySearch, TheOwnRecordIsPassedOverInTheFirstConnectionOnly) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "First");
  addSampleConnection(v, *db, "Second");
  // The verified record's 001 is "1", the number of the established record holding the same
  // heading.
  const auto entries = verify(v, authority("1", "100 1_$aSmith, John,$d1950-"));
  const HeadingEntry& e = entry(entries, "$aSmith, John,$d1950-");
  EXPECT_EQ(e.AuthorityResults, "!");
  EXPECT_EQ(e.AuthorityRecordNumber, "1");
  // Only the second connection reports record 1, because the first connection passes over the
  // verified record's own number.
  EXPECT_EQ(e.ConnectionName, "Second");
  EXPECT_TRUE(TA::Entry(v, 1).Locked);
  EXPECT_TRUE(TA::Entry(v, 2).Locked);
}

TEST_P(AuthoritySearch, AMatchInTheSecondResourceComesFromItsTables) {
  // Two separate sample databases become resources. The empty one is attached first, so the search
  // has to go past it.
  auto empty = dbtest::makeSample(GetParam());
  auto second = dbtest::makeSample(GetParam());
  ASSERT_TRUE(empty && second);
  // The resource's record 2 is not the main tables' record 2.
  storeWithHeadings(*second, records(authority("2", "100 1_$aResource, Rita")));
  const std::string firstPrefix = db->attachResource(*empty, "RES1");
  const std::string secondPrefix = db->attachResource(*second, "RES2");
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  // Each resource is added and then given its prefix: the empty one first, then the one holding
  // the heading.
  for (const std::string& prefix : {firstPrefix, secondPrefix}) {
    v.ConnectionResourceAdd();
    v.setConnectionResourceTableNamePrefix(prefix);
  }
  const auto entries = verify(v, authority("900", "100 1_$aResource, Rita"));
  const HeadingEntry& e = entry(entries, "$aResource, Rita");
  EXPECT_EQ(e.AuthorityResults, "!");
  EXPECT_EQ(e.AuthorityRecordNumber, "2");
  EXPECT_TRUE(e.AuthorityRecordConnectionResource);
  EXPECT_NE(e.AuthorityRecord.find("Resource, Rita"), std::string::npos);
  // "Brown, Mary" is absent, which shows that the record text came from the resource's tables and
  // not from the main record 2.
  EXPECT_EQ(e.AuthorityRecord.find("Brown, Mary"), std::string::npos);

  // Found in the main tables: no resource flag.
  const auto main = verify(v, authority("900", "100 1_$aBrown, Mary"));
  EXPECT_FALSE(entry(main, "$aBrown, Mary").AuthorityRecordConnectionResource);
}

TEST_P(AuthoritySearch, StatementsOfThePasses) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  // A first verification runs so that the counters read below start after the reader has been set
  // up.
  verify(v, authority("900", "100 1_$aOther, Name"));
  // The reader of connection entry 1 is the one whose statements are counted.
  TolbinerClass7& reader = *TA::Entry(v, 1).Reader;
  // A 1XX found nowhere: pass 1 runs the statement, pass 2 takes its rows.
  auto executed = reader.StatementsExecuted();
  auto entries = verify(v, authority("900", "100 1_$aNobody, Here"));
  EXPECT_EQ(entries.at(0).AuthorityResults, "0");
  EXPECT_EQ(reader.StatementsExecuted() - executed, 1);
  // A 4XX found nowhere: pass 3 adds the statement of the longer headings.
  executed = reader.StatementsExecuted();
  entries = verify(v, authority("900", "100 1_$aNobody, Here\n400 1_$aNobody, There"));
  EXPECT_EQ(reader.StatementsExecuted() - executed, 2);  // the 100 comes from the run cache
  // Each statement shape prepared once.
  verify(v, authority("900", "100 1_$aSomeone, Else\n400 1_$aSmith, J.$q(John),$d1950-\n500 1_$aBlack, Ann"));
  const auto prepared = reader.StatementsPrepared();
  entries = verify(v, authority("900", "100 1_$aSomeone, More\n400 1_$aRoe, Rick\n500 1_$aWhite, Ann"));
  // Entry 1 is the 400 "Roe, Rick", found in bibliographic record 225. Entry 2 is the 500 "White,
  // Ann", established by record 3.
  EXPECT_EQ(entries.at(1).BibliographicResults, "!");
  EXPECT_EQ(entries.at(2).AuthorityResults.str(), "+");
  EXPECT_EQ(reader.StatementsPrepared(), prepared);
}

TEST_P(AuthoritySearch, ASubjectSystemCodeIsLookedUpOnce) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "First");
  addSampleConnection(v, *db, "Second");
  std::string system = kEstablished;
  system[4 + 11] = 'z';
  const std::string record = authority("900", "040 __$aXX$fgnd\n150 __$aNothing here", system);
  verify(v, record);
  // After one record is verified in two connections, the cache holds a single entry.
  EXPECT_EQ(TA::HeadingTypeCacheSize(v), 1u);
  // Again, in both connections: no HEADING_TYPE statement is run.
  TolbinerClass7& second = *TA::Entry(v, 2).Reader;
  // The counter is read before the second record, so the difference counts that record's
  // statements only.
  const auto executed = second.StatementsExecuted();
  const auto entries = verify(v, authority("900", "040 __$aXX$fgnd\n150 __$aNothing either", system));
  EXPECT_EQ(entries.at(0).SHS, "z");
  EXPECT_EQ(entries.at(0).ShsCode, "gnd");
  EXPECT_EQ(second.StatementsExecuted() - executed, 1);  // the HEADING statement only
  EXPECT_EQ(TA::HeadingTypeCacheSize(v), 1u);
}

// The authority records of the sample authority file verified against the file itself: only
// these headings are found in other records.
class SampleAuthorityFile : public AuthoritySearch {
 protected:
  void SetUp() override {
    // The base SetUp is called directly, bypassing AuthoritySearch::SetUp, so the database holds
    // the sample file and not sampleText.
    HeadingSearchTest::SetUp();
    if (IsSkipped()) return;
    storeWithHeadings(*db, sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U"));
  }
};
INSTANTIATE_TEST_SUITE_P(Sample, SampleAuthorityFile, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(SampleAuthorityFile, ItsAuthorityRecordsAgainstEachOther) {
  VerificationClassUtf8 v;
  addSampleConnection(v, *db, "Main");
  // found collects each heading whose authority or bibliographic result is not "0".
  std::vector<std::string> found;
  std::size_t headings = 0;
  for (const std::string& record :
       sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U")) {
    // Only records with 'z' at leader byte 6 (MARC's authority record type) are verified; records
    // too short to have that byte are skipped as well.
    if (record.size() < 7 || record[6] != 'z') continue;
    const std::vector<HeadingEntry> entries = verifyRecord(v, record);
    // Entries are read up to HeadingCount for the record just verified.
    for (std::int16_t n = 0; n < v.HeadingCount(); ++n) {
      const HeadingEntry& e = entries.at(static_cast<std::size_t>(n));
      ++headings;
      if (e.AuthorityResults == "0" && e.BibliographicResults == "0") continue;
      std::string raw = e.Raw;
      for (char& c : raw)
        if (c == '\x1F') c = '$';
      // Each line holds the record number, adjusted tag, raw heading, both result codes and the
      // found record's number. An empty number leaves a trailing space, as in "0! ".
      found.push_back(v.MarcRecordNumber() + " " + e.TagAdjusted.str() + " " + raw + " " + e.AuthorityResults.str() +
                      e.BibliographicResults.str() + " " + e.AuthorityRecordNumber);
    }
  }
  // This guards against the file yielding almost no headings, which would make the comparison
  // meaningless.
  EXPECT_GT(headings, 20u);
  const std::vector<std::string> expected = {
      "1 400 $aSmith, J.$q(John),$d1950- 0! ",  // the see-from that a bibliographic 700 still uses
      "10 151 $aIllinois +0 11",                // the jurisdiction part of the 110, established by 11
      "20 450 $aArt +0 21",                     // the topic of a see-from, established by 21
      "20 450 $aArt$zFrance 0! ",               // a see-from that begins a bibliographic 650
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
