// Record MARC-8 -> UTF-8 -> MARC-8: the UTF-8 record's data fields are valid UTF-8 and the
// record written in MARC-8 loads again.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.size() > 9) input[9] = ' ';  // a record that declares UTF-8 is loaded unconverted
  static Utf8MarcRecordClass toUtf8;
  static Utf8MarcRecordClass toMarc8;
  toUtf8.setCharacterSetIn("M");
  toUtf8.setCharacterSetOut("U");
  toUtf8.setMarcRecordIn(input);
  std::string utf8;
  try {
    utf8 = toUtf8.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;
  }
  if (utf8.size() < 50) return 0;  // no field written: too short to load again
  for (bool more = toUtf8.FldMoveFirst(true); more; more = toUtf8.FldMoveNext(true))
    if (toUtf8.FldTag().compare(0, 2, "00") != 0 && !fuzz_support::validUtf8(toUtf8.FldText()))
      fuzz_support::fail("a data field is not valid UTF-8");
  toMarc8.setCharacterSetIn("U");
  toMarc8.setCharacterSetOut("M");
  toMarc8.setMarcRecordIn(utf8);
  if (!toMarc8.IsMarcErrorText().empty()) fuzz_support::fail("the UTF-8 record does not load");
  std::string marc8;
  try {
    marc8 = toMarc8.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // references can make the MARC-8 record longer than the limits
  }
  toUtf8.setCharacterSetOut("M");
  toUtf8.setMarcRecordIn(marc8);
  if (!marc8.empty() && !toUtf8.IsMarcErrorText().empty()) fuzz_support::fail("the MARC-8 record does not load");
  return 0;
}
