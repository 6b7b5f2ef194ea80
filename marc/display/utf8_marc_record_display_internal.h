#pragma once
// Helpers shared by the display sources.
#include <cstdint>
#include <string>
#include <string_view>

namespace marc_record_internal {

// The one-paragraph RTF document around RTF body text; raises 6 when twice the size does not fit
// 16 bits.
std::string rtfDocument(std::string_view body, std::int16_t points);

// The default subfield list of the field display: digits and lower-case letters.
inline constexpr std::string_view kDisplaySubfields = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace marc_record_internal
