// Readable text of MARC text (Marc2MsoftAscii) and diacritic labels.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

// One expectation for Marc2MsoftAscii: the input text, the flavour passed straight through as its
// second argument, and the expected Windows text.
struct WindowsCase {
  std::string in;
  int flavor;
  std::string out;
};

// Writes each octet as two upper-case hex digits and a space, so that a failure shows raw octets
// instead of unprintable characters; "\xE9" "a" becomes "E9 61 ". Iterating as unsigned char keeps
// octets above 0x7F from indexing the digit table with a negative value.
std::string windowsHex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// Compares the hex forms rather than the strings, so every mismatch message names the input and
// flavour in readable octets.
void expectCases(Utf8MarcRecordClass& r, const std::vector<WindowsCase>& cases) {
  for (const WindowsCase& c : cases)
    EXPECT_EQ(windowsHex(r.Marc2MsoftAscii(c.in, c.flavor)), windowsHex(c.out)) << "input " << windowsHex(c.in) << " flavour " << c.flavor;
}

Utf8MarcRecordClass& inSet(Utf8MarcRecordClass& r, const char* set) {
  r.setCharacterSetOut(set);
  return r;
}

// ---- 8-bit text, Voyager meanings ----------------------------------------------------------------

TEST(Marc2MsoftAscii, VoyagerOctetsAndDiacritics) {
  Utf8MarcRecordClass r;
  // These cases rely on the default record being 8-bit with output set "V"; the asserts stop the
  // test if that default changes.
  ASSERT_FALSE(r.IsUtf8());
  ASSERT_EQ(r.CharacterSetOut(), "V");
  // A diacritic octet comes before its letter and composes into one Windows-1252 octet: 0xE2 with
  // "e" gives 0xE9. When no composed form exists (0xE2 with "x"), flavours 1 and 5 drop the mark,
  // while flavours 2 and 9 write 0x95 before the letter. Octets with no form follow the same
  // split: flavour 1 drops them, and flavours 2 and 9 write 0x95.
  expectCases(r, {
                     {"\xE2" "e", 1, "\xE9"},
                     {"\xE2" "e", 2, "\xE9"},
                     {"\xE2" "e", 9, "\xE9"},
                     {"\xE2" "x", 1, "x"},
                     {"\xE2" "x", 2, "\x95x"},
                     {"\xE2" "x", 9, "\x95x"},
                     {"\xE2" "x", 5, "x"},
                     {"\xE8Y", 1, "\x9F"},
                     {"\xE9S", 1, "\x8A"},
                     {"\xF6" "a", 1, "_a"},
                     {"\xF0" "c", 1, "\xE7"},
                     {"\xEA" "A", 1, "\xC5"},
                     {"\xE4n", 1, "\xF1"},
                     {"\xE1u", 1, "\xF9"},
                     {"\xE3O", 1, "\xD4"},
                     {"\xB9" "5", 1, "\xA3" "5"},
                     {"\xB3", 1, "d"},
                     {"\xA3", 1, "\xD0"},
                     {"\xAF", 1, " alpha"},
                     {"\xBF", 1, " gamma "},
                     {"\xBE", 1, "\xDF"},
                     {"\xC3", 1, "3"},
                     {"\xD3", 1, "3"},
                     {"\x90\x92\x93\x94\x95\x96\xA0", 1, "\xB0(p)\xA9#\xBF\xA1l"},
                     {"\xA5\xA6\xA7\xB5\xB6\xB7", 1, "\xC6\x8C\x92\xE6\x9C\x94"},
                     {"\x91\xA1\xA2\xA4\xA9\xAA\xAB\xAC\xAD\xAE\xB0\xB1\xB2\xB4\xB8\xBA\xBC\xBD", 1,
                      "lL\xD8\xDE" "flat\xAE\xB1OU''l\xF8\xFEi\xF0ou"},
                     {"\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD", 1, "0123456789+-()"},
                     {"\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD", 1, "0123456789+-()"},
                     {"\x80\x8F\x97\x9F", 9, "\x95\x95\x95\x95"},
                     {"\x88" "ab\x89", 1, "ab"},
                     {"\x88" "ab\x89", 2, "\x95" "ab\x95"},
                     {"\x88" "ab\x89", 9, "\x95" "ab\x95"},
                     {"\xA8\xBB\xCE\xDF", 2, "\x95\x95\x95\x95"},
                     {"a\x1B\x1D\x1E", 1, "a\x1B\x1D\x1E"},
                     // Two diacritics on one letter: only the one next to it composes.
                     {"\xE8\xE2" "a", 1, "\xE1"},
                     {"\xE8\xE2" "a", 2, "\x95\xE1"},
                     // A diacritic at the end has no letter.
                     {"a\xE2", 1, "a"},
                     {"a\xE2", 2, "a\x95"},
                     // The diacritic composes with the rewritten character after it.
                     {"\xE2\xB8", 1, "\xED"},
                     {"", 1, ""},
                 });
}

// A delimiter is written as " |", its code and a space. Spaces already around it are not doubled:
// "ab \x1F" "a cd" gives "ab |a cd", the same as "ab\x1F" "acd". The same cases hold for the
// default 8-bit record and for a UTF-8 record.
TEST(Marc2MsoftAscii, DelimiterSpacingInBothModes) {
  const std::vector<WindowsCase> cases = {
      {"ab\x1F" "acd", 1, "ab |a cd"},
      {"ab \x1F" "a cd", 1, "ab |a cd"},
      {"\x1F" "acd", 1, "|a cd"},
      {"ab\x1F" "a", 1, "ab |a "},
      {"ab\x1F" "acd", 2, "ab |a cd"},
      {"ab\x1F" "acd", 9, "ab |a cd"},
      // A bare delimiter at the end: the last octet is examined in both modes.
      {"ab\x1F", 1, "ab | "},
  };
  // Default record, output set "V".
  Utf8MarcRecordClass eight;
  expectCases(eight, cases);
  Utf8MarcRecordClass utf8;
  expectCases(inSet(utf8, "U"), cases);
}

// ---- 8-bit text in the meanings of MARC-8, the OCLC set and Windows-1252 -------------------------

TEST(Marc2MsoftAscii, Marc8OctetsKeepTheirOwnMeanings) {
  Utf8MarcRecordClass r;
  inSet(r, "M");
  expectCases(r, {
                     {"\xC3 1999", 1, "\xA9 1999"},
                     {"\xC0\xC1\xC2\xC4\xC5\xC6", 1, "\xB0l(p)#\xBF\xA1"},
                     // Voyager-only octets have no MARC-8 form; the euro sign has none either.
                     {"\x90\x93\xA0\xC8", 1, ""},
                     {"\x90\x93\xA0\xC8", 2, "\x95\x95\x95\x95"},
                     // Alpha, gamma, script l, eszett, superscripts and subscripts of MARC-8.
                     {"\xAF\xBF\xBE\xC7", 1, " alpha gamma l\xDF"},
                     {"x\xC9\xCA\xD3\xDD", 1, "x9+3)"},
                     // Shared octets and diacritics are read as before.
                     {"\xE2" "e\xA2\xB9", 1, "\xE9\xD8\xA3"},
                     // Escape sequences are left out; Greek, superscript and subscript runs read.
                     {"x\x1Bgab\x1Bsy", 1, "x alpha\xDFy"},
                     {"H\x1B" "b2\x1BsO", 1, "H2O"},
                     {"m\x1Bp2\x1Bs", 1, "m2"},
                     {"a\x1B(Nbc\x1B(Bd", 1, "ad"},
                     {"a\x1B(Nbc\x1B(Bd", 2, "a\x95\x95" "d"},
                     {"a\x1B(Nbc\x1F" "bd", 1, "a |b d"},
                     {"\x1B)!Ex\xE2" "e", 1, "x\xE9"},
                 });
}

// Under "O", both 0xBE and 0xC1 read as "l". Under "L" the text is already Windows-1252, so its
// octets are copied and only the delimiter is spaced.
TEST(Marc2MsoftAscii, OclcAndWindowsTexts) {
  Utf8MarcRecordClass oclc;
  inSet(oclc, "O");
  expectCases(oclc, {{"\xBE\xC1\xC3", 1, "ll\xA9"}, {"\x90", 2, "\x95"}});
  Utf8MarcRecordClass windows;
  inSet(windows, "L");
  expectCases(windows, {{"caf\xE9\x1F" "bx\x93", 1, "caf\xE9 |b x\x93"}});
  Utf8MarcRecordClass voyager;
  inSet(voyager, "V");
  expectCases(voyager, {{"\xC3", 1, "3"}});
}

// ---- UTF-8 text --------------------------------------------------------------------------------

TEST(Marc2MsoftAscii, Utf8CompositionsAndNamedCharacters) {
  // In UTF-8 a mark follows its base. Flavour 1 composes "e" plus U+0301 into 0xE9, flavours 2 and
  // 5 write the composed character as UTF-8, and flavour 9 writes the base followed by 0x95. A
  // precomposed U+00E9 has no form in any of these flavours: flavours 1 and 5 drop it, and
  // flavours 2 and 9 write 0x95. Greek beta gives 0xDF under flavour 1 but "beta" under flavour 2.
  Utf8MarcRecordClass r;
  inSet(r, "U");
  ASSERT_TRUE(r.IsUtf8());
  expectCases(r, {
                     {"e\xCC\x81", 1, "\xE9"},
                     {"e\xCC\x81", 2, "\xC3\xA9"},
                     {"e\xCC\x81", 9, "e\x95"},
                     {"e\xCC\x81", 5, "\xC3\xA9"},
                     {"\xCC\x81" "a", 1, "a"},
                     {"\xCC\x81" "a", 2, "\x95" "a"},
                     {"\xCC\x81" "a", 9, "\x95" "a"},
                     {"\xC3\xA9", 1, ""},
                     {"\xC3\xA9", 2, "\x95"},
                     {"\xC3\xA9", 9, "\x95"},
                     {"\xC3\xA9", 5, ""},
                     {"\xC3\xBE\xC3\x9E", 1, "\xFE\xDE"},
                     {"\xC3\xBE\xC3\x9E", 9, "\xFE\xDE"},
                     {"\xC3\xBE", 2, "\xC3\xBE"},
                     {"\xC2\xA3", 2, "\xC2\xA3"},
                     {"\xC2\xA3", 1, "\xA3"},
                     {"\xE2\x81\xB0", 1, "\xBA"},
                     {"\xE2\x81\xB0", 2, "0"},
                     {"\xCE\xB2", 1, "\xDF"},
                     {"\xCE\xB2", 2, "beta"},
                     {"\xCE\xB1", 1, "alpha"},
                     {"\xCE\xB1", 2, "alpha"},
                     {"\xCE\xB1", 9, "alpha"},
                     {"s\xCC\x8C", 1, "\x9A"},
                     {"s\xCC\x8C", 2, "s"},
                     {"Y\xCC\x88", 1, "\x9F"},
                     {"Y\xCC\x88", 2, "Y"},
                     {"\xC4\x91", 1, "\xF0"},
                     {"\xC4\x91", 9, "\xF0"},
                     {"\xC4\x91", 2, "\xC3\xB0"},
                     {"\xC4\x90", 1, "\xD0"},
                     {"\xCA\xBA\xCA\xB9", 2, "\"'"},
                     {"\xC5\x92\xC5\x93", 2, "OEoe"},
                     {"\xE2\x82\x83\xE2\x81\xBA", 1, "3+"},
                     // A mark after a letter it does not compose with, and two marks on one letter.
                     {"x\xCC\x81", 2, "x\x95"},
                     {"a\xCC\x81\xCC\x88", 1, "\xE1"},
                     {"a\xCC\x81\xCC\x88", 2, "\xC3\xA1\x95"},
                     // Nonsort markers and the middle dot have no form.
                     {"\xC2\x98" "a\xC2\x9C\xC2\xB7", 2, "\x95" "a\x95\x95"},
                 });
}

// A lead octet fixes the length of the character it starts: 0xE2 takes "ab" as its continuation,
// so all three octets become one character with no form.
TEST(Marc2MsoftAscii, MalformedUtf8) {
  Utf8MarcRecordClass r;
  inSet(r, "U");
  expectCases(r, {
                     // A continuation octet without its lead stays.
                     {"a\x80" "b", 1, "a\x80" "b"},
                     // A lead octet takes the octets it announces, whatever they are.
                     {"\xE2" "ab", 1, ""},
                     {"\xE2" "ab", 2, "\x95"},
                     // A lone lead octet at the end is examined (and has no form).
                     {"ab\xC3", 1, "ab"},
                 });
}

TEST(Marc2MsoftAscii, LeavesTheCharacterObjectOnTheLastCharacterExamined) {
  Utf8MarcRecordClass r;
  inSet(r, "U");
  r.Marc2MsoftAscii("a\xCE\xB2", 1);
  EXPECT_EQ(r.CharObject().Utf8Char(), "a");
}

// Differential check: one record keeps the ASCII-run shortcut, and the other has it turned off
// through test access, so every character goes through the single-character step. Random inputs
// mix ASCII, delimiters, marks, composed and astral characters, and truncated or stray UTF-8
// octets. Output and character-object state must agree in every round. The fixed seed makes any
// failure reproducible.
TEST(Marc2MsoftAscii, AsciiRunsReadAsTheCharacterStepReadsThem) {
  std::mt19937 rng(82);
  const std::vector<std::string> pieces = {
      "a", "e", "Y", "s", " ", "  ", "\x1F", "\x1F" "a", "|", "'", "\x7F", "\x01",
      "\xCC\x81", "\xCC\x88", "\xCC\x8C", "\xCC\xA7", "\xCC\x80", "\xC3\xA9", "\xCE\xB2", "\xE2\x99\xAD",
      "\xCA\xBC", "\xC5\x81", "\xF0\x9F\x98\x80", "\x80", "\xBF", "\xC3", "\xE2", "\xE2\x99"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass stepped;
  Utf8MarcRecordClassTestAccess::SetWindowsTextAsciiRuns(stepped, false);
  inSet(fast, "U");
  inSet(stepped, "U");
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    // Between 0 and 11 pieces, so empty input is among the cases.
    for (std::size_t n = rng() % 12; n > 0; --n) in += pieces[rng() % pieces.size()];
    // Flavour 0 appears only here; it is compared between the two paths, not against fixed output.
    const int flavor = std::array{0, 1, 2, 9}[rng() % 4];
    const std::string a = fast.Marc2MsoftAscii(in, flavor);
    const std::string b = stepped.Marc2MsoftAscii(in, flavor);
    ASSERT_EQ(windowsHex(a), windowsHex(b)) << "input " << windowsHex(in) << " flavour " << flavor;
    // The shortcut must also leave the character object exactly as the stepped path leaves it,
    // both its UTF-8 octets and Utf8CharAsc.
    ASSERT_EQ(windowsHex(fast.CharObject().Utf8Char()), windowsHex(stepped.CharObject().Utf8Char()))
        << "input " << windowsHex(in);
    ASSERT_EQ(fast.CharObject().Utf8CharAsc(), stepped.CharObject().Utf8CharAsc()) << "input " << windowsHex(in);
  }
}

// ---- Diacritic labels --------------------------------------------------------------------------

struct LabelRow {
  // The label expected for one character, its code point, and its single MARC-8 octet.
  const char* label;
  char32_t ucs;
  int marc8;  // -1: no 8-bit form
};

const LabelRow kLabels[] = {
    {"underscore (spacing)", 0x5F, 0x5F}, {"tilde (spacing)", 0x7E, 0x7E}, {"circumflex (spacing)", 0x5E, 0x5E},
    {"alif", 0x2BC, 0xAE}, {"ayn", 0x2BB, 0xB0}, {"miagkii znak", 0x2B9, 0xA7}, {"tverdii znak", 0x2BA, 0xB7},
    {"dot middle", 0xB7, 0xA8}, {"flat", 0x266D, 0xA9}, {"O hook", 0x1A0, 0xAC}, {"U hook", 0x1AF, 0xAD},
    {"O slash", 0xD8, 0xA2}, {"L slash", 0x141, 0xA1}, {"D slash", 0x110, 0xA3}, {"Thorn", 0xDE, 0xA4},
    {"AE ligature", 0xC6, 0xA5}, {"OE ligature", 0x152, 0xA6}, {"l slash", 0x142, 0xB1}, {"o slash", 0xF8, 0xB2},
    {"d slash", 0x111, 0xB3}, {"thorn", 0xFE, 0xB4}, {"ae ligature", 0xE6, 0xB5}, {"oe ligature", 0x153, 0xB6},
    {"i without dot", 0x131, 0xB8}, {"pound sterling", 0xA3, 0xB9}, {"eth", 0xF0, 0xBA}, {"o hook", 0x1A1, 0xBC},
    {"u hook", 0x1B0, 0xBD}, {"degree", 0xB0, 0xC0}, {"l script", 0x2113, 0xC1}, {"sharp", 0x266F, 0xC4},
    {"? inverted", 0xBF, 0xC5}, {"! inverted", 0xA1, 0xC6}, {"pseudo question", 0x309, 0xE0}, {"grave", 0x300, 0xE1},
    {"acute", 0x301, 0xE2}, {"circumflex (non-spacing)", 0x302, 0xE3}, {"tilde (non-spacing)", 0x303, 0xE4},
    {"macron", 0x304, 0xE5}, {"breve", 0x306, 0xE6}, {"dot above", 0x307, 0xE7}, {"umlaut", 0x308, 0xE8},
    {"hacek", 0x30C, 0xE9}, {"angstrom", 0x30A, 0xEA}, {"ligature left half", 0xFE20, 0xEB},
    {"ligature right half", 0xFE21, 0xEC}, {"high comma off-center", 0x315, 0xED}, {"double acute", 0x30B, 0xEE},
    {"candrabindu", 0x310, 0xEF}, {"cedilla", 0x327, 0xF0}, {"right hook", 0x328, 0xF1}, {"dot below", 0x323, 0xF2},
    {"double dot below", 0x324, 0xF3}, {"circle below", 0x325, 0xF4}, {"double underscore", 0x333, 0xF5},
    {"underscore (non-spacing)", 0x332, 0xF6}, {"left hook", 0x326, 0xF7}, {"inverted cedilla", 0x31C, 0xF8},
    {"upadhmaniya", 0x32E, 0xF9}, {"double tilde left half", 0xFE22, 0xFA}, {"double tilde right half", 0xFE23, 0xFB},
    {"high comma centered", 0x313, 0xFE}, {"RTL", 0x200F, -1}, {"LTR", 0x200E, -1}, {"LTRE", 0x202A, -1},
    {"RTLE", 0x202B, -1}, {"PDF", 0x202C, -1}, {"LTRO", 0x202D, -1}, {"RTLO", 0x202E, -1},
};

// The form TranslateDiacriticsIntoLabels writes in place of a labelled character: "acute" becomes
// "<-acute->".
std::string labelled(const char* label) { return std::string("<-") + label + "->"; }

// Each code point is encoded with Utf8Of and placed between "x" and "y", which also checks that
// the neighbours are left untouched.
TEST(DiacriticLabels, EveryRowInUtf8) {
  Utf8MarcRecordClass r;
  inSet(r, "U");
  // The count check catches a row added or lost.
  ASSERT_EQ(std::size(kLabels), 69u);
  for (const LabelRow& row : kLabels) {
    const std::string ch = Utf8CharClass::Utf8Of(row.ucs);
    EXPECT_EQ(r.TranslateDiacriticsIntoLabels("x" + ch + "y"), "x" + labelled(row.label) + "y") << row.label;
  }
}

// Each row's single MARC-8 octet, surrounded as in the UTF-8 test.
TEST(DiacriticLabels, EveryRowInMarc8) {
  Utf8MarcRecordClass r;
  inSet(r, "M");
  for (const LabelRow& row : kLabels) {
    if (row.marc8 < 0) continue;
    const std::string ch(1, static_cast<char>(row.marc8));
    EXPECT_EQ(r.TranslateDiacriticsIntoLabels("x" + ch + "y"), "x" + labelled(row.label) + "y") << row.label;
  }
}

// Under the default "V" set, degree and script l are labelled from the Voyager octets 0x90 and
// 0xA0, not from MARC-8's 0xC0 and 0xC1.
TEST(DiacriticLabels, VoyagerBytesOfTheSigns) {
  Utf8MarcRecordClass r;
  ASSERT_EQ(r.CharacterSetOut(), "V");
  EXPECT_EQ(r.TranslateDiacriticsIntoLabels("\x90\xA0"), labelled("degree") + labelled("l script"));
}

TEST(DiacriticLabels, TextsAndPositions) {
  Utf8MarcRecordClass eight;
  inSet(eight, "M");
  Utf8MarcRecordClass utf8;
  inSet(utf8, "U");
  // Empty text, plain text and the spacing underscore give the same result in both encodings.
  for (Utf8MarcRecordClass* r : {&eight, &utf8}) {
    EXPECT_EQ(r->TranslateDiacriticsIntoLabels(""), "");
    EXPECT_EQ(r->TranslateDiacriticsIntoLabels("plain text |a 1999"), "plain text |a 1999");
    EXPECT_EQ(r->TranslateDiacriticsIntoLabels("_"), labelled("underscore (spacing)"));
  }
  // Nothing is reordered: the mark is labelled where it stands.
  EXPECT_EQ(utf8.TranslateDiacriticsIntoLabels("e\xCC\x81t\xC3\xA9"), "e" + labelled("acute") + "t\xC3\xA9");
  EXPECT_EQ(eight.TranslateDiacriticsIntoLabels("\xE2" "et"), labelled("acute") + "et");
  // A precomposed character that is itself a row, such as o slash, is labelled.
  EXPECT_EQ(utf8.TranslateDiacriticsIntoLabels("\xC3\xB8"), labelled("o slash"));
  EXPECT_EQ(utf8.TranslateDiacriticsIntoLabels("\xE2\x80\x8F" "a\xE2\x80\xAC"), labelled("RTL") + "a" + labelled("PDF"));
  // Escape sequences are not followed.
  EXPECT_EQ(eight.TranslateDiacriticsIntoLabels("\x1B(N\xE2" "a\x1Bs"), "\x1B(N" + labelled("acute") + "a\x1Bs");
}

}  // namespace
