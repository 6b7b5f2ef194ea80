// Every special character of the record's encoding under the output sets V, M, O, L and U.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using R = Utf8MarcRecordClass;
using Getter = std::string (R::*)() const;

// Builds a one-octet string from an int; the cast keeps the octet pattern of values above 0x7F, so
// b(0xE8) is a string of size 1 holding that octet.
std::string b(int octet) { return std::string(1, static_cast<char>(octet)); }
// Builds a five-octet escape form: escape, the set character, the code character, escape, then
// 's'. For example esc('p', '2') is "\x1Bp2\x1Bs", and every superscript, subscript and Greek row
// expects this form under the 8-bit sets unless a Voyager byte overrides it.
std::string esc(char set, char code) { return std::string("\x1B") + set + code + "\x1B" "s"; }
using marc_test::u8;

// One special-character getter of the record class and the bytes it must return in each kind of
// output set.
struct Row {
  const char* name;
  // Pointer to a const member function taking no arguments; the test calls it on the record under
  // test as (r.*row.get)().
  Getter get;
  std::string utf8;   // in UTF-8 mode
  std::string marc8;  // in the 8-bit modes
  // The test wraps a non-zero value with b() to get the expected one-octet string under "V"; only
  // some rows set it.
  int voyager;        // byte under "V", 0 for the MARC-8 form
  // Only the MarcLScript row has a non-zero value here, so under "O" every other row expects its
  // marc8 form.
  int oclc;           // byte under "O", 0 for the MARC-8 form
};

// The table is a function-local static, built on the first call and returned by reference, so the
// size check and every loop over the output sets read the same vector. The seven direction-marker
// rows have an empty marc8 form, so every 8-bit set must return an empty string for them. The five
// record-structure rows (escape, delimiter, end of field, end of record, fill) expect the same
// single octet in both modes.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"MarcUmlaut", &R::MarcUmlaut, u8(0x0308), b(0xE8), 0, 0},
      {"MarcCircumflex", &R::MarcCircumflex, u8(0x0302), b(0xE3), 0, 0},
      {"MarcHacek", &R::MarcHacek, u8(0x030C), b(0xE9), 0, 0},
      {"MarcOEUpper", &R::MarcOEUpper, u8(0x0152), b(0xA6), 0, 0},
      {"MarcAEUpper", &R::MarcAEUpper, u8(0x00C6), b(0xA5), 0, 0},
      {"MarcGrave", &R::MarcGrave, u8(0x0300), b(0xE1), 0, 0},
      {"MarcMiagkiiZnak", &R::MarcMiagkiiZnak, u8(0x02B9), b(0xA7), 0, 0},
      {"MarcTverdiiZnak", &R::MarcTverdiiZnak, u8(0x02BA), b(0xB7), 0, 0},
      {"MarcTilde", &R::MarcTilde, u8(0x0303), b(0xE4), 0, 0},
      {"MarcOELower", &R::MarcOELower, u8(0x0153), b(0xB6), 0, 0},
      {"MarcAELower", &R::MarcAELower, u8(0x00E6), b(0xB5), 0, 0},
      {"MarcExclamationInverted", &R::MarcExclamationInverted, u8(0x00A1), b(0xC6), 0x96, 0},
      {"MarcQuestionInverted", &R::MarcQuestionInverted, u8(0x00BF), b(0xC5), 0x95, 0},
      {"MarcBritishPound", &R::MarcBritishPound, u8(0x00A3), b(0xB9), 0, 0},
      {"MarcDSlashUpper", &R::MarcDSlashUpper, u8(0x0110), b(0xA3), 0, 0},
      {"MarcThornUpper", &R::MarcThornUpper, u8(0x00DE), b(0xA4), 0, 0},
      {"MarcCopyright", &R::MarcCopyright, u8(0x00A9), b(0xC3), 0x93, 0},
      {"MarcRegistered", &R::MarcRegistered, u8(0x00AE), b(0xAA), 0, 0},
      {"MarcOSlashUpper", &R::MarcOSlashUpper, u8(0x00D8), b(0xA2), 0, 0},
      {"MarcBeta", &R::MarcBeta, u8(0x03B2), esc('g', 'b'), 0xBE, 0},
      {"MarcEth", &R::MarcEth, u8(0x00F0), b(0xBA), 0, 0},
      {"MarcOSlashLower", &R::MarcOSlashLower, u8(0x00F8), b(0xB2), 0, 0},
      {"MarcThornLower", &R::MarcThornLower, u8(0x00FE), b(0xB4), 0, 0},
      {"MarcDegree", &R::MarcDegree, u8(0x00B0), b(0xC0), 0x90, 0},
      {"MarcPlusMinus", &R::MarcPlusMinus, u8(0x00B1), b(0xAB), 0, 0},
      {"MarcSuperscript2", &R::MarcSuperscript2, u8(0x00B2), esc('p', '2'), 0xC2, 0},
      {"MarcSuperscript1", &R::MarcSuperscript1, u8(0x00B9), esc('p', '1'), 0xC1, 0},
      {"MarcSuperscript3", &R::MarcSuperscript3, u8(0x00B3), esc('p', '3'), 0xC3, 0},
      {"MarcSuperscript0", &R::MarcSuperscript0, u8(0x2070), esc('p', '0'), 0xC0, 0},
      {"MarcAcute", &R::MarcAcute, u8(0x0301), b(0xE2), 0, 0},
      {"MarcAngstrom", &R::MarcAngstrom, u8(0x030A), b(0xEA), 0, 0},
      {"MarcCedilla", &R::MarcCedilla, u8(0x0327), b(0xF0), 0, 0},
      {"MarcLSlashUpper", &R::MarcLSlashUpper, u8(0x0141), b(0xA1), 0, 0},
      {"MarcLSlashLower", &R::MarcLSlashLower, u8(0x0142), b(0xB1), 0, 0},
      {"MarcFlat", &R::MarcFlat, u8(0x266D), b(0xA9), 0, 0},
      {"MarcDotMiddle", &R::MarcDotMiddle, u8(0x00B7), b(0xA8), 0, 0},
      {"MarcOHookUpper", &R::MarcOHookUpper, u8(0x01A0), b(0xAC), 0, 0},
      {"MarcUHookUpper", &R::MarcUHookUpper, u8(0x01AF), b(0xAD), 0, 0},
      {"MarcUHookLower", &R::MarcUHookLower, u8(0x01B0), b(0xBD), 0, 0},
      {"MarcOHookLower", &R::MarcOHookLower, u8(0x01A1), b(0xBC), 0, 0},
      {"MarcAlif", &R::MarcAlif, u8(0x02BC), b(0xAE), 0, 0},
      {"MarcAyn", &R::MarcAyn, u8(0x02BB), b(0xB0), 0, 0},
      {"MarcIDotless", &R::MarcIDotless, u8(0x0131), b(0xB8), 0, 0},
      {"MarcLScript", &R::MarcLScript, u8(0x2113), b(0xC1), 0xA0, 0xBE},
      {"MarcPressing", &R::MarcPressing, u8(0x2117), b(0xC2), 0x92, 0},
      {"MarcSharp", &R::MarcSharp, u8(0x266F), b(0xC4), 0x94, 0},
      {"MarcQuestionPseudo", &R::MarcQuestionPseudo, u8(0x0309), b(0xE0), 0, 0},
      {"MarcMacron", &R::MarcMacron, u8(0x0304), b(0xE5), 0, 0},
      {"MarcBreve", &R::MarcBreve, u8(0x0306), b(0xE6), 0, 0},
      {"MarcDotAbove", &R::MarcDotAbove, u8(0x0307), b(0xE7), 0, 0},
      {"MarcLigatureLeft", &R::MarcLigatureLeft, u8(0xFE20), b(0xEB), 0, 0},
      {"MarcLigatureRight", &R::MarcLigatureRight, u8(0xFE21), b(0xEC), 0, 0},
      {"MarcCommaHighOffCenter", &R::MarcCommaHighOffCenter, u8(0x0315), b(0xED), 0, 0},
      {"MarcAcuteDouble", &R::MarcAcuteDouble, u8(0x030B), b(0xEE), 0, 0},
      {"MarcCandrabindu", &R::MarcCandrabindu, u8(0x0310), b(0xEF), 0, 0},
      {"MarcHookRight", &R::MarcHookRight, u8(0x0328), b(0xF1), 0, 0},
      {"MarcDotBelow", &R::MarcDotBelow, u8(0x0323), b(0xF2), 0, 0},
      {"MarcDotBelowDouble", &R::MarcDotBelowDouble, u8(0x0324), b(0xF3), 0, 0},
      {"MarcCircleBelow", &R::MarcCircleBelow, u8(0x0325), b(0xF4), 0, 0},
      {"MarcUnderscoreDouble", &R::MarcUnderscoreDouble, u8(0x0333), b(0xF5), 0, 0},
      {"MarcUnderscore", &R::MarcUnderscore, u8(0x0332), b(0xF6), 0, 0},
      {"MarcHookLeft", &R::MarcHookLeft, u8(0x0326), b(0xF7), 0, 0},
      {"MarcCedillaRight", &R::MarcCedillaRight, u8(0x031C), b(0xF8), 0, 0},
      {"MarcUpadhmaniya", &R::MarcUpadhmaniya, u8(0x032E), b(0xF9), 0, 0},
      {"MarcTildeDoubleLeft", &R::MarcTildeDoubleLeft, u8(0xFE22), b(0xFA), 0, 0},
      {"MarcTildeDoubleRight", &R::MarcTildeDoubleRight, u8(0xFE23), b(0xFB), 0, 0},
      {"MarcCommaHighCentered", &R::MarcCommaHighCentered, u8(0x0313), b(0xFE), 0, 0},
      {"MarcSuperscript4", &R::MarcSuperscript4, u8(0x2074), esc('p', '4'), 0xC4, 0},
      {"MarcSuperscript5", &R::MarcSuperscript5, u8(0x2075), esc('p', '5'), 0xC5, 0},
      {"MarcSuperscript6", &R::MarcSuperscript6, u8(0x2076), esc('p', '6'), 0xC6, 0},
      {"MarcSuperscript7", &R::MarcSuperscript7, u8(0x2077), esc('p', '7'), 0xC7, 0},
      {"MarcSuperscript8", &R::MarcSuperscript8, u8(0x2078), esc('p', '8'), 0xC8, 0},
      {"MarcSuperscript9", &R::MarcSuperscript9, u8(0x2079), esc('p', '9'), 0xC9, 0},
      {"MarcSuperscriptPlus", &R::MarcSuperscriptPlus, u8(0x207A), esc('p', '+'), 0xCA, 0},
      {"MarcSuperscriptMinus", &R::MarcSuperscriptMinus, u8(0x207B), esc('p', '-'), 0xCB, 0},
      {"MarcSuperscriptParensLeft", &R::MarcSuperscriptParensLeft, u8(0x207D), esc('p', '('), 0xCC, 0},
      {"MarcSuperscriptParensRight", &R::MarcSuperscriptParensRight, u8(0x207E), esc('p', ')'), 0xCD, 0},
      {"MarcSubscript0", &R::MarcSubscript0, u8(0x2080), esc('b', '0'), 0xD0, 0},
      {"MarcSubscript1", &R::MarcSubscript1, u8(0x2081), esc('b', '1'), 0xD1, 0},
      {"MarcSubscript2", &R::MarcSubscript2, u8(0x2082), esc('b', '2'), 0xD2, 0},
      {"MarcSubscript3", &R::MarcSubscript3, u8(0x2083), esc('b', '3'), 0xD3, 0},
      {"MarcSubscript4", &R::MarcSubscript4, u8(0x2084), esc('b', '4'), 0xD4, 0},
      {"MarcSubscript5", &R::MarcSubscript5, u8(0x2085), esc('b', '5'), 0xD5, 0},
      {"MarcSubscript6", &R::MarcSubscript6, u8(0x2086), esc('b', '6'), 0xD6, 0},
      {"MarcSubscript7", &R::MarcSubscript7, u8(0x2087), esc('b', '7'), 0xD7, 0},
      {"MarcSubscript8", &R::MarcSubscript8, u8(0x2088), esc('b', '8'), 0xD8, 0},
      {"MarcSubscript9", &R::MarcSubscript9, u8(0x2089), esc('b', '9'), 0xD9, 0},
      {"MarcSubscriptPlus", &R::MarcSubscriptPlus, u8(0x208A), esc('b', '+'), 0xDA, 0},
      {"MarcSubscriptMinus", &R::MarcSubscriptMinus, u8(0x208B), esc('b', '-'), 0xDB, 0},
      {"MarcSubscriptParensLeft", &R::MarcSubscriptParensLeft, u8(0x208D), esc('b', '('), 0xDC, 0},
      {"MarcSubscriptParensRight", &R::MarcSubscriptParensRight, u8(0x208E), esc('b', ')'), 0xDD, 0},
      {"MarcNonSortBegin", &R::MarcNonSortBegin, u8(0x0098), b(0x88), 0, 0},
      {"MarcNonSortEnd", &R::MarcNonSortEnd, u8(0x009C), b(0x89), 0, 0},
      {"MarcJoinerZeroWidth", &R::MarcJoinerZeroWidth, u8(0x200D), b(0x8D), 0, 0},
      {"MarcNonJoinerZeroWidth", &R::MarcNonJoinerZeroWidth, u8(0x200C), b(0x8E), 0, 0},
      {"MarcDSlashLower", &R::MarcDSlashLower, u8(0x0111), b(0xB3), 0, 0},
      {"MarcAlpha", &R::MarcAlpha, u8(0x03B1), esc('g', 'a'), 0xAF, 0},
      {"MarcGamma", &R::MarcGamma, u8(0x03B3), esc('g', 'c'), 0xBF, 0},
      {"MarcEscape", &R::MarcEscape, b(0x1B), b(0x1B), 0, 0},
      {"MarcDelimiter", &R::MarcDelimiter, b(0x1F), b(0x1F), 0, 0},
      {"MarcEndOfField", &R::MarcEndOfField, b(0x1E), b(0x1E), 0, 0},
      {"MarcEndOfRecord", &R::MarcEndOfRecord, b(0x1D), b(0x1D), 0, 0},
      {"MarcFill", &R::MarcFill, b(0x7C), b(0x7C), 0, 0},
      {"MarcRightToLeftMarker", &R::MarcRightToLeftMarker, u8(0x200F), "", 0, 0},
      {"MarcLeftToRightMarker", &R::MarcLeftToRightMarker, u8(0x200E), "", 0, 0},
      {"MarcLeftToRightEmbedding", &R::MarcLeftToRightEmbedding, u8(0x202A), "", 0, 0},
      {"MarcPopDirectionalFormatting", &R::MarcPopDirectionalFormatting, u8(0x202C), "", 0, 0},
      {"MarcRightToLeftEmbedding", &R::MarcRightToLeftEmbedding, u8(0x202B), "", 0, 0},
      {"MarcLeftToRightOverride", &R::MarcLeftToRightOverride, u8(0x202D), "", 0, 0},
      {"MarcRightToLeftOverride", &R::MarcRightToLeftOverride, u8(0x202E), "", 0, 0},
      {"MarcSpacingUnderscore", &R::MarcSpacingUnderscore, u8(0x005F), b(0x5F), 0, 0},
  };
  // Returned by const reference; callers never copy or change the table.
  return table;
}

TEST(RecordSpecialCharacters, EveryMemberInEveryOutputSet) {
  // ASSERT rather than EXPECT stops the test before the loops when the count is off, so adding or
  // removing a getter row means changing this number too.
  ASSERT_EQ(rows().size(), 111u);
  // Maps a set name passed to setCharacterSetOut to the kind of expectation the inner loop builds.
  struct SetCase {
    const char* set;
    char kind;  // 'U' UTF-8, 'V' Voyager, 'O' OCLC, 'M' MARC-8
  };
  // Seven names are checked: "Y" and "L" must behave exactly like "M", and "ULC" like "U".
  const SetCase sets[] = {{"V", 'V'}, {"M", 'M'}, {"Y", 'M'}, {"O", 'O'}, {"L", 'M'}, {"U", 'U'}, {"ULC", 'U'}};
  for (const SetCase& s : sets) {
    // A new record for each set, so the output set chosen for one case cannot carry over into the
    // next.
    R r;
    r.setCharacterSetOut(s.set);
    for (const Row& row : rows()) {
      // The expectation starts as the MARC-8 form and is then overridden by mode. For example
      // MarcCopyright under "V" has voyager 0x93, so b(0x93) is expected; under "O" its oclc is 0,
      // so b(0xC3) stays; under "U" or "ULC" the UTF-8 form is used.
      std::string expected = row.marc8;
      if (s.kind == 'U') expected = row.utf8;
      if (s.kind == 'V' && row.voyager != 0) expected = b(row.voyager);
      if (s.kind == 'O' && row.oclc != 0) expected = b(row.oclc);
      // Streaming the row name and set name makes a failure point at the one getter and set pair
      // that differs.
      EXPECT_EQ((r.*row.get)(), expected) << row.name << " under " << s.set;
    }
  }
}

// Checks that in UTF-8 mode the non-sort marks are matched as whole encoded characters, not as
// single octets.
TEST(RecordSpecialCharacters, NonSortMarksInUtf8AreWholeCharacters) {
  // The marks are found as characters in UTF-8 text, never inside another character.
  R r;
  r.setCharacterSetOut("U");
  // The text is six octets (two for the first character, four for "The ") followed by the UTF-8
  // non-sort end mark.
  const std::string text = "\xC3\x88" "The " + r.MarcNonSortEnd();  // U+00C8 holds the octet 88
  // In UTF-8 mode MarcNonSortBegin returns the multi-octet encoding from the table, not the lone
  // 8-bit octet 0x88. So the stray 0x88 inside the first character does not produce a match.
  EXPECT_EQ(text.find(r.MarcNonSortBegin()), std::string::npos);
  // Offset 6 is where the appended end mark starts: two octets of the first character plus four of
  // "The ".
  EXPECT_EQ(text.find(r.MarcNonSortEnd()), 6u);
}

}  // namespace
