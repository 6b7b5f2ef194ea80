// Substitution of characters that MARC-8 lacks.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

const std::string kDiamond = "E2 97 86";

struct SubstituteCase {
  std::uint32_t ucs;
  const char* replacement;  // hexadecimal; "" for no replacement
};

TEST(Utf8CharClassSubstitute, ReplacementsByBlock) {
  const SubstituteCase cases[] = {
      {0x00E9, "65 CC 81"},       {0x00C5, "41 CC 8A"},       {0x00C6, ""},          {0x0153, ""},
      {0x00DF, "73 73"},          {0x0098, ""},               {0x009C, ""},          {0x00A0, kDiamond.c_str()},
      {0x00AD, kDiamond.c_str()}, {0x012D, "69 CC 86"},       {0x011C, "47 CC 82"},  {0x0140, "6C C2 B7"},
      {0x013F, "4C C2 B7"},       {0x01CE, "61 CC 8C"},       {0x01CD, "41 CC 8C"},       {0x01C2, "1F"},
      {0x01DA, "75 CC 88 CC 8C"}, {0x01DC, "75 CC 88 CC 80"}, {0x0126, "48 CC B3"},  {0x014B, "6E CC B3"},
      {0x0132, "49 4A"},          {0x0138, "6B"},             {0x0149, "27 6E"},     {0x017F, "73"},
      {0x0130, "49 CC 87"},       {0x0180, kDiamond.c_str()}, {0x01FF, "C3 B8 CC 81"},
      {0x01D6, "75 CC 88 CC 84"}, {0x01E2, "C3 86 CC 84"},    {0x01EE, kDiamond.c_str()}, {0x01E4, kDiamond.c_str()},
      {0x2014, "2D 2D"},          {0x2010, "2D"},             {0x201E, "22"},        {0x201C, "22"},
      {0x2019, "27"},             {0x2026, "2E 2E 2E"},       {0x2020, ""},          {0x20AC, ""},
      {0x0096, "2D"},             {0x0097, "2D 2D"},          {0x0099, "5B 54 4D 5D"},
      {0x0416, ""},               {0x4E00, ""},               {0x1F600, ""},         {0xE8D0, ""},
      // Left to the implementer: the bullet and the trade mark sign stay as they are.
      {0x2022, ""},               {0x2122, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.ucs));
    Utf8CharClass c;
    const std::string input = codec_test::utf8(tc.ucs);
    std::string out = "junk";
    const bool replaced = c.SubstituteUtf8Char(input, out);
    EXPECT_EQ(replaced, *tc.replacement != '\0');
    EXPECT_EQ(hex(out), replaced ? tc.replacement : hex(input));
    EXPECT_EQ(c.Utf8Char(), input);  // the input becomes current
  }
}

TEST(Utf8CharClassSubstitute, ShortInputIsNotJudgedAndLeavesTheCurrentCharacter) {
  Utf8CharClass c;
  c.setUcsHex("00E9");
  std::string out;
  EXPECT_FALSE(c.SubstituteUtf8Char("A", out));
  EXPECT_EQ(out, "A");
  EXPECT_FALSE(c.SubstituteUtf8Char("", out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(c.UcsHex(), "00E9");
  // Two ASCII characters are judged by the first, a control position of block 00.
  EXPECT_TRUE(c.SubstituteUtf8Char("AB", out));
  EXPECT_EQ(hex(out), kDiamond);
}

std::map<std::uint32_t, std::string> latinNfd() {
  std::map<std::uint32_t, std::string> out;
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/latin_nfd.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string cp;
    std::string part;
    fields >> cp;
    std::string nfd;
    while (fields >> part) nfd += codec_test::utf8(static_cast<std::uint32_t>(std::stoul(part, nullptr, 16)));
    out[static_cast<std::uint32_t>(std::stoul(cp, nullptr, 16))] = nfd;
  }
  return out;
}

// The decomposed letters are Unicode's canonical decompositions, except the listed deviations:
// every letter of Latin-1 and Latin Extended-A and -B whose decomposition the extended Latin set
// holds.
TEST(Utf8CharClassSubstitute, DecompositionsAreCanonicalExceptTheDeviations) {
  const auto nfd = latinNfd();
  ASSERT_FALSE(nfd.empty());
  const std::map<std::uint32_t, std::string> deviations = {
      {0x00DF, "ss"},
      {0x0132, "IJ"},
      {0x0133, "ij"},
      {0x0138, "k"},
      {0x0149, "'n"},
      {0x017F, "s"},
      {0x013F, "L" + codec_test::utf8(0xB7)},
      {0x0140, "l" + codec_test::utf8(0xB7)},
      {0x0126, "H" + codec_test::utf8(0x333)},
      {0x0127, "h" + codec_test::utf8(0x333)},
      {0x014A, "N" + codec_test::utf8(0x333)},
      {0x014B, "n" + codec_test::utf8(0x333)},
      {0x0166, "T" + codec_test::utf8(0x333)},
      {0x0167, "t" + codec_test::utf8(0x333)},
      {0x01C2, "\x1F"},  // the subfield delimiter
  };
  int decomposed = 0;
  Utf8CharClass c;
  for (std::uint32_t ucs = 0xC0; ucs < 0x200; ++ucs) {
    SCOPED_TRACE(std::to_string(ucs));
    std::string out;
    const bool replaced = c.SubstituteUtf8Char(codec_test::utf8(ucs), out);
    if (const auto d = deviations.find(ucs); d != deviations.end()) {
      EXPECT_TRUE(replaced);
      EXPECT_EQ(hex(out), hex(d->second));
    } else if (const auto n = nfd.find(ucs); n != nfd.end() && replaced && out != codec_test::utf8(0x25C6)) {
      EXPECT_EQ(hex(out), hex(n->second));
      ++decomposed;
    } else if (replaced) {
      // Everything else replaced is the placeholder.
      EXPECT_EQ(hex(out), kDiamond);
    }
  }
  EXPECT_EQ(decomposed, 202);
}

// A letter of U+0080-U+01FF that the 8-bit sets hold as its decomposition is replaced by exactly
// that decomposition (the load takes the replacement for it).
TEST(Utf8CharClassSubstitute, LettersHeldByDecompositionTakeThatDecomposition) {
  Utf8CharClass c;
  int held = 0;
  for (std::uint32_t ucs = 0x80; ucs < 0x200; ++ucs) {
    for (const char* set : {"M", "O", "V"}) {
      std::string parts;
      if (!Utf8CharClass::AppendUtf82MarcDecomposition(set, codec_test::utf8(ucs), parts)) continue;
      SCOPED_TRACE(std::to_string(ucs) + set);
      std::string out;
      EXPECT_TRUE(c.SubstituteUtf8Char(codec_test::utf8(ucs), out));
      EXPECT_EQ(hex(out), hex(parts));
      ++held;
    }
  }
  EXPECT_EQ(held, 3 * 202);
}

}  // namespace
