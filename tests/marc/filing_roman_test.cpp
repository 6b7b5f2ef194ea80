// Roman numerals and the first year in a text.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

// Digit spellings per place, written out: [place][digit] for the subtractive and additive forms.
const std::array<std::array<const char*, 10>, 3> kSubtractive = {{
    {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
    {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
    {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
}};
// The additive spellings repeat a numeral four times in place of the subtractive pair.
const std::array<std::array<const char*, 10>, 3> kAdditive = {{
    {"", "I", "II", "III", "IIII", "V", "VI", "VII", "VIII", "VIIII"},
    {"", "X", "XX", "XXX", "XXXX", "L", "LX", "LXX", "LXXX", "LXXXX"},
    {"", "C", "CC", "CCC", "CCCC", "D", "DC", "DCC", "DCCC", "DCCCC"},
}};

// Each bit of the choice picks the additive or subtractive spelling for one place, and thousands
// are a run of M. For example, 1994 with choice 1 gives "MCMXCIIII". ASSERT stops at the first
// failure so a broken reader does not flood the output.
TEST(FilingRoman, EveryValueInEverySpelling) {
  const Utf8MarcRecordClass r;
  for (int v = 1; v <= 3999; ++v) {
    const int digits[3] = {v % 10, (v / 10) % 10, (v / 100) % 10};
    for (int choice = 0; choice < 8; ++choice) {
      std::string text(static_cast<std::size_t>(v / 1000), 'M');
      for (int place = 2; place >= 0; --place)
        text += ((choice >> place) & 1 ? kAdditive : kSubtractive)[static_cast<std::size_t>(place)]
                                                                 [static_cast<std::size_t>(digits[place])];
      ASSERT_TRUE(r.IsThisARomanNumeral(text)) << text;
      ASSERT_EQ(r.RomanNumberValue(text), v) << text;
    }
  }
}

// The value reader is looser than the check. Blanks are skipped, so " X IV " gives 14, and "IIX"
// gives 8. Lower case, empty text and a trailing period give 0. "IIIIIIV" gives -1.
TEST(FilingRoman, Values) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"MCMXCIX", 1999}, {"XIV", 14}, {"IIX", 8}, {"xiv", 0}, {"", 0}, {" X IV ", 14}, {"XIV.", 0}, {"IIIIIIV", -1},
  };
  const Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.RomanNumberValue(c.text), c.value) << c.text;
}

TEST(FilingRoman, RejectedSpellings) {
  const Utf8MarcRecordClass r;
  // The check refuses blanks that the value reader skips, along with repeated V or D, wrong
  // subtractive pairs and any other letter.
  for (const char* text : {"IIX", "VX", "XIIIII", "IC", "MCMC", "xiv", " XIV", "X IV", "XIV.", "IIIIIIV", "IIIIIIIIIIV",
                           "VV", "DD", "ABC", "XIVA", "MCMXCIXI"})
    EXPECT_FALSE(r.IsThisARomanNumeral(text)) << text;
  // Empty text passes the check, and MMMM shows thousands have no upper limit in it.
  EXPECT_TRUE(r.IsThisARomanNumeral(""));
  EXPECT_TRUE(r.IsThisARomanNumeral("MMMM"));
}

TEST(FilingRoman, AbsurdLengthsAreRefusedWithoutError) {
  const Utf8MarcRecordClass r;
  const std::string huge(3'000'000, 'M');  // 3 000 000 000, beyond 32 bits
  // The check only returns false here; the value reader must throw a platform::Error numbered
  // kOverflow. Any other exception type escapes the catch and fails the test.
  EXPECT_FALSE(r.IsThisARomanNumeral(huge));
  EXPECT_FALSE(r.IsThisARomanNumeral(std::string(100'000, 'I') + "V"));
  EXPECT_FALSE(r.IsThisARomanNumeral(std::string(5000, 'I')));
  try {
    r.RomanNumberValue(huge);
    ADD_FAILURE() << "no overflow";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::kOverflow);
  }
}

// The result is the rest of the text from the first number that qualifies. When none does, the
// whole text comes back. Leading zeros are skipped ("01234" gives "1234 y"). An ordinal such as
// "1st", or a number that is the whole text, does not qualify.
TEST(FilingRoman, FindDateInString) {
  const struct {
    const char* text;
    const char* found;
  } cases[] = {
      {"ca. 1850", "1850"},
      {"Vol. 12, no. 3", "12, no. 3"},
      {"no date", "no date"},
      {"abc", "abc"},
      {"v. 0123", "v. 0123"},          // a number beginning with 0 does not start a year
      {"v. 0123 of 1999", "1999"},
      {"x 01234 y", "1234 y"},
      {"no. 5 (1999)", "1999)"},
      {"1st ed.", "1st ed."},
      {"12", "12"},
      {"ab 7", "ab 7"},                 // the digit stands among the last three characters
      {"", ""},
  };
  const Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.FindDateInString(c.text), c.found) << c.text;
}

}  // namespace
