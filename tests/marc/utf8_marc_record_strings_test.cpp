// Field-text helpers the model uses: collapsing repeated strings and removing delimiters.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::D;

TEST(FieldTextHelpers, RemoveRepeatedCharactersCollapsesRuns) {
  struct Case {
    std::string text;
    std::string what;
    std::string expected;
  };
  const Case cases[] = {
      {"a    b  c", " ", "a b c"},
      {"1000 0", "0", "10 0"},
      {"  ", " ", " "},
      {"", " ", ""},
      {"abc", "", "abc"},  // an empty search text returns the text
      {"xababab y", "ab", "xab y"},
      {"abaabaaba", "aba", "aba"},
      {"aaaaa", "aa", "aaa"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) EXPECT_EQ(r.RemoveRepeatedCharacters(c.text, c.what), c.expected) << c.text;
}

TEST(FieldTextHelpers, RemoveDelimitersByReplacement) {
  struct Case {
    std::string text;
    std::string replacement;
    std::string expected;
  };
  const Case cases[] = {
      {D + "aabc" + D + "bdef", "", " abc def"},
      {D + "aabc" + D + "bdef", " ", " abc def"},
      {D + "aabc" + D + "bdef", "|", "|aabc|bdef"},
      {D + "aabc" + D + "bdef", D, "$aabc$bdef"},
      {"abc" + D, "", "abc "},
      {D + D + "ab", "", " ab"},
      {"", "|", ""},
      // A replacement holding the delimiter is not searched again.
      {"x" + D + "y", "<" + D + ">", "x<" + D + ">y"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) EXPECT_EQ(r.RemoveDelimiters(c.text, c.replacement), c.expected) << c.text;
}

}  // namespace
