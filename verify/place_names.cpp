#include "verify/place_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/runtime.h"

namespace place_names {
namespace {

// Sorted by key; "QUEBEC PROVINCE" has no fixed text (see Abbreviation).
constexpr std::array<std::pair<std::string_view, std::string_view>, 66> kAbbreviations{{
    {"ALABAMA", "Ala."},
    {"ALBERTA", "Alta."},
    {"ARIZONA", "Ariz."},
    {"ARKANSAS", "Ark."},
    {"BRITISH COLUMBIA", "B.C."},
    {"CALIFORNIA", "Calif."},
    {"COLORADO", "Colo."},
    {"CONGO BRAZZAVILLE", "Congo"},
    {"CONGO KINSHASA", "Congo"},
    {"CONNECTICUT", "Conn."},
    {"DELAWARE", "Del."},
    {"FLORIDA", "Fla."},
    {"GEORGIA", "Ga."},
    {"ILLINOIS", "Ill."},
    {"INDIANA", "Ind."},
    {"KANSAS", "Kan."},
    {"KENTUCKY", "Ky."},
    {"LOUISIANA", "La."},
    {"MAINE", "Me."},
    {"MANITOBA", "Man."},
    {"MARYLAND", "Md."},
    {"MASSACHUSETTS", "Mass."},
    {"MICHIGAN", "Mich."},
    {"MINNESOTA", "Minn."},
    {"MISSISSIPPI", "Miss."},
    {"MISSOURI", "Mo."},
    {"MONTANA", "Mont."},
    {"NEBRASKA", "Neb."},
    {"NEVADA", "Nev."},
    {"NEW BRUNSWICK", "N.B."},
    {"NEW HAMPSHIRE", "N.H."},
    {"NEW JERSEY", "N.J."},
    {"NEW MEXICO", "N.M."},
    {"NEW YORK", "N.Y."},
    {"NEW YORK STATE", "N.Y."},
    {"NEW ZEALAND", "N.Z."},
    {"NEWFOUNDLAND", "Nfld."},
    {"NORTH CAROLINA", "N.C."},
    {"NORTH DAKOTA", "N.D."},
    {"NORTHWEST TERRITORIES", "N.W.T."},
    {"NOVA SCOTIA", "N.S."},
    {"OKLAHOMA", "Okla."},
    {"ONTARIO", "Ont."},
    {"OREGON", "Or."},
    {"PENNSYLVANIA", "Pa."},
    {"PRINCE EDWARD ISLAND", "P.E.I."},
    {"PUERTO RICO", "P.R."},
    {"QUEBEC PROVINCE", ""},
    {"RHODE ISLAND", "R.I."},
    {"RUSSIA FEDERATION", "Russia"},
    {"RUSSIAN S F S R", "Russia"},
    {"SASKATCHEWAN", "Sask."},
    {"SOUTH CAROLINA", "S.C."},
    {"SOUTH DAKOTA", "S.D."},
    {"TENNESSEE", "Tenn."},
    {"TEXAS", "Tex."},
    {"VERMONT", "Vt."},
    {"VIRGIN ISLANDS", "V.I."},
    {"VIRGIN ISLANDS OF THE UNITED STATES", "V.I."},
    {"VIRGINIA", "Va."},
    {"WASHINGTON", "Wash."},
    {"WASHINGTON STATE", "Wash."},
    {"WEST VIRGINIA", "W.Va."},
    {"WISCONSIN", "Wis."},
    {"WYOMING", "Wyo."},
    {"YUKON TERRITORY", "Yukon"},
}};

struct FeatureWord {
  std::string_view text;
  int words;
};

constexpr FeatureWord kFeatureWords[] = {
    {"REGION*", 1},   {"VALLEY*", 1},   {"WATERSHED*", 1}, {"DELTA*", 1},
    {"ESTUARY*", 1},  {"EASTERN*", 1},  {"WESTERN*", 1},   {"NORTHERN*", 1},
    {"SOUTHERN*", 1}, {"CENTRAL*", 1},  {"METROPOLITAN AREA*", 2}, {"SUBURBAN AREA*", 2},
};

}  // namespace

std::optional<std::string> Abbreviation(std::string_view normalizedKey, std::string_view acute, bool acuteFollows) {
  if (normalizedKey.empty() || normalizedKey[0] < 'A' || normalizedKey[0] > 'Z') return std::nullopt;
  const auto it = std::lower_bound(kAbbreviations.begin(), kAbbreviations.end(), normalizedKey,
                                   [](const auto& row, std::string_view key) { return row.first < key; });
  if (it == kAbbreviations.end() || it->first != normalizedKey) return std::nullopt;
  if (it->first == "QUEBEC PROVINCE")
    return acuteFollows ? "Qu" + std::string("e") + std::string(acute) + "bec"
                        : "Qu" + std::string(acute) + "e" + "bec";
  return std::string(it->second);
}

std::int16_t StripGeographicFeatureWord(std::string_view name, std::string& stripped) {
  std::string head, tail;
  const std::size_t paren = name.find('(');
  if (paren != std::string_view::npos && paren > 0) {
    tail = " " + platform::Trim(name.substr(paren));
    head = platform::Trim(name.substr(0, paren));
  } else {
    head = platform::Trim(name);
  }
  const std::string probe = platform::asciiUpper(head + "*");
  for (const FeatureWord& word : kFeatureWords) {
    const std::size_t at = probe.find(word.text);
    if (at == std::string::npos) continue;
    std::string working = head + "*";
    bool removedAny = false;
    for (int n = 0; n < word.words; ++n) {
      const std::size_t blank = working.rfind(' ');
      if (blank == std::string::npos) break;
      working = platform::Trim(working.substr(0, blank));
      removedAny = true;
    }
    if (!removedAny) working = head;
    stripped = working + tail;
    if (!stripped.empty() && stripped.back() == ',') stripped.pop_back();
    return static_cast<std::int16_t>(at + 1);
  }
  stripped.clear();
  return 0;
}

}  // namespace place_names
