#pragma once
// Place-name knowledge of the geographic forms: the abbreviation a larger place takes as a
// qualifier, and the removal of a trailing feature or direction word.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace place_names {

// The qualifier form of a larger place, by its normalized key ("NEW YORK STATE" -> "N.Y.");
// nothing for a place without a row. Québec takes the combining acute of the record's set:
// after its letter in UTF-8, before it in the 8-bit sets.
std::optional<std::string> Abbreviation(std::string_view normalizedKey, std::string_view acute, bool acuteFollows);

// Greater than 0 (the 1-based position of the feature word found) when the name, before any
// parenthesis, ends in a feature word; the stripped form is the name without it ("" when none).
std::int16_t StripGeographicFeatureWord(std::string_view name, std::string& stripped);

}  // namespace place_names
