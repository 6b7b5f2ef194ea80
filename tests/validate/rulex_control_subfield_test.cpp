// Control subfields of 533 and 539, and the code-test paths around them: the 644 exception,
// authority $w looked up as a code, and the remembered geographic area codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

const std::string kSerial = "00000nas a2200000 i 4500";

struct SubfieldMsg {
  int rule;
  std::string tag;
  int offset, length;
  std::string text;
  bool operator==(const SubfieldMsg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SubfieldMsg& m) {
  return os << "{" << m.rule << ", " << m.tag << ", " << m.offset << ", " << m.length << ", \"" << m.text << "\"}";
}

// The messages of the given rule numbers.
std::vector<SubfieldMsg> subfieldErrors(const RulexClassUtf8& r, std::initializer_list<int> rules) {
  std::vector<SubfieldMsg> out;
  for (int i = 1; i <= r.ErrorMessageCount(); ++i) {
    const ValidationMessage& m = A::errorEntry(r, static_cast<std::size_t>(i));
    for (int rule : rules)
      if (m.RuleNumber == rule) out.push_back({m.RuleNumber, m.Tag, m.Offset, m.Length, m.Text});
  }
  return out;
}

FfdEntry element008(const std::string& selector) {
  FfdEntry e;
  e.Tag = "008";
  e.Selector = selector;
  e.Data.resize(1);
  return e;
}

void addPosition(FfdEntry& e, std::int16_t start, std::int16_t length, std::int16_t kind, const std::string& codes,
                 std::int16_t obsFrom = 0, std::int16_t obsTo = 0) {
  FfdValue v;
  v.Start = start;
  v.Length = length;
  v.Kind = kind;
  v.Codes = codes;
  v.ObsoleteFrom = obsFrom;
  v.ObsoleteTo = obsTo;
  e.Data.push_back(v);
  e.DataCount = static_cast<std::int16_t>(e.Data.size() - 1);
}

// The fixture tables in the case's folder, with only the tests under study switched on.
class ControlSubfieldTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(path("cache"));
  }
  void configure(RulexClassUtf8& r) {
    platform::profile::clearCache();
    r.setTagTablePath(path("tables/marc"));
    r.setConfigurationFilePath(path("config"));
    r.setCompressedTagTablePath(path("cache"));
    r.setTagTableFormat("V");
    for (auto set : {&RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestSubfields,
                     &RulexClassUtf8::setTestCodedFields})
      (r.*set)(true);
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestIndicators, &RulexClassUtf8::setReportObsolete,
                     &RulexClassUtf8::setReportAllObsolete, &RulexClassUtf8::setMakeNoChange,
                     &RulexClassUtf8::setReplace005IfRecordModified,
                     &RulexClassUtf8::setIncludeDateOfCreationInObsoleteMessages})
      (r.*set)(false);
    r.setMinimumSeverityLevel1(0);
    r.setMinimumSeverityLevel2(0);
    r.setAdjustmentForObsoleteData(0);
    A::loadConfigurationIfNeeded(r);
  }
  // The fixture's 650 entry (the only one of its hundred) stands for the tag under test.
  static void retag(ConfigTags& t, std::size_t entry, const std::string& tag, const std::string& subfields) {
    for (auto& p : t.VfdPointer)
      if (p.First <= static_cast<std::int16_t>(entry) && p.Last >= static_cast<std::int16_t>(entry)) p = {0, 0};
    t.Vfd[entry].Tag = tag;
    t.Vfd[entry].Subfields = subfields;
    t.Vfd[entry].MandatorySubfields = "";
    t.VfdPointer[static_cast<std::size_t>(tag[0] - '0')] = {static_cast<std::int16_t>(entry),
                                                            static_cast<std::int16_t>(entry)};
  }
  // The three 008 elements of the 533 test, behind the fixture's own, with one dated
  // obsolete place code.
  static void add533Elements(ConfigTags& b) {
    FfdEntry all = element008("BDFMPSU");
    addPosition(all, 7, 1, 1, "*s*m*n*");
    addPosition(all, 8, 4, 5, "");
    addPosition(all, 12, 4, 6, "");
    addPosition(all, 16, 3, 1, "*xxu*nyu*xxk+xx ^", 1, 1);
    FfdEntry serial = element008("S");
    addPosition(serial, 19, 1, 1, "* *a*b*m*u*|*");
    addPosition(serial, 20, 1, 1, "*n*r*u*x*|*");
    FfdEntry books = element008("B");
    addPosition(books, 24, 1, 1, "*a*b*");  // the first position with start 24 (008/23) counts
    addPosition(books, 24, 1, 1, "*z*");
    const auto first = static_cast<std::int16_t>(b.FfdLast + 1);
    b.Ffd.resize(static_cast<std::size_t>(first) + 3);
    b.Ffd[static_cast<std::size_t>(first)] = all;
    b.Ffd[static_cast<std::size_t>(first) + 1] = serial;
    b.Ffd[static_cast<std::size_t>(first) + 2] = books;
    b.FfdLast = static_cast<std::int16_t>(first + 2);
    b.FfdPointer[3] = {first, b.FfdLast};
    b.Obsolete.resize(2);
    b.Obsolete[1] = ObsoleteEntry{"0081603xxk", "1990", "BS"};
    b.ObsoleteLast = 1;
  }
};

TEST_F(ControlSubfieldTest, FixedLengthDataOf533) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B533/7\r\n");
  struct Case {
    const char* name;
    std::string leader, f7;
    bool reportObsolete;
    std::vector<SubfieldMsg> expected;
  };
  const std::string u = "Undefined value (";
  const std::vector<Case> cases = {
      {"valid", kBook, "s19uu    xxuara", false, {}},
      {"letter in date 1", kBook, "s19x0    xxuara", false, {{-1, "533", 1, 4, u + "19x0) in 533/1-4"}}},
      {"two-digit date 2", kBook, "s19uu19  xxuara", false, {}},
      {"two-digit date 2 with a letter", kBook, "s19uu1x  xxuara", false, {{-1, "533", 5, 4, u + "1x  ) in 533/5-8"}}},
      {"frequency n of a book", kBook, "s19uu    xxun a", false, {}},
      {"frequency n of a serial", kSerial, "s19uu    xxun a", false,
       {{-1, "533", 12, 1, u + "n) at 533/12"}, {-1, "533", 13, 1, u + " ) at 533/13"}}},
      {"form of item from the first position", kBook, "s19uu    xxuarz", false, {{-1, "533", 14, 1, u + "z) at 533/14"}}},
      {"short text", kBook, "s19uu", false, {}},
      {"obsolete with its year", kBook, "s19uu    xxkara", true,
       {{-1, "533", 9, 3, "Obsolete value (xxk) in 533/9-11 for records created after 1990"}}},
      {"obsolete not reported", kBook, "s19uu    xxkara", false, {}},
      {"obsolete without a year", kBook, "s19uu    xx ara", true, {{-1, "533", 9, 3, "Obsolete value (xx ) in 533/9-11"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    configure(r);
    r.setReportObsolete(c.reportObsolete);
    ConfigTags& b = A::tags(r, 'B');
    retag(b, 5, "533", "aN*7N*");
    add533Elements(b);
    r.ValidateMarcRecord(isoRecord(c.leader, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"533", "  $aReproduction.$7" + c.f7}}));
    EXPECT_EQ(subfieldErrors(r, {-1}), c.expected);
  }
}

TEST_F(ControlSubfieldTest, PositionsOf533FoundAgainAfterAReload) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B533/7\r\n");
  RulexClassUtf8 r;
  configure(r);
  retag(A::tags(r, 'B'), 5, "533", "aN*7N*");
  add533Elements(A::tags(r, 'B'));
  const std::string record =
      isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"533", "  $aR.$7s19x0    xxuara"}});
  r.ValidateMarcRecord(record);
  EXPECT_EQ(subfieldErrors(r, {-1}).size(), 1u);
  // The fixture's own tables lack the three elements: nothing is tested, no kept index is read.
  r.setTagTablePath(path("tables/marc"));
  A::loadConfigurationIfNeeded(r);
  retag(A::tags(r, 'B'), 5, "533", "aN*7N*");
  r.ValidateMarcRecord(record);
  EXPECT_TRUE(subfieldErrors(r, {-1}).empty());
  // That the test cannot run is told once.
  r.ValidateMarcRecord(record);
  const std::string told =
      "533 $7 and 539 are not tested: the bibliographic tag table lacks an 008 position they are tested against";
  EXPECT_EQ(std::count_if(sink_.messages.begin(), sink_.messages.end(),
                          [&](const platform::Message& m) { return m.text == told; }),
            1);
}

TEST_F(ControlSubfieldTest, Field539TestedAs533) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B539/a\r\n2=B539/b\r\n3=B539/d\r\n");
  struct Case {
    const char* name;
    bool has001;
    std::string f539;
    std::vector<SubfieldMsg> expected;
  };
  const std::vector<Case> cases = {
      {"five digits cut to four", true, "  $a s$b19934$dxxu$ea$fr$ga", {}},
      {"first four named by subfield", true, "  $as$b19x45$dxxu$ea$fr$ga",
       {{-1, "533", 1, 4, "Undefined value (19x4) in 539/b"}}},
      {"short place over its own length", true, "  $as$b1993$dx$ea$fr$ga",
       {{-1, "533", 9, 3, "Undefined value (x  ) in 539/d"}}},
      {"absent subfields stay blank", true, "  $as$b1993$dxxu$ea",
       {{-1, "533", 13, 1, "Undefined value ( ) in 539/f"}, {-1, "533", 14, 1, "Undefined value ( ) in 539/g"}}},
      {"no 001", false, "  $as$b19x45$dxxu$ea$fr$ga", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    configure(r);
    ConfigTags& b = A::tags(r, 'B');
    retag(b, 5, "539", "aN*bN*cN*dN*eN*fN*gN*");
    add533Elements(b);
    std::vector<marc_test::IsoField> fields = {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"539", c.f539}};
    if (c.has001) fields.insert(fields.begin(), {"001", "ocm00000001"});
    r.ValidateMarcRecord(isoRecord(kBook, fields));
    EXPECT_EQ(subfieldErrors(r, {-1}), c.expected);
  }
}

TEST_F(ControlSubfieldTest, Subfield7Of789IsNotTested) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B788/7\r\n2=B789/7\r\n[Bibliographic7xx7]\r\n0=p\r\n");
  for (auto [tag, expected] : {std::pair<std::string, std::size_t>{"788", 1}, {"789", 0}}) {
    RulexClassUtf8 r;
    configure(r);
    retag(A::tags(r, 'B'), 5, tag, "aN*7N*");
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {tag, "  $aX$7x"}}));
    // Neither a control-subfield message nor a code look-up for 789.
    EXPECT_EQ(subfieldErrors(r, {-35, -17}).size(), expected) << tag;
  }
}

TEST_F(ControlSubfieldTest, NucExceptionOf644) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B644/a\r\n");
  const std::string undefined = " in subfield $a of 644 field not defined";
  for (auto [nuc, code, expected] : {std::tuple<std::string, std::string, std::string>{"QVU", "p (DLC)", ""},
                                     {"QVU", "f (DLC)", ""},
                                     {"DLC", "p (DLC)", "Code (p (DLC))" + undefined},
                                     {"QVU", "x (DLC)", "Code (x (DLC))" + undefined}}) {
    RulexClassUtf8 r;
    configure(r);
    r.setNucCode(nuc);
    retag(A::tags(r, 'B'), 5, "644", "aN*");
    r.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"100", "1 $aA"}, {"245", "10$aT"}, {"644", "  $a" + code}}));
    std::vector<SubfieldMsg> want;
    if (!expected.empty()) want.push_back({-17, "644", 0, 0, expected});
    EXPECT_EQ(subfieldErrors(r, {-17}), want) << nuc << " " << code;
  }
}

TEST_F(ControlSubfieldTest, AuthorityWAlsoLookedUpAsCode) {
  writeFile("config/codes.cfg",
            "[CodedSubfields]\r\n1=A400/w\r\n[Authority4xxW]\r\n0=abdfghint\r\n1=abcn\r\n2=abn\r\n3=abcdn\r\n"
            "[CodesForCodedSubfields]\r\nnnna=A400/w\r\n");
  const std::string a008 = "030101n| acannaabn          |a aaa      ";
  struct Case {
    bool alsoAsCode;
    std::string w;
    std::vector<SubfieldMsg> expected;
  };
  const std::vector<Case> cases = {
      {false, "nnnn", {}},
      {true, "nnnn", {{-17, "400", 0, 0, "Code (nnnn) in subfield $w of 400 field not valid"}}},
      {true, "nnna", {}},
      {true, "nnnnn", {{-35, "400", 0, 0, "Control subfield 400/w too long"}}},
  };
  for (const Case& c : cases) {
    RulexClassUtf8 r;
    configure(r);
    r.setTestAuthorityWAlsoAsCodedSubfield(c.alsoAsCode);
    ConfigTags& t = A::tags(r, 'A');
    retag(t, 1, "400", "aN*wN*");
    t.MandatoryFields = "";
    r.ValidateMarcRecord(isoRecord(kAuth, {{"008", a008}, {"400", "  $aX$w" + c.w}}));
    EXPECT_EQ(subfieldErrors(r, {-17, -35}), c.expected) << c.alsoAsCode << " " << c.w;
  }
}

TEST_F(ControlSubfieldTest, GeographicAreaCodeFoundIsNotReadAgain) {
  writeFile("config/codes.cfg", "[CodedSubfields]\r\n1=B043/a\r\n");
  writeFile("config/gacs.cfg", "[GACs]\r\neHhuHHH=Hungary\r\nnHusHHH=United States\r\n");
  RulexClassUtf8 r;
  configure(r);
  retag(A::tags(r, 'B'), 1, "043", "aY*");
  auto run = [&](RulexClassUtf8& o) {
    o.ValidateMarcRecord(isoRecord(kBook, {{"008", k008}, {"043", "  $ae-hu---"}, {"100", "1 $aA"}, {"245", "10$aT"}}));
    return subfieldErrors(o, {-17});
  };
  EXPECT_TRUE(run(r).empty());
  // The code leaves the file: the object that found it does not read it again.
  writeFile("config/gacs.cfg", "[GACs]\r\nnHusHHH=United States\r\n");
  platform::profile::clearCache();
  EXPECT_TRUE(run(r).empty());
  RulexClassUtf8 fresh;
  configure(fresh);
  retag(A::tags(fresh, 'B'), 1, "043", "aY*");
  EXPECT_EQ(run(fresh), (std::vector<SubfieldMsg>{{-17, "043", 0, 0, "Code (e-hu---) in 043/a not defined"}}));
}

}  // namespace
