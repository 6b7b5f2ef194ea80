/*
 * Tests how RulexClassUtf8 loads its tag tables and validation configuration. Sources covered are
 * the newer and older table layouts, the compressed cache QxTagTableC.txt written by a load from
 * the files, and the shipped sample data. loadConfigurationIfNeeded reads only once, and any path
 * write resets it. Missing properties or files fail the load with numbered errors and leave it
 * unloaded, so the next call tries again. Cache-built tables are compared with file-built ones
 * through dumpTagTable. Damaged caches fall back to the files and are rewritten. A layout that
 * disagrees with the major version set is reported once through the message sink, and the tables
 * are still read in their own layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "rulex_test_support.h"
#include "tag_table_dump.h"

using A = RulexClassUtf8TestAccess;

namespace {

// The newer-layout fixture in the case's own folder, with the object's folders pointing at it.
class LoadingTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    // Each case works on its own copy of the fixture, so cases that delete or move files do not
    // affect each other.
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    r_.setCompressedTagTablePath(path("cache"));
    r_.setTagTableFormat("V");
    // The cache folder must exist before loading; a missing one fails the load, as the
    // unwritable-cache case shows.
    std::filesystem::create_directories(path("cache"));
    // Clears platform::profile's cache so this case starts from the freshly copied files.
    platform::profile::clearCache();
  }
  RulexClassUtf8 r_;
};

TEST_F(LoadingTest, LoadReadsTheFilesOnceAndStampsTheVersion) {
  A::loadConfigurationIfNeeded(r_);
  EXPECT_TRUE(r_.ConfigurationLoaded());
  EXPECT_TRUE(sink_.messages.empty());
  for (char kind : {'B', 'A', 'H'}) {
    std::ifstream in(fixturePath(std::string("validate/tags2000-expected-") + kind + ".txt"), std::ios::binary);
    EXPECT_EQ(dumpTagTable(A::tags(r_, kind)), std::string(std::istreambuf_iterator<char>(in), {})) << kind;
  }
  const std::string stanzas = readFile("config/FfdStanzas.cfg");
  // The load writes FfdStanzas.cfg into the configuration folder with CRLF lines. It opens with a
  // [RulexVersion] stanza whose Version matches r_.Version().
  EXPECT_EQ(stanzas.rfind("[RulexVersion]\r\nCreated=Rulex ", 0), 0u) << stanzas;
  EXPECT_NE(stanzas.find("Copyright=Copyright (c) 2026 the Corvex project\r\nVersion=" + r_.Version() + "\r\n"),
            std::string::npos);
  EXPECT_NE(stanzas.find("[BDFMPSU000]"), std::string::npos);
  EXPECT_EQ(A::tags(r_, 'B').FieldOrder, "GGGGGGGGGG");  // the rules seam ran

  // Loaded: a second call reads nothing; a path write (even the same path) makes it read again.
  A::tags(r_, 'B').MandatoryFields = "changed";
  A::loadConfigurationIfNeeded(r_);
  EXPECT_EQ(A::tags(r_, 'B').MandatoryFields, "changed");
  r_.setConfigurationFilePath(path("config"));
  A::loadConfigurationIfNeeded(r_);
  // "245 100" is the value from the files, so rewriting even the same path forced a fresh read.
  EXPECT_EQ(A::tags(r_, 'B').MandatoryFields, "245 100");
}

TEST_F(LoadingTest, TablesOfTheNewerLayoutUnderAnOlderVersionAreSaidToBeSoAndReadInTheirOwn) {
  r_.setVgerMajorVersion(1999);
  A::loadConfigurationIfNeeded(r_);
  // The layout mismatch is reported exactly once, yet the tables still match the newer-layout
  // expectations below.
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].title, "Tag table layout");
  EXPECT_NE(sink_.messages[0].text.find("The tag tables in " + path("tables/marc") + "/master.cfg have the layout of "
                                        "versions from 2000 on"),
            std::string::npos)
      << sink_.messages[0].text;
  for (char kind : {'B', 'A', 'H'}) {
    std::ifstream in(fixturePath(std::string("validate/tags2000-expected-") + kind + ".txt"), std::ios::binary);
    EXPECT_EQ(dumpTagTable(A::tags(r_, kind)), std::string(std::istreambuf_iterator<char>(in), {})) << kind;
  }
}

TEST_F(LoadingTest, MissingFoldersFormatOrFilesFailTheLoad) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int n;
    std::function<std::string()> text;
  };
  const Case cases[] = {
      {"no cache folder", [this] { r_.setCompressedTagTablePath(""); }, 17,
       [] { return std::string("No CompressedTagTablePath property"); }},
      {"no tag-table folder", [this] { r_.setTagTablePath(""); }, 3,
       [] { return std::string("No TagTablePath property"); }},
      {"no format", [this] { r_.setTagTableFormat(""); }, 2,
       [] { return std::string("No TagTableFormat property"); }},
      {"no master.cfg", [this] { std::filesystem::remove(path("tables/marc/master.cfg")); }, 4,
       [this] {
         // With master.cfg gone from the child folder, the message names the parent folder's path.
         // The parent is also searched, as MasterInTheParentFolderIsUsed shows.
         return "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path("tables/master.cfg") + ")";
       }},
      {"bmarcfix.cfg only in the child",
       [this] {
         // bmarcfix.cfg is looked for only in the parent folder, so moving it into the child fails
         // the load.
         std::filesystem::rename(path("tables/bmarcfix.cfg"), path("tables/marc/bmarcfix.cfg"));
       },
       4,
       [this] {
         return "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path("tables/bmarcfix.cfg") + ")";
       }},
      {"no lang.cfg", [this] { std::filesystem::remove(path("tables/lang.cfg")); }, 4,
       [this] {
         return "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path("tables/lang.cfg") + ")";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rerunning TearDown and SetUp gives each case the full fixture and freshly set properties on
    // r_, which also marks it unloaded.
    TearDown();
    SetUp();
    c.arrange();
    const platform::Error e = raised([&] { A::loadConfigurationIfNeeded(r_); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(c.n));
    EXPECT_EQ(e.source(), "Rulex");
    EXPECT_EQ(e.description(), c.text());
    EXPECT_FALSE(r_.ConfigurationLoaded());
    // The next call tries again.
    EXPECT_EQ(raised([&] { A::loadConfigurationIfNeeded(r_); }).number(), platform::comErrorNumber(c.n));
  }
}

TEST_F(LoadingTest, MasterInTheParentFolderIsUsed) {
  std::filesystem::rename(path("tables/marc/master.cfg"), path("tables/master.cfg"));
  A::loadConfigurationIfNeeded(r_);
  // The parent folder is reported with a trailing slash, and its master.cfg supplies the six
  // bibliographic variable fields.
  EXPECT_EQ(r_.MasterCfgPath(), path("tables") + "/");
  EXPECT_EQ(A::tags(r_, 'B').VfdLast, 6);
}

TEST_F(LoadingTest, FieldRepeatabilityFromTheTablesAndRemembered) {
  struct Case {
    const char* type;
    const char* tag;
    bool repeatable;
  };
  const Case cases[] = {{"A", "006", true},  {"B", "008", false}, {"H", "000", false}, {"X", "650", false},
                        {"M", "650", true},  {"B", "245", false}, {"S", "020", true},  {"B", "Z01", true},
                        {"A", "100", false}, {"H", "852", true},  {"B", "999", false}};
  // IsFieldRepeatable loads the configuration on its first call. An unknown record type ("X")
  // answers false.
  for (const Case& c : cases) EXPECT_EQ(r_.IsFieldRepeatable(c.type, c.tag), c.repeatable) << c.type << " " << c.tag;
  EXPECT_TRUE(r_.ConfigurationLoaded());
  // Answers found once are kept across a reload with other definitions.
  A::tags(r_, 'B').Vfd[5].Repeatable = "N";  // 650
  r_.setTagTablePath(path("tables/marc"));
  EXPECT_TRUE(r_.IsFieldRepeatable("B", "650"));
}

}  // namespace

namespace {

// The members a cache keeps: elements with a negative Start dropped, the bounds at the counts.
std::string cachedForm(ConfigTags t) {
  t.FfdMax = t.FfdLast;
  t.VfdMax = t.VfdLast;
  t.ObsoleteMax = t.ObsoleteLast;
  for (int i = 1; i <= t.FfdLast; ++i) {
    FfdEntry& f = t.Ffd[i];
    // The arrays are 1-based, so kept starts with one unused element and the count is its size
    // less one.
    std::vector<FfdValue> kept(1);
    for (int k = 1; k <= f.DataCount; ++k)
      if (f.Data[k].Start >= 0) kept.push_back(f.Data[k]);
    f.Data = kept;
    f.DataCount = static_cast<std::int16_t>(kept.size() - 1);
    f.DataMax = 0;
  }
  return dumpTagTable(t);
}

// The number is right-aligned in five columns. -12345 does not fit with its sign and comes out as
// "12345".
TEST(RulexCacheNumbers, FormatNumber5) {
  EXPECT_EQ(RulexClassUtf8::FormatNumber5(7), "    7");
  EXPECT_EQ(RulexClassUtf8::FormatNumber5(-1), "   -1");
  EXPECT_EQ(RulexClassUtf8::FormatNumber5(12345), "12345");
  EXPECT_EQ(RulexClassUtf8::FormatNumber5(-12345), "12345");
}

TEST_F(LoadingTest, CacheRoundTripsEveryWrittenMember) {
  A::loadConfigurationIfNeeded(r_);
  const std::string cache = readFile("cache/QxTagTableC.txt");
  ASSERT_FALSE(cache.empty());
  // The file ends with its end section, 15 octets plus CRLF, which marks a complete cache.
  EXPECT_EQ(cache.substr(cache.size() - 17), "[QxTagTableEnd]\r\n");

  // A second object reads the cache alone: its tag-table folder is gone.
  std::filesystem::remove_all(path("tables"));
  RulexClassUtf8 second;
  second.setTagTablePath(path("tables/marc"));
  second.setConfigurationFilePath(path("config"));
  second.setCompressedTagTablePath(path("cache"));
  // Set before the load to show that reading the cache leaves it as it is, the same as a load from
  // the files.
  second.setForceUndefinedFixedFieldsToBlank(true);
  A::loadConfigurationIfNeeded(second);
  for (char kind : {'B', 'A', 'H'}) EXPECT_EQ(dumpTagTable(A::tags(second, kind)), cachedForm(A::tags(r_, kind))) << kind;
  EXPECT_TRUE(second.ForceUndefinedFixedFieldsToBlank());  // as after the file road
  EXPECT_EQ(A::errorSlot(second, 44).SeverityCode1, 3);      // the slot tables are read too
  const VfdEntry& title = A::tags(second, 'B').Vfd[3];
  EXPECT_EQ(title.SfdOrderLast, 4);
  EXPECT_EQ(title.SfdOrderMarked, "n");
  EXPECT_EQ(title.SfdOrderMax, 0);

  // With a cache present nothing of the tag-table road is looked at.
  RulexClassUtf8 third;
  third.setConfigurationFilePath(path("config"));
  third.setCompressedTagTablePath(path("cache"));
  third.setTagTableFormat("");
  A::loadConfigurationIfNeeded(third);
  EXPECT_TRUE(third.ConfigurationLoaded());
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(LoadingTest, CacheLinesAndSectionsAsWritten) {
  A::loadConfigurationIfNeeded(r_);
  std::string cache = readFile("cache/QxTagTableC.txt");
  auto replace = [&cache](const std::string& from, const std::string& to) {
    const std::size_t at = cache.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    cache.replace(at, from.size(), to);
  };
  // One obsolete line is rewritten whole, with a new key and fewer formats. The next line loses
  // its colons, which loads as an empty key and date.
  replace("0001901p:1997:BDFMPSU", "0081503xx:1997:BDF");
  replace("0001901q:1997:BDFMPSU", "no colon");
  replace("[BMandatoryFields]\r\n245 100\r\n", "");
  // The authority sections first.
  const std::size_t a = cache.find("[ATagPointers]"), h = cache.find("[HTagPointers]");
  cache = cache.substr(a, h - a) + cache.substr(0, a) + cache.substr(h);
  writeFile("cache/QxTagTableC.txt", cache);

  RulexClassUtf8 r;
  r.setConfigurationFilePath(path("config"));
  r.setCompressedTagTablePath(path("cache"));
  // The bibliographic mandatory-fields section is removed from the cache, so the preset value must
  // survive the load.
  A::tags(r, 'B').MandatoryFields = "kept";
  A::loadConfigurationIfNeeded(r);
  const ConfigTags& b = A::tags(r, 'B');
  EXPECT_EQ(b.Obsolete[1].Key, "0081503xx");
  EXPECT_EQ(b.Obsolete[1].Date, "1997");
  EXPECT_EQ(b.Obsolete[1].Formats, "BDF");
  EXPECT_EQ(b.Obsolete[2].Key, "");
  EXPECT_EQ(b.Obsolete[2].Date, "");
  EXPECT_EQ(b.MandatoryFields, "kept");
  EXPECT_EQ(A::tags(r, 'A').MandatoryFields, "100");
  EXPECT_EQ(readFile("cache/QxTagTableC.txt"), cache);  // accepted, not rewritten
}

TEST_F(LoadingTest, DamagedCacheIsNeverTrusted) {
  A::loadConfigurationIfNeeded(r_);
  const std::string cache = readFile("cache/QxTagTableC.txt");
  std::vector<std::string> damaged;
  for (std::size_t at = cache.find("\r\n"); at != std::string::npos; at = cache.find("\r\n", at + 2))
    if (at + 2 < cache.size()) damaged.push_back(cache.substr(0, at + 2));  // cut after each line
  std::string count = cache;
  // 32 octets is the section header (29), CRLF (2) and the count digit (1), so only the count
  // changes, from 6 to 5.
  count.replace(count.find("[BibliographicVariableFields]\r\n6"), 32, "[BibliographicVariableFields]\r\n5");
  damaged.push_back(count);
  std::string noHoldings = cache;
  noHoldings.erase(noHoldings.find("[HTagPointers]"), noHoldings.find("[QxTagTableEnd]") - noHoldings.find("[HTagPointers]"));
  damaged.push_back(noHoldings);
  std::string badNumber = cache;
  badNumber.replace(badNumber.find("[    1000"), 9, "[    x000");
  damaged.push_back(badNumber);

  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    writeFile("cache/QxTagTableC.txt", damaged[i]);
    RulexClassUtf8 r;
    r.setTagTablePath(path("tables/marc"));
    r.setConfigurationFilePath(path("config"));
    r.setCompressedTagTablePath(path("cache"));
    A::loadConfigurationIfNeeded(r);
    // Each damaged cache is ignored, the tables are built from the files, and the cache is
    // rewritten identical to the original.
    ASSERT_EQ(dumpTagTable(A::tags(r, 'H')), dumpTagTable(A::tags(r_, 'H')));
    ASSERT_EQ(readFile("cache/QxTagTableC.txt"), cache);  // read from the files and written afresh
  }
}

TEST_F(LoadingTest, UnwritableCacheFailsTheLoadWithoutAHalfFile) {
  // The folder does not exist, so the cache file cannot be opened.
  r_.setCompressedTagTablePath(path("no such folder"));
  const platform::Error e = raised([&] { A::loadConfigurationIfNeeded(r_); });
  EXPECT_EQ(e.number(), platform::comErrorNumber(1));
  EXPECT_EQ(e.description().rfind("Could not open your compressed tag table file: " +
                                      path("no such folder") + "/QxTagTableC.txt (",
                                  0),
            0u)
      << e.description();
  EXPECT_FALSE(r_.ConfigurationLoaded());
  // The failed load neither creates the folder nor leaves part of a file behind.
  EXPECT_FALSE(std::filesystem::exists(path("no such folder")));
}

}  // namespace

namespace {

// Loads the shipped tag tables and validation folders twice: the first load builds the cache and
// FfdStanzas.cfg, and the second must read the same tables from that cache.
TEST_F(RulexTest, SampleConfigurationLoadsEndToEnd) {
  namespace fs = std::filesystem;
  fs::copy(std::string(CORVEX_DATA_DIR) + "/tagtables", path("tagtables"), fs::copy_options::recursive);
  fs::copy(std::string(CORVEX_DATA_DIR) + "/validation", path("validation"), fs::copy_options::recursive);
  fs::create_directories(path("cache"));
  auto configured = [this](RulexClassUtf8& r) {
    r.setTagTablePath(path("tagtables/marc21"));
    r.setConfigurationFilePath(path("validation"));
    r.setCompressedTagTablePath(path("cache"));
  };
  RulexClassUtf8 first;
  configured(first);
  A::loadConfigurationIfNeeded(first);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_TRUE(fs::exists(path("cache/QxTagTableC.txt")));
  EXPECT_TRUE(fs::exists(path("validation/FfdStanzas.cfg")));
  // More than 100 bibliographic variable fields shows that the full shipped tables were read, not
  // a fixture.
  EXPECT_GT(A::tags(first, 'B').VfdLast, 100);

  RulexClassUtf8 second;
  configured(second);
  A::loadConfigurationIfNeeded(second);
  for (char kind : {'B', 'A', 'H'})
    EXPECT_EQ(dumpTagTable(A::tags(second, kind)), cachedForm(A::tags(first, kind))) << kind;
  EXPECT_TRUE(second.IsFieldRepeatable("B", "650"));
  EXPECT_FALSE(second.IsFieldRepeatable("B", "245"));
  EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace

namespace {

// The older-layout fixture in the case's own folder.
class OlderLayoutTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    std::filesystem::copy(fixturePath("validate/tags1999"), folder_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(path("cache"));
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    r_.setCompressedTagTablePath(path("cache"));
    // Version 1999 matches the older layout, so no layout message is expected.
    r_.setVgerMajorVersion(1999);
    platform::profile::clearCache();
  }
  // Linear search by tag and selector; returns nullptr when no definition matches.
  const FfdEntry* definition(char kind, const std::string& tag, const std::string& selector) {
    const ConfigTags& t = A::tags(r_, kind);
    for (int i = 1; i <= t.FfdLast; ++i)
      if (t.Ffd[i].Tag == tag && t.Ffd[i].Selector == selector) return &t.Ffd[i];
    return nullptr;
  }
  RulexClassUtf8 r_;
};

// Each element is written as "Start,Length,Kind:Codes " so a whole definition can be compared as
// one string.
std::string elements(const FfdEntry& d) {
  std::string out;
  for (int k = 1; k <= d.DataCount; ++k)
    out += std::to_string(d.Data[k].Start) + "," + std::to_string(d.Data[k].Length) + "," +
           std::to_string(d.Data[k].Kind) + ":" + d.Data[k].Codes + " ";
  return out;
}

TEST_F(OlderLayoutTest, TablesFromBuiltInStanzasAndNumberedKeys) {
  A::loadConfigurationIfNeeded(r_);
  EXPECT_TRUE(sink_.messages.empty());
  const ConfigTags& b = A::tags(r_, 'B');
  // Leader: key 0 of [Leader] read, key 1 not (MaxCodes 1).
  const FfdEntry* leader = definition('B', "000", "BDFMPSU");
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(elements(*leader), "6,1,1:*a*c*n* 7,1,1:*a*c* 8,1,1:*a*m*b+ 18,1,1:* * 19,1,1:*a* 20,1,1:* * ");
  EXPECT_EQ(b.Obsolete[1].Key, "0000801b");
  EXPECT_EQ(b.Obsolete[1].Date, "1997");
  // 007: categories a, c, h, z (x ignored); c holds both computer stanzas; h ends with the ratio.
  EXPECT_EQ(b.FfdPointer[2].Last - b.FfdPointer[2].First + 1, 4);
  EXPECT_EQ(elements(*definition('B', "007", "c")), "2,1,1:*j* 7,3,8:*001*mmm* 10,1,1:*a* ");
  const FfdEntry* h = definition('B', "007", "h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Data[h->DataCount].Start, 7);
  EXPECT_EQ(h->Data[h->DataCount].Length, 3);
  EXPECT_EQ(h->Data[h->DataCount].Kind, 4);
  EXPECT_EQ(h->Data[h->DataCount].Label, "Reduction ratio");
  EXPECT_EQ(definition('B', "007", "x"), nullptr);
  // 008: [008B] 22 1 x appends x "+"; the three-word line is skipped.
  const FfdEntry* books = definition('B', "008", "B");
  ASSERT_NE(books, nullptr);
  EXPECT_EQ(elements(*books), "19,4,2:* *a* 23,1,1:* *j*x+ ");
  bool found = false;
  for (int i = 1; i <= b.ObsoleteLast; ++i) found = found || (b.Obsolete[i].Key == "0082301x" && b.Obsolete[i].Date == "1990");
  EXPECT_TRUE(found);
  const FfdEntry* common = definition('B', "008", "BDFMPSU");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(elements(*common), "7,1,1:*s*m* 16,3,1:*xxu*us * 36,3,1:*eng*fre*xyz+ 39,1,1:* * 40,1,1:* *d* ");
  EXPECT_EQ(b.FfdPointer[1].Last - b.FfdPointer[1].First + 1, 7);  // a 006 per format
  // Variable fields: keys 0, 1 read, 3 not; [Indicators] keys 1 and 3 both applied.
  ASSERT_EQ(b.VfdLast, 2);
  EXPECT_EQ(b.MandatoryFields, "245 100");
  EXPECT_EQ(b.Vfd[2].Ind1Values, "* *0*9+");
  EXPECT_EQ(b.Vfd[1].Ind1Values, "* *1+");
  // Authority 008: 17 of the first stanza, a second language of catalog, three heading uses.
  EXPECT_EQ(definition('A', "008", "A")->DataCount, 21);
  // Holdings: the 1999 item-information list from hmarcfix.cfg; the 008 section named by [008Code].
  EXPECT_EQ(elements(*definition('H', "000", "H")), "6,1,1:*n* 7,1,1:*x* 18,1,1:*1* 19,1,1:*i*n* ");
  EXPECT_EQ(elements(*definition('H', "008", "H")), "7,1,1:*0* 13,1,1:*8* ");
}

TEST_F(OlderLayoutTest, TablesOfTheOlderLayoutUnderANewerVersionAreSaidToBeSoAndReadInTheirOwn) {
  RulexClassUtf8 chosen;
  chosen.setTagTablePath(path("tables/marc"));
  chosen.setConfigurationFilePath(path("config"));
  chosen.setCompressedTagTablePath(path("cache"));
  // Version 2001 with older-layout tables gives exactly one message, and the tables are read in
  // their own layout.
  chosen.setVgerMajorVersion(2001);
  A::loadConfigurationIfNeeded(chosen);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_NE(sink_.messages[0].text.find("The tag tables in " + path("tables/marc") + "/master.cfg have the layout of "
                                        "versions before 2000"),
            std::string::npos)
      << sink_.messages[0].text;
  // The cache written by chosen is removed so that r_ builds its tables from the files; the
  // message count stays at one.
  std::filesystem::remove(path("cache/QxTagTableC.txt"));
  A::loadConfigurationIfNeeded(r_);
  EXPECT_EQ(sink_.messages.size(), 1u);
  for (char kind : {'B', 'A', 'H'})
    EXPECT_EQ(dumpTagTable(A::tags(chosen, kind)), dumpTagTable(A::tags(r_, kind))) << kind;
}

TEST_F(OlderLayoutTest, EarlierVersionsTakeTheSupplementaryLists) {
  // Version 1998 takes the supplementary lists: holdings leader position 19 allows only "i", and
  // 007 category c has a single element.
  r_.setVgerMajorVersion(1998);
  A::loadConfigurationIfNeeded(r_);
  EXPECT_EQ(elements(*definition('H', "000", "H")), "6,1,1:*n* 7,1,1:*x* 18,1,1:*1* 19,1,1:*i* ");
  EXPECT_EQ(elements(*definition('B', "007", "c")), "2,1,1:*j* ");  // the second stanza's lists are not in bibsup.cfg
}

}  // namespace
