#pragma once
// Module Password: the stored form of a password in a settings file. The clear text becomes
// decimal character codes, padded to ten characters with a filler, shifted alternately up and
// down and marked with the length; the unscrambler turns such a form back and passes any other
// text through unchanged, so a password typed in clear keeps working.
//
// The four parameters come from the settings file "Scrambler.ini" (section [Password]: keys
// Filler1 to Filler6, Shift, Marker, Rotation); a key that is missing or out of range takes
// its default. Saved files rely on the defaults: they never change.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Password {

inline constexpr std::string_view kSettingsFile = "Scrambler.ini";
inline constexpr std::string_view kSettingsSection = "Password";

struct Parameters {
  std::array<std::string, 6> fillers;  // eleven characters each
  std::int32_t shift = 0;              // positive
  std::int32_t marker = 0;             // positive
  std::int16_t rotation = 0;           // 1 to 10
};

// The built-in values.
const Parameters& DefaultParameters();
// The values of the settings file, each missing or invalid one taking its default.
Parameters CurrentParameters();

// The stored form of the password ("" for ""); moves the call counter shared by every caller.
std::string Scramble(std::string_view clearText);
std::string Scramble(std::string_view clearText, const Parameters& parameters);

// The clear text of a stored form; any other text, and a stored form that cannot be turned
// back into characters, unchanged.
std::string Unscramble(std::string_view text);
std::string Unscramble(std::string_view text, const Parameters& parameters);

// The clear text of a stored form, the text itself when it is not one, and nothing when it has
// the shape of a stored form but holds a code outside 0-255 or a negative length.
std::optional<std::string> TryUnscramble(std::string_view text, const Parameters& parameters);
std::optional<std::string> TryUnscramble(std::string_view text);

// Sets the call counter back to 0, as at program start (tests).
void ResetCallCounter();

}  // namespace Password
