// East Asian (EACC) code table: content, order, both look-up directions and the translations
// that read it.

#include <gtest/gtest.h>

#include <map>

#include "charset/eacc_table.h"
#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

std::string codeBytes(std::uint32_t code) {
  return std::string{static_cast<char>(code >> 16), static_cast<char>((code >> 8) & 0xFF),
                     static_cast<char>(code & 0xFF)};
}

// Forward translation through the class, "" on a character error.
std::string eaccToUtf8(std::string_view code) {
  std::string out;
  bool changed = false;
  bool error = false;
  Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", "9", code, out, changed, error);
  return error ? "ERR" : hex(out);
}

TEST(Utf8CharClassEacc, TableIsAscendingUniqueWithItsEnds) {
  ASSERT_EQ(eacc::kForwardSize, 15739u);
  for (std::size_t i = 1; i < eacc::kForwardSize; ++i)
    ASSERT_LT(eacc::kForward[i - 1].key, eacc::kForward[i].key) << i;
  EXPECT_EQ(eacc::kForward[0].key, 0x212320u);
  EXPECT_EQ(eacc::kForward[0].value, 0x3000u);
  EXPECT_EQ(eacc::kForward[eacc::kForwardSize - 1].key, 0x707771u);
  EXPECT_EQ(eacc::kForward[eacc::kForwardSize - 1].value, 0x9EE2u);
}

TEST(Utf8CharClassEacc, CountsByFirstCodeByte) {
  const std::map<unsigned, int> expected = {
      {0x21, 5470}, {0x22, 2579}, {0x23, 1708}, {0x27, 1559}, {0x28, 199}, {0x29, 388}, {0x2D, 466},
      {0x2E, 76},   {0x2F, 37},   {0x33, 185},  {0x34, 19},   {0x35, 7},   {0x39, 80},  {0x3A, 7},
      {0x3B, 2},    {0x3F, 31},   {0x45, 38},   {0x46, 2},    {0x47, 12},  {0x4B, 372}, {0x4C, 69},
      {0x4D, 43},   {0x51, 17},   {0x52, 1},    {0x69, 299},  {0x6F, 2028}, {0x70, 45}};
  std::map<unsigned, int> counts;
  for (const auto& e : eacc::kForward) ++counts[e.key >> 16];
  EXPECT_EQ(counts, expected);
}

TEST(Utf8CharClassEacc, CountsByValue) {
  // The three rows 217559, 222A34 and 223339 hold CJK Extension B ideographs.
  struct Block {
    const char* name;
    std::uint32_t first, last;
    int count;
  };
  const Block blocks[] = {
      {"CJK unified", 0x4E00, 0x9FFF, 13472}, {"CJK extension A", 0x3400, 0x4DBF, 3},
      {"Hangul syllables", 0xAC00, 0xD7A3, 1965}, {"Hangul compatibility jamo", 0x3130, 0x318F, 37},
      {"kana", 0x3040, 0x30FF, 173},           {"CJK symbols", 0x3000, 0x303F, 13},
      {"fullwidth", 0xFF00, 0xFFEF, 12},       {"private use", 0xE000, 0xF8FF, 61},
      {"CJK extension B", 0x20000, 0x2A6DF, 3},
  };
  int total = 0;
  for (const auto& b : blocks) {
    int n = 0;
    for (const auto& e : eacc::kForward) n += e.value >= b.first && e.value <= b.last;
    EXPECT_EQ(n, b.count) << b.name;
    total += n;
  }
  EXPECT_EQ(total, 15739);
}

TEST(Utf8CharClassEacc, PrivateUseValues) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
  std::uint32_t value = 0xE8D0;
  for (std::uint32_t code = 0x212A21; code <= 0x212A45; ++code)
    if (code != 0x212A27 && code != 0x212A31) expected.emplace_back(code, value++);
  EXPECT_EQ(value - 1, 0xE8F2u);
  expected.emplace_back(0x6F7624, 0xE8B0);
  value = 0xE8B2;
  for (std::uint32_t code = 0x6F7640; code <= 0x6F7657; ++code) expected.emplace_back(code, value++);
  expected.emplace_back(0x6F7723, 0xE8CA);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> actual;
  for (const auto& e : eacc::kForward)
    if (e.value >= 0xE000 && e.value <= 0xF8FF) actual.emplace_back(e.key, e.value);
  EXPECT_EQ(actual, expected);
}

TEST(Utf8CharClassEacc, ForwardTranslation) {
  const std::pair<const char*, const char*> cases[] = {
      {"21 30 21", "E4 B8 80"},    {"21 30 22", "E4 B8 81"},    {"21 30 23", "E4 B8 83"},
      {"69 24 21", "E3 81 81"},    {"69 25 21", "E3 82 A1"},    {"6F 24 65", "E3 84 B2"},
      {"6F 4C 4C", "EB 88 A0"},    {"21 23 28", "EF BC 88"},    {"21 23 29", "EF BC 89"},
      {"21 2A 21", "EE A3 90"},    {"21 23 20", "E3 80 80"},    {"21 23 21", "E3 80 80"},
      {"70 77 71", "E9 BB A2"},    {"21 21 21", "ERR"},         {"21 30 28", "ERR"},         {"21 30", "ERR"},
      {"21 30 21 21", "ERR"},      {"41", "ERR"},               {"", "ERR"},
      {"20", "20"},
      // The code table's CJK Extension B ideographs, four octets.
      {"21 75 59", "F0 A1 8B 84"}, {"22 2A 34", "F0 A2 94 9B"}, {"22 33 39", "F0 A2 B1 8D"},
  };
  for (const auto& [code, utf8] : cases) EXPECT_EQ(eaccToUtf8(bytes(code)), utf8) << code;
}

TEST(Utf8CharClassEacc, SegmentBoundaryCodesAreFound) {
  // Every 360th code (and the one before it) of the table's textual segments.
  const std::uint32_t thresholds[] = {
      0x213351, 0x213754, 0x213B51, 0x213F57, 0x21434F, 0x214750, 0x214B4A, 0x214F42, 0x215337,
      0x215730, 0x215B27, 0x215F24, 0x216275, 0x217032, 0x217C25, 0x222D77, 0x223B77, 0x224752,
      0x225347, 0x225F7B, 0x226D47, 0x227B2E, 0x232A74, 0x23392B, 0x23436F, 0x235031, 0x235E7A,
      0x27423B, 0x27514A, 0x275A40, 0x276145, 0x29247D, 0x295C28, 0x2D5476, 0x33512E, 0x4B3E2A,
      0x4D4176, 0x6F2465, 0x6F4C4C, 0x6F5045, 0x6F543F, 0x6F5835, 0x6F5C3B};
  for (std::size_t k = 0; k < std::size(thresholds); ++k) {
    const std::size_t index = 360 * (k + 1);
    EXPECT_EQ(eacc::kForward[index].key, thresholds[k]) << k;
    for (std::size_t i : {index - 1, index}) {
      const auto& e = eacc::kForward[i];
      EXPECT_EQ(eaccToUtf8(codeBytes(e.key)), hex(codec_test::utf8(e.value))) << std::hex << e.key;
    }
  }
  EXPECT_EQ(eacc::kForward[359].key, 0x213350u);
}

TEST(Utf8CharClassEacc, BackwardGivesTheLowestCode) {
  std::map<std::uint32_t, int> codesPerValue;
  for (const auto& e : eacc::kForward) ++codesPerValue[e.value];
  int shared = 0;
  int sharedEntries = 0;
  int most = 0;
  for (const auto& [value, n] : codesPerValue)
    if (n > 1) {
      ++shared;
      sharedEntries += n;
      most = std::max(most, n);
    }
  EXPECT_EQ(shared, 216);
  EXPECT_EQ(sharedEntries, 442);
  EXPECT_EQ(most, 5);

  std::map<std::uint32_t, std::uint32_t> lowest;
  for (const auto& e : eacc::kForward) lowest.emplace(e.value, e.key);  // ascending: first is lowest
  for (const auto& [value, code] : lowest) {
    std::uint32_t back = 0;
    ASSERT_TRUE(eacc::ucsToCode(value, back)) << std::hex << value;
    EXPECT_EQ(back, code) << std::hex << value;
    char32_t forward = 0;
    ASSERT_TRUE(eacc::codeToUcs(back, forward));
    EXPECT_EQ(forward, value);
  }
  EXPECT_EQ(lowest.size(), eacc::kBackwardSize);
}

TEST(Utf8CharClassEacc, BackwardTranslation) {
  struct Case {
    std::uint32_t ucs;
    const char* code;  // "" for a character error
  };
  const Case cases[] = {
      {0x3000, "21 23 20"}, {0x80E1, "21 53 3B"}, {0x4E00, "21 30 21"}, {0xB220, "6F 4C 4C"},
      {0xE8D0, "21 2A 21"}, {0x9EE2, "70 77 71"}, {0x2603, ""},
      // Letterlike and mathematical symbols are not in the table.
      {0x212C, ""}, {0x2251, ""}, {0x22C4, ""},
      // Characters beyond U+FFFF go back to their EACC codes, as they are read.
      {0x212C4, "21 75 59"}, {0x2251B, "22 2A 34"}, {0x22C4D, "22 33 39"}, {0x1F600, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ucs);
    std::string set;
    std::string marc8 = "x";
    bool changed = false;
    bool error = false;
    Utf8CharClass::TranslateUtf82MarcOneCharacter("M", set, codec_test::utf8(tc.ucs), marc8, changed, error);
    EXPECT_EQ(error, *tc.code == '\0');
    EXPECT_EQ(hex(marc8), tc.code);
    EXPECT_EQ(set, error ? "1" : "9");
    EXPECT_EQ(changed, !error);
  }
}

}  // namespace
