#include <gtest/gtest.h>

#include <random>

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

// Mostly plain text with a few octets of every class, at every offset and length around the
// sixteen-octet steps: the skipping scan finds what the octet-by-octet scan finds.
TEST(CharacterizeRecordString, SkippingScanMatchesOctetByOctet) {
  std::mt19937 random(20261214);
  const std::string rare = std::string("\x00\x1B\x1C\x7F\x88\x90\xA0\xBE\xC0\xC7\xC8\xD0\xE1\xFF", 14);
  for (int n = 0; n < 4000; ++n) {
    std::string data(random() % 70, ' ');
    for (char& c : data) c = static_cast<char>(0x1D + random() % (0x7F - 0x1D));
    for (unsigned k = random() % 4; k > 0 && !data.empty(); --k)
      data[random() % data.size()] = random() % 2 ? rare[random() % rare.size()] : static_cast<char>(random() % 256);
    const std::string record = recordWith(data, random() % 8 == 0 ? 'a' : ' ');
    ASSERT_EQ(marc::CharacterizeRecordString(record), marc::CharacterizeRecordStringByOctet(record)) << n;
    for (std::size_t cut = 0; cut < record.size(); cut += 7)
      ASSERT_EQ(marc::CharacterizeRecordString(std::string_view(record).substr(0, cut)),
                marc::CharacterizeRecordStringByOctet(std::string_view(record).substr(0, cut)));
  }
}

}  // namespace
