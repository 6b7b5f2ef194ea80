// Field editing: adding with placement, inserts, the field replace, deletion, shifts, flags.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::liveTags;
using marc_test::sf;

// Each tag here has a blank or a hyphen in it, or is not three characters long. Every add is
// refused, so the count stays 0 and FldPointer keeps -1, the value for no current field.
TEST(FldAdd, RefusesTagsNeitherOfDigitsNorOfLetters) {
  Utf8MarcRecordClass r;
  for (const char* tag : {"2 5", "C t", "2-5", "2450", "CATS", "45", ""}) r.FldAdd(tag, "10", "x");
  EXPECT_EQ(r.FldCount(), 0);
  EXPECT_EQ(r.FldPointer(), -1);
}

// Text without a leading delimiter gains $a. A one-character indicator is padded with a blank and
// a longer one is cut to two. The pair holding octet 0xB2 becomes two blanks. A control field such
// as 001 keeps no indicators and loses its leading delimiter and code. Empty text stays empty.
TEST(FldAdd, TidiesIndicatorsAndText) {
  const struct {
    const char* tag;
    const char* ind;
    std::string text;
    const char* storedInd;
    std::string storedText;
  } cases[] = {
      {"245", "10", "Title", "10", sf("$aTitle")},
      {"245", "1", sf("$aTitle"), "1 ", sf("$aTitle")},
      {"245", "1x", sf("$aTitle"), "1x", sf("$aTitle")},
      {"245", "X\xB2", sf("$aTitle"), "  ", sf("$aTitle")},
      {"245", "123", sf("$aTitle"), "12", sf("$aTitle")},
      {"001", "12", sf("$aocm1"), "", "ocm1"},
      {"500", "  ", "", "  ", ""},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    r.FldAdd(c.tag, c.ind, c.text);
    ASSERT_EQ(r.FldCount(), 1) << c.tag;
    EXPECT_EQ(r.FieldEntries()[0].Indicators, c.storedInd) << c.tag;
    EXPECT_EQ(r.FldText(), c.storedText) << c.tag;
    // Every add leaves the new field current and marked changed.
    EXPECT_TRUE(r.FldChanged());
  }
}

// The $6 link names the field's own tag, so the field is stored under 880.
TEST(FldAdd, LinkedFieldUnderItsOwnTagIsStoredAs880) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$6245-01$aTitle"));
  EXPECT_EQ(r.FldTag(), "880");
}

TEST(FldAdd, Fixes008Length) {
  Utf8MarcRecordClass b;
  // A 39-octet 008 in the default format gains one blank to reach 40.
  b.FldAdd("008", "", std::string(39, 'x'));
  EXPECT_EQ(b.FldText(), std::string(39, 'x') + " ");
  Utf8MarcRecordClass h;
  // A holdings (H) 008 holds 32 octets, so the 40 given are cut to 32.
  Utf8MarcRecordClassTestAccess::SetFormat(h, "H");
  h.FldAdd("008", "", std::string(40, 'x'));
  EXPECT_EQ(h.FldText().size(), 32u);
}

TEST(FldAdd, PlacesByOrderKeyOrReportsWithMakeNoChange) {
  Utf8MarcRecordClass r;
  r.FldAdd("650", " 0", sf("$aCats"));
  r.FldAdd("100", "1 ", sf("$aSmith"));
  r.FldAdd("245", "10", sf("$aTitle"));
  // Fields are placed by order key, not by arrival, so 650, 100, 245 come out as 100 245 650.
  // Moving a field marks the record modified and leaves FldsOutOfOrder false, and the cursor stays
  // on the last field added.
  EXPECT_EQ(liveTags(r), "100 245 650");
  EXPECT_TRUE(r.MarcRecordModified());
  EXPECT_FALSE(r.FldsOutOfOrder());
  EXPECT_EQ(r.FldTag(), "245");

  Utf8MarcRecordClass n;
  // With MakeNoChange the arrival order is kept and reported by FldsOutOfOrder, and the record is
  // not marked modified.
  n.setMakeNoChange(true);
  n.FldAdd("650", " 0", sf("$aCats"));
  n.FldAdd("100", "1 ", sf("$aSmith"));
  n.FldAdd("245", "10", sf("$aTitle"));
  EXPECT_EQ(liveTags(n), "650 100 245");
  EXPECT_TRUE(n.FldsOutOfOrder());
  EXPECT_FALSE(n.MarcRecordModified());

  Utf8MarcRecordClass t;
  // With the field-order test off the arrival order is kept as well, and FldsOutOfOrder still
  // reports it.
  t.setTestFieldOrder(false);
  t.FldAdd("245", "10", sf("$aTitle"));
  t.FldAdd("100", "1 ", sf("$aSmith"));
  EXPECT_EQ(liveTags(t), "245 100");
  EXPECT_TRUE(t.FldsOutOfOrder());
}

TEST(FldAdd, EqualKeysKeepArrivalOrderUnlessForcedFirst) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne"));
  r.FldAdd("500", "  ", sf("$aTwo"));
  // The fourth argument true puts the field ahead of others with an equal key; without it, equal
  // keys keep their arrival order.
  r.FldAdd("500", "  ", sf("$aThree"), true);
  std::string texts;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) texts += r.FldText().substr(2) + " ";
  EXPECT_EQ(texts, "Three One Two ");
}

TEST(FldAdd, LinkedPairStandsTogetherInEitherOrder) {
  // The 245 and the 880 that link to each other end up adjacent, with the 880 right after the 245,
  // whichever arrives first. The 246 added later goes after the pair, not between them.
  for (bool pairFirst : {true, false}) {
    Utf8MarcRecordClass r;
    r.FldAdd("100", "1 ", sf("$aSmith"));
    r.FldAdd("650", " 0", sf("$aCats"));
    if (pairFirst) r.FldAdd("245", "10", sf("$6880-01$aTitle"));
    r.FldAdd("880", "10", sf("$6245-01$aTitre"));
    if (!pairFirst) r.FldAdd("245", "10", sf("$6880-01$aTitle"));
    r.FldAdd("246", "1 ", sf("$aOther"));
    EXPECT_EQ(liveTags(r), "100 245 880 246 650") << pairFirst;
  }
}

TEST(FldInsert, AfterAndBeforeByNeighbourKeys) {
  Utf8MarcRecordClass r;
  r.FldAdd("100", "1 ", sf("$aSmith"));
  r.FldAdd("500", "  ", sf("$aNote"));
  r.FldMoveLast(true);
  // 504 sorts after the current 500 and nothing follows it, so it goes right after. This path
  // leaves FldChanged false, and the plain text gains $a.
  r.FldInsertAfter("504", "  ", "Bibliography");
  EXPECT_EQ(liveTags(r), "100 500 504");
  EXPECT_FALSE(r.FldChanged());
  EXPECT_EQ(r.FldText(), sf("$aBibliography"));
  r.FldInsertAfter("245", "10", "Title");  // belongs earlier: added in order
  EXPECT_EQ(liveTags(r), "100 245 500 504");
  EXPECT_TRUE(r.FldChanged());
  r.FldMoveFirst(true);
  r.FldInsertAfter("650", " 0", "Cats");  // beyond the successor: added in order
  EXPECT_EQ(liveTags(r), "100 245 500 504 650");
  r.FldMoveFirst(true);
  // 010 sorts before the current 100, so it becomes both the first field and the current one.
  r.FldInsertBefore("010", "  ", "123");
  EXPECT_EQ(liveTags(r), "010 100 245 500 504 650");
  EXPECT_EQ(r.FldPointer(), r.FldFirst());
  r.FldInsertBefore("245", "1X", "Bad");  // bad indicators: nothing
  EXPECT_EQ(r.FldCount(), 6);
}

TEST(FldReplace, RetagMovesOnlyWhenTheKeyNoLongerFits) {
  // Rules ordering 600-699 by tag: the 600 becomes a 650 after the 610.
  Utf8MarcRecordClass byTag;
  byTag.ClearFldOrder("B");
  byTag.SetFldOrder("B", "001", "999", 6);
  byTag.FldAdd("600", "10", sf("$aSmith"));
  byTag.FldAdd("610", "20", sf("$aAcme"));
  byTag.FldMoveFirst(true);
  const std::int16_t old = byTag.FldPointer();
  // The new key sorts after the 610, so a new entry is linked after it. The old entry is left
  // marked deleted, and the cursor follows to the new entry.
  byTag.setFldTag("650");
  EXPECT_EQ(liveTags(byTag), "610 650");
  EXPECT_TRUE(byTag.FieldEntries()[static_cast<std::size_t>(old)].Deleted);
  EXPECT_EQ(byTag.FldTag(), "650");

  // Built-in rules order 600-655 by second indicator: the field stays in its entry.
  Utf8MarcRecordClass builtIn;
  builtIn.FldAdd("600", "10", sf("$aSmith"));
  builtIn.FldAdd("610", "20", sf("$aAcme"));
  builtIn.FldMoveFirst(true);
  const std::int16_t same = builtIn.FldPointer();
  // The second indicator is still 0, as on the 610, so the key still fits and neither the entry
  // nor the cursor changes.
  builtIn.setFldTag("650");
  EXPECT_EQ(liveTags(builtIn), "650 610");
  EXPECT_EQ(builtIn.FldPointer(), same);
  // setFldInd keeps second indicator 0, so the field stays in its entry.
  builtIn.setFldInd("20");
  EXPECT_EQ(builtIn.FldPointer(), same);
  EXPECT_EQ(builtIn.FldInd(), "20");
  // setFldInd1 replaces only the first indicator: 20 becomes 10.
  builtIn.setFldInd1("1");
  EXPECT_EQ(builtIn.FldInd(), "10");
  EXPECT_EQ(builtIn.FldPointer(), same);
  builtIn.setFldInd2("4");  // a new key that no longer fits before the 610
  EXPECT_EQ(liveTags(builtIn), "610 650");
  // A tag with a blank is refused and the tag stays 650.
  builtIn.setFldTag("6 0");
  EXPECT_EQ(builtIn.FldTag(), "650");
}

TEST(FldReplace, PreservesLeadingNumericSubfields) {
  Utf8MarcRecordClass r;
  r.setPreserveLeadingNumericSubfields(true);
  r.setIgnoreSfdOrder(true);
  r.FldAdd("100", "1 ", sf("$6880-01$8 1\\c$aSmith"));
  // With the switch on, the leading $6 and $8 subfields survive the replace ahead of the new $a.
  // The $8 text loses its leading blank.
  r.setFldText(sf("$aJones"));
  EXPECT_EQ(r.FldText(), sf("$6880-01$81\\c$aJones"));
}

TEST(FldReplace, EmptyTextDeletesEverySubfield) {
  Utf8MarcRecordClass r;
  r.FldAdd("500", "  ", sf("$aOne$bTwo"));
  // Empty text deletes every subfield but leaves the field itself live.
  r.setFldText("");
  EXPECT_EQ(r.FldCount(), 1);
  EXPECT_FALSE(r.FldDeleted());
  EXPECT_EQ(r.FldText(), "");
  // Text without a delimiter gains $a, as in FldAdd.
  r.setFldText("Plain");
  EXPECT_EQ(r.FldText(), sf("$aPlain"));
}

TEST(FldShift, UpAndDownWithinEqualKeys) {
  Utf8MarcRecordClass r;
  r.FldAdd("100", "1 ", sf("$aSmith"));
  r.FldAdd("500", "  ", sf("$aOne"));
  r.FldAdd("500", "  ", sf("$aTwo"));
  r.FldMoveLast(true);
  // The two 500s share a key, so Two passes One and now follows the 100.
  r.FldShiftUp();
  EXPECT_EQ(r.FldPrevTag(), "100");
  r.FldShiftUp();  // a different key before it
  EXPECT_EQ(r.FldPrevTag(), "100");
  // Shifting down passes One again, so Two is last. FldNextTag gives an empty string when no field
  // follows.
  r.FldShiftDown();
  EXPECT_EQ(r.FldNextTag(), "");
  EXPECT_EQ(r.FldText(), sf("$aTwo"));
  r.FldMoveFirst(true);
  // Shifting up the first field changes nothing.
  r.FldShiftUp();
  EXPECT_EQ(liveTags(r), "100 500 500");
}

TEST(FieldFlags, ClearAllAndFreeFlags) {
  Utf8MarcRecordClass r;
  r.FldAdd("100", "1 ", sf("$aSmith"));
  r.FldAdd("245", "10", sf("$aTitle"));
  r.setFldBoolean1(true);
  EXPECT_TRUE(r.FldBoolean1());
  // FldChangedClearAll clears every field's changed flag and leaves no current field.
  r.FldChangedClearAll();
  EXPECT_EQ(r.FldPointer(), -1);
  r.FldMoveTop();
  while (r.FldMoveNext(true)) EXPECT_FALSE(r.FldChanged());
  r.FldMoveFirst(true);
  r.FldDelete();
  // The field still reads as deleted after FldUndelete, and CountWithStack gives 0.
  r.FldUndelete();
  EXPECT_TRUE(r.FldDeleted());
  EXPECT_EQ(r.CountWithStack(), 0);
}

// SfdUndelete writes the subfield's deleted mark as SfdDelete does, without marking the field
// changed; a deleted subfield stays deleted.
TEST(FieldFlags, SfdUndeleteMarksTheSubfieldDeleted) {
  Utf8MarcRecordClass r;
  r.FldAdd("650", " 0", sf("$aDogs$xHistory$y1900."));
  // Clearing the flags first lets the test show that SfdUndelete marks nothing changed.
  r.FldChangedClearAll();
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  ASSERT_TRUE(r.SfdFindFirst("x", ""));
  r.SfdUndelete();
  EXPECT_TRUE(r.SfdDeleted());
  EXPECT_FALSE(r.FldChanged());
  // FldText leaves out the deleted $x.
  EXPECT_EQ(r.FldText(), sf("$aDogs$y1900."));
  ASSERT_TRUE(r.SfdFindFirst("y", ""));
  r.SfdDelete();
  // Deleting and then undeleting $y leaves it deleted too, so only $a remains.
  r.SfdUndelete();
  EXPECT_TRUE(r.SfdDeleted());
  EXPECT_EQ(r.FldText(), sf("$aDogs"));
}

}  // namespace

namespace {

// FieldTextEquals compares with the text FldText gives, deleted subfields left out.
TEST(FieldTextEquals, ComparesWithTheFieldText) {
  Utf8MarcRecordClass r;
  r.FldAdd("001", "", "ocm1");
  r.FldAdd("650", " 0", sf("$aDogs$xHistory$y1900."));
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  ASSERT_TRUE(r.SfdFindFirst("x", ""));
  r.SfdDelete();
  const std::int16_t subject = r.FldPointer();
  ASSERT_TRUE(r.FldFindFirst("001", ""));
  const std::int16_t control = r.FldPointer();
  // Only the exact live text matches. The deleted $x, a missing or extra final octet, another code
  // and the empty string all differ. The 001 compares without a delimiter, and -1 and 9, which lie
  // outside the two entries, give false.
  const struct {
    std::int16_t field;
    std::string text;
    bool equal;
  } cases[] = {
      {subject, sf("$aDogs$y1900."), true},     {subject, sf("$aDogs$xHistory$y1900."), false},
      {subject, sf("$aDogs$y1900"), false},     {subject, sf("$aDogs$y1900.x"), false},
      {subject, sf("$aDogs$z1900."), false},    {subject, "", false},
      {control, "ocm1", true},                  {control, "ocm", false},
      {static_cast<std::int16_t>(-1), "", false}, {static_cast<std::int16_t>(9), "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.FieldTextEquals(c.field, c.text), c.equal) << c.field << " " << c.text;
  // The same holds with the field made current and compared with its own FldText.
  r.setFldPointer(subject);
  EXPECT_TRUE(r.FieldTextEquals(subject, r.FldText()));
}

}  // namespace
