// Fields with tags of letters (a library system's own: CAT, SYS, LKR, lkr): loaded, placed after
// the fields of digits in the order they came, written back octet for octet, rendered in MARCXML
// and left out of the other XML forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"
#include "xml_test_support.h"

using marc_test::IsoField;

namespace {

struct RoundTrip {
  const char* name;
  const char* set;  // in and out
  std::vector<IsoField> fields;
  std::vector<IsoField> written;  // empty: the fields as given
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

const std::vector<IsoField> kCatalogued = {
    {"001", "ocm00012345"},
    {"008", "020805s2002    nyu    j      000 1 eng  "},
    {"100", "1 $aDoe, John."},
    {"245", "10$aDogs."},
    {"650", " 0$aDogs$vJuvenile literature."},
    {"CAT", "  $aBATCH$b00$c20020105$lUSM01$h1458"},
    {"CAT", "  $c20040510$lUSM01$h0929"},
    {"SYS", "  $a000123456"},
    {"lkr", "  $aUP$b000012345$lUSM01"}};

const RoundTrip kRoundTrips[] = {
    {"Utf8", "U", kCatalogued, {}},
    {"Marc8WithMarks",
     "M",
     {{"001", "1"}, {"245", "10$aL\xE2" "ecole."}, {"CAT", "  $aCaf\xE2" "e$lUSM01"}, {"cat", "  $a\xE1" "a local"}},
     {}},
    {"LettersBeforeDigitsGoAfterThemInTheirOrder",
     "U",
     {{"SYS", "  $a000123456"}, {"001", "1"}, {"CAT", "  $aBATCH"}, {"245", "10$aDogs."}, {"LKR", "  $aUP"}},
     {{"001", "1"}, {"245", "10$aDogs."}, {"SYS", "  $a000123456"}, {"CAT", "  $aBATCH"}, {"LKR", "  $aUP"}}},
    // A field of letters linked to an 880 (and one naming itself) keeps its tag and its link.
    {"LinkedTo880",
     "U",
     {{"001", "1"},
      {"245", "10$aDogs."},
      {"880", "  $6LKR-01$aUP$b\xD0\x96"},
      {"LKR", "  $6880-01$aUP$b000012345"},
      {"CAT", "  $6CAT-02$aBATCH"}},
     {}},
    // A tag of mixed case is a tag of letters too; fields of letters without a delimiter came as
    // control fields and are written so, in either set.
    {"MixedCase", "U", {{"001", "1"}, {"245", "10$aDogs."}, {"Cat", "  $aJoe"}, {"CAT", "  $aBATCH"}}, {}},
    {"ControlFieldsOfLetters",
     "U",
     {{"001", "1"}, {"245", "10$aDogs."}, {"FMT", "BK"}, {"SYS", "000123456"}, {"lkr", "  $aUP"}, {"Id1", "x"}},
     {}},
    {"ControlFieldsOfLettersInMarc8", "M", {{"001", "1"}, {"245", "10$aL\xE2" "ecole."}, {"FMT", "BK"}, {"SYS", "0001"}}, {}},
};

class LetterTagRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LetterTagRoundTrip, LoadAndWriteKeepThemOctetForOctet) {
  const RoundTrip& c = GetParam();
  std::string leader = marc_test::kBookLeader;
  if (std::string(c.set) != "U") leader[9] = ' ';
  const std::string in = marc_test::isoRecord(leader, c.fields);
  const std::string expected = c.written.empty() ? in : marc_test::isoRecord(leader, c.written);
  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk load" : "field by field");
    Utf8MarcRecordClass r;
    Utf8MarcRecordClassTestAccess::SetBulkLoad(r, bulk);
    r.setCharacterSetIn(c.set);
    r.setCharacterSetOut(c.set);
    r.setMarcRecordIn(in);
    EXPECT_EQ(r.MarcRecordOut(), expected);
    // Loaded again, the written record is the same.
    r.setMarcRecordIn(expected);
    EXPECT_EQ(r.MarcRecordOut(), expected);
    EXPECT_FALSE(r.MarcRecordModified());
  }
}

INSTANTIATE_TEST_SUITE_P(Records, LetterTagRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

std::string liveTagList(Utf8MarcRecordClass& r) {
  std::string out;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) out += (out.empty() ? "" : " ") + r.FldTag();
  return out;
}

// Added fields of letters go after every field of digits (a local 9XX and an unlinked 880 among
// them), in the order they were added, in every format; the edits keep them and a new tag of
// letters.
TEST(LetterTags, AddsAndEditsPlaceThemAfterTheFieldsOfDigits) {
  for (const char* leader : {"00000nam a2200000 i 4500", "00000nz  a2200000n  4500", "00000nx  a2200000n  4500"}) {
    SCOPED_TRACE(leader);
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(marc_test::isoRecord(leader, {{"001", "1"}, {"245", "10$aDogs."}}));
    r.FldAdd("CAT", "  ", "$aBATCH", false);
    r.FldAdd("999", "  ", "$aLocal", false);
    r.FldAdd("SYS", "  ", "$a000123456", false);
    r.FldAdd("880", "  ", "$6245-00$aX", false);
    r.FldAdd("lkr", "  ", "$aUP", false);
    r.FldAdd("500", "  ", "$aNote.", false);
    EXPECT_EQ(liveTagList(r), "001 245 500 999 880 CAT SYS lkr");
    ASSERT_TRUE(r.FldFindFirst("SYS", ""));
    r.setFldText("$a000999999");
    r.setFldTag("LKR");
    EXPECT_EQ(r.FldTag(), "LKR");
    EXPECT_EQ(liveTagList(r), "001 245 500 999 880 CAT LKR lkr");
    ASSERT_TRUE(r.FldFindFirst("LKR", ""));
    r.setFldTag("Lkr");  // a tag of mixed case is a tag of letters too
    EXPECT_EQ(r.FldTag(), "Lkr");
    r.setFldTag("L r");  // a blank is no tag: the field stays
    EXPECT_EQ(r.FldTag(), "Lkr");
    EXPECT_EQ(liveTagList(r), "001 245 500 999 880 CAT Lkr lkr");
  }
}

// What the record holds of each: a tag of mixed case as a data field, a field of letters without
// a delimiter as a control field (no indicators, its text as it came, no $a).
TEST(LetterTags, MixedCaseAndControlFieldsOfLettersAreHeldAsTheyCame) {
  const struct {
    IsoField field;
    bool control;
    const char* indicators;
    std::string text;
  } cases[] = {
      {{"Cat", "  $aJoe"}, false, "  ", "\x1F" "aJoe"},
      {{"FMT", "BK"}, true, "", "BK"},
      {{"SYS", "000123456"}, true, "", "000123456"},
      {{"SYS", "00$a0123456"}, false, "00", "\x1F" "a0123456"},
      {{"lkr", " 1"}, true, "", " 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field.tag + " " + c.field.data);
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, {{"001", "1"}, {"245", "10$aT"}, c.field}));
    ASSERT_TRUE(r.FldMoveLast(true));
    EXPECT_EQ(r.FldTag(), c.field.tag);
    EXPECT_EQ(r.FldIsControl(), c.control);
    EXPECT_EQ(r.FldInd(), c.indicators);
    EXPECT_EQ(r.FldText(), c.text);
    // Edited, a control field of letters stays one.
    if (c.control) {
      r.setFldText("CHANGED");
      EXPECT_TRUE(r.FldIsControl());
      EXPECT_EQ(r.FldText(), "CHANGED");
    }
  }
}

// MARCXML writes them as data fields in their order; the slim schema takes them. The other
// forms leave them out as they leave out local fields: the same document with or without them.
TEST(LetterTags, MarcXmlRendersThemAndTheOtherFormsLeaveThemOut) {
  std::vector<IsoField> plain;
  for (const IsoField& f : kCatalogued)
    if (f.tag[0] >= '0' && f.tag[0] <= '9') plain.push_back(f);
  Utf8MarcRecordClass with;
  Utf8MarcRecordClass without;
  xml_test::load(with, kCatalogued);
  xml_test::load(without, plain);
  const std::string document = with.XMLRecordOut(0);
  std::vector<std::string> order;
  for (std::size_t at = 0; (at = document.find(" tag=\"", at)) != std::string::npos; at += 6)
    order.push_back(document.substr(at + 6, 3));
  EXPECT_EQ(order, (std::vector<std::string>{"001", "008", "100", "245", "650", "CAT", "CAT", "SYS", "lkr"}));
  EXPECT_NE(document.find("<marc:datafield tag=\"lkr\" ind1=\" \" ind2=\" \">\r\n\t\t\t<marc:subfield "
                          "code=\"a\">UP</marc:subfield>"),
            std::string::npos)
      << document;
  if (xml_test::haveXmllint()) {
    const auto check = xml_test::xmllintText(document, "MARC21slim.xsd");
    EXPECT_EQ(check.status, 0) << check.output << document;
  }
  for (const int form : {1, 2, 3, 4, 5}) EXPECT_EQ(with.XMLRecordOut(form), without.XMLRecordOut(form)) << form;
  EXPECT_TRUE(with.XmlFieldsLeftOut().empty());
}

// A tag of mixed case and a control field of letters have no MARCXML form: the document leaves
// them out and names each; it is the document of the record without them, and valid.
TEST(LetterTags, MarcXmlLeavesOutWhatItCannotHoldAndNamesIt) {
  const std::vector<IsoField> plain = {{"001", "1"}, {"245", "10$aDogs."}, {"CAT", "  $aBATCH"}};
  std::vector<IsoField> fields = plain;
  fields.insert(fields.end(), {{"Cat", "  $aJoe"}, {"FMT", "BK"}, {"SYS", "000123456"}});
  Utf8MarcRecordClass with;
  Utf8MarcRecordClass without;
  xml_test::load(with, fields);
  xml_test::load(without, plain);
  // The leader's record length and base address aside.
  const auto fieldsOf = [](const std::string& document) { return document.substr(document.find("</marc:leader>")); };
  const std::string document = with.XMLRecordOut(0);
  EXPECT_EQ(fieldsOf(document), fieldsOf(without.XMLRecordOut(0)));
  if (xml_test::haveXmllint()) {
    const auto check = xml_test::xmllintText(document, "MARC21slim.xsd");
    EXPECT_EQ(check.status, 0) << check.output << document;
  }
  EXPECT_EQ(with.XmlFieldsLeftOut(),
            (std::vector<std::string>{"field Cat left out: MARCXML holds no tag of mixed case",
                                      "field FMT left out: MARCXML holds a control field only under a tag 001-009",
                                      "field SYS left out: MARCXML holds a control field only under a tag 001-009"}));
  EXPECT_TRUE(without.XmlFieldsLeftOut().empty());
  // The other forms leave them out as local fields; each document names its own left-outs.
  for (const int form : {1, 2, 3, 4, 5}) {
    EXPECT_EQ(with.XMLRecordOut(form), without.XMLRecordOut(form)) << form;
    EXPECT_TRUE(with.XmlFieldsLeftOut().empty());
  }
  EXPECT_EQ(with.MarcRecordOut(), marc_test::isoRecord(marc_test::kBookLeader, fields));
}

}  // namespace
