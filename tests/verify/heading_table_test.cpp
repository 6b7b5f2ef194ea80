// The heading result table: growth, index checks, display form, converted records, problem texts
// and the judgement of an entry.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

TEST_F(VerificationTest, TheTableGrowsByFiveAndKeepsItsEntries) {
  V v;
  EXPECT_EQ(v.HeadingCount(), 0);
  const platform::Error e = errorOf([&] { v.setHeadingIndex(0); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value (0 for HeadingIndex property");
  EXPECT_EQ(errorOf([&] { v.setHeadingNumber(-1); }).description(), "Invalid value (-1 for HeadingNumber property");
  EXPECT_EQ(errorOf([&] { (void)v.HeadingTag(); }).number(), 9);

  for (int n = 0; n < 6; ++n) TA::AddHeadingEntry(v).Raw = "entry " + std::to_string(n);
  EXPECT_EQ(TA::HeadingBound(v), 5);
  HeadingEntry& seventh = TA::AddHeadingEntry(v);
  EXPECT_EQ(TA::HeadingBound(v), 10);
  EXPECT_EQ(seventh.SHS.str(), " ");
  EXPECT_EQ(seventh.TagAdjusted.str(), "   ");
  EXPECT_EQ(seventh.Raw, "");
  EXPECT_EQ(v.HeadingCount(), 7);
  for (int n = 0; n < 6; ++n) {
    v.setHeadingIndex(static_cast<std::int16_t>(n));
    EXPECT_EQ(v.HeadingRaw(), "entry " + std::to_string(n));
  }
  v.setHeadingNumber(6);
  EXPECT_EQ(v.HeadingIndex(), 6);
  EXPECT_EQ(errorOf([&] { v.setHeadingIndex(7); }).description(), "Invalid value (7 for HeadingIndex property");
  EXPECT_EQ(v.HeadingIndex(), 6);

  TA::ResetHeadingTable(v);
  EXPECT_EQ(v.HeadingCount(), 0);
  EXPECT_EQ(TA::HeadingBound(v), 0);
}

TEST(HeadingTableBound, PastTheSixteenBitCountTheTableRaisesOverflowAndStaysAsItWas) {
  std::vector<HeadingEntry> table;
  std::int16_t last = -1, bound = 0;
  while (last < kHeadingTableLastIndex) AppendHeadingEntry(table, last, bound).Raw = "x";
  EXPECT_EQ(last, 32766) << "the count, 32767, still fits 16 bits";
  EXPECT_EQ(bound, 32766);
  const std::size_t size = table.size();
  const platform::Error e = errorOf([&] { AppendHeadingEntry(table, last, bound); });
  EXPECT_EQ(e.number(), platform::kOverflow);
  EXPECT_EQ(e.source(), "Matchel");
  EXPECT_EQ(last, 32766);
  EXPECT_EQ(bound, 32766);
  EXPECT_EQ(table.size(), size);
}

TEST_F(VerificationTest, FixedWidthFieldsHoldTheirWidth) {
  HeadingEntry e;
  e.TagAdjusted = "65";
  e.Indicators = "107";
  e.AuthorityResults = "";
  EXPECT_EQ(e.TagAdjusted.str(), "65 ");
  EXPECT_EQ(e.Indicators.str(), "10");
  EXPECT_EQ(e.AuthorityResults.str(), " ");
}

TEST_F(VerificationTest, NormalizedDisplayJoinsPartsByTheirCodes) {
  V v;
  struct Case {
    std::string searchText, normalized;
  } cases[] = {{"Smith, John\x1Ftworks.", "SMITH JOHN .WORKS"},
               {"Art\x1FxHistory", "ART--HISTORY"},
               {"Art\x1F" "aHistory", "ART HISTORY"},
               {"Art, French", "ART FRENCH"},
               {"Art\x1Fz", "ART"}};
  for (const Case& c : cases) {
    TA::AddHeadingEntry(v).SearchText = c.searchText;
    v.setHeadingIndex(static_cast<std::int16_t>(v.HeadingCount() - 1));
    EXPECT_EQ(v.HeadingNormalized(), c.normalized) << c.searchText;
  }
}

TEST_F(VerificationTest, RelatedProblemTexts) {
  V v;
  TA::AddHeadingEntry(v).RelatedProblem = 2;
  v.setHeadingIndex(0);
  EXPECT_EQ(v.HeadingRelatedProblemText(0, true), "Motion picture heading matches title in another record; X30 needed?");
  EXPECT_EQ(v.HeadingRelatedProblemText(0, false), "Need 'motion picture' X30 in other record(s)?");
  EXPECT_EQ(v.HeadingRelatedProblemText(1, true),
            "Title matches motion picture information in another record; X30 needed?");
  EXPECT_EQ(v.HeadingRelatedProblemText(1, false), "Need 'motion picture' X30 in this record?");
  EXPECT_EQ(v.HeadingRelatedProblemText(3, false), "");
}

TEST_F(VerificationTest, AuthorityRecordIsConvertedOnlyWhenTheSetsDiffer) {
  const std::string utf8 = marc_test::isoRecord(
      "00000nz  a2200000n  4500", {{"001", "1"}, {"100", "1 $a\xC3\x89mile, Jean"}});
  V v;
  v.ConnectionAdd();
  TA::AddHeadingEntry(v).AuthorityRecord = utf8;
  v.setHeadingIndex(0);
  EXPECT_EQ(v.HeadingAuthorityRecord(), utf8);  // no CharacterSetOut
  v.setConnectionCharacterSet("U");
  v.setCharacterSetOut("U");
  EXPECT_EQ(v.HeadingAuthorityRecord(), utf8);  // the same set
  v.setCharacterSetOut("M");
  const std::string marc8 = v.HeadingAuthorityRecord();
  EXPECT_NE(marc8, utf8);
  EXPECT_NE(marc8.find("\xE2" "Emile"), std::string::npos);
  v.setConnectionCharacterSet("");
  EXPECT_EQ(v.HeadingAuthorityRecord(), utf8);  // a blank set is no code
}

struct Judgement {
  const char* name;
  std::string format;
  std::function<void(HeadingEntry&)> set;
  bool ok;
};

TEST_F(VerificationTest, JudgementAsOneTable) {
  auto results = [](std::string a, std::string b, std::string ac = "", std::string bc = "") {
    return [=](HeadingEntry& e) {
      e.AuthorityResults = a;
      e.BibliographicResults = b;
      e.AuthorityCodes = ac;
      e.BibliographicCodes = bc;
      e.TagAdjusted = "100";
    };
  };
  const Judgement cases[] = {
      {"authority 1XX 0/0", "A", results("0", "0"), true},
      {"authority 5XX 0/0", "A",
       [&](HeadingEntry& e) {
         results("0", "0")(e);
         e.TagAdjusted = "500";
       },
       false},
      {"authority +", "A", results("+", "0"), true},
      {"authority ?", "A", results("?", "0"), false},
      {"authority 5", "A", results("5", "0"), true},
      {"authority 0 with bibliographic +", "A", results("0", "+"), false},
      {"holdings", "H", results("0", "0"), true},
      {"F even with f", "B", results("0", "F", "", "f"), false},
      {"f", "B", results("0", "f"), true},
      {"+ with T", "B", results("+", "0", "cT"), false},
      {"+ with T and f", "B", results("+", "0", "cTf"), true},
      {"+ with the rules code only", "B", results("+", "0", "c"), true},
      {"+ with a at the front, not national", "B", results("+", "0", "a"), true},
      {"+ with A later", "B", results("+", "0", "cA"), false},
      {"@", "B", results("+", "0", "c@"), false},
      {"o", "B", results("o", "0", "c"), true},
      {"0/0", "B", results("0", "0"), false},
      {"0 with f in codes", "B", results("0", "+", "", "f"), true},
      {"related problem", "B",
       [&](HeadingEntry& e) {
         results("+", "0", "c")(e);
         e.RelatedProblem = 1;
       },
       false},
      {"status 5 with 00", "B",
       [&](HeadingEntry& e) {
         results("0", "0")(e);
         e.Status = "5";
       },
       true},
  };
  for (const Judgement& c : cases) {
    V v;
    TA::SetRecordFormat(v, c.format);
    c.set(TA::AddHeadingEntry(v));
    v.setHeadingIndex(0);
    EXPECT_EQ(v.HeadingProbablyOK(), c.ok) << c.name;
  }
}

TEST_F(VerificationTest, LookAheadsNeverFromTheLastEntry) {
  V v;
  TA::SetRecordFormat(v, "B");
  HeadingEntry& title = TA::AddHeadingEntry(v);
  title.AuthorityResults = "0";
  title.BibliographicResults = "0";
  title.TagAdjusted = "130";
  title.Raw = "\x1F" "aTitle";
  v.setHeadingIndex(0);
  EXPECT_FALSE(v.HeadingProbablyOK());  // the last entry
  HeadingEntry& dated = TA::AddHeadingEntry(v);
  dated.TagAdjusted = "130";
  dated.Raw = "\x1F" "aTitle\x1F" "d1990";
  dated.AuthorityResults = "+";
  EXPECT_TRUE(v.HeadingProbablyOK());

  V w;
  TA::SetRecordFormat(w, "B");
  HeadingEntry& part = TA::AddHeadingEntry(w);
  part.AuthorityResults = "0";
  part.BibliographicResults = "0";
  part.Status = "4";
  HeadingEntry& language = TA::AddHeadingEntry(w);
  language.Status = "4";
  language.Raw = "\x1F" "aWorks\x1F" "lEnglish";
  language.AuthorityResults = "+";
  w.setHeadingIndex(0);
  EXPECT_TRUE(w.HeadingProbablyOK());
  TA::Heading(w, 0).Complete = true;
  EXPECT_FALSE(w.HeadingProbablyOK());
}

}  // namespace
