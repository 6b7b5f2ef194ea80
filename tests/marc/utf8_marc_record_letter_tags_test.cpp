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
    r.setFldTag("Lkr");  // a tag of mixed case is refused, the field stays
    EXPECT_EQ(r.FldTag(), "LKR");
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
}

}  // namespace
