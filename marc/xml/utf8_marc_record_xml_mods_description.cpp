// MODS languages, physical description, abstracts, contents and target audience.
#include <algorithm>
#include <array>

#include "marc/utf8_marc_record_class.h"

namespace {

struct FormOfItem {
  char Value;
  std::string_view Term;
};

constexpr std::array<FormOfItem, 6> kFormsOfItem = {{
    {' ', "print"}, {'r', "print"}, {'a', "microfilm"}, {'b', "microfiche"}, {'f', "braille"}, {'s', "electronic"},
}};

struct Audience {
  std::string_view Values;
  std::string_view Term;
};

constexpr std::array<Audience, 6> kAudiences = {{
    {"a", "preschool"}, {"bcj", "juvenile"}, {"d", "adolescent"}, {"e", "adult"}, {"f", "specialized"}, {"g", "general"},
}};

struct ReformattingQuality {
  char Value;
  std::string_view Term;
};

constexpr std::array<ReformattingQuality, 3> kReformattingQualities = {{
    {'a', "access"}, {'p', "preservation"}, {'r', "replacement"},
}};

}  // namespace

void Utf8MarcRecordClass::XmlModsLanguages(XmlOut& out) {
  auto language = [&](const std::string& authority, const std::string& code) {
    out.Text += kXmlLevel2;
    out.Text += "<language><languageTerm type=" + AddQuotes("code") + " authority=" + AddQuotes(authority) + ">" +
                XmlConditionText(code) + "</languageTerm></language>";
  };
  if (!FldFindFirst("041", "")) {
    const std::string code = Get008Value(35, 3);
    if (code.find('|') == std::string::npos && code != "   ") language("iso639-2b", code);
    return;
  }
  do {
    std::string authority = "iso639-2b";
    if (SfdFindFirst("2", "")) {
      if (SfdText() != "rfc3066") continue;
      authority = "rfc3066";
    }
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code != "a" && code != "d" && code != "e") continue;
      // Cut into codes of three characters first; each code is escaped on its own.
      const std::string text = SfdText();
      std::string_view rest = text;
      do {
        language(authority, std::string(rest.substr(0, 3)));
        rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
      } while (rest.size() > 2);
    }
  } while (FldFindNext("041", ""));
}

void Utf8MarcRecordClass::XmlModsPhysicalDescription(XmlOut& out) {
  std::string children;
  auto child = [&children](const std::string& element) {
    children += "\r\n\t\t\t";
    children += element;
  };
  auto element = [this](const std::string& name, const std::string& text) {
    return XmlTags(name, XmlConditionText(text));
  };
  const std::string marcform = "form authority=" + AddQuotes("marcform");

  // Form of item.
  const std::string format = MarcRecordFormat();
  if (format == "D") {
    children += std::string(kXmlThreeTabs) + XmlTags(marcform, "electronic");
  } else if (format == "B" || format == "M" || format == "F" || format == "P") {
    const std::string value = Get008Value(format == "B" || format == "M" ? 23 : 29, 1);
    for (const FormOfItem& f : kFormsOfItem) {
      if (value.size() != 1 || value[0] != f.Value) continue;
      const std::string type = GetLeaderValue(6, 1);
      if (format == "M" && f.Term == "print" && type != "c" && type != "d") break;
      child(XmlTags(marcform, std::string(f.Term)));
      break;
    }
  }
  // General material designations.
  FldMoveTop();
  while (FldMoveNext(true)) {
    const std::string tag = FldTag();
    if ((tag == "242" || tag == "245" || tag == "246") && SfdFindFirst("h", ""))
      child(element("form authority=" + AddQuotes("gmd"), SfdText()));
  }
  if (out.ImageCollection) {
    child(element("internetMediaType", "image"));
    child(element("digitalOrigin", "reformatted digital"));
  }
  if (FldFindFirst("256", "") && SfdFindFirst("a", "")) child(element("form", SfdText()));
  for (bool found = FldFindFirst("300", ""); found; found = FldFindNext("300", "")) {
    if (SfdFindFirst("a", "") || SfdFindFirst("b", "") || SfdFindFirst("c", "") || SfdFindFirst("e", ""))
      child(XmlElementFromSubfields("extent", 0, "abce", "", " ", false, true));
  }
  for (bool found = FldFindFirst("856", ""); found; found = FldFindNext("856", ""))
    if (SfdFindFirst("q", "")) child(element("internetMediaType", SfdText()));
  for (bool found = FldFindFirst("007", ""); found; found = FldFindNext("007", "")) {
    const std::string text = FldText();
    if (text.empty() || text[0] != 'c' || text.size() < 14) continue;
    for (const ReformattingQuality& q : kReformattingQualities)
      if (text[13] == q.Value) child(element("reformattingQuality", std::string(q.Term)));
  }
  // Notes of the first 300.
  if (FldFindFirst("300", "")) {
    if (SfdFindFirst("n", "")) {
      const std::string text = SfdText();
      const std::size_t cut = text.find("//");
      if (cut != std::string::npos && cut > 0 && cut + 2 < text.size())
        child(element("note type=" + AddQuotes(text.substr(0, cut)), text.substr(cut + 2)));
    }
    if (SfdFindFirst("d", "")) child(element("note displayLabel=" + AddQuotes("Physical facets"), SfdText()));
  }
  if (children.empty()) return;
  out.Text += kXmlLevel2;
  out.Text += "<physicalDescription>" + children + "\r\n\t\t</physicalDescription>";
}

void Utf8MarcRecordClass::XmlModsAbstractsContentsAudience(XmlOut& out) {
  // Every field of the tag, with the $u link for abstracts and contents; an empty line when
  // nothing is taken.
  auto each = [&](const std::string& tag, const std::string& name, const std::string& take, bool link) {
    for (bool found = FldFindFirst(tag, ""); found; found = FldFindNext(tag, "")) {
      std::string specification = name;
      if (link && SfdFindFirst("u", "")) specification += " xlink:href=" + AddQuotes(SfdText());
      SfdMoveFirst();
      out.Text += kXmlLevel2;
      out.Text += XmlElementFromSubfields(specification, 0, take, "", " ", false, false);
    }
  };
  each("520", "abstract", "ab", true);
  each("505", "tableOfContents", "agrt", true);
  each("521", "targetAudience", "ab", false);

  const std::string format = MarcRecordFormat();
  if (format != "B" && format != "D" && format != "F" && format != "M") return;
  const std::string value = Get008Value(22, 1);
  if (value.size() != 1) return;
  for (const Audience& a : kAudiences) {
    if (a.Values.find(value[0]) == std::string_view::npos) continue;
    out.Text += kXmlLevel2;
    out.Text += XmlTags("targetAudience authority=" + AddQuotes("marctarget"), std::string(a.Term));
    return;
  }
}
