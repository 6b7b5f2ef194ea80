// Small tests of heading texts: $v/$x equivalence, brackets and closing punctuation, subject
// systems.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

TEST_F(VerificationTest, HeadingTextTestsAsOneTable) {
  V v;
  struct Case {
    const char* name;
    std::function<bool()> test;
    bool expected;
  } cases[] = {
      {"same subdivision coded v and x",
       [&] { return TA::SubjectVXEquivalent(v, "\x1F" "aArt\x1FvPeriodicals", "\x1F" "aArt\x1FxPeriodicals"); }, true},
      {"equal texts", [&] { return TA::SubjectVXEquivalent(v, "\x1F" "aArt", "\x1F" "aArt"); }, true},
      {"case or punctuation only",
       [&] { return TA::SubjectVXEquivalent(v, "\x1F" "aArt\x1FxHistory.", "\x1F" "aART\x1FxHistory"); }, false},
      {"v/x and punctuation",
       [&] { return TA::SubjectVXEquivalent(v, "\x1F" "aArt\x1FvPeriodicals.", "\x1F" "aArt\x1FxPeriodicals"); }, true},
      {"another subdivision",
       [&] { return TA::SubjectVXEquivalent(v, "\x1F" "aArt\x1FvHistory", "\x1F" "aArt\x1FxCriticism"); }, false},
      {"brackets and full stop",
       [&] { return TA::TextsMatchIgnoringBrackets(v, "[Smith, John]", "Smith, John") && TA::TextsMatchIgnoringBrackets(v, "[Title].", "Title"); },
       true},
      {"brackets only in the authority",
       [&] { return TA::TextsMatchIgnoringBrackets(v, "Title", "[Title]"); }, false},
      {"full stop before a title",
       [&] {
         return TA::TextsMatchIgnoringBrackets(v, "\x1F" "aSmith, John.\x1FtWorks", "\x1F" "aSmith, John\x1FtWorks");
       },
       true},
      {"full stop inside closing quotation",
       [&] { return TA::TextsMatchIgnoringBrackets(v, "Song \"Blue.\"", "Song \"Blue\""); }, true},
      {"other texts", [&] { return TA::TextsMatchIgnoringBrackets(v, "Title", "Titles"); }, false},
      {"z and z with two codes", [] { return TA::SubjectSystemsAgree("z", "z", "gnd", "rvm"); }, false},
      {"z and z with one code", [] { return TA::SubjectSystemsAgree("z", "z", "gnd", "gnd"); }, true},
      {"a and blank", [] { return TA::SubjectSystemsAgree("a", " ", "", ""); }, true},
      {"a and b", [] { return TA::SubjectSystemsAgree("a", "b", "", ""); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(), c.expected) << c.name;
  EXPECT_EQ(TA::NameKindForTag("600"), "p");
  EXPECT_EQ(TA::NameKindForTag("151"), "c");
  EXPECT_EQ(TA::NameKindForTag("711"), "m");
  EXPECT_EQ(TA::NameKindForTag("650"), "");
}

}  // namespace
