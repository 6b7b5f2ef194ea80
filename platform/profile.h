#pragma once
// INI profile functions with the semantics of the private-profile calls the components were
// written against. Values cross as bytes, unchanged. Section and key names compare without
// regard to ASCII case; blanks and tabs around names and values are trimmed; the first of
// duplicate keys (and sections) wins; LF and CRLF lines are read, CRLF lines written. A UTF-8
// byte-order mark at the start of a file is passed over (and kept when the file is written).
// A file named without a folder lives in the settings folder (platform/paths.h).
// Parsed files are cached and read again when their modification time or size changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::profile {

// The key's value (one pair of enclosing double quotes removed), or the default when the
// file, section or key is missing, written into buffer[0..] as at most size - 1 bytes and a
// NUL. With key == nullptr, the names of the section's keys instead, each followed by a NUL
// and the list by a second NUL, cut to size - 2 bytes and two NULs when longer.
// The buffer must hold at least size bytes. Returns the number of bytes copied before the NUL.
std::size_t getString(std::string_view section, const std::string* key, std::string_view defaultValue,
                      std::string& buffer, std::size_t size, std::string_view file);

// The section's lines that are neither blank nor ";" comments, trimmed, in file order, in the
// NUL-separated form of a key list (lines without "=" included).
std::size_t getSection(std::string_view section, std::string& buffer, std::size_t size,
                       std::string_view file);

// Writes key=value, creating the file and section when needed: a present key is replaced in
// place, a new one appended to the end of its section. Returns false when the file cannot be
// written, and, with the file left alone, when the section, key or value holds a CR or LF.
bool writeString(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file);

// Forgets every cached file.
void clearCache();

// Grows with every clearCache and writeString: a reader keeping answers of its own (such as
// keys found missing) drops them when it changes.
std::uint64_t generation();

}  // namespace platform::profile
