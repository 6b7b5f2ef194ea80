// The ID file's text check and reader over any file: a file the check takes as text gives IDs
// without control characters, and the check names a line the file has.
#include <cstdint>
#include <string>

#include "app/record_sources.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_support::writeInputFile(data, size, ".txt");
  const std::string fault = IdFileTextFault(path);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (!fault.empty()) {
    if (fault.rfind("line ", 0) != 0) fuzz_support::fail("the fault names no line");
    if (std::stoull(fault.substr(5)) > lines) fuzz_support::fail("the fault names a line after the last");
    return 0;
  }
  RecordIdFile file;
  if (file.Open(path) != 0) fuzz_support::fail("a text file did not open");
  for (std::string id; file.Next(id);)
    for (const char c : id)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) fuzz_support::fail("an ID holds a control character");
  return 0;
}
