// The place-qualifier rewrite of the batch correction request over hostile input: old heading,
// new place and record of any bytes. A rewrite that answers False leaves the record as it was;
// one that answers True leaves a record that loads and writes out unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dorv_stuff_cleanup.h"
#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return 0;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string oldHeading(text.substr(0, first));
  const std::string newPlace(text.substr(first + 1, second - first - 1));
  std::string record(text.substr(second + 1));
  const std::string before = record;
  static Utf8MarcRecordClass shared;
  bool changed = false;
  try {
    changed = DorvStuffCleanup::RewriteQualifierSubfield(shared, oldHeading, newPlace, record);
  } catch (const platform::Error&) {
    // A record the record object refuses: the request reports it.
    if (record != before) fuzz_support::fail("a refused record was changed");
    return 0;
  }
  if (!changed) {
    if (record != before) fuzz_support::fail("an unchanged rewrite changed the record");
    return 0;
  }
  static Utf8MarcRecordClass again;
  again.setMarcRecordIn(record);
  if (again.MarcRecordOut() != record) fuzz_support::fail("the rewritten record does not load back unchanged");
  return 0;
}
