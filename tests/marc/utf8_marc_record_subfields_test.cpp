// The subfield cursor, finds and values, and subfield editing.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::sf;

// "code=text|..." of the current field's subfields in list order, deleted ones marked "-".
std::string dump(Utf8MarcRecordClass& r) {
  // The cursor is saved so that dump leaves the current subfield where the caller had it. Later
  // checks such as SfdCode() after a dump depend on this.
  const std::int16_t at = r.SfdPointer();
  std::string out;
  // After SfdMoveTop, the first SfdMoveNext lands on the first subfield, so the loop visits every
  // subfield including deleted ones.
  r.SfdMoveTop();
  while (r.SfdMoveNext()) out += (r.SfdDeleted() ? "-" : "") + r.SfdCode() + "=" + r.SfdText() + "|";
  // Restores the cursor saved above, even when the loop ran off the end.
  r.setSfdPointer(at);
  return out;
}

// Each case gives the subfields the split must produce. Text before the first delimiter is
// dropped. An empty subfield is kept only when it is the first one; an empty middle or final one
// is dropped. Leading and trailing blanks are trimmed for tag 500 but kept for 010. Text without a
// delimiter gives no subfields.
TEST(SubfieldSplit, Cases) {
  const struct {
    const char* tag;
    std::string text;
    const char* subfields;
  } cases[] = {
      {"500", "xx" + sf("$aOne$bTwo"), "a=One|b=Two|"},
      {"500", sf("$aOne$c"), "a=One|"},
      {"500", sf("$a$bTwo"), "a=|b=Two|"},
      {"500", sf("$aOne$b$cThree"), "a=One|c=Three|"},
      {"500", sf("$a  One  $b Two "), "a=One|b=Two|"},
      {"010", sf("$a  85-1  $z x "), "a=  85-1  |z= x |"},
      {"500", sf("$a"), "a=|"},
      {"500", "no delimiter", ""},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    // Ordering is switched off so the dump shows the split order, not a resorted one.
    r.setIgnoreSfdOrder(true);
    // FldAdd creates the field first, so FldChange has a field with that tag and indicators to
    // replace.
    r.FldAdd(c.tag, "  ", "");
    r.FldChange(c.tag, "  ", c.text);  // the replace splits the text as given
    EXPECT_EQ(dump(r), c.subfields) << c.text;
  }
}

// Subfield codes that are blank or longer than one character are stored as code 9.
TEST(SubfieldAdd, CodeNineForBadCodes) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  // The blank after the second delimiter is an invalid code, so "Two" is stored under 9; this
  // correction marks the record as modified.
  r.FldAdd("500", "  ", sf("$aOne$ Two"));
  EXPECT_EQ(dump(r), "a=One|9=Two|");
  EXPECT_TRUE(r.MarcRecordModified());

  Utf8MarcRecordClass c;
  // A control field is held as a single subfield coded 9, and adding it this way does not mark the
  // record as modified.
  c.FldAdd("001", "", "ocm1");
  EXPECT_EQ(dump(c), "9=ocm1|");
  EXPECT_FALSE(c.MarcRecordModified());
  // On a control field, SfdAdd with an empty code replaces the single subfield instead of adding a
  // second one.
  c.SfdAdd("", "ocm2");
  EXPECT_EQ(dump(c), "9=ocm2|");

  Utf8MarcRecordClass two;
  two.setIgnoreSfdOrder(true);
  two.FldAdd("500", "  ", sf("$aOne"));
  // The two-character code "ab" is also stored as 9 and marks the record as modified.
  two.SfdAdd("ab", "Two");
  EXPECT_EQ(dump(two), "a=One|9=Two|");
  EXPECT_TRUE(two.MarcRecordModified());
}

// A $6 added after $a is placed first, and the field entry's OrderKey6 is set from it; the exact
// key is pinned below.
TEST(SubfieldAdd, LinkingSubfieldGoesFirst) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$aTitle"));
  r.SfdAdd("6", "880-01");
  EXPECT_EQ(dump(r), "6=880-01|a=Title|");
  EXPECT_EQ(r.FieldEntries()[0].OrderKey6, "\x1F" "6001");
}

// After SfdMoveTop the pointer already equals the field's FirstSfd and the find flag is set. Code
// and text read as empty until the first move, while SfdNorm already returns the normalized first
// subfield.
TEST(SubfieldCursor, TopLoopVisitsEverySubfieldAndBlanksValuesUntilTheFirstMove) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne$bTwo$cThree"));
  ASSERT_TRUE(r.SfdMoveTop());
  EXPECT_EQ(r.SfdPointer(), r.FieldEntries()[0].FirstSfd);
  EXPECT_TRUE(r.SfdWasFound());
  EXPECT_EQ(r.SfdCode(), "");
  EXPECT_EQ(r.SfdText(), "");
  EXPECT_EQ(r.SfdNorm(), r.NormString("One", true));
  r.SfdMoveNext();
  r.SfdMoveNext();
  r.SfdDelete();
  EXPECT_EQ(dump(r), "a=One|-b=Two|c=Three|");
  // SfdFindNext after SfdMoveTop starts behind the first subfield.
  r.SfdMoveTop();
  // The list "ab" fails: $a is passed over from the top position, $b is deleted, and $c is not in
  // the list. The failure sets the pointer to -1, and SfdMoveNext cannot move on from there.
  EXPECT_FALSE(r.SfdFindNext("ab", ""));
  EXPECT_EQ(r.SfdPointer(), -1);
  EXPECT_FALSE(r.SfdMoveNext());
  // SfdMoveBottom lands on the last subfield; Sfdfindprev searches only before it, where there is
  // no other $c.
  r.SfdMoveBottom();
  EXPECT_EQ(r.SfdCode(), "c");
  EXPECT_FALSE(r.Sfdfindprev("c", ""));

  // A field with empty text still has a top position, but no subfield to move to.
  Utf8MarcRecordClass empty;
  empty.FldAdd("500", "  ", "");
  EXPECT_TRUE(empty.SfdMoveTop());
  EXPECT_FALSE(empty.SfdMoveNext());
}

// Finds combine a code list with a search text. "smith" matches "Smith, John" in $a regardless of
// case, while the $d "Smith" is outside the list "ab".
TEST(SubfieldFinds, CodesTextsAndStoredLists) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd("600", "10", sf("$aJones$bX$aSmith, John$dSmith"));
  ASSERT_TRUE(r.SfdFindFirst("ab", "smith"));
  EXPECT_EQ(r.SfdText(), "Smith, John");
  // An empty search text matches any subfield whose code is in the list.
  EXPECT_TRUE(r.SfdFindFirst("ab", ""));
  EXPECT_EQ(r.SfdText(), "Jones");
  // The text of an earlier find is never reused; the list is.
  ASSERT_TRUE(r.SfdFindNext("", ""));
  EXPECT_EQ(r.SfdCode(), "b");
  ASSERT_TRUE(r.SfdFindLast("", ""));
  EXPECT_EQ(r.SfdText(), "Smith, John");
  ASSERT_TRUE(r.SfdFindLast("d", "smith"));
  EXPECT_TRUE(r.Sfdfindprev("a", "jones"));
  // A failed find clears SfdWasFound.
  EXPECT_FALSE(r.SfdFindNext("x", ""));
  EXPECT_FALSE(r.SfdWasFound());

  // With no list stored yet, an empty-list find fails and leaves the pointer where SfdMoveFirst
  // put it.
  Utf8MarcRecordClass fresh;
  fresh.FldAdd("500", "  ", sf("$aOne"));
  fresh.SfdMoveFirst();
  EXPECT_FALSE(fresh.SfdFindFirst("", ""));
  EXPECT_EQ(fresh.SfdPointer(), 0);
}

// SfdTest* calls report whether a matching subfield exists without moving the cursor, clearing the
// find flag or replacing the stored code list.
TEST(SubfieldTests, RestoreCursorAndList) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne$bTwo$cThree"));
  ASSERT_TRUE(r.SfdFindFirst("b", ""));
  const std::int16_t at = r.SfdPointer();
  EXPECT_TRUE(r.SfdTestNext("c"));
  EXPECT_TRUE(r.SfdTestPrev("a"));
  EXPECT_FALSE(r.SfdTestFirst("z"));
  EXPECT_EQ(r.SfdPointer(), at);
  EXPECT_TRUE(r.SfdWasFound());
  // The stored list is still "b" from SfdFindFirst, and no $b follows the current one.
  EXPECT_FALSE(r.SfdFindNext("", ""));  // the stored list is still "b"
}

// With no field, SfdDeleted reads true and SfdBoolean1 false. Setting the pointer past the last
// subfield (5 with one subfield) gives -1 instead of an index.
TEST(SubfieldValues, WithoutACurrentSubfieldAndHelpers) {
  Utf8MarcRecordClass r;
  EXPECT_TRUE(r.SfdDeleted());
  EXPECT_FALSE(r.SfdBoolean1());
  r.FldAdd("500", "  ", sf("$aOne"));
  r.setSfdPointer(5);
  EXPECT_EQ(r.SfdPointer(), -1);
  EXPECT_TRUE(r.SfdDeleted());
  r.setSfdPointer(0);
  r.setSfdBoolean1(true);
  r.setSfdboolean2(true);
  EXPECT_TRUE(r.SfdBoolean1() && r.Sfdboolean2());
  EXPECT_EQ(r.SfdDelim("a"), "\x1F" "a");
  EXPECT_EQ(r.SfdDelim(""), "\x1F");
  // SfdMake trims the code in place through its reference argument and accepts a code that already
  // starts with the delimiter. An empty text gives an empty string.
  std::string code = " b ";
  std::string text = "text";
  EXPECT_EQ(r.SfdMake(code, text), sf("$btext"));
  EXPECT_EQ(code, "b");
  code = "\x1F" "c";
  EXPECT_EQ(r.SfdMake(code, text), sf("$ctext"));
  std::string none;
  EXPECT_EQ(r.SfdMake(code, none), "");
}

// For tag 500, inserting with an empty code or an empty text adds nothing, while 853 accepts an
// empty $a after its $8. Inserts and changes on control field 001 leave its text as it was.
TEST(SubfieldInsert, RulesForEmptyValuesAndControlFields) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne"));
  r.SfdInsertAfter("", "x");
  r.SfdInsertBefore("b", "");
  EXPECT_EQ(dump(r), "a=One|");
  r.FldAdd("853", "20", sf("$81"));
  r.SfdMoveLast();
  r.SfdInsertAfter("a", "");
  EXPECT_EQ(dump(r), "8=1|a=|");
  r.FldAdd("001", "", "x");
  r.SfdInsertAfter("a", "y");
  r.SfdChange("a", "z");
  EXPECT_EQ(r.FldText(), "x");
  r.FldAdd("520", "  ", "");
  // Inserting into an empty field trims the text and leaves the cursor on the new subfield at
  // index 0.
  r.SfdInsertBefore("a", " Summary ");
  EXPECT_EQ(dump(r), "a=Summary|");
  EXPECT_EQ(r.SfdPointer(), 0);
}

// Inserting $b after the last subfield puts it in code order after $a. The reorder is flagged
// once, the tag is noted with a leading blank, and the cursor follows the new $b.
TEST(SubfieldInsert, OutOfOrderInsertMovesOnceAndNotesTheTagOnce) {
  Utf8MarcRecordClass r;
  r.FldAdd("650", " 0", sf("$aCats$vJuvenile$xHistory"));
  EXPECT_EQ(dump(r), "a=Cats|v=Juvenile|x=History|");
  r.SfdMoveLast();
  r.SfdInsertAfter("b", "Kittens");
  EXPECT_EQ(dump(r), "a=Cats|b=Kittens|v=Juvenile|x=History|");
  EXPECT_TRUE(r.SfdOrderChanged());
  EXPECT_EQ(r.FldsWithSfdsOutOfOrder(), " 650");
  EXPECT_EQ(r.SfdCode(), "b");
}

// Shifting the first subfield left, or the last one right, changes nothing. A shift swaps the
// current subfield with its neighbour, and the cursor follows the moved subfield.
TEST(SubfieldShift, LeftAndRight) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd("500", "  ", sf("$aOne$bTwo$cThree"));
  r.SfdMoveFirst();
  r.SfdShiftLeft();
  EXPECT_EQ(dump(r), "a=One|b=Two|c=Three|");
  r.SfdShiftRight();
  EXPECT_EQ(dump(r), "b=Two|a=One|c=Three|");
  EXPECT_EQ(r.SfdCode(), "a");
  r.SfdMoveLast();
  r.SfdShiftRight();
  r.SfdShiftLeft();
  EXPECT_EQ(dump(r), "b=Two|c=Three|a=One|");
}

// Text that starts with a delimiter and code replaces both the code and the text. setSfdCode
// changes only the code, and plain text is trimmed. The cursor stays on the edited subfield
// throughout.
TEST(SubfieldChange, TextAndCodeLetsRestoreTheField) {
  Utf8MarcRecordClass r;
  r.setIgnoreSfdOrder(true);
  r.FldAdd("500", "  ", sf("$aOne$bTwo"));
  r.SfdMoveLast();
  r.setSfdText(sf("$xNew text"));
  EXPECT_EQ(r.FldText(), sf("$aOne$xNew text"));
  r.setSfdCode("b");
  EXPECT_EQ(r.FldText(), sf("$aOne$bNew text"));
  r.setSfdText("  Plain ");
  EXPECT_EQ(r.FldText(), sf("$aOne$bPlain"));
  EXPECT_EQ(r.SfdPointer(), 1);
}

// Deleting twice is the same as once: the field text leaves the subfield out, while the list keeps
// it marked as deleted.
TEST(SubfieldDelete, MarksAndLeavesOutputs) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne$bTwo"));
  r.SfdMoveLast();
  r.SfdDelete();
  r.SfdDelete();
  EXPECT_TRUE(r.SfdDeleted());
  EXPECT_EQ(r.FldText(), sf("$aOne"));
  EXPECT_EQ(dump(r), "a=One|-b=Two|");
}

// Deleting a bracketed $h passes its trailing punctuation, such as " :", to the subfield before
// it. Without brackets, or without punctuation, nothing is passed on. The cursor keeps the index
// the $h had.
TEST(SubfieldDelete, GeneralMaterialDesignationHandsItsPunctuationOn) {
  const struct {
    std::string h;
    std::string after;
  } cases[] = {
      {"[sound recording] :", sf("$aTitle :$bsubtitle")},
      {"[sound recording]", sf("$aTitle$bsubtitle")},
      {"sound recording :", sf("$aTitle$bsubtitle")},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    r.FldAdd("245", "10", sf("$aTitle$h") + c.h + sf("$bsubtitle"));
    ASSERT_TRUE(r.SfdFindFirst("h", ""));
    const std::int16_t h = r.SfdPointer();
    r.SfdDelete();
    EXPECT_EQ(r.FldText(), c.after) << c.h;
    EXPECT_EQ(r.SfdPointer(), h) << c.h;
  }
  // Unlike a plain delete, the $h is gone from the list altogether: the dump has no marked entry,
  // and the saved index now holds $b.
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$aTitle$h[sound recording] :$bsubtitle"));
  r.SfdFindFirst("h", "");
  r.SfdDelete();
  EXPECT_EQ(dump(r), "a=Title :|b=subtitle|");
  EXPECT_EQ(r.SfdCode(), "b");
}

}  // namespace
