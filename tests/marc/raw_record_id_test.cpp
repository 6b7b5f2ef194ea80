#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "iso_record_builder.h"
#include "marc/raw_record_id.h"

namespace {

// A book record whose 001 is the second field.
std::string rawIdBook() {
  return marc_test::isoRecord(marc_test::kBookLeader, {{"008", "830101s1983"}, {"001", "12345"}, {"245", "10$aTitle"}});
}

TEST(RawControlNumber, ReadsTheRecordIdOfRecordsThatDoNotLoad) {
  struct Case {
    const char* name;
    std::function<std::string()> record;
    const char* id;
  } cases[] = {
      {"well formed", [] { return rawIdBook(); }, "12345"},
      {"length one short",
       [] {
         auto r = rawIdBook();
         r.replace(0, 5, std::to_string(100000 + r.size() - 1).substr(1));
         return r;
       },
       "12345"},
      {"base address wrong", [] { auto r = rawIdBook(); r.replace(12, 5, "00030"); return r; }, "12345"},
      {"entry start wrong: the second field",
       [] {
         auto r = rawIdBook();
         r.replace(24 + 12 + 7, 5, "99999");
         return r;
       },
       "12345"},
      {"no terminators after the directory", [] { auto r = rawIdBook(); return r.substr(0, r.find("12345") + 5); }, "12345"},
      {"no 001", [] { return marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aTitle"}}); }, ""},
      {"no directory end", [] { return std::string("00030nam a2200000 i 4500001000") + "12345"; }, ""},
      {"too short", [] { return std::string("00010"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marc::RawControlNumber(c.record()), c.id);
  }
}

}  // namespace
