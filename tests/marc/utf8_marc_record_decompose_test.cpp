// Decomposition of precomposed characters after a UTF-8 load and its per-user preference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "charsets_test_support.h"
#include "iso_record_builder.h"

namespace {

using namespace charsets_test;
using CharsetsAccess = Utf8MarcRecordCharsetsTestAccess;

// A fake preference store: one value, and the questions asked of it.
std::string gPreference;
int gQuestions = 0;
std::string gLastQuestion;
std::string fakeStore(std::string_view application, std::string_view section, std::string_view name) {
  ++gQuestions;
  gLastQuestion = std::string(application) + "|" + std::string(section) + "|" + std::string(name);
  return gPreference;
}

const std::string kEacute = "\xC3\xA9";
const std::string kDecomposed = "e\xCC\x81";

// Runs the load's character-set steps over a UTF-8 record with the field added.
void loadUtf8(Utf8MarcRecordClass& r, const std::string& tag, const std::string& title) {
  CharsetsAccess::LoadStart(r);
  const std::string caller = CharsetsAccess::AfterFormatTest(r, recordString("x", 'a'));
  buildRecord(r, {{"001", "", "n" + kEacute}, {"008", "", "x" + kEacute}, {tag, "10", kDelim + "a" + title}});
  CharsetsAccess::AfterParse(r, caller);
}

TEST(RecordDecomposition, PreferenceDecidesOnceForEachObject) {
  struct Case {
    const char* value;
    bool decomposes;
  };
  const Case cases[] = {{"", true}, {"1", true}, {"FALSE", true}, {"TRUE", false}, {"True", false}, {"true", false}};
  for (const Case& c : cases) {
    gPreference = c.value;
    gQuestions = 0;
    Utf8MarcRecordClass r;
    r.setPreferenceReader(&fakeStore);
    r.setCharacterSetOut("U");
    loadUtf8(r, "245", "Caf" + kEacute);
    gPreference = c.decomposes ? "TRUE" : "";  // later changes do not reach this object
    loadUtf8(r, "246", "R" + kEacute + "sum" + kEacute);
    EXPECT_EQ(gQuestions, 1) << c.value;
    EXPECT_EQ(gLastQuestion, "VuvezurEda|Preferences|BypassAutoDecompose");
    const std::string e = c.decomposes ? kDecomposed : kEacute;
    EXPECT_EQ(fieldText(r, "245"), kDelim + "aCaf" + e) << c.value;
    EXPECT_EQ(fieldText(r, "246"), kDelim + "aR" + e + "sum" + e) << c.value;
    EXPECT_EQ(fieldText(r, "001"), "n" + kEacute);
    EXPECT_EQ(fieldText(r, "008").substr(0, 3), "x" + kEacute);
  }
}

TEST(RecordDecomposition, EightBitLoadNeitherDecomposesNorAsks) {
  gQuestions = 0;
  Utf8MarcRecordClass r;
  r.setPreferenceReader(&fakeStore);
  CharsetsAccess::LoadStart(r);
  const std::string caller = CharsetsAccess::AfterFormatTest(r, recordString("x"));
  buildRecord(r, {{"245", "10", kDelim + "a" + kEacute}});
  CharsetsAccess::AfterParse(r, caller);
  EXPECT_EQ(gQuestions, 0);
  EXPECT_EQ(fieldText(r, "245"), kDelim + "a" + kEacute);
}

TEST(RecordDecomposition, StringCases) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"Caf" + kEacute, "Caf" + kDecomposed},
      {kEacute + kEacute, kDecomposed + kDecomposed},
      {"\x80" "a" + kEacute, "\x80" "a" + kDecomposed},          // stray continuation octet
      {"\xC3" "a\xA9\xA9", "\xC3" "a\xA9\xA9"},                  // lead without its octets
      {kEacute + "\xA9" "b", kDecomposed + "\xA9" "b"},          // extra continuation octet
      {"\xE2\x84\x93", "\xE2\x84\x93"},                          // nothing to replace
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(r.DecomposeUnicodeCharactersInString(c.in, changed), c.out);
    EXPECT_EQ(changed, c.in != c.out);
  }
  bool changed = true;
  r.DecomposeUnicodeCharactersInString("plain", changed);
  EXPECT_TRUE(changed);
}

// A UTF-8 load decomposes each data field as DecomposeUnicodeCharactersInString does: the same
// records with their fields decomposed beforehand load to the same record, plain fields included
// (subfields are never empty: a changed field is stored again, which drops them).
TEST(RecordDecomposition, LoadDecomposesEachFieldAsTheStringStep) {
  std::mt19937 rng(82);
  const std::string pieces[] = {"$ax", "$by", "plain words ", "1990.", kEacute, kDecomposed, "\xC3\x85", "\xE2\x80\x93",
                                "\xE2\x84\x93", "\xF0\x9F\x98\x80", "\x80", "\xC3", "\xFF", " "};
  const char* tags[] = {"001", "008", "100", "245", "500", "650", "880"};
  Utf8MarcRecordClass loaded;
  Utf8MarcRecordClass expected;
  for (Utf8MarcRecordClass* r : {&loaded, &expected}) {
    r->setCharacterSetIn("U");
    r->setCharacterSetOut("U");
  }
  for (int round = 0; round < 300; ++round) {
    std::vector<marc_test::IsoField> fields, decomposed;
    const std::size_t count = 1 + rng() % 10;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string tag = tags[rng() % std::size(tags)];
      std::string text = rng() % 2 ? "$aPlain" : "$bx";
      for (std::size_t k = rng() % 8; k > 0; --k) text += pieces[rng() % std::size(pieces)];
      for (char& c : text)
        if (c == '$') c = kDelim[0];
      bool changed = false;
      std::string after = tag < "010" ? text : expected.DecomposeUnicodeCharactersInString(text, changed);
      const std::string indicators = tag < "010" ? "" : "  ";
      fields.push_back({tag, indicators + text});
      decomposed.push_back({tag, indicators + after});
    }
    loaded.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, fields));
    expected.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, decomposed));
    ASSERT_EQ(loaded.MarcRecordOut(), expected.MarcRecordOut()) << "round " << round;
  }
}

// A record held in UTF-8 keeps every character: only canonical decompositions replace letters
// (U+01D6 u, U+0308, U+0304); no placeholder, no spelled-out form, no delimiter. MARC-8 takes a
// letter it lacks as the decomposition it holds, any other character as a reference.
TEST(RecordDecomposition, Utf8RecordKeepsEveryCharacter) {
  const std::string title = "Li\xC7\x96 \xC7\x98 Bai\xC2\xA0jia \xC7\x82ma \xC2\xB4\xC2\xA8\xC2\xAD\xE2\x84\xA2 /" +
                            kDelim + "cStra\xC3\x9F" "e.";
  Utf8MarcRecordClass r;
  r.setPreferenceReader(&fakeStore);
  gPreference.clear();
  r.setCharacterSetOut("U");
  loadUtf8(r, "245", title);
  EXPECT_EQ(fieldText(r, "245"), kDelim + "aLiu\xCC\x88\xCC\x84 u\xCC\x88\xCC\x81 Bai\xC2\xA0jia \xC7\x82ma "
                                          "\xC2\xB4\xC2\xA8\xC2\xAD\xE2\x84\xA2 /" + kDelim + "cStra\xC3\x9F" "e.");

  Utf8MarcRecordClass m;
  m.setPreferenceReader(&fakeStore);
  m.setCharacterSetOut("M");
  loadUtf8(m, "245", title);
  const std::string marc8 = fieldText(m, "245");
  EXPECT_EQ(std::count(marc8.begin(), marc8.end(), kDelim[0]), 2) << marc8;  // no new subfield
  EXPECT_NE(marc8.find("&#x01c2;ma"), std::string::npos) << marc8;        // as a reference
  EXPECT_NE(marc8.find("Stra\xC7" "e."), std::string::npos) << marc8;      // MARC-8 holds the sharp s
  EXPECT_NE(marc8.find("Li\xE8\xE5u \xE8\xE2u Bai&#x00a0;jia"), std::string::npos) << marc8;
}

// A subfield of one blank is stored empty (subfield texts lose their outer blanks) and the
// conversion into MARC-8 keeps it.
TEST(RecordDecomposition, BlankSubfieldSurvivesTheConversion) {
  Utf8MarcRecordClass m;
  m.setPreferenceReader(&fakeStore);
  m.setCharacterSetOut("M");
  CharsetsAccess::LoadStart(m);
  const std::string caller = CharsetsAccess::AfterFormatTest(m, recordString("x", 'a'));
  buildRecord(m, {{"245", "10", kDelim + "a " + kDelim + "bCaf" + kEacute}});
  CharsetsAccess::AfterParse(m, caller);
  EXPECT_EQ(fieldText(m, "245"), kDelim + "a" + kDelim + "bCaf\xE2" "e");
}

}  // namespace
