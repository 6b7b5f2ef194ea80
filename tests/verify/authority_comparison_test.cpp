// The comparison of a heading with a found authority record: type tests, text walk, use check
// and the further codes.

#include <algorithm>

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::IsoField;

// An authority 008 with the given positions changed.
std::string f008(std::vector<std::pair<int, char>> changes = {}) {
  std::string f = "850101n| azannaabn          |a aaa      ";
  for (auto [position, value] : changes) f[static_cast<std::size_t>(position)] = value;
  return f;
}

std::string authority(std::vector<IsoField> fields) {
  fields.insert(fields.begin(), {"001", "77"});
  return marc_test::isoRecord(kAuthorityLeader, fields);
}

struct Comparison {
  const char* name;
  std::string record;
  std::string kind;
  std::function<void(HeadingEntry&)> entry;
  std::string code, codes;
  std::function<void(V&)> settings = [](V&) {};
};

HeadingEntry heading(const std::string& tag, const std::string& raw, const std::string& status = "1",
                     const std::string& use = "1") {
  HeadingEntry e;
  e.TagAdjusted = tag;
  e.Tag = tag;
  e.Indicators = "10";
  e.FieldIndicators = "10";
  e.UseCode = use;
  e.Status = status;
  e.Raw = coded(raw);
  e.Indirect = " ";
  return e;
}

TEST_F(VerificationTest, ComparisonWithAnAuthorityRecordAsOneTable) {
  const Comparison cases[] = {
      {"440 against a 100", authority({{"008", f008()}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) { e = heading("440", "$aSmith, John", "1", "2"); }, "?", "z"},
      {"440 against a 130", authority({{"008", f008({{12, 'a'}, {16, 'a'}})}, {"130", " 0$aJournal of things"}}), "1",
       [](HeadingEntry& e) { e = heading("440", "$aJournal of things", "1", "2"); }, "+", "z"},
      {"numbered series without example", authority({{"008", f008({{12, 'a'}, {13, 'a'}, {16, 'a'}})},
                                                     {"130", " 0$aJournal of things"}}),
       "1", [](HeadingEntry& e) { e = heading("830", "$aJournal of things", "1", "2"); }, "+", "z#"},
      {"655 against a 150", authority({{"008", f008()}, {"150", "  $aArt"}}), "1",
       [](HeadingEntry& e) { e = heading("655", "$aArt"); }, "+", "z"},
      {"status 9, a closing full stop", authority({{"008", f008()}, {"151", "  $aParis (France)"}}), "1",
       [](HeadingEntry& e) { e = heading("651", "$aParis (France).", "9"); }, "+", "z"},
      {"status 8, $v for $x", authority({{"008", f008()}, {"150", "  $aArt$xPeriodicals"}}), "1",
       [](HeadingEntry& e) { e = heading("650", "$aArt$vPeriodicals", "8"); }, "S", "z"},
      {"status 8, $v for $x, ignored", authority({{"008", f008()}, {"150", "  $aArt$xPeriodicals"}}), "1",
       [](HeadingEntry& e) { e = heading("650", "$aArt$vPeriodicals", "8"); }, "+", "z",
       [](V& v) { v.setIgnoreSubjectVXDifference(true); }},
      {"status 8, the boundary", authority({{"008", f008()}, {"150", "  $aArt criticism"}}), "1",
       [](HeadingEntry& e) { e = heading("650", "$aArt$xcriticism", "8"); }, "?", "z"},
      {"status 8, an added subdivision", authority({{"008", f008()}, {"150", "  $aArt"}}), "1",
       [](HeadingEntry& e) { e = heading("650", "$aArt$xHistory", "8"); }, "$", "z"},
      {"brackets over the use check", authority({{"008", f008({{14, 'b'}})}, {"100", "1 $aSmith, John."}}), "1",
       [](HeadingEntry& e) { e = heading("100", "$a[Smith, John]", "1", "0"); }, "+", "z"},
      {"use not allowed", authority({{"008", f008({{14, 'b'}})}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) { e = heading("100", "$aSmith, John", "1", "0"); }, "%", "z"},
      {"undifferentiated without 670", authority({{"008", f008({{32, 'b'}})}, {"100", "1 $aJones, David"}}), "1",
       [](HeadingEntry& e) { e = heading("100", "$aJones, David", "1", "0"); }, "+", "zN"},
      {"fill rules and level c", authority({{"008", f008({{10, '|'}, {33, 'c'}})}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) { e = heading("100", "$aSmith, John", "1", "0"); }, "+", "?P"},
      {"see-also match", authority({{"008", f008()}, {"100", "1 $aSmith, John"}, {"500", "1 $aJones, David"}}), "5",
       [](HeadingEntry& e) {
         e = heading("100", "$aJones, David", "1", "0");
         e.SearchText = "JONES DAVID";
       },
       "5", "z"},
      {"see match", authority({{"008", f008()}, {"100", "1 $aSmith, John"}, {"400", "1 $aSmith, J."}}), "4",
       [](HeadingEntry& e) {
         e = heading("100", "$aSmith, J.", "1", "0");
         e.SearchText = "SMITH J";
       },
       "!", "z"},
      // The heading's form is compared as the fields' are made, subfields joined by blanks: a
      // name/title found through a 410 of the same words is of another type.
      {"name/title through a reference of another type",
       authority({{"008", f008()}, {"100", "1 $aQuill, Peter,$d1901-1970.$tLetters"},
                  {"410", "2 $aQuill, Peter,$d1901-1970.$tLetters"}}),
       "4",
       [](HeadingEntry& e) {
         e = heading("100", "$aQuill, Peter,$d1901-1970.$tLetters", "1", "0");
         e.SearchText = coded("QUILL PETER 1901 1970$tLETTERS");
       },
       "'", "z"},
      {"status 9, a place not for subject use", authority({{"008", f008({{15, 'b'}})}, {"151", "  $aChicago (Ill.)"}}),
       "1", [](HeadingEntry& e) { e = heading("651", "$aChicago (Ill.)", "9"); }, "%", "z"},
      {"not established", authority({{"008", f008({{9, 'b'}})}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) { e = heading("100", "$aSmith, John", "1", "0"); }, "!", "z"},
      {"MeSH note: subdivided directly", authority({{"008", f008({{11, 'c'}, {6, 'n'}})}, {"150", "  $aArt"},
                                                    {"667", "  $aCatalog Geog.!"}}), "1",
       [](HeadingEntry& e) {
         e = heading("650", "$aArt");
         e.Indirect = "x#";
       },
       "+", "z@"},
      {"personal indicator 0 against 1", authority({{"008", f008()}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) {
         e = heading("100", "$aSmith, John", "1", "0");
         e.Indicators = "0 ";
       },
       "+", "zI"},
      {"personal indicator 2 against 1, ignored", authority({{"008", f008()}, {"100", "1 $aSmith, John"}}), "1",
       [](HeadingEntry& e) {
         e = heading("100", "$aSmith, John", "1", "0");
         e.Indicators = "2 ";
       },
       "+", "z"},
      {"series with a national 645 t under 490",
       authority({{"008", f008({{12, 'a'}, {13, 'n'}, {16, 'a'}})}, {"010", "  $an 85000001"},
                  {"130", " 0$aJournal of things"}, {"645", "  $at$5DLC"}}),
       "1", [](HeadingEntry& e) {
         e = heading("490", "$aJournal of things", "1", "2");
       },
       "+", "zT5"},  // the national tracing practice followed: "5" as for its sister practices
  };
  for (const Comparison& c : cases) {
    V v;
    c.settings(v);
    HeadingEntry entry;
    c.entry(entry);
    TA::AuthorityWorkRecord(v).setMarcRecordIn(c.record);
    std::string code = "stale", codes = "stale";
    bool mismatch = false, national = true;
    TA::CompareHeadingWithAuthorityRecord(v, entry, code, c.kind, mismatch, codes, national);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

TEST_F(VerificationTest, ComparisonRewritesJurisdictionsAndRaw) {
  V v;
  TA::AuthorityWorkRecord(v).setMarcRecordIn(authority({{"008", f008()}, {"110", "1 $aIllinois.$bDept. of Health"}}));
  HeadingEntry e = heading("151", "$aIllinois.$bDept. of Health");
  e.Tag = "110";
  e.FieldIndicators = "1 ";
  std::string code, codes;
  bool mismatch = true, national = false;
  TA::CompareHeadingWithAuthorityRecord(v, e, code, "1", mismatch, codes, national);
  EXPECT_FALSE(mismatch);
  EXPECT_EQ(e.TagAdjusted.str(), "110");
  EXPECT_EQ(e.Indicators.str(), "1 ");

  HeadingEntry paris = heading("651", "$aParis (France).", "9");
  TA::AuthorityWorkRecord(v).setMarcRecordIn(authority({{"008", f008()}, {"151", "  $aParis (France)"}}));
  TA::CompareHeadingWithAuthorityRecord(v, paris, code, "1", mismatch, codes, national);
  EXPECT_EQ(paris.Raw, "\x1F" "aParis (France)");

  // No 008: no decision, the national flag as it came.
  TA::AuthorityWorkRecord(v).setMarcRecordIn(authority({{"100", "1 $aSmith, John"}}));
  HeadingEntry smith = heading("100", "$aSmith, John");
  national = true;
  TA::CompareHeadingWithAuthorityRecord(v, smith, code, "1", mismatch, codes, national);
  EXPECT_EQ(code, "");
  EXPECT_EQ(codes, "");
  EXPECT_TRUE(national);
}

TEST_F(VerificationTest, SeveralCodesComeInTheirOrder) {
  V v;
  v.setNucCode("MyLib");
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"245", "10$aA book in a series."},
                                                                       {"260", "  $aNew York :$bHarper,$c1990."}}));
  TA::AuthorityWorkRecord(v).setMarcRecordIn(authority(
      {{"008", f008({{6, 'n'}, {12, 'a'}, {13, 'a'}, {16, 'a'}, {33, 'c'}})}, {"130", " 0$aJournal of things"},
       {"643", "  $aKansas$bUniversity Press"}, {"644", "  $an$5MyLib"}, {"645", "  $an$5MyLib"},
       {"646", "  $ac$5MyLib"}}));
  HeadingEntry e = heading("830", "$aJournal of things", "1", "2");
  e.Indirect = "x@";
  std::string code, codes;
  bool mismatch = false, national = false;
  TA::CompareHeadingWithAuthorityRecord(v, e, code, "1", mismatch, codes, national);
  EXPECT_EQ(code, "+");
  EXPECT_EQ(codes, "zPCAT#B@");

  // A record of rules "c", fully established: the codes are "c" alone.
  TA::AuthorityWorkRecord(v).setMarcRecordIn(
      authority({{"008", f008({{10, 'c'}, {33, 'a'}})}, {"100", "1 $aSmith, John"}}));
  HeadingEntry smith = heading("100", "$aSmith, John", "1", "0");
  TA::CompareHeadingWithAuthorityRecord(v, smith, code, "1", mismatch, codes, national);
  EXPECT_EQ(code, "+");
  EXPECT_EQ(codes, "c");
}

TEST_F(VerificationTest, FormGenreThroughTheReferenceWalk) {
  const std::string record = authority(
      {{"008", f008()}, {"150", "  $aPainting"}, {"450", "  $aArt"}, {"410", "2 $aArt"}});
  for (bool topical : {true, false}) {
    V v;
    v.setTreatFormGenreAsTopical(topical);
    TA::AuthorityWorkRecord(v).setMarcRecordIn(record);
    HeadingEntry e = heading("655", "$aArt");
    e.SearchText = "ART";
    std::string code, codes;
    bool mismatch = true, national = false;
    TA::CompareHeadingWithAuthorityRecord(v, e, code, "4", mismatch, codes, national);
    EXPECT_EQ(mismatch, !topical) << topical;
    EXPECT_EQ(code, topical ? "!" : "'") << topical;
  }
}

TEST_F(VerificationTest, TheStatus9WalkNeverReadsPastACutOffCharacter) {
  V v;
  v.setCharacterSetOut("U");
  const std::string record = marc_test::isoRecord("00000nz  a2200000n  4500",
                                                  {{"001", "9"}, {"008", f008()}, {"151", "  $aCaf\xC3\xA9s"}});
  for (const std::string raw : {"$aCaf\xC3", "$aCaf\xF0", "$aCaf\xC3\xA9s."}) {
    TA::AuthorityWorkRecord(v).setMarcRecordIn(record);
    HeadingEntry e = heading("651", raw, "9");
    std::string code, codes;
    bool mismatch = false, national = false;
    TA::CompareHeadingWithAuthorityRecord(v, e, code, "1", mismatch, codes, national);
    EXPECT_FALSE(code.empty()) << raw;
  }
}

TEST_F(VerificationTest, UndifferentiatedNamesCiteTheTitleInOrder) {
  struct Case {
    std::string citation;
    bool ok;
  } cases[] = {{"Atlas of rivers, 1970", true},
               {"Rivers atlas, 1970", false},
               {"Atlas of rivers and lakes of Europe", false},
               {"[Atlas of rivers]", false}};
  for (const Case& c : cases) {
    V v;
    v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"245", "10$aAtlas of rivers /$cDavid Jones."}}));
    TA::AuthorityWorkRecord(v).setMarcRecordIn(
        authority({{"008", f008({{32, 'b'}})}, {"100", "1 $aJones, David"}, {"670", "  $a" + c.citation}}));
    EXPECT_EQ(v.SearchCompareBibToAuthorityIsNonUniqueOK(), c.ok) << c.citation;
  }
}

}  // namespace
