// Windows-1252 text into the record's encoding.
#include <gtest/gtest.h>

#include <string>

#include "charsets_test_support.h"

namespace {

using namespace charsets_test;

TEST(RecordWindows1252, IntoEachEncoding) {
  const std::string E = kEsc;
  struct Case {
    std::string in;
    std::string marc8;    // under "M" and "O"
    std::string voyager;  // under "V"
    std::string utf8;     // under "U"
  };
  const Case cases[] = {
      {"abc\x1F" "d", "abc\x1F" "d", "abc\x1F" "d", "abc\x1F" "d"},
      {"Caf\xE9", "Caf\xE2" "e", "Caf\xE2" "e", "Cafe\xCC\x81"},
      {"\xC7" "a", "\xF0" "Ca", "\xF0" "Ca", "C\xCC\xA7" "a"},
      {"a\xDF" "e", "asse", "asse", "a\xC3\x9F" "e"},
      {"\x80" "5\xBD", "euro51/2", "euro51/2", "euro51/2"},
      {"\xB0\xB2", "\xC0" + E + "p2" + E + "s", "\x90\xC2", "\xC2\xB0\xC2\xB2"},
      {"\xBA", E + "p0" + E + "s", "\xC0", "\xE2\x81\xB0"},
      {"\xB7\x91\xB8", "*\xE1\xF7", "*\xE1\xF7", "*\xCC\x80\xCC\xA6"},
      {"\xA0\x81\x8D\x95", "", "", ""},
      {"\xC0\xC1", "\xE1" "A\xE2" "A", "\xE1" "A\xE2" "A", "A\xCC\x80" "A\xCC\x81"},
      // A bare accent precedes its letter in the 8-bit sets and follows it in UTF-8.
      {"\x1F" "a\x91" "a la carte \xB4" "etude", "\x1F" "a\xE1" "a la carte \xE2" "etude",
       "\x1F" "a\xE1" "a la carte \xE2" "etude", "\x1F" "aa\xCC\x80 la carte e\xCC\x81tude"},
      {"\x88\xB4\xE9\xA8\x1F" "b", "\xE3\xE2\xE2" "e\xE8\x1F" "b", "\xE3\xE2\xE2" "e\xE8\x1F" "b",
       "e\xCC\x82\xCC\x81\xCC\x81\xCC\x88\x1F" "b"},
      {"\x8A\x9F\x92\x94", "\xE9S\xE8Y\xA7\xB7", "\xE9S\xE8Y\xA7\xB7", "S\xCC\x8CY\xCC\x88\xCA\xB9\xCA\xBA"},
  };
  for (const Case& c : cases) {
    for (const char* set : {"M", "O", "L", "V", "U"}) {
      Utf8MarcRecordClass r;
      r.setCharacterSetOut(set);
      // Any set other than "U" or "V" is checked against the MARC-8 column.
      const std::string& expected = set[0] == 'U' ? c.utf8 : set[0] == 'V' ? c.voyager : c.marc8;
      EXPECT_EQ(r.MsoftAscii2Marc(c.in), expected) << "under " << set;
    }
  }
}

}  // namespace
