// MODS: titles, names, type of resource, genre terms, origin, languages, physical description,
// abstracts, contents and audience.
#include <gtest/gtest.h>

#include "xml_mods_records.h"
#include "xml_test_support.h"

using marc_test::IsoField;
using xml_mods_test::f008;

namespace {

// Schema messages that the MODS 3.2 schema gives for what the rendering writes on purpose
// beyond that version; any other message is a fault.
const std::vector<std::string> kExpectedSchemaMessages = {
    // namePart types for relator codes and affiliations
    "attribute 'type': [facet 'enumeration'] The value 'code' is not an element of the set {'date', 'family', "
    "'given', 'termsOfAddress'}",
    "attribute 'type': [facet 'enumeration'] The value 'affiliation' is not an element of the set {'date', "
    "'family', 'given', 'termsOfAddress'}",
    // the link of abstracts and contents
    "The attribute '{http://www.w3.org/1999/xlink}simplelink' is not allowed.",
    // resource types of sound recordings written with blanks around the hyphen
    "The value 'sound recording - musical' is not an element of the set",
    "The value 'sound recording - nonmusical' is not an element of the set",
};

// The schema messages of a document that are not expected ones.
std::vector<std::string> unexpectedSchemaMessages(const std::string& document) {
  const auto check = xml_test::xmllintText(document, "mods-3-2.xsd");
  std::vector<std::string> unexpected;
  std::size_t from = 0;
  while (from < check.output.size()) {
    std::size_t end = check.output.find('\n', from);
    if (end == std::string::npos) end = check.output.size();
    const std::string line = check.output.substr(from, end - from);
    from = end + 1;
    if (line.empty() || line.find("fails to validate") != std::string::npos ||
        line.find(" validates") != std::string::npos)
      continue;
    bool expected = false;
    for (const std::string& m : kExpectedSchemaMessages)
      if (line.find("Schemas validity error") != std::string::npos && line.find(m) != std::string::npos)
        expected = true;
    if (!expected) unexpected.push_back(line);
  }
  return unexpected;
}

std::string render(std::int32_t form, const std::vector<IsoField>& fields, const std::string& leader) {
  Utf8MarcRecordClass r;
  xml_test::load(r, fields, "U", leader);
  return r.XMLRecordOut(form);
}

std::string fileName(std::int32_t form, std::string name) {
  for (char& c : name)
    if (c == ' ') c = '_';
  return "mods" + std::to_string(form) + "_" + name + ".xml";
}

const std::string kBook = marc_test::kBookLeader;
const IsoField k001 = {"001", "m1"};

}  // namespace

TEST(XmlMods, GoldensMatchAndPassTheSchemaButForTheExpectedMessages) {
  for (const auto& record : xml_mods_test::modsRecords()) {
    const std::string form1 = render(1, record.fields, record.leader);
    EXPECT_EQ(render(3, record.fields, record.leader), form1) << record.name;
    for (std::int32_t form : {1, 5}) {
      const std::string document = form == 1 ? form1 : render(5, record.fields, record.leader);
      const std::string golden = fileName(form, record.name);
      EXPECT_EQ(document, xml_test::readFile(xml_test::fixtures() + "/xml/" + golden)) << golden;
      if (xml_test::haveXmllint()) {
        EXPECT_EQ(unexpectedSchemaMessages(document), std::vector<std::string>{}) << golden;
      }
    }
  }
}

// Each case: the record, the form, texts that must appear in this order, and texts that must not.
struct ModsCase {
  std::string name;
  std::vector<IsoField> fields;
  std::int32_t form;
  std::vector<std::string> inOrder;
  std::vector<std::string> absent = {};
  std::string leader = kBook;
};

void checkCases(const std::vector<ModsCase>& cases) {
  for (const ModsCase& c : cases) {
    const std::string document = render(c.form, c.fields, c.leader);
    std::size_t at = 0;
    for (const std::string& text : c.inOrder) {
      const std::size_t found = document.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text << "\n" << document;
      if (found != std::string::npos) at = found + text.size();
    }
    for (const std::string& text : c.absent)
      EXPECT_EQ(document.find(text), std::string::npos) << c.name << ": " << text << "\n" << document;
    if (xml_test::haveXmllint()) {
      EXPECT_EQ(unexpectedSchemaMessages(document), std::vector<std::string>{}) << c.name;
    }
  }
}

TEST(XmlMods, Titles) {
  checkCases({
      {"nonfiling, colon and slash kept",
       {k001, {"245", "14$aThe title :$bsub /$cresp."}},
       1,
       {"<titleInfo><nonSort>The </nonSort><title>title :</title><subTitle>sub /</subTitle></titleInfo>"}},
      {"form 5 trims the marks",
       {k001, {"245", "14$aThe title :$bsub /"}},
       5,
       {"<titleInfo><nonSort>The </nonSort><title>title</title><subTitle>sub</subTitle></titleInfo>"}},
      {"parts in one titleInfo",
       {k001, {"245", "10$aT.$nPart 1,$pName."}},
       1,
       {"<titleInfo><title>T.</title><partNumber>Part 1,</partNumber><partName>Name.</partName></titleInfo>"}},
      {"246 types and the $i label",
       {k001, {"245", "10$aT"}, {"246", "31$aTr"}, {"246", " 3$iSeen as <&>$aAlt"}},
       1,
       {"<titleInfo type=\"translated\"><title>Tr</title></titleInfo>",
        "<titleInfo type=\"alternative\" displayLabel=\"Seen as &lt;&amp;&gt;\"><title>Alt</title></titleInfo>"}},
      {"730 and 740 analytical entries give no titleInfo",
       {k001, {"245", "14$aThe T"}, {"730", "02$aU"}, {"740", "02$aV"}, {"740", "0 $aThe W"}},
       1,
       {"<titleInfo type=\"alternative\"><title>The W</title></titleInfo>"},
       {"<titleInfo type=\"uniform\"><title>U", "<titleInfo type=\"alternative\"><title>V"}},
  });
}

TEST(XmlMods, TitleLabelRewritesTheRecordsSubfield) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {k001, {"245", "10$aT\tL"}}, "U", kBook);
  EXPECT_NE(r.XMLRecordOut(1).find("<titleInfo displayLabel=\"L\"><title>T</title></titleInfo>"), std::string::npos);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("a", ""));
  EXPECT_EQ(r.SfdText(), "T");
}

TEST(XmlMods, NamesAndTypeOfResource) {
  const std::string creator = "<role><roleTerm type=\"text\">Creator</roleTerm></role>";
  const std::string contributor = "<role><roleTerm type=\"text\">Contributor</roleTerm></role>";
  checkCases({
      {"100 creator", {k001, {"100", "1 $aA."}}, 1, {"<name type=\"personal\">" + creator + "<namePart>A.</namePart></name>"}},
      {"100 under form 5",
       {k001, {"100", "1 $aA."}},
       5,
       {"<name type=\"personal\" authority=\"naf\">" + creator + "<namePart>A.</namePart></name>"}},
      {"700 without role, with $e, under form 5",
       {k001, {"700", "1 $aB."}, {"700", "1 $aC,$eeditor <ed>."}},
       1,
       {"<name type=\"personal\"><namePart>B.</namePart></name>",
        "<name type=\"personal\"><role><roleTerm type=\"text\">editor &lt;ed&gt;.</roleTerm></role><namePart>C,</namePart>"
        "</name>"}},
      {"700 under form 5",
       {k001, {"700", "1 $aC,$eeditor."}},
       5,
       {"<name type=\"personal\" authority=\"naf\">" + contributor + "<namePart>C,</namePart></name>"}},
      {"720 and 711 and 710",
       {k001, {"720", "  $aG"}, {"711", "2 $aH$cI$dJ$eK$nL$qM"}, {"710", "2 $aA$bB1$bB2"}},
       1,
       {"<name type=\"conference\"><namePart>H I J K L M</namePart></name>",
        "<name type=\"corporate\"><namePart>A</namePart><namePart>B1</namePart><namePart>B2</namePart></name>",
        "<name ><namePart>G</namePart></name>"}},
      {"720 under form 5", {k001, {"720", "  $aG"}}, 5, {"<name authority=\"naf\">" + contributor}},
      {"$4 and $u", {k001, {"100", "1 $aA.$uUniv.$4aut"}}, 1,
       {"<namePart type=\"code\">aut</namePart><namePart type=\"affiliation\">Univ.</namePart>"}},
      {"leader/06 o", {k001}, 1, {}, {"<typeOfResource"}, "00000nom a2200000 i 4500"},
      {"mixed material collection",
       {k001},
       1,
       {"<typeOfResource collection=\"yes\" manuscript=\"yes\">mixed material</typeOfResource>"},
       {},
       "00000npc a2200000 i 4500"},
  });
}

TEST(XmlMods, AddedEntriesWithATitleGiveNoTopLevelName) {
  const std::string document =
      render(1, {k001, {"700", "1 $aD.$tWork."}, {"710", "2 $aE.$tWork."}, {"711", "2 $aF.$tWork."}}, kBook);
  const std::size_t type = document.find("<typeOfResource");
  ASSERT_NE(type, std::string::npos);
  EXPECT_EQ(document.substr(0, type).find("<name"), std::string::npos) << document;
  EXPECT_NE(document.find("<relatedItem type=\"constituent\"><titleInfo><title>Work.</title></titleInfo>"),
            std::string::npos);
}

TEST(XmlMods, GenreTermsOfTheCodedValues) {
  struct Case {
    std::string name;
    std::string leader;
    std::vector<IsoField> fields;
    std::vector<std::string> terms;
  };
  const std::vector<Case> cases = {
      {"book: nature of contents", kBook, {{"008", f008({{24, "bi  "}})}}, {"bibliography", "index"}},
      {"book: conference before festschrift",
       kBook,
       {{"008", f008({{24, "a   "}, {29, "1"}, {30, "1"}})}},
       {"abstract or summary", "conference publication", "festschrift"}},
      {"book: literary forms without a term", kBook, {{"008", f008({{33, "m"}, {34, "|"}})}}, {}},
      {"book without 008", kBook, {{"245", "10$aT"}}, {}},
      {"music: autobiography once", "00000njm a2200000 i 4500", {{"008", f008({{30, "aa"}})}}, {"autobiography"}},
      {"music: k before i", "00000njm a2200000 i 4500", {{"008", f008({{30, "ik"}})}}, {"humor, satire", "instruction"}},
      {"map: 008 settles it",
       "00000nem a2200000 i 4500",
       {{"007", "ad canzn"}, {"008", f008({{25, "e"}})}},
       {"atlas"}},
      {"map: the 007 fields decide",
       "00000nem a2200000 i 4500",
       {{"007", "aj canzn"}, {"007", "ad canzn"}, {"008", f008({{25, "z"}})}},
       {"map", "atlas"}},
      {"serial: periodical only", "00000nas a2200000 i 4500", {{"008", f008({{21, "p"}, {24, "j   "}})}}, {"periodical"}},
      {"visual: kit", "00000ngm a2200000 i 4500", {{"008", f008({{33, "b"}})}}, {"kit/graphic"}},
      {"visual: no term", "00000ngm a2200000 i 4500", {{"008", f008({{33, "z"}})}}, {}},
      {"computer file: sound", "00000nmm a2200000 i 4500", {{"008", f008({{26, "h"}})}}, {"sound"}},
      {"mixed materials", "00000npm a2200000 i 4500", {{"008", f008({{24, "bi  "}})}}, {}},
      {"fill characters", kBook, {{"008", f008({{24, "||||"}, {29, "|"}, {30, "|"}, {33, "|"}, {34, "|"}})}}, {}},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    std::vector<IsoField> fields = {k001};
    fields.insert(fields.end(), c.fields.begin(), c.fields.end());
    xml_test::load(r, fields, "U", c.leader);
    std::string expected;
    for (const std::string& t : c.terms) expected += "\r\n\t\t<genre authority=\"marcgt\">" + t + "</genre>";
    std::string out = "start";
    EXPECT_EQ(r.XmlRecordOutGenreSection(out, "\r\n\t\t"), "start" + expected) << c.name;
    EXPECT_EQ(out, "start" + expected) << c.name;
  }
}

TEST(XmlMods, GenresAndOriginInformation) {
  const std::string t3 = "\r\n\t\t\t";
  checkCases({
      {"655 authorities and separators",
       {k001, {"655", " 0$aA$xB$zC"}, {"655", " 7$aD$2local & <x>"}, {"655", " 4$aE"}, {"655", " 0$2only"}},
       1,
       {"<genre authority=\"lcsh\">A - B - C</genre>", "<genre>E</genre>",
        "<genre authority=\"local &amp; &lt;x&gt;\">D</genre>"},
       {"only"}},
      {"places: 008 with its blank, then 044; 245 $f before 260",
       {k001, {"008", f008({{15, "xx "}})}, {"044", "  $aenk"}, {"245", "10$aT$f1900"}, {"260", "  $aP :$bQ,$cR."}},
       1,
       {t3 + "<place><placeTerm type=\"code\" authority=\"marccountry\">xx </placeTerm></place>",
        t3 + "<place><placeTerm type=\"text\" authority=\"marccountry\">enk</placeTerm></place>",
        t3 + "<dateIssued>1900</dateIssued>",
        t3 + "<place><placeTerm type=\"text\" authority=\"marccountry\">P :</placeTerm></place>",
        t3 + "<publisher>Q,</publisher>", t3 + "<dateIssued>R.</dateIssued>"}},
      {"no place code from fills or blanks; no 260 without a 245",
       {k001, {"008", f008({{15, "|||"}})}, {"260", "  $aP"}},
       1,
       {},
       {"placeTerm"}},
      {"blank place code", {k001, {"008", f008({{15, "   "}})}}, 1, {}, {"placeTerm"}},
      {"008 s under form 5", {k001, {"008", f008({})}}, 5, {"<dateIssued keyDate=\"yes\" encoding=\"marc\">2002</dateIssued>"}},
      {"008 m under form 5",
       {k001, {"008", f008({{6, "m"}, {7, "1990"}, {11, "1995"}})}},
       5,
       {"<dateIssued keyDate=\"yes\" encoding=\"marc\" point=\"start\">1990</dateIssued>",
        "<dateIssued encoding=\"marc\" point=\"end\">1995</dateIssued>"}},
      {"008 m with date 1 blank",
       {k001, {"008", f008({{6, "m"}, {7, "    "}, {11, "1995"}})}},
       5,
       {"<dateIssued keyDate=\"yes\" encoding=\"marc\" point=\"end\">1995</dateIssued>"},
       {"point=\"start\""}},
      {"008 n", {k001, {"008", f008({{6, "n"}})}}, 1, {}, {"<dateIssued"}},
      {"033 and 046",
       {k001, {"033", "2 $a1999$a2000"}, {"046", "  $k1990$l1995"}},
       1,
       {t3 + "<dateCaptured encoding=\"iso8601\" point=\"start\">1999</dateCaptured>\r\n\t\t"
             "<dateCaptured encoding=\"iso8601\" point=\"end\">2000</dateCaptured>",
        t3 + "<dateCreated point=\"start\">1990</dateCreated>", t3 + "<dateCreated point=\"end\">1995</dateCreated>"}},
      {"issuance b", {k001}, 1, {"<issuance>continuing</issuance>"}, {}, "00000nab a2200000 i 4500"},
      {"issuance i", {k001}, 1, {"<issuance>continuing</issuance>"}, {}, "00000nai a2200000 i 4500"},
      {"nothing else: originInfo with issuance only",
       {k001, {"008", f008({{6, "n"}, {15, "|||"}})}},
       1,
       {"\r\n\t\t<originInfo>\r\n\t\t\t<issuance>monographic</issuance>\r\n\t\t</originInfo>"}},
  });
}

TEST(XmlMods, LanguagesDescriptionAbstractsAndAudience) {
  const std::string lang = "<language><languageTerm type=\"code\" authority=";
  checkCases({
      {"041 of six letters", {k001, {"041", "0 $aengfre"}}, 1, {lang + "\"iso639-2b\">eng<", lang + "\"iso639-2b\">fre<"}},
      {"041 with another $2 skips the field, no 008 fallback",
       {k001, {"008", f008({})}, {"041", "0 $aspa$2other"}},
       1,
       {},
       {"<language>"}},
      {"041 cut before it is escaped", {k001, {"041", "0 $aab&cde"}}, 1, {">ab&amp;<", ">cde<"}},
      {"book blank: print; 245 $h gmd",
       {k001, {"008", f008({})}, {"245", "10$aT$h[text]"}},
       1,
       {"<physicalDescription>\r\n\t\t\t<form authority=\"marcform\">print</form>",
        "<form authority=\"gmd\">[text]</form>"}},
      {"book o: no form of item", {k001, {"008", f008({{23, "o"}})}}, 1, {}, {"marcform"}},
      {"score blank: print", {k001, {"008", f008({})}}, 1, {">print<"}, {}, "00000ncm a2200000 i 4500"},
      {"sound recording blank: none", {k001, {"008", f008({})}}, 1, {}, {"marcform"}, "00000njm a2200000 i 4500"},
      {"map reads 008/29", {k001, {"008", f008({{23, "s"}, {29, "a"}})}}, 1, {">microfilm<"}, {">electronic<"},
       "00000nem a2200000 i 4500"},
      {"computer file: electronic on the start-tag line",
       {k001, {"008", f008({{23, "r"}})}},
       1,
       {"<physicalDescription>\t\t\t<form authority=\"marcform\">electronic</form>"},
       {},
       "00000nmm a2200000 i 4500"},
      {"serial: no form of item, no coded audience",
       {k001, {"008", f008({{22, "j"}})}},
       1,
       {},
       {"marcform", "marctarget"},
       "00000nas a2200000 i 4500"},
      {"form 5 image, extent, preservation, note",
       {k001, {"007", "cr cnu|||||||p"}, {"300", "  $a1 v.$bill.$c20 cm.$ntype//text"}},
       5,
       {"<internetMediaType>image</internetMediaType>", "<digitalOrigin>reformatted digital</digitalOrigin>",
        "<extent>1 v. ill. 20 cm.</extent>", "<reformattingQuality>preservation</reformattingQuality>",
        "<note type=\"type\">text</note>"}},
      {"abstract links, empty line, contents, audience",
       {k001, {"008", f008({{22, "j"}})}, {"520", "  $aA & B$uhttp://x.org/?a=1&b=2"}, {"520", "  $uhttp://x.org/"},
        {"505", "0 $aA$gB$rC$tD$uE"}},
       1,
       {"<abstract xlink:simplelink=\"http://x.org/?a=1&amp;b=2\">A &amp; B</abstract>\r\n\t\t\r\n\t\t",
        "<tableOfContents xlink:simplelink=\"E\">A B C D</tableOfContents>",
        "<targetAudience authority=\"marctarget\">juvenile</targetAudience>"}},
  });
}
