#include <gtest/gtest.h>

#include <string>

#include "marc/readable_text.h"

namespace {

TEST(ReadableText, RecordTextOfEachSetBecomesUtf8) {
  struct Case {
    const char* set;
    std::string text, utf8;
  } cases[] = {
      {"U", "imprim\xC3\xA9" "e", "imprim\xC3\xA9" "e"},
      {"U", "imprim\xE2" "ee", "imprim\xEF\xBF\xBD" "ee"},
      {"", "\xFF", "\xEF\xBF\xBD"},  // no set: taken as UTF-8
      {"M", "imprim\xE2" "ee", "imprime\xCC\x81" "e"},    // MARC-8 acute before its letter
      {"V", "imprim\xE2" "ee", "imprime\xCC\x81" "e"},
      {"L", "imprim\xE9" "e", "imprime\xCC\x81" "e"},     // Windows-1252 é
      {"M", "Plain & simple", "Plain & simple"},           // ASCII stays as it is
      {"M", "\x1B(2\x60\x61\x1B(B", "\xD7\x90\xD7\x91"},  // an escape to Hebrew
      // C0 to C6: in MARC-8 degree, script l, sound recording copyright, copyright, sharp,
      // inverted question and exclamation marks; in the Voyager set superscripts.
      {"M", "\xC0\xC1\xC2\xC3\xC4\xC5\xC6",
       "\xC2\xB0\xE2\x84\x93\xE2\x84\x97\xC2\xA9\xE2\x99\xAF\xC2\xBF\xC2\xA1"},
      {"V", "\xC0\xC3", "\xE2\x81\xB0\xC2\xB3"},
  };
  ReadableText readable;
  for (const Case& c : cases) EXPECT_EQ(readable.Utf8(c.text, c.set), c.utf8) << c.set << " " << c.text;
}

TEST(ReadableText, DebugLogLinesShowDelimitersAndTranslateEachLine) {
  struct Case {
    const char* set;
    std::string line, out;
  } cases[] = {
      {"M", "VMVF entry: 245:10:\x1F" "a98.6\xC0", "VMVF entry: 245:10:|a98.6\xC2\xB0"},
      {"U", "650: 0:\x1F" "aArt.\xFF", "650: 0:|aArt.\xEF\xBF\xBD"},
      {"L", "Rec stat: n\r\n 245:10: |a 98.6\xB0\r\n", "Rec stat: n\r\n 245:10: |a 98.6\xC2\xB0\r\n"},
      {"V", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DebugLogLine(c.line, c.set), c.out) << c.set << " " << c.line;
}

TEST(ReadableText, OctetsThatBeginNoCharacterAreReplaced) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text, out;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four octets
      {"\xC0\xAF", r + r},                       // overlong
      {"\xE0\x80\xAF", r + r + r},               // overlong
      {"\xED\xA0\x80", r + r + r},               // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
      {"\xC3", r},                               // cut short
      {"a\x80z", "a" + r + "z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WellFormedUtf8(c.text), c.out);
    EXPECT_EQ(IsWellFormedUtf8(c.text), c.out == c.text) << c.text;
  }
}

}  // namespace
