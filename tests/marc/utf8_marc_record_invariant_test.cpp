// Randomized edits: links, ends, cursors and field texts stay consistent under every edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

using Record = Utf8MarcRecordClass;

// Checks the field list, every subfield list and the derived values; returns "" when sound.
std::string checkInvariants(Record& r) {
  // Every entry, deleted or not, must sit on the field list exactly once. The walk from FldFirst
  // must visit each index once, with each PrevFld naming the entry before it, and end at FldLast.
  const auto& f = r.FieldEntries();
  const auto n = static_cast<std::int16_t>(f.size());
  if (r.FldCount() != n) return "count";
  // An empty list needs both ends at -1.
  if (n == 0) return r.FldFirst() == -1 && r.FldLast() == -1 ? "" : "ends of an empty list";
  if (r.FldFirst() < 0 || f[static_cast<std::size_t>(r.FldFirst())].PrevFld != -1) return "first";
  if (r.FldLast() < 0 || f[static_cast<std::size_t>(r.FldLast())].NextFld != -1) return "last";
  std::vector<bool> seen(static_cast<std::size_t>(n));
  std::int16_t walked = 0;
  std::int16_t prev = -1;
  for (std::int16_t i = r.FldFirst(); i >= 0; i = f[static_cast<std::size_t>(i)].NextFld) {
    if (i >= n || seen[static_cast<std::size_t>(i)]) return "field cycle or range";
    seen[static_cast<std::size_t>(i)] = true;
    ++walked;
    if (f[static_cast<std::size_t>(i)].PrevFld != prev) return "field back link at " + std::to_string(i);
    prev = i;
  }
  if (prev != r.FldLast()) return "walk does not end at last";
  if (walked != n) return "entry missing from the list";
  for (std::int16_t i = 0; i < n; ++i) {
    const auto& e = f[static_cast<std::size_t>(i)];
    // max keeps the size at 0 when SfdHigh is -1. Every slot from 0 to SfdHigh must be on the
    // subfield list once, with matching back links and the last one at LastSfd.
    std::vector<bool> slots(static_cast<std::size_t>(std::max(e.SfdHigh + 1, 0)));
    std::int16_t used = 0;
    std::int16_t p = -1;
    std::int16_t last = -1;
    std::string text;
    for (std::int16_t s = e.FirstSfd; s >= 0; s = e.Subfields[static_cast<std::size_t>(s)].NextSfd) {
      if (s > e.SfdHigh || slots[static_cast<std::size_t>(s)]) return "subfield cycle or range in " + e.Tag;
      slots[static_cast<std::size_t>(s)] = true;
      ++used;
      const auto& sub = e.Subfields[static_cast<std::size_t>(s)];
      if (sub.PrevSfd != p) return "subfield back link in " + e.Tag;
      // The expected text joins the live subfields as delimiter, code and text.
      if (!sub.Deleted) text += "\x1F" + sub.Code + sub.Text;
      p = last = s;
    }
    if (last != e.LastSfd) return "subfield last in " + e.Tag;
    if (used != e.SfdHigh + 1) return "subfield slot outside the list in " + e.Tag;
    // A tag of letters may be either (a control field of letters holds no delimiter).
    const bool letters = e.Tag.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos;
    if (!letters && e.IsControl != (e.Tag.substr(0, 2) == "00")) return "control flag of " + e.Tag;
    if (e.IsControl && !e.Indicators.empty()) return "indicators of the control field " + e.Tag;
    if (e.IsControl && e.SfdHigh > 0) return "control field with several subfields";
    // A control field holds at most one subfield, coded 9, and no indicators; every other field
    // has two indicator octets.
    if (e.IsControl && e.SfdHigh == 0 && e.Subfields[0].Code != "9") return "control code";
    if (!e.IsControl && e.Indicators.size() != 2) return "indicators of " + e.Tag;
    // This moves the record's cursor, which the next random edit may then use.
    r.setFldPointer(i);
    // A control field's text is its single subfield's text, or empty when it has none.
    const std::string expected = e.IsControl ? (e.FirstSfd >= 0 ? e.Subfields[0].Text : "") : text;
    if (r.FldText() != expected) return "field text of " + e.Tag;
  }
  // A set 008 index must name a live 008 entry.
  if (r.Fld008Index() >= 0) {
    const auto& e = f[static_cast<std::size_t>(r.Fld008Index())];
    if (e.Tag != "008" || e.Deleted) return "008 index";
  }
  return "";
}

// Letter tags, 880 and the 00 tags reach the edits' branches for letters, links and control
// fields.
const char* const kTags[] = {"001", "005", "008", "100", "245", "246", "260", "300", "500", "504",
                             "600", "650", "651", "700", "710", "880", "830", "856", "CAT", "lkr"};
// The one-character 1 reaches the padding of indicators.
const char* const kIndicators[] = {"  ", "10", " 0", " 7", "14", "1"};
const char kCodes[] = "abcdtvxyz2568w";

std::string randomText(std::mt19937& g, bool withLink) {
  // sizeof counts the terminator, so the last code index is sizeof - 2.
  std::uniform_int_distribution<int> count(0, 4), code(0, static_cast<int>(sizeof kCodes) - 2), word(0, 5);
  const char* const words[] = {"Alpha", "beta ", "Gamma, delta", "[x] :", "eng", "12.3"};
  std::string t;
  // A linked text opens with $6 naming 880 or 245 and an occurrence from 00 to 03.
  if (withLink) t += "\x1F" "6" + std::string(g() % 2 ? "880" : "245") + "-0" + std::to_string(g() % 4);
  const int k = count(g);
  for (int i = 0; i < k; ++i) {
    const char c = kCodes[code(g)];
    // Code 6 becomes e in an unlinked text, so only linked texts carry $6.
    t += std::string("\x1F") + (c == '6' && !withLink ? 'e' : c) + words[word(g)];
  }
  return t;
}

void randomEdit(Record& r, std::mt19937& g) {
  // pick(n) gives a value from 0 to n-1.
  auto pick = [&g](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const std::string tag = kTags[pick(std::size(kTags))];
  const std::string ind = kIndicators[pick(std::size(kIndicators))];
  // Three edits in four first move the cursor to a random entry, deleted ones included. Half the
  // time, when there is a current field, the subfield cursor also moves to one of its first three
  // subfields.
  if (r.FldCount() > 0 && pick(4) != 0) r.setFldPointer(static_cast<std::int16_t>(pick(r.FldCount())));
  if (r.FldPointer() >= 0 && pick(2) == 0) {
    r.SfdMoveFirst();
    for (int i = pick(3); i > 0; --i) r.SfdMoveNext();
  }
  const std::string text = randomText(g, pick(5) == 0);
  // Adds take three of the sixteen cases, and one add in six passes true as the fourth argument.
  switch (pick(16)) {
    case 0: case 1: case 2: r.FldAdd(tag, ind, text, pick(6) == 0); break;
    case 3: r.FldInsertAfter(tag, ind, text); break;
    case 4: r.FldInsertBefore(tag, ind, text); break;
    case 5: r.FldDelete(); break;
    case 6: r.setFldTag(tag); break;
    case 7: r.setFldInd(ind); break;
    // Empty text one time in four reaches the deletion of every subfield.
    case 8: r.setFldText(pick(4) == 0 ? std::string() : text); break;
    case 9: r.SfdAdd(std::string(1, kCodes[pick(sizeof kCodes - 1)]), "added"); break;
    // The second text holds a delimiter and a code of its own.
    case 10: r.setSfdText(pick(2) ? "changed" : "\x1F" "bchanged code"); break;
    case 11: r.SfdDelete(); break;
    case 12: pick(2) ? r.SfdInsertBefore("c", "ins") : r.SfdInsertAfter("a", "ins"); break;
    case 13: pick(2) ? r.FldShiftUp() : r.FldShiftDown(); break;
    case 14: pick(2) ? r.SfdShiftLeft() : r.SfdShiftRight(); break;
    // FldChange gets an empty tag one time in five.
    case 15: r.FldChange(pick(5) == 0 ? "" : tag, ind, text); break;
  }
}

// More seeds or longer sequences reach no further branches of the edits; broken links and a stale
// 008 index show up within the first few seeds.
TEST(RecordInvariants, HoldUnderRandomEditSequences) {
  // Runs 200 seeds of 60 edits each. The seed decides the switches: leading numeric subfields are
  // preserved on every third seed, MakeNoChange is on for every seventh, and odd seeds set an
  // institution code.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 g(seed);
    Record r;
    r.setPreserveLeadingNumericSubfields(seed % 3 == 0);
    r.setMakeNoChange(seed % 7 == 0);
    r.setNuc(seed % 2 ? "DLC" : "");
    for (int step = 0; step < 60; ++step) {
      randomEdit(r, g);
      const std::string problem = checkInvariants(r);
      // The check runs after every edit and stops at the first break, reporting the seed and step
      // that reproduce it.
      ASSERT_EQ(problem, "") << "seed " << seed << " step " << step;
    }
  }
}

// Plain FldAdd calls alone must leave OrderKey non-decreasing along the list, compared as strings;
// OrderKey6 takes no part in this check.
TEST(RecordInvariants, PlainAddsKeepKeyOrder) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 g(seed);
    Record r;
    for (int step = 0; step < 40; ++step)
      r.FldAdd(kTags[g() % std::size(kTags)], kIndicators[g() % std::size(kIndicators)], randomText(g, false));
    const auto& f = r.FieldEntries();
    std::string previous;
    for (std::int16_t i = r.FldFirst(); i >= 0; i = f[static_cast<std::size_t>(i)].NextFld) {
      const std::string& key = f[static_cast<std::size_t>(i)].OrderKey;
      ASSERT_LE(previous, key) << "seed " << seed;
      previous = key;
    }
    ASSERT_EQ(checkInvariants(r), "");
  }
}

}  // namespace
