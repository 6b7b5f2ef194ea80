#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/clock.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

TEST_F(RulexTest, ConstructionWithoutSettingsFileKeepsItsOwnValues) {
  RulexClassUtf8 r;
  EXPECT_EQ(r.VgerMajorVersion(), 2001);
  EXPECT_EQ(r.PccEncodingLevelWith042pcc(), "b 458");
  EXPECT_EQ(r.PccSourceCodeWith042pcc(), " c");
  EXPECT_EQ(r.ValidateBibAsHoldings(), "841 842 843 844 845 852 853 854 855 863 864 865 866 867 868 876 877");
  EXPECT_EQ(r.ValidateHoldingsAsBib(), "007 010 020 022 023 024 027 030 583");
  EXPECT_EQ(r.ValidateAuthAsHoldings(), "856");
  EXPECT_EQ(r.TagTableFormat(), "V");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  EXPECT_TRUE(r.TestFieldOrder());
  EXPECT_TRUE(A::record(r).TestFieldOrder());
  EXPECT_TRUE(r.IgnoreNonRoman4xxFields());
  EXPECT_TRUE(r.TestAuthorityPunctuation());
  EXPECT_TRUE(r.TestForSubfieldsThatNormalizeToNothing());
  EXPECT_TRUE(r.TestForBlankSubfieldCodes());
  EXPECT_TRUE(r.TestLeadingSubfieldCode());
  EXPECT_FALSE(r.TestSubfieldOrder());
  EXPECT_FALSE(r.TestLeader());
  EXPECT_EQ(r.MinimumSeverityLevel1(), 0);
  EXPECT_EQ(r.MinimumSeverityLevel2(), 0);
  EXPECT_EQ(r.AdjustmentForObsoleteData(), 0);
  EXPECT_EQ(r.BibUrlSubfields(), "");
  EXPECT_FALSE(r.ConfigurationLoaded());
  EXPECT_EQ(A::dateCharacters(r), "0123456789u");
  EXPECT_EQ(A::tags(r, 'B').RecordType, "B");
  EXPECT_EQ(A::tags(r, 'A').RecordType, "A");
  EXPECT_EQ(A::tags(r, 'H').RecordType, "H");
  EXPECT_EQ(A::tags(r, 'B').ExtendedFieldOrderLast, -1);
  EXPECT_TRUE(sink_.messages.empty());
}

// Position 8 of the default-on string decides whether construction reads the whole file.
TEST_F(RulexTest, ConstructionReadsTheFileOnlyWhenPositionEightIsTrue) {
  struct Case {
    const char* general;
    bool read;
  };
  const Case cases[] = {
      {"BooleansDefaultTrue=TTTTF", false},
      {"BooleansDefaultTrue=FFFFFFFT", true},
      {"BooleansDefaultTrue=FFFFFFFF", false},
      {"Booleans=FFFFFFFY", true},  // read only while the default-on string is absent
      {"", false},
  };
  for (const Case& c : cases) {
    writeSettings(std::string("[General]\r\n") + c.general + "\r\n[Codes]\r\nNUC=XYZ\r\n");
    RulexClassUtf8 r;
    EXPECT_EQ(r.NucCode(), c.read ? "XYZ" : "") << c.general;
  }
}

TEST_F(RulexTest, DebuggingLogOpensWithItsBanner) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  const auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  platform::setClock([t] { return t; });
  writeSettings("[General]\r\nDebuggingTurnedOn=Y\r\nDebuggingPath=" + folder_.string() + "\r\n");
  {
    RulexClassUtf8 r;
    EXPECT_TRUE(A::debugging(r));
  }
  platform::setClock({});
  const std::string stars(54, '*');
  EXPECT_EQ(readFile("RulexDebugging.txt"),
            stars + "\r\n*\r\n* Validation opened at 2024-03-05 14:07:09:\r\n*\r\n" + stars + "\r\n\r\n");
}

TEST_F(RulexTest, DebuggingLogInAMissingFolderIsSilentlyOff) {
  writeSettings("[General]\r\nDebuggingTurnedOn=TRUE\r\nDebuggingPath=" + path("missing") + "\r\n");
  RulexClassUtf8 r;
  EXPECT_FALSE(A::debugging(r));
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(RulexTest, BadValueDuringConstructionShowsTheStepAndKeepsTheObject) {
  writeSettings("[General]\r\nBooleansDefaultTrue=TTTTTTTT\r\n[Codes]\r\nNUC=A%%NUC\r\nCharacterSetIn=U\r\n");
  RulexClassUtf8 r;
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].title, "Error in ReadProperties");
  EXPECT_EQ(sink_.messages[0].text, "ReadIniFile\nInvalid value (%%NUC) for NucCode property");
  EXPECT_EQ(r.CharacterSetIn(), "");  // keys after the bad one keep their values
}

TEST_F(RulexTest, VersionIsMajorMinorRevision) {
  RulexClassUtf8 r;
  const std::string v = r.Version();
  EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

}  // namespace

namespace {

// Once the debugging log was opened, a later error of construction reaches the creator.
TEST_F(RulexTest, ErrorAfterTheDebuggingLogReachesTheCreator) {
  writeSettings("[General]\r\nDebuggingTurnedOn=Y\r\nDebuggingPath=" + folder_.string() +
                "\r\nBooleansDefaultTrue=TTTTTTTT\r\n[Codes]\r\nNUC=%%NUC\r\n");
  const platform::Error e = raised([] { RulexClassUtf8 r; });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.description(), "Invalid value (%%NUC) for NucCode property");
  EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
