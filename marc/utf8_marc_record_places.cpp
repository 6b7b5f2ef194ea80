// Place names: the indirect subdivision form of a geographic heading (larger place, then the
// place, each as $z), jurisdiction qualifiers and the expansion of abbreviated place names.
#include <string_view>
#include <unordered_map>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Chooses how ExpandPlaceAbbreviation rewrites a matched qualifier. Plain takes the expansion,
// Australian depends on AustralianSubdivisionPractice, DistrictOfColumbia drops the qualifier, and
// Quebec builds a spelling for the record's character set.
enum class PlaceKind { Plain, Australian, DistrictOfColumbia, Quebec };

struct PlaceRow {
  std::string_view key;  // normalized qualifier
  PlaceKind kind;
  // Empty for the DistrictOfColumbia and Quebec kinds, whose text comes from the switch in
  // ExpandPlaceAbbreviation instead.
  std::string_view expansion;
};

// Several keys map to one expansion, both with and without blanks between letters ("N Y" and
// "NY"), so either normalized spelling is found.
constexpr PlaceRow kPlaceRows[] = {
    {"A C T", PlaceKind::Australian, "Australian Capital Territory"},
    {"ACT", PlaceKind::Australian, "Australian Capital Territory"},
    {"ALA", PlaceKind::Plain, "Alabama"},
    {"ALTA", PlaceKind::Plain, "Alberta"},
    {"ARIZ", PlaceKind::Plain, "Arizona"},
    {"ARK", PlaceKind::Plain, "Arkansas"},
    {"B C", PlaceKind::Plain, "British Columbia"},
    {"BC", PlaceKind::Plain, "British Columbia"},
    {"CAL", PlaceKind::Plain, "California"},
    {"CALIF", PlaceKind::Plain, "California"},
    {"COLO", PlaceKind::Plain, "Colorado"},
    {"CONN", PlaceKind::Plain, "Connecticut"},
    {"D C", PlaceKind::DistrictOfColumbia, ""},
    {"DC", PlaceKind::DistrictOfColumbia, ""},
    {"DEL", PlaceKind::Plain, "Delaware"},
    {"FLA", PlaceKind::Plain, "Florida"},
    {"GA", PlaceKind::Plain, "Georgia"},
    {"ILL", PlaceKind::Plain, "Illinois"},
    {"IND", PlaceKind::Plain, "Indiana"},
    {"KAN", PlaceKind::Plain, "Kansas"},
    {"KY", PlaceKind::Plain, "Kentucky"},
    {"LA", PlaceKind::Plain, "Louisiana"},
    {"ME", PlaceKind::Plain, "Maine"},
    {"MAN", PlaceKind::Plain, "Manitoba"},
    {"MD", PlaceKind::Plain, "Maryland"},
    {"MASS", PlaceKind::Plain, "Massachusetts"},
    {"MICH", PlaceKind::Plain, "Michigan"},
    {"MINN", PlaceKind::Plain, "Minnesota"},
    {"MISS", PlaceKind::Plain, "Mississippi"},
    {"MO", PlaceKind::Plain, "Missouri"},
    {"MONT", PlaceKind::Plain, "Montana"},
    {"NEB", PlaceKind::Plain, "Nebraska"},
    {"NEV", PlaceKind::Plain, "Nevada"},
    {"N B", PlaceKind::Plain, "New Brunswick"},
    {"NB", PlaceKind::Plain, "New Brunswick"},
    {"N H", PlaceKind::Plain, "New Hampshire"},
    {"NH", PlaceKind::Plain, "New Hampshire"},
    {"N J", PlaceKind::Plain, "New Jersey"},
    {"NJ", PlaceKind::Plain, "New Jersey"},
    {"N L", PlaceKind::Plain, "Newfoundland and Labrador"},
    {"NL", PlaceKind::Plain, "Newfoundland and Labrador"},
    {"N M", PlaceKind::Plain, "New Mexico"},
    {"NM", PlaceKind::Plain, "New Mexico"},
    {"N Y", PlaceKind::Plain, "New York (State)"},
    {"NY", PlaceKind::Plain, "New York (State)"},
    {"NEW YORK STATE", PlaceKind::Plain, "New York (State)"},
    {"N Z", PlaceKind::Plain, "New Zealand"},
    {"NZ", PlaceKind::Plain, "New Zealand"},
    {"NFLD", PlaceKind::Plain, "Newfoundland"},
    {"N C", PlaceKind::Plain, "North Carolina"},
    {"NC", PlaceKind::Plain, "North Carolina"},
    {"N D", PlaceKind::Plain, "North Dakota"},
    {"ND", PlaceKind::Plain, "North Dakota"},
    {"N S", PlaceKind::Plain, "Nova Scotia"},
    {"NS", PlaceKind::Plain, "Nova Scotia"},
    {"N S W", PlaceKind::Australian, "New South Wales"},
    {"NSW", PlaceKind::Australian, "New South Wales"},
    {"N T", PlaceKind::Australian, "Northern Territory"},
    {"N W T", PlaceKind::Plain, "Northwest Territories"},
    {"NWT", PlaceKind::Plain, "Northwest Territories"},
    {"OKLA", PlaceKind::Plain, "Oklahoma"},
    {"ONT", PlaceKind::Plain, "Ontario"},
    {"OR", PlaceKind::Plain, "Oregon"},
    {"PA", PlaceKind::Plain, "Pennsylvania"},
    {"P E I", PlaceKind::Plain, "Prince Edward Island"},
    {"PEI", PlaceKind::Plain, "Prince Edward Island"},
    {"P R", PlaceKind::Plain, "Puerto Rico"},
    {"PR", PlaceKind::Plain, "Puerto Rico"},
    {"QLD", PlaceKind::Australian, "Queensland"},
    {"QUEBEC", PlaceKind::Quebec, ""},
    {"R I", PlaceKind::Plain, "Rhode Island"},
    {"RI", PlaceKind::Plain, "Rhode Island"},
    {"RUSSIA", PlaceKind::Plain, "Russia (Federation)"},
    {"S AUST", PlaceKind::Australian, "South Australia"},
    {"SAUST", PlaceKind::Australian, "South Australia"},
    {"SASK", PlaceKind::Plain, "Saskatchewan"},
    {"S C", PlaceKind::Plain, "South Carolina"},
    {"SC", PlaceKind::Plain, "South Carolina"},
    {"S D", PlaceKind::Plain, "South Dakota"},
    {"SD", PlaceKind::Plain, "South Dakota"},
    {"T H", PlaceKind::Plain, "Hawaii"},
    {"TAS", PlaceKind::Australian, "Tasmania"},
    {"TENN", PlaceKind::Plain, "Tennessee"},
    {"TEX", PlaceKind::Plain, "Texas"},
    {"VT", PlaceKind::Plain, "Vermont"},
    {"V I", PlaceKind::Plain, "Virgin Islands"},
    {"VI", PlaceKind::Plain, "Virgin Islands"},
    {"VA", PlaceKind::Plain, "Virginia"},
    {"VIC", PlaceKind::Australian, "Victoria"},
    {"WASH", PlaceKind::Plain, "Washington (State)"},
    {"W A", PlaceKind::Australian, "Western Australia"},
    {"WA", PlaceKind::Australian, "Western Australia"},
    {"W VA", PlaceKind::Plain, "West Virginia"},
    {"WVA", PlaceKind::Plain, "West Virginia"},
    {"WIS", PlaceKind::Plain, "Wisconsin"},
    {"WYO", PlaceKind::Plain, "Wyoming"},
    {"YUKON", PlaceKind::Plain, "Yukon"},
    {"YUKON TERRITORY", PlaceKind::Plain, "Yukon"},
};

// Returns the row whose key equals key exactly, or null. Lookup is by the whole string, so callers
// normalize first.
const PlaceRow* placeRow(const std::string& key) {
  // The index is built on the first call from the constexpr array. A function-local static is
  // initialized only once, even with concurrent callers, and its string_view keys point into
  // kPlaceRows, which lives for the whole program.
  static const std::unordered_map<std::string_view, const PlaceRow*> index = [] {
    std::unordered_map<std::string_view, const PlaceRow*> m;
    // emplace keeps the first row if a key were ever repeated.
    for (const PlaceRow& row : kPlaceRows) m.emplace(row.key, &row);
    return m;
  }();
  const auto it = index.find(key);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace

// KINGDOM, EXTINCT and DUCHY match anywhere in the text, so "UNITED KINGDOM" is true. The other
// five match only as the whole string, so "LAKE" is true but "LAKE DISTRICT" is false. Matching is
// case-sensitive, and callers pass NormString output.
bool Utf8MarcRecordClass::IndirectSubdivisionFormIsJurisdiction(const std::string& sIn) const {
  for (std::string_view word : {"KINGDOM", "EXTINCT", "DUCHY"})
    if (sIn.find(word) != std::string::npos) return true;
  for (std::string_view word : {"LAKE", "TOWN", "TOWNSHIP", "REGION", "STATE"})
    if (sIn == word) return true;
  return false;
}

void Utf8MarcRecordClass::ExpandPlaceAbbreviation(std::string& sZ2, const std::string& sOldField, std::string& sField) {
  if (sZ2.empty()) return;
  // A qualifier is left unchanged when its first octet, upper-cased, falls outside A to Z, for
  // example a digit.
  const char first = platform::asciiUpper(sZ2.substr(0, 1))[0];
  if (first < 'A' || first > 'Z') return;
  const PlaceRow* row = placeRow(NormString(sZ2, true));
  // Qualifiers with no row in kPlaceRows are kept unchanged.
  if (!row) return;
  switch (row->kind) {
    case PlaceKind::Plain:
      sZ2 = row->expansion;
      break;
    case PlaceKind::Australian:
      // Without the Australian practice, the qualifier becomes Australia and sField goes back to
      // sOldField, so the place keeps its original qualifier. From IndirectSubdivisionForm, "Perth
      // (W.A.)" whose qualifier normalizes to a Western Australia key yields $zAustralia$zPerth
      // (W.A.).
      if (AustralianSubdivisionPractice()) {
        sZ2 = row->expansion;
      } else {
        sZ2 = "Australia";
        sField = sOldField;
      }
      break;
    // The full original text goes back into sField and the qualifier is emptied, so
    // IndirectSubdivisionForm emits a single $z holding the place with its qualifier unchanged.
    case PlaceKind::DistrictOfColumbia:
      sField = sOldField;
      sZ2.clear();
      break;
    case PlaceKind::Quebec:
      // Québec in the record's set: a combining acute after its letter in UTF-8, the precomposed
      // letter in Windows-1252 text, the MARC-8 acute (the vendor sets share it) before its letter.
      if (IsUtf8())
        sZ2 = "Que\xCC\x81" "bec (Province)";
      else if (characterSetOut_ == "L" && textsUnderL_ == "L")
        sZ2 = "Qu\xE9" "bec (Province)";
      else
        sZ2 = "Qu" + MarcAcute() + "ebec (Province)";
      break;
  }
}

// Turns a heading into $z subdivisions. With a parenthesized qualifier, the qualifier (expanded if
// it is an abbreviation) comes first and the place second.
std::string Utf8MarcRecordClass::IndirectSubdivisionForm(const std::string& sHeading) {
  const std::string z = std::string(1, kDelimiter) + "z";
  // The text after the first delimiter-a pair is used, trimmed; a heading without that pair is
  // used whole.
  const std::size_t a = sHeading.find(std::string(1, kDelimiter) + "a");
  const std::string proper = platform::Trim(a == std::string::npos ? sHeading : sHeading.substr(a + 2));
  const std::size_t open = proper.find('(');
  // With no qualifier, the whole name becomes one $z subfield.
  if (open == std::string::npos) return z + proper;

  std::string place = platform::Trim(proper.substr(0, open));
  std::string qualifier = proper.substr(open + 1);
  // Only one closing parenthesis is stripped, and only when it ends the string.
  if (!qualifier.empty() && qualifier.back() == ')') qualifier.pop_back();

  // " :" splits a two-part qualifier, and colon + 2 skips both characters. The side judged a
  // jurisdiction, tested left first, stays with the place, and the other side is expanded. For
  // "Albany (N.Y. : Town)" with the right side normalizing to TOWN, the place becomes "Albany
  // (Town)" and the qualifier becomes "N.Y.".
  const std::size_t colon = qualifier.find(" :");
  if (colon == std::string::npos) {
    // A single qualifier that is itself a jurisdiction returns proper unchanged, with no $z in
    // front.
    if (IndirectSubdivisionFormIsJurisdiction(NormString(qualifier, true))) return proper;
  } else {
    const std::string left = platform::Trim(qualifier.substr(0, colon));
    const std::string right = platform::Trim(qualifier.substr(colon + 2));
    if (IndirectSubdivisionFormIsJurisdiction(NormString(left, true))) {
      place += " (" + left + ")";
      qualifier = right;
    } else if (IndirectSubdivisionFormIsJurisdiction(NormString(right, true))) {
      place += " (" + right + ")";
      qualifier = left;
    }
  }
  // proper is passed as the fallback, so the DistrictOfColumbia and non-practice Australian cases
  // put the full original name back into place.
  ExpandPlaceAbbreviation(qualifier, proper, place);
  // An empty qualifier, from DistrictOfColumbia or from a heading such as "X ()", gives a single
  // $z.
  return qualifier.empty() ? z + place : z + qualifier + z + place;
}
