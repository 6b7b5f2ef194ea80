// MARC-8 <-> UTF-8 translation of fields, pieces and whole records.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "charsets_test_support.h"
#include "iso_record_builder.h"
#include "xlat_test_support.h"

using xlat_test::t;
using xlat_test::u;

namespace {

const std::string kRlm = u(0x200F);

struct M2U {
  std::string format;
  std::string tag;
  std::string indicators;
  std::string text;
  std::string expectedIndicators;
  std::string expectedText;
  bool changed;
  bool error;
};

class Marc8ToUtf8Field : public ::testing::Test {
 protected:
  Marc8ToUtf8Field() { r.setCharacterSetIn("M"); }
  void check(const M2U& c) {
    std::string indicators = c.indicators;
    std::string text = c.text;
    bool changed = false;
    bool error = false;
    r.TranslateMarc2Utf8OneField(c.format, c.tag, indicators, text, changed, error);
    EXPECT_EQ(indicators, c.expectedIndicators) << c.tag << " " << c.text;
    EXPECT_EQ(text, c.expectedText) << c.tag << " " << c.text;
    EXPECT_EQ(changed, c.changed) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  Utf8MarcRecordClass r;
};

TEST_F(Marc8ToUtf8Field, NonfilingIndicatorAndMarks) {
  const M2U cases[] = {
      {"B", "500", "  ", t("$aPlain text."), "  ", t("$aPlain text."), false, false},
      {"B", "245", "04", t("$aThe cat"), "04", t("$aThe cat"), false, false},
      {"B", "245", "09", t("$aabcde"), "05", t("$aabcde"), true, false},
      {"B", "245", "09", t("$a"), "00", t("$a"), true, false},
      {"B", "245", "02", t("$aL{E2}ecole"), "01", t("$aLe") + u(0x301) + "cole", true, false},
      {"B", "130", "2 ", t("$aL{E2}ecole"), "1 ", t("$aLe") + u(0x301) + "cole", true, false},
      {"A", "245", "02", t("$aL{E2}e"), "02", t("$aLe") + u(0x301), true, false},
      {"A", "130", "02", t("$aL{E2}e"), "01", t("$aLe") + u(0x301), true, false},
      {"H", "245", "02", t("$aL{E2}e"), "02", t("$aLe") + u(0x301), true, false},
      {"B", "500", "  ", t("$a{E2}e"), "  ", t("$ae") + u(0x301), true, false},
      // A run of marks keeps its order: each precedes the base in MARC-8 and follows it in UTF-8.
      {"B", "500", "  ", t("$a{E3}{F2}a"), "  ", t("$aa") + u(0x302) + u(0x323), true, false},
      {"B", "500", "  ", t("$a{E2}{E8}u"), "  ", t("$au") + u(0x301) + u(0x308), true, false},
      {"B", "500", "  ", t("$a{E3}{E2}e"), "  ", t("$ae") + u(0x302) + u(0x301), true, false},
      {"B", "500", "  ", t("$a{E3}{E1}a"), "  ", t("$aa") + u(0x302) + u(0x300), true, false},
      // Hebrew points, Arabic harakat and Greek accents follow their letter in UTF-8 too.
      {"B", "500", "  ", t("$a^(2@`^(B"), "  ", t("$a") + u(0x5D0) + u(0x5B7), true, false},
      {"B", "880", "  ", t("$a^(2@`^(B"), "  ", t("$a") + u(0x5D0) + u(0x5B7), true, false},
      {"B", "500", "  ", t("$a^(3kAAk^(B"), "  ", t("$a") + u(0x621) + u(0x64B) + u(0x621) + u(0x64B), true, false},
      {"B", "500", "  ", t("$a^(S\"a^(B"), "  ", t("$a") + u(0x3B1) + u(0x301), true, false},
      {"B", "500", "  ", t("$a^)4{FD}{A1}^(B"), "  ", t("$a") + u(0x6FD) + u(0x306), true, false},
      // Extended Cyrillic in G1 or in G0: a subfield boundary returns to the default sets.
      {"B", "500", "  ", t("$a^)Q{E2}^s$b{E2}e {B2}"), "  ", t("$a") + u(0x403) + t("$be") + u(0x301) + " " + u(0xF8),
       true, false},
      {"B", "500", "  ", t("$a^(Qb^(B$b{E2}e"), "  ", t("$a") + u(0x403) + t("$be") + u(0x301), true, false},
      // A stray or cut escape is shown and never takes a delimiter or what follows.
      {"B", "500", "  ", t("$aabc^{1F}bdef"), "  ", t("$aabc[MARC+1B]$bdef"), true, true},
      {"B", "500", "  ", t("$a^(N^{1F}bdef"), "  ", t("$a[MARC+1B]$bdef"), true, true},
      {"B", "500", "  ", t("$aabc^("), "  ", t("$aabc[MARC+1B]("), true, true},
      {"B", "500", "  ", t("$aXQ^$!{1F}aMagic"), "  ", t("$aXQ[MARC+1B]") + "$!" + t("$aMagic"), true, true},
      {"B", "500", "  ", t("$aa^x{E2}e"), "  ", t("$aa[MARC+1B]xe") + u(0x301), true, true},
      {"B", "500", "  ", t("$ax$^(3cs^(B"), "  ", t("$ax$^(3cs"), true, false},  // ESC as a subfield code
      {"B", "500", "  ", t("$ax${F3}^(3c^(B"), "  ", t("$ax$9") + u(0x643), true, false},  // a mark octet as a code
      // Marks that end a subfield stay in it.
      {"B", "500", "  ", t("$a^(Nab^(B{E2}$bx"), "  ", t("$a") + u(0x410) + u(0x411) + u(0x301) + t("$bx"), true, false},
      {"B", "500", "  ", t("$aab{E2}"), "  ", t("$aab") + u(0x301), true, false},
      {"B", "500", "  ", t("$aa{FC}b"), "  ", t("$aa[MARC+FC]b"), true, true},
      {"B", "500", "  ", t("$ax^b2^sy"), "  ", t("$ax") + u(0x2082) + "y", true, false},
  };
  for (const M2U& c : cases) check(c);
}

TEST_F(Marc8ToUtf8Field, VoyagerSetReadsItsOwnBytes) {
  r.setCharacterSetIn("V");
  check({"B", "500", "  ", t("$aH{D2}O x{C2} {A0}{BE}"), "  ", t("$aH") + u(0x2082) + "O x" + u(0xB2) + " " +
         u(0x2113) + u(0x3B2), true, false});
  r.setCharacterSetIn("M");
  check({"B", "500", "  ", t("$ax{C2} {C1}"), "  ", t("$ax") + u(0x2117) + " " + u(0x2113), true, false});
}

TEST_F(Marc8ToUtf8Field, EscapeSequencesAndSubfieldBoundaries) {
  const std::string cyrA = u(0x410);
  const std::string cyrB = u(0x411);
  const M2U cases[] = {
      // ESC (N: basic Cyrillic in G0 with extended Cyrillic in G1; ESC s returns both.
      {"B", "500", "  ", t("$a^(Na{E4}^sb{E4}"), "  ", t("$a") + cyrA + u(0x401) + "b" + u(0x303), true, false},
      // A subfield boundary returns to the default sets.
      {"B", "500", "  ", t("$a^(Nab$bab"), "  ", t("$a") + cyrA + cyrB + t("$bab"), true, false},
      // ESC )!E designates ANSEL to G1: the four octets go.
      {"B", "500", "  ", t("$a^)!E{A1}x"), "  ", t("$a") + u(0x141) + "x", true, false},
      // ... and its marks still follow their base.
      {"B", "500", "  ", t("$a^)!E{E2}e"), "  ", t("$ae") + u(0x301), true, false},
      // Escape right before a delimiter: the delimiter and its code stay structural, and the
      // next subfield is read in the default sets.
      {"B", "500", "  ", t("$aab^(N$bab"), "  ", t("$aab$bab"), true, false},
      // Basic Hebrew, Greek, Arabic by their finals; ESC (B returns.
      {"B", "500", "  ", t("$a^(2`a^(B."), "  ", t("$a") + u(0x5D0) + u(0x5D1) + ".", true, false},
      {"B", "500", "  ", t("$a^(Sab^(B"), "  ", t("$a") + u(0x3B1) + u(0x3B2), true, false},
      {"B", "500", "  ", t("$a^(3GH^(B"), "  ", t("$a") + u(0x627) + u(0x628), true, false},
      // Technique 1: Greek symbols and superscripts.
      {"B", "500", "  ", t("$a^ga^s^p2^s"), "  ", t("$a") + u(0x3B1) + u(0xB2), true, false},
      // An undefined final makes its characters untranslatable.
      {"B", "500", "  ", t("$a^(Za^(B"), "  ", t("$a[MARC+61]"), true, true},
      // Mark ending a piece goes after the first character of the next piece.
      {"B", "500", "  ", t("$ax{E2}^(Nb^(B"), "  ", t("$ax") + cyrB + u(0x301), true, false},
      // ... but marks that end a subfield stay at its end.
      {"B", "500", "  ", t("$a^p2{E2}$bxy"), "  ", t("$a") + u(0xB2) + u(0x301) + t("$bxy"), true, false},
      {"B", "500", "  ", t("$a^p2{E2}$b$cz"), "  ", t("$a") + u(0xB2) + u(0x301) + t("$b$cz"), true, false},
  };
  for (const M2U& c : cases) check(c);
}

TEST_F(Marc8ToUtf8Field, EastAsianRuns) {
  // 21 30 21 is U+4E00 in EACC.
  const M2U cases[] = {
      {"B", "500", "  ", t("$a^$1!0!!0!^(Bx"), "  ", t("$a") + u(0x4E00) + u(0x4E00) + "x", true, false},
      {"B", "500", "  ", t("$a^$,1!0!^(B"), "  ", t("$a") + u(0x4E00), true, false},
      // One or two bytes left over are marked, not counted as an error.
      {"B", "500", "  ", t("$a^$1!0!!0"), "  ", t("$a") + u(0x4E00) + "[MARC+2130]", true, false},
      // A reference between East Asian characters (as the UTF-8 to MARC-8 side writes it).
      {"B", "500", "  ", t("$a^$1!0!&#x263a;!0!^(B"), "  ", t("$a") + u(0x4E00) + u(0x263A) + u(0x4E00), true,
       false},
  };
  for (const M2U& c : cases) check(c);
}

TEST_F(Marc8ToUtf8Field, CharacterReferences) {
  const M2U cases[] = {
      {"B", "500", "  ", t("$a&#x41;"), "  ", t("$aA"), true, false},
      {"B", "500", "  ", t("$a&#x3b1;"), "  ", t("$a") + u(0x3B1), true, false},
      {"B", "500", "  ", t("$a&#X41;"), "  ", t("$aA"), true, false},
      {"B", "500", "  ", t("$a&#x1f600;"), "  ", t("$a") + u(0x1F600), true, false},
      {"B", "500", "  ", t("$a&#xd83dde00;"), "  ", t("$a") + u(0x1F600), true, false},
      {"B", "500", "  ", t("$a&#x212C4;"), "  ", t("$a") + u(0x212C4), true, false},
      // Octets of another G0 set are that set's characters, never a reference.
      {"B", "500", "  ", t("$a^(2&#x0301;^(B"), "  ", t("$a&#") + u(0x5E8) + "0301;", true, false},
      // "&" as a subfield code begins no reference.
      {"B", "500", "  ", t("$a{E2}e$&#x0301;b"), "  ", t("$ae") + u(0x301) + t("$&#x0301;b"), true, false},
      // A reference to a control, a surrogate or a noncharacter stays text: never a delimiter,
      // a terminator or invalid UTF-8.
      {"B", "245", "10", t("$aa&#x001D;b&#x001E;c&#x001F;9d&#x0000;&#xD800;&#xFFFF;&#x1b;"), "10",
       t("$aa&#x001D;b&#x001E;c&#x001F;9d&#x0000;&#xD800;&#xFFFF;&#x1b;"), false, false},
      // Only hex digits and ";" at once make a reference; nothing swallows a subfield.
      {"B", "500", "  ", t("$a&#x41 b$b;c"), "  ", t("$a&#x41 b$b;c"), false, false},
      {"B", "500", "  ", t("$a&#x110000;"), "  ", t("$a&#x110000;"), false, false},
      {"B", "500", "  ", t("$a&#x1234567;"), "  ", t("$a&#x1234567;"), false, false},
      {"B", "500", "  ", t("$a&#x;"), "  ", t("$a&#x;"), false, false},
  };
  for (const M2U& c : cases) check(c);
}

TEST_F(Marc8ToUtf8Field, HexReferencesKeepTheirOwnRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"&#X41;", "A"},
      {"x&#x3B1;y", "x" + u(0x3B1) + "y"},
      {"&#X41 b", "A b"},           // no ";": the first non-hex character ends the digits
      {"&#X41 b;", "&#X41 b;"},     // the ";" ends text that is not all digits
      {"&#X12345;", "&#X12345;"},   // five digits
      {"a&#X&#X41;;", "a&#XA;"},     // scanned from the end: the inner one first; a control stays text
      {"&#X1F;", "&#X1F;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Utf8MarcRecordXlatTestAccess::HexReferences(r, in), out) << in;
}

TEST_F(Marc8ToUtf8Field, RightToLeftPatternOnHebrew880) {
  r.setCharacterSetOut("ULC");
  std::string indicators = "1 ";
  std::string text = t("$6245-01$a^(2`a^(B$bx");
  bool changed = false;
  bool error = false;
  r.TranslateMarc2Utf8OneField("B", "880", indicators, text, changed, error);
  const std::string expected =
      t("$6245-01") + kRlm + t("$a") + kRlm + u(0x5D0) + u(0x5D1) + kRlm + t("$b") + kRlm + "x";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(r.TranslateMarc2Utf8OneFieldLcPattern("880", expected), expected);
  EXPECT_EQ(r.TranslateMarc2Utf8OneFieldLcPattern("245", t("$a") + u(0x5D0)), t("$a") + u(0x5D0));
  EXPECT_EQ(r.TranslateMarc2Utf8OneFieldLcPattern("880", t("$aabc$bdef")), t("$aabc$bdef"));
  // Without the flag no marks are added.
  r.setCharacterSetOut("U");
  text = t("$6245-01$a^(2`a^(B$bx");
  r.TranslateMarc2Utf8OneField("B", "880", indicators, text, changed, error);
  EXPECT_EQ(text, t("$6245-01$a") + u(0x5D0) + u(0x5D1) + t("$bx"));
}

TEST_F(Marc8ToUtf8Field, DateOfFieldLinkedTo260IsEmbedded) {
  const std::string lre = u(0x202A);
  const std::string pdf = u(0x202C);
  const std::string field = t("$6260-02$a") + u(0x5D0) + t("$c1990.");
  const std::string once = r.TranslateMarc2Utf8OneFieldLcPattern("880", field);
  EXPECT_EQ(once, t("$6260-02") + kRlm + t("$a") + kRlm + u(0x5D0) + kRlm + t("$c") + kRlm + lre + "1990" + pdf + ".");
  EXPECT_EQ(r.TranslateMarc2Utf8OneFieldLcPattern("880", once), once);
}

TEST_F(Marc8ToUtf8Field, PieceTranslationAndDesignationAdjustment) {
  std::string g0 = "(N";
  std::string g1 = ")Q";
  std::string text = t("ab{E4}");
  bool changed = false;
  bool error = false;
  r.TranslateMarc2Utf8Text(g0, g1, "500", text, changed, error);
  EXPECT_EQ(text, u(0x410) + u(0x411) + u(0x401));
  EXPECT_TRUE(changed);
  std::string empty;
  r.TranslateMarc2Utf8Text(g0, g1, "500", empty, changed, error);
  EXPECT_FALSE(changed);

  const struct {
    std::string work;
    std::string designation;
    std::string expected;
    std::string rest;
  } adjust[] = {
      {t("x^(Babc"), "(B", "s", "abc"},
      {t("x^)Babc"), ")B", "s", "abc"},
      {t("x^(Nabc"), "(N", "(N", "abc"},
      {t("x^$,1abc"), "$,", "$1", "abc"},
      {t("x^$)1abc"), "$)", "$)1", "abc"},
      {t("x^$-1abc"), "$-", "$)1", "abc"},
  };
  for (const auto& c : adjust) {
    std::string designation = c.designation;
    std::string work = c.work;
    r.TranslateMarc2Utf8OneFieldFindBreakAdjustCode(designation, 2, work);
    EXPECT_EQ(designation, c.expected) << c.designation;
    EXPECT_EQ(work, c.rest) << c.designation;
  }
}

TEST_F(Marc8ToUtf8Field, QueueKeepsTheMarksOrder) {
  using A = Utf8MarcRecordXlatTestAccess;
  A::Queue(r, u(0x301), true);  // 230
  A::Queue(r, u(0x323), true);  // 220
  A::Queue(r, u(0x308), true);  // 230, newer
  A::Queue(r, u(0x327), true);  // 202
  A::Queue(r, u(0x325), true);  // 220, after 0x323
  A::Queue(r, "x", true);       // not a mark: nothing queued
  EXPECT_EQ(A::Flush(r), u(0x301) + u(0x323) + u(0x308) + u(0x327) + u(0x325));
  EXPECT_EQ(A::Flush(r), "");
  A::Queue(r, t("{E2}"), false);
  EXPECT_EQ(A::Flush(r), t("{E2}"));
}

TEST_F(Marc8ToUtf8Field, SpecialCharactersForExport) {
  using A = Utf8MarcRecordXlatTestAccess;
  bool changed = false;
  EXPECT_EQ(A::Special(r, "plain", changed), "plain");
  EXPECT_FALSE(changed);
  EXPECT_EQ(A::Special(r, t("^ga^s"), changed), u(0x3B1));
  EXPECT_TRUE(changed);
  // A run under another set is dropped; ESC ( B returns to ASCII and the text goes on.
  EXPECT_EQ(A::Special(r, t("x^b2^(By^(Nab^(Bz"), changed), "x" + u(0x2082) + "yz");
  changed = false;
  EXPECT_EQ(A::Special(r, t("{E2}e{A1}{C0}{FC}"), changed), "e" + u(0x301) + u(0x141) + u(0xB0));
  r.setCharacterSetIn("V");
  changed = false;
  EXPECT_EQ(A::Special(r, t("{C2}{D3}{90}{BE}"), changed), u(0xB2) + u(0x2083) + u(0xB0) + u(0x3B2));
  changed = false;
  EXPECT_EQ(A::Special(r, t("a{BB}"), changed), t("a{BB}"));  // only dropped: left as it was
  EXPECT_FALSE(changed);
  changed = false;
  EXPECT_EQ(A::MoveMarks(r, t("{E2}{E8}ux{E1}"), changed), t("u{E2}{E8}x{E1}"));
  EXPECT_TRUE(changed);
}

// ---- UTF-8 to MARC-8 -----------------------------------------------------------------------------

struct U2M {
  std::string tag;
  std::string text;
  std::string expected;
  bool changed;
  bool error;
};

class Utf8ToMarc8Field : public ::testing::Test {
 protected:
  Utf8ToMarc8Field() { r.setCharacterSetOut("M"); }
  void check(const U2M& c) {
    std::string codes;
    std::string text = c.text;
    bool changed = false;
    bool error = false;
    r.TranslateUtf82MarcOneField(codes, c.tag, text, changed, error);
    EXPECT_EQ(text, c.expected) << c.text;
    EXPECT_EQ(changed, c.changed) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  Utf8MarcRecordClass r;
};

TEST_F(Utf8ToMarc8Field, EscapesMarksAndReferences) {
  const std::string heb = u(0x5D0) + u(0x5D1);
  const U2M cases[] = {
      {"500", t("$aSmith"), t("$aSmith"), false, false},
      // An empty subfield stays: a conversion drops no subfield.
      {"500", t("$a$bSmith"), t("$a$bSmith"), false, false},
      {"500", t("$a$bCafe") + u(0x301) + t("$c"), t("$a$bCaf{E2}e$c"), true, false},
      {"500", t("$ae") + u(0x301), t("$a{E2}e"), true, false},
      {"500", t("$ax") + u(0x2082) + "y", t("$ax^b2^(By"), true, false},
      {"500", t("$a") + heb, t("$a^(2`a^(B"), true, false},
      {"500", t("$au") + u(0x308) + u(0x301), t("$a{E8}{E2}u"), true, false},
      {"500", t("$ae") + u(0x323) + u(0x302), t("$a{F2}{E3}e"), true, false},
      {"500", t("$ax") + u(0xB2), t("$ax^p2^s"), true, false},
      {"500", t("$a") + heb + "x" + u(0xB2), t("$a^(2`a^(Bx^p2^(B"), true, false},
      {"500", t("$aa") + u(0x200E) + "b" + u(0x200F), t("$aab"), true, false},
      {"500", t("$aa") + u(0x263A), t("$aa&#x263a;"), true, true},
      {"500", t("$aa") + u(0x1F600), t("$aa&#x1f600;"), true, true},
      // Marks that follow a character MARC-8 lacks go with its reference.
      {"500", t("$ab") + u(0x263A) + u(0x301) + u(0x308), t("$ab&#x263a;&#x0301;&#x0308;"), true, true},
      // A reference is written in ASCII, between runs of another set.
      {"500", t("$a") + u(0x5D0) + u(0x263A) + u(0x5D1), t("$a^(2`^(B&#x263a;^(2a^(B"), true, true},
      // Characters beyond U+FFFF that EACC holds go back to their codes.
      {"500", t("$a") + u(0x212C4) + u(0x2251B), t("$a^$1{21}{75}{59}{22}{2A}{34}^(B"), true, false},
      // A mark right after the code has no base: it stands as a reference.
      {"500", t("$a") + u(0x301) + "bc", t("$a&#x0301;bc"), true, false},
      {"500", t("$a") + u(0x301) + t("$bx"), t("$a&#x0301;$bx"), true, false},
      // A Cyrillic letter with a mark: the mark is read in the default set before the escape.
      {"500", t("$a") + u(0x438) + u(0x301), t("$a{E2}^(NI^(B"), true, false},
      // Extended Cyrillic designated to G0, as the peers write and read it; G1 stays ANSEL.
      {"500", t("$a") + u(0x401) + u(0x141), t("$a^(Qd^(B{A1}"), true, false},
      // As yaz-marcdump writes the same field, octet for octet.
      {"500", t("$a") + u(0x403) + u(0x452) + t(" $be") + u(0x301) + " " + u(0xF8), t("$a^(QbA^(B $b{E2}e {B2}"), true,
       false},
      // Hebrew points and Arabic harakat precede their letter, in their set.
      {"500", t("$a") + u(0x5D0) + u(0x5B7), t("$a^(2@`^(B"), true, false},
      {"500", t("$aa") + u(0x621) + u(0x64B), t("$aa^(3kA^(B"), true, false},
      {"500", t("$a") + u(0x2113), t("$a{C1}"), true, false},
  };
  for (const U2M& c : cases) check(c);
  // The Voyager set has one-byte forms of its own.
  r.setCharacterSetOut("V");
  check({"500", t("$a") + u(0x2113) + u(0xB2), t("$a{A0}{C2}"), true, false});
}

TEST_F(Utf8ToMarc8Field, ScriptIdentificationInLinkage) {
  const std::string heb = u(0x5D0) + u(0x5D1);
  const U2M cases[] = {
      {"880", t("$6245-01$a") + heb, t("$6245-01/(2/r$a^(2`a^(B"), true, false},
      {"880", t("$6245-01/(2/r$a") + heb, t("$6245-01/(2/r$a^(2`a^(B"), true, false},
      {"880", t("$6245-01$a") + u(0x418), t("$6245-01/(N$a^(Ni^(B"), true, false},
      {"880", t("$6245-01$a") + u(0x627), t("$6245-01/(3/r$a^(3G^(B"), true, false},
      // Points and harakat before their letter in 880 fields too.
      {"880", t("$6245-01$a") + u(0x5D0) + u(0x5B7) + u(0x5D1), t("$6245-01/(2/r$a^(2@`a^(B"), true, false},
      {"880", t("$6245-01$a") + u(0x627) + u(0x64E), t("$6245-01/(3/r$a^(3nG^(B"), true, false},
      {"880", t("$6245-01$a") + u(0x401), t("$6245-01/(N$a^(Qd^(B"), true, false},
      {"880", t("$6245-01$aabc"), t("$6245-01$aabc"), false, false},
      {"245", t("$6880-01$a") + heb, t("$6880-01$a^(2`a^(B"), true, false},
  };
  for (const U2M& c : cases) check(c);
}

// The script code names the script of the field's letters: the record's own code where the field
// holds letters of its script, else the first set holding a letter; a set used only for signs
// (the quotation marks of the Arabic set, the guillemets of the Greek set) never names it.
TEST_F(Utf8ToMarc8Field, ScriptCodeFromTheLettersNotTheSigns) {
  const std::string voina = u(0x412) + u(0x43E) + u(0x439) + u(0x43D) + u(0x430);  // wOJNA
  const std::string quoted = u(0x201C) + voina + u(0x201D);                           // Arabic-set quotes
  const std::string guillemets = u(0xAB) + voina + u(0xBB);                           // Greek-set guillemets
  const std::string zhongwen = u(0x4E2D) + u(0x6587);
  const std::string kitab = u(0x643) + u(0x62A) + u(0x627) + u(0x628);
  const U2M cases[] = {
      {"880", t("$6245-01/(N$a") + quoted, t("$6245-01/(N$a^(3z^(NwOJNA^(3y^(B"), true, false},
      {"880", t("$6245-01$a") + quoted, t("$6245-01/(N$a^(3z^(NwOJNA^(3y^(B"), true, false},
      {"880", t("$6245-01/{24}1$a") + u(0x201C) + zhongwen + u(0x201D),
       t("$6245-01/{24}1$a^(3z^$1!04!BX^(3y^(B"), true, false},
      {"880", t("$6245-01$a") + guillemets, t("$6245-01/(N$a^(S0^(NwOJNA^(S1^(B"), true, false},
      // A code naming a script the field does not hold: the first set holding a letter.
      {"880", t("$6245-01/(S$a") + guillemets, t("$6245-01/(N$a^(S0^(NwOJNA^(S1^(B"), true, false},
      {"880", t("$6245-01/(3/r$a") + quoted, t("$6245-01/(N$a^(3z^(NwOJNA^(3y^(B"), true, false},
      // The record's code stays where the field holds its script, first or not.
      {"880", t("$6245-01/(N$a") + zhongwen + " " + voina, t("$6245-01/(N$a^$1!04!BX^(B ^(NwOJNA^(B"), true, false},
      {"880", t("$6245-01/(B$aMoscow : ") + voina, t("$6245-01/(B$aMoscow : ^(NwOJNA^(B"), true, false},
      {"880", t("$6245-01/(3$a") + u(0x201C) + "x" + u(0x201D) + " " + kitab,
       t("$6245-01/(3/r$a^(3z^(Bx^(3y cJGH^(B"), true, false},
      // No letter outside Latin: the linkage stays as it is.
      {"880", t("$6245-01/(2$a") + u(0xAB) + "1999" + u(0xBB), t("$6245-01/(2$a^(S0^(B1999^(S1^(B"), true, false},
  };
  for (const U2M& c : cases) check(c);
}

TEST_F(Utf8ToMarc8Field, EscapesMergeAroundNeutralRunsIn880) {
  const std::string shalom = u(0x5E9) + u(0x5DC) + u(0x5D5) + u(0x5DD);  // y l e m in MARC-8
  const std::string olam = u(0x5E2) + u(0x5D5) + u(0x5DC) + u(0x5DD);    // r e l m
  const std::string kitab = u(0x643) + u(0x62A) + u(0x627) + u(0x628);   // c J G H
  const U2M cases[] = {
      // Hebrew: blank and full stop stay in the Hebrew run.
      {"880", t("$a") + shalom + " " + olam + ".", t("$a^(2ylem relm.^(B"), true, false},
      // Arabic: the digits of a year switch to ASCII; the parentheses stay Arabic.
      {"880", t("$a") + kitab + " (1990) " + kitab, t("$a^(3cJGH (^(B1990^(3) cJGH^(B"), true, false},
      // Arabic: a lone comma is not merged.
      {"880", t("$a") + kitab + ",", t("$a^(3cJGH^(B,"), true, false},
      // Cyrillic words with a blank between.
      {"880", t("$a") + u(0x418) + " " + u(0x418) + ".", t("$a^(Ni i.^(B"), true, false},
  };
  for (const U2M& c : cases) check(c);
}

// A neutral run stays in the script's set only where that set reads each of its octets as the same
// character: the Arabic set has its own comma, semicolon, question mark, percent and asterisk
// (and digits), the Hebrew set its own quotation marks and maqaf. Each field reads back as it was.
TEST_F(Utf8ToMarc8Field, NeutralRunsStayInTheScriptSetOnlyWhereItReadsAlike) {
  const std::string shalom = u(0x5E9) + u(0x5DC) + u(0x5D5) + u(0x5DD);  // y l e m
  const std::string olam = u(0x5E2) + u(0x5D5) + u(0x5DC) + u(0x5DD);    // r e l m
  const std::string kitab = u(0x643) + u(0x62A) + u(0x627) + u(0x628);   // c J G H
  const std::string waw = u(0x648);                                      // h
  const std::pair<std::string, std::string> cases[] = {
      // Arabic followed by ASCII signs the Arabic set holds otherwise.
      {waw + " ;", "^(3h^(B ;"},
      {kitab + " ;", "^(3cJGH^(B ;"},
      {kitab + " ,", "^(3cJGH^(B ,"},
      {kitab + " ?", "^(3cJGH^(B ?"},
      {kitab + " %", "^(3cJGH^(B %"},
      {kitab + " *", "^(3cJGH^(B *"},
      {kitab + " ; " + kitab, "^(3cJGH^(B ; ^(3cJGH^(B"},
      {kitab + " *" + kitab, "^(3cJGH^(B *^(3cJGH^(B"},
      // Around digits only the parts that read alike go into the Arabic runs.
      {kitab + " ,12, " + kitab, "^(3cJGH^(B ,12, ^(3cJGH^(B"},
      {kitab + " (12; " + kitab, "^(3cJGH (^(B12; ^(3cJGH^(B"},
      {kitab + " ;12", "^(3cJGH^(B ;12"},
      // Signs the Arabic set shares with ASCII, and the Arabic signs themselves, stay Arabic.
      {kitab + " (", "^(3cJGH (^(B"},
      {kitab + " (1990) " + kitab, "^(3cJGH (^(B1990^(3) cJGH^(B"},
      {kitab + " " + u(0x61B) + " " + u(0x60C) + u(0x61F), "^(3cJGH ; ,?^(B"},
      // Hebrew: quotation marks and hyphen-minus go back to ASCII; its shared signs stay.
      {shalom + " -", "^(2ylem^(B -"},
      {shalom + " \"", "^(2ylem^(B \""},
      {shalom + " '", "^(2ylem^(B '"},
      {shalom + " - " + olam, "^(2ylem^(B - ^(2relm^(B"},
      {shalom + " ;", "^(2ylem ;^(B"},
      {shalom + " ?", "^(2ylem ?^(B"},
      {shalom + ", " + olam + " (1990)", "^(2ylem, relm (1990)^(B"},
      {shalom + " " + u(0x5F4) + u(0x5BE), "^(2ylem \"-^(B"},
  };
  r.setCharacterSetIn("M");
  for (const auto& [text, marc8] : cases) {
    std::string codes;
    std::string field = t("$a") + text;
    bool changed = false;
    bool error = false;
    r.TranslateUtf82MarcOneField(codes, "880", field, changed, error);
    EXPECT_EQ(field, t("$a" + marc8)) << text;
    EXPECT_FALSE(error) << text;
    std::string indicators = "  ";
    r.TranslateMarc2Utf8OneField("B", "880", indicators, field, changed, error);
    EXPECT_EQ(field, t("$a") + text) << marc8;
  }
}

TEST_F(Utf8ToMarc8Field, SmallHelpers) {
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("6"), "(N");
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("2"), "g");
  EXPECT_EQ(Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong("x"), "x");
  EXPECT_EQ(r.Hex2CharString("414"), t("{04}{14}"));
  EXPECT_EQ(r.Hex2CharString(""), "");
  EXPECT_FALSE(r.Utf8TextContainsOnlyMarc8Characters("ab" + u(0x418)));
  EXPECT_TRUE(r.Utf8TextContainsOnlyMarc8Characters("plain ascii"));
  using A = Utf8MarcRecordXlatTestAccess;
  EXPECT_EQ(A::Designations(r, " 1 5 g 6 9 : ; 7 8 ", "/"), "/(2/(N/$1/(Q/(4/(3/(S");
  EXPECT_EQ(A::Designations(r, "1 3 4", "/"), "");
}

// ---- Round trips -----------------------------------------------------------------------------------

TEST(XlatRoundTrip, Marc8AsWrittenComesBackByteIdentical) {
  const std::string heb = u(0x5D0) + u(0x5D1);
  const std::string kitab = u(0x643) + u(0x62A) + u(0x627) + u(0x628);
  const std::pair<std::string, std::string> fields[] = {
      {"500", t("$aCafe") + u(0x301) + " na" + u(0x131) + "ve" + u(0x308)},
      {"500", t("$aH") + u(0x2082) + "O and x" + u(0xB2) + ", " + u(0x141) + u(0xF8) + u(0x2113)},
      {"500", t("$a") + u(0x4E00) + u(0x4E8C) + " " + u(0x4E09) + t("$bLatin")},
      {"500", t("$a") + u(0x438) + u(0x301) + u(0x401) + "a" + u(0x141)},
      {"500", t("$a") + u(0x3B1) + u(0x3B2) + " greek" + u(0x263A)},
      {"500", t("$a") + u(0x301) + t("$b") + u(0x1F600) + t("$cx") + u(0x327)},
      {"880", t("$6245-01/(2/r$a") + heb + ", " + heb + "." + t("$c") + heb},
      {"880", t("$6245-01/(3/r$a") + kitab + " (1990) " + kitab + " 12" + t("$b") + kitab + ","},
      {"880", t("$6245-01/(N$a") + u(0x418) + u(0x416) + " " + u(0x401) + " 2001."},
  };
  for (const auto& [tag, utf8] : fields) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("M");
    r.setCharacterSetOut("M");
    std::string codes;
    std::string marc8 = utf8;
    bool changed = false;
    bool error = false;
    r.TranslateUtf82MarcOneField(codes, tag, marc8, changed, error);
    std::string indicators = "  ";
    std::string back = marc8;
    r.TranslateMarc2Utf8OneField("B", tag, indicators, back, changed, error);
    EXPECT_EQ(back, utf8) << tag;
    std::string again = back;
    r.TranslateUtf82MarcOneField(codes, tag, again, changed, error);
    EXPECT_EQ(again, marc8) << tag;
  }
}

// Fewer than maxCount pieces drawn at random and joined, the stand-in turned into the delimiter.
template <std::size_t N>
std::string randomPieces(std::mt19937& rng, const std::string (&pieces)[N], std::size_t maxCount, char standIn) {
  std::string text;
  const std::size_t count = rng() % maxCount;
  for (std::size_t i = 0; i < count; ++i) text += pieces[rng() % N];
  for (char& c : text)
    if (c == standIn) c = '\x1F';
  return text;
}

// What a load leaves that a caller can see: flags, sets, entries, subfields and the record written.
std::string loadedRecordState(Utf8MarcRecordClass& r) {
  std::string out = std::to_string(r.MarcRecordTranslated()) + std::to_string(r.MarcRecordModified()) +
                    r.CharacterSetIn() + r.CharacterSetOut() + "\n";
  for (const auto& f : r.FieldEntries()) out += f.Tag + "|" + f.Indicators + "|" + f.OrderKey + "\n";
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    out += r.FldTag() + r.FldInd() + ":";
    for (bool sfd = r.SfdMoveFirst(); sfd; sfd = r.SfdMoveNext()) out += " " + r.SfdCode() + "|" + r.SfdText();
    out += "\n";
  }
  return out + r.MarcRecordOut();
}

// Loads 300 seeded records into both objects and expects the same state; field i of a record
// holds what fieldData(tag, i) gives (indicators included).
template <typename FieldData>
void expectSeededRecordsLoadAlike(Utf8MarcRecordClass& fast, Utf8MarcRecordClass& general, std::mt19937& rng,
                                  FieldData fieldData) {
  const char* recordTags[] = {"001", "008", "066", "100", "245", "500", "650", "880", "880"};
  for (int round = 0; round < 300; ++round) {
    std::vector<marc_test::IsoField> fields;
    const std::size_t count = 1 + rng() % 12;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string tag = recordTags[rng() % std::size(recordTags)];
      fields.push_back({tag, fieldData(tag, i)});
    }
    const std::string record = marc_test::isoRecord(marc_test::kBookLeader, fields);
    fast.setMarcRecordIn(record);
    general.setMarcRecordIn(record);
    ASSERT_EQ(loadedRecordState(fast), loadedRecordState(general)) << "round " << round;
  }
}

// Random UTF-8 field texts of ASCII runs, marks, other scripts, references, escapes, stray and
// invalid octets, empty subfields and multi-octet codes; "$" is the delimiter.
std::string randomUtf8FieldText(std::mt19937& rng) {
  static const std::string pieces[] = {
      "$a",     "$b",     "$6",     "245-01/(2/r", "$a",       "$", "Plain words, ", "1990.", "(x) ",
      u(0x301), u(0x308), u(0x327), u(0x141),      u(0xF8),    u(0x3B1), u(0x418), u(0x5D0), u(0x627),
      u(0x4E00), u(0x263A), u(0x1F600), u(0x200E), u(0xB2),  u(0x2082), "\x1B(B", "\x1B", "\x01",
      "\x1C",  "\x7F",  "\xFF",  "\x80",        "\xC3",    "$\xC3\xA9", "&#x263a;", " ",
  };
  return randomPieces(rng, pieces, 14, '$');
}

// The plain-ASCII fast paths give what the general path gives: each field's text, flags and set
// codes, and whole records loaded from UTF-8 into MARC-8.
TEST(XlatUtf8ToMarc8, FastPathsMatchTheGeneralPath) {
  std::mt19937 rng(82);
  const char* tags[] = {"245", "500", "880", "650", "00A"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordXlatTestAccess::SetPlainAsciiFastPaths(general, false);
  for (Utf8MarcRecordClass* r : {&fast, &general}) {
    r->setCharacterSetIn("M");
    r->setCharacterSetOut("M");
  }
  std::string fastCodes, generalCodes;
  for (int round = 0; round < 3000; ++round) {
    const std::string tag = tags[rng() % std::size(tags)];
    const std::string text = randomUtf8FieldText(rng);
    std::string a = text, b = text;
    bool changedA = false, errorA = false, changedB = false, errorB = false;
    fast.TranslateUtf82MarcOneField(fastCodes, tag, a, changedA, errorA);
    general.TranslateUtf82MarcOneField(generalCodes, tag, b, changedB, errorB);
    ASSERT_EQ(a, b) << tag << " " << text;
    ASSERT_EQ(changedA, changedB) << tag << " " << text;
    ASSERT_EQ(errorA, errorB) << tag << " " << text;
    ASSERT_EQ(fastCodes, generalCodes) << tag << " " << text;
    if (round % 50 == 0) fastCodes.clear(), generalCodes.clear();
  }

  expectSeededRecordsLoadAlike(fast, general, rng, [&](const std::string& tag, std::size_t i) {
    // Mostly plain fields, as records come.
    return std::string(tag < "010" ? "" : "  ") +
           (rng() % 3 == 0 ? randomUtf8FieldText(rng) : "$aPlain text " + std::to_string(i));
  });
}

// Every two-octet character, as base and as mark, under each output set and after a change of
// set: the looked-up-once translation gives what the general path gives, twice over.
TEST(XlatUtf8ToMarc8, TwoOctetCharactersMatchTheGeneralPath) {
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordXlatTestAccess::SetPlainAsciiFastPaths(general, false);
  for (const char* set : {"M", "V", "O", "M"}) {
    for (Utf8MarcRecordClass* r : {&fast, &general}) r->setCharacterSetOut(set);
    for (int pass = 0; pass < 2; ++pass) {
      for (char32_t cp = 0x80; cp < 0x800; ++cp) {
        const std::string text = "\x1F" "ab" + u(cp) + "c" + u(cp) + u(0x301) + "\x1F" "6" + u(0x308) + u(cp);
        for (const char* tag : {"245", "880"}) {
          std::string a = text, b = text, codesA, codesB;
          bool changedA = false, errorA = false, changedB = false, errorB = false;
          fast.TranslateUtf82MarcOneField(codesA, tag, a, changedA, errorA);
          general.TranslateUtf82MarcOneField(codesB, tag, b, changedB, errorB);
          ASSERT_EQ(a, b) << set << " " << tag << " U+" << std::hex << static_cast<std::uint32_t>(cp);
          ASSERT_EQ(changedA, changedB) << set << " " << std::hex << static_cast<std::uint32_t>(cp);
          ASSERT_EQ(errorA, errorB) << set << " " << std::hex << static_cast<std::uint32_t>(cp);
          ASSERT_EQ(codesA, codesB) << set << " " << std::hex << static_cast<std::uint32_t>(cp);
        }
      }
    }
  }
}

// Random MARC-8 field texts: ASCII runs, marks before bases, at the end and before delimiters,
// ANSEL and Voyager characters, undefined and control octets, references, escapes to other sets
// and back, codes beyond ASCII; "|" is the delimiter.
std::string randomMarc8FieldText(std::mt19937& rng) {
  static const std::string pieces[] = {
      "|a",     "|b",      "|6",      "880-01",  "Plain words, ", "x",      "1990.",  "&",      "&#x00E9;",
      "&#x1F;", "&#x",     "\xE1",    "\xE2",    "\xE8",          "\xF0",   "\xFE",   "\xEB",   "\xEC",
      "\xA1",   "\xB2",    "\xC0",    "\xCD",    "\x90",          "\x80",   "\xFF",   "\x01",   "\x7F",
      "\x1B" "b", "\x1Bs", "\x1B(2",  "\x1B(B",  "\x1B)!E",       "\x1B$1", "\x1Bg",  "ab",     " ",
      "|\xE1",  "\xE1|c",
  };
  return randomPieces(rng, pieces, 12, '|');
}

// The MARC-8 fast paths (octets looked up once, a field without escapes read as one piece, a
// text that reads as itself stored as it stands) give what the general paths give: each field's
// text, indicators and flags, and whole records loaded into UTF-8.
TEST(XlatMarc8ToUtf8, FastPathsMatchTheGeneralPath) {
  std::mt19937 rng(8282);
  const char* tags[] = {"245", "500", "880", "130", "650", "830"};
  const char* sets[] = {"M", "V", "O"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordXlatTestAccess::SetMarc8FastPaths(general, false);
  for (int round = 0; round < 3000; ++round) {
    if (round % 500 == 0) {
      for (Utf8MarcRecordClass* r : {&fast, &general}) {
        r->setCharacterSetIn(sets[(round / 500) % 3]);
        r->setCharacterSetOut(round % 1000 == 0 ? "ULC" : "U");
      }
    }
    const std::string tag = tags[rng() % std::size(tags)];
    const std::string indicators = {static_cast<char>('0' + rng() % 10), static_cast<char>('0' + rng() % 10)};
    const std::string text = randomMarc8FieldText(rng);
    std::string a = text, b = text, indA = indicators, indB = indicators;
    bool changedA = false, errorA = false, changedB = false, errorB = false;
    fast.TranslateMarc2Utf8OneField("B", tag, indA, a, changedA, errorA);
    general.TranslateMarc2Utf8OneField("B", tag, indB, b, changedB, errorB);
    ASSERT_EQ(a, b) << tag << " " << text;
    ASSERT_EQ(indA, indB) << tag << " " << text;
    ASSERT_EQ(changedA, changedB) << tag << " " << text;
    ASSERT_EQ(errorA, errorB) << tag << " " << text;
  }

  for (Utf8MarcRecordClass* r : {&fast, &general}) {
    r->setCharacterSetIn("M");
    r->setCharacterSetOut("U");
  }
  expectSeededRecordsLoadAlike(fast, general, rng, [&](const std::string& tag, std::size_t i) {
    if (tag < "010") return "c" + std::to_string(i);
    return std::string(1, static_cast<char>('0' + rng() % 10)) + " $aTitle " + std::to_string(i) +
           randomMarc8FieldText(rng);
  });
}

// Fields without escapes, most of them read in one pass in the default sets (marks before plain
// or looked-up bases, delimiters, codes beyond ASCII), give what the general paths give; the
// rest (references, trailing or doubled marks, errors) fall back to the piece loop.
TEST(XlatMarc8ToUtf8, DefaultSetFieldsMatchTheGeneralPath) {
  static const std::string pieces[] = {
      "|a", "|b", "|\xE1", "Plain words that run past sixteen octets, ", "x", " ", "1990.", "\xE1", "\xE2" "e",
      "\xE0\xBC", "\xE2\xA1", "\xE8|", "\xF0" "c", "\xA1", "\xB2", "\xBC", "\xC0", "\x01", "\x7F", "\x80", "\xFF",
      "\xE1\xE2" "a", "&", "&#x00E9;", "|c\xE3", "|",
  };
  std::mt19937 rng(8283);
  const char* sets[] = {"M", "V", "O"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordXlatTestAccess::SetMarc8FastPaths(general, false);
  for (int round = 0; round < 6000; ++round) {
    if (round % 1000 == 0) {
      for (Utf8MarcRecordClass* r : {&fast, &general}) {
        r->setCharacterSetIn(sets[(round / 1000) % 3]);
        r->setCharacterSetOut(round % 3000 == 0 ? "ULC" : "U");
      }
    }
    const std::string text = randomPieces(rng, pieces, 16, '|');
    std::string a = text, b = text, indA = "10", indB = "10";
    bool changedA = false, errorA = false, changedB = false, errorB = false;
    fast.TranslateMarc2Utf8OneField("B", "500", indA, a, changedA, errorA);
    general.TranslateMarc2Utf8OneField("B", "500", indB, b, changedB, errorB);
    ASSERT_EQ(a, b) << text;
    ASSERT_EQ(changedA, changedB) << text;
    ASSERT_EQ(errorA, errorB) << text;
  }
}

// ---- Whole records -------------------------------------------------------------------------------

TEST(XlatWholeRecord, IntoUtf8AndBack) {
  using charsets_test::buildRecord;
  using charsets_test::fieldText;
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("M");
  const std::string heb = t("^(2`a^(B");
  buildRecord(r, {{"001", "", t("id{E2}e")},
                  {"008", "", t("850101s1985    xx {E2}          000 0 eng d")},
                  {"066", "  ", t("$c(2")},
                  {"245", "02", t("$aL{E2}ecole")},
                  {"880", "02", t("$6245-01/(2/r$a") + heb}});
  r.FldFindFirst("245", "");
  const std::int16_t cursor = r.FldPointer();
  r.setCharacterSetOut("U");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(r.Leader().substr(9, 1), "a");
  EXPECT_EQ(r.FldPointer(), cursor);
  EXPECT_EQ(charsets_test::fieldText(r, "066"), "");
  EXPECT_EQ(fieldText(r, "001"), "ide" + u(0x301));
  EXPECT_EQ(fieldText(r, "008"), t("850101s1985    xx {E2}          000 0 eng d"));
  EXPECT_EQ(fieldText(r, "245"), t("$aLe") + u(0x301) + t("cole"));
  r.FldFindFirst("245", "");
  EXPECT_EQ(r.FldInd(), "01");
  EXPECT_EQ(fieldText(r, "880"), t("$6245-01/(2/r$a") + u(0x5D0) + u(0x5D1));

  r.setCharacterSetOut("M");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(r.Leader().substr(9, 1), " ");
  EXPECT_EQ(fieldText(r, "066"), t("$c(2"));
  EXPECT_EQ(fieldText(r, "245"), t("$aL{E2}ecole"));
  EXPECT_EQ(fieldText(r, "880"), t("$6245-01/(2/r$a") + heb);
  EXPECT_EQ(fieldText(r, "001"), "ide" + u(0x301));  // control fields stay in the UTF-8 direction
}

TEST(XlatWholeRecord, Rebuilt066NamesEachSetOfThe880FieldsOnce) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("U");
  charsets_test::buildRecord(r, {{"066", "  ", t("$c(3")},
                                 {"245", "00", t("$aTitle") + u(0x418)},
                                 {"880", "00", t("$6245-01$a") + u(0x5D0) + t("$b") + u(0x4E00)},
                                 {"880", "  ", t("$6500-02$a") + u(0x418) + u(0x5D1) + u(0xB2)}});
  r.setCharacterSetOut("M");
  EXPECT_EQ(charsets_test::fieldText(r, "066"), t("$c(2$c") + "$1" + t("$c(N"));
  EXPECT_EQ(r.Leader().substr(9, 1), " ");
}

TEST(XlatWholeRecord, PlainRecordIsNotMarkedTranslated) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("M");
  charsets_test::buildRecord(r, {{"245", "00", t("$aPlain")}, {"066", "  ", t("$c(N")}});
  r.setCharacterSetOut("U");
  EXPECT_FALSE(r.MarcRecordTranslated());
  EXPECT_EQ(charsets_test::fieldText(r, "066"), "");
  r.setCharacterSetOut("M");
  EXPECT_FALSE(r.MarcRecordTranslated());
  EXPECT_EQ(charsets_test::fieldText(r, "066"), "");
}

// ---- Field-text helpers ---------------------------------------------------------------------------

TEST(FieldTextHelpers, DelimitersAndBlanks) {
  Utf8MarcRecordClass r;
  const std::pair<std::string, std::string> add[] = {
      {t("$aabc$bdef"), t("$a abc $b def")}, {"", ""}, {"x", "x"}, {t("abc$"), t("abc$")},
      {t("$a abc"), t("$a  abc")},           {t("$$"), t("$$ ")},
  };
  for (const auto& [in, out] : add) EXPECT_EQ(r.AddSpacesAroundDelimiters(in), out) << in;
  const std::pair<std::string, std::string> remove[] = {
      {t("$a abc $b def"), t("$aabc$bdef")}, {t("  x $a y  "), t("x$ay")}, {"", ""}, {"a b", "a b"},
  };
  for (const auto& [in, out] : remove) EXPECT_EQ(r.RemoveSpacesAroundDelimiters(in), out) << in;
  EXPECT_EQ(r.RemoveSpaces(" a b  c "), "abc");
}

// The insertions from the end as written out step by step, against the one-pass form, over
// every text of up to six characters from delimiter, code and blank.
TEST(FieldTextHelpers, AddSpacesMatchesInsertionsFromTheEnd) {
  const auto stepwise = [](std::string s) {
    for (std::size_t p = s.size() > 0 ? s.size() - 1 : 0; p >= 1; --p) {
      if (s[p - 1] != '\x1F') continue;
      s.insert(std::min(p + 1, s.size()), " ");
      if (p > 1) s.insert(p - 1, " ");
    }
    return s;
  };
  Utf8MarcRecordClass r;
  const char alphabet[] = {'\x1F', 'a', ' '};
  for (std::size_t length = 0; length <= 6; ++length) {
    std::size_t total = 1;
    for (std::size_t k = 0; k < length; ++k) total *= 3;
    for (std::size_t code = 0; code < total; ++code) {
      std::string text;
      for (std::size_t k = 0, c = code; k < length; ++k, c /= 3) text += alphabet[c % 3];
      EXPECT_EQ(r.AddSpacesAroundDelimiters(text), stepwise(text)) << text;
    }
  }
}

TEST(FieldTextHelpers, ExtractPadTrimAndSearch) {
  Utf8MarcRecordClass r;
  std::string text = "x";
  EXPECT_EQ(r.ExtractSubfield(t("$a  Alpha $bbeta"), "a", text, 1), 3);
  EXPECT_EQ(text, "Alpha");
  EXPECT_EQ(r.ExtractSubfield(t("$a  Alpha $bbeta"), "a", text, 3), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(r.ExtractSubfield(t("$aone$atwo"), "a", text, 3), 8);
  EXPECT_EQ(text, "two");
  EXPECT_EQ(r.ExtractSubfield(t("$bbeta"), t("$bb"), text, 1), 3);
  EXPECT_EQ(text, "beta");
  EXPECT_EQ(r.ExtractSubfield("", "a", text, 1), 0);
  EXPECT_EQ(r.ExtractSubfield(t("$aa"), "", text, 1), 0);

  EXPECT_EQ(r.LeftPad("123", 5, "0"), "00123");
  EXPECT_EQ(r.LeftPad("123456", 4, "0"), "3456");
  EXPECT_EQ(r.LeftPad("", 3, "0"), "000");
  EXPECT_EQ(r.LeftPad("12", 0, "0"), "");
  EXPECT_EQ(r.LeftPad("12", -1, "0"), "");
  EXPECT_EQ(r.LeftPad("12", 3, ""), " 12");

  EXPECT_EQ(r.RemoveLeadingCharacter("--x-", "-"), "x-");
  EXPECT_EQ(r.RemoveLeadingCharacter("----", "--"), "");
  EXPECT_EQ(r.RemoveLeadingCharacter("abc", ""), "abc");
  EXPECT_EQ(r.RemoveTrailingCharacter("x--", "-"), "x");
  EXPECT_EQ(r.RemoveTrailingCharacter("--", "-"), "");
  EXPECT_EQ(r.RemoveTrailingCharacter("x", "xyz"), "x");
  EXPECT_EQ(r.RemoveTrailingCharacter("abc", ""), "abc");

  EXPECT_EQ(r.RatExtended("abcabc", "bc"), 5);
  EXPECT_EQ(r.RatExtended("abcabc", "bc", 1), 5);
  EXPECT_EQ(r.RatExtended("", "bc", 1), 0);
  EXPECT_EQ(r.RatExtended("abc", "", 1), 0);
  EXPECT_EQ(r.RatExtended("ab", "abc", 1), 0);
}

}  // namespace

// ---- Long runs of marks ---------------------------------------------------------------------------

namespace {

struct RunMark {
  const char* marc8;
  char32_t utf8;
  int combiningClass;
};

// Marks of three classes, in a seeded random run of n.
std::vector<RunMark> markRun(std::size_t n, unsigned seed) {
  static const RunMark kMarks[] = {{"{E1}", 0x300, 230}, {"{E2}", 0x301, 230}, {"{E3}", 0x302, 230},
                                   {"{E8}", 0x308, 230}, {"{F2}", 0x323, 220}, {"{F0}", 0x327, 202}};
  std::mt19937 random(seed);
  std::vector<RunMark> run;
  for (std::size_t i = 0; i < n; ++i) run.push_back(kMarks[random() % std::size(kMarks)]);
  return run;
}

}  // namespace

// Runs short and long alike keep their order both ways: before the base in MARC-8, after it in
// UTF-8.
TEST(CombiningMarkRuns, LongRunsTranslateAsShortOnesDo) {
  for (std::size_t n : {2u, 7u, 31u, 32u, 33u, 64u, 500u, 3000u}) {
    const std::vector<RunMark> run = markRun(n, static_cast<unsigned>(n));
    std::string marc8, utf8;
    for (const RunMark& m : run) {
      marc8 += t(m.marc8);
      utf8 += u(m.utf8);
    }
    std::string expectedUtf8;
    for (const RunMark& m : run) expectedUtf8 += u(m.utf8);
    Utf8MarcRecordClass toUtf8;
    toUtf8.setCharacterSetIn("M");
    std::string indicators = "  ", text = t("$a") + marc8 + "e";
    bool changed = false, error = false;
    toUtf8.TranslateMarc2Utf8OneField("B", "500", indicators, text, changed, error);
    EXPECT_EQ(text, t("$ae") + expectedUtf8) << n;

    const std::string& expectedMarc8 = marc8;
    Utf8MarcRecordClass toMarc8;
    toMarc8.setCharacterSetOut("M");
    std::string codes;
    text = t("$ae") + utf8;
    toMarc8.TranslateUtf82MarcOneField(codes, "500", text, changed, error);
    EXPECT_EQ(text, t("$a") + expectedMarc8 + "e") << n;
  }
}
