#pragma once
// Module Ini: settings files read and written key by key and section by section.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace Ini {

// The missing-key marker that ReadIniKeyOrEmpty passes as its default.
inline constexpr std::string_view kMissingKeyMarker = "NO9!9!9!9NE";

// The key's value, or the default; at most maxLength - 1 bytes either way. Yields to the
// window system once.
std::string ReadIniKey(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::int16_t maxLength);

// The key's value, or "" when the key is missing (or holds the marker itself).
std::string ReadIniKeyOrEmpty(std::string_view file, std::string_view section, std::string_view key,
                              std::int16_t maxLength);

// Writes the key; with a log, four lines tell what was written and the status. A section, key
// or value holding a CR or LF raises 5 naming the setting; the file is left as it was. False
// when the file could not be written (a read-only file or folder, a full disk).
bool WriteIniKey(std::string_view file, std::string_view section, std::string_view key, std::string_view value,
                 std::ostream* log = nullptr);

// The section's key names joined by the separator; "" for a missing section or a NUL separator.
std::string ListIniKeys(std::string_view file, std::string_view section, std::string_view separator);

// The section's lines joined by the separator; "" for a missing section or a NUL separator.
std::string ReadIniSection(std::string_view file, std::string_view section, std::string_view separator);

// True when the line starts with a key character and holds "="; position is then the 1-based
// position of the first "=". A line that fails the first-character test leaves it unchanged.
bool IsIniKeyLine(std::string_view line, std::int16_t& position);

}  // namespace Ini
