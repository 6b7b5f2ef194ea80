// ReadableText over any text in each character set: the result is well-formed UTF-8, and
// well-formed UTF-8 text of the "U" set comes back unchanged; a debugging log line of the text is
// UTF-8 without a subfield delimiter.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/readable_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr const char* kSets[] = {"U", "M", "V", "O", "L", ""};
  static ReadableText readable;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* set = kSets[data[0] % 6];
  const std::string out = readable.Utf8(text, set);
  if (!fuzz_support::validUtf8(out)) fuzz_support::fail("ReadableText gave text that is not UTF-8");
  if ((set[0] == 'U' || set[0] == 0) && WellFormedUtf8(text) == text && out != text)
    fuzz_support::fail("well-formed UTF-8 text changed");
  const std::string line = DebugLogLine(text, set);
  if (!fuzz_support::validUtf8(line)) fuzz_support::fail("a debugging log line is not UTF-8");
  if (line.find('\x1F') != std::string::npos) fuzz_support::fail("a debugging log line holds a delimiter");
  return 0;
}
