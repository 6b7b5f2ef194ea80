#pragma once
// Module UtliMiscNonUtf8: small helpers over byte strings that components across the system share.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "platform/ui.h"

namespace UtliMiscNonUtf8 {

// Hands out a separated list one item at a time: head takes the text before the first
// separator, text keeps what follows it; without a separator head takes it all.
void SplitAtSeparator(std::string& text, std::string& head, std::string_view separator);

// Pairs of hexadecimal digits to bytes (an odd last digit is read alone).
std::string HexToString(std::string_view hex);

// Bytes to pairs of upper-case hexadecimal digits.
std::string StringToHex(std::string_view bytes);

bool IsLeapYear(std::int32_t year);

// Copies the bytes into indexes 0, 1, ... of the array and pads with 00 up to index n - 1;
// an index outside the array raises 9 at that element.
void StringToByteArray(std::string_view bytes, std::int16_t n, platform::BoundedArray<std::uint8_t>& array);

// An SQL expression that yields the text: a quoted literal, with CHR(n) parts for bytes 7F-FF.
std::string SqlStringLiteral(std::string_view text);

// Selects all of a text box's text; errors of the control are ignored.
void SelectAllText(platform::TextBoxControl& control);

// Shows the hourglass (true) or the arrow (false), yielding twice when the cursor changes.
void ShowHourglass(bool on);

}  // namespace UtliMiscNonUtf8
