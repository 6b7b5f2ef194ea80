// MODS titles, names and the type of resource.
#include <array>

#include "marc/utf8_marc_record_class.h"
#include "marc/xml/xml_text.h"

namespace {

struct ModsTitleRule {
  std::string_view Tag;
  char SkipInd2;  // a second indicator that gives no title; '\0' for none
  std::string_view Type;
  std::string_view TypeForInd2One;  // 246 with second indicator 1
};

constexpr std::array<ModsTitleRule, 8> kModsTitles = {{
    {"130", '\0', "uniform", ""},
    {"210", '\0', "abbreviated", ""},
    {"240", '\0', "uniform", ""},
    {"242", '\0', "translated", ""},
    {"245", '\0', "", ""},
    {"246", '\0', "alternative", "translated"},
    {"730", '2', "uniform", ""},
    {"740", '2', "alternative", ""},
}};

enum class NameKind : std::uint8_t { Personal, Corporate, Conference };

struct ModsNameRule {
  std::string_view Tag;
  bool SkipWithT;
  NameKind Kind;
  std::string_view Type;  // "" for the 720 rule (by its first indicator)
  bool Creator;           // role "Creator"; otherwise "Contributor" under form 5
};

constexpr std::array<ModsNameRule, 7> kModsNames = {{
    {"100", false, NameKind::Personal, "personal", true},
    {"110", false, NameKind::Corporate, "corporate", true},
    {"111", false, NameKind::Conference, "conference", true},
    {"700", true, NameKind::Personal, "personal", false},
    {"710", true, NameKind::Corporate, "corporate", false},
    {"711", true, NameKind::Conference, "conference", false},
    {"720", false, NameKind::Personal, "", false},
}};

struct ModsResourceType {
  std::string_view Codes;  // leader/06 values
  std::string_view Value;
};

constexpr std::array<ModsResourceType, 10> kModsResourceTypes = {{
    {"at", "text"},
    {"cd", "notated music"},
    {"ef", "cartographic"},
    {"g", "moving image"},
    {"i", "sound recording-nonmusical"},
    {"j", "sound recording-musical"},
    {"k", "still image"},
    {"m", "software, multimedia"},
    {"p", "mixed material"},
    {"r", "three dimensional object"},
}};

}  // namespace

void Utf8MarcRecordClass::XmlModsTitles(XmlOut& out) {
  const bool trim = out.ImageCollection;
  FldMoveTop();
  while (FldMoveNext(true)) {
    const std::string tag = FldTag();
    const ModsTitleRule* rule = nullptr;
    for (const ModsTitleRule& t : kModsTitles)
      if (t.Tag == tag) rule = &t;
    if (rule == nullptr) continue;
    const std::string indicators = FldInd();
    const char ind2 = indicators.size() > 1 ? indicators[1] : ' ';
    if (rule->SkipInd2 != '\0' && ind2 == rule->SkipInd2) continue;
    std::string type(rule->Type);
    if (!rule->TypeForInd2One.empty() && ind2 == '1') type = rule->TypeForInd2One;
    const std::int16_t nonfiling = tag == "245" && ind2 >= '0' && ind2 <= '9' ? static_cast<std::int16_t>(ind2 - '0') : 0;

    std::string label;
    std::string content;
    if (SfdFindFirst("a", "")) {
      content += XmlElementFromSubfields("title", nonfiling, "adhklmor", "np", " ", trim, true);
      if (SfdFindFirst("a", "")) {
        const std::string text = SfdText();
        const std::size_t tab = text.find('\t');
        if (tab != std::string::npos) {
          label = " displayLabel=" + AddQuotes(text.substr(tab + 1));
          setSfdText(text.substr(0, tab));
        }
      }
    }
    if (SfdFindFirst("b", "")) content += XmlElementFromSubfields("subTitle", 0, "bhk", "", " ", trim, false);
    if (SfdFindFirst("i", "")) label = " displayLabel=" + AddQuotes(SfdText());
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "n")
        content += XmlElementFromSubfields("partNumber", 0, "ndhklmor", "np", " ", trim, false);
      else if (code == "p")
        content += XmlElementFromSubfields("partName", 0, "pdhklmor", "np", " ", trim, false);
    }
    if (content.empty()) continue;
    out.Text += kXmlLevel2;
    out.Text += "<titleInfo";
    if (!type.empty()) out.Text += " type=" + AddQuotes(type);
    out.Text += label;
    out.Text += '>';
    out.Text += content;
    out.Text += "</titleInfo>";
  }
}

void Utf8MarcRecordClass::XmlModsNames(XmlOut& out) {
  std::string authority = out.ImageCollection ? "naf" : "";
  const std::string prefix(kXmlLevel2);
  FldMoveTop();
  while (FldMoveNext(true)) {
    const std::string tag = FldTag();
    const ModsNameRule* rule = nullptr;
    for (const ModsNameRule& n : kModsNames)
      if (n.Tag == tag) rule = &n;
    if (rule == nullptr) continue;
    if (rule->SkipWithT && SfdFindFirst("t", "")) continue;
    std::string role;
    if (SfdFindFirst("8", ""))
      role = SfdText();
    else if (rule->Creator)
      role = "Creator";
    else if (out.ImageCollection)
      role = "Contributor";
    std::string type(rule->Type);
    if (tag == "720") type = FldInd1() == "1" ? "personal" : "";
    switch (rule->Kind) {
      case NameKind::Personal:
        XmlModsAssembleNamePersonal(out.Text, role, type, prefix, authority);
        break;
      case NameKind::Corporate:
        XmlModsAssembleNameCorporate(out.Text, role, type, prefix, authority);
        break;
      case NameKind::Conference:
        XmlModsAssembleNameConference(out.Text, role, type, prefix, authority);
        break;
    }
  }
}

void Utf8MarcRecordClass::XmlModsAssembleNamePersonal(std::string& sOut, const std::string& sRole,
                                                      const std::string& sType, const std::string& sPrefix,
                                                      std::string& sAuthority) {
  if (!SfdFindFirst("a", "")) return;
  std::string parts = XmlElementFromSubfields("namePart", 0, "aq", "", " ", false, false);
  if (SfdFindFirst("d", ""))
    parts += XmlElementFromSubfields("namePart type=" + AddQuotes("date"), 0, "d", "", " ", false, false);
  if (SfdFindFirst("b", "") || SfdFindFirst("c", ""))
    parts += XmlElementFromSubfields("namePart type=" + AddQuotes("termsOfAddress"), 0, "bc", "", " ", false, false);
  std::string role = sRole;
  if (role.empty() && SfdFindFirst("e", "")) role = SfdText();
  if (SfdFindFirst("4", ""))
    parts += XmlElementFromSubfields(std::string(xml_text::kRelatorCodeRole), 0, "4", "", " ", false, false);
  if (SfdFindFirst("u", ""))
    parts += XmlElementFromSubfields("affiliation", 0, "u", "", " ", false, false);
  if (SfdFindFirst("9", "")) parts += XmlElementFromSubfields("displayForm", 0, "9", "", " ", false, false);
  XmlModsAssembleNameGeneric(sOut, parts, sType, role, sPrefix, sAuthority);
}

void Utf8MarcRecordClass::XmlModsAssembleNameCorporate(std::string& sOut, const std::string& sRole,
                                                       const std::string& sType, const std::string& sPrefix,
                                                       std::string& sAuthority) {
  if (!SfdFindFirst("a", "")) return;
  std::string parts = XmlElementFromSubfields("namePart", 0, "a", "", " ", false, false);
  // Each $b its own name part.
  for (bool found = SfdFindFirst("b", ""); found; found = SfdFindNext("b", ""))
    parts += XmlElementFromSubfields("namePart", 0, "b", "b", " ", false, false);
  if (SfdFindFirst("c", "") || SfdFindFirst("d", "") || SfdFindFirst("n", ""))
    parts += XmlElementFromSubfields("namePart", 0, "cdn", "", " ", false, false);
  if (SfdFindFirst("e", "")) parts += XmlElementFromSubfields("namePart", 0, "e", "", " ", false, false);
  if (SfdFindFirst("4", ""))
    parts += XmlElementFromSubfields(std::string(xml_text::kRelatorCodeRole), 0, "4", "", " ", false, false);
  XmlModsAssembleNameGeneric(sOut, parts, sType, sRole, sPrefix, sAuthority);
}

void Utf8MarcRecordClass::XmlModsAssembleNameConference(std::string& sOut, const std::string& sRole,
                                                        const std::string& sType, const std::string& sPrefix,
                                                        std::string& sAuthority) {
  if (!SfdFindFirst("a", "")) return;
  std::string parts = XmlElementFromSubfields("namePart", 0, "acdenq", "", " ", false, false);
  if (SfdFindFirst("4", ""))
    parts += XmlElementFromSubfields(std::string(xml_text::kRelatorCodeRole), 0, "4", "", " ", false, false);
  XmlModsAssembleNameGeneric(sOut, parts, sType, sRole, sPrefix, sAuthority);
}

void Utf8MarcRecordClass::XmlModsAssembleNameGeneric(std::string& sOut, const std::string& sNameParts,
                                                     const std::string& sType, const std::string& sRole,
                                                     const std::string& sPrefix, std::string& sAuthority) {
  std::string attributes;
  if (!sType.empty()) attributes = "type=" + AddQuotes(sType);
  if (!sAuthority.empty()) {
    // A text holding a quote is a ready attribute text.
    if (sAuthority.find('"') == std::string::npos)
      attributes += " authority=" + AddQuotes(sAuthority);
    else
      attributes += sAuthority;
  }
  const std::size_t first = attributes.find_first_not_of(' ');
  attributes = first == std::string::npos ? std::string() : attributes.substr(first);
  attributes.erase(attributes.find_last_not_of(' ') + 1);
  if (sNameParts.empty()) return;
  std::string content;
  if (!sRole.empty())
    content = "<role><roleTerm type=" + AddQuotes("text") + ">" + XmlConditionText(sRole) + "</roleTerm></role>";
  content += sNameParts;
  sOut += sPrefix;
  sOut += XmlTags("name " + attributes, content);
}

void Utf8MarcRecordClass::XmlModsTypeOfResource(XmlOut& out) {
  std::string attributes;
  const std::string level = GetLeaderValue(7, 1);
  const std::string type = GetLeaderValue(6, 1);
  if (level == "c") attributes += " collection=" + AddQuotes("yes");
  if (type.size() == 1 && std::string_view("dfpt").find(type[0]) != std::string_view::npos)
    attributes += " manuscript=" + AddQuotes("yes");
  if (type.size() != 1) return;
  for (const ModsResourceType& t : kModsResourceTypes) {
    if (t.Codes.find(type[0]) == std::string_view::npos) continue;
    out.Text += kXmlLevel2;
    out.Text += "<typeOfResource" + attributes + ">" + std::string(t.Value) + "</typeOfResource>";
    return;
  }
}
