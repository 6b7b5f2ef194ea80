// Dublin Core in RDF (form 2) and OAI Dublin Core (form 4).
#include <gtest/gtest.h>

#include "xml_dublin_core_records.h"
#include "xml_test_support.h"

using marc_test::IsoField;

namespace {

std::string renderDc(std::int32_t form, std::vector<IsoField> fields, const std::string& leader = marc_test::kBookLeader) {
  Utf8MarcRecordClass r;
  xml_test::load(r, fields, "U", leader);
  return r.XMLRecordOut(form);
}

// The element lines between the envelope's opening and closing lines.
std::vector<std::string> elementLines(const std::string& document) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = document.find("\r\n"); at != std::string::npos; at = document.find("\r\n", from)) {
    lines.push_back(document.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(document.substr(from));
  std::size_t first = 0;
  while (first < lines.size() && lines[first].find("dcq=") == std::string::npos &&
         lines[first].find("xsi:schemaLocation") == std::string::npos)
    ++first;
  if (first + 1 >= lines.size()) return lines;
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first + 1), lines.end() - 1);
}

const IsoField kDc001 = {"001", "id1"};
const IsoField kDc008 = {"008", "020805s2002    nyu    j      000 1 eng  "};
const IsoField k245 = {"245", "10$aTitle."};

}  // namespace

TEST(XmlDublinCore, GoldensMatchAndPassTheSchemaChecks) {
  struct Case {
    std::int32_t form;
    const std::vector<IsoField>* fields;
    std::string leader;
    std::string golden;
  };
  const Case cases[] = {
      {2, &xml_dc_test::kBook, marc_test::kBookLeader, "dc_rdf_book.xml"},
      {4, &xml_dc_test::kBook, marc_test::kBookLeader, "dc_oai_book.xml"},
      {2, &xml_dc_test::kNo008, xml_dc_test::kNo008Leader, "dc_rdf_no008.xml"},
      {4, &xml_dc_test::kNo008, xml_dc_test::kNo008Leader, "dc_oai_no008.xml"},
  };
  for (const Case& c : cases) {
    const std::string document = renderDc(c.form, *c.fields, c.leader);
    EXPECT_EQ(document, xml_test::readFile(xml_test::fixtures() + "/xml/" + c.golden)) << c.golden;
    if (!xml_test::haveXmllint()) continue;
    // RDF/XML has no schema: form 2 is checked for well-formedness only.
    const auto check = xml_test::xmllintText(document, c.form == 4 ? "oai_dc.xsd" : "");
    EXPECT_EQ(check.status, 0) << c.golden << "\n" << check.output;
  }
}

TEST(XmlDublinCore, ElementsByForm) {
  struct Case {
    std::string name;
    std::vector<IsoField> fields;
    std::int32_t form;
    std::vector<std::string> expected;  // the element lines, in order
    std::string leader = marc_test::kBookLeader;
  };
  const std::string rdfSubject = "<dc:subject><rdf:Description><dcq:subjectQualifier>";
  const Case cases[] = {
      {"245 with digit codes only gives an empty line",
       {kDc001, kDc008, {"245", "10$6880-01$8x"}},
       2,
       {"", "<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"650 qualified in form 2",
       {kDc008, {"650", " 0$aA$zB$xC"}},
       2,
       {rdfSubject + "topical</dcq:subjectQualifier><rdf:value>A -- B -- C</rdf:value></rdf:Description></dc:subject>",
        "<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"650 plain in form 4",
       {kDc008, {"650", " 0$aA$zB$xC"}},
       4,
       {"<dc:subject>A -- B -- C</dc:subject>", "<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>",
        "<dc:language>eng</dc:language>"}},
      {"540 in form 4: rights and description",
       {kDc008, {"540", "  $aFree."}},
       4,
       {"<dc:rights>Free.</dc:rights>", "<dc:description>Free.</dc:description>", "<dc:date>2002</dc:date>",
        "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"540 not in form 2",
       {kDc008, {"540", "  $aFree."}},
       2,
       {"<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"260 in form 4 leaves out the 008 date",
       {kDc008, {"260", "  $aPlace :$bName,$c1999."}},
       4,
       {"<dc:publisher>Place :</dc:publisher>", "<dc:publisher>Name,</dc:publisher>", "<dc:date>1999.</dc:date>",
        "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"260 in form 2 followed by the 008 date",
       {kDc008, {"260", "  $aPlace :$bName,$c1999."}},
       2,
       {"<dc:publisher>Place :</dc:publisher>", "<dc:publisher>Name,</dc:publisher>", "<dc:date>1999.</dc:date>",
        "<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"ISBN cases in form 4",
       {kDc008, {"020", "  $a0786808772 (pbk.)"}, {"020", "  $a978078680877"}, {"020", "  $a9780786808779"}},
       4,
       {"<dc:identifier>URN:ISBN:0786808772</dc:identifier>", "<dc:identifier>URN:ISBN:9780786808779</dc:identifier>",
        "<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>"}},
      {"form 2 writes no identifier from 001 or 020, only from 856",
       {kDc001, kDc008, {"020", "  $a0786808772"}, {"856", "40$uhttp://x.org/"}},
       2,
       {"<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:identifier>http://x.org/</dc:identifier>",
        "<dc:language>eng</dc:language>"}},
      {"041 codes of six and five letters and a $2",
       {kDc008, {"041", "0 $aengfre$bgerit$2iso"}},
       4,
       {"<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>eng</dc:language>",
        "<dc:language>fre</dc:language>", "<dc:language>ger</dc:language>", "<dc:language>iso</dc:language>",
        "<dc:language>eng</dc:language>"}},
      {"041 is cut before it is escaped",
       {kDc008, {"041", "0 $aab&cde"}},
       4,
       {"<dc:date>2002</dc:date>", "<dc:type>Text data</dc:type>", "<dc:language>ab&amp;</dc:language>",
        "<dc:language>cde</dc:language>", "<dc:language>eng</dc:language>"}},
      {"image and collection",
       {kDc001, k245},
       4,
       {"<dc:title>Title.</dc:title>", "<dc:identifier>id1</dc:identifier>", "<dc:date></dc:date>", "<dc:type>image</dc:type>",
        "<dc:type>collection</dc:type>", "<dc:language></dc:language>"},
       "00000nks a2200000 i 4500"},
      {"sound",
       {kDc001, k245},
       4,
       {"<dc:title>Title.</dc:title>", "<dc:identifier>id1</dc:identifier>", "<dc:date></dc:date>", "<dc:type>sound</dc:type>",
        "<dc:language></dc:language>"},
       "00000njm a2200000 i 4500"},
      {"computer file: no type",
       {kDc001, k245},
       4,
       {"<dc:title>Title.</dc:title>", "<dc:identifier>id1</dc:identifier>", "<dc:date></dc:date>", "<dc:language></dc:language>"},
       "00000nmm a2200000 i 4500"},
      {"001 and 008 holding an ampersand are escaped",
       {{"001", "a&b"}, {"008", "020805s2&<2    nyu    j      000 1 e&g  "}},
       4,
       {"<dc:identifier>a&amp;b</dc:identifier>", "<dc:date>2&amp;&lt;2</dc:date>", "<dc:type>Text data</dc:type>",
        "<dc:language>e&amp;g</dc:language>"}},
  };
  for (const Case& c : cases) {
    const std::string document = renderDc(c.form, c.fields, c.leader);
    EXPECT_EQ(elementLines(document), c.expected) << c.name << "\n" << document;
    if (xml_test::haveXmllint()) {
      const auto check = xml_test::xmllintText(document, c.form == 4 ? "oai_dc.xsd" : "");
      EXPECT_EQ(check.status, 0) << c.name << "\n" << check.output;
    }
  }
}
