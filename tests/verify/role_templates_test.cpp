// Subfield role templates and the heading text helpers.

#include <algorithm>

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

TEST_F(VerificationTest, RoleTemplatesOfTheFamilies) {
  struct Case {
    std::string tag;
    bool subdivisions, nameTitle, authority;
    std::string roles;
  } cases[] = {
      {"650", true, false, false, "a snb syc syd syv-syx-syy-xyz-sy"},
      {"650", false, false, false, "a snb syc syd sy"},
      {"600", false, false, false, "a xnb xnc xnd xnf xyg xnk.xyl xym xnn xyo xyp xyq xnr xns xyt.xy"},
      {"100", false, true, false, "a xnb xnc xnd xnf xyg xnk.xyl xym xnn xyo xyp xyq xnr xns xyt.xn"},
      {"130", false, false, false, "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq sys xyt.xy"},
      {"130", false, false, true, "a xnc x?d x?e xyf xyg xnk xyl xyn x?p xyq xys xyt.xy"},
      {"130", false, true, true, "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xn?"},
      {"100", false, false, true, "a xnb xnc xnd xnf xng xnk.xyl xym xnn xyo xyp xyq xnr xns xnt.xy"},
      {"410", true, false, true, "a xnb xyc x?d x?f xyg xnk.xyl xym xnn x?o xyp xyr xns xyt.xyv-syx-syy-xyz-sy"},
      {"151", false, false, true, "a xnv-syx-syy-xyz-sy"},
      {"751", false, false, true, "a xnv-syx-syy-xyz-sy"},
      {"655", true, false, false, "a xnb xyc xyv-syx-syy-xyz-sy"},
      {"180", false, false, true, "----v-syx-syy-xyz-sy"},
      {"185", true, false, true, ""},
      {"245", true, false, false, ""},
      {"751", false, false, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TA::SubfieldTemplateForTag(c.tag, c.subdivisions, c.nameTitle, c.authority), c.roles)
        << c.tag << c.subdivisions << c.nameTitle << c.authority;
  EXPECT_EQ(TA::SubfieldTemplateForTag("130", false, true, true)[52], '?');
  EXPECT_EQ(TA::SubfieldTemplateForTag("600", false, false, false).find('v'), std::string::npos);
}

TEST_F(VerificationTest, SeriesStatementsBecomeSeriesHeadings) {
  V v;
  struct Case {
    std::string in, out;
  } cases[] = {
      {"$aThe journal of things ; $vv. 3", "$aJournal of things ; $vv. 3"},
      {"$aSeries A = Se\xE2rie A ; $v2", "$aSeries A ; $v2"},
      {"$aTheir Majesties' papers", "$aMajesties' papers"},
      {"$atheir own story", "$atheir own story"},
      {"$aL'histoire", "$aHistoire"},
      {"$3Part 1$aStudies in art,$x1234-5678 ;$v12", "$aStudies in art ; $v12"},
      {"$aPapers of the society no. 4", "$aPapers of the society ; $vno. 4"},
      {"$aFirst series ;$v3.$aSecond title", "$aFirst series. Second title"},
  };
  for (const Case& c : cases) {
    std::string text = c.in, expected = c.out;
    std::replace(text.begin(), text.end(), '$', '\x1F');
    std::replace(expected.begin(), expected.end(), '$', '\x1F');
    TA::NormalizeSeriesStatement(v, text);
    EXPECT_EQ(text, expected) << c.in;
  }
}

// A first letter beyond ASCII after an article or possessive, in UTF-8 (precomposed and decomposed,
// as loaded) and in MARC-8.
TEST_F(VerificationTest, SeriesStatementsWithALetterBeyondAscii) {
  struct Case {
    std::string set, in, out;
  } cases[] = {
      {"U", "$aLes \xC3\xA9tudes ; $v12", "$a\xC3\x89tudes ; $v12"},
      // UTF-8 text in an object of an 8-bit set: no later letter is capitalized for the first.
      {"V", "$aLes \xC3\xA9tudes ; $v12", "$a\xC3\xA9tudes ; $v12"},
      {"U", "$aLes e\xCC\x81tudes ; $v12", "$aE\xCC\x81tudes ; $v12"},
      {"U", "$aHis \xC3\x96lbild", "$a\xC3\x96lbild"},
      {"U", "$aTheir \xC3\xA9lan vital", "$aTheir \xC3\xA9lan vital"},
      {"U", "$aTheir e\xCC\x81lan vital", "$aTheir e\xCC\x81lan vital"},
      {"U", "$aTheir \xC3\x89lan vital", "$a\xC3\x89lan vital"},
      {"M", "$aLes \xE2" "etudes ; $v12", "$a\xE2" "Etudes ; $v12"},
      {"M", "$aTheir \xE2" "elan vital", "$aTheir \xE2" "elan vital"},
      {"M", "$aHis \xE8" "Olbild", "$a\xE8" "Olbild"},
  };
  for (const Case& c : cases) {
    V v;
    Utf8MarcRecordClass& r = TA::RecordObject(v);
    r.setCharacterSetIn(c.set);
    r.setCharacterSetOut(c.set);
    std::string text = c.in, expected = c.out;
    std::replace(text.begin(), text.end(), '$', '\x1F');
    std::replace(expected.begin(), expected.end(), '$', '\x1F');
    TA::NormalizeSeriesStatement(v, text);
    EXPECT_EQ(text, expected) << c.set << " " << c.in;
  }
}

TEST_F(VerificationTest, HeadingTextHelpers) {
  V v;
  EXPECT_EQ(TA::JoinHeadingPart(v, "", "Smith", "a xn"), "Smith");
  EXPECT_EQ(TA::JoinHeadingPart(v, "Smith, John,", "1950-", "d xn"), "Smith, John, 1950-");
  EXPECT_EQ(TA::JoinHeadingPart(v, "Smith", "Works", "t.xy"), "Smith\x1FtWorks");
  EXPECT_EQ(TA::JoinHeadingPart(v, "Art", "History", "x-sy"), "Art\x1FxHistory");
  EXPECT_EQ(TA::AppendSubfield(v, " Art", "x", "History "), "Art\x1FxHistory");
  EXPECT_EQ(TA::RemoveSubfield("\x1F" "aSociety\x1F" "bBranch", "\x1F" "b"), "\x1F" "aSociety");
  EXPECT_EQ(TA::RemoveSubfield("\x1F" "bBranch\x1F" "aSociety", "\x1F" "b"), "\x1F" "aSociety");
  EXPECT_EQ(TA::RemoveSubfield("\x1F" "aA\x1F" "bB\x1F" "cC\x1F" "bD", "\x1F" "b"), "\x1F" "aA\x1F" "cC");
  struct Case {
    std::string in, out;
  } stops[] = {{"Smith and Co.", "Smith and Co."},
               {"Smith, J.", "Smith, J."},
               {"Smith and sons.", "Smith and sons"},
               {"Sons.", "Sons."},
               {"Smith and sons", "Smith and sons"}};
  for (const Case& c : stops) {
    std::string text = c.in;
    TA::DropFinalFullStop(v, text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace

#include <algorithm>

#include "db/sample_headings.h"

namespace {

TEST(RoleTemplates, TheSampleLoaderAdmitsTheTemplatesSubfields) {
  for (const char* tag : {"100", "110", "111", "130", "440", "600", "650", "651", "655", "700", "830"}) {
    const std::string roles = TA::SubfieldTemplateForTag(tag, false, false, false);
    std::string codes;
    for (std::size_t at = 0; at < roles.size(); at += 4) codes += roles[at];
    const sampledb::HeadingRule* rule = sampledb::RuleForTag(tag);
    ASSERT_NE(rule, nullptr) << tag;
    std::string admitted(rule->codes);
    std::sort(codes.begin(), codes.end());
    std::sort(admitted.begin(), admitted.end());
    EXPECT_EQ(admitted, codes) << tag;
  }
}

}  // namespace
