// The shipped tag tables, code lists and sample rules: MARC 21 fields as the format defines them,
// local-use tags, geographic area codes, the one-1XX rule and the ISBN rules; records of current
// practice that the shipped settings pass, beside a fault of the same kind that they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::IsoField;
using marc_test::isoRecord;

namespace {

// The values of an indicator list ("* *0*1*" gives " 01").
std::string indicatorValues(const std::string& list) {
  std::string out;
  for (std::size_t i = !list.empty() && list[0] == '*' ? 1 : 0; i + 1 < list.size(); i += 2) out += list[i];
  return out;
}

// The subfield triples as "code+letter" words ("aN*cN*" gives "aN cN").
std::string subfieldWords(const std::string& triples) {
  std::string out;
  for (std::size_t i = 0; i + 2 < triples.size(); i += 3) out += (out.empty() ? "" : " ") + triples.substr(i, 2);
  return out;
}

struct SampleField {
  std::string tag, repeatable, ind1, ind2, subfields;
};

// MARC 21 bibliographic definitions of a few fields across the range.
const SampleField kMarc21Fields[] = {
    {"020", "Y", " ", " ", "aN cN qY zY 6N 8Y"},
    {"041", "Y", " 01", " 7", "aY bY dY eY fY gY hY iY jY kY mY nY pY qY rY tY 2N 6N 8Y"},
    {"245", "N", "01", "0123456789", "aN bN cN fN gN hN kY nY pY sN 6N 8Y"},
    {"264", "Y", " 23", "01234", "aY bY cY 3N 6N 8Y"},
    {"336", "Y", " ", " ", "aY bY 0Y 1Y 2N 3N 6N 8Y"},
    {"516", "Y", " 8", " ", "aN 6N 8Y"},
    {"540", "Y", " ", " ", "aN bN cN dN fY gY qN uY 2N 3N 5N 6N 8Y"},
    {"650", "Y", " 012", "01234567", "aN bN cN dN eN gY vY xY yY zY 0Y 1Y 2N 3N 4Y 6N 8Y"},
    {"856", "Y", " 012347", " 0128",
     "aY bY cY dY fY hN iY jN kN lN mY nN oN pN qN rN sY tY uY vY wY xY yY zY 2N 3N 6N 7N 8Y"},
    // An 880 takes the indicators and subfields of the field it stands for: any of them.
    {"880", "Y", " 0123456789", " 0123456789",
     "aY bY cY dY eY fY gY hY iY jY kY lY mY nY oY pY qY rY sY tY uY vY wY xY yY zY 0Y 1Y 2Y 3Y 4Y 5Y 6Y 7Y 8Y 9Y"},
};

// The sample configuration; the tests of the whole validation, with the rules.
class SampleTablesTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    useSampleConfiguration(r_);
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestIndicators,
                     &RulexClassUtf8::setTestSubfields, &RulexClassUtf8::setTestCodedFields,
                     &RulexClassUtf8::setReportObsolete, &RulexClassUtf8::setReportAllObsolete,
                     &RulexClassUtf8::setMakeNoChange})
      (r_.*set)(true);
    r_.setMinimumSeverityLevel1(0);
    r_.setMinimumSeverityLevel2(0);
  }
  // The error texts of a book with the sample 008 and these fields (001 and 008 put first unless
  // the fields hold them).
  std::vector<std::string> errors(std::vector<IsoField> fields, bool withHead = true) {
    if (withHead) fields.insert(fields.begin(), {{"001", "1"}, {"008", k008}});
    r_.ValidateMarcRecord(isoRecord(kBook, fields));
    std::vector<std::string> out;
    for (int i = 1; i <= r_.ErrorMessageCount(); ++i)
      out.push_back(A::errorEntry(r_, static_cast<std::size_t>(i)).Text);
    return out;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  RulexClassUtf8 r_;
};

TEST_F(SampleTablesTest, BibliographicFieldsFollowMarc21) {
  std::filesystem::remove(path("cache/QxTagTableC.txt"));  // the tag-table files themselves
  A::loadConfigurationIfNeeded(r_);
  const ConfigTags& b = A::tags(r_, 'B');
  for (const SampleField& f : kMarc21Fields) {
    SCOPED_TRACE(f.tag);
    const VfdEntry* found = nullptr;
    for (int i = b.VfdPointer[static_cast<std::size_t>(f.tag[0] - '0')].First;
         i >= 1 && i <= b.VfdPointer[static_cast<std::size_t>(f.tag[0] - '0')].Last && !found; ++i)
      if (b.Vfd[static_cast<std::size_t>(i)].Tag == f.tag) found = &b.Vfd[static_cast<std::size_t>(i)];
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Repeatable, f.repeatable);
    EXPECT_EQ(indicatorValues(found->Ind1Values), f.ind1);
    EXPECT_EQ(indicatorValues(found->Ind2Values), f.ind2);
    EXPECT_EQ(subfieldWords(found->Subfields), f.subfields);
  }
  EXPECT_TRUE(r_.IsFieldRepeatable("B", "650"));
  EXPECT_FALSE(r_.IsFieldRepeatable("B", "245"));
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(SampleTablesTest, LocalUseTagsAreDefinedInEveryFormat) {
  A::loadConfigurationIfNeeded(r_);
  for (char kind : {'B', 'A', 'H'}) {
    const ConfigTags& t = A::tags(r_, kind);
    for (const char* tag : {"090", "099", "190", "590", "690", "699", "900", "949", "999"}) {
      SCOPED_TRACE(std::string(1, kind) + tag);
      bool defined = false;
      for (int i = t.VfdPointer[static_cast<std::size_t>(tag[0] - '0')].First;
           i >= 1 && i <= t.VfdPointer[static_cast<std::size_t>(tag[0] - '0')].Last; ++i)
        defined = defined || t.Vfd[static_cast<std::size_t>(i)].Tag == tag;
      EXPECT_TRUE(defined);
    }
  }
  // A record whose local fields use unusual indicators and subfield codes.
  const std::vector<std::string> texts =
      errors({{"090", "  $aQA76$bB3"}, {"245", "10$aTitle."}, {"590", "1a$aLocal note$aagain$9x"},
              {"699", " 7$aLocal subject$2local"}, {"949", "zz$aItem$0one$0two"}, {"999", "  $c1$d2"}});
  for (const std::string& t : texts)
    for (const char* tag : {"090", "590", "699", "949", "999"}) EXPECT_EQ(t.find(tag), std::string::npos) << t;
}

// Fields with tags of letters (a library system's own, one linked to an 880, one of mixed case,
// two without a delimiter: control fields) pass as local fields: a record with them draws the
// messages it draws without them, no more, and comes back with them. One that begins with a digit
// is of no block of tags (1XX, 4XX): no second main entry, no punctuation of a heading.
TEST_F(SampleTablesTest, FieldsWithTagsOfLettersDrawNoMessage) {
  const std::vector<IsoField> plain = {
      {"020", "  $a0306406153"}, {"100", "1 $aAuthor, An."}, {"245", "10$aTitle"}, {"650", " 0$aDogs."}};
  const std::vector<std::string> without = errors(plain);
  ASSERT_FALSE(without.empty());
  std::vector<IsoField> lettered = plain;
  lettered.push_back({"880", "  $6LKR-01$aUP$b000012345$lUSM01"});
  const std::vector<IsoField> own = {{"CAT", "  $aBATCH$b00$c20020105$lUSM01$h1458"},
                                     {"SYS", "  $a000123456"},
                                     {"LKR", "  $6880-01$aUP$b000012345$lUSM01"},
                                     {"cat", "  $aLOCAL"},
                                     {"FMT", "  $aBK"},
                                     {"1ab", "  $aLocal main entry"},
                                     {"4ab", "  $aLocal series (x)."},
                                     {"6AB", "  $aLocal subject"},
                                     {"Cat", "  $aMIXED"},
                                     {"FMT", "BK"},
                                     {"SYS", "000123456"}};
  lettered.insert(lettered.end(), own.begin(), own.end());
  EXPECT_EQ(errors(lettered), without);
  Utf8MarcRecordClass back;
  back.setMarcRecordIn(r_.MarcRecordOut());
  std::string tags;
  // A control field of letters shown with its text.
  for (const auto& f : back.FieldEntries()) tags += " " + f.Tag + (f.IsControl && f.Tag[0] != '0' ? "=" + f.Subfields[0].Text : "");
  EXPECT_EQ(tags, " 001 008 020 100 245 650 880 CAT SYS LKR cat FMT 1ab 4ab 6AB Cat FMT=BK SYS=000123456");
}

TEST_F(SampleTablesTest, GeographicAreaCodes) {
  EXPECT_TRUE(errors({{"043", "  $ae-uk-en$an-us-ca$af------"}, {"245", "10$aTitle."}}).empty());
  EXPECT_TRUE(has(errors({{"043", "  $ax-xx-xx"}, {"245", "10$aTitle."}}), "Code (x-xx-xx) in 043/a not defined"));
  const std::vector<std::string> discontinued = errors({{"043", "  $ae-ur-ru"}, {"245", "10$aTitle."}});
  EXPECT_TRUE(has(discontinued, "Code e-ur-ru in 043 field obsolete"));
  EXPECT_FALSE(has(discontinued, "not defined"));
}

TEST_F(SampleTablesTest, OneMainEntryAndIsbnRules) {
  const std::string oneMain = "Record has more than one 1XX field";
  const std::string prefix = "ISBN does not begin with 978 or 979";
  const std::string checkDigit = "Check-digit in ISBN";
  // The rule counts the block 1XX: a local field tagged with a digit and letters is none of it.
  const struct {
    std::vector<IsoField> fields;
    bool twoMain;
  } mains[] = {
      {{{"100", "1 $aAuthor, An."}, {"110", "2 $aBody."}, {"245", "10$aTitle."}}, true},
      {{{"100", "1 $aAuthor, An."}, {"1ab", "  $aLocal."}, {"245", "10$aTitle."}}, false},
      {{{"100", "1 $aAuthor, An."}, {"1AB", "  $aLocal."}, {"245", "10$aTitle."}}, false},
      {{{"1ab", "  $aLocal."}, {"1cd", "  $aLocal."}, {"245", "10$aTitle."}}, false},
  };
  for (const auto& c : mains) EXPECT_EQ(has(errors(c.fields), oneMain), c.twoMain) << c.fields[1].tag;

  const std::vector<std::string> valid = errors({{"020", "  $a0306406152"}, {"100", "1 $aAuthor, An."}, {"245", "10$aTitle."}});
  EXPECT_TRUE(valid.empty()) << valid.front();
  const std::vector<std::string> wrong = errors({{"020", "  $a0306406153"}, {"245", "10$aTitle."}});
  EXPECT_TRUE(has(wrong, checkDigit));
  EXPECT_FALSE(has(wrong, prefix));
  EXPECT_FALSE(has(errors({{"020", "  $a0306406152 (pbk.)"}, {"245", "10$aTitle."}}), prefix));
  EXPECT_TRUE(errors({{"020", "  $a9780306406157"}, {"245", "10$aTitle."}}).empty());
  EXPECT_TRUE(has(errors({{"020", "  $a9770306406157"}, {"245", "10$aTitle."}}), prefix));
}

// An 856 of several addresses: each is tested once, on its own text.
TEST_F(SampleTablesTest, EachAddressOfAnOnlineAccessFieldIsTestedOnce) {
  r_.setBibUrlSubfields("856/u");
  r_.setTestUrlsForParens(true);
  const struct {
    const char* f856;
    std::vector<std::string> messages;
  } cases[] = {
      {"40$uhttp://example.org/a$uhttps://example.org/b", {}},
      {"40$uexample.org/a$uhttp://example.org/b", {"URL does not contain '://': example.org/a"}},
      {"40$uhttp://example.org/a$uexample.org/b", {"URL does not contain '://': example.org/b"}},
      {"40$uexample.org/a$uhttp://example.org/b$u(http://example.org/c$3Part",
       {"URL does not contain '://': example.org/a", "URL contains parens or brackets: (http://example.org/c",
        "URL does not begin with recognized access method: (http://example.org/c"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> urls;
    for (const std::string& text : errors({{"100", "1 $aAuthor, An."}, {"245", "10$aTitle."}, {"856", c.f856}}))
      if (text.starts_with("URL ")) urls.push_back(text);
    EXPECT_EQ(urls, c.messages) << c.f856;
  }
}

// Place (008/15-17) and language (008/35-37) with the shipped code lists: blanks as the list gives
// them and three fill characters ("no attempt to code") pass in every format; wrong codes do not.
TEST_F(SampleTablesTest, BlankAndFillPlaceAndLanguage) {
  const struct {
    const char* place;
    const char* language;
    const char* leader6;  // type of record (leader/06)
    std::vector<std::string> messages;  // the parts naming place or language
  } cases[] = {
      {"xxu", "   ", "a", {}},
      {"xxu", "   ", "m", {}},
      {"xxu", "|||", "a", {}},
      {"|||", "eng", "a", {}},
      {"|||", "|||", "e", {}},
      {"xx ", "zxx", "a", {}},
      {"xxu", "xqz", "a", {"Undefined code (xqz) in Language"}},
      {"xxu", "|| ", "a", {"Undefined code (|| ) in Language"}},
      {"xxu", "e  ", "a", {"Undefined code (e  ) in Language"}},
      {"qq ", "eng", "a", {"Undefined code (qq ) in Place of publication"}},
      {"|| ", "eng", "a", {"Undefined code (|| ) in Place of publication"}},
  };
  for (const auto& c : cases) {
    std::string f008 = k008;
    f008.replace(15, 3, c.place);
    f008.replace(35, 3, c.language);
    SCOPED_TRACE(f008);
    std::string leader = kBook;
    leader[6] = c.leader6[0];
    r_.ValidateMarcRecord(isoRecord(leader, {{"001", "1"}, {"008", f008}, {"245", "10$aTitle."}}));
    std::vector<std::string> found;
    for (int i = 1; i <= r_.ErrorMessageCount(); ++i) {
      const std::string text = A::errorEntry(r_, static_cast<std::size_t>(i)).Text;
      if (text.find("Language") != std::string::npos || text.find("Place of publication") != std::string::npos)
        found.push_back(text.substr(0, text.find(" of field")));
    }
    EXPECT_EQ(found, c.messages);
  }
}

// An obsolete-code line of a three-character position marks the code it names, padded, as a
// whole code: "e" is not the "e" inside "eng".
TEST_F(SampleTablesTest, ObsoleteCodeOfALanguageLineMarksAWholeCode) {
  // The newer layout reads the line of books from [008B].
  std::ofstream(path("config/bibobs.cfg"), std::ios::binary | std::ios::app) << "[008B]\r\n1=35 3 e 1990\r\n";
  std::filesystem::remove(path("cache/QxTagTableC.txt"));
  auto languageMessages = [&](const std::string& code) {
    std::string f008 = k008;
    f008.replace(35, 3, code);
    r_.ValidateMarcRecord(isoRecord(kBook, {{"001", "1"}, {"008", f008}, {"245", "10$aTitle."}}));
    std::vector<std::string> found;
    for (int i = 1; i <= r_.ErrorMessageCount(); ++i) {
      const std::string text = A::errorEntry(r_, static_cast<std::size_t>(i)).Text;
      if (text.find("Language") != std::string::npos) found.push_back(text.substr(0, text.find(" of field")));
    }
    return found;
  };
  EXPECT_EQ(languageMessages("eng"), std::vector<std::string>{});
  EXPECT_EQ(languageMessages("ace"), std::vector<std::string>{});
  EXPECT_EQ(languageMessages("e  "), std::vector<std::string>{"Obsolete code (e  ) in Language"});
}

// A record of current practice that raised a message, and a fault of the same kind.
struct PracticeCase {
  std::string name;
  std::vector<IsoField> accepted;
  std::vector<IsoField> fault;
  std::string message;  // a part of the fault's message, absent from the accepted record's
};

void PrintTo(const PracticeCase& c, std::ostream* os) { *os << c.name; }

class SamplePracticeTest : public SampleTablesTest, public ::testing::WithParamInterface<PracticeCase> {};

const PracticeCase kPracticeCases[] = {
    {"LocalHoldingsTag", {{"029", "1 $aNZ1$b123"}, {"049", "  $aXXXA"}, {"245", "10$aTitle."}},
     {{"021", "  $a1"}, {"245", "10$aTitle."}}, " not defined"},
    {"IsbnRuleOnlyWhereSubfieldA",
     {{"020", "  $z0306406153"}, {"020", "  $z9780306406157"}, {"020", "  $cUSD 12.00"}, {"245", "10$aTitle."}},
     {{"020", "  $a0306406153"}, {"245", "10$aTitle."}}, "Check-digit in ISBN (0306406153) improper"},
    {"LccnRuleOnlyWhereSubfieldA", {{"010", "  $z   79000001 "}, {"245", "10$aTitle."}},
     {{"010", "  $a79-1"}, {"245", "10$aTitle."}}, "Suffix in 010 (79-1) missing"},
    {"EventDateRuleOnlyWhereSubfieldA", {{"033", "00$b3804$cB3"}, {"245", "10$aTitle."}},
     {{"033", "00$a20021341"}, {"245", "10$aTitle."}}, "Date of the event is not a valid date"},
    {"LanguageListRuleOnlyWhereSubfieldA", {{"041", "1 $hger"}, {"245", "10$aTitle."}},
     {{"041", "1 $aqqq$hger"}, {"245", "10$aTitle."}}, "Language code qqq is not in the list"},
    {"TitleEndingInABracket", {{"245", "10$aHamlet /$cby W. Shakespeare [et al.]"}},
     {{"245", "00$a[Portrait of a woman]"}}, "Title is enclosed in brackets"},
    {"TitleBeginningWithABracket", {{"245", "10$a[Collected letters] :$bto his brother."}},
     {{"245", "00$a[Portrait of a woman]"}}, "Title is enclosed in brackets"},
    {"SourceCodesOfSubjectAndGenreTerms",
     {{"245", "10$aTitle."},
      {"650", " 7$aPortraits.$2lctgm"},
      {"650", " 7$aKoeien.$2gtt"},
      {"650", " 7$aLocal topic.$2local"},
      {"655", " 7$aPortrait photographs.$2gmgpc"},
      {"655", " 7$aOil paintings.$2aat"},
      {"655", " 7$aBookplates (Provenance)$2rbprov"},
      {"655", " 7$aBroadsides.$2rbgenr"}},
     {{"245", "10$aTitle."}, {"655", " 7$aPortraits.$2notalist"}}, "Code (notalist) in subfield $2 of 655 field not defined"},
    {"GeneralMaterialDesignationsOfBothLists",
     {{"245", "10$aView of the harbour$h[graphic] /$cby A. Painter."}},
     {{"245", "10$aView of the harbour$h[grafic] /$cby A. Painter."}}, "Subfield $h text in 245 not defined"},
    {"EveryPhysicalDescriptionCategory",
     {{"007", "kh|bo|"}, {"007", "mr|bo||||||||||||||||"}, {"007", "gs|cj|||"}, {"007", "d|||||"},
      {"007", "fb|||||||"}, {"007", "ou"}, {"007", "qu"}, {"007", "ru|||||||||"}, {"007", "zu"},
      {"245", "10$aTitle."}},
     {{"007", "xu"}, {"245", "10$aTitle."}}, "007 (x"},
    {"DiacriticsOnVietnameseAndOldEnglishBases",
     {{"245", "10$aNg\u01A1\u0309i v\u01B0\u0300 \u00E6\u0304 \u00E6\u0301 \u00F8\u0301 "
              "o\u031B\u0309 u\u031B\u0303 \u01A1\u0323."}},
     {{"245", "10$aNo base 1\u0301."}}, "unrecognized base character"},
    {"ReproductionDataOf533",
     {{"245", "10$aTitle."},
      {"533", "  $aMicrofilm.$bWashington, D.C. :$cLibrary of Congress,$d1995.$7s1995    xxun a"}},
     {{"245", "10$aTitle."},
      {"533", "  $aMicrofilm.$bWashington, D.C. :$cLibrary of Congress,$d1995.$7s19x5    xxun a"}},
     "Undefined value (19x5) in 533/1-4"},
    {"FormOfItemOf533",
     {{"245", "10$aTitle."},
      {"533", "  $aMicrofilm.$bWashington, D.C. :$cLibrary of Congress,$d1995.$7s1995    xxun b"}},
     {{"245", "10$aTitle."},
      {"533", "  $aMicrofilm.$bWashington, D.C. :$cLibrary of Congress,$d1995.$7s1995    xxun z"}},
     "Undefined value (z) at 533/14"},
    {"DiacriticsOfAlaLcThai",
     {{"245", "10$a\u02BBO\u0304\u031C ph\u014D\u031C n \u02BBo\u031C\u0304k."}},
     {{"245", "10$a\u02BBA\u0304\u031C."}}, "unknown diacritic combination (macron+right cedilla)"},
};

TEST_P(SamplePracticeTest, AcceptedRecordRaisesNoMessageAndTheFaultItsMessage) {
  const PracticeCase& c = GetParam();
  r_.setCharacterSetOut("U");
  r_.setTestSubfieldH(true);
  auto textsOf = [&](std::vector<IsoField> fields) {
    // Control fields stand before the 008.
    const auto data = std::stable_partition(fields.begin(), fields.end(), [](const IsoField& f) { return f.tag < "008"; });
    fields.insert(data, {"008", k008});
    fields.insert(fields.begin(), {"001", "1"});
    return errors(fields, false);
  };
  const std::vector<std::string> accepted = textsOf(c.accepted);
  EXPECT_TRUE(accepted.empty()) << accepted.front();
  const std::vector<std::string> fault = textsOf(c.fault);
  EXPECT_TRUE(has(fault, c.message)) << (fault.empty() ? "" : fault.front());
}

// An 880 whose own $6 is malformed is still the partner its regular field points at: one message.
TEST_F(SampleTablesTest, LinkageToAnExisting880WithAMalformedSubfield6) {
  EXPECT_EQ(errors({{"245", "10$6880-01$aTitle."}, {"880", "10$6245-01/(Q$aTitle in another script."}}),
            std::vector<std::string>{"880 has improperly-formatted subfield $6 (script code (Q not recognized)"});
  EXPECT_EQ(errors({{"245", "10$6880-01$aTitle."}, {"880", "10$6245-1$aTitle in another script."}}),
            std::vector<std::string>{"880 has improperly-formatted subfield $6 (length not correct)"});
  EXPECT_EQ(errors({{"245", "10$6880-02$aTitle."}, {"880", "10$6245-01/(Q$aTitle in another script."}}),
            (std::vector<std::string>{"245 subfield $6 refers to non-existent 880 field",
                                      "880 has improperly-formatted subfield $6 (script code (Q not recognized)"}));
}

// Every code of the 041 language subfields against the language list of the tag tables.
TEST_F(SampleTablesTest, LanguageCodesOf041) {
  const struct {
    std::string field;
    std::vector<std::string> messages;
  } cases[] = {
      {"0 $aeng$hxyz", {"Code xyz in 041/h not defined"}},
      {"1 $aeng$afre$bger$dspa$eita$fpor$grus$hlat$jdan", {}},
      {"1 $aeng$bqqb$dqqd$eqqe$fqqf$gqqg$hqqh$jqqj",
       {"Code qqb in 041/b not defined", "Code qqd in 041/d not defined", "Code qqe in 041/e not defined",
        "Code qqf in 041/f not defined", "Code qqg in 041/g not defined", "Code qqh in 041/h not defined",
        "Code qqj in 041/j not defined"}},
      {"1 $aeng$hscc", {"Code scc in 041/h obsolete"}},
      {"1 $aeng$hen", {"Subfield 041/h (en) has incorrect length"}},
      // Codes of another list, named in $2.
      {"07$aeng$hxyz$2iso639-3", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::vector<std::string> found = errors({{"041", c.field}, {"245", "10$aTitle."}});
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.messages);
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, SamplePracticeTest, ::testing::ValuesIn(kPracticeCases),
                         [](const ::testing::TestParamInfo<PracticeCase>& info) { return info.param.name; });

}  // namespace
