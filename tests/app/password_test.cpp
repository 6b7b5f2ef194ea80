#include "common/password.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "settings_folder_test.h"

namespace {

std::vector<long> numbersOf(const std::string& stored) {
  std::istringstream in(stored);
  std::vector<long> numbers;
  for (long n; in >> n;) numbers.push_back(n);
  return numbers;
}

class PasswordTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    Password::ResetCallCounter();
  }
};

TEST_F(PasswordTest, RoundTripsAndStoredShapes) {
  struct Case {
    std::string clear;
    std::string readBack;
    std::size_t numbers;
  };
  const Case cases[] = {
      {"", "", 0},
      {"     ", "", 11},
      {"abc", "abc", 11},
      {"  pass word  ", "pass word", 11},
      {"exactly10!", "exactly10!", 11},
      {"a much longer pass phrase", "a much longer pass phrase", 26},
      {"\x01\xE9\xFF\x80 x", "\x01\xE9\xFF\x80 x", 11},
  };
  for (const auto& c : cases) {
    const std::string stored = Password::Scramble(c.clear);
    const auto numbers = numbersOf(stored);
    EXPECT_EQ(numbers.size(), c.numbers) << c.clear;
    if (!numbers.empty()) {
      EXPECT_EQ(numbers[4], static_cast<long>(c.readBack.size()) + Password::DefaultParameters().marker) << c.clear;
      EXPECT_NE(stored.front(), ' ');
      EXPECT_NE(stored.back(), ' ');
    }
    EXPECT_EQ(Password::Unscramble(stored), c.readBack) << c.clear;
  }
}

TEST_F(PasswordTest, ShortPasswordsTakeAnotherPaddingEachCallLongOnesDoNot) {
  // Nine calls make a cycle: no two successive stored forms of a short password are alike.
  std::string previous = Password::Scramble("secret");
  for (int i = 0; i < 12; ++i) {
    const std::string next = Password::Scramble("secret");
    EXPECT_NE(next, previous) << "call " << i + 2;
    EXPECT_EQ(Password::Unscramble(next), "secret");
    previous = next;
  }
  const std::string longForm = Password::Scramble("0123456789ab");
  EXPECT_EQ(Password::Scramble("0123456789ab"), longForm);
  EXPECT_EQ(Password::Unscramble(longForm), "0123456789ab");
}

TEST_F(PasswordTest, ClearValuesPassTheUnscramblerUnchanged) {
  for (std::string clear : {"abc", "x 1", "1 x", "12345", " 1a2 ", "hunter2"})
    EXPECT_EQ(Password::Unscramble(clear), clear);
}

TEST_F(PasswordTest, GoldenFormsPinTheDefaultParameters) {
  // No filler: shift 37 alternately up and down, marker 12 + 53 before the fifth character.
  EXPECT_EQ(Password::Scramble("Correct:Bat1"), "104 74 151 77 65 64 136 79 95 29 134 79 86");
  // Calls 1 and 2 of a cycle: filler 1 as it stands ("2#Vx9Lc"), then filler 2 rotated by
  // four ("Ne1Ht4$").
  Password::ResetCallCounter();
  EXPECT_EQ(Password::Scramble("abc"), "87 -2 123 83 56 20 113 62 134 61 136");
  EXPECT_EQ(Password::Scramble("abc"), "115 64 86 35 56 79 89 -1 134 61 136");
}

TEST_F(PasswordTest, UndecodableFormsComeBackUnchanged) {
  for (std::string stored : {"1 2 3 4 60 6 7 8 9 10 11",          // codes below 0
                             "900 2 300 40 60 60 60 60 60 60 60",  // codes above 255
                             "100 100 100 100 10 100 100 100 100 100 100"}) {  // negative length
    EXPECT_FALSE(Password::TryUnscramble(stored).has_value()) << stored;
    EXPECT_EQ(Password::Unscramble(stored), stored);
  }
}

TEST_F(PasswordTest, AnotherParameterSettingChangesTheFormsAndStillRoundTrips) {
  const std::string defaultLong = Password::Scramble("0123456789ab");
  Password::ResetCallCounter();
  const std::string defaultShort = Password::Scramble("abc");

  writeFile(std::string(Password::kSettingsFile),
            "[Password]\r\nFiller1=ABCDEFGHIJK\r\nShift=11\r\nMarker=200\r\nRotation=10\r\n");
  platform::profile::clearCache();
  const auto p = Password::CurrentParameters();
  EXPECT_EQ(p.fillers[0], "ABCDEFGHIJK");
  EXPECT_EQ(p.fillers[1], Password::DefaultParameters().fillers[1]);
  EXPECT_EQ(p.shift, 11);
  EXPECT_EQ(p.marker, 200);
  EXPECT_EQ(p.rotation, 10);

  Password::ResetCallCounter();
  const std::string otherShort = Password::Scramble("abc");
  const std::string otherLong = Password::Scramble("0123456789ab");
  EXPECT_NE(otherShort, defaultShort);
  EXPECT_NE(otherLong, defaultLong);
  EXPECT_EQ(numbersOf(otherShort)[4], 203);
  EXPECT_EQ(Password::Unscramble(otherShort), "abc");
  EXPECT_EQ(Password::Unscramble(otherLong), "0123456789ab");
}

TEST_F(PasswordTest, OutOfRangeParameterValuesTakeTheirDefaults) {
  writeFile(std::string(Password::kSettingsFile),
            "[Password]\r\nFiller1=short\r\nShift=-4\r\nMarker=x\r\nRotation=11\r\n");
  platform::profile::clearCache();
  const auto p = Password::CurrentParameters();
  const auto& d = Password::DefaultParameters();
  EXPECT_EQ(p.fillers, d.fillers);
  EXPECT_EQ(p.shift, d.shift);
  EXPECT_EQ(p.marker, d.marker);
  EXPECT_EQ(p.rotation, d.rotation);
}

}  // namespace
