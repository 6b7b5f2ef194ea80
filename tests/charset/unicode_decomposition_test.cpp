// Full canonical decomposition of UTF-8 text (unicode_tables::appendCanonicalDecomposition).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "charset/unicode_property_tables.h"
#include "codec_test_support.h"

namespace {

using codec_test::utf8;

std::string decomposed(const std::string& text) {
  std::string out;
  unicode_tables::appendCanonicalDecomposition(text, out);
  return out;
}

// Every Latin letter of U+00C0-U+01FF with a canonical decomposition gives it in full.
TEST(CanonicalDecomposition, LatinLettersAsUnicodeDecomposesThem) {
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/latin_nfd.tsv");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string cp, part, nfd;
    fields >> cp;
    while (fields >> part) nfd += utf8(static_cast<std::uint32_t>(std::stoul(part, nullptr, 16)));
    EXPECT_EQ(decomposed(utf8(static_cast<std::uint32_t>(std::stoul(cp, nullptr, 16)))), nfd) << cp;
    ++count;
  }
  EXPECT_GT(count, 200);
}

TEST(CanonicalDecomposition, OtherCharactersAndOctets) {
  struct Case {
    const char* name;
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"ASCII", "Panini, 4th c.", "Panini, 4th c."},
      {"a letter past U+01FF, twice decomposed", utf8(0x1EC7), "e" + utf8(0x0323) + utf8(0x0302)},
      {"already decomposed", "n" + utf8(0x0323), "n" + utf8(0x0323)},
      {"Hangul syllable with a final consonant", utf8(0xAC01), utf8(0x1100) + utf8(0x1161) + utf8(0x11A8)},
      {"Hangul syllable without one", utf8(0xD7A3 - 27), utf8(0x1112) + utf8(0x1175)},
      {"a four-octet character", utf8(0x1D15E), utf8(0x1D157) + utf8(0x1D165)},
      {"no decomposition", utf8(0x4E00), utf8(0x4E00)},
      {"a lead without its continuation", "a\xC3" "b", "a\xC3" "b"},
      {"a stray continuation and a cut character", "\x81" "x\xE1\xB9", "\x81" "x\xE1\xB9"},
  };
  for (const Case& c : cases) EXPECT_EQ(decomposed(c.text), c.expected) << c.name;
}

}  // namespace

namespace {

// Canonical combining classes (unicode_tables::canonicalCombiningClass) of marks of several
// classes and of characters of none, as the Unicode Character Database gives them.
TEST(CanonicalCombiningClass, MarksAndOtherCharacters) {
  const struct {
    char32_t cp;
    int cls;
  } cases[] = {{0x0041, 0},   {0x0300, 230}, {0x0301, 230}, {0x0315, 232},  {0x031B, 216},  {0x031C, 220},
               {0x0323, 220}, {0x0327, 202}, {0x0328, 202}, {0x0334, 1},    {0x0345, 240},  {0x034F, 0},
               {0x05B0, 10},  {0x0651, 33},  {0x093C, 7},   {0x0E38, 103},  {0x1DCE, 214},  {0x20D0, 230},
               {0x3099, 8},   {0xFE20, 230}, {0xFE2F, 230}, {0x1D165, 216}, {0x1E94A, 7},   {0x2070, 0},
               {0xFFFF, 0},   {0x10FFFF, 0}, {0x110000, 0}};
  for (const auto& c : cases) EXPECT_EQ(unicode_tables::canonicalCombiningClass(c.cp), c.cls) << std::hex << static_cast<std::uint32_t>(c.cp);
}

}  // namespace
