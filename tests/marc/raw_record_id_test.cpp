/*
 * Checks marc::RawControlNumber, which reads a record's 001 straight from the raw string, on
 * records built by isoRecord and then damaged in one place. Where the damage leaves the 001
 * reachable, the expected ID is "12345". A missing 001, a record too short or with no directory
 * end, or a 001 holding a delimiter or control character gives "". ControlNumberText is checked on
 * bare texts. A record with an overlong 001 entry is also loaded through Utf8MarcRecordClass, to
 * show the loaded 001 agrees with the raw ID.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "iso_record_builder.h"
#include "marc/raw_record_id.h"
#include "marc/utf8_marc_record_class.h"

namespace {

// A book record whose 001 is the second field.
std::string rawIdBook() {
  // The 008 comes first, so the 001's directory entry is the second one, starting at octet 24 +
  // 12.
  return marc_test::isoRecord(marc_test::kBookLeader, {{"008", "830101s1983"}, {"001", "12345"}, {"245", "10$aTitle"}});
}

// A book record whose 001 is the first field.
std::string rawIdFirst() {
  return marc_test::isoRecord(marc_test::kBookLeader, {{"001", "12345"}, {"008", "830101s1983"}, {"245", "10$aTitle"}});
}

TEST(RawControlNumber, ReadsTheRecordIdOfRecordsThatDoNotLoad) {
  struct Case {
    const char* name;
    // Each case builds its record inside the loop, and the lambdas apply their damage to a fresh
    // copy.
    std::function<std::string()> record;
    const char* id;
  } cases[] = {
      {"well formed", [] { return rawIdBook(); }, "12345"},
      {"length one short",
       [] {
         auto r = rawIdBook();
         // Zero-pads the declared length to five digits, one below the true size. For a 100-octet
         // record, 100099 becomes "00099".
         r.replace(0, 5, std::to_string(100000 + r.size() - 1).substr(1));
         return r;
       },
       "12345"},
      {"base address wrong", [] { auto r = rawIdBook(); r.replace(12, 5, "00030"); return r; }, "12345"},
      {"entry start wrong: the second field",
       [] {
         auto r = rawIdBook();
         // 24 octets of leader, 12 for the first entry, then 3 tag and 4 length digits reach the
         // start position of the 001's entry.
         r.replace(24 + 12 + 7, 5, "99999");
         return r;
       },
       "12345"},
      {"no terminators after the directory", [] { auto r = rawIdBook(); return r.substr(0, r.find("12345") + 5); }, "12345"},
      {"no 001", [] { return marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aTitle"}}); }, ""},
      {"no directory end", [] { return std::string("00030nam a2200000 i 4500001000") + "12345"; }, ""},
      {"too short", [] { return std::string("00010"); }, ""},
      // The directory's terminator replaced: the base address still leads to the 001.
      {"directory without its terminator", [] { auto r = rawIdFirst(); r[r.find('\x1E')] = ' '; return r; }, "12345"},
      {"directory that lost its terminator",
       [] {
         auto r = rawIdFirst();
         // Every later octet moves one earlier, so the unchanged base address now lands one octet
         // into the 001's text.
         r.erase(r.find('\x1E'), 1);
         return r;
       },
       "12345"},
      {"001 entry of length 9999", [] { auto r = rawIdBook(); r.replace(24 + 12 + 3, 4, "9999"); return r; }, "12345"},
      {"001 that holds a delimiter",
       [] { return marc_test::isoRecord(marc_test::kBookLeader, {{"001", "12$a345"}, {"245", "10$aTitle"}}); }, ""},
      {"001 that holds a control character",
       [] { return marc_test::isoRecord(marc_test::kBookLeader, {{"001", "12\t345"}, {"245", "10$aTitle"}}); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE adds the case's name to any failure message from this iteration.
    EXPECT_EQ(marc::RawControlNumber(c.record()), c.id);
  }
}

}  // namespace

namespace {

TEST(RawControlNumber, AControlNumberEndsAtTheFirstTerminatorAndHoldsNoControlCharacter) {
  // Literals are split after \x1F and \x1E so the hex escape does not swallow the letters or
  // digits that follow.
  const std::pair<const char*, const char*> cases[] = {
      {"ocm123 ", "ocm123 "}, {"123\x1E" "008 text\x1E", "123"}, {"123\x1D", "123"},
      {"12\x1F" "a3\x1E", ""},   {"1\x7F", ""},                  {"", ""}};
  for (const auto& [text, id] : cases) EXPECT_EQ(marc::ControlNumberText(text), id) << text;
}

TEST(RawControlNumber, ALoadedControlFieldEndsAtItsTerminator) {
  // The 001's entry declares 9999 octets: the loaded field is its own text, as the raw ID is.
  auto r = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "12345"}, {"008", "830101s1983"}, {"245", "10$aTitle"}});
  // Octets 27 to 30 hold the length digits of the first entry, the 001's, which now declares 9999.
  r.replace(24 + 3, 4, "9999");
  Utf8MarcRecordClass record;
  record.setMarcRecordIn(r);
  ASSERT_TRUE(record.FldFindFirst("001", ""));
  EXPECT_EQ(record.FldText(), "12345");
  // The 245 is still found, so the overlong 001 entry did not take the fields after it.
  EXPECT_TRUE(record.FldFindFirst("245", ""));
  EXPECT_EQ(marc::RawControlNumber(r), "12345");
}

}  // namespace
