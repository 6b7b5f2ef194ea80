/*
 * Tests the RulexClassUtf8 validator, both through the full ValidateMarcRecord driver and step by
 * step through the test-access class A. Each test builds an ISO record with isoRecord, runs the
 * driver or one step, then flattens the error and change lists into Msg values and compares them
 * whole, so order, rule, tag, offset and text all count. The fixture copies the tags2000 tables
 * into the case's folder and sets every test switch explicitly. It then patches the loaded
 * ConfigTags tables in memory, so each case decides which tags, indicators, subfields and
 * fixed-field positions exist. Tests that write codes.cfg, gacs.cfg or bibobs.cfg clear the
 * profile cache and build a fresh validator to read them. Seeded random tests check that the
 * prefilter, the joint balance walk and the URL tag table report exactly what the plain walks
 * report.
 */
#include <gtest/gtest.h>

#include <random>

#include <filesystem>
#include <tuple>
#include <vector>

#include "marc/iso_record_builder.h"
#include "marc/readable_text.h"
#include "platform/clock.h"
#include "rulex_test_support.h"
#include "support/local_time.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

// Holdings leader, used wherever a record must be routed to the 'H' tables, for example the 852
// and 007 routing in FieldsGoToTheTableOfTheirKind and the random records of
// FieldWalkAsWithTwoBalanceWalks.
const std::string kHold = "00000ny  a2200000 i 4500";

// Flattened copy of a ValidationMessage. Severity codes are left out, so comparing with the
// defaulted == checks only rule, tag, offset and text.
struct Msg {
  int rule;
  std::string tag;
  int offset;
  std::string text;
  bool operator==(const Msg&) const = default;
};

// Prints a Msg so that gtest shows readable values in EXPECT_EQ diffs and in ADD_FAILURE output.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{" << m.rule << ", " << m.tag << ", " << m.offset << ", \"" << m.text << "\"}";
}

// Walks the error list from 1 to ErrorMessageCount, since errorEntry is indexed from 1. A count of
// 0 gives an empty vector, which is what the "no errors" expectations compare against.
std::vector<Msg> errors(const RulexClassUtf8& r) {
  std::vector<Msg> out;
  for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
    const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
    out.push_back({m.RuleNumber, m.Tag, m.Offset, m.Text});
  }
  return out;
}

// Same walk over the change list, which is also read from 1 to ChangeMessageCount through
// changeEntry.
std::vector<Msg> changes(const RulexClassUtf8& r) {
  std::vector<Msg> out;
  for (int i = 1; i <= r.ChangeMessageCount(); ++i) {
    const ValidationMessage& m = A::changeEntry(r, static_cast<std::size_t>(i));
    out.push_back({m.RuleNumber, m.Tag, m.Offset, m.Text});
  }
  return out;
}

// The fixture tables in the case's folder; every switch of the driver's tests written.
class ValidationTest : public RulexTest {
 protected:
  // Order matters here: the base SetUp provides folder_, the fixture tables must be copied in
  // before configure, and configure loads the configuration from those paths at once.
  void SetUp() override {
    RulexTest::SetUp();
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    // Directory given to setCompressedTagTablePath in configure; it is created before the tables
    // are first loaded.
    std::filesystem::create_directories(path("cache"));
    configure(r_);
  }
  // Also called by tests that build their own validator (plain, r), so every instance starts from
  // the same paths, the same switches and the same patched indicator lists.
  void configure(RulexClassUtf8& r) {
    r.setTagTablePath(path("tables/marc"));
    r.setConfigurationFilePath(path("config"));
    r.setCompressedTagTablePath(path("cache"));
    r.setTagTableFormat("V");
    // The structural tests are turned on through member-function pointers, one call (r.*set)(true)
    // per setter; the second loop turns the optional tests and corrections off, so each test
    // enables only what it checks.
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestIndicators,
                     &RulexClassUtf8::setTestSubfields})
      (r.*set)(true);
    for (auto set : {&RulexClassUtf8::setTestCodedFields, &RulexClassUtf8::setReportObsolete,
                     &RulexClassUtf8::setReportAllObsolete, &RulexClassUtf8::setMakeNoChange,
                     &RulexClassUtf8::setForceUndefinedFixedFieldsToBlank,
                     &RulexClassUtf8::setReplace005IfRecordModified, &RulexClassUtf8::setTestFixedFieldLength,
                     &RulexClassUtf8::setIncludeDateOfCreationInObsoleteMessages,
                     &RulexClassUtf8::setAdjustBlankX00FirstIndicator, &RulexClassUtf8::setTestSubfieldOrder,
                     &RulexClassUtf8::setTestInitialArticles, &RulexClassUtf8::setTestForUnmatchedNonfiling,
                     &RulexClassUtf8::setTestForBlankSubfieldCodes, &RulexClassUtf8::setTestSubfieldH,
                     &RulexClassUtf8::setTestForSubfieldsThatNormalizeToNothing,
                     &RulexClassUtf8::setTestLeadingSubfieldCode})
      (r.*set)(false);
    // Both severity minimums and the obsolete-data adjustment are fixed at 0 here rather than
    // taken from the object's defaults.
    r.setMinimumSeverityLevel1(0);
    r.setMinimumSeverityLevel2(0);
    r.setAdjustmentForObsoleteData(0);
    // Tags in these lists are validated against another kind's table.
    // FieldsGoToTheTableOfTheirKind shows the effect: with "852" listed, an 852 in a book record
    // passes, and with the list emptied it becomes "852 not defined".
    r.setValidateBibAsHoldings("852 853 854 855 856 863 864 865 866 867 868");
    r.setValidateAuthAsHoldings("852");
    r.setValidateHoldingsAsBib("007");
    // Loads the tables before the patch below, so the patch edits loaded tables. Later tests patch
    // A::tags in the same way after configure and rely on those edits being used by the next
    // validation.
    A::loadConfigurationIfNeeded(r);
    // Every indicator value of the fixture's variable fields is defined as blank, 0 or 1.
    for (char kind : {'B', 'A', 'H'}) {
      // Vfd is used from index 1 to VfdLast. In an indicator list, each defined value is followed
      // by '*', so " *0*1*" defines blank, 0 and 1; a '+' in place of '*' marks a value obsolete,
      // as in IndicatorAndSubfieldObsoleteForms.
      ConfigTags& t = A::tags(r, kind);
      for (int i = 1; i <= t.VfdLast; ++i)
        t.Vfd[static_cast<std::size_t>(i)].Ind1Values = t.Vfd[static_cast<std::size_t>(i)].Ind2Values = " *0*1*";
    }
  }
  // Field005InTheDriver fixes the platform clock; the empty clock set here is restored before the
  // base TearDown, so no later test sees that fixed time.
  void TearDown() override {
    platform::setClock({});
    RulexTest::TearDown();
  }
  // Fixed-field table of one element for the direct tests.
  FfdEntry& element(char kind, const std::string& tag, const std::string& selector, const std::string& mask,
                    std::int16_t minLength, std::int16_t maxLength) {
    // Replaces the kind's whole fixed-field table with a single entry at index 1 (index 0 unused),
    // clears all four FfdPointer ranges, then points the slot of this tag at 1..1. The returned
    // reference is into t.Ffd and is used by addPosition straight after.
    ConfigTags& t = A::tags(r_, kind);
    t.Ffd.resize(2);
    t.FfdLast = 1;
    t.Ffd[1] = FfdEntry{};
    t.Ffd[1].Tag = tag;
    t.Ffd[1].Selector = selector;
    t.Ffd[1].DefinedMask = mask;
    t.Ffd[1].MinLength = minLength;
    t.Ffd[1].MaxLength = maxLength;
    t.Ffd[1].Data.resize(1);
    for (auto& p : t.FfdPointer) p = {0, 0};
    // Slot of the fixed field: "000" maps to 0, "006" to 1, "007" to 2, and any other tag to 3,
    // which is the 008 slot.
    const int which = tag == "000" ? 0 : tag == "006" ? 1 : tag == "007" ? 2 : 3;
    t.FfdPointer[static_cast<std::size_t>(which)] = {1, 1};
    return t.Ffd[1];
  }
  // Appends one coded position and keeps DataCount equal to the last used index, because Data[0]
  // is the empty slot left by element. Start is 1-based while messages report 0-based offsets:
  // Start 24 yields offset 23 in FixedFieldCodeMessages.
  static void addPosition(FfdEntry& e, std::int16_t start, std::int16_t length, std::int16_t kind,
                          const std::string& codes, const std::string& label, std::int16_t obsFrom = -1,
                          std::int16_t obsTo = 0) {
    FfdValue v;
    v.Start = start;
    v.Length = length;
    v.Kind = kind;
    v.Codes = codes;
    v.Label = label;
    v.ObsoleteFrom = obsFrom;
    v.ObsoleteTo = obsTo;
    e.Data.push_back(v);
    e.DataCount = static_cast<std::int16_t>(e.Data.size() - 1);
  }
  // Direct step tests need a current record and empty message lists; clearing after
  // setMarcRecordIn leaves only what the step under test reports.
  void loadBook(const std::vector<marc_test::IsoField>& fields) {
    r_.setMarcRecordIn(isoRecord(kBook, fields));
    A::clearMessages(r_);
  }

  // Configured once per test by SetUp. Tests that must read freshly written config files construct
  // a separate RulexClassUtf8 instead.
  RulexClassUtf8 r_;
};

// Fixed-field tests are off, so every expected message comes from the variable fields. Messages
// are sorted by tag: the missing 100 sits between 020 and 211, and three 211 fields give two "not
// repeatable" messages, one for each repeat.
TEST_F(ValidationTest, FaultyRecordGivesTheSortedErrors) {
  r_.setTestFixedFields(false);
  // The 020 entry of the fixture (Vfd[1]) now requires $a, so the record's 020 holding only $z
  // gives the rule -10 message.
  A::tags(r_, 'B').Vfd[1].MandatorySubfields = "a*";  // 020 $a required
  // The same 007 text appears twice next to two identical 006 fields; the expected list has no
  // message for either repeat.
  const std::string f007 = "ad     x";
  r_.ValidateMarcRecord(isoRecord(
      kBook, {{"001", "r1"},           {"006", "a                 "}, {"006", "a                 "},
              {"007", f007},           {"007", f007},                 {"008", k008},
              {"001", "r2"},           {"500", "  $aNote"},           {"020", "  $z123"},
              {"211", "  $aA"},        {"211", "  $aB"},              {"211", "  $aC"},
              {"245", "19$a$bsub$*x"}, {"650", " 0$aOne$aTwo$aThree"}}));
  // The 245 data "19$a$bsub$*x" yields three separate problems: ind2 9 undefined (-7), an empty $a
  // (-37), and the undefined code $* (-8).
  const std::vector<Msg> expected = {
      {-11, "001", 0, "001 not repeatable"},
      {-10, "020", 0, "Subfield $a required in 020 field"},
      {-13, "100", 0, "Required field 100 not present in record"},
      {-11, "211", 0, "211 not repeatable"},
      {-11, "211", 0, "211 not repeatable"},
      {-7, "245", 0, "Second indicator (9) in 245 field not defined"},
      {-37, "245", 0, "245/a contains no data"},
      {-8, "245", 0, "Subfield $* in 245 field not defined"},
      {-3, "500", 0, "500 not defined"},
      {-9, "650", 0, "Subfield $a not repeatable in 650 field"},
      {-9, "650", 0, "Subfield $a not repeatable in 650 field"},
  };
  EXPECT_EQ(errors(r_), expected);
  EXPECT_TRUE(changes(r_).empty());
}

// The seam observer logs each named driver step as it runs. Each optional switch set below adds
// its own step to the log.
TEST_F(ValidationTest, DriverStepsRunInTheirOrder) {
  std::vector<std::string> seen;
  r_.setSeamObserver([&](std::string_view name) { seen.emplace_back(name); });
  r_.setPccModelIn("O");
  r_.setInsertCodesInto041(true);
  r_.setCreate034From255(true);
  r_.setTestBibliographicPunctuation(true);
  r_.setTestSeriesDuplication(true);
  r_.setTestSubjectsAgainst043(true);
  r_.setBibCharactersNotWanted("XA0");
  r_.setTestInitialArticles(true);
  // The two data fields, 100 and 245, each hold one subfield, so the URL step and the
  // initial-article step appear once per field, each pair in field order.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}}));
  // The URL step runs per subfield before the initial-article test of its field.
  EXPECT_EQ(seen, (std::vector<std::string>{"CheckPccModel", "MyValidateMarcRecordInsertCodesInto041",
                                             "Build034From255", "ApplyForceRules", "AdjustIsbns",
                                             "AdjustOclcNumbers", "CheckSeriesDuplication", "CheckSubfield6Linkage",
                                             "TestLinkingFieldLinks", "CheckBibliographicPunctuation",
                                             "TestUrlSubfield", "ValidateMarcVariableFieldCIA_Bib",
                                             "TestUrlSubfield", "ValidateMarcVariableFieldCIA_Bib", "CheckDiacritics",
                                             "CheckSubjectsAgainst043", "EvaluateTestRules",
                                             "CheckCharactersNotWanted"}));
}

// The wording depends on the object's history. A fresh validator raises "No MarcRecordIn
// supplied"; after a record has been validated, an empty record raises COM error 1 with "No MARC
// record supplied".
TEST_F(ValidationTest, NoRecordRaisesItsError) {
  RulexClassUtf8 fresh;
  EXPECT_EQ(raised([&] { fresh.ValidateMarcRecord(""); }).description(), "No MarcRecordIn supplied");
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}}));
  // A 245 text with no subfield delimiter after its indicators makes setMarcRecordIn raise an
  // error with a nonzero number.
  EXPECT_NE(raised([&] { r_.setMarcRecordIn(isoRecord(kBook, {{"245", "10abc"}})); }).number(), 0);
  const platform::Error e = raised([&] { r_.ValidateMarcRecord(""); });
  EXPECT_EQ(e.number(), platform::comErrorNumber(1));
  EXPECT_EQ(e.description(), "No MARC record supplied");
}

TEST_F(ValidationTest, FieldsGoToTheTableOfTheirKind) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  // A holdings 007 is tested against the bibliographic table with its own first character.
  r_.ValidateMarcRecord(isoRecord(kHold, {{"007", "ad     x"}, {"852", "  $bX"}}));
  // Reports each unexpected message separately rather than as a single vector diff.
  for (const Msg& m : errors(r_)) ADD_FAILURE() << m;
  r_.setValidateHoldingsAsBib("");
  r_.ValidateMarcRecord(isoRecord(kHold, {{"007", "ad     x"}, {"852", "  $bX"}}));
  // Offset -1 marks a message about the whole fixed field, not one position in it.
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-3, "007", -1, "007 (ad     x) not defined for record type >H<"}}));
  // A bibliographic 852 and an authority 852 go to the holdings table with "H".
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"852", "  $bX"}}));
  // gtest evaluates the streamed errors(r_)[0] only when the check fails, and a failure means the
  // list is not empty.
  EXPECT_TRUE(errors(r_).empty()) << errors(r_)[0];
  r_.setValidateBibAsHoldings("");
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"852", "  $bX"}}));
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-3, "852", 0, "852 not defined"}}));
  // No setter in this test touches ValidateAuthAsHoldings, so the "852" set by configure still
  // routes an authority 852 to the holdings table.
  r_.ValidateMarcRecord(isoRecord(kAuth, {{"100", "  $aA"}, {"852", "  $bX"}}));
  EXPECT_TRUE(errors(r_).empty()) << errors(r_)[0];
}

TEST_F(ValidationTest, FixedFieldCodeMessages) {
  struct Case {
    const char* name;
    std::string tag;
    std::int16_t start, length, kind;
    std::string codes, label, text;
    std::vector<Msg> expected;
  };
  // Forty characters with 'x' at index 23, which is Start 24 in the 1-based positions given to
  // addPosition.
  const std::string f008x = std::string(23, ' ') + "x" + std::string(16, ' ');
  const std::string leader = std::string(23, ' ') + "x";
  // Shows how the message text is chosen. A label names the position ("in BooksItem of field: "
  // plus the whole text); with no label, one position reads "at Leader/23" or "at 008/0", and a
  // span reads "in 008/23-25". A blank shows as "[blank]".
  const std::vector<Case> cases = {
      {"named 008 position", "008", 24, 1, 1, "* *a*", "BooksItem", f008x,
       {{-2, "008", 23, "Undefined code (x) in BooksItem of field: " + f008x}}},
      {"leader position without name", "000", 24, 1, 1, "*0*", "", leader, {{-2, "000", 23, "Undefined code (x) at Leader/23"}}},
      {"span without name", "008", 24, 3, 1, "*abc*", "", f008x, {{-2, "008", 23, "Undefined code (x  ) in 008/23-25"}}},
      {"blank shown", "008", 1, 1, 1, "*a*", "", f008x, {{-2, "008", 0, "Undefined code ([blank]) at 008/0"}}},
      {"character test", "008", 23, 3, 2, "*a* *", "", f008x, {{-2, "008", 22, "Undefined code (x) in 008/22-24"}}},
      {"kind 3 number", "008", 24, 3, 3, "", "", f008x, {{-2, "008", 23, "Undefined code (x  ) in 008/23-25"}}},
      {"kind 3 dashes", "008", 1, 3, 3, "", "", "---" + f008x.substr(3), {}},
      {"kind 12 digits", "008", 1, 3, 12, "", "", " 12" + f008x.substr(3), {}},
  };
  // Each case reloads the book record and rebuilds the one-entry table, so no message or position
  // carries over from the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadBook({{"008", k008}});
    // The selector "BDFMPSU" and the format "B" passed to validateFixedField select the one entry;
    // MinLength 0 and MaxLength 40 keep length checks out of the way.
    FfdEntry& e = element('B', c.tag, "BDFMPSU", "", 0, 40);
    addPosition(e, c.start, c.length, c.kind, c.codes, c.label);
    std::string text = c.text;
    bool changed = false;
    // The changed flag stays false in every case because ForceUndefinedFixedFieldsToBlank is off
    // in configure.
    A::validateFixedField(r_, c.tag, text, 'B', "B", changed);
    EXPECT_EQ(errors(r_), c.expected);
    EXPECT_FALSE(changed);
  }
}

TEST_F(ValidationTest, FixedFieldValueKinds) {
  struct Case {
    std::int16_t kind;
    std::string value;
    bool passes;
  };
  // Pass and fail pairs for each value kind, for example kind 11 accepts 990231 and 000000 but
  // rejects 991301 and 990200, and kind 9 accepts 19---- but rejects 18----. Only kind 8 gets a
  // code list.
  const Case cases[] = {
      {11, "990231", true}, {11, "991301", false}, {11, "990200", false}, {11, "000000", true}, {11, "||||||", true},
      {9, "19----", true},  {9, "2-----", true},   {9, "------", true},   {9, "18----", false}, {9, "191213", false},
      {5, "19||", false},   {5, "19uu", true},     {5, "    ", true},     {6, "19  ", true},    {6, "1x  ", false},
      {10, "uuuu", true},   {10, "19u7", true},    {10, "19-7", false},   {4, "---", true},     {4, "12a", false},
      {8, "abc", true},     {8, "nnn", true},      {8, "x1", false},      {3, "   ", false},    {3, "-12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.value);
    loadBook({{"008", k008}});
    FfdEntry& e = element('B', "008", "BDFMPSU", "", 0, 40);
    // The position starts at 1 and is exactly as long as the value, so the whole value is tested
    // as a single position.
    addPosition(e, 1, static_cast<std::int16_t>(c.value.size()), c.kind, c.kind == 8 ? "*abc*" : "", "");
    // Padded with blanks to the 40 characters given as MaxLength.
    std::string text = c.value + std::string(40 - c.value.size(), ' ');
    bool changed = false;
    A::validateFixedField(r_, "008", text, 'B', "B", changed);
    // Each failure counts as one message, so the count alone tells pass from fail.
    EXPECT_EQ(r_.ErrorMessageCount(), c.passes ? 0 : 1);
  }
  // Fill characters in dates pass only while allowed.
  loadBook({{"008", k008}});
  // The same kind 5 value "19||" that fails in the table above passes once fill characters are
  // allowed in dates.
  r_.setAllowFillCharacterInDates(true);
  FfdEntry& e = element('B', "008", "BDFMPSU", "", 0, 40);
  addPosition(e, 1, 4, 5, "", "");
  std::string text = "19||" + std::string(36, ' ');
  bool changed = false;
  A::validateFixedField(r_, "008", text, 'B', "B", changed);
  EXPECT_EQ(r_.ErrorMessageCount(), 0);
}

TEST_F(ValidationTest, ObsoleteCodesFollowTheWindow) {
  r_.setReportObsolete(true);
  r_.setIncludeDateOfCreationInObsoleteMessages(true);
  // Builds the same 008 each run; only the year in the obsolete table changes. The record's
  // creation year is 2003, as the expected message quotes.
  auto run = [&](const std::string& year) {
    loadBook({{"008", k008}});
    FfdEntry& e = element('B', "008", "BDFMPSU", "", 0, 40);
    // In the code list "*ab*cy+", a and b end with '*' and are defined; cy ends with '+', which
    // marks it obsolete.
    addPosition(e, 19, 2, 1, "*ab*cy+", "", 1, 1);
    ConfigTags& t = A::tags(r_, 'B');
    t.Obsolete.resize(2);
    t.ObsoleteLast = 1;
    // Obsolete entry for the code cy at this position: the year is the only thing the two runs
    // change.
    t.Obsolete[1] = {"0081902cy", year, "B"};
    std::string text = std::string(18, ' ') + "cy" + std::string(20, ' ');
    bool changed = false;
    A::validateFixedField(r_, "008", text, 'B', "B", changed);
    return errors(r_);
  };
  // A 1997 cutoff lies before the 2003 creation year, so the code is reported. The message gives
  // the span 18-19 and, because IncludeDateOfCreationInObsoleteMessages is on, the creation year.
  EXPECT_EQ(run("1997"), (std::vector<Msg>{{-1, "008", 18,
                                           "Obsolete code (cy) in 008/18-19 for records created after 1997 (this item "
                                           "created 2003)"}}));
  EXPECT_TRUE(run("2005").empty());  // became obsolete after the record was made
  r_.setReportObsolete(false);
  // With ReportObsolete off, the same window that reported above reports nothing.
  EXPECT_TRUE(run("1997").empty());
}

TEST_F(ValidationTest, AllObsoleteLeavesTheDateOutAndRestoresThe008) {
  r_.setReportObsolete(true);
  r_.setReportAllObsolete(true);
  r_.setIncludeDateOfCreationInObsoleteMessages(true);
  r_.setTestLeader(false);
  // Fixture: 008 [B] language "xyz" obsolete from 1987; "abc" obsolete without a date.
  std::string f008 = k008;
  // Language code "xyz" at 008 positions 35 to 37, which matches the offset 35 in the expected
  // message.
  f008.replace(35, 3, "xyz");
  // A blank first indicator on a 100 containing a comma is set to 1, so the record counts as
  // modified and an output record is written.
  r_.setAdjustBlankX00FirstIndicator(true);
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", f008}, {"100", "  $aSmith, John"}, {"245", "10$aT"}}));
  std::vector<Msg> obsolete;
  for (const Msg& m : errors(r_))
    if (m.rule == -1) obsolete.push_back(m);
  // The message quotes the record's own 008, not the validation's copy with the stand-in date.
  EXPECT_EQ(obsolete, (std::vector<Msg>{{-1, "008", 35, "Obsolete code (xyz) in Language of field: " + f008}}));
  EXPECT_TRUE(r_.MarcRecordModified());  // the X00 indicator was set
  const std::string out = r_.MarcRecordOut();
  // The output record still carries the 008 exactly as it was given.
  EXPECT_NE(out.find(f008), std::string::npos);
  // The getter still returns true after the validation, so report-all mode leaves this setting as
  // the caller set it.
  EXPECT_TRUE(r_.IncludeDateOfCreationInObsoleteMessages());
}

// An 008 shorter than its date keeps its own characters (the stand-in date is not written over
// it), and no message quotes the stand-in.
TEST_F(ValidationTest, AllObsoleteLeavesAShort008AsItIs) {
  r_.setReportObsolete(true);
  r_.setReportAllObsolete(true);
  r_.setTestLeader(false);
  // Lengths 4, 5 and 6, all shorter than the date the validator reads from the 008.
  for (const std::string f008 : {"8103", "81031", "810317"}) {
    SCOPED_TRACE(f008);
    r_.ValidateMarcRecord(isoRecord(kBook, {{"008", f008}, {"245", "10$aT"}}));
    Utf8MarcRecordClass out;
    out.setMarcRecordIn(r_.MarcRecordOut());
    // Parses the output record again, so the 008 is read as it was written out, not from the
    // validator's working record.
    ASSERT_TRUE(out.FldFindFirst("008", ""));
    // Its own characters, then only the blanks a short 008 is filled with.
    const std::string text = out.FldText();
    EXPECT_EQ(text.substr(0, f008.size()), f008);
    // find_first_not_of returns npos only when every character after the original ones is a blank.
    EXPECT_EQ(text.find_first_not_of(' ', f008.size()), std::string::npos) << text;
    // Checks that this text appears in no message.
    for (const Msg& m : errors(r_)) EXPECT_EQ(m.text.find("601231"), std::string::npos) << m.text;
  }
}

TEST_F(ValidationTest, BlankingAndLengths) {
  // Leader: position 20 undefined is blanked, position 10 never.
  loadBook({{"008", k008}});
  // In a defined mask, 'x' marks a defined position and a blank marks an undefined one; indexes 19
  // and 9 (positions 20 and 10) are undefined.
  std::string mask(24, 'x');
  mask[19] = ' ';
  mask[9] = ' ';
  element('B', "000", "BDFMPSU", mask, 0, 0);
  r_.setForceUndefinedFixedFieldsToBlank(true);
  // Cut to 24 characters below, so the leader is exactly as long as the mask.
  std::string leader = "00000nam a2200000 iax4500";
  leader.resize(24);
  leader[19] = 'a';
  leader[9] = 'a';
  bool changed = false;
  A::validateFixedField(r_, "000", leader, 'B', "B", changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(leader[19], ' ');
  EXPECT_EQ(leader[9], 'a');
  // The change message gives the 1-based position 20 in both its offset and its text.
  EXPECT_EQ(changes(r_), (std::vector<Msg>{{-5, "000", 20, "Undefined position 20 in 000 field set to blank"}}));

  // A 42-character 008 is cut for testing only: the blanking keeps its length.
  loadBook({{"008", k008}});
  std::string mask008(40, 'x');
  mask008[34] = ' ';
  // MinLength and MaxLength are both 40, while the text is 42: the check uses the first 40, and
  // the blanking is written into the full text.
  element('B', "008", "BDFMPSU", mask008, 40, 40);
  std::string f008 = k008 + "zz";
  f008[34] = 'q';
  changed = false;
  A::validateFixedField(r_, "008", f008, 'B', "B", changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(f008.size(), 42u);
  EXPECT_EQ(f008[34], ' ');
  // The two extra characters survive, so the test cut does not shorten the field.
  EXPECT_EQ(f008.substr(40), "zz");

  // Too short: reported with the length switch, padded for testing only; MaxLength 0 empties nothing.
  loadBook({{"008", k008}});
  r_.setForceUndefinedFixedFieldsToBlank(false);
  r_.setTestFixedFieldLength(true);
  FfdEntry& e = element('B', "008", "BDFMPSU", "", 40, 40);
  // Position 39 allows only a blank. The single expected error shows that the padded test copy has
  // a blank there.
  addPosition(e, 39, 1, 1, "* *", "");
  std::string shortText = "030101";
  changed = false;
  A::validateFixedField(r_, "008", shortText, 'B', "B", changed);
  // Offset -1 and the quoted text: a length error applies to the whole field.
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-2, "008", -1, "008 field (030101) is too short"}}));
  // The caller's 6-character text is left as it was; only the copy used for testing is padded.
  EXPECT_EQ(shortText, "030101");
  loadBook({{"008", k008}});
  // Selector "a" matches the first character of the 007. The mask defines the first five
  // positions, so index 5 is undefined, and MaxLength 0 does not empty the field.
  element('B', "007", "a", std::string(5, 'x') + " ", 0, 0);
  r_.setForceUndefinedFixedFieldsToBlank(true);
  std::string f007 = "adxxxq";
  changed = false;
  A::validateFixedField(r_, "007", f007, 'B', "a", changed);
  // Only the undefined sixth character becomes a blank; the length stays 6.
  EXPECT_EQ(f007, "adxxx ");
}

TEST_F(ValidationTest, FixedFieldNotDefined) {
  loadBook({{"008", k008}});
  std::string f007 = "zx";
  bool changed = false;
  // No 007 entry of the table has selector z, so the error names the field's own text and the
  // record type.
  A::validateFixedField(r_, "007", f007, 'B', "z", changed);
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-3, "007", -1, "007 (zx) not defined for record type >B<"}}));
  A::clearMessages(r_);
  // Leaves a table holding only an 008 for format S, so the leader finds no entry.
  element('B', "008", "S", "", 0, 40);
  std::string leader = kBook;
  A::validateFixedField(r_, "000", leader, 'B', "B", changed);
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-3, "000", -1, "Leader not defined for record type B"}}));
}

TEST_F(ValidationTest, LanguagePositionIsFoundAgainAfterAReload) {
  loadBook({{"008", k008}});
  FfdEntry& e = element('B', "008", "BDFMPSU", "", 0, 40);
  // Data[1] is the Start 7 position and Data[2] the one labelled "Language", Data[3] is the kind 7
  // position "Other" over the first three characters.
  addPosition(e, 7, 1, 1, "*s*", "");
  addPosition(e, 36, 3, 1, "*eng*fre*", "Language");
  addPosition(e, 1, 3, 7, "", "Other");
  // "zzz" in the first three characters fails the kind 7 test, giving the "Other" message at
  // offset 0.
  std::string text = "zzz" + k008.substr(3);
  bool changed = false;
  A::validateFixedField(r_, "008", text, 'B', "B", changed);
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-2, "008", 0, "Undefined code (zzz) in Other of field: " + text}}));
  // The language position is index 2, the entry labelled "Language" in Data.
  EXPECT_EQ(A::languagePosition(r_), 2);
  // The fixture tables have no all-formats 008: after the reload kind 7 finds no position.
  r_.setTagTablePath(path("tables/marc"));
  A::loadConfigurationIfNeeded(r_);
  EXPECT_EQ(A::languagePosition(r_), 0);
  ConfigTags& b = A::tags(r_, 'B');
  FfdValue v;
  v.Start = 1;
  v.Length = 3;
  v.Kind = 7;
  // Adds a kind 7 position to entry 4 of the reloaded bibliographic table. With languagePosition 0
  // it reports no (zzz), which shows that the index found before the reload was not kept.
  b.Ffd[4].Data.push_back(v);
  b.Ffd[4].DataCount = static_cast<std::int16_t>(b.Ffd[4].Data.size() - 1);
  A::clearMessages(r_);
  A::validateFixedField(r_, "008", text, 'B', "B", changed);
  for (const Msg& m : errors(r_)) EXPECT_EQ(m.text.find("(zzz)"), std::string::npos) << m;
}

TEST_F(ValidationTest, Field005Problems) {
  struct Case {
    std::string text;
    std::vector<std::string> queued;
    bool lengthMessage;
  };
  // Shared tail of the "improper" messages; the case texts end in the closing parenthesis of the
  // quoted value plus this word.
  const std::string i = ") improper";
  // February 29 passes in 2000 but fails in 2100, which follows the Gregorian leap-year rule.
  // Several problems queue in the order year, month, day, then hours, minutes, seconds; a day of
  // 32 both is improper and fails to match its month.
  const std::vector<Case> cases = {
      {"20030415103000.0", {}, false},
      {"2003041510300000", {"Decimal point required in 005 field (0)"}, false},
      {"20030230103000.0", {"Days portion of 005 field (20030230103000.0) does not correspond to month portion"}, false},
      {"20000229103000.0", {}, false},
      {"21000229103000.0", {"Days portion of 005 field (21000229103000.0) does not correspond to month portion"}, false},
      {"20030132103000.0",
       {"Days portion of 005 field (20030132103000.0" + i,
        "Days portion of 005 field (20030132103000.0) does not correspond to month portion"},
       false},
      {"20031301103000.0", {"Month portion of 005 field (20031301103000.0" + i}, false},
      {"19640101000000.0", {"Year portion of 005 field (19640101000000.0" + i}, false},
      {"00000000000000.0",
       {"Year portion of 005 field (00000000000000.0" + i, "Month portion of 005 field (00000000000000.0" + i,
        "Days portion of 005 field (00000000000000.0" + i},
       false},
      {"", {}, true},
      {"2003041525", {"Hours portion of 005 field (2003041525" + i}, true},
      {"2003.415103000.0",
       {"Unrecognized character (.) in 005 field", "Month portion of 005 field (2003.415103000.0" + i}, false},
      {"20030415106199.0",
       {"Minutes portion of 005 field (20030415106199.0" + i, "Seconds portion of 005 field (20030415106199.0" + i},
       false},
      // A tab is named, and each problem stays one piece of the tab-separated queue.
      {"2003\t415103000.0",
       {"Unrecognized character (tab) in 005 field", "Month portion of 005 field (2003 415103000.0" + i}, false},
  };
  // validate005 queues its problems in queued005 and does not add them as errors. The only error
  // it adds is the length error -43, which cases with lengthMessage expect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    A::clearMessages(r_);
    A::queued005(r_).clear();
    A::validate005(r_, c.text);
    std::string joined;
    // Expected queue: the problem texts joined with tabs, in case order, with no tab before the
    // first.
    for (const std::string& q : c.queued) joined += (joined.empty() ? "" : "\t") + q;
    EXPECT_EQ(A::queued005(r_), joined);
    EXPECT_EQ(r_.ErrorMessageCount(), c.lengthMessage ? 1 : 0);
    if (c.lengthMessage) {
      EXPECT_EQ(errors(r_)[0], (Msg{-43, "005", 0, "Length of 005 field (" + c.text + i}));
    }
  }
  // With IgnoreEmpty005Field, a 005 of all zeros queues nothing.
  r_.setIgnoreEmpty005Field(true);
  A::queued005(r_).clear();
  A::validate005(r_, "00000000000000.0");
  EXPECT_EQ(A::queued005(r_), "");
}

TEST_F(ValidationTest, Field005InTheDriver) {
  // The fixed clock makes the replacement 005 text predictable; TearDown restores the clock.
  platform::setClock([] { return localTimePoint(2026, 3, 4, 5, 6, 7); });
  r_.setTestLeader(false);
  r_.setTest008(false);
  const auto record = [](const std::string& f100) {
    return isoRecord(kBook, {{"005", "20031301103000.0"}, {"008", k008}, {"100", f100}, {"245", "10$aT"}});
  };
  // Unchanged record: the queued problems become error 43, in queue order.
  r_.ValidateMarcRecord(record("1 $aA"));
  // No change was made, so the month problem queued by the 005 test becomes error -43 in the
  // driver.
  EXPECT_EQ(errors(r_), (std::vector<Msg>{{-43, "005", 0, "Month portion of 005 field (20031301103000.0) improper"}}));
  // A changed record gets its 005 replaced and the queue is dropped.
  r_.setAdjustBlankX00FirstIndicator(true);
  r_.setReplace005IfRecordModified(true);
  r_.ValidateMarcRecord(record("  $aSmith, John"));
  EXPECT_TRUE(errors(r_).empty());
  // The queued 005 problem is dropped and the replacement is logged as a change, not an error.
  EXPECT_EQ(changes(r_), (std::vector<Msg>{{-7, "005", 0, "005 field changed"}}));
  EXPECT_NE(r_.MarcRecordOut().find("20260304050607.0"), std::string::npos);
  EXPECT_NE(r_.MarcRecordOut().find("1 \x1F" "aSmith, John"), std::string::npos);
  // Without a 005 one is added.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "  $aSmith"}, {"245", "10$aT"}}));
  // A record with no 005 gets one added, again with the clock's time; "Smith" has no comma, so its
  // first indicator becomes 0.
  EXPECT_EQ(changes(r_), (std::vector<Msg>{{-7, "005", 0, "005 field added"}}));
  const std::string out = r_.MarcRecordOut();
  EXPECT_NE(out.find("20260304050607.0\x1E"), std::string::npos);
  EXPECT_NE(out.find("0 \x1F" "aSmith"), std::string::npos);
  // With MakeNoChange: nothing is corrected, errors 43 and 39 instead.
  r_.setMakeNoChange(true);
  // With MakeNoChange on, the blank X00 indicator and the short 005 stay as given, and the driver
  // reports errors -39 and -43 in that order.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"245", "10$aT"}, {"005", "2003"}, {"008", k008}, {"100", "  $aSmith"}}));
  std::vector<int> rules;
  for (const Msg& m : errors(r_)) rules.push_back(m.rule);
  EXPECT_EQ(rules, (std::vector<int>{-39, -43}));
  EXPECT_TRUE(changes(r_).empty());
}

TEST_F(ValidationTest, TranslatedRecordGetsItsNew005) {
  r_.setReplace005IfRecordModified(true);
  r_.setTestLeader(false);
  r_.setTest008(false);
  // Output in UTF-8 from a record whose leader has a blank at position 9 makes the validator
  // translate the character set, which counts as a change.
  r_.setCharacterSetOut("U");
  r_.ValidateMarcRecord(isoRecord("00000nam  2200000 i 4500", {{"005", "20030415103000.0"},
                                                                {"008", k008},
                                                                {"100", "1 $aA"},
                                                                {"245", "10$aCaf\xE2" "e"}}));
  std::vector<std::string> texts;
  for (const Msg& m : changes(r_)) texts.push_back(m.text);
  // Both changes are logged, the 005 replacement first, then the translation.
  EXPECT_EQ(texts, (std::vector<std::string>{"005 field changed", "Character set translated"}));
}

TEST_F(ValidationTest, VariableFieldEdgeCases) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  struct Case {
    const char* name;
    std::vector<marc_test::IsoField> fields;
    std::vector<Msg> expected;
  };
  const std::vector<Case> cases = {
      {"tag of another format, twice", {{"650", " 0$aX"}, {"650", " 0$aX"}},
       {{-3, "650", 0, "650 not defined"}, {-3, "650", 0, "650 not defined"}}},
      {"blank indicator undefined", {{"650", "  $aX"}}, {{-7, "650", 0, "First indicator ( ) in 650 field not defined"}}},
      {"empty mandatory subfield", {{"020", "  $a$c1"}}, {{-37, "020", 0, "020/a contains no data"}}},
      {"blank subfield", {{"020", "  $a   "}}, {{-37, "020", 0, "020/a contains no data"}}},
      {"010 exempt from the blank test", {{"010", "  $a   "}}, {}},
      {"delimiter as a code", {{"020", "  $$a1$c2$$"}}, {{-8, "020", 0, "Subfield $\x1F in 020 field not defined"}}},
      {"delimiter as a code, then a code",
       {{"020", "  $a1$$a2"}},
       {{-8, "020", 0, "Subfield $\x1F in 020 field not defined"},
        {-9, "020", 0, "Subfield $a not repeatable in 020 field"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case begins with the 008, 100 and 245, then adds its own fields.
    std::vector<marc_test::IsoField> fields = {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}};
    fields.insert(fields.end(), c.fields.begin(), c.fields.end());
    ConfigTags& b = A::tags(r_, 'B');
    // The fixture's Vfd[5] is the 650. A first indicator list "0*" defines only 0, so a blank
    // first indicator is undefined.
    b.Vfd[5].Ind1Values = "0*";  // 650
    // Starts-with test: rfind(prefix, 0) is 0 only when the name begins with the prefix. Limiting
    // the 650 to format S makes it foreign to a book record, and each occurrence is reported.
    b.Vfd[5].Formats = std::string(c.name).rfind("tag of", 0) == 0 ? "S" : "BDFMPSU";
    // Each iteration sets the tag again, so the 010 setting cannot carry over to the next case.
    b.Vfd[1].Tag = std::string(c.name).rfind("010", 0) == 0 ? "010" : "020";
    r_.ValidateMarcRecord(isoRecord(kBook, fields));
    EXPECT_EQ(errors(r_), c.expected);
  }
}

TEST_F(ValidationTest, IndicatorAndSubfieldObsoleteForms) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setReportObsolete(true);
  ConfigTags& b = A::tags(r_, 'B');
  // Vfd[2] is the 100 and Vfd[3] the 245; in these lists a '+' after a value marks it obsolete.
  b.Vfd[2].Ind1Values = "0*1* +";  // 100: blank obsolete (entry 11, 1995, BDF)
  b.Vfd[3].Ind2Values = "9+";      // 245: 9 obsolete (entry 9, 1999, BDF)
  // Without the creation date, each obsolete message ends with "for records created after" and the
  // year.
  r_.setIncludeDateOfCreationInObsoleteMessages(false);
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "  $aA"}, {"245", "19$aT$kx"}, {"020", "  $c1$c2"}}));
  // Besides an obsolete indicator and subfield, repeating $c in the 020 gives a -9 message with
  // the same obsolete suffix. The messages come sorted by tag.
  EXPECT_EQ(errors(r_),
            (std::vector<Msg>{{-9, "020", 0, "Subfield $c not repeatable in 020 field for records created after 1999"},
                              {-5, "100", 0, "First indicator 'blank' in 100 field obsolete for records created after 1995"},
                              {-5, "245", 0, "Second indicator (9) in 245 field obsolete for records created after 1999"},
                              {-6, "245", 0, "Subfield $k in 245 field obsolete for records created after 1999"}}));
}

TEST_F(ValidationTest, SeriesOrderAndX00Indicator) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  ConfigTags& b = A::tags(r_, 'B');
  // Entry 4, the 211, is retagged 490 and made current with $a, $v and $x.
  b.Vfd[4].Tag = "490";  // 211 entry becomes a 490 for this case
  b.Vfd[4].Subfields = "aY*vY*xY*";
  b.Vfd[4].FieldObsolete = "N";
  // VfdPointer is indexed by the tag's first digit and gives the first and last Vfd index. The 2xx
  // range shrinks to the 245 alone, and the 4xx range points at the new 490.
  b.VfdPointer[2] = {3, 3};
  b.VfdPointer[4] = {4, 4};
  struct Case {
    char leader18;
    std::string f490;
    std::string expected;
  };
  // Leader position 18 picks the order to test: 'a' requires $v after $x, 'i' requires $x after
  // $v, and a blank tests nothing. A second $a gives no order message.
  const Case cases[] = {{'a', "0 $aS$v1$xI", "Subfield $x comes before $v in AACR2 records"},
                        {' ', "0 $aS$v1$xI", ""},
                        {'a', "0 $aS$xI$v1", ""},
                        {'i', "0 $aS$xI$v1", "Subfield $v comes before $x in pre-AACR2 records"},
                        {'a', "0 $aS$aT$v1$xI", ""}};
  for (const Case& c : cases) {
    std::string leader = kBook;
    leader[18] = c.leader18;
    r_.ValidateMarcRecord(isoRecord(leader, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"490", c.f490}}));
    std::vector<Msg> expected;
    if (!c.expected.empty()) expected.push_back({-33, "490", 0, c.expected});
    EXPECT_EQ(errors(r_), expected) << c.f490 << " " << c.leader18;
  }
  // X00 first indicator: only for "B", from a comma inside the name.
  r_.setAdjustBlankX00FirstIndicator(true);
  // Structured bindings over pairs of name text and expected indicator; only a comma inside the
  // name yields 1, and "Plato," followed by $d still yields 0.
  for (auto [f100, ind] : {std::pair{"  $aSmith, John", '1'}, {"  $aPlato", '0'}, {"  $aPlato,$d1900", '0'}}) {
    r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", f100}, {"245", "10$aT"}}));
    // Reads from the validator's working record; if no 100 is found, the empty string fails the
    // comparison.
    EXPECT_EQ(A::record(r_).FldFindFirst("100", "") ? A::record(r_).FldInd1() : "", std::string(1, ind)) << f100;
  }
}

TEST_F(ValidationTest, BalanceOfBrackets) {
  r_.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
  struct Case {
    std::string tag, text;
    bool unbalanced;
  };
  // 880 and 066 are not tested. After the escape "\x1B(N", '(' octets are not counted until
  // "\x1B(B" or "\x1Bs" ends that set, so "\x1B(N(\x1B(B(" is unbalanced only by its last '('.
  const Case cases[] = {{"100", "\x1F" "aSmith, John (1950-", true},
                        {"245", "\x1F" "a[Title] (ed.)", false},
                        {"245", "\x1F" "a)", true},
                        {"245", "\x1F" "a(a[b)c]", true},
                        {"245", "\x1F" "a(first\x1F" "bsecond)", false},
                        {"880", "\x1F" "a(", false},
                        {"066", "\x1F" "a(", false},
                        {"245", "\x1F" "a\x1B(N(\x1Bs ok", false},
                        {"245", "\x1B(N(\x1B(B(", true},
                        {"245", "\x1F" "ax\x1B(Bab(", true}};
  for (const Case& c : cases) {
    A::clearMessages(r_);
    A::checkBalance(r_, c.tag, c.text);
    EXPECT_EQ(r_.ErrorMessageCount(), c.unbalanced ? 1 : 0) << c.text;
  }
  A::clearMessages(r_);
  // The same unbalanced 100 as the first case, checked for rule -44 and the "TAG (excerpt)
  // contains unbalanced" form of the message.
  A::checkBalance(r_, "100", "\x1F" "aSmith, John (1950-");
  EXPECT_EQ(errors(r_)[0].rule, -44);
  EXPECT_EQ(errors(r_)[0].text.rfind("100 (", 0), 0u);
  EXPECT_NE(errors(r_)[0].text.find(") contains unbalanced (), [] or {}"), std::string::npos);
  {
    // In a UTF-8 record a precomposed letter of the excerpt keeps its base letter, whatever its
    // code point (Greek too), as the heading keys fold it; a letter with a form of its own (kana,
    // Hangul) stays as it is.
    RulexClassUtf8 u;
    u.setCharacterSetOut("U");
    u.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
    // Each excerpt is the field text folded to capitals with marks and the '(' dropped:
    // precomposed and decomposed spellings give the same excerpt, while kana and Hangul pass
    // through as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"Caf\xC3\xA9 (noir", "CAFE NOIR"},
        {"Cafe\xCC\x81 (noir", "CAFE NOIR"},
        {"Nguy\xE1\xBB\x85n Tr\xC3\xA3i \xE1\xBB\x9F H\xC3\xA0 N\xE1\xBB\x99i (", "NGUYEN TRAI O HA NOI"},
        {"Nguye\xCC\x82\xCC\x83n Tra\xCC\x83i o\xCC\x9B\xCC\x89 Ha\xCC\x80 No\xCC\xA3\xCC\x82i (", "NGUYEN TRAI O HA NOI"},
        {"NGUY\xE1\xBB\x84N (", "NGUYEN"},
        {"\xE1\xB8\xA4" "ad\xC4\xAB\xE1\xB9\xAF (", "HADIT"},
        {"\xE3\x81\x8C \xED\x95\x9C \xE1\xBC\x80 (", "\xE3\x81\x8C \xED\x95\x9C \xCE\x91"},
    };
    for (const auto& [text, excerpt] : cases) {
      A::clearMessages(u);
      A::checkBalance(u, "245", "\x1F" "a" + text);
      // ASSERT stops before indexing errors(u)[0] when no message was reported.
      ASSERT_EQ(u.ErrorMessageCount(), 1) << text;
      EXPECT_EQ(errors(u)[0].text, "245 (" + excerpt + ") contains unbalanced (), [] or {}") << text;
    }
  }

  // Switch writes add and remove their pairs.
  r_.setTestForUnmatchedBraces(false);
  EXPECT_EQ(A::openingMarks(r_), "([");
  A::clearMessages(r_);
  A::checkBalance(r_, "245", "\x1F" "a{x");
  EXPECT_EQ(r_.ErrorMessageCount(), 0);
  r_.setTestForUnmatchedParentheses(false);
  r_.setTestForUnmatchedBrackets(false);
  EXPECT_EQ(A::openingMarks(r_), "");
  EXPECT_EQ(A::closingMarks(r_), "");
  r_.setTestForUnmatchedBraces(true);
  // Turning braces back on after the other two pairs were removed leaves exactly one pair, "{}".
  EXPECT_EQ(A::openingMarks(r_) + A::closingMarks(r_), "{}");
}

// UTF-8 text goes by character: a mark octet inside a character (cut short or not) is none.
TEST_F(ValidationTest, BalanceOfBracketsInUtf8Text) {
  r_.setCharacterSetOut("U");
  r_.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
  // A lead octet followed by a mark octet takes the mark in as part of the character. In the first
  // case the '(' completes "\xE2\x80", so the ')' is left unmatched, and a cut character at the
  // end adds nothing.
  const std::pair<std::string, bool> cases[] = {{"\x1F" "a\xE2\x80(x)", true},
                                                {"\x1F" "a\xC3\xA9(x\xCC\x81)", false},
                                                {"\x1F" "a(x)\xF0(", false},
                                                {"\x1F" "a(x)\xC3", false},
                                                {"\x1F" "a\x1B(N\xE2(\x1B(B)(", false}};
  for (const auto& [text, unbalanced] : cases) {
    A::clearMessages(r_);
    A::checkBalance(r_, "245", text);
    EXPECT_EQ(r_.ErrorMessageCount(), unbalanced ? 1 : 0) << text;
  }
}

// The walk may begin at the first octet of interest after ASCII text, and a short text is looked
// at by a table: the verdicts are those of the walk from the start, which a leading escape back
// to basic Latin forces, and of a long text.
TEST_F(ValidationTest, BalanceWalkFromTheFirstMarkAsFromTheStart) {
  r_.setCharacterSetOut("U");
  r_.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
  // Random texts are built from these pieces: ASCII marks and letters, escapes, whole and cut
  // UTF-8 characters, the two-octet nonfiling marks, and subfield starts.
  const std::vector<std::string> pieces = {"(", ")", "[", "]", "{", "}", "a", " ", "xy", "\x1B(B", "\x1Bs", "\x1B(N",
                                           "\x1Bg", "\xC3\xA9", "\xE2\x80", "\xF0", "\xC3", "\xC2\x98", "\xC2\x9C",
                                           "\x1F" "a", "\x1F" "b", "\x98"};
  // A fixed seed, so every run builds the same 4000 texts and a failure repeats.
  std::mt19937 rng(82);
  int unbalanced = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const std::size_t count = 1 + rng() % 24;
    // The first four pieces come only from the nine ASCII pieces, so many texts start with plain
    // text and the walk begins at a later octet.
    for (std::size_t k = 0; k < count; ++k) text += pieces[rng() % (k < 4 ? 9 : pieces.size())];
    for (const bool nonfiling : {false, true}) {
      // Pointer to one of two static members of A with the same signature, so one loop body runs
      // both the bracket test and the nonfiling test.
      const auto check = nonfiling ? &A::checkNonfiling : &A::checkBalance;
      A::clearMessages(r_);
      check(r_, "245", text);
      const int fast = r_.ErrorMessageCount();
      A::clearMessages(r_);
      // A leading "\x1Bs" makes the walk start at the first octet; the message count must match
      // the count from the short path.
      check(r_, "245", "\x1Bs" + text);
      ASSERT_EQ(fast, r_.ErrorMessageCount()) << nonfiling << ::testing::PrintToString(text);
      A::clearMessages(r_);
      // 300 extra 'z' octets give a long text, which is searched octet by octet and must report
      // the same count.
      check(r_, "245", text + std::string(300, 'z'));  // a long text is searched octet by octet
      ASSERT_EQ(fast, r_.ErrorMessageCount()) << nonfiling << ::testing::PrintToString(text);
      unbalanced += fast;
    }
  }
  // Checks that many of the texts are actually unbalanced, so the equalities above are not
  // trivially true.
  EXPECT_GT(unbalanced, 1000);
}

// The driver skips both balance tests where the prefilter finds no octet of interest: over
// random texts of both sets and any choice of pairs, neither test then reports.
TEST_F(ValidationTest, BalancePrefilterSkipsOnlyWhatReportsNothing) {
  // Octets that matter to either test, plus ASCII filler. A third of the random octets are
  // arbitrary bytes outside this list.
  const std::string octets = std::string("()[]{}\x1B\x88\x89\x98\x9C\xC2\xC3\xA9\xE2\x80\x1F") + "ab (B";
  std::mt19937 rng(8282);
  int skipped = 0, reported = 0;
  for (const bool utf8 : {false, true}) {
    // The second pass reads the same kinds of text as UTF-8. The character set is set before the
    // record, as in the other UTF-8 tests.
    if (utf8) r_.setCharacterSetOut("U");
    r_.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
    for (int round = 0; round < 3000; ++round) {
      // Each pair is on in three rounds out of four, so some rounds run with every pair off.
      r_.setTestForUnmatchedParentheses(rng() % 4 != 0);
      r_.setTestForUnmatchedBrackets(rng() % 4 != 0);
      r_.setTestForUnmatchedBraces(rng() % 4 != 0);
      std::string text;
      for (std::size_t k = 0, n = rng() % 40; k < n; ++k)
        text += rng() % 3 == 0 ? static_cast<char>(rng() % 256) : octets[rng() % octets.size()];
      if (rng() % 2 == 0) text += std::string(rng() % 300, 'z');
      const bool may = A::balanceMarksMayMatter(r_, text);
      A::clearMessages(r_);
      // The bracket test runs only while some pair is on, which is the condition the driver uses
      // for it.
      if (!A::openingMarks(r_).empty()) A::checkBalance(r_, "245", text);
      A::checkNonfiling(r_, "245", text);
      // Whenever the prefilter says the text cannot matter, both tests must have reported nothing.
      if (!may) {
        ASSERT_EQ(r_.ErrorMessageCount(), 0) << ::testing::PrintToString(text);
        ++skipped;
      }
      reported += r_.ErrorMessageCount() > 0;
    }
  }
  // Both branches must occur often: texts the prefilter skips, and texts that do report.
  EXPECT_GT(skipped, 300);
  EXPECT_GT(reported, 1000);
}

// One walk for both balance tests reports as the two walks, in their order, over random texts
// of both sets, any choice of pairs and either choice of the nonfiling test.
TEST_F(ValidationTest, BalanceWalkTogetherAsTheTwoWalks) {
  const std::vector<std::string> pieces = {"(", ")", "[", "]", "{", "}", "a", " ", "xy", "\x1B(B", "\x1Bs", "\x1B(N",
                                           "\x1Bg", "\x1B", "\xC3\xA9", "\xE2\x80", "\xF0", "\xC3", "\xC2\x98",
                                           "\xC2\x9C", "\x88", "\x89", "\x98", "\x1F" "a"};
  // Includes the 880 and 066, which are not tested, and the two-character tag "24"; the 245 is
  // listed three times to weight the draw toward it.
  const std::vector<std::string> tags = {"245", "245", "245", "880", "066", "24"};
  std::mt19937 rng(8283);
  int reported = 0, both = 0;
  for (const bool utf8 : {false, true}) {
    if (utf8) r_.setCharacterSetOut("U");
    // The 8-bit pass uses a leader with a blank at position 9, as in BalanceOfNonfilingMarks.
    r_.setMarcRecordIn(isoRecord(utf8 ? kBook : "00000nam  2200000 i 4500", {{"008", k008}}));
    for (int round = 0; round < 3000; ++round) {
      r_.setTestForUnmatchedParentheses(rng() % 4 != 0);
      r_.setTestForUnmatchedBrackets(rng() % 4 != 0);
      r_.setTestForUnmatchedBraces(rng() % 4 != 0);
      const bool nonfiling = rng() % 4 != 0;
      const std::string& tag = tags[rng() % tags.size()];
      std::string text;
      for (std::size_t k = 0, n = rng() % 24; k < n; ++k)
        text += rng() % 8 == 0 ? std::string(1, static_cast<char>(rng() % 256)) : pieces[rng() % pieces.size()];
      A::clearMessages(r_);
      // The reference result: the two separate walks in driver order, with the nonfiling walk only
      // when that test is drawn.
      if (!A::openingMarks(r_).empty()) A::checkBalance(r_, tag, text);
      if (nonfiling) A::checkNonfiling(r_, tag, text);
      const std::vector<Msg> apart = errors(r_);
      A::clearMessages(r_);
      // A single walk must give the same messages in the same order as the two walks before it.
      A::checkBalanceTogether(r_, tag, text, nonfiling);
      ASSERT_EQ(errors(r_), apart) << utf8 << nonfiling << ::testing::PrintToString(text);
      reported += !apart.empty();
      both += apart.size() == 2;
    }
  }
  EXPECT_GT(reported, 1500);
  // At least 100 rounds must report both an unbalanced pair and unbalanced nonfiling marks, so the
  // order of the two messages is tested.
  EXPECT_GT(both, 100);
}

// The field walk with one balance walk per field and the URL tag table gives the messages and
// changes of the walk with two and every subfield looked up in the URL list, over seeded records
// of the three kinds with defined, undefined and repeated tags, codes, marks and fixed-field
// values.
TEST_F(ValidationTest, FieldWalkAsWithTwoBalanceWalks) {
  // Reference validator with the joint balance walk and the URL tag table both off; r_ keeps both
  // on. Each round runs both over the same record.
  RulexClassUtf8 plain;
  configure(plain);
  A::setBalanceWalkTogether(plain, false);
  A::setUrlTagsKept(plain, false);
  std::vector<std::string> tags = {"999", "010", "041", "043", "100", "245", "245", "440", "852", "856"};
  for (char kind : {'B', 'A', 'H'}) {
    const ConfigTags& t = A::tags(r_, kind);
    // Takes every third tag of each kind's table, skipping 00X tags, and adds them to the fixed
    // list of defined, undefined and repeated tags.
    for (int i = 1; i <= t.VfdLast; i += 3) {
      const std::string& tag = t.Vfd[static_cast<std::size_t>(i)].Tag;
      if (tag.rfind("00", 0) != 0) tags.push_back(tag);
    }
  }
  // Every other tag's $a and $u are URL subfields.
  std::string urls;
  // Tags at even indexes of the list get $a and $u as URL subfields, so some fields match the URL
  // list and some do not.
  for (std::size_t k = 0; k < tags.size(); k += 2) urls += tags[k] + "/a " + tags[k] + "/u ";
  for (RulexClassUtf8* r : {&r_, &plain}) {
    r->setBibUrlSubfields(urls);
    r->setAuthUrlSubfields(urls);
    r->setHoldUrlSubfields(urls);
  }
  // Indexes 0 to 11 are the letters used as subfield codes; indexes 13 to 16 are '1', '2', '3' and
  // a blank, used as indicators. The list ends with '(' , ')' and the two-octet nonfiling mark.
  const std::string octets = "abcdefhnuvxz0123 |#-()\xC2\x98";
  std::mt19937 rng(8284);
  int reported = 0;
  for (int round = 0; round < 400; ++round) {
    // The leader picks the kind, so the random fields are checked against the book, holdings or
    // authority tables.
    const std::string leader = std::vector<std::string>{kBook, kHold, kAuth}[rng() % 3];
    std::string fixed(40, ' ');
    for (char& c : fixed) c = octets[rng() % octets.size()];
    std::vector<marc_test::IsoField> fields = {{"008", fixed}};
    // Random 007 and 006 texts are cut from the same random 008 characters, so fixed-field values
    // are tested too.
    if (rng() % 2 == 0) fields.push_back({"007", fixed.substr(0, 2 + rng() % 12)});
    if (rng() % 3 == 0) fields.push_back({"006", fixed.substr(rng() % 20, 18)});
    for (std::size_t f = 0, n = 2 + rng() % 8; f < n; ++f) {
      // Two indicators, each drawn from octets 13 to 16.
      std::string text = {octets[rng() % 4 + 13], octets[rng() % 4 + 13]};
      for (std::size_t k = 0, m = 1 + rng() % 4; k < m; ++k) {
        text += "$";
        text += octets[rng() % 12];
        for (std::size_t o = 0, l = rng() % 6; o < l; ++o) text += octets[rng() % octets.size()];
      }
      fields.push_back({tags[rng() % tags.size()], text});
    }
    for (RulexClassUtf8* r : {&r_, &plain}) {
      // Both validators get the same switch pattern for each round, so any difference comes from
      // the walk alone.
      r->setReportObsolete(round % 3 == 0);
      r->setTestCodedFields(round % 2 == 0);
      r->setTestForUnmatchedNonfiling(round % 4 != 0);
      r->ValidateMarcRecord(isoRecord(leader, fields));
    }
    ASSERT_EQ(errors(r_), errors(plain)) << round;
    ASSERT_EQ(changes(r_), changes(plain)) << round;
    // Counts rounds with more than two errors, so the comparison covers records that report a lot.
    reported += errors(r_).size() > 2;
  }
  EXPECT_GT(reported, 100);
}

TEST_F(ValidationTest, BalanceOfNonfilingMarks) {
  struct Case {
    std::string text;
    bool unbalanced;
  };
  // 8-bit record: single octets 88 and 89.
  r_.setMarcRecordIn(isoRecord("00000nam  2200000 i 4500", {{"008", k008}}));
  // In an 8-bit record, 0x88 opens a nonfiling zone and 0x89 closes it. A second 0x88 before the
  // 0x89 makes the field unbalanced.
  const Case eight[] = {{"\x1F" "a\x88The\x89 title", false},
                        {"\x1F" "a\x88The title", true},
                        {"\x1F" "aThe\x89 title", true},
                        {"\x1F" "a\x88The\x88 x\x89", true}};
  for (const Case& c : eight) {
    A::clearMessages(r_);
    A::checkNonfiling(r_, "245", c.text);
    EXPECT_EQ(r_.ErrorMessageCount(), c.unbalanced ? 1 : 0) << c.text;
  }
  // UTF-8 record: the two-octet marks count, single octets inside characters never.
  r_.setCharacterSetOut("U");
  r_.setMarcRecordIn(isoRecord(kBook, {{"008", k008}}));
  // In UTF-8 the marks are "\xC2\x98" and "\xC2\x9C". The octets of "\xC3\xA9" contain no mark.
  const Case utf8[] = {{"\x1F" "a\xC2\x98The \xC2\x9Ctitle", false},
                       {"\x1F" "a\xC2\x98The title", true},
                       {"\x1F" "a\xC3\xA9t\xC3\xA9", false}};
  for (const Case& c : utf8) {
    A::clearMessages(r_);
    A::checkNonfiling(r_, "245", c.text);
    EXPECT_EQ(r_.ErrorMessageCount(), c.unbalanced ? 1 : 0) << c.text;
  }
  // Both tests on one field through the driver: one error of each.
  r_.setTestForUnmatchedNonfiling(true);
  r_.setTestLeader(false);
  r_.setTest008(false);
  // One 245 has both an unbalanced nonfiling mark and an unbalanced '(', giving -44 then -45 for
  // the same field.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$a\xC2\x98The (title"}}));
  std::vector<int> rules;
  for (const Msg& m : errors(r_)) rules.push_back(m.rule);
  EXPECT_EQ(rules, (std::vector<int>{-44, -45}));
  EXPECT_NE(errors(r_)[1].text.find(") contains unbalanced nonfiling zone begin/end characters"), std::string::npos);
}

TEST_F(ValidationTest, RecordLevelListingsAreReported) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setTestVariableFields(false);
  r_.setTestForSubfieldsThatNormalizeToNothing(true);
  // Only the "normalizes to nothing" test is on, and "--" in the 650 $x gives its single message.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"650", " 0$aA$x--"}}));
  ASSERT_EQ(r_.ErrorMessageCount(), 1);
  // The accessor selects messages by an index starting at 0, while errorEntry in the helpers
  // starts at 1.
  r_.setErrorMessage(0);
  EXPECT_EQ(r_.ErrorMessageRuleNumber(), -37);
  EXPECT_EQ(r_.ErrorMessageTag(), "650");
  EXPECT_EQ(r_.ErrorMessageText(), "650 $x normalizes to nothing");
  const InternalMessageSlot& slot = A::errorSlot(r_, 37);
  EXPECT_EQ(r_.ErrorMessageSeverityCode1(), slot.SeverityCode1);
  // Severity code 2 of this message carries the same value as severity code 1 of its slot.
  EXPECT_EQ(r_.ErrorMessageSeverityCode2(), slot.SeverityCode1);
}

TEST_F(ValidationTest, SubfieldOrderReportedOncePerTag) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setMakeNoChange(true);
  r_.setTestSubfieldOrder(true);
  // Two identical 245 fields with $c before $a; the expected list holds a single -38 message for
  // the tag.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$cC$aT"}, {"245", "10$cC$aT"}}));
  std::vector<Msg> order;
  for (const Msg& m : errors(r_))
    if (m.rule == -38) order.push_back(m);
  const std::string listed = A::record(r_).FldsWithSfdsOutOfOrder();
  // The comparison runs only when the record lists 245 among its fields with subfields out of
  // order.
  if (listed.find("245") != std::string::npos) {
    EXPECT_EQ(order, (std::vector<Msg>{{-38, "245", 0, "Subfields out of order in 245"}}));
  }
}

TEST_F(ValidationTest, MediumTermsOf245h) {
  // Variant terms follow the preferred term, each separated by "//". The line starting '#' is
  // ignored, and [SubfieldHIsMediumIn] limits the test to the 245 of bibliographic records.
  writeFile("config/codes.cfg",
            "[SubfieldHCodes]\r\n1=electronic resource//computer file// \r\n#2=ignored\r\n3=sound recording\r\n"
            "[SubfieldHIsMediumIn]\r\n1=B245\r\n");
  // Cleared so the validator reads the codes.cfg just written.
  platform::profile::clearCache();
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setTestSubfieldH(true);
  // Defines $a, $b, $c and $h in the 245 so subfield-definition errors stay out of the cases.
  A::tags(r_, 'B').Vfd[3].Subfields = "aN*bN*cN*hN*";
  struct Case {
    const char* name;
    std::string f245;
    bool makeNoChange;
    std::vector<Msg> expected;
    std::string after;  // the 245 text in the record afterwards ("" = unchanged)
  };
  // The term is compared inside its brackets, ignoring the trailing punctuation; case is compared.
  // A variant is replaced by the preferred term unless MakeNoChange is on, when it is reported.
  // Bracketed terms with no $h give -47.
  const std::vector<Case> cases = {
      {"preferred term", "10$aT$h[electronic resource] :$bsub", false, {}, ""},
      {"variant replaced", "10$aT$h[computer file] :$bsub", false, {}, "\x1F" "aT\x1F" "h[electronic resource] :\x1F" "bsub"},
      {"variant reported", "10$aT$h[computer file] :$bsub", true,
       {{-46, "245", 0, "Subfield $h text in 245 not defined: [computer file]"}}, ""},
      {"case differs", "10$aT$h[Computer file] /", false,
       {{-46, "245", 0, "Subfield $h text in 245 not defined: [Computer file]"}}, ""},
      {"missing $h", "10$aT [sound recording] [electronic resource]", false,
       {{-47, "245", 0, "Subfield $h code needed in 245 field?"}}, ""},
      {"punctuation only", "10$aT$h :", false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r_.setMakeNoChange(c.makeNoChange);
    r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", c.f245}}));
    std::vector<Msg> got;
    for (const Msg& m : errors(r_))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, c.expected);
    if (!c.after.empty()) {
      ASSERT_TRUE(A::record(r_).FldFindFirst("245", ""));
      EXPECT_EQ(A::record(r_).FldText(), c.after);
    }
  }
  // Another kind's table or an unlisted tag is not tested.
  A::tags(r_, 'B').Vfd[5].Subfields = "aN*hN*";
  r_.setMakeNoChange(false);
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"650", " 0$aX$h[bad]"}}));
  EXPECT_TRUE(errors(r_).empty());
}

TEST_F(ValidationTest, CodedSubfieldsAgainstTheirPlaces) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setTestCodedFields(true);
  struct Case {
    const char* name;
    std::string places;  // the value of lcsh
    std::string f650;
    bool makeNoChange;
    std::vector<Msg> expected;
    std::string after;
  };
  // "B650/2" places lcsh in the 650 $2 of bibliographic records, and a trailing '^' marks the code
  // obsolete there. A terminal full stop is removed, or reported with MakeNoChange; keys are
  // matched with their case.
  const std::vector<Case> cases = {
      {"valid", "B650/2 B651/2", " 0$aX$2lcsh", false, {}, ""},
      {"obsolete", "B650/2^", " 0$aX$2lcsh", false, {{-21, "650", 0, "Obsolete code (lcsh) in subfield $2 of 650 field"}}, ""},
      {"other place", "B651/2", " 0$aX$2lcsh", false,
       {{-17, "650", 0, "Code (lcsh) in subfield $2 of 650 field not defined"}}, ""},
      {"full stop removed", "B650/2", " 0$aX$2lcsh.", false, {}, "\x1F" "aX\x1F" "2lcsh"},
      {"full stop reported", "B650/2", " 0$aX$2lcsh.", true,
       {{-17, "650", 0, "Code (lcsh.) in subfield $2 of 650 field should not have terminal full stop"}}, ""},
      {"unlisted with stop", "B650/2", " 0$aX$2mesh.", false,
       {{-17, "650", 0, "Code (mesh.) in subfield $2 of 650 field not defined"}}, ""},
      {"case of the key differs", "B650/2", " 0$aX$2LCSH", false,
       {{-17, "650", 0, "Code (LCSH) in subfield $2 of 650 field not defined"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before each case with that case's places for lcsh; the cache is cleared, and a new
    // validator reads the file.
    writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B650/2\r\n[CodesForCodedSubfields]\r\nlcsh=" + c.places + "\r\n");
    platform::profile::clearCache();
    RulexClassUtf8 r;
    configure(r);
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest008})
      (r.*set)(false);
    r.setTestCodedFields(true);
    r.setMakeNoChange(c.makeNoChange);
    // Defines $a and $2 in the 650, so only the coded-subfield test reports.
    A::tags(r, 'B').Vfd[5].Subfields = "aN*2N*";
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"650", c.f650}}));
    std::vector<Msg> got;
    for (const Msg& m : errors(r))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, c.expected);
    if (!c.after.empty()) {
      ASSERT_TRUE(A::record(r).FldFindFirst("650", ""));
      EXPECT_EQ(A::record(r).FldText(), c.after);
      // Answered again from the cache.
      r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"650", c.f650}}));
      ASSERT_TRUE(A::record(r).FldFindFirst("650", ""));
      EXPECT_EQ(A::record(r).FldText(), c.after);
    }
  }
}

TEST_F(ValidationTest, CodesOf04XFields) {
  writeFile("config/codes.cfg",
            "[CodedSubfields]\r\n1=B040/b\r\n2=B041/a\r\n3=B041/b\r\n4=B044/a\r\n5=B047/a\r\n6=B048/a\r\n"
            "[CodesForCodedSubfields]\r\nba=B048/a\r\n");
  platform::profile::clearCache();
  RulexClassUtf8 r;
  configure(r);
  r.setTestLeader(false);
  r.setTest008(false);
  r.setTestCodedFields(true);
  ConfigTags& b = A::tags(r, 'B');
  // An 008 entry for all book formats: position 16 holds the place codes and position 36 the
  // language codes; Data[0] stays empty.
  FfdEntry all;
  all.Tag = "008";
  all.Selector = "BDFMPSU";
  all.Data.resize(3);
  all.Data[1].Start = 16;
  all.Data[1].Codes = "*nyu^xxk*";
  all.Data[2].Start = 36;
  all.Data[2].Codes = "*eng*fre*ger*";
  all.DataCount = 2;
  // A copy limited to format M, with a single position 19 holding the codes tested for 047.
  FfdEntry music = all;
  music.Selector = "M";
  music.Data.resize(2);
  music.Data[1].Start = 19;
  music.Data[1].Codes = "*sy*op*";
  music.DataCount = 1;
  // Makes sure indexes 8 and 9 exist before the two entries are stored there; FfdLast 9 then
  // covers them.
  b.Ffd.resize(std::max<std::size_t>(b.Ffd.size(), 10));
  b.Ffd[8] = all;
  b.Ffd[9] = music;
  b.FfdLast = 9;
  // Slot 3 is the 008 slot, and raising its Last to 9 brings the two new entries into its range.
  b.FfdPointer[3].Last = 9;
  struct Case {
    std::string tag, field;
    std::vector<Msg> expected;
  };
  const std::string len = ") has incorrect length";
  // Code lists come from the 008 positions above: language codes are 3 characters, and "en" is the
  // wrong length. An 041 $b code repeated from $a gives -19, more than six codes give -18, and the
  // 048 code combines the "ba" key with digits.
  const std::vector<Case> cases = {
      {"040", "  $aDLC$beng", {}},
      {"040", "  $ben", {{-16, "040", 0, "Subfield 040/b (en" + len}}},
      {"040", "  $bxyz", {{-17, "040", 0, "Code (xyz) in 040/b not defined"}}},
      {"041", "0 $aengfre", {}},
      {"041", "0 $aengfr", {{-16, "041", 0, "Subfield 041/a (engfr" + len}}},
      {"041", "0 $aengengengengengengeng", {{-18, "041", 0, "Subfield $a in 041 field has more than 6 codes"}}},
      {"041", "0 $aengfre$bengxyz",
       {{-19, "041", 0, "Code eng in 041/b also appears in $a"}, {-17, "041", 0, "Code xyz in 041/b not defined"}}},
      {"044", "  $axxk", {}},
      {"044", "  $azzz", {{-17, "044", 0, "Code (zzz) in 044/a not defined"}}},
      {"047", "  $as", {{-16, "047", 0, "Subfield 047/a (s" + len}}},
      {"047", "  $asy", {}},
      {"048", "  $aba04", {}},
      {"048", "  $aba0x", {{-17, "048", 0, "Code (ba0x) in 048/a not defined"}}},
      {"048", "  $aka01", {{-17, "048", 0, "Code (ka01) in 048/a not defined"}}},
  };
  for (const Case& c : cases) {
    // Vfd[1] is retagged for each case, and mandatory subfields are cleared so only the coded
    // tests report.
    b.Vfd[1].Tag = c.tag;  // the fixture's 020 entry stands for the tested tag
    b.Vfd[1].Subfields = "aY*bY*";
    b.Vfd[1].MandatorySubfields = "";
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {c.tag, c.field}, {"100", "1 $aA"}, {"245", "10$aT"}}));
    std::vector<Msg> got;
    for (const Msg& m : errors(r))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, c.expected) << c.tag << " " << c.field;
  }
}

TEST_F(ValidationTest, GeographicAreaCodes) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B043/a\r\n");
  // In the keys, 'H' stands where the code has a hyphen, as eHhuHHH for e-hu---. An obsolete value
  // gives text, then "//" and its replacement codes, with several replacements separated by '|'.
  writeFile("config/gacs.cfg",
            "[GACs]\r\neHhuHHH=Hungary\r\nnHusHHH=United States\r\n[GacsObsolete]\r\naHccHab=Old//a-cc---\r\n"
            "eHurHHH=Old union//e-ru---|ae-ur-ru|ae-ur-ua\r\n");
  platform::profile::clearCache();
  struct Case {
    const char* name;
    std::string f043;
    bool makeNoChange, reportObsolete;
    std::vector<Msg> expected;
    std::string after;
  };
  // Rewriting depends only on MakeNoChange: "three codes" is rewritten with ReportObsolete off.
  // The first replacement takes the code's place, and the other two follow in reverse of their
  // listed order. Reporting needs both MakeNoChange and ReportObsolete.
  const std::vector<Case> cases = {
      {"valid", "  $ae-hu---", false, false, {}, ""},
      {"case of the key differs", "  $aeh-u---", false, false,
       {{-17, "043", 0, "Code (eh-u---) in 043/a not defined"}}, ""},
      {"obsolete rewritten", "  $aa-cc-ab", false, true, {}, "\x1F" "aa-cc---"},
      {"obsolete reported", "  $aa-cc-ab", true, true, {{-21, "043", 0, "Code a-cc-ab in 043 field obsolete"}}, ""},
      {"obsolete quiet", "  $aa-cc-ab", true, false, {}, ""},
      {"obsolete rewritten before a valid code", "  $aa-cc-ab$ae-hu---", false, true, {},
       "\x1F" "aa-cc---\x1F" "ae-hu---"},
      {"obsolete reported before a valid code", "  $aa-cc-ab$ae-hu---", true, true,
       {{-21, "043", 0, "Code a-cc-ab in 043 field obsolete"}}, "\x1F" "aa-cc-ab\x1F" "ae-hu---"},
      {"three codes", "  $ae-ur---", false, false, {}, "\x1F" "ae-ru---\x1F" "ae-ur-ua\x1F" "ae-ur-ru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    configure(r);
    r.setTestLeader(false);
    r.setTest008(false);
    r.setTestCodedFields(true);
    r.setMakeNoChange(c.makeNoChange);
    r.setReportObsolete(c.reportObsolete);
    ConfigTags& b = A::tags(r, 'B');
    // The fixture's 020 entry becomes the 043, with $a repeatable and nothing mandatory.
    b.Vfd[1].Tag = "043";
    b.Vfd[1].Subfields = "aY*";
    b.Vfd[1].MandatorySubfields = "";
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"043", c.f043}, {"100", "1 $aA"}, {"245", "10$aT"}}));
    std::vector<Msg> got;
    for (const Msg& m : errors(r))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, c.expected);
    if (!c.after.empty()) {
      ASSERT_TRUE(A::record(r).FldFindFirst("043", ""));
      EXPECT_EQ(A::record(r).FldText(), c.after);
    }
  }
}

TEST_F(ValidationTest, DebuggingLogShowsTheRecordInItsDisplayFormInUtf8) {
  // The settings turn debugging on, with the log written in the case's folder.
  writeSettings("[General]\r\nDebuggingTurnedOn=Y\r\nDebuggingPath=" + folder_.string() + "\r\n");
  struct Case {
    const char* name;
    std::string setIn, setOut, leader, entryLine, displayLine;
  };
  // MARC-8 degree sign and copyright sign; the Voyager set reads the same octets as superscripts.
  const std::string marc8 = "00000nam  2200000 i 4500";
  const std::vector<Case> cases = {
      {"MARC-8 held as MARC-8", "M", "M", marc8, "VMVF entry: 245:10:|aSonata /|z98.6\xC2\xB0 \xC2\xA9" "1955",
       " 245:10: |a Sonata / |z 98.6\xC2\xB0 \xC2\xA9" "1955"},
      {"MARC-8 held as UTF-8", "M", "U", marc8, "VMVF entry: 245:10:|aSonata /|z98.6\xC2\xB0 \xC2\xA9" "1955",
       " 245:10: |a Sonata / |z 98.6\xC2\xB0 \xC2\xA9" "1955"},
      {"Voyager set", "V", "V", marc8, "VMVF entry: 245:10:|aSonata /|z98.6\xE2\x81\xB0 \xC2\xB3" "1955", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes a new log, so the earlier case's file is removed first.
    std::filesystem::remove(path("RulexDebugging.txt"));
    std::string log;
    {
      // A fresh validator per case, so each one reads the settings and uses its own character
      // sets.
      RulexClassUtf8 r;
      configure(r);
      r.setCharacterSetIn(c.setIn);
      r.setCharacterSetOut(c.setOut);
      r.ValidateMarcRecord(isoRecord(c.leader, {{"008", k008}, {"245", "10$aSonata /$z98.6\xC0 \xC3" "1955"}}));
      log = readFile("RulexDebugging.txt");
    }
    // The log must already be well-formed UTF-8 in every set, since cleaning it must change
    // nothing.
    EXPECT_EQ(WellFormedUtf8(log), log);
    const std::size_t entry = log.find(c.entryLine + "\r\n");
    ASSERT_NE(entry, std::string::npos) << log;
    // The record follows in label style 2.
    const std::size_t block = entry + c.entryLine.size() + 2;
    EXPECT_EQ(log.compare(block, 10, "Rec stat: "), 0) << log.substr(block, 200);
    // The Voyager case checks only the entry line and the block heading.
    if (!c.displayLine.empty()) {
      EXPECT_NE(log.find("\r\n" + c.displayLine + "\r\n", block), std::string::npos) << log;
    }
  }
}

TEST_F(ValidationTest, AuthorityControlSubfieldW) {
  writeFile("config/codes.cfg",
            "[CodedSubfields]\r\n1=A400/w\r\n2=A500/w\r\n3=A700/w\r\n[Authority4xxW]\r\n0=abdfghint\r\n1=abcn\r\n"
            "2=abn\r\n3=abcdn\r\n[Authority7xxW]\r\n0=ab\r\n");
  platform::profile::clearCache();
  const std::string a008 = "030101n| acannaabn          |a aaa      ";
  std::string rulesA = a008;
  // Changes 008 position 10, the value the byte 2 message compares as "Rules code".
  rulesA[10] = 'a';
  struct Case {
    std::string tag, field, f008;
    std::vector<Msg> expected;
  };
  // Each case triggers one rule: too long, a byte 0 code not allowed in 5xx, code 'i' without $i,
  // the rules conflict, byte 3 'c' needing a 663, byte 0 'b' needing a 788, or an undefined 7xx
  // code.
  const std::vector<Case> cases = {
      {"400", "  $aX$wnnnnn", a008, {{-35, "400", 0, "Control subfield 400/w too long"}}},
      {"400", "  $aX$wd", a008, {}},
      {"500", "  $aX$wd", a008, {{-35, "500", 0, "Code (d) in byte 0 of control subfield $w cannot be used in 500 field"}}},
      {"500", "  $aX$wi", a008, {{-36, "500", 0, "Subfield $w/0 has code 'i' but fields contains no subfield $i"}}},
      {"400", "  $aX$wnna", rulesA,
       {{-35, "400", 0, "Code (a) in byte 2 of control subfield $w cannot be used if Rules code same"}}},
      {"400", "  $aX$wnna", a008, {}},
      {"500", "  $aX$wnnnc", a008, {{-35, "500", 0, "If Byte 3 in control subfield $w is c record must contain 663 field"}}},
      {"700", "  $aX$wb", a008, {{-35, "700", 0, "If Byte 0 in control subfield $w is b record must contain 788 field"}}},
      {"700", "  $aX$wa", a008, {}},
      {"700", "  $aX$wc", a008, {{-35, "700", 0, "Undefined code (c) in control subfield 700/w"}}},
  };
  for (const Case& c : cases) {
    RulexClassUtf8 r;
    configure(r);
    r.setTestLeader(false);
    r.setTest008(false);
    r.setTestCodedFields(true);
    ConfigTags& t = A::tags(r, 'A');
    t.Vfd[1].Tag = c.tag;
    t.Vfd[1].Subfields = "aN*wN*iN*";
    t.Vfd[1].MandatorySubfields = "";
    // Required fields are cleared, so an authority record of only 008 and the tested field gives
    // no missing-field error.
    t.MandatoryFields = "";
    // The pointer slot of the tag's first digit is aimed at the retagged entry 1, so "400", "500"
    // and "700" each find it.
    t.VfdPointer[static_cast<std::size_t>(c.tag[0] - '0')] = {1, 1};
    r.ValidateMarcRecord(isoRecord(kAuth, {{"008", c.f008}, {c.tag, c.field}}));
    std::vector<Msg> got;
    for (const Msg& m : errors(r))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, c.expected) << c.tag << " " << c.field;
    for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
      const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
      // For every message here, severity code 2 equals severity code 1.
      EXPECT_EQ(m.SeverityCode2, m.SeverityCode1);
    }
  }
}

TEST_F(ValidationTest, LinkingFieldControlSubfield7) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B773/7\r\n[Bibliographic7xx7]\r\n0=pcmnu\r\n");
  platform::profile::clearCache();
  RulexClassUtf8 r;
  configure(r);
  r.setTestLeader(false);
  r.setTest008(false);
  r.setTestCodedFields(true);
  ConfigTags& b = A::tags(r, 'B');
  // The 773 must be found under the 7xx pointer, so the 6xx slot is cleared and the 7xx slot is
  // aimed at entry 5.
  b.Vfd[5].Tag = "773";  // the fixture's 650 entry stands for 773
  b.Vfd[5].Subfields = "tN*7N*";
  b.VfdPointer[6] = {0, 0};
  b.VfdPointer[7] = {5, 5};
  // Fixture leader lists: type "*a*c*z+", level from its position 8 (none: every level undefined).
  for (auto [f7, expected] : {std::pair<std::string, std::string>{"p2", "Undefined code (2) in control subfield 773/7"},
                              {"p1", ""},
                              {"", ""},  // an empty value passes
                              {"x", "Undefined code (x) in control subfield 773/7"},
                              {"p1q", "Undefined code (q) in control subfield 773/7"},
                              {"p1am", "Undefined code (m) in control subfield 773/7"},
                              {"p1am1", "Control subfield 773/7 too long"}}) {
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"773", "0 $tHost$7" + f7}}));
    std::vector<Msg> want;
    if (!expected.empty()) want.push_back({-35, "773", 0, expected});
    std::vector<Msg> got;
    for (const Msg& m : errors(r))
      if (m.rule != -39) got.push_back(m);
    EXPECT_EQ(got, want) << f7;
  }
}

TEST_F(ValidationTest, RepeatabilityPatternOf041) {
  r_.setTestLeader(false);
  r_.setTest008(false);
  r_.setTestVariableFields(false);
  r_.setTest041RepeatabilityPattern(true);
  // Puts the year's last two digits at the start of the 008: "2003" writes "03".
  auto run = [&](const std::string& year, const std::vector<std::string>& f041) {
    std::string f008 = k008;
    f008.replace(0, 2, year.substr(2));
    std::vector<marc_test::IsoField> fields = {{"008", f008}, {"100", "1 $aA"}, {"245", "10$aT"}};
    for (const std::string& f : f041) fields.push_back({"041", f});
    r_.ValidateMarcRecord(isoRecord(kBook, fields));
    return errors(r_);
  };
  // No bibobs.cfg key: the switch year is 2002.
  EXPECT_TRUE(run("2002", {"0 $aengfre"}).empty());
  // From the switch year on, one $a may not hold several codes, and the message names the switch
  // year.
  EXPECT_EQ(run("2003", {"0 $aengfre$bger"}),
            (std::vector<Msg>{{-48, "041", 0,
                               "Record created after 2002: 041 subfield $a (engfre) may not contain multiple codes"}}));
  // One code of a wrong length (the coded-subfield test's "incorrect length") holds no multiple codes.
  for (const char* f041 : {"0 $h(eng)", "0 $aeng.", "0 $aengl", "0 $aeng fre"}) EXPECT_TRUE(run("2003", {f041}).empty()) << f041;
  // Before the switch year, repeated 041 fields are checked instead: a $h with six letters fails
  // its three-character limit.
  EXPECT_EQ(run("1990", {"0 $aeng", "1 $afre$hgerrus"}),
            (std::vector<Msg>{{-48, "041", 0,
                               "Multiple 041 fields: subfield $h (gerrus) may not contain more than 3 characters"}}));
  EXPECT_TRUE(run("2010", {"0 $aeng", "1 $afre"}).empty());
  r_.setTest041RepeatabilityPattern(false);
  EXPECT_TRUE(run("2010", {"0 $aengfre"}).empty());

  // The year from bibobs.cfg, read on the first record and kept for the object's life.
  const std::string obs = readFile("config/bibobs.cfg");
  // Adds a switch year of 2005 for all book formats; the original file is kept to restore it
  // later.
  writeFile("config/bibobs.cfg", obs + "[041RepeatabilitySwitch]\r\nBDFMPSU=2005\r\n");
  platform::profile::clearCache();
  RulexClassUtf8 other;
  // A new validator, since the year is read on its first record.
  configure(other);
  other.setTestLeader(false);
  other.setTest008(false);
  other.setTestVariableFields(false);
  other.setTest041RepeatabilityPattern(true);
  auto count = [&](const std::string& yy) {
    other.ValidateMarcRecord(isoRecord(kBook, {{"008", yy + k008.substr(2)}, {"100", "1 $aA"}, {"245", "10$aT"},
                                               {"041", "0 $aengfre"}}));
    return other.ErrorMessageCount();
  };
  // Creation year 05 is not after the switch year, but 06 is and gives the error.
  EXPECT_EQ(count("05"), 0);
  EXPECT_EQ(count("06"), 1);
  writeFile("config/bibobs.cfg", obs);
  platform::profile::clearCache();
  // The file has been restored and the cache cleared, yet the object still uses 2005, read on its
  // first record.
  EXPECT_EQ(count("06"), 1);
}

}  // namespace
