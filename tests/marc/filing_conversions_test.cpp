// Field conversions and edits: 533 $7 and 539, $h insertion, text removal from the front, and
// the caption and number readers.
#include <gtest/gtest.h>

#include <string>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/filing_test_support.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::sf;
using FilingAccess = Utf8MarcRecordFilingTestAccess;

// Each case maps the fixed positions of a 533 $7 string to 539 subfields. The first case shows the
// layout: d goes to $a, 1980 to $b, 1990 to $c, nyu to $d, and a, r, b to $e, $f and $g. The input
// is read the same with or without the leading $7. A blank or cut-short position yields no
// subfield, so "s19" gives only $as and an empty or all-blank $7 gives the empty string.
TEST(FilingConversions, Subfield7To539) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {sf("$7d19801990nyuarb"), sf("$ad$b1980$c1990$dnyu$ea$fr$gb")},
      {"d19801990nyuarb", sf("$ad$b1980$c1990$dnyu$ea$fr$gb")},
      {sf("$7s1985    fr mrb"), sf("$as$b1985$dfr$em$fr$gb")},  // two-letter place, no date 2
      {sf("$7s1985    fr    "), sf("$as$b1985$dfr")},          // its blank trimmed off with the rest
      {sf("$7s198 19uunyu"), sf("$as$c19uu$dnyu")},           // a date of three characters is not made
      {"s19", sf("$as")},
      {"s19851990", sf("$as$b1985$c1990")},
      {"s1985199", sf("$as$b1985")},
      {" 1985", sf("$b1985")},
      {"s1985    n", sf("$as$b1985")},  // one letter is no place code
      {sf("$7"), ""},
      {sf("$7   "), ""},
      {"", ""},
  };
  // A const object is enough, so the conversion does not change the record.
  const Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.Convert533Sfd7To539(c.in), c.out) << c.in;
}

// The reverse conversion always gives fifteen characters here, filling unused positions with
// blanks. A missing or short value is padded with '|': empty input gives '|' first, "198" becomes
// " 198|", an empty $d becomes "|||". A place code longer than three letters is cut to three
// ("nyuk" to "nyu"). Unknown subfields such as $z and $x are skipped, and a repeated $a keeps the
// last value. Text ahead of the first subfield fills the first position.
TEST(FilingConversions, Field539ToSubfield7) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "|              "},
      {sf("$ad$b1980$c1990$dnyu$ea$fr$gb"), "d19801990nyuarb"},
      {sf("$b198"), " 198|          "},
      {sf("$dnyu"), "         nyu   "},
      {sf("$dfr"), "         fr    "},   // place codes are blank-filled
      {sf("$d"), "         |||   "},
      {sf("$dnyuk"), "         nyu   "},
      {sf("$b1985  $e"), " 1985       |  "},
      {sf("$zfoo$as$x9"), "s              "},
      {"s" + sf("$b1985"), "s1985          "},
      {sf("$ax$ay"), "y              "},
  };
  const Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.Convert539To533Sfd7(c.in), c.out) << c.in;
}

// The three inputs fill every position, or leave only the blank after a two-letter place. The trip
// through 539 subfields must therefore give back each octet, including the "fr " blank.
TEST(FilingConversions, RoundTripKeepsThePlaceCode) {
  const Utf8MarcRecordClass r;
  for (const char* data : {"d19801990nyuarb", "s1985    fr mrb", "m19501960xx azr"})
    EXPECT_EQ(r.Convert539To533Sfd7(r.Convert533Sfd7To539(data)), data) << data;
}

// The field text and the current subfield's code after inserting $h into a new field.
std::string withH(const std::string& tag, const std::string& text, const std::string& h, std::string* current = nullptr) {
  // The flag is set before FldAdd, so the subfields are added in the order the text gives them.
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd(tag, "10", sf(text));
  // Given no brackets, the call wraps the text in them. With "[map] extra", the part after "]"
  // stays only when no closing punctuation follows in the field.
  r.FldInsertSubfieldH(h);
  // The subfield code is read right after the insertion, so the check sees where the cursor ends
  // up.
  if (current != nullptr) *current = r.SfdCode();
  return r.FldText();
}

// $h goes after the last title part ($a or $n) and ahead of an ISBD mark such as " :", " /" or "
// ;", which keeps its place. In 245 a final period is always added after $h. In 500 a period
// appears only when the field had one. A field that already has $h is left as it was. An empty
// text still gives "$h[]".
TEST(FilingConversions, InsertSubfieldH) {
  const struct {
    const char* tag;
    const char* text;
    const char* h;
    const char* result;
  } cases[] = {
      {"245", "$aTitle :$bsub /$cby X.", "videorecording", "$aTitle$h[videorecording] :$bsub /$cby X."},
      {"245", "$aTitle /$cby X.", "[map]", "$aTitle$h[map] /$cby X."},
      {"245", "$aTitle", "videorecording", "$aTitle$h[videorecording]."},
      {"245", "$aTitle.", "videorecording", "$aTitle$h[videorecording]."},
      {"245", "$aTitle$nPart 1.", "kit", "$aTitle$nPart 1$h[kit]."},
      {"245", "$aTitle$h[kit].", "map", "$aTitle$h[kit]."},
      {"500", "$aNote.", "map", "$aNote$h[map]."},
      {"500", "$aNote", "map", "$aNote$h[map]"},
      {"500", "$aNote ;", "[map] extra", "$aNote$h[map] ;"},
      {"500", "$aNote", "[map] extra", "$aNote$h[map] extra"},
      {"500", "$aNote", "", "$aNote$h[]"},
      {"245", "$aTitle", "", "$aTitle$h[]."},
  };
  for (const auto& c : cases) {
    std::string current;
    EXPECT_EQ(withH(c.tag, c.text, c.h, &current), sf(c.result)) << c.text;
    // The code must be "h" in every case, even where an existing $h blocked the insertion.
    EXPECT_EQ(current, "h") << c.text;
  }
}

// The 001 text has no subfields. It is left untouched even though it holds " /", a mark that moves
// an inserted $h in data fields.
TEST(FilingConversions, InsertSubfieldHLeavesControlFieldsAlone) {
  Utf8MarcRecordClass r;
  r.FldAdd("001", "", "ocm123 /");
  const std::string before = r.FldText();
  r.FldInsertSubfieldH("map");
  EXPECT_EQ(r.FldText(), before);
}

// The match ignores case and extra blanks, lets "u" plus a combining diaeresis match "U", and
// needs whole words ("Name" is not found in "The Name"). On a match the blanks after the removed
// words go too. With the third flag set, the leading "-, " goes as well. When the words to remove
// are longer than the text, or the text is empty, nothing changes and the result is false.
TEST(FilingConversions, RemoveTextFromFront) {
  const struct {
    const char* remove;
    const char* from;
    bool nulls;
    bool removed;
    const char* rest;
  } cases[] = {
      {"The", "the  Name", false, true, "Name"},
      {"The", "The -, Name", false, true, "-, Name"},
      {"The", "The -, Name", true, true, "Name"},
      {"Uber", "u\xCC\x88" "ber  alles", false, true, "alles"},
      {"the  end", "The end, more", false, true, ", more"},
      {"Name", "The Name", false, false, "The Name"},
      {"The long", "The", false, false, "The"},
      {"The", "", false, false, ""},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    // Without output set to "U" the removal refuses to work, as the next test shows.
    r.setCharacterSetOut("U");
    std::string text = c.from;
    EXPECT_EQ(r.RemoveTextFromFront(c.remove, text, c.nulls), c.removed) << c.from;
    EXPECT_EQ(text, c.rest) << c.from;
  }
}

// Two setups refuse: the default object with no "U" output, and the CorrectionLibrary variant even
// with "U". Each returns false and leaves the text as it was.
TEST(FilingConversions, RemoveTextFromFrontNeedsUtf8AndTheStandardBuild) {
  Utf8MarcRecordClass eightBit;
  std::string text = "The Name";
  EXPECT_FALSE(eightBit.RemoveTextFromFront("The", text, true));
  EXPECT_EQ(text, "The Name");

  Utf8MarcRecordClass library(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  library.setCharacterSetOut("U");
  EXPECT_FALSE(library.RemoveTextFromFront("The", text, true));
  EXPECT_EQ(text, "The Name");
}

// The caption comes back in upper case, with a non-ASCII capital folded ("Ł" to "L"). A combining
// mark ends it, as do a digit, a hyphen or a blank before a number. A period right before digits
// turns into a trailing blank. The slash flag is true only when digits follow the "/". "NO/" gives
// false, and a "/" between two words becomes blanks.
TEST(FilingConversions, TakeCaptionFromFront) {
  const struct {
    const char* in;
    const char* caption;
    bool slash;
    const char* rest;
  } cases[] = {
      {"V.12", "V ", false, "12"},
      {"V. 12", "V", false, " 12"},
      {"NO.", "NO ", false, ""},
      {"V12", "V", false, "12"},
      {"NO/12", "NO", true, "12"},
      {"NO/", "NO", false, ""},
      {"BD/HEFT 3", "BD  HEFT", false, "3"},
      {"NEUE FOLGE 7", "NEUEFOLGE", false, "7"},
      {"\xC5\x81" "ODZ 1", "LODZ", false, "1"},  // a non-ASCII capital gives its folded form
      {"A\xCC\x88" "B 1", "A", false, "B 1"},   // a combining mark ends the caption
      {"T-3", "T", false, "3"},
      {"", "", false, ""},
  };
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  for (const auto& c : cases) {
    std::string text = c.in;
    // Both outputs start with wrong values, so every case checks that the call overwrites them.
    std::string caption = "junk";
    bool slash = true;
    FilingAccess::TakeCaption(r, text, caption, slash);
    EXPECT_EQ(caption, c.caption) << c.in;
    EXPECT_EQ(slash, c.slash) << c.in;
    EXPECT_EQ(text, c.rest) << c.in;
  }
}

// Each number is padded with leading blanks to a width set by the flags ("12" alone gives "   12"
// with the end mark). Only the last four digits of a longer number go into the padded output,
// while the digits output keeps them all ("123456"). The digits output holds the last number read,
// and stays empty when a period, slash or following word ends the number. Whatever the numbers
// leave over comes back as the remaining text.
TEST(FilingConversions, TakeNumbersFromFront) {
  const struct {
    const char* in;
    bool wide;
    bool endMark;
    const char* numbers;
    const char* rest;
    const char* digits;
  } cases[] = {
      {"12-14", false, false, "  12    14", "", "14"},
      {"12-14", true, true, "    12    14", "", "14"},
      {"12", false, true, "   12", "", "12"},
      {"12. 13", false, false, "  12   13", "", "13"},
      {"12.13", false, false, "  12    13", "", "13"},
      {"12. ", false, false, "  12", "", ""},
      {"12. Aufl", false, false, "   12", " Aufl", ""},
      {"12. aufl", false, false, "  12", " aufl", ""},
      {"3 A", false, false, "   3", "A", "3"},
      {"1/ Bd", false, false, "    1", " Bd", ""},
      {"5/", false, false, "   5 ", "", ""},
      {"1/2", false, false, "   1     2", "", "2"},
      {"123456", false, false, "3456", "", "123456"},
      {"", false, true, "", "", ""},
  };
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  for (const auto& c : cases) {
    std::string text = c.in;
    // The preset "junk" values make sure the call writes both outputs, even for empty input.
    std::string numbers = "junk";
    std::string digits = "junk";
    FilingAccess::TakeNumbers(r, text, numbers, c.wide, c.endMark, digits);
    EXPECT_EQ(numbers, c.numbers) << c.in;
    EXPECT_EQ(text, c.rest) << c.in;
    EXPECT_EQ(digits, c.digits) << c.in;
  }
}

}  // namespace
