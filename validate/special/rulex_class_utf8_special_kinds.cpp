#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "validate/rulex_class_utf8.h"

// The kind table: one row per kind that the rule files may name, each with the routine of its
// testing mode, of its correcting mode, and a routine of both modes that takes the correcting
// flag. A kind without a routine for a mode (a test-only kind when correcting, a correcting-only
// kind when testing) does nothing in that mode; a number that is not listed does nothing either.

const RulexClassUtf8::SpecialKind* RulexClassUtf8::FindSpecialKind(std::int16_t kind) {
  using R = RulexClassUtf8;
  static constexpr SpecialKind kKinds[] = {
      // 1: every character at given positions of a field is one of a set
      {1, &R::TestCharactersAllInSet, nullptr, nullptr},
      // 2: 008 characters against the code in a subfield of 041 or 044
      {2, nullptr, nullptr, &R::CheckCodedPosition},
      // 4: length of a field or subfield against a number
      {4, &R::TestFieldLength, &R::TestFieldLength, nullptr},
      // 5: codes of a range left-justified, ascending, without repeats
      {5, nullptr, nullptr, &R::CheckCodeOrder},
      // 6: some character at given positions of a field, or of a subfield, is one of a set
      {6, &R::TestCharacterInSet, nullptr, nullptr},
      // 7: illustration codes of 008/18-21 against the 300 field
      {7, nullptr, nullptr, &R::CheckIllustrationCodes},
      // 9: codes of a range without repeats
      {9, nullptr, nullptr, &R::CheckRedundantCodes},
      // 10: standard numbers and coded values of one subfield code
      {10, nullptr, nullptr, &R::TestStandardNumbers},
      // 11: year of the record (008 or 005) against a year
      {11, &R::TestRecordYear, nullptr, nullptr},
      // 12: a field with a tag of a pattern, list or range is present
      {12, &R::TestFieldPresent, nullptr, nullptr},
      // 13: a field or subfield wrapped in given opening and closing characters; correcting removes them
      {13, nullptr, nullptr, &R::CheckFieldWrappers},
      // 14: count of fields, subfields or indicator values against a number
      {14, &R::TestOccurrenceCount, nullptr, nullptr},
      // 15: two tags occur equally often
      {15, &R::TestTagCountsEqual, nullptr, nullptr},
      // 17: the language named in $l against the record's language
      {17, &R::TestLanguageOfWork, nullptr, nullptr},
      // 18: a field's tag changed, with its indicators or subfield codes
      {18, nullptr, &R::ForceChangeTag, nullptr},
      // 21: wrapper characters; correcting removes them
      {21, nullptr, nullptr, &R::CheckWrapperCharacters},
      // 22: testing as kind 21; correcting adds the wrapper characters
      {22, &R::TestWrapperCharacters, &R::AddWrapperCharacters, nullptr},
      // 23: lead characters; correcting removes them
      {23, nullptr, nullptr, &R::CheckLeadCharacters},
      // 24: a capital at the start; correcting capitalizes
      {24, nullptr, nullptr, &R::CheckInitialCapital},
      // 25: subfields after the first free of wrapper characters; correcting removes them
      {25, nullptr, nullptr, &R::CheckLaterSubfieldWrappers},
      // 27: delete a field, a subfield code, or a subfield with a value
      {27, nullptr, &R::ForceDeleteFieldOrSubfield, nullptr},
      // 32: pronoun for the main entry in the name part of 400, 410, 411
      {32, &R::TestPronounMainEntry, nullptr, &R::CheckPronounMainEntry},
      // 33: a blank on each side of every "--"; correcting inserts them
      {33, nullptr, nullptr, &R::CheckBlanksAroundDashes},
      // 37: add a field or subfields
      {37, nullptr, &R::ForceAddFieldOrSubfield, nullptr},
      // 38: a value at positions of one field against one at positions of another
      {38, &R::TestValuesAtPositions, nullptr, nullptr},
      // 39: a value at positions of a field against a literal
      {39, &R::TestValueAgainstLiteral, nullptr, nullptr},
      // 40: a field involved holds a given subfield; correcting replaces it
      {40, nullptr, nullptr, &R::ReplaceSubfieldOfField},
      // 41: a text occurs in a field whose tag lies in a range
      {41, &R::TestTextInTagRange, nullptr, nullptr},
      // 42: date 1 of the 008 equals the year in 260 $c
      {42, &R::TestDate1AgainstImprint, nullptr, nullptr},
      // 43: a subfield holds a given text; correcting replaces it
      {43, nullptr, nullptr, &R::ReplaceTextInSubfield},
      // 45: a subfield holds a valid date in a given format
      {45, &R::TestDateInSubfield, nullptr, nullptr},
      // 46: values at the same positions of two fields or subfields
      {46, &R::TestValuesAtSamePositions, nullptr, nullptr},
      // 47: a subfield's value occurs in a list file
      {47, &R::TestValueInListFile, nullptr, nullptr},
      // 48: the code of given subfields; correcting changes it
      {48, nullptr, nullptr, &R::ChangeSubfieldCodes},
      // 49: characters outside the accepted Latin set
      {49, &R::TestOutsideLatinScript, nullptr, nullptr},
      // 50: a subdivision of 6XX $v or $x replaced, with a genre heading added
      {50, nullptr, nullptr, &R::ReplaceSubdivisionByGenre},
  };
  // The row of each kind number below 64 (its first row), worked out when compiled; others are looked for.
  static constexpr std::array<std::int8_t, 64> kRowOfKind = [] {
    std::array<std::int8_t, 64> rows{};
    rows.fill(-1);
    for (std::size_t i = std::size(kKinds); i-- > 0;)
      if (kKinds[i].Kind >= 0 && kKinds[i].Kind < 64) rows[static_cast<std::size_t>(kKinds[i].Kind)] = static_cast<std::int8_t>(i);
    return rows;
  }();
  if (kind >= 0 && kind < 64) {
    const std::int8_t row = kRowOfKind[static_cast<std::size_t>(kind)];
    return row < 0 ? nullptr : &kKinds[static_cast<std::size_t>(row)];
  }
  const auto at = std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const SpecialKind& k) { return k.Kind == kind; });
  return at == std::end(kKinds) ? nullptr : &*at;
}
