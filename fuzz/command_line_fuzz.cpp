// The program's command line: arguments (the input split at NUL octets) are read without a
// failure; a headless command line that is not refused holds only its own options, and a
// settings name never keeps blanks at its ends.
#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_main.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  const ProgramCommandLine line = ReadProgramCommandLine(arguments);
  const std::string& name = line.settingsName;
  if (!name.empty() && (name.front() == ' ' || name.back() == ' '))
    fuzz_support::fail("the settings name keeps blanks at an end");
  if (IsBatchRequest(arguments) && line.error.empty()) {
    for (std::size_t k = 0; k < arguments.size(); ++k) {
      const std::string& a = arguments[k];
      const bool own = a == "--batch" || a == "--help" || a == "-h" || a.rfind("-i", 0) == 0;
      const bool value = k > 0 && arguments[k - 1] == "-i";
      if (!own && !value) fuzz_support::fail("a headless command line with a foreign argument is taken");
    }
  }
  return 0;
}
