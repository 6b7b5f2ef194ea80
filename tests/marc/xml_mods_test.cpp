// MODS: titles, names, type of resource, genre terms, origin, languages, physical description,
// abstracts, contents and audience.
#include <gtest/gtest.h>

#include "xml_mods_records.h"
#include "xml_test_support.h"

using marc_test::IsoField;
using xml_mods_test::f008;

namespace {

std::string renderMods(std::int32_t form, const std::vector<IsoField>& fields, const std::string& leader) {
  Utf8MarcRecordClass r;
  r.setHandleBaseUrl("");  // the documents do not depend on the machine's settings
  xml_test::load(r, fields, "U", leader);
  return r.XMLRecordOut(form);
}

std::string fileName(std::int32_t form, std::string name) {
  for (char& c : name)
    if (c == ' ') c = '_';
  return "mods" + std::to_string(form) + "_" + name + ".xml";
}

const std::string kBook = marc_test::kBookLeader;
const IsoField kMods001 = {"001", "m1"};
// A record of 001 alone is too short to load: a 005 makes it one.
const std::vector<IsoField> kControlOnly = {kMods001, {"005", "20020805000000.0"}};

}  // namespace

TEST(XmlMods, GoldensMatchAndPassTheSchema) {
  for (const auto& record : xml_mods_test::modsRecords()) {
    const std::string form1 = renderMods(1, record.fields, record.leader);
    EXPECT_EQ(renderMods(3, record.fields, record.leader), form1) << record.name;
    for (std::int32_t form : {1, 5}) {
      const std::string document = form == 1 ? form1 : renderMods(5, record.fields, record.leader);
      const std::string golden = fileName(form, record.name);
      EXPECT_EQ(document, xml_test::golden(golden, document)) << golden;
      if (xml_test::haveXmllint()) {
        EXPECT_EQ(xml_test::unexpectedSchemaMessages(document, "mods-3-2.xsd"), std::vector<std::string>{}) << golden;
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
    const std::string document = renderMods(c.form, c.fields, c.leader);
    std::size_t at = 0;
    for (const std::string& text : c.inOrder) {
      const std::size_t found = document.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text << "\n" << document;
      if (found != std::string::npos) at = found + text.size();
    }
    for (const std::string& text : c.absent)
      EXPECT_EQ(document.find(text), std::string::npos) << c.name << ": " << text << "\n" << document;
    if (xml_test::haveXmllint()) {
      EXPECT_EQ(xml_test::unexpectedSchemaMessages(document, "mods-3-2.xsd"), std::vector<std::string>{}) << c.name;
    }
  }
}

TEST(XmlMods, Titles) {
  checkCases({
      {"nonfiling, colon and slash kept",
       {kMods001, {"245", "14$aThe title :$bsub /$cresp."}},
       1,
       {"<titleInfo><nonSort>The </nonSort><title>title :</title><subTitle>sub /</subTitle></titleInfo>"}},
      {"form 5 trims the marks",
       {kMods001, {"245", "14$aThe title :$bsub /"}},
       5,
       {"<titleInfo><nonSort>The </nonSort><title>title</title><subTitle>sub</subTitle></titleInfo>"}},
      {"parts in one titleInfo",
       {kMods001, {"245", "10$aT.$nPart 1,$pName."}},
       1,
       {"<titleInfo><title>T.</title><partNumber>Part 1,</partNumber><partName>Name.</partName></titleInfo>"}},
      {"246 types and the $i label",
       {kMods001, {"245", "10$aT"}, {"246", "31$aTr"}, {"246", " 3$iSeen as <&>$aAlt"}},
       1,
       {"<titleInfo type=\"translated\"><title>Tr</title></titleInfo>",
        "<titleInfo type=\"alternative\" displayLabel=\"Seen as &lt;&amp;&gt;\"><title>Alt</title></titleInfo>"}},
      {"730 and 740 analytical entries give no titleInfo",
       {kMods001, {"245", "14$aThe T"}, {"730", "02$aU"}, {"740", "02$aV"}, {"740", "0 $aThe W"}},
       1,
       {"<titleInfo type=\"alternative\"><title>The W</title></titleInfo>"},
       {"<titleInfo type=\"uniform\"><title>U", "<titleInfo type=\"alternative\"><title>V"}},
  });
}

TEST(XmlMods, TitleLabelLeavesTheRecordsSubfieldAsItWas) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {kMods001, {"245", "10$aT\tL"}}, "U", kBook);
  EXPECT_NE(r.XMLRecordOut(1).find("<titleInfo displayLabel=\"L\"><title>T</title></titleInfo>"), std::string::npos);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("a", ""));
  EXPECT_EQ(r.SfdText(), "T\tL");
}

TEST(XmlMods, NamesAndTypeOfResource) {
  const std::string creator = "<role><roleTerm type=\"text\">Creator</roleTerm></role>";
  const std::string contributor = "<role><roleTerm type=\"text\">Contributor</roleTerm></role>";
  checkCases({
      {"100 creator", {kMods001, {"100", "1 $aA."}}, 1, {"<name type=\"personal\">" + creator + "<namePart>A.</namePart></name>"}},
      {"100 under form 5",
       {kMods001, {"100", "1 $aA."}},
       5,
       {"<name type=\"personal\" authority=\"naf\">" + creator + "<namePart>A.</namePart></name>"}},
      {"700 without role, with $e, under form 5",
       {kMods001, {"700", "1 $aB."}, {"700", "1 $aC,$eeditor <ed>."}},
       1,
       {"<name type=\"personal\"><namePart>B.</namePart></name>",
        "<name type=\"personal\"><role><roleTerm type=\"text\">editor &lt;ed&gt;.</roleTerm></role><namePart>C,</namePart>"
        "</name>"}},
      {"700 under form 5",
       {kMods001, {"700", "1 $aC,$eeditor."}},
       5,
       {"<name type=\"personal\" authority=\"naf\">" + contributor + "<namePart>C,</namePart></name>"}},
      {"720 and 711 and 710",
       {kMods001, {"720", "  $aG"}, {"711", "2 $aH$cI$dJ$eK$nL$qM"}, {"710", "2 $aA$bB1$bB2"}},
       1,
       {"<name type=\"conference\"><namePart>H I J K L M</namePart></name>",
        "<name type=\"corporate\"><namePart>A</namePart><namePart>B1</namePart><namePart>B2</namePart></name>",
        "<name ><namePart>G</namePart></name>"}},
      {"720 under form 5", {kMods001, {"720", "  $aG"}}, 5, {"<name authority=\"naf\">" + contributor}},
      {"$4 and $u", {kMods001, {"100", "1 $aA.$uUniv.$4aut"}}, 1,
       {"<role><roleTerm type=\"code\" authority=\"marcrelator\">aut</roleTerm></role><affiliation>Univ.</affiliation>"}},
      {"leader/06 o", kControlOnly, 1, {}, {"<typeOfResource"}, "00000nom a2200000 i 4500"},
      {"mixed material collection",
       kControlOnly,
       1,
       {"<typeOfResource collection=\"yes\" manuscript=\"yes\">mixed material</typeOfResource>"},
       {},
       "00000npc a2200000 i 4500"},
  });
}

TEST(XmlMods, AddedEntriesWithATitleGiveNoTopLevelName) {
  const std::string document =
      renderMods(1, {kMods001, {"700", "1 $aD.$tWork."}, {"710", "2 $aE.$tWork."}, {"711", "2 $aF.$tWork."}}, kBook);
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
    std::vector<IsoField> fields = {kMods001};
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
       {kMods001, {"655", " 0$aA$xB$zC"}, {"655", " 7$aD$2local & <x>"}, {"655", " 4$aE"}, {"655", " 0$2only"}},
       1,
       {"<genre authority=\"lcsh\">A - B - C</genre>", "<genre>E</genre>",
        "<genre authority=\"local &amp; &lt;x&gt;\">D</genre>"},
       {"only"}},
      {"places: 008 with its blank, then 044; 245 $f before 260",
       {kMods001, {"008", f008({{15, "xx "}})}, {"044", "  $aenk"}, {"245", "10$aT$f1900"}, {"260", "  $aP :$bQ,$cR."}},
       1,
       {t3 + "<place><placeTerm type=\"code\" authority=\"marccountry\">xx </placeTerm></place>",
        t3 + "<place><placeTerm type=\"text\" authority=\"marccountry\">enk</placeTerm></place>",
        t3 + "<dateIssued>1900</dateIssued>",
        t3 + "<place><placeTerm type=\"text\" authority=\"marccountry\">P :</placeTerm></place>",
        t3 + "<publisher>Q,</publisher>", t3 + "<dateIssued>R.</dateIssued>"}},
      {"no place code from fills or blanks; no 260 without a 245",
       {kMods001, {"008", f008({{15, "|||"}})}, {"260", "  $aP"}},
       1,
       {},
       {"placeTerm"}},
      {"blank place code", {kMods001, {"008", f008({{15, "   "}})}}, 1, {}, {"placeTerm"}},
      {"no 008: no place code", kControlOnly, 1, {}, {"placeTerm"}},
      {"008 s under form 5", {kMods001, {"008", f008({})}}, 5, {"<dateIssued keyDate=\"yes\" encoding=\"marc\">2002</dateIssued>"}},
      {"008 m under form 5",
       {kMods001, {"008", f008({{6, "m"}, {7, "1990"}, {11, "1995"}})}},
       5,
       {"<dateIssued keyDate=\"yes\" encoding=\"marc\" point=\"start\">1990</dateIssued>",
        "<dateIssued encoding=\"marc\" point=\"end\">1995</dateIssued>"}},
      {"008 m with date 1 blank",
       {kMods001, {"008", f008({{6, "m"}, {7, "    "}, {11, "1995"}})}},
       5,
       {"<dateIssued keyDate=\"yes\" encoding=\"marc\" point=\"end\">1995</dateIssued>"},
       {"point=\"start\""}},
      {"008 n", {kMods001, {"008", f008({{6, "n"}})}}, 1, {}, {"<dateIssued"}},
      {"033 and 046",
       {kMods001, {"033", "2 $a1999$a2000"}, {"046", "  $k1990$l1995"}},
       1,
       {t3 + "<dateCaptured encoding=\"iso8601\" point=\"start\">1999</dateCaptured>\r\n\t\t"
             "<dateCaptured encoding=\"iso8601\" point=\"end\">2000</dateCaptured>",
        t3 + "<dateCreated point=\"start\">1990</dateCreated>", t3 + "<dateCreated point=\"end\">1995</dateCreated>"}},
      {"issuance b", kControlOnly, 1, {"<issuance>continuing</issuance>"}, {}, "00000nab a2200000 i 4500"},
      {"issuance i", kControlOnly, 1, {"<issuance>continuing</issuance>"}, {}, "00000nai a2200000 i 4500"},
      {"nothing else: originInfo with issuance only",
       {kMods001, {"008", f008({{6, "n"}, {15, "|||"}})}},
       1,
       {"\r\n\t\t<originInfo>\r\n\t\t\t<issuance>monographic</issuance>\r\n\t\t</originInfo>"}},
  });
}

TEST(XmlMods, LanguagesDescriptionAbstractsAndAudience) {
  const std::string lang = "<language><languageTerm type=\"code\" authority=";
  checkCases({
      {"041 of six letters", {kMods001, {"041", "0 $aengfre"}}, 1, {lang + "\"iso639-2b\">eng<", lang + "\"iso639-2b\">fre<"}},
      {"041 with another $2 skips the field, no 008 fallback",
       {kMods001, {"008", f008({})}, {"041", "0 $aspa$2other"}},
       1,
       {},
       {"<language>"}},
      {"041 cut before it is escaped", {kMods001, {"041", "0 $aab&cde"}}, 1, {">ab&amp;<", ">cde<"}},
      {"book blank: print; 245 $h gmd",
       {kMods001, {"008", f008({})}, {"245", "10$aT$h[text]"}},
       1,
       {"<physicalDescription>\r\n\t\t\t<form authority=\"marcform\">print</form>",
        "<form authority=\"gmd\">[text]</form>"}},
      {"book o: no form of item", {kMods001, {"008", f008({{23, "o"}})}}, 1, {}, {"marcform"}},
      {"score blank: print", {kMods001, {"008", f008({})}}, 1, {">print<"}, {}, "00000ncm a2200000 i 4500"},
      {"sound recording blank: none", {kMods001, {"008", f008({})}}, 1, {}, {"marcform"}, "00000njm a2200000 i 4500"},
      {"map reads 008/29", {kMods001, {"008", f008({{23, "s"}, {29, "a"}})}}, 1, {">microfilm<"}, {">electronic<"},
       "00000nem a2200000 i 4500"},
      {"computer file: electronic on the start-tag line",
       {kMods001, {"008", f008({{23, "r"}})}},
       1,
       {"<physicalDescription>\t\t\t<form authority=\"marcform\">electronic</form>"},
       {},
       "00000nmm a2200000 i 4500"},
      {"serial: no form of item, no coded audience",
       {kMods001, {"008", f008({{22, "j"}})}},
       1,
       {},
       {"marcform", "marctarget"},
       "00000nas a2200000 i 4500"},
      {"form 5 image, extent, preservation, note",
       {kMods001, {"007", "cr cnu|||||||p"}, {"300", "  $a1 v.$bill.$c20 cm.$ntype//text"}},
       5,
       {"<internetMediaType>image</internetMediaType>", "<digitalOrigin>reformatted digital</digitalOrigin>",
        "<extent>1 v. ill. 20 cm.</extent>", "<reformattingQuality>preservation</reformattingQuality>",
        "<note type=\"type\">text</note>"}},
      {"abstract links, empty line, contents, audience",
       {kMods001, {"008", f008({{22, "j"}})}, {"520", "  $aA & B$uhttp://x.org/?a=1&b=2"}, {"520", "  $uhttp://x.org/"},
        {"505", "0 $aA$gB$rC$tD$uE"}},
       1,
       {"<abstract xlink:href=\"http://x.org/?a=1&amp;b=2\">A &amp; B</abstract>\r\n\t\t\r\n\t\t",
        "<tableOfContents xlink:href=\"E\">A B C D</tableOfContents>",
        "<targetAudience authority=\"marctarget\">juvenile</targetAudience>"}},
  });
}

TEST(XmlMods, NotesAndSubjects) {
  const std::string l2 = "\r\n\t\t";
  checkCases({
      {"653, 650 authorities and subdivisions in field order",
       {kMods001, {"650", " 0$aA$zB$xC"}, {"650", " 7$aD$2local"}, {"650", " 7$aE"}, {"650", " 4$aF"}, {"653", "  $aG$aH"}},
       1,
       {"<subject authority=\"lcsh\"><topic>A</topic><geographic>B</geographic><topic>C</topic></subject>",
        "<subject><topic>F</topic></subject>", "<subject><topic>E</topic></subject>",
        "<subject authority=\"local\"><topic>D</topic></subject>", "<subject><topic>G</topic><topic>H</topic></subject>"}},
      {"600, 610, 630",
       {kMods001, {"600", "10$aSmith, J."}, {"610", "20$aX$bY$bZ"}, {"630", "00$aT$nN$pP"}},
       1,
       {"<subject authority=\"lcsh\"><name type=\"personal\"><namePart>Smith, J.</namePart></name></subject>",
        "<name type=\"corporate\"><namePart>X</namePart><namePart>Y</namePart><namePart>Z</namePart></name>",
        "<titleInfo><title>T</title><partNumber>N</partNumber><partName>P</partName></titleInfo>"}},
      {"600 roles and affiliation, 611 code",
       {kMods001, {"600", "10$aA,$cSir,$d1900-$eauthor.$4aut$uUniv."}, {"611", "20$aM$4x"}},
       1,
       {"<name type=\"personal\"><namePart>A,</namePart><namePart type=\"termsOfAddress\">Sir,</namePart>"
        "<namePart type=\"date\">1900-</namePart><role><roleTerm type=\"text\">author.</roleTerm></role><role><roleTerm type=\"code\" authority=\"marcrelator\">aut</roleTerm></role>"
        "<affiliation>Univ.</affiliation></name>",
        "<name type=\"conference\"><namePart>M</namePart><role><roleTerm type=\"code\" authority=\"marcrelator\">x</roleTerm></role></name>"}},
      {"a 6XX without content writes no subject", {kMods001, {"600", "17$2x$0y"}, {"655", " 0$aGenre"}}, 1, {}, {"<subject"}},
      {"notes: labels, types, no 520, empty line",
       {kMods001, {"245", "10$aT$cBy me\tResp <label>"}, {"500", "  $aText\tLabel <x>"}, {"511", "0 $aP."},
        {"518", "  $aV."}, {"520", "  $aAbstract."}, {"530", "  $aAlso available as film."},
        {"555", "  $aFinding aid$uhttp://x.org/?a=1&b=2"}, {"590", "  $6880-01$8x$uhttp://x.org/"}},
       1,
       {"<note displayLabel=\"Label &lt;x&gt;\">Text</note>", "<note type=\"performers\">P.</note>",
        "<note type=\"venue\">V.</note>", "<note>Also available as film.</note>",
        "<note xlink:href=\"http://x.org/?a=1&amp;b=2\">Finding aid</note>", l2 + l2,
        "<note type=\"statement of responsibility\" displayLabel=\"Resp &lt;label&gt;\">By me</note>"},
       {"<note>Abstract.</note>"}},
      {"form 5 leaves out ALSO AVAILABLE AS", {kMods001, {"530", "  $aAlso available as film."}}, 5, {}, {"Also available"}},
  });
}

TEST(XmlMods, StatementOfResponsibilityLabelLeavesTheRecordsSubfieldAsItWas) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {kMods001, {"245", "10$aT$cBy me\tL"}}, "U", kBook);
  r.XMLRecordOut(1);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("c", ""));
  EXPECT_EQ(r.SfdText(), "By me\tL");
}

TEST(XmlMods, SubjectBuilder) {
  struct Case {
    std::string name;
    IsoField field;
    std::string authority;
    bool top;  // start in the top state, else on the first subfield
    std::string expected;
  };
  const Case cases[] = {
      {"150 groups subdivisions by code", {"150", " 0$aA$zB$xC"}, "", true, "<topic>A</topic><topic>C</topic><geographic>B</geographic>"},
      {"100 given name", {"100", "0 $aJohn$d1900-"}, "naf", false,
       "<name type=\"personal\" authority=\"naf\"><namePart type=\"given\">John</namePart>"
       "<namePart type=\"date\">1900-</namePart></name>"},
      {"111 parts", {"111", "2 $aA$nN$dD$cC"}, "", false,
       "<name type=\"conference\"><namePart>A N D C</namePart></name><titleInfo><mods:partNumber>N D</mods:partNumber></titleInfo>"},
      {"180 gives its subdivisions", {"180", "  $xA$zB"}, "", true, "<topic>A</topic><geographic>B</geographic>"},
      {"151 with only $z", {"151", "  $zB"}, "", true, "<geographic>B</geographic>"},
      {"151 with a code", {"151", "  $aA"}, "lcsh", false, "<geographic authority=\"lcsh\">A</geographic>"},
      {"130 title", {"130", " 0$aT$pP"}, "", false, "<titleInfo><mods:title>T</mods:title><mods:partName>P</mods:partName></titleInfo>"},
  };
  for (const Case& c : cases) {
    std::string leader = marc_test::kBookLeader;
    leader[6] = 'z';
    Utf8MarcRecordClass r;
    xml_test::load(r, {kMods001, {"008", "020805n| azannaabn          |a aaa      "}, c.field}, "U", leader);
    ASSERT_TRUE(r.FldFindFirst(c.field.tag, "")) << c.name;
    if (c.top)
      r.SfdMoveTop();
    else
      r.SfdMoveFirst();
    EXPECT_EQ(Utf8MarcRecordXmlTestAccess::AssembleSubject(r, c.authority), c.expected) << c.name;
  }
}

TEST(XmlMods, CodedSubjectsAndClassification) {
  const std::string temporal = "<subject><temporal encoding=\"iso8601\"";
  checkCases({
      {"045 first indicator 0", {kMods001, {"045", "0 $b1$b2"}}, 1, {temporal + ">1</temporal></subject>"}, {">2</temporal>"}},
      {"045 first indicator 1", {kMods001, {"045", "1 $b1$b2"}}, 1, {temporal + ">1<", temporal + ">2<"}},
      {"045 blank", {kMods001, {"045", "  $b1"}}, 1, {}, {"<temporal"}},
      {"045 first indicator 2 with one $b", {kMods001, {"045", "2 $b1"}}, 1, {temporal + " point=\"start\">1<"}, {"\"end\""}},
      {"043 and a second 043",
       {kMods001, {"043", "  $an-us---$bx$cus"}, {"043", "  $ae-fr---"}},
       1,
       {"<geographicCode authority=\"marcgac\">n-us---</geographicCode>",
        "<geographicCode authority=\"iso3166\">us</geographicCode>"},
       {"e-fr", ">x<"}},
      {"752, 034, 255, 656",
       {kMods001, {"034", "1 $aa$b1$dD$eE$fF$gG"}, {"255", "  $aS$cC"}, {"656", " 7$aO1$aO2"}, {"752", "  $aA$dD$hH"}},
       1,
       {"<hierarchicalGeographic><country>A</country><city>D</city></hierarchicalGeographic>",
        "<cartographics><coordinates>D E F G</coordinates></cartographics>",
        "<cartographics><scale>S</scale><coordinates></coordinates></cartographics>",
        "<cartographics><coordinates>C</coordinates></cartographics>", "<occupation>O1</occupation>"},
       {"O2", ">H<"}},
      {"classifications",
       {kMods001, {"082", "04$a813$b54$2a&b"}, {"084", "  $aX"}, {"086", "  $aY"}, {"090", "  $aZ"}},
       1,
       {"<classification authority=\"ddc\" edition=\"a&amp;b\">813 54</classification>"},
       {">X<", ">Y<", ">Z<"}},
  });
}

TEST(XmlMods, RelatedItems) {
  const std::string l2 = "\r\n\t\t";
  checkCases({
      {"440 without $a and $v", {kMods001, {"440", " 0$xISSN"}}, 1,
       {l2 + "<relatedItem type=\"series\"><titleInfo></titleInfo></relatedItem>"}},
      {"490 first indicator 1", {kMods001, {"490", "1 $aS"}}, 1, {}, {"<relatedItem"}},
      {"490 $a $a $v",
       {kMods001, {"490", "0 $aA$aB$v3"}},
       1,
       {"<relatedItem><titleInfo><title>A</title></titleInfo></relatedItem>",
        "<relatedItem><titleInfo><title>B</title><partNumber>3</partNumber></titleInfo></relatedItem>"},
       {"type=\"series\""}},
      {"490 $a $v $a",
       {kMods001, {"490", "0 $aA$v1$aB"}},
       1,
       {"<relatedItem><titleInfo><title>A</title><partNumber>1</partNumber></titleInfo></relatedItem>",
        "<relatedItem type=\"series\"><titleInfo><title>B</title></titleInfo></relatedItem>"}},
      {"490 $v $a", {kMods001, {"490", "0 $v1$aA"}}, 1,
       {"<relatedItem type=\"series\"><titleInfo><title>A</title></titleInfo></relatedItem>"}, {"partNumber"}},
      {"700 without $t, 800 without $t, conference without role",
       {kMods001, {"700", "1 $aP."}, {"800", "1 $aQ."}, {"811", "2 $aR."}},
       1,
       {"<relatedItem type=\"series\">" + l2 +
            "<name type=\"personal\" authority=\"naf\"><role><roleTerm type=\"text\">Contributor</roleTerm></role>"
            "<namePart>Q.</namePart></name></relatedItem>",
        "<relatedItem type=\"series\">" + l2 + "<name type=\"conference\" authority=\"naf\"><namePart>R.</namePart>"},
       {"<relatedItem type=\"constituent\""}},
      {"a linking entry with nothing of interest", {kMods001, {"780", "00$7x"}}, 1,
       {"<relatedItem type=\"preceding\"><titleInfo></titleInfo></relatedItem>"}},
      {"773 parts and labels",
       {kMods001, {"773", "0 $3Vol. <1>$iIn:$tHost$q12:3:45:67:89$9doi10.1002/(SICI)1097-4571<693::AID>3.0.CO;2-0"},
        {"773", "0 $tOther$q12:"}},
       1,
       {"<relatedItem type=\"host\" displayLabel=\"Vol. &lt;1&gt;\">",
        l2 + "<identifier type=\"doi\">10.1002/(SICI)1097-4571&lt;693::AID&gt;3.0.CO;2-0</identifier>",
        "<part><detail level=\"1\"><number>12</number></detail><detail level=\"2\"><number>3</number></detail>"
        "<detail level=\"3\"><number>45</number></detail><extent><start>67:89</start></extent></part>",
        "<identifier type=\"unknown\"></identifier><part><detail level=\"1\"><number>12</number></detail></part>"}},
  });
}

TEST(XmlMods, HostTitleLabelLeavesTheRecordsSubfieldAsItWas) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {kMods001, {"773", "0 $tT\tL"}}, "U", kBook);
  EXPECT_NE(r.XMLRecordOut(1).find("<titleInfo><title>T</title></titleInfo>"), std::string::npos);
  ASSERT_TRUE(r.FldFindFirst("773", ""));
  ASSERT_TRUE(r.SfdFindFirst("t", ""));
  EXPECT_EQ(r.SfdText(), "T\tL");
}

TEST(XmlMods, IdentifiersLocationsAndRecordInformation) {
  const std::string l2 = "\r\n\t\t";
  const std::string l3 = "\r\n\t\t\t";
  checkCases({
      {"856 identifiers",
       {kMods001, {"856", "40$udoi:10.1000/1"}, {"856", "40$uhttp://x.org/"}, {"856", "40$uurn:hdl:1/2$9id"}},
       1,
       {"<identifier type=\"doi\">:10.1000/1</identifier>", "<identifier type=\"hdl\">:1/2</identifier>"},
       {"Object ID", "http://x.org/</identifier>"}},
      {"standard numbers",
       {kMods001, {"020", "  $aA1$aA2"}, {"020", "  $zZ1"}, {"024", "1 $bB"}, {"028", "5 $aX"}},
       1,
       {"<identifier type=\"isbn\">A1</identifier>", "<identifier type=\"isbn\" invalid=\"yes\">Z1</identifier>",
        "<identifier type=\"upd\"></identifier>"},
       {"A2", ">X<"}},
      {"form 5: a first 856 without $u uses up the primary display",
       {kMods001, {"856", "40$yNo link"}, {"856", "40$uhttp://x.org/"}},
       5,
       {"<location><url>http://x.org/</url></location>"},
       {"primary display"}},
      {"form 5: primary display on the first",
       {kMods001, {"856", "40$uhttp://x.org/$3Part"}},
       5,
       {"<location><url displayLabel=\"Part\" usage=\"primary display\">http://x.org/</url></location>"}},
      {"no 040: creation date; empty lines for 852, 506, 540",
       {kMods001, {"852", "  $hX"}, {"506", "  $fX"}, {"540", "  $fX"}},
       1,
       {l2 + l2 + l2 + l2 + "<recordInfo>" + l3 + "<recordCreationDate encoding=\"marc\"></recordCreationDate>"}},
      {"040 $b after the identifier, no English default",
       {kMods001, {"008", f008({})}, {"040", "  $aXY$bger"}},
       5,
       {"<recordContentSource authority=\"marcorg\">XY</recordContentSource>",
        "<recordCreationDate encoding=\"marc\">020805</recordCreationDate>", "<recordIdentifier>m1</recordIdentifier>",
        "<languageOfCataloging><languageTerm authority=\"iso639-2b\">ger</languageTerm></languageOfCataloging>"},
       {">eng</languageTerm></languageOfCataloging>"}},
  });
}

TEST(XmlMods, HandleIdentifiersUseTheConfiguredBase) {
  Utf8MarcRecordClass r;
  r.setHandleBaseUrl("http://hdl.example.org/123/coll-");
  xml_test::load(r, {kMods001, {"856", "40$9obj&1"}}, "U", kBook);
  const std::string document = r.XMLRecordOut(1);
  EXPECT_NE(document.find("<identifier displayLabel=\"Object ID\" type=\"local\">obj&amp;1</identifier>\r\n\t\t"
                          "<identifier displayLabel=\"Handle\" type=\"hdl\">http://hdl.example.org/123/coll-obj&amp;1"
                          "</identifier>"),
            std::string::npos)
      << document;
}

TEST(XmlMods, HandleBaseUrlComesFromTheSettingsUntilSet) {
  const auto folder = xml_test::tempFolder();
  xml_test::writeFile(folder / "CorvexBasic.INI", "[XmlExport]\nHandleBaseUrl=http://hdl.example.org/9/\n");
  const char* previous = std::getenv("CORVEX_SETTINGS_DIR");
  const std::string saved = previous ? previous : "";
  ::setenv("CORVEX_SETTINGS_DIR", folder.c_str(), 1);
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.HandleBaseUrl(), "http://hdl.example.org/9/");
  r.setHandleBaseUrl("x/");
  EXPECT_EQ(r.HandleBaseUrl(), "x/");
  if (previous)
    ::setenv("CORVEX_SETTINGS_DIR", saved.c_str(), 1);
  else
    ::unsetenv("CORVEX_SETTINGS_DIR");
  std::filesystem::remove_all(folder);
}
