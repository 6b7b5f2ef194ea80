// Switches, policies, lists and codes: accepted values, stored forms and the exact errors.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

struct RejectCase {
  const char* name;
  std::function<void(V&)> set;
  std::string source;
  std::string description;
};

TEST_F(VerificationTest, RejectedValuesRaiseTheirErrorsAndKeepTheStoredValue) {
  const RejectCase cases[] = {
      {"blank bibliographic tags", [](V& v) { v.setBibliographicTagsOfInterest("   "); }, "Matchel",
       "Invalid value for BibliographicTagsOfInterest property (may not be empty)"},
      {"two-digit tag", [](V& v) { v.setBibliographicTagsOfInterest("100 10 111"); }, "Matchel",
       "Invalid value for BibliographicTagsOfInterest property (improper format)"},
      {"letters in a tag", [](V& v) { v.setAuthorityTagsOfInterest("100 1X0"); }, "Matchel",
       "Invalid value for AuthorityTagsOfInterest property (improper format)"},
      {"empty authority tags", [](V& v) { v.setAuthorityTagsOfInterest(""); }, "Matchel",
       "Invalid value for AuthorityTagsOfInterest property (may not be empty)"},
      {"7 without code", [](V& v) { v.setSubjectIndicatorsOfInterest("0//7"); }, "Matchel",
       "Invalid value (7) for SubjectIndicatorsOfInterest property"},
      {"letter indicator", [](V& v) { v.setSubjectIndicatorsOfInterest("0//xabc"); }, "Matchel",
       "Invalid value (x) for SubjectIndicatorsOfInterest property"},
      {"name subjects 7", [](V& v) { v.setDefaultForNameSubjects("7"); }, "Matchel",
       "Invalid value (7) for DefaultForNameSubjects property"},
      {"name subjects letter", [](V& v) { v.setDefaultForNameSubjects("q"); }, "Matchel",
       "Invalid value (q) for DefaultForNameSubjects property"},
      {"character set in X", [](V& v) { v.setCharacterSetIn("X"); }, "Tolbin",
       "Invalid value for CharacterSetIn property"},
      {"character set in L", [](V& v) { v.setCharacterSetIn("L"); }, "Tolbin",
       "Invalid value for CharacterSetIn property"},
      {"character set out R", [](V& v) { v.setCharacterSetOut("R"); }, "Tolbin",
       "Invalid value for CharacterSetOut property"},
      {"character set out empty", [](V& v) { v.setCharacterSetOut("  "); }, "Tolbin",
       "Invalid value for CharacterSetOut property"},
      {"empty NUC", [](V& v) { v.setNucCode(""); }, "Matchel", "Invalid value for NucCode property"},
  };
  for (const RejectCase& c : cases) {
    V v;
    v.setNucCode("DLC");
    const std::string tagsBefore = v.AuthorityTagsOfInterest() + v.BibliographicTagsOfInterest();
    const std::string indicatorsBefore = v.SubjectIndicatorsOfInterest() + "|" + v.DefaultForNameSubjects();
    const platform::Error e = errorOf([&] { c.set(v); });
    EXPECT_EQ(e.number(), 380) << c.name;
    EXPECT_EQ(e.source(), c.source) << c.name;
    EXPECT_EQ(e.description(), c.description) << c.name;
    EXPECT_EQ(v.AuthorityTagsOfInterest() + v.BibliographicTagsOfInterest(), tagsBefore) << c.name;
    EXPECT_EQ(v.SubjectIndicatorsOfInterest() + "|" + v.DefaultForNameSubjects(), indicatorsBefore) << c.name;
    EXPECT_EQ(v.CharacterSetIn(), "V") << c.name;
    EXPECT_EQ(v.CharacterSetOut(), "") << c.name;
    EXPECT_EQ(v.NucCode(), "DLC") << c.name;
    EXPECT_EQ(TA::RecordObject(v).CharacterSetOut(), "V") << c.name;
  }
}

TEST_F(VerificationTest, TagListsAreStoredAsGiven) {
  const std::string lists[] = {"100,110,111", "600, 610, 650", "245", "100 "};
  for (const std::string& list : lists) {
    V v;
    v.setBibliographicTagsOfInterest(list);
    EXPECT_EQ(v.BibliographicTagsOfInterest(), list);
    v.setAuthorityTagsOfInterest(list);
    EXPECT_EQ(v.AuthorityTagsOfInterest(), list);
  }
}

TEST_F(VerificationTest, SubjectIndicatorListsReadBackWithoutTheDelimiterPairs) {
  struct Case {
    std::string in;
    std::string external;
  } cases[] = {{"0//2", "0lcsh//2mesh"},
               {"*", "*"},
               {"", ""},
               {"0abc//1//7gnd", "0lcsh//1//7gnd"},
               {"0////2", "0lcsh////2mesh"}};
  for (const Case& c : cases) {
    V v;
    v.setSubjectIndicatorsOfInterest(c.in);
    EXPECT_EQ(v.SubjectIndicatorsOfInterest(), c.external) << c.in;
    v.setDefaultForNameSubjects(c.in);
    EXPECT_EQ(v.DefaultForNameSubjects(), c.external) << c.in;
  }
  V v;
  v.setSubjectIndicatorsOfInterest("7gnd");
  EXPECT_EQ(TA::StoredSubjectIndicators(v), "7\x1F" "2gnd");
}

TEST_F(VerificationTest, CodesAndPoliciesTakeTheirStoredForms) {
  V v;
  v.setCharacterSetIn("r");
  EXPECT_EQ(v.CharacterSetIn(), "V");
  v.setCharacterSetIn("u");
  EXPECT_EQ(v.CharacterSetIn(), "U");
  EXPECT_EQ(TA::SecondWorkRecord(v).CharacterSetIn(), "U");
  v.setCharacterSetIn("   ");
  EXPECT_EQ(v.CharacterSetIn(), "");
  EXPECT_EQ(TA::SecondWorkRecord(v).CharacterSetIn(), "U");  // left alone

  v.setCharacterSetOut("ULC");
  EXPECT_EQ(v.CharacterSetOut(), "U");
  EXPECT_TRUE(TA::RecordObject(v).IsUtf8Lc());
  EXPECT_TRUE(TA::SecondWorkRecord(v).IsUtf8Lc());
  v.setCharacterSetOut(" m");
  EXPECT_EQ(v.CharacterSetOut(), "M");

  const std::pair<std::int16_t, std::int16_t> policies[] = {{2, 1}, {-1, 1}, {0, 0}, {1, 1}};
  for (auto [in, out] : policies) {
    v.setFollowNationalSeriesTracing(in);
    EXPECT_EQ(v.FollowNationalSeriesTracing(), out) << in;
    v.setFollowNationalSeriesNumbering(in);
    EXPECT_EQ(v.FollowNationalSeriesNumbering(), out) << in;
  }

  v.setEquivalentFor6xxInd4(" gnd");
  EXPECT_EQ(v.EquivalentFor6xxInd4(), "g");
  v.setEquivalentFor6xxInd4("");
  EXPECT_EQ(v.EquivalentFor6xxInd4(), "a");

  v.setNucCode("QZX");
  EXPECT_TRUE(TA::MotionPicture740Check(v));
  EXPECT_EQ(TA::RecordObject(v).Nuc(), "QZX");
  v.setNucCode("DLC");
  EXPECT_FALSE(TA::MotionPicture740Check(v));

  v.setReturnMultipleProblemRecords(true);
  EXPECT_TRUE(TA::ReturnMultipleProblemRecordsStored(v));
  EXPECT_FALSE(v.ReturnMultipleProblemRecords());

  v.setFldOrderFolder("");
  EXPECT_EQ(TA::RecordObject(v).FldOrderFolder(), "");
}

TEST_F(VerificationTest, NoHistoryEntriesArePrefixOrExactAndNormalized) {
  V v;
  v.LcshNoHistoryAdd("ABC%");
  v.LcshNoHistoryAdd("Civil war, 1861-1865*");
  v.LcshNoHistoryAdd("Criticism");
  const auto& list = TA::LcshNoHistory(v);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].Prefix);
  EXPECT_EQ(list[0].Text, "ABC");
  EXPECT_TRUE(list[1].Prefix);
  EXPECT_EQ(list[1].Text, TA::RecordObject(v).NormString("Civil war, 1861-1865", true));
  EXPECT_FALSE(list[2].Prefix);
  EXPECT_EQ(list[2].Text, "CRITICISM");
  v.LcshNoHistoryClear();
  EXPECT_TRUE(TA::LcshNoHistory(v).empty());
}

}  // namespace
