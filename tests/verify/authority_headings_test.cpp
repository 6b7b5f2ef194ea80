// The heading entries of an authority record's fields: which headings each field offers, the
// fields passed over, and the values an entry carries.

#include "verification_test_support.h"
#include "verify/verification_class_utf8.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::IsoField;

// Loads an authority record and walks its fields from the first 1XX on, as the driver does.
void verifyFields(V& v, std::vector<IsoField> fields) {
  fields.insert(fields.begin(), {"001", "900"});
  // Because CharacterSetIn is read here, settings must run before this call. "U" picks a leader
  // with 'a' at byte 9, MARC's Unicode flag; otherwise kAuthorityLeader is used.
  v.setMarcRecordIn(
      marc_test::isoRecord(v.CharacterSetIn() == "U" ? "00000nz  a2200000n  4500" : kAuthorityLeader, fields));
  Utf8MarcRecordClass& r = TA::RecordObject(v);
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    const std::string tag = r.FldTag();
    if (tag[0] == '1' || tag[0] == '4' || tag[0] == '5' || tag[0] == '7') {
      // The pointer is put back after each call so the walk continues from the verified field.
      const std::int16_t at = r.FldPointer();
      TA::VerifyAuthorityField(v);
      r.setFldPointer(at);
    }
  }
}

std::vector<std::string> raws(const V& v) {
  std::vector<std::string> texts;
  // The loop is bounded by HeadingCount rather than by the size of the table.
  for (std::int16_t n = 0; n < v.HeadingCount(); ++n) texts.push_back(TA::Headings(v)[static_cast<std::size_t>(n)].Raw);
  return texts;
}

struct FieldCase {
  const char* name;
  std::vector<IsoField> fields;
  std::vector<std::string> expected;  // raw headings, "$" for the delimiter
  std::function<void(V&)> settings = [](V&) {};
};

TEST_F(VerificationTest, AuthorityFieldsOfferTheirHeadings) {
  // With the switch on, an all-capital 410 $a such as "IBM" adds no heading of its own, even with
  // $0 or $w. "Ibm", "IBM2" and a form with $b still add headings.
  auto initials = [](V& v) { v.setIgnoreAuthority4xxForInitials(true); };
  // The same switch, plus UTF-8 in and out, which makes verifyFields use the Unicode leader.
  auto utf8 = [](V& v) {
    v.setIgnoreAuthority4xxForInitials(true);
    v.setCharacterSetIn("U");
    v.setCharacterSetOut("U");
  };
  const std::vector<IsoField> ibm = {{"008", k008}, {"110", "2 $aInternational Machines"}};
  // Each case gets a copy of the 008 and the 110, followed by its own field. The 110's heading,
  // whole, is always the first expected entry.
  auto with = [&ibm](IsoField field) {
    std::vector<IsoField> fields = ibm;
    fields.push_back(std::move(field));
    return fields;
  };
  const std::string whole = "$aInternational Machines";
  // Traced: a 410 "$aFoo.$bBar." gives "$aFoo" and the whole; with one more $b, only "$aFoo.$bBar"
  // and the whole. A 510 gives every shorter heading, while a 710 or a 410 with $w gives only the
  // whole. A final full stop is dropped; a comma before a closing quotation mark is dropped, but a
  // full stop there is kept.
  const FieldCase cases[] = {
      {"410 initialism, switch off", with({"410", "2 $aIBM"}), {whole, "$aIBM"}},
      {"410 initialism", with({"410", "2 $aIBM"}), {whole}, initials},
      {"410 initialism and $0", with({"410", "2 $aIBM$0(x)12"}), {whole}, initials},
      {"410 initialism and $w", with({"410", "2 $aIBM$wnnnn"}), {whole}, initials},
      {"410 initialism and $b", with({"410", "2 $aIBM$bResearch"}), {whole, "$aIBM", "$aIBM$bResearch"}, initials},
      {"410 mixed case", with({"410", "2 $aIbm"}), {whole, "$aIbm"}, initials},
      {"410 with a digit", with({"410", "2 $aIBM2"}), {whole, "$aIBM2"}, initials},
      {"410 initialism, UTF-8", with({"410", "2 $aIBM"}), {whole}, utf8},
      {"410 with a digit of another script", with({"410", "2 $aIBM\xD9\xA3"}), {whole, "$aIBM\xD9\xA3"}, utf8},
      {"410 with a number of category No", with({"410", "2 $aIBM\xE0\xAF\xB0"}), {whole, "$aIBM\xE0\xAF\xB0"}, utf8},
      {"410 whose text ends in a cut-off character", with({"410", "2 $aIBM\xE2\x85"}), {whole}, utf8},
      {"non-Roman 4XX",
       {{"008", k008}, {"100", "1 $aIvanov, Ivan"}, {"400", "1 $a\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"}},
       {"$aIvanov, Ivan"},
       utf8},
      {"non-Roman 4XX, switch off",
       {{"008", k008}, {"100", "1 $aIvanov, Ivan"}, {"400", "1 $a\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"}},
       {"$aIvanov, Ivan", "$a\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
       [](V& v) {
         v.setCharacterSetIn("U");
         v.setCharacterSetOut("U");
         v.setIgnoreNonRoman4xxFields(false);
       }},
      {"name part, then the name/title",
       {{"008", k008}, {"100", "1 $aSmith, John,$d1950-$tWorks."}},
       {"$aSmith, John,$d1950-", "$aSmith, John,$d1950-$tWorks"}},
      {"name part entered once",
       {{"008", k008}, {"100", "1 $aSmith, John,$d1950-$tWorks."}, {"500", "1 $aSmith, John,$d1950-$tLetters."}},
       {"$aSmith, John,$d1950-", "$aSmith, John,$d1950-$tWorks", "$aSmith, John,$d1950-$tLetters"}},
      {"4XX: a shorter heading at the last subfield",
       {{"008", k008}, {"110", "2 $aBaz"}, {"410", "2 $aFoo.$bBar."}},
       {"$aBaz", "$aFoo", "$aFoo.$bBar"}},
      {"4XX: no shorter heading before the last subfield",
       {{"008", k008}, {"110", "2 $aBaz"}, {"410", "2 $aFoo.$bBar.$bQux."}},
       {"$aBaz", "$aFoo.$bBar", "$aFoo.$bBar.$bQux"}},
      {"4XX of an earlier form: its whole heading only",
       {{"008", k008}, {"110", "2 $aBaz"}, {"410", "2 $wnne$aFoo.$bBar."}},
       {"$aBaz", "$aFoo.$bBar"}},
      {"5XX shorter headings",
       {{"008", k008}, {"110", "2 $aBaz"}, {"510", "2 $aFoo.$bBar.$bQux."}},
       {"$aBaz", "$aFoo", "$aFoo.$bBar", "$aFoo.$bBar.$bQux"}},
      {"7XX whole heading only",
       {{"008", k008}, {"110", "2 $aBaz"}, {"710", "2 $aFoo.$bBar.$bQux."}},
       {"$aBaz", "$aFoo.$bBar.$bQux"}},
      {"meeting name: no heading ending at a number",
       {{"008", k008}, {"111", "2 $aFair$n(2nd :$d1990)"}},
       {"$aFair", "$aFair$n(2nd :$d1990)"}},
      {"closing comma before a quotation mark", {{"008", k008}, {"150", "  $aThe \"Art,\""}}, {"$aThe \"Art\""}},
      {"closing full stop before a quotation mark", {{"008", k008}, {"150", "  $aThe \"Art.\""}}, {"$aThe \"Art.\""}},
      {"no templated subfield", {{"008", k008}, {"100", "1 $0n123$wnnnn"}}, {}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    V v;
    // A new object for each case, with settings applied before verifyFields, since the choice of
    // leader reads the character set.
    c.settings(v);
    verifyFields(v, c.fields);
    std::vector<std::string> expected;
    // coded turns each expected "$" text into the form Raw holds before comparing.
    for (const std::string& raw : c.expected) expected.push_back(coded(raw));
    EXPECT_EQ(raws(v), expected);
  }
}

TEST_F(VerificationTest, AuthorityEntryCarriesTheRecordValues) {
  V v;
  verifyFields(v, {{"008", "850101n| acannaaba           a aaa     c"},
                   {"040", "  $aDLC$cDLC$flcsh"},
                   {"110", "1 $aIllinois."},
                   {"150", "  $aArt$xHistory."}});
  // The 110 adds one entry and the 150 adds two: its topic alone, then the whole heading.
  ASSERT_EQ(v.HeadingCount(), 3);
  const HeadingEntry& jurisdiction = TA::Headings(v)[0];
  // A 110 with first indicator 1 and a single $a is entered as a 151, with indicators " 0", while
  // Tag keeps "110".
  EXPECT_EQ(jurisdiction.TagAdjusted, "151");
  EXPECT_EQ(jurisdiction.Tag, "110");
  EXPECT_EQ(jurisdiction.Indicators, " 0");
  EXPECT_EQ(jurisdiction.Raw, d + "aIllinois");
  EXPECT_EQ(jurisdiction.SearchText, "ILLINOIS");
  EXPECT_TRUE(jurisdiction.Complete);
  EXPECT_EQ(jurisdiction.SHS, "a");
  EXPECT_EQ(jurisdiction.ShsCode, "lcsh");
  EXPECT_EQ(jurisdiction.UseCode, "0");
  EXPECT_EQ(jurisdiction.Status, " ");
  EXPECT_EQ(jurisdiction.AuthorityResults, "0");
  EXPECT_EQ(jurisdiction.BibliographicResults, "0");
  EXPECT_EQ(jurisdiction.AuthorityCodes, "");

  const HeadingEntry& topic = TA::Headings(v)[1];
  EXPECT_EQ(topic.Raw, d + "aArt");
  // The topic-only entry is marked not complete; the whole 150 heading is complete.
  EXPECT_FALSE(topic.Complete);
  const HeadingEntry& subdivided = TA::Headings(v)[2];
  EXPECT_EQ(subdivided.TagAdjusted, "150");
  EXPECT_EQ(subdivided.Raw, d + "aArt" + d + "xHistory");
  EXPECT_EQ(subdivided.SearchText, "ART HISTORY");
  EXPECT_EQ(subdivided.SearchNormalized, "ART HISTORY");
  EXPECT_EQ(subdivided.NacoForm, d + "aART" + d + "xHISTORY");
  EXPECT_TRUE(subdivided.Complete);

  // A 110 with a second subfield keeps its tag.
  V two;
  verifyFields(two,
               {{"008", "850101n| acannaaba           a aaa     c"}, {"110", "1 $aIllinois.$bDepartment of Health"}});
  ASSERT_GE(two.HeadingCount(), 1);
  // The last entry is the whole heading, because a shorter entry comes before it; here the
  // indicators stay "1 ".
  EXPECT_EQ(TA::Headings(two)[static_cast<std::size_t>(two.HeadingCount() - 1)].TagAdjusted, "110");
  EXPECT_EQ(TA::Headings(two)[static_cast<std::size_t>(two.HeadingCount() - 1)].Indicators, "1 ");
}

}  // namespace
