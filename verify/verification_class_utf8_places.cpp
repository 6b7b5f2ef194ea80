// VerificationClassUtf8: place-name abbreviations and geographic feature words.

#include "verify/place_names.h"
#include "verify/verification_class_utf8.h"

std::optional<std::string> VerificationClassUtf8::PlaceAbbreviation(const std::string& place) {
  // Only a place whose first character, normalized, is a letter is looked up (not a blank).
  const std::string first = recordObject_.NormString(recordObject_.SafeMid(place, 1, 1), true);
  if (first.size() != 1 || first[0] < 'A' || first[0] > 'Z') return std::nullopt;
  const std::string acute = recordObject_.MarcAcute();
  // The UTF-8 combining acute follows its letter; the MARC-8 one precedes it.
  const bool follows = recordObject_.CharacterSetOut() == "U";
  return place_names::Abbreviation(recordObject_.NormString(place, true), acute, follows);
}

std::int16_t VerificationClassUtf8::StripGeographicFeatureWord(const std::string& name, std::string& stripped) const {
  return place_names::StripGeographicFeatureWord(name, stripped);
}
