#pragma once
// Text helpers of the XML renderings that need no record state.
#include <string>
#include <string_view>

namespace xml_text {

// Appends text with "<", ">", "&", the quote character and "'" written as entities.
void AppendEscaped(std::string& out, std::string_view text, char quote = '"');

// The UTF-8 text with every character that XML 1.0 forbids (C0 controls but tab, CR and LF,
// U+FFFE, U+FFFF) and every ill-formed octet sequence replaced by U+FFFD.
std::string XmlCharactersOnly(std::string_view text);

// Element specification of a relator code ($4) as the role of a MODS name.
inline constexpr std::string_view kRelatorCodeRole = "role><roleTerm type=\"code\" authority=\"marcrelator\"";

}  // namespace xml_text
