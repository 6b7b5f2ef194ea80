// Punctuation before appended subfields, the listed-subfield split and the $v/$x coding.
#include <string>
#include <vector>

#include "correction_request_support.h"

namespace {

using CorrectionReceiver2::State;

TEST_F(FendrixTest, PunctuationBeforeTheFirstAppendedSubfield) {
  struct Case {
    std::string tag, heading, rest, code;
    bool nameTitle, series, isbd;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"100", "$aSmith, John", "1950-", "d", false, false, false, "$aSmith, John,$d1950-"},
      {"100", "$aSmith, John,", "1950-", "d", false, false, false, "$aSmith, John,$d1950-"},
      {"110", "$aUnited States", "Congress", "b", false, false, false, "$aUnited States.$bCongress"},
      {"700", "$aSmith, John", "aut", "4", false, false, false, "$aSmith, John.$4aut"},
      {"700", "$aSmith, John-", "aut", "4", false, false, false, "$aSmith, John-$4aut"},
      {"700", "$aSmith, John (Fictitious)", "aut", "4", false, false, false, "$aSmith, John (Fictitious)$4aut"},
      {"830", "$aAnnals", "v. 3", "v", false, false, true, "$aAnnals ;$vv. 3"},
      {"830", "$aAnnals", "v. 3", "v", false, false, false, "$aAnnals,$vv. 3"},
      {"130", "$aBible", "Old Testament", "p", false, false, false, "$aBible.$pOld Testament"},
      {"650", "$aDogs", "History", "x", false, false, false, "$aDogs$xHistory"},
      {"830", "$aAnnals", "Index", "x", false, false, false, "$aAnnals,$xIndex"},
      {"800", "$aDoe, John", "Index", "x", false, false, false, "$aDoe, John$xIndex"},
      {"800", "$aDoe, John", "Index", "x", false, true, false, "$aDoe, John,$xIndex"},
      {"611", "$aCouncil", "2nd", "n", false, false, false, "$aCouncil$n2nd"},
      {"630", "$aBible", "2", "n", false, false, false, "$aBible.$n2"},
      {"111", "$aCouncil", "Rome", "e", false, false, false, "$aCouncil.$eRome"},
      {"100", "", "1950-", "d", false, false, false, ",$d1950-"},
      {"650", "$aDogs", "", "x", false, false, false, "$aDogs."},
      {"650", "$aDogs (Fictitious character)", "", "x", false, false, false, "$aDogs (Fictitious character)"},
      {"245", "$aDogs", "", "x", false, false, false, "$aDogs"},
      {"100", "$aDoe, John", "", "x", true, false, false, "$aDoe, John"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.tag + " " + c.heading + " " + c.code);
      FendrixClassUtf8 object;
      State().IsbdPunctuation = c.isbd;
      std::string rest = c.rest;
      EXPECT_EQ(CorrectionReceiver2::AppendRestWithPunctuation(c.tag, d(c.heading), rest, c.code, c.nameTitle, c.series),
                d(c.expected));
      EXPECT_EQ(rest, "");
    });
  }
}

TEST_F(FendrixTest, ListedSubfieldSplitAndVxCoding) {
  struct SplitCase {
    std::string field, codes, expectedField, expectedCodes, expectedKey;
  };
  const std::vector<SplitCase> splits = {
      {"$aDoe, John,$d1900-$tWorks$kSelections$n2", "dklf", "$aDoe, John,$tWorks$n2", "dk", "$1900"},
      {"$aBach$kSelections$tSuites$kExcerpts", "dl", "$aBach$kSelections$tSuites", "k", "$EXCERPTS"},
      {"$6880-01$aDoe, John$d1900-", "d", "$aDoe, John", "d", "$1900"},
      {"$6880-01$bPart", "d", "$6880-01$bPart", "", "unchanged"},
      {"$aDoe$d1900$fWorks", "df", "$aDoe", "df", "$1900"},
  };
  for (const SplitCase& c : splits) {
    onFreshThread([&] {
      SCOPED_TRACE(c.field);
      FendrixClassUtf8 object;
      std::string field = d(c.field), codes, key = "unchanged";
      CorrectionReceiver2::SplitOffListedSubfields(field, c.codes, codes, key);
      EXPECT_EQ(field, d(c.expectedField));
      EXPECT_EQ(codes, c.expectedCodes);
      EXPECT_EQ(key, d(c.expectedKey));
    });
  }

  onFreshThread([] {
    FendrixClassUtf8 object;
    const std::string oldForm = d("HEADING$xA$vB");
    EXPECT_EQ(CorrectionReceiver2::RestoreVXCoding(oldForm, d("$aH$vA$vB")), d("$aH$vA$vB"));
    object.setPreserveVXCodingDuringChange(true);
    EXPECT_EQ(CorrectionReceiver2::RestoreVXCoding(oldForm, d("$aH$vA$vB")), d("$aH$xA$vB"));
    EXPECT_EQ(CorrectionReceiver2::RestoreVXCoding(oldForm, d("$aH$vA$vB$zC")), d("$aH$vA$vB$zC"));
  });
}

}  // namespace
