/*
 * Checks that the rule passes give the same result whether or not they use the index of the
 * record's fields. For each of 300 seeded random records, passesOver deletes and adds fields so
 * the field chain no longer matches the load. It then parses fixed test and force rule lines and
 * runs force evaluation, force application and the test set. The cursor, the raw record state and
 * every message are folded into one text, which must be equal with the index on and off. Two
 * smaller tests check the index entries after an add and a delete, and the look-up of special
 * kinds by number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "marc/record_test_support.h"
#include "rulex_test_support.h"
#include "validate/rules/rule_line.h"

// The rule passes with the index of the record's fields against the same passes walking the
// record, over seeded random records: the same messages, record and cursor.

namespace {

using A = RulexClassUtf8TestAccess;

// Rules whose specs walk the record: the field phase over several tags, positions, kinds 13, 14,
// 41 and 49, force rules that change, delete and add fields before test
// rules of the force set walk again.
const std::vector<std::string> kTestLines = {
    "1=BDFMPSU 245 T <49:245>! 1:3 outside",
    "2=BDFMPSU 245 T <49:5XX>! 1:3 outside in notes",
    "3=BDFMPSU 245 T <13:500/a,[]>! 1:3 bracketed",
    "4=BDFMPSU 245 T <13:5XX,[]>! 1:3 bracketed field",
    "5=BDFMPSU 245 T <14:500,<=,3> 1:3 notes",
    "6=BDFMPSU 000 T <14:1XX,<=,1> 5:9 one 1XX",
    "7=BDFMPSU 650 T <14:X5X,>,1> 1:3 several X5X",
    "8=BDFMPSU 245 T <41:5XX,{TBD}>! 1:3 tbd",
    "9=BDFMPSU 245 T <41:500-599,tbd>! 1:3 plain tbd",
    "10=BDFMPSU 008 T 008/06=s 1:1 date type",
    "11=BDFMPSU 245 T 008/07-10=1990 1:1 date",
    "12=BDFMPSU 650 T 650/a 1:1 no a",
    "13=BDFMPSU 5XX T 500/a 1:1 never",
    "14=BDFMPSU 500 T 245/c 1:1 no c",
    "16=BDFMPSU 880 T <49:XXX>! 1:1 any",
};
const std::vector<std::string> kForceLines = {
    "20=BDFMPSU 008/06=_ F 008/06=s 3:5 blank date type {1:1 set}",
    "21=BDFMPSU 263 F <27:263> {1:1 removed}",
    "22=BDFMPSU 650 F <33:650> {1:1 dashes}",
    "23=BDFMPSU 245 T <14:263,=,0> 1:1 still 263",
    "24=BDFMPSU 245 T <41:5XX,{TBD}>! 1:3 tbd in force",
    "25=BDFMPSU 500 T <13:500/a,[]>! 1:3 bracketed in force",
};

// Joins zero to six pieces, each picked uniformly, so the text may be empty; the pieces mix
// brackets, dashes, both TBD spellings, 1990 and multi-octet UTF-8 sequences, so the bracket, TBD
// and date rules meet both hits and misses.
std::string randomText(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"a",  "Title", " ", "TBD", "tbd", "[",        "]",        " -- ",
                                                  "--", "x",     ".", "\xD0\x96", "\xE4\xB8\xAD", "\xC3\xA9", "1990"};
  std::uniform_int_distribution<std::size_t> count(0, 6), pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
  return text;
}

// Three records in four get an 008; a quarter of those have a blank at 008/06 and the rest 's',
// which rules 10 and 20 test.
std::vector<marc_test::IsoField> randomFields(std::mt19937& random) {
  static const std::vector<std::string> tags = {"020", "100", "110", "245", "250", "263", "500", "504",
                                                "520", "650", "651", "700", "880"};
  std::uniform_int_distribution<std::size_t> pickTag(0, tags.size() - 1), fieldCount(0, 12), coin(0, 3);
  std::vector<marc_test::IsoField> fields = {{"001", "x0000000001"}};  // 50 octets at least
  if (coin(random) != 0) fields.push_back({"008", coin(random) == 0 ? "900101 1990    ilu           000 0 eng d"
                                                                    : "900101s1990    ilu           000 0 eng d"});
  // Zero to twelve more fields, with tags drawn with repetition so a tag can occur several times,
  // as the count rules of kind 14 need.
  for (std::size_t k = fieldCount(random); k > 0; --k) {
    const std::string& tag = tags[pickTag(random)];
    std::string text = "10$a" + randomText(random);
    // One time in four the plain $a is replaced by a bracketed one, and independently one time in
    // four a $c is appended.
    if (coin(random) == 0) text = "10$a[" + randomText(random) + "]";
    if (coin(random) == 0) text += "$c" + randomText(random);
    fields.push_back({tag, text});
  }
  return fields;
}

// Messages, record and cursor after the passes, as one text.
std::string passesOver(const std::vector<marc_test::IsoField>& fields, unsigned seed, bool indexOn) {
  RulexClassUtf8 r;
  // Set before the record is loaded and the rules are parsed; the two calls of passesOver for a
  // record differ only in this flag.
  A::setRuleFieldIndex(r, indexOn);
  r.setMarcRecordIn(marc_test::isoRecord(kBook, fields));
  Utf8MarcRecordClass& record = A::record(r);
  // Some fields deleted and one added beforehand, so the chain is not the load's.
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> coin(0, 5);
  // The field reached by FldMoveTop is never a candidate; each later one is deleted when the 0..5
  // coin shows 0, a chance of one in six.
  for (bool more = record.FldMoveTop() && record.FldMoveNext(true); more; more = record.FldMoveNext(true))
    if (coin(random) == 0) record.FldDelete();
  // Coin below 2 gives a one-in-three chance; the added 500 holds brackets and TBD, so rules 3, 8,
  // 24 and 25 can match a field outside the load order.
  if (coin(random) < 2) record.FldAdd("500", "  ", "\x1F" "a[Added TBD]");
  for (const std::string& line : kTestLines) A::parseRuleLine(r, A::testSet(r, kBibliographicRules), line, rules::kTestSection);
  for (const std::string& line : kForceLines)
    A::parseRuleLine(r, A::forceSet(r, kBibliographicRules), line, rules::kForceSection);

  std::string out;
  // Records the cursor and the raw record after each step, so a difference shows the step where
  // the two runs part.
  const auto note = [&](const char* step) {
    out += std::string(step) + " pointer " + std::to_string(record.FldPointer()) + "\n";
    out += Utf8MarcRecordClassTestAccess::RawState(record) + "\n";
  };
  A::applyForceRules(r, true);
  note("evaluated force");
  A::applyForceRules(r, false);
  note("applied force");
  A::evaluateRuleSet(r, A::testSet(r, kBibliographicRules), 0);
  note("tested");
  // Messages are appended after the three states, in list order, so both their order and their
  // content must agree.
  for (std::int16_t i = 0; i < r.ErrorMessageCount(); ++i) {
    r.setErrorMessage(i);
    out += "E " + std::to_string(r.ErrorMessageRuleNumber()) + " " + r.ErrorMessageTag() + " " + r.ErrorMessageText() + "\n";
  }
  for (std::int16_t i = 0; i < r.ChangeMessageCount(); ++i) {
    r.setChangeMessage(i);
    out += "C " + std::to_string(r.ChangeMessageRuleNumber()) + " " + r.ChangeMessageTag() + " " + r.ChangeMessageText() + "\n";
  }
  return out;
}

TEST(RuleFieldIndex, PassesAnswerAsTheWalks) {
  std::mt19937 random(8207);
  int reported = 0;
  for (unsigned n = 0; n < 300; ++n) {
    const std::vector<marc_test::IsoField> fields = randomFields(random);
    const std::string withIndex = passesOver(fields, n, true);
    // ASSERT stops at the first record that differs and names it by its seed.
    ASSERT_EQ(withIndex, passesOver(fields, n, false)) << "record " << n;
    reported += static_cast<int>(std::count(withIndex.begin(), withIndex.end(), '\n'));
  }
  // Each note call adds at least two lines, 1800 over the run; the bound of 3000 guards against a
  // run in which the rules report almost nothing and the comparison proves little.
  EXPECT_GE(reported, 3000);
}

// The record loads 001, 245 and 500 into slots 0 to 2; 100 is added into slot 3 and 245 is
// deleted. The index must list the live fields in walk order, 001, 100, 500, each with its slot
// and numeric tag (001 becomes 1). LastVisited is then 2, the slot of 500.
TEST(RuleFieldIndex, IndexHoldsTheLiveFieldsInWalkOrder) {
  RulexClassUtf8 r;
  r.setMarcRecordIn(marc_test::isoRecord(kBook, {{"001", "x"}, {"245", "10$aT"}, {"500", "  $an"}}));
  Utf8MarcRecordClass& record = A::record(r);
  record.FldAdd("100", "1 ", "\x1F" "aadded");
  ASSERT_TRUE(record.FldFindFirst("245", ""));
  record.FldDelete();
  rules::RecordFieldIndex index;
  ASSERT_TRUE(index.Take(record));
  std::vector<std::pair<std::int16_t, std::int16_t>> live;
  for (const rules::RecordFieldIndex::Entry& e : index) live.emplace_back(e.Index, e.Tag);
  EXPECT_EQ(live, (std::vector<std::pair<std::int16_t, std::int16_t>>{{0, 1}, {3, 100}, {2, 500}}));
  EXPECT_EQ(index.LastVisited(), 2);
}

// Every kind from -70 to 200, plus both int16 extremes, is looked up; a listed kind must come back
// as itself and any other number as -1.
TEST(RuleFieldIndex, KindRowsAreFoundByNumber) {
  // The kinds the kind table lists, each found as itself; every other number finds none.
  const std::vector<int> listed = {1,  2,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 17, 18, 21, 22, 23,
                                   24, 25, 27, 32, 33, 37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50};
  for (int kind = -70; kind <= 200; ++kind) {
    const bool isListed = std::find(listed.begin(), listed.end(), kind) != listed.end();
    EXPECT_EQ(A::specialKindFound(static_cast<std::int16_t>(kind)), isListed ? kind : -1) << kind;
  }
  EXPECT_EQ(A::specialKindFound(INT16_MIN), -1);
  EXPECT_EQ(A::specialKindFound(INT16_MAX), -1);
}

}  // namespace
