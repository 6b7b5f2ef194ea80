// Headings a cataloguer sends every day, verified whole against the sample library: the verdict
// of each heading form, one verdict per heading in a record.

#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "marc/iso_record_builder.h"
#include "verify/sample_connection.h"
#include "verification_test_support.h"

namespace {

using sampledb::Dialect;
using marc_test::IsoField;

class HeadingVerdicts : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    sample = sampledb::ReadMarcText(kSampleFile, "U");
    dbtest::storeWithHeadings(*db, sample);
  }
  // One line per heading form: tag, adjusted tag, authority and bibliographic results and
  // codes, the search key and the authority record number.
  static std::vector<std::string> verdicts(VerificationClassUtf8& v, const std::string& record) {
    v.setMarcRecordIn(record);
    v.VerifyMarcRecord();
    std::vector<std::string> lines;
    for (std::int16_t n = 0; n < v.HeadingCount(); ++n) {
      v.setHeadingIndex(n);
      lines.push_back(v.HeadingTag() + "|" + v.HeadingTagAdjusted() + "|" + v.HeadingAuthorityResults() +
                      v.HeadingBibliographicResults() + "|" + v.HeadingAuthorityCodes() + "|" +
                      v.HeadingBibliographicCodes() + "|" +
                      TA::Heading(v, static_cast<std::size_t>(n)).SearchNormalized + "|" +
                      v.HeadingAuthorityRecordNumber());
    }
    return lines;
  }
  // A book record of the fields, after 001 and 008.
  static std::string book(const std::vector<IsoField>& fields) {
    std::vector<IsoField> all = {{"001", "900"}, {"008", "900101s1995    ilu           000 0 eng d"}};
    all.insert(all.end(), fields.begin(), fields.end());
    return marc_test::isoRecord(marc_test::kBookLeader, all);
  }
  const std::string& sampleRecord(const std::string& id) const {
    for (const std::string& r : sample)
      if (sampledb::ControlField(r, "001") == id) return r;
    throw std::runtime_error("no record " + id);
  }
  std::vector<std::string> sample;
};

struct VerdictCase {
  const char* name;
  std::vector<IsoField> fields;  // after 001 and 008
  std::vector<std::string> lines;
};

TEST_P(HeadingVerdicts, EachHeadingGetsItsVerdict) {
  const VerdictCase cases[] = {
      // An authorized name/title heading (record 50's 100, whose 410 has the same normalized
      // form and files first) is accepted as itself.
      {"name/title as a subject",
       {{"245", "10$aOn letters."}, {"600", "10$aQuill, Peter,$d1901-1970.$tLetters."}},
       {"600|600|w+||i|QUILL PETER 1901 1970|50", "600|600|+0|c||QUILL PETER 1901 1970 LETTERS|50"}},
      {"name and title",
       {{"100", "1 $aQuill, Peter,$d1901-1970."}, {"245", "10$aLetters /$cPeter Quill."}},
       {"100|100|w+||i|QUILL PETER 1901 1970|50", "245|100|+0|c||QUILL PETER 1901 1970 LETTERS|50"}},
      // Links and sequence numbers are no part of a heading.
      {"linked uniform title",
       {{"100", "1 $6880-01$aQuill, Peter,$d1901-1970."}, {"240", "10$6880-02$aLetters."},
        {"245", "10$aCorrespondence /$cPeter Quill."}, {"650", " 0$6880-03$81.1\\c$aArt."}},
       {"100|100|w+||i|QUILL PETER 1901 1970|50", "240|100|+0|c||QUILL PETER 1901 1970 LETTERS|50",
        "245|100|00|||QUILL PETER 1901 1970 CORRESPONDENCE|", "650|650|+0|c||ART|21"}},
      // A second heading of the same key but another text is checked too: $x Periodicals is only a
      // see-from of the form subdivision, the unaccented name is written otherwise, "no. 4" does
      // not follow the series' numbering.
      {"form subdivision then the same word as topical",
       {{"245", "10$aArt."}, {"650", " 0$aArt$vPeriodicals."}, {"650", " 0$aArt$xPeriodicals."}},
       {"650|650|+0|c||ART|21", "650|650|00||f|ART PERIODICALS|31", "650|650|00||!|ART PERIODICALS|31"}},
      {"a name without its accent",
       {{"245", "10$aLetters."}, {"600", "10$aÉmile, Jean,$d1820-1890."}, {"700", "1 $aEmile, Jean,$d1820-1890."}},
       {"600|600|+0|c||EMILE JEAN 1820 1890|4", "700|700|$0|c||EMILE JEAN 1820 1890|4"}},
      {"series numbered otherwise",
       {{"245", "10$aThings."}, {"830", " 0$aJournal of things ;$vv. 4."}, {"830", " 0$aJournal of things ;$vno. 4."}},
       {"830|830|+0|c56||JOURNAL OF THINGS|40", "830|830|+0|c#56||JOURNAL OF THINGS|40"}},
      {"the same heading twice",
       {{"245", "10$aArt."}, {"650", " 0$aArt."}, {"650", " 0$aArt."}},
       {"650|650|+0|c||ART|21"}},
      // A place not for subject use (record 12, 008/15 "b"): the same verdict at each use.
      {"a place once",
       {{"245", "10$aArt."}, {"650", " 0$aArt$zChicago (Ill.)"}},
       {"650|651|%0|c||CHICAGO ILL|12", "650|650|+0|c@||ART|21"}},
      {"a place twice",
       {{"245", "10$aArt."}, {"650", " 0$aArt$zChicago (Ill.)"}, {"650", " 0$aPainting$zChicago (Ill.)"}},
       {"650|651|%0|c||CHICAGO ILL|12", "650|650|+0|c@||ART|21", "650|650|00|||PAINTING|"}},
  };
  VerificationClassUtf8 v;
  dbtest::addSampleConnection(v, *db, "Sample");
  for (const VerdictCase& c : cases) EXPECT_EQ(verdicts(v, book(c.fields)), c.lines) << c.name;
}

// A place named in a heading is judged for the use the heading makes of it: Chicago (Ill.)
// (record 12, 008/14-16 "abb") may name a body's seat, not be a subject. Its name use and its
// subject use in one record are two headings, each with its verdict, in either order.
TEST_P(HeadingVerdicts, APlaceIsJudgedForItsUseInTheHeading) {
  const std::string nameUse = "CHICAGO ILL|12";
  const VerdictCase cases[] = {
      {"a corporate body's seat",
       {{"110", "2 $aGeological Survey$cChicago, Ill."}, {"245", "10$aReport."}},
       {"110|110|00|||GEOLOGICAL SURVEY|", "110|110|00|||GEOLOGICAL SURVEY CHICAGO ILL|",
        "110|151|+0|c||" + nameUse, "245|110|00|||GEOLOGICAL SURVEY CHICAGO ILL REPORT|"}},
      {"a meeting's place",
       {{"245", "10$aRivers."}, {"711", "2 $aConference on Rivers$n(2nd :$d1990 :$cChicago, Ill.)"}},
       {"711|711|00|||CONFERENCE ON RIVERS|", "711|711|00|||CONFERENCE ON RIVERS 2ND 1990 CHICAGO ILL|",
        "711|751|+0|c||" + nameUse}},
      // A series heading's place is no series: no publisher code.
      {"a series meeting's place",
       {{"245", "10$aProceedings."}, {"811", "2 $aConference on Rivers$cChicago, Ill.$tProceedings."}},
       {"811|811|00|||CONFERENCE ON RIVERS|", "811|811|00|||CONFERENCE ON RIVERS CHICAGO ILL|",
        "811|811|00|||CONFERENCE ON RIVERS CHICAGO ILL PROCEEDINGS|", "811|851|+0|c||" + nameUse}},
      {"a body as subject",
       {{"245", "10$aSurvey."}, {"610", "20$aGeological Survey$cChicago, Ill."}},
       {"610|610|00|||GEOLOGICAL SURVEY|", "610|610|00|||GEOLOGICAL SURVEY CHICAGO ILL|",
        "610|651|%0|c||CHICAGO ILL|12"}},
      {"the seat, then the place as subject",
       {{"110", "2 $aGeological Survey$cChicago, Ill."}, {"245", "10$aReport."}, {"651", " 0$aChicago (Ill.)"}},
       {"110|110|00|||GEOLOGICAL SURVEY|", "110|110|00|||GEOLOGICAL SURVEY CHICAGO ILL|",
        "110|151|+0|c||" + nameUse, "245|110|00|||GEOLOGICAL SURVEY CHICAGO ILL REPORT|",
        "651|651|%0|c||CHICAGO ILL|12"}},
      {"the place as subject, then the seat",
       {{"245", "10$aReport."}, {"651", " 0$aChicago (Ill.)"}, {"710", "2 $aGeological Survey$cChicago, Ill."}},
       {"651|651|%0|c||CHICAGO ILL|12", "710|710|00|||GEOLOGICAL SURVEY|",
        "710|710|00|||GEOLOGICAL SURVEY CHICAGO ILL|", "710|751|+0|c||" + nameUse}},
      {"the seat, then the place as a subdivision",
       {{"110", "2 $aGeological Survey$cChicago, Ill."}, {"245", "10$aReport."}, {"650", " 0$aArt$zChicago (Ill.)"}},
       {"110|110|00|||GEOLOGICAL SURVEY|", "110|110|00|||GEOLOGICAL SURVEY CHICAGO ILL|",
        "110|151|+0|c||" + nameUse, "245|110|00|||GEOLOGICAL SURVEY CHICAGO ILL REPORT|",
        "650|651|%0|c||CHICAGO ILL|12", "650|650|+0|c@||ART|21"}},
      // The same use twice is one heading.
      {"the seat of two bodies",
       {{"110", "2 $aGeological Survey$cChicago, Ill."}, {"245", "10$aReport."},
        {"710", "2 $aConference on Rivers$cChicago, Ill."}},
       {"110|110|00|||GEOLOGICAL SURVEY|", "110|110|00|||GEOLOGICAL SURVEY CHICAGO ILL|",
        "110|151|+0|c||" + nameUse, "245|110|00|||GEOLOGICAL SURVEY CHICAGO ILL REPORT|",
        "710|710|00|||CONFERENCE ON RIVERS|", "710|710|00|||CONFERENCE ON RIVERS CHICAGO ILL|"}},
      // A person as author and as subject: each use a heading of its own.
      {"an author who is the subject",
       {{"100", "1 $aSmith, John,$d1950-"}, {"245", "10$aOn myself."}, {"600", "10$aSmith, John,$d1950-"}},
       {"100|100|+0|c||SMITH JOHN 1950|1", "245|100|00|||SMITH JOHN 1950 ON MYSELF|",
        "600|600|+0|c||SMITH JOHN 1950|1"}},
  };
  VerificationClassUtf8 v;
  dbtest::addSampleConnection(v, *db, "Sample");
  for (const VerdictCase& c : cases) EXPECT_EQ(verdicts(v, book(c.fields)), c.lines) << c.name;
}

// A film that carries its motion-picture heading is not told it needs one; a film without it is.
TEST_P(HeadingVerdicts, AFilmsOwnMotionPictureHeadingAnswersTheTitleCheck) {
  VerificationClassUtf8 v;
  dbtest::addSampleConnection(v, *db, "Sample");
  EXPECT_EQ(verdicts(v, sampleRecord("102")), (std::vector<std::string>{"730|730|00|||TITLE MOTION PICTURE|"}));
  // The film "Title" (a motion-picture heading of that title is used in the sample library), with
  // one uniform title of its own or another's: only the title with the qualifier is its own.
  struct FilmCase {
    const char* name;
    std::vector<IsoField> headings;
    bool toldToAddHeading;
  };
  const FilmCase films[] = {
      {"no uniform title", {}, true},
      {"its heading", {{"730", "0 $aTitle (Motion picture)"}}, false},
      {"its heading with the year", {{"730", "0 $aTitle (Motion picture : 1992)"}}, false},
      {"its heading as subject", {{"630", "00$aTitle (Motion picture)"}}, false},
      {"another title that begins with its title",
       {{"730", "0 $aTitle motion picture club (Motion picture)"}}, true},
      {"another qualifier", {{"730", "0 $aTitle (Motion pictures)"}}, true},
      // Control and material subfields before the title are no part of the heading.
      {"its heading linked to its 880",
       {{"730", "0 $6880-01$aTitle (Motion picture)"},
        {"880", "0 $6730-01/(N$a\xD0\xA2\xD0\xB8\xD1\x82\xD1\x83\xD0\xBB (Motion picture)"}},
       false},
      {"its heading as subject linked to its 880", {{"630", "00$6880-01$aTitle (Motion picture)"}}, false},
      {"its heading for a part", {{"730", "0 $3Part 1$aTitle (Motion picture)"}}, false},
      {"its heading with a field link", {{"730", "0 $81\\c$aTitle (Motion picture)"}}, false},
      {"its heading with the relationship", {{"730", "0 $iContainer of (work):$aTitle (Motion picture)"}}, false},
      {"a uniform title as main entry", {{"130", "0 $6880-01$aTitle (Motion picture)"}}, false},
      {"another title linked to its 880", {{"730", "0 $6880-01$aOther (Motion picture)"}}, true},
      {"another qualifier for a part", {{"630", "00$3Part 1$aTitle (Motion pictures)"}}, true},
  };
  for (const FilmCase& c : films) {
    std::vector<IsoField> fields = {{"001", "901"}, {"008", "900101s1992    xxu090            vleng d"},
                                    {"245", "00$aTitle$h[videorecording] :$bthe film."}};
    fields.insert(fields.end(), c.headings.begin(), c.headings.end());
    const std::vector<std::string> lines = verdicts(v, marc_test::isoRecord("00000ngm a2200000 i 4500", fields));
    const bool told = !lines.empty() && lines[0].substr(0, 12) == "245|245|0+||";
    EXPECT_EQ(told, c.toldToAddHeading) << c.name << ": " << ::testing::PrintToString(lines);
    if (told) {
      v.setHeadingIndex(0);
      EXPECT_EQ(v.HeadingRelatedProblemText(0, false), "Need 'motion picture' X30 in this record?") << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, HeadingVerdicts, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
