// UTF-8 to MARC-8 of one character, its round trip over the MARC-8 code tables, agreement with the
// named characters, and the MARC-8 graphic set of the current character.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

struct Out {
  std::string marc8;  // hexadecimal
  std::string set;
  bool changed;
  bool error;
};

Out toMarc8(std::string_view set, std::string_view utf8, std::string marc8Before = "") {
  Out o{};
  std::string table = "junk";
  o.changed = true;  // left as it was on an error
  Utf8CharClass::TranslateUtf82MarcOneCharacter(set, table, utf8, marc8Before, o.changed, o.error);
  o.marc8 = hex(marc8Before);
  o.set = table;
  return o;
}

struct Utf8ToMarc8Case {
  const char* set;
  const char* utf8;   // hexadecimal
  const char* marc8;  // hexadecimal; "ERR" for a character error
  const char* table;
};

TEST(Utf8CharClassUtf8ToMarc8, CharacterAndCharacterSet) {
  const Utf8ToMarc8Case cases[] = {
      {"M", "E2 80 8E", "", "1"},  // direction marks are dropped
      {"M", "E2 80 8F", "", "1"},
      {"M", "41", "41", "1"},
      {"M", "20", "20", "1"},
      {"M", "1B", "1B", "1"},
      {"M", "1D", "1D", "1"},
      {"M", "1F", "1F", "1"},
      {"M", "09", "ERR", "1"},
      {"M", "1C", "ERR", "1"},
      {"M", "7F", "ERR", "1"},
      {"M", "", "ERR", "1"},
      {"M", "41 42", "ERR", "1"},
      {"M", "C3 A9", "ERR", "1"},
      {"M", "CC 81", "E2", "1"},
      {"M", "E2 80 9C", "7A", "7"},
      {"M", "D0 90", "61", "6"},
      {"M", "D1 91", "C4", ":"},
      {"M", "D9 BE", "A9", ";"},
      {"M", "E2 81 B9", "39", "4"},
      {"M", "E2 82 89", "39", "3"},
      {"M", "CF A1", "7E", "8"},
      {"M", "D1 AA", "F3", ":"},
      {"M", "E2 84 93", "C1", "1"},
      {"V", "E2 84 93", "A0", "1"},
      {"O", "E2 84 93", "BE", "1"},
      {"v", "E2 84 93", "C1", "1"},
      {"V", "C2 B2", "C2", "1"},
      {"M", "C2 B2", "32", "4"},
      {"M", "C3 9F", "C7", "1"},
      {"O", "C3 9F", "C7", "1"},
      {"M", "E2 82 AC", "C8", "1"},
      // The Voyager set reads C7 and C8 as superscripts seven and eight.
      {"V", "C3 9F", "ERR", "1"},
      {"V", "E2 82 AC", "ERR", "1"},
      {"V", "E2 81 B7", "C7", "1"},
      // No set reads BB back.
      {"M", "E2 80 A0", "ERR", "1"},
      {"M", "CE B1", "61", "8"},
      {"V", "CE B1", "AF", "1"},
      {"V", "CE B3", "BF", "1"},
      {"M", "E4 B8 80", "21 30 21", "9"},
      {"M", "E3 80 80", "21 23 20", "9"},
      {"M", "E2 98 83", "ERR", "1"},
      {"M", "F0 9F 98 80", "ERR", "1"},
      {"M", "C2 AB", "30", "8"},
      {"M", "C2 98", "88", "1"},
      {"M", "CA BE", "AE", "1"},
      {"M", "CA BC", "AE", "1"},
      {"M", "CD A1", "ERR", "1"},  // U+0361: MARC-8 has only the two halves
      {"M", "C1 81", "ERR", "1"},  // overlong forms are not the table's octets
      {"M", "7E 41", "ERR", "1"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.set) + " " + tc.utf8);
    const std::string input = bytes(tc.utf8);
    const Out o = toMarc8(tc.set, input);
    const bool error = std::string_view(tc.marc8) == "ERR";
    EXPECT_EQ(o.error, error);
    EXPECT_EQ(o.set, tc.table);
    if (error) {
      EXPECT_TRUE(o.changed);  // unchanged from its value on entry
      EXPECT_EQ(o.marc8, "");
    } else {
      EXPECT_EQ(o.marc8, tc.marc8);
      EXPECT_EQ(o.changed, hex(input) != tc.marc8);
    }
  }
}

TEST(Utf8CharClassUtf8ToMarc8, AsciiPathMissKeepsTheOutput) {
  EXPECT_EQ(toMarc8("M", bytes("09"), "x").marc8, "78");
  EXPECT_EQ(toMarc8("M", bytes("E2 98 83"), "x").marc8, "");
}

// A character the set lacks is written as its canonical decomposition taken one level at a time
// down to characters the set holds; a part neither held nor decomposable makes it fail.
TEST(Utf8CharClassUtf8ToMarc8, DecompositionTheSetHolds) {
  struct Case {
    const char* set;
    char32_t ucs;
    const char* parts;  // hexadecimal UTF-8; "" when none
  };
  const Case cases[] = {
      {"M", 0x1EBF, "65 CC 82 CC 81"},    // e, circumflex, acute
      {"M", 0x1EDB, "C6 A1 CC 81"},       // o with horn is held: its acute only
      {"M", 0x01DC, "75 CC 88 CC 80"},    // diaeresis before grave, as Unicode orders them
      {"M", 0x01FF, "C3 B8 CC 81"},       // o with stroke and acute
      {"M", 0x03AC, "CE B1 CC 81"},       // Greek alpha with tonos
      {"M", 0x0450, "D0 B5 CC 80"},       // Cyrillic ie with grave
      {"M", 0x212A, "4B"},                // Kelvin sign: K
      {"V", 0x00E9, "65 CC 81"},          {"O", 0x01D6, "75 CC 88 CC 84"},
      {"M", 0x01EE, ""},                  // ezh is not held
      {"M", 0x00A0, ""},                  // a compatibility decomposition only
      {"M", 0x0041, ""},                  {"M", 0x1F600, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ucs) + c.set);
    std::string out = "x";
    const bool held = Utf8CharClass::AppendUtf82MarcDecomposition(c.set, codec_test::utf8(c.ucs), out);
    EXPECT_EQ(held, *c.parts != '\0');
    EXPECT_EQ(hex(out), held ? "78 " + std::string(c.parts) : "78");
  }
}

// A base and marks the set lacks go through the letter it holds: the marks composed in canonical
// order, the others left in their order; false when no mark the set lacks composes so.
TEST(Utf8CharClassUtf8ToMarc8, CompositionTheSetHolds) {
  struct Case {
    const char* set;
    std::vector<char32_t> sequence;
    const char* composed;  // hexadecimal UTF-8; "" when none
  };
  const Case cases[] = {
      {"M", {'o', 0x31B}, "C6 A1"},                    // o with horn
      {"M", {'U', 0x31B}, "C6 AF"},                    // capital U with horn
      {"M", {'o', 0x31B, 0x300}, "C6 A1 CC 80"},       // the grave the set holds stays
      {"M", {'o', 0x300, 0x31B}, "C6 A1 CC 80"},       // across mark order: horn (216) before grave (230)
      {"M", {'u', 0x323, 0x31B}, "C6 B0 CC A3"},       // horn (216) before dot below (220)
      {"M", {0xFA, 0x31B}, "C6 B0 CC 81"},             // a precomposed base composes as its parts
      {"V", {'u', 0x31B, 0x309}, "C6 B0 CC 89"},       {"O", {'o', 0x31B}, "C6 A1"},
      {"M", {0x627, 0x653}, "D8 A2"},                  // alef with madda above
      {"M", {0x648, 0x654}, "D8 A4"},                  // waw with hamza above
      {"M", {0x627, 0x655}, "D8 A5"},                  // alef with hamza below
      {"M", {0x304B, 0x3099}, "E3 81 8C"},             // hiragana ga
      {"M", {0x30CF, 0x309A}, "E3 83 91"},             // katakana pa
      {"M", {'e', 0x31B}, ""},                         // no e with horn
      {"M", {'o', 0x31B, 0x31B}, "C6 A1 CC 9B"},       // one horn composes; the second is blocked
      {"M", {0x438, 0x306}, ""},                       // the set holds the breve: nothing composed
      {"M", {'o', 0x301}, ""},                         {"M", {'o'}, ""},
      {"M", {'o', 'x'}, ""},                           // no mark after the base
  };
  for (const Case& c : cases) {
    std::string sequence;
    for (char32_t cp : c.sequence) sequence += codec_test::utf8(cp);
    SCOPED_TRACE(hex(sequence) + " " + c.set);
    std::string out = "x";
    const bool composed = Utf8CharClass::AppendUtf82MarcComposition(c.set, sequence, out);
    EXPECT_EQ(composed, *c.composed != '\0');
    EXPECT_EQ(hex(out), composed ? "78 " + std::string(c.composed) : "78");
  }
}

// The MARC-8 side of a code-table character translates back to the same character. The
// double-diacritic halves are checked by their alternates; the sets may differ.
TEST(Utf8CharClassUtf8ToMarc8, CodeTableCharactersRoundTrip) {
  int checked = 0;
  for (const auto& row : codec_test::codeTables()) {
    std::uint32_t ucs = row.ucs;
    if (row.set == "45" && (row.marc8 == "\xEB" || row.marc8 == "\xEC" || row.marc8 == "\xFA" || row.marc8 == "\xFB"))
      ucs = row.alt;
    // The three CJK Extension B rows of the East Asian set are four octets, which it never gets.
    if (row.set == "31" && ucs > 0xFFFF) continue;
    const std::string utf8 = codec_test::utf8(ucs);
    for (const char* set : {"M", "V", "O"}) {
      SCOPED_TRACE(row.set + " " + hex(row.marc8) + " " + set);
      if (*set == 'V' && (ucs == 0xDF || ucs == 0x20AC)) continue;  // no Voyager form
      const Out o = toMarc8(set, utf8);
      ASSERT_FALSE(o.error);
      std::string back;
      bool changed = false;
      bool error = false;
      Utf8CharClass::TranslateMarc2Utf8OneCharacter(set, o.set, bytes(o.marc8), back, changed, error);
      ASSERT_FALSE(error) << o.set << " " << o.marc8;
      EXPECT_EQ(hex(back), hex(utf8));
    }
    ++checked;
  }
  EXPECT_EQ(checked, 16395);
}

// Single bytes of the named characters are what the translation gives for their code points.
TEST(Utf8CharClassUtf8ToMarc8, AgreesWithNamedCharacters) {
  struct Named {
    const char* name;
    std::string marc8;
    std::string voyager;
    std::string utf8;
  };
  std::vector<Named> named;
#define PLAIN(name, ...) named.push_back({#name, Utf8CharClass::Marc8##name(), Utf8CharClass::Marc8##name(), Utf8CharClass::Utf8##name()});
#define VARIANT(name, ...) \
  named.push_back({#name, Utf8CharClass::Marc8##name("M"), Utf8CharClass::Marc8##name("V"), Utf8CharClass::Utf8##name()});
  CORVEX_UTF8_NAMED_CHARS(PLAIN, VARIANT)
#undef PLAIN
#undef VARIANT
  for (const auto& n : named) {
    SCOPED_TRACE(n.name);
    if (n.marc8.size() == 1) {
      const Out o = toMarc8("M", n.utf8);
      EXPECT_EQ(o.marc8, hex(n.marc8));
      EXPECT_EQ(o.set, "1");
    }
    const Out v = toMarc8("V", n.utf8);
    EXPECT_EQ(v.marc8, hex(n.voyager.size() == 1 ? n.voyager : std::string()));
    if (n.voyager.size() == 1) {
      EXPECT_EQ(v.set, "1");
    }
  }
}

TEST(Utf8CharClassGraphicSet, OfTheCurrentCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"41", "1"},       {"00E9", "?"}, {"00C6", "1"}, {"00DF", "?"}, {"0301", "1"}, {"0314", "?"},
      {"0342", "8"},     {"00B2", "1"}, {"2075", "3"}, {"2085", "3"}, {"0425", "6"}, {"0445", "6"},
      {"0451", "6"},     {"0396", "8"}, {"03B6", "8"}, {"03F4", "?"}, {"06CA", "7"}, {"06CB", "7"},
      {"060C", "?"},     {"05D0", "5"}, {"FB1E", "5"}, {"4E00", "?"}, {"D83DDE00", "?"}, {"2020", "?"},
      {"FE23", "1"},     {"02BD", "?"},
  };
  for (const auto& [ucs, set] : cases) {
    Utf8CharClass c;
    c.setUcsHex(ucs);
    EXPECT_EQ(c.Utf8CharCategoryMarc8(), set) << ucs;
  }
  Utf8CharClass c;
  EXPECT_EQ(c.Utf8CharCategoryMarc8(), "1");  // no current character
  c.setUtf8Char(bytes("A9"));                   // a lone continuation octet reads as U+00A9
  EXPECT_EQ(c.Utf8CharCategoryMarc8(), "1");
}

// Every character the property places in a set has a MARC-8 form in a set of the same script.
TEST(Utf8CharClassGraphicSet, ListsAgreeWithTheTranslation) {
  const std::map<std::string, std::string> sameScript = {
      {"1", "1"}, {"3", "34"}, {"5", "5"}, {"6", "6:"}, {"7", "7;"}, {"8", "8"}};
  std::map<std::string, int> counts;
  Utf8CharClass c;
  for (std::uint32_t ucs = 0x80; ucs <= 0xFFFF; ++ucs) {
    if (ucs >= 0xD800 && ucs <= 0xDFFF) continue;
    c.setUtf8Char(codec_test::utf8(ucs));
    const std::string set = c.Utf8CharCategoryMarc8();
    if (set == "?") continue;
    ++counts[set];
    const Out o = toMarc8("M", c.Utf8Char());
    ASSERT_FALSE(o.error) << std::hex << ucs;
    // Superscripts two, three and one count as Latin here and translate to the superscripts set.
    const bool superscriptInLatin = set == "1" && (ucs == 0xB2 || ucs == 0xB3 || ucs == 0xB9);
    const std::string allowed = superscriptInLatin ? "4" : sameScript.at(set);
    EXPECT_NE(allowed.find(o.set), std::string::npos) << std::hex << ucs;
  }
  const std::map<std::string, int> expected = {{"1", 67}, {"3", 25}, {"5", 48}, {"6", 102}, {"7", 147}, {"8", 64}};
  EXPECT_EQ(counts, expected);
}

}  // namespace
