// MADS: an authority record's heading, related headings, linking headings, variants,
// identifiers and record information.
#include <array>
#include <span>

#include "marc/utf8_marc_record_class.h"

namespace {

constexpr std::string_view kMadsNamespace = "http://www.loc.gov/mads/";
constexpr std::string_view kModsNamespace = "http://www.loc.gov/mods/v3";
constexpr std::string_view kMadsSchema = "http://www.loc.gov/standards/mads/mads-1-0.xsd";

struct CodeEntry {
  char Key;
  std::string_view Code;
};

// Thesaurus of a subject authority, from 008/11.
constexpr std::array<CodeEntry, 7> kThesauri = {{
    {'a', "lcsh"}, {'b', "lcshac"}, {'c', "mesh"}, {'d', "nal"}, {'k', "csh"}, {'s', "sears"}, {'v', "rvm"},
}};

// Authority of a linking heading, from its second indicator (7: the field's $2).
constexpr std::array<CodeEntry, 6> kLinkingAuthorities = {{
    {'0', "lcsh"}, {'1', "lcshac"}, {'2', "mesh"}, {'3', "nal"}, {'5', "csh"}, {'6', "rvm"},
}};

constexpr std::string_view kLinkingTags = "700 710 711 730 750 751 755";

// Type of a related heading from the first character of its first $w.
constexpr std::array<CodeEntry, 5> kRelatedTypes = {{
    {'a', "earlier"}, {'b', "later"}, {'g', "broader"}, {'h', "narrower"}, {'n', "equivalent"},
}};

std::string_view codeFor(std::span<const CodeEntry> table, char key) {
  for (const CodeEntry& e : table)
    if (e.Key == key) return e.Code;
  return {};
}

}  // namespace

void Utf8MarcRecordClass::XmlRecordOutMads(XmlOut& out) {
  XmlDeclaration(out);
  std::string& x = out.Text;
  x += "<madsCollection xmlns:xlink=" + AddQuotes("http://www.w3.org/1999/xlink");
  x += "\r\n     xmlns=" + AddQuotes(std::string(kMadsNamespace));
  x += "\r\n     xmlns:mods=" + AddQuotes(std::string(kModsNamespace));
  x += "\r\n     xmlns:xsi=" + AddQuotes("http://www.w3.org/2001/XMLSchema-instance");
  x += "\r\n     xsi:schemaLocation=" + AddQuotes(std::string(kMadsNamespace) + " " + std::string(kMadsSchema));
  x += ">\r\n\t<mads>";

  // Heading authority code, decided once from the caller's current field and the record.
  bool subject = SfdFindFirst("vxyz", "");
  for (const char* tag : {"150", "155", "550"}) subject = subject || FldFindFirst(tag, "");
  std::string headingAuthority = "naf";
  if (subject) {
    const std::string thesaurus = Get008Value(11, 1);
    headingAuthority = thesaurus.size() == 1 ? std::string(codeFor(kThesauri, thesaurus[0])) : std::string();
    if (headingAuthority.empty() && FldFindFirst("040", "") && SfdFindFirst("f", "")) headingAuthority = SfdText();
  }

  auto item = [this, &x](const std::string& open, const std::string& close, const std::string& authority) {
    const std::string terms = XmlModsAssembleSubject(authority);
    if (terms.empty()) return;
    x += kXmlLevel2;
    x += open;
    x += "\r\n";
    x += terms;
    x += kXmlLevel2;
    x += close;
  };
  // First character of the field's first $w; '\0' without a $w, 'n' for an empty one.
  auto firstW = [this]() {
    if (!SfdFindFirst("w", "")) return '\0';
    const std::string w = SfdText();
    return w.empty() ? 'n' : w[0];
  };

  // MADS holds exactly one authority: a record without a heading it can write is refused.
  const std::size_t beforeAuthority = x.size();
  if (FldFindFirst("1", "")) item("<authority>", "</authority>", headingAuthority);
  if (x.size() == beforeAuthority) {
    out.Refused = true;
    return;
  }

  for (bool found = FldFindFirst("5", ""); found; found = FldFindNext("5", "")) {
    const char w = firstW();
    const std::string_view type = codeFor(kRelatedTypes, w);
    SfdMoveTop();
    item("<related type=" + AddQuotes(std::string(type.empty() ? "other" : type)) + ">", "</related>", "");
  }

  for (bool found = FldFindFirst("7", ""); found; found = FldFindNext("7", "")) {
    const std::string tag = FldTag();
    if (tag.size() != 3 || kLinkingTags.find(tag) == std::string_view::npos) continue;
    const std::string ind2 = FldInd2();
    std::string authority;
    if (ind2 == "7") {
      if (SfdFindFirst("2", "")) authority = SfdText();
      SfdMoveTop();
    } else if (ind2.size() == 1) {
      authority = codeFor(kLinkingAuthorities, ind2[0]);
    }
    if (!authority.empty()) item("<related >", "</related>", authority);
  }

  for (bool found = FldFindFirst("4", ""); found; found = FldFindNext("4", "")) {
    const std::string type = firstW() == 'd' ? "acronym" : "other";
    SfdMoveTop();
    item("<variant type=" + AddQuotes(type) + ">", "</variant>", "");
  }

  // Identifiers.
  auto identifier = [this, &x](const std::string& type, const std::string& text) {
    x += kXmlLevel3;
    x += XmlTags("identifier type=" + AddQuotes(type), XmlConditionText(text));
  };
  if (FldFindFirst("010", "")) {
    if (SfdFindFirst("a", "")) identifier("lccn", SfdText());
  } else {
    for (bool found = FldFindFirst("035", ""); found; found = FldFindNext("035", "")) {
      if (!SfdMoveFirst()) continue;
      const std::string text = SfdText();
      if (text.find("(DNLM)") == std::string::npos) continue;
      identifier("dnlm", text);
      break;
    }
  }
  for (bool found = FldFindFirst("02", ""); found; found = FldFindNext("02", "")) {
    const std::string tag = FldTag();
    if (tag != "020" && tag != "022") continue;
    if (SfdFindFirst("a", "")) identifier(tag == "020" ? "isbn" : "issn", SfdText());
  }

  x += XmlRecordInfo(false, "mods:");
  x += "\r\n\t</mads>\r\n</madsCollection>";
}
