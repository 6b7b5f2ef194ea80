// Comparison forms (Utf8CharNorm) and digit values (Utf8CharVal) of Utf8CharClass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

namespace {

using codec_test::u8;

// Tests Utf8CharNorm, which gives the comparison form of the current character, and Utf8CharVal,
// which gives the digit value of a text's first character. normOf builds a fresh instance, sets
// the normalization scheme before the character, and then reads the form; most cases use the
// default scheme "V". expectForms runs normOf over a list of code points with their expected
// forms. A form is a space, the empty string, one or more capitals, or the character itself.
std::string normOf(const std::string& chars, const char* scheme = "V") {
  Utf8CharClass c;
  c.setNormalizationScheme(scheme);
  c.setUtf8Char(chars);
  return c.Utf8CharNorm();
}

constexpr const char* kItself = "\x01";  // placeholder: the form is the character itself

struct NormCase {
  char32_t cp;
  std::string form;  // kItself for the character itself
};

void expectForms(const std::vector<NormCase>& cases) {
  for (const NormCase& k : cases) {
    // kItself is compared by content, and a match is replaced by the UTF-8 of the case's own code
    // point. For example, {0x2010, kItself} expects the three octets of U+2010.
    const std::string expected = k.form == kItself ? u8(k.cp) : k.form;
    EXPECT_EQ(normOf(u8(k.cp)), expected) << "U+" << std::hex << static_cast<unsigned>(k.cp);
  }
}

TEST(Utf8CharNorm, PrintableAscii) {
  // States the rule for U+0020 to U+007E. Small letters become capitals ('a' gives "A"). Capitals,
  // digits, '#', '&' and '+' stay as they are. The apostrophe, both square brackets and the
  // vertical bar vanish. Every other character becomes one space, so '!' gives " ".
  for (char32_t cp = 0x20; cp <= 0x7E; ++cp) {
    std::string expected = " ";
    if (cp >= 'a' && cp <= 'z') expected = std::string(1, static_cast<char>(cp - 0x20));
    else if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '#' || cp == '&' || cp == '+')
      expected = std::string(1, static_cast<char>(cp));
    else if (cp == '\'' || cp == '[' || cp == ']' || cp == '|')
      expected.clear();
    EXPECT_EQ(normOf(u8(cp)), expected) << static_cast<char>(cp);
  }
}

TEST(Utf8CharNorm, ControlCharactersUnderBothSchemes) {
  // Every listed control code gives "" under "V". Under "P", U+001F alone keeps itself, so the
  // scheme decides only that one case.
  for (char32_t cp : {0x00, 0x09, 0x1B, 0x1D, 0x1E, 0x1F, 0x7F, 0x98, 0x9C}) {
    EXPECT_EQ(normOf(u8(cp), "V"), "") << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(normOf(u8(cp), "P"), cp == 0x1F ? "\x1F" : "") << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_EQ(Utf8CharClass().Utf8CharNorm(), "");  // no character: "Cc"
}

TEST(Utf8CharNorm, CategoryRows) {
  // Dashes such as U+2010 keep themselves, while the hyphen-minus becomes a space. The degree sign
  // alone becomes the digit "0".
  expectForms({
      {'-', " "},          {0x2010, kItself},   {0x2013, kItself},  {0x2014, kItself},  {'(', " "},
      {')', " "},          {'{', " "},          {'}', " "},         {0x3008, " "},      {0x3009, " "},
      {'[', ""},           {']', ""},           {'\'', ""},         {0xB7, ""},         {0x2019, kItself},
      {0xAB, " "},         {'$', " "},          {0xA3, " "},        {0x20AC, " "},      {0xB0, "0"},
      {0xA9, " "},         {0xAE, " "},         {0x2117, " "},      {0xA7, kItself},    {0x266D, kItself},
      {0x266F, kItself},   {0xB1, " "},         {0x2228, ""},       {0x301, ""},        {0x903, kItself},
      {0x20DD, kItself},   {0x661, kItself},    {0x2183, kItself},  {0x2028, kItself},  {0x2029, kItself},
      {0xA1, " "},         {0xBF, " "},         {0x37E, kItself},   {0x2B9, ""},        {0x2BA, ""},
      {0x2C6, kItself},    {0x2BB, ""},         {0x200B, " "},      {0x3000, ""},       {0xFEFF, ""},
      {0xE000, ""},        {0x5D0, kItself},    {0x1F88, kItself},  {0x30FB, kItself},  {0x10000, ""},
      // Double quotation marks and guillemets as the ASCII quotation mark; single ones stay.
      {'"', " "},          {0xBB, " "},         {0x201C, " "},      {0x201D, " "},      {0x201E, " "},
      {0x201F, " "},       {0x2039, " "},       {0x203A, " "},      {0x2018, kItself},  {0x201A, kItself},
  });
}

TEST(Utf8CharNorm, CompatibilityCharacters) {
  // Superscript and subscript digits fold to their ASCII digit, and their signs and parentheses
  // fold to a space. Other compatibility characters, such as U+00A0 or U+FB01, give "".
  expectForms({
      {0xB2, "2"},  {0xB3, "3"},  {0xB9, "1"},  {0x2070, "0"}, {0x2074, "4"}, {0x2079, "9"},
      {0x2080, "0"}, {0x2082, "2"}, {0x2089, "9"}, {0x207A, " "}, {0x207B, " "}, {0x207D, " "},
      {0x207E, " "}, {0x208A, " "}, {0x208B, " "}, {0x208D, " "}, {0x208E, " "}, {0x207C, ""},
      {0x207F, ""},  {0x2113, "L"}, {0xA0, ""},   {0xFB01, ""},  {0xFF21, ""},  {0x587, ""},
      {0x17F, ""},
  });
}

TEST(Utf8CharNorm, LetterForms) {
  // Small letters take their capital, which is sometimes spelled out: U+00DF gives "SS" and U+00FE
  // gives "TH". Greek and Cyrillic letters take a base capital, so U+0439 gives U+0419. Many
  // accented Latin letters, small or capital, give "", for example U+00E0 and U+00C0.
  expectForms({
      // small letters
      {'a', "A"},           {0xDF, "SS"},         {0xE6, "AE"},         {0xF0, "D"},
      {0xF8, "O"},          {0xFE, "TH"},         {0x111, "D"},         {0x131, "I"},
      {0x138, "K"},         {0x142, "L"},         {0x153, "OE"},        {0x1A1, "O"},
      {0x1B0, "U"},         {0x3D7, kItself},     {0x3DB, u8(0x3A3)},   {0x3F3, kItself},
      {0x439, u8(0x419)},   {0x451, u8(0x42E)},   {0x4C2, u8(0x4C1)},   {0x3AC, u8(0x391)},
      {0x390, u8(0x399)},   {0x3C2, u8(0x3A3)},   {0x3C3, u8(0x3A3)},   {0x3CA, u8(0x399)},
      {0x3CB, u8(0x3A5)},   {0x3DD, u8(0x3DC)},   {0x3EF, u8(0x3EE)},   {0x450, u8(0x415)},
      {0x453, u8(0x413)},   {0x457, u8(0x406)},   {0x45E, u8(0x423)},   {0x461, u8(0x460)},
      {0x477, u8(0x474)},   {0x47D, u8(0x47C)},   {0x48D, u8(0x48C)},   {0x493, u8(0x492)},
      {0x4C8, u8(0x4C7)},   {0x4D3, u8(0x410)},   {0x4D5, u8(0x4D4)},   {0x4DB, u8(0x4D8)},
      {0x4F5, u8(0x427)},   {0x561, u8(0x531)},   {0xE0, ""},           {0xE7, ""},
      {0xE9, ""},           {0x101, ""},          {0x14B, ""},          {0x151, ""},
      {0x250, ""},          {0x1EA1, ""},         {0x1F00, ""},
      // capitals
      {'A', "A"},           {0xC0, ""},           {0xC9, ""},           {0xD0, ""},
      {0xC6, "AE"},         {0xD8, "O"},          {0xDE, "TH"},         {0x110, "D"},
      {0x126, "H"},         {0x141, "L"},         {0x14A, "NG"},        {0x152, "OE"},
      {0x166, "T"},         {0x181, "B"},         {0x184, ""},          {0x1A6, "YR"},
      {0x224, "Z"},         {0x3D3, u8(0x3A5)},   {0x401, u8(0x42E)},   {0x47C, u8(0x460)},
      {0x3AA, kItself},     {0x3AB, kItself},     {0x403, kItself},     {0x419, kItself},
      {0x100, "A"},         {0x102, "A"},         {0x130, "I"},         {0x1D5, "U"},
      {0x1FE, "O"},         {0x1E2, "AE"},        {0x1FC, "AE"},        {0x1EE, ""},
      {0x386, u8(0x391)},   {0x400, u8(0x415)},   {0x407, u8(0x406)},   {0x40E, u8(0x423)},
      {0x476, u8(0x474)},   {0x4C1, u8(0x416)},   {0x4DA, u8(0x4D8)},   {0x4C7, kItself},
      {0x391, kItself},     {0x410, kItself},     {0x531, kItself},     {0x3DA, kItself},
      {0x10A0, ""},         {0x1E00, ""},         {0x1EA0, ""},         {0x1F08, ""},
      {0x2126, ""},         {0x212A, ""},         {0x212B, ""},
  });
}

TEST(Utf8CharNorm, MalformedAndUnassignedGiveTheEmptyForm) {
  // Every lone octet from 0x80 to 0xFF, the overlong pair C0 80 and the unassigned U+0220 all give
  // the empty form.
  for (int b = 0x80; b <= 0xFF; ++b) EXPECT_EQ(normOf(std::string(1, static_cast<char>(b))), "") << b;
  EXPECT_EQ(normOf("\xC0\x80"), "");
  EXPECT_EQ(normOf(u8(0x220)), "");
}

TEST(Utf8CharNorm, DecomposedLetterKeepsItsBase) {
  // A combining acute alone gives "", so a base letter followed by one keeps only the base: "E"
  // plus "" is "E".
  EXPECT_EQ(normOf("E") + normOf(u8(0x301)), "E");
}

TEST(Utf8CharVal, FirstAndLastDigitOfEveryBlock) {
  // Each pair is the first and last code point of a run of ten decimal digits. The loop expects 0
  // at the first, 1 just after it, and 9 at the last.
  const std::vector<std::pair<char32_t, char32_t>> blocks = {
      {0x30, 0x39},     {0x660, 0x669},   {0x6F0, 0x6F9},   {0x966, 0x96F},   {0x9E6, 0x9EF},
      {0xA66, 0xA6F},   {0xAE6, 0xAEF},   {0xB66, 0xB6F},   {0xBE6, 0xBEF},   {0xC66, 0xC6F},
      {0xCE6, 0xCEF},   {0xD66, 0xD6F},   {0xE50, 0xE59},   {0xED0, 0xED9},   {0xF20, 0xF29},
      {0x1040, 0x1049}, {0x17E0, 0x17E9}, {0x1810, 0x1819},
  };
  Utf8CharClass c;
  for (const auto& [first, last] : blocks) {
    EXPECT_EQ(c.Utf8CharVal(u8(first)), 0) << std::hex << static_cast<unsigned>(first);
    EXPECT_EQ(c.Utf8CharVal(u8(first + 1)), 1) << std::hex << static_cast<unsigned>(first);
    EXPECT_EQ(c.Utf8CharVal(u8(last)), 9) << std::hex << static_cast<unsigned>(last);
  }
  EXPECT_EQ(c.Utf8CharVal(u8(0x1369)), 1);  // Ethiopic has no zero
  EXPECT_EQ(c.Utf8CharVal(u8(0x1371)), 9);
  // U+1368 sits just before the Ethiopic run and gives 0, like any code point that is not a digit.
  EXPECT_EQ(c.Utf8CharVal(u8(0x1368)), 0);
}

TEST(Utf8CharVal, NonDigitsGiveZero) {
  Utf8CharClass c;
  // Superscript two, fullwidth digit one, superscript zero and circled digit one all give 0, as do
  // 'a' and a code point beyond the BMP. An empty text also gives 0.
  for (char32_t cp : {0x61, 0xB2, 0xFF11, 0x2070, 0x2460, 0x10000})
    EXPECT_EQ(c.Utf8CharVal(u8(cp)), 0) << std::hex << static_cast<unsigned>(cp);
  EXPECT_EQ(c.Utf8CharVal(""), 0);
}

TEST(Utf8CharVal, MakesAnotherTextCurrent) {
  Utf8CharClass c;
  c.setUtf8Char("A");
  // The text's first character becomes current, so "7abc" leaves "7" as the character, and passing
  // "7" again keeps it.
  EXPECT_EQ(c.Utf8CharVal("7abc"), 7);
  EXPECT_EQ(c.Utf8Char(), "7");
  EXPECT_EQ(c.Utf8CharVal("7"), 7);
  EXPECT_EQ(c.Utf8Char(), "7");
}

}  // namespace
