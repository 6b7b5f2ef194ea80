// Display encodings of field text: hexadecimal notation, RTF text, proposal notation, plain text
// and diacritic labels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "tests/marc/record_test_support.h"

namespace {

// Renders each octet as two upper-case hex digits and a blank, so failure messages show raw bytes;
// for 0xE2 the high nibble 0xE2 >> 4 = 14 picks 'E' and 0xE2 & 15 = 2 picks '2', giving "E2 ".
std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

using marc_test::u8;

// One table row: the text given to the method under test and the exact text it must return.
struct Pair {
  std::string in;
  std::string out;
};

// ---- Hexadecimal notation -------------------------------------------------------------------------

TEST(DisplayHex, EightBitOctets) {
  // Default character set, with no setCharacterSetOut call; the rows show the delimiter 0x1F as
  // "|", printable ASCII and 0x7F kept, and every other octet as "\&H" plus two digits.
  Utf8MarcRecordClass r;
  const std::vector<Pair> cases = {
      {"ab\x1F" "c\xE2" "e", "ab|c\\&HE2e"},
      {"\x1E\x1B", "\\&H1E\\&H1B"},
      {"\x7F ~", "\x7F ~"},
      {std::string("\0", 1), "\\&H00"},
      {"\x80\xFF", "\\&H80\\&HFF"},
      {"", ""},
  };
  // Each row is checked both ways: encoding must give the display form, and decoding that form
  // must give back the original octets.
  for (const Pair& c : cases) {
    EXPECT_EQ(r.Marc2HexDisplay(c.in), c.out) << hex(c.in);
    EXPECT_EQ(hex(r.HexDisplay2Marc(c.out)), hex(c.in)) << c.out;
  }
}

TEST(DisplayHex, Utf8Characters) {
  Utf8MarcRecordClass r;
  // With output set "U" whole UTF-8 sequences are escaped octet by octet, and ESC (0x1B) is copied
  // as it stands rather than escaped.
  r.setCharacterSetOut("U");
  const std::vector<Pair> cases = {
      {"\xC3\xA9", "\\&HC3\\&HA9"},
      {"\x1B\x1F" "a", "\x1B|a"},
      {"\x85", "\x85"},                                // a stray continuation octet is copied
      {"x\xE2\x82", "x\\&HE2\\&H82\\&H"},               // cut off: one "\&H" per missing octet
      {"\xF0\x9D\x84\x9E", "\\&HF0\\&H9D\\&H84\\&H9E"},
  };
  for (const Pair& c : cases) EXPECT_EQ(r.Marc2HexDisplay(c.in), c.out) << hex(c.in);
}

TEST(DisplayHex, DecodingRules) {
  // Decoding only; these display strings are not outputs of Marc2HexDisplay, so no round trip is
  // checked.
  Utf8MarcRecordClass r;
  const std::vector<Pair> cases = {
      {"\\&Hc3", "\xF3"},           // lower-case digits read as F
      {"x\\&H4", "x\x40"},          // one digit is the high digit
      {"x\\&H", "x"},               // no digits: no octet
      {"\\&H5C&H41", "A"},          // a decoded backslash starts a new escape
      {"\\\\&H26H41", "A"},         // a decoded "&" joins the backslash before it
      {"a|b", "a\x1F" "b"},
      {"\\&H7C", "\x1F"},           // a decoded "|" is a delimiter too
      {"\\&H5C\\&H26\\&H48\\&H34\\&H31", "\xFF" "H341"},  // "\&H" then takes "\&" as digits
      {"\\&", "\\&"},
  };
  for (const Pair& c : cases) EXPECT_EQ(hex(r.HexDisplay2Marc(c.in)), hex(c.out)) << c.in;
}

// The decoding as written: always the first "\&H" of the changed text.
std::string hexDecodeByRestarting(std::string t) {
  // Each pass searches from the start of the already rewritten text, so decoded octets can join
  // their neighbours: "\&H5C&H41" first becomes "\&H41", which a second pass turns into "A".
  for (std::size_t at; (at = t.find("\\&H")) != std::string::npos;) {
    // Takes up to two characters after the escape; near the end of the text this can be one
    // character or none.
    const std::string digits = t.substr(at + 3, 2);
    std::string octet;
    // A single digit is padded with "0" so it counts as the high digit: "4" becomes "40", the
    // octet 0x40.
    if (digits.size() == 1) octet = Utf8CharClass::Hex2Char(digits + "0");
    if (digits.size() == 2) octet = Utf8CharClass::Hex2Char(digits);
    // Removes the escape and its digits; with no digits the octet is empty, so a trailing "\&H"
    // simply disappears.
    t.replace(at, 3 + digits.size(), octet);
  }
  // Delimiters are converted only after all escapes are gone, which is why a decoded "|" from
  // "\&H7C" also becomes 0x1F.
  for (char& c : t)
    if (c == '|') c = '\x1F';
  return t;
}

TEST(DisplayHex, DecodingMatchesTheRestartingWalk) {
  Utf8MarcRecordClass r;
  // The digit pieces can spell 5C, 26, 48 and 7C, the escapes whose decoded "\", "&", "H" and "|"
  // create new escapes or delimiters.
  const std::vector<std::string> pieces = {"\\", "&", "H", "u", "?", "|", "\\&H", "2", "6", "5", "C", "4", "8", "7"};
  // A fixed seed keeps the 5000 random inputs the same on every run, and ASSERT_EQ stops at the
  // first mismatch and prints its input.
  std::mt19937 rng(27);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 16);
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    for (int k = length(rng); k > 0; --k) s += pieces[pick(rng)];
    ASSERT_EQ(hex(r.HexDisplay2Marc(s)), hex(hexDecodeByRestarting(s))) << s;
  }
}

// ---- RTF text -------------------------------------------------------------------------------------

const std::string kWrapperHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}}"
    "\\viewkind4\\uc1\\pard\\f0\\fs";

TEST(DisplayRtf, Utf8Encoding) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  const std::vector<Pair> cases = {
      {"\x1F" "aCaf\xC3\xA9", "\\u8225?aCaf\\u233?"},
      {"ab\x1F", "ab\\u8225?"},
      {"{\\}", "{\\}"},
      {u8(0x2113), "\\u8467?"},
      {u8(0xFFFD), "\\u65533?"},
      {u8(0x1D11E), "\\u55348?\\u56606?"},
  };
  for (const Pair& c : cases) {
    EXPECT_EQ(r.TranslateMarc2RTF(c.in, false, 10), c.out) << hex(c.in);
    EXPECT_EQ(hex(r.TranslateRTF2Marc(c.out)), hex(c.in)) << c.out;
  }
  // With the wrapper on, the size is written after "\fs" doubled, so 10 becomes 20.
  EXPECT_EQ(r.TranslateMarc2RTF("\x1F" "aCaf\xC3\xA9", true, 10), kWrapperHead + "20 \\u8225?aCaf\\u233?\\par}");
}

TEST(DisplayRtf, WrapperAndBody) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  const std::string doc = r.TranslateMarc2RTF("\x1F" "a Caf\xC3\xA9 ", true, 12);
  EXPECT_EQ(doc, kWrapperHead + "24 \\u8225?a Caf\\u233? \\par}");
  EXPECT_EQ(hex(r.TranslateRTF2Marc(doc)), hex("\x1F" "a Caf\xC3\xA9 "));
  // Decoding drops everything up to the "\fs" number and the blanks after it, and drops the
  // closing "\par}".
  EXPECT_EQ(r.TranslateRTF2Marc("\\fs20    text\\par}"), "text");

  Utf8MarcRecordClass m;  // 8-bit: the body with its escapes
  EXPECT_EQ(m.TranslateRTF2Marc(doc), "\\u8225?a Caf\\u233? ");

  // 16384 doubles to 32768, one past 32767, and throws; 16383 doubles to 32766 and is written.
  EXPECT_THROW(r.TranslateMarc2RTF("x", true, 16384), platform::Error);
  EXPECT_EQ(r.TranslateMarc2RTF("x", true, 16383), kWrapperHead + "32766 x\\par}");
  // Without the wrapper the size is never used, so an out-of-range value does not throw.
  EXPECT_EQ(r.TranslateMarc2RTF("x", false, 30000), "x");
  try {
    r.TranslateMarc2RTF("x", true, -16385);
    ADD_FAILURE();
  } catch (const platform::Error& e) {
    // The rejected negative size must raise error number 6.
    EXPECT_EQ(e.number(), 6);
  }
}

TEST(DisplayRtf, EightBitTextIsTranslatedFirst) {
  Utf8MarcRecordClass r;  // Voyager set
  // The 8-bit text is first turned into Unicode, which puts the mark after its base: "\xE2" "e"
  // ends as e then U+0301 (769).
  EXPECT_EQ(r.TranslateMarc2RTF("\x1F" "a\xE2" "e", false, 10), "\\u8225?ae\\u769?");
}

TEST(DisplayRtf, DecodingRules) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  const std::vector<Pair> cases = {
      {"\\u65", "?u65"},                                  // no "?": the backslash turns into "?"
      {"\\u123456789012345678?", "?u123456789012345678?"},  // the "?" lies beyond 20 characters
      {"\\u12345678901234567?x", "?x"},                   // within them: a value out of range
      {"\\u ?", std::string("\0", 1)},                   // no digits: 0
      {"\\u-3?", u8(0xFFFD)},                             // negative: value + 65536
      {"\\u92?u65?", "A"},                                // a decoded backslash starts an escape
      {"\\\\u117?65?", "A"},                              // a decoded "u" joins the backslash before it
      {"\\u55348?", "?"},                                 // a lone surrogate
      {"\\u55348?\\u56606?", u8(0x1D11E)},
      {"\\u-10188?\\u-8930?", u8(0x1D11E)},
      {"\\u70000?", "?"},
  };
  for (const Pair& c : cases) EXPECT_EQ(hex(r.TranslateRTF2Marc(c.in)), hex(c.out)) << c.in;
}

// The decoding as written: always the first "\u" of the changed text.
std::string rtfDecodeByRestarting(std::string t) {
  for (std::size_t at; (at = t.find("\\u")) != std::string::npos;) {
    // Only the first 20 characters are searched for "?": with 17 digits the "?" is at index 19 and
    // counts, with 18 it is at index 20 and does not.
    const std::string window = t.substr(at, 20);
    const std::size_t q = window.find('?');
    if (q == std::string::npos) {
      // Without a "?" the backslash itself becomes "?", so the next search cannot find this escape
      // again.
      t[at] = '?';
      continue;
    }
    // The text between "u" and "?" is read as a number and rounded; no digits reads as 0, giving
    // an octet 0x00.
    const double v = std::nearbyint(platform::Val(window.substr(2, q - 2)));
    std::string out;
    // 8225 is the value the encoder writes for the delimiter, so it maps back to 0x1F.
    if (v == 8225) {
      out = "\x1F";
    } else if (v < -32768 || v > 65535) {
      out = "?";
    } else {
      out = Utf8CharClass::Utf8Of(static_cast<char32_t>(v < 0 ? v + 65536 : v));
    }
    // Replaces the backslash through the "?", q + 1 characters, with the decoded text.
    t.replace(at, q + 1, out);
  }
  return t;
}

TEST(DisplayRtf, DecodingMatchesTheRestartingWalk) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  const std::vector<std::string> pieces = {"\\", "u", "?", "1", "2", "9", "0", " ", "a", "\\u", "\\u92?", "\\u117?"};
  std::mt19937 rng(28);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    for (int k = length(rng); k > 0; --k) s += pieces[pick(rng)];
    ASSERT_EQ(hex(r.TranslateRTF2Marc(s)), hex(rtfDecodeByRestarting(s))) << s;
  }
}

// ---- Proposal notation ----------------------------------------------------------------------------

TEST(DisplayProposal, FieldTexts) {
  Utf8MarcRecordClass v;  // Voyager set
  Utf8MarcRecordClass m;
  m.setCharacterSetOut("M");
  Utf8MarcRecordClass u;
  u.setCharacterSetOut("U");
  // Each row names the record, and so the character set, it is run against.
  struct Case {
    Utf8MarcRecordClass& r;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {v, "\x1F" "aHeading\x1FxSubdivision", "Heading $x Subdivision"},
      {v, "\x1FvMaps", "$v Maps"},
      {v, "\xE2" "e", "{(}acute{)}e"},
      {u, "e\xCC\x81", "{(}acute{)}e"},
      {v, "(1990)", "{(}1990{)}"},
      {v, "45\xC0" "30\xA7" "15\xB7", "45deg. 30min. 15sec."},
      {m, "45\xC0" "30", "45deg. 30"},
      {m, "\xC0" "30", "deg. 30"},
      {v, "\xC0" "30", "030"},
      {v, "\xA7" "x", "{(}miagkii znak{)}x"},
      {v, "a \xB7", "a {(}tvyerdi znak{)}"},
      {u, u8(0x3B1), "alpha"},
      {u, u8(0x3B2), "beta"},
      {u, u8(0x3B3), "gamma"},
      {u, "x" + u8(0x3B1) + "y", "xalpha y"},
      {u, "x" + u8(0xB2), "x2"},
      {u, "Ab " + u8(0x0434) + u8(0x0430) + " cd", "Ab cd"},
      {u, "a" + u8(0x0434) + "\xCC\x81", "{(}acute{)}a"},  // the Cyrillic letter's mark moves onto a
      {v, "a\x91" "b \xC1", "alb 1"},
      {m, "a\x91" "b \xC1", "alb l"},
      {v, "  a    b  ", "a b"},
      {v, "\x1F" "a", ""},
  };
  // Compared through hex so that high bytes show as digits in a failure message.
  for (const Case& c : cases) EXPECT_EQ(hex(c.r.Marc2SacoProposal(c.in)), hex(c.out)) << hex(c.in);
  EXPECT_EQ(v.Marc2SacoProposal(""), "");
}

// Forms of the bytes 80-FF that are not removed, per reading (0 Voyager, 1 ANSEL).
std::map<int, std::string> proposalForms(int reading) {
  // Bytes 80-FF missing from this map are removed from the output entirely.
  std::map<int, std::string> f = {
      {0x90, "deg. "}, {0x91, "l"}, {0x92, "{(}p{)}"}, {0x93, "\xA9"}, {0x94, "#"}, {0x95, "\xBF"}, {0x96, "\xA1"},
      {0xA0, "l"}, {0xA1, "{(}slash L{)}"}, {0xB1, "{(}slash l{)}"}, {0xA2, "{(}slash O{)}"}, {0xB2, "{(}slash o{)}"},
      {0xA3, "{(}slash D{)}"}, {0xB3, "{(}slash d{)}"}, {0xA4, "{(}Thorn{)}"}, {0xB4, "{(}thorn{)}"},
      {0xA5, "{(}AE{)}"}, {0xB5, "{(}ae{)}"}, {0xA6, "{(}OE{)}"}, {0xB6, "{(}oe{)}"},
      {0xA7, "{(}miagkii znak{)}"}, {0xB7, "{(}tvyerdi znak{)}"}, {0xA8, "{(}dot center{)}"}, {0xA9, "flat"},
      {0xAA, "{(}r{)}"}, {0xAB, "\xB1"}, {0xAC, "{(}O hook{)}"}, {0xBC, "{(}o hook{)}"}, {0xAD, "{(}U hook{)}"},
      {0xBD, "{(}u hook{)}"}, {0xAE, "alif"}, {0xAF, "alpha "}, {0xB0, "{(}ayn{)}"}, {0xB8, "{(}undotted i{)}"},
      {0xBA, "{(}eth{)}"}, {0xBF, " gamma "},
      {0xDA, "+"}, {0xDB, "-"}, {0xDC, "{(}"}, {0xDD, "{)}"},
      {0xE1, "{(}grave{)}"}, {0xE2, "{(}acute{)}"}, {0xE3, "{(}circumflex{)}"}, {0xE4, "{(}tilde{)}"},
      {0xE5, "{(}macron{)}"}, {0xE6, "{(}breve{)}"}, {0xE7, "{(}dot above{)}"}, {0xE8, "{(}umlaut{)}"},
      {0xE9, "{(}hacek{)}"}, {0xEA, "deg"}, {0xEB, "{(}left ligature{)}"}, {0xEC, "{(}right ligature{)}"},
      {0xED, "{(}comma off{)}"}, {0xEE, "{(}double acute{)}"}, {0xF0, "{(}cedilla{)}"}, {0xF1, "{(}right hook{)}"},
      {0xF2, "{(}dot below{)}"}, {0xF3, "{(}double dot below{)}"}, {0xF6, "_"}, {0xF7, "{(}left hook{)}"},
      {0xF8, "{(}right cedilla{)}"}, {0xFA, "{(}double tilde 1{)}"}, {0xFB, "{(}double tilde 2{)}"},
  };
  // D0-D9 become the digits 0-9 in both readings.
  for (int d = 0; d <= 9; ++d) f[0xD0 + d] = std::string(1, static_cast<char>('0' + d));
  // Reading 0 turns C0-C9 into digits too and CA-CD into signs and parentheses; reading 1 gives
  // C0-C6 the same forms as 90-96.
  if (reading == 0) {
    f[0xBE] = "beta ";
    for (int d = 0; d <= 9; ++d) f[0xC0 + d] = std::string(1, static_cast<char>('0' + d));
    f[0xCA] = "+";
    f[0xCB] = "-";
    f[0xCC] = "{(}";
    f[0xCD] = "{)}";
  } else {
    f[0xBE] = "l";
    f[0xC0] = "deg. ";
    f[0xC1] = "l";
    f[0xC2] = "{(}p{)}";
    f[0xC3] = "\xA9";
    f[0xC4] = "#";
    f[0xC5] = "\xBF";
    f[0xC6] = "\xA1";
  }
  return f;
}

std::map<int, std::string> plainForms(int reading) {
  // The same layout as proposalForms, but with plain parentheses instead of "{(}" and "{)}", and
  // letters instead of bracketed names.
  std::map<int, std::string> f = {
      {0x90, "deg. "}, {0x91, "l"}, {0x92, "(p)"}, {0x93, "(c)"}, {0x94, "#"}, {0x95, "?"}, {0x96, "!"},
      {0xA0, "l"}, {0xA1, "L"}, {0xB1, "l"}, {0xA2, "O"}, {0xB2, "o"}, {0xA3, "D"}, {0xB3, "d"}, {0xA4, "Th"},
      {0xB4, "th"}, {0xA5, "Ae"}, {0xB5, "ae"}, {0xA6, "Oe"}, {0xB6, "oe"}, {0xA7, "'"}, {0xB7, "\""},
      {0xA8, "."}, {0xA9, "flat"}, {0xAA, "(r)"}, {0xAB, "+/-"}, {0xAC, "O"}, {0xBC, "o"}, {0xAD, "U"},
      {0xBD, "u"}, {0xAE, " alif "}, {0xAF, " alpha "}, {0xB0, " ayn "}, {0xB8, "i"}, {0xBA, "th"},
      {0xBF, " gamma "}, {0xDA, "+"}, {0xDB, "-"}, {0xDC, "("}, {0xDD, ")"},
  };
  for (int d = 0; d <= 9; ++d) f[0xD0 + d] = std::string(1, static_cast<char>('0' + d));
  if (reading == 0) {
    f[0xBE] = " beta ";
    for (int d = 0; d <= 9; ++d) f[0xC0 + d] = std::string(1, static_cast<char>('0' + d));
    f[0xCA] = "+";
    f[0xCB] = "-";
    f[0xCC] = "(";
    f[0xCD] = ")";
  } else {
    f[0xBE] = "l";
    // Unlike 0x90 and the proposal form, C0 here has a blank on both sides.
    f[0xC0] = " deg. ";
    f[0xC1] = "l";
    f[0xC2] = "(p)";
    f[0xC3] = "(c)";
    f[0xC4] = "#";
    f[0xC5] = "?";
    f[0xC6] = "!";
  }
  return f;
}

TEST(DisplayProposal, EveryByteInBothReadings) {
  for (const char* set : {"V", "M", "O"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(set);
    // Only "V" uses reading 0; "M" and "O" both use reading 1.
    const int reading = std::string(set) == "V" ? 0 : 1;
    const std::map<int, std::string> proposal = proposalForms(reading);
    const std::map<int, std::string> plain = plainForms(reading);
    // Every byte from 0x20 to 0xFF except 0x7F is placed between "x" and "y" and checked in both
    // notations.
    for (int b = 0x20; b <= 0xFF; ++b) {
      if (b == 0x7F) continue;
      std::string expectedProposal(1, static_cast<char>(b));
      std::string expectedPlain(1, static_cast<char>(b));
      // Below 0x80 only parentheses change, and only in proposal notation.
      if (b == '(') expectedProposal = "{(}";
      if (b == ')') expectedProposal = "{)}";
      if (b >= 0x80) {
        const auto p = proposal.find(b);
        expectedProposal = p == proposal.end() ? "" : p->second;
        const auto q = plain.find(b);
        expectedPlain = q == plain.end() ? "" : q->second;
      }
      const std::string in = std::string("x") + static_cast<char>(b) + "y";
      // Keeps a blank only when the output so far does not already end in one, giving the
      // single-blank form the methods are expected to produce.
      const auto blanks = [](std::string s) {
        std::string out;
        for (char c : s)
          if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
      };
      EXPECT_EQ(hex(r.Marc2SacoProposal(in)), hex(blanks("x" + expectedProposal + "y"))) << set << " byte " << b;
      EXPECT_EQ(hex(r.Marc2PlainText(in)), hex(blanks("x" + expectedPlain + "y"))) << set << " byte " << b;
    }
  }
}

TEST(DisplayProposal, MarksBeforeTheFrontStayWithTheirCall) {
  Utf8MarcRecordClass u;
  u.setCharacterSetOut("U");
  // A mark with no base before it is written at the front as a label.
  EXPECT_EQ(u.Marc2SacoProposal("\xCC\x81" "abc"), "{(}acute{)}abc");
  EXPECT_EQ(u.Marc2SacoProposal("abc"), "abc");
  // Plain text drops the Cyrillic letter together with its following mark, leaving nothing.
  EXPECT_EQ(u.Marc2PlainText(u8(0x0434) + "\xCC\x81"), "");
  EXPECT_EQ(u.Marc2PlainText("abc"), "abc");
}

// ---- Plain text -----------------------------------------------------------------------------------

TEST(DisplayPlainText, FieldTexts) {
  Utf8MarcRecordClass v;
  Utf8MarcRecordClass m;
  m.setCharacterSetOut("M");
  Utf8MarcRecordClass u;
  u.setCharacterSetOut("U");
  struct Case {
    Utf8MarcRecordClass& r;
    std::string in;
    std::string out;
  };
  // The rows show plain text removing "$a" markers written as text, while a real 0x1F delimiter is
  // kept.
  const std::vector<Case> cases = {
      {m, "A\xA1\xF0" "c", "ALc"},
      {m, "\xB4o", "tho"},
      {m, "\xA7", "'"},
      {m, "\xB7", "\""},
      {v, "$a Title", "Title"},
      {v, "\x1F" "aTitle", "\x1F" "aTitle"},
      {v, "\xC2", "2"},
      {m, "\xC2", "(p)"},
      {v, "a\xAF" "b", "a alpha b"},
      {v, "10\x90", "10deg."},
      {m, "10\xC0" "C", "10 deg. C"},
      {u, "Ab" + u8(0x0434) + u8(0x2082) + "c", "Ab2c"},
      {u, "e\xCC\x81t\xC3\xA9", "et"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(c.r.Marc2PlainText(c.in)), hex(c.out)) << hex(c.in);
}

// ---- Diacritic labels -----------------------------------------------------------------------------

TEST(DisplayLabels, EveryLabelRoundTrips) {
  // Diacritics, special letters and direction marks that must each come back from its label; the
  // ASSERT below guards the count of 69.
  const std::vector<char32_t> characters = {
      0x5F,   0x7E,   0x5E,   0x2BC,  0x2BB,  0x2B9,  0x2BA,  0xB7,   0x266D, 0x1A0,  0x1AF,  0xD8,
      0x141,  0x110,  0xDE,   0xC6,   0x152,  0x142,  0xF8,   0x111,  0xFE,   0xE6,   0x153,  0x131,
      0xA3,   0xF0,   0x1A1,  0x1B0,  0xB0,   0x2113, 0x266F, 0xBF,   0xA1,   0x309,  0x300,  0x301,
      0x302,  0x303,  0x304,  0x306,  0x307,  0x308,  0x30C,  0x30A,  0xFE20, 0xFE21, 0x315,  0x30B,
      0x310,  0x327,  0x328,  0x323,  0x324,  0x325,  0x333,  0x332,  0x326,  0x31C,  0x32E,  0xFE22,
      0xFE23, 0x313,  0x200F, 0x200E, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E};
  ASSERT_EQ(characters.size(), 69u);
  Utf8MarcRecordClass u;
  u.setCharacterSetOut("U");
  for (char32_t c : characters) {
    const std::string text = "x" + u8(c) + "y";
    const std::string labelled = u.TranslateDiacriticsIntoLabels(text);
    // Every one of these characters must produce some "<-" label.
    EXPECT_NE(labelled.find("<-"), std::string::npos) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(hex(u.TranslateLabelsIntoDiacritics(labelled)), hex(text)) << labelled;
  }
  // For 8-bit sets all 256 bytes are tried; a byte with no label leaves the text unchanged and is
  // skipped.
  for (const char* set : {"M", "V", "O"}) {
    Utf8MarcRecordClass m;
    m.setCharacterSetOut(set);
    for (int b = 0; b < 256; ++b) {
      const std::string text = std::string("x") + static_cast<char>(b) + "y";
      const std::string labelled = m.TranslateDiacriticsIntoLabels(text);
      if (labelled == text) continue;
      EXPECT_EQ(hex(m.TranslateLabelsIntoDiacritics(labelled)), hex(text)) << set << " " << labelled;
    }
  }
}

TEST(DisplayLabels, LabelTexts) {
  Utf8MarcRecordClass u;
  u.setCharacterSetOut("U");
  Utf8MarcRecordClass m;
  m.setCharacterSetOut("M");
  EXPECT_EQ(hex(u.TranslateLabelsIntoDiacritics("<-acute->e")), hex("\xCC\x81" "e"));
  EXPECT_EQ(hex(m.TranslateLabelsIntoDiacritics("<-acute->e")), hex("\xE2" "e"));
  EXPECT_EQ(hex(m.TranslateLabelsIntoDiacritics("<-acute-><-grave->")), hex("\xE2\xE1"));
  // Labels match only in exact lower- or upper-case spelling with both "<-" and "->" and nothing
  // inside but the name; anything else is left as is.
  for (const char* same : {"<-Acute->", "<-foo->", "a<-acute", "<-", "->", "<->", "<-acute ->"}) {
    EXPECT_EQ(u.TranslateLabelsIntoDiacritics(same), same);
    EXPECT_EQ(m.TranslateLabelsIntoDiacritics(same), same);
  }
  // Set "M" has nothing for RTLO, so the label is deleted; set "U" gives U+202E.
  EXPECT_EQ(m.TranslateLabelsIntoDiacritics("a<-RTLO->b"), "ab");
  EXPECT_EQ(hex(u.TranslateLabelsIntoDiacritics("<-RTLO->")), hex(u8(0x202E)));
  // A removed label joins the text around it into a new label.
  EXPECT_EQ(hex(m.TranslateLabelsIntoDiacritics("<<-RTLO->-acute->")), hex("\xE2"));
}

// The literal walk: every position from the last, the first "->" from a "<-", labels in order.
std::string labelsByWalk(Utf8MarcRecordClass& r, std::string t) {
  // Three labels suffice because the random pieces spell no others.
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"acute", r.MarcAcute()}, {"RTLO", r.MarcRightToLeftOverride()}, {"grave", r.MarcGrave()}};
  // Positions are visited from last to first, so a replacement changes only text at or after p;
  // for "<<-RTLO->-acute->" in set "M", p = 1 removes "<-RTLO->", leaving "<-acute->", which p = 0
  // turns into 0xE2.
  for (std::size_t p = t.size(); p-- > 0;) {
    // At the last position compare sees one character, so it never matches there.
    if (t.compare(p, 2, "<-") != 0) continue;
    // The first "->" may overlap the opener, as in "<->", which then matches no label.
    const std::size_t close = t.find("->", p);
    if (close == std::string::npos) continue;
    const std::string candidate = t.substr(p, close + 2 - p);
    for (const auto& [label, character] : labels) {
      if (candidate == "<-" + label + "->") {
        t.replace(p, candidate.size(), character);
        break;
      }
    }
  }
  return t;
}

TEST(DisplayLabels, MatchesTheLiteralWalk) {
  Utf8MarcRecordClass m;
  m.setCharacterSetOut("M");
  const std::vector<std::string> pieces = {"<-", "->", "<", "-", ">", "acute", "RTLO", "grave", "x", "<-RTLO->"};
  // Fixed seed again; "<-RTLO->" is a piece so removed labels often join neighbouring text into
  // new labels.
  std::mt19937 rng(69);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    for (int k = length(rng); k > 0; --k) s += pieces[pick(rng)];
    ASSERT_EQ(hex(m.TranslateLabelsIntoDiacritics(s)), hex(labelsByWalk(m, s))) << s;
  }
}

}  // namespace
