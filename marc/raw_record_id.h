#pragma once
// The record ID (001) read from a raw record string that may not load.

#include <string>
#include <string_view>

namespace marc {

// The 001 text of the record string: the field the record's first 001 entry points at, read
// from the leader's base address (or from just before it, when the directory has lost its
// field terminator) or else from after the first field terminator, where the entry's length and
// start name a field that ends at a field terminator; otherwise the field in the same place among
// the fields after the directory. The text ends at the first field terminator. Empty when the
// record has no readable directory or no 001 entry, or when the text holds a subfield delimiter
// or another control character.
std::string RawControlNumber(std::string_view record);

// A control number read from octets that may be damaged: the text up to the first field or
// record terminator; empty when that holds a subfield delimiter or another control character.
std::string ControlNumberText(std::string_view text);

}  // namespace marc
