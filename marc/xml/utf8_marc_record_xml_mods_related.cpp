// MODS related items: series, the original of a reproduction, analytical and series added
// entries, linking entries with the host item's parts, related electronic resources.
#include <array>

#include "marc/utf8_marc_record_class.h"

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz";

struct RelatedRule {
  std::string_view Tag;
  std::string_view Type;  // "" for no type
  bool Naf;
};

constexpr std::array<RelatedRule, 30> kRelatedItems = {{
    {"440", "series", false},       {"490", "series", false},       {"534", "original", false},
    {"700", "constituent", true},   {"710", "constituent", true},   {"711", "constituent", true},
    {"730", "constituent", false},  {"740", "constituent", false},  {"760", "series", false},
    {"762", "series", false},       {"765", "", false},             {"767", "", false},
    {"770", "constituent", false},  {"772", "host", false},         {"773", "host", false},
    {"774", "constituent", false},  {"775", "otherVersion", false}, {"776", "otherFormat", false},
    {"777", "", false},             {"780", "preceding", false},    {"785", "succeeding", false},
    {"786", "original", false},     {"787", "", false},             {"800", "series", true},
    {"810", "series", true},        {"811", "series", true},        {"830", "series", true},
    {"856", "", false},
}};

bool isLinkingEntry(const std::string& tag) { return tag >= "760" && tag <= "787"; }

}  // namespace

void Utf8MarcRecordClass::XmlModsRelatedItems(XmlOut& out) {
  std::string& x = out.Text;
  const std::string alphabet(kAlphabet);
  auto build = [this](const std::string& element, const std::string& take, const std::string& stop = "") {
    return XmlElementFromSubfields(element, 0, take, stop, " ", false, false);
  };
  auto fromFirstOf = [&](const std::string& code, const std::string& element, const std::string& take,
                         const std::string& stop = "") {
    return SfdFindFirst(code, "") ? build(element, take, stop) : std::string();
  };
  auto firstText = [this](const std::string& code) { return SfdFindFirst(code, "") ? SfdText() : std::string(); };
  auto identifier = [&](const std::string& code, const std::string& type) {
    return fromFirstOf(code, "identifier type=" + AddQuotes(type), code);
  };
  // Part numbers of every $n and $p from the first subfield with the code on.
  auto partNumbers = [&](const std::string& from) {
    std::string parts;
    if (!SfdFindFirst(from, "")) return parts;
    do {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (code == "n" || code == "p") parts += build("partNumber", code, alphabet);
    } while (SfdMoveNext());
    return parts;
  };
  auto wrap = [](const std::string& open, const std::string& text, const std::string& close) {
    return text.empty() ? std::string() : open + text + close;
  };
  auto relatedItem = [&](const std::string& type, const std::string& titleInfo) {
    x += kXmlLevel2;
    x += "<relatedItem" + type + "><titleInfo>" + titleInfo + "</titleInfo></relatedItem>";
  };

  FldMoveTop();
  while (FldMoveNext(true)) {
    const std::int16_t field = FldPointer();
    const std::string tag = FldTag();
    const std::string indicators = FldInd();
    const char ind1 = indicators.empty() ? ' ' : indicators[0];
    const char ind2 = indicators.size() > 1 ? indicators[1] : ' ';
    const RelatedRule* rule = nullptr;
    for (const RelatedRule& r : kRelatedItems)
      if (r.Tag == tag) rule = &r;
    if (rule == nullptr) continue;
    bool selected = true;
    if (tag == "490") selected = ind1 == '0';
    if (tag == "700" || tag == "710" || tag == "711") selected = SfdFindFirst("t", "");
    if (tag == "730" || tag == "740") selected = ind2 == '2';
    if (tag == "856") selected = ind2 == '2' && SfdFindFirst("q", "");
    if (!selected) continue;

    const std::string type = rule->Type.empty() ? std::string() : " type=" + AddQuotes(std::string(rule->Type));
    std::string authority = rule->Naf ? "naf" : "";
    std::string label;
    if (tag == "773") {
      if (SfdFindFirst("3", "") || SfdFindFirst("i", "")) {
        label = " displayLabel=" + AddQuotes(SfdText());
      } else if (SfdFindFirst("t", "")) {
        const std::string text = SfdText();
        const std::size_t tab = text.find('\t');
        if (tab != std::string::npos) setSfdText(text.substr(0, tab));
      }
    } else if (isLinkingEntry(tag) && SfdFindFirst("i", "")) {
      label = " displayLabel=" + AddQuotes(SfdText());
    }

    std::string content;
    if (tag == "440") {
      const std::string part = fromFirstOf("v", "partNumber", "v", "avx");
      SfdMoveFirst();
      relatedItem(type, build("title", "a", "avx") + part);
    } else if (tag == "490") {
      bool pending = false;
      std::string title;
      SfdMoveTop();
      while (SfdMoveNext()) {
        if (SfdDeleted()) continue;
        const std::string code = SfdCode();
        if (code == "a") {
          if (pending) relatedItem("", title);
          title = build("title", "a", "av");
          pending = true;
        } else if (code == "v") {
          const std::string part = build("partNumber", "v", "a");
          if (pending) relatedItem("", title + part);
          pending = false;
        }
      }
      if (pending) relatedItem(type, title);
    } else if (tag == "534") {
      std::string title;
      std::string part;
      if (SfdFindFirst("t", "")) {
        title = build("title", "t");
        SfdFindFirst("t", "");
        if (SfdFindNext("v", "")) part = build("partNumber", "v");
      }
      content = wrap("<titleInfo>", title + part, "</titleInfo>");
      content += wrap("<name>", fromFirstOf("a", "namePart", "a"), "</name>");
      content += wrap("<originInfo>", fromFirstOf("c", "publisher", "c") + fromFirstOf("b", "edition", "b"),
                      "</originInfo>");
      content += identifier("x", "issn") + identifier("z", "isbn");
    } else if (tag == "700" || tag == "710" || tag == "711" || tag == "800" || tag == "810" || tag == "811") {
      const bool conference = tag[2] == '1' && tag[1] == '1';
      const bool corporate = tag[1] == '1' && tag[2] == '0';
      const std::string part = tag[0] == '8' ? fromFirstOf("v", "partNumber", "v", alphabet) : std::string();
      std::string title = fromFirstOf("t", "title", conference ? "tgfklsv" : "tgfklmors");
      const std::string parts = partNumbers("t");
      content = wrap("<titleInfo>", title + part + parts, "</titleInfo>");
      std::string role;
      if (conference)
        role = firstText("4");
      else if (corporate)
        role = SfdFindFirst("4", "") ? SfdText() : firstText("e");
      else
        role = SfdFindFirst("e", "") ? SfdText() : std::string("Contributor");
      std::string name;
      SfdMoveTop();
      const std::string prefix(kXmlLevel2);
      if (conference)
        XmlModsAssembleNameConference(name, role, "conference", prefix, authority);
      else if (corporate)
        XmlModsAssembleNameCorporate(name, role, "corporate", prefix, authority);
      else
        XmlModsAssembleNamePersonal(name, role, "personal", prefix, authority);
      content += name;
    } else if (tag == "730" || tag == "740" || tag == "830") {
      const std::string part = tag == "830" ? fromFirstOf("v", "partNumber", "v", alphabet) : std::string();
      SfdMoveFirst();
      const std::string title = build("title", tag == "740" ? "a" : "adfgklmors");
      content = wrap("<titleInfo>", title + part + partNumbers("a"), "</titleInfo>");
      if (SfdFindFirst("h", ""))
        content += "<physicalDescription><form>" + XmlConditionText(SfdText()) + "</form></physicalDescription>";
      if (tag != "740") content += identifier("x", "issn");
    } else if (isLinkingEntry(tag)) {
      if (SfdFindFirst("a", ""))
        content = "<name>" + build("namePart", "a") + "<role><roleTerm type=" + AddQuotes("text") +
                  ">creator</roleTerm></role></name>";
      std::string title;
      std::string part;
      if (SfdFindFirst("t", "")) {
        title = build("title", "t");
        SfdFindFirst("t", "");
        if (SfdFindNext("v", "")) part = build("partNumber", "v");
      }
      // The abbreviated title ($p) and the title $s: titleInfo elements of their own after the
      // main one, each with the part number of the first $g after it.
      std::string abbreviated;
      std::int16_t gTaken = -1;
      for (const std::string code : {"p", "s"}) {
        if (!SfdFindFirst(code, "")) continue;
        std::string other = build("title", code);
        SfdFindFirst(code, "");
        if (SfdFindNext("g", "")) {
          if (gTaken < 0) gTaken = SfdPointer();
          other += build("partNumber", "g");
        }
        abbreviated += "<titleInfo type=" + AddQuotes("abbreviated") + ">" + other + "</titleInfo>";
      }
      if (SfdFindFirst("g", "") && SfdPointer() != gTaken) part += build("partNumber", "g");
      content += "<titleInfo>" + title + part + "</titleInfo>" + abbreviated;
      const std::string place = tag == "775" ? fromFirstOf("f", "place><placeTerm type=" + AddQuotes("code"), "f") : "";
      content += wrap("<originInfo>", place + fromFirstOf("d", "publisher", "d") + fromFirstOf("b", "edition", "b"),
                      "</originInfo>");
      if (tag == "775" && SfdFindFirst("e", ""))
        content += "<language><languageTerm type=" + AddQuotes("code") + " authority=" + AddQuotes("iso639-2b") + ">" +
                   XmlConditionText(SfdText()) + "</languageTerm></language>";
      if (SfdFindFirst("h", ""))
        content += "<physicalDescription><extent>" + XmlConditionText(SfdText()) + "</extent></physicalDescription>";
      if (tag == "786" && SfdFindFirst("j", ""))
        content += "<subject><temporal encoding=" + AddQuotes("iso8601") + ">" + XmlConditionText(SfdText()) +
                   "</temporal></subject>";
      if (SfdFindFirst("n", "")) content += "<note>" + XmlConditionText(SfdText()) + "</note>";
      if (tag == "760") content += fromFirstOf("o", "identifier", "o");
      content += identifier("x", "issn") + identifier("z", "isbn");
      const std::string nuc = Nuc();
      if (!nuc.empty() && SfdFindFirst("w", "") && SfdText().find(nuc) != std::string::npos)
        content += build("identifier type=" + AddQuotes("local"), "w");
      if (tag == "773") {
        // The host's identifier from the first $9 (written also without one).
        const std::string id = firstText("9");
        if (id.compare(0, 3, "doi") == 0)
          content += std::string(kXmlLevel2) + XmlTags("identifier type=" + AddQuotes("doi"), XmlConditionText(id.substr(3)));
        else if (id.compare(0, 3, "hdl") == 0)
          content += XmlTags("identifier type=" + AddQuotes("hdl"), XmlConditionText(id.substr(3)));
        else if (id.compare(0, 7, "urn:doi") == 0 || id.compare(0, 7, "urn:hdl") == 0)
          content += XmlTags("identifier type=" + AddQuotes(id.substr(4, 3)), XmlConditionText(id.substr(7)));
        else
          content += XmlTags("identifier type=" + AddQuotes("unknown"), XmlConditionText(id));
        content += fromFirstOf("g", "part><text", "g");
        if (SfdFindFirst("q", "")) {
          std::string rest = XmlConditionText(SfdText());
          std::string part;
          for (int level = 1; level <= 3 && !rest.empty(); ++level) {
            const std::size_t colon = rest.find(':');
            const std::string piece = rest.substr(0, colon);
            rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
            part += "<detail level=" + AddQuotes(std::to_string(level)) + "><number>" + piece + "</number></detail>";
          }
          if (!rest.empty()) part += "<extent><start>" + rest + "</start></extent>";
          content += "<part>" + part + "</part>";
        }
      }
    } else if (tag == "856") {
      SfdFindFirst("q", "");
      content = "<physicalDescription><internetMediaType>" + XmlConditionText(SfdText()) +
                "</internetMediaType></physicalDescription>";
    }
    if (!content.empty()) {
      x += kXmlLevel2;
      x += "<relatedItem" + type + label + ">" + content + "</relatedItem>";
    }
    setFldPointer(field);
  }
}
