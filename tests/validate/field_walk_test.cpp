// The walk that puts the cursor only on wanted fields against the plain cursor walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "validate/validation/field_walk.h"

namespace {

using marc_test::IsoField;
using marc_test::isoRecord;

// What a step sees of the cursor, and what the walk leaves.
struct CursorState {
  std::int16_t field, subfield;
  bool fieldFound, subfieldFound;
  bool operator==(const CursorState&) const = default;
};

CursorState stateOf(const Utf8MarcRecordClass& r) {
  return {r.FldPointer(), r.SfdPointer(), r.FldWasFound(), r.SfdWasFound()};
}

// A seeded record: fields of a few tags, some deleted.
void loadRandomRecord(Utf8MarcRecordClass& r, std::mt19937& random) {
  static const char* const kTags[] = {"100", "245", "260", "650", "700", "880", "500", "010"};
  std::vector<IsoField> fields{{"001", "n1"}, {"008", std::string(40, ' ')}};
  const int count = static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    std::string text = "10";
    const int subfields = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < subfields; ++k) text += std::string("$") + "a6xv"[random() % 4] + "t" + std::to_string(k);
    fields.push_back({kTags[random() % 8], text});
  }
  r.setMarcRecordIn(isoRecord("00000nam a2200000 i 4500", fields));
  for (std::int16_t i = 0; i < r.FldCount(); ++i) {
    if (random() % 5 != 0) continue;
    r.setFldPointer(i);
    r.FldDelete();
  }
}

TEST(FieldWalk, PutsTheCursorAsThePlainWalkDoes) {
  Utf8MarcRecordClass r;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    loadRandomRecord(r, random);
    const std::uint32_t wantedMask = random(), stepMask = random();
    auto wanted = [&](const Utf8MarcRecordClass::FldEntry& e) {
      return e.Tag.empty() || ((wantedMask >> (static_cast<unsigned>(e.Tag[2] - '0') % 32)) & 1u) != 0;
    };
    // A step reads subfields as the tests do; now and then it moves the field cursor on.
    auto walk = [&](bool plain) {
      std::vector<CursorState> seen;
      auto visit = [&] {
        seen.push_back(stateOf(r));
        const unsigned bits = (stepMask >> (r.FldPointer() % 16 * 2)) & 3u;
        if (bits == 1) r.SfdFindFirst("6", "");
        if (bits == 2) r.SfdMoveNext();
        if (bits == 3 && seed % 7 == 0) r.FldMoveNext(true);
      };
      if (plain) {
        r.FldMoveTop();
        while (r.FldMoveNext(true))
          if (wanted(r.FieldEntries()[static_cast<std::size_t>(r.FldPointer())])) visit();
      } else {
        validation::walkWantedFields(r, wanted, visit);
      }
      seen.push_back(stateOf(r));
      r.FldMoveNext(true);  // armed or not: the next step shows it
      seen.push_back(stateOf(r));
      return seen;
    };
    const std::vector<CursorState> expected = walk(true);
    EXPECT_EQ(walk(false), expected) << "seed " << seed;
  }
}

}  // namespace
