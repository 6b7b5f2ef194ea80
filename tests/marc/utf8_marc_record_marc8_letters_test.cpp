// A UTF-8 record written in an 8-bit set keeps every letter: a letter the set holds as its
// canonical decomposition goes as base and marks (marks before their base), any other character
// MARC-8 lacks as a numeric character reference; the vendor sets keep their substitutes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charsets_test_support.h"
#include "iso_record_builder.h"

namespace {

using namespace charsets_test;

std::string utf8Of(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string utf8Of(std::initializer_list<std::uint32_t> cps) {
  std::string s;
  for (std::uint32_t cp : cps) s += utf8Of(cp);
  return s;
}

// A UTF-8 record with one 245 field, loaded into r under the output set.
void loadUtf8Title(Utf8MarcRecordClass& r, const std::string& set, const std::string& title) {
  r.setPreferenceReader(&noPreference);
  r.setCharacterSetIn("U");
  r.setCharacterSetOut(set);
  r.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, {{"001", "1"}, {"245", "10" + kDelim + "a" + title}}));
}

// The 245 field of the record r writes, read again in UTF-8 (from the set it was written in).
std::string readBackTitle(Utf8MarcRecordClass& r, const std::string& set) {
  Utf8MarcRecordClass back;
  back.setPreferenceReader(&noPreference);
  back.setCharacterSetIn(set);
  back.setCharacterSetOut("U");
  back.setMarcRecordIn(r.MarcRecordOut());
  return fieldText(back, "245");
}

struct LetterCase {
  const char* name;
  std::string utf8;   // the title as the record holds it
  std::string marc8;  // its MARC-8 form
  std::string back;   // read again: the same text in NFC
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class Marc8Letters : public testing::TestWithParam<LetterCase> {};

TEST_P(Marc8Letters, WrittenAndReadBack) {
  const LetterCase& c = GetParam();
  Utf8MarcRecordClass r;
  loadUtf8Title(r, "M", c.utf8);
  EXPECT_EQ(fieldText(r, "245"), kDelim + "a" + c.marc8);
  EXPECT_EQ(readBackTitle(r, "M"), kDelim + "a" + c.back);
}

const std::string kUmlaut = "\xE8", kAcute = "\xE2", kGrave = "\xE1", kCircumflex = "\xE3", kMacron = "\xE5",
                  kHacek = "\xE9", kDotBelow = "\xF2", kCommaBelow = "\xF7", kOgonek = "\xF1";

INSTANTIATE_TEST_SUITE_P(
    Utf8Record, Marc8Letters,
    testing::Values(
        // Latin Extended-B: base letter and marks, the first mark first.
        LetterCase{"PinyinUmlautMacron", "L" + utf8Of(0x01D6), "L" + kUmlaut + kMacron + "u", "Lu" + utf8Of({0x308, 0x304})},
        LetterCase{"PinyinUmlautGrave", "l" + utf8Of(0x01DC), "l" + kUmlaut + kGrave + "u", "lu" + utf8Of({0x308, 0x300})},
        LetterCase{"CaronCapital", utf8Of(0x01CD) + "b", kHacek + "Ab", "A" + utf8Of(0x30C) + "b"},
        LetterCase{"OgonekMacron", utf8Of(0x01ED), kOgonek + kMacron + "o", "o" + utf8Of({0x328, 0x304})},
        LetterCase{"AeAcute", utf8Of(0x01FD), kAcute + "\xB5", utf8Of({0xE6, 0x301})},
        LetterCase{"OStrokeAcute", utf8Of(0x01FE), kAcute + "\xA2", utf8Of({0xD8, 0x301})},
        // Beyond U+01FF: Vietnamese, romanized Sanskrit, Romanian, Greek and Cyrillic.
        LetterCase{"VietnameseTwoMarks", "Ti" + utf8Of(0x1EBF) + "ng", "Ti" + kCircumflex + kAcute + "eng",
                   "Tie" + utf8Of({0x302, 0x301}) + "ng"},
        LetterCase{"VietnameseHornKept", "M" + utf8Of(0x1EDB) + "i", "M" + kAcute + "\xBC" "i", "M" + utf8Of({0x1A1, 0x301}) + "i"},
        LetterCase{"VietnameseDotBelow", utf8Of(0x1EC7), kDotBelow + kCircumflex + "e", "e" + utf8Of({0x323, 0x302})},
        LetterCase{"RomanizedDotBelow", "Ve" + utf8Of(0x1E0D) + "a", "Ve" + kDotBelow + "da", "Ved" + utf8Of(0x323) + "a"},
        LetterCase{"RomanianCommaBelow", utf8Of(0x0219) + "i", kCommaBelow + "si", "s" + utf8Of(0x326) + "i"},
        LetterCase{"GreekTonos", utf8Of(0x03AC), kAcute + kEsc + "(Sa" + kEsc + "(B", utf8Of({0x3B1, 0x301})},
        LetterCase{"CyrillicGrave", utf8Of(0x0450), kGrave + kEsc + "(NE" + kEsc + "(B", utf8Of({0x435, 0x300})},
        // A base and a mark MARC-8 lacks go through the letter it holds, other marks before it.
        LetterCase{"VietnameseDecomposedHorns", "ng" + utf8Of({'u', 0x31B, 'o', 0x31B, 0x300}) + "i",
                   "ng\xBD" + kGrave + "\xBC" "i", "ng" + utf8Of({0x1B0, 0x1A1, 0x300}) + "i"},
        LetterCase{"HornAcrossMarkOrder", utf8Of({'o', 0x300, 0x31B, 'u', 0x323, 0x31B}),
                   kGrave + "\xBC" + kDotBelow + "\xBD", utf8Of({0x1A1, 0x300, 0x1B0, 0x323})},
        LetterCase{"CapitalHorn", utf8Of({'U', 0x31B}) + "c", "\xAD" "c", utf8Of(0x1AF) + "c"},
        LetterCase{"ArabicMaddaAbove", utf8Of({0x627, 0x653}), kEsc + "(3B" + kEsc + "(B", utf8Of(0x622)},
        LetterCase{"KanaVoicedMark", utf8Of({0x304B, 0x3099}), kEsc + "$1i$," + kEsc + "(B", utf8Of(0x304C)},
        // A mark the set holds stays a mark; a base and mark with no letter held stay references.
        LetterCase{"CyrillicShortIDecomposed", utf8Of({0x438, 0x306}), "\xE6" + kEsc + "(NI" + kEsc + "(B",
                   utf8Of({0x438, 0x306})},
        LetterCase{"HornWithoutLetter", utf8Of({'e', 0x31B}), "e&#x031b;", utf8Of({'e', 0x31B})},
        // Characters MARC-8 lacks: references, never the placeholder.
        LetterCase{"NoBreakSpace", "a" + utf8Of(0xA0) + "b", "a&#x00a0;b", "a" + utf8Of(0xA0) + "b"},
        LetterCase{"SoftHyphenAndSpacingMarks", utf8Of({0xAD, 0xB4, 0xA8}), "&#x00ad;&#x00b4;&#x00a8;",
                   utf8Of({0xAD, 0xB4, 0xA8})},
        LetterCase{"HStrokeAndDash", utf8Of({0x126, 0x2014}), "&#x0126;&#x2014;", utf8Of({0x126, 0x2014})},
        LetterCase{"TradeMark", utf8Of(0x2122), "&#x2122;", utf8Of(0x2122)}),
    [](const testing::TestParamInfo<LetterCase>& info) { return std::string(info.param.name); });

// The vendor sets, whose readers know no references, keep the substitutes for what they lack,
// but a letter they hold as its decomposition goes as base and marks.
TEST(Marc8LettersVendorSets, SubstituteOnlyWhatTheSetLacks) {
  for (const std::string set : {"V", "O"}) {
    Utf8MarcRecordClass r;
    loadUtf8Title(r, set, utf8Of({0x01D6, 0x1EBF, 0xA0, 0x2014}));
    EXPECT_EQ(fieldText(r, "245"), kDelim + "a" + kUmlaut + kMacron + "u" + kCircumflex + kAcute + "e&#x25c6;--") << set;
  }
}

// Each character of U+00A0-U+FFFF that MARC-8 holds only as its decomposition, with the parts
// it is written as (from the code tables and Unicode's data, by
// scripts/gen_marc8_decomposition_fixture.py; the parts equal the character in NFC).
struct HeldByDecomposition {
  std::uint32_t cp;
  std::string parts;
};

std::vector<HeldByDecomposition> heldByDecomposition() {
  std::vector<HeldByDecomposition> out;
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/marc8_decompositions.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string cp;
    std::string part;
    fields >> cp;
    HeldByDecomposition h{static_cast<std::uint32_t>(std::stoul(cp, nullptr, 16)), {}};
    while (fields >> part) h.parts += utf8Of(static_cast<std::uint32_t>(std::stoul(part, nullptr, 16)));
    out.push_back(std::move(h));
  }
  return out;
}

// Every such character goes into MARC-8 as its parts, with no reference, and reads back as
// them. The characters go 40 to a field (a blank before each), in one record.
TEST(Marc8LettersSweep, EveryLetterHeldByDecompositionReadsBack) {
  const std::vector<HeldByDecomposition> letters = heldByDecomposition();
  ASSERT_GT(letters.size(), 1000u);
  constexpr std::size_t kPerField = 40;
  std::vector<marc_test::IsoField> fields = {{"001", "1"}};
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < letters.size(); i += kPerField) {
    std::string text = "  " + kDelim + "ax";
    std::string back = kDelim + "ax";
    for (std::size_t k = i; k < std::min(letters.size(), i + kPerField); ++k) {
      text += " " + utf8Of(letters[k].cp);
      back += " " + letters[k].parts;
    }
    fields.push_back({"500", text});
    expected.push_back(back);
  }
  Utf8MarcRecordClass r;
  r.setPreferenceReader(&noPreference);
  r.setCharacterSetIn("U");
  r.setCharacterSetOut("M");
  r.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, fields));
  ASSERT_EQ(r.IsMarcErrorText(), "");
  const std::string marc8 = r.MarcRecordOut();
  EXPECT_EQ(marc8.find("&#x"), std::string::npos);
  Utf8MarcRecordClass back;
  back.setPreferenceReader(&noPreference);
  back.setCharacterSetIn("M");
  back.setCharacterSetOut("U");
  back.setMarcRecordIn(marc8);
  std::size_t n = 0;
  for (bool more = back.FldFindFirst("500", ""); more; more = back.FldFindNext("500", ""), ++n) {
    ASSERT_LT(n, expected.size());
    if (back.FldText() == expected[n]) continue;
    // Name the first character that differs.
    std::istringstream got(back.FldText().substr(3));
    std::istringstream want(expected[n].substr(3));
    std::string g;
    std::string w;
    for (std::size_t k = n * kPerField; got >> g && want >> w; ++k)
      EXPECT_EQ(g, w) << "U+" << std::hex << letters[k].cp;
  }
  EXPECT_EQ(n, expected.size());
}

// No character of Latin-1 and Latin Extended-A and -B is lost: each reads back from MARC-8 as
// itself or as its parts, never as the placeholder U+25C6.
TEST(Marc8LettersSweep, LatinBlocksReadBackWithoutPlaceholder) {
  std::map<std::uint32_t, std::string> parts;
  for (const HeldByDecomposition& h : heldByDecomposition()) parts[h.cp] = h.parts;
  std::string text = kDelim + "a";
  std::string expected = kDelim + "a";
  for (std::uint32_t cp = 0xA0; cp < 0x200; ++cp) {
    text += " " + utf8Of(cp);
    const auto p = parts.find(cp);
    expected += " " + (p != parts.end() ? p->second : utf8Of(cp));
  }
  Utf8MarcRecordClass r;
  loadUtf8Title(r, "M", text.substr(2));
  const std::string back = readBackTitle(r, "M");
  EXPECT_EQ(back.find(utf8Of(0x25C6)), std::string::npos);
  std::istringstream got(back.substr(2));
  std::istringstream want(expected.substr(2));
  std::string g;
  std::string w;
  for (std::uint32_t cp = 0xA0; want >> w; ++cp) {
    ASSERT_TRUE(static_cast<bool>(got >> g));
    EXPECT_EQ(g, w) << "U+" << std::hex << cp;
  }
}

// A record written into MARC-8 whose 880 script codes and composed letters yaz-marcdump reads back:
// each field as its line ("TAG II $c text ..."), in UTF-8.
TEST(Marc8LettersPeer, YazReadsScriptCodesAndComposedLettersBack) {
  const char* yaz = "/usr/bin/yaz-marcdump";
  if (!std::filesystem::exists(yaz)) GTEST_SKIP() << "yaz-marcdump is not installed (package yaz)";
  const std::string voina = utf8Of({0x412, 0x43E, 0x439, 0x43D, 0x430});
  const std::string quoted = utf8Of(0x201C) + voina + utf8Of(0x201D);
  const std::string zhongwen = utf8Of({0x201C, 0x4E2D, 0x6587, 0x201D});
  const std::string guillemets = utf8Of(0xAB) + voina + utf8Of(0xBB);
  const struct {
    std::string tag, field, line;  // the UTF-8 field (indicators, $ for the delimiter) and yaz's line
  } cases[] = {
      {"880", "10$6245-01/(N$a" + quoted, "880 10 $6 245-01/(N $a " + quoted},
      {"880", "10$6245-02/$1$a" + zhongwen, "880 10 $6 245-02/$1 $a " + zhongwen},
      {"880", "10$6245-03$a" + guillemets, "880 10 $6 245-03/(N $a " + guillemets},
      {"500", "  $ang" + utf8Of({'u', 0x31B, 'o', 0x31B, 0x300}) + "i",
       "500    $a ng" + utf8Of({0x1B0, 0x1A1, 0x300}) + "i"},
      {"500", "  $a" + utf8Of({'o', 0x300, 0x31B, ' ', 'U', 0x31B}), "500    $a " + utf8Of({0x1A1, 0x300, ' ', 0x1AF})},
      {"500", "  $a" + utf8Of({0x627, 0x653, ' ', 0x304B, 0x3099}), "500    $a " + utf8Of({0x622, ' ', 0x304C})},
  };
  std::vector<marc_test::IsoField> fields = {{"001", "1"}};
  for (const auto& c : cases) {
    std::string field = c.field;
    std::replace(field.begin(), field.end(), '$', kDelim[0]);
    fields.push_back({c.tag, field});
  }
  Utf8MarcRecordClass r;
  r.setPreferenceReader(&noPreference);
  r.setCharacterSetIn("U");
  r.setCharacterSetOut("M");
  r.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, fields));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("corvex-yaz-" + std::to_string(::getpid()) + ".mrc");
  std::ofstream(file, std::ios::binary) << r.MarcRecordOut();
  std::string lines;
  if (std::FILE* pipe = ::popen(("'" + std::string(yaz) + "' -f MARC-8 -t UTF-8 '" + file.string() + "' 2>&1").c_str(), "r")) {
    std::array<char, 4096> buffer{};
    for (std::size_t n = 0; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) lines.append(buffer.data(), n);
    ::pclose(pipe);
  }
  std::filesystem::remove(file);
  for (const auto& c : cases) EXPECT_NE(lines.find("\n" + c.line + "\n"), std::string::npos) << c.line << "\n" << lines;
  // 066 still names every set the 880 fields designate, punctuation's too.
  EXPECT_NE(lines.find("\n066    $c (3 $c (N $c $1 $c (S\n"), std::string::npos) << lines;
}

}  // namespace
