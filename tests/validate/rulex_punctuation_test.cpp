// Punctuation of name headings and bibliographic records, the 1XX comparison of authority
// headings and the 670 test, each run through the validation driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::IsoField;
using marc_test::isoRecord;

namespace {

// The four bibliographic leaders differ only at positions 09 and 18. Under the ISBD pair, the
// cases expect 245, 246, 247, 600, 700 and 740 to be examined. Under the non-ISBD pair, only the
// 4XX and the 6XX below 656 are examined, as the "non-ISBD" case of BibliographicPunctuation
// shows.
const std::string kIsbd = "00000nam a2200000 i 4500";     // UTF-8, leader/18 "i"
const std::string kNonIsbd = "00000nam a2200000   4500";  // leader/18 blank
const std::string kIsbd8 = "00000nam  2200000 a 4500";    // MARC-8, leader/18 "a"
const std::string kNonIsbd8 = "00000nam  2200000   4500";  // MARC-8, leader/18 blank
// Leader/06 "z" makes this an authority record. The 1XX comparison and the 670 test are expected
// only under it, and SourceCitations670OnlyUnderTheirSwitch shows that a bibliographic leader
// draws no 670 message.
const std::string kPunctuationAuth = "00000nz  a2200000n  4500";
// A 40-character 008 with date type "s" at position 06. The helpers put it in front of every
// record they build, so no case has to list one.
const std::string kPunctuation008 = "030101s2003    xxu           000 0 eng d";

// A record of the leader and fields, with an 008 first.
std::string record(const std::string& leader, const std::vector<IsoField>& fields) {
  // The 008 comes first and the case's fields follow in the order given. isoRecord turns the list
  // into the record string the validator reads, with each "$" in the data becoming a subfield
  // delimiter.
  std::vector<IsoField> all{{"008", kPunctuation008}};
  all.insert(all.end(), fields.begin(), fields.end());
  return isoRecord(leader, all);
}

// One reported message, cut down to the two parts the assertions compare. The defaulted equality
// lets EXPECT_EQ compare whole vectors of them, order included.
struct PunctuationMsg {
  std::string tag;
  std::string text;
  bool operator==(const PunctuationMsg&) const = default;
};

// Gives gtest a printable form of each message, so a failed vector comparison shows tag and text.
std::ostream& operator<<(std::ostream& os, const PunctuationMsg& m) { return os << "{" << m.tag << ", \"" << m.text << "\"}"; }

// Every validation test but the punctuation tests off; minimum levels 0.
class PunctuationTest : public RulexTest {
 protected:
  // The base fixture and the fixture tables come first, then the switches, and the configuration
  // is loaded last, after every switch is set.
  void SetUp() override {
    RulexTest::SetUp();
    useFixtureTables(r_);
    // Each listed member is a setter taking a bool, so one pointer-to-member loop turns all twelve
    // off. MakeNoChange is among them, which lets the correcting mode write into the record.
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setMakeNoChange,
                     &RulexClassUtf8::setReplace005IfRecordModified, &RulexClassUtf8::setTestFieldOrder,
                     &RulexClassUtf8::setTestForSubfieldsThatNormalizeToNothing,
                     &RulexClassUtf8::setTest041RepeatabilityPattern})
      (r_.*set)(false);
    // Only the bibliographic switch is set here. The authority punctuation switch keeps the
    // object's own setting, under which AuthorityHeadingsAgainstThe1XX already gets messages. The
    // 670 switch stays off until a test turns it on.
    r_.setTestBibliographicPunctuation(true);
    r_.setCharacterSetOut("U");
    // Minimum levels of 0 keep messages whose severities are 0.
    // SourceCitations670OnlyUnderTheirSwitch shows a slot-58 message disappearing once both levels
    // are raised to 1.
    r_.setMinimumSeverityLevel1(0);
    r_.setMinimumSeverityLevel2(0);
    A::loadConfigurationIfNeeded(r_);
  }

  // The messages of the punctuation slots (50, 57, 58) after validating the record.
  std::vector<PunctuationMsg> run(const std::string& leader, const std::vector<IsoField>& fields) {
    // Builds the record with its leading 008, so every case goes through the whole
    // ValidateMarcRecord driver rather than through one check alone.
    return runRecord(record(leader, fields));
  }
  std::vector<PunctuationMsg> runRecord(const std::string& recordString) {
    // The cases expect exactly this record's messages, so every validation on the shared object
    // starts a new list. Settings changed between calls carry over.
    r_.ValidateMarcRecord(recordString);
    std::vector<PunctuationMsg> out;
    // errorEntry is read here with indexes 1 to ErrorMessageCount. selectFirst walks 0 to count-1
    // through setErrorMessage instead: each accessor keeps its own base.
    for (int i = 1; i <= r_.ErrorMessageCount(); ++i) {
      const ValidationMessage& m = A::errorEntry(r_, static_cast<std::size_t>(i));
      // Built-in checks report under negative rule numbers. The tests below select -50 for the
      // bibliographic lists, -57 for authority punctuation and -58 for the 670 test.
      if (m.RuleNumber == -50 || m.RuleNumber == -57 || m.RuleNumber == -58) out.push_back({m.Tag, m.Text});
    }
    return out;
  }
  // Indicators and text of the fields with the tag, in record order.
  std::vector<std::string> fieldTexts(const std::string& tag) {
    std::vector<std::string> out;
    // Reads the validator's working record, which holds the corrections after a validation.
    // FldMoveTop rewinds the field cursor, so the search starts at the first field and not where
    // the validation left off.
    Utf8MarcRecordClass& record = A::record(r_);
    record.FldMoveTop();
    while (record.FldFindNext(tag, "")) {
      // Indicators come first, so a result reads like the builder's input. For example, " 0$aArt."
      // is a 650 with a blank first indicator.
      std::string text = record.FldInd() + record.FldText();
      // The subfield delimiter 0x1F is turned back into "$", so expected texts can be written in
      // the builder's notation.
      for (char& c : text)
        if (c == '\x1F') c = '$';
      out.push_back(text);
    }
    return out;
  }

  // One validator serves every case of a test. A setting such as IgnoreNonRoman4xxFields, once set
  // inside a loop, stays until it is set again.
  RulexClassUtf8 r_;
};

// Selects the first error message of the rule number.
void selectFirst(RulexClassUtf8& r, int rule) {
  // setErrorMessage makes the message at a 0-based index current. Returning at the match leaves it
  // selected, so the ErrorMessage getters the caller uses next read that message.
  for (int i = 0; i < r.ErrorMessageCount(); ++i) {
    r.setErrorMessage(static_cast<std::int16_t>(i));
    if (r.ErrorMessageRuleNumber() == rule) return;
  }
  // A non-fatal failure: when no message has the rule number, the caller's checks still run,
  // against whichever message was selected last.
  ADD_FAILURE() << "no message of rule " << rule;
}

// Messages listed under their field's tag (the bibliographic lists go under a blank tag).
std::vector<PunctuationMsg> underFieldTags(const std::vector<PunctuationMsg>& all) {
  // Drops the messages with a blank tag, which are the bibliographic lists.
  // NameHeadingsOfBibliographicRecords then compares only the messages raised on the field itself.
  std::vector<PunctuationMsg> out;
  for (const PunctuationMsg& m : all)
    if (m.tag != "   ") out.push_back(m);
  return out;
}

// The comma cases show the rules for a personal name. $d and $c need a comma before them, and $q
// must have none. A $q counts as punctuated once it ends in ")": "John)" passes, while "John" and
// "(John" are reported, and text after the parenthesis, as in "(John) Jr.", draws the separate "is
// not correct" message. When one 700 lacks the comma and has "1950--", the $d message comes first.
TEST_F(PunctuationTest, NameHeadingsOfBibliographicRecords) {
  struct Case {
    IsoField field;
    // The messages expected on the field's own tag, in the order the validator lists them; an
    // empty list means the field passes.
    std::vector<PunctuationMsg> expected;
  };
  // A message before $b or $e quotes the subfield ahead of the code: "$aIllinois,$bDept." gives
  // "110(Illinois,)", and "$aA.$bB$bC." gives "110(B)". Before $t, $k and $l a full stop is
  // needed; one inside a closing quotation mark counts, while "\"Jack\"." is reported as a stop
  // outside the quote. The 776, the 500 and the holdings fields draw nothing. An 880 is judged by
  // the tag in its $6 yet reported as "880", so 700-01 is checked, while 776-01 or no $6 is not.
  const std::vector<Case> cases = {
      // Before $b and $e.
      {{"110", "2 $aIllinois.$bDept. of Health."}, {}},
      {{"110", "2 $aIllinois,$bDept. of Health."}, {{"110", "110(Illinois,) Expected punctuation not found before $b"}}},
      {{"110", "2 $aA.$bB.$bC."}, {}},
      {{"110", "2 $aA.$bB$bC."}, {{"110", "110(B) Expected punctuation not found before $b"}}},
      {{"110", "2 $aA.$bB.$nX$bC."}, {}},
      {{"110", "2 $aA\".$bB$bC."}, {{"110", "110(B) Expected punctuation not found before $b"}}},
      {{"111", "2 $aMeeting.$eFirst.$eSecond."}, {}},
      {{"111", "2 $aMeeting$eFirst$eSecond."}, {{"111", "111(Meeting) Expected punctuation not found before $e"}}},
      {{"111", "2 $aMeeting.$eFirst$eSecond."}, {{"111", "111(First) Expected punctuation not found before $e"}}},
      // Commas.
      {{"100", "1 $aSmith, John,$d1950-"}, {}},
      {{"100", "1 $aSmith, John$d1950-"}, {{"100", "100 Comma missing before $d"}}},
      {{"100", "1 $aSmith, \"Jack,\"$d1950-"}, {}},
      {{"100", "1 $aSmith, J.$q(John)$d1950-"}, {{"100", "100 Comma missing before $d"}}},
      {{"100", "1 $aSmith, J.,$q(John),$d1950-"}, {{"100", "100 Comma present before $q"}}},
      {{"100", "0 $aJohn$bII$cKing,$d1200-"}, {{"100", "100 Comma missing before $c"}}},
      {{"100", "0 $aJohn,$bII,$cKing$d1200-"}, {{"100", "100 Comma missing before $d"}}},
      {{"100", "1 $aSmith,$cSir,$q(John)"}, {{"100", "100 Comma present before $q"}}},
      // $q and $d.
      {{"100", "1 $aSmith, J.$qJohn"}, {{"100", "100 $q does not contain proper punctuation: John"}}},
      {{"100", "1 $aSmith, J.$qJohn)"}, {}},
      {{"100", "1 $aSmith, J.$q(John"}, {{"100", "100 $q does not contain proper punctuation: (John"}}},
      {{"100", "1 $aSmith, J.$q(John) Jr."},
       {{"100", "100 $q is not correct (Adjust punct.? Add'l. sfd. code needed?): (John) Jr."}}},
      {{"100", "1 $aSmith, J.$q(John)."}, {}},
      {{"100", "1 $aSmith, John,$d1950--"}, {{"100", "100 $d contains double hyphen: 1950--"}}},
      {{"700", "1 $aSmith, John$d1950--"},
       {{"700", "700 $d contains double hyphen: 1950--"}, {"700", "700 Comma missing before $d"}}},
      // Before $k, $t and $l.
      {{"700", "12$aSmith, John.$tWorks."}, {}},
      {{"700", "12$aSmith, John$tWorks."}, {{"700", "700 Expected punctuation not found before $t"}}},
      {{"700", "12$aSmith, John,$d1950-$tWorks."}, {}},
      {{"700", "12$aSmith, \"Jack\".$tWorks."},
       {{"700", "700 Punctuation before $t incorrect: full stop goes inside quote"}}},
      {{"700", "12$aSmith, 'Jack'.$tWorks."},
       {{"700", "700 Punctuation before $t incorrect: full stop goes inside quote"}}},
      {{"700", "12$aJean d'.$tWorks."}, {}},
      {{"700", "12$aSmith, \"Jack.\"$tWorks."}, {}},
      {{"700", "12$aSmith, \"Jack\"$tWorks."}, {{"700", "700 Expected punctuation not found before $t"}}},
      {{"700", "12$aSmith, 'Jack'$tWorks."}, {{"700", "700 Expected punctuation not found before $t"}}},
      {{"700", "12$aSmith, John.$tWorks$lFrench."}, {{"700", "700 Expected punctuation not found before $l"}}},
      {{"610", "20$aFirm.$tReport$kSelections."}, {{"610", "610 Expected punctuation not found before $k"}}},
      {{"776", "08$aSmith, John$tWorks."}, {}},
      {{"500", "  $aSmith, John$tWorks."}, {}},
      // Holdings fields: $t (copy number) and $l (temporary location) are no title parts.
      {{"852", "  $aUkOxU$bBodleian$hM95.G00363$t2"}, {}},
      {{"876", "  $lMIT01$aHayden Library"}, {}},
      {{"841", "  $aX$tY"}, {}},
      {{"800", "1 $aSmith, John$tWorks ;$v1."}, {{"800", "800 Expected punctuation not found before $t"}}},
      {{"830", " 0$aFirm$tWorks."}, {{"830", "830 Expected punctuation not found before $t"}}},
      {{"880", "  $6852-01$aX$tY"}, {}},
      // 880 fields under the tag of their $6.
      {{"880", "12$6700-01$aSmith, John$tWorks."}, {{"880", "880 Expected punctuation not found before $t"}}},
      {{"880", "12$6776-01$aSmith, John$tWorks."}, {}},
      {{"880", "12$aSmith, John$tWorks."}, {}},
  };
  // Each case gets a record of its own. The streamed tag and data name the failing case, since
  // this loop has no SCOPED_TRACE.
  for (const Case& c : cases)
    EXPECT_EQ(underFieldTags(run(kNonIsbd, {c.field})), c.expected) << c.field.tag << c.field.data;
}

// A 410 with the same name as the 100 gets "Name matches 1XX but not tag". A 400 whose name
// differs only in punctuation, such as "Smith John," for "Smith, John,", gets "Name differs". A
// 400 lacking only the final stop passes, and so does an identical 500. In the fourth case, the
// 400 message is listed before both 410 messages, although the 410 comes first in the record.
TEST_F(PunctuationTest, AuthorityHeadingsAgainstThe1XX) {
  // Fully punctuated, so it draws no message of its own, and every expected message belongs to a
  // field compared with it or checked beside it.
  const IsoField heading{"100", "1 $aSmith, John,$d1950-$tWorks."};
  struct Case {
    std::vector<IsoField> fields;
    // Besides the cases above, a 400 without $t, a 100 without $t, and a 410 placed before the 100
    // each draw nothing, and neither does a 700 in an authority record.
    std::vector<PunctuationMsg> expected;
    // Most cases ignore non-Roman 4XX fields. Only the case that sets false expects the non-Roman
    // 400 to be checked, and there it draws the comma message.
    bool ignoreNonRoman = true;
  };
  const std::vector<Case> cases = {
      {{heading, {"400", "1 $aSmith, John,$d1950-$tWorks"}, {"500", "1 $aSmith, John,$d1950-$tWorks."}}, {}},
      {{heading, {"410", "2 $aSmith, John,$d1950-$tWorks."}}, {{"410", "410 Name matches 1XX but not tag"}}},
      {{heading, {"400", "1 $aSmith John,$d1950-$tWorks."}},
       {{"400", "400 Name differs from 1XX (punctuation, subfield code, etc.)"}}},
      {{heading, {"410", "2 $aSmith John,$d1950-$tWorks."}, {"400", "1 $wnnn$aSmith John,$d1950-$tWorks."}},
       {{"400", "400 Name differs from 1XX (punctuation, subfield code, etc.)"},
        {"410", "410 Name matches 1XX but not tag"},
        {"410", "410 Name differs from 1XX (punctuation, subfield code, etc.)"}}},
      {{heading, {"400", "1 $wnnb$aSmith John,$d1950-$tWorks."}, {"400", "1 $wr$aSmith John,$d1950-$tOther."}},
       {{"400", "400 Name differs from 1XX (punctuation, subfield code, etc.)"}}},
      {{heading, {"400", "1 $aSmith John,$d1950-"}}, {}},
      {{{"100", "1 $aSmith, John,$d1950-"}, {"410", "2 $aSmith, John,$d1950-$tWorks."}}, {}},
      {{{"410", "2 $aSmith, John,$d1950-$tWorks."}, heading}, {}},
      // Non-Roman 4XX fields.
      {{heading, {"400", "1 $a\xD0\xA1\xD0\xBC\xD0\xB8\xD1\x82$d1950-$tWorks"}}, {}},
      {{heading, {"400", "1 $a\xD0\xA1\xD0\xBC\xD0\xB8\xD1\x82$d1950-$tWorks"}},
       {{"400", "400 Comma missing before $d"}},
       false},
      // Authority headings: 1XX, 4XX and 5XX only, tested before $t.
      {{{"100", "1 $aSmith, John$d1950-$tWorks."}, {"700", "1 $aSmith, John$d1950-$tWorks."}},
       {{"100", "100 Comma missing before $d"}}},
      {{{"130", " 0$aWorks$tSelections."}, {"530", " 0$aArt$kSelections."}},
       {{"130", "130 Expected punctuation not found before $t"},
        {"530", "530 Expected punctuation not found before $k"}}},
  };
  for (const Case& c : cases) {
    // Set before every case because r_ keeps the setting; otherwise the one false case would carry
    // over into the cases after it.
    r_.setIgnoreNonRoman4xxFields(c.ignoreNonRoman);
    // Each case is validated under the authority leader, and the last field of the case identifies
    // the failing one.
    EXPECT_EQ(run(kPunctuationAuth, c.fields), c.expected) << c.fields.back().tag << c.fields.back().data;
  }
}

// The 100 lacks the comma before $d and the 410 repeats it, so the two switch states can be told
// apart: with the switch off, none of the three slots reports. With it on, the 410 draws only the
// tag message and no comma message of its own.
TEST_F(PunctuationTest, AuthorityPunctuationFollowsItsSwitch) {
  const std::vector<IsoField> fields = {{"100", "1 $aSmith, John$d1950-$tWorks."},
                                        {"410", "2 $aSmith, John$d1950-$tWorks."}};
  r_.setTestAuthorityPunctuation(false);
  EXPECT_TRUE(run(kPunctuationAuth, fields).empty());
  r_.setTestAuthorityPunctuation(true);
  EXPECT_EQ(run(kPunctuationAuth, fields), (std::vector<PunctuationMsg>{{"100", "100 Comma missing before $d"},
                                                  {"410", "410 Name matches 1XX but not tag"}}));
  // Slot 57's severities and no operator correction.
  selectFirst(r_, -57);
  // Slot 57's configured severities are carried on its messages, and its operator correction stays
  // empty.
  EXPECT_EQ(r_.ErrorMessageSeverityCode1(), A::errorSlot(r_, 57).SeverityCode1);
  EXPECT_EQ(r_.ErrorMessageSeverityCode2(), A::errorSlot(r_, 57).SeverityCode2);
  EXPECT_EQ(r_.ErrorMessageOperatorCorrection(), "");
}

// The seam observer hears the names of the driver's steps as they run. Only names starting
// "CheckAuthority" are kept, so the expected vectors fix which authority steps ran and in what
// order.
TEST_F(PunctuationTest, AuthorityStepsOfTheDriver) {
  std::vector<std::string> seen;
  r_.setSeamObserver([&](std::string_view name) {
    if (name.starts_with("CheckAuthority")) seen.emplace_back(name);
  });
  // The 670 switch stays on through both runs. The second run therefore isolates the punctuation
  // switch: turning it off drops that step, while the 670 step still runs.
  r_.setTestAuthority670WithNoBForParens(true);
  run(kPunctuationAuth, {{"100", "1 $aSmith, John"}});
  EXPECT_EQ(seen, (std::vector<std::string>{"CheckAuthorityPunctuation", "CheckAuthority670SubfieldB"}));
  // Cleared so that the second run's steps are not appended to the first run's.
  seen.clear();
  r_.setTestAuthorityPunctuation(false);
  run(kPunctuationAuth, {{"100", "1 $aSmith, John"}});
  EXPECT_EQ(seen, (std::vector<std::string>{"CheckAuthority670SubfieldB"}));
}

// Every case runs twice on one validator, testing first and then correcting. Correcting replaces
// the "Check for full stop" list with a written fix: a stop is added at the end of the last text
// subfield before $2 or $0, or inside a closing quote, and a stop is dropped after "?", after ")"
// outside the 245, and after a 4XX digit. In every case here, the "Remove full stop", parentheses
// and unrecognized lists appear in both modes.
TEST_F(PunctuationTest, BibliographicPunctuation) {
  struct Case {
    const char* name;
    std::string leader;
    std::vector<IsoField> fields;
    std::vector<std::string> testing;     // list messages in the testing mode
    std::vector<std::string> correcting;  // ... and in the correcting mode
    IsoField corrected;                   // a field's text after correcting (no tag: nothing changes)
  };
  // Each field with internal ISBD punctuation adds one entry with this text, so a 245 and a 250
  // give two.
  const std::string isbd = "245 $a contains internal ISBD punctuation";
  // A mark counts only inside a subfield with a blank after it. "Title :" at the end, " ; Title"
  // at the start, and ":two" or "--three" draw nothing. Fields of one list share an entry, as in
  // "650 651 fields", and "all four lists" fixes the order of the lists.
  const std::vector<Case> cases = {
      {"internal ISBD punctuation",
       kIsbd,
       {{"245", "10$aTitle : other title."}, {"250", "  $a2nd ed. / revised."}},
       {isbd, isbd},
       {isbd, isbd},
       {}},
      {"trailing ISBD punctuation is trimmed", kIsbd, {{"245", "10$aTitle :$bother."}}, {}, {}, {}},
      {"leading ISBD punctuation is trimmed", kIsbd, {{"245", "10$a ; Title.$bother."}}, {}, {}, {}},
      {"double hyphen and semicolon",
       kIsbd,
       {{"245", "10$aOne -- two."}, {"250", "  $a2nd ed. ; more."}},
       {isbd, isbd},
       {isbd, isbd},
       {}},
      {"no blank after the mark", kIsbd, {{"245", "10$aOne :two --three ;four /five."}}, {}, {}, {}},
      {"non-ISBD: only 6XX below 656 and 4XX",
       kNonIsbd,
       {{"100", "1 $aSmith, John"},
        {"245", "10$aTitle : other"},
        {"653", "  $aArt"},
        {"656", "  $aArt"},
        {"650", " 0$aArt"},
        {"700", "1 $aSmith, John"}},
       {"Check for full stop in 650 field"},
       {},
       {"650", " 0$aArt."}},
      {"letter at the end", kIsbd, {{"650", " 0$aArt$xHistory"}}, {"Check for full stop in 650 field"}, {},
       {"650", " 0$aArt$xHistory."}},
      {"two tags in one message",
       kIsbd,
       {{"650", " 0$aArt"}, {"650", " 0$aMusic"}, {"651", " 0$aParis (France)$xHistory"}},
       {"Check for full stop in 650 651 fields"},
       {},
       {"651", " 0$aParis (France)$xHistory."}},
      {"control subfields are passed over", kIsbd, {{"650", " 7$aArt$2gnd$0(DE-1)123"}},
       {"Check for full stop in 650 field"}, {}, {"650", " 7$aArt.$2gnd$0(DE-1)123"}},
      {"control subfields only", kIsbd, {{"650", " 7$2gnd$0123"}}, {}, {}, {}},
      {"closing quotation mark after a letter", kIsbd, {{"700", "12$aSmith, John.$tThe \"Works\""}},
       {"Check for full stop in 700 field"}, {}, {"700", "12$aSmith, John.$tThe \"Works.\""}},
      {"full stop outside the quotation mark", kIsbd, {{"740", "02$aThe \"Works\"."}},
       {"Check for full stop in 740 field"}, {}, {"740", "02$aThe \"Works.\""}},
      {"quotation mark after a full stop", kIsbd, {{"740", "02$aThe \"Works.\""}}, {}, {}, {}},
      {"stop after a question mark", kIsbd, {{"600", "10$aWho?."}}, {}, {}, {"600", "10$aWho?"}},
      {"stop after a parenthesis in 245", kIsbd, {{"245", "10$aTitle (sic)."}}, {}, {}, {}},
      {"stop after a parenthesis elsewhere", kIsbd, {{"650", " 0$aArt (Modern)."}}, {}, {},
       {"650", " 0$aArt (Modern)"}},
      {"accepted endings", kIsbd,
       {{"100", "1 $aSmith, John,$d1950-"}, {"651", " 0$aParis (France)"}, {"650", " 0$aArt."}, {"830", " 0$aX!"}},
       {}, {}, {}},
      {"4XX ending in a digit and a full stop", kNonIsbd, {{"490", "0 $aSeries ;$v3."}},
       {"Check for full stop in 490 field"}, {}, {"490", "0 $aSeries ;$v3"}},
      {"4XX ending in a letter and a full stop", kNonIsbd, {{"490", "0 $aSeries."}},
       {"Remove full stop from 490 field?"}, {"Remove full stop from 490 field?"}, {}},
      {"4XX with parentheses", kNonIsbd, {{"490", "0 $aSeries (Big)"}, {"440", " 0$aOther (Small)"}},
       {"Are parentheses in 490 440 fields proper?"}, {"Are parentheses in 490 440 fields proper?"}, {}},
      {"246 and 247 full stops", kIsbd, {{"246", "3 $aOther.$bPart"}, {"247", "10$aFormer title."}},
       {"Remove full stop from 247 field?"}, {"Remove full stop from 247 field?"}, {}},
      {"246 $b before $a", kIsbd, {{"246", "3 $aOther$bPart."}},
       {"Remove full stop from 246 field?"}, {"Remove full stop from 246 field?"}, {}},
      {"880 under the tag of its $6", kIsbd, {{"880", "10$6245-01$aTitle"}},
       {"Check for full stop in 245 field"}, {}, {"880", "10$6245-01$aTitle."}},
      {"880 without $6", kIsbd, {{"880", "10$aTitle"}}, {}, {}, {}},
      {"UTF-8 letter", kIsbd, {{"650", " 0$aTroms\xC3\xB8"}}, {"Check for full stop in 650 field"}, {},
       {"650", " 0$aTroms\xC3\xB8."}},
      {"UTF-8 letter with a combining mark", kIsbd, {{"650", " 0$aCafe\xCC\x81"}},
       {"Check for full stop in 650 field"}, {}, {"650", " 0$aCafe\xCC\x81."}},
      {"UTF-8 symbol", kIsbd, {{"650", " 0$aPrice \xC2\xA3"}},
       {"Unrecognized terminal punctuation in 650 field"}, {"Unrecognized terminal punctuation in 650 field"}, {}},
      {"all four lists", kIsbd,
       {{"246", "3 $aOther."}, {"247", "10$aFormer."}, {"490", "0 $aSeries (Big)."}, {"650", " 0$aPrice \xC2\xA3"},
        {"651", " 0$aParis"}},
       {"Unrecognized terminal punctuation in 650 field", "Check for full stop in 490 651 fields",
        "Remove full stop from 246 247 fields?", "Are parentheses in 490 field proper?"},
       {"Unrecognized terminal punctuation in 650 field", "Remove full stop from 246 247 fields?",
        "Are parentheses in 490 field proper?"},
       {"490", "0 $aSeries (Big)"}},
  };
  for (const Case& c : cases) {
    for (const bool correcting : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (correcting ? " (correcting)" : " (testing)"));
      // The mode is set before the record is built, and each case sets it again because the
      // validator keeps it.
      r_.setAdjustBibliographicPunctuation(correcting);
      // Built by the same helper that run uses, so an unchanged output must equal it byte for
      // byte.
      const std::string before = record(c.leader, c.fields);
      std::vector<std::string> listed;
      // Only the blank-tag messages are the lists; field-level messages, such as the name-heading
      // ones, are left out here.
      for (const PunctuationMsg& m : run(c.leader, c.fields))
        if (m.tag == "   ") listed.push_back(m.text);
      EXPECT_EQ(listed, correcting ? c.correcting : c.testing);
      // A change is expected only in the correcting pass, and only for cases that name a corrected
      // field. "stop after a parenthesis in 245" names none, so its record must come out
      // untouched.
      const bool changes = correcting && !c.corrected.tag.empty();
      EXPECT_EQ(r_.MarcRecordModified(), changes);
      // Corrections write no change messages; only the record and its modified flag show them.
      EXPECT_EQ(r_.ChangeMessageCount(), 0);
      if (!changes) {
        EXPECT_EQ(r_.MarcRecordOut(), before);
        continue;
      }
      // The corrected field is the last of its tag, such as the 651 after two 650s in "two tags in
      // one message". The ASSERT stops the test before back() is called on an empty list.
      const std::vector<std::string> texts = fieldTexts(c.corrected.tag);
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.back(), c.corrected.data);
    }
  }
}

// The parentheses of a 4XX are looked for in the text of its subfields, not in its control
// subfields: the script code of an 880's $6 ("(N", "(3", "$1") is none; in MARC-8 neither are
// the escape sequences nor the octets of a multibyte character (EACC 0x214F28 ends in "(").
TEST_F(PunctuationTest, ParenthesesOfSeriesText) {
  // Each case is written in UTF-8 and in MARC-8 and validated under the matching non-ISBD leader
  // and output set. Only a parenthesis in the series text draws the list, whether in a 490 $a or
  // in an 880 $a between or inside runs of another script. A parenthesis in $3, or a $6 alone,
  // draws nothing.
  struct Case {
    const char* name;
    std::vector<IsoField> utf8;
    std::vector<IsoField> marc8;
    // Whether the parentheses list is expected; false means the record yields no list message at
    // all.
    bool listed;
  };
  // Links to an 880 through "$6880-02". In "490 with $6" it stands alone, which shows that the
  // 490's own $6 is passed over too.
  const IsoField series = {"490", "1 $6880-02$aJournal ;$vv. 3"};
  const std::vector<Case> cases = {
      {"880 in Cyrillic",
       {series, {"880", "1 $6490-02/(N$a\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB ;$vv. 3"}},
       {series, {"880", "1 $6490-02/(N$a\x1B(NvURNAL\x1B(B ;$vv. 3"}},
       false},
      {"880 in Arabic",
       {series, {"880", "1 $6490-02/(3/r$a\xD9\x85\xD8\xAC\xD9\x84\xD8\xA9 ;$vv. 3"}},
       {series, {"880", "1 $6490-02/(3/r$a\x1B(3eLdI\x1B(B ;$vv. 3"}},
       false},
      {"880 in CJK",
       {series, {"880", "1 $6490-02/\x01" "1$a\xE7\xA7\x91\xE5\xAD\xA6 ;$vv. 3"}},
       {series, {"880", "1 $6490-02/\x01" "1$a\x1B\x01" "1!O(':`\x1B(B ;$vv. 3"}},
       false},
      {"490 with $6", {series}, {series}, false},
      {"parenthesis in $3", {{"490", "1 $3v. 1 (1990)$aJournal ;$vv. 3"}},
       {{"490", "1 $3v. 1 (1990)$aJournal ;$vv. 3"}}, false},
      {"parenthesis in the series statement", {{"490", "1 $aBulletin (Illinois Geological Survey) ;$vno. 5"}},
       {{"490", "1 $aBulletin (Illinois Geological Survey) ;$vno. 5"}}, true},
      {"parenthesis in an 880 between runs of Cyrillic",
       {series,
        {"880", "1 $6490-02/(N$a\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB (\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA"
                "\xD0\xB2\xD0\xB0) ;$vv. 3"}},
       {series, {"880", "1 $6490-02/(N$a\x1B(NvURNAL\x1B(B (\x1B(NmOSKWA\x1B(B) ;$vv. 3"}},
       true},
      {"parenthesis in a run of Cyrillic", {},
       {series, {"880", "1 $6490-02/(N$a\x1B(NvURNAL (mOSKWA)\x1B(B ;$vv. 3"}}, true},
  };
  const std::vector<std::string> parentheses = {"Are parentheses in 490 field proper?"};
  for (const Case& c : cases) {
    for (const bool marc8 : {false, true}) {
      const std::vector<IsoField>& fields = marc8 ? c.marc8 : c.utf8;
      // The last case exists only in MARC-8, so its UTF-8 pass is skipped.
      if (fields.empty()) continue;
      SCOPED_TRACE(std::string(c.name) + (marc8 ? " (MARC-8)" : " (UTF-8)"));
      // The output set decides how the record is read; the check further down confirms that it
      // took effect.
      r_.setCharacterSetOut(marc8 ? "M" : "U");
      std::vector<std::string> listed;
      // "\x01" stands for a "$" of the text (the record builder makes every "$" a delimiter).
      std::string recordString = record(marc8 ? kNonIsbd8 : kNonIsbd, fields);
      for (char& ch : recordString)
        if (ch == '\x01') ch = '$';
      for (const PunctuationMsg& m : runRecord(recordString))
        if (m.tag == "   ") listed.push_back(m.text);
      // Confirms that the working record took the chosen set, so a MARC-8 case cannot pass while
      // being read as UTF-8.
      ASSERT_EQ(A::record(r_).CharacterSetOut(), marc8 ? "M" : "U");
      EXPECT_EQ(listed, c.listed ? parentheses : std::vector<std::string>{});
    }
  }
}

// The 600, both 650s, the 651 and the 700 all lack a final stop. In correcting mode they draw no
// list message, and each gets exactly one stop, whereas a field handled twice would end in "..".
// The second 650 takes its stop before $2.
TEST_F(PunctuationTest, CorrectionsMeetEveryFieldOnce) {
  r_.setAdjustBibliographicPunctuation(true);
  EXPECT_TRUE(run(kIsbd, {{"600", "10$aSmith, John"}, {"650", " 0$aArt"}, {"650", " 0$aMusic$2gnd"},
                          {"651", " 0$aParis"}, {"700", "1 $aDoe, Jane"}})
                  .empty());
  EXPECT_EQ(fieldTexts("600"), (std::vector<std::string>{"10$aSmith, John."}));
  EXPECT_EQ(fieldTexts("650"), (std::vector<std::string>{" 0$aArt.", " 0$aMusic.$2gnd"}));
  EXPECT_EQ(fieldTexts("651"), (std::vector<std::string>{" 0$aParis."}));
  EXPECT_EQ(fieldTexts("700"), (std::vector<std::string>{"1 $aDoe, Jane."}));
}

TEST_F(PunctuationTest, BibliographicPunctuationSettings) {
  const std::vector<IsoField> fields = {{"650", " 0$aArt"}, {"651", " 0$aParis"}};
  // Collects every punctuation-slot text for the two-field record, with the tags dropped.
  auto listed = [&](const std::string& leader) {
    std::vector<std::string> out;
    for (const PunctuationMsg& m : run(leader, fields)) out.push_back(m.text);
    return out;
  };
  // Off by default; excluded tags are not examined.
  r_.setTestBibliographicPunctuation(false);
  EXPECT_TRUE(listed(kIsbd).empty());
  r_.setTestBibliographicPunctuation(true);
  // Exclusions are a blank-separated list of tags. With 650 excluded, only the 651 remains in the
  // full-stop list.
  r_.setAdjustBibliographicPunctuationExclusions("100 650");
  EXPECT_EQ(listed(kIsbd), (std::vector<std::string>{"Check for full stop in 651 field"}));
  // MakeNoChange holds the corrections back: the testing mode runs.
  r_.setAdjustBibliographicPunctuationExclusions("");
  r_.setAdjustBibliographicPunctuation(true);
  // MakeNoChange overrides the correcting switch: the list comes back in its testing form and the
  // record stays unmodified.
  r_.setMakeNoChange(true);
  EXPECT_EQ(listed(kIsbd), (std::vector<std::string>{"Check for full stop in 650 651 fields"}));
  EXPECT_FALSE(r_.MarcRecordModified());
  // Slot 50's severities and operator correction.
  selectFirst(r_, -50);
  // Slot 50's operator correction is carried on its messages, unlike slots 57 and 58, whose
  // messages carry none.
  EXPECT_EQ(r_.ErrorMessageSeverityCode1(), A::errorSlot(r_, 50).SeverityCode1);
  EXPECT_EQ(r_.ErrorMessageOperatorCorrection(), A::errorSlot(r_, 50).OperatorCorrection);
  // An 8-bit record: any character above ASCII at the end is unrecognized.
  r_.setMakeNoChange(false);
  // With MakeNoChange off and correcting still on, the run is in correcting mode. The 650, which
  // ends in ASCII "e", is corrected without a list entry, while the 651, which ends in a byte
  // above 0x7F, is only listed as unrecognized.
  r_.setCharacterSetOut("M");
  r_.ValidateMarcRecord(record(kIsbd8, {{"650", " 0$aCaf\xE2" "e"}, {"651", " 0$aParis\xA3"}}));
  ASSERT_EQ(A::record(r_).CharacterSetOut(), "M");
  std::vector<std::string> texts;
  // Read through setErrorMessage with 0-based indexes and filtered to slot 50 by hand, since
  // runRecord is not used for this record.
  for (int i = 0; i < r_.ErrorMessageCount(); ++i) {
    r_.setErrorMessage(static_cast<std::int16_t>(i));
    if (r_.ErrorMessageRuleNumber() == -50) texts.push_back(r_.ErrorMessageText());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Unrecognized terminal punctuation in 651 field"}));
}

// The 100 is correctly punctuated, so every expected message belongs to the 670. Only the first $b
// decides: one with a parenthesis passes, even when a later $b has none. A $b without one is
// reported with its $a, or with its own text when there is no $a. An $a holding a parenthesis with
// no $b is asked for a $b code, unless it is bracketed.
TEST_F(PunctuationTest, SourceCitations670) {
  r_.setTestAuthority670WithNoBForParens(true);
  struct Case {
    const char* f670;
    std::vector<std::string> expected;
  };
  // The shared tail of the $b messages. The text before it is uppercased with punctuation dropped,
  // so "$bp. 3, b. 1950" appears as "P 3 B 1950". The quoted $a is cut short, as "TELEPHONE CALL
  // WITH " shows.
  const std::string parens = ") may need parens; or may need to be in $a instead";
  const std::vector<Case> cases = {
      {"  $aHis Works, 1990:$bp. 3 (b. 1950)", {}},
      {"  $aHis Works, 1990:$b(b. 1950)", {}},
      {"  $aTelephone call with the author, 2001:$bp. 3, b. 1950",
       {"670 $b (after $a: TELEPHONE CALL WITH " + parens}},
      {"  $bp. 3, b. 1950", {"670 $b (P 3 B 1950" + parens}},
      {"  $aTelephone call, 2001 (b. 1950)", {"670 $a (TELEPHONE CALL 2001 ) may need $b code added"}},
      {"  $a[Telephone call, 2001 (b. 1950)]", {}},
      {"  $aTelephone call, 2001", {}},
      {"  $aHis Works:$bp. 3 (b. 1950)$bno parens", {}},
      {"  $aHis Works:$bno parens$b(b. 1950)", {"670 $b (after $a: HIS WORKS" + parens}},
      {"  $aHis Works (b. 1950)$aOther (c. 1)$b(b. 1950)", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (const PunctuationMsg& m : run(kPunctuationAuth, {{"100", "1 $aSmith, John,$d1950-"}, {"670", c.f670}}))
      texts.push_back(m.tag + "|" + m.text);
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back("670|" + e);
    EXPECT_EQ(texts, expected) << c.f670;
  }
  // Slot 58's severities and no operator correction; each 670 on its own.
  EXPECT_EQ(run(kPunctuationAuth, {{"670", "  $bone"}, {"670", "  $btwo"}}).size(), 2u);
  selectFirst(r_, -58);
  EXPECT_EQ(r_.ErrorMessageSeverityCode1(), A::errorSlot(r_, 58).SeverityCode1);
  EXPECT_EQ(r_.ErrorMessageOperatorCorrection(), "");
}

TEST_F(PunctuationTest, SourceCitations670OnlyUnderTheirSwitch) {
  const std::vector<IsoField> fields = {{"670", "  $bp. 3, b. 1950"}};
  EXPECT_TRUE(run(kPunctuationAuth, fields).empty()) << "off by default";
  r_.setTestAuthority670WithNoBForParens(true);
  // With the switch on, a bibliographic leader still gives no 670 message.
  EXPECT_TRUE(run(kNonIsbd, fields).empty()) << "bibliographic record";
  // Slot 58 defaults to 0:0: listed under minimum levels 0, dropped above.
  EXPECT_EQ(A::errorSlot(r_, 58).SeverityCode1, 0);
  EXPECT_EQ(run(kPunctuationAuth, fields).size(), 1u);
  // Raising both minimum levels to 1 drops the message, whose slot severity is 0.
  r_.setMinimumSeverityLevel1(1);
  r_.setMinimumSeverityLevel2(1);
  EXPECT_TRUE(run(kPunctuationAuth, fields).empty());
}

}  // namespace
