/*
 * Tests of the settings file as RulexClassUtf8 reads and writes it: the defaults when no file
 * exists, how packed flag strings and integer lists map onto single switches, how reading stops at
 * a rejected value, tag lists and the 653 digit, a full write and read, and whether the bracket
 * checks persist. Each test writes the file with writeSettings or WriteSettings, then reads it
 * with ReadSettings, mostly into a new object. Any value checked after the read must therefore
 * have come from the file or from the reader's defaults.
 */
#include <gtest/gtest.h>

#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

// With no file, ReadSettings keeps the values set beforehand (subject indicators, version 1998,
// the auth-as-holdings list) and gives the defaults for everything else.
TEST_F(RulexTest, ReadingWithoutSettingsFileGivesTheDefaults) {
  RulexClassUtf8 r;
  r.setSubjectIndicatorsOfInterest("0");
  r.setBibCharactersNotWanted("XA0/nbsp");
  r.setVgerMajorVersion(1998);
  r.setValidateAuthAsHoldings("856 857");
  r.ReadSettings();
  EXPECT_EQ(r.AuthUrlSubfields(), "");
  EXPECT_EQ(r.BibUrlSubfields(), "856/u");
  EXPECT_EQ(r.HoldUrlSubfields(), "856/u");
  EXPECT_EQ(r.ConfigurationFilePath(), "");
  EXPECT_EQ(r.CompressedTagTablePath(), "");
  EXPECT_EQ(r.TagTablePath(), "");
  EXPECT_EQ(r.TagTableFormat(), "V");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  EXPECT_EQ(r.AdjustmentForObsoleteData(), 1);
  EXPECT_EQ(r.MinimumSeverityLevel1(), 1);
  EXPECT_EQ(r.MinimumSeverityLevel2(), 1);
  EXPECT_EQ(r.VgerMajorVersion(), 1998);
  EXPECT_TRUE(A::testPccModel(r));
  EXPECT_FALSE(A::convertPccModel(r));
  EXPECT_TRUE(r.TestLeader());
  EXPECT_TRUE(r.SettingsAreAutomatic());
  EXPECT_TRUE(r.Test041RepeatabilityPattern());
  EXPECT_TRUE(r.TestAuthorityPunctuation());
  EXPECT_FALSE(r.MakeNoChange());
  EXPECT_FALSE(r.Series4XXBecomes8XX());
  EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "0");
  // The hex form written as "XA0" is stored in decimal form, D160 (A0 is 160).
  EXPECT_EQ(r.BibCharactersNotWanted(), "D160/nbsp");
  EXPECT_EQ(r.ValidateAuthAsHoldings(), "856 857");
}

// Each Booleans key is a string with one character per switch, taken in a fixed order. A position
// past the end of the string keeps its default, and a lowercase "t" reads as false.
TEST_F(RulexTest, PositionStringsAndIntegersReadAsWritten) {
  struct Case {
    const char* general;
    std::function<void(const RulexClassUtf8&)> check;
  };
  const Case cases[] = {
      {"BooleansDefaultTrue=tTTT",
       [](const auto& r) {
         EXPECT_FALSE(r.TestLeader());
         EXPECT_TRUE(r.Test006());
       }},
      {"BooleansDefaultTrue=TTTTF",
       [](const auto& r) {
         EXPECT_TRUE(r.Test008());
         EXPECT_FALSE(r.ReportObsolete());
         EXPECT_TRUE(r.TestFixedFields());
         EXPECT_TRUE(r.SettingsAreAutomatic());
         EXPECT_TRUE(r.TestAuthorityPunctuation());
       }},
      {"BooleansDefaultTrue=FFFFFFFFFFFFFFFFFFFFFFFFFFF",
       [](const auto& r) {
         EXPECT_FALSE(r.TestVariableFields());
         EXPECT_TRUE(r.TestSubfieldOrder());  // written on whatever the file holds
         EXPECT_TRUE(r.TestFieldOrder());
         EXPECT_FALSE(r.TestAuthorityPunctuation());
       }},
      {"BooleansDefaultFalse=FFFFFFY", [](const auto& r) { EXPECT_TRUE(r.TestSeriesDuplication()); }},
      {"BooleansDefaultFalse=FFFY", [](const auto& r) { EXPECT_FALSE(r.AllowFillCharacterInDates()); }},
      {"BooleansDefaultFalse=TTFT1",
       [](const auto& r) {
         EXPECT_TRUE(r.MakeNoChange());
         EXPECT_TRUE(r.Replace005IfRecordModified());
         EXPECT_TRUE(r.AllowFillCharacterInDates());
         EXPECT_FALSE(r.IgnoreEmpty005Field());  // exact "T" only
       }},
      {"BooleansDefaultFalse=FFFFFFFFFFFFFF1", [](const auto& r) { EXPECT_TRUE(r.Series4XXBecomes8XX()); }},
      {"Integers=0 0 5",
       [](const auto& r) {
         EXPECT_EQ(r.AdjustmentForObsoleteData(), 0);
         EXPECT_EQ(r.MinimumSeverityLevel1(), 0);
         EXPECT_EQ(r.MinimumSeverityLevel2(), 5);
         EXPECT_EQ(r.VgerMajorVersion(), 2001);
       }},
      {"Integers=1  1  1  2000",
       [](const auto& r) {
         EXPECT_EQ(r.MinimumSeverityLevel2(), 1);
         EXPECT_EQ(r.VgerMajorVersion(), 2000);
       }},
      {"Integers=2",
       [](const auto& r) {
         EXPECT_EQ(r.AdjustmentForObsoleteData(), 2);
         EXPECT_EQ(r.MinimumSeverityLevel1(), 0);
         EXPECT_EQ(r.MinimumSeverityLevel2(), 0);
       }},
      {"Integers=2.5 x3 1999", [](const auto& r) {
         EXPECT_EQ(r.AdjustmentForObsoleteData(), 2);  // half to even
         EXPECT_EQ(r.MinimumSeverityLevel1(), 0);
         EXPECT_EQ(r.MinimumSeverityLevel2(), 1999);
       }},
  };
  // Each case writes its own file and reads it into a new object, so no case sees the values of
  // another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.general);
    writeSettings(std::string("[General]\r\n") + c.general + "\r\n");
    RulexClassUtf8 r;
    r.ReadSettings();
    c.check(r);
  }
}

// ReadSettings raises a platform::Error at the first bad value. A negative integer and an unknown
// tag-table format raise 380 with a set text. The second case raises 6.
TEST_F(RulexTest, ReadingStopsAtARejectedValue) {
  struct Case {
    const char* content;
    const char* text;
    int number;
  };
  const Case cases[] = {
      {"[General]\r\nIntegers=-1\r\n",
       "Invalid value (-1) for AdjustmentForObsoleteData property (may not be a negative number)", 380},
      {"[General]\r\nIntegers=1 99999\r\n", "", 6},
      {"[Codes]\r\nTagTableFormat=X\r\nCharacterSetIn=U\r\n", "Improper value for TagTableFormat property", 380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    writeSettings(c.content);
    RulexClassUtf8 r;
    const platform::Error e = raised([&] { r.ReadSettings(); });
    EXPECT_EQ(e.number(), c.number);
    // Only the 380 errors have their text compared.
    if (c.number == 380) {
      EXPECT_EQ(e.description(), c.text);
    }
    // No case gets as far as storing a character set. In the third, the CharacterSetIn line
    // follows the rejected one and is never applied.
    EXPECT_EQ(r.CharacterSetIn(), "");
  }
}

// "EMPTY" reads back as "856", while "NONE" is kept as written. A blank 653 digit gives the
// default "9".
TEST_F(RulexTest, TagListsAnd653DigitFromTheFile) {
  writeSettings(
      "[Tags]\r\nValidateAuthAsHoldings=EMPTY\r\nValidateBibAsHoldings=NONE\r\n"
      "[Codes]\r\nSortingIndicatorFor653Field=  \r\n");
  RulexClassUtf8 r;
  r.ReadSettings();
  EXPECT_EQ(r.ValidateAuthAsHoldings(), "856");
  EXPECT_EQ(r.ValidateBibAsHoldings(), "NONE");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  writeSettings("[Codes]\r\nSortingIndicatorFor653Field=12\r\n");
  // A second read into the same object replaces the earlier value. Of "12", only the first
  // character is kept.
  r.ReadSettings();
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "1");
}

// A writer with every kind of setting changed is checked against a new reader. Most values come
// back as set; the lines below mark where the stored form differs.
TEST_F(RulexTest, WrittenSettingsReadBackAlike) {
  RulexClassUtf8 w;
  w.setAuthUrlSubfields("856/u 857/u");
  w.setBibUrlSubfields("");
  w.setConfigurationFilePath(path("cfg"));
  w.setTagTablePath(path("tags"));
  w.setCompressedTagTablePath("");
  w.setSupplementaryAuthConfigFile("a.cfg");
  w.setSupplementaryBibConfigFile("b.cfg");
  w.setSupplementaryHoldConfigFile("h.cfg");
  w.setValidateHoldingsAsBib("");
  w.setSubjectIndicatorsOfInterest("0//7lcsh");
  w.setNucCode("ABC");
  w.setCharacterSetIn("M");
  w.setCharacterSetOut("U");
  w.setSortingIndicatorFor653Field("4");
  w.setStandardNumbersToTestForDuplication("020/a 022/a");
  w.setTableNamePrefix("LIB");
  w.setBibCharactersNotWanted("XA0{-500/a}/nbsp//#/hash/U+002A");
  w.setAdjustBibliographicPunctuationExclusions("600");
  w.setTestLeader(true);
  w.setTest041RepeatabilityPattern(true);
  w.setTestSubfieldOrder(false);
  w.setTestFieldOrder(false);
  w.setAllowFillCharacterInDates(true);
  w.setSeries4XXBecomes8XX(true);
  w.setTestAuthorityPunctuation(false);
  w.setAdjustmentForObsoleteData(3);
  w.setMinimumSeverityLevel1(2);
  w.setMinimumSeverityLevel2(4);
  w.setVgerMajorVersion(1999);
  w.WriteSettings();

  RulexClassUtf8 r;
  r.ReadSettings();
  EXPECT_EQ(r.AuthUrlSubfields(), w.AuthUrlSubfields());
  EXPECT_EQ(r.BibUrlSubfields(), "");
  EXPECT_EQ(r.HoldUrlSubfields(), "");  // written as NOTEST
  EXPECT_EQ(r.ConfigurationFilePath(), w.ConfigurationFilePath());
  EXPECT_EQ(r.TagTablePath(), w.TagTablePath());
  EXPECT_EQ(r.CompressedTagTablePath(), "");
  EXPECT_EQ(r.SupplementaryAuthConfigFile(), "a.cfg");
  EXPECT_EQ(r.SupplementaryBibConfigFile(), "b.cfg");
  EXPECT_EQ(r.SupplementaryHoldConfigFile(), "h.cfg");
  EXPECT_EQ(r.ValidateHoldingsAsBib(), "NONE");  // an empty list comes back as "NONE"
  EXPECT_EQ(r.ValidateBibAsHoldings(), w.ValidateBibAsHoldings());
  EXPECT_EQ(r.SubjectIndicatorsOfInterest(), "0//7lcsh");
  EXPECT_EQ(r.NucCode(), "ABC");
  EXPECT_EQ(r.CharacterSetIn(), "M");
  EXPECT_EQ(r.CharacterSetOut(), "U");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "4");
  EXPECT_EQ(r.StandardNumbersToTestForDuplication(), "020/a 022/a");
  // A dot is appended to the table prefix.
  EXPECT_EQ(r.TableNamePrefix(), "LIB.");
  // The hex code comes back in decimal form, and U+002A comes back as the character itself.
  EXPECT_EQ(r.BibCharactersNotWanted(), "D160{-500/a}/nbsp//#/hash/*");
  EXPECT_EQ(r.AdjustBibliographicPunctuationExclusions(), "600");
  EXPECT_TRUE(r.TestLeader());
  EXPECT_TRUE(r.Test041RepeatabilityPattern());
  EXPECT_FALSE(r.Test006());
  EXPECT_TRUE(r.TestSubfieldOrder());  // the two order switches come back on
  EXPECT_TRUE(r.TestFieldOrder());
  EXPECT_TRUE(r.AllowFillCharacterInDates());
  EXPECT_TRUE(r.Series4XXBecomes8XX());
  EXPECT_FALSE(r.TestAuthorityPunctuation());
  EXPECT_FALSE(r.MakeNoChange());
  EXPECT_EQ(r.AdjustmentForObsoleteData(), 3);
  EXPECT_EQ(r.MinimumSeverityLevel1(), 2);
  EXPECT_EQ(r.MinimumSeverityLevel2(), 4);
  EXPECT_EQ(r.VgerMajorVersion(), 1999);
  EXPECT_EQ(r.PccModelIn(), "P");
  EXPECT_EQ(r.PccModelOut(), "P");
  // Neither the write nor the read sends anything to the sink.
  EXPECT_TRUE(sink_.messages.empty());
}

// A fresh object checks all three bracket pairs and says so; written and read back, it still does,
// and a pair switched off stays off.
TEST_F(RulexTest, BracketChecksSurviveAWriteAndARead) {
  RulexClassUtf8 w;
  EXPECT_TRUE(w.TestForUnmatchedParentheses());
  EXPECT_TRUE(w.TestForUnmatchedBrackets());
  EXPECT_TRUE(w.TestForUnmatchedBraces());
  EXPECT_EQ(A::openingMarks(w), "([{");
  EXPECT_EQ(A::closingMarks(w), ")]}");
  w.WriteSettings();
  RulexClassUtf8 r;
  r.ReadSettings();
  EXPECT_TRUE(r.TestForUnmatchedParentheses());
  EXPECT_TRUE(r.TestForUnmatchedBrackets());
  EXPECT_TRUE(r.TestForUnmatchedBraces());
  EXPECT_EQ(A::openingMarks(r), "([{");
  EXPECT_EQ(A::closingMarks(r), ")]}");

  // Turning the square-bracket check off removes its pair from both mark strings. This write
  // replaces the file that w wrote.
  r.setTestForUnmatchedBrackets(false);
  r.WriteSettings();
  RulexClassUtf8 again;
  again.ReadSettings();
  EXPECT_TRUE(again.TestForUnmatchedParentheses());
  EXPECT_FALSE(again.TestForUnmatchedBrackets());
  EXPECT_EQ(A::openingMarks(again), "({");
  EXPECT_EQ(A::closingMarks(again), ")}");
}

}  // namespace
