// The INI reader over any settings file: key, key list and section reads.
#include <cstdint>
#include <string>

#include "common/ini.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_support::writeInputFile(data, size, ".ini");
  // Names to ask for: the first line's text, and a fixed pair.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string firstLine = text.substr(0, text.find('\n'));
  for (const std::string& section : {firstLine, std::string("Section"), std::string()}) {
    Ini::ReadIniKey(path, section, "Key", "default", 255);
    Ini::ReadIniKeyOrEmpty(path, section, firstLine, 64);
    Ini::ListIniKeys(path, section, "|");
    Ini::ReadIniSection(path, section, "\n");
  }
  std::int16_t position = 0;
  Ini::IsIniKeyLine(firstLine, position);
  return 0;
}
