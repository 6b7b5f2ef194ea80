// MARC-8 <-> UTF-8 translation against independent data: the ANSEL sample records and their
// UTF-8 conversion made elsewhere, and the MARC-8 code tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "tests/marc/marc8_code_tables.h"
#include "xlat_test_support.h"

using xlat_test::t;
using xlat_test::u;

namespace {

std::vector<std::string> readRecords(const std::string& name) {
  Utf8MarcFileClass reader;
  reader.OpenFile(std::string(CORVEX_DATA_DIR) + "/samples/" + name);
  std::vector<std::string> records;
  std::string record;
  while (reader.ReadNextRecord(record)) records.push_back(record);
  return records;
}

// Tag, indicators and text of each live field, in order.
std::vector<std::string> fields(Utf8MarcRecordClass& r) {
  std::vector<std::string> out;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) out.push_back(r.FldTag() + r.FldInd() + r.FldText());
  return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The other conversion writes the ligature and double tilde as one double-width mark (U+0361,
// U+0360) after the first letter; the codec keeps MARC-8's two halves (U+FE20/FE21 and
// U+FE22/FE23), which the code tables give as the alternates.
std::string asDoubleWidthMarks(std::string s) {
  s = replaceAll(s, u(0xFE20), u(0x361));
  s = replaceAll(s, u(0xFE21), "");
  s = replaceAll(s, u(0xFE22), u(0x360));
  return replaceAll(s, u(0xFE23), "");
}

TEST(XlatSideBySide, AnselSamplesIntoUtf8MatchTheOtherConversion) {
  const std::vector<std::string> marc8 = readRecords("ansel-test-records.marc8.mrc");
  const std::vector<std::string> utf8 = readRecords("ansel-test-records.utf8.mrc");
  ASSERT_EQ(marc8.size(), 8u);
  ASSERT_EQ(utf8.size(), marc8.size());
  for (std::size_t i = 0; i < marc8.size(); ++i) {
    Utf8MarcRecordClass in;
    in.setCharacterSetIn("M");
    in.setCharacterSetOut("U");
    in.setMarcRecordIn(marc8[i]);
    // Written as UTF-8 and read back.
    Utf8MarcRecordClass written;
    written.setCharacterSetIn("U");
    written.setCharacterSetOut("U");
    written.setMarcRecordIn(in.MarcRecordOut());
    Utf8MarcRecordClass other;
    other.setCharacterSetIn("U");
    other.setCharacterSetOut("U");
    other.setMarcRecordIn(utf8[i]);
    EXPECT_EQ(written.Leader().substr(5), other.Leader().substr(5)) << "record " << i;
    const std::vector<std::string> ours = fields(written);
    const std::vector<std::string> theirs = fields(other);
    ASSERT_EQ(ours.size(), theirs.size()) << "record " << i;
    for (std::size_t k = 0; k < ours.size(); ++k)
      EXPECT_EQ(asDoubleWidthMarks(ours[k]), theirs[k]) << "record " << i << " field " << k;
  }
}

TEST(XlatSideBySide, UnicodeSamplesIntoMarc8MatchTheAnselRecords) {
  const std::vector<std::string> marc8 = readRecords("ansel-test-records.marc8.mrc");
  const std::vector<std::string> utf8 = readRecords("ansel-test-records.utf8.mrc");
  ASSERT_EQ(utf8.size(), marc8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    Utf8MarcRecordClass in;
    in.setCharacterSetIn("U");
    in.setCharacterSetOut("M");
    in.setMarcRecordIn(utf8[i]);
    Utf8MarcRecordClass other;
    other.setCharacterSetIn("M");
    other.setCharacterSetOut("M");
    other.setMarcRecordIn(marc8[i]);
    const std::vector<std::string> ours = fields(in);
    const std::vector<std::string> theirs = fields(other);
    ASSERT_EQ(ours.size(), theirs.size()) << "record " << i;
    for (std::size_t k = 0; k < ours.size(); ++k) {
      // U+0361 and U+0360 have no MARC-8 form: they stand as references where the ANSEL record
      // has the two halves around the second letter.
      std::string expected = theirs[k];
      expected = replaceAll(expected, t("d{EB}i{EC}a"), "di&#x0361;a");
      expected = replaceAll(expected, t("{FA}n{FB}g"), "n&#x0360;g");
      EXPECT_EQ(ours[k], expected) << "record " << i << " field " << k;
    }
  }
}

TEST(XlatSideBySide, AnselSamplesComeBackFromUtf8ByteIdentical) {
  const std::vector<std::string> marc8 = readRecords("ansel-test-records.marc8.mrc");
  ASSERT_FALSE(marc8.empty());
  for (std::size_t i = 0; i < marc8.size(); ++i) {
    Utf8MarcRecordClass original;
    original.setCharacterSetIn("M");
    original.setCharacterSetOut("M");
    original.setMarcRecordIn(marc8[i]);
    Utf8MarcRecordClass there;
    there.setCharacterSetIn("M");
    there.setCharacterSetOut("U");
    there.setMarcRecordIn(marc8[i]);
    there.setCharacterSetOut("M");
    EXPECT_EQ(fields(there), fields(original)) << "record " << i;
    EXPECT_EQ(there.MarcRecordOut(), original.MarcRecordOut()) << "record " << i;
  }
}

// ---- Code tables -----------------------------------------------------------------------------------

using marc8_code_tables::CodeTableEntry;
using marc8_code_tables::readCodeTables;

std::string bytesOf(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string utf8OfHex(const std::string& hex) {
  return hex.empty() ? std::string() : u(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
}

// The UTF-8 characters of a text.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Each set's field: its characters, then each combining mark before a base of the same half of
// the set; in UTF-8 every mark follows its base, whatever the script.
struct CodeTableField {
  std::string marc8;
  std::vector<std::string> expected;  // the characters in UTF-8 order (code point or alternate)
  std::vector<std::string> alternates;
};

CodeTableField codeTableField(const std::string& set, const std::vector<CodeTableEntry>& entries,
                              const std::string& escape) {
  CodeTableField f;
  f.marc8 = t("$a") + escape;
  std::vector<const CodeTableEntry*> marks;
  const CodeTableEntry* base = nullptr;  // a base character in the half the marks are in
  for (const CodeTableEntry& e : entries) {
    const std::string bytes = bytesOf(e.marc8);
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x20) continue;  // structural
    if (e.combining) {
      marks.push_back(&e);
      continue;
    }
    f.marc8 += bytes;
    f.expected.push_back(utf8OfHex(e.ucs));
    f.alternates.push_back(utf8OfHex(e.alt));
  }
  for (const CodeTableEntry* m : marks) {
    const bool high = static_cast<unsigned char>(bytesOf(m->marc8)[0]) >= 0x80;
    base = nullptr;
    for (const CodeTableEntry& e : entries) {
      const std::string b = bytesOf(e.marc8);
      // A letter of the script itself, not one of the ASCII signs the set shares.
      if (!e.combining && b.size() == 1 && (static_cast<unsigned char>(b[0]) >= 0x80) == high &&
          std::stoul(e.ucs, nullptr, 16) >= 0x80) {
        base = &e;
        break;
      }
    }
    if (set == "45") {
      f.marc8 += bytesOf(m->marc8) + "x";  // ANSEL marks precede an ASCII base
      f.expected.push_back("x");
      f.alternates.push_back("x");
    } else {
      f.marc8 += bytesOf(m->marc8) + bytesOf(base->marc8);
      f.expected.push_back(utf8OfHex(base->ucs));
      f.alternates.push_back(utf8OfHex(base->alt));
    }
    f.expected.push_back(utf8OfHex(m->ucs));
    f.alternates.push_back(utf8OfHex(m->alt));
  }
  return f;
}

// ISO final of each set (hexadecimal in the fixture) and the escape sequence that selects it.
const std::map<std::string, std::string>& codeTableEscapes() {
  static const std::map<std::string, std::string> escapes = {
      {"42", ""},       {"45", ""},       {"67", "\x1Bg"}, {"62", "\x1B" "b"}, {"70", "\x1Bp"},
      {"32", "\x1B(2"}, {"4E", "\x1B(N"}, {"51", "\x1B)Q"}, {"33", "\x1B(3"}, {"34", "\x1B)4"},
      {"53", "\x1B(S"}, {"31", "\x1B$1"},
  };
  return escapes;
}

TEST(XlatCodeTables, EveryGraphicSetTranslatesAsTheTablesGive) {
  const auto sets = readCodeTables();
  ASSERT_EQ(sets.size(), 12u);
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  std::size_t checked = 0;
  std::size_t marks = 0;
  for (const auto& [set, entries] : sets) {
    ASSERT_EQ(codeTableEscapes().count(set), 1u) << set;
    const CodeTableField f = codeTableField(set, entries, codeTableEscapes().at(set));
    for (const CodeTableEntry& e : entries) marks += e.combining ? 1 : 0;
    std::string field = f.marc8;
    std::string indicators = "  ";
    bool changed = false;
    bool error = false;
    r.TranslateMarc2Utf8OneField("B", "500", indicators, field, changed, error);
    EXPECT_FALSE(error) << set;
    const std::vector<std::string> got = characters(field.substr(2));
    ASSERT_EQ(got.size(), f.expected.size()) << set;
    for (std::size_t i = 0; i < got.size(); ++i, ++checked)
      EXPECT_TRUE(got[i] == f.expected[i] || got[i] == f.alternates[i]) << set << " " << i;
  }
  EXPECT_EQ(marks, 61u);  // 29 ANSEL, 15 Hebrew, 8 Arabic, 2 extended Arabic, 7 Greek
  EXPECT_GT(checked, 16000u);
}

// Every set's characters and marks go to MARC-8 and back to the same characters: in 500 and in
// 880 fields, under each 8-bit output set that holds them.
TEST(XlatCodeTables, EverySetRoundTripsThroughMarc8) {
  const auto sets = readCodeTables();
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("M");
  for (const char* tag : {"500", "880"}) {
    for (const auto& [set, entries] : sets) {
      std::string utf8 = codeTableField(set, entries, codeTableEscapes().at(set)).marc8;
      std::string indicators = "  ";
      bool changed = false;
      bool error = false;
      r.TranslateMarc2Utf8OneField("B", tag, indicators, utf8, changed, error);
      std::string marc8 = utf8;
      std::string codes;
      r.TranslateUtf82MarcOneField(codes, tag, marc8, changed, error);
      EXPECT_FALSE(error) << tag << " " << set;
      std::string back = marc8;
      r.TranslateMarc2Utf8OneField("B", tag, indicators, back, changed, error);
      // 880 fields gain the right-to-left marks only with the LC pattern, which is off.
      EXPECT_EQ(back, utf8) << tag << " " << set;
    }
  }
}

}  // namespace
