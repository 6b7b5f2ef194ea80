/*
 * Exercises the validator's rule engine, from parsed rule lines to reported errors and written
 * changes. The evaluate helper parses lines into the bibliographic test set and runs them on a
 * fixed book record. ForceApplicationTest instead writes a configuration file and runs the whole
 * ValidateMarcRecord driver, collecting the change and error messages of positive rule numbers.
 * Force actions are also checked directly against FieldInvolved entries, and special tests go
 * through a SpecialTestPort scripted by FakeSpecialTests, or through the object's own special
 * tests when no port is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"
#include "validate/rules/rule_line.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

// The three 650s give a rule over 650 three occurrences. Only "$aOne$xA" satisfies "650/a=One AND
// 650/x=A", so the row on primary occurrences expects two reports.
std::string evaluationBook() {
  return isoRecord(kBook, {{"001", "rec1"},
                           {"008", "670101s1967    xxu           000 0 eng d"},
                           {"100", "1 $aSmith$d1900-"},
                           {"245", "10$aTitle$bsub"},
                           {"650", " 0$aOne$xA"},
                           {"650", " 0$aTwo$xB"},
                           {"650", " 0$aThree"}});
}

// One error message reduced to its rule number, tag and text.
struct Report {
  int rule;
  std::string tag;
  std::string text;
};

// The test rules of the lines evaluated on the sample book; the errors reported.
std::vector<Report> evaluate(const std::vector<std::string>& lines, std::int16_t forceFlag = 0) {
  RulexClassUtf8 r;
  r.setMarcRecordIn(evaluationBook());
  RuleSet& set = A::testSet(r, kBibliographicRules);
  // Every line is parsed as belonging to the test section; the force-pass row differs only in the
  // flag passed below.
  for (const std::string& line : lines) A::parseRuleLine(r, set, line, rules::kTestSection);
  // A flag of 0 evaluates the test pass. The one row with -1 evaluates the force pass, where a
  // rule without message text reports nothing.
  A::evaluateRuleSet(r, set, forceFlag);
  std::vector<Report> reports;
  for (std::int16_t i = 0; i < r.ErrorMessageCount(); ++i) {
    r.setErrorMessage(i);
    reports.push_back({r.ErrorMessageRuleNumber(), r.ErrorMessageTag(), r.ErrorMessageText()});
    // Rule errors carry no offset or length, so both are expected to be 0 for every report.
    EXPECT_EQ(r.ErrorMessageOffset(), 0);
    EXPECT_EQ(r.ErrorMessageLength(), 0);
  }
  return reports;
}

// A line holds a number, the letters BDFMPSU, the primary spec, any AND/OR specs that narrow it,
// then T, the conditions, two severities and the text. A rule reports when its conditions fail on
// a primary occurrence. For example, "245/a AND 245/c" fails on a 245 that has only $a and $b, so
// rule 2 reports "lacks c".
TEST(RuleEvaluationTest, TestPassReportsFailedAssertions) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Report> expected;
    std::int16_t forceFlag = 0;
  };
  // In a spec, "/a" means the subfield is present, "=" gives a value, "!" negates, "/07-10" names
  // positions, ":1" names an indicator, braces give a value that matches "Smith" as both {smith}
  // and {SMITH}, and "*" is a wildcard at either end. A negated spec on a tag the record lacks,
  // such as "246/a!", holds, so rules 5 and 6 stay silent. A field spec with a value, such as
  // "100=zzz", holds because the 100 exists.
  const Row rows[] = {
      {"AND parts all holding", {"1=BDFMPSU 245 AND 245/a T 245/a AND 245/b 1:1 fine"}, {}},
      {"one action gives 4", {"2=BDFMPSU 245 T 245/a AND 245/c 1:1 lacks c"}, {{2, "245", "lacks c"}}},
      {"OR: only the third holds", {"3=BDFMPSU 245 T 245/x OR 245/y OR 245/b 1:1 none"}, {}},
      {"OR: none holds", {"4=BDFMPSU 245 T 245/x OR 245/y OR 245/z 1:1 none"}, {{4, "245", "none"}}},
      {"negated, not applicable, AND", {"5=BDFMPSU 245 T 246/a! 1:1 x"}, {}},
      {"negated, not applicable, OR", {"6=BDFMPSU 245 T 245/z OR 246/a! 1:1 x"}, {}},
      {"OR primary part silences its test's later rules",
       {"7=BDFMPSU 245 OR 245/a 245/q T 245/z 1:1 never", "8=BDFMPSU 245 T 245/z 1:1 silenced"},
       {}},
      {"the later rule alone reports", {"8=BDFMPSU 245 T 245/z 1:1 silenced"}, {{8, "245", "silenced"}}},
      {"specs of one rule speak of the primary occurrence",
       {"9=BDFMPSU 650 T 650/a=One AND 650/x=A 1:1 other"},
       {{9, "650", "other"}, {9, "650", "other"}}},
      {"leader rule", {"10=BDFMPSU 000/06=a T 000/07=s 1:1 not serial"}, {{10, "000", "not serial"}}},
      {"a group tag with X never fires", {"11=BDFMPSU 6XX T 6XX/z 1:1 never"}, {}},
      {"an X in a later spec matches", {"12=BDFMPSU 245 T 6XX/z 1:1 no z"}, {{12, "245", "no z"}}},
      {"empty text in the test pass", {"13=BDFMPSU 245 T 245/z"}, {{13, "245", "No message for test #13"}}},
      {"empty text in the force pass", {"13=BDFMPSU 245 T 245/z"}, {}, -1},
      {"absent field", {"14=BDFMPSU 246! T 245/z 1:1 absent"}, {{14, "246", "absent"}}},
      {"present field", {"15=BDFMPSU 245! T 245/z 1:1 absent"}, {}},
      {"a field spec ignores its value", {"16=BDFMPSU 245 T 100=zzz 1:1 x"}, {}},
      {"positions", {"17=BDFMPSU 008/07-10=1967 T 008/35-37=eng 1:1 x", "18=BDFMPSU 008 T 008/35-37=fre 1:1 lang"},
       {{18, "008", "lang"}}},
      {"indicators", {"19=BDFMPSU 245:1=1 T 245:2=0 1:1 x", "20=BDFMPSU 245:1=1 T 245:2=4 1:1 ind"},
       {{20, "245", "ind"}}},
      {"normalized values", {"21=BDFMPSU 100/a={smith} T 100/d 1:1 x", "22=BDFMPSU 100/a={SMITH} T 100/c 1:1 no c"},
       {{22, "100", "no c"}}},
      {"value comparisons", {"23=BDFMPSU 245 T 245/a=Tit* AND 245/a=*tle AND 245/a=*itl* AND 245/a=Title 1:1 x"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<Report> got = evaluate(row.lines, row.forceFlag);
    // Checks the size first, so the indexed loop never reads past either vector.
    ASSERT_EQ(got.size(), row.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].rule, row.expected[i].rule);
      EXPECT_EQ(got[i].tag, row.expected[i].tag);
      EXPECT_EQ(got[i].text, row.expected[i].text);
    }
  }
}

// ValueMatches' third argument chooses the comparison: 0 for the whole value, 1 for a prefix
// ("Titles" matches "Title"), 2 for a suffix, 3 for anywhere. Under 3, an empty value fails.
// PositionsMatch fails when the positions run past the text: starting at 5 with length 3 leaves
// only "ef" of "abcdef", and an empty value never matches.
TEST(RuleEvaluationTest, ValueAndPositionHelpers) {
  EXPECT_TRUE(rules::ValueMatches("Title", "Title", 0));
  EXPECT_FALSE(rules::ValueMatches("Titles", "Title", 0));
  EXPECT_TRUE(rules::ValueMatches("Titles", "Title", 1));
  EXPECT_TRUE(rules::ValueMatches("A title", "title", 2));
  EXPECT_FALSE(rules::ValueMatches("ti", "title", 2));
  EXPECT_TRUE(rules::ValueMatches("A title here", "title", 3));
  EXPECT_FALSE(rules::ValueMatches("", "", 3));
  EXPECT_TRUE(rules::PositionsMatch("abcdef", 2, 1, "xb"));
  EXPECT_TRUE(rules::PositionsMatch("abcdef", 4, 3, "def"));
  EXPECT_FALSE(rules::PositionsMatch("abcdef", 5, 3, "ef"));  // too short
  EXPECT_FALSE(rules::PositionsMatch("abcdef", 1, 1, ""));
}

}  // namespace

namespace {

// The driver runs both passes over the rules that the load read.
class RulePassesTest : public RulexTest {};

// The config puts one rule in each section, with CRLF line endings. Rule 300 reports because
// "245!" selects a record without a 245. Rule 501 matches "_" against the blank at 008/06, and
// with MakeNoChange on it reports its test text instead of changing the 008.
TEST_F(RulePassesTest, DriverRunsTheRulesOfTheLoadedFiles) {
  // The tag tables come from the tags2000 fixture, copied into the test folder, and a cache
  // directory is created for the compressed tables.
  std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(path("cache"));
  writeFile("config/bibvalid.cfg",
            "[TestRules]\r\n300=BDFMPSU 245! T 245 9:9 Record has no title field\r\n"
            "[ForceRules]\r\n"
            "501=BDFMPSU 008/06=_ F 008/06=s 3:5 Type of date is blank {1:1 Type of date set to s}\r\n");
  RulexClassUtf8 r;
  r.setTagTablePath(path("tables/marc"));
  r.setConfigurationFilePath(path("config"));
  r.setCompressedTagTablePath(path("cache"));
  r.setTagTableFormat("V");
  r.setMakeNoChange(true);
  r.ValidateMarcRecord(isoRecord(kBook, {{"008", "030101 2003    xxu           000 0 eng d"}, {"100", "1 $aA"}}));
  // The fixture's sink is expected to stay empty through the load and the validation.
  EXPECT_TRUE(sink_.messages.empty());
  std::vector<Report> rules;
  for (std::int16_t i = 0; i < r.ErrorMessageCount(); ++i) {
    r.setErrorMessage(i);
    // Positive numbers are configured rules; built-in checks report under negative numbers and are
    // skipped.
    if (r.ErrorMessageRuleNumber() > 0)
      rules.push_back({r.ErrorMessageRuleNumber(), r.ErrorMessageTag(), r.ErrorMessageText()});
  }
  ASSERT_EQ(rules.size(), 2u);  // sorted by tag
  EXPECT_EQ(rules[0].rule, 501);
  EXPECT_EQ(rules[0].tag, "008");
  EXPECT_EQ(rules[0].text, "Type of date is blank");
  EXPECT_EQ(rules[1].rule, 300);
  EXPECT_EQ(rules[1].tag, "245");
  EXPECT_EQ(rules[1].text, "Record has no title field");
}

}  // namespace

namespace {

// digest parses one spec word, with count and connective as outputs. specs is read from index 1,
// and an empty MatchSpec is returned when the count is wrong, so specs[1] is never read when it
// does not exist.
MatchSpec specOf(RulexClassUtf8& r, const std::string& word) {
  std::vector<MatchSpec> specs;
  std::int16_t count = 0, connective = 0;
  EXPECT_TRUE(A::digest(r, word, specs, count, connective));
  EXPECT_EQ(count, 1) << word;
  return count == 1 ? specs[1] : MatchSpec{};
}

// Each row calls applyForceAction on a fresh validator whose record holds an 008 and the 245
// "10$aT", with the given entries as the involved fields. Writing the leader or the 008 from a 245
// rule appends that field as a new entry, so it is listed after the given entries. The result is 5
// in every row except the 007 positions row, which gives 4 and changes nothing.
TEST(ForceActionTest, ActionsWriteIntoTheInvolvedEntries) {
  // The two 245 entries differ in $h, "[x]" against "[y]", so an old-value action such as
  // "[x]//new" can be seen changing one and not the other.
  const FieldInvolved f245{"245", 3, "10", 0, "\x1F" "aT\x1Fh[x]\x1F" "cY"};
  const FieldInvolved f245b{"245", 4, "10", 0, "\x1F" "aU\x1Fh[y]"};
  struct Change {
    std::string tag;
    int offset, length;
    std::string text;
  };
  struct Row {
    const char* what;
    std::vector<FieldInvolved> entries;
    const char* action;
    int result;
    std::vector<Change> changes;
    std::vector<std::string> texts;       // entry texts afterwards
    // Only the rows that give indicators compare them; the others default to empty and skip that
    // check.
    std::vector<std::string> indicators = {};  // entry indicators afterwards (when given)
  };
  // A leader that already has "c" at 05, used to show that writing the same value logs no change.
  const std::string leaderC = "00000cam a2200000 i 4500";
  const std::string f008 = "670101s1967    xxu           000 0 eng d";
  // The record's 008 with "fre" in 35-37, as expected after the language action.
  const std::string f008fre = "670101s1967    xxu           000 0 fre d";
  // Offsets count from 0, while the messages name positions from 1: 008/35-37 is logged at offset
  // 35, length 3, as "Position 36". Indicator 2 is logged at offset 1 with length 0, and subfield
  // changes at 0 and 0. A value longer than its positions, or a two-character indicator value,
  // changes nothing.
  const Row rows[] = {
      {"leader 05 n to c", {f245}, "000/05=c", 5, {{"000", 5, 1, "Position 6 in 000 field changed"}},
       {f245.Text, "LEADER_C"}},
      {"leader that has c already", {{"000", 0, "", 0, leaderC}}, "000/05=c", 5, {}, {leaderC}},
      {"record's 008 from a 245 rule", {f245}, "008/35-37=fre", 5,
       {{"008", 35, 3, "Position 36 in 008 field changed"}}, {f245.Text, f008fre}},
      {"positions on a tag not involved", {f245}, "007/00=a", 4, {}, {f245.Text}},
      {"indicator on a tag not involved", {f245}, "100:1=0", 5, {}, {f245.Text}, {"10"}},
      {"indicator", {f245}, "245:2=4", 5, {{"245", 1, 0, "Indicator 2 in 245 field changed to '4'"}}, {f245.Text},
       {"14"}},
      {"subfield in every entry", {f245, f245b}, "245/h=new", 5,
       {{"245", 0, 0, "Subfield $h  text in 245 field changed to 'new'"},
        {"245", 0, 0, "Subfield $h  text in 245 field changed to 'new'"}},
       {"\x1F" "aT\x1FhNEW_\x1F" "cY", "\x1F" "aU\x1FhNEW_"}},
      {"subfield with an old value", {f245, f245b}, "245/h=[x]//new", 5,
       {{"245", 0, 0, "Subfield $h  text in 245 field changed to '[x]//new'"}},
       {"\x1F" "aT\x1FhNEW_\x1F" "cY", f245b.Text}},
      {"positions value longer than its positions", {f245}, "000/05=cn", 5, {}, {f245.Text}},
      {"indicator value of two characters", {f245}, "245:1=12", 5, {}, {f245.Text}, {"10"}},
      {"field spec does nothing", {f245}, "245", 5, {}, {f245.Text}},
      {"subfield-present spec does nothing", {f245}, "245/a", 5, {}, {f245.Text}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RulexClassUtf8 r;
    r.setMarcRecordIn(isoRecord(kBook, {{"008", f008}, {"245", "10$aT"}}));
    const std::int16_t result = A::applyForceAction(r, row.entries, specOf(r, row.action));
    EXPECT_EQ(result, row.result);
    // Checks the count first, so selecting change message i stays within the list.
    ASSERT_EQ(r.ChangeMessageCount(), static_cast<std::int16_t>(row.changes.size()));
    for (std::size_t i = 0; i < row.changes.size(); ++i) {
      r.setChangeMessage(static_cast<std::int16_t>(i));
      EXPECT_EQ(r.ChangeMessageRuleNumber(), 77);
      EXPECT_EQ(r.ChangeMessageSeverityCode1(), 1);
      EXPECT_EQ(r.ChangeMessageSeverityCode2(), 2);
      EXPECT_EQ(r.ChangeMessageTag(), row.changes[i].tag);
      EXPECT_EQ(r.ChangeMessageOffset(), row.changes[i].offset);
      EXPECT_EQ(r.ChangeMessageLength(), row.changes[i].length);
      EXPECT_EQ(r.ChangeMessageText(), row.changes[i].text);
    }
    const std::vector<FieldInvolved> after = A::fieldsInvolved(r);
    ASSERT_EQ(after.size(), row.texts.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      std::string expected = row.texts[i];
      if (expected.find("NEW_") != std::string::npos) expected.replace(expected.find("NEW_"), 4, "new");
      // The leader is read from the record after the action, with position 05 forced to "c", so
      // the expectation does not depend on the other leader positions the builder wrote.
      if (expected == "LEADER_C") expected = A::record(r).Leader().substr(0, 5) + "c" + A::record(r).Leader().substr(6);
      EXPECT_EQ(after[i].Text, expected);
      // Changed must be 1 exactly when a given entry's text or indicators differ afterwards. An
      // entry appended by the action counts as written whenever the row expects a change message.
      const bool written =
          i < row.entries.size()
              ? after[i].Text != row.entries[i].Text || after[i].Indicators != row.entries[i].Indicators
              : !row.changes.empty();
      EXPECT_EQ(after[i].Changed, written ? 1 : 0);
      if (i < row.indicators.size()) {
        EXPECT_EQ(after[i].Indicators, row.indicators[i]);
      }
    }
  }
}

}  // namespace

namespace {

class ForceApplicationTest : public RulexTest {
 protected:
  // Validates the record with the force rules given (MakeNoChange off unless the case set it);
  // the changes and errors of rules (positive numbers) are collected.
  void validate(const std::string& forceRules, const std::vector<marc_test::IsoField>& fields) {
    // The copy overwrites existing files because one test calls validate once per case on the same
    // folder, and a plain recursive copy would throw on the files already there.
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(path("cache"));
    // The config is rewritten on each call, so every case sees only its own force rules.
    writeFile("config/bibvalid.cfg", "[ForceRules]\r\n" + forceRules);
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    r_.setCompressedTagTablePath(path("cache"));
    r_.setTagTableFormat("V");
    r_.ValidateMarcRecord(isoRecord(kBook, fields));
    // changes_ and errors_ are appended to, never cleared, so a test that validates more than once
    // clears them itself.
    for (std::int16_t i = 0; i < r_.ChangeMessageCount(); ++i) {
      r_.setChangeMessage(i);
      if (r_.ChangeMessageRuleNumber() > 0)
        changes_.push_back({r_.ChangeMessageRuleNumber(), r_.ChangeMessageTag(), r_.ChangeMessageText(),
                            r_.ChangeMessageOffset(), r_.ChangeMessageLength(), r_.ChangeMessageSeverityCode1(),
                            r_.ChangeMessageSeverityCode2()});
    }
    for (std::int16_t i = 0; i < r_.ErrorMessageCount(); ++i) {
      r_.setErrorMessage(i);
      if (r_.ErrorMessageRuleNumber() > 0) errors_.push_back({r_.ErrorMessageRuleNumber(), r_.ErrorMessageTag(),
                                                                 r_.ErrorMessageText()});
    }
  }
  // Parses MarcRecordOut into a separate record, so it sees what the validator emitted. "000"
  // returns the leader, only the first field of the tag is read, and "(none)" marks a missing
  // field.
  std::string fieldOut(const std::string& tag) {
    Utf8MarcRecordClass out;
    out.setMarcRecordIn(r_.MarcRecordOut());
    if (tag == "000") return out.Leader();
    return out.FldFindFirst(tag, "") ? out.FldText() : std::string("(none)");
  }
  // A change message with its offset, length and both severities.
  struct Changed {
    int rule;
    std::string tag, text;
    int offset, length, s1, s2;
  };
  RulexClassUtf8 r_;
  std::vector<Changed> changes_;
  std::vector<Report> errors_;
};

// A blank at 008/06, the date type that rule 501's "008/06=_" matches.
const std::string k008Blank = "670101 1967    xxu           000 0 eng d";

// The change carries the brace severities 1:1, not the rule's 3:5. Offset 6 appears as "Position
// 7", and no error is reported.
TEST_F(ForceApplicationTest, TypeOfDateIsSet) {
  validate("501=BDFMPSU 008/06=_ F 008/06=s 3:5 Type of date is blank {1:1 Type of date set to s}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}});
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].rule, 501);
  EXPECT_EQ(changes_[0].text, "Position 7 in 008 field changed");
  EXPECT_EQ(changes_[0].offset, 6);
  EXPECT_EQ(changes_[0].length, 1);
  EXPECT_EQ(changes_[0].s1, 1);
  EXPECT_EQ(changes_[0].s2, 1);
  EXPECT_EQ(fieldOut("008").substr(6, 1), "s");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ForceApplicationTest, LeaderIsCorrectedInPlace) {
  // The first action's value is longer than its position: it is not applied.
  validate("10=BDFMPSU 000/05=n F 000/05=cn\r\n10=BDFMPSU 000/05=n F 000/05=c {2:0 Status}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}});
  // Both rules carry number 10. The second still matches because the first left 05 as "n", and the
  // leader keeps its 24 characters with "cam" at 05-07.
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].text, "Position 6 in 000 field changed");
  EXPECT_EQ(changes_[0].offset, 5);
  EXPECT_EQ(changes_[0].s1, 2);
  EXPECT_EQ(changes_[0].s2, 0);
  const std::string leader = fieldOut("000");
  EXPECT_EQ(leader.size(), 24u);
  EXPECT_EQ(leader.substr(5, 3), "cam");
}

TEST_F(ForceApplicationTest, TestRulesReportAndLaterRulesSeeWrittenValues) {
  validate("30=BDFMPSU 245 F 245/h=new AND 245/c=x {1:1 set}\r\n"
           "20=BDFMPSU 245 T 245/z\r\n"
           "31=BDFMPSU 245 T 245/h=new 1:1 not seen\r\n"
           "40=BDFMPSU 246! F 246:1=1 {1:1 indicator}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT$hold"}});
  // Rule 30 leaves the 245 with $h "new" and no $c, under one change. Rule 20 has no text and
  // reports the default wording. Rule 31 finds $h already "new" and stays silent. Rule 40's 246 is
  // absent, so it writes nothing.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rule, 20);
  EXPECT_EQ(errors_[0].text, "No message for test #20");
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].rule, 30);
  EXPECT_EQ(fieldOut("245"), "\x1F" "aT\x1Fhnew");
  EXPECT_EQ(fieldOut("001"), "rec1");
}

TEST_F(ForceApplicationTest, ATestRuleBeforeAForceRuleLeavesOneChange) {
  // After the change the rules go on from the force rule, past its action: the field is written
  // once and the change reported once.
  validate("20=BDFMPSU 245 T 245/a\r\n"
           "30=BDFMPSU 245 F 245/h=new {1:1 set}\r\n"
           "31=BDFMPSU 245 T 245/a\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT$hold"}});
  // Rules 20 and 31 both find $a, so there is no error; the single change is rule 30's.
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(fieldOut("245"), "\x1F" "aT\x1Fhnew");
}

// Rules after a rule that changed the primary field run on the changed field, each once: force
// rules apply their actions, test rules report; the rules before are not applied again.
TEST_F(ForceApplicationTest, RulesAfterAChangeOfThePrimaryFieldRun) {
  struct Case {
    const char* name;
    std::string rules;
    std::string f245;
    // changedBy and reportedBy are compared sorted, so only which rules acted matters, not the
    // order of their messages.
    std::vector<int> changedBy, reportedBy;
  } cases[] = {
      {"two force rules", "30=BDFMPSU 245 F 245/h=new {1:1 set h}\r\n31=BDFMPSU 245 F 245/p=q {1:1 set p}\r\n",
       "\x1F" "aT\x1Fhnew\x1Fpq", {30, 31}, {}},
      {"a test rule after", "30=BDFMPSU 245 F 245/h=new {1:1 set h}\r\n32=BDFMPSU 245 T 245/z 1:1 no z\r\n",
       "\x1F" "aT\x1Fhnew\x1Fpold", {30}, {32}},
      {"the later rule sees the change",
       "30=BDFMPSU 245 F 245/h=new {1:1 set h}\r\n33=BDFMPSU 245 T 245/h=old 1:1 h not old\r\n",
       "\x1F" "aT\x1Fhnew\x1Fpold", {30}, {33}},
      {"test, force, test, force",
       "20=BDFMPSU 245 T 245/z 1:1 no z\r\n30=BDFMPSU 245 F 245/h=new {1:1 set h}\r\n"
       "21=BDFMPSU 245 T 245/y 1:1 no y\r\n31=BDFMPSU 245 F 245/p=q {1:1 set p}\r\n",
       "\x1F" "aT\x1Fhnew\x1Fpq", {30, 31}, {20, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared here because validate only appends.
    changes_.clear();
    errors_.clear();
    // The same 245 serves every case: "$hold$pold" lets one rule change $h and another change $p,
    // or leave $p as "old".
    validate(c.rules, {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT$hold$pold"}});
    std::vector<int> changedBy, reportedBy;
    for (const Changed& change : changes_) changedBy.push_back(change.rule);
    for (const Report& error : errors_) reportedBy.push_back(error.rule);
    std::sort(changedBy.begin(), changedBy.end());
    std::sort(reportedBy.begin(), reportedBy.end());
    EXPECT_EQ(changedBy, c.changedBy);
    EXPECT_EQ(reportedBy, c.reportedBy);
    EXPECT_EQ(fieldOut("245"), c.f245);
  }
}

}  // namespace

namespace {

// Without a DSN, the reader is neither primed nor searched. Once the database settings are given
// with MakeNoChange on, the reader is primed once and the search runs twice. With MakeNoChange
// off, the next validation searches once and does not prime again.
TEST_F(RulePassesTest, DuplicateSearchRunsInEveryEvaluatingPass) {
  std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(path("cache"));
  RulexClassUtf8 r;
  r.setTagTablePath(path("tables/marc"));
  r.setConfigurationFilePath(path("config"));
  r.setCompressedTagTablePath(path("cache"));
  r.setTagTableFormat("V");
  // The tags whose numbers are searched; the record's 020 is one of them.
  r.setStandardNumbersToTestForDuplication("020 022");
  std::vector<std::string> seen;
  r.setSeamObserver([&](std::string_view name) {
    // Only the two duplicate-search seams are kept; other steps the driver reports are ignored.
    if (name == "CheckStandardNumberDuplicates" || name == "PrimeDatabaseReader") seen.emplace_back(name);
  });
  const std::string record = isoRecord(kBook, {{"008", "030101s2003    xxu           000 0 eng d"},
                                               {"020", "  $a9780000000002"},
                                               {"245", "10$aT"}});
  r.ValidateMarcRecord(record);
  EXPECT_TRUE(seen.empty());  // no database configured

  r.setDSN("catalogue");
  r.setuID("cataloguer");
  r.setPWD("dummy");
  r.setTableNamePrefix("library");
  r.setMakeNoChange(true);
  r.ValidateMarcRecord(record);
  EXPECT_EQ(seen, (std::vector<std::string>{"PrimeDatabaseReader", "CheckStandardNumberDuplicates",
                                             "CheckStandardNumberDuplicates"}));
  seen.clear();
  r.setMakeNoChange(false);
  r.ValidateMarcRecord(record);
  EXPECT_EQ(seen, (std::vector<std::string>{"CheckStandardNumberDuplicates"}));
}

}  // namespace

namespace {

// Special tests as the bridge sees them: records what it was handed and answers as scripted.
class FakeSpecialTests : public SpecialTestPort {
 public:
  struct Run {
    bool force;
    std::string tag;
    std::int16_t type;
    std::string code;
    std::int16_t digestion;
  };
  std::vector<Run> runs;
  // Each CodedValueNew opens an entry, and the two setters fill the most recent one, so the list
  // records one type and list per handing.
  std::vector<std::pair<std::int16_t, std::string>> codedValues;
  std::function<void(bool force)> onRun;
  // These defaults (result 5, error offset 3 and length 2, change offset 4 and length 6) are the
  // values the tests look for on messages built from the fake.
  std::int16_t result = 5, digestionOut = 0, modified = 0;
  std::string errorText, errorTag = "245", changeText, changeTag = "245";
  std::int16_t errorOffset = 3, errorLength = 2, errorS1 = 1, errorS2 = 1, changeOffset = 4, changeLength = 6;
  std::vector<std::string> extra;
  // Set by ClearExtraErrorInfo, so a test can see whether the validator cleared the extra texts
  // after using them.
  bool cleared = false;

  void setMatchSpecTag(const std::string& v) override { tag_ = v; }
  void setMatchSpecType(std::int16_t v) override { type_ = v; }
  void setMatchSpecCode(const std::string& v) override { code_ = v; }
  void setMatchSpecDigestion(std::int16_t v) override { digestion_ = v; }
  void SpecialTest() override { run(false); }
  void SpecialForce() override { run(true); }
  std::int16_t MatchSpecDigestion() const override { return digestionOut; }
  std::int16_t TestResult() const override { return result; }
  std::int16_t RecordModified() const override { return modified; }
  std::string DllErrorMessageText() const override { return errorText; }
  std::string DllErrorMessageTag() const override { return errorTag; }
  std::int16_t DllErrorMessageOffset() const override { return errorOffset; }
  std::int16_t DllErrorMessageLength() const override { return errorLength; }
  std::int16_t DllErrorMessageSeverityCode1() const override { return errorS1; }
  std::int16_t DllErrorMessageSeverityCode2() const override { return errorS2; }
  std::string DllChangeMessageText() const override { return changeText; }
  std::string DllChangeMessageTag() const override { return changeTag; }
  std::int16_t DllChangeMessageOffset() const override { return changeOffset; }
  std::int16_t DllChangeMessageLength() const override { return changeLength; }
  std::int16_t ExtraErrorInfoCount() const override { return static_cast<std::int16_t>(extra.size()); }
  void setExtraErrorInfoNumber(std::int16_t v) override { selected_ = v; }
  // Selected with 0-based indexes; the placeholder test shows that "x", the first extra, is the
  // first one used.
  std::string ExtraErrorInfoText() const override { return extra.at(static_cast<std::size_t>(selected_)); }
  void ClearExtraErrorInfo() override {
    extra.clear();
    cleared = true;
  }
  void CodedValueNew() override { codedValues.emplace_back(0, ""); }
  void setCodedValueType(std::int16_t v) override { codedValues.back().first = v; }
  void setCodedValueList(const std::string& v) override { codedValues.back().second = v; }

 private:
  // Takes a snapshot of the setter values at the time of the call. The values persist, so a second
  // call sees the earlier spec unless the validator sets it again.
  void run(bool force) {
    runs.push_back({force, tag_, type_, code_, digestion_});
    if (onRun) onRun(force);
  }
  std::string tag_, code_;
  std::int16_t type_ = 0, digestion_ = 0, selected_ = 0;
};

struct Entry {
  int rule, s1, s2;
  std::string text;
  bool operator==(const Entry&) const = default;
};

// "<7:245>" is a special spec of type 7 on 245, run once through the fake in the test pass. Each
// line of the fake's error text becomes an entry, and a final line feed adds none. Entries take
// the rule's severities 5:9, but when the special spec refines the primary before T they take the
// fake's 1:1. With result 4 and no error text, the rule's own message is reported, with its "%%"
// filled from the extras.
TEST(SpecialTestBridgeTest, ErrorTextsBecomeEntries) {
  struct Row {
    const char* what;
    std::string line;
    std::string errorText;
    std::int16_t result;
    std::vector<std::string> extra;
    std::vector<Entry> expected;
  };
  const Row rows[] = {
      {"two lines, the rule's severities", "50=BDFMPSU 245 T <7:245> 5:9 own", "one\ntwo", 3, {},
       {{50, 5, 9, "one"}, {50, 5, 9, "two"}}},
      {"a final line feed adds no entry", "50=BDFMPSU 245 T <7:245> 5:9 own", "one\n", 3, {}, {{50, 5, 9, "one"}}},
      {"a refinement takes the test's severities", "51=BDFMPSU 245 AND <7:245> T 245/a 5:9 own", "one", 3, {},
       {{51, 1, 1, "one"}}},
      {"a reporting action silences its rule", "52=BDFMPSU 245 T <7:245> 5:9 own", "one", 4, {},
       {{52, 5, 9, "one"}}},
      {"the rule's message takes the extra texts", "53=BDFMPSU 245 T <7:245> 5:9 Bad %% and %%", "", 4,
       {"X", "Y"}, {{53, 5, 9, "Bad X and Y"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeSpecialTests fake;
    fake.errorText = row.errorText;
    fake.result = row.result;
    fake.extra = row.extra;
    RulexClassUtf8 r;
    r.setSpecialTestPort(&fake);
    r.setMarcRecordIn(evaluationBook());
    RuleSet& set = A::testSet(r, kBibliographicRules);
    A::parseRuleLine(r, set, row.line, rules::kTestSection);
    A::evaluateRuleSet(r, set, 0);
    std::vector<Entry> got;
    for (std::int16_t i = 0; i < r.ErrorMessageCount(); ++i) {
      r.setErrorMessage(i);
      got.push_back({r.ErrorMessageRuleNumber(), r.ErrorMessageSeverityCode1(), r.ErrorMessageSeverityCode2(),
                     r.ErrorMessageText()});
      EXPECT_EQ(r.ErrorMessageTag(), "245");
      // Offset and length come from the fake's 3 and 2; they are checked only on the first entry
      // of a row that has error text.
      if (!row.errorText.empty() && i == 0) {
        EXPECT_EQ(r.ErrorMessageOffset(), 3);
        EXPECT_EQ(r.ErrorMessageLength(), 2);
      }
    }
    EXPECT_EQ(got, row.expected);
    // Exactly one run, on tag 245 with type 7, and not as a force.
    ASSERT_EQ(fake.runs.size(), 1u);
    EXPECT_EQ(fake.runs[0].tag, "245");
    EXPECT_EQ(fake.runs[0].type, 7);
    EXPECT_FALSE(fake.runs[0].force);
  }
}

// Each "%%" takes the next extra text in order. Missing extras leave the remaining "%%" as they
// are, and surplus extras are dropped. The extras are cleared only when there were some, and
// without a port the text comes back unchanged.
TEST(SpecialTestBridgeTest, PlaceholdersTakeTheExtraTexts) {
  struct Row {
    std::vector<std::string> extra;
    const char* expected;
    bool cleared;
  };
  const Row rows[] = {
      {{"x", "y"}, "a x b y c", true},
      {{"x"}, "a x b %% c", true},
      {{}, "a %% b %% c", false},
      {{"x", "y", "z"}, "a x b y c", true},
  };
  for (const Row& row : rows) {
    FakeSpecialTests fake;
    fake.extra = row.extra;
    RulexClassUtf8 r;
    r.setSpecialTestPort(&fake);
    EXPECT_EQ(A::fillExtraErrorInfo(r, "a %% b %% c"), row.expected);
    EXPECT_EQ(fake.cleared, row.cleared);
  }
  RulexClassUtf8 without;
  EXPECT_EQ(A::fillExtraErrorInfo(without, "a %% b"), "a %% b");
}

// Each "%%NUC" in the code is replaced by the NUC code before the spec is handed over, unless that
// code is empty. The replacement does not rescan: "A%%NU" put into "%%NUCC" gives "A%%NUC", and
// that new "%%NUC" stays. The digestion value the fake returns is stored in spec.digest and handed
// back on the next call, so the fake sees 0 first and then 7.
TEST(SpecialTestBridgeTest, SpecIsHandedOverAndItsDigestKept) {
  struct Row {
    const char* nuc;
    const char* code;
    const char* handed;
  };
  const Row rows[] = {
      {"DLC", "245 %%NUC or %%NUC", "245 DLC or DLC"},
      {"", "245 %%NUC", "245 %%NUC"},
      {"A%%NU", "%%NUCC", "A%%NUC"},  // an inserted code is never searched again
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    FakeSpecialTests fake;
    fake.result = 4;
    fake.digestionOut = 7;
    RulexClassUtf8 r;
    r.setNucCode(row.nuc);
    r.setSpecialTestPort(&fake);
    MatchSpec spec;
    spec.Tag = "245";
    spec.type = 12;
    spec.code = row.code;
    // The fake's result 4 is returned as it is, and no error message is written.
    EXPECT_EQ(A::runSpecialTestSpec(r, spec, -1, -1), 4);
    EXPECT_EQ(spec.digest, 7);
    fake.digestionOut = 8;
    A::runSpecialTestSpec(r, spec, -1, -1);
    EXPECT_EQ(spec.digest, 8);
    ASSERT_EQ(fake.runs.size(), 2u);
    EXPECT_EQ(fake.runs[0].code, row.handed);
    EXPECT_EQ(fake.runs[0].digestion, 0);
    EXPECT_EQ(fake.runs[1].digestion, 7);
    EXPECT_EQ(fake.runs[1].type, 12);
    EXPECT_EQ(r.ErrorMessageCount(), 0);
  }
}

// The hand-built 008 entry lists coded values at the 1-based starts 7, 36 and 16. Only the lists
// at 36 and 16, the language and place codes of a MARC 21 008, are handed over, as types 1 and 2
// in the entry's order. Two runs hand them over only once.
TEST(SpecialTestBridgeTest, CodedValuesAreHandedOverOnce) {
  FakeSpecialTests fake;
  RulexClassUtf8 r;
  r.setSpecialTestPort(&fake);
  ConfigTags& t = A::tags(r, 'B');
  FfdEntry e;
  e.Tag = "008";
  e.Selector = "BDFMPSU";
  // Data gets four slots, with slot 0 unused and DataCount 3, and Ffd gets two, with FfdLast 1:
  // the tables hold their entries from index 1.
  e.Data.resize(4);
  e.Data[1].Start = 7;
  e.Data[1].Codes = "*s*";
  e.Data[2].Start = 36;
  e.Data[2].Codes = "*eng*fre*";
  e.Data[3].Start = 16;
  e.Data[3].Codes = "*xxu*";
  e.DataCount = 3;
  t.Ffd.resize(2);
  t.Ffd[1] = e;
  t.FfdLast = 1;
  MatchSpec spec;
  spec.type = 3;
  A::runSpecialTestSpec(r, spec, -1, -1);
  A::runSpecialTestSpec(r, spec, -1, -1);
  const std::vector<std::pair<std::int16_t, std::string>> expected = {{1, "*eng*fre*"}, {2, "*xxu*"}};
  EXPECT_EQ(fake.codedValues, expected);
  EXPECT_EQ(fake.runs.size(), 2u);
}

// The shipped tables (newer layout) have one 008 entry per material and no common one: the lists
// come from the first, as the tables reader makes it.
TEST_F(RulexTest, CodedValuesFromTheShippedTables) {
  // Here the place list comes first, as type 2, and the language list second, as type 1. The
  // checks look for single codes, not whole lists.
  RulexClassUtf8 r;
  useSampleConfiguration(r);
  r.ReadTagTables();
  FakeSpecialTests fake;
  r.setSpecialTestPort(&fake);
  MatchSpec spec;
  spec.type = 3;
  A::runSpecialTestSpec(r, spec, -1, -1);
  ASSERT_EQ(fake.codedValues.size(), 2u);
  EXPECT_EQ(fake.codedValues[0].first, 2);
  EXPECT_NE(fake.codedValues[0].second.find("*fr *"), std::string::npos);
  EXPECT_NE(fake.codedValues[0].second.find("*xxu*"), std::string::npos);
  EXPECT_EQ(fake.codedValues[1].first, 1);
  EXPECT_NE(fake.codedValues[1].second.find("*fre*"), std::string::npos);
}

// The fake's three-line change text becomes three change messages. Each has offset 4 and length 6
// from the fake and the rule's change severities 2:3. With RecordModified at -1, the validator
// reports the record as modified.
TEST_F(ForceApplicationTest, SpecialForceReportsItsChangeLines) {
  FakeSpecialTests fake;
  fake.changeText = "a\nb\nc";
  fake.modified = -1;
  r_.setSpecialTestPort(&fake);
  validate("60=BDFMPSU 245 F <7:245> {2:3 fixed}\r\n", {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}});
  ASSERT_EQ(fake.runs.size(), 1u);
  EXPECT_TRUE(fake.runs[0].force);
  ASSERT_EQ(changes_.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(changes_[i].rule, 60);
    EXPECT_EQ(changes_[i].tag, "245");
    EXPECT_EQ(changes_[i].text, std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(changes_[i].offset, 4);
    EXPECT_EQ(changes_[i].length, 6);
    EXPECT_EQ(changes_[i].s1, 2);
    EXPECT_EQ(changes_[i].s2, 3);
  }
  EXPECT_TRUE(r_.MarcRecordModified());
}

TEST_F(ForceApplicationTest, SpecialForceDeletingThePrimaryFieldEndsItsRules) {
  FakeSpecialTests fake;
  // During the call, onRun marks entry 1, the primary 245, with Changed 2. The validator treats
  // this as a deletion: the 245 is gone, rule 62 writes no $h, and no change message is written.
  fake.onRun = [this](bool) { A::fieldsInvolvedEntries(r_)[1].Changed = 2; };
  r_.setSpecialTestPort(&fake);
  validate("61=BDFMPSU 245 F <7:245> {1:1 deleted}\r\n62=BDFMPSU 245 F 245/h=new {1:1 set}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT$hold"}});
  EXPECT_EQ(fake.runs.size(), 1u);
  EXPECT_EQ(fieldOut("245"), "(none)");
  EXPECT_TRUE(changes_.empty());
}

TEST_F(ForceApplicationTest, SpecialForceChangingThePrimaryFieldRunsOnce) {
  // A special force that changes the primary field every time it runs is not run again.
  FakeSpecialTests fake;
  // Changed is set to 1 on every run, but the fake writes no text, so the 245 comes out as it went
  // in. The force runs once although rules 20 and 71 surround it.
  fake.onRun = [this](bool) { A::fieldsInvolvedEntries(r_)[1].Changed = 1; };
  r_.setSpecialTestPort(&fake);
  validate("20=BDFMPSU 245 T 245/a\r\n"
           "70=BDFMPSU 245 F <7:245> {1:1 changed}\r\n"
           "71=BDFMPSU 245 T 245/a\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT$hold"}});
  EXPECT_EQ(fake.runs.size(), 1u);
  EXPECT_EQ(fieldOut("245"), "\x1F" "aT\x1Fhold");
}

// The object's own special tests, with no port handed in.
TEST_F(ForceApplicationTest, SpecialForceOfTheObjectDeletesTheMatchedField) {
  // The object's type-27 special deletes the 650 and logs "650 field deleted" under the rule's
  // change severities; its test text "Subject present" is not reported.
  validate("80=BDFMPSU 650 F <27:650> 5:9 Subject present {1:1 Subject removed}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}, {"650", " 0$aArt"}});
  EXPECT_TRUE(r_.MarcRecordModified());
  EXPECT_EQ(fieldOut("650"), "(none)");
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].rule, 80);
  EXPECT_EQ(changes_[0].tag, "650");
  EXPECT_EQ(changes_[0].text, "650 field deleted");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ForceApplicationTest, UnderMakeNoChangeASpecialForceRuleReportsAsATest) {
  // Under MakeNoChange, the same rule reports its test text on the 650, and the field stays.
  r_.setMakeNoChange(true);
  validate("80=BDFMPSU 650 F <27:650> 5:9 Subject present {1:1 Subject removed}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}, {"650", " 0$aArt"}});
  EXPECT_FALSE(r_.MarcRecordModified());
  EXPECT_EQ(fieldOut("650"), "\x1F" "aArt");
  EXPECT_TRUE(changes_.empty());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rule, 80);
  EXPECT_EQ(errors_[0].tag, "650");
  EXPECT_EQ(errors_[0].text, "Subject present");
}

// A special test as the condition never changes the matched fields: the force after it writes
// only its own change.
TEST_F(ForceApplicationTest, ASpecialTestConditionLeavesTheFieldsForTheForce) {
  std::string fixed = k008Blank;
  // 24-27 are set to "ba a". Rule 90 applies when the type-5 special spec on 008/24-27 fails. The
  // force then sets 18-21 to "ab  " from "ill., maps" in the 300 $b, and 24-27 keep "ba a" in the
  // output.
  fixed.replace(24, 4, "ba a");
  validate("90=BDFMPSU 008 <5:008/24-27>! F <7:008> {1:1 Illustration codes set}\r\n",
           {{"001", "rec1"}, {"008", fixed}, {"245", "10$aT"}, {"300", "  $a200 p. :$bill., maps"}});
  std::string expected = fixed;
  expected.replace(18, 4, "ab  ");
  EXPECT_EQ(fieldOut("008"), expected);
  EXPECT_TRUE(r_.MarcRecordModified());
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].rule, 90);
  EXPECT_EQ(changes_[0].text, "Illustration codes in 008 field set to match 300 field");
}

// The sample's special forces: illustration codes, blanks around dashes, a retagged field.
TEST_F(ForceApplicationTest, SpecialForcesOfTheObjectRewriteTheMatchedFields) {
  // Rule 712 sets 18-21 to "a   " from "ill.". Rule 713 puts blanks around "--" in the 650. Rule
  // 714 retags the 651 with second indicator 7 as a 650 with 0, which then follows the first 650.
  // The changes are listed in rule order.
  validate("712=BDFMPSU 008 F <7:008> {1:1 Illustration codes set from the 300}\r\n"
           "713=BDFMPSU 650 F <33:650> {1:1 Blanks set around subdivision dashes}\r\n"
           "714=BDFMPSU 651 F <18:651,650:2=0> {1:1 Retagged}\r\n",
           {{"001", "rec1"}, {"008", k008Blank}, {"245", "10$aT"}, {"300", "  $a48 p. :$bill."},
            {"650", " 0$aRivers--Illinois"}, {"651", " 7$aParis"}});
  EXPECT_EQ(fieldOut("008").substr(18, 4), "a   ");
  Utf8MarcRecordClass out;
  out.setMarcRecordIn(r_.MarcRecordOut());
  std::vector<std::string> subjects;
  // FldFindFirst and FldFindNext with "6XX" walk every 6XX field in record order.
  for (bool found = out.FldFindFirst("6XX", ""); found; found = out.FldFindNext("6XX", ""))
    subjects.push_back(out.FldTag() + out.FldInd() + out.FldText());
  EXPECT_EQ(subjects, (std::vector<std::string>{"650 0\x1F" "aRivers -- Illinois", "650 0\x1F" "aParis"}));
  std::vector<std::string> texts;
  for (const Changed& c : changes_) texts.push_back(std::to_string(c.rule) + " " + c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"712 Illustration codes in 008 field set to match 300 field",
                                             "713 Spaces around hyphens removed in 650 field",
                                             "714 651: 7 changed to 650: 0"}));
}

}  // namespace

namespace {

// The sample's kind-10 force rule, as data/validation/bibvalid.cfg holds it.
std::string sampleRule(const std::string& number) {
  // Returns the first line of the shipped sample configuration that starts with the number
  // followed by "=", where rfind from position 0 tests only the start. CRLF is added, as validate
  // expects rules to end. The result is empty when the file or the line is missing, which the
  // callers check.
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/validation/bibvalid.cfg");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(number + "=", 0) == 0) return line + "\r\n";
  return {};
}

// The $a holds a hyphenated ISBN with a qualifier, and a $c follows, so the force must touch only
// the number.
const std::vector<marc_test::IsoField> kUntidyIsbn = {
    {"001", "rec1"}, {"008", k008Blank}, {"020", "  $a0-306-40615-2 (pbk.)$cUSD12.00"}, {"245", "10$aT"}};

// Rule 730 drops the hyphens from the $a, keeps " (pbk.)" and the $c, and quotes both versions in
// its change message.
TEST_F(ForceApplicationTest, TheSampleStandardNumberForceTidiesAnIsbn) {
  const std::string rule = sampleRule("730");
  ASSERT_NE(rule, "");
  validate(rule, kUntidyIsbn);
  EXPECT_EQ(fieldOut("020"), "\x1F" "a0306406152 (pbk.)\x1F" "cUSD12.00");
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].rule, 730);
  EXPECT_EQ(changes_[0].tag, "020");
  EXPECT_EQ(changes_[0].text, "020 subfield $a cleaned up (original:0-306-40615-2 (pbk.): modified:0306406152 (pbk.):)");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ForceApplicationTest, UnderMakeNoChangeTheSampleStandardNumberForceOnlyReports) {
  // Under MakeNoChange, the rule reports "Remove hyphen(s)" on the 020, and the ISBN keeps its
  // hyphens.
  r_.setMakeNoChange(true);
  validate(sampleRule("730"), kUntidyIsbn);
  EXPECT_FALSE(r_.MarcRecordModified());
  EXPECT_EQ(fieldOut("020"), "\x1F" "a0-306-40615-2 (pbk.)\x1F" "cUSD12.00");
  EXPECT_TRUE(changes_.empty());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rule, 730);
  EXPECT_EQ(errors_[0].tag, "020");
  EXPECT_EQ(errors_[0].text, "Remove hyphen(s) from ISBN (0-306-40615-2 (pbk.))");
}

}  // namespace
