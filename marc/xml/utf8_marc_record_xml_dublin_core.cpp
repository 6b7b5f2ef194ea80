// Dublin Core in RDF (form 2) and OAI Dublin Core (form 4): one table of elements, walked in its
// order, with the rule of each form.
#include <algorithm>
#include <array>

#include "marc/utf8_marc_record_class.h"

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

// How a form writes a row.
enum class DcRule : std::uint8_t {
  No,            // not written
  Always,        // written when its source is present, empty or not (an empty line)
  WhenNotEmpty,  // written when the text is not empty
  WhenSubfield,  // written when the field has the subfield (row's code)
  WhenSubfieldNotEmpty,  // written when the field has the subfield and the text is not empty
  Qualified,     // subject with its qualifier (form 2)
  Plain,         // subject as a plain element (form 4)
  WhenNo260c,    // the 008 date, only when the first 260 is missing or has no $c
};

struct DcRow {
  int Number;
  std::string_view Element;
  std::string_view Tags;  // source tags, blank-separated
  DcRule Rdf;
  DcRule Oai;
};

// The elements in their order. Rows 6 and 7 are one walk over the 0XX fields; rows 11 to 14
// read the same 260.
constexpr std::array<DcRow, 25> kDcRows = {{
    {1, "dc:title", "245", DcRule::Always, DcRule::Always},
    {2, "dc:title", "130 210 240 242 246 730 740", DcRule::Always, DcRule::Always},
    {3, "dc:creator", "100 110 111", DcRule::Always, DcRule::Always},
    {4, "dc:contributor", "700 710 711 720", DcRule::Always, DcRule::Always},
    {5, "dc:identifier", "001", DcRule::No, DcRule::Always},
    {6, "dc:identifier", "020", DcRule::No, DcRule::WhenNotEmpty},
    {7, "dc:subject", "050 080 082", DcRule::Qualified, DcRule::Always},
    {8, "dc:subject", "600 610 611 630 650 651", DcRule::Qualified, DcRule::Plain},
    {9, "dc:rights", "540", DcRule::No, DcRule::Always},
    {10, "dc:description", "5", DcRule::Always, DcRule::Always},
    {11, "dc:publisher", "260", DcRule::WhenNotEmpty, DcRule::WhenNotEmpty},
    {12, "dc:publisher", "260", DcRule::WhenNotEmpty, DcRule::WhenSubfieldNotEmpty},
    {13, "dc:date", "260", DcRule::WhenSubfield, DcRule::WhenSubfield},
    {14, "dc:date", "260", DcRule::WhenSubfield, DcRule::WhenSubfield},
    {15, "dc:date", "533", DcRule::WhenSubfield, DcRule::WhenSubfield},
    {16, "dc:date", "008", DcRule::Always, DcRule::WhenNo260c},
    {17, "dc:type", "", DcRule::Always, DcRule::Always},
    {18, "dc:type", "", DcRule::Always, DcRule::Always},
    {19, "dc:format", "856", DcRule::WhenNotEmpty, DcRule::WhenNotEmpty},
    {20, "dc:format", "533 300", DcRule::WhenNotEmpty, DcRule::WhenNotEmpty},
    {21, "dc:format", "340", DcRule::WhenNotEmpty, DcRule::WhenNotEmpty},
    {22, "dc:source", "786", DcRule::Always, DcRule::Always},
    {23, "dc:language", "546", DcRule::Always, DcRule::Always},
    {24, "dc:language", "041", DcRule::Always, DcRule::Always},
    {25, "dc:language", "008", DcRule::Always, DcRule::Always},
}};

// Descriptions left out, by form.
constexpr std::string_view kDescriptionsLeftOutRdf = "506 530 540 546";
constexpr std::string_view kDescriptionsLeftOutOai = "506 530 546";

struct DcSubject {
  std::string_view Tag;
  std::string_view Qualifier;
  std::string_view Separator;
};

constexpr std::array<DcSubject, 9> kDcSubjects = {{
    {"050", "class", " "},
    {"080", "class", " "},
    {"082", "class", " "},
    {"600", "namePersonal", "v -- x -- y -- z -- "},
    {"610", "nameCorporate", "v -- x -- y -- z -- "},
    {"611", "nameConference", "v -- x -- y -- z -- "},
    {"630", "titleUniform", "v -- x -- y -- z-- "},
    {"650", "topical", "v -- x -- y -- z -- "},
    {"651", "geographic", "v -- x -- y -- z -- "},
}};

const DcSubject* subjectOf(std::string_view tag) {
  for (const DcSubject& s : kDcSubjects)
    if (s.Tag == tag) return &s;
  return nullptr;
}

bool tagIn(std::string_view list, const std::string& tag) {
  return tag.size() == 3 && list.find(tag) != std::string_view::npos;
}

// The ISBN of a normalized 020 $a: the whole text at 10 or 13 characters, else the text before a
// first blank at position 11 or 14; "" for none.
std::string isbnOf(const std::string& norm) {
  if (norm.size() == 10 || norm.size() == 13) return norm;
  const std::size_t blank = norm.find(' ');
  if (blank == 10 || blank == 13) return norm.substr(0, blank);
  return {};
}

}  // namespace

void Utf8MarcRecordClass::XmlRecordOutDublinCore(XmlOut& out, bool oai) {
  XmlDeclaration(out);
  std::string& x = out.Text;
  if (oai) {
    x += "<oai_dc:dc xmlns:dc=" + AddQuotes("http://purl.org/dc/elements/1.1/");
    x += "\r\n     xmlns:oai_dc=" + AddQuotes("http://www.openarchives.org/OAI/2.0/oai_dc/");
    x += "\r\n     xmlns:xsi=" + AddQuotes("http://www.w3.org/2001/XMLSchema-instance");
    x += "\r\n     xsi:schemaLocation=" +
         AddQuotes("http://www.openarchives.org/OAI/2.0/oai_dc/ http://www.openarchives.org/OAI/2.0/oai_dc.xsd");
    x += ">";
  } else {
    x += "<!DOCTYPE rdf:RDF PUBLIC " + AddQuotes("-//DUBLIN CORE//DCMES DTD 2001 11 28//EN") + " " +
         AddQuotes("http://dublincore.org/documents/2001/11/28/dcmes-xml/dcmes-xml-dtd.dtd") + ">";
    x += "\r\n<rdf:RDF xmlns:rdf=" + AddQuotes("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    x += "\r\n     xmlns:dc=" + AddQuotes("http://purl.org/dc/elements/1.1/");
    x += "\r\n     xmlns:dcq=" + AddQuotes("http://purl.org/dc/qualifiers/1.0/");
    x += ">";
  }

  const std::string letters(kLetters);
  auto line = [&x](const std::string& element) {
    x += "\r\n";
    x += element;
  };
  auto element = [this](std::string_view name, const std::string& text) {
    return XmlTags(std::string(name), XmlConditionText(text));
  };
  // The builder over the current field from its first subfield.
  auto build = [&](std::string_view name, const std::string& take, const std::string& separator) {
    SfdMoveFirst();
    return XmlElementFromSubfields(std::string(name), 0, take, "", separator, false, false);
  };
  auto subject = [&](const DcRow& row, DcRule rule) {
    const DcSubject* s = subjectOf(FldTag());
    if (s == nullptr) return;
    const std::string separator(s->Separator);
    if (rule == DcRule::Qualified) {
      line("<dc:subject><rdf:Description>" + XmlTags("dcq:subjectQualifier", std::string(s->Qualifier)) +
           build("rdf:value", letters, separator) + "</rdf:Description></dc:subject>");
    } else {
      line(build(row.Element, letters, separator));
    }
  };
  // The first subfield with the code, escaped, as the element; nothing without one.
  auto firstSubfield = [&](std::string_view name, const std::string& code) {
    if (SfdFindFirst(code, "")) line(element(name, SfdText()));
  };

  bool has260 = false;
  bool has260c = false;
  for (const DcRow& row : kDcRows) {
    const DcRule rule = oai ? row.Oai : row.Rdf;
    if (rule == DcRule::No && row.Number != 6) continue;
    const std::string tags(row.Tags);
    switch (row.Number) {
      case 1:
        if (FldFindFirst(tags, "")) line(build(row.Element, letters, " "));
        break;
      case 2:
      case 3:
      case 4:
        FldMoveTop();
        while (FldMoveNext(true))
          if (tagIn(row.Tags, FldTag())) line(build(row.Element, letters, " "));
        break;
      case 5:
        if (FldFindFirst(tags, "")) line(element(row.Element, FldText()));
        break;
      case 6: {
        // One walk over the 0XX fields: the ISBNs (row 6) and the class subjects (row 7).
        const DcRow& classRow = kDcRows[6];
        const DcRule classRule = oai ? classRow.Oai : classRow.Rdf;
        for (bool found = FldFindFirst("0", ""); found; found = FldFindNext("0", "")) {
          const std::string tag = FldTag();
          if (tag == "020" && rule != DcRule::No) {
            if (!SfdFindFirst("a", "")) continue;
            const std::string isbn = isbnOf(SfdNorm());
            if (!isbn.empty()) line(element(row.Element, "URN:ISBN:" + isbn));
          } else if (tagIn(classRow.Tags, tag)) {
            subject(classRow, classRule);
          }
        }
        break;
      }
      case 7:
        break;  // in the walk of row 6
      case 8:
        for (bool found = FldFindFirst("6", ""); found; found = FldFindNext("6", ""))
          if (tagIn(row.Tags, FldTag())) subject(row, rule);
        break;
      case 9:
        for (bool found = FldFindFirst(tags, ""); found; found = FldFindNext(tags, ""))
          line(build(row.Element, letters, " "));
        break;
      case 10: {
        const std::string_view leftOut = oai ? kDescriptionsLeftOutOai : kDescriptionsLeftOutRdf;
        for (bool found = FldFindFirst("5", ""); found; found = FldFindNext("5", ""))
          if (!tagIn(leftOut, FldTag())) line(build(row.Element, letters, " "));
        break;
      }
      case 11:
      case 12:
      case 13:
      case 14: {
        const std::string code = row.Number == 11 ? "a" : row.Number == 12 ? "b" : row.Number == 13 ? "g" : "c";
        if (!FldFindFirst(tags, "")) break;
        has260 = true;
        const bool hasCode = SfdFindFirst(code, "");
        if (row.Number == 14) has260c = hasCode;
        if ((rule == DcRule::WhenSubfield || rule == DcRule::WhenSubfieldNotEmpty) && !hasCode) break;
        const std::string text = build(row.Element, code, " ");
        if ((rule != DcRule::WhenNotEmpty && rule != DcRule::WhenSubfieldNotEmpty) || !text.empty()) line(text);
        break;
      }
      case 15:
        if (FldFindFirst(tags, "") && SfdFindFirst("d", "")) line(build(row.Element, "d", " "));
        break;
      case 16:
        if (rule == DcRule::WhenNo260c && has260 && has260c) break;
        line(element(row.Element, Get008Value(7, 4)));
        break;
      case 17: {
        const std::string type = GetLeaderValue(6, 1);
        if (type.size() == 1 && std::string_view("acdt").find(type[0]) != std::string_view::npos)
          line(element(row.Element, "Text data"));
        else if (type.size() == 1 && std::string_view("efgk").find(type[0]) != std::string_view::npos)
          line(element(row.Element, "image"));
        else if (type.size() == 1 && std::string_view("ij").find(type[0]) != std::string_view::npos)
          line(element(row.Element, "sound"));
        break;
      }
      case 18: {
        const std::string level = GetLeaderValue(7, 1);
        if (level.size() == 1 && std::string_view("csp").find(level[0]) != std::string_view::npos)
          line(element(row.Element, "collection"));
        break;
      }
      case 19:
        for (bool found = FldFindFirst(tags, ""); found; found = FldFindNext(tags, "")) {
          firstSubfield(row.Element, "q");
          firstSubfield("dc:identifier", "u");
        }
        break;
      case 20:
        if (FldFindFirst("533", "") && SfdFindFirst("e", ""))
          line(element(row.Element, SfdText()));
        else if (FldFindFirst("300", ""))
          firstSubfield(row.Element, "a");
        break;
      case 21:
        for (bool found = FldFindFirst(tags, ""); found; found = FldFindNext(tags, ""))
          firstSubfield(row.Element, "a");
        break;
      case 22:
        for (bool found = FldFindFirst(tags, ""); found; found = FldFindNext(tags, ""))
          line(build(row.Element, "ot", " "));
        break;
      case 23:
        for (bool found = FldFindFirst(tags, ""); found; found = FldFindNext(tags, "")) {
          if (!SfdFindFirst("a", "") && !SfdFindFirst("b", "")) continue;
          line(XmlElementFromSubfields(std::string(row.Element), 0, "ab", "", " ", false, false));
        }
        break;
      case 24:
        // Each subfield cut into codes of three characters, each escaped on its own.
        if (!FldFindFirst(tags, "")) break;
        SfdMoveTop();
        while (SfdMoveNext()) {
          if (SfdDeleted()) continue;
          const std::string text = SfdText();
          std::string_view rest = text;
          do {
            line(element(row.Element, std::string(rest.substr(0, 3))));
            rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
          } while (rest.size() > 2);
        }
        break;
      case 25:
        line(element(row.Element, Get008Value(35, 3)));
        break;
      default:
        break;
    }
  }
  x += oai ? "\r\n</oai_dc:dc>" : "\r\n</rdf:RDF>";
}
