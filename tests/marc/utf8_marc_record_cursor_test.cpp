// The field cursor: moves, finds by tag list and text, tests and the current field's values.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"
#include "tests/marc/iso_record_builder.h"
#include "tests/marc/record_test_support.h"

namespace {

using marc_test::liveTags;
using marc_test::sf;

// 001, 245 Alpha, 245 Beta, 245 Alpha two, 650, 651 in that order.
void build(Utf8MarcRecordClass& r) {
  r.FldAdd("001", "", "ocm1");
  r.FldAdd("245", "10", sf("$aAlpha"));
  r.FldAdd("245", "10", sf("$aBeta"));
  r.FldAdd("245", "10", sf("$aAlpha two"));
  r.FldAdd("650", " 0", sf("$aCats"));
  r.FldAdd("651", " 0", sf("$aParis"));
  ASSERT_EQ(liveTags(r), "001 245 245 245 650 651");
}

// FldMoveTop puts the cursor before the first field, so the first FldMoveNext lands on the first
// live field; each tag is followed by a blank.
std::string visitTags(Utf8MarcRecordClass& r) {
  std::string out;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) out += r.FldTag() + " ";
  return out;
}

// Deleting the first and last fields drops 001 and 651 from the walk; once the walk runs off the
// end, no field is current.
TEST(FieldCursor, TopNextLoopVisitsEachLiveFieldOnce) {
  Utf8MarcRecordClass r;
  build(r);
  EXPECT_EQ(visitTags(r), "001 245 245 245 650 651 ");
  r.FldMoveFirst(false);
  r.FldDelete();
  r.FldMoveLast(false);
  r.FldDelete();
  EXPECT_EQ(visitTags(r), "245 245 245 650 ");
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_FALSE(r.FldWasFound());
}

// After a move to the top over a deleted 001, the cursor already reads the first live field, yet
// the following FldMoveNext(true) stays on that same field rather than skipping it; with false, it
// steps onto the deleted 001.
TEST(FieldCursor, TopStateOverADeletedFirstField) {
  Utf8MarcRecordClass r;
  build(r);
  r.FldMoveFirst(false);
  r.FldDelete();
  ASSERT_TRUE(r.FldMoveTop());
  EXPECT_EQ(r.FldTag(), "245");
  const std::int16_t firstLive = r.FldPointer();
  EXPECT_TRUE(r.FldMoveNext(true));
  EXPECT_EQ(r.FldPointer(), firstLive);
  r.FldMoveTop();
  EXPECT_TRUE(r.FldMoveNext(false));
  EXPECT_EQ(r.FldTag(), "001");
  EXPECT_TRUE(r.FldDeleted());
}

// On an empty record every move fails; past the last field the value accessors return empty
// strings, and from the bottom FldMovePrev lands on the last field.
TEST(FieldCursor, MovesPastTheEndsLeaveNoField) {
  Utf8MarcRecordClass r;
  EXPECT_FALSE(r.FldMoveTop());
  EXPECT_FALSE(r.FldMoveNext(true));
  build(r);
  r.FldMoveLast(true);
  EXPECT_FALSE(r.FldMoveNext(true));
  EXPECT_EQ(r.FldTag(), "");
  EXPECT_EQ(r.FldText(), "");
  r.FldMoveBottom();
  EXPECT_TRUE(r.FldMovePrev(true));
  EXPECT_EQ(r.FldTag(), "651");
  EXPECT_EQ(r.FldPrevTag(), "650");
  EXPECT_EQ(r.FldNextTag(), "");
}

// "2XX 6" covers the three 245s plus 650 and 651, giving 5; once exhausted, the cursor is -1 and a
// further FldFindNext keeps failing.
TEST(FieldFinds, TagListsAndContinuation) {
  Utf8MarcRecordClass r;
  build(r);
  ASSERT_TRUE(r.FldFindFirst("2XX 6", ""));
  EXPECT_EQ(r.FldTag(), "245");
  int found = 1;
  while (r.FldFindNext("", "")) ++found;
  EXPECT_EQ(found, 5);
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_FALSE(r.FldFindNext("", ""));
}

// Each case runs on a fresh record, since a find keeps its tag list and text for the next
// FldFindNext.
TEST(FieldFinds, ListForms) {
  Utf8MarcRecordClass r;
  build(r);
  const struct {
    const char* list;
    int matches;
  } cases[] = {{"245  650", 4}, {"x45", 3}, {"2", 3}, {"2450", 0}, {"24XX", 3}, {"65x", 2}, {"", 0}, {"001", 1}};
  for (const auto& c : cases) {
    Utf8MarcRecordClass fresh;
    build(fresh);
    int n = 0;
    if (fresh.FldFindFirst(c.list, "")) {
      ++n;
      while (fresh.FldFindNext("", "")) ++n;
    }
    EXPECT_EQ(n, c.matches) << c.list;
  }
  EXPECT_FALSE(r.TagCompare("x45", "245"));
  EXPECT_TRUE(r.TagCompare("X45", "245"));
  EXPECT_TRUE(r.TagCompare("1XX 245", "245"));
  EXPECT_FALSE(r.TagCompare("", "245"));
  // Blanks around and between entries; an entry compares as far as it goes.
  const std::pair<const char*, bool> lists[] = {{"  245", true},  {"100   2X5 ", true}, {"   ", false},
                                                {"24", true},     {"2450", false},      {"100 650 ", false}};
  // An entry shorter than the tag compares only its own characters, so "24" fits 245; "2450" is
  // longer and fits nothing.
  for (const auto& [list, matches] : lists) EXPECT_EQ(r.TagCompare(list, "245"), matches) << list;
  // A block named by digits and X holds tags of digits: a tag of letters fits only an entry with
  // a letter of its own, or one of X alone.
  const struct {
    const char* list;
    const char* tag;
    bool matches;
  } blocks[] = {{"1XX", "1ab", false}, {"1", "1ab", false}, {"1XX", "1AB", false}, {"6", "6AB", false},
                {"X00", "C00", false}, {"1XX", "100", true},  {"1XX", "1XX", true},  {"1ab", "1ab", true},
                {"1XX 1ab", "1ab", true}, {"XXX", "CAT", true}, {"X", "lkr", true},  {"CXX", "CAT", true}};
  for (const auto& c : blocks) EXPECT_EQ(r.TagCompare(c.list, c.tag), c.matches) << c.list << " " << c.tag;
  // Both fields have tags containing letters, so "1" and "1XX" miss "1AB" while "XXX" still finds
  // "CAT".
  Utf8MarcRecordClass local;
  local.FldAdd("1AB", "  ", sf("$aLocal"));
  local.FldAdd("CAT", "  ", sf("$aBatch"));
  EXPECT_FALSE(local.FldFindFirst("1", ""));
  EXPECT_FALSE(local.FldFindFirst("1XX", ""));
  EXPECT_TRUE(local.FldFindFirst("1AB", ""));
  EXPECT_TRUE(local.FldFindFirst("XXX", ""));
}

// The text condition "alpha" matches "Alpha" and "Alpha two" and skips "Beta", so the second
// FldFindNext fails.
TEST(FieldFinds, TextConditionPersistsForNextButNotForLast) {
  Utf8MarcRecordClass r;
  build(r);
  ASSERT_TRUE(r.FldFindFirst("245", "alpha"));
  const std::int16_t first = r.FldPointer();
  ASSERT_TRUE(r.FldFindNext("", ""));
  EXPECT_EQ(r.FldText(), sf("$aAlpha two"));
  EXPECT_FALSE(r.FldFindNext("", ""));
  // FldFindLast without a text applies none; FldFindPrev without one applies the kept text.
  ASSERT_TRUE(r.FldFindLast("245", ""));
  EXPECT_EQ(r.FldText(), sf("$aAlpha two"));
  // The kept "alpha" condition makes the backward find skip "Beta" and land on the first match.
  ASSERT_TRUE(r.FldFindPrev("", ""));
  EXPECT_EQ(r.FldPointer(), first);
}

TEST(FieldFinds, BottomThenPrevExaminesTheLastFieldFirst) {
  Utf8MarcRecordClass r;
  build(r);
  r.FldMoveBottom();
  ASSERT_TRUE(r.FldFindPrev("651", "paris"));
  EXPECT_EQ(r.FldTag(), "651");
  r.FldMoveBottom();
  ASSERT_TRUE(r.FldFindPrev("6XX", "cats"));
  EXPECT_EQ(r.FldTag(), "650");
  // The text condition stays in force for the next find without a text.
  r.FldMoveTop();
  // The "cats" condition from the previous find is still in force, so 001, whose text lacks it, is
  // not found; the fresh record below has no kept text and does find it.
  EXPECT_FALSE(r.FldFindNext("001", ""));
  Utf8MarcRecordClass fresh;
  build(fresh);
  fresh.FldMoveTop();
  ASSERT_TRUE(fresh.FldFindNext("001", ""));
  EXPECT_EQ(fresh.FldTag(), "001");
}

// Both finds fail before moving, so the cursor stays where it was, including at -1, where a find
// does not restart from the top.
TEST(FieldFinds, EarlyRefusalsKeepTheCursor) {
  Utf8MarcRecordClass r;
  build(r);
  r.setFldPointer(2);
  EXPECT_FALSE(r.FldFindNext("", ""));  // no tag list was ever given
  EXPECT_EQ(r.FldPointer(), 2);
  r.setFldPointer(-1);
  EXPECT_FALSE(r.FldFindNext("245", ""));
  EXPECT_EQ(r.FldPointer(), -1);
}

// Each test reports found or not but puts back the cursor and the tag list of the last find, and
// drops its text condition.
TEST(FieldTests, RestoreCursorAndTagListAndClearTheTextCondition) {
  Utf8MarcRecordClass r;
  build(r);
  ASSERT_TRUE(r.FldFindFirst("245", "alpha"));
  const std::int16_t at = r.FldPointer();
  EXPECT_TRUE(r.FldTestFirst("650"));
  EXPECT_EQ(r.FldPointer(), at);
  EXPECT_TRUE(r.FldWasFound());
  EXPECT_FALSE(r.FldTestFirst("999"));
  EXPECT_EQ(r.FldPointer(), at);
  // The tag list is back to 245 and the text condition is gone.
  ASSERT_TRUE(r.FldFindNext("", ""));
  EXPECT_EQ(r.FldText(), sf("$aBeta"));
  EXPECT_TRUE(r.FldTestNext("651"));
  EXPECT_TRUE(r.FldTestPrev("001"));
  // 650 lies after the cursor at "Beta", so a backward test misses it.
  EXPECT_FALSE(r.FldTestPrev("650"));
  EXPECT_TRUE(r.FldTestLast("65X"));
  EXPECT_EQ(r.FldText(), sf("$aBeta"));
}

TEST(FieldCursor, PointerWriteAndValues) {
  Utf8MarcRecordClass r;
  build(r);
  // A pointer equal to the count is out of range and leaves no current field, so FldDeleted reads
  // false.
  r.setFldPointer(r.FldCount());
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_FALSE(r.FldDeleted());
  r.setFldPointer(2);
  r.FldDelete();
  r.setFldPointer(-1);
  // A deleted field can still be made current by pointer, and FldDeleted then reports it.
  r.setFldPointer(2);
  EXPECT_EQ(r.FldPointer(), 2);
  EXPECT_TRUE(r.FldDeleted());

  // The added field becomes current; a control field has no indicators, so FldInd and FldInd1
  // return empty strings.
  r.FldAdd("008", "", std::string(40, 'n'));
  EXPECT_EQ(r.FldInd(), "");
  EXPECT_EQ(r.FldInd1(), "");
  EXPECT_EQ(r.FldText(), std::string(40, 'n'));
  EXPECT_TRUE(r.FldIsControl());

  r.FldAdd("500", "  ", sf("$ax$by"));
  r.SfdMoveLast();
  r.SfdDelete();
  // FldText is rebuilt from the live subfields, so the deleted $b no longer appears.
  EXPECT_EQ(r.FldText(), sf("$ax"));
  std::string tag, ind, text;
  r.FldLoadInfo(tag, ind, text);
  EXPECT_EQ(tag + "|" + ind + "|" + text, "500|  |" + sf("$ax"));
  EXPECT_EQ(r.FldInd2(), " ");
}

}  // namespace

// Finds forward by the compiled tag list leave every state as the field-by-field walk does:
// lists with X, blanks, long and short entries and lower case, text conditions, deleted fields.
TEST(FieldFinds, CompiledTagListsFindAsTheWalk) {
  // A fixed seed keeps every round reproducible, so a failing round and step can be replayed.
  std::mt19937 rng(82);
  const char* tags[] = {"001", "008", "100", "245", "245", "260", "500", "600", "650", "651", "700", "880", "abc",
                        "1ab", "6AB"};
  const char* entries[] = {"245", "6XX", "X", "24", "2455", "245X", "65", "650", "xxx", "1", "00X",
                           "XXXX", "7X0", "X5X", "abc", "ABC", "8", "", "1AB", "6X"};
  // Three of the six choices are empty, so half the finds carry no text of their own and use
  // whichever condition is kept.
  const char* texts[] = {"", "", "", "alpha", "Cats", "pa"};
  const char* words[] = {"Alpha", "Beta", "Cats", "Paris", "alpha two"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass walk;
  // The second object finds by the field-by-field walk, and every state it reaches is the
  // reference the compiled lists must match.
  Utf8MarcRecordClassTestAccess::SetFindByCompiledTags(walk, false);
  const auto state = [](Utf8MarcRecordClass& r, bool found) {
    return std::to_string(found) + " " + std::to_string(r.FldPointer()) + std::to_string(r.FldWasFound()) +
           std::to_string(r.SfdPointer()) + std::to_string(r.SfdWasFound()) + " " +
           r.CurrentSfdOrderPattern().Tag + " " + r.FldText();
  };
  for (int round = 0; round < 300; ++round) {
    const std::size_t count = rng() % 12;
    std::vector<std::string> fieldTags;
    std::vector<std::string> fieldTexts;
    for (std::size_t i = 0; i < count; ++i) {
      fieldTags.push_back(tags[rng() % std::size(tags)]);
      fieldTexts.push_back(sf("$a" + std::string(words[rng() % std::size(words)])));
    }
    // Deletion indices may repeat, so the same field can be deleted twice.
    const std::size_t deletions = count == 0 ? 0 : rng() % 3;
    std::vector<std::size_t> deleted;
    for (std::size_t i = 0; i < deletions; ++i) deleted.push_back(rng() % count);
    for (Utf8MarcRecordClass* r : {&fast, &walk}) {
      // Only the field list is cleared; the cursor and the kept tag list and text carry over into
      // the next round on both objects.
      Utf8MarcRecordClassTestAccess::ClearFieldList(*r);
      for (std::size_t i = 0; i < count; ++i) r->FldAdd(fieldTags[i], "10", fieldTexts[i]);
      for (std::size_t d : deleted) {
        r->setFldPointer(static_cast<std::int16_t>(d));
        r->FldDelete();
      }
    }
    for (int step = 0; step < 12; ++step) {
      std::string list;
      // Zero to three entries, each preceded by zero to two blanks; when no entries are drawn the
      // list is empty.
      for (std::size_t n = rng() % 4; n > 0; --n) list += std::string(rng() % 3, ' ') + entries[rng() % std::size(entries)];
      const std::string text = texts[rng() % std::size(texts)];
      // Op 0 or 1 finds first, 2 or 3 finds next, 4 tests first, 5 moves to the top.
      const unsigned op = rng() % 6;
      std::string seen[2];
      int k = 0;
      for (Utf8MarcRecordClass* r : {&fast, &walk}) {
        bool found = false;
        if (op <= 1) found = r->FldFindFirst(list, text);
        else if (op <= 3) found = r->FldFindNext(list, text);
        else if (op == 4) found = r->FldTestFirst(list);
        else found = r->FldMoveTop();
        seen[k++] = state(*r, found);
      }
      ASSERT_EQ(seen[0], seen[1]) << "round " << round << " step " << step << " list '" << list << "' op " << op;
    }
  }
}

// FldLoadInfo fills the caller's strings with the values of the field accessors.
TEST(FieldCursor, LoadInfoMatchesTheValues) {
  Utf8MarcRecordClass r;
  build(r);
  r.FldAdd("245", "10", "");
  std::string tag = "old", indicators = "old", text = "old";
  // The loop has no condition, so it runs once more after the last move fails and checks LoadInfo
  // with no current field.
  for (bool more = r.FldMoveFirst(false); ; more = r.FldMoveNext(false)) {
    r.FldLoadInfo(tag, indicators, text);
    EXPECT_EQ(tag, r.FldTag());
    EXPECT_EQ(indicators, r.FldInd());
    EXPECT_EQ(text, r.FldText());
    if (!more) break;
  }
  // With no field current, LoadInfo overwrote the strings with empty values instead of leaving
  // "old".
  EXPECT_EQ(tag + indicators + text, "");
}

// Finds by one plain tag (by the record's tag index, or compared packed) and the moves leave the
// whole record state and the events yielded as the field-by-field walk does: loaded records with
// tags of letters and odd directory tags, adds, inserts, shifts, tag changes and deletes between the finds, lists of
// one tag, lower case, X and blanks, text conditions, tests, and the field values read into
// strings that held other lengths.
TEST(FieldFinds, PlainTagFindsLeaveTheStateOfTheWalk) {
  std::mt19937 rng(8207);
  const char* fieldTags[] = {"001", "008", "100", "245", "245", "490", "650", "830", "880", "2X5", "ABC", "abc", "X45", "CAT", "lkr", "Cat", "6ab"};
  const char* lists[] = {"245", "880", "650", "830", "999", "ABC", "abc", "2X5", "X45", "24", "2455", "245 650", "CAT",
                         " 245", "245 ", "6XX", "490", "245", "880", "", "6AB"};
  const char* addTags[] = {"245", "880", "490", "650", "100", "001"};
  const char* texts[] = {"", "", "", "", "", "", "alpha", "Cats"};
  const char* words[] = {"Alpha", "Beta", "Cats", "Paris", "alpha two"};
  Utf8MarcRecordClass indexed;
  Utf8MarcRecordClass packed;
  Utf8MarcRecordClass walk;
  // Three objects: one finds by the record's tag index, one with that index off compares packed
  // tags, and one walks field by field as the reference.
  Utf8MarcRecordClassTestAccess::SetFindByTagIndex(packed, false);
  Utf8MarcRecordClassTestAccess::SetFindByCompiledTags(walk, false);
  int events = 0;
  // The previous hook returned by setEventHook is put back when the guard leaves scope, on every
  // exit.
  struct HookPutBack {  // a failed assertion returns early: the hook must not outlive `events`
    std::function<void()> previous;
    ~HookPutBack() { platform::setEventHook(std::move(previous)); }
  } hookPutBack{platform::setEventHook([&events] { ++events; })};
  std::size_t founds = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<marc_test::IsoField> fields;
    for (std::size_t n = rng() % 14; n > 0; --n) {
      const std::string tag = fieldTags[rng() % std::size(fieldTags)];
      const std::string word = words[rng() % std::size(words)];
      // Tags beginning "00" get the bare word; all others get indicators "10" and an $a subfield.
      fields.push_back({tag, tag.starts_with("00") ? word : "10$a" + word});
    }
    const std::string record = marc_test::isoRecord(marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&indexed, &packed, &walk}) r->setMarcRecordIn(record);
    // The strings persist across steps, so each FldLoadInfo writes into strings that still hold
    // earlier values of other lengths.
    std::string held[3][3];
    for (int step = 0; step < 24; ++step) {
      const std::string list = lists[rng() % std::size(lists)];
      const std::string text = texts[rng() % std::size(texts)];
      const std::string addTag = addTags[rng() % std::size(addTags)];
      // Positions run from 0 to 15 and can lie past the last field.
      const auto at = static_cast<std::int16_t>(rng() % 16);
      // Ops 0 to 9 find, test or move; 10 to 13 add, insert, shift or retag; 14 and 15 delete at a
      // position.
      const unsigned op = rng() % 16;
      const bool skipDeleted = rng() % 2 == 0;
      std::string seen[3];
      for (int k = 0; k < 3; ++k) {
        Utf8MarcRecordClass& r = k == 0 ? indexed : k == 1 ? packed : walk;
        // Events are counted per object and per step, so each object must yield the same number of
        // events for the same operation.
        events = 0;
        bool found = false;
        if (op <= 2) found = r.FldFindFirst(list, text);
        else if (op <= 5) found = r.FldFindNext(list, text);
        else if (op == 6) found = r.FldTestFirst(list);
        else if (op == 7) found = r.FldTestNext(list);
        else if (op == 8) found = r.FldMoveNext(skipDeleted);
        else if (op == 9) found = r.FldMoveTop();
        else if (op == 10) r.FldAdd(addTag, "10", sf("$aAlpha"));
        else if (op == 11) r.FldInsertAfter(addTag, "10", sf("$aBeta"));
        else if (op == 12) r.FldShiftUp();
        else if (op == 13) r.setFldTag(addTag);
        else {
          r.setFldPointer(at);
          r.FldDelete();
        }
        r.FldLoadInfo(held[k][0], held[k][1], held[k][2]);
        seen[k] = std::to_string(found) + " " + std::to_string(events) + "|" + held[k][0] + "|" + held[k][1] + "|" +
                  held[k][2] + "|" + r.CurrentSfdOrderPattern().Tag + "\n" + Utf8MarcRecordClassTestAccess::RawState(r);
        // Counts successful finds and tests on the indexed object, so the check at the end shows
        // that the comparisons were not mostly made over failed finds.
        if (k == 0 && found && op <= 7) ++founds;
      }
      ASSERT_EQ(seen[0], seen[2]) << "round " << round << " step " << step << " list '" << list << "' op " << op;
      ASSERT_EQ(seen[1], seen[2]) << "round " << round << " step " << step << " list '" << list << "' op " << op;
    }
  }
  EXPECT_GT(founds, 800u);
}
