#include <gtest/gtest.h>

#include <functional>

#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

const std::string kDelim(1, '\x1F');

struct PropertyCase {
  const char* name;
  std::function<void(RulexClassUtf8&)> write;
  int number;        // 0: accepted; else the error number expected
  const char* text;  // the error's text
  std::function<void(RulexClassUtf8&)> check;
};

TEST_F(RulexTest, PropertyWritesCheckConvertAndHandOn) {
  const PropertyCase cases[] = {
      {"CharacterSetIn r", [](auto& r) { r.setCharacterSetIn("r"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.CharacterSetIn(), "V"); }},
      {"CharacterSetIn utf8", [](auto& r) { r.setCharacterSetIn("utf8"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(r.CharacterSetIn(), "U");
         EXPECT_EQ(A::record(r).CharacterSetIn(), "U");
         EXPECT_EQ(A::workRecord(r).CharacterSetIn(), "U");
       }},
      {"CharacterSetOut blank",
       [](auto& r) {
         r.setCharacterSetOut("U");
         r.setCharacterSetOut(" ");
       },
       0, "",
       [](auto& r) {
         EXPECT_EQ(r.CharacterSetOut(), "");
         EXPECT_EQ(A::record(r).CharacterSetOut(), "U");  // no hand-on
       }},
      {"CharacterSetIn L", [](auto& r) { r.setCharacterSetIn("L"); }, 380, "Invalid value for CharacterSetIn property",
       [](auto& r) { EXPECT_EQ(r.CharacterSetIn(), ""); }},
      {"CharacterSetOut blank U", [](auto& r) { r.setCharacterSetOut(" U"); }, 380,
       "Invalid value for CharacterSetOut property", nullptr},
      {"SubjectIndicatorsOfInterest 0//7lcsh", [](auto& r) { r.setSubjectIndicatorsOfInterest("0//7lcsh"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(A::innerSubjectIndicators(r), "0//7" + kDelim + "2lcsh");
         EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "0//7lcsh");
       }},
      {"SubjectIndicatorsOfInterest 6x", [](auto& r) { r.setSubjectIndicatorsOfInterest("6x"); }, 0, "",
       [](auto& r) { EXPECT_EQ(A::innerSubjectIndicators(r), "6"); }},
      {"SubjectIndicatorsOfInterest 7",
       [](auto& r) {
         r.setSubjectIndicatorsOfInterest("1");
         r.setSubjectIndicatorsOfInterest("0//7");
       },
       380, "Improper value (7) for SubjectIndicatorsOfInterest property",
       [](auto& r) { EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "1"); }},
      {"SubjectIndicatorsOfInterest x",
       [](auto& r) {
         r.setSubjectIndicatorsOfInterest("1");
         r.setSubjectIndicatorsOfInterest("0//x");
       },
       380, "Improper value (x) for SubjectIndicatorsOfInterest property",
       [](auto& r) { EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "1"); }},
      {"SubjectIndicatorsOfInterest empty entry", [](auto& r) { r.setSubjectIndicatorsOfInterest("0////2"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "0////2"); }},
      {"SortingIndicatorFor653Field empty", [](auto& r) { r.setSortingIndicatorFor653Field(""); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.SortingIndicatorFor653Field(), "9"); }},
      {"SortingIndicatorFor653Field x", [](auto& r) { r.setSortingIndicatorFor653Field("x"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.SortingIndicatorFor653Field(), "9"); }},
      {"SortingIndicatorFor653Field 45", [](auto& r) { r.setSortingIndicatorFor653Field("45"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(r.SortingIndicatorFor653Field(), "4");
         EXPECT_EQ(A::record(r).SortingIndicatorFor653Field(), "4");
       }},
      {"SortingIndicatorFor653Field blank 7", [](auto& r) { r.setSortingIndicatorFor653Field(" 7 "); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.SortingIndicatorFor653Field(), "7"); }},
      {"PccEncodingLevelWith042pcc", [](auto& r) { r.setPccEncodingLevelWith042pcc("#_4"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.PccEncodingLevelWith042pcc(), "  4"); }},
      {"NucCode", [](auto& r) {
         r.setNucCode("OLD");
         r.setNucCode("ABC%%NUCX");
       },
       380, "Invalid value (%%NUC) for NucCode property", [](auto& r) { EXPECT_EQ(r.NucCode(), "OLD"); }},
      {"MinimumSeverityLevel1 -1", [](auto& r) { r.setMinimumSeverityLevel1(-1); }, 380,
       "Invalid value (-1) for MinimumSeverityLevel1 property (may not be a negative number)",
       [](auto& r) { EXPECT_EQ(r.MinimumSeverityLevel1(), 0); }},
      {"MinimumSeverityLevel2 -3", [](auto& r) { r.setMinimumSeverityLevel2(-3); }, 380,
       "Invalid value (-3) for MinimumSeverityLevel2 property (may not be a negative number)", nullptr},
      {"AdjustmentForObsoleteData -1", [](auto& r) { r.setAdjustmentForObsoleteData(-1); }, 380,
       "Invalid value (-1) for AdjustmentForObsoleteData property (may not be a negative number)", nullptr},
      {"PccModelOut O after In O",
       [](auto& r) {
         r.setPccModelIn("O");
         r.setPccModelOut("o");
       },
       0, "",
       [](auto& r) {
         EXPECT_TRUE(A::testPccModel(r));
         EXPECT_FALSE(A::convertPccModel(r));
       }},
      {"PccModelOut P after In O",
       [](auto& r) {
         r.setPccModelIn("O");
         r.setPccModelOut("P");
       },
       0, "", [](auto& r) { EXPECT_TRUE(A::convertPccModel(r)); }},
      {"PccModelIn emptied",
       [](auto& r) {
         r.setPccModelIn("O");
         r.setPccModelOut("P");
         r.setPccModelIn("");
       },
       0, "",
       [](auto& r) {
         EXPECT_FALSE(A::testPccModel(r));
         EXPECT_FALSE(A::convertPccModel(r));
       }},
      {"PccModelIn x", [](auto& r) { r.setPccModelIn("x"); }, 380, "Invalid value for PccModelIn property", nullptr},
      {"PccModelOut x", [](auto& r) { r.setPccModelOut("x"); }, 380, "Invalid value for PccModelOut property", nullptr},
      {"TagTableFormat v", [](auto& r) { r.setTagTableFormat("v"); }, 380, "Improper value for TagTableFormat property",
       [](auto& r) { EXPECT_EQ(r.TagTableFormat(), "V"); }},
      {"TagTableFormat empty", [](auto& r) { r.setTagTableFormat(""); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.TagTableFormat(), ""); }},
      {"TableNamePrefix", [](auto& r) { r.setTableNamePrefix("LIBDB"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.TableNamePrefix(), "LIBDB."); }},
      {"TableNamePrefix dotted", [](auto& r) { r.setTableNamePrefix("LIBDB."); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.TableNamePrefix(), "LIBDB."); }},
      {"TagTablePath", [](auto& r) { r.setTagTablePath("tables\\sub"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(r.TagTablePath(), "tables/sub/");
         EXPECT_EQ(r.TagTableParentPath(), "tables/");
         EXPECT_EQ(r.MasterCfgPath(), "tables/sub/");
       }},
      {"TagTablePath root", [](auto& r) { r.setTagTablePath("C:\\"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.TagTableParentPath(), "C:"); }},
      {"CompressedTagTablePath", [](auto& r) { r.setCompressedTagTablePath("C:\\data"); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.CompressedTagTablePath(), "C:/data/"); }},
      {"Folders written empty stay empty",
       [](auto& r) {
         r.setTagTablePath("");
         r.setConfigurationFilePath("");
         r.setCompressedTagTablePath("");
       },
       0, "",
       [](auto& r) {
         EXPECT_EQ(r.TagTablePath(), "");
         EXPECT_EQ(r.ConfigurationFilePath(), "");
         EXPECT_EQ(r.CompressedTagTablePath(), "");
         EXPECT_EQ(A::record(r).FldOrderFolder(), "");
       }},
      {"ConfigurationFilePath hands its folder on", [](auto& r) { r.setConfigurationFilePath("cfg"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(r.ConfigurationFilePath(), "cfg/");
         EXPECT_EQ(A::record(r).FldOrderFolder(), "cfg/");
         EXPECT_EQ(A::workRecord(r).FldOrderFolder(), "cfg/");
       }},
      {"AllowFillCharacterInDates",
       [](auto& r) { r.setAllowFillCharacterInDates(true); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(A::dateCharacters(r), "0123456789u|");
         r.setAllowFillCharacterInDates(false);
         EXPECT_EQ(A::dateCharacters(r), "0123456789u");
       }},
      {"TestFieldOrder off", [](auto& r) { r.setTestFieldOrder(false); }, 0, "",
       [](auto& r) {
         EXPECT_FALSE(r.TestFieldOrder());
         EXPECT_FALSE(A::record(r).TestFieldOrder());
       }},
      {"TestSubfieldOrder", [](auto& r) { r.setTestSubfieldOrder(false); }, 0, "",
       [](auto& r) { EXPECT_FALSE(A::record(r).TestSubfieldOrder()); }},
      {"VgerMainVersion", [](auto& r) { r.setVgerMainVersion(2000); }, 0, "",
       [](auto& r) { EXPECT_EQ(r.VgerMajorVersion(), 2000); }},
      {"MarcRecordModified write", [](auto& r) { r.setMarcRecordModified(true); }, 0, "",
       [](auto& r) { EXPECT_FALSE(r.MarcRecordModified()); }},
      {"FieldsToTestForEmptySubfieldsBib", [](auto& r) { r.setFieldsToTestForEmptySubfieldsBib("245 650"); }, 0, "",
       [](auto& r) {
         EXPECT_EQ(A::record(r).FieldsToTestForEmptySubfieldsBib(), "245 650");
         EXPECT_EQ(A::workRecord(r).FieldsToTestForEmptySubfieldsBib(), "245 650");
       }},
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    const platform::Error e = raised([&] { c.write(r); });
    EXPECT_EQ(e.number(), c.number);
    if (c.number != 0) {
      EXPECT_EQ(e.description(), c.text);
      EXPECT_EQ(e.source(), "Rulex");
    }
    if (c.check) c.check(r);
  }
}

TEST_F(RulexTest, PathWritesClearTheLoadedFlagOtherWritesDoNot) {
  RulexClassUtf8 r;
  const std::function<void(RulexClassUtf8&)> clearing[] = {
      [](auto& o) { o.setTagTablePath("t"); },
      [](auto& o) { o.setConfigurationFilePath("c"); },
      [](auto& o) { o.setCompressedTagTablePath("z"); },
      [](auto& o) { o.setSupplementaryAuthConfigFile("a.cfg"); },
      [](auto& o) { o.setSupplementaryBibConfigFile("b.cfg"); },
      [](auto& o) { o.setSupplementaryHoldConfigFile("h.cfg"); },
  };
  const std::function<void(RulexClassUtf8&)> keeping[] = {
      [](auto& o) { o.setTagTableFormat("V"); },
      [](auto& o) { o.setVgerMajorVersion(1999); },
      [](auto& o) { o.setTableNamePrefix("X"); },
  };
  for (const auto& write : clearing) {
    A::markLoaded(r);
    write(r);
    EXPECT_FALSE(r.ConfigurationLoaded());
  }
  for (const auto& write : keeping) {
    A::markLoaded(r);
    write(r);
    EXPECT_TRUE(r.ConfigurationLoaded());
  }
}

TEST_F(RulexTest, InternetTransferControlKeepsTheFirstComponent) {
  struct Fake : UrlFetcher {
    std::string OpenURL(const std::string&, std::int16_t) override { return {}; }
  } first, second;
  RulexClassUtf8 r;
  r.setInternetTransferControlActive(true);
  EXPECT_FALSE(r.InternetTransferControlActive());
  r.setInternetTransferControl(&first);
  EXPECT_TRUE(r.InternetTransferControlActive());
  r.setInternetTransferControlActive(false);
  EXPECT_FALSE(r.InternetTransferControlActive());
  r.setInternetTransferControl(&second);
  EXPECT_EQ(r.InternetTransferControl(), &first);
  EXPECT_TRUE(r.InternetTransferControlActive());
}

TEST_F(RulexTest, CommunicationLabelTakesTextBoxesAndLabels) {
  struct Other : platform::Control {} other;
  platform::TextBox box;
  platform::Label label;
  RulexClassUtf8 r;

  A::showStatus(r, "nowhere");  // nothing given yet
  r.setCommunicationLabel(&box);
  EXPECT_TRUE(r.CommunicationLabelActive());
  A::showStatus(r, "to the box");
  EXPECT_EQ(box.Text(), "to the box");
  r.setCommunicationLabelActive(false);
  A::showStatus(r, "not shown");
  EXPECT_EQ(box.Text(), "to the box");

  r.setCommunicationLabel(&label);
  A::showStatus(r, "to the label");
  EXPECT_EQ(label.Caption(), "to the label");

  const platform::Error e = raised([&] { r.setCommunicationLabel(&other); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value for CommunicationLabel property: not text box control or label control");
  EXPECT_EQ(r.CommunicationLabel(), &other);
  EXPECT_EQ(A::communicationLabelKind(r), "L");
  A::showStatus(r, "lost");  // goes nowhere until a text box or label is accepted
  EXPECT_EQ(label.Caption(), "to the label");
}

}  // namespace
