// Keys of headings whatever set the record came in: every character of the MARC-8 Latin sets keys
// as its UTF-8 form does, in a record held in MARC-8 and in one moved into the vendor sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/marc8_code_tables.h"
#include "tests/marc/iso_record_builder.h"
#include "tests/marc/record_test_support.h"

namespace marc8_keys_test {

// One character of the code tables fixture: its MARC-8 text (escapes included, a mark before
// "o"), its UTF-8 text (a mark after "o") and a name for messages.
struct KeyedCharacter {
  std::string name;
  std::string marc8;
  std::string utf8;
};

std::string octetsOfHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The characters of ASCII and the extended Latin set (the default G0 and G1), and of the Greek
// symbols, subscripts and superscripts reached by their escapes; structural characters left out.
std::vector<KeyedCharacter> latinCharacters() {
  std::vector<KeyedCharacter> out;
  for (const auto& [set, entries] : marc8_code_tables::readCodeTables()) {
    std::string escape;
    if (set == "67") escape = "\x1Bg";
    else if (set == "62") escape = "\x1B" "b";
    else if (set == "70") escape = "\x1Bp";
    else if (set != "42" && set != "45") continue;
    for (const marc8_code_tables::CodeTableEntry& e : entries) {
      const std::string& ucs = e.ucs.empty() ? e.alt : e.ucs;
      const std::string octets = octetsOfHex(e.marc8);
      if (ucs.empty() || octets.size() != 1 || static_cast<unsigned char>(octets[0]) < 0x20) continue;
      const std::string character = Utf8CharClass::Utf8Of(static_cast<char32_t>(std::stoul(ucs, nullptr, 16)));
      KeyedCharacter k{set + "/" + e.marc8, escape.empty() ? octets : escape + octets + "\x1Bs", character};
      if (e.combining) {
        k.marc8 += "o";
        k.utf8 = "o" + k.utf8;
      }
      out.push_back(k);
    }
  }
  return out;
}

// The record of one heading with the character between two letters, in MARC-8 or in UTF-8.
std::string headingRecord(const std::string& character, bool utf8) {
  const std::string text = "100 1 \x1F" "aStra" + character + "x, Johann";
  return marc_test::isoRecord(utf8 ? marc_test::kBookLeader : marc_test::kBookLeader8Bit,
                              {{"001", "1"}, {"100", text.substr(3)}});
}

// The 100 field's key in a record loaded from `in` and held in `out`.
std::string headingKey(const std::string& record, const char* in, const char* out) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn(in);
  r.setCharacterSetOut(out);
  r.setMarcRecordIn(record);
  EXPECT_TRUE(r.FldFindFirst("100", "")) << in << out;
  return r.FldNorm();
}

// The 650 field's key in a MARC-8 record held in `out`.
std::string headingKey650(const std::string& record, const char* out) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut(out);
  r.setMarcRecordIn(record);
  EXPECT_TRUE(r.FldFindFirst("650", "")) << out;
  return r.FldNorm();
}

// A key held in an 8-bit set read as UTF-8: only the flat sign (A9) keys as other than ASCII.
std::string keyAsUtf8(std::string key) {
  for (std::size_t at = key.find('\xA9'); at != std::string::npos; at = key.find('\xA9', at + 1))
    key.replace(at, 1, Utf8CharClass::Utf8Of(0x266D));
  return key;
}

// Signs whose forms the 8-bit key table gives otherwise than the UTF-8 comparison form: ^ _ ` ~
// key as nothing there and as a blank in UTF-8, the plus-minus sign, the phonogram and
// copyright signs and the inverted marks as nothing, the degree sign as "L", the sharp as
// nothing. Moved into the Voyager set they key alike, whatever set the record came in.
bool keyedOtherwiseHeldIn8Bits(const std::string& name) {
  static const std::vector<std::string> kNames = {"42/5E", "42/5F", "42/60", "42/7E", "45/AB", "45/C0",
                                                  "45/C2", "45/C3", "45/C4", "45/C5", "45/C6"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

TEST(Marc8Keys, EveryLatinCharacterKeysAsItsUtf8Form) {
  const std::vector<KeyedCharacter> characters = latinCharacters();
  ASSERT_GT(characters.size(), 190u);
  for (const KeyedCharacter& c : characters) {
    const std::string marc8 = headingRecord(c.marc8, false);
    const std::string utf8 = headingRecord(c.utf8, true);
    // Moved into the Voyager set (as the verification reads records), the MARC-8 record keys as
    // the UTF-8 record moved there.
    EXPECT_EQ(headingKey(marc8, "M", "V"), headingKey(utf8, "U", "V")) << c.name << " moved into the Voyager set";
    const bool latin = c.name.compare(0, 3, "42/") == 0 || c.name.compare(0, 3, "45/") == 0;
    if (!latin) continue;  // the escapes of the other sets key by their own rule in MARC-8
    EXPECT_EQ(headingKey(marc8, "M", "O"), headingKey(utf8, "U", "O")) << c.name << " moved into the OCLC set";
    if (keyedOtherwiseHeldIn8Bits(c.name)) continue;
    const std::string key = headingKey(utf8, "U", "U");
    EXPECT_EQ(keyAsUtf8(headingKey(marc8, "M", "M")), key) << c.name << " held in MARC-8";
    EXPECT_EQ(keyAsUtf8(headingKey(marc8, "M", "O")), key) << c.name << " held in the OCLC set";
  }
}

// The key the verification searches: the record as the run holds it, moved into the Voyager set.
std::string verificationKey(const std::string& record, const char* in, const char* held) {
  Utf8MarcRecordClass run;
  run.setCharacterSetIn(in);
  run.setCharacterSetOut(held);
  run.setMarcRecordIn(record);
  return headingKey(run.MarcRecordOut(), held, "V");
}

// A heading with the sharp s keys alike from a UTF-8 file, the same file forced to MARC-8 and a
// MARC-8 file (C7); the euro sign (C8) too.
TEST(Marc8Keys, SharpSAndEuroSignKeyAlikeFromEverySet) {
  const std::string utf8 = headingRecord(Utf8CharClass::Utf8Of(0xDF), true);
  const std::string marc8 = headingRecord("\xC7", false);
  EXPECT_EQ(verificationKey(utf8, "U", "U"), "STRASSX JOHANN");
  EXPECT_EQ(verificationKey(utf8, "M", "M"), "STRASSX JOHANN");  // a UTF-8 file forced to MARC-8
  EXPECT_EQ(verificationKey(marc8, "M", "M"), "STRASSX JOHANN");
  EXPECT_EQ(headingKey(marc8, "M", "M"), "STRASSX JOHANN");
  EXPECT_EQ(headingKey(marc8, "M", "U"), "STRASSX JOHANN");
  const std::string euro = headingRecord(Utf8CharClass::Utf8Of(0x20AC), true);
  const std::string euro8 = headingRecord("\xC8", false);
  for (const std::string& key : {verificationKey(euro, "U", "U"), verificationKey(euro, "M", "M"),
                                 verificationKey(euro8, "M", "M"), headingKey(euro8, "M", "M")})
    EXPECT_EQ(key, "STRA X JOHANN");
}

// Double quotation marks and guillemets key as the ASCII quotation mark in every set, written
// by the sets' writers (other graphic sets under escapes, substitutes) or as references.
TEST(Marc8Keys, QuotationMarksKeyAsTheAsciiQuotationMark) {
  const auto u = [](char32_t cp) { return Utf8CharClass::Utf8Of(cp); };
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {u(0x201C), u(0x201D)}, {u(0xAB), u(0xBB)}, {u(0x201E), u(0x201C)}, {u(0x2039), u(0x203A)},
      {u(0x201F), u(0x201D)}, {"\"", "\""}};
  for (const auto& [open, close] : pairs) {
    const std::string record = marc_test::isoRecord(
        marc_test::kBookLeader, {{"001", "1"}, {"245", "10$a" + open + "Quoted" + close + " text"}, {"650", " 0$a" + open + "Art" + close}});
    for (const char* set : {"U", "M", "O", "V"}) {
      Utf8MarcRecordClass r;
      r.setCharacterSetIn("U");
      r.setCharacterSetOut(set);
      r.setMarcRecordIn(record);
      ASSERT_TRUE(r.FldFindFirst("650", "")) << set;
      EXPECT_EQ(r.FldNorm(), "ART") << set << " " << open;
      ASSERT_TRUE(r.FldFindFirst("245", "")) << set;
      EXPECT_EQ(r.FldNorm(), "QUOTED TEXT") << set << " " << open;
    }
  }
  // In MARC-8 files: the quotation marks of the basic Arabic and Greek sets, closed by either
  // escape back to ASCII, and their references.
  const std::string esc = "\x1B";
  for (const std::string& text :
       std::vector<std::string>{esc + "(3z" + esc + "(BArt" + esc + "(3y" + esc + "(B", esc + "(S0" + esc + "sArt" + esc + "(S1",
        "&#x201C;Art&#x201D;", "&#xab;Art&#xbb;"}) {
    const std::string record = marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"650", " 0$a" + text}});
    for (const char* set : {"M", "V", "O", "U"}) EXPECT_EQ(headingKey650(record, set), "ART") << set << " " << text;
  }
  for (const char* set : {"M", "O", "V"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(set);
    EXPECT_EQ(r.NormString("x&#x201c;y&#xBB;&#x2039;z&#x203a;", true), "X Y Z") << set;
  }
  // Any other run of another set keeps the escape rule.
  Utf8MarcRecordClass m;
  m.setCharacterSetOut("M");
  EXPECT_EQ(m.NormString(esc + "(3Az" + esc + "(B", true), "3AZB");
  EXPECT_EQ(m.NormString(esc + "(Nz" + esc + "(B", true), "NZB");
}

// A MARC-8 record carrying references, moved into a vendor set and on into UTF-8, keeps every
// character the vendor set holds; what it lacks takes its substitute (the en dash in both) or
// stays a reference (the euro sign in the Voyager set).
TEST(Marc8Keys, ReferencesToCharactersTheVendorSetHoldsSurviveIt) {
  const auto u = [](char32_t cp) { return Utf8CharClass::Utf8Of(cp); };
  const std::string record = marc_test::isoRecord(
      marc_test::kBookLeader8Bit,
      {{"001", "1"}, {"650", " 0$a&#x201C;Art&#x201D; &#xab;Caf&#xe9;&#xbb; &#x416; &#x20ac; 1&#x2013;2"}});
  const std::string kept = u(0x201C) + "Art" + u(0x201D) + " " + u(0xAB) + "Cafe" + u(0x301) + u(0xBB) + " " + u(0x416) +
                           " " + u(0x20AC) + " 1-2";
  for (const char* vendor : {"V", "O"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("M");
    r.setCharacterSetOut("M");
    r.setMarcRecordIn(record);
    r.setCharacterSetOut(vendor);
    r.setCharacterSetOut("U");
    ASSERT_TRUE(r.FldFindFirst("650", "")) << vendor;
    EXPECT_EQ(r.FldText(), "\x1F" "a" + kept) << vendor;
  }
}

}  // namespace marc8_keys_test
