// Record corrections of the validation: PCC coding, the 041 split, 034 from 255, ISBNs and
// OCLC numbers, series duplication and conversion, map subdivisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "platform/clock.h"
#include "rulex_test_support.h"
#include "support/local_time.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

const std::string kBook = "00000nam a2200000 i 4500";
const std::string k008 = "030101s2003    xxu           000 0 eng d";

// The fixture tables in the case's folder, every test of the field walk off; messages of
// every severity are kept.
class CorrectionTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(path("cache"));
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    r_.setCompressedTagTablePath(path("cache"));
    r_.setTagTableFormat("V");
    r_.setMinimumSeverityLevel1(0);
    r_.setMinimumSeverityLevel2(0);
    A::loadConfigurationIfNeeded(r_);
  }
  // Loads the record (leader with 008 text at 39 given) and clears the message lists.
  void load(const std::string& leader, std::vector<marc_test::IsoField> fields, const std::string& f008 = k008) {
    if (!f008.empty()) fields.insert(fields.begin(), {"008", f008});
    r_.setMarcRecordIn(isoRecord(leader, fields));
    A::clearMessages(r_);
  }
  // Live fields after the 008 as "TAG IND TEXT", "$" for the delimiter.
  std::vector<std::string> fields() {
    std::vector<std::string> out;
    Utf8MarcRecordClass& m = A::record(r_);
    for (bool ok = m.FldMoveFirst(true); ok; ok = m.FldMoveNext(true)) {
      if (m.FldTag() <= "008") continue;
      std::string text = m.FldText();
      for (char& c : text)
        if (c == '\x1F') c = '$';
      out.push_back(m.FldTag() + " " + m.FldInd() + text);
    }
    return out;
  }
  std::vector<std::string> errorTexts() {
    std::vector<std::string> out;
    for (int i = 1; i <= r_.ErrorMessageCount(); ++i) out.push_back(A::errorEntry(r_, static_cast<std::size_t>(i)).Text);
    return out;
  }
  std::vector<std::string> changeTexts() {
    std::vector<std::string> out;
    for (int i = 1; i <= r_.ChangeMessageCount(); ++i)
      out.push_back(A::changeEntry(r_, static_cast<std::size_t>(i)).Text);
    return out;
  }
  std::string leader17() { return A::record(r_).GetLeaderValue(17, 1); }

  RulexClassUtf8 r_;
};

std::string withLevel(char level) {
  std::string leader = kBook;
  leader[17] = level;
  return leader;
}

std::string withSource(char source) {
  std::string f = k008;
  f[39] = source;
  return f;
}

// ---- PCC coding -----------------------------------------------------------------------------------

struct PccCase {
  const char* name;
  std::string modelIn;
  char level;
  char source;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> errors;
};

TEST_F(CorrectionTest, PccCheckTable) {
  const std::vector<PccCase> cases = {
      {"PccDisagreesTwice", "P", '7', 'd', {{"042", "  $apcc"}},
       {"PCC error: Encoding level and 042 field disagree", "PCC error: Cataloging source and 042 field disagree"}},
      {"PccAgrees", "P", '4', 'c', {{"042", "  $apcc"}}, {}},
      {"NoPccCallsFor042", "P", '4', 'c', {}, {"PCC error: Encoding level and source call for 042/pcc"}},
      {"LaterSubfieldsCount", "P", '7', ' ', {{"042", "  $alcode$apcc"}},
       {"PCC error: Encoding level and 042 field disagree"}},
      {"OnlyFirst042", "P", '7', 'd', {{"042", "  $alc"}, {"042", "  $apcc"}}, {}},
      {"ModelOPccWithoutCore", "O", '7', 'd', {{"042", "  $apcc"}},
       {"PCC error: 039/core and 042 field disagree", "PCC error: Cataloging source and 042 field disagree"}},
      {"ModelOPccWithCore", "O", '7', 'c', {{"039", "  $acore"}, {"042", "  $apcc"}}, {}},
      {"ModelOCoreCallsFor042", "O", '4', 'c', {{"039", "  $a core "}},
       {"PCC error: 039/core and source call for 042/pcc"}},
      {"UpperCaseIsNoMarker", "O", '4', 'c', {{"039", "  $aCORE"}}, {}},
      {"SecondSubfieldIsNoMarker", "O", '4', 'c', {{"039", "  $acore$bx"}}, {}},
  };
  for (const PccCase& c : cases) {
    SCOPED_TRACE(c.name);
    r_.setPccModelIn(c.modelIn);
    r_.setPccModelOut(c.modelIn);
    load(withLevel(c.level), c.fields, withSource(c.source));
    A::checkPccModel(r_);
    EXPECT_EQ(errorTexts(), c.errors);
    EXPECT_FALSE(r_.MarcRecordModified());
  }
}

TEST_F(CorrectionTest, PccModelPToO) {
  r_.setPccModelIn("P");
  r_.setPccModelOut("O");
  load(withLevel('4'), {{"245", "10$aT"}});
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), "K");
  EXPECT_EQ(fields(), (std::vector<std::string>{"039   $acore", "245 10$aT"}));
  ASSERT_EQ(r_.ChangeMessageCount(), 1);
  const ValidationMessage& m = A::changeEntry(r_, 1);
  EXPECT_EQ(m.Text, "Field order changed");
  EXPECT_EQ(m.RuleNumber, -3);
  EXPECT_EQ(m.SeverityCode1, 1);
  EXPECT_EQ(m.SeverityCode2, 1);
  EXPECT_TRUE(r_.MarcRecordModified());

  // With the pcc marker the level becomes blank; a level 1-9 or K stays.
  load(withLevel('4'), {{"042", "  $apcc"}}, withSource('c'));
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), " ");
  load(withLevel('K'), {{"042", "  $apcc"}}, withSource('c'));
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), "K");
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
  // Other levels: "I" for a source of its own without pcc.
  load(withLevel(' '), {{"039", "  $acore"}}, withSource('d'));
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), "I");
}

TEST_F(CorrectionTest, PccModelOToP) {
  r_.setPccModelIn("O");
  r_.setPccModelOut("P");
  load(withLevel(' '), {{"039", "  $acore"}, {"245", "10$aT"}});
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), "4");
  EXPECT_EQ(fields(), (std::vector<std::string>{"245 10$aT"}));
  EXPECT_EQ(changeTexts(), (std::vector<std::string>{"Field order changed"}));

  // Deleting the marker alone is a change as well.
  load(withLevel('4'), {{"039", "  $acore"}, {"245", "10$aT"}});
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), "4");
  EXPECT_EQ(fields(), (std::vector<std::string>{"245 10$aT"}));
  EXPECT_EQ(changeTexts(), (std::vector<std::string>{"Field order changed"}));
  EXPECT_TRUE(r_.MarcRecordModified());

  load(withLevel('I'), {{"042", "  $apcc"}});
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), " ");

  // MakeNoChange holds the conversion back.
  r_.setMakeNoChange(true);
  load(withLevel(' '), {{"039", "  $acore"}});
  A::checkPccModel(r_);
  EXPECT_EQ(leader17(), " ");
  EXPECT_EQ(fields(), (std::vector<std::string>{"039   $acore"}));
}

TEST_F(CorrectionTest, PccLeavesOtherRecordKindsAlone) {
  r_.setPccModelIn("P");
  r_.setPccModelOut("O");
  load("00000nz  a2200000n  4500", {{"042", "  $apcc"}, {"100", "1 $aA"}},
       "850101n| azannaabn          |a aaa      ");
  const std::vector<std::string> before = fields();
  A::checkPccModel(r_);
  EXPECT_EQ(r_.ErrorMessageCount(), 0);
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
  EXPECT_EQ(fields(), before);
  EXPECT_EQ(leader17(), "n");
}

// ---- 041 codes ---------------------------------------------------------------------------------

TEST_F(CorrectionTest, Split041Codes) {
  load(kBook, {{"041", "0 $aengfreger$afrenc$bgerma$6880-01"}, {"041", "1 $aeng$hspaita$8123456"}});
  A::insertCodesInto041(r_);
  EXPECT_EQ(fields(), (std::vector<std::string>{"041 0 $aeng$afre$ager$afrenc$bgerma$6880-01",
                                                "041 1 $aeng$hspa$hita$8123456"}));
  ASSERT_EQ(r_.ChangeMessageCount(), 1);
  EXPECT_EQ(A::changeEntry(r_, 1).Text, "Inserted subfield codes into 041 field");
  EXPECT_EQ(A::changeEntry(r_, 1).Tag, "041");
  EXPECT_TRUE(r_.MarcRecordModified());

  // Above a minimum level of 0 the change is dropped; the flag stays.
  r_.setMinimumSeverityLevel1(1);
  r_.setMinimumSeverityLevel2(1);
  load(kBook, {{"041", "0 $aengfre"}});
  A::insertCodesInto041(r_);
  EXPECT_EQ(fields(), (std::vector<std::string>{"041 0 $aeng$afre"}));
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
  EXPECT_TRUE(r_.MarcRecordModified());

  load(kBook, {{"041", "0 $aengli$beng"}});
  A::insertCodesInto041(r_);
  EXPECT_FALSE(r_.MarcRecordModified());
}

// The split cuts after every third whole character: in UTF-8 a letter with its combining marks;
// 8-bit text with other than ASCII octets (marks before their letter, escapes) is never cut.
TEST_F(CorrectionTest, Split041OnWholeCharacters) {
  const std::string kMarc8Book = "00000nam  2200000 i 4500";
  const struct {
    const char* name;
    std::string leader, field, expected;
    bool split;
  } cases[] = {
      {"four characters, six octets", kBook, "0 $aab\xCC\x81" "cd", "041 0 $aab\xCC\x81" "cd", false},
      {"six characters", kBook, "0 $aengfre\xCC\x81", "041 0 $aeng$afre\xCC\x81", true},
      {"two marks on one letter", kBook, "0 $aengfre\xCC\x81\xCC\xA3ger",
       "041 0 $aeng$afre\xCC\x81\xCC\xA3$ager", true},
      {"a letter of three octets", kBook, "0 $aengfr\xE1\xBA\xBD", "041 0 $aeng$afr\xE1\xBA\xBD", true},
      {"MARC-8 mark", kMarc8Book, "0 $aengfr\xE2" "e", "041 0 $aengfr\xE2" "e", false},
      {"MARC-8 ASCII", kMarc8Book, "0 $aengfreger", "041 0 $aeng$afre$ager", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record held in its own set, as the shipped settings hold a UTF-8 record.
    r_.setCharacterSetOut(c.leader == kBook ? "U" : "M");
    load(c.leader, {{"041", c.field}});
    A::insertCodesInto041(r_);
    const std::vector<std::string> out = fields();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(r_.MarcRecordModified(), c.split);
  }
}

// ---- 034 from 255 ------------------------------------------------------------------------------

struct Map034Case {
  const char* name;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> expected;  // the 034 fields made
};

TEST_F(CorrectionTest, Build034Table) {
  const std::vector<Map034Case> cases = {
      {"ScaleAndCoordinates",
       {{"255", "  $aScale 1:63,360$c(W 75°--W 74°/N 41°--N 40°)"}},
       {"034 1 $aa$b63360$dW0750000$eW0740000$fN0410000$gN0400000"}},
      {"MinutesGiven",
       {{"255", "  $aScale 1:24,000 ; 1 in. = 2,000 ft.$c(W 122°30ʹ--W 121°15ʹ/N 38°--N 37°)"}},
       {"034 1 $aa$b24000$dW1223000$eW1211500$fN0380000$gN0370000"}},
      {"Decimal",
       {{"255", "  $c(E 15.5°--E 16.25°/N 48.75°--N 47.1°)"}},
       {"034 0 $aa$dE0153000$eE0161500$fN0484500$gN0470600"}},
      {"Range", {{"255", "  $aScale 1:50,000-1:100,000"}}, {"034 3 $aa$b50000$b100000"}},
      {"NotGiven", {{"255", "  $aScale not given$c(W 10°--W 9°)"}}, {"034 0 $aa$dW0100000$eW0090000"}},
      {"CirCa", {{"255", "  $aScale [ca. 1:2,000,000]"}}, {"034 1 $aa$b2000000"}},
      {"DashWithoutSecondScale", {{"255", "  $aScale 1:24,000. Lambert conformal conic proj. - area"}},
       {"034 1 $aa$b24000"}},
      {"HemispheresSwapped", {{"255", "  $c(W 10°--E 20°/S 5°--N 10°)"}},
       {"034 0 $aa$dW0100000$eE0200000$fN0100000$gS0050000"}},
      {"RunEndedByTheText", {{"255", "  $c(W 75°--W 74°/N 41°--N 37"}},
       {"034 0 $aa$dW0750000$eW0740000$fN0410000$gN0370000"}},
      {"ThirdCoordinateIgnored", {{"255", "  $c(W 1°--W 2°--W 3°)"}}, {"034 0 $aa$dW0010000$eW0020000"}},
      {"Existing034", {{"034", "1 $aa$b1"}, {"255", "  $aScale 1:5"}}, {"034 1 $aa$b1"}},
      {"CodedPassedOver",
       {{"255", "  $aScale 1:5$dx"}, {"255", "  $aScale 1:7"}},
       {"034 1 $aa$b7"}},
      {"NothingFound", {{"255", "  $aScale unknown"}}, {}},
  };
  for (const Map034Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBook, c.fields);
    A::build034From255(r_);
    std::vector<std::string> made;
    for (const std::string& f : fields())
      if (f.starts_with("034")) made.push_back(f);
    EXPECT_EQ(made, c.expected);
    EXPECT_EQ(r_.MarcRecordModified(), c.fields[0].tag != "034" && !c.expected.empty());
  }
}

TEST_F(CorrectionTest, CoordinateDigits) {
  EXPECT_EQ(A::coordinateDigits(r_, " 47.51°"), "0473036");
  EXPECT_EQ(A::coordinateDigits(r_, " 1234°5ʹ6ʺ"), "2340506");
  EXPECT_EQ(A::coordinateDigits(r_, " 0.00125°"), "0000004");
  EXPECT_EQ(A::coordinateDigits(r_, "°"), "0000000");
  // Rounding carries into the minutes and the degrees.
  EXPECT_EQ(A::coordinateDigits(r_, " 10.0166°"), "0100100");
  EXPECT_EQ(A::coordinateDigits(r_, " 10.9999°"), "0110000");
  EXPECT_EQ(A::coordinateDigits(r_, " 47.99999°"), "0480000");
  EXPECT_EQ(A::coordinateDigits(r_, " 99.99999°"), "1000000");
}

// ---- ISBNs and OCLC numbers -------------------------------------------------------------------

struct NumberCase {
  const char* name;
  bool move024, create, remove, oclc;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> expected;  // live fields after the 008
};

TEST_F(CorrectionTest, StandardNumberTable) {
  const std::vector<NumberCase> cases = {
      {"TenGetsThirteen", false, true, false, false, {{"020", "  $a0306406152 (pbk.)"}},
       {"020   $a0306406152 (pbk.)", "020   $a9780306406157 (pbk.)"}},
      {"ThirteenGetsTen", false, true, false, false, {{"020", "  $a9780306406157$c15.00"}},
       {"020   $a9780306406157$c15.00", "020   $a0306406152$c15.00"}},
      {"CheckX", false, true, false, false, {{"020", "  $a9780070000006"}},
       {"020   $a9780070000006", "020   $a007000000X"}},
      {"NoTenFor979", false, true, false, false, {{"020", "  $a9791234567896"}}, {"020   $a9791234567896"}},
      {"BothFormsPresent", false, true, false, false, {{"020", "  $a0306406152"}, {"020", "  $a9780306406157"}},
       {"020   $a0306406152", "020   $a9780306406157"}},
      {"RemoveTheTen", false, false, true, false, {{"020", "  $a0306406152"}, {"020", "  $a9780306406157"}},
       {"020   $a9780306406157"}},
      {"CreateWinsOverRemove", false, true, true, false, {{"020", "  $a0306406152"}, {"020", "  $a9780306406157"}},
       {"020   $a0306406152", "020   $a9780306406157"}},
      {"NoPlainIsbnPassedOver", false, true, false, false, {{"020", "  $a0-306-40615-2"}, {"020", "  $z0306406152"}},
       {"020   $a0-306-40615-2", "020   $z0306406152"}},
      {"From024", true, false, false, false,
       {{"024", "3 $a9780306406157$c5$dx$6880-03"}, {"245", "10$aT"}, {"880", "3 $6024-03$a9780306406157"},
        {"880", "3 $6024-03/(N$aX"}},
       {"020   $a9780306406157$c5$6880-03", "245 10$aT", "880 3 $6020-03$a9780306406157", "880 3 $6024-03/(N$aX"}},
      {"From024PlainOccurrence", true, false, false, false,
       {{"024", "3 $a9790306406157$6880-1"}, {"880", "3 $6024-1$aX"}},
       {"020   $a9790306406157$6880-1", "880 3 $6020-1$aX"}},
      {"Other024Stay", true, false, false, false, {{"024", "1 $a9780306406157"}, {"024", "3 $a1234567890123"}},
       {"024 1 $a9780306406157", "024 3 $a1234567890123"}},
      {"Oclc", false, false, false, true,
       {{"035", "  $a(OCoLC)12345"}, {"035", "  $aocm00012345"}, {"035", "  $a(OCoLC)123456789"},
        {"035", "  $a(DLC)12345"}, {"035", "  $a(OCoLC)"}, {"035", "  $a(ocolc)99999999"}},
       {"035   $a(OCoLC)ocm00012345", "035   $a(OCoLC)ocn123456789", "035   $a(DLC)12345", "035   $a(OCoLC)",
        "035   $a(OCoLC)ocn99999999"}},
      {"OclcPrefixOnlyBeforeDigitsAlone", false, false, false, true,
       {{"035", "  $aocmDCLC6114599B"}, {"035", "  $aocm06114599"}, {"035", "  $aon1234567890"},
        {"035", "  $aocn"}, {"035", "  $aonline"}},
       {"035   $aocmDCLC6114599B", "035   $a(OCoLC)ocm06114599", "035   $a(OCoLC)ocn1234567890", "035   $aocn",
        "035   $aonline"}},
      {"IdenticalTensGetOneThirteen", false, true, false, false,
       {{"020", "  $a0306406152"}, {"020", "  $a0306406152"}},
       {"020   $a0306406152", "020   $a0306406152", "020   $a9780306406157"}},
      {"IdenticalThirteensGetOneTen", false, true, false, false,
       {{"020", "  $a9780306406157$c15.00"}, {"020", "  $a9780306406157$c15.00"}},
       {"020   $a9780306406157$c15.00", "020   $a9780306406157$c15.00", "020   $a0306406152$c15.00"}},
      {"OclcOff", false, false, false, false, {{"035", "  $a(OCoLC)12345"}, {"035", "  $aocm00012345"}},
       {"035   $a(OCoLC)12345", "035   $aocm00012345"}},
  };
  // MakeNoChange holds none of them back (the record object then leaves new fields at the end).
  for (const bool noChange : {false, true})
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (noChange ? " MakeNoChange" : ""));
    r_.setMakeNoChange(noChange);
    r_.setMoveIsbnsFrom024To020(c.move024);
    r_.setCreateDuplicateISBNs(c.create);
    r_.setRemoveDuplicateISBNs(c.remove);
    r_.setRemoveDuplicateOclcNumbers(c.oclc);
    load(kBook, c.fields);
    const std::vector<std::string> before = fields();
    A::adjustIsbns(r_);
    A::adjustOclcNumbers(r_);
    std::vector<std::string> after = fields(), expected = c.expected;
    if (noChange) {
      std::sort(after.begin(), after.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(after, expected);
    EXPECT_EQ(r_.MarcRecordModified(), before != c.expected);
    EXPECT_EQ(r_.ChangeMessageCount(), 0);
  }
}

// The form made from a valid ISBN, made back again, is that ISBN: both check-digit
// computations agree with the independent verdicts of the fixture.
TEST_F(CorrectionTest, IsbnCheckDigitsAgreeWithTheFixture) {
  r_.setCreateDuplicateISBNs(true);
  auto otherForm = [&](const std::string& isbn) {
    load(kBook, {{"020", "  $a" + isbn}});
    A::adjustIsbns(r_);
    const std::vector<std::string> f = fields();
    return f.size() == 2 ? f[1].substr(8) : std::string("(none)");
  };
  std::ifstream in(fixturePath("standard_number_verdicts.tsv"));
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string number, kind, valid;
    row >> number >> kind >> valid;
    if (valid != "1" || !(kind == "isbn10" || (kind == "ean13" && number.starts_with("978")))) continue;
    EXPECT_EQ(otherForm(otherForm(number)), number);
    ++checked;
  }
  EXPECT_GT(checked, 150);
}

// ---- Series duplication ------------------------------------------------------------------------

struct SeriesCase {
  const char* name;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> expected;  // live fields after the 008
  int corrections;
};

TEST_F(CorrectionTest, SeriesDuplicationTable) {
  const std::vector<SeriesCase> cases = {
      {"WithV", {{"490", "1 $aThe series ;$vv. 3"}, {"830", " 0$aSeries ;$vv. 3."}}, {"440  4$aThe series ;$vv. 3"}, 1},
      {"WithoutV", {{"490", "1 $a[Series title"}, {"830", " 0$aSeries title."}}, {"440  0$a[Series title"}, 1},
      {"LinkedPartner",
       {{"490", "1 $aSeries title"}, {"830", " 0$6880-02$aSeries title."}, {"880", " 0$6830-02$aX"},
        {"880", " 0$6830-02/(N$aY"}},
       {"440  0$aSeries title", "880  0$6830-02/(N$aY"}, 1},
      {"TwoPairs",
       {{"490", "1 $aThe series ;$vv. 3"}, {"490", "1 $aOther ;$vv. 9"}, {"830", " 0$aSeries ;$vv. 3."},
        {"830", " 0$aOther ;$vv. 9."}},
       {"440  4$aThe series ;$vv. 3", "440  0$aOther ;$vv. 9"}, 2},
      {"SubfieldNNever", {{"490", "1 $aSeries ;$nPart 2"}, {"830", " 0$aSeries ;$nPart 2."}},
       {"490 1 $aSeries ;$nPart 2", "830  0$aSeries ;$nPart 2."}, 0},
      {"DifferentNumber", {{"490", "1 $aSeries ;$vv. 3"}, {"830", " 0$aSeries ;$vv. 4."}},
       {"490 1 $aSeries ;$vv. 3", "830  0$aSeries ;$vv. 4."}, 0},
  };
  r_.setTestVariableFields(true);
  r_.setRemoveDuplicateSeries(true);
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBook, c.fields);
    A::checkSeriesDuplication(r_);
    EXPECT_EQ(fields(), c.expected);
    EXPECT_EQ(r_.ErrorMessageCount(), 0);
    ASSERT_EQ(r_.ChangeMessageCount(), c.corrections);
    for (int i = 1; i <= c.corrections; ++i) {
      const ValidationMessage& m = A::changeEntry(r_, static_cast<std::size_t>(i));
      EXPECT_EQ(m.Text, "830 deleted; 490 retagged 440");
      EXPECT_EQ(m.RuleNumber, -8);
      EXPECT_EQ(m.SeverityCode1, 5);
      EXPECT_EQ(m.SeverityCode2, 5);
    }
    EXPECT_EQ(r_.MarcRecordModified(), c.corrections > 0);
  }
}

TEST_F(CorrectionTest, SeriesDuplicationOnlyReported) {
  const std::vector<marc_test::IsoField> pair = {{"490", "1 $aThe series ;$vv. 3"}, {"830", " 0$aSeries ;$vv. 3."}};
  const std::vector<std::string> unchanged = {"490 1 $aThe series ;$vv. 3", "830  0$aSeries ;$vv. 3."};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    r_.setMakeNoChange(way == 0);
    r_.setTestVariableFields(way != 1);
    r_.setRemoveDuplicateSeries(way != 2);
    load(kBook, pair);
    A::checkSeriesDuplication(r_);
    EXPECT_EQ(fields(), unchanged);
    ASSERT_EQ(r_.ErrorMessageCount(), 1);
    EXPECT_EQ(A::errorEntry(r_, 1).Text, "830 field duplicates 490 field");
    EXPECT_EQ(A::errorEntry(r_, 1).Tag, "490");
    EXPECT_EQ(r_.ChangeMessageCount(), 0);
  }
  // A nonfiling count above 9 does not fit the indicator: reported only.
  r_.setMakeNoChange(false);
  r_.setTestVariableFields(true);
  r_.setRemoveDuplicateSeries(true);
  load(kBook, {{"490", "1 $a*** *** The series ;$vv. 3"}, {"830", " 0$aSeries ;$vv. 3."}});
  A::checkSeriesDuplication(r_);
  EXPECT_EQ(r_.ErrorMessageCount(), 1);
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
}

// A MARC-8 record translated at intake is read by the rules of the set it then holds.
TEST_F(CorrectionTest, SeriesDuplicationReadsTheRecordsSet) {
  r_.setTestVariableFields(true);
  r_.setRemoveDuplicateSeries(true);
  r_.setCharacterSetIn("M");
  r_.setCharacterSetOut("U");
  load("00000nam  2200000 i 4500", {{"490", "1 $a\xC5" "Qu\xE2" "e ;$vv. 1"}, {"830", " 0$aQu\xE2" "e ;$vv. 1."}});
  A::checkSeriesDuplication(r_);
  EXPECT_EQ(fields(), (std::vector<std::string>{"440  0$a\u00BFQue\u0301 ;$vv. 1"}));
}

// ---- Series conversion -------------------------------------------------------------------------

struct ConversionCase {
  const char* name;
  bool retainX;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> expected;  // live fields after the 008
};

TEST_F(CorrectionTest, SeriesConversionTable) {
  const std::vector<ConversionCase> cases = {
      {"Series440", false, {{"440", " 4$aThe series ;$vv. 3"}},
       {"490 1 $aThe series ;$vv. 3", "830  0$aSeries ;$vv. 3."}},
      {"Name400", false, {{"400", "10$aSmith, John,$d1900-1990.$tWorks ;$vv. 3"}},
       {"490 1 $aSmith, John, 1900-1990. Works ;$vv. 3", "800 1 $aSmith, John,$d1900-1990.$tWorks ;$vv. 3."}},
      {"LinkedPartner", false,
       {{"245", "10$aT"}, {"440", " 0$6880-01$aSeries ;$vv. 3"}, {"880", " 0$6440-01/(N$aSerie"},
        {"880", " 0$6245-07$aT"}},
       {"245 10$aT", "490 1 $6880-01$aSeries ;$vv. 3", "880  0$6245-07$aT", "880 1 $6490-01/(N$aSerie",
        "830  0$6880-08$aSeries ;$vv. 3.", "880  0$6830-08/(N$aSerie."}},
      {"NoPartner", false, {{"440", " 0$6880-01$aSeries ;$vv. 3"}},
       {"490 1 $aSeries ;$vv. 3", "830  0$aSeries ;$vv. 3."}},
      {"SubfieldXDropped", false, {{"440", " 0$aSeries,$x1234-5678 ;$vv. 3"}},
       {"490 1 $aSeries,$x1234-5678 ;$vv. 3", "830  0$aSeries ;$vv. 3."}},
      {"SubfieldXRetained", true, {{"440", " 0$aSeries,$x1234-5678 ;$vv. 3"}},
       {"490 1 $aSeries,$x1234-5678 ;$vv. 3", "830  0$aSeries,$x1234-5678 ;$vv. 3."}},
      {"AfterTheLast8XX", false, {{"440", " 0$aSeries"}, {"800", "1 $aA."}, {"856", "40$uhttp://x"}},
       {"490 1 $aSeries", "800 1 $aA.", "830  0$aSeries.", "856 40$uhttp://x"}},
      {"NoSubfieldA", false, {{"440", " 0$vv. 3"}}, {"440  0$vv. 3"}},
      {"LeadingUnkeptSubfieldKeepsItsText", false, {{"411", "2 $cParis$aConference"}},
       {"490 1 $aParis Conference", "811 2 $cParis$aConference."}},
      {"UnkeptSubfieldAfterALinkRunsIntoTheA", false, {{"410", "2 $aBoard.$6880-01$bPress"}},
       {"490 1 $aBoard. Press", "810 2 $aBoard.$bPress."}},
      {"NonfilingCountStopsAtTheEndOfTheA", false, {{"440", " 9$aThe$vv. 3"}},
       {"490 1 $aThe$vv. 3", "830  0$a$vv. 3."}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    r_.setRetainSubfieldXInNew8XX(c.retainX);
    load(kBook, c.fields);
    A::convertSeries(r_);
    EXPECT_EQ(fields(), c.expected);
    EXPECT_EQ(r_.ErrorMessageCount() + r_.ChangeMessageCount(), 0);
  }
}

// An 880 occurrence number no 32-bit integer holds reads as no number: the driver converts the
// series as for a record without 880 partners.
TEST_F(CorrectionTest, SeriesConversionReadsAHugeOccurrenceAsNone) {
  r_.setSeries4XXBecomes8XX(true);
  const std::string record =
      "00151nam a2200073 i 4500008004100000245000700041440000600048880002300054\x1E"
      "240305s2024    xxu           000 0 eng d\x1E" "10\x1F" "aT.\x1E" " 0\x1F" "aS\x1E"
      "10\x1F" "6245-3000000000\x1F" "aT.\x1E\x1D";
  ASSERT_EQ(record.size(), 151u);
  r_.ValidateMarcRecord(record);
  ASSERT_TRUE(r_.MarcRecordModified());
  const std::string out = r_.MarcRecordOut();
  EXPECT_NE(out.find("1 \x1F" "aS\x1E"), std::string::npos);
  EXPECT_NE(out.find(" 0\x1F" "aS.\x1E"), std::string::npos);
  EXPECT_NE(out.find("\x1F" "6245-3000000000\x1F" "aT.\x1E"), std::string::npos);
  EXPECT_EQ(out.find("4400"), std::string::npos);
}

TEST_F(CorrectionTest, SeriesHelpers) {
  EXPECT_EQ(r_.RemoveSubfieldXFromSeries("\x1F" "aSeries title,\x1F" "x1234-5678 ;\x1F" "vv. 3"),
            "\x1F" "aSeries title ;\x1F" "vv. 3");
  EXPECT_EQ(r_.RemoveSubfieldXFromSeries("\x1F" "aSeries"), "\x1F" "aSeries");
  EXPECT_EQ(r_.AddTerminalBibPunctuation("830", "\x1F" "aWorks ;\x1F" "vv. 3\x1F" "6880-02"),
            "\x1F" "aWorks ;\x1F" "vv. 3.\x1F" "6880-02");
  EXPECT_EQ(r_.AddTerminalBibPunctuation("830", "\x1F" "aWorks [1]"), "\x1F" "aWorks [1]");
  EXPECT_EQ(r_.AddTerminalBibPunctuation("245", "\x1F" "aWorks"), "\x1F" "aWorks");
  EXPECT_EQ(r_.AddTerminalBibPunctuation("700", "\x1F" "aA"), "\x1F" "aA.");
  EXPECT_EQ(r_.AddTerminalBibPunctuation("700", "\x1F" "6880-01"), "\x1F" "6880-01");
}

TEST_F(CorrectionTest, HandleSeriesMoves) {
  bool involves = true;
  std::string plain = isoRecord(kBook, {{"008", k008}, {"245", "10$aT"}});
  const std::string kept = plain;
  EXPECT_FALSE(r_.HandleSeriesMoves(plain, true, true, involves));
  EXPECT_EQ(plain, kept);
  EXPECT_FALSE(involves);
  std::string junk = "not a record";
  EXPECT_FALSE(r_.HandleSeriesMoves(junk, true, false, involves));

  std::string pair =
      isoRecord(kBook, {{"008", k008}, {"490", "1 $aThe series ;$vv. 3"}, {"830", " 0$aSeries ;$vv. 3."}});
  EXPECT_TRUE(r_.HandleSeriesMoves(pair, true, false, involves));
  EXPECT_EQ(pair.find("830"), std::string::npos);
  EXPECT_NE(pair.find("The series"), std::string::npos);
  EXPECT_FALSE(r_.RemoveDuplicateSeries());

  std::string series = isoRecord(kBook, {{"008", k008}, {"440", " 4$aThe series ;$vv. 3"}});
  EXPECT_FALSE(r_.HandleSeriesMoves(series, false, false, involves));
  EXPECT_TRUE(r_.HandleSeriesMoves(series, false, true, involves));
  EXPECT_NE(series.find("490"), std::string::npos);
  EXPECT_NE(series.find("830"), std::string::npos);
}

// ---- Map subdivisions --------------------------------------------------------------------------

struct MapCase {
  const char* name;
  std::vector<marc_test::IsoField> fields;
  std::vector<std::string> expected;  // live fields after the 008
  bool modified;
  char recordType = 'a';
  std::string topicalFor = "";
  bool use655Indicators = false;
  bool mapItselfOnlyRecoded = false;
};

TEST_F(CorrectionTest, MapSubdivisionTable) {
  const std::vector<MapCase> cases = {
      {"MapsAddsGenre", {{"651", " 0$aTexas$vMaps."}}, {"651  0$aTexas$vMaps.", "655  7$aMaps.$2lcsh"}, true},
      {"MapsWith655Indicators", {{"651", " 0$aTexas$vMaps."}}, {"651  0$aTexas$vMaps.", "655  0$aMaps."}, true, 'a',
       "", true},
      {"ReplacedAsLastSubfield", {{"650", " 0$aGeology$zTexas$vBathymetric maps."}},
       {"650  0$aGeology$zTexas$vMaps.", "655  7$aBathymetric maps.$2lcsh"}, true},
      {"ReplacedBeforeAnother", {{"650", " 0$aGeology$zTexas$vBathymetric maps$vEarly works to 1800."}},
       {"650  0$aGeology$zTexas$vMaps$vEarly works to 1800.", "655  7$aBathymetric maps.$2lcsh"}, true},
      {"InvertedForm", {{"651", " 0$aOhio$vViews, Aerial."}},
       {"651  0$aOhio$vAerial views.", "655  7$aAerial views.$2lcsh"}, true},
      {"TopicalForTheRecordType", {{"650", " 0$aOhio$xMaps."}}, {"650  0$aOhio$xMaps.", "655  7$aMaps.$2lcsh"}, true,
       'e', "ef"},
      {"TopicalNotListed", {{"650", " 0$aOhio$xMaps."}}, {"650  0$aOhio$xMaps."}, false, 'e', ""},
      {"MapItselfOnlyRecoded", {{"650", " 0$aOhio$xMaps."}}, {"650  0$aOhio$vMaps."}, true, 'e', "ef", false, true},
      {"EqualFieldsLaterDeleted",
       {{"650", " 0$aGeology$zTexas$vMaps."}, {"650", " 0$aGeology$zTexas$vBathymetric maps."}},
       {"650  0$aGeology$zTexas$vMaps.", "655  7$aMaps.$2lcsh", "655  7$aBathymetric maps.$2lcsh"}, true},
      {"TwoMatchesInOneField", {{"651", " 0$aOhio$vMaps$vAerial views."}},
       {"651  0$aOhio$vMaps$vAerial views.", "655  7$aMaps.$2lcsh", "655  7$aAerial views.$2lcsh"}, true},
      {"EqualTextUnderAnotherTag", {{"651", " 0$aTexas$vMaps."}, {"610", "10$aTexas$vMaps."}},
       {"651  0$aTexas$vMaps.", "610 10$aTexas$vMaps.", "655  7$aMaps.$2lcsh"}, true},
      {"RoadMapsStopsAll", {{"651", " 0$aTexas$vMaps."}, {"655", " 0$aRoad maps."}},
       {"651  0$aTexas$vMaps.", "655  0$aRoad maps."}, false},
      {"OtherThesaurusDoesNotCount", {{"651", " 0$aTexas$vMaps."}, {"655", " 7$aMaps.$2gmgpc"}},
       {"651  0$aTexas$vMaps.", "655  7$aMaps.$2gmgpc", "655  7$aMaps.$2lcsh"}, true},
      {"GenreAlreadyPresent", {{"651", " 0$aOhio$vAerial views."}, {"655", " 7$aAerial views.$2lcsh"}},
       {"651  0$aOhio$vAerial views.", "655  7$aAerial views.$2lcsh"}, true},
      {"Genre655NeverConverted", {{"655", " 0$aAtlases$vMaps."}}, {"655  0$aAtlases$vMaps."}, false},
      {"OtherThesaurusSubjectSkipped", {{"650", " 7$aGeology$vMaps.$2fast"}}, {"650  7$aGeology$vMaps.$2fast"},
       false},
      {"NoMatch", {{"650", " 0$aGeology$vCongresses."}}, {"650  0$aGeology$vCongresses."}, false},
  };
  r_.setConvertLcshMapSubdivisions(true);
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    r_.setConvertLcshMapTopicalSubdivisionsFor(c.topicalFor);
    r_.setUse655IndicatorsWherePossible(c.use655Indicators);
    r_.setNoMapConversionForMapItself(c.mapItselfOnlyRecoded);
    std::string leader = kBook;
    leader[6] = c.recordType;
    load(leader, c.fields);
    A::convertMapSubdivisions(r_);
    EXPECT_EQ(fields(), c.expected);
    EXPECT_EQ(r_.MarcRecordModified(), c.modified);
    EXPECT_EQ(r_.ErrorMessageCount() + r_.ChangeMessageCount(), 0);
  }
}

// Under MakeNoChange, and with the switch off, nothing changes.
TEST_F(CorrectionTest, MapSubdivisionsHeldBack) {
  const std::vector<std::string> unchanged = {"651  0$aTexas$vMaps."};
  for (const bool noChange : {true, false}) {
    r_.setMakeNoChange(noChange);
    r_.setConvertLcshMapSubdivisions(noChange);
    load(kBook, {{"651", " 0$aTexas$vMaps."}});
    A::convertMapSubdivisions(r_);
    EXPECT_EQ(fields(), unchanged);
    EXPECT_FALSE(r_.MarcRecordModified());
  }
}

// The driver runs the conversion for bibliographic records, and the record it hands back holds it.
TEST_F(CorrectionTest, MapSubdivisionsThroughTheDriver) {
  r_.setConvertLcshMapSubdivisions(true);
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"245", "10$aT"}, {"651", " 0$aTexas$vMaps."}}));
  EXPECT_TRUE(r_.MarcRecordModified());
  EXPECT_NE(r_.MarcRecordOut().find("\x1F" "aMaps.\x1F" "2lcsh\x1E"), std::string::npos);
  r_.ValidateMarcRecord(isoRecord(kAuth, {{"151", "  $aTexas"}, {"650", " 0$aTexas$vMaps."}}));
  EXPECT_EQ(r_.MarcRecordOut().find("655"), std::string::npos);
}

// Subject fields that the conversion rewrites are each met once, in the record's order.
TEST_F(CorrectionTest, MapSubdivisionsMeetEachFieldOnce) {
  r_.setConvertLcshMapSubdivisions(true);
  r_.setUse655IndicatorsWherePossible(true);
  std::vector<marc_test::IsoField> subjects;
  std::vector<std::string> expected;
  for (const char* place : {"Alabama", "Kansas", "Maine", "Ohio", "Texas", "Utah"}) {
    subjects.push_back({"651", std::string(" 0$a") + place + "$vPhysical maps."});
    expected.push_back(std::string("651  0$a") + place + "$vMaps.");
  }
  subjects.push_back({"651", " 0$aUtah$vMaps, Physical."});
  expected.push_back("655  0$aPhysical maps.");
  load(kBook, subjects);
  writeSettings("[General]\nDebugMaps=T\nDebugPath=" + path("") + "\n");
  A::convertMapSubdivisions(r_);
  EXPECT_EQ(fields(), expected);
  const std::string log = readFile("MapDebug.txt");
  std::vector<std::string> considered;
  for (std::size_t at = 0; (at = log.find("Considering: v:", at)) != std::string::npos; ++at)
    considered.push_back(log.substr(at + 15, log.find(" from:", at) - at - 15));
  EXPECT_EQ(considered, (std::vector<std::string>{"PHYSICAL MAPS", "PHYSICAL MAPS", "PHYSICAL MAPS", "PHYSICAL MAPS",
                                                  "PHYSICAL MAPS", "PHYSICAL MAPS", "MAPS PHYSICAL"}));
}

class MapLogTest : public CorrectionTest {
 protected:
  void SetUp() override {
    CorrectionTest::SetUp();
    platform::setClock([] { return localTimePoint(2026, 3, 4, 5, 6, 7); });
  }
  void TearDown() override {
    platform::setClock({});
    CorrectionTest::TearDown();
  }
  // The log's head up to the record at entry, with the type list and the change allowed.
  static std::string logHeader(const std::string& typesListed, const std::string& changeAllowed) {
    return kStars + "\r\nMyConvertLcshMapSubdivisions entered at 2026 03 04 05:06:07\r\n" +
           "Conversion wanted? True; change allowed? " + changeAllowed + "\r\n" + "Record type: >a< contained? in >" +
           typesListed + "<\r\n" + kStars + "\r\nRECORD AT ENTRY:\r\n";
  }
  // The fixed-field block of the plain record display of kBook with k008.
  static constexpr const char* kFixedFields =
      "FMT B  RT a BL m STAT n E/LVL   DCF i CHAR  \r\n"
      "SRC d PLACE xxu LANG eng MOD   T/AUD   REPRO   D/CODE s DT/1 2003 DT/2     \r\n"
      "CONT      ILLUS      GOVT   BIOG   FEST 0 CONF 0 LITF 0 INDX 0\r\n"
      "\r\n";
  inline static const std::string kStars = std::string(44, '*');
};

TEST_F(MapLogTest, LogOfOneConversion) {
  writeSettings("[General]\nDebugMaps=Yes\nDebugPath=" + path("") + "\n");
  r_.setConvertLcshMapSubdivisions(true);
  r_.setConvertLcshMapTopicalSubdivisionsFor("ef");
  load(kBook, {{"650", " 0$aGeology$xHistory$vBathymetric maps."}, {"655", " 7$aAtlases.$2lcsh"}});
  A::convertMapSubdivisions(r_);
  EXPECT_EQ(readFile("MapDebug.txt"), logHeader("ef", "True") + kFixedFields +
                                          " 650: 0: |a Geology |x History |v Bathymetric maps.\r\n"
                                          " 655: 7: |a Atlases. |2 lcsh\r\n"
                                          "Collected 655s: >ATLASES<\r\n"
                                          "Considering: v:BATHYMETRIC MAPS from: |a Geology |x History |v "
                                          "Bathymetric maps.\r\n"
                                          "Have replacement: Maps< >Bathymetric maps<\r\n"
                                          "RECORD AT EXIT:\r\n" +
                                          kFixedFields +
                                          "*650: 0: |a Geology |x History |v Maps.\r\n"
                                          " 655: 7: |a Atlases. |2 lcsh\r\n"
                                          "*655: 7: |a Bathymetric maps. |2 lcsh\r\n");
}

TEST_F(MapLogTest, LogOfAnExitAndOfAHeldBackCall) {
  writeSettings("[General]\nDebugMaps=True\nDebugPath=" + path("") + "\n");
  r_.setConvertLcshMapSubdivisions(true);
  load(kBook, {{"651", " 0$aTexas$vMaps."}, {"655", " 0$aRoad maps."}});
  A::convertMapSubdivisions(r_);
  r_.setMakeNoChange(true);
  A::convertMapSubdivisions(r_);
  const std::string record = std::string(kFixedFields) + " 651: 0: |a Texas |v Maps.\r\n 655: 0: |a Road maps.\r\n";
  EXPECT_EQ(readFile("MapDebug.txt"), logHeader("", "True") + record +
                                          "Exit because of existing 655:  0:|a Road maps.\r\n" +
                                          "RECORD AT EXIT:\r\n" + record + logHeader("", "False") + record);
}

TEST_F(MapLogTest, NoLogWithoutAPathOrWhenOff) {
  r_.setConvertLcshMapSubdivisions(true);
  const std::vector<std::string> settingsFiles = {"[General]\nDebugMaps=True\n",
                                                 "[General]\nDebugMaps=F\nDebugPath=" + path("") + "\n",
                                                 "[General]\nDebugMaps=True\nDebugPath=" + path("missing/") + "\n"};
  for (const std::string& settings : settingsFiles) {
    writeSettings(settings);
    load(kBook, {{"651", " 0$aTexas$vMaps."}});
    A::convertMapSubdivisions(r_);
    EXPECT_EQ(fields(), (std::vector<std::string>{"651  0$aTexas$vMaps.", "655  7$aMaps.$2lcsh"}));
    EXPECT_FALSE(std::filesystem::exists(path("MapDebug.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
  }
}

}  // namespace
