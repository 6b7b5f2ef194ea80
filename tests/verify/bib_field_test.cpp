// One field of a bibliographic record analysed: the place of a subject heading, the see-from
// pre-search, the choice between the two decompositions and the series publisher check.

#include <algorithm>
#include <map>

#include "db/reader_test_support.h"
#include "verify/sample_connection.h"
#include "verify/subject_place.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::IsoField;
using Strings = std::vector<std::string>;

// The search of one form as the authority search fills an entry: its search text, tag, use code,
// subject system and completeness; the authority results (and record) come from maps keyed by
// the raw form, "0" otherwise.
class FieldSearcher : public RecordingFormSearcher {
 public:
  std::int16_t SearchOneForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                             const OneFormSearch& form) override {
    const std::int16_t pointer = RecordingFormSearcher::SearchOneForm(table, last, bound, form);
    if (pointer >= 0) return pointer;
    HeadingEntry& entry = table[static_cast<std::size_t>(last)];
    std::string text;
    for (std::size_t i = 0; i < form.NormalizedForm.size(); ++i) {
      if (form.NormalizedForm[i] == '\x1F') {
        text += ' ';
        ++i;
      } else {
        text += form.NormalizedForm[i];
      }
    }
    entry.SearchText = text.substr(text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' '));
    entry.TagAdjusted = form.Tag;
    entry.Tag = form.Tag;
    entry.UseCode = form.UseCode;
    entry.SHS = form.SubjectSystem;
    entry.Complete = form.Complete;
    if (auto it = found.find(form.Raw); it != found.end()) entry.AuthorityResults = it->second;
    if (auto it = searchTexts.find(form.Raw); it != searchTexts.end()) entry.SearchText = it->second;
    if (form.Complete) entry.AuthorityRecord = completeRecord;
    return -1;
  }
  std::map<std::string, std::string> found;
  std::map<std::string, std::string> searchTexts;  // a search text other than the form's
  std::string completeRecord;  // the authority record of a complete form
};

// Loads the record and analyses its fields of the tags, in order; returns the raw forms of the
// heading table.
Strings analyse(V& v, FieldSearcher& searcher, const std::vector<IsoField>& fields, const Strings& tags) {
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, fields));
  TA::SetFormSearcher(v, &searcher);
  for (const std::string& tag : tags) {
    EXPECT_TRUE(TA::RecordObject(v).FldFindFirst(tag, "")) << tag;
    TA::VerifyBibliographicField(v);
  }
  Strings raws;
  for (std::int16_t n = 0; n < v.HeadingCount(); ++n) raws.push_back(TA::Heading(v, static_cast<std::size_t>(n)).Raw);
  return raws;
}

TEST(SubjectPlace, KeysAndTheSubdivisionAfterThePlace) {
  struct Case {
    std::string text, stopCode, placeKey, searchKey;
  } cases[] = {
      {"$aArt.", "", "", ""},
      {"$aArt$zFrance.", "", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zFrance$y20th century.", "y", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zFrance$xHistory$y20th century.", "x", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zFrance$xHistory.", "", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zFrance$xCriticism$y20th century.", "", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zFrance$vPeriodicals.", "", "ART" + d + "zFRANCE", "ART FRANCE"},
      {"$aArt$zEurope$zFrance$y1900.", "y", "ART EUROPE" + d + "zFRANCE", "ART EUROPE FRANCE"},
  };
  Utf8MarcRecordClass record;
  for (const Case& c : cases) {
    std::string text = c.text;
    for (char& ch : text)
      if (ch == '$') ch = '\x1F';
    SCOPED_TRACE(c.text);
    const subject_place::Preparation p = subject_place::Prepare(record, text);
    EXPECT_EQ(p.StopCode, c.stopCode);
    EXPECT_EQ(p.PlaceKey, c.placeKey);
    EXPECT_EQ(p.SearchKey, c.searchKey);
  }
}

// Art, France, 20th century: the main decomposition holds the place (651 France, Art, Art +
// 20th century), the second walks it (Art, Art + France, Art + France + 20th century).
const std::vector<IsoField> kArtFrance{{"245", "10$aBook."}, {"650", " 0$aArt$zFrance$y20th century."}};
const std::string kArt = d + "aArt";
const std::string kArtCentury = d + "aArt" + d + "y20th century.";
const std::string kArtFranceForm = d + "aArt" + d + "zFrance";
const std::string kArtFranceCentury = d + "aArt" + d + "zFrance" + d + "y20th century.";

TEST_F(VerificationTest, TheBetterDecompositionOfAPlaceBeforeAPeriodIsKept) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> found;
    Strings kept;
  } cases[] = {
      // Main forms found, the place seen among them: the main forms.
      {"keep", {{kArt, "+"}, {kArtCentury, "+"}}, {d + "aFrance", kArt, kArtCentury}},
      // Main forms not found, the second decomposition's found: spliced in.
      {"splice", {{kArt, "+"}, {kArtFranceForm, "+"}, {kArtFranceCentury, "+"}},
       {kArt, kArtFranceForm, kArtFranceCentury}},
      // Neither: both, without the second's Art that the main forms already hold.
      {"merge", {}, {d + "aFrance", kArt, kArtCentury, kArtFranceForm, kArtFranceCentury}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V v;
    FieldSearcher searcher;
    searcher.found = c.found;
    EXPECT_EQ(analyse(v, searcher, kArtFrance, {"650"}), c.kept);
    EXPECT_EQ(TA::CurrentFieldText(v), d + "aArt" + d + "zFrance" + d + "y20th century.");
  }
  // A merge adds no form that an earlier field added.
  V v;
  FieldSearcher searcher;
  std::vector<IsoField> twice = kArtFrance;
  twice.push_back({"650", " 0$aArt$zFrance$y20th century."});
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, twice));
  TA::SetFormSearcher(v, &searcher);
  ASSERT_TRUE(TA::RecordObject(v).FldFindFirst("650", ""));
  TA::VerifyBibliographicField(v);
  ASSERT_EQ(v.HeadingCount(), 5);
  ASSERT_TRUE(TA::RecordObject(v).FldFindNext("650", ""));
  TA::VerifyBibliographicField(v);
  EXPECT_EQ(v.HeadingCount(), 8);
}

TEST_F(VerificationTest, OnlyAnLcshTopicalHeadingIsReordered) {
  for (const IsoField& field : {IsoField{"650", " 1$aArt$zFrance$y20th century."},
                                IsoField{"651", " 0$aFrance$xHistory$y20th century."},
                                IsoField{"650", " 0$aArt$xHistory$y20th century."}}) {
    SCOPED_TRACE(field.tag + field.data);
    V v;
    v.setSubjectIndicatorsOfInterest("*");
    FieldSearcher searcher;
    const Strings kept = analyse(v, searcher, {{"245", "10$aBook."}, field}, {field.tag});
    // One decomposition, copied as made.
    EXPECT_EQ(kept, searcher.raws());
  }
}

TEST_F(VerificationTest, ACompleteSeriesHeadingComparesItsAuthorityPublishers) {
  const std::string publisher = marc_test::isoRecord(
      kAuthorityLeader, {{"001", "1"}, {"130", " 0$aJournal of things"}, {"643", "  $aLondon :$bSociety of Things"}});
  const std::string other = marc_test::isoRecord(
      kAuthorityLeader, {{"001", "2"}, {"130", " 0$aJournal of things"}, {"643", "  $aParis :$bAcme Widgets"}});
  const std::string none = marc_test::isoRecord(kAuthorityLeader, {{"001", "3"}, {"130", " 0$aJournal of things"}});
  struct Case {
    IsoField field;
    std::string record, codes;
  } cases[] = {
      {{"830", " 0$aJournal of things ;$vv. 3."}, none, "6"},
      {{"830", " 0$aJournal of things ;$vv. 3."}, other, "6"},
      {{"440", " 0$aJournal of things ;$vv. 3."}, publisher, ""},
      {{"490", "0 $aJournal of things ;$vv. 3."}, none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.tag + " " + c.codes);
    V v;
    FieldSearcher searcher;
    v.setMarcRecordIn(marc_test::isoRecord(
        marc_test::kBookLeader8Bit,
        {{"245", "10$aBook."}, {"260", "  $aLondon :$bSociety of Things,$c1990."}, c.field}));
    // Every form has the record; only the complete one is compared.
    for (std::size_t n = 0; n < 4; ++n) searcher.answers.push_back({-1, "+"});
    searcher.completeRecord = c.record;
    TA::SetFormSearcher(v, &searcher);
    ASSERT_TRUE(TA::RecordObject(v).FldFindFirst(c.field.tag, ""));
    TA::VerifyBibliographicField(v);
    int complete = 0;
    for (std::int16_t n = 0; n < v.HeadingCount(); ++n) {
      const HeadingEntry& entry = TA::Heading(v, static_cast<std::size_t>(n));
      EXPECT_EQ(entry.AuthorityCodes, entry.Complete ? c.codes : "") << entry.Raw;
      complete += entry.Complete ? 1 : 0;
    }
    EXPECT_EQ(complete, 1);
  }
}

TEST_F(VerificationTest, TheAnalysisOfAFieldIsLogged) {
  V v;
  TA::SetDebug(v, true, folder_.string() + "/");
  FieldSearcher searcher;
  analyse(v, searcher, {{"245", "10$aBook."}, {"650", " 0$aArt."}}, {"650"});
  const std::string log = readFile("MatchelDebug.test.txt");
  const std::size_t field = log.find("Process one bib field: 650: 0:|aArt.\r\n");
  ASSERT_NE(field, std::string::npos) << log;
  EXPECT_NE(log.find("\r\nNOBH entry\r\nField normalized\r\n", field), std::string::npos);
}

// The see-from pre-search on the sample: subject authority records with a 450 of a place.
class SubjectSeeFrom : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    const std::string subject008 = "850101n| acannaaba           a aaa     c";
    dbtest::storeWithHeadings(
        *db,
        {dbtest::stored(marc_test::isoRecord(kAuthorityLeader, {{"001", "501"},
                                                                 {"008", subject008},
                                                                 {"150", " 0$aArt, French"},
                                                                 {"450", " 0$aArt$zFrance"}}),
                        501),
         dbtest::stored(marc_test::isoRecord(kAuthorityLeader, {{"001", "502"},
                                                                 {"008", subject008},
                                                                 {"150", " 0$aArt, Gallic"},
                                                                 {"450", " 0$aArt$xGaul"}}),
                        502)});
  }
  void connect(V& v) {
    dbtest::addSampleConnection(v, *db, "");
    TA::SetUpConnections(v);
  }
};

TEST_P(SubjectSeeFrom, APlaceFormOfASeeFromComesFirst) {
  V v;
  connect(v);
  EXPECT_TRUE(TA::PlaceFormIsSubjectSeeFrom(v, "ART FRANCE"));
  EXPECT_FALSE(TA::PlaceFormIsSubjectSeeFrom(v, "ART GAUL"));  // no $z
  EXPECT_FALSE(TA::PlaceFormIsSubjectSeeFrom(v, "ART"));
  // The statements are prepared once; an apostrophe is text.
  TolbinerDllClass6& layer = TA::Entry(v, 1).Reader->Layer();
  const auto prepared = layer.StatementsPrepared();
  for (int n = 0; n < 5; ++n) EXPECT_FALSE(TA::PlaceFormIsSubjectSeeFrom(v, "ART'S FRANCE"));
  EXPECT_EQ(layer.StatementsPrepared(), prepared);

  // The pre-search form (the walk ends before the period) comes before the main forms.
  FieldSearcher searcher;
  const Strings kept = analyse(v, searcher, kArtFrance, {"650"});
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept[0], kArtFranceForm);
  EXPECT_EQ(Strings(kept.begin() + 1, kept.begin() + 4), (Strings{d + "aFrance", kArt, kArtCentury}));

  // Art, France: the pre-search form first, then the main forms; not made when a main form
  // already has the place's text.
  for (const bool held : {false, true}) {
    V again;
    connect(again);
    FieldSearcher plain;
    if (held) plain.searchTexts[d + "aFrance"] = "ART FRANCE";
    const Strings forms = analyse(again, plain, {{"245", "10$aBook."}, {"650", " 0$aArt$zFrance."}}, {"650"});
    const Strings main{d + "aFrance", kArt};
    if (held) {
      EXPECT_EQ(forms, main);
    } else {
      EXPECT_EQ(forms, (Strings{kArtFranceForm + ".", d + "aFrance", kArt}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, SubjectSeeFrom,
                         ::testing::Values(sampledb::Dialect::SQLite, sampledb::Dialect::PostgreSQL),
                         dbtest::dialectName);

}  // namespace
