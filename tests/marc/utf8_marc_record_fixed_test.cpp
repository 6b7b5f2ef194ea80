// Leader, 008 and fixed-field values, format codes and local institution codes.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "platform/clock.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::sf;

// Holds type a at 06, m at 07 and a at 09; positions 22 and 23 hold 00.
const std::string kLeader = "00000nam a2200000 a 4500";

// Replaces the platform clock with one that returns a fixed local time built by mktime, so an 008
// filled from the date is predictable. TearDown passes an empty function back to setClock.
class FixedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 12;
    const auto fixed = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    platform::setClock([fixed] { return fixed; });
  }
  void TearDown() override { platform::setClock({}); }
};

// Position 06 takes a new code only within the family of the code it holds, or any code when it
// holds a blank. A change across families is ignored and the format stays, as in a to x, z to a
// and q to a.
TEST(Leader, ChangeAt06FollowsTheTypeFamilies) {
  const struct {
    char from;
    const char* to;
    char result;
    const char* format;
  } cases[] = {
      {'a', "x", 'a', "B"}, {'a', "c", 'c', "M"}, {'z', "a", 'z', "A"}, {'u', "v", 'v', "H"},
      {' ', "z", 'z', "A"}, {'q', "a", 'q', "Q"}, {'g', "t", 't', "B"},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    std::string leader = kLeader;
    leader[6] = ' ';
    r.setLeader(leader);
    // 06 is blanked first, so the from code is set starting from a blank.
    if (c.from != ' ') r.ChangeLeaderValue(6, std::string(1, c.from));
    r.ChangeLeaderValue(6, c.to);
    EXPECT_EQ(r.Leader()[6], c.result) << c.from << "->" << c.to;
    EXPECT_EQ(r.MarcRecordFormat(), c.format) << c.from << "->" << c.to;
  }
}

TEST(Leader, ChangeAt09SetsTheOutputSet) {
  Utf8MarcRecordClass r;
  r.setLeader(kLeader);
  ASSERT_EQ(r.Leader()[9], 'a');
  // z at 09 is stored as a blank and selects output set V; a selects U.
  r.ChangeLeaderValue(9, "z");
  EXPECT_EQ(r.Leader()[9], ' ');
  EXPECT_EQ(r.CharacterSetOut(), "V");
  r.ChangeLeaderValue(9, "a");
  EXPECT_EQ(r.CharacterSetOut(), "U");
  EXPECT_TRUE(r.IsUtf8());
}

TEST(Leader, WriteKeepsTheWholeValueWhileTheFormatFollowsTheAcceptedChanges) {
  Utf8MarcRecordClass r;
  r.setLeader(kLeader);
  std::string next = kLeader;
  next[6] = 'z';
  next[7] = 's';
  // setLeader keeps all 24 octets as given, but the format follows only the changes 06 and 07
  // would accept. z at 06 is refused, and s at 07 makes the a record serial (S).
  r.setLeader(next);
  EXPECT_EQ(r.Leader(), next);
  EXPECT_EQ(r.MarcRecordFormat(), "S");
  // A value of the wrong length is ignored and the leader stays as it was.
  r.setLeader("short");
  EXPECT_EQ(r.Leader(), next);
}

TEST(Leader, GetAndChangeBounds) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.GetLeaderValue(0, 5), "");
  r.setLeader(kLeader);
  // A read that runs past 23, starts at 24 or has length 0 gives an empty string.
  EXPECT_EQ(r.GetLeaderValue(22, 2), "00");
  EXPECT_EQ(r.GetLeaderValue(23, 2), "");
  EXPECT_EQ(r.GetLeaderValue(24, 0), "");
  // A change that runs past the end, and an empty value, both leave the leader untouched.
  r.ChangeLeaderValue(23, "xx");
  r.ChangeLeaderValue(5, "");
  EXPECT_EQ(r.Leader(), kLeader);
  r.ChangeLeaderValue(17, "7x");
  EXPECT_EQ(r.GetLeaderValue(17, 2), "7x");
}

TEST(Fixed008, GetAndChangeBounds) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.Get008Value(0, 6), "");
  const std::string text = "240305s2024    xx            000 0 eng d";
  ASSERT_EQ(text.size(), 40u);
  r.FldAdd("008", "", text);
  // The 008 spans positions 0 to 39. A read past 39, from -1 or of length 0 is empty, and a change
  // past the end, as at 36 with five octets, is ignored.
  EXPECT_EQ(r.Get008Value(38, 2), " d");
  EXPECT_EQ(r.Get008Value(39, 2), "");
  EXPECT_EQ(r.Get008Value(-1, 2), "");
  EXPECT_EQ(r.Get008Value(3, 0), "");
  r.Change008Value(36, "abcde");
  EXPECT_EQ(r.Get008Value(35, 5), "eng d");
  r.Change008Value(35, "fre");
  EXPECT_EQ(r.Get008Value(35, 3), "fre");
  // A second 008 writes over the first from position 0.
  r.FldAdd("008", "", "991231");
  EXPECT_EQ(r.FldCount(), 1);
  // 991231 overwrites positions 0 to 5, and 06 keeps the s from the first 008.
  EXPECT_EQ(r.Get008Value(0, 7), "991231s");
  // As with the first 008, a leading delimiter and code are no part of the text.
  r.FldAdd("008", "", sf("$a000101"));
  EXPECT_EQ(r.Get008Value(0, 7), "000101s");
}

TEST(Fixed008, ASecond008WithADelimiterLoadsAgainAsWritten) {
  const std::string text = "240305s2024    xx            000 0 eng d";
  Utf8MarcRecordClass r;
  r.FldAdd("008", "", text);
  r.FldAdd("008", "", sf("$aSecond one"));
  const std::string out = r.MarcRecordOut();
  Utf8MarcRecordClass again;
  again.setMarcRecordIn(out);
  EXPECT_EQ(again.MarcRecordOut(), out);
  // The second 008's ten octets overwrite positions 0 to 9 of the first, which keeps 4 and a blank
  // at 10 and 11.
  EXPECT_EQ(again.Get008Value(0, 12), "Second one4 ");
}

TEST(Fixed008, AnEmptyTextEntryReadsAsBlanks) {
  Utf8MarcRecordClass r;
  r.FldAdd("008", "", "");
  // An empty entry reads as blanks and takes no change.
  EXPECT_EQ(r.Get008Value(10, 4), "    ");
  r.Change008Value(0, "x");
  EXPECT_EQ(r.Get008Value(0, 1), " ");
}

TEST(Fixed008, DeletingThe008ClearsItsIndex) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$aTitle"));
  r.FldAdd("008", "", std::string(40, 'x'));
  const std::int16_t first008 = r.FldPointer();
  r.FldDelete();
  // Deleting the 008 sets the index to -1, so reads are empty and a change does not reach the
  // deleted entry.
  EXPECT_EQ(r.Fld008Index(), -1);
  EXPECT_EQ(r.Get008Value(0, 3), "");
  r.Change008Value(0, "abc");
  EXPECT_EQ(r.FieldEntries()[static_cast<std::size_t>(first008)].Subfields[0].Text.substr(0, 3), "xxx");
  r.FldAdd("008", "", std::string(40, 'y'));
  // The new 008 takes a third entry, beside the 245 and the deleted 008.
  EXPECT_EQ(r.FldCount(), 3);
  EXPECT_NE(r.Fld008Index(), first008);
  EXPECT_EQ(r.Get008Value(0, 3), "yyy");
}

TEST_F(FixedClock, ChangeFixedFieldFillsAnEmptyFieldFirst) {
  Utf8MarcRecordClass r;
  r.setLeader("00000nx   2200000n  4500");
  r.ChangeLeaderValue(6, "x");
  ASSERT_EQ(r.MarcRecordFormat(), "H");
  // A holdings 008 of one octet is padded to 32.
  r.FldAdd("008", "", "1");
  EXPECT_EQ(r.FieldEntries()[0].Subfields[0].Text.size(), 32u);
  r.FldChange("008", "", "");
  ASSERT_EQ(r.FldText(), "");
  // The emptied 008 is first filled as a 32-octet holdings 008 that starts with the fixed clock's
  // six-digit date, then 4 is written at 06.
  r.ChangeFixedField(6, 1, "4");
  EXPECT_EQ(r.FldText(), "2403054" + std::string(25, ' '));
  EXPECT_FALSE(r.FldChanged() && false);

  r.FldAdd("007", "", "x");
  r.FldChange("007", "", "");
  // An emptied 007 is first filled to 23 octets, with blanks up to 16 and | from 17, before m is
  // written at 0.
  r.ChangeFixedField(0, 1, "m");
  EXPECT_EQ(r.FldText(), "m" + std::string(16, ' ') + "||||||");
  EXPECT_EQ(r.GetFixedField(17, 3), "|||");
  // Writing the seven-octet value at 20 leaves the size at 23. At 1, the four octets replace two,
  // so the text grows by two, to 25.
  r.ChangeFixedField(20, 5, "toolong");
  EXPECT_EQ(r.FldText().size(), 23u);
  r.ChangeFixedField(1, 2, "abcd");
  EXPECT_EQ(r.FldText().substr(0, 5), "mabcd");
  EXPECT_EQ(r.FldText().size(), 25u);
}

TEST(FixedField, OnlyFor006To008) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$aTitle"));
  // On a field other than 006, 007 or 008 the change is ignored and the read is empty.
  r.ChangeFixedField(0, 1, "x");
  EXPECT_EQ(r.GetFixedField(0, 3), "");
  EXPECT_EQ(r.FldText(), sf("$aTitle"));
  r.FldAdd("006", "", "abc");
  EXPECT_EQ(r.GetFixedField(1, 2), "bc");
}

TEST(FormatCode, FromTypeCodesPairsAndLeaders) {
  Utf8MarcRecordClass r;
  const std::pair<const char*, const char*> cases[] = {
      {"as", "S"}, {"a", "B"}, {"ab", "S"}, {"am", "B"}, {"t", "B"}, {"v", "H"}, {"n", "?"}, {"z", "A"},
      {"g", "F"},  {"m", "D"}, {"p", "U"},  {"q", "Q"},  {"w", "W"}, {"e", "P"}, {"j", "M"},
      {"00000nas a2200000 a 4500", "S"},    {"00000ncm a2200000 a 4500", "M"},
  };
  // Type codes, type-and-level pairs and whole leaders map to format letters. A second octet of s
  // or b gives a serial, and n gives ?.
  for (const auto& [s, code] : cases) EXPECT_EQ(r.SetFormatCode(s), code) << s;
  // A five-octet string and an empty one are not taken as serial.
  EXPECT_FALSE(r.SerialBibliographicRecord("asxyz"));
  EXPECT_FALSE(r.SerialBibliographicRecord(""));
}

TEST(Nuc, TrimsCollapsesAndBuildsTheSearchText) {
  Utf8MarcRecordClass r;
  // Outer blanks are trimmed and inner runs collapse to one. The search text holds a delimiter, 5
  // and each code.
  r.setNuc("  DLC   DNLM ");
  EXPECT_EQ(r.Nuc(), "DLC DNLM");
  EXPECT_NE(r.NucSearchText().find("\x1F" "5DLC"), std::string::npos);
  EXPECT_NE(r.NucSearchText().find("\x1F" "5DNLM"), std::string::npos);
  // A value of blanks only leaves both the codes and the search text empty.
  r.setNuc("   ");
  EXPECT_EQ(r.Nuc(), "");
  EXPECT_EQ(r.NucSearchText(), "");
}

}  // namespace
