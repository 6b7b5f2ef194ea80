// The initial-article test of bibliographic and authority records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/ini.h"
#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;
using marc_test::IsoField;

namespace {

const std::string kArticleBook = "00000nam a2200000 i 4500";   // UTF-8
const std::string kArticleBook8 = "00000nam  2200000 i 4500";  // MARC-8
const std::string kAuth = "00000nz  a2200000n  4500";
const std::string kAuth008 = "010101n| azannaabn          |a aaa      ";

// The language code fills 008 positions 35 to 37: the fixed text before it is exactly 35 octets,
// and " d" ends the field at 40.
std::string book008(const std::string& language) {
  return "030101s2003    xxu           000 0 " + language + " d";
}

// A key is the word and the language code joined by an underscore. Going by the tests below, x
// marks an article, reported under rule -29, and * marks a numeral, reported under rule -34.
const std::string kArticles =
    "[InitialArticles]\nTHE_ENG=x\nA_ENG=x\nAN_ENG=x\nEL_SPA=x\nLA_SPA=x\nLOS_SPA=x\nLAS_SPA=x\n"
    "O_POR=x\nA_POR=x\nOS_POR=x\nAS_POR=x\nAL_ARA=x\nDER_GER=x\nLE_FRE=x\nLA_FRE=x\nLES_FRE=x\nL_FRE=x\n"
    "UN_FRE=*\nEIN_GER=*\n";
// Maps names found in $l to language codes; FRENCH and FRANCAIS both give fre.
const std::string kLanguages = "[LanguagesByName]\nENGLISH=eng\nFRENCH=fre\nFRANCAIS=fre\nGERMAN=ger\n";

// One message as rule number, tag, text and operator correction; the defaulted == lets EXPECT_EQ
// compare whole vectors, and operator<< prints them on failure.
struct ArticleMsg {
  int rule;
  std::string tag;
  std::string text;
  std::string correction;
  bool operator==(const ArticleMsg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ArticleMsg& m) {
  return os << "{" << m.rule << ", " << m.tag << ", \"" << m.text << "\", \"" << m.correction << "\"}";
}

// Entries are read from 1 up to ErrorMessageCount through errorEntry. Only rules -29 and -34 are
// kept, so messages from the other tests left on by SetUp do not count.
std::vector<ArticleMsg> articleMessages(const RulexClassUtf8& r) {
  std::vector<ArticleMsg> out;
  for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
    const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
    if (m.RuleNumber == -29 || m.RuleNumber == -34) out.push_back({m.RuleNumber, m.Tag, m.Text, m.OperatorCorrection});
  }
  return out;
}

// ignoreNoncritical and characterSetOut default to off and "U", so most table rows give only name,
// leader, fields and expected messages.
struct Case {
  std::string name;
  std::string leader;
  std::vector<IsoField> fields;  // 008 first
  std::vector<ArticleMsg> expected;
  bool ignoreNoncritical = false;
  std::string characterSetOut = "U";
};

// Gives gtest the case name instead of a dump of every field.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The sample tag tables and a copy of the sample validation files, with the article sections
// of each case written into codes.cfg; only the initial-article test runs.
class InitialArticleTest : public RulexTest {
 protected:
  // Turns off every test group that does not bear on articles. It keeps variable fields, subfields
  // and initial articles on, and makes no changes to the record. codes.cfg is written before the
  // configuration is loaded, so the load reads the article and language sections.
  void SetUp() override {
    RulexTest::SetUp();
    useSampleConfiguration(r_);
    writeCodes(kArticles + kLanguages);
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestIndicators, &RulexClassUtf8::setTestCodedFields,
                     &RulexClassUtf8::setReportObsolete, &RulexClassUtf8::setTestSubfieldOrder,
                     &RulexClassUtf8::setTestFieldOrder, &RulexClassUtf8::setIgnoreNoncriticalNonfilingProblems})
      (r_.*set)(false);
    for (auto set : {&RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestSubfields,
                     &RulexClassUtf8::setTestInitialArticles, &RulexClassUtf8::setMakeNoChange})
      (r_.*set)(true);
    r_.setMinimumSeverityLevel1(0);
    r_.setMinimumSeverityLevel2(0);
    A::loadConfigurationIfNeeded(r_);
  }
  // Clearing the profile cache after the write is what lets a later read see the new file; see
  // AbsentArticleKeyIsAskedAgainOnceTheSettingsCacheChanges.
  void writeCodes(const std::string& text) {
    writeFile("config/codes.cfg", text);
    platform::profile::clearCache();
  }
  // Runs full validation on a built record and returns only the article messages.
  std::vector<ArticleMsg> validate(const std::string& leader, const std::vector<IsoField>& fields) {
    r_.ValidateMarcRecord(isoRecord(leader, fields));
    return articleMessages(r_);
  }

  RulexClassUtf8 r_;
};

class BibliographicArticleTable : public InitialArticleTest, public ::testing::WithParamInterface<Case> {};

// A correction such as "245:2=4" sets 245's second indicator. For "The cat." the count is 4, for
// T, h, e and the blank; for "Un jour" it is 3. The true rows turn on the noncritical switch: "Cat
// and dog" with 4 passes because its fourth character is a blank, while "Cats and dogs" is still
// reported. Rows without a correction report an article inside a subfield or a varying title,
// where the suggestion is a cut.
const Case kBibliographicCases[] = {
    {"TheWithFourIsCorrect", kArticleBook, {{"008", book008("eng")}, {"245", "14$aThe cat."}}, {}},
    {"TheWithZero",
     kArticleBook,
     {{"008", book008("eng")}, {"245", "10$aThe cat."}},
     {{-29, "245", "Language code is 'eng'; check nonfiling for 245 (use 4?)", "245:2=4"}}},
    {"NoArticleWithFour",
     kArticleBook,
     {{"008", book008("eng")}, {"245", "14$aCats and dogs"}},
     {{-29, "245", "Language code is 'eng'; check nonfiling for 245 (use 0?)", "245:2=0"}}},
    {"NoArticleWithFourForgivenWhenTheFourthCharacterIsBlank",
     kArticleBook,
     {{"008", book008("eng")}, {"245", "14$aCat and dog"}},
     {},
     true},
    {"NoArticleWithFourReportedWhenTheFourthCharacterCounts",
     kArticleBook,
     {{"008", book008("eng")}, {"245", "14$aCats and dogs"}},
     {{-29, "245", "Language code is 'eng'; check nonfiling for 245 (use 0?)", "245:2=0"}},
     true},
    {"TheWithThreeForgiven", kArticleBook, {{"008", book008("eng")}, {"245", "13$aThe cat."}}, {}, true},
    {"TheWithFiveForgivenInUtf8", kArticleBook, {{"008", book008("eng")}, {"245", "15$aThe  cat."}}, {}, true},
    {"TheWithFiveBeforeAMarc8MarkReported",
     kArticleBook8,
     {{"008", book008("eng")}, {"245", "15$aThe \xE1" "Etoile."}},
     {{-29, "245", "Language code is 'eng'; check nonfiling for 245 (use 4?)", "245:2=4"}},
     true,
     "M"},
    {"TitleSubfieldOfAName",
     kArticleBook,
     {{"008", book008("eng")}, {"100", "1 $aSmith, John.$tThe story."}},
     {{-29, "100", "Language code is 'eng'; initial article in $t of 100? (cut 4?)", ""}}},
    {"FollowingPartWithAnArticle",
     kArticleBook,
     {{"008", book008("eng")}, {"100", "1 $aSmith, John.$tStory.$pThe end."}},
     {{-29, "100", "Language code is 'eng'; initial article in $p of 100? (cut 4?)", ""}}},
    {"FollowingPartWithoutAnArticle", kArticleBook, {{"008", book008("eng")}, {"100", "1 $aSmith.$tStory.$pEnd."}}, {}},
    {"VaryingTitle",
     kArticleBook,
     {{"008", book008("eng")}, {"245", "10$aCats"}, {"246", "3 $aThe cats"}},
     {{-29, "246", "Language code is 'eng'; check nonfiling for 246 (cut 4?)", ""}}},
    {"VaryingTitleWithoutArticle", kArticleBook, {{"008", book008("eng")}, {"245", "10$aCats"}, {"246", "39$aCats"}}, {}},
    {"NumeralInATitleSubfield",
     kArticleBook,
     {{"008", book008("fre")}, {"100", "1 $aDupont.$tUn jour."}},
     {{-34, "100", "Language code is 'fre'; initial article in $t of 100? (numeral?; cut 3?)", ""}}},
    {"NumeralInAPart",
     kArticleBook,
     {{"008", book008("fre")}, {"100", "1 $aDupont.$tJours.$pUn jour."}},
     {{-34, "100", "Language code is 'fre'; initial article in $p of 100? (numeral?; cut 3?)", ""}}},
    {"NumeralInAVaryingTitle",
     kArticleBook,
     {{"008", book008("fre")}, {"245", "10$aJour"}, {"246", "3 $aUn jour"}},
     {{-34, "246", "Language code is 'fre'; check nonfiling for 246 (numeral?; cut 3?)", ""}}},
    {"NumeralInATitle",
     kArticleBook,
     {{"008", book008("fre")}, {"245", "10$aUn jour"}},
     {{-34, "245", "Language code is 'fre'; check nonfiling for 245 (numeral?; use 3?)", "245:2=3"}}},
    // Exceptions and guards: indicator 0 is correct.
    {"SpanishLosDe", kArticleBook, {{"008", book008("spa")}, {"245", "10$aLos de abajo"}}, {}},
    {"PortugueseOQue", kArticleBook, {{"008", book008("por")}, {"245", "10$aO que fazer"}}, {}},
    {"PortugueseADe", kArticleBook, {{"008", book008("por")}, {"245", "10$aA de Lisboa"}}, {}},
    {"ArabicAlBeforeACapital", kArticleBook, {{"008", book008("ara")}, {"245", "10$aAL Qahirah"}}, {}},
    {"SpanishPlaceFromA651",
     kArticleBook,
     {{"008", book008("spa")}, {"245", "10$aLa Paz en la historia"}, {"651", " 0$aLa Paz (Bolivia)"}},
     {}},
    {"SpanishPlaceFromA6XXZ",
     kArticleBook,
     {{"008", book008("spa")}, {"245", "10$aLa Paz en la historia"}, {"650", " 0$aHistory$zLa Paz."}},
     {}},
    {"SpanishLaPazWithoutThePlace",
     kArticleBook,
     {{"008", book008("spa")}, {"245", "10$aLa Paz en la historia"}},
     {{-29, "245", "Language code is 'spa'; check nonfiling for 245 (use 3?)", "245:2=3"}}},
    {"LetterThenCapitalAndBlank", kArticleBook, {{"008", book008("eng")}, {"245", "10$aA B C"}}, {}},
    {"LetterEndedByAFullStop", kArticleBook, {{"008", book008("eng")}, {"245", "10$aA. Smith"}}, {}},
    {"BlankLanguageCode", kArticleBook, {{"008", book008("   ")}, {"245", "10$aThe cat"}, {"246", "3 $aThe cat"}}, {}},
    {"DecomposedCapitalAWithGrave", kArticleBook, {{"008", book008("eng")}, {"245", "10$aA\xCC\x80 la carte"}}, {}},
    {"TheWithACombiningMark", kArticleBook, {{"008", book008("eng")}, {"245", "10$aT\xCC\x81he cat"}}, {}},
    // Languages: an article of a 041 language is judged by its entry.
    {"ArticleOfA041Language",
     kArticleBook,
     {{"008", book008("eng")}, {"041", "1 $aeng$ager"}, {"245", "10$aDer Hund"}},
     {{-29, "245", "Language code is 'eng'; check nonfiling for 245 (use 4?)", "245:2=4"}}},
    {"ArticleOfA041LanguageWithItsCount",
     kArticleBook,
     {{"008", book008("eng")}, {"041", "1 $aengger"}, {"245", "14$aDer Hund"}},
     {}},
    {"LanguageOfTheSubfieldNeverTried",
     kArticleBook,
     {{"008", book008("eng")}, {"041", "1 $ager"}, {"130", "0 $aDer Hund.$lGerman"}},
     {}},
};

// Both per-case switches are set before each validation, since r_ is reused within the fixture;
// the output character set is set on the record itself.
TEST_P(BibliographicArticleTable, ReportsMessageSlotAndCorrection) {
  const Case& c = GetParam();
  r_.setIgnoreNoncriticalNonfilingProblems(c.ignoreNoncritical);
  A::record(r_).setCharacterSetOut(c.characterSetOut);
  EXPECT_EQ(validate(c.leader, c.fields), c.expected);
}

// Each case name becomes the test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, BibliographicArticleTable, ::testing::ValuesIn(kBibliographicCases),
                         [](const auto& info) { return info.param.name; });

// The same La Paz title passes with a 651 naming the place and is reported without one. A third,
// English record gives exactly one message, so neither the Spanish code nor the place leaks
// forward.
TEST_F(InitialArticleTest, RecordStateIsBuiltAgainForEachRecord) {
  // The first record's language, 041 codes and places do not carry over to the next one.
  EXPECT_TRUE(validate(kArticleBook, {{"008", book008("spa")}, {"245", "10$aLa Paz"}, {"651", " 0$aLa Paz"}}).empty());
  EXPECT_EQ(validate(kArticleBook, {{"008", book008("spa")}, {"245", "10$aLa Paz"}}),
            (std::vector<ArticleMsg>{{-29, "245", "Language code is 'spa'; check nonfiling for 245 (use 3?)", "245:2=3"}}));
  EXPECT_EQ(validate(kArticleBook, {{"008", book008("eng")}, {"245", "10$aThe cat"}}).size(), 1u);
}

// Replaces seven of the eight list entries with "100/t", so 245 drops out and nothing is reported;
// putting the saved lists back brings the message back. The lists are therefore read for each
// record.
TEST_F(InitialArticleTest, EachRecordTakesTheArticleListAsItStands) {
  const std::vector<IsoField> fields = {{"008", book008("eng")}, {"245", "10$aThe cat"}};
  EXPECT_EQ(validate(kArticleBook, fields).size(), 1u);
  const std::array<std::string, 8> lists = A::initialArticles(r_);
  for (std::size_t i = 0; i < 7; ++i) A::initialArticlesToChange(r_)[i] = "100/t";
  EXPECT_TRUE(validate(kArticleBook, fields).empty());
  A::initialArticlesToChange(r_) = lists;
  EXPECT_EQ(validate(kArticleBook, fields).size(), 1u);
}

// Each of the three switches alone silences the report; each is switched back on before the next,
// so every pass tests one switch, and the last check shows that all on reports again.
TEST_F(InitialArticleTest, SwitchesTurnTheTestOff) {
  const std::vector<IsoField> fields = {{"008", book008("eng")}, {"245", "10$aThe cat"}};
  for (auto set : {&RulexClassUtf8::setTestInitialArticles, &RulexClassUtf8::setTestSubfields,
                   &RulexClassUtf8::setTestVariableFields}) {
    (r_.*set)(false);
    EXPECT_TRUE(validate(kArticleBook, fields).empty());
    (r_.*set)(true);
  }
  EXPECT_EQ(validate(kArticleBook, fields).size(), 1u);
}

// A name maps to "_" plus the upper-case code, or to "_NONE" when absent. Both answers survive a
// rewrite of codes.cfg and a cache clear, so each name is cached on its first look-up. A $l the
// table lacks still lets the 008 language find "The".
TEST_F(InitialArticleTest, MissingLanguageNameGivesNoneAndIsCached) {
  EXPECT_EQ(A::languageKeyOfName(r_, "KLINGON"), "_NONE");
  EXPECT_EQ(A::languageKeyOfName(r_, "FRANCAIS"), "_FRE");
  writeCodes(kArticles + "[LanguagesByName]\nKLINGON=tlh\nFRANCAIS=ger\n");
  EXPECT_EQ(A::languageKeyOfName(r_, "KLINGON"), "_NONE");
  EXPECT_EQ(A::languageKeyOfName(r_, "FRANCAIS"), "_FRE");
  // A field's $l that the table lacks: the record's language is still tried.
  EXPECT_EQ(validate(kArticleBook, {{"008", book008("eng")}, {"130", "0 $aThe dog.$lKlingon"}}).size(), 1u);
}

// "The" was found as an article and keeps that answer after THE_ENG is rewritten to *, so it is
// still reported under -29. "Ye" was absent, so its key is read again and it is now reported.
TEST_F(InitialArticleTest, ArticleCacheKeepsFoundValuesAndAsksAgainForAbsentOnes) {
  const std::vector<IsoField> the = {{"008", book008("eng")}, {"245", "10$aThe cat"}};
  const std::vector<IsoField> ye = {{"008", book008("eng")}, {"245", "10$aYe olde shoppe"}};
  EXPECT_EQ(validate(kArticleBook, the).front().rule, -29);
  EXPECT_TRUE(validate(kArticleBook, ye).empty());
  // THE_ENG now marks a numeral, YE_ENG becomes an article: only the absent key is read again.
  writeCodes("[InitialArticles]\nTHE_ENG=*\nYE_ENG=x\n" + kLanguages);
  EXPECT_EQ(validate(kArticleBook, the).front().rule, -29);
  EXPECT_EQ(validate(kArticleBook, ye).size(), 1u);
  // A language name, found or not, keeps its first answer.
  const std::vector<IsoField> french = {{"008", book008("eng")}, {"041", "1 $afre"},
                                        {"130", "0 $aLe chien.$lFrancais"}};
  // The French 130 gives no message, and after FRANCAIS is remapped to eng it still gives none,
  // since the name keeps its first answer.
  EXPECT_TRUE(validate(kArticleBook, french).empty());
  writeCodes("[InitialArticles]\nLE_FRE=x\n[LanguagesByName]\nFRANCAIS=eng\n");
  EXPECT_TRUE(validate(kArticleBook, french).empty());
}

// Writing the file without clearing the profile cache leaves the absent key absent; only after
// clearCache is YE_ENG read and "Ye" reported.
TEST_F(InitialArticleTest, AbsentArticleKeyIsAskedAgainOnceTheSettingsCacheChanges) {
  const std::vector<IsoField> ye = {{"008", book008("eng")}, {"245", "10$aYe olde shoppe"}};
  EXPECT_TRUE(validate(kArticleBook, ye).empty());
  // The file alone changed: the run keeps its answer.
  writeFile("config/codes.cfg", "[InitialArticles]\nYE_ENG=x\n" + kLanguages);
  EXPECT_TRUE(validate(kArticleBook, ye).empty());
  platform::profile::clearCache();
  EXPECT_EQ(validate(kArticleBook, ye).size(), 1u);
}

// ---- Authority records ----

class AuthorityArticleTest : public InitialArticleTest {
 protected:
  // Puts the authority 008 first, ahead of the caller's fields.
  std::vector<ArticleMsg> validateAuthority(const std::vector<IsoField>& fields) {
    std::vector<IsoField> all = {{"008", kAuth008}};
    all.insert(all.end(), fields.begin(), fields.end());
    return validate(kAuth, all);
  }
};

// With NONE=eng added, a $t in a record without a known language is still checked, and the text
// calls the language unknown.
TEST_F(AuthorityArticleTest, UnknownLanguageThroughTheNoneEntry) {
  writeCodes(kArticles + kLanguages + "NONE=eng\n");
  EXPECT_EQ(validateAuthority({{"100", "1 $aSmith, John.$tThe story."}}),
            (std::vector<ArticleMsg>{{-29, "100", "Language of 100 $t is unknown; initial article in $t of 100? (cut 4?)", ""}}));
}

// Without a NONE entry the same $t is still reported, and a following $p takes over the subfield
// named in the message.
TEST_F(AuthorityArticleTest, UnknownLanguageThroughTheDefaultList) {
  EXPECT_EQ(validateAuthority({{"100", "1 $aSmith, John.$tThe story."}}),
            (std::vector<ArticleMsg>{{-29, "100", "Language of 100 $t is unknown; initial article in $t of 100? (cut 4?)", ""}}));
  // A part: the designation becomes 100 $p.
  EXPECT_EQ(validateAuthority({{"100", "1 $aSmith, John.$tStory.$pThe end."}}),
            (std::vector<ArticleMsg>{{-29, "100", "Language of 100 $p is unknown; initial article in $p of 100? (cut 4?)", ""}}));
}

// "English & French" in 130's $l gives French for 130 ("Le", use 3) and English for 430 and 530
// ("The", use 4); with the second indicators at those counts nothing is reported.
TEST_F(AuthorityArticleTest, LanguagesOfTheWork) {
  const std::vector<ArticleMsg> got = validateAuthority({{"130", " 0$aLe jour.$lEnglish & French"},
                                                  {"430", " 0$aThe day"},
                                                  {"530", " 0$aThe days"}});
  EXPECT_EQ(got, (std::vector<ArticleMsg>{
                     {-29, "130", "Language of 130 is French; check nonfiling for 130 (use 3?)", "130:2=3"},
                     {-29, "430", "Language of 430 is English; check nonfiling for 430 (use 4?)", "430:2=4"},
                     {-29, "530", "Language of 530 is English; check nonfiling for 530 (use 4?)", "530:2=4"},
                 }));
  EXPECT_TRUE(validateAuthority({{"130", " 3$aLe jour.$lEnglish & French"}, {"430", " 4$aThe day"}}).empty());
}

// Each row is a 430 beside a French-and-English 130 and a 451 naming The Hague. Only $w values
// other than nnaa, or a bare n, are reported; the initial, hyphen, indicator-4-with-$p and place
// rows stay silent.
TEST_F(AuthorityArticleTest, GuardsLeaveFieldsUntested) {
  const std::string l = "$lEnglish and French";
  struct Row {
    std::string field430;
    bool reported;
  };
  const Row rows[] = {
      {" 0$aThe day$wnnaa", false}, {" 0$aThe day$wnnna", true}, {" 0$aThe day$wnnan", true},
      {" 0$aThe day$wn", true},     {" 0$aA. Smith", false},      {" 0$aL-amour", false},
      {" 4$aThe day.$pPart one", false}, {" 0$aThe Hague story", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field430);
    const std::vector<ArticleMsg> got = validateAuthority(
        {{"130", " 0$aJour." + l}, {"430", row.field430}, {"451", " 0$aThe Hague (Netherlands)"}});
    EXPECT_EQ(got.size(), row.reported ? 1u : 0u);
  }
}

// authvalid.cfg is rewritten, the cache cleared and the rules read again, so the new list holds
// for this record; 630 and 730 beginning with "The" are not reported, and 100 without a $t has
// nothing to test.
TEST_F(AuthorityArticleTest, OtherFieldsOfTheListAreNeverTested) {
  writeFile("config/authvalid.cfg", "[InitialArticlesToTest]\nA=100/t,430/a/2,630/a/2,730/a/2\n");
  platform::profile::clearCache();
  A::readRules(r_);
  EXPECT_TRUE(validateAuthority({{"100", "1 $aSmith"}, {"630", " 0$aThe day"}, {"730", " 0$aThe day"}}).empty());
}

// The expected text keeps two blanks after "$t" verbatim, so EXPECT_EQ fails on any change to it.
TEST_F(AuthorityArticleTest, NumeralRowsAreExact) {
  EXPECT_EQ(validateAuthority({{"100", "1 $aDupont.$tUn jour.$lFrench"}, {"400", "1 $aDupont.$tUn jour."}}),
            (std::vector<ArticleMsg>{
                {-34, "400", "Language of 400 $t is French; initial article in $t  of 400? (numeral?; cut 3?)", ""}}));
}

// Each name under LanguagesByName in the sample codes.cfg must already be in NormString form, so a
// look-up that normalizes finds it. Its code must exist under Language in lang.cfg, where "NONE"
// is the miss sentinel. names > 0 keeps the test from passing on an empty list.
TEST_F(InitialArticleTest, SampleLanguageNamesHaveCodesOfTheLanguageTable) {
  const std::string codes = std::string(CORVEX_DATA_DIR) + "/validation/codes.cfg";
  const std::string languages = std::string(CORVEX_DATA_DIR) + "/tagtables/lang.cfg";
  std::stringstream list(Ini::ListIniKeys(codes, "LanguagesByName", "\t"));
  int names = 0;
  for (std::string name; std::getline(list, name, '\t');) {
    if (name.empty()) continue;
    ++names;
    SCOPED_TRACE(name);
    // Keys stand in the normalized form that the look-up builds.
    EXPECT_EQ(name, A::record(r_).NormString(name, true));
    const std::string code = Ini::ReadIniKey(codes, "LanguagesByName", name, "", 15);
    EXPECT_NE(Ini::ReadIniKey(languages, "Language", code, "NONE", 200), "NONE") << code;
  }
  EXPECT_GT(names, 0);
}

// The kept single-octet forms and the tag finds in one walk (first 041, required fields) give
// every message the plain forms give, over seeded records of both character sets, with and
// without 041s, out of order and with required fields missing.
TEST_F(InitialArticleTest, KeptFormsAndWalkedFindsReportAsThePlainForms) {
  const std::vector<std::string> words = {"The", "A", "An", "Der", "La", "Los", "O", "Al", "L'", "Un", "Cats", "de",
                                          "que", "Paz", "A.", "+", "&", "\xC3\x89t\xC3\xA9", "T\xCC\x81he", "A-",
                                          "x", "(The)", "\xE1" "Etoile", "Le"};
  const std::vector<std::string> languages = {"eng", "spa", "por", "ara", "fre", "ger", "   ", "xxx"};
  const std::vector<std::string> titleTags = {"245", "246", "130", "240", "100", "730", "830"};
  auto messages = [](const RulexClassUtf8& r) {
    std::vector<ArticleMsg> out;
    for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
      const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
      out.push_back({m.RuleNumber, m.Tag, m.Text, m.OperatorCorrection});
    }
    return out;
  };
  std::size_t articleReports = 0, requiredReports = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // One record in three uses the MARC-8 leader, with the output character set matched to it
    // below.
    const bool marc8 = random() % 3 == 0;
    auto pick = [&random](const std::vector<std::string>& v) { return v[random() % v.size()]; };
    auto title = [&]() {
      std::string t;
      for (std::uint32_t n = 1 + random() % 4; n > 0; --n) t += pick(words) + (random() % 4 == 0 ? "" : " ");
      return t;
    };
    std::vector<IsoField> fields = {{"008", book008(pick(languages))}};
    std::vector<IsoField> rest;
    // Zero to two 041s with two $a each; titles get random indicator pairs, an optional $t, $p or
    // $lGerman. An optional 651 can stand as the place guard.
    for (std::uint32_t n = random() % 3; n > 0; --n) rest.push_back({"041", "1 $a" + pick(languages) + "$a" + pick(languages)});
    for (std::uint32_t n = random() % 4; n > 0; --n) {
      const std::string tag = pick(titleTags);
      rest.push_back({tag, std::string(1, "0123 "[random() % 5]) + std::string(1, "0123459"[random() % 7]) + "$a" +
                               title() + (random() % 3 == 0 ? "$t" + title() : "") +
                               (random() % 3 == 0 ? "$p" + title() : "") + (random() % 4 == 0 ? "$lGerman" : "")});
    }
    if (random() % 3 == 0) rest.push_back({"651", " 0$a" + title()});
    // Half the records are shuffled, so 041 and title fields can come in any order after the 008,
    // which stays first.
    if (random() % 2 == 0) std::shuffle(rest.begin(), rest.end(), random);
    fields.insert(fields.end(), rest.begin(), rest.end());
    const std::string record = isoRecord(marc8 ? kArticleBook8 : kArticleBook, fields);
    const bool ignoreNoncritical = random() % 2 == 0;

    // Index 0 runs with the kept single-octet forms and the walked finds, index 1 with the plain
    // forms; both flags flip together, and the ignore switch and character set are set alike for
    // both.
    std::vector<ArticleMsg> results[2];
    for (int plain = 0; plain < 2; ++plain) {
      A::articleAsciiFormsKept(r_) = plain == 0;
      A::tagsFoundByWalk(r_) = plain == 0;
      r_.setIgnoreNoncriticalNonfilingProblems(ignoreNoncritical);
      A::record(r_).setCharacterSetOut(marc8 ? "M" : "U");
      r_.ValidateMarcRecord(record);
      results[plain] = messages(r_);
    }
    EXPECT_EQ(results[0], results[1]) << "seed " << seed;
    for (const ArticleMsg& m : results[0]) {
      articleReports += m.rule == -29 || m.rule == -34;
      // rfind with position 0 is a prefix test on the message text.
      requiredReports += m.text.rfind("Required field", 0) == 0;
    }
  }
  // The set reaches both kinds of report.
  EXPECT_GT(articleReports, 100u);
  // These floors show the seeded set reaches both article reports and required-field reports, so
  // the equality above is not met only by empty lists.
  EXPECT_GT(requiredReports, 20u);
}

}  // namespace
