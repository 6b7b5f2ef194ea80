// ChangeThisRecord over crafted records: a replace of a 650 heading (its old form composed, the
// record's text as given) in each character set. A changed record string is well formed; any
// other result leaves the string as it was.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corrlib/fendrix_class_utf8.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"

namespace {

std::size_t digitsAt(const std::string& s, std::size_t at, std::size_t n) {
  std::size_t v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::string::npos;
    v = v * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  return v;
}

// The leader's length and base address, the directory's entries and the terminators agree.
bool wellFormed(const std::string& r) {
  if (r.size() < 26 || digitsAt(r, 0, 5) != r.size() || r.back() != '\x1D') return false;
  const std::size_t base = digitsAt(r, 12, 5);
  if (base == std::string::npos || base < 25 || base > r.size() - 1 || (base - 25) % 12 != 0 || r[base - 1] != '\x1E')
    return false;
  std::size_t end = base;
  for (std::size_t at = 24; at + 1 < base; at += 12) {
    const std::size_t length = digitsAt(r, at + 3, 4), start = digitsAt(r, at + 7, 5);
    if (length == std::string::npos || start == std::string::npos || length == 0) return false;
    if (base + start != end || end + length > r.size() - 1 || r[end + length - 1] != '\x1E') return false;
    end += length;
  }
  return end == r.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr const char* kSets[] = {"U", "M", "V", "O"};
  static FendrixClassUtf8 object;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  object.Reset();
  object.setCharacterSet(kSets[mode % 4]);
  object.setActionType(static_cast<std::int16_t>(mode >> 2 & 3) == 3 ? 0 : static_cast<std::int16_t>(mode >> 2 & 3));
  object.setNewTag("650");
  object.setNewIndicators(" 0");
  object.setNewField("\x1f" "aCats");
  object.setOldTag("650");
  object.setOldIndicators(" 0");
  object.setOldField("\x1f" "aP\xC4\x81\xE1\xB9\x87ini");
  // Fields: lines of a tag and its data; the record's leader says UTF-8 or not by the mode.
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t at = 0; at < text.size() && fields.size() < 64;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.size() >= 3) fields.emplace_back(line.substr(0, 3), line.substr(3));
    at = end + 1;
  }
  const std::string original =
      fuzz_support::isoRecord((mode & 0x10) ? "00000nam a2200000 i 4500" : "00000nam  2200000 i 4500", fields);
  std::string record = original;
  std::int16_t result = 0;
  try {
    result = object.ChangeThisRecord(record);
  } catch (const platform::Error&) {
    if (record != original) fuzz_support::fail("a failed call changed the record string");
    if (object.LogMessageCount() != 0) fuzz_support::fail("a failed call left a change log");
    return 0;
  }
  if (result != 0 && result != 2) {
    if (record != original) fuzz_support::fail("a record that was not changed came back different");
    return 0;
  }
  if (!wellFormed(record)) fuzz_support::fail("the changed record string is not well formed");
  return 0;
}
