// The settings file "MATCHEL.INI": reading, writing, stored passwords and the debugging dump.

#include <filesystem>

#include "common/ini.h"
#include "platform/clock.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"
#include "support/local_time.h"

namespace {

using V = VerificationClassUtf8;

const std::string kOneConnection =
    "[Identification]\nMultiple=FALSE\nDSN=CatalogueDsn\nUID=reader\nName=Main catalogue\nPWD=secret\n"
    "Integers=2006 0 \nTableNamePrefix=VGERDB\nType=V\nCharacterSet=u\n";

TEST_F(VerificationTest, SeriesTreatmentSetsThePoliciesItNames) {
  struct Case {
    std::string value;
    std::array<std::int16_t, 4> policies;
  } cases[] = {{"0", {0, 1, 1, 1}},
               {"0 0 0 0", {0, 0, 0, 0}},
               {"5 0 1 0", {1, 0, 1, 0}},
               {"10 10 10", {1, 1, 1, 1}},
               {"0  0", {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    writeSettings("[General]\nSeriesTreatment=" + c.value + "\n");
    V v;
    const std::array<std::int16_t, 4> got{v.FollowNationalSeriesNumbering(), v.FollowNationalSeriesAnalysis(),
                                          v.FollowNationalSeriesTracing(), v.FollowNationalSeriesClassification()};
    EXPECT_EQ(got, c.policies) << c.value;
  }
}

TEST_F(VerificationTest, BooleansSetOnlyPositionsOneTwoAndSevenAndNeverClear) {
  writeSettings("[General]\nBooleans=FFFFFFF\n");
  V v;  // the first position is F: the constructor reads nothing
  v.ReadSettings();
  EXPECT_FALSE(v.SettingsAreAutomatic());
  EXPECT_FALSE(v.RetrieveRecordsNative());
  EXPECT_FALSE(v.IgnorePersonalIndicator12Difference());

  writeSettings("[General]\nBooleans=TTFFFFTFFF\n");
  V w;
  EXPECT_TRUE(w.SettingsAreAutomatic());
  EXPECT_TRUE(w.RetrieveRecordsNative());
  EXPECT_TRUE(w.IgnorePersonalIndicator12Difference());
  writeSettings("[General]\nBooleans=FFFFFFF\n");
  w.ReadSettings();
  EXPECT_TRUE(w.SettingsAreAutomatic());
  EXPECT_TRUE(w.IgnorePersonalIndicator12Difference());
}

TEST_F(VerificationTest, TagsCodesAndListsComeFromTheFile) {
  writeSettings(
      "[Tags]\nAuthority=100\nBibliographic=600,650\nSubjectIndicators=0//7gnd\nDefaultForNameSubjects=*\n"
      "[Codes]\nCharacterSetIn=U\nNUC=\n"
      "[LcshNoHistory]\n1=Criticism\n2=Civil war%\n3=NONE\n4=Ignored\n"
      "[FirstOrderDivisions]\n1=Oblasts\n2=krais\n4=Ignored\n");
  V v;
  EXPECT_EQ(v.AuthorityTagsOfInterest(), "100");  // one tag is one item
  EXPECT_EQ(v.BibliographicTagsOfInterest(), "600,650");
  EXPECT_EQ(v.SubjectIndicatorsOfInterest(), "0lcsh//7gnd");
  EXPECT_EQ(v.DefaultForNameSubjects(), "*");
  EXPECT_EQ(v.CharacterSetIn(), "U");
  EXPECT_EQ(v.NucCode(), "NONE");
  const auto& list = TA::LcshNoHistory(v);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Text, "CRITICISM");
  EXPECT_TRUE(list[1].Prefix);
  EXPECT_EQ(list[1].Text, "CIVIL WAR");
  EXPECT_EQ(TA::FirstOrderDivisionNames(v), "*OBLASTS**KRAIS*");
}

TEST_F(VerificationTest, WithoutFirstOrderDivisionsTheNineDefaultsHold) {
  V v;
  const std::string names = TA::FirstOrderDivisionNames(v);
  for (const char* name : {"AUTONOMOUS COMMUNITIES", "CANTONS", "DEPARTMENTS", "PROVINCES", "REGIONS", "REPUBLICS",
                           "STATES", "UNION TERRITORIES", "VOIVODESHIPS"})
    EXPECT_NE(names.find("*" + std::string(name) + "*"), std::string::npos) << name;
  EXPECT_EQ(names.find("*OBLASTS*"), std::string::npos);
}

TEST_F(VerificationTest, OneConnectionIsReadWithItsResources) {
  writeSettings(kOneConnection + "Resources=p\\\\1a//bad item//q\\\\2\n");
  V v;
  ASSERT_EQ(v.ConnectionCount(), 1);
  EXPECT_EQ(v.ConnectionDSN(), "CatalogueDsn");
  EXPECT_EQ(v.ConnectionUID(), "reader");
  EXPECT_EQ(v.ConnectionName(), "Main catalogue");
  EXPECT_EQ(v.ConnectionPWD(), "secret");  // an older clear value still reads
  EXPECT_EQ(v.ConnectionTableNamePrefix(), "VGERDB");
  EXPECT_EQ(TA::Entry(v, 1).Reader->TableNamePrefix(), "VGERDB.");
  EXPECT_EQ(v.ConnectionType(), "V");
  EXPECT_EQ(v.ConnectionCharacterSet(), "U");
  ASSERT_EQ(v.ConnectionResourceCount(), 2);
  v.setConnectionResourceIndex(0);
  EXPECT_EQ(v.ConnectionResourceTableNamePrefix(), "p");
  EXPECT_EQ(v.ConnectionResourceType(), "1a");
  v.setConnectionResourceIndex(1);
  EXPECT_EQ(v.ConnectionResourceTableNamePrefix(), "q");
  EXPECT_EQ(v.ConnectionResourceType(), "2");
}

TEST_F(VerificationTest, MissingConnectionKeysAreRejected) {
  struct Case {
    std::string settings;
    std::string description;
  } cases[] = {
      {"[Identification]\nMultiple=FALSE\nDSN=x\nCharacterSet=V\n", "Invalid value for ConnectionType property"},
      {"[Identification]\nMultiple=FALSE\nDSN=x\nType=V\n", "Invalid value for ConnectionCharacterSet property"},
      {"[Identification]\nMultiple=FALSE\nDSN=x\nType=V\nCharacterSet=V\nTableNamePrefix=A;DROP\n",
       "Invalid value for ConnectionTableNamePrefix property"},
  };
  for (const Case& c : cases) {
    writeSettings(c.settings);
    const platform::Error e = errorOf([] { V v; });
    EXPECT_EQ(e.number(), 380) << c.settings;
    EXPECT_EQ(e.description(), c.description) << c.settings;
  }
  // "false" in lower case reads no connection.
  writeSettings("[Identification]\nMultiple=false\n");
  V v;
  EXPECT_EQ(v.ConnectionCount(), 0);
}

TEST_F(VerificationTest, RoundTripKeepsThePasswordOutOfTheFile) {
  const std::string password = "p@ss;word=12345678 9";  // twenty characters
  ASSERT_EQ(password.size(), 20u);
  {
    V v;
    v.ConnectionAdd();
    v.setConnectionDSN("Dsn");
    v.setConnectionUID("reader");
    v.setConnectionPWD(password);
    v.setConnectionName("Main");
    v.setConnectionTableNamePrefix("OWNER");
    v.setConnectionType("V");
    v.setConnectionCharacterSet("M");
    v.ConnectionResourceAdd();
    v.setConnectionResourceTableNamePrefix("ALT");
    v.setConnectionResourceType("1*");
    v.setFollowNationalSeriesAnalysis(0);
    v.setIgnorePersonalIndicator12Difference(false);
    v.LcshNoHistoryAdd("Criticism");
    v.LcshNoHistoryAdd("Civil war%");
    v.setNucCode("MyLib");
    v.WriteSettings();
  }
  const std::string text = settingsText();
  EXPECT_EQ(text.find(password), std::string::npos);
  EXPECT_NE(text.find("Multiple=FALSE"), std::string::npos);
  EXPECT_NE(text.find("SeriesTreatment=1 0 1 1"), std::string::npos);
  EXPECT_NE(text.find("Booleans=TTTTTTFTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"), std::string::npos);
  EXPECT_NE(text.find("Resources=ALT\\\\1*"), std::string::npos);
  EXPECT_NE(text.find("2=CIVIL WAR%"), std::string::npos);
  EXPECT_NE(text.find("SubjectIndicators=0lcsh//2mesh"), std::string::npos);

  V w;
  ASSERT_EQ(w.ConnectionCount(), 1);
  EXPECT_EQ(w.ConnectionPWD(), password);
  EXPECT_EQ(w.ConnectionDSN(), "Dsn");
  EXPECT_EQ(w.ConnectionCharacterSet(), "M");
  EXPECT_EQ(w.ConnectionResourceType(), "1*");
  EXPECT_EQ(w.FollowNationalSeriesAnalysis(), 0);
  EXPECT_EQ(w.NucCode(), "MyLib");
  EXPECT_EQ(w.SubjectIndicatorsOfInterest(), "0lcsh//2mesh");
  ASSERT_EQ(TA::LcshNoHistory(w).size(), 2u);
  EXPECT_TRUE(TA::LcshNoHistory(w)[1].Prefix);
}

TEST_F(VerificationTest, EmptyPasswordAndNoHistoryListWriteNone) {
  V v;
  v.ConnectionAdd();
  v.setConnectionDSN("Dsn");
  v.setConnectionType("V");
  v.setConnectionCharacterSet("V");
  v.WriteSettings();
  EXPECT_EQ(Ini::ReadIniKey(V::kSettingsFile, "Identification", "PWD", "", 100), "NONE");
  EXPECT_EQ(Ini::ReadIniKey(V::kSettingsFile, "LcshNoHistory", "1", "", 100), "NONE");
  EXPECT_NE(settingsText().find("Integers=0  "), std::string::npos);
  V w;
  EXPECT_EQ(w.ConnectionPWD(), "");
}

TEST_F(VerificationTest, LentHandlesOrSeveralConnectionsWriteMultipleTrue) {
  int lent = 0;
  V v;
  v.ConnectionAdd();
  v.setConnectionDSN("Dsn");
  v.setEnvironmentHandle(&lent);
  v.WriteSettings();
  EXPECT_EQ(Ini::ReadIniKey(V::kSettingsFile, "Identification", "Multiple", "", 100), "TRUE");
  EXPECT_EQ(Ini::ReadIniKey(V::kSettingsFile, "Identification", "DSN", "absent", 100), "absent");

  V w;
  w.ConnectionAdd();
  w.ConnectionAdd();
  w.WriteSettings();
  EXPECT_EQ(Ini::ReadIniKey(V::kSettingsFile, "Identification", "Multiple", "", 100), "TRUE");
}

TEST_F(VerificationTest, DebuggingDumpStartsWithItsHeader) {
  platform::setClock([] { return localTimePoint(2026, 1, 2, 3, 4, 5); });
  writeSettings("[General]\nDebug=yes\nDebugPath=" + folder_.string() + "/\n");
  V v;
  platform::setClock({});
  EXPECT_TRUE(TA::DebugOn(v));
  EXPECT_EQ(TA::DebugFileName(v), "MatchelDebug.20260102.030405.txt");
  EXPECT_EQ(readFile("MatchelDebug.20260102.030405.txt"),
            "***************************************\r\n* Debugging dump for Matchel.DLL\r\n* Trossel version " +
                std::string(CORVEX_VERSION_TEXT) + "\r\n***************************************\r\n\r\n");

  // The default folder "c:\" stands for the temporary folder.
  writeSettings("[General]\nDebug=1\n");
  V w;
  EXPECT_EQ(std::filesystem::path(TA::DebugFile(w)).parent_path(), std::filesystem::temp_directory_path());
  std::filesystem::remove(TA::DebugFile(w));
}

}  // namespace
