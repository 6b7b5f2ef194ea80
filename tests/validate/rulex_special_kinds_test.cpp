/*
 * Checks the special-test kinds that copy a coded value into fixed positions, measure length,
 * order or deduplicate codes, derive illustration codes from the 300, retag fields, and strip, add
 * or space text. Each test loads a record and fills the fields-involved list with involveFields,
 * involve or RulexClassUtf8TestAccess::setFieldsInvolved. It then runs a kind through test or
 * force and reads r_'s TestResult, MatchSpecDigestion, messages and RecordModified beside each
 * entry's Text and Changed. Setting the list directly lets an entry exist with no record field
 * behind it. Coded-value lists come from addCodedValues, and one test installs a recording message
 * sink to count notices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "platform/ui.h"
#include "special_kinds_support.h"

// The coded-position, length, order, illustration, retagging, wrapper, lead-character, capital
// and hyphen kinds of the special tests.

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;
using marc_test::kBookLeader;

namespace {

using special_kinds_test::sf;
using special_kinds_test::with008;

// ---- Kind 2 ----

TEST_F(SpecialKindsTest, CodedValueAtPositionsAgainstASubfield) {
  const std::string eng = with008(35, "eng");
  // setUp reloads the record with the given 008 and 041 $a and involves both, so entry 0 is the
  // 008.
  auto setUp = [&](const std::string& fixed, const std::string& language) {
    load({{"001", "x"}, {"008", fixed}, {"041", "0 $a" + language}, {"245", "10$aT"}});
    involveFields({"008", "041"});
  };
  setUp(eng, "fre");
  // "eng" at 008/35-37 against "fre" answers 4; a range digests to 2 and a single position to 1.
  EXPECT_EQ(test(2, "008/35-37,041/a"), 4);
  EXPECT_EQ(r_.MatchSpecDigestion(), 2);
  EXPECT_EQ(entry().Changed, 0);

  // No list of the type: nothing judged or changed, and that is told once.
  {
    platform::RecordingMessageSink sink;
    platform::MessageSink* previous = platform::setMessageSink(&sink);
    force(2, "008/35-37,041/a");
    // Run twice, yet the sink receives one message.
    force(2, "008/35-37,041/a");
    // The earlier sink is restored before any assertion, so a failing ASSERT cannot leave the
    // recorder installed.
    platform::setMessageSink(previous);
    EXPECT_EQ(r_.DllErrorMessageText(), "");
    EXPECT_EQ(entry().Changed, 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "Codes of 041 are not copied into the 008: the tag tables give no 008 language list");
  }

  // Unlisted: an error, nothing changed.
  addCodedValues(2, "fre*");
  // fre sits in a type 2 list but not in the type 1 list, and only type 1 is consulted. So fre is
  // reported with severities 5 and 9, and the entry keeps "eng".
  addCodedValues(1, "eng*ger*");
  force(2, "008/35-37,041/a");
  EXPECT_EQ(r_.DllErrorMessageText(), "Value (fre) in 041/a not value for use in 008/35");
  EXPECT_EQ(r_.DllErrorMessageTag(), "008");
  EXPECT_EQ(r_.DllErrorMessageSeverityCode1(), 5);
  EXPECT_EQ(r_.DllErrorMessageSeverityCode2(), 9);
  EXPECT_EQ(entry().Changed, 0);
  EXPECT_EQ(entry().Text, eng);
  EXPECT_EQ(r_.DllChangeMessageText(), "");

  // Listed in the first type 1 list.
  addCodedValues(1, "fre*");  // a later list of the type is not read
  setUp(eng, "fre");
  force(2, "008/35-37,041/a");
  // Only the first type 1 list, "eng*ger*", is searched, so fre is still unlisted.
  EXPECT_EQ(r_.DllErrorMessageText(), "Value (fre) in 041/a not value for use in 008/35");
}

TEST_F(SpecialKindsTest, CodedValueListedIsWrittenIntoTheEntryOrThe008) {
  addCodedValues(1, "eng*fre*");
  const std::string eng = with008(35, "eng");
  load({{"001", "x"}, {"008", eng}, {"041", "0 $afre$ager"}});
  involveFields({"008", "041"});
  // fre is listed, so the 008 entry takes the first $a, fre, not ger; the record's own 008 keeps
  // "eng" and RecordModified stays 0.
  force(2, "008/35-37,041/a");
  EXPECT_EQ(entry().Text, with008(35, "fre"));
  EXPECT_EQ(entry().Changed, 1);
  EXPECT_EQ(r_.DllChangeMessageText(), "Position 35 in 008 field changed");
  EXPECT_EQ(r_.DllChangeMessageTag(), "008");
  EXPECT_EQ(r_.RecordModified(), 0);
  EXPECT_EQ(record008(), eng);

  // No 008 entry: the record's 008 is written directly.
  involveFields({"041"});
  // With no 008 entry the record's 008 is rewritten, RecordModified turns -1, and no change
  // message is set.
  force(2, "008/35-37,041/a");
  EXPECT_EQ(record008(), with008(35, "fre"));
  EXPECT_EQ(r_.RecordModified(), -1);
  EXPECT_EQ(r_.DllChangeMessageText(), "");

  // Another source tag is not looked up.
  load({{"001", "x"}, {"008", eng}, {"500", "  $axyz"}});
  involveFields({"008", "500"});
  force(2, "008/35-37,500/a");
  // A 500 source is copied even though no list holds xyz.
  EXPECT_EQ(entry().Text, with008(35, "xyz"));
}

TEST_F(SpecialKindsTest, CodedValueFittedToTheRange) {
  struct Row {
    const char* what;
    const char* code;
    const char* at35;
    const char* language;
    std::int16_t result;
    std::int16_t digestion;
  };
  // A shorter code is padded with blanks, so "fr" equals "fr " and answers 3; a longer one is cut,
  // so "engl" equals "eng". Specs that parse digest to 2 for a range and 1 for one position, even
  // when the subfield, entry or positions are missing. Only malformed specs give -1.
  const Row rows[] = {
      {"two letters on three", "008/35-37,041/a", "eng", "fr", 5, 2},
      {"two letters on blanks", "008/35-37,041/a", "   ", "fr", 4, 2},
      {"padded and equal", "008/35-37,041/a", "fr ", "fr", 3, 2},
      {"longer code cut", "008/35-37,041/a", "eng", "engl", 3, 2},
      {"single position", "008/35,041/a", "eng", "e", 3, 1},
      {"no subfield", "008/35-37,041/b", "eng", "fre", 5, 2},
      {"end before start", "008/37-35,041/a", "eng", "fre", 5, -1},
      {"no comma", "008/35-37", "eng", "fre", 5, -1},
      {"no position", "008/,041/a", "eng", "fre", 5, -1},
      {"past the end", "008/45-47,041/a", "eng", "fre", 5, 2},
      {"no source entry", "008/35-37,044/a", "eng", "fre", 5, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    load({{"001", "x"}, {"008", with008(35, row.at35)}, {"041", "0 $a" + std::string(row.language)}});
    involveFields({"008", "041"});
    EXPECT_EQ(test(2, row.code), row.result);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
  }
  // A single position is written with two digits.
  addCodedValues(1, "eng*");
  // Only eng is listed, so "b" is refused and the message gives position 07 as the spec wrote it.
  load({{"001", "x"}, {"008", with008(7, "a")}, {"041", "0 $ab"}});
  involveFields({"008", "041"});
  force(2, "008/07,041/a");
  EXPECT_EQ(r_.DllErrorMessageText(), "Value (b) in 041/a not value for use in 008/07");
  // No 008 in the record: nothing.
  load({{"001", "x"}, {"041", "0 $afre"}});
  involveFields({"041"});
  EXPECT_EQ(test(2, "008/35-37,041/a"), 5);
}

// ---- Kind 4 ----

TEST_F(SpecialKindsTest, LengthOfAFieldOrSubfield) {
  struct Row {
    const char* code;
    std::int16_t result;
    std::int16_t digestion;
  };
  // "Title$cMe" counts 9 and $a "Title" 5, while 001 "abcd" counts 4. The digestion numbers the
  // operator: "=" 1, "<" 2, ">" 3, "<=" 4, ">=" 5 and "<>" 6. A missing field or subfield still
  // digests.
  const Row rows[] = {
      {"245,<,10", 3, 2},  {"245,=,9", 3, 1},    {"245,>,9", 4, 3},   {"245,<=,9", 3, 4}, {"245,>=,10", 4, 5},
      {"245,<>,9", 4, 6},  {"245/b,>,0", 4, 3},  {"245/a,=,5", 3, 1}, {"245/a,=,6", 4, 1}, {"001,=,4", 3, 1},
      {"245,=<,9", 5, -1}, {"245,9", 5, -1},      {"2455,=,9", 5, -1}, {"650,=,1", 5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    load({{"001", "abcd"}, {"245", "10$aTitle$cMe"}});  // after the first code: "Title$cMe"
    involveFields({"001", "245"});
    // Both modes give the same result and digestion, and the 245 entry is never changed.
    for (bool correcting : {false, true}) {
      if (correcting)
        force(4, row.code);
      else
        test(4, row.code);
      EXPECT_EQ(r_.TestResult(), row.result);
      EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    }
    EXPECT_EQ(entry(1).Changed, 0);
  }
}

// ---- Kind 5 ----

TEST_F(SpecialKindsTest, CodesLeftJustifiedAscendingWithoutRepeats) {
  const std::string code = "008/18-21";
  // One 008 entry with no record behind it, holding "ba a" at 18-21.
  A::setFieldsInvolved(r_, {FieldInvolved{"008", 0, "", 0, with008(18, "ba a")}});
  EXPECT_EQ(test(5, code), 4);
  EXPECT_EQ(entry().Text, with008(18, "ba a"));  // testing keeps the text
  EXPECT_EQ(entry().Changed, 0);
  // The first force sorts and drops the repeated "a", giving " ab "; a second force moves the
  // codes left to "ab  ".
  force(5, code);
  EXPECT_EQ(entry().Text, with008(18, " ab "));
  EXPECT_EQ(entry().Changed, 1);
  EXPECT_EQ(r_.DllChangeMessageText(), "Order of 4 codes in 008 field at position 18 changed");
  EXPECT_EQ(r_.DllChangeMessageTag(), "008");
  force(5, code);
  EXPECT_EQ(entry().Text, with008(18, "ab  "));

  struct Row {
    const char* code;
    const char* at18;
    std::int16_t result;
    std::int16_t digestion;
  };
  // " ab " still answers 4 for its leading blank and all blanks answer 3. One-position specs are
  // refused, and a range past the entry's end needs nothing.
  const Row rows[] = {
      {"008/18-21", "ab  ", 3, 2}, {"008/18-21", " ab ", 4, 2}, {"008/18-21", "    ", 3, 2},
      {"008/18", "ba  ", 5, -1},   {"008/18-18", "ba  ", 5, -1}, {"008:18-21", "ba  ", 5, 0},
      {"008/50-53", "ba  ", 3, 2},  // an entry short of the range needs no change
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + " on " + row.at18);
    A::setFieldsInvolved(r_, {FieldInvolved{"008", 0, "", 0, with008(18, row.at18)}});
    EXPECT_EQ(test(5, row.code), row.result);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
  }

  // Once one entry of the tag needed a change, later ones are written too.
  A::setFieldsInvolved(r_, {FieldInvolved{"006", 0, "", 0, "ba"}, FieldInvolved{"006", 0, "", 0, "ab"}});
  // The first 006 is reordered to "ab"; the second, already "ab", is still marked changed.
  force(5, "006/00-01");
  EXPECT_EQ(entry(0).Text, "ab");
  EXPECT_EQ(entry(1).Changed, 1);
}

// ---- Kind 9 ----

TEST_F(SpecialKindsTest, RedundantCodesRemoved) {
  struct Row {
    const char* what;
    // Held by reference to kBookLeader or the local map leader, both of which outlive the rows.
    const std::string& leader;
    std::size_t at;
    const char* codes;
    std::int16_t testing;
    const char* corrected;  // empty: unchanged
  };
  // Leader position 6 is "e", a cartographic record: the relief codes at 008/18 keep their order
  // and only repeats become blanks, while the range at 24 is sorted.
  const std::string map = "00000nem a2200000 i 4500";
  // "abca" loses its second "a" to become "abc ", fill characters "||||" are left alone, and "b b
  // " keeps one "b".
  const Row rows[] = {
      {"repeat", kBookLeader, 18, "abca", 4, "abc "},
      {"fill characters", kBookLeader, 18, "||||", 5, ""},
      {"map relief keeps its order", map, 18, "aab ", 4, "a b "},
      {"map, other range sorted", map, 24, "ba b", 4, "ab  "},
      {"free of repeats", kBookLeader, 18, "ab  ", 5, ""},
      {"repeat after a blank", kBookLeader, 18, "b b ", 4, "b   "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string code = "008/" + std::to_string(row.at) + "-" + std::to_string(row.at + 3);
    const std::string before = with008(row.at, row.codes);
    load({{"001", "x"}, {"008", before}}, row.leader);
    A::setFieldsInvolved(r_, {FieldInvolved{"008", 0, "", 0, before}});
    EXPECT_EQ(test(9, code), row.testing);
    EXPECT_EQ(entry().Text, before);
    force(9, code);
    // An empty corrected string marks a row that force must leave alone, with Changed 0 and no
    // message.
    const bool corrected = *row.corrected != '\0';
    EXPECT_EQ(entry().Text, corrected ? with008(row.at, row.corrected) : before);
    EXPECT_EQ(entry().Changed, corrected ? 1 : 0);
    EXPECT_EQ(r_.DllChangeMessageText(),
              corrected ? "Redundant codes removed and remaining codes resorted in 008 field at position " +
                              std::to_string(row.at)
                        : "");
  }
  // Refused: one position, a range of one, and a slash in the wrong place.
  for (const char* code : {"008/18", "008/18-18", "0081/8-21"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(test(9, code), 5);
    EXPECT_EQ(r_.MatchSpecDigestion(), -1);
  }
}

// ---- Kind 7 ----

TEST_F(SpecialKindsTest, IllustrationCodesAgainstThe300) {
  struct Row {
    const char* what;
    const char* at18;
    const char* description;
    std::int16_t result;   // both modes
    const char* written;   // correcting; empty: nothing
  };
  // Traced from the rows: "ill." and "maps" give "ab", five terms are cut to the first four codes,
  // and plates give "f". An 008 range already listing the 300's terms answers 3, and a 300 with no
  // term answers 5.
  const Row rows[] = {
      {"filled from the 300", "    ", "$axii, 200 p. :$bill., maps ;$c24 cm.", 4, "ab  "},
      {"PL within PLANS", "af  ", "$a200 p. :$bill., plans", 3, ""},
      {"no MAP", "b   ", "$a200 p. :$bill.", 4, ""},
      {"five codes cut to four", "    ", "$a1 v. :$billustrations, maps, portraits, charts and plans", 4, "abcd"},
      {"plates", "    ", "$a200 p., 12 leaves of plates", 4, "f   "},
      {"no term", "    ", "$a200 p.", 5, ""},
      {"fill and later codes passed over", "|zb ", "$a1 map", 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (bool correcting : {false, true}) {
      const std::string before = with008(18, row.at18);
      load({{"001", "x"}, {"008", before}, {"300", std::string("  ") + row.description}});
      involveFields({"008", "300"});
      if (correcting)
        force(7, "");
      else
        test(7, "");
      // Only correcting rows with a target write. Otherwise testing and correcting give the same
      // result. A write updates the record's 008 as well and sets TestResult 5 and RecordModified
      // -1.
      const bool written = correcting && *row.written != '\0';
      EXPECT_EQ(r_.TestResult(), written ? 5 : row.result);
      EXPECT_EQ(entry().Text, written ? with008(18, row.written) : before);
      EXPECT_EQ(entry().Changed, written ? 1 : 0);
      EXPECT_EQ(record008(), entry().Text);
      EXPECT_EQ(r_.RecordModified(), written ? -1 : 0);
      EXPECT_EQ(r_.DllChangeMessageText(), written ? "Illustration codes in 008 field set to match 300 field" : "");
      if (written) {
      EXPECT_EQ(r_.DllChangeMessageTag(), "008");
    }
    }
  }
  // No 008 entry, no 300 or no 008: nothing.
  load({{"001", "x"}, {"008", with008(18, "    ")}, {"300", "  $aill."}});
  involveFields({"300"});
  force(7, "");
  EXPECT_EQ(r_.RecordModified(), 0);
  EXPECT_EQ(test(7, ""), 5);
  load({{"001", "x"}, {"008", with008(18, "    ")}});
  involveFields({"008"});
  EXPECT_EQ(test(7, ""), 5);
}

// Testing never rewrites an entry, so a force action after a test writes only its own change.
TEST_F(SpecialKindsTest, AForceAfterATestWritesOnlyItsOwnChange) {
  std::string fixed = with008(18, "    ");
  // 008/24-27 gets "ba a", out of order with a repeat, so kinds 5 and 9 have something to change
  // there.
  fixed.replace(24, 4, "ba a");
  load({{"001", "x"}, {"008", fixed}, {"300", "  $a200 p. :$bill."}});
  involveFields({"008", "300"});
  const std::vector<FieldInvolved> before = A::fieldsInvolved(r_);
  // Each kind runs through test with four specs, and afterwards the list must match its earlier
  // copy in tag, indicators, Changed and text.
  for (std::int16_t kind : {2, 4, 5, 7, 9, 13, 21, 22, 23, 24, 25, 33}) {
    SCOPED_TRACE(kind);
    test(kind, kind == 5 || kind == 9 ? "008/24-27" : kind == 2 ? "008/24-27,300/a" : "300");
    test(kind, "300/a");
    test(kind, "300,()");
    test(kind, "300,{ .}");
    const std::vector<FieldInvolved> now = A::fieldsInvolved(r_);
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].Tag, before[i].Tag);
      EXPECT_EQ(now[i].Indicators, before[i].Indicators);
      EXPECT_EQ(now[i].Changed, before[i].Changed);
      EXPECT_EQ(now[i].Text, before[i].Text);
    }
  }
  // The entry still holds the unsorted codes, so kind 5 still answers 4.
  EXPECT_EQ(test(5, "008/24-27"), 4);
  force(7, "");
  // Kind 7 writes "a   " at 18-21 from "ill.", while 24-27 keep "ba a".
  std::string expected = fixed;
  expected.replace(18, 4, "a   ");
  EXPECT_EQ(entry().Text, expected);
  EXPECT_EQ(record008(), expected);
}

// ---- Kind 18 ----

TEST_F(SpecialKindsTest, TagIndicatorsOrSubfieldCodesChanged) {
  struct Row {
    const char* code;
    const char* tag;
    const char* indicators;
    const char* text;
    const char* newTag;
    const char* newIndicators;
    const char* newText;
    const char* change;
    std::int16_t digestion;
  };
  // "old,new" retags (digestion 1), "new:NN" sets both indicators (2), "new:P=V" sets indicator
  // position 1 or 2 (3), and "tag/c,tag/d" recodes subfields (4). Equal old and new, position 3, a
  // two-digit tag and a missing comma are refused. A tag unlike the entry's changes nothing, but a
  // new tag still applies when the old code is absent, as the 246 row shows.
  const Row rows[] = {
      {"100,700", "100", "1 ", "$aSmith", "700", "1 ", "$aSmith", "100 changed to 700", 1},
      {"100,100", "100", "1 ", "$aSmith", "100", "1 ", "$aSmith", "", -1},
      {"650,651:3=0", "650", " 7", "$aArt", "650", " 7", "$aArt", "", -1},
      {"650,651:2=0", "650", " 7", "$aArt", "651", " 0", "$aArt", "650: 7 changed to 651: 0", 3},
      {"650,651:1=2", "650", " 7", "$aArt", "651", "27", "$aArt", "650: 7 changed to 651:27", 3},
      {"650,651:20", "650", " 7", "$aArt", "651", "20", "$aArt", "650: 7 changed to 651:20", 2},
      {"245/a,245/b", "245", "10", "$aOne$cMe$aTwo", "245", "10", "$bOne$cMe$bTwo", "245/$a changed to 245/$b", 4},
      {"245/a,246/b", "245", "10", "$cMe", "246", "10", "$cMe", "245 changed to 246", 4},
      {"245/a,245/a", "245", "10", "$aOne", "245", "10", "$aOne", "", -1},
      {"245/a,245/c", "245", "10", "$bOne", "245", "10", "$bOne", "", 4},
      {"700,600", "100", "1 ", "$aSmith", "100", "1 ", "$aSmith", "", 1},
      {"100,70", "100", "1 ", "$aSmith", "100", "1 ", "$aSmith", "", -1},
      {"100700", "100", "1 ", "$aSmith", "100", "1 ", "$aSmith", "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    involve(row.tag, row.indicators, row.text);
    force(18, row.code);
    const FieldInvolved e = entry();
    EXPECT_EQ(e.Tag, row.newTag);
    EXPECT_EQ(e.Indicators, row.newIndicators);
    EXPECT_EQ(e.Text, sf(row.newText));
    EXPECT_EQ(e.Changed, *row.change == '\0' ? 0 : 1);
    EXPECT_EQ(r_.DllChangeMessageText(), sf(row.change));
    if (*row.change != '\0') {
      // The change is reported under the entry's old tag.
      EXPECT_EQ(r_.DllChangeMessageTag(), row.tag);
    }
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    EXPECT_EQ(r_.RecordModified(), 0);
    // Retagging touches only the entry: RecordModified stays 0 and TestResult reads 5 after force.
    EXPECT_EQ(r_.TestResult(), 5);
  }
}

// ---- Kinds 21 to 25 and 33 ----

struct TextRow {
  std::int16_t kind;
  const char* code;
  const char* text;       // of the entry
  std::int16_t testing;
  const char* corrected;  // the entry's text after correcting
  // Rows whose edit would leave the field empty expect 2 and keep their text, as "$a()", "$a" and
  // "$a. ." show.
  std::int16_t changed;
  const char* change;
  std::int16_t digestion;
};

TEST_F(SpecialKindsTest, TextKindsTestAndCorrectTheEntry) {
  // Kind 21 strips wrappers even when only one side is present, or when they are doubled and
  // followed by a blank, and drops an $a left empty. Kind 23 removes lead characters from a braced
  // set (digestion 11, or 12 for a subfield) or a plain prefix (1, or 2) with the blanks after it.
  // Kind 24 capitalizes the first letter, kind 25 unwraps subfields after the first, and kind 33
  // puts blanks round "--".
  const TextRow rows[] = {
      // Kinds 21 and 22: wrapper characters.
      {21, "245,[]", "$a[Title]", 3, "$aTitle", 1, "Wrapper characters removed from 245 field", 1},
      {21, "245,[]", "$a[Title", 3, "$aTitle", 1, "Wrapper characters removed from 245 field", 1},
      {21, "245,[]", "$aTitle", 4, "$aTitle", 0, "", 1},
      {21, "245,[]", "$a[[Title]] ", 3, "$aTitle", 1, "Wrapper characters removed from 245 field", 1},
      {21, "500/a,()", "$a()$bnote", 3, "$bnote", 1, "Wrapper characters removed from 500/$a", 2},
      {21, "500,()", "$a()", 3, "$a()", 2, "", 1},
      {21, "500,()", "$a", 4, "$a", 2, "", 1},
      {21, "500/a,()", "$a(one)$bx$atwo", 4, "$aone$bx$atwo", 1, "Wrapper characters removed from 500/$a", 2},
      {21, "500/a,()", "$bx", 5, "$bx", 0, "", 2},
      {21, "500/a,(", "$a(x)", 5, "$a(x)", 0, "", -1},
      {21, "500/a,()x", "$a(x)", 5, "$a(x)", 0, "", -1},
      {21, "500;(),", "$a(x)", 5, "$a(x)", 0, "", -1},
      {22, "245,[]", "$a[Title]", 3, "$a[Title]", 0, "", 1},
      {22, "245/a,[]", "$aTitle", 4, "$a[Title]", 1, "Wrapper characters added to 245/a", 2},
      {21, "650,[]", "$a[Title]", 5, "$a[Title]", 0, "", 1},  // no entry of the tag
      // Kind 23: lead characters.
      {23, "245,{ .}", "$a. Title", 3, "$aTitle", 1, "Lead characters removed from 245", 11},
      {23, "245,{ .}", "$aTitle.", 3, "$aTitle.", 0, "", 11},
      {23, "245,{ .}", "$aTitle", 5, "$aTitle", 0, "", 11},
      {23, "245,{ .}", "$a. .", 3, "$a. .", 2, "", 11},
      {23, "245/a,{.}", "$a.One$b.Two$a..", 3, "$aOne$b.Two", 1, "Lead characters removed from 245/$a", 12},
      {23, "245,The ", "$aThe  Title", 5, "$aTitle", 1, "Lead characters removed from 245", 1},
      {23, "245,The ", "$aA Title", 5, "$aA Title", 0, "", 1},
      {23, "245/a,The ", "$aThe x$aThe ", 5, "$ax", 1, "Lead characters removed from 245/$a", 2},
      {23, "245,", "$aThe", 5, "$aThe", 0, "", -1},
      {23, "245/a,", "$aThe", 5, "$aThe", 0, "", -1},
      // Kind 24: a capital at the start.
      {24, "245/a", "$atitle$bsub", 4, "$aTitle$bsub", 1, "Characters removed from 245/$a", 2},
      {24, "245/a", "$aTitle$bsub", 5, "$aTitle$bsub", 0, "", 2},
      {24, "245", "$atitle", 4, "$aTitle", 1, "Characters removed from 245 field", 1},
      {24, "245/", "$atitle", 5, "$atitle", 0, "", -1},
      {24, "245,a", "$atitle", 5, "$atitle", 0, "", -1},
      // Kind 25: wrappers of the later subfields.
      {25, "300,()", "$a(1 v.)$c(28 cm.)", 4, "$a(1 v.)$c28 cm.", 1, "Wrapper characters removed from 300 field", 1},
      {25, "300,()", "$a(1 v.)", 5, "$a(1 v.)", 0, "", 1},  // one subfield: left alone
      {25, "300,()", "$a1 v.$c28 cm.", 3, "$a1 v.$c28 cm.", 0, "", 1},
      {25, "300,()", "$a1 v.$c()$e x ", 4, "$a1 v.$ex", 1, "Wrapper characters removed from 300 field", 1},
      {25, "300/c,()", "$a1 v.$c(28 cm.)", 5, "$a1 v.$c(28 cm.)", 0, "", -1},
      // Kind 33: blanks around "--".
      {33, "650", "$aA--B", 4, "$aA -- B", 1, "Spaces around hyphens removed in 650 field", 1},
      {33, "650", "$aA -- B", 3, "$aA -- B", 0, "", 1},
      {33, "650", "$aA--", 4, "$aA --", 1, "Spaces around hyphens removed in 650 field", 1},
      {33, "650", "$aA--B--C", 4, "$aA -- B -- C", 1, "Spaces around hyphens removed in 650 field", 1},
      {33, "650/a", "$aA--B", 5, "$aA--B", 0, "", -1},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + " " + row.code + " on " + row.text);
    // The 650 rows of kinds other than 33 involve a 245, so no entry of the spec's tag exists;
    // kind 33 keeps its 650.
    const std::string tag = std::string(row.code).substr(0, 3) == "650" && row.kind != 33 ? "245" : std::string(row.code).substr(0, 3);
    involve(tag, "10", row.text);
    EXPECT_EQ(test(row.kind, row.code), row.testing);
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion);
    EXPECT_EQ(entry().Text, sf(row.text));
    EXPECT_EQ(entry().Changed, 0);
    // A spec that digested must give the same answer when its digestion is handed back to test.
    if (row.digestion > 0) {
      EXPECT_EQ(test(row.kind, row.code, row.digestion), row.testing);
    }
    force(row.kind, row.code);
    EXPECT_EQ(entry().Text, sf(row.corrected));
    EXPECT_EQ(entry().Changed, row.changed);
    EXPECT_EQ(r_.DllChangeMessageText(), sf(row.change));
    if (*row.change != '\0') {
      EXPECT_EQ(r_.DllChangeMessageTag(), tag);
    }
    // For these rows force leaves TestResult at 5, RecordModified at 0 and no error text.
    EXPECT_EQ(r_.TestResult(), 5);
    EXPECT_EQ(r_.RecordModified(), 0);
    EXPECT_EQ(r_.DllErrorMessageText(), "");
  }
}

}  // namespace
