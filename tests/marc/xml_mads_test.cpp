// MADS: goldens of authority records, the heading authority code, related, linking and variant
// headings, identifiers and record information.
#include <gtest/gtest.h>

#include "xml_test_support.h"

using marc_test::IsoField;

namespace {

// Position 6 holds "z", which marks the record as an authority. With it, form 1 renders MADS
// instead of the MODS a book leader gets, and a record without a heading renders nothing.
const std::string kMadsAuthorityLeader = "00000nz  a2200000n  4500";
// It is only compared as a prefix of what xmllint prints for the root's namespace, so any trailing
// output such as a line end does not matter.
const std::string kMadsNamespace = "http://www.loc.gov/mads/";

// An authority 008 with the given subject heading system (position 11).
std::string f008(char thesaurus) {
  // Positions 0 to 5 are the creation date, which record information reports as "020805". Position
  // 11 holds "a" until it is replaced below.
  std::string s = "020805n| azannaabn          |a aaa      ";
  // The code chosen here picks the heading authority code. For example, f008('s') gives
  // authority="sears", and f008('a') gives "lcsh" for a topic and "naf" for a name heading.
  s[11] = thesaurus;
  return s;
}

// Every record in this file is loaded with character set "U" and the authority leader.
void load(Utf8MarcRecordClass& r, const std::vector<IsoField>& fields) {
  xml_test::load(r, fields, "U", kMadsAuthorityLeader);
}

// Form 1 is the default. For these records forms 3 and 5 give the same document and forms 2 and 4
// give empty text.
std::string render(const std::vector<IsoField>& fields, std::int32_t form = 1) {
  Utf8MarcRecordClass r;
  load(r, fields);
  return r.XMLRecordOut(form);
}

struct MadsRecord {
  std::string golden;
  std::vector<IsoField> fields;
};

// Each record mixes a heading, 4XX variants, 5XX related headings, 7XX linking headings and
// identifiers. The "&" and "<x>" in 040 $d and 700 $2 make the goldens cover escaping, and the 856
// is one the rendering leaves out.
const std::vector<MadsRecord> kGoldens = {
    {"mads_personal_name.xml",
     {{"001", "n 79021164"},
      {"003", "DLC"},
      {"005", "20050215120000.0"},
      {"008", f008('z')},
      {"010", "  $an  79021164 "},
      {"035", "  $a(OCoLC)oca00230701"},
      {"040", "  $aDLC$beng$cDLC$dDLC & co"},
      {"100", "1 $aTwain, Mark,$d1835-1910.$tAdventures of Tom Sawyer.$pPart one"},
      {"400", "1 $aClemens, Samuel Langhorne,$d1835-1910"},
      {"400", "0 $aM. T.$wd"},
      {"410", "2 $aTwain <Firm>"},
      {"500", "1 $wa$aSnodgrass, Quintus Curtius,$d1835-1910"},
      {"500", "1 $aConte, Louis de,$d1835-1910"},
      {"670", "  $aHis Tom Sawyer, 1876."},
      {"700", "14$aTwain, Mark,$d1835-1910"},
      {"700", "17$aTwain, Mark,$d1835-1910$2local & <x>"},
      {"856", "4 $uhttp://example.org/twain$zHome page"}}},
    {"mads_topical.xml",
     {{"001", "sh 85002415"},
      {"005", "20040301000000.0"},
      {"008", f008('a')},
      {"010", "  $ash 85002415"},
      {"040", "  $aDLC$cDLC"},
      {"150", "  $aAeronautics$xResearch$zUnited States$y20th century$vPeriodicals"},
      {"450", "  $aAviation$xResearch"},
      {"550", "  $wg$aTransportation"},
      {"550", "  $wh$aAstronautics"},
      {"550", "  $w$aFlight"},
      {"750", " 0$aAeronautics$xResearch"},
      {"750", " 4$aAeronautique"},
      {"781", " 0$zUnited States"}}},
    {"mads_geographic.xml",
     {{"001", "gm0001"},
      {"003", "DNLM"},
      {"008", f008('c')},
      {"022", "  $a1234-5679"},
      {"035", "  $a(OCoLC)123"},
      {"035", "  $a(DNLM)D012345"},
      {"040", "  $aDNLM$beng"},
      {"151", "  $aParis (France)$xHistory$yTo 1515"},
      {"451", "  $aLutetia"},
      {"551", "  $wb$aParis Region (France)"},
      {"751", " 2$aParis (France)"}}},
};

}  // namespace

// Each golden record is rendered once in form 1. That document is then compared with the other
// forms, the stored golden and, where xmllint exists, the MADS 1.0 schema and the root namespace.
TEST(XmlMads, GoldensMatchAreInTheMadsNamespaceAndPassTheSchema) {
  for (const MadsRecord& record : kGoldens) {
    const std::string document = render(record.fields);
    for (std::int32_t form : {3, 5}) EXPECT_EQ(render(record.fields, form), document) << record.golden << form;
    // Forms 2 and 4 have no authority rendering, so they must give empty text rather than a
    // partial document.
    for (std::int32_t form : {2, 4}) EXPECT_EQ(render(record.fields, form), "") << record.golden << form;
    // The golden comparison runs whether or not xmllint is installed; only the checks after the
    // next line depend on it.
    EXPECT_EQ(document, xml_test::golden(record.golden, document)) << record.golden;
    if (!xml_test::haveXmllint()) continue;
    // An empty list means the schema check raised no message the helper counts as unexpected.
    EXPECT_EQ(xml_test::unexpectedSchemaMessages(document, "mads-1-0.xsd"), std::vector<std::string>{}) << record.golden;
    const std::filesystem::path folder = xml_test::tempFolder();
    const std::filesystem::path file = folder / "mads.xml";
    xml_test::writeFile(file, document);
    // The namespace check reads a file, so the document is first written to a fresh temporary
    // folder. The XPath yields the namespace URI of the root element.
    const auto root = xml_test::run("/usr/bin/xmllint --nonet --xpath 'namespace-uri(/*)' " +
                                    xml_test::quoted(file.string()));
    std::filesystem::remove_all(folder);
    // A MODS or MARCXML root would fail here.
    EXPECT_EQ(root.output.substr(0, kMadsNamespace.size()), kMadsNamespace) << record.golden;
  }
}

// Each case: the record, texts that must appear in this order (in any order when not ordered:
// the record's field-order rules may sort fields of one tag group), texts that must not, and the
// field made current before the call ("" for none).
struct MadsCase {
  std::string name;
  std::vector<IsoField> fields;
  std::vector<std::string> inOrder;
  std::vector<std::string> absent = {};
  std::string current = "";
  // When false, the search start never moves, so each text in inOrder is looked for from the top
  // of the document.
  bool ordered = true;
};

// Each case is loaded, given its current field, rendered in form 1 and searched. When xmllint is
// present, xmllintText must also return status 0.
void checkCases(const std::vector<MadsCase>& cases) {
  for (const MadsCase& c : cases) {
    Utf8MarcRecordClass r;
    load(r, c.fields);
    // With no field current, the heading authority code depends only on the record. A current
    // field with subdivisions can change it, as the cases below show.
    if (c.current.empty())
      r.setFldPointer(-1);
    else
      ASSERT_TRUE(r.FldFindFirst(c.current, "")) << c.name;
    const std::string document = r.XMLRecordOut(1);
    std::size_t at = 0;
    for (const std::string& text : c.inOrder) {
      const std::size_t found = document.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text << "\n" << document;
      // For ordered cases the next search starts just past this match. For example, "<authority>"
      // found at 100 makes the next text be looked for from 111 on.
      if (found != std::string::npos && c.ordered) at = found + text.size();
    }
    // Absent texts are searched across the whole document, not from the last match.
    for (const std::string& text : c.absent)
      EXPECT_EQ(document.find(text), std::string::npos) << c.name << ": " << text << "\n" << document;
    if (xml_test::haveXmllint()) {
      EXPECT_EQ(xml_test::xmllintText(document).status, 0) << c.name << "\n" << document;
    }
  }
}

const IsoField kAuthority001 = {"001", "a1"};

// The heading's authority attribute comes from 008/11. "a" gives naf for a name heading, or lcsh
// once the record counts as a subject authority; "s" gives sears; "k" gives csh; "z" copies 040
// $f, escaped. With neither, the attribute is left off. A name record counts as a subject
// authority when it has a 550 or when the current field carries $x or $z.
TEST(XmlMads, HeadingAuthorityCode) {
  const IsoField name = {"100", "1 $aSmith, John"};
  const std::string personal = "<authority>\r\n<name type=\"personal\"";
  checkCases({
      {"name authority: naf whatever 008/11 holds", {kAuthority001, {"008", f008('a')}, name}, {personal + " authority=\"naf\">"}},
      {"150 with 008/11 a", {kAuthority001, {"008", f008('a')}, {"150", "  $aA"}}, {"<authority>\r\n<topic authority=\"lcsh\">A</topic>"}},
      {"155 with 008/11 s", {kAuthority001, {"008", f008('s')}, {"155", "  $aG"}}, {"<authority>\r\n<genre authority=\"sears\">G</genre>"}},
      {"550 makes a name record a subject authority", {kAuthority001, {"008", f008('k')}, name, {"550", "  $aA"}},
       {personal + " authority=\"csh\">"}},
      {"008/11 z with a 040 $f: that code unchanged",
       {kAuthority001, {"008", f008('z')}, {"040", "  $aX$fgnd & <x>"}, {"150", "  $aA"}},
       {"<topic authority=\"gnd &amp; &lt;x&gt;\">A</topic>"}},
      {"008/11 z without 040 $f: no attribute", {kAuthority001, {"008", f008('z')}, {"040", "  $aX"}, {"150", "  $aA"}},
       {"<authority>\r\n<topic>A</topic>"}},
      {"no 008 and no 040: no attribute", {kAuthority001, {"150", "  $aA"}}, {"<authority>\r\n<topic>A</topic>"}},
      {"a current field with $z makes a subject authority",
       {kAuthority001, {"008", f008('a')}, name, {"451", "  $aX$zY"}},
       {personal + " authority=\"lcsh\">"}, {}, "451"},
      {"a current field without subdivisions leaves a name authority",
       {kAuthority001, {"008", f008('a')}, name, {"451", "  $aX"}},
       {personal + " authority=\"naf\">"}, {}, "451"},
      {"the heading's own subdivisions count when it is current",
       {kAuthority001, {"008", f008('a')}, {"100", "1 $aSmith, John$xCriticism"}},
       {personal + " authority=\"lcsh\">", "<topic>Criticism</topic>\r\n\t\t</authority>"}, {}, "100"},
      {"the heading's own subdivisions do not count when it is not current",
       {kAuthority001, {"008", f008('a')}, {"100", "1 $aSmith, John$xCriticism"}},
       {personal + " authority=\"naf\">"}},
      {"related headings carry no code", {kAuthority001, {"008", f008('a')}, {"150", "  $aA"}, {"550", "  $aB"}},
       {"<related type=\"other\">\r\n<topic>B</topic>\r\n\t\t</related>"}},
  });
}

// A 5XX related type comes from the first character of $w: g broader, h narrower, a earlier, b
// later, n or an empty $w equivalent, else other. A 7XX linking heading takes its code from the
// second indicator: 0 lcsh, 1 lcshac, 6 rvm, 7 the $2 value. Indicator 4, indicator 7 without $2,
// 781 and 740 give nothing. A variant with $wd is an acronym and others are other; 482 is dropped.
TEST(XmlMads, RelatedLinkingAndVariantHeadings) {
  // Every case but the last has this 150 heading, so only the related, linking and variant entries
  // vary.
  const IsoField heading = {"150", "  $aA"};
  // Cases with several fields of one tag group pass ordered as false, since the field-order rules
  // may sort them.
  checkCases({
      {"5XX types from $w",
       {kAuthority001, heading,
        {"550", "  $wg$aBroad"},
        {"500", "1 $aOther"},
        {"500", "1 $w$aEquivalent"},
        {"510", "2 $wa$aEarlier"},
        {"510", "2 $wbx$aLater"},
        {"550", "  $wh$aNarrow"},
        {"550", "  $wn$aSame"},
        {"550", "  $wr$aUnknown"},
        {"580", "  $xSubdivision"}},
       {"\r\n\t\t<related type=\"broader\">\r\n<topic>Broad</topic>\r\n\t\t</related>",
        "<related type=\"other\">\r\n<name type=\"personal\"><namePart>Other</namePart></name>",
        "<related type=\"equivalent\">\r\n<name type=\"personal\"><namePart>Equivalent</namePart>",
        "<related type=\"earlier\">\r\n<name type=\"corporate\"><namePart>Earlier</namePart>",
        "<related type=\"later\">", "<related type=\"narrower\">", "<related type=\"equivalent\">\r\n<topic>Same",
        "<related type=\"other\">\r\n<topic>Unknown", "<related type=\"other\">\r\n<topic>Subdivision"},
       {},
       "",
       false},
      {"linking headings from the second indicator",
       {kAuthority001, heading,
        {"750", " 0$aLcsh"},
        {"750", " 4$aSource not specified"},
        {"781", " 0$zGeo"},
        {"750", " 7$aOwn$2local"},
        {"750", " 7$aNo source"},
        {"710", "21$aCorp"},
        {"755", " 6$aForm"},
        {"740", " 0$aNot linking"}},
       {"\r\n\t\t<related >\r\n<topic authority=\"lcsh\">Lcsh</topic>\r\n\t\t</related>",
        "<related >\r\n<topic authority=\"local\">Own</topic>",
        "<related >\r\n<name type=\"corporate\" authority=\"lcshac\"><namePart>Corp</namePart></name>",
        "<related >\r\n<genre authority=\"rvm\">Form</genre>"},
       {"Source not specified", "Geo", "No source", "Not linking"},
       "",
       false},
      {"variants",
       {kAuthority001, heading, {"450", "  $wd$aAcr"}, {"410", "2 $aNo w"}, {"450", "  $wa$aOther w"}, {"482", "  $aUnhandled"}},
       {"\r\n\t\t<variant type=\"acronym\">\r\n<topic>Acr</topic>\r\n\t\t</variant>",
        "<variant type=\"other\">\r\n<name type=\"corporate\"><namePart>No w</namePart></name>",
        "<variant type=\"other\">\r\n<topic>Other w</topic>"},
       {"Unhandled"},
       "",
       false},
      {"order: authority, related, linking, variants, identifiers, record information",
       {kAuthority001, {"010", "  $an1"}, heading, {"450", "  $aV"}, {"550", "  $aR"}, {"750", " 0$aL"}},
       {"<authority>", "<related type=", "<related >", "<variant ", "<identifier ", "<recordInfo>"}},
      {"856 gives nothing", {kAuthority001, heading, {"856", "4 $uhttp://example.org$zSite"}}, {"<recordInfo>"},
       {"example.org", "url"}},
      {"a 180 heading is its subdivisions", {kAuthority001, {"180", "  $xA"}}, {"<authority>\r\n<topic>A</topic>", "<recordInfo>"}},
  });
}

// Identifiers come from 010 $a (lccn), 020 $a (isbn, without $c) and 022 $a (issn); 024 and 010 $z
// give nothing. Without an 010, the first 035 whose first subfield begins "(DNLM)" gives a dnlm
// identifier that keeps its prefix, and an 010 without $a still blocks this. Record information
// takes its dates from 008/00-05 and 005, its identifier from 001 with 003 as source, and 040 $a
// and $b, all escaped.
TEST(XmlMads, IdentifiersAndRecordInformation) {
  const IsoField heading = {"100", "1 $aN"};
  checkCases({
      {"010 $a, 020 and 022",
       {kAuthority001, {"010", "  $an 1&2$zold"}, {"020", "  $a0786808772$cpbk"}, {"022", "  $a1234-5679"}, {"024", "  $ax"},
        heading},
       {"\r\n\t\t\t<identifier type=\"lccn\">n 1&amp;2</identifier>",
        "\r\n\t\t\t<identifier type=\"isbn\">0786808772</identifier>",
        "\r\n\t\t\t<identifier type=\"issn\">1234-5679</identifier>"},
       {"old", ">x<"}},
      {"010 without $a beside a (DNLM) 035: no control number",
       {kAuthority001, {"010", "  $zn 1"}, {"035", "  $a(DNLM)D1"}, heading}, {"<recordInfo>"}, {"<identifier"}},
      {"without 010 the first (DNLM) 035, prefix kept",
       {kAuthority001, {"035", "  $a(OCoLC)1"}, {"035", "  $a(DNLM)D1"}, {"035", "  $a(DNLM)D2"}, heading},
       {"<identifier type=\"dnlm\">(DNLM)D1</identifier>"}, {"(OCoLC)", "D2"}},
      {"(DNLM) only in the first subfield counts",
       {kAuthority001, {"035", "  $z(OCoLC)1$a(DNLM)D1"}, heading}, {"<recordInfo>"}, {"<identifier"}},
      {"no 040: the creation date comes first, indented like the others; no 003: no source",
       {{"001", "a<1>"}, {"005", "20050215&0"}, {"008", "02<&>5n| azannaabn          |a aaa      "}, heading},
       {"\r\n\t\t<recordInfo>\r\n\t\t\t<mods:recordCreationDate encoding=\"marc\">02&lt;&amp;&gt;5</mods:recordCreationDate>"
        "\r\n\t\t\t<mods:recordChangeDate encoding=\"iso8601\">20050215&amp;0</mods:recordChangeDate>"
        "\r\n\t\t\t<mods:recordIdentifier>a&lt;1&gt;</mods:recordIdentifier>\r\n\t\t</recordInfo>\r\n\t</mads>"},
       {"recordContentSource", "languageOfCataloging"}},
      {"040 $a and $b, 003 source",
       {kAuthority001, {"003", "D&C"}, {"008", f008('z')}, {"040", "  $aDLC$beng"}, heading},
       {"<mods:recordContentSource authority=\"marcorg\">DLC</mods:recordContentSource>",
        "<mods:recordCreationDate encoding=\"marc\">020805</mods:recordCreationDate>",
        "<mods:recordIdentifier source=\"D&amp;C\">a1</mods:recordIdentifier>",
        "<mods:languageOfCataloging><mods:languageTerm authority=\"iso639-2b\">eng</mods:languageTerm>"
        "</mods:languageOfCataloging>"}},
  });
  // MADS holds exactly one authority: a record without a heading gives no document.
  EXPECT_EQ(render(std::vector<IsoField>{kAuthority001, {"670", "  $aSource."}}), "");
}
