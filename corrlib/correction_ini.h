#pragma once
// The correction library's own INI helpers (module Ini of the library): a key with the
// missing-key sentinel "NO9999NE", and a whole section as one separated list.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ini {

inline constexpr std::string_view kLibraryMissingKeyMarker = "NO9999NE";

// The key's value cut to size - 1 characters, or "" when the file or key is missing (or the
// value is the sentinel). Yields to the window system once.
std::string ReadKeyOrEmpty(std::string_view file, std::string_view section, std::string_view key, std::size_t size);

// Reads a whole section into the buffer as platform::profile::getSection does.
using SectionReader = std::size_t (*)(std::string_view section, std::string& buffer, std::size_t size,
                                      std::string_view file);

// The section's lines joined by the separator, leading separators and blanks dropped; "" for
// a missing section or a NUL separator. The reader defaults to the profile function.
std::string ReadSectionList(std::string_view file, std::string_view section, std::string_view separator,
                            SectionReader reader = nullptr);

}  // namespace Ini
