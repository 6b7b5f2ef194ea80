// Order keys of fields under the built-in rules, paired 880 keys and the subfield-order test.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::liveTags;
using marc_test::sf;

// The stored key (main part followed by the secondary part) of a field added to a record of
// the format whose rules have been completed as a load completes them.
std::string keyOf(Utf8MarcRecordClass& r, const std::string& tag, const std::string& ind, const std::string& text) {
  // The new field becomes current, so its entry is read through FldPointer.
  r.FldAdd(tag, ind, text);
  const auto& f = r.FieldEntries()[static_cast<std::size_t>(r.FldPointer())];
  return f.OrderKey + f.OrderKey6;
}

struct KeyCase {
  const char* tag;
  const char* ind;
  std::string text;
  std::string key;
};

// Each case gets a fresh record, so earlier adds cannot affect its key; nuc feeds the institution
// codes used by the local method.
void checkKeys(const char* format, const std::vector<KeyCase>& cases, const std::string& nuc = "") {
  for (const KeyCase& c : cases) {
    Utf8MarcRecordClass r;
    Utf8MarcRecordClassTestAccess::SetFormat(r, format);
    Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, format);
    r.setNuc(nuc);
    EXPECT_EQ(keyOf(r, c.tag, c.ind, c.text), c.key) << format << " " << c.tag << " " << c.text;
  }
}

TEST(OrderKey, BibliographicBuiltInRules) {
  // Each key starts with a three-digit group, followed by what the rule picks: the whole tag for
  // 100 and 245, the first tag digit for 500, and the second indicator for 650. The same 650 with
  // indicator 7 keys differently according to its $2 text.
  checkKeys("B", {
                     {"100", "1 ", sf("$aSmith"), "001100"},
                     {"245", "10", sf("$aTitle"), "001245"},
                     {"500", "  ", sf("$aNote"), "0025"},
                     {"650", " 0", sf("$aCats"), "0030"},
                     {"650", " 7", sf("$aCats$2mesh"), "00372"},
                     {"650", " 7", sf("$aCats$2fast$0x"), "0037fast"},
                     {"654", "  ", sf("$aCats$2lcsh"), "003\xFF" "0"},
                     {"653", "  ", sf("$aCats"), "0039"},
                     {"656", "  ", sf("$aCats"), "004656"},
                     {"700", "1 ", sf("$aSmith"), "0057 "},
                     {"710", "2 ", sf("$aAcme$tWorks"), "0067T"},
                     {"856", "40", sf("$uhttp://x"), "0108"},
                     {"705", "  ", sf("$aX"), "0117"},
                     {"000", "  ", sf("$aX"), "0110"},
                 });
}

TEST(OrderKey, SortingIndicatorFor653) {
  Utf8MarcRecordClass r;
  // The setting replaces the sort value of a 653, which keys as 0039 by default.
  r.setSortingIndicatorFor653Field("4");
  EXPECT_EQ(keyOf(r, "653", "  ", sf("$aCats")), "0034");
}

TEST(OrderKey, AuthorityBuiltInRules) {
  Utf8MarcRecordClass probe;
  // The heading part of each expected authority key is NormString of the name.
  const std::string smith = probe.NormString("Smith, John", true);
  // A tracing keys on the first octet of its $w after the group and tag digit, or n when $w is
  // missing, then on the normalized heading; $5 does not change the key.
  checkKeys("A", {
                     {"400", "1 ", sf("$wnnaa$aSmith, John"), "0024n" + smith},
                     {"500", "1 ", sf("$wg$aSmith, John$5DLC"), "0035g" + smith},
                     {"500", "1 ", sf("$aSmith, John"), "0035n" + smith},
                     {"670", "  ", sf("$aSource"), "010670"},
                     {"700", " 0", sf("$aSmith"), "0110"},
                     {"100", "1 ", sf("$aSmith"), "001100"},
                 });
}

TEST(OrderKey, LocalMethodByInstitutionCodes) {
  // With institution codes set, a $5 of DLC or DLC-R adds 6, OCoLC or no $5 adds 9, and XYZ,
  // written in parentheses in the list, adds 5.
  checkKeys("A",
            {
                {"642", "  ", sf("$a1$5DLC"), "0056426"},
                {"642", "  ", sf("$a1$5DLC-R"), "0056426"},
                {"642", "  ", sf("$a1$5OCoLC"), "0056429"},
                {"642", "  ", sf("$a1"), "0056429"},
                {"642", "  ", sf("$a1$5XYZ"), "0056425"},
            },
            "DLC DNLM (XYZ)");
  // With no institution codes the key stops after the tag.
  checkKeys("A", {{"642", "  ", sf("$a1$5DLC"), "005642"}});
}

TEST(OrderKey, HoldingsLinkNumbers) {
  // The $8 link number is padded to three digits before any point: none gives 000, 1 gives 001 and
  // 12.3\p gives 012.3\p. A number with a point gains the tag, and 1234 stays as it is.
  checkKeys("H", {
                     {"853", "20", sf("$aAbc"), "002000"},
                     {"853", "20", sf("$81$aAbc"), "002001"},
                     {"853", "20", sf("$81.2$aAbc"), "002001.2853"},
                     {"853", "20", sf("$812.3\\p$aAbc"), "002012.3\\p853"},
                     {"853", "20", sf("$81234$aAbc"), "0021234"},
                     {"852", "  ", sf("$aX"), "001852"},
                 });
}

TEST(OrderKey, Paired880AndOccurrenceNumbers) {
  const std::string m = "\x1F" "6";
  // A paired field keys under the 245, followed by $6 and a three-digit occurrence: 01 gives 001
  // and 1234 keeps 234. The trailing /(3/r part adds a blank and G. Occurrence 00 keys as 000 on
  // an 880 but adds nothing on a 245, the same as no occurrence.
  checkKeys("B", {
                     {"245", "10", sf("$6880-01$aTitle"), "001245" + m + "001"},
                     {"880", "10", sf("$6245-01/(3/r$aTitle"), "001245" + m + "001 G"},
                     {"880", "10", sf("$6245-00$aTitle"), "001245" + m + "000"},
                     {"245", "10", sf("$6880-1234$aTitle"), "001245" + m + "234"},
                     {"245", "10", sf("$6880-00$aTitle"), "001245"},
                     {"245", "10", sf("$6880$aTitle"), "001245"},
                 });
  // Without pairing an 880 keys under its own tag.
  Utf8MarcRecordClass r;
  // Format B's rules are replaced by one rule of method 2, under which the 880 keys by its own
  // first tag digit.
  r.ClearFldOrder("B");
  r.SetFldOrder("B", "001", "999", 2);
  EXPECT_EQ(keyOf(r, "880", "10", sf("$6245-01$aTitre")), "0018");
}

TEST(OrderKey, PairedLcTreatsSubject880AsSecondIndicator0) {
  Utf8MarcRecordClass r;
  // A rule for 880 alone with method 10 turns on Paired880Lc. The subject 880 with second
  // indicator 4 then keys as indicator 0, giving 0030 against 0034 under the built-in rules.
  r.SetFldOrder("B", "880", "880", 10);
  ASSERT_TRUE(r.Paired880Lc("B"));
  EXPECT_EQ(keyOf(r, "880", " 4", sf("$6650-02$aGatos")), "0030\x1F" "6002 G");
  Utf8MarcRecordClass plain;
  EXPECT_EQ(keyOf(plain, "880", " 4", sf("$6650-02$aGatos")), "0034\x1F" "6002 G");
}

TEST(FieldPlacement, ALoadedOrderIsKeptAndALateMainEntryMovesForward) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$aTitle"));
  r.FldAdd("100", "1 ", sf("$aSmith"));
  // The late 100 moves ahead of the 245. The record is marked modified, yet the order is not
  // reported as out of order.
  EXPECT_EQ(liveTags(r), "100 245");
  EXPECT_TRUE(r.MarcRecordModified());
  EXPECT_FALSE(r.FldsOutOfOrder());
}

// Codes of the current field's live subfields in list order.
std::string codes(Utf8MarcRecordClass& r) {
  std::string out;
  // SfdMoveTop leaves the subfield cursor ahead of the first subfield, so the loop's first
  // SfdMoveNext visits it.
  r.SfdMoveTop();
  while (r.SfdMoveNext())
    if (!r.SfdDeleted()) out += r.SfdCode();
  return out;
}

TEST(SubfieldOrder, SubfieldAHopsInFrontOfB) {
  Utf8MarcRecordClass r;
  r.FldAdd("245", "10", sf("$bsubtitle"));
  // An $a added after $b moves in front and stays current. SfdOrderChanged is set, and the field
  // list names the tag with a leading blank.
  r.SfdAdd("a", "Title");
  EXPECT_EQ(r.SfdCode(), "a");
  EXPECT_EQ(codes(r), "ab");
  EXPECT_TRUE(r.SfdOrderChanged());
  EXPECT_EQ(r.FldsWithSfdsOutOfOrder(), " 245");

  Utf8MarcRecordClass n;
  // MakeNoChange keeps the order and reports it, but sets no changed flag.
  n.setMakeNoChange(true);
  n.FldAdd("245", "10", sf("$bsubtitle"));
  n.SfdAdd("a", "Title");
  EXPECT_EQ(codes(n), "ba");
  EXPECT_TRUE(n.SubfieldsOutOfOrder());
  EXPECT_FALSE(n.SfdOrderChanged());
  EXPECT_EQ(n.FldsWithSfdsOutOfOrder(), " 245");
}

TEST(SubfieldOrder, PatternGroupsOfA100) {
  const std::pair<const char*, const char*> cases[] = {
      {"$aSmith$eauthor$uInst", "aeu"},  // $u after $e: in place
      {"$aSmith$uInst$eauthor", "aeu"},  // $e after $u moves forward
      {"$aSmith$tWorks$gSelections", "atg"},  // $g after $t stays in the title group
      {"$aSmith$tWorks$d1900", "adt"},  // $d after $t belongs to the name group
      {"$aSmith$wx$bJr", "abw"},
  };
  for (const auto& [text, expected] : cases) {
    Utf8MarcRecordClass r;
    // Each 100 is reordered on add by its pattern groups.
    r.FldAdd("100", "1 ", sf(text));
    EXPECT_EQ(codes(r), expected) << text;
  }
}

TEST(SubfieldOrder, WMovesWithoutFlags) {
  Utf8MarcRecordClass r;
  Utf8MarcRecordClassTestAccess::SetFormat(r, "A");
  // $w moves to the front of a 400 without any flag or list entry.
  r.FldAdd("400", "1 ", sf("$aSmith$wnnaa"));
  EXPECT_EQ(codes(r), "wa");
  EXPECT_FALSE(r.SfdOrderChanged());
  EXPECT_EQ(r.FldsWithSfdsOutOfOrder(), "");
}

TEST(SubfieldOrder, IgnoreAndTestSwitches) {
  Utf8MarcRecordClass ignore;
  // Ignoring subfield order leaves the order as given and reports nothing.
  ignore.setIgnoreSfdOrder(true);
  ignore.FldAdd("245", "10", sf("$bsub$aTitle"));
  EXPECT_EQ(codes(ignore), "ba");
  EXPECT_FALSE(ignore.SubfieldsOutOfOrder());
  EXPECT_FALSE(ignore.SfdOrderChanged());

  Utf8MarcRecordClass noTest;
  // With the test off the order is kept but still reported for every such field, so the list reads
  // 245 then 100.
  noTest.setTestSubfieldOrder(false);
  noTest.FldAdd("245", "10", sf("$bsub$aTitle"));
  noTest.FldAdd("100", "1 ", sf("$dx$aSmith"));
  EXPECT_EQ(codes(noTest), "da");
  EXPECT_TRUE(noTest.SubfieldsOutOfOrder());
  EXPECT_EQ(noTest.FldsWithSfdsOutOfOrder(), " 245 100");
}

TEST(SubfieldOrder, LanguageBeforeFormInAUniformTitle) {
  Utf8MarcRecordClass r;
  // In a 130, $l moves before $k; the same subfields in a 500 keep their order.
  r.FldAdd("130", " 0", sf("$aBible$kSelections$lLatin"));
  EXPECT_EQ(codes(r), "alk");
  r.FldAdd("500", "  ", sf("$aBible$kSelections$lLatin"));
  EXPECT_EQ(codes(r), "akl");
}

}  // namespace

namespace {

TEST(RecordModifiedCheck, FindsLinksOutOfArrivalOrder) {
  Utf8MarcRecordClass inOrder;
  inOrder.FldAdd("100", "1 ", sf("$aSmith"));
  inOrder.FldAdd("245", "10", sf("$aTitle$bSub$cResp"));
  // CheckRecordModified is false when fields and subfields stand as they arrived.
  EXPECT_FALSE(Utf8MarcRecordClassTestAccess::CheckRecordModified(inOrder));

  Utf8MarcRecordClass fields;
  fields.FldAdd("100", "1 ", sf("$aSmith"));
  fields.FldAdd("650", " 0", sf("$aCats"));
  fields.FldAdd("245", "10", sf("$aTitle"));
  // The 245 placed before the 650 counts as a change.
  EXPECT_TRUE(Utf8MarcRecordClassTestAccess::CheckRecordModified(fields));

  Utf8MarcRecordClass subfields;
  subfields.FldAdd("100", "1 ", sf("$aSmith$uInst$eauthor"));
  EXPECT_FALSE(subfields.MarcRecordModified());
  // The subfields reordered on add count as a change here, though MarcRecordModified stays false.
  EXPECT_TRUE(Utf8MarcRecordClassTestAccess::CheckRecordModified(subfields));
}

TEST(SubfieldAdd, FirstSubfieldAOmitsNonfilingCharactersFromItsForm) {
  Utf8MarcRecordClass added;
  // Second indicator 4 skips four nonfiling characters. The first $a added by SfdAdd keeps its
  // text but normalizes as cat, while SfdInsertBefore normalizes the whole text.
  added.FldAdd("245", "14", "");
  added.SfdAdd("a", "The cat");
  EXPECT_EQ(added.SfdText(), "The cat");
  EXPECT_EQ(added.SfdNorm(), added.NormString("cat", true));

  Utf8MarcRecordClass inserted;
  inserted.FldAdd("245", "14", "");
  inserted.SfdInsertBefore("a", "The cat");
  EXPECT_EQ(inserted.SfdNorm(), inserted.NormString("The cat", true));
}

TEST(FieldPlacement, AClearedListPlacesFieldsAfresh) {
  Utf8MarcRecordClass r;
  r.FldAdd("650", " 0", sf("$aCats"));
  // After ClearFieldList, later adds are placed by key again, so the 100 comes before the 245.
  Utf8MarcRecordClassTestAccess::ClearFieldList(r);
  EXPECT_EQ(r.FldCount(), 0);
  r.FldAdd("245", "10", sf("$aTitle"));
  r.FldAdd("100", "1 ", sf("$aSmith"));
  EXPECT_EQ(liveTags(r), "100 245");
}

}  // namespace
