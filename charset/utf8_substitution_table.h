#pragma once
// Replacements that MARC-8 can hold, by code point; an empty entry means no replacement.

#include <string_view>

namespace substitution {

extern const std::string_view kLatin[0x200];        // U+0000-U+01FF
extern const std::string_view kPunctuation[0x100];  // U+2000-U+20FF

}  // namespace substitution
