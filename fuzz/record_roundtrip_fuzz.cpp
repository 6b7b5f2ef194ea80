// Record load -> write -> reload: a written record loads again with the same leader and fields,
// in the same order, and no field holds a terminator.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

struct Field {
  std::string tag, indicators, text;
  bool operator==(const Field&) const = default;
};

// A subfield without text is stored only as a field's first one and not again after a write:
// the comparison leaves such subfields out.
std::string withoutEmptySubfields(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1F' && i + 1 < text.size() && (i + 2 == text.size() || text[i + 2] == '\x1F')) {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<Field> liveFields(Utf8MarcRecordClass& r) {
  std::vector<Field> out;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    if (r.FldDeleted()) continue;
    Field f{r.FldTag(), r.FldInd(), withoutEmptySubfields(r.FldText())};
    if (!f.text.empty()) out.push_back(std::move(f));  // a field without text is not written
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  static Utf8MarcRecordClass first;
  static Utf8MarcRecordClass second;
  first.setMarcRecordIn(input);
  std::string out;
  try {
    out = first.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // over the limits of a record string
  }
  // A load ends a field at a terminator or leaves the terminator out: no field holds one.
  for (bool more = first.FldMoveFirst(true); more; more = first.FldMoveNext(true))
    if (first.FldText().find_first_of("\x1E\x1D") != std::string::npos) fuzz_support::fail("a field holds a terminator");
  if (out.size() < 50) return 0;  // no field written: too short to load again
  second.setMarcRecordIn(out);
  if (!second.IsMarcErrorText().empty()) fuzz_support::fail("a written record does not load");
  if (second.Leader() != out.substr(0, 24)) fuzz_support::fail("the leader changed");
  const std::vector<Field> before = liveFields(first), after = liveFields(second);
  if (before != after) {
    for (std::size_t i = 0; i < before.size() || i < after.size(); ++i) {
      const Field none;
      const Field& a = i < before.size() ? before[i] : none;
      const Field& b = i < after.size() ? after[i] : none;
      if (a == b) continue;
      std::fprintf(stderr, "field %zu: [%s][%s][%s] then [%s][%s][%s]\n", i + 1, a.tag.c_str(), a.indicators.c_str(),
                   a.text.c_str(), b.tag.c_str(), b.indicators.c_str(), b.text.c_str());
      break;
    }
    fuzz_support::fail("the fields changed");
  }
  // From the first write on, a cycle changes nothing.
  const std::string again = second.MarcRecordOut();
  first.setMarcRecordIn(again);
  if (first.MarcRecordOut() != again) fuzz_support::fail("a written record changes over a cycle");
  return 0;
}
