// Characters not wanted, the diacritic test, $6 linkage and URL subfields.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/ui.h"
#include "rulex_test_support.h"
#include "support/local_time.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

const std::string kBook8 = "00000nam  2200000 i 4500";  // MARC-8

struct ContentMsg {
  int rule;
  std::string tag;
  std::string text;
  bool operator==(const ContentMsg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ContentMsg& m) {
  return os << "{" << m.rule << ", " << m.tag << ", \"" << m.text << "\"}";
}

std::vector<ContentMsg> contentErrors(const RulexClassUtf8& r) {
  std::vector<ContentMsg> out;
  for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
    const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
    out.push_back({m.RuleNumber, m.Tag, m.Text});
  }
  return out;
}

std::vector<std::string> texts(const RulexClassUtf8& r) {
  std::vector<std::string> out;
  for (const ContentMsg& m : contentErrors(r)) out.push_back(m.text);
  return out;
}

// The fixture tables in the case's folder; every test of the field walk off.
class FieldContentTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    useFixtureTables(r_);
    writeFile("config/URLs.cfg",
              "[BibUrlsNotToTest]\n1=http://skip.example.org/*\n[AuthUrlsNotToTest]\n1=*nowhere*\n");
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestIndicators,
                     &RulexClassUtf8::setTestSubfields, &RulexClassUtf8::setTestCodedFields,
                     &RulexClassUtf8::setReportObsolete, &RulexClassUtf8::setMakeNoChange,
                     &RulexClassUtf8::setReplace005IfRecordModified, &RulexClassUtf8::setTestSubfieldOrder,
                     &RulexClassUtf8::setTestInitialArticles, &RulexClassUtf8::setTestForBlankSubfieldCodes,
                     &RulexClassUtf8::setTestSubfieldH, &RulexClassUtf8::setTestForSubfieldsThatNormalizeToNothing,
                     &RulexClassUtf8::setTestLeadingSubfieldCode, &RulexClassUtf8::setTestFieldOrder,
                     &RulexClassUtf8::setTest041RepeatabilityPattern, &RulexClassUtf8::setTestUrlsForParens})
      (r_.*set)(false);
    r_.setMinimumSeverityLevel1(0);
    r_.setMinimumSeverityLevel2(0);
    A::loadConfigurationIfNeeded(r_);
  }
  void TearDown() override {
    platform::setClock({});
    RulexTest::TearDown();
  }
  // Loads the record with an 008 in front (a shorter record string is rejected).
  void load(const std::string& leader, std::vector<marc_test::IsoField> fields) {
    fields.insert(fields.begin(), {"008", k008});
    r_.setMarcRecordIn(isoRecord(leader, fields));
    A::clearMessages(r_);
  }
  void setField(const std::string& tag, const std::string& text) {
    Utf8MarcRecordClass& m = A::record(r_);
    ASSERT_TRUE(m.FldFindFirst(tag, ""));
    m.setFldText(text);
  }
  std::string fieldText(const std::string& tag) {
    Utf8MarcRecordClass& m = A::record(r_);
    return m.FldFindFirst(tag, "") ? m.FldText() : std::string("(none)");
  }

  RulexClassUtf8 r_;
};

// ---- Characters not wanted ----------------------------------------------------------------------

TEST_F(FieldContentTest, CharactersNotWantedListText) {
  const std::pair<const char*, const char*> cases[] = {
      {"XA0/nbsp", "D160/nbsp"},
      {"D160/nbsp", "D160/nbsp"},
      {"HA0/nbsp", "D160/nbsp"},
      {"U+00A0/nbsp", "U00A0/nbsp"},
      {"U00A0/nbsp", "U00A0/nbsp"},
      {"U+D834DD1E/clef", "UD834DD1E/clef"},  // above U+FFFF: the surrogate pair
      {"#/hash////XA0/nbsp", "#/hash//D160/nbsp"},
      {"XA0{245}/nbsp", "D160{245}/nbsp"},
      {"XA0/nbsp{245}", "D160{245}/nbsp"},
      {"XA0/nbsp/U+0020", "D160/nbsp/ "},
      {"XA0/nbsp/u+002d", "D160/nbsp/-"},
      {"D/letter D//X/letter X//U/letter U", "D/letter D//X/letter X//U/letter U"},
      {"D12x/form feed", "D12/form feed"},
      {"#", "#/#"},                                // a code alone names itself
      {"\xC3\xA9/e acute", "\xC3\xA9/e acute"},  // a literal of two octets stays whole
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    r_.setBibCharactersNotWanted(in);
    EXPECT_EQ(r_.BibCharactersNotWanted(), out) << in;
    r_.setBibCharactersNotWanted(r_.BibCharactersNotWanted());
    EXPECT_EQ(r_.BibCharactersNotWanted(), out) << "parsed again: " << in;
  }
  r_.setBibCharactersNotWanted("U+00A0{-500/a}/nbsp");
  const CharacterNotWantedEntry& e = A::bibCharacterNotWanted(r_, 0);
  EXPECT_EQ(e.Kind, "U");
  EXPECT_EQ(e.Character, "\xC2\xA0");
  EXPECT_EQ(e.Tags, "{-500/a}");
  EXPECT_TRUE(e.MinusMark);
  EXPECT_EQ(r_.CharactersNotWanted(), r_.BibCharactersNotWanted());
  r_.setAuthCharactersNotWanted("#/a");
  r_.setHoldCharactersNotWanted("#/h");
  EXPECT_EQ(r_.AuthCharactersNotWanted(), "#/a");
  EXPECT_EQ(r_.HoldCharactersNotWanted(), "#/h");

  // A code above 255 raises 5; the entries before it stay.
  EXPECT_EQ(raised([&] { r_.setBibCharactersNotWanted("#/hash//D300/big//$/dollar"); }).number(), 5);
  EXPECT_EQ(r_.BibCharactersNotWanted(), "#/hash");
  EXPECT_EQ(raised([&] { r_.setBibCharactersNotWanted("X100/big"); }).number(), 5);
  EXPECT_EQ(raised([&] { r_.setBibCharactersNotWanted("U+/none"); }).number(), 5);
}

TEST_F(FieldContentTest, CharactersNotWantedFromTheSettingsFile) {
  std::filesystem::copy_file(fixturePath("validate/settings/RULEX.INI"), path("RULEX.INI"));
  platform::profile::clearCache();
  r_.setHoldCharactersNotWanted("#/kept");
  r_.ReadSettings();
  // A blank replacement inside the list stays; "/ " at the end of the value is trimmed away by
  // the settings file and the entry loses its replacement.
  EXPECT_EQ(r_.BibCharactersNotWanted(), "D160{245}/nbsp/ //U00A0{-500/a}/nbsp//D9/tab/ //#/hash");
  EXPECT_EQ(r_.AuthCharactersNotWanted(), "U00A0/nbsp//@{-100,110}/at sign");
  EXPECT_EQ(r_.HoldCharactersNotWanted(), "#/kept");  // NONE leaves the list alone
  // Written back and read again: the same lists.
  r_.WriteSettings();
  RulexClassUtf8 again;
  again.ReadSettings();
  EXPECT_EQ(again.BibCharactersNotWanted(), r_.BibCharactersNotWanted());
  EXPECT_EQ(again.AuthCharactersNotWanted(), r_.AuthCharactersNotWanted());
}

TEST_F(FieldContentTest, CharactersNotWantedTagLists) {
  r_.setMakeNoChange(true);
  const std::vector<marc_test::IsoField> fields = {{"001", "a#"},
                                                   {"245", "10$a#T$c#x"},
                                                   {"500", "  $a#n$b#"},
                                                   {"880", "  $6245-01$a#"}};
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"#/hash",
       {"Invalid character (hash) in 245/c", "Invalid character (hash) in 245/a", "Invalid character (hash) in 500/b",
        "Invalid character (hash) in 500/a"}},
      {"#{-245}/hash", {}},
      {"#{-500/a}/hash", {"Invalid character (hash) in 500/a"}},
      {"#{500/a}/hash",
       {"Invalid character (hash) in 245/c", "Invalid character (hash) in 245/a", "Invalid character (hash) in 500/b"}},
      {"#{245}/hash",
       {"Invalid character (hash) in 245", "Invalid character (hash) in 500/b", "Invalid character (hash) in 500/a"}},
      {"#{245/a,245}/hash",
       {"Invalid character (hash) in 245/c", "Invalid character (hash) in 500/b", "Invalid character (hash) in 500/a"}},
      {"#/hash/", {"Invalid character (hash) in 245/c", "Invalid character (hash) in 245/a",
                   "Invalid character (hash) in 500/b", "Invalid character (hash) in 500/a"}},
  };
  for (const auto& [list, expected] : cases) {
    r_.setBibCharactersNotWanted(list);
    load(kBook, fields);
    A::checkCharactersNotWanted(r_);
    EXPECT_EQ(texts(r_), expected) << list;
  }
  // Without MakeNoChange an empty replacement is still only reported.
  r_.setMakeNoChange(false);
  r_.setBibCharactersNotWanted("#/hash/");
  load(kBook, fields);
  A::checkCharactersNotWanted(r_);
  EXPECT_EQ(r_.ErrorMessageCount(), 4);
  EXPECT_EQ(fieldText("245"), "\x1F" "a#T\x1F" "c#x");
  const ValidationMessage& m = A::errorEntry(r_, 1);
  EXPECT_EQ(m.RuleNumber, -42);
  EXPECT_EQ(m.Tag, "245");
}

TEST_F(FieldContentTest, CharactersNotWantedCorrections) {
  r_.setCharacterSetOut("U");
  // A U entry with a replacement corrects the record silently. (Loading substitutes a no-break
  // space in a UTF-8 record, so the field gets it afterwards.)
  r_.setBibCharactersNotWanted("U+00A0/nbsp/U+0020");
  load(kBook, {{"100", "1 $aA"}, {"245", "10$aA"}});
  setField("245", "\x1F" "aA\xC2\xA0" "B\xC2\xA0" "C\x1F" "cC");
  r_.ValidateMarcRecord("");
  EXPECT_TRUE(contentErrors(r_).empty());
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
  EXPECT_TRUE(r_.MarcRecordModified());
  EXPECT_EQ(fieldText("245"), "\x1F" "aA B C\x1F" "cC");

  // With MakeNoChange the same entry is reported once per subfield, the last subfield first.
  r_.setMakeNoChange(true);
  load(kBook, {{"100", "1 $aA"}, {"245", "10$aA"}});
  setField("245", "\x1F" "aA\xC2\xA0" "B\xC2\xA0" "C\x1F" "bD\x1F" "cE\xC2\xA0" "F");
  r_.ValidateMarcRecord("");
  EXPECT_EQ(contentErrors(r_), (std::vector<ContentMsg>{{-42, "245", "Invalid character (nbsp) in 245/c"},
                                          {-42, "245", "Invalid character (nbsp) in 245/a"}}));
  EXPECT_FALSE(r_.MarcRecordModified());
  r_.setMakeNoChange(false);

  // A whole-tag entry replaces in subfield data only, never a code.
  r_.setBibCharactersNotWanted("a{245}/letter a/b");
  load(kBook, {{"245", "10$aabc$ca"}, {"500", "  $aa"}});
  A::checkCharactersNotWanted(r_);
  EXPECT_EQ(fieldText("245"), "\x1F" "abbc\x1F" "cb");
  EXPECT_EQ(fieldText("500"), "\x1F" "ab");  // subfield by subfield elsewhere
  EXPECT_EQ(r_.ErrorMessageCount(), 0);

  // An octet entry inside a UTF-8 sequence is reported, never replaced.
  r_.setBibCharactersNotWanted("XA0/nbsp/U+0020//XB0/ring/o");
  load(kBook, {{"245", "10$aA"}, {"500", "  $aA\xC2\xB0"}});
  setField("245", "\x1F" "aA\xC2\xA0" "B");
  A::checkCharactersNotWanted(r_);
  EXPECT_EQ(texts(r_), (std::vector<std::string>{"Invalid character (nbsp) in 245/a", "Invalid character (ring) in 500/a"}));
  EXPECT_EQ(fieldText("245"), "\x1F" "aA\xC2\xA0" "B");
  EXPECT_EQ(fieldText("500"), "\x1F" "aA\xC2\xB0");
  EXPECT_FALSE(r_.MarcRecordModified());

  // Structural characters: never sought, never put in.
  r_.setBibCharactersNotWanted("X1F/delimiter/x//#/hash/U+001E");
  load(kBook, {{"245", "10$aA#$bB"}});
  A::checkCharactersNotWanted(r_);
  EXPECT_EQ(texts(r_), (std::vector<std::string>{"Invalid character (hash) in 245/a"}));
  EXPECT_EQ(fieldText("245"), "\x1F" "aA#\x1F" "bB");

  // Every occurrence present is replaced once; control fields and 880 stay.
  r_.setBibCharactersNotWanted("#/hash/##");
  load(kBook, {{"001", "x#"}, {"245", "10$a#a#"}, {"880", "  $6245-01$a#"}});
  A::checkCharactersNotWanted(r_);
  EXPECT_EQ(fieldText("245"), "\x1F" "a##a##");
  EXPECT_EQ(fieldText("001"), "x#");
  EXPECT_EQ(fieldText("880"), "\x1F" "6245-01\x1F" "a#");

  // An empty list is not tested at all.
  std::vector<std::string> seen;
  r_.setSeamObserver([&](std::string_view name) { seen.emplace_back(name); });
  r_.setBibCharactersNotWanted("");
  r_.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"245", "10$aA"}}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "CheckCharactersNotWanted"), 0);
}

TEST_F(FieldContentTest, CorrectionOfCharactersNotWantedRenews005) {
  platform::setClock([] { return localTimePoint(2026, 3, 4, 5, 6, 7); });
  r_.setReplace005IfRecordModified(true);
  r_.setBibCharactersNotWanted("#/hash/-");
  r_.ValidateMarcRecord(isoRecord(kBook, {{"005", "20030415103000.0"}, {"008", k008}, {"245", "10$aA#B"}}));
  ASSERT_EQ(r_.ChangeMessageCount(), 1);
  EXPECT_EQ(A::changeEntry(r_, 1).Text, "005 field changed");
  EXPECT_EQ(fieldText("005"), "20260304050607.0");
  EXPECT_EQ(fieldText("245"), "\x1F" "aA-B");
  // With nothing to correct the 005 stays.
  r_.ValidateMarcRecord(isoRecord(kBook, {{"005", "20030415103000.0"}, {"008", k008}, {"245", "10$aAB"}}));
  EXPECT_EQ(r_.ChangeMessageCount(), 0);
  EXPECT_EQ(fieldText("005"), "20030415103000.0");
}

// ---- $6 linkage ----------------------------------------------------------------------------------

TEST_F(FieldContentTest, Subfield6Linkage) {
  const std::string bad = " has improperly-formatted subfield $6 (";
  struct Case {
    const char* name;
    std::vector<marc_test::IsoField> fields;
    std::vector<ContentMsg> expected;
  };
  const std::vector<Case> cases = {
      {"pair", {{"245", "10$6880-01$aT"}, {"880", "10$6245-01/(N$aX"}}, {}},
      {"other tag",
       {{"245", "10$6880-01$aT"}, {"880", "10$6246-01$aX"}},
       {{-53, "880", "880 subfield $6 (246-01) doesn't match corresponding field information"}}},
      {"number used twice",
       {{"245", "10$6880-01$aT"}, {"246", "10$6880-01$aT"}, {"880", "10$6245-01$aX"}},
       {{-53, "246", "246 contains '880-1'; already used once"}}},
      {"direction outside 880", {{"100", "1 $6880-01/r$aA"}},
       {{-53, "100", "100" + bad + "directionality code only allowed in 880 fields)"}}},
      {"script code", {{"880", "1 $6100-01/(Q$aA"}},
       {{-53, "880", "880" + bad + "script code (Q not recognized)"}}},
      {"five characters", {{"100", "1 $6880-1$aA"}}, {{-53, "100", "100" + bad + "length not correct)"}}},
      {"no hyphen", {{"100", "1 $6880_01$aA"}}, {{-53, "100", "100" + bad + "no hyphen)"}}},
      {"hyphen place", {{"100", "1 $688-001$aA"}}, {{-53, "100", "100" + bad + "hyphen not in right place)"}}},
      {"letters", {{"100", "1 $6a!B-01$aA"}, {"700", "1 $6880-0x$aA"}},
       {{-53, "100", "100" + bad + "tag must be numeric)"}, {-53, "700", "700" + bad + "sequence number must be numeric)"}}},
      {"a tag of letters linked", {{"245", "10$aT"}, {"LKR", "  $6880-01$aUP"}, {"880", "  $6LKR-01$aUP"}}, {}},
      {"number 00", {{"245", "10$6880-00$aT"}, {"880", "10$6245-00$aX"}},
       {{-53, "245", "245" + bad + "no sequential number after hyphen)"}}},
      {"missing partner", {{"245", "10$6880-01$aT"}, {"880", "10$aX"}},
       {{-53, "880", "880 has no subfield $6"}, {-53, "245", "245 subfield $6 refers to non-existent 880 field"}}},
      {"full forms", {{"245", "10$6880-02$aT"}, {"880", "10$6245-02/(3/r$aX"}, {"880", "10$6245-02/(B/x$aX"},
                      {"880", "10$6245-03/(4/r000$aX"}},
       {{-53, "880", "880" + bad + "orientation code x not recognized)"},
        {-53, "880", "880 subfield $6 (245-03/(4/r000) doesn't match corresponding field information"}}},
  };
  for (const Case& c : cases) {
    load(kBook, c.fields);
    A::checkLinkage(r_);
    EXPECT_EQ(contentErrors(r_), c.expected) << c.name;
  }
  // An extended Cyrillic 880 written in MARC-8 by the record object names the basic script.
  r_.setCharacterSetOut("M");
  load(kBook, {{"245", "10$6880-01$aT"}, {"880", "10$6245-01$a\xD2\x91\xD0\x96"}});
  EXPECT_EQ(fieldText("880").substr(0, 12), "\x1F" "6245-01/(N\x1F");
  A::checkLinkage(r_);
  EXPECT_TRUE(contentErrors(r_).empty()) << ::testing::PrintToString(contentErrors(r_));
  r_.setCharacterSetOut("U");
  // The severities and correction are those of slot 53.
  load(kBook, {{"880", "10$aX"}});
  A::checkLinkage(r_);
  ASSERT_EQ(r_.ErrorMessageCount(), 1);
  r_.setErrorMessage(0);
  EXPECT_EQ(r_.ErrorMessageSeverityCode1(), A::errorSlot(r_, 53).SeverityCode1);
  EXPECT_EQ(r_.ErrorMessageOperatorCorrection(), A::errorSlot(r_, 53).OperatorCorrection);
}

// ---- Diacritics -----------------------------------------------------------------------------------

class DiacriticTest : public FieldContentTest {
 protected:
  void readDiacritics(const std::string& characterSetOut) {
    r_.setCharacterSetOut(characterSetOut);
    writeFile("config/diacritics.cfg",
              "acute\t&HE2\t&H0301\ta e i o u\n"
              "grave\t&HE1\t&H0300\ta e\n"
              "ligature\t&HEB/&HEC\t&HFE20/&HFE21\tts dz\n"
              "dot pair\t&HF2\t&H0323\tae o\n"
              "[Doubles]\n"
              "acute and grave\t&HE2/&HE1\t&H0301/&H0300\ta\n");
    r_.ReadAdditionalConfigurationDiacritics();
  }
  std::vector<std::string> check(const std::string& leader, const std::string& f245) {
    load(leader, {{"245", f245}});
    A::checkDiacritics(r_);
    return texts(r_);
  }
};

TEST_F(DiacriticTest, EightBitText) {
  readDiacritics("");
  struct Case {
    const char* f245;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"10$a\xE2" "etude", {}},
      {"10$aCaf\xE2", {"245 (CAF) contains 'acute' with no associated base character (|a Caf#)"}},
      {"10$aThe \xE2X-ray", {"245 (THE X RAY) contains 'acute' on unrecognized base character 'x' (|a The #X-ray)"}},
      {"10$aThe \xE2X and \xE2X",
       {"245 (THE X AND X) contains 'acute' on unrecognized base character 'x' (|a The #X and X)",
        "245 (THE X AND X) contains 'acute' on unrecognized base character 'x' (X and #X)"}},
      {"10$aNo\xE1\xE2" "el",
       {"245 (NOEL) contains unknown diacritic combination (grave+acute) on base character 'e' (|a No#\xE9l)"}},
      {"10$aNo\xE2\xE1" "el",  // listed, not on e
       {"245 (NOEL) contains unknown diacritic combination (acute+grave) on base character 'e' (|a No#el)"}},
      {"10$a\xEBt\xECs and \xEBtx",
       {"245 (TS AND TX) has first half of 'ligature' not followed by second half (ts and #tx)"}},
      {"10$ax\xECs", {"245 (XS) has second half of 'ligature' not preceded by first half  (|a x#s)"}},
      {"10$a\xF2" "ae \xF2" "ax",
       {"245 (AE AX) contains 'dot pair' not accompanied by defined base character paira (|a ae #ax)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(kBook8, c.f245), c.expected) << c.f245;
}

TEST_F(DiacriticTest, Utf8Text) {
  readDiacritics("U");
  struct Case {
    const char* f245;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"10$ae\xCC\x81tude", {}},
      {"10$a\xCC\x81" "b$b\xCC\x81" "c",  // the code letter is the base
       {"245 (B C) contains 'acute' on unrecognized base character 'b' (a \xCC\x81" "b |b #c)"}},
      {"10$a\xD0\x96X\xCC\x81", {}},
      {"10$aZX\xCC\x81", {"245 (ZX) contains 'acute' on unrecognized base character 'x' (|a ZX#)"}},
      {"10$at\xEF\xB8\xA0s\xEF\xB8\xA1 t\xEF\xB8\xA0sx",
       {"245 (TS TSX) has first half of 'ligature' not followed by second half (|a t\xEF\xB8\xA0s\xEF\xB8\xA1 t#sx)"}},
      {"10$ae\xCC\x80\xCC\x81",
       {"245 (E) contains unknown diacritic combination (grave+acute) on base character 'e' (|a e\xCC\x80#)"}},
      // The context quotes the record's own characters, whole.
      {"10$aAna M Rodri\xCC\x81guez ZX\xCC\x81 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C",
       {"245 (ANA M RODRIGUEZ ZX \xD0\x96) contains 'acute' on unrecognized base character 'x' "
        "(guez ZX# \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C)"}},
      {"10$aa\xCC\xA3" "e a\xCC\xA3x",
       {"245 (AE AX) contains 'dot pair' accompanied by undefined base character pair 'a' (|a a\xCC\xA3" "e a#x)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(kBook, c.f245), c.expected) << c.f245;
  // A MARC-8 record validated in UTF-8 is tested in its UTF-8 form.
  EXPECT_EQ(check(kBook8, "10$aThe \xE2X-ray"),
            (std::vector<std::string>{
                "245 (THE X RAY) contains 'acute' on unrecognized base character 'x' (a The X#-ray)"}));
  // Below the minimum severity levels nothing is reported.
  r_.setMinimumSeverityLevel1(99);
  r_.setMinimumSeverityLevel2(99);
  EXPECT_TRUE(check(kBook, "10$aZX\xCC\x81").empty());
}

// Stacked marks keep their order (MARC-8 E3 E2 e is e, U+0302, U+0301): Vietnamese written as
// MARC 21 writes it draws no message from the shipped list, in either mode.
TEST_F(DiacriticTest, ShippedListTakesStackedMarksInTheirOrder) {
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/validation/diacritics.cfg", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(shipped.empty());
  for (const char* set : {"", "U"}) {
    r_.setCharacterSetOut(set);
    writeFile("config/diacritics.cfg", shipped);
    r_.ReadAdditionalConfigurationDiacritics();
    EXPECT_TRUE(check(kBook8, "10$aTi\xE3\xE2" "eng Vi\xF2\xE3" "et").empty()) << set;
    // Circumflex then dot below is the same text as dot below then circumflex.
    EXPECT_TRUE(check(kBook8, "10$aVi\xE3\xF2" "et").empty()) << set;
    // Breve with dot below and with hook above (Đặng, Thẳng).
    EXPECT_TRUE(check(kBook8, "10$a\xA3\xE6\xF2" "ang Th\xE6\xE0" "ang").empty()) << set;
    if (set[0] != 'U') continue;
    EXPECT_TRUE(check(kBook, "10$a\xC4\x90\xE1\xBA\xB7ng Th\xE1\xBA\xB3ng").empty());
    EXPECT_TRUE(check(kBook, "10$aTie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t").empty());
    EXPECT_TRUE(check(kBook, "10$aVie\xCC\x82\xCC\xA3t").empty());
    EXPECT_TRUE(check(kBook, "10$aTi\xE1\xBA\xBFng Vi\xE1\xBB\x87t").empty());
  }
}

// Every pair and triple of the marks that the shipped list combines, in every order, on "a" and
// "o", in both modes: a run passes exactly when, in canonical order, it is a listed combination
// whose bases hold the letter (marks of different combining classes commute; marks of one class
// keep their order). The classes are the Unicode standard's, written out here.
TEST_F(DiacriticTest, ShippedCombinationsInCanonicalOrder) {
  struct Mark {
    const char* ucs;
    char marc8;
    int cls;
  };
  const Mark marks[] = {{"\xCC\x82", '\xE3', 230}, {"\xCC\x81", '\xE2', 230}, {"\xCC\x80", '\xE1', 230},
                        {"\xCC\x83", '\xE4', 230}, {"\xCC\x89", '\xE0', 230}, {"\xCC\x86", '\xE6', 230},
                        {"\xCC\xA3", '\xF2', 220}, {"\xCC\x84", '\xE5', 230}, {"\xCC\x88", '\xE8', 230},
                        {"\xCC\x9C", '\xF8', 220}};
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/validation/diacritics.cfg", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The listed combinations: marks (indexes into marks) and bases, from the [Doubles] lines.
  struct Listed {
    std::vector<std::size_t> marks;
    std::string bases;
  };
  std::vector<Listed> listed;
  std::istringstream lines(shipped.substr(shipped.find("[Doubles]")));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '[' || line[0] == '#') continue;
    std::vector<std::string> columns;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');)
      if (!cell.empty()) columns.push_back(cell);
    ASSERT_EQ(columns.size(), 4u) << line;
    Listed l{{}, " " + columns[3] + " "};
    for (std::size_t at = 0; at < columns[1].size(); at += 5) {
      const char octet = static_cast<char>(std::stoi(columns[1].substr(at + 2, 2), nullptr, 16));
      std::size_t k = 0;
      while (k < std::size(marks) && marks[k].marc8 != octet) ++k;
      ASSERT_LT(k, std::size(marks)) << line;
      l.marks.push_back(k);
    }
    listed.push_back(l);
  }
  ASSERT_EQ(listed.size(), 14u);
  // Canonical order: a mark moves before the marks of a higher class it follows.
  auto canonical = [&](std::vector<std::size_t> run) {
    std::stable_sort(run.begin(), run.end(), [&](std::size_t x, std::size_t y) { return marks[x].cls < marks[y].cls; });
    return run;
  };
  auto passes = [&](const std::vector<std::size_t>& run, char base) {
    for (const Listed& l : listed)
      if (canonical(l.marks) == canonical(run) && l.bases.find(std::string(" ") + base + " ") != std::string::npos)
        return true;
    return false;
  };
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t x = 0; x < std::size(marks); ++x)
    for (std::size_t y = 0; y < std::size(marks); ++y) {
      runs.push_back({x, y});
      for (std::size_t z = 0; z < std::size(marks); ++z) runs.push_back({x, y, z});
    }
  int passed = 0;
  for (const char* set : {"", "U"}) {
    r_.setCharacterSetOut(set);
    writeFile("config/diacritics.cfg", shipped);
    r_.ReadAdditionalConfigurationDiacritics();
    for (const std::vector<std::size_t>& run : runs)
      for (const char base : {'a', 'o'}) {
        std::string word;
        for (const std::size_t k : run) word += set[0] == 'U' ? std::string(marks[k].ucs) : std::string(1, marks[k].marc8);
        word = set[0] == 'U' ? base + word : word + base;
        const std::vector<std::string> messages = check(set[0] == 'U' ? kBook : kBook8, "10$aT" + word + "t");
        const bool flagged = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
          return m.find("unknown diacritic combination") != std::string::npos;
        });
        EXPECT_EQ(flagged, !passes(run, base)) << set << " " << ::testing::PrintToString(word);
        passed += flagged ? 0 : 1;
      }
  }
  EXPECT_GT(passed, 40);
}

// The tables the test makes of the list are kept from record to record and follow a new list.
TEST_F(DiacriticTest, TablesFollowTheListRead) {
  readDiacritics("U");
  const std::string acute = "245 (ZX) contains 'acute' on unrecognized base character 'x' (|a ZX#)";
  EXPECT_EQ(check(kBook, "10$aZX\xCC\x81"), std::vector<std::string>{acute});
  writeFile("config/diacritics.cfg", "grave\t&HE1\t&H0300\ta e\nacute\t&HE2\t&H0301\tx\n");
  r_.ReadAdditionalConfigurationDiacritics();
  EXPECT_TRUE(check(kBook, "10$aZX\xCC\x81").empty());
  EXPECT_EQ(check(kBook, "10$aZX\xCC\x80"),
            std::vector<std::string>{"245 (ZX) contains 'grave' on unrecognized base character 'x' (|a ZX#)"});
  readDiacritics("U");
  EXPECT_EQ(check(kBook, "10$aZX\xCC\x81"), std::vector<std::string>{acute});
}

// Marks in a control field are tested; marks left in the slots of subfields an edit dropped are
// not.
TEST_F(DiacriticTest, ControlFieldsAndDroppedSubfields) {
  readDiacritics("U");
  load(kBook, {{"001", "ZX\xCC\x81"}, {"245", "10$aT$bZX\xCC\x81$cZX\xCC\x81"}});
  A::checkDiacritics(r_);
  const std::vector<std::string> both = texts(r_);
  ASSERT_EQ(both.size(), 3u) << ::testing::PrintToString(both);
  EXPECT_EQ(both[0].substr(0, 4), "001 ");
  A::clearMessages(r_);
  setField("245", "\x1F" "aT");
  A::checkDiacritics(r_);
  EXPECT_EQ(texts(r_), std::vector<std::string>{both[0]});
}

// In a UTF-8 record the context comes from a stretch of the field around the mark: it is what
// the whole field gives (seven whole characters before the mark's "#", 21 in all, a character
// being a base with its combining marks), for every kind of text.
TEST_F(DiacriticTest, ContextFromTheStretchAroundTheMark) {
  readDiacritics("U");
  load(kBook, {{"245", "10$aT"}});
  Utf8MarcRecordClass& m = A::record(r_);
  ASSERT_TRUE(m.IsUtf8());
  auto whole = [&m](const std::string& text, std::size_t position, std::size_t length) {
    const std::string marker = "\x01\x02";
    std::string s = m.SafeStuff(text, static_cast<std::int32_t>(position), static_cast<std::int16_t>(length), marker);
    s = m.AddSpacesAroundDelimiters(s);
    std::replace(s.begin(), s.end(), '\x1F', '|');
    const std::size_t at = s.find(marker);
    s.replace(at, marker.size(), "#");
    // Start octets of the whole characters.
    auto combining = [&s](std::size_t i) {
      const std::string_view c = std::string_view(s).substr(i, 3);
      return c.substr(0, 1) == "\xCC" || (c.substr(0, 1) == "\xCD" && c.size() > 1 && c[1] <= '\xAF') ||
             c == "\xEF\xB8\xA0";
    };
    // A base takes all the marks after it; marks with no base before them stand alone. The
    // quote writes each character with at most eight of its marks.
    std::vector<std::size_t> starts;
    std::vector<std::string> quoted;
    bool based = false;
    std::size_t marks = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
      std::size_t n = 1;
      while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
      const bool mark = combining(i);
      if (!mark || !based) {
        starts.push_back(i);
        quoted.push_back(s.substr(i, n));
        marks = 0;
      } else if (++marks <= 8) {
        quoted.back() += s.substr(i, n);
      }
      based = based || !mark;
    }
    std::size_t k = 0;
    while (starts[k] != at) ++k;
    const std::size_t first = k > 7 ? k - 7 : 0;
    std::string quote;
    for (std::size_t q = first; q < first + 21 && q < quoted.size(); ++q) quote += quoted[q];
    return " (" + platform::Trim(quote) + ")";
  };
  // Letters, blanks, delimiters, marks that compose and others, characters with a readable form
  // and without one; now and then a cut-short character, a "|" or a delimiter before a mark.
  const std::vector<std::string> common = {
      "a", "e", "o", "s", "c", "x", "A", "E", " ", "  ", ",", "<", ">", "?", "#", "\x1F" "a", "\x1F" "b",
      "\xCC\x81", "\xCC\x80", "\xCC\x88", "\xCC\xA7", "\xCC\x8C", "\xCC\xA3", "\xC3\xA6", "\xCE\xB1", "\xD0\x96",
      "\xE4\xB8\x80", "\xEF\xB8\xA0", "\xC2\x98"};
  const std::vector<std::string> rare = {"|", "\x1F", "\xF0\x9F\x98\x80", "\x1F\xCC\x81", "<|?|?|>"};
  std::mt19937 rng(82);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    std::vector<std::size_t> starts;
    const std::size_t pieces = rng() % (round % 3 == 0 ? 400 : 60);
    for (std::size_t k = 0; k < pieces; ++k) {
      starts.push_back(text.size());
      text += round % 4 == 0 && rng() % 50 == 0 ? rare[rng() % rare.size()] : common[rng() % common.size()];
    }
    if (text.empty()) continue;
    const std::size_t position = 1 + (round % 5 == 0 ? rng() % text.size() : starts[rng() % starts.size()]);
    const std::size_t length = 1 + rng() % 4;
    // The mark is taken for whole characters after a subfield's code, within text whose codes are
    // ASCII.
    bool codesAscii = true;
    for (std::size_t d = text.find('\x1F'); d != std::string::npos; d = text.find('\x1F', d + 1))
      if (d + 1 < text.size() && static_cast<unsigned char>(text[d + 1]) >= 0x80) codesAscii = false;
    if (!codesAscii || position - 1 + length > text.size() || (position > 1 && text[position - 2] == '\x1F') ||
        (static_cast<unsigned char>(text[position - 1 + length - 1]) & 0xC0) == 0xC0 ||
        (position - 1 + length < text.size() && (static_cast<unsigned char>(text[position - 1 + length]) & 0xC0) == 0x80) ||
        (static_cast<unsigned char>(text[position - 1]) & 0xC0) == 0x80)
      continue;
    ASSERT_EQ(A::diacriticContext(r_, text, position, length), whole(text, position, length))
        << round << ": " << ::testing::PrintToString(text) << " at " << position << " length " << length;
    ++compared;
  }
  EXPECT_GT(compared, 5000);
  // Long runs of marks, with and without a base, quoted at every mark: a base takes all its marks
  // and the quote eight of them; the base is always quoted with them.
  const std::string acute = "\xCC\x81", grave = "\xCC\x80";
  for (const std::string& base : {std::string("e"), std::string(" "), std::string()}) {
    for (const std::size_t runLength : {7u, 8u, 9u, 10u, 12u, 16u, 30u}) {
      std::string text = "\x1F" "aab " + base;
      for (std::size_t k = 0; k < runLength; ++k) text += k % 2 == 0 ? acute : grave;
      text += " cd";
      for (std::size_t at = text.find('\xCC'); at != std::string::npos; at = text.find('\xCC', at + 2))
        EXPECT_EQ(A::diacriticContext(r_, text, at + 1, 2), whole(text, at + 1, 2))
            << ::testing::PrintToString(text) << " at " << at + 1;
    }
  }
  // Quoted at the run's last mark: the letter with eight of its marks, whatever the run's length.
  std::string eight;
  for (int k = 0; k < 8; ++k) eight += acute;
  for (const std::size_t runLength : {9u, 10u, 12u, 16u, 40u}) {
    std::string text = "\x1F" "aab e";
    for (std::size_t k = 0; k < runLength; ++k) text += acute;
    text += " cd";
    EXPECT_EQ(A::diacriticContext(r_, text, text.size() - 4, 2), " (|a ab e" + eight + "# cd)") << runLength;
  }
}

// A quote in a run of thousands of marks holds a few characters, not the run.
TEST_F(DiacriticTest, AQuoteInALongRunOfMarksStaysShort) {
  readDiacritics("U");
  std::string f245 = "10$a1";
  for (int k = 0; k < 3000; ++k) f245 += "\xCC\x81";
  const std::vector<std::string> messages = check(kBook, f245);
  ASSERT_FALSE(messages.empty());
  for (const std::string& message : messages) EXPECT_LT(message.size(), 200u) << message.substr(0, 300);
}

// The messages' normalized start made from the leading subfields is what the whole field's
// FldNorm gives, for short and long fields, nonfiling counts, blanks and marks in both sets.
TEST_F(DiacriticTest, MessageStartFromTheLeadingSubfields) {
  const std::vector<std::string> pieces = {
      "a", "e", "The ", "Der ", "x", "7", " ", "   ", ",", ".", "--", "-", "(", ")", "[", "'", "\"", "&",
      "\xCC\x81", "\xC3\xA6", "\xD0\x96", "\xCE\xB1", "\xE4\xB8\x80", "\xE2", "\xE1", "\xC2\x98", "\xC2\x9C",
      "\x88", "\x89", "abcdefghij", "Qu\xCC\x81" "ebec", "\x1B(B"};
  const std::string tags[] = {"245", "130", "100", "505", "650", "240", "520"};
  const std::string codes = "aabcdtvxz68";
  std::mt19937 rng(82);
  int compared = 0;
  for (int round = 0; round < 1500; ++round) {
    std::vector<marc_test::IsoField> fields;
    for (int k = 0; k < 4; ++k) {
      std::string data = std::string(1, "0123 "[rng() % 5]) + std::string(1, "0123459 "[rng() % 8]);
      const std::size_t subfields = 1 + rng() % (k == 0 ? 3 : 14);
      for (std::size_t s = 0; s < subfields; ++s) {
        data += "$" + std::string(1, codes[rng() % codes.size()]);
        const std::size_t length = rng() % (round % 4 == 0 ? 40 : 10);
        for (std::size_t q = 0; q < length; ++q) data += pieces[rng() % pieces.size()];
      }
      fields.push_back({tags[rng() % std::size(tags)], data});
    }
    r_.setCharacterSetOut(round % 3 == 0 ? "U" : "");
    load(round % 2 == 0 ? kBook : kBook8, fields);
    Utf8MarcRecordClass& m = A::record(r_);
    for (bool more = m.FldMoveFirst(false); more; more = m.FldMoveNext(false)) {
      if (m.FldTag() == "008") continue;
      const std::string text = m.FldText();
      const std::string expected = platform::Trim(m.SafeMid(m.FldNorm(), 1, 20));
      ASSERT_EQ(A::diacriticMessageStart(r_, text), expected) << round << ": " << ::testing::PrintToString(text);
      ++compared;
    }
  }
  EXPECT_GT(compared, 5000);
  // Long subfields with nonsort marks and nonfiling counts far from their start.
  const std::string words = "Word and more words, with some, 12 more words and so on to the end ";
  for (const std::string& leader : {kBook, kBook8}) {
    const bool utf8 = leader == kBook;
    const std::string begin = utf8 ? "\xC2\x98" : "\x88", end = utf8 ? "\xC2\x9C" : "\x89";
    const std::vector<std::string> texts = {
        "04$a" + words + words + end + words + words,
        "04$aThe " + begin + words + words + words + end + words,
        "00$a" + words + "$b" + words + words + begin + words + words,
        "09$a" + words + "$a" + words + words + words + end + "$c" + words,
        "00$a" + words + words + "$a  " + words + words};
    for (const std::string& text : texts) {
      load(leader, {{"245", text}, {"500", "  " + text.substr(2)}});
      Utf8MarcRecordClass& m = A::record(r_);
      for (bool more = m.FldMoveFirst(false); more; more = m.FldMoveNext(false)) {
        if (m.FldTag() == "008") continue;
        EXPECT_EQ(A::diacriticMessageStart(r_, m.FldText()), platform::Trim(m.SafeMid(m.FldNorm(), 1, 20)))
            << ::testing::PrintToString(m.FldText());
      }
    }
  }
  // A precomposed letter in UTF-8 text keeps its base letter.
  r_.setCharacterSetOut("U");
  load(kBook, {{"245", "10$aT"}});
  ASSERT_TRUE(A::record(r_).FldFindFirst("245", ""));
  EXPECT_EQ(A::diacriticMessageStart(r_, "\x1F" "aCaf\xC3\xA9 noir"), "CAFE NOIR");
  EXPECT_EQ(A::diacriticMessageStart(r_, "\x1F" "aNguy\xE1\xBB\x85n Tr\xC3\xA3i \xE1\xBB\x9F H\xC3\xA0 N\xE1\xBB\x99i"),
            "NGUYEN TRAI O HA NOI");
}

// ---- URL subfields ---------------------------------------------------------------------------------

// A fetcher that answers from a table, notes every call and the status caption it saw, and
// fails on request.
class FakeFetcher : public UrlFetcher {
 public:
  std::string OpenURL(const std::string& url, std::int16_t dataType) override {
    calls.push_back(url);
    EXPECT_EQ(dataType, 0);
    if (label != nullptr) captions.push_back(label->Caption());
    if (fail) platform::raise(35761, "Inet", "Timeout");
    const auto it = pages.find(url);
    return it == pages.end() ? "<html>fine</html>" : it->second;
  }
  std::map<std::string, std::string> pages;
  std::vector<std::string> calls;
  std::vector<std::string> captions;
  platform::Label* label = nullptr;
  bool fail = false;
};

class UrlTest : public FieldContentTest {
 protected:
  void SetUp() override {
    FieldContentTest::SetUp();
    r_.setBibUrlSubfields("856/u 856/3");
  }
  // Loads a record with the 856 and runs the step for each $u, as the variable-field test would.
  std::vector<ContentMsg> run(const std::string& f856, bool formatTests) {
    load(kBook, {{"856", f856}});
    A::record(r_).FldFindFirst("856", "");
    A::testUrl(r_, "856", "u", formatTests);
    return contentErrors(r_);
  }
};

TEST_F(UrlTest, FormTests) {
  r_.setTestUrlsForParens(true);
  const std::string method = "URL does not begin with recognized access method: ";
  struct Case {
    const char* f856;
    std::vector<ContentMsg> expected;
  };
  const std::vector<Case> cases = {
      {"40$uhttp://example.org/a", {}},
      {"40$uhttps://example.org/a", {}},
      {"40$u(http://example.org/a)",
       {{-59, "856", "URL contains parens or brackets: (http://example.org/a)"},
        {-40, "856", method + "(http://example.org/a)"}}},
      {"40$uhttp://example.org/a]", {{-59, "856", "URL contains parens or brackets: http://example.org/a]"}}},
      {"40$uHTTP://example.org/a", {{-40, "856", method + "HTTP://example.org/a"}}},
      {"40$uhttp://example.org/a b",
       {{-40, "856", "URL contains space (and extraneous data?): http://example.org/a b"}}},
      {"40$uexample.org", {{-40, "856", "URL does not contain '://': example.org"}}},
      {"40$zhttp://example.org", {}},  // not a URL subfield
      // One whole method of the list, not a run of them.
      {"40$umailto://x", {}},
      {"40$uhttp*ftp://example.org", {{-40, "856", method + "http*ftp://example.org"}}},
      {"40$umailto*mid://x", {{-40, "856", method + "mailto*mid://x"}}},
      {"40$u*://x", {{-40, "856", method + "*://x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.f856, true), c.expected) << c.f856;
  // Without the bracket switch only the other tests.
  r_.setTestUrlsForParens(false);
  EXPECT_EQ(run("40$u[http://example.org]", true), (std::vector<ContentMsg>{{-40, "856", method + "[http://example.org]"}}));
  // Each URL subfield is tested once, on its own text.
  struct TwoUrls {
    const char* f856;
    std::vector<ContentMsg> expected;
  };
  const TwoUrls twoUrls[] = {
      {"40$uexample.org$uhttp://example.org", {{-40, "856", "URL does not contain '://': example.org"}}},
      {"40$uhttp://example.org$uexample.org/b", {{-40, "856", "URL does not contain '://': example.org/b"}}},
  };
  for (const TwoUrls& c : twoUrls) EXPECT_EQ(run(c.f856, true), c.expected) << c.f856;
  // Without a fetcher and without the form tests nothing is tested.
  EXPECT_TRUE(run("40$uexample.org", false).empty());
}

TEST_F(UrlTest, RetrievalThroughTheFetcher) {
  FakeFetcher fetcher;
  fetcher.pages = {{"http://example.org/gone", "<html><TITLE>Not Found</TITLE></html>"},
                   {"http://example.org/empty", ""},
                   {"http://example.org/404", "Server says Error 404 here"},
                   {"http://example.org/404lower", "error 404"}};
  r_.setInternetTransferControl(&fetcher);
  const std::string cannot = "Cannot retrieve URL: ";
  EXPECT_TRUE(run("40$uhttp://example.org/ok", true).empty());
  EXPECT_EQ(run("40$uhttp://example.org/gone", true), (std::vector<ContentMsg>{{-40, "856", cannot + "http://example.org/gone"}}));
  EXPECT_EQ(run("40$uhttp://example.org/empty", true), (std::vector<ContentMsg>{{-40, "856", cannot + "http://example.org/empty"}}));
  EXPECT_EQ(run("40$uhttp://example.org/404", false), (std::vector<ContentMsg>{{-40, "856", cannot + "http://example.org/404"}}));
  EXPECT_TRUE(run("40$uhttp://example.org/404lower", true).empty());
  // Each URL of a field is retrieved once, the second one too.
  const std::size_t first = fetcher.calls.size();
  EXPECT_EQ(run("40$uhttp://example.org/ok$uhttp://example.org/gone", true),
            (std::vector<ContentMsg>{{-40, "856", cannot + "http://example.org/gone"}}));
  EXPECT_EQ(std::vector<std::string>(fetcher.calls.begin() + static_cast<std::ptrdiff_t>(first), fetcher.calls.end()),
            (std::vector<std::string>{"http://example.org/ok", "http://example.org/gone"}));
  // A blank gives only its form message and the URL is still retrieved.
  EXPECT_EQ(run("40$uhttp://example.org/a b", true),
            (std::vector<ContentMsg>{{-40, "856", "URL contains space (and extraneous data?): http://example.org/a b"}}));
  EXPECT_EQ(fetcher.calls.back(), "http://example.org/a b");

  // Not-to-test entries match in any case, and only for their record kind.
  const std::size_t before = fetcher.calls.size();
  EXPECT_TRUE(run("40$uHTTP://Skip.Example.ORG/page", false).empty());
  EXPECT_EQ(fetcher.calls.size(), before);
  EXPECT_TRUE(run("40$uhttp://nowhere.example.org", false).empty());  // an authority entry
  EXPECT_EQ(fetcher.calls.size(), before + 1);

  // The status label shows the URL while it is retrieved, then its own text again.
  platform::Label label;
  label.setCaption("Ready");
  r_.setCommunicationLabel(&label);
  fetcher.label = &label;
  run("40$uhttp://example.org/a-rather-long-address-of-many-characters", true);
  EXPECT_EQ(fetcher.captions.back(), "Checking URL: http://example.org/a-rather-long-ad");
  EXPECT_EQ(label.Caption(), "Ready");

  // A failed retrieval gives no message and switches retrieval off until a fetcher is handed
  // in again.
  fetcher.fail = true;
  EXPECT_TRUE(run("40$uhttp://example.org/ok", true).empty());
  EXPECT_FALSE(r_.InternetTransferControlActive());
  EXPECT_EQ(label.Caption(), "Checking URL: http://example.org/ok");
  fetcher.fail = false;
  const std::size_t failed = fetcher.calls.size();
  EXPECT_TRUE(run("40$uhttp://example.org/gone", false).empty());
  EXPECT_EQ(fetcher.calls.size(), failed);
  r_.setInternetTransferControl(&fetcher);
  EXPECT_EQ(run("40$uhttp://example.org/gone", false), (std::vector<ContentMsg>{{-40, "856", cannot + "http://example.org/gone"}}));
}

TEST_F(UrlTest, UrlSubfieldsInTheVariableFieldTest) {
  // The driver's subfield loop: the form tests with coded-field tests on, none without.
  r_.setBibUrlSubfields("245/u");
  r_.setTestUrlsForParens(true);
  r_.setTestVariableFields(true);
  r_.setTestSubfields(true);
  r_.setTestCodedFields(true);
  const std::string record = isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT$u(http://x.org)"}});
  r_.ValidateMarcRecord(record);
  int found = 0;
  for (const ContentMsg& m : contentErrors(r_)) found += m.rule == -59 || m.rule == -40;
  EXPECT_EQ(found, 2) << ::testing::PrintToString(contentErrors(r_));
  r_.setTestCodedFields(false);
  r_.ValidateMarcRecord(record);
  for (const ContentMsg& m : contentErrors(r_)) EXPECT_TRUE(m.rule != -59 && m.rule != -40) << m;
}

}  // namespace
