// Named characters of Utf8CharClass: MARC-8 forms with their Voyager and OCLC variants and UTF-8
// forms, checked against an expected table and against the MARC-8 code tables.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

// Checks every named character of Utf8CharClass against a fixed table of expected forms.
// namedGetters maps each name to its MARC-8 getter, its UTF-8 getter and whether the MARC-8 getter
// takes a character-set code, and kExpected holds the bytes and code point each name should give.
// The first test looks up each table row by name and compares all of its forms. The third test
// splits each MARC-8 form into a set and a code, and requires the matching row of
// codec_test::codeTables() to hold the same code point.
struct Getters {
  std::function<std::string(std::string_view)> marc8;
  std::function<std::string()> utf8;
  bool takesCharacterSet;
};

// Every named getter pair, reached by name.
const std::map<std::string, Getters>& namedGetters() {
  // Built once, on the first call, from the CORVEX_UTF8_NAMED_CHARS list, which hands each entry
  // to PLAIN or VARIANT. PLAIN wraps a MARC-8 getter with no parameter and drops the set code;
  // VARIANT forwards the code, and the flag records which kind it is. If a name were listed twice,
  // the map would keep only its first entry, and the size check in the first test would fail.
  static const std::map<std::string, Getters> getters = {
#define PLAIN(name, ...) \
  {#name, {[](std::string_view) { return Utf8CharClass::Marc8##name(); }, [] { return Utf8CharClass::Utf8##name(); }, false}},
#define VARIANT(name, ...)                                                                      \
  {#name,                                                                                        \
   {[](std::string_view set) { return Utf8CharClass::Marc8##name(set); }, [] { return Utf8CharClass::Utf8##name(); }, \
    true}},
      CORVEX_UTF8_NAMED_CHARS(PLAIN, VARIANT)
#undef PLAIN
#undef VARIANT
  };
  return getters;
}

struct Expected {
  const char* name;
  const char* marc8;    // MARC-8 form, hexadecimal
  const char* voyager;  // "" when the set has no byte of its own
  const char* oclc;
  std::uint32_t ucs;
};

// Holds ninety-seven rows, the count the first test also demands of the getter map. One-byte
// MARC-8 forms stand alone. Five-byte forms are an escape, a byte that picks a set, the
// character's code and an escape back; the third test decodes them in that shape.
const Expected kExpected[] = {
    {"Umlaut", "E8", "", "", 0x0308},
    {"Circumflex", "E3", "", "", 0x0302},
    {"Hacek", "E9", "", "", 0x030C},
    {"OEUpper", "A6", "", "", 0x0152},
    {"AEUpper", "A5", "", "", 0x00C6},
    {"Grave", "E1", "", "", 0x0300},
    {"MiagkiiZnak", "A7", "", "", 0x02B9},
    {"Tilde", "E4", "", "", 0x0303},
    {"OELower", "B6", "", "", 0x0153},
    {"AELower", "B5", "", "", 0x00E6},
    {"ExclamationInverted", "C6", "96", "", 0x00A1},
    {"QuestionInverted", "C5", "95", "", 0x00BF},
    {"Macron", "E5", "", "", 0x0304},
    {"Breve", "E6", "", "", 0x0306},
    {"DotAbove", "E7", "", "", 0x0307},
    {"LigatureLeft", "EB", "", "", 0xFE20},
    {"LigatureRight", "EC", "", "", 0xFE21},
    {"CommaHighOffCenter", "ED", "", "", 0x0315},
    {"AcuteDouble", "EE", "", "", 0x030B},
    {"Candrabindu", "EF", "", "", 0x0310},
    {"HookRight", "F1", "", "", 0x0328},
    {"BritishPound", "B9", "", "", 0x00A3},
    {"DSlashUpper", "A3", "", "", 0x0110},
    {"ThornUpper", "A4", "", "", 0x00DE},
    {"Copyright", "C3", "93", "", 0x00A9},
    {"Registered", "AA", "", "", 0x00AE},
    {"OSlashUpper", "A2", "", "", 0x00D8},
    {"OSlashLower", "B2", "", "", 0x00F8},
    {"Eth", "BA", "", "", 0x00F0},
    {"ThornLower", "B4", "", "", 0x00FE},
    {"Degree", "C0", "90", "", 0x00B0},
    {"PlusMinus", "AB", "", "", 0x00B1},
    {"Acute", "E2", "", "", 0x0301},
    {"Angstrom", "EA", "", "", 0x030A},
    {"Cedilla", "F0", "", "", 0x0327},
    {"LSlashUpper", "A1", "", "", 0x0141},
    {"LSlashLower", "B1", "", "", 0x0142},
    {"Flat", "A9", "", "", 0x266D},
    {"DotMiddle", "A8", "", "", 0x00B7},
    {"OHookUpper", "AC", "", "", 0x01A0},
    {"OHookLower", "BC", "", "", 0x01A1},
    {"UHookLower", "BD", "", "", 0x01B0},
    {"UHookUpper", "AD", "", "", 0x01AF},
    {"Alif", "AE", "", "", 0x02BC},
    {"Ayn", "B0", "", "", 0x02BB},
    {"IDotless", "B8", "", "", 0x0131},
    {"LScript", "C1", "A0", "BE", 0x2113},
    {"Pressing", "C2", "92", "", 0x2117},
    {"Sharp", "C4", "94", "", 0x266F},
    {"QuestionPseudo", "E0", "", "", 0x0309},
    {"DotBelow", "F2", "", "", 0x0323},
    {"DotBelowDouble", "F3", "", "", 0x0324},
    {"CircleBelow", "F4", "", "", 0x0325},
    {"UnderscoreDouble", "F5", "", "", 0x0333},
    {"Underscore", "F6", "", "", 0x0332},
    {"HookLeft", "F7", "", "", 0x0326},
    {"CedillaRight", "F8", "", "", 0x031C},
    {"Upadhmaniya", "F9", "", "", 0x032E},
    {"TildeDoubleLeft", "FA", "", "", 0xFE22},
    {"TildeDoubleRight", "FB", "", "", 0xFE23},
    {"CommaHighCentered", "FE", "", "", 0x0313},
    {"JoinerZeroWidth", "8D", "", "", 0x200D},
    {"NonJoinerZeroWidth", "8E", "", "", 0x200C},
    {"DSlashLower", "B3", "", "", 0x0111},
    {"Alpha", "1B 67 61 1B 73", "AF", "", 0x03B1},
    {"Beta", "1B 67 62 1B 73", "BE", "", 0x03B2},
    {"Gamma", "1B 67 63 1B 73", "BF", "", 0x03B3},
    {"Superscript0", "1B 70 30 1B 73", "C0", "", 0x2070},
    {"Superscript1", "1B 70 31 1B 73", "C1", "", 0x00B9},
    {"Superscript2", "1B 70 32 1B 73", "C2", "", 0x00B2},
    {"Superscript3", "1B 70 33 1B 73", "C3", "", 0x00B3},
    {"Superscript4", "1B 70 34 1B 73", "C4", "", 0x2074},
    {"Superscript5", "1B 70 35 1B 73", "C5", "", 0x2075},
    {"Superscript6", "1B 70 36 1B 73", "C6", "", 0x2076},
    {"Superscript7", "1B 70 37 1B 73", "C7", "", 0x2077},
    {"Superscript8", "1B 70 38 1B 73", "C8", "", 0x2078},
    {"Superscript9", "1B 70 39 1B 73", "C9", "", 0x2079},
    {"SuperscriptPlus", "1B 70 2B 1B 73", "CA", "", 0x207A},
    {"SuperscriptMinus", "1B 70 2D 1B 73", "CB", "", 0x207B},
    {"SuperscriptParensLeft", "1B 70 28 1B 73", "CC", "", 0x207D},
    {"SuperscriptParensRight", "1B 70 29 1B 73", "CD", "", 0x207E},
    {"Subscript0", "1B 62 30 1B 73", "D0", "", 0x2080},
    {"Subscript1", "1B 62 31 1B 73", "D1", "", 0x2081},
    {"Subscript2", "1B 62 32 1B 73", "D2", "", 0x2082},
    {"Subscript3", "1B 62 33 1B 73", "D3", "", 0x2083},
    {"Subscript4", "1B 62 34 1B 73", "D4", "", 0x2084},
    {"Subscript5", "1B 62 35 1B 73", "D5", "", 0x2085},
    {"Subscript6", "1B 62 36 1B 73", "D6", "", 0x2086},
    {"Subscript7", "1B 62 37 1B 73", "D7", "", 0x2087},
    {"Subscript8", "1B 62 38 1B 73", "D8", "", 0x2088},
    {"Subscript9", "1B 62 39 1B 73", "D9", "", 0x2089},
    {"SubscriptPlus", "1B 62 2B 1B 73", "DA", "", 0x208A},
    {"SubscriptMinus", "1B 62 2D 1B 73", "DB", "", 0x208B},
    {"SubscriptParensLeft", "1B 62 28 1B 73", "DC", "", 0x208D},
    {"SubscriptParensRight", "1B 62 29 1B 73", "DD", "", 0x208E},
    {"TvyerdiZnak", "B7", "", "", 0x02BA},
    {"SpacingUnderscore", "5F", "", "", 0x005F},
};

TEST(Utf8CharClassNamed, EveryNamedCharacterHasItsForms) {
  const auto& getters = namedGetters();
  // The loop below visits only table rows, so a getter that has no row is caught only by these two
  // counts.
  ASSERT_EQ(getters.size(), 97u);
  ASSERT_EQ(std::size(kExpected), 97u);
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.name);
    const auto it = getters.find(e.name);
    ASSERT_NE(it, getters.end());
    const Getters& g = it->second;
    const bool hasVariant = *e.voyager != '\0' || *e.oclc != '\0';
    EXPECT_EQ(g.takesCharacterSet, hasVariant);
    EXPECT_EQ(hex(g.utf8()), hex(codec_test::utf8(e.ucs)));
    // Any code but exactly "V" (or "O" where there is an OCLC byte) gives the MARC-8 form.
    for (const char* set : {"", "M", "U", "v", "o", "VV"}) EXPECT_EQ(hex(g.marc8(set)), e.marc8) << set;
    // For a plain name, "V" is just another code and yields the MARC-8 form. For a variant it
    // yields the V byte, so LScript gives "A0" instead of "C1".
    EXPECT_EQ(hex(g.marc8("V")), hasVariant ? e.voyager : e.marc8);
    EXPECT_EQ(hex(g.marc8("O")), *e.oclc ? e.oclc : e.marc8);
  }
}

// These format characters have UTF-8 getters only. The two joiner getters must equal the
// JoinerZeroWidth and NonJoinerZeroWidth getters that appear in the table.
TEST(Utf8CharClassNamed, FormatCharactersHaveUtf8FormsOnly) {
  const std::pair<std::string, std::uint32_t> cases[] = {
      {Utf8CharClass::Utf8RightToLeftMarker(), 0x200F},    {Utf8CharClass::Utf8LeftToRightMarker(), 0x200E},
      {Utf8CharClass::Utf8LeftToRightEmbedding(), 0x202A}, {Utf8CharClass::Utf8PopDirectionalFormatting(), 0x202C},
      {Utf8CharClass::Utf8ZeroWidthJoiner(), 0x200D},      {Utf8CharClass::Utf8ZeroWidthNonJoiner(), 0x200C},
      {Utf8CharClass::Utf8RightToLeftEmbedding(), 0x202B}, {Utf8CharClass::Utf8LeftToRightOverride(), 0x202D},
      {Utf8CharClass::Utf8RightToLeftOverride(), 0x202E},
  };
  for (const auto& [value, ucs] : cases) EXPECT_EQ(hex(value), hex(codec_test::utf8(ucs))) << std::hex << ucs;
  EXPECT_EQ(Utf8CharClass::Utf8ZeroWidthJoiner(), Utf8CharClass::Utf8JoinerZeroWidth());
  EXPECT_EQ(Utf8CharClass::Utf8ZeroWidthNonJoiner(), Utf8CharClass::Utf8NonJoinerZeroWidth());
}

// The MARC-8 form of each named character is, in the code tables, the character itself. The four
// double-diacritic halves are the tables' alternates (U+FE20-U+FE23); the "V" bytes are not there.
TEST(Utf8CharClassNamed, Marc8FormsAgreeWithTheCodeTables) {
  // Indexes each code-table row by its set code and MARC-8 code; a later row with the same pair
  // replaces an earlier one.
  std::map<std::pair<std::string, std::string>, const codec_test::CodeTableRow*> byCode;
  for (const auto& row : codec_test::codeTables()) byCode[{row.set, row.marc8}] = &row;
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.name);
    const std::string marc8 = bytes(e.marc8);
    std::string set;
    std::string code;
    // A one-byte form picks its set by the byte's high bit. For example, "5F" (SpacingUnderscore)
    // is looked up in set "42", and "E8" (Umlaut) is looked up in set "45".
    if (marc8.size() == 1) {
      set = static_cast<unsigned char>(marc8[0]) < 0x80 ? "42" : "45";
      code = marc8;
    } else {
      // Every other form must have the five-byte escape shape. An unknown second byte gives the
      // set "?", which no row holds, so the lookup assertion fails.
      ASSERT_EQ(marc8.size(), 5u);
      EXPECT_EQ(marc8.substr(3), bytes("1B 73"));  // back to ASCII
      const char final = marc8[1];
      set = final == 'g' ? "67" : final == 'p' ? "70" : final == 'b' ? "62" : "?";
      // The third byte is the character's code within its set, so "1B 67 61 1B 73" looks up "61"
      // in set "67".
      code = marc8.substr(2, 1);
    }
    const auto it = byCode.find({set, code});
    ASSERT_NE(it, byCode.end()) << set << " " << hex(code);
    // Only U+FE20 to U+FE23 are checked against the row's alternate column; every other character
    // must equal the row's main code point.
    const bool alternate = e.ucs >= 0xFE20 && e.ucs <= 0xFE23;
    EXPECT_EQ(alternate ? it->second->alt : it->second->ucs, e.ucs);
  }
}

// The getters are static, so calling every one of them, with "V" on the MARC-8 side, must leave
// this instance unchanged. 0xC3A9 is the two UTF-8 octets of U+00E9, packed with the high byte
// first.
TEST(Utf8CharClassNamed, ReadingGettersLeavesTheCurrentCharacter) {
  Utf8CharClass c;
  c.setUcsHex("00E9");
  const std::string before = c.Utf8Char();
  for (const auto& [name, g] : namedGetters()) {
    g.marc8("V");
    g.utf8();
  }
  EXPECT_EQ(c.Utf8Char(), before);
  EXPECT_EQ(c.UcsHex(), "00E9");
  EXPECT_EQ(c.Utf8CharAsc(), 0xC3A9);
}

}  // namespace
