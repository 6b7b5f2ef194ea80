// An authority record's heading against the authority and bibliographic records the search
// finds: families, conflicts, exemptions and the $v/$x difference.

#include "verification_test_support.h"
#include "verify/verification_class_utf8.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::IsoField;

// An authority 008 with one position changed.
std::string f008(std::size_t position, char value) {
  std::string f = k008;
  f[position] = value;
  return f;
}

// The whole heading of the field, as the walk of the verified record enters it.
HeadingEntry entryFor(V& v, const IsoField& field, std::vector<IsoField> more = {}) {
  // The verified record holds 001 "900", the standard 008, any extra fields, and the field under
  // test last. The tests below pass no extra fields.
  std::vector<IsoField> fields = {{"001", "900"}, {"008", k008}};
  fields.insert(fields.end(), more.begin(), more.end());
  fields.push_back(field);
  v.setMarcRecordIn(marc_test::isoRecord(kAuthorityLeader, fields));
  Utf8MarcRecordClass& r = TA::RecordObject(v);
  r.FldFindFirst(field.tag, "");
  // VerifyAuthorityField works on the field that FldFindFirst has just located, so the find has to
  // come first.
  TA::VerifyAuthorityField(v);
  // The last entry is returned because one field can add several entries: "$aSmith,
  // John,$d1950-$tWorks." adds the name part first and the name/title last. With no entry at all,
  // the expectation fails and the count minus one, cast to size_t, makes at() throw
  // std::out_of_range.
  EXPECT_GE(v.HeadingCount(), 1);
  return TA::Headings(v).at(static_cast<std::size_t>(v.HeadingCount() - 1));
}

// Builds the found record with 001 "77" first. With the authority leader, k008 is added as the
// second field unless the caller's first field is already an 008; that is how cases pass a changed
// 008 made by f008. Other leaders get no 008. The size check keeps an empty list from reading
// fields[1], so an empty list gives a record with only the 001.
std::string found(std::vector<IsoField> fields, const std::string& leader = kAuthorityLeader) {
  fields.insert(fields.begin(), {"001", "77"});
  if (leader == kAuthorityLeader && fields.size() > 1 && fields[1].tag != "008")
    fields.insert(fields.begin() + 1, {"008", k008});
  return marc_test::isoRecord(leader, fields);
}

// result and family are the expected outputs of the comparison. settings runs on the fresh object
// before anything is loaded. verifiedFields go to entryFor as extra fields of the verified record.
struct AuthorityCase {
  const char* name;
  IsoField heading;
  std::string record;
  std::string result, family;
  std::function<void(V&)> settings = [](V&) {};
  std::vector<IsoField> verifiedFields = {};
};

TEST_F(VerificationTest, AuthorityHeadingAgainstFoundAuthorityRecords) {
  const IsoField smith500{"500", "1 $aSmith, John,$d1950-"};
  const IsoField smith400{"400", "1 $aSmith, John,$d1950-"};
  // With the first exemption flag, a 151 in a found record whose 010 $a begins "sh" is passed
  // over, but a 150 is not. With only the second flag, a 151 in a record whose 010 $a begins "n"
  // is passed over.
  auto nameFlag = [](V& v) { TA::SetDuplicateExemptions(v, true, false); };
  // Traced outcomes: a 500 equal to the found 100 gives result "1" and family "1". A 400 equal to
  // that 100 gives "!" with family "-". Nothing equal gives "" and "-". A name/title that differs
  // only by a final full stop still matches and gives "!" with family "1".
  const AuthorityCase cases[] = {
      {"500 equal to a 100", smith500, found({{"100", "1 $aSmith, John,$d1950-"}}), "1", "1"},
      {"500 equal to a 410's heading", smith500, found({{"100", "1 $aSmith, J."}, {"400", "1 $aSmith, John,$d1950-"}}),
       "!", "4"},
      {"500 equal to a 500", smith500, found({{"100", "1 $aSmith, J."}, {"500", "1 $aSmith, John,$d1950-"}}), "5", "5"},
      {"400 equal to a 100", smith400, found({{"100", "1 $aSmith, John,$d1950-"}}), "!", "-"},
      {"400 equal to nothing", smith400, found({{"100", "1 $aSmith, John,$d1951-"}}), "", "-"},
      {"$k against a longer heading with $p",
       {"100", "1 $aBach, Johann,$d1685-1750.$tWorks.$kSelections"},
       found({{"100", "1 $aBach, Johann,$d1685-1750.$tWorks.$kSelections.$pPart one"}}),
       "",
       "-"},
      {"name/title against a name/title",
       {"100", "1 $aSmith, John,$d1950-$tWorks."},
       found({{"100", "1 $aSmith, John,$d1950-$tWorks"}}),
       "!",
       "1"},
      {"name against a name/title only",
       {"100", "1 $aSmith, John,$d1950-"},
       found({{"100", "1 $aSmith, John,$d1950-$tWorks"}}),
       "!",
       "-"},
      {"100 sharing no field", {"100", "1 $aSmith, John"}, found({{"100", "1 $aSmith, Jon"}}), "!", "-"},
      {"100 against another's 400",
       {"100", "1 $aSmith, John"},
       found({{"100", "1 $aSmith, Jon"}, {"400", "1 $aSmith, John"}}),
       "4",
       "4"},
      {"national subject 151 passed over",
       {"151", "  $aChicago (Ill.)"},
       found({{"010", "  $ash 85000001"}, {"151", "  $aChicago (Ill.)"}}),
       "",
       "-",
       nameFlag},
      {"national subject 151 without the exemption",
       {"151", "  $aChicago (Ill.)"},
       found({{"010", "  $ash 85000001"}, {"151", "  $aChicago (Ill.)"}}),
       "!",
       "1"},
      {"national name 151 for a subject record",
       {"151", "  $aChicago (Ill.)"},
       found({{"010", "  $an 85000001"}, {"151", "  $aChicago (Ill.)"}}),
       "",
       "-",
       [](V& v) { TA::SetDuplicateExemptions(v, false, true); }},
      {"national subject 150 is not exempted",
       {"150", "  $aArt"},
       found({{"010", "  $ash 85000001"}, {"150", "  $aArt"}}),
       "!",
       "1",
       nameFlag},
      {"MeSH 151 under its switch",
       {"151", "  $aChicago"},
       found({{"008", f008(11, 'c')}, {"151", "  $aChicago"}}),
       "",
       "-",
       [](V& v) { v.setIgnoreMeSHGeographicAuthorityRecords(true); }},
      {"MeSH 151 without the switch",
       {"151", "  $aChicago"},
       found({{"008", f008(11, 'c')}, {"151", "  $aChicago"}}),
       "!",
       "1"},
      {"not an established heading",
       {"100", "1 $aSmith, John"},
       found({{"008", f008(9, 'b')}, {"100", "1 $aSmith, John"}}),
       "",
       "-"},
      {"no 1XX", {"100", "1 $aSmith, John"}, found({{"400", "1 $aSmith, John"}}), "", "-"},
  };
  for (const AuthorityCase& c : cases) {
    SCOPED_TRACE(c.name);
    V v;
    // The settings run before entryFor, so the switches are in force both when the entry is made
    // and when it is compared.
    c.settings(v);
    const HeadingEntry entry = entryFor(v, c.heading, c.verifiedFields);
    // The found record goes into the second work record after entryFor, because entryFor loads the
    // verified record into the main object.
    TA::SecondWorkRecord(v).setMarcRecordIn(c.record);
    // result starts as "x", so an expected "" shows that the comparison wrote it. family starts as
    // "-", so a case expecting "-" is also met when the call leaves family untouched.
    std::string result = "x", family = "-", codes = "x";
    bool alternative = false;
    TA::CompareWithAuthorityRecord(v, entry, result, family, alternative, codes);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(family, c.family);
    // No case in this table produces an alternative; the next test checks that flag.
    EXPECT_FALSE(alternative);
  }
}

TEST_F(VerificationTest, AuthorityComparisonCodesAndHeadingType) {
  V v;
  // One entry and one set of output strings are reused across three found records, and they are
  // not reset between calls.
  const HeadingEntry entry = entryFor(v, {"100", "1 $aSmith, John"});
  std::string result, family, codes;
  bool alternative = false;
  // Only a field of another type carries the heading: an alternative; the codes are 008/10.
  TA::SecondWorkRecord(v).setMarcRecordIn(found({{"008", f008(10, 'd')}, {"110", "2 $aSmith, John"}}));
  TA::CompareWithAuthorityRecord(v, entry, result, family, alternative, codes);
  EXPECT_TRUE(alternative);
  EXPECT_EQ(codes, "d");
  // A field of the same type as well: no alternative.
  TA::SecondWorkRecord(v).setMarcRecordIn(found({{"110", "2 $aSmith, John"}, {"400", "1 $aSmith, John"}}));
  TA::CompareWithAuthorityRecord(v, entry, result, family, alternative, codes);
  EXPECT_FALSE(alternative);
  // found adds k008 unchanged here, so "c" is what k008 holds at byte 10.
  EXPECT_EQ(codes, "c");
  // No field carries it: the flag stays as it was.
  alternative = true;
  TA::SecondWorkRecord(v).setMarcRecordIn(found({{"100", "1 $aJones, Mary"}}));
  TA::CompareWithAuthorityRecord(v, entry, result, family, alternative, codes);
  EXPECT_TRUE(alternative);
}

// record lists the fields of a bibliographic record. found wraps it with kBookLeader8Bit, so 001
// "77" comes first and no 008 is added.
struct BibliographicCase {
  const char* name;
  IsoField heading;
  std::vector<IsoField> record;
  std::string result;
  std::function<void(V&)> settings = [](V&) {};
};

TEST_F(VerificationTest, AuthorityHeadingAgainstBibliographicRecords) {
  // An "x" result means the comparison left result unchanged. "!" is a match. "S" marks a match
  // that differs only by $v against $x: "$aArt$xPeriodicals" against a 650 "$aArt$vPeriodicals."
  // gives "S", and gives "x" once setIgnoreSubjectVXDifference is on.
  const BibliographicCase cases[] = {
      {"400 name/title against 100 and 240",
       {"400", "1 $aSmith, John,$d1950-$tCollected works"},
       {{"100", "1 $aSmith, John,$d1950-"}, {"240", "10$aCollected works"}, {"245", "10$aWorks."}},
       "!"},
      {"400 name/title against 100 and 245",
       {"400", "1 $aSmith, John,$d1950-$tLife.$pPart one"},
       {{"100", "1 $aSmith, John,$d1950-"}, {"245", "10$aLife.$pPart one /$cJohn Smith."}},
       "!"},
      {"245 after a 240 is not used",
       {"400", "1 $aSmith, John,$d1950-$tLife"},
       {{"100", "1 $aSmith, John,$d1950-"}, {"240", "10$aWorks"}, {"245", "10$aLife /$cJohn Smith."}},
       "x"},
      {"400 name against the 100 itself",
       {"400", "1 $aSmith, John,$d1950-"},
       {{"100", "1 $aSmith, John,$d1950-$eauthor."}, {"245", "10$aLife."}},
       "!"},
      {"450 against a 650 with $v for $x",
       {"450", "  $aArt$xPeriodicals"},
       {{"245", "10$aLife."}, {"650", " 0$aArt$vPeriodicals."}},
       "S"},
      {"450 against a 650 with $v for $x, ignored",
       {"450", "  $aArt$xPeriodicals"},
       {{"245", "10$aLife."}, {"650", " 0$aArt$vPeriodicals."}},
       "x",
       [](V& v) { v.setIgnoreSubjectVXDifference(true); }},
      {"700 compared once its $d is added",
       {"400", "1 $aSmith, J."},
       {{"245", "10$aLife."}, {"700", "1 $aSmith, J.$d1950-"}},
       "x"},
      {"700 compared before a relator",
       {"400", "1 $aSmith, J."},
       {{"245", "10$aLife."}, {"700", "1 $aSmith, J.$eeditor."}},
       "!"},
      {"a field of another kind", {"400", "1 $aSmith, J."}, {{"245", "10$aLife."}, {"710", "2 $aSmith, J."}}, "x"},
      {"410 jurisdiction under 151 against a 651",
       {"410", "1 $aChicago."},
       {{"245", "10$aLife."}, {"651", " 0$aChicago."}},
       "!"},
  };
  for (const BibliographicCase& c : cases) {
    SCOPED_TRACE(c.name);
    V v;
    c.settings(v);
    const HeadingEntry entry = entryFor(v, c.heading);
    TA::SecondWorkRecord(v).setMarcRecordIn(found(c.record, marc_test::kBookLeader8Bit));
    // result starts as "x" and is kept when nothing matches, so cases expecting "x" check that the
    // call left it alone.
    std::string result = "x";
    TA::CompareWithBibliographicRecord(v, entry, result);
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace
