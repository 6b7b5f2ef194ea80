#pragma once
// The standard message texts of the run-time error numbers, as messages show them after a
// component's error.

#include <cstdint>
#include <string>

namespace platform {

// The standard text of the number; "Application-defined or object-defined error" for a number
// the runtime does not define (components' own numbers among them).
std::string StandardErrorText(std::int32_t number);

}  // namespace platform
