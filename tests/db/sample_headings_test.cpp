// Heading, reference, subdivision and index rows derived by the loader from the sample records.

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

#include "db/sample_headings.h"
#include "db/sample_library.h"
#include "marc/utf8_marc_record_class.h"
#include "reader_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Dialect;

// The text sample read in every SetUp; the tests look up its 35 records by id and heading.
const std::string kSampleFile = std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt";

// Loads the records into the sample with the heading rows made in the character set.
void loadWithHeadings(SampleDb& db, const std::vector<std::string>& records, const std::string& characterSet) {
  sampledb::RecordLoader l(db.writer(), db.dialect(), db.prefix());
  // Maps heading code gnd to heading type g, on which the 650 _7 and HEADING_TYPE checks depend.
  sampledb::HeadingRowWriter writer(characterSet, {{"gnd", "g"}});
  // Attaching before the first Store lets the writer see each stored record, and Finish is called
  // once, after the last.
  writer.Attach(l);
  for (const std::string& record : records) l.Store(stored(record));
  writer.Finish(l);
}

class SampleHeadings : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Returns at once when ReaderTest::SetUp skipped, so nothing is loaded.
    if (IsSkipped()) return;
    // Records, loader and key_ all use set U, so a norm value is comparable with the stored
    // normalized headings.
    records_ = sampledb::ReadMarcText(kSampleFile, "U");
    loadWithHeadings(*db, records_, "U");
    key_.setCharacterSetIn("U");
    key_.setCharacterSetOut("U");
    key_.setMarcRecordIn(records_.at(0));  // normalized forms follow the loaded record's set
  }
  // The normalized form of a heading as the record class makes it in the database's set, from
  // the text as a loaded record holds it (precomposed characters decomposed).
  std::string norm(const std::string& text) {
    bool changed = false;
    return key_.NormString(key_.DecomposeUnicodeCharactersInString(text, changed), true);
  }
  Rows select(const std::string& sql) {
    std::string text = sql;
    // Replaces each @P@ (3 characters) with the table prefix and runs the query on the writer
    // connection.
    for (std::size_t at; (at = text.find("@P@")) != std::string::npos;) text.replace(at, 3, db->prefix());
    return query(db->writer(), text);
  }

  std::vector<std::string> records_;
  Utf8MarcRecordClass key_;
};

TEST_P(SampleHeadings, HeadingRowsFollowTheRuleTable) {
  // The sample must hold 35 records, or the ids in the cases would name other rows.
  ASSERT_EQ(records_.size(), 35u);

  struct Case {
    std::string heading;  // as the heading reads, delimiters and codes as blanks
    std::string authId;
    std::string indexType, headingType, staffRefs, referenceType;
  } cases[] = {
      {"Smith, John, 1950-", "1", "N", "p", "A", "A"},
      {"Smith, J. (John), 1950-", "1", "N", "p", "R", "s"},
      {"Chicago (Ill.)", "12", "N", "c", "A", "A"},
      {"Art, French", "20", "S", "a", "A", "A"},
      {"Art France", "20", "S", "a", "R", "s"},
      {"Journal of things", "40", "T", "t", "A", "A"},
      {"Annals of things", "41", "T", "t", "A", "A"},  // the counted article left out
      {"Émile, Jean, 1820-1890", "4", "N", "p", "A", "A"},
      {"Troy (Extinct city)", "51", "N", "c", "A", "A"},
      {"Turkey", "51", "N", "c", "R", "a"},
  };
  for (const Case& c : cases) {
    const Rows rows = select("SELECT H.INDEX_TYPE, H.HEADING_TYPE, H.STAFFREFS, A.REFERENCE_TYPE, A.AUTH_ID FROM "
                             "@P@HEADING H, @P@AUTH_HEADING A WHERE A.HEADING_ID_POINTER = H.HEADING_ID AND "
                             "H.NORMAL_HEADING = '" + norm(c.heading) + "'");
    // Each normalized heading must join exactly one HEADING row to one AUTH_HEADING row; the
    // message shows the key used, so a change in normalization is easy to see.
    ASSERT_EQ(rows.size(), 1u) << c.heading << " -> " << norm(c.heading);
    EXPECT_EQ(rows[0], (std::vector<std::string>{c.indexType, c.headingType, c.staffRefs, c.referenceType, c.authId}))
        << c.heading;
  }
}

TEST_P(SampleHeadings, BibliographicHeadingsLeaveOutRelatorsAndArticles) {
  // The 100 with $e shares the authority's heading row; the 245 key has no article.
  const Rows smith = select("SELECT H.STAFFBIBS, H.OPACBIBS, B.BIB_ID FROM @P@HEADING H, @P@BIB_HEADING B WHERE "
                            "B.HEADING_ID = H.HEADING_ID AND H.NORMAL_HEADING = '" + norm("Smith, John, 1950-") +
                            "' AND H.INDEX_TYPE = 'N' ORDER BY B.BIB_ID");
  // Bibliographic records 100 and 101 both link to the one Smith name heading, and its STAFFBIBS
  // and OPACBIBS both count them as 2.
  ASSERT_EQ(smith.size(), 2u);
  EXPECT_EQ(smith[0], (std::vector<std::string>{"2", "2", "100"}));
  EXPECT_EQ(smith[1][2], "101");
  EXPECT_EQ(select("SELECT NORMAL_HEADING FROM @P@BIB_INDEX WHERE BIB_ID = 100 AND INDEX_CODE = '2450'"),
            (Rows{{norm("collected works /")}}));
  const Rows film = select("SELECT NORMAL_HEADING FROM @P@BIB_INDEX WHERE BIB_ID = 102 AND INDEX_CODE = '2450'");
  ASSERT_EQ(film.size(), 1u);
  // Only the start of the film's title key is checked, through rfind at position 0.
  EXPECT_EQ(film[0][0].rfind("TITLE VIDEORECORDING", 0), 0u) << film[0][0];
  // A name/title from the 100 and the 240.
  EXPECT_EQ(select("SELECT INDEX_TYPE, HEADING_TYPE FROM @P@HEADING WHERE NORMAL_HEADING = '" +
                   norm("Smith, John, 1950- Works") + "'"),
            (Rows{{"E", "p"}}));
  // A 650 _7 takes its letter from HEADING_TYPE.
  EXPECT_EQ(select("SELECT HEADING_TYPE FROM @P@HEADING WHERE NORMAL_HEADING = '" + norm("Art.") +
                   "' AND INDEX_TYPE = 'S' ORDER BY HEADING_TYPE"),
            (Rows{{"a"}, {"g"}}));
  EXPECT_EQ(select("SELECT HEADING_TYPE FROM @P@HEADING_TYPE WHERE HEADING_CODE = 'gnd'"), (Rows{{"g"}}));
}

TEST_P(SampleHeadings, StaffBibsCountsTheBibliographicRows) {
  const Rows mismatches = select(
      "SELECT H.HEADING_ID FROM @P@HEADING H WHERE H.STAFFBIBS <> (SELECT COUNT(*) FROM @P@BIB_HEADING B WHERE "
      "B.HEADING_ID = H.HEADING_ID)");
  // Every heading's STAFFBIBS equals its BIB_HEADING row count; the second check makes sure some
  // count is above zero, so that all zeros cannot pass the first.
  EXPECT_TRUE(mismatches.empty());
  EXPECT_FALSE(select("SELECT HEADING_ID FROM @P@HEADING WHERE STAFFBIBS > 0").empty());
}

TEST_P(SampleHeadings, PlaceFormsAndSubdivisions) {
  // Authorities 12 and 15 both give the place form Illinois Chicago under index code 7810.
  EXPECT_EQ(select("SELECT AUTH_ID FROM @P@AUTH_INDEX WHERE INDEX_CODE = '7810' AND NORMAL_HEADING = '" +
                   norm("Illinois Chicago") + "' ORDER BY AUTH_ID"),
            (Rows{{"12"}, {"15"}}));
  EXPECT_EQ(select("SELECT NORMAL_HEADING FROM @P@AUTH_INDEX WHERE AUTH_ID = 14"),
            (Rows{{norm("Illinois Lincoln (Logan County)")}}));
  const Rows history = select("SELECT S.SUBDIV_TYPE, S.NORMAL_SUBDIV, S.AUTHORIZED, S.HEADING_TYPE, A.AUTH_ID, "
                              "A.REFERENCE_TYPE FROM @P@SUBDIVISION S, @P@AUTH_SUBDIVISION A WHERE "
                              "A.SUBDIV_ID_POINTER = S.SUBDIV_ID ORDER BY A.AUTH_ID, S.SUBDIV_ID");
  // Authority 31 holds PERIODICALS twice, once as type v with Y and reference A, once as type x
  // with N and reference s, so the two are separate subdivision rows.
  EXPECT_EQ(history, (Rows{{"x", "HISTORY 20TH CENTURY", "Y", "a", "30", "A"},
                           {"v", "PERIODICALS", "Y", "a", "31", "A"},
                           {"x", "PERIODICALS", "N", "a", "31", "s"},
                           {"x", "HISTORY", "Y", "a", "32", "A"}}));
}

TEST_P(SampleHeadings, TheReadersStatementsFindTheRows) {
  auto reader = makeReader();
  std::int16_t set = 0;
  // Headings with references only.
  reader->SearchHeading("Smith, John, 1950-", set, false, false, "N", "p");
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(set, 4), norm("Smith, John, 1950-"));
  EXPECT_EQ(reader->CurrentRow(set, 7), "Y");
  EXPECT_FALSE(reader->GetNextRow(set));
  reader->SearchHeading("Art", set, false, false, "S", "g");
  EXPECT_FALSE(reader->GetNextRow(set));  // a bibliographic heading only
  // Art under g comes only from a bibliographic record, so it is found only once the fourth
  // argument is true.
  reader->SearchHeading("Art", set, false, true, "S", "g");
  EXPECT_TRUE(reader->GetNextRow(set));
  // Display headings decode to the stored octets.
  const Rows emile = select("SELECT HEADING_ID FROM @P@HEADING WHERE NORMAL_HEADING = '" +
                            norm("Émile, Jean, 1820-1890") + "'");
  ASSERT_EQ(emile.size(), 1u);
  const std::string headingId = emile[0][0];
  std::int16_t authSet = 0;
  // The heading id from the query leads to authority 4, whose column 2 holds the stored subfield
  // octets.
  reader->SearchHeadingIDAuth(headingId, authSet);
  ASSERT_TRUE(reader->GetNextRow(authSet));
  EXPECT_EQ(reader->CurrentRow(authSet, 1), "4");
  // The stored octets: the record as the record class wrote it, its É decomposed.
  EXPECT_EQ(reader->CurrentRow(authSet, 2), "\x1F" "aE\xCC\x81mile, Jean,\x1F" "d1820-1890");
}

TEST_P(SampleHeadings, NonAsciiSearchesFindTheirRowsOnTheFirstSearchOfAConnection) {
  // The texts as a record of the database holds them: accents decomposed.
  const std::string emile = "E\xCC\x81mile, Jean, 1820-1890";
  const std::string societe = "Socie\xCC\x81te\xCC\x81";
  // A subdivision row is added by hand, so the subdivision search has a non-ASCII target, id 900.
  loader().InsertRow("SUBDIVISION", {{"SUBDIV_ID", 900}, {"SUBDIV_TYPE", std::string("x")},
                                     {"NORMAL_SUBDIV", norm(societe)}, {"AUTHORIZED", std::string("Y")},
                                     {"HEADING_TYPE", std::string("a")}});
  const Rows ids = select("SELECT HEADING_ID FROM @P@HEADING WHERE NORMAL_HEADING = '" + norm(emile) + "'");
  ASSERT_EQ(ids.size(), 1u);
  const std::string headingId = ids[0][0];
  struct Case {
    const char* name;
    std::function<void(TolbinerClass7&, std::int16_t&)> search;
    std::string expected;  // column 1 of the one row
  } cases[] = {
      {"heading", [&](TolbinerClass7& r, std::int16_t& s) { r.SearchHeading(emile, s, false, true, "N", "p"); },
       headingId},
      {"truncated heading",
       [&](TolbinerClass7& r, std::int16_t& s) { r.SearchHeading(emile.substr(0, 10), s, true, true, "N", ""); },
       headingId},
      {"subdivision", [&](TolbinerClass7& r, std::int16_t& s) { r.SearchSubdiv("a", societe, s, false, true, "x"); },
       "900"},
  };
  // Each search runs as the first of a new reader, and as its second after an ASCII search.
  for (const Case& c : cases) {
    // Each case runs on a new reader, first as its opening search and then after an ASCII search,
    // so a result that differs only on a connection's first search shows.
    for (const bool first : {true, false}) {
      auto reader = makeReader();
      std::int16_t set = 0;
      if (!first) {
        reader->SearchHeading("Smith, John, 1950-", set, false, true, "", "");
        // set goes back to 0 before the case search, as in the first-search run.
        set = 0;
      }
      c.search(*reader, set);
      // A miss is recorded and the loop goes on, so the other cases and runs still report.
      if (!reader->GetNextRow(set)) {
        ADD_FAILURE() << c.name << (first ? ", first search" : ", later search") << ": no row";
        continue;
      }
      EXPECT_EQ(reader->CurrentRow(set, 1), c.expected) << c.name;
      EXPECT_FALSE(reader->GetNextRow(set)) << c.name;
    }
  }
  // An empty text fails before any connection work, also without a reachable database.
  TolbinerClass7 unreachable;
  unreachable.setDSN("CorvexNoSuchSource");
  std::int16_t set = 0;
  EXPECT_EQ(raised([&] { unreachable.SearchHeading("", set, false, true, "", ""); }).description(),
            "No Heading supplied");
  EXPECT_EQ(raised([&] { unreachable.SearchSubdiv("a", "", set, false, true, ""); }).description(),
            "No Subdivision supplied");
  EXPECT_EQ(set, 0);
}

TEST_P(SampleHeadings, TheSameRecordsGiveTheSameRowsAndByteOrder) {
  const std::string rowsSql = "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, STAFFBIBS, STAFFREFS FROM ";
  // A second sample loaded from the same file must match the first column for column in headings
  // and reference rows.
  auto second = makeSample(GetParam());
  ASSERT_TRUE(second);
  loadWithHeadings(*second, sampledb::ReadMarcText(kSampleFile, "U"), "U");
  EXPECT_EQ(query(second->writer(), rowsSql + second->prefix() + "HEADING ORDER BY HEADING_ID"),
            select(rowsSql + "@P@HEADING ORDER BY HEADING_ID"));
  EXPECT_EQ(query(second->writer(), "SELECT AUTH_ID, HEADING_ID_POINTER, REFERENCE_TYPE FROM " + second->prefix() +
                                        "AUTH_HEADING ORDER BY AUTH_ID, HEADING_ID_POINTER"),
            select("SELECT AUTH_ID, HEADING_ID_POINTER, REFERENCE_TYPE FROM @P@AUTH_HEADING ORDER BY AUTH_ID, "
                   "HEADING_ID_POINTER"));
  // ORDER BY NORMAL_HEADING is byte order.
  std::vector<std::string> keys;
  // std::string compares chars as unsigned bytes, so is_sorted checks that the database's order is
  // byte order; more than 20 keys make the check meaningful.
  for (const auto& row : select("SELECT NORMAL_HEADING FROM @P@HEADING ORDER BY NORMAL_HEADING")) keys.push_back(row[0]);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_GT(keys.size(), 20u);
}

TEST_P(SampleHeadings, AMarc8SetGivesItsKeysUnderM) {
  auto marc8 = makeSample(GetParam());
  ASSERT_TRUE(marc8);
  // Reads the same text but gives the records in set M; their count must match the U load.
  const std::vector<std::string> records = sampledb::ReadMarcText(kSampleFile, "U", "M");
  ASSERT_EQ(records.size(), records_.size());
  EXPECT_NE(records[3].find("\xE2" "E"), std::string::npos);  // MARC-8 acute before its letter
  loadWithHeadings(*marc8, records, "M");
  Utf8MarcRecordClass m;
  m.setCharacterSetIn("M");
  m.setCharacterSetOut("M");
  m.setMarcRecordIn(records[3]);
  // The record class in set M makes the key from the heading with its delimiters and codes turned
  // to blanks, which must match the row loaded from record 3.
  const std::string key = m.NormString(m.RemoveDelimiters("\x1F" "a\xE2" "Emile, Jean,\x1F" "d1820-1890", " "), true);
  EXPECT_EQ(query(marc8->writer(), "SELECT INDEX_TYPE FROM " + marc8->prefix() + "HEADING WHERE NORMAL_HEADING = '" +
                                       key + "'"),
            (Rows{{"N"}}));
  // The same keys as the UTF-8 set for this sample.
  const std::string keysSql = "SELECT NORMAL_HEADING, INDEX_TYPE, HEADING_TYPE FROM ";
  // For this sample, the M load gives the same keys, in the same order, as the U load.
  EXPECT_EQ(query(marc8->writer(), keysSql + marc8->prefix() + "HEADING ORDER BY HEADING_ID"),
            select(keysSql + "@P@HEADING ORDER BY HEADING_ID"));
}

// A heading held in MARC-8 with character references (dashes and quotation marks MARC-8 lacks)
// is keyed as the vendor sets key the same heading: the references read as their characters.
TEST_P(SampleHeadings, CharacterReferencesOfAMarc8SetAreKeyedAsTheirCharacters) {
  auto marc8 = makeSample(GetParam());
  ASSERT_TRUE(marc8);
  const std::string d = "\x1F";
  // Builds an authority with 001, 008 and a 100 field whose indicators are 1 and blank.
  const auto authority = [&d](const std::string& id, const std::string& heading) {
    return sampledb::MakeRecord("00000nz   2200000n  4500",
                                {{"001", id}, {"008", "850101n| acannaaba           a aaa     c"}, {"100", "1 " + d + heading}});
  };
  // Loaded in M, the references must key like the dash and quotation-mark characters they name: a
  // dash separates words, the quotation mark disappears, and a trailing dash leaves nothing.
  loadWithHeadings(*marc8,
                   {authority("8800001", "aBrown, Mary," + d + "d1900&#x2013;1980"),
                    authority("8800002", "aO&#x2019;Brien, Pat," + d + "d1950&#x2014;")},
                   "M");
  EXPECT_EQ(query(marc8->writer(), "SELECT NORMAL_HEADING FROM " + marc8->prefix() + "HEADING ORDER BY HEADING_ID"),
            (Rows{{"BROWN MARY 1900 1980"}, {"OBRIEN PAT 1950"}}));
}

TEST_P(SampleHeadings, GeneratedRecordsAreTheSameForTheSameSeed) {
  // The same seed gives the same records and another seed different ones; 60 and 10 give 70
  // records, the first an authority and the eleventh with 001 100001.
  const auto first = sampledb::GenerateRecords(60, 10, 7);
  EXPECT_EQ(first, sampledb::GenerateRecords(60, 10, 7));
  EXPECT_NE(first, sampledb::GenerateRecords(60, 10, 8));
  ASSERT_EQ(first.size(), 70u);
  EXPECT_EQ(sampledb::KindOfRecord(first[0]), sampledb::RecordKind::Authority);
  EXPECT_EQ(sampledb::ControlField(first[10], "001"), "100001");
}

TEST_P(SampleHeadings, GeneratedRecordsLoadWithTheirHeadings) {
  // 2,000 records; a tenth on PostgreSQL, where every insert is a round trip of its own.
  const std::size_t bibs = postgres() ? 150 : 1500;
  const auto records = sampledb::GenerateRecords(bibs, bibs / 3, 2026);
  auto generated = makeSample(GetParam());
  ASSERT_TRUE(generated);
  const auto start = std::chrono::steady_clock::now();
  loadWithHeadings(*generated, records, "U");
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // The load time is printed, not checked.
  std::cout << "[ timing   ] " << records.size() << " generated records with heading rows: " << ms << " ms\n";
  const std::string p = generated->prefix();
  // One BIB_MASTER row per generated bibliographic record, and STAFFBIBS still matches the
  // BIB_HEADING counts at this size.
  EXPECT_EQ(query(generated->writer(), "SELECT COUNT(*) FROM " + p + "BIB_MASTER"), (Rows{{std::to_string(bibs)}}));
  EXPECT_TRUE(query(generated->writer(), "SELECT H.HEADING_ID FROM " + p + "HEADING H WHERE H.STAFFBIBS <> (SELECT "
                                         "COUNT(*) FROM " + p + "BIB_HEADING B WHERE B.HEADING_ID = H.HEADING_ID)")
                  .empty());
}

TEST_P(SampleHeadings, AResourceAnswersUnderItsPrefixOnANewConnection) {
  auto resource = makeSample(GetParam());
  ASSERT_TRUE(resource);
  // AUTH_ID 1 names another record in the resource than in the main tables.
  const std::string other = marc_test::isoRecord(
      "00000nz  a2200000n  4500", {{"001", "1"}, {"008", "850101n| acannaaab          a aaa     c"},
                                   {"100", "1 $aResource, Rita,$d1970-"}});
  loadWithHeadings(*resource, {other}, "U");
  // attachResource returns the prefix under which the resource's tables answer on a connection to
  // the main database.
  const std::string prefix = db->attachResource(*resource, "RES");

  auto reader = makeReader();
  // Only this reader uses the resource prefix; a new reader keeps the main tables.
  reader->setTableNamePrefix(prefix);
  std::int16_t set = 0;
  reader->SearchHeading("Resource, Rita, 1970-", set, false, false, "N", "p");
  ASSERT_TRUE(reader->GetNextRow(set));
  std::int16_t authSet = 0;
  reader->SearchHeadingIDAuth(reader->CurrentRow(set, 1), authSet);
  ASSERT_TRUE(reader->GetNextRow(authSet));
  EXPECT_EQ(reader->CurrentRow(authSet, 1), "1");
  reader->RetrieveAuthRecord("1");
  EXPECT_NE(reader->AuthRecord().find("Resource, Rita"), std::string::npos);

  auto main = makeReader();
  // The same id read without the prefix gives the main Smith record, and the resource's heading is
  // not found even with * as both types.
  main->RetrieveAuthRecord("1");
  EXPECT_NE(main->AuthRecord().find("Smith, John"), std::string::npos);
  set = 0;
  main->SearchHeading("Resource, Rita, 1970-", set, false, false, "*", "*");
  EXPECT_FALSE(main->GetNextRow(set));
}

// Runs every SampleHeadings test for both dialects, named by dialectName.
INSTANTIATE_TEST_SUITE_P(Sample, SampleHeadings, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL), dialectName);

}  // namespace
