// Direct forms of geographic subdivisions, checked by the searches they make.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using Answer = RecordingFormSearcher::Answer;

const std::string a = "\x1F" "a";

struct ZRun {
  std::vector<HeadingEntry> table;
  std::int16_t current = -1;
  std::int16_t bound = 0;
  std::string larger, smaller, indicators = " 0", marker = "#";
  bool placeHandled = true;
};

// Runs FixUpZ on a pair (or one place) with the recording search.
void fixUp(V& v, RecordingFormSearcher& searcher, ZRun& run, const std::string& shs = "a",
           const std::string& normalizedHeading = "\x1F" "aART") {
  TA::SetFormSearcher(v, &searcher);
  TA::FixUpZ(v, run.table, run.current, run.bound, run.larger, run.smaller, run.indicators, shs, "lcsh",
             run.placeHandled, run.marker, normalizedHeading);
}

TEST_F(VerificationTest, PairsAreSearchedInTheirDirectForms) {
  struct Case {
    std::string larger, smaller;
    std::vector<Answer> answers;
    std::vector<std::string> raws;
    std::int16_t current;
    std::string result;
  } cases[] = {
      {"New York", "Buffalo", {{-1, "+"}}, {a + "Buffalo (N.Y.)"}, 0, "+"},
      {"New York", "Buffalo", {{-1, "0"}, {-1, "+"}}, {a + "Buffalo (N.Y.)", a + "Buffalo"}, 0, "+"},
      {"New York", "Buffalo", {}, {a + "Buffalo (N.Y.)", a + "Buffalo"}, 0, "0"},
      {"Illinois", "Lincoln (Logan County)", {{-1, "0"}, {-1, "+"}},
       {a + "Lincoln (Ill. : Logan County)", a + "Lincoln (Logan County : Ill.)"}, 0, "+"},
      {"Illinois", "Springfield (Ill.)", {{-1, "+"}, {-1, "0"}},
       {a + "Springfield (Ill.)", a + "Springfield (Ill. : Ill.)"}, 0, "+"},
      {"Illinois", "Williamson (Williamson County)", {{-1, "+"}, {-1, "0"}},
       {a + "Williamson (Williamson County)", a + "Williamson (Williamson County : Ill.)"}, 0, "+"},
      {"Australia", "Sydney (N.S.W.)", {{-1, "+"}, {-1, "+"}}, {a + "Australia", a + "Sydney (N.S.W.)"}, 1, "+"},
      {"Greece", "Sparta (Extinct city)", {{-1, "+"}, {-1, "+"}}, {a + "Greece", a + "Sparta (Extinct city)"}, 1, "+"},
      {"Georgia (Republic)", "Tbilisi", {{-1, "0"}, {-1, "+"}},
       {a + "Tbilisi (Georgia (Republic))", a + "Tbilisi (Georgia)"}, 0, "+"},
      {"New York", "Buffalo.", {{-1, "0"}, {-1, "0"}}, {a + "Buffalo (N.Y.)", a + "Buffalo."}, 0, "0"},
  };
  for (const Case& c : cases) {
    V v;
    RecordingFormSearcher searcher;
    searcher.answers = c.answers;
    ZRun run;
    run.larger = c.larger;
    run.smaller = c.smaller;
    fixUp(v, searcher, run);
    EXPECT_EQ(searcher.raws(), c.raws) << c.larger << " / " << c.smaller;
    EXPECT_EQ(run.current, c.current) << c.larger << " / " << c.smaller;
    ASSERT_GE(run.current, 0);
    EXPECT_EQ(run.table[static_cast<std::size_t>(run.current)].AuthorityResults.str(), c.result)
        << c.larger << " / " << c.smaller;
    for (const OneFormSearch& call : searcher.calls) {
      EXPECT_EQ(call.Tag, "651");
      EXPECT_EQ(call.Status, "9");
      EXPECT_EQ(call.UseCode, "1");
      EXPECT_TRUE(call.Complete);
    }
  }
}

TEST_F(VerificationTest, TheIndirectFormAndStrippedFormGoWithEverySearch) {
  V v;
  RecordingFormSearcher searcher;
  ZRun run;
  run.larger = "New York";
  run.smaller = "Hudson River Valley.";
  fixUp(v, searcher, run);
  ASSERT_FALSE(searcher.calls.empty());
  EXPECT_EQ(searcher.calls[0].IndirectForm, "\x1FzNew York\x1FzHudson River Valley");
  EXPECT_EQ(searcher.calls[0].StrippedForm, "Hudson River");
  EXPECT_EQ(searcher.calls[0].NormalizedForm, "HUDSON RIVER VALLEY N Y");
  EXPECT_EQ(run.smaller, "Hudson River Valley");  // the caller's text loses its full stop
  EXPECT_EQ(searcher.calls.back().Raw, a + "Hudson River Valley.");
}

TEST_F(VerificationTest, QuebecQualifiesWithItsAccentedName) {
  V v;
  v.setCharacterSetOut("U");
  RecordingFormSearcher searcher;
  searcher.answers = {{-1, "+"}};
  ZRun run;
  run.larger = "Que\xCC\x81" "bec (Province)";
  run.smaller = "Montre\xCC\x81" "al";
  fixUp(v, searcher, run);
  EXPECT_EQ(searcher.raws(), (std::vector<std::string>{a + "Montre\xCC\x81" "al (Que\xCC\x81" "bec)"}));
}

TEST_F(VerificationTest, ForeignCountriesAndContinentsAfterColonies) {
  {
    V v;
    RecordingFormSearcher searcher;
    searcher.answers = {{-1, "0"}};
    ZRun run;
    run.larger = "Foreign countries";
    fixUp(v, searcher, run, "a");
    ASSERT_EQ(run.current, 0);
    const HeadingEntry& e = run.table[0];
    EXPECT_EQ(e.AuthorityResults.str(), "+");
    EXPECT_TRUE(e.AuthorityRecordNationalLevel);
    EXPECT_EQ(e.AuthorityCodes, "n");
    EXPECT_EQ(e.BibliographicResults.str(), " ");
  }
  {
    V v;
    RecordingFormSearcher searcher;
    ZRun run;
    run.larger = "Foreign countries";
    fixUp(v, searcher, run, "c");
    ASSERT_EQ(run.current, 0);
    EXPECT_EQ(run.table[0].AuthorityResults.str(), "0");  // an ordinary place under another system
  }
  {
    V v;
    RecordingFormSearcher searcher;
    ZRun run;
    run.larger = "Africa";
    fixUp(v, searcher, run, "a", "\x1F" "aGREAT BRITAIN\x1F" "xCOLONIES");
    EXPECT_TRUE(searcher.calls.empty());
    EXPECT_FALSE(run.placeHandled);
    EXPECT_EQ(run.marker, " ");
  }
}

TEST_F(VerificationTest, TheRuleForTwoResults) {
  struct Case {
    std::string first, second, firstNumber, secondNumber;
    std::int16_t current;
    std::string kept;
  } cases[] = {
      {"!", "0", "", "", 0, "!"},   {"0", "+", "", "9", 0, "+"},   {"0", "0", "", "", 1, "0"},
      {"+", "!", "7", "7", 0, "+"}, {"+", "!", "7", "8", 1, "!"},  {"!", "+", "", "", 0, "+"},
      {"!", "?", "", "", 1, "?"},
  };
  for (const Case& c : cases) {
    V v;
    RecordingFormSearcher searcher;
    searcher.answers = {{-1, c.first, "0", c.firstNumber}, {-1, c.second, "0", c.secondNumber}};
    ZRun run;
    run.larger = "Illinois";
    run.smaller = "Lincoln (Logan County)";
    fixUp(v, searcher, run);
    EXPECT_EQ(run.current, c.current) << c.first << c.second;
    EXPECT_EQ(run.table[static_cast<std::size_t>(run.current)].AuthorityResults.str(), c.kept) << c.first << c.second;
  }
}

TEST_F(VerificationTest, HeadingsAlreadySeenAreMarkedNotSearched) {
  V v;
  HeadingEntry& seen = TA::AddHeadingEntry(v);
  seen.SearchNormalized = "BUFFALO N Y";
  seen.IndirectForm = "\x1FzNew York (State)\x1FzBuffalo";
  seen.AuthorityResults = "+";
  RecordingFormSearcher searcher;
  ZRun run;
  run.larger = "New York";
  run.smaller = "Buffalo";
  fixUp(v, searcher, run);
  // Only a pair with a qualified larger place compares first (this one has none): searched.
  EXPECT_EQ(searcher.raws().front(), a + "Buffalo (N.Y.)");

  V w;
  HeadingEntry& tbilisi = TA::AddHeadingEntry(w);
  tbilisi.SearchNormalized = "TBILISI GEORGIA REPUBLIC";
  tbilisi.IndirectForm = "\x1FzGeorgia\x1FzTbilisi";
  tbilisi.AuthorityResults = "+";
  RecordingFormSearcher none;
  ZRun pair;
  pair.larger = "Georgia (Republic)";
  pair.smaller = "Tbilisi";
  fixUp(w, none, pair);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_EQ(TA::Heading(w, 0).AuthorityCodes, "@");
}

}  // namespace
