/*
 * Drives the special tests and forced corrections of RulexClassUtf8 through its public properties:
 * a fixture loads an ISO record, sets the fields involved, fills the match-spec tag, type, code
 * and digestion, then calls SpecialTest or SpecialForce. Table-driven cases check TestResult, the
 * digestion the parse leaves in MatchSpecDigestion, and where it applies the record, the involved
 * entries and the error and change messages. In these tables 3 and 4 are the two verdicts, as
 * "6XX,>,3" on four 6XX fields gives 3, and 5 means the spec did not apply. The test-access alias
 * A reaches state with no property, such as coded values, extra texts and the parse counter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"
#include "validate/rules/rule_line.h"
#include "validate/special/special_test_helpers.h"

// The special tests through their own interface: the entry points, the coded values and extra
// texts, and the position, count, year, presence and field-force kinds.

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;
using marc_test::kBookLeader;

namespace {

// "$" stands for the delimiter.
std::string specialSubfields(std::string text) {
  // Rewrites in place, so "$aArt" becomes "\x1FaArt", the form the record and the involved entries
  // hold.
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

FieldInvolved involved(const std::string& tag, const std::string& indicators, const std::string& text) {
  // Both numeric members are zero in every entry built here; only the tag, indicators and
  // converted text vary.
  return FieldInvolved{tag, 0, indicators, 0, specialSubfields(text)};
}

// An 008 whose positions 18 to 21 (and 00 to 05) are given.
std::string with008(const std::string& at18, const std::string& date = "900101") {
  // The six date characters and this 34-character tail give a 40-character 008, positions 00 to
  // 39, whose 18 to 21 are blanks.
  std::string text = date + "s1990    ilu           000 0 eng d";
  // Overwrites exactly at18.size() characters from 18, so the length stays 40: "abddc" fills 18 to
  // 22, and positions 38 and 39 keep " d".
  text.replace(18, at18.size(), at18);
  return text;
}

class SpecialTestsTest : public RulexTest {
 protected:
  void load(const std::vector<marc_test::IsoField>& fields) { r_.setMarcRecordIn(isoRecord(kBookLeader, fields)); }
  void involve(const std::vector<FieldInvolved>& entries) { A::setFieldsInvolved(r_, entries); }
  // The tag property takes the code's first three characters, so "008/18,a" gives "008" and
  // "6XX,>,3" gives "6XX".
  void prepare(std::int16_t kind, const std::string& code, std::int16_t digestion) {
    r_.setMatchSpecTag(code.substr(0, 3));
    r_.setMatchSpecType(kind);
    r_.setMatchSpecCode(code);
    r_.setMatchSpecDigestion(digestion);
  }
  // Digestion 0 makes the call parse the code; a positive value from an earlier parse is passed
  // back to reuse it.
  std::int16_t test(std::int16_t kind, const std::string& code, std::int16_t digestion = 0) {
    prepare(kind, code, digestion);
    r_.SpecialTest();
    return r_.TestResult();
  }
  // SpecialForce returns nothing, so callers read the record, entries and messages afterwards.
  void force(std::int16_t kind, const std::string& code, std::int16_t digestion = 0) {
    prepare(kind, code, digestion);
    r_.SpecialForce();
  }
  // Once parsed, the match spec gives the same result from the digestion it left.
  void expectSameFromDigestion(std::int16_t kind, const std::string& code, std::int16_t result) {
    const std::int16_t digestion = r_.MatchSpecDigestion();
    // Zero or -1 (a malformed spec) leaves nothing to replay, so only positive digestions are
    // checked again.
    if (digestion <= 0) return;
    EXPECT_EQ(test(kind, code, digestion), result);
    // Replaying must leave the digestion unchanged, not re-derive a different one.
    EXPECT_EQ(r_.MatchSpecDigestion(), digestion);
  }
  Utf8MarcRecordClass& record() { return A::record(r_); }
  // The record as it now stands, one "tag indicators text" line per live field.
  std::vector<std::string> fields() {
    std::vector<std::string> lines;
    // An empty record gives an empty list rather than a failure.
    if (!record().FldMoveTop()) return lines;
    while (record().FldMoveNext(true)) lines.push_back(record().FldTag() + " " + record().FldInd() + record().FldText());
    return lines;
  }
  // Every output is expected reset except DllChangeMessageTag, which callers check on their own.
  void expectNoOutput() {
    EXPECT_EQ(r_.TestResult(), 5);
    EXPECT_EQ(r_.RecordModified(), 0);
    EXPECT_EQ(r_.DllErrorMessageText(), "");
    EXPECT_EQ(r_.DllErrorMessageTag(), "");
    EXPECT_EQ(r_.DllErrorMessageOffset(), 0);
    EXPECT_EQ(r_.DllErrorMessageLength(), 0);
    EXPECT_EQ(r_.DllErrorMessageSeverityCode1(), 0);
    EXPECT_EQ(r_.DllErrorMessageSeverityCode2(), 0);
    EXPECT_EQ(r_.DllChangeMessageText(), "");
    EXPECT_EQ(r_.DllChangeMessageOffset(), 0);
    EXPECT_EQ(r_.DllChangeMessageLength(), 0);
    EXPECT_EQ(r_.ExtraErrorInfoCount(), 0);
  }

  RulexClassUtf8 r_;
};

// ---- Interface ----

TEST_F(SpecialTestsTest, KindsWithoutARoutineForTheModeLeaveTheResetOutputs) {
  load({{"001", "x"}, {"005", "20101207143005.0"}, {"008", with008("ab  ")}, {"245", "10$aTitle"}, {"650", " 0$aArt"}});
  involve({involved("245", "10", "$aTitle"), involved("650", " 0", "$aArt")});
  struct Row {
    std::int16_t kind;
    const char* code;
    bool correcting;
  };
  // Each row pairs a kind with the mode it is called in, SpecialForce when correcting is true and
  // SpecialTest otherwise; in every pair the outputs must come back reset and the record
  // untouched.
  const Row rows[] = {{1, "008/18,a", true},  {6, "008/18,a", true},       {11, "2000,>", true},
                      {12, "6XX", true},      {14, "6XX,>,0", true},       {15, "245,650", true},
                      {18, "650,651", false}, {27, "650", false},          {37, "500,_0,|anote", false},
                      {8, "245", false},      {32000, "245", false},       {-4, "245", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // Filling every output first makes the reset visible: a value left from the fill would fail
    // expectNoOutput.
    A::fillSpecialOutputs(r_);
    record().FldFindFirst("245", "");
    // The cursor is put on 245 before the call so the call can be seen to leave it there.
    const std::int16_t pointer = record().FldPointer();
    if (row.correcting)
      force(row.kind, row.code);
    else
      test(row.kind, row.code);
    expectNoOutput();
    EXPECT_EQ(r_.DllChangeMessageTag(), "650");  // the reset keeps it
    EXPECT_EQ(record().FldPointer(), pointer);
  }
  // Still the five loaded fields: no kind in the table added or deleted one.
  EXPECT_EQ(fields().size(), 5u);
  // The 650 entry, second in the involved list, was not marked changed.
  EXPECT_EQ(A::fieldsInvolved(r_)[1].Changed, 0);
}

TEST_F(SpecialTestsTest, KindsThatMoveTheCursorGiveTheCallersFieldBack) {
  load({{"001", "x"}, {"005", "20101207143005.0"}, {"008", with008("ab  ")}, {"100", "1 $aSmith"},
        {"245", "10$aTitle"}, {"400", "11$aHis$tWorks"}, {"650", " 0$aArt"}});
  involve({involved("400", "11", "$aHis$tWorks")});
  struct Row {
    std::int16_t kind;
    const char* code;
    bool correcting;
  };
  // These kinds move the record cursor while they work; each must put it back where the caller had
  // it.
  const Row rows[] = {{11, "2000,>,005", false}, {12, "7XX", false}, {14, "6XX,>,0", false},
                      {15, "245,650", false},    {32, "400", true},  {37, "500,_0,|anote", true}};
  // The empty start stands for no current field: the pointer is set to -1 and the tag afterwards
  // must read "".
  for (const char* start : {"245", "650", ""}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(start) + " " + std::to_string(row.kind));
      if (*start == '\0')
        record().setFldPointer(-1);
      else
        record().FldFindFirst(start, "");
      const std::int16_t pointer = record().FldPointer();
      if (row.correcting)
        force(row.kind, row.code);
      else
        test(row.kind, row.code);
      EXPECT_EQ(record().FldPointer(), pointer);
      // Compares the tag as well as the pointer, so a cursor restored to another field with the
      // same number would still be caught.
      EXPECT_EQ(record().FldTag(), start);
    }
  }
}

TEST_F(SpecialTestsTest, CodedValuesNeedAnEntryAndAType) {
  struct Row {
    const char* what;
    std::function<void()> call;
    const char* description;
  };
  // Each row is one call that must raise error 380 from "RulexDLL" with the given description.
  const Row rows[] = {
      {"type first", [this] { r_.setCodedValueType(1); },
       "Cannot set CodedValueType without first invoking CodedValueAdd"},
      {"list first", [this] { r_.setCodedValueList("*eng*"); },
       "Cannot set CodedValueList without first invoking CodedValueAdd"},
      {"type 3", [this] {
         // Starts an entry so the invalid type 3 is rejected for its value rather than for the
         // missing entry.
         r_.CodedValueNew();
         r_.setCodedValueType(3);
       }, "Invalid value for CodedValueType property"},
      {"type 0", [this] { r_.setCodedValueType(0); }, "Invalid value for CodedValueType property"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // raised runs the call and hands back the platform::Error it threw, for the checks that
    // follow.
    const platform::Error e = raised(row.call);
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), "RulexDLL");
    EXPECT_EQ(e.description(), row.description);
  }
  // The entry started by "type 3" was left as it was; entries grow by five and keep their values.
  r_.setCodedValueType(2);
  r_.setCodedValueList("*xxu*");
  for (int i = 0; i < 5; ++i) r_.CodedValueNew();
  // The five new entries plus the one already started make six, past a first block of five, so the
  // capacity reads 10.
  EXPECT_EQ(A::codedValuesMax(r_), 10);
  const auto values = A::codedValues(r_);
  ASSERT_EQ(values.size(), 6u);
  // The first entry kept the type and list set on it; an entry given nothing reads {0, ""}.
  EXPECT_EQ(values[0], (std::pair<std::int16_t, std::string>{2, "*xxu*"}));
  EXPECT_EQ(values[5], (std::pair<std::int16_t, std::string>{0, ""}));
}

TEST_F(SpecialTestsTest, ExtraTextsAreSelectedWithinTheirCount) {
  // With no texts stored, even number 0 is out of range.
  const platform::Error none = raised([this] { r_.setExtraErrorInfoNumber(0); });
  EXPECT_EQ(none.number(), 380);
  EXPECT_EQ(none.source(), "RulexDLL");
  EXPECT_EQ(none.description(), "Invalid value for ExtraErrorInfoNumber property");
  for (const char* text : {"a", "b", "c", "d", "e", "f"}) A::addExtraErrorInfo(r_, text);
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 6);
  // Numbers are zero-based: 5 selects the sixth text "f" and 1 the second, "b".
  r_.setExtraErrorInfoNumber(5);
  EXPECT_EQ(r_.ExtraErrorInfoText(), "f");
  r_.setExtraErrorInfoNumber(1);
  // Both 6, one past the last of six texts, and -1 are rejected, and the selection stays at 1.
  for (std::int16_t bad : {6, -1}) {
    const platform::Error e = raised([&] { r_.setExtraErrorInfoNumber(bad); });
    EXPECT_EQ(e.description(), "Invalid value for ExtraErrorInfoNumber property");
    EXPECT_EQ(r_.ExtraErrorInfoNumber(), 1);
  }
  EXPECT_EQ(r_.ExtraErrorInfoText(), "b");
  // A special test empties them; the selection stays and no longer names a text.
  test(8, "245");
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 0);
  // Reading the text now raises 380 with its own description, because number 1 names no text.
  const platform::Error stale = raised([this] { r_.ExtraErrorInfoText(); });
  EXPECT_EQ(stale.number(), 380);
  EXPECT_EQ(stale.description(), "Invalid value for ExtraErrorInfoNumber property in ExtraErrorInfoText call");
  A::addExtraErrorInfo(r_, "x");
  A::addExtraErrorInfo(r_, "y");
  // Each "%%" takes the next stored text in turn; the third finds none left and stays as written,
  // and the texts are used up, leaving the count at 0.
  EXPECT_EQ(A::fillExtraErrorInfo(r_, "a %% b %% c %%"), "a x b y c %%");
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 0);
}

// The bibliographic table of the case holds the given 008 definitions (selector, element starts).
void give008Definitions(RulexClassUtf8& r, const std::vector<std::pair<std::string, std::vector<int>>>& definitions) {
  ConfigTags& t = A::tags(r, 'B');
  // Slot 0 stays empty: entries are read from 1 to FfdLast, so three definitions take slots 1 to
  // 3.
  t.Ffd.assign(definitions.size() + 1, FfdEntry{});
  t.FfdLast = static_cast<std::int16_t>(definitions.size());
  for (std::size_t d = 0; d < definitions.size(); ++d) {
    FfdEntry& e = t.Ffd[d + 1];
    e.Tag = "008";
    e.Selector = definitions[d].first;
    e.Data.assign(definitions[d].second.size() + 1, FfdValue{});
    e.DataCount = static_cast<std::int16_t>(definitions[d].second.size());
    for (std::size_t k = 0; k < definitions[d].second.size(); ++k) {
      // Element starts are likewise 1-based within Data, up to DataCount.
      e.Data[k + 1].Start = static_cast<std::int16_t>(definitions[d].second[k]);
      // The codes name their own selector and start, as "BDFMPSU@36", so a coded value shows which
      // definition and element it came from.
      e.Data[k + 1].Codes = definitions[d].first + "@" + std::to_string(definitions[d].second[k]);
    }
  }
}

TEST_F(SpecialTestsTest, CodedValuesComeOnceFromTheFirstCommonOrMaterial008) {
  // The "B" entry comes first, yet the lists come from the first "BDFMPSU" entry: its element at
  // 36 gives type 1, at 16 gives type 2, and its element at 7 gives none; the second "BDFMPSU"
  // entry is never read.
  give008Definitions(r_, {{"B", {16, 36}}, {"BDFMPSU", {7, 36, 16}}, {"BDFMPSU", {16}}});
  MatchSpec spec;
  spec.type = 8;
  A::runSpecialTestSpec(r_, spec, -1, -1);
  const std::vector<std::pair<std::int16_t, std::string>> expected = {{1, "BDFMPSU@36"}, {2, "BDFMPSU@16"}};
  EXPECT_EQ(A::codedValues(r_), expected);
  // A second run must not add the lists again, so the values are the same two.
  A::runSpecialTestSpec(r_, spec, -1, -1);
  EXPECT_EQ(A::codedValues(r_), expected);

  // Without a common entry (the newer layout) the first entry of a material gives the lists.
  RulexClassUtf8 other;
  give008Definitions(other, {{"A", {16, 36}}, {"B", {16, 36}}, {"D", {36}}});
  A::runSpecialTestSpec(other, spec, -1, -1);
  // With entries "A", "B" and "D" and no "BDFMPSU", the "B" entry is used, and its elements give
  // their lists in their own order, 16 before 36.
  const std::vector<std::pair<std::int16_t, std::string>> ofBooks = {{2, "B@16"}, {1, "B@36"}};
  EXPECT_EQ(A::codedValues(other), ofBooks);
  // Replacing the table with a "BDFMPSU" entry afterwards changes nothing, since this object
  // already holds its lists.
  give008Definitions(other, {{"BDFMPSU", {16, 36}}});
  A::runSpecialTestSpec(other, spec, -1, -1);
  EXPECT_EQ(A::codedValues(other), ofBooks);  // not sought again
}

TEST(SpecialTestHelpersTest, FirstAndLastEntryByTag) {
  std::vector<FieldInvolved> entries(6);
  // Entries 0 to 5; only 1 to the given last are searched, and a result of 0 means none fitted.
  const char* tags[] = {"", "245", "650", "651", "650", ""};
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].Tag = tags[i];
  auto is = [](const char* tag) { return [tag](const std::string& t) { return t == tag; }; };
  auto subject = [](const std::string& t) { return t.compare(0, 1, "6") == 0; };
  struct Row {
    std::int16_t last;
    bool fromEnd;
    std::function<bool(const std::string&)> fits;
    std::int16_t expected;
  };
  // From the front 650 is first found at 2, from the end at 4; with last 3 the end search starts
  // at 3 and finds 2.
  const Row rows[] = {
      {4, false, is("650"), 2}, {4, true, is("650"), 4}, {3, true, is("650"), 2},   {4, false, is("245"), 1},
      {4, true, is("245"), 1},  {4, false, is("100"), 0}, {0, false, is("245"), 0}, {4, true, subject, 4},
      {2, true, subject, 2},    {4, false, is(""), 0},    {40, true, is(""), 5},    {-1, true, is("245"), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.last) + (row.fromEnd ? " from the end" : ""));
    EXPECT_EQ(special_tests::FindFieldInvolved(entries, row.last, row.fromEnd, row.fits), row.expected);
  }
  // An empty list gives 0 whatever last is passed.
  EXPECT_EQ(special_tests::FindFieldInvolved({}, 3, false, is("245")), 0);
}

// ---- Digestion ----

TEST_F(SpecialTestsTest, AMalformedSpecIsParsedOnceAndNeverApplies) {
  involve({involved("008", "", with008("ab  "))});
  // "18-18" names one position as a range, which the parse refuses: result 5 and digestion -1.
  EXPECT_EQ(test(1, "008/18-18,a"), 5);
  EXPECT_EQ(r_.MatchSpecDigestion(), -1);
  EXPECT_EQ(A::matchSpecParses(r_), 1);
  // Passing -1 back is taken as already parsed and malformed, so even a good code gives 5 and the
  // parse count stays 1.
  EXPECT_EQ(test(1, "008/18,a", -1), 5);
  EXPECT_EQ(r_.MatchSpecDigestion(), -1);
  EXPECT_EQ(A::matchSpecParses(r_), 1);
  // A form the kind does not know, or one the text does not have, does nothing either.
  EXPECT_EQ(test(1, "008/18,a", 11), 5);
  EXPECT_EQ(test(1, "008/18,a", 2), 5);
  EXPECT_EQ(test(1, "008/18,a", 1), 3);
  EXPECT_EQ(A::matchSpecParses(r_), 1);
}

TEST_F(SpecialTestsTest, AGoodSpecIsParsedOnceOverManyRecords) {
  RuleSet& set = A::testSet(r_, kBibliographicRules);
  // A bibliographic rule whose kind 1 spec asks that 008 positions 18 to 21 hold only a, b or
  // blank.
  A::parseRuleLine(r_, set, "1=BDFMPSU 008 T <1:008/18-21,ab_> 5:9 Illustrations other than a or b", rules::kTestSection);
  std::vector<std::string> texts;
  // Only "abc " has a character outside the set, so only the second record gets an error message.
  for (const char* at18 : {"ab  ", "abc ", "a   ", "ba  "}) {
    r_.setMarcRecordIn(isoRecord(kBookLeader, {{"001", "x"}, {"008", with008(at18)}, {"245", "10$aT"}}));
    A::clearMessages(r_);
    A::evaluateRuleSet(r_, set, 0);
    texts.push_back(std::to_string(r_.ErrorMessageCount()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "0", "0"}));
  // Four records evaluated and still one parse: the first parse's digestion is kept in the rule.
  EXPECT_EQ(A::matchSpecParses(r_), 1);
  // The path runs through the 1-based rule arrays to the action that holds the spec; 2 is the
  // range form, the same digestion the table tests read from MatchSpecDigestion.
  EXPECT_EQ(A::testRules(r_, kBibliographicRules).a[1].Tests[1].Individuals[1].Actions[1].digest, 2);
}

// ---- Kinds 1 and 6 ----

TEST_F(SpecialTestsTest, CharactersAtPositionsAgainstASet) {
  struct Row {
    std::int16_t kind;
    const char* code;
    const char* at18;  // 008 positions 18 on
    std::int16_t result;
    std::int16_t digestion;
  };
  const Row rows[] = {
      {1, "008/18-21,ab_", "ab  ", 3, 2},
      {1, "008/18-21,ab_", "abc ", 4, 2},
      {1, "008/18-18,a", "aaaa", 5, -1},
      {1, "008/18,a", "abcd", 3, 1},
      {1, "008/18,a", "bbcd", 4, 1},
      {1, "008/38-45,d_", "ab  ", 3, 2},  // 38 and 39 hold " d"; the rest lies past the end
      {1, "008/18,", "ab  ", 4, 1},       // an empty set fails a filled position
      {1, "008/40-45,", "ab  ", 3, 2},    // and passes missing ones
      {1, "008/18-21", "ab  ", 5, -1},
      {1, "08/18,a", "ab  ", 5, -1},
      {1, "008/,a", "ab  ", 5, -1},
      {1, "300/18,a", "ab  ", 5, 1},  // no such field involved
      {6, "008/18-22,c", "abddc", 4, 2},
      {6, "008/18-22,c", "abdcd", 3, 2},
      {6, "008/18-19,c", "cccc", 5, -1},
      {6, "008/18-20,c", "ccdd", 3, 2},
      {6, "008/21,c", "abcd", 4, 1},
      {6, "008/45,c", "abcd", 3, 1},  // past the end, a set that is not empty
      {6, "008/45,", "abcd", 4, 1},
      {6, "008/38-41,q", "abcd", 3, 2},  // 40 lies past the end
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + " " + row.code + " on " + row.at18);
    // The 245 entry comes first so that the 008 entry has to be found by tag, not taken as the
    // first entry.
    involve({involved("245", "10", "$aT"), involved("008", "", with008(row.at18))});
    EXPECT_EQ(test(row.kind, row.code), row.result);
    // Digestion 1 is a single position, 2 a range, -1 a malformed spec; "300/18,a" parses to 1 yet
    // gives 5, since no 300 is involved.
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    expectSameFromDigestion(row.kind, row.code, row.result);
    // Kinds 1 and 6 give a verdict only and set no error message.
    EXPECT_EQ(r_.DllErrorMessageText(), "");
  }
}

TEST_F(SpecialTestsTest, SomeCharacterOfASubfield) {
  struct Row {
    const char* code;
    const char* text;
    std::int16_t result;
  };
  const Row rows[] = {
      {"245/a,xyz", "$aboxes$bxyz", 3},
      {"245/a,xyz", "$aabc$bxyz", 4},
      {"245/a,xyz", "$babc$cxyz", 5},
      {"245/a,_", "$aab cd$bx", 3},
      {"245/a,_", "$a  abcd  $bx", 4},  // the subfield's text is trimmed
      {"245/b,a", "$aT$bb$ba", 4},      // the first $b only
      {"245/ab,a", "$aa", 5},           // one subfield code
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + " on " + row.text);
    involve({involved("245", "10", row.text)});
    EXPECT_EQ(test(6, row.code), row.result);
    // Every well-formed row parses to 11, the subfield form; two subfield codes make "245/ab,a"
    // malformed.
    EXPECT_EQ(r_.MatchSpecDigestion(), std::string(row.code) == "245/ab,a" ? -1 : 11);
  }
}

// ---- Kinds 14 and 15 ----

TEST_F(SpecialTestsTest, CountsOfFieldsSubfieldsAndIndicators) {
  // Four 6XX fields: 600, two 650 and 651; the two 650 have second indicators 0 and 7 and blank
  // first indicators.
  load({{"001", "x"}, {"008", with008("    ")}, {"245", "10$aT"}, {"600", "10$aSmith"}, {"650", " 0$aArt$xHistory"},
        {"650", " 7$aKunst$2gnd"}, {"651", " 0$aParis"}});
  struct Row {
    const char* code;
    std::vector<FieldInvolved> entries;
    std::int16_t result;
    std::int16_t digestion;
  };
  const FieldInvolved title = involved("245", "10", "$aT");
  // Field counts come from the record: "6XX,>,3" sees four fields and gives 3, while "650,<>,2"
  // sees two 650 and gives 4.
  const Row rows[] = {
      {"6XX,>,3", {title}, 3, 4},
      {"6xx,=,4", {title}, 3, 1},
      {"65X,=,3", {title}, 3, 1},
      {"650,<>,2", {title}, 4, 6},
      {"650,<=,1", {title}, 4, 3},
      {"650,>=,2", {title}, 3, 5},
      {"700,<,1", {title}, 3, 2},
      {"650:2=7,=,0", {title}, 4, 21},
      {"650:2=5,=,0", {title}, 3, 21},
      {"650:1= ,=,2", {title}, 3, 21},
      {"650/xv,=,2", {title}, 3, 11},  // no matched 650: 3 whatever the relation
      {"650/xv,=,2", {involved("650", " 0", "$aA$xB$vC")}, 3, 11},
      {"650/xv,=,2", {involved("650", " 0", "$aA$xB$xD$vC")}, 4, 11},
      {"650/xx,=,1", {involved("650", " 0", "$aA$xB")}, 3, 11},  // a code given twice counts once
      {"650/,=,3", {involved("650", " 0", "$aA$xB$vC")}, 3, 11},  // empty codes count every subfield
      {"6XX/x,=,1", {involved("650", " 0", "$xB$xC"), involved("651", " 0", "$aA$xB")}, 3, 11},  // the last fitting entry
      {"6XX/x,=,2", {involved("650", " 0", "$xB$xC"), involved("245", "10", "$aA$xB")}, 3, 11},
      {"245,=>,1", {title}, 5, -1},
      {"245,=", {title}, 5, -1},
      {"245", {title}, 5, -1},
      {"2450,=,1", {title}, 5, -1},
      {"245:3=1,=,1", {title}, 5, -1},
      {"6XX/ab,=,1", {title}, 5, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    involve(row.entries);
    EXPECT_EQ(test(14, row.code), row.result);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    expectSameFromDigestion(14, row.code, row.result);
  }
  // Deleted fields are not counted.
  record().FldFindFirst("651", "");
  // Deleting 651 leaves three 6XX, so "> 3" turns false and "= 3" true.
  record().FldDelete();
  EXPECT_EQ(test(14, "6XX,>,3"), 4);
  EXPECT_EQ(test(14, "6XX,=,3"), 3);
}

TEST_F(SpecialTestsTest, KeptSpecsAnswerAsFreshParsesWhateverTheOrder) {
  // Parsed specs are kept per kind and code: codes met in any order, and a code shared by two
  // kinds, answer as they did when first parsed.
  load({{"001", "x"}, {"008", with008("    ")}, {"245", "10$aT"}, {"650", " 0$aArt$xHistory"}, {"650", " 7$aK$2gnd"}});
  involve({involved("245", "10", "$aT"), involved("650", " 0", "$aArt$xHistory")});
  // Kinds 14 and 4 share "245" and "2450,=,1", so one code must answer for each kind on its own.
  const std::vector<std::pair<std::int16_t, std::string>> calls = {
      {14, "6XX,>,1"}, {14, "650,=,2"}, {14, "650/x,=,1"}, {14, "245,=>,1"}, {14, "245"},
      {4, "245"},      {4, "650,<,5"},  {4, "245,>,1"},    {4, "650/a,=,3"}, {4, "2450,=,1"},
  };
  std::vector<std::pair<std::int16_t, std::int16_t>> first;
  for (const auto& [kind, code] : calls) {
    const std::int16_t result = test(kind, code);
    first.emplace_back(result, r_.MatchSpecDigestion());
  }
  // Replays in reverse order, first with digestion 0 to take the kept parse, then with the stored
  // digestion; both must match the first answers.
  for (int round = 0; round < 2; ++round)
    for (std::size_t k = calls.size(); k-- > 0;) {
      SCOPED_TRACE(std::to_string(calls[k].first) + " " + calls[k].second);
      const std::int16_t digestion = round == 0 ? 0 : first[k].second;
      EXPECT_EQ(test(calls[k].first, calls[k].second, digestion), first[k].first);
      EXPECT_EQ(r_.MatchSpecDigestion(), first[k].second);
    }
}

TEST_F(SpecialTestsTest, TwoTagsEquallyOften) {
  struct Row {
    std::vector<marc_test::IsoField> fields;
    std::int16_t result;
  };
  const Row rows[] = {
      {{{"245", "10$aTitle proper"}}, 5},
      {{{"245", "10$aT"}, {"650", " 0$aA"}, {"651", " 0$aB"}}, 3},
      {{{"245", "10$aT"}, {"650", " 0$aA"}, {"650", " 0$aC"}, {"651", " 0$aB"}}, 4},
      {{{"245", "10$aT"}, {"650", " 0$aA"}}, 4},
  };
  for (const Row& row : rows) {
    load(row.fields);
    EXPECT_EQ(test(15, "650,651"), row.result);
    // Every well-formed two-tag list parses to 1.
    EXPECT_EQ(r_.MatchSpecDigestion(), 1);
  }
  record().FldFindFirst("650", "");
  // Deleting the only 650 leaves neither tag in the last record, so the result goes back to 5.
  record().FldDelete();
  EXPECT_EQ(test(15, "650,651"), 5);
  // Anything other than two three-character tags around one comma is malformed, with digestion -1.
  for (const char* bad : {"650,6511", "650651", "65,0651", "6,0,651"}) {
    EXPECT_EQ(test(15, bad), 5) << bad;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << bad;
  }
}

// ---- Kinds 11 and 12 ----

TEST_F(SpecialTestsTest, YearOfTheRecord) {
  struct Row {
    const char* what;
    std::vector<marc_test::IsoField> fields;
    const char* code;
    std::int16_t result;
    std::int16_t digestion;
    std::string saved = "";
  };
  // Only the two-digit year at 008 positions 00 to 01 differs: 65 must read as 2065 and 66 as
  // 1966.
  const std::vector<marc_test::IsoField> of65 = {{"008", with008("    ", "650101")}};
  const std::vector<marc_test::IsoField> of66 = {{"008", with008("    ", "660101")}};
  const std::vector<marc_test::IsoField> substituted = {{"008", with008("    ", "601231")}};
  const std::vector<marc_test::IsoField> with005 = {{"005", "20101207143005.0"}, {"008", with008("    ", "660101")}};
  const std::vector<marc_test::IsoField> none = {{"245", "10$aTitle proper"}};
  const Row rows[] = {
      {"65 is 2065", of65, "2065,=", 3, 1},
      {"66 is 1966", of66, "1966,=", 3, 1},
      {"66 is not 2066", of66, "2066,=", 4, 1},
      {"the record's own date", substituted, "2065,=", 3, 1, "650101"},
      {"the substitute without a saved date", substituted, "2060,=", 3, 1},
      {"no 005", of66, "2000,>=,005", 4, 35},
      {"no 005, any operator", of66, "2000,<>,005", 4, 38},
      {"from the 005", with005, "2010,=,005", 3, 33},
      {"> before 005", with005, "2009,>,005", 3, 34},
      {"< before 005", with005, "2009,<,005", 4, 36},
      {"no 008 gives 20", none, "2000,<", 3, 4},
      {"no 008 is not 2000", none, "2000,=", 4, 1},
      {"<=", of66, "1966,<=", 3, 5},
      {"<>", of66, "1966,<>", 4, 6},
      {">", of66, "1965,>", 3, 2},
      {"whatever follows the operator", of66, "1900,>=1", 3, 3},
      {"no comma", of66, "1966=", 5, -1},
      {"short", of66, "1966,", 5, -1},
      {"bad operator", of66, "1966,=>", 5, -1},
      {"bad operator before 005", of66, "1966,==,005", 5, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    load(row.fields);
    // Set on each row, so the empty default clears any date saved by an earlier row.
    A::setSaved008Date(r_, row.saved);
    EXPECT_EQ(test(11, row.code), row.result);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    expectSameFromDigestion(11, row.code, row.result);
  }
}

TEST_F(SpecialTestsTest, AFieldWithATagOfAPatternListOrRange) {
  struct Row {
    const char* code;
    std::vector<std::string> tags;
    std::int16_t result;
    std::int16_t digestion;
  };
  const Row rows[] = {
      {"245", {"245"}, 5, -1},
      {"245,246", {"245"}, 5, -1},
      {"010-020", {"015"}, 3, 5},
      {"010-020", {"150"}, 4, 5},
      {"010-020", {"010"}, 3, 5},
      {"010-020", {"020"}, 3, 5},
      {"020-010", {"015"}, 5, -1},
      {"010-01A", {"015"}, 5, -1},
      {"x00", {"100"}, 3, 4},
      {"X00", {"600"}, 3, 4},
      {"X00", {"650"}, 4, 4},
      {"6XX", {"651"}, 3, 2},
      {"6xx", {"700"}, 4, 2},
      {"65X", {"651"}, 3, 3},
      {"65X", {"661"}, 4, 3},
      {"6X0", {"650"}, 5, -1},
      {"100,110,111", {"111"}, 3, 1},
      {"100,110,111", {"130"}, 4, 1},
      {"1XX,7XX,8XX", {"710"}, 3, 1},
      {"1XX,7XX", {"710"}, 5, -1},  // seven characters make a range
      {"100,110,000", {"100"}, 5, -1},
      {"100,000", {"100"}, 5, -1},
      {"100;110", {"100"}, 5, -1},
      {"100,110,11", {"100"}, 5, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + " on " + row.tags[0]);
    // Each record also holds a 001, so the tag must be matched and not just any field found.
    std::vector<marc_test::IsoField> fields = {{"001", "x"}};
    for (const std::string& tag : row.tags) fields.push_back({tag, "10$aX"});
    load(fields);
    EXPECT_EQ(test(12, row.code), row.result);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    expectSameFromDigestion(12, row.code, row.result);
  }
  // A deleted field is not found.
  load({{"001", "x"}, {"651", " 0$aParis"}});
  record().FldFindFirst("651", "");
  // With the only 651 deleted, "6XX" finds no field and gives 4.
  record().FldDelete();
  EXPECT_EQ(test(12, "6XX"), 4);
}

// ---- Kind 27 ----

TEST_F(SpecialTestsTest, DeletingAFieldASubfieldCodeOrASubfieldWithAValue) {
  struct Row {
    const char* code;
    const char* tag;
    const char* text;
    std::int16_t changed;
    const char* after;
    const char* change;
    std::int16_t digestion;
  };
  const Row rows[] = {
      {"650", "650", "$aArt", 2, "$aArt", "650 field deleted", 1},
      {"500/a", "500", "$aOne$aTwo", 2, "$aOne$aTwo", "500 field deleted", 2},
      {"500/a", "500", "$bOne", 0, "$bOne", "", 2},
      {"500/a", "500", "$aOne$bTwo$aThree$cFour", 1, "$bTwo$cFour", "500/a deleted", 2},
      {"500/ax", "500", "$aOne$bTwo", 1, "$bTwo", "500/a deleted", 2},  // nothing read after the code but the value
      {"500/a=x", "500", "$ax$bone$ax$btwo", 1, "$ax$bone$btwo", "500/a=x deleted", 3},
      {"500/a=x", "500", "$a x $bone", 1, "$bone", "500/a=x deleted", 3},
      {"500/a=x", "500", "$ax", 2, "$ax", "500 field deleted", 3},
      {"500/a=y", "500", "$ax$by", 0, "$ax$by", "", 3},
      {"245/c=by me", "245", "$aTitle /$cby me", 1, "$aTitle /.", "245/c=by me deleted", 3},
      {"245/c=by me", "245", "$aTitle (x)$cby me", 1, "$aTitle (x)", "245/c=by me deleted", 3},
      {"245/c=by me", "245", "$aTitle -$cby me", 1, "$aTitle -", "245/c=by me deleted", 3},
      {"245/b=B", "245", "$aA$bB$cC", 1, "$aA$cC", "245/b=B deleted", 3},
      {"650/x={history}", "650", "$aArt$xHistory.", 1, "$aArt.", "650/x=HISTORY deleted", 3},
      {"650", "651", "$aParis", 0, "$aParis", "", 1},
      {"500/", "500", "$aOne", 0, "$aOne", "", -1},
      {"5000", "500", "$aOne", 0, "$aOne", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + " on " + row.text);
    // The 100 entry comes first and must stay unchanged, so the target is found by tag, not taken
    // as the first entry.
    involve({involved("100", "1 ", "$aSmith"), involved(row.tag, " 0", row.text)});
    force(27, row.code);
    const FieldInvolved e = A::fieldsInvolved(r_)[1];
    EXPECT_EQ(e.Changed, row.changed);
    EXPECT_EQ(e.Text, specialSubfields(row.after));
    EXPECT_EQ(r_.DllChangeMessageText(), row.change);
    // RecordModified reads -1 whenever the entry changed and 0 otherwise.
    EXPECT_EQ(r_.RecordModified(), row.changed == 0 ? 0 : -1);
    if (row.changed != 0) {
      EXPECT_EQ(r_.DllChangeMessageTag(), row.tag);
    }
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    // Forcing returns no verdict: the result stays at the reset 5.
    EXPECT_EQ(r_.TestResult(), 5);
    EXPECT_EQ(A::fieldsInvolved(r_)[0].Changed, 0);
  }
}

// ---- Kind 37 ----

TEST_F(SpecialTestsTest, AddingAFieldOrSubfields) {
  struct Row {
    const char* code;
    std::vector<std::string> added;  // live fields after the first two
    const char* involvedText;        // the matched 650 after the call
    const char* change;
  };
  const Row rows[] = {
      {"700,1_,|aSmith", {"700 1 " "\x1F" "aSmith"}, "$aArt", "700 field added"},
      {"700,Smith", {}, "$aArt", ""},
      {"700,1_,Smith", {}, "$aArt", ""},
      {"650,|xHistory", {}, "$aArt$xHistory", "Subfield x added to 650 field"},
      {"651,|xHistory", {}, "$aArt", ""},
      {"007,|cr", {"007 cr"}, "$aArt", "007 field added"},
      {"007,cr,ab", {"007 ab"}, "$aArt", "007 field added"},
      {"007,|c|r", {"007 c|r"}, "$aArt", "007 field added"},
      {"700|1_|aSmith", {}, "$aArt", ""},
      {"7a0,1_,|aSmith", {}, "$aArt", ""},  // a tag the record does not take
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // Reloaded for each row, so fields added by one row never reach the next.
    load({{"245", "10$aT"}, {"650", " 0$aArt"}});
    involve({involved("650", " 0", "$aArt")});
    force(37, row.code);
    std::vector<std::string> now;
    // Drops the loaded 245 and 650 lines, leaving only the fields a row added.
    for (const std::string& line : fields())
      if (line.compare(0, 4, "245 ") != 0 && line.compare(0, 4, "650 ") != 0) now.push_back(line);
    EXPECT_EQ(now, row.added);
    EXPECT_EQ(A::fieldsInvolved(r_)[0].Text, specialSubfields(row.involvedText));
    // Changed is 1 only for the row whose subfield was added to the entry.
    EXPECT_EQ(A::fieldsInvolved(r_)[0].Changed, std::string(row.involvedText) == "$aArt" ? 0 : 1);
    EXPECT_EQ(r_.DllChangeMessageText(), row.change);
    EXPECT_EQ(r_.RecordModified(), *row.change == '\0' ? 0 : -1);
    EXPECT_EQ(r_.TestResult(), 5);
  }
}

// ---- Kind 32 ----

TEST_F(SpecialTestsTest, PronounForTheMainEntry) {
  struct Row {
    const char* what;
    const char* main;  // "tag indicators text" of the 1XX, or empty
    const char* field;  // the 4XX under test, "tag indicators text"
    std::int16_t testing;
    const char* error;
    const char* correctedIndicators;
    const char* correctedText;  // empty: unchanged
  };
  const Row rows[] = {
      {"bracketed pronoun", "100 1 $aSmith, John,$d1950-", "400 11$a[His$tCollected works", 3, "", "10",
       "$a[Smith, John,$d1950-$tCollected works"},
      {"pronoun, indicator 0", "100 1 $aSmith, John", "400 10$aHis$tPoems", 4, "Indicator 2 of 400 should be '1'", "10",
       "$aSmith, John$tPoems"},
      {"parenthesis, title ends in it", "100 1 $aSmith", "400 11$a(Their$tWorks)", 3, "", "10", "$aSmith$tWorks"},
      {"parenthesis", "100 1 $aSmith", "400 11$a(Her$tWorks", 3, "", "10", "$a(Smith$tWorks"},
      {"another 1XX", "110 2 $aUniversity", "400 11$aIts$tReport", 4, "Tag 400 does not match tag 110", "11", ""},
      {"no 1XX", "", "410 21$aIts$tReport", 4, "Need 1XX for 410; no 1XX present", "21", ""},
      {"not a pronoun", "100 1 $aSmith", "410 21$aSmith$tWorks", 4, "Second indicator of 410 improperly '1'", "21",
       ""},
      {"not a pronoun, indicator 0", "100 1 $aSmith", "410 20$aSmith$tWorks", 3, "", "20", ""},
      {"no title", "100 1 $aSmith", "400 10$aHis", 3, "", "10", ""},
      {"matching 110", "110 2 $aUniversity", "410 20$aIts$tReport", 4, "Indicator 2 of 410 should be '1'", "20",
       "$aUniversity$tReport"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string field = row.field;
    const std::string tag = field.substr(0, 3), indicators = field.substr(4, 2), text = field.substr(6);
    std::vector<marc_test::IsoField> fields = {{"001", "1"}};
    const std::string main = row.main;
    if (!main.empty()) fields.push_back({main.substr(0, 3), main.substr(4)});
    fields.push_back({tag, indicators + text});
    // Each pass reloads the record and the involved entry, so the forcing pass does not start from
    // the testing pass's state.
    for (bool correcting : {false, true}) {
      load(fields);
      involve({involved(tag, indicators, text)});
      if (correcting)
        force(32, tag);
      else
        EXPECT_EQ(test(32, tag), row.testing);
      // While forcing, an "Indicator 2" error is not reported and the indicators are corrected
      // instead; every other error appears in both passes with severity codes 5 and 9.
      const bool error = *row.error != '\0' && !(correcting && std::string(row.error).rfind("Indicator 2", 0) == 0);
      EXPECT_EQ(r_.DllErrorMessageText(), error ? row.error : "");
      EXPECT_EQ(r_.DllErrorMessageTag(), error ? tag : "");
      EXPECT_EQ(r_.DllErrorMessageSeverityCode1(), error ? 5 : 0);
      EXPECT_EQ(r_.DllErrorMessageSeverityCode2(), error ? 9 : 0);
      // Corrections go to the involved entry only; the record itself is never marked modified.
      EXPECT_EQ(r_.RecordModified(), 0);
      const FieldInvolved e = A::fieldsInvolved(r_)[0];
      const bool corrected = correcting && *row.correctedText != '\0';
      EXPECT_EQ(e.Changed, corrected ? 1 : 0);
      EXPECT_EQ(e.Indicators, corrected ? row.correctedIndicators : indicators);
      EXPECT_EQ(e.Text, corrected ? specialSubfields(row.correctedText) : specialSubfields(text));
      EXPECT_EQ(r_.DllChangeMessageText(), corrected ? tag + " field changed" : "");
    }
  }
  // Only 400, 410 and 411 are tested.
  load({{"001", "1"}, {"100", "1 $aSmith"}, {"440", " 1$aHis$tWorks"}});
  involve({involved("440", " 1", "$aHis$tWorks")});
  EXPECT_EQ(test(32, "440"), 3);
  EXPECT_EQ(r_.DllErrorMessageText(), "");
}

}  // namespace
