// XmlUnconditionText and LesserNonZero: character references back into UTF-8 characters.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/xml/xml_entity_table.h"
#include "platform/error.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::u8;

// Returns one record object that every test in this file shares. The lambda that initialises the
// static `once` runs only on the first call, so `setCharacterSetOut("U")` happens a single time.
// Later callers get the same object, already in output set "U".
Utf8MarcRecordClass& utf8Object() {
  static Utf8MarcRecordClass r;
  static const bool once = [] {
    r.setCharacterSetOut("U");
    return true;
  }();
  (void)once;
  return r;
}

// The ten names of the HTML 4.01 sets that the table leaves out.
const std::set<std::string> kLeftOut = {"Alpha", "Prime", "weierp", "Scaron", "scaron",
                                        "Yuml",  "yuml",  "circ",   "tilde",  "euro"};

}  // namespace

TEST(XmlUncondition, ReferencesWithTheSwitchOnAndOff) {
  struct Case {
    std::string text;
    std::string off;  // switch off
    std::string on;   // switch on
  };
  // The decomposed e-acute: "e" followed by the combining acute accent U+0301. The table gives
  // this for "&eacute;", and with either switch value also for "&#233;".
  const std::string e = "e" + u8(0x301);
  // The cases show how the second argument changes decoding. "&#233;" goes through the table in
  // both columns, but "&#0233;" decodes only with the switch on, and then straight to U+00E9. Hex
  // forms with a stray "x", values past U+10FFFF, surrogates and zero stay as written either way.
  // Text that only resembles a reference, such as "AT&T", also stays as written.
  const Case cases[] = {
      {"&eacute;", e, e},
      {"&#233;", e, e},
      {"&Eacute;", "E" + u8(0x301), "E" + u8(0x301)},
      {"&#0233;", "&#0233;", u8(0xE9)},
      {"&eacute more", e + " more", e + " more"},
      {"&amp;lt;", "&lt;", "&lt;"},
      {"&amp;amp;", "&amp;", "&amp;"},
      {"&AMP; &Amp;", "&AMP; &Amp;", "&AMP; &Amp;"},
      {"&euro;", "&euro;", "&euro;"},
      {"&Alpha;", "&Alpha;", "&Alpha;"},
      {"&#8364; &#913;", "&#8364; &#913;", u8(0x20AC) + " " + u8(0x391)},
      {"x&amp", "x&", "x&"},
      {"AT&T and R&D unit", "AT&T and R&D unit", "AT&T and R&D unit"},
      {"& &;", "& &;", "& &;"},
      {"&#65;&#065;&#x41;&#X41;&x41;&X41;", "&#65;&#065;&#x41;&#X41;&x41;&X41;", "AAAAAA"},
      {"&#x4a;", "&#x4a;", "J"},
      {"&#220; &Uuml;", "&#220; U" + u8(0x308), u8(0xDC) + " U" + u8(0x308)},
      {"&#x4G; &#12a; &#-5;", "&#x4G; &#12a; &#-5;", "&#x4G; &#12a; &#-5;"},
      {"[&#;][&#x;][&x;]", "[&#;][&#x;][&x;]", "[][][]"},
      {"ab&X", "ab&X", "ab"},
      {"&#193;", "A" + u8(0x301), "A" + u8(0x301)},
      {"&xi;", u8(0x3BE), u8(0x3BE)},
      {"&shy;|&nbsp;|&mdash;|&rsquo;|&lsaquo;", "| |--|\"|'", "| |--|\"|'"},
      {"a\xC2\xA0" "b\xC2", "a b\xC2", "a b\xC2"},
      {"a\r\nb", "ab", "ab"},
      {"&amp\r\n;", "&", "&"},
      {"&#10;|&amp&#10;", "&#10;|&amp&#10;", "\n|&\n"},
      {"&lt&#59;", "&lt&#59;", "<"},
      {"&ETH; &times; &frac12; &acute; &copy;", u8(0x110) + " x 1/2 " + u8(0x301) + " " + u8(0xA9),
       u8(0x110) + " x 1/2 " + u8(0x301) + " " + u8(0xA9)},
      // Code points beyond the BMP and values beyond 32 bits.
      {"&#128512;|&#x1F600;|&#xD83DDE00;", "&#128512;|&#x1F600;|&#xD83DDE00;",
       u8(0x1F600) + "|" + u8(0x1F600) + "|" + u8(0x1F600)},
      {"&#2147483648;|&#99999999999;|&#x110000;|&#xD800;|&#x0;|&#x1234567;", "&#2147483648;|&#99999999999;|&#x110000;|&#xD800;|&#x0;|&#x1234567;",
       "&#2147483648;|&#99999999999;|&#x110000;|&#xD800;|&#x0;|&#x1234567;"},
  };
  // Each case runs against the same shared object, first with false and then with true. `<<
  // c.text` puts the input into any failure message.
  Utf8MarcRecordClass& r = utf8Object();
  for (const Case& c : cases) {
    EXPECT_EQ(r.XmlUnconditionText(c.text, false), c.off) << c.text;
    EXPECT_EQ(r.XmlUnconditionText(c.text, true), c.on) << c.text;
  }
}

// Uses a fresh object, not utf8Object(), so setting "M" and "ULC" here cannot change the shared
// "U" object used by the other tests. Output set "V" and "M" return the text untouched even with
// the switch on. "ULC" decodes as "U" does.
TEST(XmlUncondition, OutsideUtf8ModeTheTextComesBackUnchanged) {
  Utf8MarcRecordClass r;  // output set "V"
  const std::string text = "&eacute; &#65; a\r\nb \xC2\xA0 &amp;";
  EXPECT_EQ(r.XmlUnconditionText(text, true), text);
  r.setCharacterSetOut("M");
  EXPECT_EQ(r.XmlUnconditionText(text, false), text);
  r.setCharacterSetOut("ULC");
  EXPECT_EQ(r.XmlUnconditionText("&eacute;", false), "e" + u8(0x301));
}

TEST(XmlUncondition, TableAgreesWithTheHtml401EntitySets) {
  // The fixture holds one "name code-point" pair per line. Blank lines and lines starting with '#'
  // are skipped.
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/html401_entities.tsv");
  ASSERT_TRUE(in) << "fixture missing";
  std::map<std::string, char32_t> html;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    unsigned long cp = 0;
    // The name is read first, then the decimal code point. A line whose second field does not
    // parse leaves `cp` at 0 for that name.
    fields >> name >> cp;
    html[name] = static_cast<char32_t>(cp);
  }
  // Duplicate names collapse in the map. A fixture with any other count of distinct names
  // therefore stops here, before the set comparisons below.
  ASSERT_EQ(html.size(), 252u);

  std::set<std::string> expectedNames;
  for (const auto& [name, cp] : html)
    if (!kLeftOut.count(name)) expectedNames.insert(name);
  // "apos" is not in the HTML 4.01 sets but the table carries it. Its code point is checked below.
  expectedNames.insert("apos");
  std::set<std::string> tableNames;
  for (const auto& entity : xml_entities::kEntities) tableNames.insert(std::string(entity.Name));
  EXPECT_EQ(tableNames, expectedNames);

  Utf8MarcRecordClass& r = utf8Object();
  int decimalForms = 0;
  for (const auto& [name, cp] : html) {
    const std::string reference = "&" + name + ";";
    if (kLeftOut.count(name)) {
      EXPECT_EQ(xml_entities::FindEntity(name), nullptr) << name;
      EXPECT_EQ(r.XmlUnconditionText(reference, false), reference) << name;
      continue;
    }
    const xml_entities::Entity* entity = xml_entities::FindEntity(name);
    ASSERT_NE(entity, nullptr) << name;
    EXPECT_EQ(entity->CodePoint, cp) << name;
    // The numeric lookup key is "#" plus the decimal code point; for code point 233 the key is
    // "#233". It must find the same entry exactly when HasDecimalForm is set, and nothing
    // otherwise.
    const xml_entities::Entity* byNumber = xml_entities::FindEntity("#" + std::to_string(cp));
    EXPECT_EQ(byNumber, entity->HasDecimalForm ? entity : nullptr) << name;
    decimalForms += entity->HasDecimalForm ? 1 : 0;
    // Kinds 1 to 4 replace deliberately otherwise; kind 5 gives the code point.
    if (entity->Kind == 5) {
      EXPECT_EQ(r.XmlUnconditionText(reference, false), u8(cp)) << name;
    }
  }
  EXPECT_EQ(decimalForms, 203);
  const xml_entities::Entity* apos = xml_entities::FindEntity("apos");
  ASSERT_NE(apos, nullptr);
  EXPECT_EQ(apos->CodePoint, 39u);
  // Counts table entries per Kind. The five counts add up to 243, which is 252 fixture names minus
  // the 10 left out plus "apos". So the tally also covers every entry.
  std::map<int, int> kinds;
  for (const auto& entity : xml_entities::kEntities) ++kinds[entity.Kind];
  EXPECT_EQ(kinds, (std::map<int, int>{{1, 52}, {2, 4}, {3, 19}, {4, 28}, {5, 140}}));
}

TEST(XmlUncondition, ReversesXmlConditionText) {
  // The pieces mix characters that XmlConditionText has to escape with fragments that look like
  // references. Escaping and then unescaping must therefore give back the exact text, not a
  // decoded form of it.
  const std::vector<std::string> pieces = {"a", "Z", " ", ";", "&", "<", ">", "\"", "'", "#", "x", "1", "amp",
                                           "lt", "&amp;", u8(0xE9), u8(0x1F600), u8(0x3BE), "\t", "e" + u8(0x301)};
  // A fixed seed makes the 500 texts the same on every run, so a failure can be reproduced.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  // Lengths start at 0 pieces, so the empty text is among the inputs.
  std::uniform_int_distribution<int> length(0, 12);
  Utf8MarcRecordClass& r = utf8Object();
  for (int i = 0; i < 500; ++i) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[pick(random)];
    for (bool translate : {false, true})
      EXPECT_EQ(r.XmlUnconditionText(r.XmlConditionText(text), translate), text) << text;
  }
}

TEST(XmlUncondition, LongTextsStayLinear) {
  Utf8MarcRecordClass& r = utf8Object();
  // Many references without a terminator, and many that are decoded.
  const std::string ampersands(200000, '&');
  EXPECT_EQ(r.XmlUnconditionText(ampersands, true), ampersands);
  std::string references;
  for (int i = 0; i < 50000; ++i) references += "&lt;&#x41;";
  std::string expected;
  for (int i = 0; i < 50000; ++i) expected += "<A";
  EXPECT_EQ(r.XmlUnconditionText(references, true), expected);
}

TEST(XmlUncondition, LesserNonZero) {
  struct Case {
    std::int32_t a, b, expected;
  };
  // Zero counts as "no value": with one zero the other value is returned, and with two zeros the
  // result is 0. Otherwise the smaller value wins, and a negative value compares as an ordinary
  // number, so (-1, 5) gives -1.
  const Case cases[] = {{0, 0, 0}, {0, 5, 5}, {5, 0, 5}, {3, 5, 3}, {5, 3, 3}, {-1, 5, -1}, {4, 4, 4}};
  for (const Case& c : cases) EXPECT_EQ(Utf8MarcRecordClass::LesserNonZero(c.a, c.b), c.expected) << c.a << "," << c.b;
}
