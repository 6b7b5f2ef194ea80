// The MARC file reader over any file: records come back whole, never more octets than the file,
// each at an offset after the previous one; in a segmented file a record read whole begins at a
// first segment; the detection of a record's set skipping plain octets finds what the
// octet-by-octet detection finds.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/character_set_detection.h"
#include "marc/utf8_marc_file_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_support::writeInputFile(data, size, ".mrc");
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  std::string record;
  std::size_t total = 0;
  std::int64_t end = 0;  // where the previous record of a plain file ends
  std::int64_t previous = -1;  // where the previous record of a segmented file begins
  while (reader.ReadNextRecord(record)) {
    total += record.size();
    if (marc::CharacterizeRecordString(record) != marc::CharacterizeRecordStringByOctet(record))
      fuzz_support::fail("the two detections differ");
    if (reader.FileIsSegmented()) {
      // Each record begins after the one before; one read whole begins with a segment of code
      // 0 or 1.
      const std::int64_t at = reader.RecordOffset();
      if (at <= previous || at >= static_cast<std::int64_t>(size)) fuzz_support::fail("a record out of place");
      const char code = static_cast<char>(data[at]);
      if (reader.RecordDamage().empty() && code != '0' && code != '1')
        fuzz_support::fail("a record read whole that begins with no first segment");
      previous = at;
      continue;
    }
    if (total > size) fuzz_support::fail("more octets than the file holds");
    if (reader.RecordOffset() < end) fuzz_support::fail("a record begins before the previous one ends");
    end = reader.RecordOffset() + static_cast<std::int64_t>(record.size());
    if (end > static_cast<std::int64_t>(size)) fuzz_support::fail("a record ends after the file");
  }
  if (!record.empty()) fuzz_support::fail("a record at the end");
  reader.OpenFile(path);
  reader.CharacterizeCharacterSet();
  return 0;
}
