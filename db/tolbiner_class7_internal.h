#pragma once
// Helpers shared by the sources of TolbinerClass7.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace tolbiner_internal {

// "DebuggingOn" as a truth value: "TRUE", "FALSE" (any case) or a number (non-zero is true);
// anything else raises 13 "Type mismatch".
bool DebuggingSwitch(std::string_view value);
// The present date and time, "yyyymmdd hh:mm:ss".
std::string DateTimeStamp();
// The tick count as a signed 32-bit decimal number.
std::string TickText();
// "True" or "False".
std::string TrueFalse(bool b);
// The major version of a version text ("2000.1.3" 2000, "99.1" 1999, "" 0).
std::int16_t MajorVersion(std::string_view text);
// True when the text is not empty and holds only the digits 0-9.
bool IsAllDigits(std::string_view text);

}  // namespace tolbiner_internal

namespace tolbiner_internal {

// The value of a text of digits that fits 32 bits; false for anything else.
bool IdValue(std::string_view digitsOnly, std::int32_t& value);

}  // namespace tolbiner_internal

namespace tolbiner_internal {

inline constexpr std::int32_t kErrNoBibNumber = platform::comErrorNumber(1012);   // 0x800403F4
inline constexpr std::int32_t kErrNoHoldNumber = platform::comErrorNumber(1014);  // 0x800403F6

// A statement cancelled for the time limit or a stop request: never taken for an optional table
// that cannot be read.
inline bool IsCancelledCall(const platform::Error& e) {
  return e.number() == TolbinerDllClass6::kErrTimeout || e.number() == TolbinerDllClass6::kErrCancelled;
}
// The date of a date text; the zero date for a text that is no date.
ReaderDate dateOrZero(const std::string& text);
// A record number as bound; -1, which no record carries, for one that does not fit.
std::int32_t idOf(const std::string& digits);

}  // namespace tolbiner_internal
