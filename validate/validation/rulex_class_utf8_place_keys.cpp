// Place keys and the geographic-area-code look-up of the subject test: gacs.cfg sections
// [GACsForSecondZ], [GACsConditional] and [GACsByCountry], remembered for the object's life.
#include <string_view>

#include "common/ini.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

namespace {

// The name is what the caller gets back as the place name; the key is the second-subdivision key
// looked up in GACsForSecondZ.
struct PlaceName {
  std::string_view name;  // the comparison name
  std::string_view key;   // the second-subdivision key
};

struct PlaceRow {
  std::string_view found;  // the name as read from the second $z
  PlaceName place;
};

// These rows carry empty keys; BuildSecondSubdivisionKey forms the Australian key from the row's
// name instead.
constexpr PlaceRow kAustralianPlaces[] = {
    {"N T", {"NORTHERN TERRITORY", ""}},     {"N S W", {"NEW SOUTH WALES", ""}},
    {"A C T", {"AUSTRALIAN CAPITAL TERRITORY", ""}}, {"QLD", {"QUEENSLAND", ""}},
    {"S A", {"SOUTH AUSTRALIA", ""}},        {"VIC", {"VICTORIA", ""}},
    {"TAS", {"TASMANIA", ""}},               {"W A", {"WESTERN AUSTRALIA", ""}},
};

// Compared in this order. KIANGSU, SHENSI, HUPEH, HONAN and PEKING take the keys of their modern
// headings.
constexpr PlaceRow kChinesePlaces[] = {
    {"ANHWEI PROVINCE", {"ANHUI SHENG CHINA", "ANHUI_SHENG/CHINA"}},
    {"CHEKIANG PROVINCE", {"CHEKIANG PROVINCE CHINA", "ZHEJIANG_SHENG/CHINA"}},
    {"FUKIEN PROVINCE", {"FUKIEN PROVINCE CHINA", "FUJIAN_SHENG/CHINA"}},
    {"HEILUNGKIANG PROVINCE", {"HEILUNGKIANG PROVINCE CHINA", "HEILONGJIANG_SHENG/CHINA"}},
    {"HUPEH PROVINCE", {"HUPEH PROVINCE CHINA", "HUBEI_SHENG/CHINA"}},
    {"HONG KONG", {"HONG KONG CHINA", "HONG_KONG/CHINA"}},
    {"HONAN PROVINCE", {"HONAN PROVINCE CHINA", "HENAN_SHENG/CHINA"}},
    {"INNER MONGOLIA", {"INNER MONGOLIA CHINA", "INNER_MONGOLIA/CHINA"}},
    {"KANSU PROVINCE", {"KANSU PROVINCE CHINA", "GANSU_SHENG/CHINA"}},
    {"KWANGSI CHUANG AUTONOMOUS REGION",
     {"KWANGSI CHUANG AUTONOMOUS REGION CHINA", "GUANGXI_ZHUANGZU_ZIZHIQU/CHINA"}},
    {"KWANGTUNG PROVINCE", {"KWANGTUNG PROVINCE CHINA", "GUANGDONG_SHENG/CHINA"}},
    {"KIRIN PROVINCE", {"KIRIN PROVINCE CHINA", "JILIN_SHENG/CHINA"}},
    {"KIANGSU PROVINCE", {"KIANGSU PROVINCE CHINA", "JIANGSU_SHENG/CHINA"}},
    {"KWEICHOW PROVINCE", {"KWEICHOW PROVINCE CHINA", "GUIZHOU_SHENG/CHINA"}},
    {"LIAONING PROVINCE", {"LIAONING PROVINCE CHINA", "LIAONING_SHENG/CHINA"}},
    {"NINGSIA HUI AUTONOMOUS REGION", {"NINGSIA HUI AUTONOMOUS REGION CHINA", "NINGXIA_HUIZU_ZIZHIQU/CHINA"}},
    {"PEKING", {"PEKING CHINA", "BEIJING/CHINA"}},
    {"SHANSI PROVINCE", {"SHANSI PROVINCE CHINA", "SHANXI_SHENG/CHINA"}},
    {"SHANGHAI", {"SHANGHAI CHINA", "SHANGHAI/CHINA"}},
    {"SHANTUNG PROVINCE", {"SHANTUNG PROVINCE CHINA", "SHANDONG_SHENG/CHINA"}},
    {"SHENSI PROVINCE", {"SHENSI PROVINCE CHINA", "SHAANXI_SHENG/CHINA"}},
    {"SINKIANG UIGHUR AUTONOMOUS REGION", {"SINKIANG UIGHUR AUTONOMOUS REGION CHINA", "XINJIANG_UYGUR_ZIZHIQU/CHINA"}},
    {"SZECHWAN PROVINCE", {"SZECHWAN PROVINCE CHINA", "SICHUAN_SHENG/CHINA"}},
    {"TIBET", {"TIBET CHINA", "TIBET/CHINA"}},
    {"TIENTSIN", {"TIENTSIN CHINA", "TIANJIN/CHINA"}},
    {"TSINGHAI PROVINCE", {"TSINGHAI PROVINCE CHINA", "QINGHAI_SHENG/CHINA"}},
    {"YUNNAN", {"YUNNAN PROVINCE CHINA", "YUNNAN_SHENG/CHINA"}},
    {"YUNNAN PROVINCE", {"YUNNAN PROVINCE CHINA", "YUNNAN_SHENG/CHINA"}},
    {"YANGTZE RIVER", {"YANGTZE RIVER CHINA", "YANGTZE_RIVER/CHINA"}},
    {"PO HAI", {"PO HAI CHINA", "BO_HAI/CHINA"}},
    {"WEST RIVER", {"WEST RIVER CHINA", "XI_RIVER/CHINA"}},
    {"YELLOW RIVER", {"YELLOW RIVER CHINA", "YELLOW_RIVER/CHINA"}},
};

constexpr PlaceRow kRussianPlaces[] = {
    {"SIBERIA EASTERN", {"SIBERIA EASTERN RUSSIA", "SIBERIA_EASTERN/RUSSIA_FEDERATION"}},
    {"RUSSIAN FAR EAST", {"RUSSIAN FAR EAST RUSSIA", "RUSSIAN_FAR_EAST/RUSSIA_FEDERATION"}},
    {"VOLGA RIVER", {"VOLGA RIVER RUSSIA", "VOLGA_RIVER/RUSSIA_FEDERATION"}},
    {"CAUCASUS NORTHERN", {"CAUCASUS NORTHERN RUSSIA", "CAUCASUS_NORTHERN/RUSSIA_FEDERATION"}},
    {"SIBERIA", {"SIBERIA RUSSIA", "SIBERIA/RUSSIA_FEDERATION"}},
    {"URAL MOUNTAINS", {"URAL MOUNTAINS RUSSIA", "URAL_MOUNTAINS/RUSSIA_FEDERATION"}},
    {"SIBERIA WESTERN", {"SIBERIA WESTERN RUSSIA", "SIBERIA_WESTERN/RUSSIA_FEDERATION"}},
};

constexpr PlaceRow kAntillesPlaces[] = {
    {"SAINT EUSTATIUS", {"SAINT EUSTATIUS NETHERLANDS ANTILLES", "SAINT_EUSTATIUS/NETHERLANDS_ANTILLES"}},
    {"SABA", {"SABA NETHERLANDS ANTILLES", "SABA/NETHERLANDS_ANTILLES"}},
};

struct Abbreviation {
  std::string_view key, name;
};

// Matched against the whole text exactly, and the first match wins. Both spaced and unspaced
// spellings are listed because the text is compared exactly as given.
constexpr Abbreviation kAbbreviations[] = {
    {"ALA", "ALABAMA"}, {"ALTA", "ALBERTA"}, {"ARIZ", "ARIZONA"}, {"ARK", "ARKANSAS"},
    {"A C T", "AUSTRALIAN CAPITAL TERRITORY"}, {"ACT", "AUSTRALIAN CAPITAL TERRITORY"},
    {"B C", "BRITISH COLUMBIA"}, {"BC", "BRITISH COLUMBIA"}, {"CALIF", "CALIFORNIA"}, {"CAL", "CALIFORNIA"},
    {"COLO", "COLORADO"}, {"CONN", "CONNECTICUT"}, {"DEL", "DELAWARE"}, {"D C", "DISTRICT OF COLUMBIA"},
    {"DC", "DISTRICT OF COLUMBIA"}, {"D F", "MEXICO"}, {"FLA", "FLORIDA"}, {"GA", "GEORGIA"},
    {"ILL", "ILLINOIS"}, {"IND", "INDIANA"}, {"KAN", "KANSAS"}, {"KY", "KENTUCKY"},
    {"LA", "LOUISIANA"}, {"ME", "MAINE"}, {"MAN", "MANITOBA"}, {"MD", "MARYLAND"},
    {"MASS", "MASSACHUSETTS"}, {"MICH", "MICHIGAN"}, {"MINN", "MINNESOTA"}, {"MISS", "MISSISSIPPI"},
    {"MO", "MISSOURI"}, {"MONT", "MONTANA"}, {"NEB", "NEBRASKA"}, {"NEV", "NEVADA"},
    {"N B", "NEW BRUNSWICK"}, {"N H", "NEW HAMPSHIRE"}, {"NH", "NEW HAMPSHIRE"}, {"N J", "NEW JERSEY"},
    {"NJ", "NEW JERSEY"}, {"N L", "NEWFOUNDLAND AND LABRADOR"}, {"NL", "NEWFOUNDLAND AND LABRADOR"},
    {"N M", "NEW MEXICO"}, {"NM", "NEW MEXICO"}, {"N S W", "NEW SOUTH WALES"}, {"NSW", "NEW SOUTH WALES"},
    {"N Y", "NEW YORK STATE"}, {"NY", "NEW YORK STATE"}, {"N Z", "NEW ZEALAND"}, {"NZ", "NEW ZEALAND"},
    {"NFLD", "NEWFOUNDLAND"}, {"N C", "NORTH CAROLINA"}, {"NC", "NORTH CAROLINA"}, {"N D", "NORTH DAKOTA"},
    {"ND", "NORTH DAKOTA"}, {"N T", "NORTHERN TERRITORY"}, {"N W T", "NORTHWEST TERRITORIES"},
    {"N S", "NOVA SCOTIA"}, {"NS", "NOVA SCOTIA"}, {"OKLA", "OKLAHOMA"}, {"ONT", "ONTARIO"},
    {"OR", "OREGON"}, {"PA", "PENNSYLVANIA"}, {"P E I", "PRINCE EDWARD ISLAND"}, {"PEI", "PRINCE EDWARD ISLAND"},
    {"P R", "PUERTO RICO"}, {"PR", "PUERTO RICO"}, {"QLD", "QUEENSLAND"}, {"R I", "RHODE ISLAND"},
    {"RI", "RHODE ISLAND"}, {"R S F S R", "RUSSIA FEDERATION"}, {"RUSSIA", "RUSSIA FEDERATION"},
    {"SASK", "SASKATCHEWAN"}, {"S AUST", "SOUTH AUSTRALIA"}, {"SAUST", "SOUTH AUSTRALIA"},
    {"S C", "SOUTH CAROLINA"}, {"SC", "SOUTH CAROLINA"}, {"S D", "SOUTH DAKOTA"}, {"SD", "SOUTH DAKOTA"},
    {"TAS", "TASMANIA"}, {"TENN", "TENNESSEE"}, {"T H", "HAWAII"}, {"TEX", "TEXAS"},
    {"U S S R", "SOVIET UNION"}, {"U K", "UNITED KINGDOM"}, {"U S", "UNITED STATES"}, {"VT", "VERMONT"},
    {"VIC", "VICTORIA"}, {"V I", "VIRGIN ISLANDS"}, {"VI", "VIRGIN ISLANDS"}, {"VA", "VIRGINIA"},
    {"WASH", "WASHINGTON"}, {"W VA", "WEST VIRGINIA"}, {"WVA", "WEST VIRGINIA"}, {"W A", "WESTERN AUSTRALIA"},
    {"WA", "WESTERN AUSTRALIA"}, {"WIS", "WISCONSIN"}, {"WYO", "WYOMING"}, {"YUKON", "YUKON TERRITORY"},
};

// The debug line is written only when its suffix matches the key; an empty one writes nothing.
struct RegionSuffix {
  std::string_view suffix;
  std::string_view debugLine;
};

// Tried in this order; at most one is cut.
constexpr RegionSuffix kRegionSuffixes[] = {
    {"_WESTERN", ""}, {"_EASTERN", "Looping A"}, {"_NORTHERN", "Looping B"}, {"_SOUTHERN", "Looping C"},
    {"_CENTRAL", "Looping D"},
};

// A linear search for the first row whose found text equals the argument. The returned pointer
// points into the static table, so it stays valid.
template <std::size_t N>
const PlaceName* FindPlace(const PlaceRow (&table)[N], const std::string& found) {
  for (const PlaceRow& row : table)
    if (row.found == found) return &row.place;
  return nullptr;
}

std::string Underscored(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Text with no matching abbreviation is returned unchanged.
std::string RulexClassUtf8::ExpandAbbreviatedPlaceName(const std::string& text) {
  for (const Abbreviation& a : kAbbreviations)
    if (a.key == text) return std::string(a.name);
  return text;
}

// Tries, in order: the remembered codes under the underscored place, then GACsForSecondZ under
// secondKey, then GACsConditional, then GACsByCountry, then one regional suffix cut. The answer is
// remembered under the final key, and place, result and secondary are all set from it.
void RulexClassUtf8::LookUpGeographicAreaCodes(std::string& place, std::string& result, std::string& secondary,
                                               std::string& secondKey) {
  WriteDebugLine("");
  WriteDebugLine("MCSA043 Check one gac entry: norm geog >" + place + "< returned043 >" + result +
                 "< secondary043 >" + secondary + "< secondaryRecon >" + secondKey + "<");
  std::string key = Underscored(place);
  WriteDebugLine("Testing in dictionary: >" + key + "<");
  // A remembered code returns at once: result and place are set, but secondary is left as it was.
  if (const std::string* cached = m_dGeographicCodes.find(key)) {
    result = *cached;
    place = key;
    WriteDebugLine("Code for " + key + " already present in dictionary: >" + result + "<");
    return;
  }
  const std::string file = ConfigurationFile("gacs.cfg");
  std::string v;
  bool regionFallback = true;
  if (!secondKey.empty()) {
    v = Ini::ReadIniKey(file, "GACsForSecondZ", secondKey, "", 50);
    WriteDebugLine("Retrieved >" + v + "< for GACsForSecondZ, " + secondKey);
  }
  // "NONE" from GACsForSecondZ counts as no answer. A real answer is remembered under secondKey
  // and rules out the regional fallback.
  if (v != "NONE" && !v.empty()) {
    key = secondKey;
    regionFallback = false;
  } else {
    v = Ini::ReadIniKey(file, "GACsConditional", key, "", 40);
    WriteDebugLine("Retrieved >" + v + "< for GACsConditional, " + key);
    // A conditional answer is remembered under secondKey, which may be empty. A "NONE" from this
    // section still allows the regional fallback on that key.
    if (!v.empty()) {
      key = secondKey;
    } else {
      v = Ini::ReadIniKey(file, "GACsByCountry", key, "NONE", 40);
      WriteDebugLine("Retrieved >" + v + "< for GACSByCountry, " + key);
    }
  }
  if (regionFallback && (v == "NONE" || v.empty())) {
    // Only the first suffix the key ends with is tried. For example, "SIBERIA_EASTERN" becomes
    // "SIBERIA" and is looked up in the remembered codes, then in GACsByCountry.
    for (const RegionSuffix& region : kRegionSuffixes) {
      if (!EndsWith(key, region.suffix)) continue;
      if (!region.debugLine.empty()) WriteDebugLine(std::string(region.debugLine));
      key.resize(key.size() - region.suffix.size());
      if (const std::string* cached = m_dGeographicCodes.find(key)) {
        v = *cached;
        WriteDebugLine("Code 2 for " + key + " already present in dictionary: >" + v + "<");
      } else {
        v = Ini::ReadIniKey(file, "GACsByCountry", key, "NONE", 40);
        WriteDebugLine("Retrieved 2 >" + v + "< for GACSByCountry, " + key);
      }
      if (v != "NONE") {
        // A whole continent's code is no answer for a region of it.
        const std::string stem = v.substr(0, v.find_last_not_of('-') + 1);
        if (stem.empty() || stem.find('-') == std::string::npos) v = "NONE";
      }
      // Stops after the first matching suffix, whether or not it produced a code.
      break;
    }
  }
  // "NONE" and empty answers are remembered too, so a later call whose underscored place equals
  // this key gets them back without reading the file.
  if (!m_dGeographicCodes.Exists(key)) {
    WriteDebugLine("Adding to dictionary: >" + key + "< >" + v + "<");
    m_dGeographicCodes.Add(key, v);
  }
  secondary = v;
  result = v;
  place = key;
}

void RulexClassUtf8::BuildSecondSubdivisionKey(const std::string& firstZ, const std::string& secondZ,
                                               std::string& name, std::string& secondKey) {
  // Text after the first '(' names the subdivision when the second $z has one.
  const std::size_t open = secondZ.find('(');
  auto norm = [&](const std::string& text) { return m_oMarcRecord.NormString(text, true); };
  const std::string afterOpen = open == std::string::npos ? std::string() : secondZ.substr(open + 1);
  secondKey.clear();
  if (firstZ == "AUSTRALIA") {
    // An Australian $z without a parenthesis keeps its text as the name and gets no key.
    if (open == std::string::npos) {
      name = secondZ;
      return;
    }
    const std::string n = norm(afterOpen);
    // For example, text after '(' that normalizes to "QLD" gives the name QUEENSLAND and the key
    // "QUEENSLAND/AUSTRALIA".
    if (const PlaceName* p = FindPlace(kAustralianPlaces, n)) {
      name = std::string(p->name);
      secondKey = Underscored(name) + "/AUSTRALIA";
    } else {
      name = secondZ;
      // An unlisted abbreviation keeps the whole $z as the name; an empty normalized text leaves
      // the key empty.
      if (!n.empty()) secondKey = Underscored(n) + "/AUSTRALIA";
    }
    return;
  }
  const bool ruleC = firstZ == "RUSSIA" || firstZ == "RUSSIA FEDERATION" || firstZ == "NETHERLANDS ANTILLES";
  std::string n;
  // For Russia and the Netherlands Antilles the parenthesized text is always used. Elsewhere, a
  // parenthesis whose first eight octets, trimmed and uppercased, read "PROVINCE" makes the whole
  // second $z the name looked up.
  if (open == std::string::npos)
    n = norm(secondZ);
  else if (!ruleC && m_oMarcRecord.SafeUCase(platform::Trim(afterOpen.substr(0, 8))) == "PROVINCE")
    n = norm(secondZ);
  else
    n = norm(afterOpen);
  const PlaceName* p = nullptr;
  // Both spellings of Russia fall back to the name RUSSIA and the country RUSSIA_FEDERATION; every
  // other first $z falls back to itself.
  std::string fallbackName = firstZ, fallbackCountry = Underscored(firstZ);
  if (firstZ == "CHINA") {
    p = FindPlace(kChinesePlaces, n);
  } else if (firstZ == "RUSSIA" || firstZ == "RUSSIA FEDERATION") {
    p = FindPlace(kRussianPlaces, n);
    fallbackName = "RUSSIA";
    fallbackCountry = "RUSSIA_FEDERATION";
  } else if (firstZ == "NETHERLANDS ANTILLES") {
    p = FindPlace(kAntillesPlaces, n);
  }
  if (p) {
    name = std::string(p->name);
    secondKey = std::string(p->key);
  } else {
    // Without a table row, the name is the country and the key is the underscored subdivision over
    // it. For example, "SAO PAULO" under "BRAZIL" gives the key "SAO_PAULO/BRAZIL".
    name = fallbackName;
    secondKey = Underscored(n) + "/" + fallbackCountry;
  }
}
