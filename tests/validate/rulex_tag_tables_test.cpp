#include <gtest/gtest.h>

#include <functional>

#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

std::string ranges(const ConfigTags& t) {
  std::string out;
  for (int i = 0; i <= t.ExtendedFieldOrderLast; ++i) {
    const FieldOrderRange& r = t.ExtendedFieldOrder[static_cast<std::size_t>(i)];
    out += r.Begin + "-" + r.End + r.Method + " ";
  }
  return out;
}

TEST_F(RulexTest, EmptyTagTableClearsTheArraysOnly) {
  RulexClassUtf8 r;
  ConfigTags& t = A::tags(r, 'B');
  t.FfdLast = t.FfdMax = 3;
  t.Ffd.resize(4);
  t.Ffd[1].Tag = "008";
  t.VfdLast = t.VfdMax = 2;
  t.Vfd.resize(3);
  t.ObsoleteLast = 1;
  t.Obsolete.resize(2);
  t.Obsolete[0].Key = "stale";
  t.FfdPointer[3] = {1, 3};
  t.VfdPointer[2] = {1, 2};
  t.MandatoryFields = "245";
  t.FieldOrder = "GTGGGGGGGG";
  A::emptyTagTable(r, t);
  EXPECT_EQ(t.FfdLast + t.FfdMax + t.VfdLast + t.VfdMax + t.ObsoleteLast + t.ObsoleteMax, 0);
  ASSERT_EQ(t.Ffd.size(), 1u);
  ASSERT_EQ(t.Vfd.size(), 1u);
  ASSERT_EQ(t.Obsolete.size(), 1u);
  EXPECT_EQ(t.Ffd[0].Tag, "");
  EXPECT_EQ(t.Obsolete[0].Key, "");
  EXPECT_EQ(t.FfdPointer[3].Last, 3);
  EXPECT_EQ(t.VfdPointer[2].Last, 2);
  EXPECT_EQ(t.MandatoryFields, "245");
  EXPECT_EQ(t.FieldOrder, "GTGGGGGGGG");
  EXPECT_EQ(t.RecordType, "B");
}

TEST_F(RulexTest, FieldOrderFromTheSupplementaryFiles) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config"));
  A::readRules(r);
  const ConfigTags& b = A::tags(r, 'B');
  EXPECT_EQ(b.FieldOrder, "GT2GGGIAGG");
  EXPECT_EQ(ranges(b),
            "000-009T 010-099G 100-199T 200-2992 300-399G 400-499G 500-599G 600-699I 700-799A 800-899G 900-999G ");
  const ConfigTags& a = A::tags(r, 'A');
  EXPECT_EQ(a.FieldOrder, "GGGGGGIGGG");  // [FieldOrder] has no record-type check
  EXPECT_EQ(ranges(a), "600-699G 100-199T ");
  EXPECT_EQ(ranges(A::tags(r, 'H')), "100-2992 ");
}

TEST_F(RulexTest, ExtendedFieldOrderRangesAndMethods) {
  struct Case {
    char table;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {'B', "1=6XX I", "600-699I "},
      {'B', "1=5", "500-599G "},
      {'B', "1=24-26 Tag", "240-269T "},
      {'B', "1=100-299 2", "100-299G "},
      {'H', "1=100-299 2", "100-2992 "},
      {'B', "1=2XX 2", "200-2992 "},
      {'A', "1=6XX i", "600-699G "},
      {'B', "1=1 a", "100-199G "},
      {'B', "x=1 T", "000-009T 010-099G 100-199G 200-299G 300-399G 400-499G 500-599G 600-699G 700-799G 800-899G 900-999G "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeFile("sup.cfg", std::string("[ExtendedFieldOrder]\r\n") + c.line + "\r\n");
    platform::profile::clearCache();
    RulexClassUtf8 r;
    ConfigTags& t = A::tags(r, c.table);
    A::readFieldOrder(r, t, path("sup.cfg"));
    EXPECT_EQ(ranges(t), c.expected);
  }
}

std::string groups(const VfdEntry& e) {
  std::string out;
  for (int i = 1; i <= e.SfdOrderLast; ++i)
    out += "(" + std::to_string(e.SfdOrder[static_cast<std::size_t>(i)].Kind) + "," +
           e.SfdOrder[static_cast<std::size_t>(i)].Codes + ")";
  return out;
}

TEST_F(RulexTest, SubfieldOrderSpecificationsBecomeGroups) {
  struct Case {
    const char* orderText;
    const char* groups;
    const char* marked;
    std::int16_t max;
  };
  const Case cases[] = {
      {"6a{#bcd}{eu4}{!tfg}", "(0,6a)(1,bcd)(0,{eu4)(2,tfg)", "t", 4},
      {"{@ab}{@ac}", "(4,ab)(5,ac)", "", 2},
      {"{@ab}{@cd}", "(5,ab)(5,cd)", "", 2},
      {"", "", "", 0},
      {"{^xy}z{}", "(3,xy)(0,z)", "x", 2},  // "{}" adds nothing
      {"ab{#c}d{e}", "(0,ab)(1,c)(0,d)(0,{e)", "", 4},
      {"{#}ab", "(1,ab)", "", 2},  // a marker group without codes: its kind applies to what follows
  };
  RulexClassUtf8 r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderText);
    VfdEntry e;
    A::parseSubfieldOrder(r, e, c.orderText);
    EXPECT_EQ(groups(e), c.groups);
    EXPECT_EQ(e.SfdOrderMarked, c.marked);
    EXPECT_EQ(e.SfdOrderMax, c.max);
    if (c.max > 0) {
      EXPECT_EQ(e.SfdOrder.size(), static_cast<std::size_t>(c.max) + 1);
    }
  }
}

TEST_F(RulexTest, UrlsExemptFromTestingByRecordType) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config"));
  A::readRules(r);
  EXPECT_EQ(A::urlCount(r), 6);  // the empty value adds nothing
  EXPECT_EQ(A::url(r, 1).Pattern, "HTTP://WWW.EXAMPLE.ORG/");
  EXPECT_EQ(A::url(r, 1).MatchKind, 1);
  EXPECT_EQ(A::url(r, 1).PatternLength, 23);
  EXPECT_EQ(A::url(r, 6).MatchKind, 3);  // a lone "*"
  EXPECT_EQ(A::url(r, 6).Pattern, "");
  struct Case {
    const char* kind;
    const char* url;
    bool exempt;
  };
  const Case cases[] = {
      {"B", "http://www.Example.org/a/b", true},
      {"A", "http://www.example.org/a/b", false},
      {"B", "https://host/file.pdf", true},
      {"B", "https://host/file.pdf.html", false},
      {"B", "http://x/CataLog/1", true},
      {"B", "HTTP://EXACT.EXAMPLE.NET/PAGE", true},
      {"B", "http://exact.example.net/page2", false},
      {"A", "http://x/authority/1", true},
      {"B", "http://x/authority/1", false},
      {"H", "anything at all", true},
  };
  for (const Case& c : cases) EXPECT_EQ(A::urlIsNotToTest(r, c.kind, c.url), c.exempt) << c.kind << " " << c.url;
  A::readRules(r);  // a second load does not double the list
  EXPECT_EQ(A::urlCount(r), 6);
}

struct Severities {
  std::int16_t s1, s2;
};

TEST_F(RulexTest, BuiltInSlotValuesParse) {
  struct Case {
    const char* value;
    Severities slot3;
  };
  const Case cases[] = {{"4", {4, 4}},     {"4:", {4, 0}},   {":6", {0, 6}},  {"abc", {0, 0}},
                        {"2.5", {2, 2}},   {"3.5", {4, 4}},  {"", {0, 0}},    {"&H10:1", {16, 1}},
                        {" 7 : 8", {7, 8}}, {"1234567890", {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    writeFile("bibvalid.cfg", std::string("[BuiltInErrors]\r\nTagUndefined=") + c.value + "\r\n");
    platform::profile::clearCache();
    sink_.messages.clear();
    RulexClassUtf8 r;
    r.setConfigurationFilePath(folder_.string());
    A::readAdditionalConfiguration(r);
    if (std::string(c.value) == "1234567890") {
      // Cut to 9 characters, 123456789 is still past 16 bits.
      ASSERT_EQ(sink_.messages.size(), 1u);
      EXPECT_EQ(sink_.messages[0].title, "in ReadAdditionalConfiguration");
      continue;
    }
    EXPECT_TRUE(sink_.messages.empty());
    EXPECT_EQ(A::errorSlot(r, 3).SeverityCode1, c.slot3.s1);
    EXPECT_EQ(A::errorSlot(r, 3).SeverityCode2, c.slot3.s2);
    EXPECT_EQ(A::errorSlot(r, 4).SeverityCode1, 9);  // other slots keep their defaults
  }
}

TEST_F(RulexTest, BuiltInSlotsFromTheFixture) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config"));
  A::readAdditionalConfiguration(r);
  struct Case {
    std::size_t slot;
    Severities s;
    const char* correction;
  };
  const Case errors[] = {
      {3, {4, 0}, "Define the tag or remove the field"},
      {7, {0, 0}, ""},  // present and empty: 0:0, not the default
      {8, {0, 6}, ""},
      {9, {0, 0}, ""},
      {10, {2, 2}, ""},
      {11, {4, 4}, ""},
      {33, {5, 9}, "Put $v before $x"},
      {37, {7, 7}, ""},
      {44, {3, 5}, ""},
      {57, {2, 8}, ""},
      {12, {0, 0}, ""},
      {35, {0, 0}, ""},
      {55, {0, 0}, ""},
      {56, {0, 0}, ""},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(A::errorSlot(r, c.slot).SeverityCode1, c.s.s1);
    EXPECT_EQ(A::errorSlot(r, c.slot).SeverityCode2, c.s.s2);
    EXPECT_EQ(A::errorSlot(r, c.slot).OperatorCorrection, c.correction);
  }
  EXPECT_EQ(A::changeSlot(r, 2).SeverityCode1, 1);  // FieldOrderShiftedDuringCleanup's default wins
  EXPECT_EQ(A::changeSlot(r, 2).SeverityCode2, 1);
  EXPECT_EQ(A::changeSlot(r, 7).SeverityCode2, 4);
  EXPECT_EQ(A::changeSlot(r, 9).SeverityCode1, 0);
  EXPECT_EQ(A::codedSubfieldList(r), "B041/a,B041/b");

  // Reading again gives the same tables.
  const auto errorsBefore = A::errorSlots(r);
  A::readAdditionalConfiguration(r);
  for (std::size_t i = 0; i < errorsBefore.size(); ++i) {
    EXPECT_EQ(A::errorSlot(r, i).SeverityCode1, errorsBefore[i].SeverityCode1);
    EXPECT_EQ(A::errorSlot(r, i).OperatorCorrection, errorsBefore[i].OperatorCorrection);
  }
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(RulexTest, BuiltInSlotDefaultsWithoutTheFile) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(folder_.string());
  A::readAdditionalConfiguration(r);
  const struct {
    std::size_t slot;
    Severities s;
  } errors[] = {{44, {3, 5}}, {2, {1, 3}}, {16, {5, 9}}, {3, {9, 9}}, {58, {0, 0}}, {57, {5, 9}}, {35, {0, 0}}};
  for (const auto& c : errors) {
    EXPECT_EQ(A::errorSlot(r, c.slot).SeverityCode1, c.s.s1) << c.slot;
    EXPECT_EQ(A::errorSlot(r, c.slot).SeverityCode2, c.s.s2) << c.slot;
  }
  EXPECT_EQ(A::changeSlot(r, 8).SeverityCode1, 5);
  EXPECT_EQ(A::changeSlot(r, 8).SeverityCode2, 9);
  EXPECT_EQ(A::changeSlot(r, 1).SeverityCode1, 1);
  for (const auto& slot : A::errorSlots(r)) EXPECT_EQ(slot.OperatorCorrection, "");
  EXPECT_EQ(A::codedSubfieldList(r), "");
}

TEST_F(RulexTest, SlotOverflowStopsTheReadingWithAMessage) {
  writeFile("bibvalid.cfg", "[BuiltInErrors]\r\nFfdUndefined=99999\r\n[BuiltInChanges]\r\nChanged005=3\r\n");
  writeFile("codes.cfg", "[CodedSubfields]\r\n1=NONE\r\n2=B041/a\r\n");
  RulexClassUtf8 r;
  r.setConfigurationFilePath(folder_.string());
  A::readAdditionalConfiguration(r);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].title, "in ReadAdditionalConfiguration");
  EXPECT_EQ(A::errorSlot(r, 58).SeverityCode1, 0);   // read before: its default 0:0
  EXPECT_EQ(A::errorSlot(r, 1).SeverityCode1, 0);    // read before
  EXPECT_EQ(A::errorSlot(r, 2).SeverityCode2, 0);    // the failing slot
  EXPECT_EQ(A::errorSlot(r, 3).SeverityCode1, 0);    // read after: not reached
  EXPECT_EQ(A::changeSlot(r, 1).SeverityCode1, 0);
  EXPECT_EQ(A::codedSubfieldList(r), "");  // "NONE" under key 1
}

}  // namespace
