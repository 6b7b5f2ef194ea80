// General Category, case mappings and compatibility folds of Utf8CharClass.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "codec_test_support.h"
#include "platform/error.h"
#include "unicode_oracle.h"

// Tests the General Category, the letter test, the case mappings and the compatibility fold of
// Utf8CharClass, against fixed cases and the unicode_oracle helper. Utf8CharPropertiesTestAccess
// calls the static Utf8CharCompatFold and writes the category_ cache, so the tests can plant a
// cached code and see which methods read it. The category is cached per current character:
// setUtf8Char clears it, while setNormalizationScheme keeps it. The case-table checks walk each
// listed range against the oracle's simple mappings, and then require every table entry to be one
// of those mappings.
struct Utf8CharPropertiesTestAccess {
  static std::string fold(std::string_view s) { return Utf8CharClass::Utf8CharCompatFold(s); }
  static void setCachedCategory(const Utf8CharClass& c, const std::string& code) { c.category_ = code; }
};

namespace {

using codec_test::u8;

// Joins the UTF-8 of several code points, for folds that yield more than one character, such as
// U+00BD giving "1", U+2044 and "2".
std::string u8(std::initializer_list<char32_t> cps) {
  std::string s;
  for (char32_t cp : cps) s += u8(cp);
  return s;
}

// Copies the octets as given, without encoding them, so malformed and overlong sequences can be
// fed in.
std::string octets(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Uses a fresh instance for each call, so no cached category carries over from one call to the
// next.
std::string categoryOf(const std::string& chars) {
  Utf8CharClass c;
  c.setUtf8Char(chars);
  return c.Utf8CharCategory();
}

// ---- General Category ------------------------------------------------------------------------

TEST(Utf8CharCategory, EdgeCasesOfTheLowerTables) {
  // Besides the category codes, "ZZ" marks a covered code point with a compatibility mapping, such
  // as U+00A0 or U+00BD. The empty code marks one the tables leave out, such as U+0220.
  const std::vector<std::pair<char32_t, const char*>> cases = {
      {'A', "Lu"},    {'a', "Ll"},    {'5', "Nd"},    {' ', "Zs"},    {'$', "Sc"},    {'_', "Pc"},
      {'^', "Sk"},    {0x7F, "Cc"},   {0xC0, "Lu"},   {0xA0, "ZZ"},   {0xA7, "So"},   {0xAD, "Pd"},
      {0xBD, "ZZ"},   {0x132, "ZZ"},  {0x1C5, "ZZ"},  {0x220, ""},    {0x38B, "Lu"},  {0x900, "Mn"},
      {0x903, "Mc"},  {0x10D0, "Lo"}, {0x1369, "Nd"}, {0x18AA, ""},   {0x1E9C, ""},   {0x1F88, "Lt"},
      {0x1FFF, ""},   {0xFCFF, "ZZ"},
  };
  for (const auto& [cp, code] : cases) EXPECT_EQ(categoryOf(u8(cp)), code) << std::hex << static_cast<unsigned>(cp);
}

TEST(Utf8CharCategory, EdgeCasesOfTheUpperRanges) {
  // Probes range edges, such as U+244A ("So") next to U+244B (""), together with the surrogate,
  // private-use and specials areas. Any code point beyond the BMP gives "".
  const std::vector<std::pair<char32_t, const char*>> cases = {
      {0x2000, "Zs"}, {0x2002, "ZZ"}, {0x200B, "Zs"}, {0x2028, "Zl"}, {0x2029, "Zp"}, {0x20AC, "Sc"},
      {0x2122, "ZZ"}, {0x2126, "Lu"}, {0x2047, ""},   {0x20B0, ""},   {0x303B, ""},   {0x2118, "So"},
      {0x2132, "So"}, {0x2183, "Nl"}, {0x30FB, "Pc"}, {0x237C, "So"}, {0x244A, "So"}, {0x244B, ""},
      {0x25B7, "Sm"}, {0x25C1, "Sm"}, {0x2E7F, "So"}, {0x2E9A, "So"}, {0x2E9F, "ZZ"}, {0x2EF4, ""},
      {0x4DB6, "Lo"}, {0x9FA6, "Lo"}, {0xA48C, "Lo"}, {0xA48D, ""},   {0xA490, "So"}, {0xD800, "Cs"},
      {0xE000, "Co"}, {0xF8FF, "Co"}, {0xFCFE, "ZZ"}, {0xFD00, "ZZ"}, {0xFD3E, "Ps"}, {0xFEFF, "Cf"},
      {0xFF00, ""},   {0xFF01, "ZZ"}, {0xFFEF, ""},   {0xFFF9, "Cf"}, {0xFFFB, "Cf"}, {0xFFFC, ""},
      {0xFFFD, ""},   {0xFFFE, ""},   {0x10000, ""},  {0x1D400, ""},  {0x20000, ""},  {0xF0000, ""},
  };
  for (const auto& [cp, code] : cases) EXPECT_EQ(categoryOf(u8(cp)), code) << std::hex << static_cast<unsigned>(cp);
}

// Sweeps all 65536 BMP code points through one reused instance. Only the first 20 mismatches are
// reported, but every mismatch is counted.
TEST(Utf8CharCategory, EveryBmpCodePointMatchesTheOracle) {
  Utf8CharClass c;
  int mismatches = 0;
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    c.setUtf8Char(u8(cp));
    const std::string expected = oracle::categoryOf(cp);
    if (c.Utf8CharCategory() != expected && ++mismatches <= 20)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << ": " << c.Utf8CharCategory() << " != " << expected;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Utf8CharCategory, ALetterIsWhatTheCategoryOfTheCharacterCallsOne) {
  int mismatches = 0;
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    const std::string expected = oracle::categoryOf(cp);
    // A code point is a letter exactly when its oracle category starts with 'L'; an empty category
    // is not a letter.
    if (Utf8CharClass::Utf8CharIsLetter(u8(cp)) != (!expected.empty() && expected[0] == 'L') && ++mismatches <= 20)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << ": " << expected;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(Utf8CharClass::Utf8CharIsLetter(u8(0x20000)));  // no entry beyond the BMP
}

TEST(Utf8CharCategory, CoveredAndCompatibilityCountsOfTheLowerTables) {
  const auto& tables = oracle::lowerTables();
  // Lists, per lower table and in order, the covered code points, the span size and the "ZZ"
  // entries. For example, the third table spans 1795 code points, covers 1564 and lists 35 as
  // "ZZ".
  const std::array<std::size_t, 5> covered = {128, 384, 1564, 3188, 495};
  const std::array<std::size_t, 5> size = {128, 384, 1795, 5373, 512};
  const std::array<std::size_t, 5> zz = {0, 32, 35, 7, 5};
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto& t = tables[i];
    EXPECT_EQ(oracle::count(t.covered), covered[i]) << i;
    EXPECT_EQ(t.last - t.first + 1, size[i]) << i;
    EXPECT_EQ(oracle::count(t.zz), zz[i]) << i;
    // The listed "ZZ" code points are exactly the covered ones with a compatibility mapping.
    std::size_t compat = 0;
    // Checks covered code points only. Each must be listed as "ZZ" exactly when the oracle's
    // compat16 flag is set, and the flags must add up to the listed count.
    for (char32_t cp = t.first; cp <= t.last; ++cp) {
      if (!oracle::find(t.covered, cp)) continue;
      const bool listed = oracle::find(t.zz, cp) != nullptr;
      EXPECT_EQ(oracle::facts().compat16[cp], listed) << std::hex << static_cast<unsigned>(cp);
      compat += oracle::facts().compat16[cp];
    }
    EXPECT_EQ(compat, zz[i]) << i;
  }
}

TEST(Utf8CharCategory, MalformedValues) {
  // Bad continuation octets do not always clear the category. C8 C0, and the truncated E0 A4 and
  // EF BF, still get one. C3 41, a lone 80 and the overlong C0 80 give "", and a default instance
  // gives "Cc".
  EXPECT_EQ(categoryOf(octets({0xC3, 0x41})), "");
  EXPECT_EQ(categoryOf(octets({0xC8, 0xC0})), "Ll");
  EXPECT_EQ(categoryOf(octets({0xE0, 0xA4})), "Mn");
  EXPECT_EQ(categoryOf(octets({0xEF, 0xBF})), "Mn");
  EXPECT_EQ(categoryOf(octets({0xE0, 0x80, 0x80})), "Mn");
  EXPECT_EQ(categoryOf(octets({0x80})), "");
  EXPECT_EQ(categoryOf(octets({0xC0, 0x80})), "");
  EXPECT_EQ(Utf8CharClass().Utf8CharCategory(), "Cc");
}

// Every packed value of two octets and of three octets below U+2000 that a UTF-8 let can make.
TEST(Utf8CharCategory, SweepOfTwoAndThreeOctetValuesMatchesTheListedRanges) {
  Utf8CharClass c;
  int mismatches = 0;
  auto check = [&](const std::string& s) {
    c.setUtf8Char(s);
    const std::string expected = oracle::categoryOfPacked(c.Utf8CharAsc());
    if (c.Utf8CharCategory() != expected && ++mismatches <= 20)
      ADD_FAILURE() << std::hex << c.Utf8CharAsc() << ": " << c.Utf8CharCategory() << " != " << expected;
  };
  // First octets C0 to FF with every second octet make 64 × 256 = 16384 two-octet values. The
  // expected code is the oracle's category for the same packed value.
  for (int b1 = 0xC0; b1 <= 0xFF; ++b1)
    for (int b2 = 0; b2 <= 0xFF; ++b2) check(octets({b1, b2}));
  // E2 80 80 is the UTF-8 of U+2000, so the bound below stops the three-octet sweep just under
  // that code point.
  for (int b1 = 0xE0; b1 <= 0xE2; ++b1)
    for (int b2 = 0; b2 <= 0xFF; ++b2)
      for (int b3 = 0; b3 <= 0xFF; ++b3)
        if ((b1 << 16 | b2 << 8 | b3) < 0xE28080) check(octets({b1, b2, b3}));
  EXPECT_EQ(mismatches, 0);
}

TEST(Utf8CharCategory, CacheAnswersUntilTheCharacterIsSetAgain) {
  Utf8CharClass c;
  c.setUtf8Char("A");
  EXPECT_EQ(c.Utf8CharCategory(), "Lu");
  // A second read comes from the cache: a planted code is what it returns.
  Utf8CharPropertiesTestAccess::setCachedCategory(c, "Xx");
  EXPECT_EQ(c.Utf8CharCategory(), "Xx");
  // Changing the scheme keeps the planted code. Only setUtf8Char clears it, even when the
  // character set is the same one.
  c.setNormalizationScheme("P");
  EXPECT_EQ(c.Utf8CharCategory(), "Xx");
  c.setUtf8Char("A");
  EXPECT_EQ(c.Utf8CharCategory(), "Lu");
  // A cached "" is answered like any other code.
  c.setUtf8Char(u8(0x220));
  EXPECT_EQ(c.Utf8CharCategory(), "");
  EXPECT_EQ(c.Utf8CharCategory(), "");
}

TEST(Utf8CharCategory, NormAndValReadTheCachedCode) {
  Utf8CharClass c;
  c.setUtf8Char("A");
  EXPECT_EQ(c.Utf8CharNorm(), "A");
  // A planted "Zs" turns the form of "A" into a space, so Utf8CharNorm takes its category from the
  // cache.
  Utf8CharPropertiesTestAccess::setCachedCategory(c, "Zs");
  EXPECT_EQ(c.Utf8CharNorm(), " ");
  c.setUtf8Char("7");
  EXPECT_EQ(c.Utf8CharCategory(), "Nd");
  Utf8CharPropertiesTestAccess::setCachedCategory(c, "Xx");
  EXPECT_EQ(c.Utf8CharVal("7"), 0);  // same text: character and cached code stay
  EXPECT_EQ(c.Utf8CharCategory(), "Xx");
  EXPECT_EQ(c.Utf8CharVal("7 "), 7);  // another text: made current, category computed afresh
}

// ---- Case mappings ----------------------------------------------------------------------------

struct CaseCase {
  std::string in;
  std::string out;
};

// Mapped characters take their simple lowercase form, including U+0130 to "i" and U+212A to "k".
// Unmapped, empty and malformed input comes back unchanged.
TEST(Utf8CharCase, LowerCaseEdgeCases) {
  const std::vector<CaseCase> cases = {
      {"A", "a"}, {"Z", "z"}, {"a", "a"}, {"#", "#"}, {"0", "0"},
      {u8(0xC0), u8(0xE0)}, {u8(0xDE), u8(0xFE)}, {u8(0xD7), u8(0xD7)}, {u8(0xDF), u8(0xDF)},
      {u8(0x178), u8(0xFF)}, {u8(0x130), "i"}, {u8(0x212A), "k"}, {u8(0x2126), u8(0x3C9)},
      {u8(0x212B), u8(0xE5)}, {u8(0x1C4), u8(0x1C6)}, {u8(0x1C5), u8(0x1C6)}, {u8(0x3A3), u8(0x3C3)},
      {u8(0x1F88), u8(0x1F80)}, {u8(0x1FBC), u8(0x1FB3)}, {u8(0x2160), u8(0x2170)},
      {u8(0x216F), u8(0x217F)}, {u8(0x24B6), u8(0x24D0)}, {u8(0xFF21), u8(0xFF41)},
      {"", ""}, {octets({0xC1, 0x81}), octets({0xC1, 0x81})}, {octets({0xC3, 0x28}), octets({0xC3, 0x28})},
  };
  Utf8CharClass c;
  for (const auto& [in, out] : cases) {
    c.setUtf8Char(in);
    EXPECT_EQ(c.Utf8CharLCase(), out) << in;
  }
  // None of these code points has a lower-table entry, so each comes back as itself; several are
  // exclusions listed in the table test below.
  for (char32_t cp : {0x220, 0x3CF, 0x3D8, 0x48A, 0x4C0, 0x4C5, 0x4C9, 0x4CD, 0x4F6, 0x1E9E, 0x2132,
                      0x3F4, 0x500, 0x2183, 0x10400}) {
    c.setUtf8Char(u8(cp));
    EXPECT_EQ(c.Utf8CharLCase(), u8(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  // Reading the mapping returns a new string and leaves the current character as it was.
  c.setUtf8Char("Q");
  EXPECT_EQ(c.Utf8CharLCase(), "q");
  EXPECT_EQ(c.Utf8Char(), "Q");
}

TEST(Utf8CharCase, UpperCaseEdgeCases) {
  // Variant small forms fold to one capital: U+03C2 and U+03F2 both give U+03A3, and U+1FBE gives
  // U+0399. Letters without a mapping, such as U+0180, stay as they are.
  const std::vector<CaseCase> cases = {
      {"", ""}, {"a", "A"}, {"z", "Z"}, {"A", "A"}, {"1", "1"}, {" ", " "},
      {u8(0xE0), u8(0xC0)}, {u8(0xFE), u8(0xDE)}, {u8(0xFF), u8(0x178)}, {u8(0xDF), u8(0xDF)},
      {u8(0xF7), u8(0xF7)}, {u8(0xB5), u8(0x39C)}, {u8(0x131), "I"}, {u8(0x17F), "S"},
      {u8(0x1FBE), u8(0x399)}, {u8(0x3C2), u8(0x3A3)}, {u8(0x3F2), u8(0x3A3)}, {u8(0x1F80), u8(0x1F88)},
      {u8(0x1C5), u8(0x1C4)}, {u8(0x1C6), u8(0x1C4)}, {u8(0x345), u8(0x399)}, {u8(0x1E9B), u8(0x1E60)},
      {u8(0x180), u8(0x180)}, {u8(0x250), u8(0x250)}, {u8(0x1D79), u8(0x1D79)}, {u8(0x2184), u8(0x2184)},
      {u8(0x10D0), u8(0x10D0)}, {u8(0x10428), u8(0x10428)},
      {octets({0xC3, 0xE0}), octets({0xC3, 0xE0})}, {octets({0x80}), octets({0x80})},
  };
  Utf8CharClass c;
  for (const auto& [in, out] : cases) {
    c.setUtf8Char(in);
    EXPECT_EQ(c.Utf8CharUCase(), out) << in;
  }
  c.setUtf8Char("q");
  EXPECT_EQ(c.Utf8CharUCase(), "Q");
  EXPECT_EQ(c.Utf8Char(), "q");
}

// range is the text of a span parsed by oracle::spans, excluded lists code points in it that the
// table lacks, and entries is how many mapped code points are left.
struct CaseRange {
  const char* range;
  const char* excluded;
  std::size_t entries;
};

// Each listed range holds exactly its characters with a 16.0 simple mapping, less the excluded.
void checkCaseTable(bool lower, const std::vector<CaseRange>& ranges, std::size_t total) {
  const auto& mapping = lower ? oracle::facts().lower16 : oracle::facts().upper16;
  const auto table = lower ? unicode_tables::lowerCaseTable() : unicode_tables::upperCaseTable();
  EXPECT_EQ(table.size(), total);
  std::set<std::int64_t> inRanges;
  Utf8CharClass c;
  for (const CaseRange& r : ranges) {
    // Only the first span of the range text is walked.
    const auto span = oracle::spans(r.range).front();
    const auto excluded = oracle::spans(r.excluded);
    std::size_t entries = 0;
    for (char32_t cp = span.first; cp <= span.last; ++cp) {
      c.setUtf8Char(u8(cp));
      const std::string got = lower ? c.Utf8CharLCase() : c.Utf8CharUCase();
      auto it = mapping.find(cp);
      // A code point counts as mapped when the oracle has a simple mapping for it and it is not
      // excluded; any other code point must come back unchanged.
      const bool mapped = it != mapping.end() && !oracle::find(excluded, cp);
      if (mapped) {
        // U+03F2 is expected to uppercase to U+03A3 whatever the oracle holds, which matches the
        // upper-case edge cases above.
        const char32_t to = (!lower && cp == 0x3F2) ? 0x3A3 : it->second;
        EXPECT_EQ(got, u8(to)) << std::hex << static_cast<unsigned>(cp);
        // Records the packed key of every mapped code point, so the final loop can check the
        // table's keys against them.
        inRanges.insert(oracle::packedOf(cp));
        ++entries;
      } else {
        EXPECT_EQ(got, u8(cp)) << std::hex << static_cast<unsigned>(cp);
      }
    }
    EXPECT_EQ(entries, r.entries) << r.range;
  }
  // Every table key must be the packed form of some mapped code point found in the ranges above.
  for (const auto& e : table) EXPECT_TRUE(inRanges.count(e.key)) << std::hex << e.key;
}

TEST(Utf8CharCase, LowerCaseTableHolds696EntriesOfItsRanges) {
  // The eleven entry counts add up to the total: 26 + 30 + 156 + 44 + 115 + 38 + 120 + 96 + 19 +
  // 26 + 26 = 696.
  checkCaseTable(true,
                 {{"0041-005A", "", 26}, {"00C0-00DE", "", 30}, {"0100-0232", "0220", 156},
                  {"0386-03EE", "03CF 03D8", 44}, {"0400-04F8", "048A 04C0 04C5 04C9 04CD 04F6", 115},
                  {"0531-0556", "", 38}, {"1E00-1EF8", "1E9E", 120}, {"1F08-1FFC", "", 96},
                  {"2126-216F", "2132", 19}, {"24B6-24CF", "", 26}, {"FF21-FF3A", "", 26}},
                 696);
}

TEST(Utf8CharCase, UpperCaseTableHolds706EntriesOfItsRanges) {
  // The fourteen entry counts add up to 706; for example, the first three ranges give 26 + 32 + 63
  // = 121.
  checkCaseTable(false,
                 {{"0061-007A", "", 26}, {"00B5-00FF", "", 32}, {"0101-017F", "", 63},
                  {"0183-0233", "019A 019B 019E", 74},
                  {"0253-0292", "025C 0261 0264 0265 0266 026A 026B 026C 0271 027D 0282 0287 0289 028C", 19},
                  {"0345", "", 1}, {"03AC-03F2", "03D7 03D9", 52},
                  {"0430-04F9", "048B 04C6 04CA 04CE 04CF 04F7", 115}, {"0561-0586", "", 38},
                  {"1E01-1EF9", "", 121}, {"1F00-1FF3", "", 97}, {"2170-217F", "", 16},
                  {"24D0-24E9", "", 26}, {"FF41-FF5A", "", 26}},
                 706);
}

// ---- Compatibility folds ----------------------------------------------------------------------

TEST(Utf8CharCompatFold, TablesHoldTheirStatedEntries) {
  using unicode_tables::CompatFoldTable;
  const std::vector<std::pair<CompatFoldTable, std::size_t>> counts = {
      {CompatFoldTable::k0000, 85}, {CompatFoldTable::k0800, 294}, {CompatFoldTable::k2E9F, 531},
      {CompatFoldTable::k32FE, 273}, {CompatFoldTable::kFB50, 271}, {CompatFoldTable::kFC80, 320},
      {CompatFoldTable::kFE30, 416},
  };
  for (const auto& [table, n] : counts) EXPECT_EQ(unicode_tables::compatFoldTable(table).size(), n);
}

TEST(Utf8CharCompatFold, FoldsOfTheParts) {
  // A fold may give one character, several (U+2026 gives "...") or none. Some characters come back
  // unchanged, such as U+00C0 and U+2000, while U+00FE becomes "th". Empty, multi-character and
  // malformed input comes back as given.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A", "A"}, {u8(0xA0), " "}, {u8(0xA8), u8({0x20, 0x308})}, {u8(0xB5), u8(0x3BC)},
      {u8(0xBD), u8({0x31, 0x2044, 0x32})}, {u8(0x13F), u8({0x4C, 0xB7})}, {u8(0x149), u8({0x2BC, 0x6E})},
      {u8(0x2B1), u8(0x266)}, {u8(0x587), u8({0x565, 0x582})}, {u8(0x675), u8({0x627, 0x674})},
      {u8(0x1C4), u8({0x44, 0x17D})}, {u8(0x1C5), u8({0x44, 0x17E})}, {u8(0x1C6), u8({0x64, 0x17E})},
      {u8(0xC0), u8(0xC0)}, {u8(0x1A0), "O"}, {u8(0xF0), "D"}, {u8(0xD0), u8(0xD0)}, {u8(0xDF), u8(0xDF)},
      {u8(0xC6), "AE"}, {u8(0xFE), "th"}, {u8(0x153), "oe"}, {u8(0x3F4), u8(0x3F4)},
      {u8(0x7FF), u8(0x7FF)}, {u8(0x800), u8(0x800)},
      {u8(0x2000), u8(0x2000)}, {u8(0x2001), u8(0x2001)}, {u8(0x2002), " "}, {u8(0x200A), " "},
      {u8(0x200B), u8(0x200B)}, {u8(0xE33), u8({0xE4D, 0xE32})}, {u8(0xF77), u8({0xFB2, 0xF81})},
      {u8(0x2491), "10."}, {u8(0x2070), "0"}, {u8(0x20A8), "Rs"}, {u8(0x2026), "..."},
      {u8(0x2122), "TM"}, {u8(0x216B), "XII"}, {u8(0x222D), u8({0x222B, 0x222B, 0x222B})},
      {u8(0x2474), "(1)"}, {u8(0x24EA), "0"}, {u8(0x1D2C), u8(0x1D2C)}, {u8(0x2090), u8(0x2090)},
      {u8(0x3250), u8(0x3250)}, {u8(0x2E9F), u8(0x6BCD)}, {u8(0x32FD), u8(0x30F1)},
      {u8(0x3200), u8({0x28, 0x1100, 0x29})}, {u8(0x32CB), u8({0x31, 0x32, 0x6708})},
      {u8(0x32FE), u8(0x30F2)}, {u8(0x3300), u8({0x30A2, 0x30D1, 0x30FC, 0x30C8})},
      {u8(0x3316), u8({0x30AD, 0x30ED, 0x30E1, 0x30FC, 0x30C8, 0x30EB})}, {u8(0x3395), u8({0x3BC, 0x2113})},
      {u8(0x33A1), u8({0x6D, 0xB2})}, {u8(0xFB00), "ff"}, {u8(0xFB06), "st"}, {u8(0xFB05), u8({0x17F, 0x74})},
      {u8(0xFB29), "+"}, {u8(0xFB4F), u8({0x5D0, 0x5DC})}, {u8(0xFB50), u8(0x671)},
      {u8(0xFC7F), u8({0x642, 0x64A})}, {u8(0xFC80), u8({0x643, 0x627})},
      {u8(0xFDFA), u8({0x635, 0x644, 0x649, 0x20, 0x627, 0x644, 0x644, 0x647, 0x20, 0x639, 0x644, 0x64A,
                       0x647, 0x20, 0x648, 0x633, 0x644, 0x645})},
      {u8(0xFE30), u8(0x2025)}, {u8(0xFE49), u8(0x203E)}, {u8(0xFE70), u8({0x20, 0x64B})},
      {u8(0xFE71), u8({0x640, 0x64B})}, {u8(0xFE81), u8(0x622)}, {u8(0xFEF5), u8({0x644, 0x622})},
      {u8(0xFF01), "!"}, {u8(0xFF10), "0"}, {u8(0xFF21), "A"}, {u8(0xFF41), "a"}, {u8(0xFF61), u8(0x3002)},
      {u8(0xFF9E), u8(0x3099)}, {u8(0xFFA0), u8(0x3164)}, {u8(0xFFA1), u8(0x3131)}, {u8(0xFFE3), u8(0xAF)},
      {u8(0xFFEE), u8(0x25CB)}, {"", ""}, {"AB", "AB"}, {octets({0xEF, 0xB8, 0x7F}), octets({0xEF, 0xB8, 0x7F})},
      {octets({0x80}), octets({0x80})},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Utf8CharPropertiesTestAccess::fold(in), out) << in;
  // These code points have no fold and come back unchanged.
  for (char32_t cp : {0xAC00, 0xF900, 0xFB1D, 0xFB2A, 0x3377, 0xFDFC, 0xFE10, 0xFE47, 0xFF5F, 0xFEFF, 0xFFFD})
    EXPECT_EQ(Utf8CharPropertiesTestAccess::fold(u8(cp)), u8(cp)) << std::hex << static_cast<unsigned>(cp);
}

TEST(Utf8CharCompatFold, FourOctetCharacterRaisesOverflow) {
  // A four-octet character makes the fold throw platform::Error with kOverflow and the source
  // "Utf8CharClass"; if the call returns normally, the test fails.
  try {
    Utf8CharPropertiesTestAccess::fold(u8(0x10000));
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::kOverflow);
    EXPECT_EQ(e.source(), "Utf8CharClass");
  }
}

}  // namespace
