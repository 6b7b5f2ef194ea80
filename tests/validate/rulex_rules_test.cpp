#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "rulex_test_support.h"
#include "validate/rules/rule_line.h"

using A = RulexClassUtf8TestAccess;

namespace {

namespace fs = std::filesystem;

const std::string kDelimiter = "\x1F";

struct Found {
  int group = 0;
  int test = 0;
  const ValidationRule* rule = nullptr;
};

// Every stored rule with the number, in store order.
std::vector<Found> rulesNumbered(const RuleSet& set, int number) {
  std::vector<Found> found;
  for (int g = 1; g <= set.iLast; ++g) {
    const RuleGroup& group = set.a[static_cast<std::size_t>(g)];
    for (int t = 1; t <= group.Last; ++t) {
      const PrimaryTest& test = group.Tests[static_cast<std::size_t>(t)];
      for (int k = 1; k <= test.Last; ++k)
        if (test.Individuals[static_cast<std::size_t>(k)].rule == number)
          found.push_back({g, t, &test.Individuals[static_cast<std::size_t>(k)]});
    }
  }
  return found;
}

const PrimaryTest& testOf(const RuleSet& set, const Found& f) {
  return set.a[static_cast<std::size_t>(f.group)].Tests[static_cast<std::size_t>(f.test)];
}

int ruleCount(const RuleSet& set) {
  int n = 0;
  for (int g = 1; g <= set.iLast; ++g)
    for (int t = 1; t <= set.a[static_cast<std::size_t>(g)].Last; ++t)
      n += set.a[static_cast<std::size_t>(g)].Tests[static_cast<std::size_t>(t)].Last;
  return n;
}

class RulesTest : public RulexTest {
 protected:
  // A fixture folder of rule files as the configuration folder.
  void useRules(const std::string& fixture) {
    fs::copy(fixturePath("validate/rules/" + fixture), path("config"), fs::copy_options::recursive);
    r_.setConfigurationFilePath(path("config"));
    platform::profile::clearCache();
  }
  RulexClassUtf8 r_;
};

TEST_F(RulesTest, IllustrativeLinesGiveTheirStore) {
  useRules("crlf");
  A::readRules(r_);
  EXPECT_TRUE(sink_.messages.empty());
  const RuleSet& test = A::testRules(r_, kBibliographicRules);
  const RuleSet& force = A::forceRules(r_, kBibliographicRules);

  // 120: every 245 must have $a.
  auto r120 = rulesNumbered(test, 120);
  ASSERT_EQ(r120.size(), 1u);
  EXPECT_EQ(test.a[static_cast<std::size_t>(r120[0].group)].Tag, "245");
  EXPECT_EQ(testOf(test, r120[0]).TPrimary.type, -1);
  const ValidationRule& v120 = *r120[0].rule;
  EXPECT_EQ(v120.ALast, 1);
  EXPECT_EQ(v120.Actions[1].type, -2);
  EXPECT_EQ(v120.Actions[1].sfc, kDelimiter + "a");
  EXPECT_EQ(v120.ECode1, 9);
  EXPECT_EQ(v120.ECode2, 9);
  EXPECT_EQ(v120.EText, "Title field lacks subfield a");
  EXPECT_EQ(v120.Marker, "T");
  EXPECT_EQ(v120.Formats, "BDFMPSU");
  EXPECT_EQ(v120.RLast, 0);

  // 130: the refinement 100/a with AND; the assertion with OR.
  auto r130 = rulesNumbered(test, 130);
  ASSERT_EQ(r130.size(), 1u);
  const MatchSpec& p130 = testOf(test, r130[0]).TPrimary;
  EXPECT_EQ(p130.type, -5);
  EXPECT_EQ(p130.start, 1);
  EXPECT_EQ(p130.code, "3");
  const ValidationRule& v130 = *r130[0].rule;
  ASSERT_EQ(v130.RLast, 1);
  EXPECT_EQ(v130.Refinements[1].Tag, "100");
  EXPECT_EQ(v130.Refinements[1].sfc, kDelimiter + "a");
  EXPECT_EQ(v130.Rif, -1);
  EXPECT_EQ(v130.Aif, 0);
  EXPECT_EQ(v130.ALast, 2);
  EXPECT_EQ(v130.EText, "Family name without dates or titles");

  // 210* takes its correction from its own file; 211 has none though the section holds it.
  auto r210 = rulesNumbered(test, 210);
  ASSERT_EQ(r210.size(), 1u);
  EXPECT_EQ(r210[0].rule->op, "Check the ISBN prefix");
  EXPECT_EQ(r210[0].rule->Actions[1].type, -4);
  EXPECT_EQ(r210[0].rule->Actions[1].code, "978");
  EXPECT_EQ(r210[0].rule->Actions[1].compare, 1);
  auto r211 = rulesNumbered(test, 211);
  ASSERT_EQ(r211.size(), 1u);
  EXPECT_EQ(r211[0].rule->op, "");
  EXPECT_EQ(r211[0].group, r210[0].group);
  EXPECT_EQ(r211[0].test, r210[0].test);  // one primary spec, one shared test

  // 300: one reference to the absent 245, nothing added to the tag list.
  auto r300 = rulesNumbered(test, 300);
  ASSERT_EQ(r300.size(), 1u);
  EXPECT_EQ(testOf(test, r300[0]).TPrimary.tf, -1);
  ASSERT_EQ(test.iNotLast, 1);
  EXPECT_EQ(test.aNot[1].Tag, "245");
  EXPECT_EQ(test.aNot[1].Group, r300[0].group);
  EXPECT_EQ(test.aNot[1].Test, r300[0].test);
  EXPECT_EQ(test.sTagList, "*245*100*020*");

  // 501: force rule with its change block; 502 (OR in a force rule) and 503 (an F in its
  // message, in a test section) are ignored; lines of the skipped sections too.
  auto r501 = rulesNumbered(force, 501);
  ASSERT_EQ(r501.size(), 1u);
  const MatchSpec& p501 = testOf(force, r501[0]).TPrimary;
  EXPECT_EQ(p501.type, -3);
  EXPECT_EQ(p501.start, 7);
  EXPECT_EQ(p501.length, 1);
  EXPECT_EQ(p501.code, " ");
  const ValidationRule& v501 = *r501[0].rule;
  EXPECT_EQ(v501.Marker, "F");
  EXPECT_EQ(v501.ECode1, 3);
  EXPECT_EQ(v501.ECode2, 5);
  EXPECT_EQ(v501.EText, "Type of date is blank");
  EXPECT_EQ(v501.FCode1, 1);
  EXPECT_EQ(v501.FCode2, 1);
  EXPECT_EQ(v501.FText, "Type of date set to s");
  EXPECT_EQ(v501.Actions[1].code, "s");
  EXPECT_EQ(ruleCount(force), 1);
  for (int n : {502, 503, 900, 901}) EXPECT_TRUE(rulesNumbered(test, n).empty() && rulesNumbered(force, n).empty());
  EXPECT_EQ(ruleCount(test), 5);

  // 410: the braced value in normalized form.
  const RuleSet& auth = A::testRules(r_, kAuthorityRules);
  auto r410 = rulesNumbered(auth, 410);
  ASSERT_EQ(r410.size(), 1u);
  const MatchSpec& p410 = testOf(auth, r410[0]).TPrimary;
  EXPECT_EQ(p410.type, -6);
  EXPECT_EQ(p410.code, A::record(r_).NormString("smith", true));
  EXPECT_FALSE(p410.code.empty());
  EXPECT_EQ(rulesNumbered(A::testRules(r_, kHoldingsRules), 600).size(), 1u);
}

TEST_F(RulesTest, MatchSpecForms) {
  struct Row {
    const char* word;
    int type;  // 0: nothing stored
    const char* tag = "";
    int start = 0, length = 0;
    const char* code = "";
    std::string sfc;
    int tf = 0, compare = 0;
  };
  const std::string a = kDelimiter + "a";
  const Row rows[] = {
      {"<12:650/a>", 12, "650", 0, 0, "650/a", "  ", 0, 0},
      {"<7>", 7, "", 0, 0, "", "  ", 0, 0},
      {"<5:6XX_x>", 5, "6XX", 0, 0, "6XX x", "  ", 0, 0},
      {"008/35-37=_", -3, "008", 36, 3, " ", "  ", 0, 0},
      {"000/06=a", -3, "000", 7, 1, "a", "  ", 0, 0},
      {"008/06", -3, "008", 7, 1, "", "  ", 0, 0},
      {"245/a={}", -4, "245", 0, 0, "{}", a, 0, 0},
      {"245/a={_}", -4, "245", 0, 0, "{ }", a, 0, 0},
      {"245/a=*x*", -4, "245", 0, 0, "x", a, 0, 3},
      {"245/a=*x", -4, "245", 0, 0, "x", a, 0, 2},
      {"245/a=x*", -4, "245", 0, 0, "x", a, 0, 1},
      {"245/a=*", -4, "245", 0, 0, "*", a, 0, 0},
      {"245/a=a=b*c", -4, "245", 0, 0, "a=b*c", a, 0, 0},
      {"245/a!x", -4, "245", 0, 0, "x", a, -1, 0},
      {"245/a", -2, "245", 0, 0, "", a, 0, 0},
      {"245/a!", -2, "245", 0, 0, "", a, -1, 0},
      {"650/0", -2, "650", 0, 0, "", kDelimiter + "0", 0, 0},
      {"245", -1, "245", 0, 0, "", "  ", 0, 0},
      {"245!", -1, "245", 0, 0, "", "  ", -1, 0},
      {"2X5=a_b", -1, "2X5", 0, 0, "a b", "  ", 0, 0},
      {"100:2=0", -5, "100", 2, 0, "0", "  ", 0, 0},
      {"<12:650/a", 0, "", 0, 0, "", "", 0, 0},
      {"<0>", 0, "", 0, 0, "", "", 0, 0},
      {"<>", 0, "", 0, 0, "", "", 0, 0},
      {"<-3>", 0, "", 0, 0, "", "", 0, 0},
      {"2451/a", 0, "", 0, 0, "", "", 0, 0},
      {"24:1", 0, "", 0, 0, "", "", 0, 0},
      {"245/", 0, "", 0, 0, "", "", 0, 0},
      {"24", 0, "", 0, 0, "", "", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    std::vector<MatchSpec> specs;
    std::int16_t count = -9, connective = 9;
    ASSERT_TRUE(A::digest(r_, row.word, specs, count, connective));
    EXPECT_EQ(connective, -1);
    if (row.type == 0) {
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_EQ(count, 1);
    const MatchSpec& s = specs[1];
    EXPECT_EQ(s.type, row.type);
    EXPECT_EQ(s.Tag, row.tag);
    EXPECT_EQ(s.start, row.start);
    EXPECT_EQ(s.length, row.length);
    EXPECT_EQ(s.code, row.code);
    EXPECT_EQ(s.sfc, row.sfc);
    EXPECT_EQ(s.tf, row.tf);
    EXPECT_EQ(s.compare, row.compare);
    EXPECT_EQ(s.digest, 0);
  }

  // Connectives: the last one written decides; dropped words leave the rest standing.
  std::vector<MatchSpec> specs;
  std::int16_t count = 0, connective = 0;
  ASSERT_TRUE(A::digest(r_, " 100/a OR <0> 100/b AND 100/c ", specs, count, connective));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(connective, -1);
  ASSERT_TRUE(A::digest(r_, "100/a OR 100/b", specs, count, connective));
  EXPECT_EQ(connective, 0);
  // A number outside 16 bits rejects the part.
  EXPECT_FALSE(A::digest(r_, "008/99999", specs, count, connective));
}

TEST_F(RulesTest, RuleLineSyntax) {
  struct Row {
    const char* line;
    std::int16_t section;
    bool stored;
    int number = 0, e1 = 0, e2 = 0;
    const char* eText = "";
    int f1 = 0, f2 = 0;
    const char* fText = "";
    int aLast = 0;
    const char* formats = "";
  };
  const Row rows[] = {
      {"120=B 245 T 245/a", 1, true, 120, 0, 0, "", 0, 0, "", 1, "B"},
      {"120 =B 245 T 245/a 5", 1, true, 120, 5, 5, "", 0, 0, "", 1, "B"},
      {"120= B 245 T 245/a 5", 1, false},
      {"120=B", 1, false},
      {"=B 245 T 245/a", 1, false},
      {"*=B 245 T 245/a", 1, false},
      {"99999=B 245 T 245/a", 1, false},
      {"120=B 245 T 245/a 1:99999 x", 1, false},
      {"7.6=B 245 T 245/a", 1, true, 8, 0, 0, "", 0, 0, "", 1, "B"},
      {"-5=B 245 T 245/a", 1, true, -5, 0, 0, "", 0, 0, "", 1, "B"},
      {"120=B 245 t 245/a", 1, false},
      {"120=B 245 f 245/a", 2, false},
      {"120=B 245 T 245/a 5:9", 1, true, 120, 5, 9, "", 0, 0, "", 1, "B"},
      {"120=B 245 T 245/a 5:9  Two  blanks inside ", 1, true, 120, 5, 9, "Two  blanks inside", 0, 0, "", 1, "B"},
      {"120=B 245 T 245/a AND 245/b", 1, true, 120, 0, 0, "", 0, 0, "", 2, "B"},
      {"120=B 245 T 245/a OR 245/b 2 Either", 1, true, 120, 2, 2, "Either", 0, 0, "", 2, "B"},
      {"120=B 245 T 245/a and 245/b", 1, true, 120, 0, 0, "245/b", 0, 0, "", 1, "B"},
      {"120=BDFMPSUAHX 245 T 245/a", 1, true, 120, 0, 0, "", 0, 0, "", 1, "BDFMPSUAH"},
      {"120=B 245 T 245/a 1:1 With an F inside", 1, false},
      {"120=B 245 T 245/a 1:1 {Braces} stay", 1, true, 120, 1, 1, "{Braces} stay", 0, 0, "", 1, "B"},
      {"120=B 245 F 245/a=x", 1, false},
      {"120=B 245 F 245/a=x", 2, true, 120, 0, 0, "", 0, 0, "", 1, "B"},
      {"120=B 245 T 245/a 3 Test rule in a force section", 2, true, 120, 3, 3, "Test rule in a force section", 0, 0,
       "", 1, "B"},
      {"501=B 008/06=_ F 008/06=s {1:1 Set}", 2, true, 501, 0, 0, "", 1, 1, "Set", 1, "B"},
      {"501=B 008/06=_ F 008/06=s {1:1 Set} 3:5 Blank", 2, true, 501, 3, 5, "Blank", 1, 1, "Set", 1, "B"},
      {"501=B 008/06=_ F 008/06=s 3:5 Blank {2 Set", 2, true, 501, 3, 5, "Blank", 2, 2, "Set", 1, "B"},
      {"501=B 008/06=_ F 008/06=s {1:1 Set", 2, true, 501, 0, 0, "", 1, 1, "Set", 1, "B"},
      {"501=B 008/06=_ F 008/06=s AND 008/07=s", 2, true, 501, 0, 0, "", 0, 0, "", 2, "B"},
      {"502=B 041 F 041/a=eng OR 041/b=eng 3:5 Language", 2, false},
      {"#120=B 245 T 245/a", 1, false},
      {";120=B 245 T 245/a", 1, false},
      {"", 1, false},
      {"120=B 2451/a T 245/a", 1, false},
      {"120=B 245 T <0>", 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    RuleSet set;
    A::parseRuleLine(r_, set, row.line, row.section);
    ASSERT_EQ(ruleCount(set), row.stored ? 1 : 0);
    if (!row.stored) continue;
    const ValidationRule& v = set.a[1].Tests[1].Individuals[1];
    EXPECT_EQ(v.rule, row.number);
    EXPECT_EQ(v.ECode1, row.e1);
    EXPECT_EQ(v.ECode2, row.e2);
    EXPECT_EQ(v.EText, row.eText);
    EXPECT_EQ(v.FCode1, row.f1);
    EXPECT_EQ(v.FCode2, row.f2);
    EXPECT_EQ(v.FText, row.fText);
    EXPECT_EQ(v.ALast, row.aLast);
    EXPECT_EQ(v.Formats, row.formats);
  }
}

TEST_F(RulesTest, StoreSharesTestsAndGrowsInSteps) {
  auto parse = [this](RuleSet& set, const char* line) { A::parseRuleLine(r_, set, line, rules::kTestSection); };
  {
    SCOPED_TRACE("same number twice; begins-with differs from equal; one spec shares its test");
    RuleSet set;
    parse(set, "120=B 245/a=x T 245/b 1 first");
    parse(set, "120=S 245/a=x T 245/c 2 second");
    parse(set, "121=M 245/a=x* T 245/c 3 third");
    ASSERT_EQ(set.iLast, 1);
    const RuleGroup& g = set.a[1];
    EXPECT_EQ(g.Last, 2);
    EXPECT_EQ(g.Formats, "BSM");
    EXPECT_EQ(g.Tests[1].Formats, "BS");
    ASSERT_EQ(g.Tests[1].Last, 2);
    EXPECT_EQ(g.Tests[1].Individuals[1].EText, "first");
    EXPECT_EQ(g.Tests[1].Individuals[2].EText, "second");
    EXPECT_EQ(g.Tests[2].TPrimary.compare, 1);
    EXPECT_EQ(set.sTagList, "*245*");
  }
  {
    SCOPED_TRACE("negated primary: one reference, no tag");
    RuleSet set;
    parse(set, "300=B 245! T 245 9 none");
    parse(set, "301=S 245! T 246 9 none");
    EXPECT_EQ(set.iNotLast, 1);
    EXPECT_EQ(set.iNotMax, 5);
    EXPECT_EQ(set.sTagList, "");
    EXPECT_EQ(set.a[1].Last, 1);
    EXPECT_EQ(set.a[1].Tests[1].Last, 2);
  }
  {
    SCOPED_TRACE("three primary specs give two refinements");
    RuleSet set;
    parse(set, "130=B 100 OR 100/a 100/b T 100/c");
    const ValidationRule& v = set.a[1].Tests[1].Individuals[1];
    EXPECT_EQ(v.RLast, 2);
    EXPECT_EQ(v.Rif, 0);
    EXPECT_EQ(v.Refinements[2].sfc, kDelimiter + "b");
  }
  {
    SCOPED_TRACE("a special test without parameter gets a new blank group each time");
    RuleSet set;
    parse(set, "400=B <7> T 245");
    parse(set, "401=B <7> T 245");
    EXPECT_EQ(set.iLast, 2);
    EXPECT_EQ(set.a[1].Tag, "   ");
    EXPECT_EQ(set.a[2].Tag, "   ");
  }
  {
    SCOPED_TRACE("tests grow by 5, 2 or 1 by the tag's first digit; groups by 10");
    RuleSet set;
    parse(set, "1=B 020 T 245");
    parse(set, "2=B 100 T 245");
    parse(set, "3=B 245 T 245");
    EXPECT_EQ(set.a[1].Max, 5);
    EXPECT_EQ(set.a[2].Max, 2);
    EXPECT_EQ(set.a[3].Max, 1);
    for (const char* v : {"a", "b", "c", "d", "e"}) parse(set, (std::string("4=B 020/") + v + " T 245").c_str());
    EXPECT_EQ(set.a[1].Last, 6);
    EXPECT_EQ(set.a[1].Max, 10);
    EXPECT_EQ(set.iMax, 10);
    for (int tag = 500; tag < 508; ++tag) parse(set, ("5=B " + std::to_string(tag) + " T 245").c_str());
    EXPECT_EQ(set.iLast, 11);
    EXPECT_EQ(set.iMax, 20);
    for (int i = 0; i < 3; ++i) parse(set, "6=B 245 T 245");
    EXPECT_EQ(set.a[3].Tests[1].Last, 4);
    EXPECT_EQ(set.a[3].Tests[1].Max, 4);
  }
}

TEST_F(RulesTest, LineEndsAndRereadingGiveTheSameStore) {
  r_.setCompressedTagTablePath(path("cache"));
  fs::create_directories(path("cache"));
  auto dumpOf = [this](const std::string& fixture, bool twice) {
    fs::remove_all(path("config"));
    useRules(fixture);
    r_.setSupplementaryBibConfigFile(path("config/bibsupp.cfg"));
    A::readRules(r_);
    if (twice) A::readRules(r_);
    r_.DumpRules();
    return readFile("cache/rulesdump.txt");
  };
  const std::string crlf = dumpOf("crlf", false);
  EXPECT_EQ(dumpOf("lf", false), crlf);
  EXPECT_EQ(dumpOf("crlf", true), crlf);
  EXPECT_TRUE(sink_.messages.empty());

  // The supplementary rule 120 follows the main file's under the shared test.
  auto r120 = rulesNumbered(A::testRules(r_, kBibliographicRules), 120);
  ASSERT_EQ(r120.size(), 2u);
  EXPECT_EQ(r120[0].rule->EText, "Title field lacks subfield a");
  EXPECT_EQ(r120[1].rule->EText, "Title field lacks subfield c");
  EXPECT_EQ(r120[0].test, r120[1].test);
}

TEST_F(RulesTest, LoadingFailures) {
  {
    SCOPED_TRACE("no configuration folder");
    RulexClassUtf8 r;
    const platform::Error e = raised([&] { A::readRules(r); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(18));
    EXPECT_EQ(e.source(), "Rulex");
    EXPECT_EQ(e.description(), "No ConfigurationFilePath property");
  }
  useRules("crlf");
  writeFile("config/URLs.cfg", "[AuthUrlsNotToTest]\n1=example.org\n");
  platform::profile::clearCache();
  {
    SCOPED_TRACE("an unopenable supplementary file: shown, and the load goes on");
    r_.setSupplementaryBibConfigFile(path("config/missing.cfg"));
    A::readRules(r_);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].title, "Couldn't open this file");
    EXPECT_EQ(sink_.messages[0].text.rfind("Problem opening this file: \n" + path("config/missing.cfg") + "\n\n", 0),
              0u);
    EXPECT_EQ(rulesNumbered(A::testRules(r_, kBibliographicRules), 120).size(), 1u);
    EXPECT_EQ(rulesNumbered(A::testRules(r_, kAuthorityRules), 410).size(), 1u);
    EXPECT_EQ(rulesNumbered(A::testRules(r_, kHoldingsRules), 600).size(), 1u);
    EXPECT_EQ(A::urlCount(r_), 1);
    EXPECT_EQ(A::initialArticles(r_)[0], "245/a/2,740/a/1");
  }
  {
    SCOPED_TRACE("missing keys take the built-in lists");
    EXPECT_EQ(A::initialArticles(r_)[1],
              "100/t,110/t,111/t,130/a/1,222/a/2,240/a/2,242/a/2,243/a/2,245/a/2,246/a,247/a,400/t,410/t,411/t,"
              "440/a/2,600/t,610/t,611/t,630/a/1,700/t,710/t,711/t,730/a/1,740/a/1,800/t,810/t,811/t,830/a/2");
    EXPECT_EQ(A::initialArticles(r_)[7],
              "100/t,110/t,111/t,130/a/2,400/t,410/t,411/t,430/a/2,500/t,510/t,511/t,530/a/2");
  }
  {
    SCOPED_TRACE("a reload whose authority file has gone keeps no authority rules");
    r_.setSupplementaryBibConfigFile("");
    sink_.messages.clear();
    fs::remove(path("config/authvalid.cfg"));
    platform::profile::clearCache();
    A::readRules(r_);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_NE(sink_.messages[0].text.find("authvalid.cfg"), std::string::npos);
    EXPECT_EQ(A::testRules(r_, kAuthorityRules).iLast, 0);
    EXPECT_EQ(A::testRules(r_, kAuthorityRules).sTagList, "");
    EXPECT_EQ(rulesNumbered(A::testRules(r_, kHoldingsRules), 600).size(), 1u);
  }
}

TEST_F(RulesTest, DumpMatchesItsGoldenFile) {
  {
    SCOPED_TRACE("no folder");
    const platform::Error e = raised([&] { r_.DumpRules(); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(17));
    EXPECT_EQ(e.description(), "No CompressedTagTablePath property");
  }
  r_.setCompressedTagTablePath(path("cache"));
  fs::create_directories(path("cache"));
  r_.DumpRules();
  const std::string before = readFile("cache/rulesdump.txt");
  EXPECT_EQ(before.rfind("BIBLIOGRAPHIC\r\n\r\n[BibliographicForce]\r\nNo rules defined\r\n\r\n"
                         "[BibliographicTest]\r\nNo rules defined\r\nField order\r\n",
                         0),
            0u);
  EXPECT_NE(before.find("AUTHORITY\r\n\r\n[AuthorityForce]\r\n\r\nNo rules defined\r\n\r\n"
                        "[AuthorityTest]\r\n\r\nNo rules defined\r\nField order\r\n"),
            std::string::npos);

  useRules("dump");
  A::readRules(r_);
  r_.DumpRules();
  std::ifstream golden(fixturePath("validate/rules/rulesdump-expected.txt"), std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(golden), {}};
  EXPECT_EQ(readFile("cache/rulesdump.txt"), expected);
}

}  // namespace
