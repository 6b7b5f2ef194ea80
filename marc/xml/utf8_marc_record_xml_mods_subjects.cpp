// MODS notes, the statement of responsibility, the 6XX subjects, and the subject builder of
// MADS headings.
#include <array>

#include "marc/utf8_marc_record_class.h"
#include "marc/xml/xml_text.h"

namespace {

constexpr std::string_view kNotesLeftOut = "505 506 510 540 520 521 539";
constexpr std::string_view kNoteCodes = "abcdefghijklmnopqrstvwxyz01234579";

struct SubjectAuthority {
  char Ind2;
  std::string_view Code;
};

constexpr std::array<SubjectAuthority, 6> kSubjectAuthorities = {{
    {'0', "lcsh"}, {'1', "lcshac"}, {'2', "mesh"}, {'3', "nal"}, {'5', "csh"}, {'6', "rvm"},
}};

constexpr std::string_view kAuthorityTags = "600 610 611 630 650 651";

struct Subdivision {
  char Code;
  std::string_view Element;
};

constexpr std::array<Subdivision, 4> kSubdivisions = {{
    {'v', "genre"}, {'x', "topic"}, {'y', "temporal"}, {'z', "geographic"},
}};

}  // namespace

void Utf8MarcRecordClass::XmlModsNotesAndSubjects(XmlOut& out) {
  std::string& x = out.Text;
  // Notes.
  for (bool found = FldFindFirst("5", ""); found; found = FldFindNext("5", "")) {
    const std::string tag = FldTag();
    if (kNotesLeftOut.find(tag) != std::string_view::npos) continue;
    if (out.ImageCollection && FldNorm().compare(0, 17, "ALSO AVAILABLE AS") == 0) continue;
    std::string element;
    if (tag == "500") {
      std::string label;
      if (SfdMoveFirst()) {
        const std::string text = SfdText();
        const std::size_t tab = text.find('\t');
        if (tab != std::string::npos) label = " displayLabel=" + AddQuotes(text.substr(tab + 1));
      }
      SfdMoveFirst();
      element = XmlElementFromSubfields("note" + label, 0, "a", "", " ", false, true);
    } else {
      std::string specification = "note";
      if (SfdFindFirst("u", "")) specification += " xlink:href=" + AddQuotes(SfdText());
      if (tag == "511") specification += " type=" + AddQuotes("performers");
      if (tag == "518") specification += " type=" + AddQuotes("venue");
      SfdMoveFirst();
      element = XmlElementFromSubfields(specification, 0, std::string(kNoteCodes), "", " ", false, false);
    }
    x += kXmlLevel2;
    x += element;
  }

  // Statement of responsibility.
  if (FldFindFirst("245", "") && SfdFindFirst("c", "")) {
    std::string text = SfdText();
    std::string label;
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos) {
      label = " displayLabel=" + AddQuotes(text.substr(tab + 1));
      text.erase(tab);
      setSfdText(text);
    }
    x += kXmlLevel2;
    x += "<note type=" + AddQuotes("statement of responsibility") + label + ">" + XmlConditionText(text) + "</note>";
  }

  // Subjects.
  auto fromFirst = [this](const std::string& element, const std::string& take, const std::string& stop = "") {
    SfdMoveFirst();
    return XmlElementFromSubfields(element, 0, take, stop, " ", false, false);
  };
  auto fromFirstOf = [this](const std::string& code, const std::string& element, const std::string& take) {
    return SfdFindFirst(code, "") ? XmlElementFromSubfields(element, 0, take, "", " ", false, false) : std::string();
  };
  // The $n and $p parts of a title, in subfield order.
  auto titleParts = [this](std::string_view numberTake, std::string_view nameTake) {
    std::string parts;
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "n")
        parts += XmlElementFromSubfields("partNumber", 0, std::string(numberTake), "np", " ", false, false);
      else if (code == "p")
        parts += XmlElementFromSubfields("partName", 0, std::string(nameTake), "np", " ", false, false);
    }
    return parts;
  };
  for (bool found = FldFindFirst("6", ""); found; found = FldFindNext("6", "")) {
    const std::string tag = FldTag();
    std::string authority;
    if (kAuthorityTags.find(tag) != std::string_view::npos) {
      const std::string indicators = FldInd();
      const char ind2 = indicators.size() > 1 ? indicators[1] : ' ';
      for (const SubjectAuthority& a : kSubjectAuthorities)
        if (a.Ind2 == ind2) authority = a.Code;
      if (ind2 == '7' && SfdFindFirst("2", "")) authority = SfdText();
    }
    std::string content;
    bool subdivisions = true;
    if (tag == "600") {
      std::string name = fromFirst("namePart", "aq");
      if (SfdFindFirst("b", "") || SfdFindFirst("c", ""))
        name += XmlElementFromSubfields("namePart type=" + AddQuotes("termsOfAddress"), 0, "bc", "", " ", false, false);
      name += fromFirstOf("d", "namePart type=" + AddQuotes("date"), "d");
      name += fromFirstOf("e", "role><roleTerm type=" + AddQuotes("text"), "e");
      name += fromFirstOf("4", std::string(xml_text::kRelatorCodeRole), "4");
      name += fromFirstOf("u", "affiliation", "u");
      if (!name.empty()) content = "<name type=" + AddQuotes("personal") + ">" + name + "</name>";
    } else if (tag == "610") {
      std::string name = fromFirst("namePart", "a");
      for (bool b = SfdFindFirst("b", ""); b; b = SfdFindNext("b", ""))
        name += XmlElementFromSubfields("namePart", 0, "b", "b", " ", false, false);
      name += fromFirst("namePart", "cdnp");
      name += fromFirstOf("e", "role><roleTerm type=" + AddQuotes("text"), "e");
      name += fromFirstOf("4", std::string(xml_text::kRelatorCodeRole), "4");
      if (!name.empty()) content = "<name type=" + AddQuotes("corporate") + ">" + name + "</name>";
    } else if (tag == "611") {
      std::string name = fromFirst("namePart", "ancdeqp");
      name += fromFirstOf("4", std::string(xml_text::kRelatorCodeRole), "4");
      if (!name.empty()) content = "<name type=" + AddQuotes("conference") + ">" + name + "</name>";
    } else if (tag == "630") {
      content = "<titleInfo>" + fromFirst("title", "adfhklor", "np") + titleParts("ndfhklmor", "pdfhklmor") +
                "</titleInfo>";
    } else if (tag == "650") {
      content = fromFirst("topic", "abcd");
    } else if (tag == "651") {
      if (SfdFindFirst("a", "")) content = "<geographic>" + XmlConditionText(SfdText()) + "</geographic>";
    } else if (tag == "653") {
      subdivisions = false;
      for (bool a = SfdFindFirst("a", ""); a; a = SfdFindNext("a", ""))
        content += "<topic>" + XmlConditionText(SfdText()) + "</topic>";
    } else {
      continue;
    }
    if (subdivisions) {
      SfdMoveTop();
      while (SfdMoveNext()) {
        if (SfdDeleted()) continue;
        const std::string code = SfdCode();
        for (const Subdivision& d : kSubdivisions)
          if (code.size() == 1 && code[0] == d.Code)
            content += XmlElementFromSubfields(std::string(d.Element), 0, code, "vxyz", " ", false, false);
      }
    }
    if (content.empty()) continue;
    x += kXmlLevel2;
    x += "<subject";
    if (!authority.empty()) x += " authority=" + AddQuotes(authority);
    x += ">" + content + "</subject>";
  }
}

std::string Utf8MarcRecordClass::XmlModsAssembleSubject(const std::string& sAuthority) {
  const std::string tag = FldTag();
  if (tag.size() != 3) return {};
  const std::string kind = tag.substr(1);
  const std::string authority = sAuthority.empty() ? std::string() : " authority=" + AddQuotes(sAuthority);
  auto build = [this](const std::string& element, const std::string& take, const std::string& stop = "") {
    return XmlElementFromSubfields(element, 0, take, stop, " ", false, false);
  };
  std::string heading;
  if (kind == "00" || kind == "10" || kind == "11") {
    std::string parts;
    std::string type;
    if (kind == "00") {
      type = "personal";
      const std::string ind1 = FldInd1();
      std::string element = "namePart";
      if (ind1 == "0") element += " type=" + AddQuotes("given");
      if (ind1 == "3") element += " type=" + AddQuotes("family");
      parts = build(element, "aq");
      SfdMoveFirst();
      parts += build("namePart type=" + AddQuotes("termsOfAddress"), "bc");
      if (SfdFindFirst("d", "")) parts += build("namePart type=" + AddQuotes("date"), "d");
    } else if (kind == "10") {
      type = "corporate";
      parts = build("namePart", "a");
      for (bool b = SfdFindFirst("b", ""); b; b = SfdFindNext("b", "")) parts += build("namePart", "b", "b");
      SfdMoveFirst();
      parts += build("namePart", "cdnp");
    } else {
      type = "conference";
      parts = build("namePart", "ancdeqp");
    }
    heading = "<name type=" + AddQuotes(type) + authority + ">" + parts + "</name>";
    std::string title;
    if (SfdFindFirst("t", "")) title = build("mods:title", "tfgklmors", "np");
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "n") title += build("mods:partNumber", "ndfhklmor", "np");
      if (code == "p") title += build("mods:partName", "pdfhklmor", "np");
    }
    if (!title.empty()) heading += "<titleInfo>" + title + "</titleInfo>";
  } else if (kind == "30") {
    heading = "<titleInfo" + authority + ">" + build("mods:title", "adfhklor", "np");
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "n") heading += build("mods:partNumber", "ndfhklmor", "np");
      if (code == "p") heading += build("mods:partName", "pdfhklmor", "np");
    }
    heading += "</titleInfo>";
  } else if (kind == "48") {
    heading = build("temporal" + authority, "a");
  } else if (kind == "50") {
    heading = build("topic" + authority, "abcd");
  } else if (kind == "51" || kind == "55") {
    const std::string element = kind == "51" ? "geographic" : "genre";
    if (SfdFindFirst("a", "")) {
      if (sAuthority.empty())
        heading = "<" + element + ">" + XmlConditionText(SfdText()) + "</" + element + ">";
      else
        heading = build(element + authority, "a");
    }
  } else if (kind != "80" && kind != "81" && kind != "82" && kind != "85") {
    // The subdivision headings (18X, 48X, 58X, 78X) are their subdivisions alone.
    return {};
  }
  // Subdivisions grouped by code.
  for (bool v = SfdFindFirst("v", ""); v; v = SfdFindNext("v", "")) heading += build("genre", "v", "v");
  for (bool s = SfdFindFirst("x", ""); s; s = SfdFindNext("x", "")) heading += build("topic", "x", "x");
  for (bool s = SfdFindFirst("y", ""); s; s = SfdFindNext("y", ""))
    heading += "<temporal>" + XmlConditionText(SfdText()) + "</temporal>";
  for (bool s = SfdFindFirst("z", ""); s; s = SfdFindNext("z", ""))
    heading += "<geographic>" + XmlConditionText(SfdText()) + "</geographic>";
  return heading;
}
