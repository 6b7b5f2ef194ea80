#include "platform/preferences.h"

#include "platform/profile.h"

namespace platform {
namespace {
std::string sectionName(std::string_view application, std::string_view section) {
  std::string s(application);
  s += '\\';
  s += section;
  return s;
}
}  // namespace

std::string readUserPreference(std::string_view application, std::string_view section, std::string_view name) {
  constexpr std::size_t size = 1024;
  std::string buffer(size, '\0');
  const std::string key(name);
  const std::size_t n = profile::getString(sectionName(application, section), &key, "", buffer, size,
                                           kUserPreferencesFile);
  buffer.resize(n);
  return buffer;
}

bool writeUserPreference(std::string_view application, std::string_view section, std::string_view name,
                         std::string_view value) {
  return profile::writeString(sectionName(application, section), name, value, kUserPreferencesFile);
}

}  // namespace platform
