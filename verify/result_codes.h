#pragma once
// The code strings of a heading entry: the further authority codes are the authority record's
// rules code followed by letters in a fixed order, each at most once.

#include <string>
#include <string_view>

namespace result_codes {

// The order of the letters after the rules code.
inline constexpr std::string_view kAuthorityCodeOrder = "PCMATQ#5IUNB@";

// Adds the letter to the authority codes (whose first character is the rules code) in its place
// of the order; a letter already there, or one outside the order, changes nothing.
void AddAuthorityCode(std::string& codes, char letter);

}  // namespace result_codes
