// Record-level subfield tests, series authority policies and the national authority test.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"
#include "tests/marc/iso_record_builder.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::IsoField;
using marc_test::isoRecord;
using marc_test::sf;

const std::string kAuthorityLeader = "00000nz   2200000n  4500";
const std::string kHoldingsLeader = "00000nx   2200000   4500";

// Builds a 40-octet 008 of blanks in which only position 12 is set; SeriesRecord passes its type
// character ('a', 'c' or 'n') there, and the authority tests pass 'n'.
std::string fixed008(char position12) {
  std::string f(40, ' ');
  f[12] = position12;
  return f;
}

// Parses the built ISO record and stops with the class's error text if nothing was loaded; being a
// gtest ASSERT inside a void helper, a failure ends only this helper, and the calling test carries
// on with an empty record.
void load(Utf8MarcRecordClass& r, const std::string& leader, const std::vector<IsoField>& fields) {
  r.setMarcRecordIn(isoRecord(leader, fields));
  ASSERT_FALSE(r.MarcRecordIn().empty()) << r.IsMarcErrorText();
}

// ---- Record-level subfield tests -----------------------------------------------------------------

TEST(RecordLevelTests, LeadingSubfieldInABookRecord) {
  // A book record gives the same findings under both variants; only the authority test below shows
  // them differing.
  for (auto variant : {Utf8MarcRecordClass::Variant::Standard, Utf8MarcRecordClass::Variant::CorrectionLibrary}) {
    Utf8MarcRecordClass r(variant);
    load(r, marc_test::kBookLeader8Bit,
         {{"001", "1"},
          {"100", "1 $6880-01$8x$aSmith, J."},
          {"245", "10$6880-02$kform$aTitle"},
          {"246", "1 $bno a"},
          {"500", "  $bnot tested"},
          {"650", " 0$aCats$9odd"},
          {"651", " 0$xHistory"},
          {"700", "1 $kNo a at all"}});
    // Findings are joined by CRLF with no trailing separator. The 100 that leads with $6, the 246,
    // the 500 and the 650 that leads with $a are not reported, while the 245's leading $6 is.
    std::string lines;
    EXPECT_TRUE(r.TestRecordForLeadingSubfield(lines));
    EXPECT_EQ(lines,
              "245 began with unexpected subfield $6\r\n"
              "651 began with unexpected subfield $x\r\n"
              "700 began with unexpected subfield $k");
  }
}

// The same fields go to both variants. Standard passes 450 ($w then $i) and reports 550 at $k, the
// subfield after its $w. CorrectionLibrary reports the leading $w of both 450 and 550 itself. 180
// ($x), 581 ($z) and 585 ($v) are accepted by both.
TEST(RecordLevelTests, LeadingSubfieldInAnAuthorityRecordByVariant) {
  const std::vector<IsoField> fields = {{"001", "1"},
                                        {"008", fixed008('n')},
                                        {"150", " 0$wa$aCats"},
                                        {"180", "  $xHistory"},
                                        {"181", "  $aWrong"},
                                        {"450", " 0$wnne$ifirst$aFelines"},
                                        {"550", " 0$wg$kx$aAnimals"},
                                        {"581", " 0$zParis"},
                                        {"585", " 0$vPeriodicals"}};
  Utf8MarcRecordClass standard;
  load(standard, kAuthorityLeader, fields);
  ASSERT_EQ(standard.MarcRecordFormat(), "A");
  // The same string is reused for both variants; the exact expectations at each call show that
  // each call replaces its content rather than appending.
  std::string lines;
  EXPECT_TRUE(standard.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines,
            "150 began with unexpected subfield $w\r\n"
            "181 began with unexpected subfield $a\r\n"
            "550 began with unexpected subfield $k");

  Utf8MarcRecordClass correction(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  load(correction, kAuthorityLeader, fields);
  EXPECT_TRUE(correction.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines,
            "150 began with unexpected subfield $w\r\n"
            "181 began with unexpected subfield $a\r\n"
            "450 began with unexpected subfield $w\r\n"
            "550 began with unexpected subfield $w");
}

// Before any record is loaded the test returns false and clears the stale text.
TEST(RecordLevelTests, LeadingSubfieldSkipsHoldingsAndEmptyRecords) {
  Utf8MarcRecordClass r;
  std::string lines = "stale";
  EXPECT_FALSE(r.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines, "");
  // The 866 holds "$ " followed by $z, so it carries a blank subfield code, but the
  // leading-subfield test does not look at a holdings record at all.
  load(r, kHoldingsLeader, {{"001", "1"}, {"852", "0 $hQA76$bmain"}, {"866", " 0$ $zx"}});
  ASSERT_EQ(r.MarcRecordFormat(), "H");
  EXPECT_FALSE(r.TestRecordForLeadingSubfield(lines));
  // The blank-code test still looks at holdings records.
  EXPECT_TRUE(r.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_EQ(lines, "866 has 'blank' subfield");
}

// A record that is not loaded reports nothing.
TEST(RecordLevelTests, BlankSubfieldCodesOneLinePerField) {
  Utf8MarcRecordClass r;
  std::string lines;
  EXPECT_FALSE(r.TestRecordForBlankSubfieldCodes(lines));
  // The 001's embedded blank is not reported because it is a control field, and the 245 with two
  // blank codes still gives only one line.
  load(r, marc_test::kBookLeader8Bit,
       {{"001", "1 2"}, {"245", "10$ a$ b"}, {"500", "  $aNote"}, {"650", " 0$aX$ y"}});
  EXPECT_TRUE(r.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_EQ(lines, "245 has 'blank' subfield\r\n650 has 'blank' subfield");
}

// Seeded random records: the test's lines are those of a literal look at each data field.
TEST(RecordLevelTests, BlankSubfieldCodesAsTheLiteralLook) {
  // A fixed seed makes every round reproducible, so a failing round number in the message can be
  // replayed.
  std::mt19937 random(82);
  const std::string tags[] = {"001", "245", "500", "650"};
  const char octets[] = {'a', ' ', '$', 'b'};
  Utf8MarcRecordClass r;
  for (int round = 0; round < 400; ++round) {
    // Starts from a 001 and a real 245 so that each generated record loads; the random fields are
    // then appended after them.
    std::vector<IsoField> fields = {{"001", "ocm00000001"}, {"245", "10$aA title long enough"}};
    std::string expected;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k) {
      const std::string& tag = tags[random() % 4];
      std::string text = "$";
      // Each generated text is a delimiter followed by 0 to 39 octets drawn from 'a', blank, '$'
      // and 'b', so blank codes can appear anywhere, including in a row.
      for (std::size_t n = random() % 40; n > 0; --n) text += octets[random() % 4];
      fields.push_back({tag, "10" + text});
      // The expectation mirrors the literal rule: any "$ " pair in a data field's text yields one
      // line per field, in field order; generated 001 fields are skipped even when they repeat and
      // hold the pair.
      if (tag != "001" && text.find("$ ") != std::string::npos)
        expected += (expected.empty() ? "" : "\r\n") + tag + " has 'blank' subfield";
    }
    load(r, marc_test::kBookLeader8Bit, fields);
    // Repeats load's check so that the round number appears in the failure message.
    ASSERT_FALSE(r.MarcRecordIn().empty()) << round;
    std::string lines;
    EXPECT_EQ(r.TestRecordForBlankSubfieldCodes(lines), !expected.empty()) << round;
    EXPECT_EQ(lines, expected) << round;
  }
}

TEST(RecordLevelTests, DirectoryEntriesTooShortForTheirTextAreSkipped) {
  std::string record = isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"500", "  $ a"}, {"650", " 0$ b"}});
  // 500 declares 2 octets, 650 declares 3: neither holds a subfield code.
  ASSERT_EQ(record.substr(24 + 12 + 3, 4), "0006");
  // With length 2 the 500 holds only its indicators; with 3 the 650 holds its indicators and the
  // delimiter but no code after it, so neither field can show a blank code.
  record.replace(24 + 12 + 3, 4, "0002");
  record.replace(24 + 24 + 3, 4, "0003");
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(record);
  ASSERT_FALSE(r.MarcRecordIn().empty()) << r.IsMarcErrorText();
  std::string lines = "stale";
  // No finding, and the stale output is cleared rather than left in place.
  EXPECT_FALSE(r.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_EQ(lines, "");
}

// The default bibliographic list is "*", which tests every data field. "...", "--" and ":"
// normalize to nothing, while "Title" and "Ok" do not.
TEST(RecordLevelTests, EmptySubfieldsFollowTheTagLists) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.FieldsToTestForEmptySubfieldsBib(), "*");
  load(r, marc_test::kBookLeader8Bit,
       {{"001", "1"}, {"245", "10$aTitle$b..."}, {"500", "  $a--"}, {"650", " 0$a:$xOk"}});
  std::string lines;
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines,
            "245 $b normalizes to nothing\r\n500 $a normalizes to nothing\r\n650 $a normalizes to nothing");

  // A list of tags restricts the test to those tags, so the 500 drops out.
  r.setFieldsToTestForEmptySubfieldsBib("245 650");
  EXPECT_EQ(r.FieldsToTestForEmptySubfieldsBib(), "245 650");
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines, "245 $b normalizes to nothing\r\n650 $a normalizes to nothing");

  // A list shorter than three characters cannot name a tag and so falls back to every field,
  // matching the list.size() >= 3 rule in the cursor walk below.
  r.setFieldsToTestForEmptySubfieldsBib("24");  // shorter than a tag: every field
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines.substr(0, 3), "245");
  EXPECT_NE(lines.find("500"), std::string::npos);

  r.setFieldsToTestForEmptySubfieldsBib("*");
  EXPECT_EQ(r.FieldsToTestForEmptySubfieldsBib(), "*");
  // The authority and holdings lists do not apply to a book.
  r.setFieldsToTestForEmptySubfieldsAuth("100");
  r.setFieldsToTestForEmptySubfieldsHold("852");
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_NE(lines.find("500"), std::string::npos);
}

// Fields added after loading are seen by the empty-subfield test only. The added 650 has a blank
// code and leads with $x, which the other two tests would report, yet both return false because
// they read the record as loaded.
TEST(RecordLevelTests, EditsAreSeenOnlyByTheEmptySubfieldTest) {
  Utf8MarcRecordClass r;
  load(r, marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aTitle"}});
  std::string lines;
  EXPECT_FALSE(r.TestRecordForEmptySubfields(lines));
  r.FldAdd("650", " 0", sf("$x.$ y"));
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(lines, "650 $x normalizes to nothing");
  EXPECT_FALSE(r.TestRecordForBlankSubfieldCodes(lines));
  EXPECT_FALSE(r.TestRecordForLeadingSubfield(lines));
}

// The test walks every field and subfield, yet it must leave both the field cursor and the
// subfield cursor where the caller put them.
TEST(RecordLevelTests, EmptySubfieldTestPutsTheCursorsBack) {
  Utf8MarcRecordClass r;
  load(r, marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aTitle$b."}, {"500", "  $aNote"}});
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("b", ""));
  const auto field = r.FldPointer();
  const auto subfield = r.SfdPointer();
  std::string lines;
  EXPECT_TRUE(r.TestRecordForEmptySubfields(lines));
  EXPECT_EQ(r.FldPointer(), field);
  EXPECT_EQ(r.SfdPointer(), subfield);
}

// Seeded fields of blanks, punctuation, letters, digits, nonsort marks, delimiters, multi-octet
// and malformed characters, character references, with nonfiling counts, under both sets, schemes and load modes: the
// look at the octets leaves every finding as the walk of each subfield gives it.
TEST(RecordLevelTests, EmptySubfieldsByOctetsMatchTheWalk) {
  // Pieces are appended at random after a leading $a or $b, so a subfield may end up holding
  // delimiters, escapes or partial sequences as well as plain text.
  const std::vector<std::string> pieces = {" ", ".", ",", "-", "a", "Z", "7", "The ", "\xC2\x98", "\xC2\x9C",
                                           "\x88", "\x89", "\xC3\xA9", "\xCC\x81", "\xE2", "\xF0" "a", "$", "$a",
                                           "$6", "\x1B", "\x1Bg", "\xC2\xB1", "'", "(", "\xE2\x80\x9C",
                                           "&#x2019;", "&#X41;", "&#x"};
  const std::vector<std::string> tags = {"100", "130", "240", "245", "440", "500", "630", "650", "730", "830"};
  std::mt19937 random(82);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::size_t findings = 0;
  for (int round = 0; round < 600; ++round) {
    std::vector<IsoField> fields = {{"001", "1"}};
    for (int k = 0; k < 6; ++k) {
      std::string text = pick(4) == 0 ? "$b" : "$a";
      for (std::size_t n = pick(14); n > 0; --n) text += pieces[pick(pieces.size())];
      // Two random digit indicators per field, covering every nonfiling count from 0 to 9.
      const std::string indicators = {static_cast<char>('0' + pick(10)), static_cast<char>('0' + pick(10))};
      fields.push_back({tags[pick(tags.size())], indicators + text});
    }
    // Alternates the two book leaders from round to round, so each record is loaded under both
    // leaders across the run.
    const std::string leader = round % 2 == 0 ? marc_test::kBookLeader : marc_test::kBookLeader8Bit;
    std::string lines[2];
    // Each round runs the same input twice, once per method selected through the test-access hook,
    // and expects identical findings.
    for (bool byOctets : {false, true}) {
      Utf8MarcRecordClass r;
      Utf8MarcRecordClassTestAccess::SetEmptySubfieldsByOctets(r, byOctets);
      // The output set cycles: round % 3 == 1 gives "L"; round % 3 == 2 gives "V" when round % 6
      // == 2 and "M" otherwise, so round 2 uses "V" and round 5 uses "M".
      if (round % 3 > 0) r.setCharacterSetOut(round % 3 == 1 ? "L" : round % 6 == 2 ? "V" : "M");
      if (round % 5 == 2) r.setNormalizationScheme("P");
      r.setMarcRecordIn(isoRecord(leader, fields));
      // An edited 650 is added after each load so that text added through FldAdd goes through both
      // methods as well.
      r.FldAdd("650", " 0", sf(round % 4 == 0 ? "$x. y" : "$xAb-cd"));
      r.TestRecordForEmptySubfields(lines[byOctets ? 1 : 0]);
    }
    EXPECT_EQ(lines[1], lines[0]) << "round " << round;
    findings += lines[0].empty() ? 0 : 1;
  }
  // Guards against a vacuous pass: agreement counts only if more than 60 of the 600 rounds
  // actually produce findings.
  EXPECT_GT(findings, 60u);
}

// The empty-subfield test as a walk of the cursors, subfield by subfield.
std::string emptySubfieldsByCursorWalk(Utf8MarcRecordClass& r) {
  std::string lines;
  // Saved so that they can be restored at the end, as the class's own test does.
  const std::int16_t field = r.FldPointer();
  const std::int16_t subfield = r.SfdPointer();
  const std::string list = r.FieldsToTestForEmptySubfieldsBib();
  r.FldMoveTop();
  while (r.FldMoveNext(true)) {
    const std::string tag = r.FldTag();
    // Control fields (tags starting "00") are skipped, and a list of three or more characters
    // limits the walk to the tags it contains; "*" and shorter lists test every tag.
    if (tag.starts_with("00") || (list.size() >= 3 && list.find(tag) == std::string::npos)) continue;
    do {
      // A negative first normalized octet means the subfield normalizes to nothing. Inside a
      // do-while, continue jumps to the SfdMoveNext condition, so the walk still advances.
      if (r.SfdNormFirstOctet() >= 0) continue;
      if (!lines.empty()) lines += "\r\n";
      lines += tag + " $" + r.SfdCode() + " normalizes to nothing";
    } while (r.SfdMoveNext());
  }
  r.setFldPointer(field);
  r.setSfdPointer(subfield);
  return lines;
}

// Seeded records with deleted fields and subfields, fields without subfields and the cursors
// anywhere: the test's walk of the entries finds what the cursor walk finds and leaves the
// object as that walk leaves it.
TEST(RecordLevelTests, EmptySubfieldsMatchTheCursorWalk) {
  // Texts include subfields with no data, punctuation-only data, a linking $6 and data that
  // normalizes to something, so findings vary from record to record.
  const std::vector<std::string> texts = {"$a.", "$aTitle$b...", "$a--$x.", "$b$c ", "$aThe", "$6880-01$a:"};
  const std::vector<std::string> tags = {"100", "245", "500", "650", "700", "880", "035"};
  std::mt19937 random(282);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::size_t findings = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<IsoField> fields = {{"001", "1"}};
    for (std::size_t k = 1 + pick(6); k > 0; --k)
      fields.push_back({tags[pick(tags.size())], "10" + sf(texts[pick(texts.size())])});
    // One seed per round drives the edits in both ways, so the reference walk and the class see
    // identical edits and cursor positions.
    const std::uint32_t seed = random();
    std::string lines[2], state[2];
    for (int way = 0; way < 2; ++way) {
      std::mt19937 edits(seed);
      Utf8MarcRecordClass r;
      // Rounds 1, 5, 9, … restrict the list to three tags; every other round keeps "*".
      if (round % 4 == 1) r.setFieldsToTestForEmptySubfieldsBib("245 650 880");
      r.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, fields));
      // The edits add a 650 with empty text or with "$x. y", delete a field, and delete a
      // subfield, each only on some rounds.
      if (edits() % 3 == 0) r.FldAdd("650", " 0", edits() % 2 == 0 ? "" : sf("$x. y"));
      if (edits() % 3 == 0 && r.FldFindFirst("245 500 700", "")) r.FldDelete();
      if (edits() % 3 == 0 && r.FldFindFirst("100 650", "") && r.SfdMoveLast()) r.SfdDelete();
      // Leaves the cursors either mid-record on a subfield or at the bottom, so restoring them is
      // checked from varied starting points.
      if (edits() % 2 == 0) {
        r.FldFindFirst("650 700 880", "");
        r.SfdMoveNext();
      } else {
        r.FldMoveBottom();
      }
      if (way == 0)
        lines[way] = emptySubfieldsByCursorWalk(r);
      else
        r.TestRecordForEmptySubfields(lines[way]);
      // Comparing the full raw state requires the class's test to leave the object exactly as the
      // reference walk leaves it, not merely to give the same lines.
      state[way] = Utf8MarcRecordClassTestAccess::RawState(r);
    }
    EXPECT_EQ(lines[1], lines[0]) << "round " << round;
    EXPECT_EQ(state[1], state[0]) << "round " << round;
    findings += lines[0].empty() ? 0 : 1;
  }
  // Ensures that more than 100 of the 300 rounds produce findings, so the agreement is not
  // vacuous.
  EXPECT_GT(findings, 100u);
}

// The tags of a book whose data fields are tested for their first subfield, for every tag of
// three digits and some others: as the ranges of tags compared as text give them.
TEST(RecordLevelTests, LeadingSubfieldTagsAsRangesOfText) {
  // Reference predicate built from plain string comparisons. "44 " falls between "400" and "440"
  // because a blank sorts before '0', so it counts as tested; "13X", "1A0", "65:" and "8~0" sort
  // past their range ends, and "7/0" sorts before "700".
  const auto tested = [](const std::string& t) {
    const auto in = [&t](const char* low, const char* high) { return t >= low && t <= high; };
    return !t.starts_with("00") && (in("100", "130") || t == "222" || t == "240" || t == "245" || in("400", "440") ||
                                    in("600", "651") || t == "655" || in("700", "740") || in("800", "830"));
  };
  std::vector<std::string> tags = {"1A0", "13X", "2X2", "44 ", "8~0", "65:", "7/0"};
  // Adds every tag from "010" to "999"; values below 100 take a leading '0', and "000" to "009"
  // are left out because they are control tags.
  for (int n = 10; n < 1000; ++n) tags.push_back(std::string{static_cast<char>('0' + n / 100),
                                                             static_cast<char>('0' + n / 10 % 10),
                                                             static_cast<char>('0' + n % 10)});
  std::vector<IsoField> fields = {{"001", "1"}};
  std::string expected;
  for (const std::string& tag : tags) {
    // Every field leads with $b, so every tested tag yields a line; the expected lines are built
    // in the order the fields are added.
    fields.push_back({tag, "  " + sf("$bX")});
    if (!tested(tag)) continue;
    if (!expected.empty()) expected += "\r\n";
    expected += tag + " began with unexpected subfield $b";
  }
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, fields));
  std::string lines;
  EXPECT_TRUE(r.TestRecordForLeadingSubfield(lines));
  EXPECT_EQ(lines, expected);
}

// Directory numbers: a seeded set of short octet runs reads as Val reads them.
TEST(RecordLevelTests, DirectoryNumbersReadAsVal) {
  // Short runs mix digits, signs, decimal points, exponent letters, '&' prefixes, tabs and other
  // characters, so valOfOctets is compared with platform::Val across many malformed inputs.
  const std::string alphabet = "0123456789 +-.eEdD&hHoO\tx";
  std::mt19937 random(12);
  for (int round = 0; round < 20000; ++round) {
    std::string octets;
    for (std::size_t n = random() % 7; n > 0; --n) octets += alphabet[random() % alphabet.size()];
    const double val = platform::Val(octets);
    // Values outside about ±2e9 are skipped, so the int32 cast in the comparison always stays in
    // range.
    if (val < -2e9 || val > 2e9) continue;
    EXPECT_EQ(marc_record_internal::valOfOctets(octets), static_cast<std::int32_t>(val)) << "[" << octets << "]";
  }
  // "1234567890" still fits in 32 bits, so it is compared directly, like the shorter digit runs.
  for (const char* digits : {"", "0", "00012", "99999", "123456789", "1234567890"})
    EXPECT_EQ(marc_record_internal::valOfOctets(digits), static_cast<std::int32_t>(platform::Val(digits))) << digits;
  // A number no 32-bit integer holds reads as none.
  for (const char* huge : {"9E99", "1E10", "-9E9", "1D400", "99999999999", "-2147483649"})
    EXPECT_EQ(marc_record_internal::valOfOctets(huge), 0) << huge;
}

// ---- Series authority policies -------------------------------------------------------------------

struct SeriesRecord {
  // Each record is an authority record with 001, an 008 carrying the given type at position 12,
  // optionally an 010, and then the case's fields.
  Utf8MarcRecordClass r;
  explicit SeriesRecord(char type, std::vector<IsoField> fields, bool with010 = true) {
    // The tests show $5 values ABC and XYZ (and hyphenated forms such as XYZ-2 or ABC-ab) treated
    // as the local institution's codes.
    r.setNuc("ABC XYZ");
    std::vector<IsoField> all = {{"001", "1"}, {"008", fixed008(type)}};
    if (with010) all.push_back({"010", "  $an  79021164"});
    all.insert(all.end(), fields.begin(), fields.end());
    r.setMarcRecordIn(isoRecord(kAuthorityLeader, all));
  }
  // The text of the field with that index.
  std::string textAt(std::int32_t index) {
    r.setFldPointer(static_cast<std::int16_t>(index));
    return r.FldTag() + " " + r.FldText();
  }
};

TEST(SeriesPolicies, LibraryOfCongressPracticeNeedsTheLcFile) {
  SeriesRecord s('a', {{"645", "  $at$5DLC"}});
  // Starting from 77 shows whether the property writes index: it does when a value is found and,
  // in this test, leaves it untouched when none is.
  std::int32_t index = 77;
  EXPECT_EQ(s.r.SeriesTracingPolicyDlc(index), "t");
  EXPECT_EQ(s.textAt(index), "645 " + sf("$at$5DLC"));

  SeriesRecord no010('a', {{"645", "  $at$5DLC"}}, false);
  index = 77;
  // The same 645 without an 010 gives no value, and index keeps 77.
  EXPECT_EQ(no010.r.SeriesTracingPolicyDlc(index), "");
  EXPECT_EQ(index, 77);

  // With type 'n' in 008/12, every DLC and DPCC property returns empty and leaves index as it was,
  // even though fields with $5 DLC and $5 DPCC are present.
  SeriesRecord other('n', {{"642", "  $av. 1$5DLC$5DPCC"}, {"644", "  $af$5DLC"}, {"645", "  $at$5DPCC"},
                           {"646", "  $as$5DLC"}});
  for (auto property : {&Utf8MarcRecordClass::SeriesNumberingPatternDlc, &Utf8MarcRecordClass::SeriesAnalysisPolicyDlc,
                        &Utf8MarcRecordClass::SeriesTracingPolicyDlc,
                        &Utf8MarcRecordClass::SeriesClassificationPolicyDlc,
                        &Utf8MarcRecordClass::SeriesNumberingPatternDpcc, &Utf8MarcRecordClass::SeriesTracingPolicyDpcc}) {
    index = 77;
    EXPECT_EQ((other.r.*property)(index), "");
    EXPECT_EQ(index, 77);
  }
}

TEST(SeriesPolicies, EachTagAndSourceGivesItsValue) {
  SeriesRecord s('a', {{"642", "  $av. 1$5DLC"},
                       {"642", "  $ano. 1$5ABC"},
                       {"644", "  $af$5DLC"},
                       {"644", "  $ap$5XYZ-2"},
                       {"646", "  $ac$5ABC"},
                       {"646", "  $as$5DLC"}});
  std::int32_t index = 0;
  EXPECT_EQ(s.r.SeriesNumberingPatternDlc(index), "v. 1");
  EXPECT_EQ(s.r.SeriesNumberingPatternLocal(index), "no. 1");
  // index now points at the second 642, the one with the local code; textAt moves the field cursor
  // there.
  EXPECT_EQ(s.textAt(index), "642 " + sf("$ano. 1$5ABC"));
  EXPECT_EQ(s.r.SeriesAnalysisPolicyDlc(index), "f");
  EXPECT_EQ(s.r.SeriesAnalysisPolicyLocal(index), "p");  // a hyphenated suffix counts as the code
  EXPECT_EQ(s.r.SeriesClassificationPolicyDlc(index), "s");
  EXPECT_EQ(s.r.SeriesClassificationPolicyLocal(index), "c");
  // Unlike the 'n' case, these DPCC properties reset index to 0 when they return empty.
  index = 5;
  EXPECT_EQ(s.r.SeriesAnalysisPolicyDpcc(index), "");
  EXPECT_EQ(index, 0);
  index = 5;
  EXPECT_EQ(s.r.SeriesClassificationPolicyDpcc(index), "");
  EXPECT_EQ(index, 0);
}

TEST(SeriesPolicies, ProgrammeTracingFallbacks) {
  // Type 'c' with a 645 from an outside source gives the fallback "n" with index 0.
  SeriesRecord phrase('c', {{"645", "  $at$5OTHR"}});
  std::int32_t index = 5;
  EXPECT_EQ(phrase.r.SeriesTracingPolicyDpcc(index), "n");
  EXPECT_EQ(index, 0);

  SeriesRecord member('a', {{"645", "  $at$5OTHR-ab"}});
  // Type 'a' with a hyphenated outside source gives that field's "t", and index is set to the
  // field.
  EXPECT_EQ(member.r.SeriesTracingPolicyDpcc(index), "t");
  EXPECT_EQ(member.textAt(index), "645 " + sf("$at$5OTHR-ab"));

  // A source carrying the local code gives nothing for the DPCC property.
  SeriesRecord own('a', {{"645", "  $at$5ABC-ab"}});
  index = 5;
  EXPECT_EQ(own.r.SeriesTracingPolicyDpcc(index), "");
  EXPECT_EQ(index, 0);

  // A 645 sourced DPCC gives its own $a value, and index points at it.
  SeriesRecord programme('c', {{"645", "  $an$5DPCC"}});
  EXPECT_EQ(programme.r.SeriesTracingPolicyDpcc(index), "n");
  EXPECT_EQ(programme.textAt(index), "645 " + sf("$an$5DPCC"));
}

TEST(SeriesPolicies, ProgrammeNumberingPassesOverTheLibraryOfCongress) {
  // The programme numbering takes the 642 sourced OTHR/2 and reads its $d, passing over the DLC
  // 642 that comes first.
  SeriesRecord s('a', {{"642", "  $av. 1$5DLC"}, {"642", "  $dno. 1$5OTHR/2"}});
  std::int32_t index = 5;
  EXPECT_EQ(s.r.SeriesNumberingPatternDpcc(index), "no. 1");
  EXPECT_EQ(s.textAt(index), "642 " + sf("$dno. 1$5OTHR/2"));

  // With only DLC and local sources there is no programme numbering, and index is reset to 0.
  SeriesRecord none('a', {{"642", "  $av. 1$5DLC"}, {"642", "  $av. 2$5XYZ"}});
  index = 5;
  EXPECT_EQ(none.r.SeriesNumberingPatternDpcc(index), "");
  EXPECT_EQ(index, 0);
}

TEST(SeriesPolicies, LocalTracingPrefersTheFirstCode) {
  // Both sources are local, and the ABC field wins though it comes second: the first code in the
  // Nuc list "ABC XYZ" is preferred regardless of field order.
  SeriesRecord both('n', {{"645", "  $an$5XYZ"}, {"645", "  $at$5ABC"}});
  std::int32_t index = 0;
  EXPECT_EQ(both.r.SeriesTracingPolicyLocal(index), "t");
  EXPECT_EQ(both.textAt(index), "645 " + sf("$at$5ABC"));

  // Without an ABC field, the XYZ field is used.
  SeriesRecord second('n', {{"645", "  $an$5XYZ"}, {"645", "  $at$5OTHR"}});
  EXPECT_EQ(second.r.SeriesTracingPolicyLocal(index), "n");
  EXPECT_EQ(second.textAt(index), "645 " + sf("$an$5XYZ"));
}

TEST(SeriesPolicies, PropertiesPutTheCursorsBack) {
  SeriesRecord s('a', {{"642", "  $av. 1$5DLC"}, {"645", "  $at$5DLC"}, {"670", "  $aSource$bdata"}});
  ASSERT_TRUE(s.r.FldFindFirst("670", ""));
  ASSERT_TRUE(s.r.SfdFindFirst("b", ""));
  const auto field = s.r.FldPointer();
  const auto subfield = s.r.SfdPointer();
  std::int32_t index = 0;
  // The same index is reused across the calls; only the cursors are checked after each call.
  for (auto property : {&Utf8MarcRecordClass::SeriesNumberingPatternDlc, &Utf8MarcRecordClass::SeriesTracingPolicyDpcc,
                        &Utf8MarcRecordClass::SeriesNumberingPatternDpcc, &Utf8MarcRecordClass::SeriesTracingPolicyLocal,
                        &Utf8MarcRecordClass::SeriesAnalysisPolicyLocal}) {
    (s.r.*property)(index);
    EXPECT_EQ(s.r.FldPointer(), field);
    EXPECT_EQ(s.r.SfdPointer(), subfield);
  }
}

// ---- National authority test ---------------------------------------------------------------------

struct AuthorityCase {
  // Extra fields added after the 001 and the 'n'-type 008.
  std::vector<IsoField> fields;
  bool national;
  // An 010 gives "010: " followed by the whole field text, delimiters included; a 035 gives "035:
  // " followed by its $a only; the DNLM 040 case is national with empty evidence.
  std::string evidence;
};

TEST(NationalAuthority, EvidenceByField) {
  const std::vector<AuthorityCase> cases = {
      {{{"010", "  $an  79021164"}, {"035", "  $a(OCoLC)1"}, {"040", "  $aXYZ"}}, true, "010: " + sf("$an  79021164")},
      {{{"035", "  $a(DLC)n  79021164"}}, true, "035: (DLC)n  79021164"},
      {{{"035", "  $ash 85012345"}}, true, "035: sh 85012345"},
      {{{"035", "  $ano2001012345"}}, true, "035: no2001012345"},
      {{{"035", "  $an 79021164"}}, true, "035: n 79021164"},
      {{{"035", "  $a(OCoLC)123"}}, false, ""},
      {{{"035", "  $a..."}}, false, ""},
      {{{"035", "  $zno123"}, {"035", "  $a(DNLM)456"}}, true, "035: (DNLM)456"},
      {{{"040", "  $aDNLM$cDNLM"}}, true, ""},
      {{{"040", "  $aOCoLC"}, {"040", "  $aDNLM"}}, false, ""},
  };
  for (const AuthorityCase& c : cases) {
    Utf8MarcRecordClass r;
    std::vector<IsoField> fields = {{"001", "1"}, {"008", fixed008('n')}};
    fields.insert(fields.end(), c.fields.begin(), c.fields.end());
    load(r, kAuthorityLeader, fields);
    std::string evidence = "stale";
    // The first field's data identifies the failing case in the message.
    EXPECT_EQ(r.NationalAuthorityRecord(evidence), c.national) << c.fields[0].data;
    EXPECT_EQ(evidence, c.evidence) << c.fields[0].data;
  }
}

// A book record is never national even with an 010; the stale evidence is cleared and the field
// cursor stays put.
TEST(NationalAuthority, BibliographicRecordsAreNotNational) {
  Utf8MarcRecordClass r;
  load(r, marc_test::kBookLeader8Bit, {{"001", "1"}, {"010", "  $a123"}, {"245", "10$aT"}});
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  const auto field = r.FldPointer();
  std::string evidence = "stale";
  EXPECT_FALSE(r.NationalAuthorityRecord(evidence));
  EXPECT_EQ(evidence, "");
  EXPECT_EQ(r.FldPointer(), field);
}

TEST(NationalAuthority, PutsTheFieldBackAndComparesTheListNormalized) {
  Utf8MarcRecordClass r;
  // The setter trims, uppercases and turns commas and runs of blanks into single spaces, so " dlc,
  // dnlm " reads back as "DLC DNLM".
  r.setNationalAuthorityInstitutions(" dlc,  dnlm ");
  EXPECT_EQ(r.NationalAuthorityInstitutions(), "DLC DNLM");
  load(r, kAuthorityLeader, {{"001", "1"}, {"008", fixed008('n')}, {"035", "  $a(DLC)12"}, {"670", "  $aX"}});
  ASSERT_TRUE(r.FldFindFirst("670", ""));
  const auto field = r.FldPointer();
  std::string evidence;
  EXPECT_TRUE(r.NationalAuthorityRecord(evidence));
  EXPECT_EQ(evidence, "035: (DLC)12");
  EXPECT_EQ(r.FldPointer(), field);
}

}  // namespace
