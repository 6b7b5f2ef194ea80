#include "corrlib/correction_ini.h"

#include "platform/events.h"
#include "platform/profile.h"
#include "platform/runtime.h"

namespace Ini {

std::string ReadKeyOrEmpty(std::string_view file, std::string_view section, std::string_view key, std::size_t size) {
  std::string buffer(size + 1, ' ');
  const std::string keyName(key);
  platform::profile::getString(section, &keyName, kLibraryMissingKeyMarker, buffer, size, file);
  const std::size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  platform::doEvents();
  if (buffer == kLibraryMissingKeyMarker) return {};
  return buffer;
}

std::string ReadSectionList(std::string_view file, std::string_view section, std::string_view separator,
                            SectionReader reader) {
  constexpr std::size_t kBufferLength = 32000;
  std::string buffer(kBufferLength, ' ');
  buffer.push_back('\0');
  if (!reader) reader = &platform::profile::getSection;
  reader(section, buffer, kBufferLength, file);
  const std::size_t pair = buffer.find(std::string_view("\0\0", 2));
  if (pair != std::string::npos) buffer.resize(pair);
  if (separator == std::string_view("\0", 1)) return {};
  std::string result;
  for (char c : buffer) {
    if (c == '\0') result.append(separator);
    else result.push_back(c);
  }
  result = platform::Trim(result);
  if (result == separator) result.clear();
  while (!separator.empty() && result.compare(0, separator.size(), separator) == 0)
    result = platform::LTrim(std::string_view(result).substr(separator.size()));
  return platform::Trim(result);
}

}  // namespace Ini
