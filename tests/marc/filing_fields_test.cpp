// Filing forms of the current field and of the current subfield.
#include <gtest/gtest.h>

#include <string>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::sf;

// Builds a record holding only this field, with indicators "1 ", and returns that field's filing
// form.
std::string fieldForm(const std::string& tag, const std::string& text, bool includeC = false) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd(tag, "1 ", sf(text));
  return r.FldSortingForm(includeC);
}

// Each filed subfield keeps its code, with text in upper case and closing punctuation dropped. A
// blank inside a surname goes ("VANBUREN"), and in the 651 case the closing parenthesis goes too.
// $d takes the person-date form and $y the chronological form, and subfields are joined by one or
// two blanks.
TEST(FilingFields, FieldForms) {
  const struct {
    const char* tag;
    const char* text;
    bool includeC;
    const char* form;
  } cases[] = {
      {"100", "$aSmith, John,$d1900-1950.", false, "$aSMITH, JOHN $d190000D804900"},
      {"100", "$aVan Buren, Martin,$d1782-1862.", false, "$aVANBUREN, MARTIN $d178200D813700"},
      // A fuller form moves behind the dates.
      {"100", "$aSmith, John$q(John Albert),$d1900-1950.", false, "$aSMITH, JOHN $d190000D804900 $qJOHN ALBERT"},
      // A title or a redundant $c only with the flag, as its normalized text.
      {"100", "$aSmith, John,$cSir,$d1900-1950.", true, "$aSMITH, JOHN $d190000D804900 $cSIR"},
      {"100", "$aSmith, John,$cSir,$d1900-1950.", false, "$aSMITH, JOHN $d190000D804900"},
      // Held subfields reach the form only through a later $d.
      {"100", "$aSmith, John,$d1900-1950$q(John Albert)$cSir", true, "$aSMITH, JOHN $d190000D804900"},
      // Without $d: two-blank separators.
      {"100", "$aSmith, John$q(John Albert)$cSir", false, "$aSMITH, JOHN  $qJOHN ALBERT  $cSIR"},
      {"111", "$aConference$q(Extra)", false, "$aCONFERENCE $qEXTRA"},
      {"110", "$aUnited States.$bCongress.$kSelections.", false, "$aUNITED STATES $bCONGRESS  $kSELECTIONS"},
      {"100", "$aSmith, John.$tWorks.$kSelections.", false, "$aSMITH, JOHN  $tWORKS $kSELECTIONS"},
      {"100", "$aSmith, John,$eauthor.$4aut", false, "$aSMITH, JOHN $eAUTHOR"},  // $4 is not filed
      {"110", "$aBody,$cLondon", false, "$aBODY  $cLONDON"},
      {"651", "$aParis (France)$vMaps.", false, "$aPARIS (FRANCE $vMAPS"},
      {"650", "$aWorld War, 1939-1945$zFrance$y1944 June 6.", false,
       "$aWORLD WAR, 1939 1945 $zFRANCE $y1944E0606D8055"},
      {"600", "$aSmith, John,$d1900-1950$xHomes$y20th century.", false,
       "$aSMITH, JOHN $d190000D804900 $xHOMES $y1900D8000"},
  };
  for (const auto& c : cases) EXPECT_EQ(fieldForm(c.tag, c.text, c.includeC), c.form) << c.text;
}

// The form without dates is a prefix of both others, so it sorts first. After "JOHN " the title
// form has a blank (0x20) where the dates form has '$' (0x24), so the title form sorts before it.
TEST(FilingFields, NameAndTitleFilesBeforeNameWithDates) {
  const std::string withTitle = fieldForm("100", "$aSmith, John.$tWorks.");
  const std::string withDates = fieldForm("100", "$aSmith, John,$d1900-1950.");
  const std::string plain = fieldForm("100", "$aSmith, John.");
  EXPECT_LT(plain, withTitle);
  EXPECT_LT(withTitle, withDates);
}

TEST(FilingFields, SubfieldForms) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd("100", "1 ", sf("$aVan Buren, Martin,$d1782-1862.$tLetters"));
  r.SfdFindFirst("a", "");
  // With true the blank inside "Van Buren" is dropped; with false it stays.
  EXPECT_EQ(r.SfdSortingForm(true), "VANBUREN, MARTIN");
  EXPECT_EQ(r.SfdSortingForm(false), "VAN BUREN, MARTIN");
  r.SfdFindFirst("d", "");
  EXPECT_EQ(r.SfdSortingForm(false), "178200D813700");
  r.SfdFindFirst("t", "");
  EXPECT_EQ(r.SfdSortingForm(true), "LETTERS");
  // A pointer of -1 means no current subfield, so the form is empty.
  r.setSfdPointer(-1);
  EXPECT_EQ(r.SfdSortingForm(true), "");

  // A record with no field gives empty forms at both levels.
  Utf8MarcRecordClass empty;
  EXPECT_EQ(empty.SfdSortingForm(true), "");
  EXPECT_EQ(empty.FldSortingForm(true), "");
}

TEST(FilingFields, FieldFormKeepsTheSubfieldCursor) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd("100", "1 ", sf("$aSmith, John$q(John Albert)$cSir,$d1900-1950."));
  r.SfdFindFirst("q", "");
  const std::int16_t at = r.SfdPointer();
  // Making the field form must walk the subfields, yet both the pointer and the code must be as
  // they were before the call.
  r.FldSortingForm(true);
  EXPECT_EQ(r.SfdPointer(), at);
  EXPECT_EQ(r.SfdCode(), "q");
}

}  // namespace
