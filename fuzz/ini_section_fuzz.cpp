// The data-source files' section editor over any INI text: the editor's result edited again is
// unchanged, and a section replaced whole ends the text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/sample_database.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool whole = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const std::vector<std::pair<std::string, std::string>> keys{{"Driver", "D"}, {"Database", "x"}};
  const std::string once = sampledb::WithIniSection(text, "S", keys, whole);
  if (sampledb::WithIniSection(once, "S", keys, whole) != once) fuzz_support::fail("a second edit changed the text");
  if (whole) {
    const std::string end = once.size() >= 2 && once[once.size() - 2] == '\r' ? "\r\n" : "\n";
    const std::string section = "[S]" + end + "Driver=D" + end + "Database=x" + end;
    if (once.size() < section.size() || once.compare(once.size() - section.size(), section.size(), section) != 0)
      fuzz_support::fail("the section does not end the text");
  }
  return 0;
}
