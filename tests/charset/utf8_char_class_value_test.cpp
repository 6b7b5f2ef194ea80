// Current character of Utf8CharClass: setters keeping the four forms in step, conversions,
// boundary helpers, structural characters and the normalization scheme.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "charset/utf8_char_class.h"
#include "codec_test_support.h"
#include "platform/error.h"

using codec_test::bytes;
using codec_test::hex;

namespace {

// Each case starts from a fresh object, optionally makes `before` current, applies one setter
// through `set`, and then checks the UTF-8, packed and UCS forms in hexadecimal.
struct SetterCase {
  const char* what;
  std::string before;  // UTF-8 made current first ("" for a fresh object)
  std::function<void(Utf8CharClass&)> set;
  std::string utf8;     // expected Utf8Char, hexadecimal
  std::int64_t asc;     // expected Utf8CharAsc
  std::string ucs;      // expected UcsChar, hexadecimal
};

// Setters take only the first character by its lead octet, so "41 42" keeps 41 and "C3 80 41"
// keeps C3 80, packed as 0xC380 with UCS 00 C0. An empty UTF-8 or UCS value clears every form. A
// UCS value of one or three elements leaves the earlier character "B" in place.
TEST(Utf8CharClassValue, SettersKeepFormsInStep) {
  const std::vector<SetterCase> cases = {
      {"utf8 41 42", "", [](auto& c) { c.setUtf8Char(bytes("41 42")); }, "41", 0x41, "00 41"},
      {"utf8 C3 80 41", "", [](auto& c) { c.setUtf8Char(bytes("C3 80 41")); }, "C3 80", 0xC380, "00 C0"},
      {"utf8 empty", "A", [](auto& c) { c.setUtf8Char(""); }, "", 0, ""},
      {"utf8 continuation first", "", [](auto& c) { c.setUtf8Char(bytes("A9 41")); }, "A9", 0xA9, "00 A9"},
      {"utf8 lead with too few", "", [](auto& c) { c.setUtf8Char(bytes("E0 A4")); }, "E0 A4", 0xE0A4, "00 24"},
      {"utf8 lead F8 counts 4", "", [](auto& c) { c.setUtf8Char(bytes("F8 90 80 80 41")); }, "F8 90 80 80",
       0xF8908080, "D8 00 DC 00"},
      {"utf8 overlong 2", "", [](auto& c) { c.setUtf8Char(bytes("C0 80")); }, "C0 80", 0xC080, "00 00"},
      {"utf8 overlong 3", "", [](auto& c) { c.setUtf8Char(bytes("E0 80 80")); }, "E0 80 80", 0xE08080, "00 00"},
      {"utf8 surrogate", "", [](auto& c) { c.setUtf8Char(bytes("ED A0 80")); }, "ED A0 80", 0xEDA080, "D8 00"},
      {"utf8 four octets", "", [](auto& c) { c.setUtf8Char(bytes("F0 90 80 80")); }, "F0 90 80 80", 0xF0908080,
       "D8 00 DC 00"},
      {"hex 20AC", "", [](auto& c) { c.setUcsHex("20AC"); }, "E2 82 AC", 0xE282AC, "20 AC"},
      {"hex 20ac", "", [](auto& c) { c.setUcsHex("20ac"); }, "E2 82 AC", 0xE282AC, "20 AC"},
      {"hex ABC", "", [](auto& c) { c.setUcsHex("ABC"); }, "E0 AA BC", 0xE0AABC, "0A BC"},
      {"hex A", "", [](auto& c) { c.setUcsHex("A"); }, "0A", 0x0A, "00 0A"},
      {"hex 12345", "", [](auto& c) { c.setUcsHex("12345"); }, "E1 88 B4", 0xE188B4, "12 34"},
      {"hex surrogate pair", "", [](auto& c) { c.setUcsHex("D83DDE00"); }, "F0 9F 98 80", 0xF09F9880,
       "D8 3D DE 00"},
      {"hex non-digits", "", [](auto& c) { c.setUcsHex("0G4Z"); }, "04", 0x04, "00 04"},
      {"asc C380", "", [](auto& c) { c.setUtf8CharAsc(0xC380); }, "C3 80", 0xC380, "00 C0"},
      {"asc 41", "", [](auto& c) { c.setUtf8CharAsc(0x41); }, "41", 0x41, "00 41"},
      {"asc 0", "", [](auto& c) { c.setUtf8CharAsc(0); }, "00", 0, "00 00"},
      {"asc E0A483", "", [](auto& c) { c.setUtf8CharAsc(0xE0A483); }, "E0 A4 83", 0xE0A483, "09 03"},
      {"asc with middle 00", "", [](auto& c) { c.setUtf8CharAsc(0x410042); }, "41", 0x41, "00 41"},
      {"ucs one element keeps", "B", [](auto& c) { c.setUcsChar(bytes("43")); }, "42", 0x42, "00 42"},
      {"ucs three elements keep", "B", [](auto& c) { c.setUcsChar(bytes("00 43 44")); }, "42", 0x42, "00 42"},
      {"ucs five elements", "", [](auto& c) { c.setUcsChar(bytes("00 E9 00 41 42")); }, "C3 A9", 0xC3A9, "00 E9"},
      {"ucs pair", "", [](auto& c) { c.setUcsChar(bytes("D8 40 DC 00")); }, "F0 A0 80 80", 0xF0A08080,
       "D8 40 DC 00"},
      {"ucs empty", "A", [](auto& c) { c.setUcsChar(""); }, "", 0, ""},
  };
  // A new object per case keeps one case's character from leaking into the next; `before` is what
  // the keep-cases expect to survive.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Utf8CharClass c;
    if (!tc.before.empty()) c.setUtf8Char(tc.before);
    tc.set(c);
    EXPECT_EQ(hex(c.Utf8Char()), tc.utf8);
    EXPECT_EQ(c.Utf8CharAsc(), tc.asc);
    EXPECT_EQ(hex(c.UcsChar()), tc.ucs);
  }
}

// setUtf8Char builds its forms in place: they agree with the conversions over any octets,
// including a view of the current character itself.
TEST(Utf8CharClassValue, SetUtf8CharAgreesWithTheConversions) {
  // The fixed seed makes the 20000 rounds repeat exactly, so a failing input can be reproduced
  // from its printed hex.
  std::mt19937 rng(82);
  Utf8CharClass c;
  for (int round = 0; round < 20000; ++round) {
    std::string v;
    // Builds zero to five octets, each ASCII, a continuation octet 80-BF or a lead octet C0-FF, so
    // most strings are ill-formed or truncated.
    for (std::size_t n = rng() % 6; n > 0; --n) {
      const unsigned kind = rng() % 4;
      v += static_cast<char>(kind == 0 ? rng() % 0x80 : kind == 1 ? 0x80 + rng() % 0x40 : 0xC0 + rng() % 0x40);
    }
    // Taken before the set because an empty value keeps the previous octet count, which becomes
    // the expectation in that case.
    const std::int16_t before = c.Utf8CharOctets("");
    if (round % 7 == 0) {
      // The current character's own octets become the expectation, so a correct in-place build
      // must leave the value unchanged.
      v = c.Utf8Char();
      c.setUtf8Char(c.Utf8Char());
    } else {
      c.setUtf8Char(v);
    }
    const auto lead = v.empty() ? 0u : static_cast<unsigned char>(v[0]);
    // Count comes from the lead octet alone: below C0 one, C0-DF two, E0-EF three, otherwise four.
    // For example, lead E5 gives 3 even when fewer octets follow.
    const std::int16_t count = v.empty() ? before : lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // substr clips to what is present, so "E0 A4" with a count of 3 keeps both octets, matching
    // the setter case "lead with too few".
    const std::string expected = v.substr(0, v.empty() ? 0 : static_cast<std::size_t>(count));
    ASSERT_EQ(hex(c.Utf8Char()), hex(expected)) << hex(v);
    ASSERT_EQ(c.Utf8CharAsc(), count != 0 ? Utf8CharClass::Utf8Asc(expected) : 0) << hex(v);
    ASSERT_EQ(hex(c.UcsChar()), hex(Utf8CharClass::Utf82Ucs(expected))) << hex(v);
    ASSERT_EQ(c.Utf8CharOctets(""), count) << hex(v);
  }
}

TEST(Utf8CharClassValue, UcsCharLetKeepsStoredUnitsNotDerivedBack) {
  // An unpaired high surrogate is stored as given; the UTF-8 form is its 3-octet encoding.
  Utf8CharClass c;
  // A lone high surrogate, with no low unit to pair with, is encoded on its own.
  c.setUcsChar(bytes("D8 00"));
  EXPECT_EQ(hex(c.Utf8Char()), "ED A0 80");
  EXPECT_EQ(c.UcsHex(), "D800");
}

// Values outside the signed 32-bit range expect error 6; in-range values that are still rejected
// (0x7FFFFFFF, 0x01000000, -1) expect 5.
TEST(Utf8CharClassValue, PackedValueLetRaisesOverflowAndInvalidArgument) {
  struct Case {
    std::int64_t value;
    std::int32_t error;
  };
  const Case cases[] = {{0x80000000LL, 6}, {0xF0908080LL, 6}, {0x7FFFFFFFLL, 5}, {0x01000000LL, 5}, {-1, 5},
                        {-0x80000001LL, 6}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.value);
    Utf8CharClass c;
    c.setUtf8Char("A");
    try {
      c.setUtf8CharAsc(tc.value);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), tc.error);
    }
    // The packed value is stored before the error; the other forms keep the old character.
    EXPECT_EQ(c.Utf8CharAsc(), tc.value);
    EXPECT_EQ(c.Utf8Char(), "A");
    EXPECT_EQ(hex(c.UcsChar()), "00 41");
    // A later valid set brings the packed value back in step with the other forms.
    c.setUtf8Char("B");
    EXPECT_EQ(c.Utf8CharAsc(), 0x42);
  }
}

// The loop covers U+0000-U+FFFF without surrogates and stops after five failures so a systematic
// fault does not flood the output.
TEST(Utf8CharClassValue, EveryBmpCodePointRoundTripsThroughUcsHex) {
  Utf8CharClass c;
  int failures = 0;
  for (std::uint32_t cp = 0; cp <= 0xFFFF && failures < 5; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char text[5];
    // %04X gives uppercase, zero-padded text such as "00E9", the form UcsHex must return for the
    // string comparison to hold.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(cp));
    c.setUcsHex(text);
    const std::string expected = codec_test::utf8(cp);
    if (c.UcsHex() != text || c.Utf8Char() != expected ||
        c.Utf8CharAsc() != Utf8CharClass::Utf8Asc(expected) || c.Utf8CharOctets("") != std::ssize(expected)) {
      ADD_FAILURE() << "U+" << text << " gives " << hex(c.Utf8Char()) << " / " << c.UcsHex();
      ++failures;
    }
  }
}

// Input is read by its length. One octet comes back as is. Three or five octets give their first
// two unconverted. Four octets are combined as a pair: 00 40 and 00 41 give
// ((0x40&0x3FF)<<10)+(0x41&0x3FF)+0x10000 = 0x20041, which encodes as F0 A0 81 81.
TEST(Utf8CharClassValue, Ucs2Utf8ByLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},          {"41", "41"},         {"00 41 42", "00 41"},          {"00 7F", "7F"},
      {"00 80", "C2 80"}, {"07 FF", "DF BF"},  {"08 00", "E0 A0 80"},          {"FF FF", "EF BF BF"},
      {"DC 00", "ED B0 80"}, {"D8 00 DC 00", "F0 90 80 80"}, {"DB FF DF FF", "F4 8F BF BF"},
      {"00 40 00 41", "F0 A0 81 81"},  // read as a pair whatever the high bits
      {"00 41 42 43 44", "00 41"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hex(Utf8CharClass::Ucs2Utf8(bytes(in))), out) << in;
}

// For F0 80 80 80 the decoded value 0 minus 0x10000 wraps to 0xF0000, giving high 0xD800+0x3C0 =
// DBC0 and low DC00. Five octets keep only the first, unconverted.
TEST(Utf8CharClassValue, Utf82UcsByLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"41", "00 41"},
      {"E9", "00 E9"},
      {"C3 A9", "00 E9"},
      {"E2 82 AC", "20 AC"},
      {"F0 9F 98 80", "D8 3D DE 00"},
      {"F4 8F BF BF", "DB FF DF FF"},
      {"F0 80 80 80", "DB C0 DC 00"},  // overlong four-octet form wraps modulo 0x100000
      {"41 42 43 44 45", "41"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hex(Utf8CharClass::Utf82Ucs(bytes(in))), out) << in;
}

// Each octet shifts in from the right, so only the last four survive; in 41 F0 90 80 80 the
// leading 41 is shifted out.
TEST(Utf8CharClassValue, Utf8AscPacksLastFourOctets) {
  EXPECT_EQ(Utf8CharClass::Utf8Asc(""), 0);
  EXPECT_EQ(Utf8CharClass::Utf8Asc(bytes("E0 A4 83")), 0xE0A483);
  EXPECT_EQ(Utf8CharClass::Utf8Asc(bytes("F4 8F BF BF")), 0xF48FBFBF);
  EXPECT_EQ(Utf8CharClass::Utf8Asc(bytes("41 F0 90 80 80")), 0xF0908080);
}

// The result depends on the number of digits: one digit is padded (7 gives 07), three read as one
// code point (0C0 gives C3 80), five use the first four (20AC), and eight form a surrogate pair.
TEST(Utf8CharClassValue, UcsHex2Utf8ByDigitCount) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"7", "07"},          {"41", "41"},        {"0C0", "C3 80"},
      {"00C0", "C3 80"},  {"00c0", "C3 80"},    {"20AC9", "E2 82 AC"}, {"D840DC00", "F0 A0 80 80"},
      {"0041004200", "41"}, {"1G00", "C4 80"},  // "1G" reads as far as its digits go
      {"G100", "00"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hex(Utf8CharClass::UcsHex2Utf8(in)), out) << in;
}

// Outside 0-0x10FFFF only the low 16 bits are encoded: -1 becomes U+FFFF (EF BF BF) and 0x110041
// becomes U+0041.
TEST(Utf8CharClassValue, UcsNumericToUtf8KeepsSupplementaryCodePoints) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0x41, "41"},
      {0x20AC, "E2 82 AC"},
      {0x120AC, "F0 92 82 AC"},  // all digits kept beyond the BMP
      {0x10000, "F0 90 80 80"},
      {0x10FFFF, "F4 8F BF BF"},
      {0x110041, "41"},  // beyond Unicode: the low 16 bits, as before
      {-1, "EF BF BF"},
      {0xD800, "ED A0 80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hex(Utf8CharClass::UcsNumericToUtf8(in)), out) << in;
}

// Char2Hex renders only the first octet, so "AF 00" gives "AF", and a value below 0x10 keeps its
// leading zero.
TEST(Utf8CharClassValue, Char2HexAndHex2Char) {
  EXPECT_EQ(Utf8CharClass::Char2Hex(""), "");
  EXPECT_EQ(Utf8CharClass::Char2Hex(bytes("AF 00")), "AF");
  EXPECT_EQ(Utf8CharClass::Char2Hex(bytes("05")), "05");
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"1F", "1F"}, {"x1F", "1F"}, {"7", "07"}, {"af", "FF"}, {"E0", "E0"}, {"FF", "FF"}, {"G1", "F1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(hex(Utf8CharClass::Hex2Char(in)), out) << in;
}

// Positions are 1-based over "a", a two-octet character at 2-3 and "b" at 4. A continuation
// position (3) moves back to its lead (2), a position past the end clamps to the last character's
// lead, 0 becomes 1, and a negative position is returned unchanged.
TEST(Utf8CharClassValue, FindFirstOctet) {
  const std::string s = bytes("61 C3 A9 62");
  const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 2}, {2, 2}, {4, 4}, {9, 4}, {0, 1}, {1, 1}, {-3, -3}};
  for (const auto& [pos, lead] : cases) EXPECT_EQ(Utf8CharClass::Utf8CharFindFirstOctet(s, pos), lead) << pos;
  EXPECT_EQ(Utf8CharClass::Utf8CharFindFirstOctet("", 3), 0);
  // With no lead octet to find, the search stops at position 1.
  EXPECT_EQ(Utf8CharClass::Utf8CharFindFirstOctet(bytes("80 80 80 80 80 80"), 6), 1);
  EXPECT_EQ(Utf8CharClass::Utf8CharFindFirstOctet(bytes("41 F0 9F 98 80"), 5), 2);
}

// Ranges as in the random test: 00-BF one octet, C0-DF two, E0-EF three, F0-FF four. An empty
// argument reports the current character's count instead.
TEST(Utf8CharClassValue, OctetCountByLeadOctet) {
  Utf8CharClass c;
  const std::pair<const char*, int> cases[] = {{"00", 1}, {"7F", 1}, {"80", 1}, {"BF", 1}, {"C0", 2},
                                               {"DF", 2}, {"E0", 3}, {"EF", 3}, {"F0", 4}, {"FF", 4}};
  for (const auto& [lead, n] : cases) EXPECT_EQ(c.Utf8CharOctets(bytes(lead)), n) << lead;
  EXPECT_EQ(c.Utf8CharOctets(""), 0);
  c.setUtf8Char(bytes("C3 80"));
  EXPECT_EQ(c.Utf8CharOctets(""), 2);
  c.setUtf8Char("");  // an empty value keeps the count
  EXPECT_EQ(c.Utf8CharOctets(""), 2);
}

// The scheme is reset to P before each case so that a fall back to V is visible. Surrounding
// spaces are trimmed and only the first letter counts, case-insensitively; a tab is not trimmed,
// so "\tP" falls back to V.
TEST(Utf8CharClassValue, NormalizationScheme) {
  Utf8CharClass c;
  EXPECT_EQ(c.NormalizationScheme(), "V");
  const std::pair<const char*, const char*> cases[] = {{" p ", "P"}, {"P", "P"}, {"x", "V"}, {"", "V"},
                                                       {"v", "V"}, {"Pv", "P"}, {"\tP", "V"}};
  for (const auto& [in, out] : cases) {
    c.setNormalizationScheme("P");
    c.setNormalizationScheme(in);
    EXPECT_EQ(c.NormalizationScheme(), out) << in;
  }
}

// The MARC and UTF-8 forms are the same single octet for every structure mark except the non-sort
// pair, whose UTF-8 forms are two octets, C2 98 and C2 9C.
TEST(Utf8CharClassValue, StructuralCharacters) {
  const std::pair<std::string, const char*> cases[] = {
      {Utf8CharClass::MarcDelimiter(), "1F"},    {Utf8CharClass::Utf8Delimiter(), "1F"},
      {Utf8CharClass::MarcEndOfField(), "1E"},   {Utf8CharClass::Utf8EndOfField(), "1E"},
      {Utf8CharClass::MarcEndOfRecord(), "1D"},  {Utf8CharClass::Utf8EndOfRecord(), "1D"},
      {Utf8CharClass::MarcFill(), "7C"},         {Utf8CharClass::Utf8Fill(), "7C"},
      {Utf8CharClass::MarcEscape(), "1B"},       {Utf8CharClass::Utf8Escape(), "1B"},
      {Utf8CharClass::MarcNonSortBegin(), "88"}, {Utf8CharClass::MarcNonSortEnd(), "89"},
      {Utf8CharClass::Utf8NonSortBegin(), "C2 98"},
      {Utf8CharClass::Utf8NonSortEnd(), "C2 9C"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(hex(value), expected);
}

// Before any setter runs, every form is empty or zero, with no default character.
TEST(Utf8CharClassValue, FreshObjectHasNoCharacter) {
  Utf8CharClass c;
  EXPECT_EQ(c.Utf8Char(), "");
  EXPECT_EQ(c.UcsChar(), "");
  EXPECT_EQ(c.UcsHex(), "");
  EXPECT_EQ(c.Utf8CharAsc(), 0);
}

}  // namespace
