// The place of a subject heading prepared for the bibliographic field analysis.

#include "verify/subject_place.h"

#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "verify/verification_lists.h"

namespace subject_place {

namespace {

using verification_lists::trimBlanks;

}  // namespace

Preparation Prepare(Utf8MarcRecordClass& record, const std::string& fieldText) {
  Preparation prepared;
  const std::string delimiter = record.MarcDelimiter();
  const std::size_t at = fieldText.rfind(delimiter + "z");
  if (at == std::string::npos) return prepared;
  const std::size_t codeAt = at + delimiter.size();  // the "z"
  auto normalized = [&record](const std::string& text) {
    return record.NormString(record.RemoveDelimiters(text, ""), true);
  };

  const std::string beforeKey = normalized(fieldText.substr(0, codeAt));
  const std::string placeText = fieldText.substr(codeAt + 1);
  const std::size_t placeEnd = placeText.find(delimiter);
  const std::string place = placeText.substr(0, placeEnd);
  const std::string throughPlace =
      placeEnd == std::string::npos ? fieldText : fieldText.substr(0, codeAt + 1) + place;
  prepared.PlaceKey = beforeKey + delimiter + "z" + record.NormString(place, true);
  prepared.SearchKey = normalized(throughPlace);

  // The subdivision that follows the place: $y, or $x History directly followed by $y.
  if (placeEnd == std::string::npos) return prepared;
  const std::size_t nextCodeAt = codeAt + 1 + placeEnd + delimiter.size();
  if (nextCodeAt >= fieldText.size()) return prepared;
  const char next = fieldText[nextCodeAt];
  if (next == 'y') {
    prepared.StopCode = "y";
  } else if (next == 'x') {
    const std::string rest = trimBlanks(std::string_view(fieldText).substr(nextCodeAt + 1));
    const std::size_t restDelimiter = rest.find(delimiter);
    if (record.NormString(rest, true).substr(0, 7) == "HISTORY" && restDelimiter != std::string::npos &&
        rest.compare(restDelimiter + delimiter.size(), 1, "y") == 0)
      prepared.StopCode = "x";
  }
  return prepared;
}

}  // namespace subject_place
