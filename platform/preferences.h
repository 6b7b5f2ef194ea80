#pragma once
// Per-user preferences of other programs (the registry values the system reads), kept in the
// settings file "UserPreferences.ini": section "<application>\<section>", one key per value.

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kUserPreferencesFile = "UserPreferences.ini";

// The preference's text, or "" when it is not set.
std::string readUserPreference(std::string_view application, std::string_view section, std::string_view name);
bool writeUserPreference(std::string_view application, std::string_view section, std::string_view name,
                         std::string_view value);

}  // namespace platform
