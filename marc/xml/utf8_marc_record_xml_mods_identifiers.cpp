// MODS identifiers, locations, access conditions and record information.
#include <array>

#include "common/ini.h"
#include "marc/utf8_marc_record_class.h"

namespace {

// Standard numbers: tag, first indicator ('\0' any), type, whether the text is the builder's
// (from the first $a, else the first $b) with the codes taken, and the type of the invalid
// identifier from $z ("" for none).
struct StandardNumber {
  std::string_view Tag;
  char Ind1;
  std::string_view Type;
  std::string_view BuilderTake;  // "" : the first $a's text
  std::string_view InvalidType;
};

constexpr std::array<StandardNumber, 13> kStandardNumbers = {{
    {"020", '\0', "isbn", "", "isbn"},
    {"022", '\0', "issn", "", "issn"},
    {"024", '0', "isrc", "", ""},
    {"024", '2', "ismn", "", ""},
    {"024", '1', "upd", "a", "upd"},
    {"024", '4', "sici", "ab", "sici"},
    {"028", '0', "issue number", "ab", ""},
    {"028", '1', "matrix number", "ab", ""},
    {"028", '2', "music publisher", "ab", ""},
    {"028", '3', "music plate", "ab", ""},
    {"028", '4', "videorecording identifier", "ab", ""},
    {"010", '\0', "lccn", "", "lccn"},
    {"037", '\0', "stock number", "ab", ""},
}};

constexpr std::string_view kSettingsFile = "CorvexBasic.INI";
constexpr std::string_view kSettingsSection = "XmlExport";
constexpr std::string_view kHandleBaseUrlKey = "HandleBaseUrl";

}  // namespace

std::string Utf8MarcRecordClass::HandleBaseUrl() {
  if (!handleBaseUrlSet_) {
    handleBaseUrl_ = Ini::ReadIniKeyOrEmpty(kSettingsFile, kSettingsSection, kHandleBaseUrlKey, 2048);
    handleBaseUrlSet_ = true;
  }
  return handleBaseUrl_;
}

void Utf8MarcRecordClass::XmlModsIdentifiersLocationRecordInfo(XmlOut& out) {
  std::string& x = out.Text;
  auto line = [&x](const std::string& element) {
    x += kXmlLevel2;
    x += element;
  };
  auto identifier = [this](const std::string& type, const std::string& escapedText, bool invalid = false) {
    std::string attributes = "identifier type=" + AddQuotes(type);
    if (invalid) attributes += " invalid=" + AddQuotes("yes");
    return XmlTags(attributes, escapedText);
  };

  // Identifiers of the 856 fields.
  for (bool found = FldFindFirst("856", ""); found; found = FldFindNext("856", "")) {
    if (SfdFindFirst("u", "")) {
      const std::string u = SfdText();
      if (u.compare(0, 3, "doi") == 0 || u.compare(0, 3, "hdl") == 0)
        line(identifier(u.substr(0, 3), XmlConditionText(u.substr(3))));
      else if (u.compare(0, 7, "urn:doi") == 0 || u.compare(0, 7, "urn:hdl") == 0)
        line(identifier(u.substr(4, 3), XmlConditionText(u.substr(7))));
    } else if (SfdFindFirst("9", "")) {
      const std::string id = SfdText();
      line("<identifier displayLabel=" + AddQuotes("Object ID") + " type=" + AddQuotes("local") + ">" +
           XmlConditionText(id) + "</identifier>");
      line("<identifier displayLabel=" + AddQuotes("Handle") + " type=" + AddQuotes("hdl") + ">" +
           XmlConditionText(HandleBaseUrl() + id) + "</identifier>");
    }
  }

  // Standard numbers.
  for (bool found = FldFindFirst("0", ""); found; found = FldFindNext("0", "")) {
    const std::string tag = FldTag();
    const std::string ind1 = FldInd1();
    const StandardNumber* rule = nullptr;
    for (const StandardNumber& s : kStandardNumbers) {
      if (s.Tag != tag) continue;
      if (s.Ind1 != '\0' && (ind1.size() != 1 || ind1[0] != s.Ind1)) continue;
      rule = &s;
      break;
    }
    if (rule == nullptr) continue;
    if (rule->BuilderTake.empty()) {
      if (SfdFindFirst("a", "")) line(identifier(std::string(rule->Type), XmlConditionText(SfdText())));
    } else if (SfdFindFirst("a", "") || SfdFindFirst("b", "")) {
      line(identifier(std::string(rule->Type),
                      XmlElementFromSubfields("", 0, std::string(rule->BuilderTake), "", " ", false, false)));
    }
    if (!rule->InvalidType.empty() && SfdFindFirst("z", "")) {
      const std::string text = tag == "024" ? XmlElementFromSubfields("", 0, "z", "", " ", false, false)
                                            : XmlConditionText(SfdText());
      line(identifier(std::string(rule->InvalidType), text, true));
    }
  }

  // Holding location: the first 852.
  if (FldFindFirst("852", "")) {
    std::string label;
    if (SfdFindFirst("3", "")) label = " displayLabel=" + AddQuotes(SfdText());
    SfdMoveFirst();
    line(XmlElementFromSubfields("location><physicalLocation" + label, 0, "abje", "", " ", false, false));
  }

  // Electronic locations.
  bool primaryDisplay = out.ImageCollection;
  for (bool found = FldFindFirst("856", ""); found; found = FldFindNext("856", "")) {
    SfdMoveFirst();
    const std::string label = XmlElementFromSubfields("", 0, "y3", "", " ", false, false);
    std::string attributes;
    if (!label.empty()) attributes = " displayLabel=\"" + label + "\"";
    if (primaryDisplay) {
      attributes += " usage=" + AddQuotes("primary display");
      primaryDisplay = false;
    }
    if (SfdFindFirst("u", "")) line("<location><url" + attributes + ">" + XmlConditionText(SfdText()) + "</url></location>");
  }

  // Access conditions.
  for (const auto& [tag, type] : {std::pair<std::string, std::string>{"506", "restrictionOnAccess"},
                                  std::pair<std::string, std::string>{"540", "useAndReproduction"}}) {
    for (bool found = FldFindFirst(tag, ""); found; found = FldFindNext(tag, "")) {
      SfdMoveFirst();
      line(XmlElementFromSubfields("accessCondition type=" + AddQuotes(type), 0, "abcd35", "", " ", false, false));
    }
  }

  x += XmlRecordInfo(out.ImageCollection, "");
}

std::string Utf8MarcRecordClass::XmlRecordInfo(bool imageCollection, const std::string& prefix) {
  std::string info;
  auto child = [this, &info, &prefix](const std::string& specification, const std::string& text) {
    info += kXmlLevel3;
    info += XmlTags(prefix + specification, text);
  };
  const bool has040 = FldFindFirst("040", "");
  if (has040 && SfdFindFirst("a", ""))
    child("recordContentSource authority=" + AddQuotes("marcorg"), XmlConditionText(SfdText()));
  child("recordCreationDate encoding=" + AddQuotes("marc"), XmlConditionText(Get008Value(0, 6)));
  if (FldFindFirst("005", "")) child("recordChangeDate encoding=" + AddQuotes("iso8601"), XmlConditionText(FldText()));
  if (FldFindFirst("001", "")) {
    const std::string id = FldText();
    std::string attributes;
    if (FldFindFirst("003", "")) attributes = " source=" + AddQuotes(FldText());
    child("recordIdentifier" + attributes, XmlConditionText(id));
  }
  auto language = [&](const std::string& code) {
    child("languageOfCataloging", XmlTags(prefix + "languageTerm authority=" + AddQuotes("iso639-2b"), code));
  };
  bool languageGiven = false;
  if (has040 && FldFindFirst("040", "") && SfdFindFirst("b", "")) {
    language(XmlConditionText(SfdText()));
    languageGiven = true;
  }
  if (imageCollection && !languageGiven) language("eng");
  std::string lines;
  lines.reserve(info.size() + 40);
  lines += kXmlLevel2;
  lines += "<recordInfo>";
  lines += info;
  lines += kXmlLevel2;
  lines += "</recordInfo>";
  return lines;
}
