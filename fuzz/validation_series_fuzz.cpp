// Series moves and the series text helpers of the validation on any input: a record string
// that they rewrite is a valid record, and the helpers change a text by the amounts they may.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  static RulexClassUtf8 rulex;
  static Utf8MarcRecordClass check;
  for (const bool use4XX : {true, false}) {
    std::string record = input;
    bool involves = true;
    bool rewritten = false;
    try {
      rewritten = rulex.HandleSeriesMoves(record, use4XX, !use4XX, involves);
    } catch (const platform::Error&) {
      return 0;  // over the limits of a record string
    }
    if (involves) fuzz_support::fail("the subfield-6 flag was set");
    if (!rewritten && record != input) fuzz_support::fail("a string not rewritten was changed");
    if (rewritten && !check.IsMarc(record)) fuzz_support::fail("a rewritten record is no valid record");
  }
  const std::string punctuated = rulex.AddTerminalBibPunctuation("830", input);
  if (punctuated.size() > input.size() + 1) fuzz_support::fail("more than one full stop added");
  if (rulex.RemoveSubfieldXFromSeries(input).size() > input.size()) fuzz_support::fail("removing $x grew the text");
  return 0;
}
