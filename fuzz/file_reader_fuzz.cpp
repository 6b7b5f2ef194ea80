// The MARC file reader over any file: records come back whole, never more octets than the file,
// each at an offset after the previous one; the detection of a record's set skipping plain
// octets finds what the octet-by-octet detection finds.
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
  while (reader.ReadNextRecord(record)) {
    total += record.size();
    if (marc::CharacterizeRecordString(record) != marc::CharacterizeRecordStringByOctet(record))
      fuzz_support::fail("the two detections differ");
    if (reader.FileIsSegmented()) continue;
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
