// Construction without a settings file, record intake and the field normalization that keeps
// the comma of a name.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using marc_test::isoRecord;

TEST_F(VerificationTest, WithoutSettingsFileTheDefaultsHold) {
  VerificationClassUtf8 v;
  EXPECT_EQ(v.AuthorityTagsOfInterest(),
            "100 110 111 130 150 151 155 180 181 182 184 185 400 410 411 430 450 451 455 480 481 482 484 485 500 510 "
            "511 530 550 551 555 580 581 582 584 585 700 710 711 730 750 751 755 780 781 782 784 785");
  EXPECT_EQ(v.BibliographicTagsOfInterest(),
            "100 110 111 130 240 245 400 410 411 440 490 600 610 611 630 650 651 655 700 710 711 730 800 810 811 830");
  EXPECT_EQ(v.SubjectIndicatorsOfInterest(), "0lcsh//2mesh");
  EXPECT_EQ(TA::StoredSubjectIndicators(v), "0\x1F" "2lcsh//2\x1F" "2mesh");
  EXPECT_EQ(v.CharacterSetIn(), "V");
  EXPECT_EQ(v.CharacterSetOut(), "");
  EXPECT_EQ(v.NucCode(), "NONE");
  EXPECT_EQ(v.ConnectionCount(), 0);
  EXPECT_EQ(v.FollowNationalSeriesNumbering(), 1);
  EXPECT_EQ(v.FollowNationalSeriesAnalysis(), 1);
  EXPECT_EQ(v.FollowNationalSeriesTracing(), 1);
  EXPECT_EQ(v.FollowNationalSeriesClassification(), 1);
  EXPECT_TRUE(v.SettingsAreAutomatic());
  EXPECT_TRUE(v.RetrieveRecordsNative());
  EXPECT_TRUE(v.IgnorePersonalIndicator12Difference());
  EXPECT_TRUE(v.IgnoreNonRoman4xxFields());
  EXPECT_FALSE(v.IgnoreSubjectVXDifference());
  EXPECT_FALSE(v.TreatFormGenreAsTopical());
  EXPECT_EQ(v.EquivalentFor6xxInd4(), "");
  EXPECT_EQ(TA::SubfieldMarkers(v),
            "\x1F" "a\x1F" "b\x1F" "c\x1F" "f\x1F" "h\x1F" "t\x1F" "v\x1F" "w\x1F" "x\x1F" "y\x1F" "z\x1F" "2\x1F"
            "5\x1F" "6");
  EXPECT_EQ(TA::QuoteCharacters(v), "\"'");
  EXPECT_EQ(TA::RecordObject(v).CharacterSetOut(), "V");
  EXPECT_EQ(TA::AuthorityWorkRecord(v).CharacterSetOut(), "V");
  EXPECT_EQ(v.Version(), CORVEX_VERSION_TEXT);
}

TEST_F(VerificationTest, AMalformedTagListInTheSettingsFileFailsConstruction) {
  writeSettings("[Tags]\nAuthority=10 110\n");
  const platform::Error e = errorOf([] { VerificationClassUtf8 v; });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.description(), "Invalid value for AuthorityTagsOfInterest property (improper format)");
}

TEST_F(VerificationTest, BibliographicIntakeFindsPccOnlyExactly) {
  struct Case {
    std::string text042;
    bool pcc;
  } cases[] = {{"$apcc", true}, {"$aPCC", false}, {"$apcc.", false}, {"$anlc$apcc", false}};
  for (const Case& c : cases) {
    VerificationClassUtf8 v;
    v.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit,
                                {{"001", "123"}, {"042", "  " + c.text042}, {"245", "10$aTitle."}}));
    EXPECT_EQ(TA::RecordIsPcc(v), c.pcc) << c.text042;
    EXPECT_EQ(v.MarcRecordFormat(), "B");
    EXPECT_EQ(v.MarcRecordNumber(), "123");
    EXPECT_EQ(TA::CurrentTagsOfInterest(v), v.BibliographicTagsOfInterest());
    EXPECT_EQ(TA::AuthorityHeadingUse(v), "0");
  }
  // A second 042 with "pcc" counts too.
  VerificationClassUtf8 v;
  v.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"042", "  $alcd"}, {"042", "  $apcc"}}));
  EXPECT_TRUE(TA::RecordIsPcc(v));
  EXPECT_EQ(v.MarcRecordNumber(), "");
}

TEST_F(VerificationTest, AuthorityIntakeDerivesHeadingUseSystemAndConventions) {
  struct Case {
    std::string positions14to16;
    std::string use;
  } cases[] = {{"|||", "2"}, {"bbb", "2"}, {"bba", "2"}, {"aaa", "2"}, {"aab", "0"}, {"bab", "1"}, {"|a|", "1"}};
  for (const Case& c : cases) {
    std::string f008 = "850101n| azannaabn          |a aaa      ";
    f008.replace(14, 3, c.positions14to16);
    VerificationClassUtf8 v;
    v.setMarcRecordIn(isoRecord(kAuthorityLeader, {{"001", "n 1"},
                                                   {"008", f008},
                                                   {"040", "  $aDLC$beng$frda$cDLC$fother"},
                                                   {"100", "1 $aSmith, John,$d1950-"}}));
    EXPECT_EQ(TA::AuthorityHeadingUse(v), c.use) << c.positions14to16;
    EXPECT_EQ(TA::AuthoritySubjectSystem(v), "a");
    EXPECT_EQ(TA::AuthoritySubjectConventions(v), "rda");
    EXPECT_EQ(v.MarcRecordFormat(), "A");
    EXPECT_EQ(TA::CurrentTagsOfInterest(v), v.AuthorityTagsOfInterest());
    EXPECT_EQ(TA::MainEntryTag(v), "100");
    EXPECT_EQ(TA::MainEntryIndicators(v), "1 ");
    EXPECT_EQ(TA::MainEntryText(v), "\x1F" "aSmith, John,\x1F" "d1950-");
  }
}

TEST_F(VerificationTest, MainEntryTextGetsAFullStopUnlessItEndsInOne) {
  struct Case {
    std::string field;
    std::string text;
  } cases[] = {{"1 $aSmith, John,$d1950-", "\x1F" "aSmith, John,\x1F" "d1950-"},
               {"2 $aSociety (London)", "\x1F" "aSociety (London)"},
               {"1 $aSmith, John", "\x1F" "aSmith, John."},
               {"1 $aSmith, John.", "\x1F" "aSmith, John."}};
  for (const Case& c : cases) {
    VerificationClassUtf8 v;
    v.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"100", c.field}, {"245", "10$aTitle."}}));
    EXPECT_EQ(TA::MainEntryText(v), c.text) << c.field;
  }
}

TEST_F(VerificationTest, IntakeGathersThePublisherNamesOf260) {
  VerificationClassUtf8 v;
  v.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"260", "  $aParis :$bL'Harmattan,$c1990."},
                                                           {"260", "  $aNew York :$bU.S. Dept.,$c1991."}}));
  EXPECT_EQ(TA::RecordPublisherNames(v), "HARMATTAN\nUS DEPT");
}

TEST_F(VerificationTest, ARefusedTextRaisesAndResetsTheRecordValues) {
  VerificationClassUtf8 v;
  v.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"001", "9"}, {"042", "  $apcc"}, {"100", "1 $aA"}}));
  ASSERT_TRUE(TA::RecordIsPcc(v));
  const platform::Error e = errorOf([&v] { v.setMarcRecordIn("00012nam  not a record"); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Matchel");
  EXPECT_EQ(e.description().rfind("Invalid value for MarcRecordIn property: ", 0), 0u) << e.description();
  EXPECT_GT(e.description().size(), std::string("Invalid value for MarcRecordIn property: ").size());
  EXPECT_EQ(v.MarcRecordIn(), "00012nam  not a record");
  EXPECT_FALSE(TA::RecordIsPcc(v));
  EXPECT_EQ(v.MarcRecordNumber(), "");
  EXPECT_EQ(TA::MainEntryTag(v), "");
  EXPECT_EQ(v.MarcRecordFormat(), "B");  // the previous record's

  // The empty text is no error: the values are reset and nothing is loaded.
  v.setMarcRecordIn("");
  EXPECT_EQ(v.MarcRecordIn(), "");
}

TEST_F(VerificationTest, AHoldingsRecordKeepsTheBibliographicListAndSkipsTheMainEntry) {
  VerificationClassUtf8 v;
  v.setMarcRecordIn(isoRecord(kHoldingsLeader, {{"001", "77"}, {"100", "1 $aSmith"}, {"260", "  $bPress"}}));
  EXPECT_EQ(v.MarcRecordFormat(), "H");
  EXPECT_EQ(v.MarcRecordNumber(), "77");
  EXPECT_EQ(TA::CurrentTagsOfInterest(v), v.BibliographicTagsOfInterest());
  EXPECT_EQ(TA::MainEntryTag(v), "");
  EXPECT_EQ(TA::RecordPublisherNames(v), "");
}

TEST_F(VerificationTest, NormalizeFieldKeepCommaKeepsTheNameComma) {
  VerificationClassUtf8 v;
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x1F" "aSmith, John Q.,\x1F" "d1950-2001.", "\x1F" "aSMITH, JOHN Q\x1F" "d1950 2001"},
      {"Smith, John", "\x1F" "aSMITH, JOHN"},
      {"\x1F" "aArt\x1F" "zFrance\x1F" "xHistory.", "\x1F" "aART\x1F" "zFRANCE\x1F" "xHISTORY"},
      {"\x1F" "aParis, France, Europe\x1F" "t", "\x1F" "aPARIS, FRANCE EUROPE"},
  };
  for (const Case& c : cases) EXPECT_EQ(TA::NormalizeFieldKeepComma(v, c.in), c.out) << c.in;
}

}  // namespace
