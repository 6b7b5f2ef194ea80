#pragma once
// Character-set detection of one ISO 2709 record string from its octets.

#include <string>
#include <string_view>

namespace marc {

// One letter for the record's most likely character set, "U", "O", "Y", "V", "X" or "M",
// followed by " Illegal character(s): " and the decimal values of octets no supported set
// allows, when there are any. Leader position 09 "a" gives "U" without looking further; the
// leader's octets are never counted.
std::string CharacterizeRecordString(std::string_view record);
// The same, every octet looked at one by one: the reference the tests compare with.
std::string CharacterizeRecordStringByOctet(std::string_view record);

// The first letter of the detection that the load and the file census take from a result.
inline char DetectedLetter(std::string_view result) { return result.empty() ? 'M' : result.front(); }

}  // namespace marc
