// The verification driver: the record it needs, the walk over the fields of interest, the
// marker of this library's $5, the duplicate flags of national authority records, the settling
// of alternative records, a fresh table per call and the debugging dump.

#include <chrono>
#include <ctime>

#include "marc/iso_record_builder.h"
#include "platform/clock.h"
#include "verification_test_support.h"
#include "support/local_time.h"

namespace {

using marc_test::isoRecord;
using marc_test::IsoField;
using marc_test::kBookLeader;

// Bibliographic fields are searched through a recording search of one form.
class VerificationDriver : public VerificationTest {
 protected:
  RecordingFormSearcher searcher;
};

const std::string kBook = isoRecord(kBookLeader, {{"001", "7"},
                                                  {"100", "1 $aSmith, John."},
                                                  {"245", "10$aLife /$cJohn Smith."},
                                                  {"490", "1 $aSeries one ;$v3"},
                                                  {"490", "0 $aSeries two"},
                                                  {"500", "  $aA note."},
                                                  {"700", "1 $aBrown, Mary."}});

TEST_F(VerificationDriver, NoRecordRaises1014AndChangesNothing) {
  VerificationClassUtf8 v;
  TA::SetDebug(v, true, folder_.string() + "/");
  TA::AddHeadingEntry(v).Tag = "100";
  for (bool takenIn : {false, true}) {
    if (takenIn) v.setMarcRecordIn("");
    const platform::Error e = errorOf([&] { v.VerifyMarcRecord(); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(1014));
    EXPECT_EQ(e.source(), "Matchel");
    EXPECT_EQ(e.description(), "No MARC record");
    EXPECT_EQ(v.HeadingCount(), 1);
    EXPECT_EQ(TA::LocalSubfield5Marker(v), "");
    EXPECT_FALSE(std::filesystem::exists(TA::DebugFile(v)));
  }
}

TEST_F(VerificationDriver, WalkPassesOverA490TracedElsewhere) {
  VerificationClassUtf8 v;
  v.setMarcRecordIn(kBook);
  EXPECT_EQ(TA::WalkFields(v), (std::vector<std::string>{"1001 ", "24510", "4900 ", "7001 "}));
  EXPECT_EQ(TA::CurrentFieldTag(v), "700");

  // A record whose first stored field is of interest is walked once.
  v.setMarcRecordIn(isoRecord(kBookLeader, {{"100", "1 $aSmith, John."}, {"650", " 0$aArt."}}));
  EXPECT_EQ(TA::WalkFields(v), (std::vector<std::string>{"1001 ", "650 0"}));
  EXPECT_EQ(TA::CurrentFieldPosition(v), 1);
}

TEST_F(VerificationDriver, MarkerOfThisLibrarysSubfield5) {
  VerificationClassUtf8 v;
  TA::SetFormSearcher(v, &searcher);
  v.setMarcRecordIn(kBook);
  v.VerifyMarcRecord();
  EXPECT_EQ(TA::LocalSubfield5Marker(v), "\x1F" "5NONE");
  EXPECT_EQ(TA::LocalSubfield5MarkerLength(v), 6);
  // The property refuses an empty code; the marker's stand-in is reached only this way.
  EXPECT_EQ(errorOf([&] { v.setNucCode(""); }).number(), 380);
  TA::SetNucCodeUnchecked(v, "");
  v.VerifyMarcRecord();
  EXPECT_EQ(TA::LocalSubfield5Marker(v), "\x1F" "5-----");
  EXPECT_EQ(TA::LocalSubfield5MarkerLength(v), 7);
}

TEST_F(VerificationDriver, DuplicateFlagsOfNationalAuthorityRecords) {
  enum Switch { kPersonal, kNameTitle, kCorporate, kUniform, kGeographic, kNone };
  struct Case {
    std::vector<IsoField> fields;
    Switch on;
    bool name, subject;
  };
  const std::vector<Case> cases = {
      {{{"010", "  $an  79021164"}, {"100", "1 $aSmith, John."}}, kPersonal, true, false},
      {{{"010", "  $an  79021164"}, {"100", "1 $aSmith, John."}}, kNone, false, false},
      // A name/title is decided by its own switch only.
      {{{"010", "  $an  79021164"}, {"100", "1 $aSmith, John.$tWorks."}}, kPersonal, false, false},
      {{{"010", "  $an  79021164"}, {"100", "1 $aSmith, John.$tWorks."}}, kNameTitle, true, false},
      {{{"010", "  $an  79021164"}, {"110", "2 $aBody."}}, kCorporate, true, false},
      {{{"010", "  $an  79021164"}, {"111", "2 $aMeeting."}}, kCorporate, true, false},
      {{{"010", "  $an  79021164"}, {"130", " 0$aWork."}}, kUniform, true, false},
      {{{"010", "  $ash 85000001"}, {"151", "  $aChicago (Ill.)"}}, kGeographic, false, true},
      {{{"010", "  $ash 85000001"}, {"150", "  $aArt."}}, kGeographic, false, false},
      {{{"010", "  $azz 85000001"}, {"151", "  $aChicago (Ill.)"}}, kGeographic, false, false},
      {{{"035", "  $a(DNLM)D000001"}, {"151", "  $aChicago"}}, kGeographic, false, true},
      {{{"035", "  $a(OCoLC)123"}, {"151", "  $aChicago"}}, kGeographic, false, false},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    VerificationClassUtf8 v;
    v.setIgnoreNameSubjectDuplicatePersonal(c.on == kPersonal);
    v.setIgnoreNameSubjectDuplicateNameTitle(c.on == kNameTitle);
    v.setIgnoreNameSubjectDuplicateCorporateConference(c.on == kCorporate);
    v.setIgnoreNameSubjectDuplicateUniformTitle(c.on == kUniform);
    v.setIgnoreNameSubjectDuplicateGeographic(c.on == kGeographic);
    v.setMarcRecordIn(isoRecord(kAuthorityLeader, c.fields));
    v.VerifyMarcRecord();
    EXPECT_EQ(TA::IgnoreDuplicatesAsNameRecord(v), c.name) << n;
    EXPECT_EQ(TA::IgnoreDuplicatesAsSubjectRecord(v), c.subject) << n;
  }
  // A bibliographic record clears both.
  VerificationClassUtf8 v;
  TA::SetFormSearcher(v, &searcher);
  v.setIgnoreNameSubjectDuplicatePersonal(true);
  v.setMarcRecordIn(isoRecord(kAuthorityLeader, cases[0].fields));
  v.VerifyMarcRecord();
  ASSERT_TRUE(TA::IgnoreDuplicatesAsNameRecord(v));
  v.setMarcRecordIn(isoRecord(kBookLeader, cases[0].fields));
  v.VerifyMarcRecord();
  EXPECT_FALSE(TA::IgnoreDuplicatesAsNameRecord(v));
}

// Appends an entry per form whose codes and alternative record come from a script, in turn.
class AlternativeSearcher : public HeadingFormSearcher {
 public:
  struct Answer {
    std::string authorityResults, alternativeRecord, alternativeNumber;
  };
  std::int16_t SearchOneForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                             const OneFormSearch& form) override {
    HeadingEntry& entry = AppendHeadingEntry(table, last, bound);
    const Answer& answer = answers[calls++ % answers.size()];
    entry.Raw = form.Raw;
    entry.AuthorityResults = answer.authorityResults;
    entry.BibliographicResults = "0";
    entry.AuthorityRecord = "found";
    entry.AuthorityRecordNumber = "1";
    entry.AlternativeRecord = answer.alternativeRecord;
    entry.AlternativeRecordNumber = answer.alternativeNumber;
    return -1;
  }
  std::vector<Answer> answers;
  std::size_t calls = 0;
};

TEST_F(VerificationDriver, AlternativeRecordsAreSettledAndEachCallStartsAfresh) {
  VerificationClassUtf8 v;
  AlternativeSearcher searcher;
  searcher.answers = {{"0", "alternative", "42"}, {"+", "other", "43"}, {"0", "", ""}};
  TA::SetFormSearcher(v, &searcher);
  v.setMarcRecordIn(isoRecord(kBookLeader, {{"001", "7"},
                                            {"100", "1 $aSmith, John."},
                                            {"650", " 0$aArt."},
                                            {"700", "1 $aBrown, Mary."}}));
  v.VerifyMarcRecord();
  ASSERT_EQ(v.HeadingCount(), 3);
  const std::int16_t count = v.HeadingCount();
  std::vector<std::string> results, numbers;
  for (std::int16_t n = 0; n < count; ++n) {
    v.setHeadingIndex(n);
    results.push_back(v.HeadingAuthorityResults());
    numbers.push_back(v.HeadingAuthorityRecordNumber());
    EXPECT_EQ(TA::Heading(v, static_cast<std::size_t>(n)).AuthorityRecord, n == 0 ? "alternative" : "found");
  }
  EXPECT_EQ(results, (std::vector<std::string>{"w", "+", "0"}));
  EXPECT_EQ(numbers, (std::vector<std::string>{"42", "1", "1"}));

  v.VerifyMarcRecord();
  EXPECT_EQ(v.HeadingCount(), count);
}

TEST_F(VerificationDriver, DebuggingFileIsStartedAnewForEachRecord) {
  VerificationClassUtf8 v;
  TA::SetFormSearcher(v, &searcher);
  TA::SetDebug(v, true, folder_.string() + "/");
  writeFile("MatchelDebug.test.txt", "left from before\r\n");
  const auto instant = localTimePoint(2026, 12, 13, 9, 5, 7);
  platform::setClock([instant] { return instant; });
  v.setMarcRecordIn(kBook);
  v.VerifyMarcRecord();
  v.VerifyMarcRecord();
  platform::setClock({});

  const std::string stars(47, '*');
  const std::string header = stars + "\r\n* Entry into VerifyMarcRecord at 09:05:07\r\n* Trossel version " +
                             v.Version() + "\r\n" + stars + "\r\n\r\nMARC record received:\r\n";
  const std::string log = readFile("MatchelDebug.test.txt");
  EXPECT_EQ(log.substr(0, header.size()), header);
  EXPECT_EQ(log.find("left from before"), std::string::npos);
  EXPECT_EQ(log.find("Entry into", header.size()), std::string::npos);
  // The record as displayed follows: one line per field.
  EXPECT_NE(log.find("Smith, John.", header.size()), std::string::npos);
  EXPECT_NE(log.find("Brown, Mary.", header.size()), std::string::npos);
}

}  // namespace
