// The 8-bit translation tables, the text translators and the OCLC screen font.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "charsets_test_support.h"
#include "iso_record_builder.h"

namespace {

using namespace charsets_test;
using CharsetsAccess = Utf8MarcRecordCharsetsTestAccess;

const std::string E = kEsc;

TEST(RecordTranslationTables, SameTableTwiceIsSetUpOnce) {
  Utf8MarcRecordClass r;
  r.SetUpTranslation(4);
  r.SetUpTranslation(4);
  EXPECT_EQ(CharsetsAccess::TableName(r), "V2M");
  EXPECT_EQ(CharsetsAccess::TableSetUps(r), 1);
  for (std::int16_t outside : {-1, 6, 7}) r.SetUpTranslation(outside);
  EXPECT_EQ(CharsetsAccess::TableName(r), "V2M");
  EXPECT_EQ(CharsetsAccess::TableSetUps(r), 1);
  r.SetUpTranslation(1);
  r.SetUpTranslation(4);
  EXPECT_EQ(CharsetsAccess::TableSetUps(r), 3);
}

TEST(RecordTranslationTables, TextThroughEachTable) {
  struct Case {
    std::int16_t table;
    std::string in;
    std::string out;
    bool changed;
  };
  const Case cases[] = {
      // Per octet: a replacement is never translated again; octets without entry are copied.
      {4, bytes({0x90, 0xC0}), bytes({0xC0}) + E + "p0" + E + "s", true},
      {4, bytes({0xAF, 0xBE, 0xBF}), E + "ga" + E + "s" + E + "gb" + E + "s" + E + "gc" + E + "s", true},
      {4, bytes({0xCA, 0xDD, 0xA0}), E + "p+" + E + "s" + E + "b)" + E + "s" + bytes({0xC1}), true},
      {5, bytes({0xA0, 0x96}), bytes({0xBE, 0xC6}), true},
      {4, std::string("x\0y", 3), std::string("x\0y", 3), false},
      {4, "plain", "plain", false},
      // Into the Voyager set, escape-aware.
      {1, bytes({0xC5, 0xC1}), bytes({0x95, 0xA0}), true},
      {3, bytes({0xBE, 0xC1}), bytes({0xA0, 0xC1}), true},
      {1, E + "p12" + E + "s", bytes({0xC1, 0xC2}), true},
      {1, E + "p1x2" + E + "s", bytes({0xC1, 0xC2}), true},
      {1, "x" + E + "gab" + E + "sy", "x" + bytes({0xAF, 0xBE}) + "y", true},
      {1, E + "b(9)" + E + "s", bytes({0xDC, 0xD9, 0xDD}), true},
      {1, E + "p1" + kDelim + "a3", bytes({0xC1}) + kDelim + "a3", true},
      {1, bytes({0xC0}) + "a" + E + "p2" + E + "s", bytes({0x90}) + "a" + bytes({0xC2}), true},
      {1, "a" + E + "(B" + "b", "a" + E + "(B" + "b", false},  // only a dropped escape: unchanged
      // Runs under other designations are copied with their escape, up to the next escape or
      // subfield delimiter (which returns to the default sets).
      {1, E + "(N" + bytes({0xC0}) + kDelim + "a" + bytes({0xC1}) + E + "s" + bytes({0xC0}),
       E + "(N" + bytes({0xC0}) + kDelim + "a" + bytes({0xA0, 0x90}), true},
      {1, E + "(N" + bytes({0xC0}) + E + "s" + bytes({0xC0}), E + "(N" + bytes({0xC0}) + E + "s" + bytes({0x90}), true},
      {1, E + ")2" + bytes({0xC5}), E + ")2" + bytes({0xC5}), false},
      {1, E + "$1" + bytes({0x21, 0xC4}) + E + "(B" + bytes({0xC4}), E + "$1" + bytes({0x21, 0xC4}) + E + "(B" + bytes({0x94}), true},
      {4, E + ")N" + bytes({0xC0, 0x90}) + E + "s" + bytes({0x90}), E + ")N" + bytes({0xC0, 0x90}) + E + "s" + bytes({0xC0}), true},
      // Script small l between MARC-8 and OCLC.
      {0, bytes({0xC1, 0xBE}), bytes({0xBE, 0xBE}), true},
      {2, bytes({0xBE, 0xC1}), bytes({0xC1, 0xC1}), true},
      // Into a vendor set a character reference to a character the set lacks becomes the set's
      // substitute of it, as the set writes the character; any other reference, a malformed
      // one, one in a copied run and one into MARC-8 stay.
      {1, "1900&#x2013;1980", "1900-1980", true},
      {0, "O&#X2019;Brien&#x2014;", "O'Brien--", true},
      {1, "x" + E + "(B&#x2026;" + E + "gb" + E + "s&#x201e;", "x..." + bytes({0xBE}) + "\"", true},
      {3, "&#x2018;a&#x2019;", "'a'", true},
      {5, "&#x2013;", "-", true},
      {1, "&#x263a;&#x41;&#x2013 &#2013;", "&#x263a;&#x41;&#x2013 &#2013;", false},
      {1, E + "(N&#x2013;" + kDelim + "a&#x2013;", E + "(N&#x2013;" + kDelim + "a-", true},
      {4, "&#x2013;", "&#x2013;", false},
      {2, "&#x2013;", "&#x2013;", false},
      // A reference to a character the vendor set holds is written as that character, as a
      // UTF-8 record moved into the set holds it: in another graphic set under its escapes, in
      // the set's own octets, as its parts (the mark first) or as a substitute the set holds.
      {1, "&#x201C;Art&#x201d;", E + "(3z" + E + "(BArt" + E + "(3y" + E + "(B", true},
      {3, "&#xab;x&#xBB;", E + "(S0" + E + "(Bx" + E + "(S1" + E + "(B", true},
      {1, "&#x416;", E + "(Nv" + E + "(B", true},
      {1, "&#xb0;&#x3b1;&#x2074;", bytes({0x90, 0xAF, 0xC4}), true},
      {0, "&#xb0;&#x2113;", bytes({0xC0, 0xBE}), true},
      {1, "Caf&#xe9;", "Caf" + bytes({0xE2}) + "e", true},
      {1, "&#x1edb;", bytes({0xE2, 0xBC}), true},
      {1, "&#x126;", bytes({0xF5}) + "H", true},
      {5, "&#x20ac;&#xdf;", bytes({0xC8, 0xC7}), true},
      // What the set lacks keeps its substitute, or the reference; a mark is no base.
      {1, "&#x20ac;&#x301;", "&#x20ac;&#x301;", false},
      {1, "&#xdf;", "ss", true},
      {0, E + "p&#x2013;" + kDelim + "a&#x2013;", E + "p&#x2013;" + kDelim + "a-", true},
      // MARC-8's sharp s and euro sign into the Voyager set, which reads C7 and C8 as superscripts.
      {1, bytes({0xC7, 0xC8}), "ss&#x20ac;", true},
      {3, bytes({0xC7, 0xC8}), "ss&#x20ac;", true},
      // The substitute of U+01C2 is the delimiter: its reference stays, into either vendor set.
      {0, "Two &#x01C2;Khomani", "Two &#x01C2;Khomani", false},
      {1, "Two &#x01C2;Khomani", "Two &#x01C2;Khomani", false},
      {3, "&#x1c2;" + bytes({0xC0}), "&#x1c2;" + bytes({0x90}), true},
      {5, "&#x1C2;&#x2013;", "&#x1C2;-", true},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.SetUpTranslation(c.table);
    bool changed = false;
    EXPECT_EQ(CharsetsAccess::Translate(r, c.in, changed), c.out) << "table " << c.table;
    EXPECT_EQ(changed, c.changed) << "table " << c.table;
  }
}

// No reference becomes a control octet in a vendor set: a delimiter, a terminator or an escape
// that designates no set would change the record's structure. Every character of the first
// planes, referenced into each vendor set: an escape written is a designation of a graphic set.
TEST(RecordTranslationTables, NoReferenceBecomesAControlOctet) {
  std::string references;
  for (char32_t cp = 0x20; cp < 0x30000; ++cp) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%04x;", static_cast<unsigned>(cp));
    references += reference;
  }
  for (const std::int16_t table : {0, 1, 3, 5}) {
    Utf8MarcRecordClass r;
    r.SetUpTranslation(table);
    bool changed = false;
    const std::string out = CharsetsAccess::Translate(r, references, changed);
    EXPECT_TRUE(changed) << "table " << table;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<unsigned char>(out[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, out.size()) << "table " << table;
        EXPECT_NE(std::string_view("()$sgbp").find(out[i + 1]), std::string_view::npos)
            << "table " << table << " at " << i << ": " << out.substr(i > 20 ? i - 20 : 0, 40);
        continue;
      }
      ASSERT_FALSE(b < 0x20 || b == 0x7F) << "table " << table << " at " << i << ": " << out.substr(i > 20 ? i - 20 : 0, 40);
    }
  }
}

// A reference in every pairing of the four sets, through a converting load and through a move of
// the loaded record: the field keeps its one subfield, the reference or its character.
TEST(RecordTranslationTables, AReferenceStaysTextInEveryPairing) {
  const std::string reference = "Two &#x01C2;Khomani words";
  const std::string character = "Two \xC7\x82Khomani words";
  for (const char* in : {"M", "V", "O", "U"}) {
    const bool fromUtf8 = in[0] == 'U';
    const std::string text = fromUtf8 ? character : reference;
    const std::string record = marc_test::isoRecord(fromUtf8 ? marc_test::kBookLeader : marc_test::kBookLeader8Bit,
                                                    {{"001", "1"}, {"500", "  $a" + text}, {"650", " 0$a" + text}});
    for (const char* out : {"M", "V", "O", "U"}) {
      const std::string expected = out[0] == 'U' ? character : fromUtf8 ? "Two &#x01c2;Khomani words" : reference;
      for (const bool converting : {true, false}) {
        Utf8MarcRecordClass r;
        r.setCharacterSetIn(in);
        r.setCharacterSetOut(converting ? out : in);
        r.setMarcRecordIn(record);
        if (!converting) r.setCharacterSetOut(out);
        Utf8MarcRecordClass back;
        back.setCharacterSetIn(out);
        back.setCharacterSetOut(out);
        back.setMarcRecordIn(r.MarcRecordOut());
        for (Utf8MarcRecordClass* loaded : {&r, &back}) {
          for (const char* tag : {"500", "650"}) {
            ASSERT_TRUE(loaded->FldFindFirst(tag, "")) << in << out << converting << tag;
            EXPECT_EQ(loaded->FldText(), kDelim + "a" + expected) << in << " to " << out << (converting ? " loading " : " moved ") << tag;
          }
        }
      }
    }
  }
}

TEST(RecordTranslationTables, Field880PiecesUnderOtherScriptsStay) {
  Utf8MarcRecordClass r;
  r.SetUpTranslation(4);
  const std::string cyrillic = "(N" + bytes({0x90, 0xC0});
  bool changed = false;
  const std::string in = "abc" + bytes({0x90}) + E + cyrillic + E + "s" + bytes({0x90}) + "def";
  EXPECT_EQ(CharsetsAccess::Translate880(r, in, changed),
            "abc" + bytes({0xC0}) + E + cyrillic + E + "s" + bytes({0xC0}) + "def");
  EXPECT_TRUE(changed);
  changed = false;
  EXPECT_EQ(CharsetsAccess::Translate880(r, E + cyrillic, changed), E + cyrillic);
  EXPECT_FALSE(changed);
}

TEST(RecordScreenFont, MarksFollowTheirBaseAndComeBack) {
  Utf8MarcRecordClass r;
  const std::string marc = kDelim + "a" + bytes({0xE2}) + "e" + bytes({0xAF});
  const std::string screen = r.Marc2OclcScreenFont(marc);
  EXPECT_EQ(screen, bytes({0xDF}) + "ae" + bytes({0xE2}) + "[alpha]");
  EXPECT_EQ(r.OclcScreenFont2Marc(bytes({0xDF}) + "ae" + bytes({0xE2, 0xC1})), marc);
  r.setCharacterSetOut("M");
  EXPECT_EQ(r.OclcScreenFont2Marc("e" + bytes({0xE2, 0xC1})), bytes({0xE2}) + "e" + E + "ga" + E + "s");
  r.setCharacterSetOut("U");
  EXPECT_EQ(r.Marc2OclcScreenFont(marc), marc);
}

}  // namespace
