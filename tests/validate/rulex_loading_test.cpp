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
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    r_.setCompressedTagTablePath(path("cache"));
    r_.setTagTableFormat("V");
    std::filesystem::create_directories(path("cache"));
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
  EXPECT_EQ(A::tags(r_, 'B').MandatoryFields, "245 100");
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
         return "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path("tables/master.cfg") + ")";
       }},
      {"bmarcfix.cfg only in the child",
       [this] {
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
  for (const Case& c : cases) EXPECT_EQ(r_.IsFieldRepeatable(c.type, c.tag), c.repeatable) << c.type << " " << c.tag;
  EXPECT_TRUE(r_.ConfigurationLoaded());
  // Answers found once are kept across a reload with other definitions.
  A::tags(r_, 'B').Vfd[5].Repeatable = "N";  // 650
  r_.setTagTablePath(path("tables/marc"));
  EXPECT_TRUE(r_.IsFieldRepeatable("B", "650"));
}

}  // namespace
