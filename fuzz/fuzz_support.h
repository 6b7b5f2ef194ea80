#pragma once
// Helpers shared by the fuzz targets.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_support {

// Stops the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The folder of this process for the files a target writes: made in TMPDIR (else /tmp) at the
// first call, and removed with all it holds when the process ends.
inline const std::string& scratchFolder() {
  struct Folder {
    std::string path;
    Folder() {
      const char* dir = std::getenv("TMPDIR");
      std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/corvex-fuzz-XXXXXX";
      if (::mkdtemp(name.data()) == nullptr) fail("cannot make the scratch folder");
      path = name;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// A file of this process holding the input; rewritten on each call.
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  static const std::string path = scratchFolder() + "/input" + suffix;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write the input file");
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// One record string: the leader and the fields given (tag, then data); lengths and offsets
// that do not fit their digits wrap.
inline std::string isoRecord(const std::string& leader, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    const std::string field = text + '\x1E';
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), field.size() % 10000, data.size() % 100000);
    directory += entry;
    data += field;
  }
  std::string l = leader;
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", (24 + directory.size() + 1) % 100000);
  l.replace(12, 5, number);
  std::snprintf(number, sizeof number, "%05zu", (24 + directory.size() + 1 + data.size() + 1) % 100000);
  l.replace(0, 5, number);
  return l + directory + "\x1E" + data + "\x1D";
}

}  // namespace fuzz_support
