// MODS subjects of coded and structured fields (045, 043, 752, 034, 255, 656) and the
// classifications.
#include <array>

#include "marc/utf8_marc_record_class.h"

namespace {

struct PlaceLevel {
  char Code;
  std::string_view Element;
};

constexpr std::array<PlaceLevel, 4> kPlaceLevels = {{{'a', "country"}, {'b', "state"}, {'c', "county"}, {'d', "city"}}};

struct CartographicPart {
  char Code;
  std::string_view Element;
};

constexpr std::array<CartographicPart, 3> kCartographicParts = {{{'a', "scale"}, {'b', "projection"}, {'c', "coordinates"}}};

// Classification rows: tag, first indicator ('\0' any), authority ("" for the $2), whether the
// $2 is required, whether an 082 $2 gives the edition, the codes taken.
struct ClassificationRule {
  std::string_view Tag;
  char Ind1;
  std::string_view Authority;
  bool NeedsDollar2;
  bool Edition;
  std::string_view Take;
};

constexpr std::array<ClassificationRule, 8> kClassifications = {{
    {"050", '\0', "lcc", false, false, "ab"},
    {"060", '\0', "nlm", false, false, "ab"},
    {"080", '\0', "udc", false, false, "abx"},
    {"082", '\0', "ddc", false, true, "ab"},
    {"084", '\0', "", true, false, "ab"},
    {"086", '0', "sudocs", false, false, "ab"},
    {"086", '1', "candocs", false, false, "ab"},
    {"086", '\0', "", true, false, "a"},
}};

}  // namespace

void Utf8MarcRecordClass::XmlModsCodedSubjectsAndClassification(XmlOut& out) {
  std::string& x = out.Text;
  auto subject = [&x](const std::string& child) {
    x += kXmlLevel2;
    x += "<subject>" + child + "</subject>";
  };

  // Time period: the first 045.
  if (FldFindFirst("045", "")) {
    const std::string ind1 = FldInd1();
    const std::string temporal = "temporal encoding=" + AddQuotes("iso8601");
    if ((ind1 == "0" || ind1 == "1" || ind1 == "2") && SfdFindFirst("b", "")) {
      if (ind1 == "2") {
        subject(XmlTags(temporal + " point=" + AddQuotes("start"), XmlConditionText(SfdText())));
        if (SfdFindNext("b", "")) subject(XmlTags(temporal + " point=" + AddQuotes("end"), XmlConditionText(SfdText())));
      } else {
        do {
          subject(XmlTags(temporal, XmlConditionText(SfdText())));
        } while (ind1 == "1" && SfdFindNext("b", ""));
      }
    }
  }

  // Geographic area codes: the first 043.
  if (FldFindFirst("043", "")) {
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "a" || code == "c")
        subject(XmlTags("geographicCode authority=" + AddQuotes(code == "a" ? "marcgac" : "iso3166"),
                        XmlConditionText(SfdText())));
    }
  }

  // Hierarchical place names.
  for (bool found = FldFindFirst("752", ""); found; found = FldFindNext("752", "")) {
    std::string places;
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      for (const PlaceLevel& p : kPlaceLevels)
        if (code.size() == 1 && code[0] == p.Code) places += XmlTags(std::string(p.Element), XmlConditionText(SfdText()));
    }
    if (!places.empty()) subject("<hierarchicalGeographic>" + places + "</hierarchicalGeographic>");
  }

  // Coordinates of the 034.
  for (bool found = FldFindFirst("034", ""); found; found = FldFindNext("034", "")) {
    SfdMoveFirst();
    const std::string coordinates = XmlElementFromSubfields("coordinates", 0, "defg", "", " ", false, false);
    if (!coordinates.empty()) subject("<cartographics>" + coordinates + "</cartographics>");
  }

  // Scale, projection and coordinates of the 255.
  for (bool found = FldFindFirst("255", ""); found; found = FldFindNext("255", "")) {
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      for (const CartographicPart& c : kCartographicParts) {
        if (code.size() != 1 || code[0] != c.Code) continue;
        std::string child = XmlTags(std::string(c.Element), XmlConditionText(SfdText()));
        if (c.Code == 'a') child += "<coordinates></coordinates>";
        subject("<cartographics>" + child + "</cartographics>");
      }
    }
  }

  // Occupations.
  for (bool found = FldFindFirst("656", ""); found; found = FldFindNext("656", ""))
    if (SfdFindFirst("a", "")) subject(XmlTags("occupation", XmlConditionText(SfdText())));

  // Classifications.
  for (bool found = FldFindFirst("0", ""); found; found = FldFindNext("0", "")) {
    const std::string tag = FldTag();
    const std::string ind1 = FldInd1();
    const ClassificationRule* rule = nullptr;
    for (const ClassificationRule& c : kClassifications) {
      if (c.Tag != tag) continue;
      if (c.Ind1 != '\0' && (ind1.size() != 1 || ind1[0] != c.Ind1)) continue;
      rule = &c;
      break;
    }
    if (rule == nullptr) continue;
    const bool hasDollar2 = SfdFindFirst("2", "");
    const std::string dollar2 = hasDollar2 ? SfdText() : std::string();
    if (rule->NeedsDollar2 && !hasDollar2) continue;
    std::string specification = "classification authority=" + AddQuotes(rule->Authority.empty() ? dollar2 : std::string(rule->Authority));
    if (rule->Edition && hasDollar2) specification += " edition=" + AddQuotes(dollar2);
    SfdMoveFirst();
    const std::string element = XmlElementFromSubfields(specification, 0, std::string(rule->Take), "", " ", false, false);
    if (element.empty()) continue;
    x += kXmlLevel2;
    x += element;
  }
}
