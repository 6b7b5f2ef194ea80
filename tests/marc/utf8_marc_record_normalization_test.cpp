// Comparison forms of texts and fields, NACO forms, subfield lists, the scheme property and
// nonfiling characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "tests/marc/iso_record_builder.h"
#include "tests/marc/record_test_support.h"
#include "tests/marc/charsets_test_support.h"

namespace {

using marc_test::D;
using charsets_test::kEsc;

using marc_test::sf;

struct NormRecord {
  explicit NormRecord(const char* set) { r.setCharacterSetOut(set); }
  Utf8MarcRecordClass r;
};

TEST(NormForms, BlankHandling) {
  for (const char* set : {"V", "M", "U", "L"}) {
    NormRecord rec(set);
    EXPECT_EQ(rec.r.NormString("", true), "") << set;
    EXPECT_EQ(rec.r.NormString(" a  b ", true), "A B") << set;
    EXPECT_EQ(rec.r.NormString(" a  b ", false), " A B ") << set;
    EXPECT_EQ(rec.r.NormString("   ", true), "") << set;
  }
}

TEST(NormForms, DelimiterIn8BitTextIsABlankUnderEitherScheme) {
  for (const char* set : {"V", "M"}) {
    for (const char* scheme : {"V", "P"}) {
      NormRecord rec(set);
      rec.r.setNormalizationScheme(scheme);
      EXPECT_EQ(rec.r.NormString(sf("Smith,$dJohn"), true), "SMITH JOHN") << set << scheme;
      EXPECT_EQ(rec.r.NormString(sf("$aSmith"), true), "SMITH") << set << scheme;
    }
  }
}

TEST(NormForms, DelimiterInUtf8TextFollowsTheScheme) {
  NormRecord rec("U");
  EXPECT_EQ(rec.r.NormString(sf("$aSmith"), true), "ASMITH");
  rec.r.setNormalizationScheme("P");
  EXPECT_EQ(rec.r.NormString(sf("$aSmith"), true), sf("$ASMITH"));
  rec.r.setNormalizationScheme("V");
  EXPECT_EQ(rec.r.NormString(sf("$aSmith"), true), "ASMITH");  // the cached forms follow the scheme back
}

TEST(NormForms, ByteFormsOfTheVoyagerAndMarc8Sets) {
  struct Case {
    unsigned char byte;
    std::string voyager;
    std::string marc8;
  };
  const Case cases[] = {
      {0x01, " ", ""},  {0x1C, " ", ""},   {'!', " ", " "},    {'#', "#", "#"},    {'\'', "", ""},
      {'\\', " ", " "}, {'_', "", ""},     {'a', "A", "A"},    {'~', "", ""},      {0x87, " ", ""},
      {0x88, "", ""},   {0xA0, "L", ""},   {0xA4, "TH", "TH"}, {0xB5, "AE", "AE"}, {0xA9, "\xA9", "\xA9"},
      {0xAB, " ", ""},  {0xAF, "A", ""},   {0xBE, "B", "L"},   {0xBF, "G", ""},    {0xC0, "0", "L"},
      {0xC1, "1", "L"}, {0xC5, "5", ""},   {0xCB, " ", ""},    {0xD7, "7", ""},    {0xDB, " ", ""},
      {0xDE, "", ""},   {0xE1, "", ""},    {0xB8, "I", "I"},   {0xBA, "D", "D"},   {0xCE, "", ""},
      {0xC7, "7", "SS"}, {0xC8, "8", " "},
  };
  NormRecord v("V");
  NormRecord m("M");
  NormRecord o("O");
  for (const Case& c : cases) {
    const std::string text(1, static_cast<char>(c.byte));
    EXPECT_EQ(v.r.NormString(text, false), c.voyager) << std::hex << int{c.byte};
    EXPECT_EQ(m.r.NormString(text, false), c.marc8) << std::hex << int{c.byte};
    EXPECT_EQ(o.r.NormString(text, false), c.marc8) << std::hex << int{c.byte};
  }
}

TEST(NormForms, EscapeSequencesIn8BitText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {kEsc + "ga" + kEsc + "sx", "AX"},
      {kEsc + "(B", "B"},
      {kEsc + "gabcd", "ABG"},
      {kEsc + "ga" + D + "bc", "A C"},  // a delimiter ends the Greek run
      {"x" + kEsc, "X"},
      {kEsc + "b2x", "2X"},
  };
  NormRecord m("M");
  for (const Case& c : cases) EXPECT_EQ(m.r.NormString(c.text, true), c.expected) << c.text;
}

// A character reference ("&#x" or "&#X", hex digits, ";") in 8-bit text reads as the character it
// stands for, as the vendor sets write it; a malformed one, or one in another G0 set, is text.
TEST(NormForms, CharacterReferencesIn8BitTextReadAsTheirCharacters) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"1900&#x2013;1980", "1900 1980"},           // en dash: its substitute, a hyphen
      {"A&#x2014;B", "A B"},                       // em dash: two hyphens
      {"O&#x2019;Brien", "OBRIEN"},                // right quotation mark: an apostrophe
      {"&#x2018;Q&#x2019;", "Q"},                  // left quotation mark
      {"Etc&#x2026;", "ETC"},                      // ellipsis: three full stops
      {"&#x201e;Z&#x201c;", "Z"},                  // low and left double quotation marks
      {"&#X2019;s &#x201E;", "S"},                 // capital X and hex digits
      {"&#x41;b&#x26;", "AB&"},                    // ASCII by the set's table
      {"Nguy&#x1ec5;n", "NGUYEN"},                 // a precomposed letter: its base letter
      {"x&#x263a;y a&#xD801DC00;b", "XY AB"},      // no ASCII form: nothing
      // Malformed references stay text.
      {"&#x2013 1980", "&#X2013 1980"},
      {"&#x;", "&#X"},
      {"&#x0;", "&#X0"},
      {"&#x85;", "&#X85"},
      {"&#xD800;", "&#XD800"},
      {"&#x110000;", "&#X110000"},
      {"&#x0000002013;", "&#X0000002013"},
      {"&#2013;", "&#2013"},
      // Only where G0 holds ASCII (or EACC); a delimiter returns to ASCII.
      {kEsc + "(N&#x41;", "N&#X41"},
      {kEsc + "(Nx" + kEsc + "s&#x41;", "NXA"},
      {kEsc + ")N&#x41;", "NA"},
      {kEsc + "$1&#x41;", "1A"},
      {kEsc + "(N" + D + "a&#x41;", "N A"},
  };
  for (const char* set : {"M", "O", "V"}) {
    NormRecord rec(set);
    for (const Case& c : cases) EXPECT_EQ(rec.r.NormString(c.text, true), c.expected) << set << " " << c.text;
  }
}

// The keys of a UTF-8 record held in MARC-8 (which writes references for the dashes and quotation
// marks) are those of the same record held in the vendor sets (which write their substitutes).
TEST(NormForms, KeysOfAUtf8RecordHeldInMarc8AreThoseOfTheVendorSets) {
  using marc_test::u8;
  const std::string endash = u8(0x2013), emdash = u8(0x2014), rsquo = u8(0x2019), lsquo = u8(0x2018),
                    ellipsis = u8(0x2026), bdquo = u8(0x201E);
  const std::vector<marc_test::IsoField> fields = {
      {"001", "1"},
      {"100", "1 $aBrown, Mary,$d1900" + endash + "1980."},
      {"600", "10$aO" + rsquo + "Brien, Pat,$d1950" + emdash + "$xBiography."},
      {"700", "1 $a" + lsquo + "Smith" + rsquo + ", John" + ellipsis + "$t" + bdquo + "Works" + ellipsis},
  };
  const std::string record = marc_test::isoRecord(marc_test::kBookLeader, fields);
  // Each key as "tag kind: form".
  auto keysIn = [&record](const char* set) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("U");
    r.setCharacterSetOut(set);
    r.setMarcRecordIn(record);
    std::vector<std::string> keys;
    std::string interest;
    for (const std::string tag : {"100", "600", "700"}) {
      EXPECT_TRUE(r.FldFindFirst(tag, "")) << set << tag;
      keys.push_back(tag + " norm: " + r.FldNorm());
      keys.push_back(tag + " naco: " + r.FldNormNACO());
      keys.push_back(tag + " raw naco: " + r.GenerateNacoFormFromRaw(tag, r.FldText()));
      keys.push_back(tag + " whole: " + r.NormalizeWholeField("V", "A", tag, r.FldInd(), r.FldText(), interest));
      for (bool more = r.SfdMoveFirst(); more; more = r.SfdMoveNext())
        keys.push_back(tag + " $" + r.SfdCode() + ": " + r.SfdNorm() + " | " + r.SfdNormNaco());
    }
    return keys;
  };
  const std::vector<std::string> marc8 = keysIn("M");
  EXPECT_EQ(marc8, keysIn("V"));
  EXPECT_EQ(marc8, keysIn("O"));
  for (const std::string& key : {std::string("100 norm: BROWN MARY 1900 1980"), "100 naco: " + sf("$aBROWN, MARY$d1900 1980"),
                                 std::string("600 whole: OBRIEN PAT 1950 BIOGRAPHY"),
                                 std::string("700 $a: SMITH JOHN | SMITH, JOHN"), std::string("700 $t: WORKS | WORKS")})
    EXPECT_NE(std::find(marc8.begin(), marc8.end(), key), marc8.end()) << key;
  // Held in MARC-8 and moved into a vendor set, the record holds the texts of a load into it.
  for (const char* vendor : {"V", "O"}) {
    Utf8MarcRecordClass moved, loaded;
    moved.setCharacterSetIn("U");
    moved.setCharacterSetOut("M");
    moved.setMarcRecordIn(record);
    moved.setCharacterSetOut(vendor);
    loaded.setCharacterSetIn("U");
    loaded.setCharacterSetOut(vendor);
    loaded.setMarcRecordIn(record);
    for (const char* tag : {"100", "600", "700"}) {
      ASSERT_TRUE(moved.FldFindFirst(tag, "") && loaded.FldFindFirst(tag, ""));
      EXPECT_EQ(moved.FldText(), loaded.FldText()) << vendor << " " << tag;
    }
  }
}

TEST(NormForms, Windows1252TextTakesTheUtf8Path) {
  NormRecord rec("L");
  EXPECT_EQ(rec.r.NormString("Stra\xDF" "e \x80 \x9Cuvre", true), "STRASSE OEUVRE");
  EXPECT_EQ(rec.r.NormString(sf("$aSmith"), true), "ASMITH");
}

// The ASCII runs, the kept forms of UTF-8 characters and the runs of 8-bit octets give what the
// walk one unit at a time gives, and leave the character object on the same character.
TEST(NormForms, RunsAndKeptFormsAgreeWithTheUnitWalk) {
  using Access = Utf8MarcRecordClassTestAccess;
  const std::vector<std::string> units = {
      "a", "Z", " ", "  ", ",", "-", "(", "[", "'", "_", "~", "0", "\x01", "\x1F", "\x1F" "a", "\x1B", "\x1Bg",
      marc_test::u8(0xE9), marc_test::u8(0x301), marc_test::u8(0x2018), marc_test::u8(0xA9), marc_test::u8(0x3008),
      marc_test::u8(0xFF21), marc_test::u8(0x1D400), marc_test::u8(0x131), marc_test::u8(0xDF), marc_test::u8(0x2070),
      "\x80", "\xE2\x82", "\xC3", "\xFF", "\xF0\x9F", "\x9C", "\xA4", "\xB5", "&#x2019;", "&#X41;", "&",
      "&#x", "\x1B(N", "\x1B(B", "\x1B$1", "\x1B)N"};
  std::mt19937 rng(82);
  for (const char* set : {"U", "L", "M", "V"}) {
    for (const char* scheme : {"V", "P"}) {
      NormRecord fast(set);
      NormRecord byUnit(set);
      fast.r.setNormalizationScheme(scheme);
      byUnit.r.setNormalizationScheme(scheme);
      for (int round = 0; round < 400; ++round) {
        std::string text;
        for (std::size_t n = rng() % 14; n > 0; --n) text += units[rng() % units.size()];
        ASSERT_EQ(Access::NormForms(fast.r, text), Access::NormFormsByUnit(byUnit.r, text)) << set << scheme << text;
        const Utf8CharClass& a = fast.r.CharObject();
        const Utf8CharClass& b = byUnit.r.CharObject();
        ASSERT_EQ(a.Utf8Char() + "|" + a.UcsChar() + "|" + std::to_string(a.Utf8CharAsc()) + "|" +
                      std::to_string(a.Utf8CharOctets("")),
                  b.Utf8Char() + "|" + b.UcsChar() + "|" + std::to_string(b.Utf8CharAsc()) + "|" +
                      std::to_string(b.Utf8CharOctets("")))
            << set << scheme << text;
      }
    }
  }
}

TEST(NormWholeField, SchemesVAndP) {
  const std::string field = sf("$aSmith, John,$d1900-$eauthor");
  for (const char* set : {"V", "U"}) {
    NormRecord rec(set);
    std::string interest;
    EXPECT_EQ(rec.r.NormalizeWholeField("V", "B", "100", "1 ", field, interest), "SMITH JOHN 1900 AUTHOR") << set;
    EXPECT_EQ(interest, field);
    EXPECT_EQ(rec.r.NormalizeWholeField("P", "B", "100", "1 ", field, interest), sf("$aSMITH, JOHN$d1900$eAUTHOR"))
        << set;
    EXPECT_EQ(rec.r.NormalizeWholeField("p", "B", "100", "1 ", field, interest), "SMITH JOHN 1900 AUTHOR") << set;
  }
}

TEST(NormWholeField, SubfieldSelection) {
  struct Case {
    const char* scheme;
    const char* format;
    const char* tag;
    std::string text;
    std::string expected;
    std::string interest;
  };
  const Case cases[] = {
      // Only the listed subfields count; text before the first $a is left out.
      {"V", "B", "245", sf("$6880-01$aTitle :$bsub /$cby me"), "TITLE SUB", sf("$aTitle :$bsub /")},
      {"V", "B", "650", sf("Cats$xHistory$2lcsh"), "CATS HISTORY", sf("$aCats$xHistory")},
      {"P", "B", "650", sf("$aCats$xHistory"), sf("$aCATS$xHISTORY"), sf("$aCats$xHistory")},
      // A $a whose only comma is its last character keeps no comma.
      {"P", "B", "100", sf("$aSmith,"), sf("$aSMITH"), sf("$aSmith,")},
      // An empty listed subfield still gives its delimiter and code under "P".
      {"P", "B", "110", sf("$aX$b $cY"), sf("$aX$b$cY"), sf("$aX$b$cY")},
      // Format "A" leaves $w out of the NACO form; format "B" keeps it.
      {"P", "A", "667", sf("$aX$wY"), sf("$aX"), sf("$aX$wY")},
      {"P", "B", "520", sf("$aX$wY"), sf("$aX$wY"), sf("$aX$wY")},
      {"V", "A", "667", sf("$aX$wY"), "X Y", sf("$aX$wY")},
      {"V", "H", "852", sf("$hQA76$iA1"), "QA76 A1", sf("$hQA76$iA1")},
      {"V", "B", "100", "", "", ""},
  };
  NormRecord rec("V");
  for (const Case& c : cases) {
    std::string interest = "stale";
    EXPECT_EQ(rec.r.NormalizeWholeField(c.scheme, c.format, c.tag, "  ", c.text, interest), c.expected) << c.text;
    EXPECT_EQ(interest, c.interest) << c.text;
  }
}

TEST(NormWholeField, NonfilingPartOfTheFirstA) {
  NormRecord rec("V");
  std::string interest;
  EXPECT_EQ(rec.r.NormalizeWholeField("V", "B", "245", "14", sf("$aThe cat$bdog"), interest), "CAT DOG");
  EXPECT_EQ(interest, sf("$aCat$bdog"));
  // The indicator is reset on the field's copy after the first $a.
  EXPECT_EQ(rec.r.NormalizeWholeField("V", "B", "245", "14", sf("$aThe cat$aThe dog"), interest), "CAT THE DOG");
}

TEST(NormWholeField, RestoresTheRecordScheme) {
  NormRecord rec("U");
  rec.r.setNormalizationScheme("P");
  std::string interest;
  rec.r.NormalizeWholeField("V", "B", "100", "1 ", sf("$aSmith"), interest);
  EXPECT_EQ(rec.r.NormalizationScheme(), "P");
  EXPECT_EQ(rec.r.CharObject().NormalizationScheme(), "P");
  EXPECT_EQ(rec.r.NormString(sf("$aX"), true), sf("$AX"));
}

TEST(NacoForms, GenerateNacoFormFromRaw) {
  struct Case {
    std::string field;
    std::string expected;
  };
  const Case cases[] = {
      {sf("$bX$aY, Z"), sf("$aY, Z")},
      {sf("Smith, John$d1900-$wabc$0xyz$e"), sf("$aSMITH, JOHN$d1900")},
      {sf("$bX$c$dY"), sf("$bX$c$dY")},
      {sf("$aSmith,"), sf("$aSMITH")},
      {sf("$a,x"), sf("$a, X")},
      {sf("$bX$c"), sf("$bX")},
      {"", ""},
  };
  for (const char* set : {"V", "U"}) {
    NormRecord rec(set);
    for (const Case& c : cases) EXPECT_EQ(rec.r.GenerateNacoFormFromRaw("100", c.field), c.expected) << set << c.field;
  }
}

TEST(NormWholeField, ListSubfieldsForNormalization) {
  struct Case {
    const char* format;
    const char* tag;
    const char* codes;
  };
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  const Case cases[] = {
      {"B", "650", "abcdvxyz"},
      {"B", "600", "abcdefgklmnoprsqtvxyz"},
      {"B", "100", "abcdefgklmnoprsqt"},
      {"B", "245", "abnp"},
      {"S", "830", "adfgklmnoprst"},
      {"A", "100", "abcdfgklmnoprsqtvxyz"},
      {"A", "151", "avxyz"},
      {"A", "185", "vxyz"},
      {"A", "755", "abvxyz"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) EXPECT_EQ(r.ListSubfieldsForNormalization(c.format, c.tag), c.codes) << c.format << c.tag;
  EXPECT_EQ(r.ListSubfieldsForNormalization("B", "690"), alphabet + "vxyz");
  EXPECT_EQ(r.ListSubfieldsForNormalization("B", "520"), alphabet);
  EXPECT_EQ(r.ListSubfieldsForNormalization("H", "650"), alphabet);
  EXPECT_EQ(r.ListSubfieldsForNormalization("Q", "100"), alphabet);
  EXPECT_EQ(r.ListSubfieldsForNormalization("A", "667"), alphabet + "vxyz");
}

TEST(NormWholeField, NormalizationSchemeProperty) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.NormalizationScheme(), "V");
  r.setNormalizationScheme(" p");
  EXPECT_EQ(r.NormalizationScheme(), "P");
  EXPECT_EQ(r.CharObject().NormalizationScheme(), "P");
  for (const char* bad : {"x", "", "  "}) {
    try {
      r.setNormalizationScheme(bad);
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 380);
      EXPECT_EQ(e.source(), "MarcClass");
      EXPECT_EQ(e.description(), "Invalid value for NormalizationScheme property");
    }
    // The rejected value leaves the previous scheme in force, so later forms still work.
    EXPECT_EQ(r.NormalizationScheme(), "P");
    EXPECT_EQ(r.CharObject().NormalizationScheme(), "P");
  }
  std::string interest;
  EXPECT_NO_THROW(r.NormalizeWholeField("V", "B", "100", "  ", sf("$aX"), interest));
  EXPECT_EQ(r.NormalizationScheme(), "P");
  r.setNormalizationScheme("v");
  EXPECT_EQ(r.NormalizationScheme(), "V");
}

TEST(NormNonfiling, IndicatorCountOfTheFirstA) {
  struct Case {
    const char* format;
    const char* tag;
    std::string indicators;
    std::string text;
    std::string expected;
    std::string indicatorsAfter;
  };
  const Case cases[] = {
      {"B", "245", "14", sf("$aThe cat"), sf("$aCat"), "10"},
      {"B", "245", "10", sf("$aThe cat"), sf("$aThe cat"), "10"},
      {"B", "245", "1 ", sf("$aThe cat"), sf("$aThe cat"), "10"},
      {"A", "130", "04", sf("$aThe cat"), sf("$aCat"), "00"},
      {"A", "130", "40", sf("$aThe cat"), sf("$aThe cat"), "40"},
      {"B", "130", "40", sf("$aThe cat"), sf("$aCat"), "00"},
      {"B", "100", "14", sf("$aThe cat"), sf("$aThe cat"), "14"},
      {"H", "245", "14", sf("$aThe cat"), sf("$aThe cat"), "14"},
      {"Q", "245", "04", "The cat", "Cat", "00"},  // without $a the whole text is the body
      {"B", "245", "19", sf("$6245-01$aThe"), sf("$6245-01$a"), "10"},
      {"B", "245", "14", sf("$aThe"), sf("$a"), "10"},
      // The count stops at the end of the $a.
      {"B", "440", " 9", sf("$aThe$vv. 3"), sf("$a$vv. 3"), " 0"},
      {"B", "245", "16", sf("$aThe$bcat"), sf("$a$bcat"), "10"},
  };
  NormRecord rec("V");
  for (const Case& c : cases) {
    std::string indicators = "unchanged";
    EXPECT_EQ(rec.r.RemoveNonfilingCharacters(c.format, c.tag, c.indicators, c.text, indicators), c.expected)
        << c.format << c.tag << " " << c.indicators;
    EXPECT_EQ(indicators, c.indicatorsAfter) << c.format << c.tag << " " << c.indicators;
    EXPECT_EQ(rec.r.RemoveNonfilingCharacters(c.format, c.tag, c.indicators, c.text), c.expected);
  }
}

TEST(NormNonfiling, CountsCharactersInUtf8AndOctetsOtherwise) {
  NormRecord u("U");
  std::string indicators = "12";
  EXPECT_EQ(u.r.RemoveNonfilingCharacters("B", "245", indicators, sf("$aL\xCC\x81xyz"), indicators), sf("$aXyz"));
  EXPECT_EQ(indicators, "10");
  NormRecord m("M");
  indicators = "12";
  EXPECT_EQ(m.r.RemoveNonfilingCharacters("B", "245", indicators, sf("$a\xE2Lxyz"), indicators), sf("$aXyz"));
}

// Zones in both encodings; `[` and `]` stand for the begin and end marks.
TEST(NormNonfiling, MarkedZones) {
  struct Case {
    std::string text;
    std::string expected;
    bool found;
  };
  const Case cases[] = {
      {"[The ]cat", "Cat", true},
      {sf("$a[The ]cat"), sf("$aCat"), true},
      {"a big [the] cat", "a big  cat", true},
      {sf("$a[The cat$bdog"), sf("$a$bdog"), true},
      {sf("$aA [the cat"), sf("$aA "), true},
      {"The ]cat", "Cat", true},
      {sf("$aThe ]cat"), sf("$aCat"), true},
      {sf("$a[The ]cat$b[a ]dog"), sf("$aCat$bdog"), true},  // only a zone at the start capitalizes
      {"The cat", "The cat", false},
  };
  struct Marks {
    const char* set;
    std::string begin;
    std::string end;
  };
  const Marks marks[] = {{"M", "\x88", "\x89"}, {"U", "\xC2\x98", "\xC2\x9C"}};
  for (const Marks& m : marks) {
    NormRecord rec(m.set);
    auto mark = [&m](std::string s) {
      std::string out;
      for (char c : s) out += c == '[' ? m.begin : c == ']' ? m.end : std::string(1, c);
      return out;
    };
    for (const Case& c : cases) {
      std::string text = mark(c.text);
      EXPECT_EQ(rec.r.RemoveNonfilingZone(text), c.found) << m.set << " " << c.text;
      EXPECT_EQ(text, c.expected) << m.set << " " << c.text;
    }
    // With marks present the zone replaces the count, and the count is reset.
    std::string indicators = "14";
    EXPECT_EQ(rec.r.RemoveNonfilingCharacters("B", "245", indicators, mark(sf("$a[The ]cat")), indicators), sf("$aCat"));
    EXPECT_EQ(indicators, "10");
  }
}

}  // namespace
