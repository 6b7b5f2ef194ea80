#include <gtest/gtest.h>

#include "marc/character_set_detection.h"

namespace {

// A record string: a 24-octet leader (position 09 as given) followed by the data octets.
std::string recordWith(const std::string& data, char position09 = ' ') {
  std::string leader = "00000nam  2200000   4500";
  leader[9] = position09;
  return leader + data;
}

TEST(CharacterizeRecordString, LettersByOctetClasses) {
  struct Case {
    std::string data;
    const char* expected;
  };
  const Case cases[] = {
      {"abc\x1E\x1F" "a\x1D", "M"},
      {"\x1B\xE1", "M"},
      {"\x1B\xC1", "O"},
      {"\xC0", "Y"},
      {"\xBE", "X"},
      {"\xBE\x1B", "O"},
      {"\xBE\xD0", "V"},
      {"\xBE\xC7", "X"},  // C7 alone does not prove the Voyager set
      {"\x90\x1B", "X"},
      {"\x90", "V"},
      {"\xC0\x90", "V"},
      {"\xC0\x90\x1B", "O"},
      {"a\x88" "b\x89\x88", "M Illegal character(s): 136 137"},
      {std::string("\x1C" "x\x00", 3), "M Illegal character(s): 0 28"},
      {"\xFF\x90", "V Illegal character(s): 255"},
      {"Stra\xC7" "e \xC8", "M"},  // MARC-8 eszett and euro alone
      {"\xC7\xC0", "Y"},
      {"\xC7\x90", "V"},
  };
  for (const auto& c : cases) EXPECT_EQ(marc::CharacterizeRecordString(recordWith(c.data)), c.expected) << c.expected;
}

TEST(CharacterizeRecordString, LeaderDecidesUtf8AndIsNeverCounted) {
  EXPECT_EQ(marc::CharacterizeRecordString(recordWith("\x90\xFF", 'a')), "U");
  EXPECT_EQ(marc::CharacterizeRecordString(recordWith("", 'A')), "M");
  std::string leaderOnly = recordWith("");
  leaderOnly[5] = '\x90';
  leaderOnly[6] = '\x00';
  EXPECT_EQ(marc::CharacterizeRecordString(leaderOnly), "M");
  EXPECT_EQ(marc::CharacterizeRecordString(""), "M");
  EXPECT_EQ(marc::CharacterizeRecordString("short\x90"), "M");
}

}  // namespace
