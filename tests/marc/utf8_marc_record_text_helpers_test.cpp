// Character-set-aware string helpers of the record class, in UTF-8 and 8-bit modes.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"
#include "tests/marc/charsets_test_support.h"

namespace {

using marc_test::D;
using charsets_test::kEsc;
// Two-octet UTF-8 sequences, so the same text has more octets than characters; the first two form
// a lower/upper case pair.
const std::string eAcute = "\xC3\xA9";
const std::string EAcute = "\xC3\x89";
const std::string combiningAcute = "\xCC\x81";

// A record object whose output set is the given one ("U" for UTF-8).
struct HelperRecord {
  // The output set is chosen before any helper call, because each helper picks octet or character
  // behaviour from it.
  explicit HelperRecord(const char* set) { r.setCharacterSetOut(set); }
  Utf8MarcRecordClass r;
};

// SafeLen and LengthInCharacters must agree in every case: octets under "V", characters under "U",
// where a malformed octet counts as one character.
TEST(SafeText, LengthCountsCharactersInUtf8AndBytesOtherwise) {
  struct Case {
    const char* set;
    std::string text;
    std::int32_t length;
  };
  const Case cases[] = {
      {"V", "", 0},
      {"V", eAcute + "A", 3},
      {"U", "", 0},
      {"U", eAcute + "A", 2},
      {"U", "\x80\x80", 2},   // stray continuation octets count one each
      {"U", "a\xE2\x80", 2},  // a character cut short by the end still counts
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.SafeLen(c.text), c.length) << c.set << " " << c.text;
    EXPECT_EQ(rec.r.LengthInCharacters(c.text), c.length);
  }
}

// Start is 1-based, and zero or negative starts act as 1. A length of -1 takes the rest, while 0
// or any other negative length gives an empty string. A start past the end gives an empty string.
// Under "U" the length always counts characters, and the start counts characters only when the
// flag is set. For example, octet start 3 skips the two-octet eAcute and lands on "A".
TEST(SafeText, MidCutsByCharactersFromAStart) {
  struct Case {
    const char* set;
    std::string text;
    std::int32_t start;
    std::int32_t length;
    bool startInCharacters;
    std::string expected;
  };
  const std::string utf = eAcute + "AB";
  const Case cases[] = {
      {"V", "abcdef", 2, 3, false, "bcd"},
      {"V", "abcdef", 3, -1, false, "cdef"},
      {"V", "abcdef", 3, 0, false, ""},
      {"V", "abcdef", 3, -2, false, ""},
      {"V", "abcdef", 7, 1, false, ""},
      {"V", "abcdef", 0, 2, false, "ab"},
      {"V", "abcdef", -4, 2, false, "ab"},
      {"U", utf, 2, 1, true, "A"},
      {"U", utf, 3, 1, false, "A"},
      {"U", utf, 1, 2, false, eAcute + "A"},
      {"U", utf, 1, -1, true, utf},
      {"U", utf, 2, 1, false, "\xA9"},  // an octet start inside a character is used as given
      {"U", utf, 4, 1, true, ""},
      {"U", utf, 9, 1, false, ""},
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.SafeMid(c.text, c.start, c.length, c.startInCharacters), c.expected)
        << c.set << " start " << c.start << " length " << c.length;
  }
}

// Under "U" the count is in characters, so the two-octet eAcute is taken whole. Under "V" it is in
// octets, so one octet of it is returned. A count larger than the text returns all of it.
TEST(SafeText, RightNeverSplitsACharacter) {
  HelperRecord v("V");
  EXPECT_EQ(v.r.SafeRight("abc", 2), "bc");
  EXPECT_EQ(v.r.SafeRight("abc", 5), "abc");
  EXPECT_EQ(v.r.SafeRight(eAcute, 1), "\xA9");
  HelperRecord u("U");
  EXPECT_EQ(u.r.SafeRight("a" + eAcute, 1), eAcute);
  EXPECT_EQ(u.r.SafeRight("a" + eAcute, 2), "a" + eAcute);
  EXPECT_EQ(u.r.SafeRight("a" + eAcute, 9), "a" + eAcute);
  EXPECT_EQ(u.r.SafeRight("", 1), "");
}

// Splicing works on octets with a 1-based start, identically in both modes. Starts 0 and 1 both
// insert at the front, but start 0 removes nothing. A start past the end appends. The removal
// count is clipped at the end of the text. A negative count inserts without removing.
TEST(SafeText, StuffSplicesByOctets) {
  struct Case {
    std::string text;
    std::int32_t start;
    std::int16_t remove;
    std::string expected;
  };
  const Case cases[] = {
      {"abcdef", 3, 2, "abXef"}, {"abcdef", 3, 0, "abXcdef"}, {"abcdef", 0, 0, "Xabcdef"},
      {"abcdef", 1, 0, "Xabcdef"}, {"abcdef", 7, 0, "abcdefX"}, {"abcdef", 9, 2, "abcdefX"},
      {"abcdef", 1, 3, "Xdef"},  {"abcdef", 0, 2, "Xabcdef"}, {"abcdef", 5, 9, "abcdX"},
      {"abcdef", 1, 9, "X"},     {"", 1, 2, "X"},             {"", 4, 0, "X"},
      {"abcdef", 2, -1, "aXbcdef"},
  };
  for (const std::string set : {"V", "U"}) {
    HelperRecord rec(set.c_str());
    for (const Case& c : cases)
      EXPECT_EQ(rec.r.SafeStuff(c.text, c.start, c.remove, "X"), c.expected)
          << set << " " << c.text << " " << c.start << " " << c.remove;
  }
}

// Returns the 1-based position where the last occurrence starts, and 0 for no match, an empty
// search or an empty text. The match is case-sensitive.
TEST(SafeText, RatFindsTheLastOccurrence) {
  HelperRecord rec("U");
  EXPECT_EQ(rec.r.Rat("a.b.c", "."), 4);
  EXPECT_EQ(rec.r.Rat("abcabc", "bc"), 5);
  EXPECT_EQ(rec.r.Rat("abc", "abcd"), 0);
  EXPECT_EQ(rec.r.Rat("abc", ""), 0);
  EXPECT_EQ(rec.r.Rat("", "a"), 0);
  EXPECT_EQ(rec.r.Rat("abc", "B"), 0);
}

// These expectations hold in both modes; the two modes differ only when the first difference falls
// inside a multi-octet character.
TEST(SafeText, ClclGivesThePositionOfTheFirstDifference) {
  for (const char* set : {"V", "U"}) {
    HelperRecord rec(set);
    EXPECT_EQ(rec.r.CLCL("abc", "abd"), 3) << set;
    EXPECT_EQ(rec.r.CLCL("abc", "ab"), 0) << set;
    EXPECT_EQ(rec.r.CLCL("abc", ""), 1) << set;
    EXPECT_EQ(rec.r.CLCL("", "abc"), 0) << set;
    EXPECT_EQ(rec.r.CLCL("", ""), 0) << set;
  }
  HelperRecord u("U");
  // Under "U" the position of the differing character's first octet (2) is returned; under "V" the
  // differing octet itself (3) is returned.
  EXPECT_EQ(u.r.CLCL("a" + eAcute, "a\xC3\xA8"), 2);  // the position where the character starts
  EXPECT_EQ(u.r.CLCL(eAcute + "x", eAcute + "y"), 3);
  EXPECT_EQ(u.r.CLCL("a" + eAcute, "a\xC3"), 2);  // cut short by the end of the shorter text
  HelperRecord v("V");
  EXPECT_EQ(v.r.CLCL("a" + eAcute, "a\xC3\xA8"), 3);
}

// Occurrences are replaced from the end of the text, and the search goes on in the changed text.
// For example "aab" with "ab" becomes "ab", which forms a new occurrence and becomes "b". An empty
// search text returns the text unchanged. With collapse set, runs of blanks are reduced to one
// even if nothing was replaced.
TEST(SafeText, ReplaceCharactersWorksFromTheEndOnTheChangedText) {
  struct Case {
    std::string text;
    std::string remove;
    std::string replacement;
    bool collapse;
    std::string expected;
  };
  const Case cases[] = {
      {"a--b", "-", "", false, "ab"},
      {"a--b", "-", " ", true, "a b"},
      {"a--b", "-", " ", false, "a  b"},
      {"a--b", "-", "-", false, "a--b"},
      {"a--b", "", "x", false, "a--b"},
      {"aab", "ab", "b", false, "b"},  // a replacement that forms an occurrence further left
      {"caf" + eAcute, eAcute, "e", false, "cafe"},
      {"", "-", "x", false, ""},
      {"a  b", "-", " ", true, "a b"},  // nothing to replace: the blanks still collapse
      {"a<|?|?|>b<|?|?|>", "<|?|?|>", "#", false, "a#b#"},
      {"aaa", "aa", "x", false, "ax"},  // overlapping occurrences: the last one is taken
      {"abab", "ab", "xb", false, "xbxb"},
  };
  for (const char* set : {"V", "U"}) {
    HelperRecord rec(set);
    for (const Case& c : cases)
      EXPECT_EQ(rec.r.ReplaceCharacters(c.text, c.remove, c.replacement, c.collapse), c.expected) << set << " " << c.text;
  }
}

// In 8-bit mode upper-casing changes only a to z, while lower-casing also maps special capitals
// such as 0xA1 to 0xB1. In UTF-8 mode multi-octet letters change case too.
TEST(SafeTextCase, UpperAndLowerCaseByMode) {
  HelperRecord v("V");
  EXPECT_EQ(v.r.SafeUCase("abc\xB1z"), "ABC\xB1Z");  // 8-bit: only a to z
  EXPECT_EQ(v.r.SafeLCase("ABC\xA1Z"), "abc\xB1z");  // the special capitals too
  EXPECT_EQ(v.r.SafeUCase(""), "");
  HelperRecord u("U");
  EXPECT_EQ(u.r.SafeUCase(eAcute + "t" + eAcute), EAcute + "T" + EAcute);
  EXPECT_EQ(u.r.SafeLCase(EAcute + "T" + EAcute), eAcute + "t" + eAcute);
  EXPECT_EQ(u.r.SafeUCase("\xC5\x82" "odz"), "\xC5\x81" "ODZ");
  EXPECT_EQ(u.r.SafeLCase(""), "");
}

// The scan passes over a leading delimiter and code, opening punctuation, and a $6 linking prefix
// with its following delimiter. It then upper-cases the first letter it finds, and a leading digit
// or "$5" leaves the text as is. With atHyphens, letters after hyphens are also raised, but only
// under "U" and only before the next delimiter.
TEST(SafeTextCase, UCaseFirstWord) {
  struct Case {
    const char* set;
    std::string text;
    bool atHyphens;
    std::string expected;
  };
  const Case cases[] = {
      {"U", D + "a(the) book", false, D + "a(The) book"},
      {"V", D + "a(the) book", false, D + "a(The) book"},
      {"U", D + "6245-01" + D + "abook", false, D + "6245-01" + D + "aBook"},
      {"V", D + "6245-01" + D + "abook", false, D + "6245-01" + D + "aBook"},
      {"U", D + "6245-01", false, D + "6245-01"},
      {"V", "3 the", false, "3 the"},
      {"V", "$5 each", false, "$5 each"},
      {"V", "\xB1odz", false, "\xA1odz"},
      {"V", "The cat", false, "The cat"},
      {"U", "jean-paul", true, "Jean-Paul"},
      {"V", "jean-paul", true, "Jean-paul"},
      {"U", "jean-paul", false, "Jean-paul"},
      {"U", "3 jean-paul", true, "3 jean-Paul"},  // the hyphen step runs whatever the scan found
      {"U", "jean-paul" + D + "bx-y", true, "Jean-Paul" + D + "bx-y"},
      {"U", "... " + eAcute + "cole", false, "... " + EAcute + "cole"},
      {"U", "\xE3\x80\x85" "a", false, "\xE3\x80\x85" "A"},  // a modifier letter is passed over
      {"U", "", true, ""},
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.UCaseFirstWord(c.text, c.atHyphens), c.expected) << c.set << " " << c.text;
  }
}

// Lowers the first letter after a leading delimiter and code, including 8-bit special capitals.
// Text starting with a digit is left as is.
TEST(SafeTextCase, LCaseFirstWord) {
  struct Case {
    const char* set;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"U", "The", "the"},          {"V", "The", "the"},          {"U", "the", "the"},
      {"V", "3 The", "3 The"},      {"U", "3 The", "3 The"},      {"V", D + "aThe", D + "athe"},
      {"V", "\xA1odz", "\xB1odz"},  {"U", EAcute + "cole", eAcute + "cole"},
      {"U", D + "6245" + D + "aThe", D + "6245" + D + "aThe"},  // no $6 prefix here: '2' ends the scan
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.LCaseFirstWord(c.text), c.expected) << c.set << " " << c.text;
  }
}

// With -99 passed in, the value argument is left untouched even when the result is true. In 8-bit
// mode an escape sequence counts when the text after escape and set code occurs in the digit
// table, but an escape with no such text does not.
TEST(SafeTextCharTests, CharIsNumeric) {
  struct Case {
    const char* set;
    std::string text;
    bool digit;
  };
  const Case cases[] = {
      {"V", "7", true},
      {"V", "a", false},
      {"V", "", false},
      {"V", "\xD3", true},                 // subscript three
      {"V", "\xC3", false},                // superscripts are not counted
      {"V", kEsc + "b2", true},
      {"V", kEsc + "b12", true},           // the candidate "12" occurs in the digit table
      {"V", kEsc + "b\xD3\xD4", true},
      {"V", kEsc + "b", false},
      {"V", kEsc + "bx", false},
      {"U", "7", true},
      {"U", "\xD9\xA3", true},             // Arabic-Indic three
      {"U", "\xC2\xBD", false},            // one half is No
      {"U", "", false},
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    std::int16_t unchanged = -99;
    EXPECT_EQ(rec.r.CharIsNumeric(c.text, unchanged), c.digit) << c.set << " " << c.text;
    EXPECT_EQ(unchanged, -99);
  }
}

// Passing 1 asks for the value, which is written only on success. The "x" case shows that a
// failure leaves the argument at 1.
TEST(SafeTextCharTests, CharIsNumericHandsBackTheDigitValueWhenAsked) {
  struct Case {
    const char* set;
    std::string text;
    std::int16_t value;
  };
  const Case cases[] = {{"V", "7", 7}, {"V", "0", 0}, {"V", "\xD3", 3}, {"V", kEsc + "b5", 5}, {"U", "\xD9\xA3", 3}};
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    std::int16_t value = 1;
    EXPECT_TRUE(rec.r.CharIsNumeric(c.text, value));
    EXPECT_EQ(value, c.value) << c.set << " " << c.text;
  }
  HelperRecord v("V");
  std::int16_t value = 1;
  EXPECT_FALSE(v.r.CharIsNumeric("x", value));
  EXPECT_EQ(value, 1);
}

// Under "V" the two octets of eAcute are not a letter. Under "U" a titlecase letter counts as
// upper, and the modifier letter counts as alpha but neither upper nor lower.
TEST(SafeTextCharTests, LetterTests) {
  struct Case {
    const char* set;
    std::string text;
    bool alpha, upper, lower;
  };
  const Case cases[] = {
      {"V", "a", true, false, true},        {"V", "A", true, true, false},
      {"V", "\xA1", true, true, false},     {"V", "\xB1", true, false, true},
      {"V", "1", false, false, false},      {"V", "", false, false, false},
      {"V", eAcute, false, false, false},   {"U", eAcute, true, false, true},
      {"U", EAcute, true, true, false},     {"U", "\xE1\xBE\x88", true, true, false},  // Lt
      {"U", "\xE3\x80\x85", true, false, false}, {"U", "", false, false, false},
      {"U", "1", false, false, false},
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.CharIsAlpha(c.text), c.alpha) << c.set << " " << c.text;
    EXPECT_EQ(rec.r.CharIsUpper(c.text), c.upper) << c.set << " " << c.text;
    EXPECT_EQ(rec.r.CharIsLower(c.text), c.lower) << c.set << " " << c.text;
  }
}

// An empty text is numeric under "V", but under "U" only when an allowed set is given. Under "V"
// an escape-coded digit fails because each octet is tested alone. Under "U" an allowed character
// must match its whole octet sequence.
TEST(SafeTextCharTests, StringIsNumeric) {
  struct Case {
    const char* set;
    std::string text;
    std::string allowed;
    bool numeric;
  };
  const Case cases[] = {
      {"V", "", "", true},
      {"U", "", "", false},
      {"U", "", "-", true},
      {"V", "123", "", true},
      {"U", "123", "", true},
      {"V", "12-3", "-", true},
      {"V", "12a", "", false},
      {"V", "1\xD2", "", true},
      {"V", kEsc + "b2", "", false},  // bytes are tested one at a time
      {"U", "1\xC2\xBD", "\xC2\xBD", true},
      {"U", "1\xC2\xBD", "\xC2", false},  // the whole octet sequence must occur
      {"U", "\xD9\xA3\xD9\xA4", "", true},
  };
  for (const Case& c : cases) {
    HelperRecord rec(c.set);
    EXPECT_EQ(rec.r.StringIsNumeric(c.text, c.allowed), c.numeric) << c.set << " " << c.text;
  }
}

// Each single 8-bit octet maps to a fixed category string, and an empty text gives "Cc".
TEST(SafeTextCharTests, CharCategoryOf8BitBytes) {
  struct Case {
    unsigned char byte;
    const char* category;
  };
  const Case cases[] = {
      {':', "Po"},  {';', "Po"},  {0xE0, "Mn"}, {0xE3, "Mn"}, {0xFF, "Mn"}, {0x1B, "Cc"}, {0x1F, "Cc"},
      {0x00, "Po"}, {' ', "Zs"},  {'"', "Pi"},  {'\'', "Pi"}, {'(', "Ps"},  {'{', "Ps"},  {')', "Pe"},
      {'>', "Pe"},  {'-', "Pd"},  {'5', "Nd"},  {0xD0, "Nd"}, {0xDF, "Nd"}, {'Q', "Lu"},  {0xA1, "Lu"},
      {0xAD, "Lu"}, {'q', "Ll"},  {0x91, "Ll"}, {0xA0, "Ll"}, {0xBF, "Ll"}, {0xC7, "Nd"}, {0xC9, "Nd"},
      {0x88, "Po"}, {0xBB, "Po"},
  };
  HelperRecord rec("V");
  for (const Case& c : cases)
    EXPECT_EQ(rec.r.CharCategory(std::string(1, static_cast<char>(c.byte))), c.category) << int{c.byte};
  EXPECT_EQ(rec.r.CharCategory(""), "Cc");
  // C0 to C6 are digits of the Voyager set only.
  EXPECT_EQ(rec.r.CharCategory("\xC3"), "Nd");
  // The category of some octets follows the input set, not the output set: after switching input
  // to "M", 0xC3 turns from "Nd" to "Po" while 0xC7 stays "Nd".
  rec.r.setCharacterSetIn("M");
  EXPECT_EQ(rec.r.CharCategory("\xC3"), "Po");
  EXPECT_EQ(rec.r.CharCategory("\xC7"), "Nd");
}

// Only the first UTF-8 character is classified, so the trailing "x" does not change the result.
TEST(SafeTextCharTests, CharCategoryOfUtf8Characters) {
  HelperRecord rec("U");
  EXPECT_EQ(rec.r.CharCategory(combiningAcute), "Mn");
  EXPECT_EQ(rec.r.CharCategory(EAcute + "x"), "Lu");
  EXPECT_EQ(rec.r.CharCategory(":"), "Po");
  EXPECT_EQ(rec.r.CharCategory(""), "Cc");
}

// Under "U", trailing combining marks are skipped and the character before them is returned, or an
// empty string if only marks remain. Under "V" the last octet is returned as is.
TEST(SafeTextCharTests, LastNondiacriticCharacter) {
  HelperRecord u("U");
  EXPECT_EQ(u.r.LastNondiacriticCharacter("e" + combiningAcute), "e");
  EXPECT_EQ(u.r.LastNondiacriticCharacter("a" + eAcute + combiningAcute + combiningAcute), eAcute);
  EXPECT_EQ(u.r.LastNondiacriticCharacter(combiningAcute + combiningAcute), "");
  EXPECT_EQ(u.r.LastNondiacriticCharacter(""), "");
  EXPECT_EQ(u.r.LastNondiacriticCharacter("ab"), "b");
  HelperRecord v("V");
  EXPECT_EQ(v.r.LastNondiacriticCharacter("ab\xE2"), "\xE2");
  EXPECT_EQ(v.r.LastNondiacriticCharacter(""), "");
}

}  // namespace
