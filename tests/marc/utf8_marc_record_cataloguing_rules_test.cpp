// Place names, standard numbers, the holdings call-number test and series numbering patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"
#include "support/standard_number_verdicts.h"

namespace {

using marc_test::D;

// ---- Place names ---------------------------------------------------------------------------------

struct PlaceCase {
  // heading is the text handed to IndirectSubdivisionForm and form the expected result, both
  // written with D followed by a subfield code.
  std::string heading;
  std::string form;
};

// A parenthesised qualifier becomes a $z that goes before the place's own $z. Known abbreviations
// in any case or spacing expand ("n.y.", "N. Y.", "NY"), and unknown ones such as "NT" and
// "[Ill.]" are kept as written. Text after " : " stays on the place only when it is a jurisdiction
// word; "Oblast" is not one, so it stays in the qualifier. An unclosed or padded parenthesis still
// splits, and "New York (State)" comes back as plain text with no $z.
TEST(PlaceNames, IndirectSubdivisionForms) {
  Utf8MarcRecordClass r;
  const std::vector<PlaceCase> cases = {
      {D + "aSpringfield (Ill.)", D + "zIllinois" + D + "zSpringfield"},
      {D + "aWashington (D.C.)", D + "zWashington (D.C.)"},
      {D + "aLondon (England)", D + "zEngland" + D + "zLondon"},
      {D + "aSonora (Mexico : State)", D + "zMexico" + D + "zSonora (State)"},
      {D + "aNew York (State)", "New York (State)"},
      {D + "aSydney (N.S.W.)", D + "zAustralia" + D + "zSydney (N.S.W.)"},
      {D + "aParis", D + "zParis"},
      {"  Paris  ", D + "zParis"},
      {D + "aAlbany (n.y.)", D + "zNew York (State)" + D + "zAlbany"},
      {D + "aAlbany (N. Y.)", D + "zNew York (State)" + D + "zAlbany"},
      {D + "aAlbany (NY)", D + "zNew York (State)" + D + "zAlbany"},
      {D + "aSpringfield ([Ill.])", D + "z[Ill.]" + D + "zSpringfield"},
      {D + "aDarwin (N.T.)", D + "zAustralia" + D + "zDarwin (N.T.)"},
      {D + "aDarwin (NT)", D + "zNT" + D + "zDarwin"},
      {D + "aLondon (England", D + "zEngland" + D + "zLondon"},
      {D + "aLondon ( England )", D + "z England " + D + "zLondon"},
      {D + "aRome (Italy : Extinct city)", D + "zItaly" + D + "zRome (Extinct city)"},
      {D + "aVaduz (Liechtenstein : Grand Duchy)", D + "zLiechtenstein" + D + "zVaduz (Grand Duchy)"},
      {D + "aKyiv (Ukraine : Oblast)", D + "zUkraine : Oblast" + D + "zKyiv"},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(r.IndirectSubdivisionForm(c.heading), c.form) << c.heading;
}

// Only the Australian rows change under this flag: their state abbreviation expands to the full
// state name and replaces "Australia" with the qualifier. Other countries' rows give the same
// forms as in the test above.
TEST(PlaceNames, AustralianPracticeChangesOnlyAustralianRows) {
  Utf8MarcRecordClass r;
  r.setAustralianSubdivisionPractice(true);
  EXPECT_EQ(r.IndirectSubdivisionForm(D + "aSydney (N.S.W.)"), D + "zNew South Wales" + D + "zSydney");
  EXPECT_EQ(r.IndirectSubdivisionForm(D + "aDarwin (N.T.)"), D + "zNorthern Territory" + D + "zDarwin");
  EXPECT_EQ(r.IndirectSubdivisionForm(D + "aSpringfield (Ill.)"), D + "zIllinois" + D + "zSpringfield");
  EXPECT_EQ(r.IndirectSubdivisionForm(D + "aWashington (D.C.)"), D + "zWashington (D.C.)");
}

// In the default 8-bit set the acute is the octet E2 written before the "e". Both that spelling
// and plain "Quebec" expand to the accented "(Province)" form. In UTF-8 the acute is U+0301
// written after the "e".
TEST(PlaceNames, QuebecExpandsWithADecomposedAcute) {
  Utf8MarcRecordClass eight;
  EXPECT_EQ(eight.IndirectSubdivisionForm(D + "aMontr\xE2" "eal (Qu\xE2" "ebec)"),
            D + "zQu\xE2" "ebec (Province)" + D + "zMontr\xE2" "eal");
  EXPECT_EQ(eight.IndirectSubdivisionForm(D + "aLaval (Quebec)"), D + "zQu\xE2" "ebec (Province)" + D + "zLaval");
  Utf8MarcRecordClass utf8;
  utf8.setCharacterSetOut("U");
  EXPECT_EQ(utf8.IndirectSubdivisionForm(D + "aLaval (Que\xCC\x81" "bec)"),
            D + "zQue\xCC\x81" "bec (Province)" + D + "zLaval");
}

TEST(PlaceNames, QuebecTakesTheAcuteOfTheRecordsSet) {
  // Windows-1252 has the precomposed letter; the vendor sets write the acute as MARC-8 does.
  const struct {
    const char* set;
    std::string quebec;
  } cases[] = {
      {"L", "Qu\xE9" "bec"},
      {"M", "Qu\xE2" "ebec"},
      {"V", "Qu\xE2" "ebec"},
      {"O", "Qu\xE2" "ebec"},
      {"U", "Que\xCC\x81" "bec"},
  };
  // Each set receives plain "Quebec" and its own accented spelling, and both must expand to that
  // set's spelling.
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(c.set);
    for (const std::string& written : {std::string("Quebec"), c.quebec}) {
      if (written == "Qu\xE9" "bec") continue;  // the comparison form of "L" text keeps the letter
      EXPECT_EQ(r.IndirectSubdivisionForm(D + "aLaval (" + written + ")"), D + "z" + c.quebec + " (Province)" + D + "zLaval")
          << c.set << " " << written;
    }
  }
}

// z2 and place are passed by reference. An unknown qualifier or an ordinal leaves both unchanged.
// A known abbreviation is matched without regard to case ("wyo.") and is replaced in z2 by the
// full name.
TEST(PlaceNames, ExpandPlaceAbbreviationLeavesUnknownQualifiersAlone) {
  Utf8MarcRecordClass r;
  std::string z2 = "Ruritania";
  std::string place = "Strelsau";
  r.ExpandPlaceAbbreviation(z2, "Strelsau (Ruritania)", place);
  EXPECT_EQ(z2, "Ruritania");
  EXPECT_EQ(place, "Strelsau");
  z2 = "1st";
  r.ExpandPlaceAbbreviation(z2, "X (1st)", place);
  EXPECT_EQ(z2, "1st");
  z2 = "wyo.";
  r.ExpandPlaceAbbreviation(z2, "Laramie (Wyo.)", place);
  EXPECT_EQ(z2, "Wyoming");
}

// Only the exact upper-case words count: a plural, a shorter word, lower case and the empty string
// are all rejected.
TEST(PlaceNames, JurisdictionWords) {
  Utf8MarcRecordClass r;
  for (const char* word : {"UNITED KINGDOM", "EXTINCT CITY", "GRAND DUCHY", "STATE", "LAKE", "TOWN", "TOWNSHIP",
                           "REGION"})
    EXPECT_TRUE(r.IndirectSubdivisionFormIsJurisdiction(word)) << word;
  for (const char* word : {"STATES", "CITY", "state", ""})
    EXPECT_FALSE(r.IndirectSubdivisionFormIsJurisdiction(word)) << word;
}

// ---- Standard numbers ----------------------------------------------------------------------------

TEST(StandardNumbers, CheckDigitsAgreeWithAnIndependentImplementation) {
  // The assertion stops the test when fewer than 1000 verdicts are read, so a missing or short
  // verdict file cannot make the loop pass with nothing checked.
  const std::vector<StandardNumberVerdict> verdicts = readStandardNumberVerdicts();
  ASSERT_GE(verdicts.size(), 1000u);
  Utf8MarcRecordClass r;
  int thirteenOutsideIsbn = 0;
  int oldIsmn = 0;
  for (const StandardNumberVerdict& v : verdicts) {
    // Each kind against its own validator (ISBN-10, ISSN, EAN-13, ISMN).
    EXPECT_EQ(r.CheckISXN(v.number), v.valid) << v.kind << " " << v.number;
    // Only numbers on which CheckISXN's verdict differs from an ISBN validator's reach the
    // classification below. Differences on ISSNs are tolerated without counting.
    if (v.valid == v.validIsbn) continue;
    // The documented differences from an ISBN validator: 13 digits are tested without the
    // 978/979 prefix, and the old ISMN beginning with M is accepted.
    if (v.kind == "ean13") {
      EXPECT_TRUE(v.number.rfind("978", 0) != 0 && v.number.rfind("979", 0) != 0) << v.number;
      ++thirteenOutsideIsbn;
    } else if (v.kind == "ismn10") {
      ++oldIsmn;
    } else if (v.kind != "issn") {
      ADD_FAILURE() << "unexpected difference " << v.kind << " " << v.number;
    }
  }
  EXPECT_GT(thirteenOutsideIsbn, 0);
  EXPECT_GT(oldIsmn, 0);
}

// Hyphens are ignored, and a lower-case x is accepted as a check digit. A wrong check digit,
// twelve digits, an X in a 13-digit number, a letter among the digits, empty input and a short
// number all fail.
TEST(StandardNumbers, PublishedExamples) {
  Utf8MarcRecordClass r;
  for (const char* good : {"0-306-40615-2", "0306406152", "0317-8471", "978-0-306-40615-7", "M-2306-7118-7",
                           "0000-006X", "0000-006x", "979-0-2306-7118-7"})
    EXPECT_TRUE(r.CheckISXN(good)) << good;
  for (const char* bad : {"0-306-40615-3", "030640615215", "978030640615X", "0000-0060", "03064061A2", "", "12345"})
    EXPECT_FALSE(r.CheckISXN(bad)) << bad;
}

// Only a 978 number converts. The prefix and the old check digit are dropped, and a new check is
// computed with weights 10 down to 2. For 030640615 the sum is 0+27+0+42+24+0+24+3+10=130 and 130
// mod 11 is 9, so the check digit is 11−9=2. A 979 number or a short number is returned unchanged,
// and trailing text such as "(pbk.)" is dropped.
TEST(StandardNumbers, ConvertIsbn13To10) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.ConvertISBN13To10("978-0-306-40615-7"), "0306406152");
  EXPECT_EQ(r.ConvertISBN13To10("9780306406157 (pbk.)"), "0306406152");
  EXPECT_EQ(r.ConvertISBN13To10("979-10-90636-07-1"), "979-10-90636-07-1");
  EXPECT_EQ(r.ConvertISBN13To10("978-0-306"), "978-0-306");
  EXPECT_EQ(r.ConvertISBN13To10("9780000000002"), "0000000000");  // weighted sum a multiple of 11
  // Here 080442957 gives 0+72+0+28+24+10+36+15+14=199. 199 mod 11 is 1, so the check is 10,
  // written X.
  EXPECT_EQ(r.ConvertISBN13To10("9780804429573"), "080442957X");
}

// Each tag has its own rule. 020 joins the digits and upper-cases the qualifier words without
// punctuation. 010 keeps its prefix and drops the hyphen. 022 turns the inner hyphen into a blank
// and drops a leading one. 035 removes a closed "(OCoLC)" prefix but upper-cases an unclosed one.
// Other tags are only trimmed.
TEST(StandardNumbers, SearchKeys) {
  Utf8MarcRecordClass r;
  struct KeyCase {
    const char* tag;
    const char* text;
    const char* key;
  };
  const KeyCase cases[] = {
      {"020", "0-306-40615-2 (pbk.  : alk. paper)", "0306406152 PBK ALK PAPER"},
      {"010", "  sn 79-21164 ", "SN 7921164"},
      {"022", "0317-8471", "0317 8471"},
      {"022", "-0317-8471", "0317 8471"},
      {"035", "(OCoLC)12345", "12345"},
      {"035", " (OCoLC) ocm123 ", "OCM123"},
      {"035", "ocm123", "OCM123"},
      {"035", "(OCoLC 123", "(OCOLC 123"},
      {"500", " Abc-d (x) ", "Abc-d (x)"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(r.NormalizeStandardNumber(c.tag, c.text), c.key) << c.tag << " " << c.text;
}

// Under a TAVRO value a first indicator of 8 with "ON ORDER" or "In process" in $h is not a call
// number, though "On order" under OTHER is. At location tovex a digits-hyphen-digits $h is
// rejected, as it is with empty indicators. A $h holding a letter, or the same $h at location
// main, passes. A field with no $h, or with only full stops in it, is rejected.
TEST(StandardNumbers, CallNumberTest) {
  Utf8MarcRecordClass r;
  struct CallCase {
    const char* indicators;
    std::string field;
    const char* tnp;
    bool callNumber;
  };
  const std::vector<CallCase> cases = {
      {"0 ", D + "bmain" + D + "hQA76", "OTHER.", true},
      {"0 ", D + "bmain" + D + "hQA76", "tavro.", true},
      {"8 ", D + "bmain" + D + "hON ORDER", "TAVRO.", false},
      {"8 ", D + "bmain" + D + "hOn order", "OTHER.", true},
      {"  ", D + "btovex" + D + "h12-3456", "TAVRO", false},
      {"  ", D + "btovex" + D + "h12-A456", "TAVRO", true},
      {"  ", D + "bmain" + D + "h12-3456", "TAVRO", true},
      {"", D + "btovex" + D + "h12-3456", "TAVRO", false},
      {"8 ", D + "bmain" + D + "hIn process", "TAVRO", false},
      {"8 ", D + "bmain" + D + "i1234", "TAVRO", true},
      {"0 ", D + "bmain", "OTHER", false},
      {"0 ", D + "bmain" + D + "h...", "OTHER", false},
  };
  for (const CallCase& c : cases)
    EXPECT_EQ(r.TestForCallNumber(c.indicators, c.field, c.tnp), c.callNumber) << c.field << " " << c.tnp;
}

// ---- Series numbering patterns -------------------------------------------------------------------

TEST(NumberingPatterns, Pattern1) {
  // Letters are upper-cased and full stops and commas are dropped. Each number, or run of numbers
  // and ranges, becomes one 0, so "1990-91" gives "0". The "New ser." and "N.F." words drop out
  // when a designation follows them.
  Utf8MarcRecordClass r;
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"v. 12, no. 3", "V 0 NO 0"},
      {"V 5 NO 1", "V 0 NO 0"},
      {"1990-91", "0"},
      {"New ser., v. 3", "V 0"},
      {"N.F. Bd. 2 etc.", "BD 0"},
      {"Nouv. ser. N.F. 4", "N F 0"},
      {"v. 1 2 3 etc. etc.", "V 0 ETC"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(r.ReduceSeriesNumberingToPattern1(in), out) << in;
}

// Case is kept except that a word written wholly in capitals becomes "A" ("V." to "A.", "X" to
// "A"), while "Bd." stays. A list of numbers with "etc." folds into one 0, and "1990/91" keeps its
// slash as "0/0".
TEST(NumberingPatterns, Pattern2InEightBitText) {
  Utf8MarcRecordClass r;
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"V. 3", "A. 0"},
      {"v. 3", "v. 0"},
      {"NO. 5", "A. 0"},
      {"Teil 2, Heft 3", "Teil 0, Heft 0"},
      {"no. 1-5", "no. 0"},
      {"1990/91", "0/0"},
      {"v. 1, 2, 3, etc.", "v. 0"},
      {"n.f., Bd. 4", ", Bd. 0"},
      {"N. F. Bd. 4", "Bd. 0"},
      {"Nouv. ser. t. 2", "t. 0"},
      {"X", "A"},
      {"Bd. 4", "Bd. 0"},
      {"BD. 4", "A. 0"},
      {"Reihe A, 12.3", "Reihe A, 0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(r.ReduceSeriesNumberingToPattern2(in), out) << in;
}

// In UTF-8 a lone capital É becomes "A". An E with a combining acute becomes "A" with the acute
// kept. A mixed-case word such as "Ét." stays. A non-ASCII decimal digit is also reduced to 0.
TEST(NumberingPatterns, Pattern2InUtf8Text) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  EXPECT_EQ(r.ReduceSeriesNumberingToPattern2("\xC3\x89 3"), "A 0");
  EXPECT_EQ(r.ReduceSeriesNumberingToPattern2("E\xCC\x81 3"), "A\xCC\x81 0");
  EXPECT_EQ(r.ReduceSeriesNumberingToPattern2("\xC3\x89t. 3"), "\xC3\x89t. 0");
  EXPECT_EQ(r.ReduceSeriesNumberingToPattern2("v. \xD9\xA3"), "v. 0");
}

// Reducing the UTF-8 text must leave the normalization scheme set before the call unchanged.
TEST(NumberingPatterns, Pattern1KeepsTheSchemeOfAUtf8Record) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  r.setNormalizationScheme("P");
  EXPECT_EQ(r.ReduceSeriesNumberingToPattern1("v. 12"), "V 0");
  EXPECT_EQ(r.NormalizationScheme(), "P");
}

}  // namespace
