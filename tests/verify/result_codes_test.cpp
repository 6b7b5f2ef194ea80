// The order of the further authority codes, and a heading against a linked bibliographic record.

#include <algorithm>

#include "verify/result_codes.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::isoRecord;

TEST(AuthorityCodes, LettersKeepTheOrderAndComeOnce) {
  struct Case {
    std::string added;
    std::string codes;
  } cases[] = {{"@BP", "cP B@"},    {"5#IP", "cP#5I"},  {"NNN", "cN"},  {"QTAC", "cCATQ"},
               {"U@BIN5#QTAMCP", "cPCMATQ#5IUNB@"}, {"xs", "c"}};
  for (const Case& c : cases) {
    std::string codes = "c";
    for (char letter : c.added) result_codes::AddAuthorityCode(codes, letter);
    std::string expected = c.codes;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(codes, expected) << c.added;
  }
  // Every order of the same letters gives one string.
  std::string letters = "P#B@";
  std::sort(letters.begin(), letters.end());
  do {
    std::string codes = "?";
    for (char letter : letters) result_codes::AddAuthorityCode(codes, letter);
    EXPECT_EQ(codes, "?P#B@") << letters;
  } while (std::next_permutation(letters.begin(), letters.end()));
}

struct LinkedCase {
  const char* name;
  std::string tag, raw;
  std::vector<marc_test::IsoField> fields;
  std::string code;
};

TEST_F(VerificationTest, HeadingAgainstALinkedRecord) {
  const LinkedCase cases[] = {
      {"600 against a 100 with $e", "600", "$aSmith, John,$d1950-",
       {{"100", "1 $aSmith, John,$d1950-$eauthor."}, {"245", "10$aA book."}}, "+"},
      {"$q after the dates", "600", "$aSmith, John,$d1950-",
       {{"100", "1 $aSmith, John,$d1950-$q(John Q.)"}, {"245", "10$aA book."}}, ""},
      {"700 against a 600", "700", "$aSmith, John,$d1950-",
       {{"245", "10$aA book."}, {"600", "10$aSmith, John,$d1950-"}}, "+"},
      {"700 against a 650", "700", "$aArt", {{"245", "10$aA book."}, {"650", " 0$aArt"}}, "?"},
      {"730 against a 740", "730", "$aMovie",
       {{"240", "10$aMovie"}, {"245", "10$aA book."}, {"740", "02$aMovie"}}, "+"},
      {"a 240 is never walked", "730", "$aMovie", {{"240", "10$aMovie"}, {"245", "10$aA book."}}, ""},
      {"name/title from 100 and 245", "600", "$aSmith, John,$d1950-$tCollected works",
       {{"100", "1 $aSmith, John,$d1950-"}, {"245", "14$aThe collected works /$cJohn Smith."}}, "+"},
      {"name/title without 24X", "600", "$aSmith, John,$d1950-$tWorks", {{"100", "1 $aSmith, John,$d1950-"}}, ""},
  };
  for (const LinkedCase& c : cases) {
    V v;
    HeadingEntry entry;
    entry.TagAdjusted = c.tag;
    std::string raw = c.raw;
    std::replace(raw.begin(), raw.end(), '$', '\x1F');
    entry.Raw = raw;
    entry.NacoForm = TA::RecordObject(v).GenerateNacoFormFromRaw(c.tag, raw);
    TA::SecondWorkRecord(v).setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, c.fields));
    std::string code = "stale", codeText;
    TA::CompareHeadingWithLinkedBibRecord(v, entry, code, codeText);
    EXPECT_EQ(code, c.code) << c.name << " / " << entry.NacoForm;
    EXPECT_EQ(codeText, "i") << c.name;
  }
}

TEST_F(VerificationTest, LinkedRecordLeader18GivesTheCodeText) {
  const std::pair<char, std::string> cases[] = {{' ', "_"}, {'|', "?"}, {'a', "a"}};
  for (const auto& [position18, text] : cases) {
    V v;
    std::string leader = marc_test::kBookLeader8Bit;
    leader[18] = position18;
    TA::SecondWorkRecord(v).setMarcRecordIn(isoRecord(leader, {{"245", "10$aA book."}}));
    HeadingEntry entry;
    entry.TagAdjusted = "100";
    std::string code, codeText;
    TA::CompareHeadingWithLinkedBibRecord(v, entry, code, codeText);
    EXPECT_EQ(codeText, text);
    EXPECT_EQ(code, "");
  }
}

}  // namespace
