// The MARC file reader over any file: records come back whole, never more octets than the file,
// each at an offset after the previous one; in a segmented file a record read whole begins at a
// first segment; a plain record begins with five digits and ends at its terminator, where the
// next record begins, or at the end of the file; octets of a plain file returned as damaged hold
// a terminator and end where the next record begins; the record ID read from a raw record is one
// field's text, without control characters; the detection of a record's set skipping plain octets finds what the
// octet-by-octet detection finds.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/character_set_detection.h"
#include "marc/raw_record_id.h"
#include "marc/utf8_marc_file_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_support::writeInputFile(data, size, ".mrc");
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  std::string record;
  std::size_t total = 0;
  std::int64_t end = 0;  // where the previous record of a plain file ends
  std::int64_t previous = -1;  // where the previous record of a segmented file begins
  bool unterminated = false;   // the previous plain record does not end at a terminator
  while (reader.ReadNextRecord(record)) {
    total += record.size();
    if (marc::CharacterizeRecordString(record) != marc::CharacterizeRecordStringByOctet(record))
      fuzz_support::fail("the two detections differ");
    const std::string id = marc::RawControlNumber(record);
    if (record.find(id) == std::string::npos) fuzz_support::fail("the raw record ID is no field text of the record");
    for (char c : id)
      if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') fuzz_support::fail("a control character in the raw record ID");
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
    if (unterminated && reader.RecordOffset() != end)
      fuzz_support::fail("a record without terminator ends elsewhere than where the next begins");
    end = reader.RecordOffset() + static_cast<std::int64_t>(record.size());
    if (end > static_cast<std::int64_t>(size)) fuzz_support::fail("a record ends after the file");
    if (!reader.RecordDamage().empty()) {
      if (record.find_first_of("\x1D\x1E") == std::string::npos) fuzz_support::fail("damaged octets without a terminator");
      unterminated = true;
      continue;
    }
    for (std::size_t i = 0; i < 5; ++i)
      if (i >= record.size() || record[i] < '0' || record[i] > '9')
        fuzz_support::fail("a record begins without five digits");
    if (record.size() > 5 && record[5] >= '0' && record[5] <= '9') fuzz_support::fail("a record begins with six digits");
    unterminated = record.back() != '\x1D';
  }
  if (!record.empty()) fuzz_support::fail("a record at the end");
  reader.OpenFile(path);
  reader.CharacterizeCharacterSet();
  return 0;
}
