// MARC-8 to UTF-8: one character by designation and character set, Marc8Char, the agreement of
// the graphic sets with the MARC-8 code tables, and the whole-text conversion.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

struct Result {
  std::string utf8;  // hexadecimal, or "ERR"
  bool changed;
};

Result translate(std::string_view set, std::string_view designation, std::string_view ch) {
  std::string out = "junk";
  bool changed = true;
  bool error = true;
  Utf8CharClass::TranslateMarc2Utf8OneCharacter(set, designation, ch, out, changed, error);
  if (error) {
    EXPECT_EQ(out, "");
    EXPECT_FALSE(changed);
    return {"ERR", false};
  }
  return {hex(out), changed};
}

struct Case {
  const char* set;
  const char* designation;
  const char* ch;  // hexadecimal
  const char* utf8;
  bool changed;
};

TEST(Utf8CharClassMarc8ToUtf8, DesignationCharacterAndSet) {
  const Case cases[] = {
      {"M", "1", "41", "41", false},
      {"M", "1", "E1", "CC 80", true},
      {"M", "1", "1C", "ERR", false},
      {"M", "1", "7F", "ERR", false},
      {"M", "1", "1B", "1B", false},
      {"M", "1", "41 42", "ERR", false},
      {"M", "1", "", "ERR", false},
      {"M", ")N", "C1", "D0 B0", true},
      {"M", ")N", "41", "D0 B0", true},
      {"M", ")N", "A0", "20", false},  // compared with the adjusted character
      {"M", "6", "C1", "ERR", false},
      {"M", "6", "7E", "D0 A7", true},
      {"M", "6", "60", "D0 AE", true},
      {"M", "(Q", "40", "D2 91", true},
      {"M", "(Q", "C0", "D2 91", true},
      {"M", ":", "40", "ERR", false},
      {"M", ")Q", "C0", "D2 91", true},
      {"M", "(!E", "21", "C5 81", true},
      {"M", "(!E", "08", "C2 98", true},
      {"M", "(!E", "A1", "C5 81", true},
      {"M", ")!E", "41", "41", false},
      {"M", "(B", "41", "41", false},
      {"M", "s", "E8", "CC 88", true},
      {"M", "2", "20", "ERR", false},
      {"M", "g", "61", "CE B1", true},
      {"M", "8", "20", "20", false},
      {"M", ")S", "E1", "CE B1", true},
      {"M", "(S", "E1", "ERR", false},
      {"M", "3", "32", "E2 82 82", true},
      {"M", "p", "31", "C2 B9", true},
      {"M", "(2", "60", "D7 90", true},
      {"M", ")2", "E0", "D7 90", true},
      {"M", "(3", "30", "D9 A0", true},
      {"M", ")3", "B0", "D9 A0", true},
      {"M", "(4", "21", "DB BD", true},
      {"M", ";", "FD", "CC 86", true},
      {"M", "9", "20", "20", false},
      {"M", "9", "21 30 21", "E4 B8 80", true},
      {"M", "9", "41", "ERR", false},
      {"M", "$1", "21 30 21", "E4 B8 80", true},
      {"M", ")$1", "21 30 21", "ERR", false},
      {"V", "1", "93", "C2 A9", true},
      {"V", "1", "C0", "E2 81 B0", true},
      {"V", "1", "A0", "E2 84 93", true},
      {"V", "1", "BE", "CE B2", true},
      {"V", "1", "C7", "E2 81 B7", true},
      {"V", "1", "C8", "E2 81 B8", true},
      {"O", "1", "93", "ERR", false},
      {"O", "1", "C0", "C2 B0", true},
      {"M", "1", "93", "ERR", false},
      {"M", "1", "BE", "E2 84 93", true},
      {"M", "1", "C7", "C3 9F", true},
      {"M", "1", "C8", "E2 82 AC", true},
      {"v", "1", "93", "ERR", false},
      {"v", "1", "C0", "C2 B0", true},
      {"M", "X", "41", "ERR", false},
      {"M", "", "41", "ERR", false},
      {"M", "(n", "41", "ERR", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.set) + " " + tc.designation + " " + tc.ch);
    const Result r = translate(tc.set, tc.designation, bytes(tc.ch));
    EXPECT_EQ(r.utf8, tc.utf8);
    EXPECT_EQ(r.changed, tc.changed);
  }
}

TEST(Utf8CharClassMarc8ToUtf8, Marc8CharMakesTheTranslationCurrent) {
  struct MCase {
    std::string value;
    const char* utf8;  // expected current character after the let
  };
  const MCase cases[] = {
      {"A", "41"},
      {"V1" + bytes("E1"), "CC 80"},
      {"V8" + bytes("61"), "CE B1"},
      {bytes("C0"), "E2 81 B0"},  // a single byte is read in the Voyager set
      {"M1" + bytes("C0 41"), "C2 B0"},
      {"", "C3 A9"},              // errors leave the current character
      {"V9A", "C3 A9"},
      {"V9 ", "20"},
      {"V", "56"},
      {"V1", "C3 A9"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(hex(tc.value));
    Utf8CharClass c;
    c.setUcsHex("00E9");
    c.setMarc8Char(tc.value);
    EXPECT_EQ(hex(c.Utf8Char()), tc.utf8);
    // The UTF-16 form and the packed value follow the new character.
    EXPECT_EQ(c.UcsChar(), Utf8CharClass::Utf82Ucs(c.Utf8Char()));
    EXPECT_EQ(c.Utf8CharAsc(), Utf8CharClass::Utf8Asc(c.Utf8Char()));
  }
  Utf8CharClass c;
  c.setMarc8Char("V1" + bytes("E1"));
  EXPECT_EQ(c.UcsHex(), "0300");
  EXPECT_EQ(c.Utf8CharCategoryMarc8(), "1");
}

// Designation of each code-table set, as the fixture's ISO codes name them.
const std::map<std::string, std::string> kDesignation = {
    {"42", "(B"}, {"45", ")!E"}, {"67", "g"},  {"62", "b"},  {"70", "p"},  {"32", "(2"},
    {"4E", "(N"}, {"51", ")Q"},  {"33", "(3"}, {"34", ")4"}, {"53", "(S"}, {"31", "$1"}};

bool isDoubleDiacriticHalf(const codec_test::CodeTableRow& row) {
  return row.set == "45" && (row.marc8 == "\xEB" || row.marc8 == "\xEC" || row.marc8 == "\xFA" || row.marc8 == "\xFB");
}

TEST(Utf8CharClassMarc8ToUtf8, EveryCodeTableCharacterGivesItsCodePoint) {
  int checked = 0;
  for (const auto& row : codec_test::codeTables()) {
    SCOPED_TRACE(row.set + " " + hex(row.marc8));
    // The double-diacritic halves translate to the table's alternates U+FE20-U+FE23.
    const std::uint32_t expected = isDoubleDiacriticHalf(row) ? row.alt : row.ucs;
    for (const char* set : {"M", "V"}) {
      // Under "V" the Voyager positions of the Latin set mean other characters.
      if (*set == 'V' && row.set == "45" && static_cast<unsigned char>(row.marc8[0]) >= 0xBE &&
          static_cast<unsigned char>(row.marc8[0]) <= 0xC8)
        continue;
      EXPECT_EQ(translate(set, kDesignation.at(row.set), row.marc8).utf8, hex(codec_test::utf8(expected))) << set;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 16398);
}

// Everything the one-byte sets translate is in the code tables, apart from the system's additions.
TEST(Utf8CharClassMarc8ToUtf8, GraphicSetsAddOnlyTheListedCharacters) {
  std::map<std::pair<std::string, unsigned>, std::uint32_t> tables;
  for (const auto& row : codec_test::codeTables())
    if (row.set != "31")
      tables[{row.set == "42" ? "45" : row.set, static_cast<unsigned char>(row.marc8[0])}] =
          isDoubleDiacriticHalf(row) ? row.alt : row.ucs;
  const std::set<unsigned> anselAdditions = {0xAF, 0xBE, 0xBF, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xD0, 0xD1,
                                             0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB,
                                             0xDC, 0xDD};
  const std::set<unsigned> voyagerPositions = {0x90, 0x92, 0x93, 0x94, 0x95, 0x96, 0xA0, 0xBE,
                                               0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8};
  for (const auto& [iso, designation] : kDesignation) {
    if (iso == "31" || iso == "42") continue;
    for (const char* set : {"M", "V"}) {
      for (unsigned b = 0; b < 256; ++b) {
        const Result r = translate(set, designation, std::string(1, static_cast<char>(b)));
        if (r.utf8 == "ERR") continue;
        SCOPED_TRACE(iso + " " + set + " " + hex(std::string(1, static_cast<char>(b))));
        if (iso == "45" && (anselAdditions.count(b) || (*set == 'V' && voyagerPositions.count(b)))) continue;
        if (b == 0x20) continue;  // the space of every non-Latin set is an addition
        const auto it = tables.find({iso, b});
        ASSERT_NE(it, tables.end());
        EXPECT_EQ(r.utf8, hex(codec_test::utf8(it->second)));
      }
    }
  }
}

TEST(Utf8CharClassMarc8ToUtf8, WholeText) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"E1 65", "M", "65 CC 80"},
      {"E1 E8 61", "M", "61 CC 80 CC 88"},
      {"61 E1", "M", "61 CC 80"},
      {"E1 A0", "M", "CC 80"},
      {"E1 1B 73 61", "M", "61 CC 80"},
      {"1B 70 32 1B 73 78", "M", "C2 B2 78"},
      {"1B 62 32 33", "M", "E2 82 82 E2 82 83"},
      {"1B 67 61 62 63", "M", "CE B1 CE B2 CE B3"},
      {"1B 67 67", "M", ""},
      {"E1 1B 67 67", "M", "CC 80"},  // an unlisted byte of a run still flushes
      // ESC ( B returns to ASCII like ESC s; the run after ESC ( N is dropped.
      {"1B 28 4E 41 1B 28 42 43", "M", "43"},
      {"1B 28 42 43", "M", "43"},
      {"1B 24 31 21 30 21 1B 73 41", "M", "41"},
      {"C0", "M", "C2 B0"},
      {"C0", "V", "E2 81 B0"},
      {"C7", "M", "E2 81 B7"},
      {"C7", "V", "E2 81 B7"},
      {"BE", "V", "E2 84 93"},
      {"88 89", "M", "C2 98 C2 9C"},
      {"8D", "M", ""},
      {"93 AF BF", "V", ""},
      {"0A", "M", "0A"},
      {"", "M", ""},
      {"41 1B", "M", "41"},
      {"FC 61 E1", "M", "61 CC 80"},
  };
  for (const auto& [in, set, out] : cases) EXPECT_EQ(hex(Utf8CharClass::Marc82Utf8(bytes(in), set)), out) << in;
}

}  // namespace
