// The lists of the request state: change log, first-order subdivisions and the library's INI
// helpers, geographic-form answers, volume captions, extension rules and carry-over patterns.
#include <string>
#include <vector>

#include "corrlib/correction_ini.h"
#include "fendrix_test_support.h"
#include "platform/profile.h"

namespace {

using CorrectionReceiver2::AppendLogEntry;
using CorrectionReceiver2::State;

// ---- Change log ----

TEST_F(FendrixTest, LogSelectionAndGettersRaiseTheirTexts) {
  struct Case {
    int entries;
    std::function<void(FendrixClassUtf8&)> call;
    std::string error;
  };
  const std::vector<Case> cases = {
      {0, [](auto& o) { o.setLogMessageNumber(1); }, "Invalid value (1) for LogMesageNumber property; there are no messages"},
      {0, [](auto& o) { o.LogMessageOldField(); },
       "Invalid request for LogMessageOldField; there are no messages to display"},
      {1, [](auto& o) { o.setLogMessageNumber(2); },
       "Invalid value (2) for LogMesageNumber property; there is only one message"},
      {3, [](auto& o) { o.setLogMessageNumber(-1); },
       "Invalid value (-1) for LogMesageNumber property; acceptable values between 1 and 3"},
      {3, [](auto& o) { o.LogMessageNewTag(); }, "Invalid request for LogMessageNewTag; LogMessageNumber not set"},
      {3, [](auto& o) { o.setLogMessageNumber(3); }, ""},
      {3, [](auto& o) { o.setLogMessageNumber(0); }, ""},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.error);
      FendrixClassUtf8 object;
      EXPECT_EQ(object.LogMessageCount(), 0);
      for (int i = 0; i < c.entries; ++i) AppendLogEntry("650", " 0", "old", "650", " 0", "new");
      const RaisedError e = raisedBy([&] { c.call(object); });
      EXPECT_EQ(e.description, c.error);
      if (!c.error.empty()) {
        EXPECT_EQ(e.number, 380);
        EXPECT_EQ(e.source, "Fendrix DLL");
      }
    });
  }
}

TEST_F(FendrixTest, LogEntriesReadBackFixedWidthAndTheLogKeepsItsAllocation) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    AppendLogEntry("100", "1 ", "$aDoe, John", "...", "...", "  <entire field removed>");
    AppendLogEntry("6500", "", "$aDogs", "650", "", "$aDogs.");
    object.setLogMessageNumber(1);
    EXPECT_EQ(object.LogMessageOldTag(), "100");
    EXPECT_EQ(object.LogMessageNewTag(), "...");
    EXPECT_EQ(object.LogMessageNewIndicators(), "..");
    EXPECT_EQ(object.LogMessageOldField(), "$aDoe, John");
    EXPECT_EQ(object.LogMessageNewField(), "  <entire field removed>");
    object.setLogMessageNumber(2);
    EXPECT_EQ(object.LogMessageOldTag(), "650");
    EXPECT_EQ(object.LogMessageOldIndicators(), "  ");
    EXPECT_EQ(object.LogMessageNewIndicators(), "  ");

    for (int i = 0; i < 4; ++i) AppendLogEntry("650", " 0", "a", "650", " 0", "b");
    EXPECT_EQ(object.LogMessageCount(), 6);
    EXPECT_EQ(State().Log.Capacity(), 10);
    object.Reset();
    EXPECT_EQ(object.LogMessageCount(), 0);
    EXPECT_EQ(object.LogMessageNumber(), 0);
    EXPECT_EQ(State().Log.Capacity(), 10);
  });
}

// ---- Settings file and INI helpers ----

std::vector<std::string> firstOrderList() {
  std::vector<std::string> names;
  for (const std::string& s : State().FirstOrderSubdivisions) names.push_back(s);
  return names;
}

TEST_F(FendrixTest, FirstOrderListStopsAtTheFirstMissingKey) {
  writeFile("PlessaDLL.INI", "[FirstOrderSubdivision]\n1=Provinces\n3=States\n");
  onFreshThread([] {
    FendrixClassUtf8 first;
    EXPECT_EQ(firstOrderList(), std::vector<std::string>{"PROVINCES"});
    FendrixClassUtf8 second;  // reads the file again; a name held already is not added again
    EXPECT_EQ(firstOrderList(), std::vector<std::string>{"PROVINCES"});
    EXPECT_TRUE(CorrectionReceiver2::IsFirstOrderSubdivision("PROVINCES"));
    EXPECT_FALSE(CorrectionReceiver2::IsFirstOrderSubdivision("STATES"));
  });
}

// A caller that makes an object per record: the list (16-bit count) never fills, and a name
// the file gains later joins it.
TEST_F(FendrixTest, ObjectsMadeOneAfterAnotherReadTheFirstOrderListOnce) {
  writeFile("PlessaDLL.INI", "[FirstOrderSubdivision]\n1=Provinces\n2=States\n3=Regions\n4=Cantons\n");
  onFreshThread([this] {
    for (int i = 0; i < 9000; ++i) FendrixClassUtf8 object;
    EXPECT_EQ(firstOrderList(), (std::vector<std::string>{"PROVINCES", "STATES", "REGIONS", "CANTONS"}));
    writeFile("PlessaDLL.INI", "[FirstOrderSubdivision]\n1=Provinces\n2=Voivodeships\n");
    FendrixClassUtf8 object;
    EXPECT_EQ(firstOrderList(),
              (std::vector<std::string>{"PROVINCES", "STATES", "REGIONS", "CANTONS", "VOIVODESHIPS"}));
  });
}

TEST_F(FendrixTest, WithoutSettingsFileTheNineDefaultsApply) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    const std::vector<std::string> names = firstOrderList();
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "AUTONOMOUS COMMUNITIES");
    EXPECT_EQ(names.back(), "VOIVODESHIPS");
    EXPECT_EQ(State().FirstOrderSubdivisions.Capacity(), 9);
    EXPECT_TRUE(CorrectionReceiver2::IsFirstOrderSubdivision("STATES"));
    EXPECT_FALSE(CorrectionReceiver2::IsFirstOrderSubdivision("States"));
    FendrixClassUtf8 second;
    EXPECT_EQ(firstOrderList().size(), 9u);
  });
}

TEST_F(FendrixTest, ReadKeyOrEmptyTreatsTheSentinelAsMissingAndCutsLongValues) {
  const std::string longValue(300, 'x');
  const std::string file =
      writeFile("Keys.ini", "[S]\nmarker=NO9999NE\nlong=" + longValue + "\nplain=Regions\n");
  EXPECT_EQ(Ini::ReadKeyOrEmpty(file, "S", "marker", 260), "");
  EXPECT_EQ(Ini::ReadKeyOrEmpty(file, "S", "absent", 260), "");
  EXPECT_EQ(Ini::ReadKeyOrEmpty(file, "S", "long", 260), std::string(259, 'x'));
  EXPECT_EQ(Ini::ReadKeyOrEmpty(file, "S", "plain", 260), "Regions");
  EXPECT_EQ(Ini::ReadKeyOrEmpty(path("NoSuchFile.ini"), "S", "plain", 260), "");
}

// The profile function drops blank lines; this reader hands over lines that are only blanks.
std::size_t sectionWithBlankLines(std::string_view, std::string& buffer, std::size_t, std::string_view) {
  const std::string list("  \0 \0The\0A\0\0", 12);
  buffer.replace(0, list.size(), list);
  return list.size() - 1;
}

TEST_F(FendrixTest, ReadSectionListDropsLeadingEmptyLinesAndRefusesNul) {
  EXPECT_EQ(Ini::ReadSectionList("codes.cfg", "InitialArticles", "\t", &sectionWithBlankLines), "The\tA");
  EXPECT_EQ(Ini::ReadSectionList("codes.cfg", "InitialArticles", std::string_view("\0", 1), &sectionWithBlankLines),
            "");
  const std::string file = writeFile("codes.cfg", "[InitialArticles]\nThe\nLa\n\n[Other]\nx=1\n");
  EXPECT_EQ(Ini::ReadSectionList(file, "InitialArticles", "\t"), "The\tLa");
  EXPECT_EQ(Ini::ReadSectionList(file, "Missing", "\t"), "");
}

// ---- Geographic-form answers ----

TEST_F(FendrixTest, AnswersAreStoredUnderTheFormInQuestion) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    CorrectionRequestState& s = State();
    s.DirectForm = "Paris (France)";
    object.setIndirectForm(delimiter() + "a France--Paris ");
    ASSERT_NE(s.IndirectForms->find("Paris (France)"), nullptr);
    EXPECT_EQ(*s.IndirectForms->find("Paris (France)"), "France--Paris");
    std::string text = "Paris (France)";
    EXPECT_TRUE(CorrectionReceiver2::FindIndirectForm(text));
    EXPECT_EQ(text, "France--Paris");

    text = "Lyon (France)";
    EXPECT_FALSE(CorrectionReceiver2::FindIndirectForm(text));
    EXPECT_EQ(text, "Lyon (France)");
    EXPECT_FALSE(CorrectionReceiver2::FindIndirectForm(text));
    EXPECT_EQ(text, "NOPE");

    s.IndirectForm = "France" + delimiter() + "Lyon";
    object.setDirectForm("Lyon (France)");
    text = "france";
    EXPECT_TRUE(CorrectionReceiver2::FindDirectForm(text, " Lyon"));
    EXPECT_EQ(text, "Lyon (France)");
    text = "France";
    EXPECT_FALSE(CorrectionReceiver2::FindDirectForm(text, "Nice"));
    EXPECT_EQ(text, "");

    s.DirectForm.clear();
    object.setIndirectForm("Somewhere");
    EXPECT_EQ(*s.IndirectForms->find(""), "Somewhere");

    object.Reset();
    EXPECT_NE(s.IndirectForms->find("Paris (France)"), nullptr);
    FendrixClassUtf8 another;
    EXPECT_EQ(s.IndirectForms->find("Paris (France)"), nullptr);
    EXPECT_EQ(s.DirectForms->Count(), 0u);
  });
}

// ---- Volume captions ----

TEST_F(FendrixTest, CaptionPairsAreCheckedAndHeldOnce) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    auto& pairs = State().CaptionEquivalents;
    object.AddVolumeCaptionEquivalent("v.=vol.");
    object.AddVolumeCaptionEquivalent("v.=vol.");
    object.AddVolumeCaptionEquivalent(" v. = vol. ");
    EXPECT_EQ(pairs.Count(), 1);
    for (const auto& [value, error] : std::vector<std::pair<std::string, std::string>>{
             {"=vol.", "Invalid value (=vol.) for volume caption equivalent (nothing to left of equals sign)"},
             {"v.=", "Invalid value (v.=) for volume caption equivalent (nothing to right of equals sign)"},
             {"v.", "Invalid value (v.) for volume caption equivalent (no equals sign)"}}) {
      const RaisedError e = raisedBy([&, &value = value] { object.AddVolumeCaptionEquivalent(value); });
      EXPECT_EQ(e.number, 380);
      EXPECT_EQ(e.source, "Fendrix DLL");
      EXPECT_EQ(e.description, error);
    }
    EXPECT_EQ(pairs.Count(), 1);
    object.AddVolumeCaptionEquivalent("a=b=c");
    EXPECT_EQ(pairs[1].OldText, "a");
    EXPECT_EQ(pairs[1].NewText, "b=c");
    for (int i = 0; i < 4; ++i) object.AddVolumeCaptionEquivalent("p" + std::to_string(i) + "=q");
    EXPECT_EQ(pairs.Count(), 6);
    EXPECT_EQ(pairs.Capacity(), 10);
    object.Reset();
    EXPECT_EQ(pairs.Count(), 6);
    object.ClearVolumeCaptionEquivalents();
    EXPECT_EQ(pairs.Count(), 0);
    object.AddVolumeCaptionEquivalent("Bd.=Band");
    EXPECT_EQ(pairs.Count(), 1);
    EXPECT_EQ(pairs[0].OldText, "Bd.");
    EXPECT_EQ(pairs.Capacity(), 10);
  });
}

TEST_F(FendrixTest, ParseCaptionReducesTheNumberToZero) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"v. 12", "v. 0"}, {"Bd. 1 2", "Bd. 0"}, {"no. 1-2", ""}, {"", ""}, {"pt.", "pt."}};
    for (const auto& [caption, pattern] : cases) {
      SCOPED_TRACE(caption);
      CaptionPatternList list;
      CorrectionReceiver2::ParseCaption(list, caption);
      if (pattern.empty()) {
        EXPECT_EQ(list.Count(), 0);
      } else {
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list[0].Pattern, pattern);
        EXPECT_EQ(list.Capacity(), 5);
      }
    }
  });
}

TEST_F(FendrixTest, CaptionPairsApplyInOnePassEach) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    object.AddVolumeCaptionEquivalent("v.=vol.");
    object.AddVolumeCaptionEquivalent("no.=nr.");
    std::string text = "v. 2, no. 5";
    CorrectionReceiver2::ApplyCaptionEquivalents(text);
    EXPECT_EQ(text, "vol. 2, nr. 5");
    text = "V. 2";
    CorrectionReceiver2::ApplyCaptionEquivalents(text);
    EXPECT_EQ(text, "V. 2");

    // Pairs whose new text holds the old one end.
    object.ClearVolumeCaptionEquivalents();
    object.AddVolumeCaptionEquivalent("v.=v.");
    object.AddVolumeCaptionEquivalent("no=no.");
    text = "v. 1, no 2, no 3";
    CorrectionReceiver2::ApplyCaptionEquivalents(text);
    EXPECT_EQ(text, "v. 1, no. 2, no. 3");
  });
}

// ---- Carry-over patterns and extension rules ----

struct TokenShape {
  std::string code, text, group;
  int count;
  bool orMore;
};

std::vector<TokenShape> shapes(const PatternTokenList& tokens) {
  std::vector<TokenShape> out;
  for (const PatternToken& t : tokens) out.push_back({t.Code, t.Text, t.Group, t.Count, t.OrMore});
  return out;
}

bool operator==(const TokenShape& a, const TokenShape& b) {
  return a.code == b.code && a.text == b.text && a.group == b.group && a.count == b.count && a.orMore == b.orMore;
}

void PrintTo(const TokenShape& t, std::ostream* os) {
  *os << "{" << t.code << "," << t.text << "," << t.group << "," << t.count << "," << t.orMore << "}";
}

TEST_F(FendrixTest, CarryOverPatternsParseIntoTokens) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    const std::string d = delimiter() + "*";
    const std::vector<std::pair<std::string, std::vector<TokenShape>>> cases = {
        {d, {{"*", "", "*", 0, true}}},
        {d + "Ax" + delimiter() + "vMaps" + delimiter() + "*B1",
         {{"x", "", "A", 0, true}, {"v", "Maps", "*", -1, false}, {"*", "", "B", 1, false}}},
        {d + "A2+", {{"*", "", "A", 2, false}}},
        {d + "v", {{"v", "", "*", 0, true}}},
        {d + "12", {{"*", "", "*", 1, false}}},
    };
    for (const auto& [pattern, expected] : cases) {
      SCOPED_TRACE(pattern);
      PatternTokenList tokens;
      CorrectionReceiver2::ParseCarryOverPattern(pattern, tokens);
      EXPECT_EQ(shapes(tokens), expected);
    }
  });
}

TEST_F(FendrixTest, ExtensionRulesAreCheckedAndSplitFromTheirPattern) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    const std::string d = delimiter();
    const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
        {{"", "  ", d + "aX"}, "Invalid value for Tag in AddMultipleExtension: must have 3 characters"},
        {{"65", "  ", d + "aX"}, "Invalid value for Tag in AddMultipleExtension (65): must have 3 characters"},
        {{"6x1", "  ", d + "aX"}, "Invalid value for Tag in AddMultipleExtension (6x1); must be numeric"},
        {{"651", "0", d + "aX"}, "Invalid value for Indicators in AddMultipleExtension: must have 2 characters"},
        {{"651", " 0", "ab"}, "Invalid value for Field in AddMultipleExtension: must have at least 3 characters"},
        {{"651", " 0", "abc"}, "Invalid value for Field in AddMultipleExtension: must begin with delimiter"},
    };
    for (const auto& [args, error] : errors) {
      const RaisedError e = raisedBy([&, &args = args] { object.AddMultipleExtension(args[0], args[1], args[2]); });
      EXPECT_EQ(e.number, 380);
      EXPECT_EQ(e.source, "Fendrix DLL");
      EXPECT_EQ(e.description, error);
    }
    auto& rules = State().Extensions;
    EXPECT_EQ(rules.Count(), 0);
    object.AddMultipleExtension("651", " 0", d + "aRome");
    object.AddMultipleExtension("651", " 0", d + "aRome" + d + "*Ax");
    ASSERT_EQ(rules.Count(), 2);
    EXPECT_EQ(rules[0].Text, d + "aRome");
    EXPECT_EQ(rules[0].LastCode, "a");
    EXPECT_EQ(rules[0].Pattern.Count(), 0);
    EXPECT_EQ(rules[1].Text, d + "aRome");
    EXPECT_EQ(rules[1].LastCode, "*");
    ASSERT_EQ(rules[1].Pattern.Count(), 1);
    EXPECT_EQ(rules[1].Pattern[0].Group, "A");
    FendrixClassUtf8 second;
    EXPECT_EQ(rules.Count(), 2);
    object.Reset();
    EXPECT_EQ(rules.Count(), 0);
  });
}

}  // namespace
