// The motion-picture title checks: which records they apply to, the 245 title against the
// motion-picture headings of the sample, the 740 title's search form, the film found under a
// motion-picture heading's title, and the title entries the field walk adds.

#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "verify/sample_connection.h"
#include "marc/iso_record_builder.h"
#include "verification_test_support.h"

namespace {

using dbtest::SampleDb;
using marc_test::isoRecord;
using marc_test::IsoField;
using marc_test::kBookLeader;

const std::string kFilmLeader = "00000ngm a2200000 i 4500";
const std::string kPictureLeader = "00000nkm a2200000 i 4500";  // visual, not projected

// Records the texts shown in the progress label.
struct RecordingLabel : platform::LabelControl {
  std::vector<std::string> texts;
  std::string Caption() const override { return texts.empty() ? std::string() : texts.back(); }
  void setCaption(const std::string& caption) override {
    if (!caption.empty()) texts.push_back(caption);
  }
};

// A record of the leader with a 001 and an 008 before the fields.
std::string makeRecord(const std::string& leader, std::vector<IsoField> fields) {
  fields.insert(fields.begin(), {{"001", "9"}, {"008", "900101s1992    xxu090            vleng d"}});
  return isoRecord(leader, fields);
}

class MotionPictureFlags : public VerificationTest {};

TEST_F(MotionPictureFlags, OnlyProjectedMediaEnteredUnderTitle) {
  struct Case {
    std::string leader, nucCode;
    std::vector<IsoField> fields;
    bool check245, check740;
  };
  const IsoField title{"245", "00$aTitle"};
  const IsoField added{"740", "0 $aOther title"};
  const std::vector<Case> cases = {
      {kFilmLeader, "DLC", {title}, true, false},
      {kFilmLeader, "DLC", {{"130", "0 $aTitle (Motion picture)"}, title}, false, false},
      {kFilmLeader, "DLC", {{"100", "1 $aSmith, John."}, title}, false, false},
      {kFilmLeader, "DLC", {{"240", "10$aWorks"}, title}, false, false},
      {kFilmLeader, "DLC", {{"246", "3 $aTitle"}}, false, false},
      {kPictureLeader, "QZAB", {title, added}, false, false},
      {kBookLeader, "QZAB", {title, added}, false, false},
      {kFilmLeader, "QZAB", {title, added}, true, true},
      {kFilmLeader, "QZAB", {{"100", "1 $aSmith, John."}, title, added}, false, true},
      {kFilmLeader, "QZAB", {title}, true, false},
      {kFilmLeader, "DLC", {title, added}, true, false},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    VerificationClassUtf8 v;
    v.setNucCode(cases[n].nucCode);
    v.setMarcRecordIn(makeRecord(cases[n].leader, cases[n].fields));
    TA::PrepareMotionPictureChecks(v);
    EXPECT_EQ(TA::MotionPictureTitleCheck245(v), cases[n].check245) << n;
    EXPECT_EQ(TA::MotionPictureTitleCheck740(v), cases[n].check740) << n;
  }
}

TEST_F(MotionPictureFlags, AddedTitleSearchForm) {
  VerificationClassUtf8 v;
  RecordingLabel label;
  v.setCommunicationLabel(&label);
  v.setNucCode("QZAB");
  v.ConnectionAdd();
  v.setConnectionType("v");  // searched by no connection
  v.setMarcRecordIn(makeRecord(kFilmLeader, {{"245", "00$aTitle"},
                                         {"740", "02$aA film.$pPart one."},
                                         {"740", "0 $aThe History of motion pictures."},
                                         {"740", "0 $bno title"}}));
  Utf8MarcRecordClass& r = TA::RecordObject(v);
  ASSERT_TRUE(r.FldFindFirst("740", ""));
  const std::int16_t position = r.FldPointer();
  HeadingEntry entry;
  entry.AuthorityCodes = "old";
  entry.RelatedProblem = 2;
  EXPECT_FALSE(TA::VerifyAddedTitleAsMotionPicture(v, entry));
  // $a and $p in field order, the article kept (first indicator 0), then the qualifier.
  EXPECT_EQ(entry.Raw, "\x1F" "aA film.\x1F" "pPart one. (Motion picture)");
  EXPECT_EQ(entry.SearchText, "A FILM PART ONE MOTION PICTURE");
  EXPECT_EQ(entry.SearchNormalized, entry.SearchText);
  EXPECT_EQ(entry.Tag, "730");
  EXPECT_EQ(entry.TagAdjusted, "730");
  EXPECT_EQ(entry.Indicators, "0 ");
  EXPECT_EQ(entry.AuthorityResults, "0");
  EXPECT_EQ(entry.BibliographicResults, "0");
  EXPECT_EQ(entry.AuthorityCodes, "");
  EXPECT_EQ(entry.RelatedProblem, 0);
  EXPECT_TRUE(entry.Complete);
  EXPECT_EQ(entry.DirectoryPointer, position);
  EXPECT_EQ(label.texts, (std::vector<std::string>{"A FILM PART ONE MOTION PICTURE"}));

  // A title that already says motion picture, and a field without title parts: no search.
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(r.FldFindNext("740", ""));
    HeadingEntry other;
    EXPECT_FALSE(TA::VerifyAddedTitleAsMotionPicture(v, other));
    EXPECT_EQ(label.texts.size(), 1u);
  }
}

class MotionPictureChecks : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    std::vector<std::string> records = sampledb::ReadMarcText(kSampleFile, "U");
    for (std::string& record : sampledb::ReadMarcText(kFilmFile, "U")) records.push_back(std::move(record));
    dbtest::storeWithHeadings(*db, records);
  }
  void addConnection(VerificationClassUtf8& v, const std::string& type = "V") const {
    dbtest::addSampleConnection(v, *db, "Main", type);
  }
  static std::string film(const std::string& title) { return makeRecord(kFilmLeader, {{"245", "00$a" + title}}); }

  inline static const std::string kSampleFile = std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt";
  inline static const std::string kFilmFile = std::string(CORVEX_DATA_DIR) + "/samples/motion-pictures.txt";
};

TEST_P(MotionPictureChecks, TitleSearchedAsMotionPictureHeading) {
  struct Case {
    std::string title;
    std::int16_t found;
    std::string authorityNumber;
  };
  // Title: a 730 of a bibliographic record; Day trip: an authority 130; Sea: both.
  const std::vector<Case> cases = {{"Title", 1, ""}, {"Day trip", 2, "60"}, {"Sea", 3, "61"}, {"Nothing", 0, ""}};
  VerificationClassUtf8 v;
  addConnection(v);
  TA::SetUpConnections(v);
  for (const Case& c : cases) {
    v.setMarcRecordIn(film(c.title));
    std::string record, number;
    EXPECT_EQ(TA::SearchTitleAsMotionPicture(v, record, number), c.found) << c.title;
    EXPECT_EQ(number, c.authorityNumber) << c.title;
    EXPECT_EQ(sampledb::ControlField(record, "001"), c.authorityNumber) << c.title;
  }
}

TEST_P(MotionPictureChecks, TitleKeyAndConnectionType) {
  VerificationClassUtf8 v;
  RecordingLabel label;
  v.setCommunicationLabel(&label);
  addConnection(v);
  TA::SetUpConnections(v);
  std::string record, number;
  // The counted article is not part of the key; $a and $n are, $b is not.
  v.setMarcRecordIn(makeRecord(kFilmLeader, {{"245", "04$aThe sea$bthe film$nPart 2 /$cSomebody."}}));
  label.texts.clear();
  EXPECT_EQ(TA::SearchTitleAsMotionPicture(v, record, number), 0);
  EXPECT_EQ(label.texts, (std::vector<std::string>{"SEA PART 2 MOTION PICTURE"}));
  // No $a: no check.
  v.setMarcRecordIn(makeRecord(kFilmLeader, {{"245", "00$kSea"}}));
  label.texts.clear();
  EXPECT_EQ(TA::SearchTitleAsMotionPicture(v, record, number), 0);
  EXPECT_TRUE(label.texts.empty());

  // A first connection of another type: no search.
  VerificationClassUtf8 other;
  other.setCommunicationLabel(&label);
  addConnection(other, "v");
  addConnection(other);
  TA::SetUpConnections(other);
  other.setMarcRecordIn(film("Sea"));
  label.texts.clear();
  EXPECT_EQ(TA::SearchTitleAsMotionPicture(other, record, number), 0);
  EXPECT_EQ(TA::FindMotionPictureTitleRecord(other, "730", "0 ", "\x1F" "aTitle"), 0);
  EXPECT_TRUE(label.texts.empty());
}

TEST_P(MotionPictureChecks, TitleEntriesOfTheWalk) {
  struct Case {
    std::string title;
    std::string authorityResults, bibliographicResults, authorityNumber;
  };
  const std::vector<Case> cases = {{"Title", "0", "+", ""}, {"Day trip", "+", " ", "60"}, {"Sea", "+", "+", "61"}};
  VerificationClassUtf8 v;
  addConnection(v);
  for (const Case& c : cases) {
    v.setMarcRecordIn(makeRecord(kFilmLeader, {{"245", "00$a" + c.title + " /$cSomebody."}}));
    v.VerifyMarcRecord();
    ASSERT_EQ(v.HeadingCount(), 1) << c.title;
    v.setHeadingIndex(0);
    EXPECT_EQ(v.HeadingTag(), "245");
    EXPECT_EQ(v.HeadingTagAdjusted(), "245");
    EXPECT_EQ(v.HeadingIndicators(), "00");
    EXPECT_EQ(v.HeadingDirectoryPointer(), 2);
    EXPECT_EQ(v.HeadingRaw(), "\x1F" "a" + c.title + " /\x1F" "cSomebody.");
    EXPECT_TRUE(v.HeadingComplete());
    EXPECT_EQ(v.HeadingRelatedProblem(), 1);
    EXPECT_EQ(v.HeadingAuthorityResults(), c.authorityResults) << c.title;
    EXPECT_EQ(v.HeadingBibliographicResults(), c.bibliographicResults) << c.title;
    EXPECT_EQ(v.HeadingAuthorityRecordNumber(), c.authorityNumber) << c.title;
    EXPECT_EQ(sampledb::ControlField(v.HeadingAuthorityRecord(), "001"), c.authorityNumber) << c.title;
  }

  // A 245 not of interest is returned by the walk only when the check finds a heading.
  v.setBibliographicTagsOfInterest("100 650");
  v.setMarcRecordIn(film("Sea"));
  EXPECT_EQ(TA::WalkFields(v), (std::vector<std::string>{"24500"}));
  v.setMarcRecordIn(film("Nothing"));
  EXPECT_TRUE(TA::WalkFields(v).empty());
}

TEST_P(MotionPictureChecks, FilmEnteredUnderTheHeadingsTitle) {
  VerificationClassUtf8 v;
  RecordingLabel label;
  v.setCommunicationLabel(&label);
  addConnection(v);
  TA::SetUpConnections(v);
  // The headings as a verified record holds them (UTF-8 decomposed on intake).
  const std::vector<std::pair<std::string, std::int16_t>> cases = {
      {"Title", 2},          // the sample film
      {"Night watch", 0},    // a film with a 100
      {"Harbour", 0},        // a film with a 240
      {"River", 0},          // a book
      {"Ocean's eleven", 2},  // an apostrophe
      {"Amélie", 2},         // octets above 126
      {"Voyage", 2},         // the film's counted article
      {"Nothing", 0},
  };
  std::vector<IsoField> fields;
  for (const auto& c : cases) fields.push_back({"730", "0 $a" + c.first + " (Motion picture)"});
  v.setMarcRecordIn(makeRecord(kBookLeader, fields));
  Utf8MarcRecordClass& r = TA::RecordObject(v);
  std::vector<std::string> headings;
  r.FldMoveTop();
  while (r.FldFindNext("730", "")) {
    const std::string text = r.FldText();
    headings.push_back(text.substr(0, text.find(" (Motion picture)")));
  }
  ASSERT_EQ(headings.size(), cases.size());
  for (std::size_t n = 0; n < cases.size(); ++n)
    EXPECT_EQ(TA::FindMotionPictureTitleRecord(v, "730", "0 ", headings[n]), cases[n].second) << cases[n].first;
  EXPECT_EQ(label.texts.at(1), "TITLE");

  // One statement for every look-up.
  TolbinerDllClass6& layer = TA::Entry(v, 1).Reader->Layer();
  const auto prepared = layer.StatementsPrepared();
  for (const std::string& heading : headings) TA::FindMotionPictureTitleRecord(v, "730", "0 ", heading);
  EXPECT_EQ(layer.StatementsPrepared(), prepared);
}

TEST_P(MotionPictureChecks, AddedTitleFoundAsMotionPictureGetsATitleEntry) {
  VerificationClassUtf8 v;
  v.setNucCode("QZAB");
  addConnection(v);
  TA::SetUpConnections(v);
  // Sea (Motion picture) is established; Nothing (Motion picture) is not.
  v.setMarcRecordIn(makeRecord(kFilmLeader, {{"100", "1 $aSmith, John."},
                                             {"245", "10$aA film /$cJohn Smith."},
                                             {"740", "0 $aSea."},
                                             {"740", "0 $aNothing."}}));
  TA::PrepareMotionPictureChecks(v);
  ASSERT_TRUE(TA::MotionPictureTitleCheck740(v));
  Utf8MarcRecordClass& r = TA::RecordObject(v);
  ASSERT_TRUE(r.FldFindFirst("740", ""));
  const std::int16_t position = r.FldPointer();
  // The walk returns no 740 and adds a title entry for the first.
  EXPECT_EQ(TA::WalkFields(v), (std::vector<std::string>{"1001 ", "24510"}));
  std::int16_t found = -1;
  for (std::int16_t n = 0; n <= TA::RecordHeadingLast(v); ++n)
    if (TA::Heading(v, static_cast<std::size_t>(n)).Tag == "740") {
      EXPECT_EQ(found, -1) << "one title entry";
      found = n;
    }
  ASSERT_GE(found, 0);
  const HeadingEntry& entry = TA::Heading(v, static_cast<std::size_t>(found));
  EXPECT_EQ(entry.TagAdjusted, "740");
  EXPECT_EQ(entry.DirectoryPointer, position);
  EXPECT_EQ(entry.Indicators, "0 ");
  EXPECT_EQ(entry.Raw, "\x1F" "aSea.");
  EXPECT_EQ(entry.AuthorityResults, "0");
  EXPECT_EQ(entry.BibliographicResults, "0");
  EXPECT_EQ(entry.RelatedProblem, 1);
  EXPECT_TRUE(entry.Complete);
  EXPECT_EQ(entry.AuthorityRecord, "");
}

TEST_P(MotionPictureChecks, MotionPictureHeadingWhoseFilmExists) {
  VerificationClassUtf8 v;
  addConnection(v);
  TA::SetUpConnections(v);
  for (const auto& [title, problem] : std::vector<std::pair<std::string, std::int16_t>>{
           {"Title", 2}, {"Night watch", 0}, {"Ocean's eleven", 2}}) {
    v.setMarcRecordIn(makeRecord(kBookLeader, {{"245", "10$aA book."}, {"730", "0 $a" + title + " (Motion picture)"}}));
    ASSERT_TRUE(TA::RecordObject(v).FldFindFirst("730", ""));
    std::vector<HeadingEntry> table;
    std::int16_t last = -1, bound = 0, result = -1;
    TA::NOBH(v, table, last, bound, "", false, result, false);
    ASSERT_EQ(last, 0) << title;
    EXPECT_EQ(table[0].RelatedProblem, problem) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, MotionPictureChecks,
                         ::testing::Values(sampledb::Dialect::SQLite, sampledb::Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
