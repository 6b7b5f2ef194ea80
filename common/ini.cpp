#include "common/ini.h"

#include "platform/error.h"
#include "platform/events.h"
#include "platform/profile.h"
#include "platform/runtime.h"

namespace Ini {
namespace {

constexpr std::size_t kListBufferSize = 32001;

void cutAtNul(std::string& buffer) {
  std::size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
}

// Steps shared by the key list and the section read: cut before the first pair of NULs,
// then turn each remaining NUL into the separator and trim blanks.
std::string joinList(std::string buffer, std::string_view separator) {
  std::size_t pair = buffer.find(std::string_view("\0\0", 2));
  if (pair != std::string::npos) buffer.resize(pair);
  std::string joined;
  joined.reserve(buffer.size());
  for (char c : buffer) {
    if (c == '\0')
      joined += separator;
    else
      joined += c;
  }
  std::string result = platform::Trim(joined);
  return result == separator ? std::string() : result;
}

bool isNulSeparator(std::string_view separator) { return separator.size() == 1 && separator[0] == '\0'; }

}  // namespace

std::string ReadIniKey(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::int16_t maxLength) {
  if (maxLength == INT16_MAX) platform::raiseOverflow();
  const std::size_t size = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
  std::string buffer(size + 1, ' ');
  const std::string keyName(key);
  platform::profile::getString(section, &keyName, defaultValue, buffer, size, file);
  cutAtNul(buffer);
  platform::doEvents();
  return buffer;
}

std::string ReadIniKeyOrEmpty(std::string_view file, std::string_view section, std::string_view key,
                              std::int16_t maxLength) {
  std::string value = ReadIniKey(file, section, key, kMissingKeyMarker, maxLength);
  return value == kMissingKeyMarker ? std::string() : value;
}

bool WriteIniKey(std::string_view file, std::string_view section, std::string_view key, std::string_view value,
                 std::ostream* log) {
  // A line break would add lines and sections to the file: refused, naming the key.
  for (std::string_view text : {section, key, value})
    if (text.find_first_of("\r\n") != std::string_view::npos)
      platform::raise(5, "Ini",
                      "Invalid procedure call or argument: the setting [" + std::string(section) + "] " +
                          std::string(key) + " of " + std::string(file) + " cannot hold a line break");
  const std::int16_t r = platform::profile::writeString(section, key, value, file) ? 1 : 0;
  if (!log) return r != 0;
  *log << "File: " << file << "\r\n"
       << "   [" << section << "]\r\n"
       << "   " << key << "=" << value << "\r\n"
       << "   Returns: " << (r < 0 ? "-" : " ") << (r < 0 ? -r : r) << "\r\n";
  return r != 0;
}

std::string ListIniKeys(std::string_view file, std::string_view section, std::string_view separator) {
  if (isNulSeparator(separator)) return {};
  std::string buffer(kListBufferSize - 1, ' ');
  buffer += '\0';
  platform::profile::getString(section, nullptr, "", buffer, kListBufferSize, file);
  return joinList(std::move(buffer), separator);
}

std::string ReadIniSection(std::string_view file, std::string_view section, std::string_view separator) {
  std::string buffer(kListBufferSize - 1, ' ');
  buffer += '\0';
  platform::profile::getSection(section, buffer, kListBufferSize, file);
  if (isNulSeparator(separator)) return {};
  return platform::Trim(joinList(std::move(buffer), separator));
}

bool IsIniKeyLine(std::string_view line, std::int16_t& position) {
  static constexpr std::string_view kKeyStart = "_|ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (!line.empty()) {
    char first = line.front();
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
    if (kKeyStart.find(first) == std::string_view::npos) return false;
  }
  const std::size_t eq = line.find('=');
  position = eq == std::string_view::npos ? 0 : static_cast<std::int16_t>(eq + 1);
  return position != 0;
}

}  // namespace Ini
