/*
 * Tests how ReadAdditionalConfigurationDiacritics turns a diacritics file into a table of single
 * marks and a table of combinations, read back through the test-access helpers. expectEntry
 * compares each entry field by field against an Expected row. The same fixture is read in
 * eight-bit mode and, after setCharacterSetOut("U"), in UTF-8 mode, where the mark octets become
 * UTF-8 sequences while names and bases stay. Other cases read a file of raw octets and read the
 * same folder twice to show the tables are rebuilt, not appended to. The last case reads the
 * sample configuration and rules in both character sets and expects no messages.
 */
#include <gtest/gtest.h>

#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

// One row of what a table entry should hold. Bases keep the blanks around and between the letters,
// as in " a e i o u ".
struct Expected {
  const char* name;
  std::string diacritic;
  std::string bases;
  bool pair, first, second;
};

// SCOPED_TRACE labels any failure with the entry's name, since two ligature rows share one name
// and differ only in their half flags.
void expectEntry(const DiacriticEntry& e, const Expected& x) {
  SCOPED_TRACE(x.name);
  EXPECT_EQ(e.Name, x.name);
  EXPECT_EQ(e.Diacritic, x.diacritic);
  EXPECT_EQ(e.BaseCharacters, x.bases);
  EXPECT_EQ(e.PairFlag, x.pair);
  EXPECT_EQ(e.FirstHalf, x.first);
  EXPECT_EQ(e.SecondHalf, x.second);
}

TEST_F(RulexTest, DiacriticsInEightBitMode) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config"));
  r.ReadAdditionalConfigurationDiacritics();
  ASSERT_EQ(A::singleCount(r), 8);
  const Expected singles[] = {
      {"acute", "\xE2", " a e i o u ", false, false, false},
      {"ligature", "\xEB", " ts dz ", true, true, false},
      {"ligature", "\xEC", " ts dz ", true, false, true},
      {"grave", "\xE1", " a e ", false, false, false},
      {"coded bases", "\xE5", " A  b ", false, false, false},  // &H0042 alone is removed in 8-bit mode
      {" #not a comment", "\xE6", " a ", false, false, false},
      {"caron", "\xE9", " c s z ", false, false, false},  // [double] does not switch
      {"tilde", "\xE4", " n ", false, false, false},      // a later header switches back
  };
  // Entries are numbered from 1, so row i of singles is entry i + 1. allSingleDiacritics is the
  // eight marks joined in table order.
  for (std::size_t i = 0; i < std::size(singles); ++i) expectEntry(A::single(r, i + 1), singles[i]);
  EXPECT_EQ(A::allSingleDiacritics(r), "\xE2\xEB\xEC\xE1\xE5\xE6\xE9\xE4");

  ASSERT_EQ(A::combinationCount(r), 2);
  expectEntry(A::combination(r, 1), {"circumflex and acute", "\xE3\xE2", " a e  ", false, false, false});
  expectEntry(A::combination(r, 2), {"pairs", "\xE3\xE1", " ae o ", true, false, false});
  // Each combination key is its two mark octets between colons, so E3 E2 gives :E3E2:, and the
  // keys follow one another in table order.
  EXPECT_EQ(A::combinationKeys(r), ":\xE3\xE2::\xE3\xE1:");
}

TEST_F(RulexTest, DiacriticsInUtf8Mode) {
  RulexClassUtf8 r;
  r.setCharacterSetOut("U");
  r.setConfigurationFilePath(fixturePath("validate/config"));
  r.ReadAdditionalConfigurationDiacritics();
  ASSERT_EQ(A::singleCount(r), 8);
  expectEntry(A::single(r, 1), {"acute", "\xCC\x81", " a e i o u ", false, false, false});
  expectEntry(A::single(r, 2), {"ligature", "\xEF\xB8\xA0", " ts dz ", true, true, false});
  expectEntry(A::single(r, 3), {"ligature", "\xEF\xB8\xA1", " ts dz ", true, false, true});
  // In UTF-8 mode the coded base &H0042 is kept as B, while the eight-bit read above drops it.
  expectEntry(A::single(r, 5), {"coded bases", "\xCC\x84", " A B b ", false, false, false});
  // On a combination line the six-character code token is removed.
  expectEntry(A::combination(r, 1), {"circumflex and acute", "\xCC\x82\xCC\x81", " a e  ", false, false, false});
  // In UTF-8 the first key is a colon, two two-octet combining marks and a colon, so it spans the
  // first six octets.
  EXPECT_EQ(A::combinationKeys(r).substr(0, 6), ":\xCC\x82\xCC\x81:");
}

TEST_F(RulexTest, DiacriticsWithRawOctetsAndLineFeeds) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config-octets"));
  r.ReadAdditionalConfigurationDiacritics();
  ASSERT_EQ(A::singleCount(r), 2);
  expectEntry(A::single(r, 1), {"acute", "\xE2", " a \xB2 \xC1 ", false, false, false});
  // Octets above 0x7F in the base list are kept as they are in eight-bit mode.
  expectEntry(A::single(r, 2), {"ring", "\xEA", " \xB2\xC1 a ", true, false, false});
}

TEST_F(RulexTest, DiacriticsRebuiltByEveryReading) {
  RulexClassUtf8 r;
  r.setConfigurationFilePath(fixturePath("validate/config"));
  r.ReadAdditionalConfigurationDiacritics();
  r.ReadAdditionalConfigurationDiacritics();
  EXPECT_EQ(A::singleCount(r), 8);
  EXPECT_EQ(A::combinationCount(r), 2);
  EXPECT_EQ(A::allSingleDiacritics(r).size(), 8u);
  // The test's own folder holds no diacritics file, so this read empties both tables and the
  // strings built from them.
  r.setConfigurationFilePath(folder_.string());  // no file: the tables are emptied
  r.ReadAdditionalConfigurationDiacritics();
  EXPECT_EQ(A::singleCount(r), 0);
  EXPECT_EQ(A::allSingleDiacritics(r), "");
  EXPECT_EQ(A::combinationKeys(r), "");
}

}  // namespace

namespace {

TEST_F(RulexTest, SampleConfigurationReadsCleanly) {
  for (const char* set : {"M", "U"}) {
    SCOPED_TRACE(set);
    RulexClassUtf8 r;
    r.setCharacterSetOut(set);
    r.setConfigurationFilePath(std::string(CORVEX_DATA_DIR) + "/validation");
    A::readAdditionalConfiguration(r);
    A::readRules(r);
    EXPECT_TRUE(sink_.messages.empty());
    EXPECT_EQ(A::singleCount(r), 29);  // 25 marks and two two-part diacritics
    EXPECT_EQ(A::combinationCount(r), 14);  // with ALA-LC Thai macron and right cedilla, either order
    EXPECT_EQ(A::codedSubfieldList(r),
              "B041/a,B041/b,B041/d,B041/e,B041/f,B041/g,B041/h,B043/a,B650/2,B651/2,B655/2,B040/b,B044/a,B047/a,"
              "B048/a,B533/7,B539/a,B539/b,B539/c,B539/d,B539/e,B539/f,B539/g,B773/7,B776/7,B780/7,B785/7,A400/w,"
              "A410/w,A450/w,A500/w,A510/w,A550/w,A700/w,A710/w,A750/w,B041/j");
    // Reading the rules also fills error slot 44's second severity and the B tags' field order
    // with its extended last position.
    EXPECT_EQ(A::errorSlot(r, 44).SeverityCode2, 5);
    EXPECT_EQ(A::tags(r, 'B').FieldOrder, "TTTTTGITTG");
    EXPECT_EQ(A::tags(r, 'B').ExtendedFieldOrderLast, 10);
  }
}

}  // namespace
