#pragma once
// The record ID (001) read from a raw record string that may not load.

#include <string>
#include <string_view>

namespace marc {

// The 001 text of the record string: the field the directory's first 001 entry points at, or,
// when its length and start name no field, the field in the same place among the fields after
// the directory. Empty when the record has no readable directory or no 001 entry.
std::string RawControlNumber(std::string_view record);

}  // namespace marc
