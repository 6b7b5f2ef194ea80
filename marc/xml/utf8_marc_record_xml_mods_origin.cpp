// MODS genres of the 655 fields and the origin information.
#include <array>
#include <vector>

#include "marc/utf8_marc_record_class.h"

namespace {

struct GenreAuthority {
  char Ind2;
  std::string_view Authority;
};

// 655 second indicator; 7 takes the field's $2.
constexpr std::array<GenreAuthority, 6> kGenreAuthorities = {{
    {'0', "lcsh"}, {'1', "lcshac"}, {'2', "mesh"}, {'3', "nal"}, {'5', "csh"}, {'6', "rvm"},
}};

// 008 dates by type of date (008/06).
struct DateRule {
  std::string_view Types;
  std::string_view Qualifier;  // " qualifier=..." value, "" for none
  bool Range;                  // date 1 the start, date 2 the end
  bool Copyright;              // date 2 a copyrightDate
};

constexpr std::array<DateRule, 4> kDateRules = {{
    {"eprs", "", false, false},
    {"cdikmu", "", true, false},
    {"q", "questionable", true, false},
    {"t", "", false, true},
}};

// 046 subfields in their order: element and attributes.
struct CodedDate {
  char Code;
  std::string_view Element;
  std::string_view Encoding;
  std::string_view Point;
};

constexpr std::array<CodedDate, 7> kCodedDates = {{
    {'b', "dateIssued", "marc", "start"},
    {'d', "dateIssued", "marc", "end"},
    {'j', "dateModified", "", ""},
    {'k', "dateCreated", "", "start"},
    {'l', "dateCreated", "", "end"},
    {'m', "dateValid", "", "start"},
    {'n', "dateValid", "", "end"},
}};

}  // namespace

void Utf8MarcRecordClass::XmlModsGenres655(XmlOut& out) {
  for (bool found = FldFindFirst("655", ""); found; found = FldFindNext("655", "")) {
    const std::string indicators = FldInd();
    const char ind2 = indicators.size() > 1 ? indicators[1] : ' ';
    std::string authority;
    for (const GenreAuthority& g : kGenreAuthorities)
      if (g.Ind2 == ind2) authority = g.Authority;
    if (ind2 == '7' && SfdFindFirst("2", "")) authority = SfdText();
    std::string element = "genre";
    if (!authority.empty()) element += " authority=" + AddQuotes(authority);
    SfdMoveFirst();
    const std::string text = XmlElementFromSubfields(element, 0, "abvxyz", "", " - ", false, false);
    if (text.empty()) continue;
    out.Text += kXmlLevel2;
    out.Text += text;
  }
}

void Utf8MarcRecordClass::XmlModsOriginInfo(XmlOut& out) {
  std::vector<std::string> children;
  auto child = [&children](const std::string& element) { children.push_back(std::string(kXmlThreeTabs) + element); };
  auto placeTerm = [this](const std::string& type, const std::string& escapedText) {
    return "<place><placeTerm type=" + AddQuotes(type) + " authority=" + AddQuotes("marccountry") + ">" +
           escapedText + "</placeTerm></place>";
  };
  auto element = [this](const std::string& name, const std::string& text) {
    return XmlTags(name, XmlConditionText(text));
  };

  // Places: the 008 country code, then the 044.
  const std::string country = Get008Value(15, 3);
  // No code (no 008, or blanks) gives no element.
  if (country.find('|') == std::string::npos && country.find_first_not_of(' ') != std::string::npos)
    child(placeTerm("code", XmlConditionText(country)));
  if (FldFindFirst("044", "") && SfdFindFirst("a", "")) child(placeTerm("text", XmlConditionText(SfdText())));

  // Dates of the 245, then the 260 fields after the first 245.
  if (FldFindFirst("245", "")) {
    if (SfdFindFirst("f", "") || SfdFindFirst("g", "")) {
      const std::string text = SfdText();
      child(element("dateIssued", text.substr(0, text.find('\t'))));
    }
    while (FldFindNext("260", "")) {
      if (SfdFindFirst("a", "")) child(placeTerm("text", XmlConditionText(SfdText())));
      if (SfdFindFirst("b", "")) child(element("publisher", SfdText()));
      if (SfdFindFirst("c", "")) child(element("dateIssued", SfdText()));
      if (SfdFindFirst("g", "")) child(element("dateCreated", SfdText()));
    }
  }

  // Dates of the 008.
  const std::string typeOfDate = Get008Value(6, 1);
  for (const DateRule& rule : kDateRules) {
    if (typeOfDate.size() != 1 || rule.Types.find(typeOfDate[0]) == std::string_view::npos) continue;
    bool keyDateGiven = false;
    auto dateElement = [&](const std::string& name, const std::string& date, bool withEncoding,
                           std::string_view point) {
      std::string attributes;
      if (out.ImageCollection && !keyDateGiven) {
        attributes += " keyDate=" + AddQuotes("yes");
        keyDateGiven = true;
      }
      if (!rule.Qualifier.empty()) attributes += " qualifier=" + AddQuotes(std::string(rule.Qualifier));
      if (withEncoding) attributes += " encoding=" + AddQuotes("marc");
      if (!point.empty()) attributes += " point=" + AddQuotes(std::string(point));
      child(XmlTags(name + attributes, XmlConditionText(date)));
    };
    const std::string date1 = Get008Value(7, 4);
    const std::string date2 = Get008Value(11, 4);
    if (date1 != "    ") dateElement("dateIssued", date1, true, rule.Range ? "start" : "");
    if (date2 != "    ") {
      if (rule.Range) dateElement("dateIssued", date2, true, "end");
      if (rule.Copyright) dateElement("copyrightDate", date2, false, "");
    }
    break;
  }

  // Capture dates.
  for (bool found = FldFindFirst("033", ""); found; found = FldFindNext("033", "")) {
    if (!SfdFindFirst("a", "")) continue;
    const std::string ind1 = FldInd1();
    if (ind1 != "0" && ind1 != "1" && ind1 != "2") continue;
    const std::string start = "dateCaptured encoding=" + AddQuotes("iso8601") + " point=";
    std::string captured = XmlTags(start + AddQuotes("start"), XmlConditionText(SfdText()));
    if (ind1 == "2" && SfdFindNext("a", ""))
      captured += std::string(kXmlLevel2) + XmlTags(start + AddQuotes("end"), XmlConditionText(SfdText()));
    child(captured);
  }

  // Coded dates.
  for (bool found = FldFindFirst("046", ""); found; found = FldFindNext("046", "")) {
    for (const CodedDate& d : kCodedDates) {
      if (!SfdFindFirst(std::string(1, d.Code), "")) continue;
      std::string name(d.Element);
      if (!d.Encoding.empty()) name += " encoding=" + AddQuotes(std::string(d.Encoding));
      if (!d.Point.empty()) name += " point=" + AddQuotes(std::string(d.Point));
      child(XmlTags(name, XmlConditionText(SfdText())));
    }
  }

  if (FldFindFirst("250", "") && SfdFindFirst("a", "")) child(element("edition", SfdText()));

  const std::string level = GetLeaderValue(7, 1);
  child(element("issuance", level == "b" || level == "i" || level == "s" ? "continuing" : "monographic"));

  // Frequency: the first 310, then every 321.
  auto frequency = [&]() {
    if (SfdFindFirst("a", "") || SfdFindFirst("b", ""))
      child(XmlElementFromSubfields("frequency", 0, "ab", "", " ", false, false));
  };
  if (FldFindFirst("310", "")) frequency();
  for (bool found = FldFindFirst("321", ""); found; found = FldFindNext("321", "")) frequency();

  out.Text += kXmlLevel2;
  out.Text += "<originInfo>\r\n";
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) out.Text += "\r\n";
    out.Text += children[i];
  }
  out.Text += "\r\n\t\t</originInfo>";
}
