// Field-order rules, subfield-order patterns and order files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/iso_record_builder.h"
#include "tests/marc/record_test_support.h"

namespace {

using Rule = Utf8MarcRecordClass::FldOrderRule;
namespace fs = std::filesystem;

// Splits a summary on its CRLF separators, so "a\r\nb" gives {"a", "b"}. An empty text gives no
// lines, a text with no separator gives one line, and a trailing CRLF gives a final empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (!text.empty()) {
    const std::size_t at = text.find("\r\n", start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 2;
  }
  return out;
}

// Each rule renders as "Begin-End:Method " with a trailing blank, so the expected strings below
// end in a blank; an empty rule list gives "".
std::string ruleText(const std::vector<Rule>& rules) {
  std::string out;
  for (const Rule& r : rules) out += r.BeginTag + "-" + r.EndTag + ":" + std::to_string(r.SortMethod) + " ";
  return out;
}

// A folder of its own for each test's order files.
class OrderFiles : public ::testing::Test {
 protected:
  // The process id and a counter shared by every fixture in the process give each test a fresh
  // folder. Order files written by one test therefore never reach another, whether the tests run
  // in sequence or in parallel processes.
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("corvex_order_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writing the same name again replaces the file, which the reload tests use to change bibsup.cfg
  // between two folder settings.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string folder() const { return dir_.string(); }
  fs::path dir_;
};

// Plain codes become one group each, of kind 0. Braces gather codes into one group, and a leading
// '#' or '!' sets kind 1 or 2. 'g' appears in both {#bcdgq} and {!tfgklnp}, so it is the only
// repeated code.
TEST(SfdOrderPattern, ParsesGroupsKindsAndRepeatedCodes) {
  const auto p = Utf8MarcRecordClass::ParseSfdOrderPattern("100", "6a{#bcdgq}{eu4}{!tfgklnp}");
  ASSERT_EQ(p.Groups.size(), 5u);
  const std::pair<std::int16_t, const char*> expected[] = {{0, "6"}, {0, "a"}, {1, "bcdgq"}, {0, "eu4"}, {2, "tfgklnp"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(p.Groups[i].Kind, expected[i].first) << i;
    EXPECT_EQ(p.Groups[i].Codes, expected[i].second) << i;
  }
  EXPECT_EQ(p.RepeatedCodes, "g");
}

TEST(SfdOrderPattern, BracedSingleCodesEqualPlainCodes) {
  const auto braced = Utf8MarcRecordClass::ParseSfdOrderPattern("410", "{6}{w}{a}");
  const auto plain = Utf8MarcRecordClass::ParseSfdOrderPattern("410", "6wa");
  ASSERT_EQ(braced.Groups.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(braced.Groups[i].Codes, plain.Groups[i].Codes);
    EXPECT_EQ(braced.Groups[i].Kind, plain.Groups[i].Kind);
  }
  EXPECT_EQ(braced.RepeatedCodes, "");
}

// An empty pattern and "{}" still give one empty group. '^' and '@' give kinds 3 and 4. An
// unclosed brace, as in "a{bc", still closes its group at the end of the text.
TEST(SfdOrderPattern, KindsAndDegenerateTexts) {
  const struct {
    const char* pattern;
    std::size_t groups;
    std::int16_t lastKind;
    const char* lastCodes;
  } cases[] = {{"", 1, 0, ""}, {"{}", 1, 0, ""}, {"{^xvyz}", 1, 3, "xvyz"}, {"{@ab}", 1, 4, "ab"}, {"a{bc", 2, 0, "bc"}};
  for (const auto& c : cases) {
    const auto p = Utf8MarcRecordClass::ParseSfdOrderPattern("999", c.pattern);
    ASSERT_EQ(p.Groups.size(), c.groups) << c.pattern;
    EXPECT_EQ(p.Groups.back().Kind, c.lastKind) << c.pattern;
    EXPECT_EQ(p.Groups.back().Codes, c.lastCodes) << c.pattern;
  }
}

// The built-in bibliographic table has ten rules. The load step appends the generic 001-999 rule
// as an eleventh and clears the pending mark for that group only.
TEST(BuiltInOrders, BibliographicSummaryHasTenLinesUntilALoadCompletesIt) {
  Utf8MarcRecordClass r;
  auto summary = lines(r.SummarizeFieldOrderInstructions("B"));
  ASSERT_EQ(summary.size(), 10u);
  EXPECT_EQ(summary[0], "001-399 by tag");
  EXPECT_EQ(summary[2], "600-655 by second indicator");
  EXPECT_EQ(summary[4], "700-700 by LCRI 21.30J");
  EXPECT_EQ(summary[9], "850-999 in generic order");
  EXPECT_TRUE(r.Paired880("B"));

  Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, "B");
  summary = lines(r.SummarizeFieldOrderInstructions("B"));
  ASSERT_EQ(summary.size(), 11u);
  EXPECT_EQ(summary[10], "001-999 in generic order");
  EXPECT_FALSE(r.OrderRulesPending("B"));
  // Only the loaded group is completed.
  EXPECT_EQ(lines(r.SummarizeFieldOrderInstructions("A")).size(), 12u);
}

// Summaries join lines with CRLF and have no trailing separator; "D" has no rules and gives an
// empty text. The "Q" rules use method 6 (tag) for control fields and 2 (generic) for the rest.
TEST(BuiltInOrders, SummariesOfTheOtherGroups) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.SummarizeFieldOrderInstructions("H"), "001-852 by tag\r\n853-869 in generic order\r\n870-999 by tag");
  EXPECT_EQ(r.SummarizeFieldOrderInstructions("D"), "");
  const auto a = lines(r.SummarizeFieldOrderInstructions("A"));
  ASSERT_EQ(a.size(), 12u);
  EXPECT_EQ(a[1], "400-499 in reference order");
  EXPECT_EQ(a[4], "642-642 local $5 comes first");
  EXPECT_EQ(ruleText(r.FldOrderRules("Q")), "001-009:6 010-999:2 ");
  EXPECT_TRUE(r.Paired880("Q"));
}

// SfdMax equals 167 here, the size of the bibliographic table.
TEST(BuiltInOrders, PatternTablesAndTheirCompletion) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.SfdOrderPatterns("A").size(), 67u);
  EXPECT_EQ(r.SfdOrderPatterns("B").size(), 167u);
  EXPECT_EQ(r.SfdMax(), 167);
  EXPECT_EQ(r.SfdOrderPatterns("H").size(), 1u);
  EXPECT_EQ(r.SfdOrderPatterns("B").back().Tag, "891");

  // Before completion an authority tag without a pattern takes the last one (788).
  Utf8MarcRecordClassTestAccess::SetFormat(r, "A");
  // Selecting the pattern for a tag with no entry of its own; before completion it falls back to
  // the table's last entry.
  r.FldOrderKey("670", "  ", "");
  EXPECT_EQ(r.CurrentSfdOrderPattern().Tag, "788");
  // Completion appends the catch-all "XXX" pattern, so an unlisted tag such as 670 now selects it.
  // The first pattern's last group then holds every letter and digit.
  Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, "A");
  const auto patterns = r.SfdOrderPatterns("A");
  ASSERT_EQ(patterns.size(), 68u);
  EXPECT_EQ(patterns.back().Tag, "XXX");
  EXPECT_EQ(patterns.front().Groups.back().Codes, "abcdefghijklmnopqrstuvwxyz0123456789");
  r.FldOrderKey("670", "  ", "");
  EXPECT_EQ(r.CurrentSfdOrderPattern().Tag, "XXX");
  EXPECT_EQ(r.FldOrderRules("A").size(), 13u);
  EXPECT_EQ(r.FldOrderRules("A").back().BeginTag + r.FldOrderRules("A").back().EndTag, "001999");
}

// Flattens a pattern to "Tag:Repeated" followed by kind and codes for each group, so that two
// selections can be compared as one string.
std::string patternText(const Utf8MarcRecordClass::SfdOrderPattern& p) {
  std::string out = p.Tag + ":" + p.RepeatedCodes;
  for (const auto& g : p.Groups) out += " " + std::to_string(g.Kind) + g.Codes;
  return out;
}

// A field move leaves the pattern to be selected when it is read: what is read is what selecting
// it at the move gives, also when the format or the patterns change in between.
TEST(SfdOrderPatternSelection, MovesGiveWhatSelectingAtTheMoveGives) {
  using Access = Utf8MarcRecordClassTestAccess;
  // The list mixes tags that have their own pattern in one format or the other with tags that fall
  // back (670, 999), and includes 880.
  const char* tags[] = {"035", "100", "245", "246", "505", "600", "650", "670", "700", "788", "856", "880", "891", "999"};
  std::mt19937 rng(82);
  for (int round = 0; round < 60; ++round) {
    std::vector<marc_test::IsoField> fields;
    // Between 3 and 20 fields with random tags. The stable sort puts them in tag order, keeping
    // the order of equal tags.
    for (std::size_t n = 3 + rng() % 18; n > 0; --n) fields.push_back({tags[rng() % std::size(tags)], "  $aText"});
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // Odd rounds load an authority leader and even rounds a book leader, so both pattern tables
    // are exercised.
    const bool authority = round % 2 == 1;
    const std::string record =
        marc_test::isoRecord(authority ? "00000nz  a2200000n  4500" : "00000cam a2200000 a 4500", fields);
    Utf8MarcRecordClass moved;
    Utf8MarcRecordClass selected;
    moved.setMarcRecordIn(record);
    selected.setMarcRecordIn(record);
    for (bool more = moved.FldMoveFirst(true); more; more = moved.FldMoveNext(true)) {
      // Skipping some reads checks that a selection left unread at one move does not carry over to
      // the next move.
      if (rng() % 3 == 0) continue;  // some moves are never read
      ASSERT_EQ(patternText(moved.CurrentSfdOrderPattern()),
                patternText(*[&] {
                  Access::SelectedPatternTag(selected, moved.FldTag());
                  return &selected.CurrentSfdOrderPattern();
                }()))
          << round << " " << moved.FldTag();
    }
    // The pattern for the last field is fixed here, before the format is switched below.
    ASSERT_TRUE(moved.FldMoveLast(true)) << round << moved.IsMarcErrorText();
    Access::SelectedPatternTag(selected, moved.FldTag());
    const std::string atMove = patternText(selected.CurrentSfdOrderPattern());
    // Switching the format after the move must not change what is read: the pattern is the one
    // selected under the format in force at the move.
    Access::SetFormat(moved, authority ? "B" : "A");
    EXPECT_EQ(patternText(moved.CurrentSfdOrderPattern()), atMove) << round;
    // A rendering puts the cursor and its pattern back as they were.
    Access::SetFormat(moved, authority ? "A" : "B");
    moved.FldMoveFirst(true);
    Access::SelectedPatternTag(selected, moved.FldTag());
    // Rendering walks the fields internally; afterwards the pattern read must again be the one for
    // the first field.
    moved.XMLRecordOut(1);
    EXPECT_EQ(patternText(moved.CurrentSfdOrderPattern()), patternText(selected.CurrentSfdOrderPattern())) << round;
  }
  // Patterns cleared after a move: the move's selection was made from the patterns it saw.
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(marc_test::isoRecord("00000cam a2200000 a 4500",
                                         {{"001", "ocm00000001"}, {"100", "1 $aName"}, {"245", "10$aTitle"}}));
  ASSERT_TRUE(r.FldFindFirst("100", ""));
  // Clearing the patterns after the move must not change the pattern already selected for 100.
  r.ClearSfdOrder("B");
  EXPECT_EQ(r.CurrentSfdOrderPattern().Tag, "100");
}

// With the rules cleared there is no 880 pairing. Method 8 on 880 sets the paired flag and method
// 10 sets the LC flag, and neither adds a rule. Method 8 on an ordinary range such as 600-699 is
// stored as generic (2).
TEST(OrderRules, SetFldOrderStoresPairedRulesAsFlagsOrGeneric) {
  Utf8MarcRecordClass r;
  r.ClearFldOrder("B");
  EXPECT_FALSE(r.Paired880("B"));
  r.SetFldOrder("B", "880", "", 8);
  r.SetFldOrder("B", "600", "699", 8);
  EXPECT_TRUE(r.Paired880("B"));
  EXPECT_FALSE(r.Paired880Lc("B"));
  r.SetFldOrder("B", "880", "880", 10);
  EXPECT_TRUE(r.Paired880Lc("B"));
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), "600-699:2 ");
  // The other group keeps the flags it shares with holdings.
  r.ClearFldOrder("O");
  EXPECT_TRUE(r.Paired880("H"));
}

// After FldAdd the object holds a field, so clearing or setting field-order rules and setting the
// folder have no effect. Clearing the subfield patterns still empties the table.
TEST(OrderRules, RulesChangeOnlyWhileTheObjectHoldsNoField) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", "Title");
  const std::string before = ruleText(r.FldOrderRules("B"));
  r.ClearFldOrder("B");
  r.SetFldOrder("B", "001", "999", 6);
  r.SetSfdOrder("B", "245", "ba");
  r.setFldOrderFolder("/nowhere");
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), before);
  EXPECT_EQ(r.FldOrderFolder(), "");
  r.ClearSfdOrder("B");
  EXPECT_TRUE(r.SfdOrderPatterns("B").empty());
}

// The bulk load notes each tag's pattern table; after the patterns change, a load reads none of
// the tables noted before (they are freed with the old patterns) and orders as the load that
// looks every pattern up.
TEST(OrderRules, ALoadAfterThePatternsChangeOrdersAsTheLookUp) {
  // In each field the subfields are out of the order set by the new patterns below, so both
  // objects reorder them on the second load.
  const std::string record = marc_test::isoRecord(
      marc_test::kBookLeader, {{"001", "1"}, {"100", "1 $aName$dDates"}, {"245", "10$bSub$aTitle"}, {"650", " 0$xTopic$aSubject"}});
  Utf8MarcRecordClass noted;
  Utf8MarcRecordClass lookedUp;
  Utf8MarcRecordClassTestAccess::SetBulkTagTables(lookedUp, false);
  for (Utf8MarcRecordClass* o : {&noted, &lookedUp}) {
    o->setMarcRecordIn(record);
    // Loading an empty record leaves the object without fields, so the pattern changes that follow
    // take effect.
    o->setMarcRecordIn("");
    o->SetSfdOrder("B", "100", "da");
    o->SetSfdOrder("B", "650", "xa");
    o->setMarcRecordIn(record);
  }
  // The object using per-tag tables noted at the earlier load must end up in the same state as the
  // one that looks each pattern up.
  EXPECT_EQ(Utf8MarcRecordClassTestAccess::RawState(noted), Utf8MarcRecordClassTestAccess::RawState(lookedUp));
  EXPECT_EQ(noted.MarcRecordOut(), lookedUp.MarcRecordOut());
}

// Keywords match regardless of case, and short forms such as "T" and "P LC" are accepted. Unknown
// or empty keywords give 2 (generic). A leading blank is not trimmed, so " TAG" is generic as
// well.
TEST(OrderRules, SortMethodKeywords) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"7", 1},     {"Generic", 2}, {"whatever", 2}, {"", 2},          {"ind2", 3},    {"INDIC2", 3}, {"nuc", 4},
      {"REF", 5},   {"tag", 6},     {"T", 6},        {"SFD8", 7},      {"pair", 8},    {"P LC", 10},  {"pairlc", 10},
      {"IND1", 11}, {" TAG", 2},
  };
  for (const auto& [keyword, method] : cases) EXPECT_EQ(Utf8MarcRecordClass::SortMethodFromKeyword(keyword), method) << keyword;
}

// The value is trimmed and its first character kept, so "45" gives "4". A non-digit or empty value
// gives "9".
TEST(OrderRules, SortingIndicatorFor653Field) {
  Utf8MarcRecordClass r;
  const std::pair<const char*, const char*> cases[] = {{" 7 ", "7"}, {"45", "4"}, {"x", "9"}, {"", "9"}};
  for (const auto& [in, out] : cases) {
    r.setSortingIndicatorFor653Field(in);
    EXPECT_EQ(r.SortingIndicatorFor653Field(), out) << in;
  }
}

// Extended entries keep their file order, whatever their keys. ';' lines are skipped, and the
// FieldOrder section is ignored. "880 PAIRED" only sets the flag. The double blank in "700-799
// TAG" leaves the keyword as " TAG", which is generic (2). The generic 001-999 rule closes each
// list. No record has been loaded, so the group stays pending.
TEST_F(OrderFiles, ExtendedFieldOrderWinsAndEndsWithTheGenericRule) {
  write("bibsup.cfg",
        "[ExtendedFieldOrder]\n1=100-199 TAG\n7=880 PAIRED\nx=600-655 IND2\n; comment\ny=700-799  TAG\n"
        "[FieldOrder]\n1=TAG\n");
  write("authsup.cfg", "[ExtendedFieldOrder]\n1=880 PAIR LC\n2=400-499 reference\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), "100-199:6 600-655:3 700-799:2 001-999:2 ");
  EXPECT_TRUE(r.Paired880("B"));
  EXPECT_FALSE(r.Paired880Lc("B"));
  EXPECT_EQ(ruleText(r.FldOrderRules("A")), "400-499:5 001-999:2 ");
  EXPECT_TRUE(r.Paired880Lc("A"));
  // A missing file leaves the generic rule alone and no pairing.
  EXPECT_EQ(ruleText(r.FldOrderRules("H")), "001-999:2 ");
  EXPECT_FALSE(r.Paired880("H"));
  EXPECT_TRUE(r.SfdOrderPatterns("H").empty());
  EXPECT_TRUE(r.OrderRulesPending("B"));
}

// Entries keep their file order. Key 0 gives two ranges, 001-009 and 010-099. "7=7" gives 700-799
// with method 1, and key 12 gives 100-199. No 880 entry means no pairing.
TEST_F(OrderFiles, FieldOrderSectionByHundreds) {
  write("bibsup.cfg", "[FieldOrder]\n0=TAG\n7=7\n12=TAG\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), "001-009:6 010-099:6 700-799:1 100-199:6 001-999:2 ");
  EXPECT_FALSE(r.Paired880("B"));
}

// The second 245 line replaces the first in its original position, and now has three groups: 6, a
// and {#bc}. The key 1000 is skipped.
TEST_F(OrderFiles, SubfieldOrderSectionKeepsPlacesAndSkipsLongKeys) {
  write("bibsup.cfg", "[SubfieldOrder]\n245=ab\n1000=xyz\n100=a{#bc}\n245=6a{#bc}\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  const auto patterns = r.SfdOrderPatterns("B");
  ASSERT_EQ(patterns.size(), 2u);
  EXPECT_EQ(patterns[0].Tag, "245");
  EXPECT_EQ(patterns[0].Groups.size(), 3u);
  EXPECT_EQ(patterns[1].Tag, "100");
}

// The folder reads back with a '/' added. Setting the same folder again does not reread the
// changed file. The same folder written with a trailing backslash counts as a different setting
// and rereads the file, and it is kept as given.
TEST_F(OrderFiles, FolderReadsBackWithSeparatorAndIsNotReloaded) {
  write("bibsup.cfg", "[ExtendedFieldOrder]\n1=100-199 TAG\n[SubfieldOrder]\n245=ab\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  EXPECT_EQ(r.FldOrderFolder(), folder() + "/");
  write("bibsup.cfg", "[ExtendedFieldOrder]\n1=200-299 TAG\n");
  r.setFldOrderFolder(folder());
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), "100-199:6 001-999:2 ");
  r.setFldOrderFolder(folder() + "\\");
  EXPECT_EQ(r.FldOrderFolder(), folder() + "\\");
  EXPECT_EQ(ruleText(r.FldOrderRules("B")), "200-299:6 001-999:2 ");
}

// An empty folder brings back the built-in field-order summaries (10 and 12 lines) but keeps the
// single pattern loaded from the file.
TEST_F(OrderFiles, EmptyFolderRestoresBuiltInFieldOrdersAndKeepsPatterns) {
  write("bibsup.cfg", "[ExtendedFieldOrder]\n1=100-199 TAG\n[SubfieldOrder]\n245=ab\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  r.setFldOrderFolder("");
  EXPECT_EQ(r.FldOrderFolder(), "");
  EXPECT_EQ(lines(r.SummarizeFieldOrderInstructions("B")).size(), 10u);
  EXPECT_EQ(lines(r.SummarizeFieldOrderInstructions("A")).size(), 12u);
  ASSERT_EQ(r.SfdOrderPatterns("B").size(), 1u);
  EXPECT_EQ(r.SfdOrderPatterns("B")[0].Tag, "245");
  // The next load of the group completes the loaded table instead of installing the built-in one.
  Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, "B");
  ASSERT_EQ(r.SfdOrderPatterns("B").size(), 2u);
  EXPECT_EQ(r.SfdOrderPatterns("B")[1].Tag, "XXX");
}

// A holdings file with no order sections, followed by a cleared group, gets the built-in holdings
// rules and a single 999 pattern when the group is loaded.
TEST_F(OrderFiles, EmptyGroupGetsTheBuiltInRulesAtItsLoad) {
  write("holdsup.cfg", "[Other]\nx=1\n");
  Utf8MarcRecordClass r;
  r.setFldOrderFolder(folder());
  r.ClearFldOrder("H");
  Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, "H");
  EXPECT_EQ(ruleText(r.FldOrderRules("H")), "001-852:6 853-869:7 870-999:6 ");
  ASSERT_EQ(r.SfdOrderPatterns("H").size(), 1u);
  EXPECT_EQ(r.SfdOrderPatterns("H")[0].Tag, "999");
}

}  // namespace

// Each format group's rules are completed at the first load of a record of its own: a book
// loaded after an authority, a holdings record or one of no known format is ordered as by an
// object that loaded it first.
TEST(OrderRules, EachGroupIsCompletedAtItsOwnFirstLoad) {
  // The 502 field repeats $a and the 599 field puts $b before $a, so the outcome depends on the
  // bibliographic patterns being completed.
  const std::string book = marc_test::isoRecord(
      marc_test::kBookLeader, {{"001", "1"}, {"245", "10$aTitle"}, {"502", "  $aThesis$hDiss.$aYear"}, {"599", "  $bB$aA"}});
  Utf8MarcRecordClass fresh;
  fresh.setMarcRecordIn(book);
  // Leader position 6 set to 'z', 'x' or '#' makes the first record an authority, a holdings
  // record or one of no known format. That load must leave the bibliographic group pending.
  for (const char type : {'z', 'x', '#'}) {
    SCOPED_TRACE(std::string(1, type));
    std::string leader = marc_test::kBookLeader;
    leader[6] = type;
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(marc_test::isoRecord(leader, {{"001", "2"}, {"245", "10$aOther"}}));
    EXPECT_TRUE(r.OrderRulesPending("B"));
    r.setMarcRecordIn(book);
    EXPECT_FALSE(r.OrderRulesPending("B"));
    EXPECT_EQ(Utf8MarcRecordClassTestAccess::RawState(r), Utf8MarcRecordClassTestAccess::RawState(fresh));
    EXPECT_EQ(r.MarcRecordOut(), fresh.MarcRecordOut());
  }
}
