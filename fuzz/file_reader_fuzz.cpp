// The MARC file reader over any file: records come back whole, never more octets than the file.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_file_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_support::writeInputFile(data, size, ".mrc");
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  std::string record;
  std::size_t total = 0;
  while (reader.ReadNextRecord(record)) {
    total += record.size();
    if (!reader.FileIsSegmented() && total > size) fuzz_support::fail("more octets than the file holds");
  }
  if (!record.empty()) fuzz_support::fail("a record at the end");
  reader.OpenFile(path);
  reader.CharacterizeCharacterSet();
  return 0;
}
