// XMLRecordOut: dispatch, MARCXML (goldens, schema, escaping, character sets, cursors) and the
// element helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "marc/utf8_marc_file_class.h"
#include "platform/events.h"
#include "xml_test_support.h"

using marc_test::IsoField;

namespace {

// The sample files lie under the data folder the build defines as CORVEX_DATA_DIR.
const std::string kSampleRecords = std::string(CORVEX_DATA_DIR) + "/samples/";

// Records are read until ReadNextRecord reports false, so a file with no records gives an empty
// list; callers guard with ASSERT on the size.
std::vector<std::string> readSampleFile(const std::string& name) {
  Utf8MarcFileClass reader;
  reader.OpenFile(kSampleRecords + name);
  std::vector<std::string> records;
  std::string record;
  while (reader.ReadNextRecord(record)) records.push_back(record);
  return records;
}

// Collects tag, indicators and text of each field FldMoveNext(true) visits from the top. It moves
// the field cursor, so tests call it before setting the cursors they check, or after checking
// them.
std::vector<std::string> liveFields(Utf8MarcRecordClass& r) {
  std::vector<std::string> out;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) out.push_back(r.FldTag() + r.FldInd() + r.FldText());
  return out;
}

// Returns the text between the first open and the next close after it. It gives "<missing>" when
// open is absent, and the rest of the text when close is absent, since substr clamps an oversized
// count.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t a = text.find(open);
  if (a == std::string::npos) return "<missing>";
  const std::size_t b = text.find(close, a + open.size());
  return text.substr(a + open.size(), b - a - open.size());
}

// A minimal book record; its 008 is reused elsewhere as kSmallBook[1].data.
const std::vector<IsoField> kSmallBook = {
    {"001", "rec1"},
    {"008", "020805s2002    nyu    j      000 1 eng  "},
    {"100", "1 $aChabon, Michael."},
    {"245", "10$aSummerland /$cMichael Chabon."},
    {"500", "  $aNote one."},
};

}  // namespace

// ---- Goldens and schema ------------------------------------------------------------------------

TEST(XmlMarcXml, GoldensOfAMarc8AndAUtf8SampleRecordMatchByteForByte) {
  // record is a zero-based index, so 3 is the fourth record, matching the golden named record4.
  // set is used for both the input and the output character set.
  struct Case {
    std::string file;
    std::size_t record;
    std::string set;
    std::string golden;
  };
  const Case cases[] = {
      {"ansel-test-records.marc8.mrc", 3, "M", "marcxml_ansel_marc8_record4.xml"},
      {"ansel-test-records.utf8.mrc", 6, "U", "marcxml_ansel_utf8_record7.xml"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> records = readSampleFile(c.file);
    // Guards the index before records[c.record] is read.
    ASSERT_GT(records.size(), c.record);
    Utf8MarcRecordClass r;
    r.setCharacterSetIn(c.set);
    r.setCharacterSetOut(c.set);
    r.setMarcRecordIn(records[c.record]);
    // Form 0 is MARCXML.
    const std::string document = r.XMLRecordOut(0);
    EXPECT_EQ(document, xml_test::golden(c.golden, document)) << c.golden;
    // However the rendering converts the text, the output set must read the same afterwards.
    EXPECT_EQ(r.CharacterSetOut(), c.set);
  }
}

// renderFile in form 0 writes one document per record into a folder named after the input file.
// Every document found there must pass MARC21slim.xsd, and each input must give at least one.
TEST(XmlMarcXml, CommandLineEntryRendersEverySampleRecordAndTheSlimSchemaAcceptsThem) {
  if (!xml_test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  const auto folder = xml_test::tempFolder();
  // Each literal is copied into a std::string so that path joining and concatenation work.
  for (const std::string file : {"ansel-test-records.marc8.mrc", "ansel-test-records.utf8.mrc", "two-novels.mrc"}) {
    const auto out = folder / file;
    const auto result = xml_test::renderFile(0, kSampleRecords + file, out);
    ASSERT_EQ(result.status, 0) << result.output;
    int documents = 0;
    // Every file in the output folder is counted and validated, whatever its name.
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      ++documents;
      const auto check = xml_test::xmllint(entry.path(), "MARC21slim.xsd");
      EXPECT_EQ(check.status, 0) << entry.path() << "\n" << check.output;
    }
    EXPECT_GT(documents, 0) << file;
  }
  // The golden's record is the one the command line wrote.
  EXPECT_EQ(xml_test::readFile(folder / "ansel-test-records.marc8.mrc" / "record-0004.xml"),
            xml_test::readFile(xml_test::fixtures() + "/xml/marcxml_ansel_marc8_record4.xml"));
  std::filesystem::remove_all(folder);
}

// A file whose record has a data field before a control field (035 before 005): the control
// fields come first, each kind in the record's order, so the document validates.
TEST(XmlMarcXml, ControlFieldsPrecedeDataFieldsInAFileOrderedOtherwise) {
  if (!xml_test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  const auto folder = xml_test::tempFolder();
  // 035 before 005 and 245 before 008 put data fields ahead of control fields. 020 comes last to
  // show that data fields keep record order rather than being sorted by tag.
  xml_test::writeFile(folder / "in.mrc",
                      marc_test::isoRecord("00000nam a2200000 i 4500",
                                           {{"001", "rec1"},
                                            {"035", "  $a(OCoLC)12345"},
                                            {"005", "20240102030405.0"},
                                            {"245", "10$aTitle."},
                                            {"008", "020805s2002    nyu    j      000 1 eng  "},
                                            {"020", "  $a0306406152"}}));
  const auto result = xml_test::renderFile(0, (folder / "in.mrc").string(), folder / "out");
  ASSERT_EQ(result.status, 0) << result.output;
  // The first record of the file is written as record-0001.xml; numbering starts at 1.
  const auto written = folder / "out" / "record-0001.xml";
  const std::string document = xml_test::readFile(written);
  std::vector<std::string> order;
  // Every controlfield and datafield carries tag="...". Each step takes the three characters after
  // the match and moves past it, giving the tags in document order.
  for (std::size_t at = 0; (at = document.find(" tag=\"", at)) != std::string::npos; at += 6)
    order.push_back(document.substr(at + 6, 3));
  // Control fields come first in record order (001, 005, 008), then data fields in record order,
  // so 020 stays after 245.
  EXPECT_EQ(order, (std::vector<std::string>{"001", "005", "008", "035", "245", "020"})) << document;
  EXPECT_EQ(document, xml_test::golden("marcxml_control_fields_first.xml", document));
  const auto check = xml_test::xmllint(written, "MARC21slim.xsd");
  EXPECT_EQ(check.status, 0) << check.output << document;
  std::filesystem::remove_all(folder);
}

// Reserved characters are escaped in text, attributes and subfield codes, and an existing "&amp;"
// is escaped again. ESC and 0x01, which XML 1.0 does not allow, come out as U+FFFD, so the schema
// still accepts the document.
TEST(XmlMarcXml, ReservedCharactersControlsAndOddCodesStillGiveAValidDocument) {
  if (!xml_test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  Utf8MarcRecordClass r;
  xml_test::load(r, {{"001", "a&b<c>"},
                     {"245", "10$aAT&T <x> \"q\" 'a' &amp; \x1B stray \x01 end$\"quote code$&amp code"},
                     {"500", "  $aNote"}});
  const std::string document = r.XMLRecordOut(0);
  // Each control octet becomes the three UTF-8 octets of U+FFFD. XmlConditionText alone keeps
  // 0x01, so the replacement is done by the MARCXML rendering.
  EXPECT_NE(document.find(">AT&amp;T &lt;x&gt; &quot;q&quot; &apos;a&apos; &amp;amp; \xEF\xBF\xBD stray "
                          "\xEF\xBF\xBD end</marc:subfield>"),
            std::string::npos)
      << document;
  // "$\"" and "$&" make subfield codes that must be escaped inside the code attribute.
  EXPECT_NE(document.find("<marc:subfield code=\"&quot;\">quote code</marc:subfield>"), std::string::npos);
  EXPECT_NE(document.find("<marc:subfield code=\"&amp;\">amp code</marc:subfield>"), std::string::npos);
  // Control field text goes through the same escaping.
  EXPECT_NE(document.find("<marc:controlfield tag=\"001\">a&amp;b&lt;c&gt;</marc:controlfield>"), std::string::npos);
  const auto check = xml_test::xmllintText(document, "MARC21slim.xsd");
  EXPECT_EQ(check.status, 0) << check.output << document;
}

// ---- Leader, deleted fields, character sets, cursors -----------------------------------------

TEST(XmlMarcXml, LeaderEndsIn4500) {
  // Whatever positions 20 to 23 hold, the leader element must end in 4500; "7321" shows they are
  // overwritten rather than copied.
  for (const std::string tail : {"4500", "7321"}) {
    Utf8MarcRecordClass r;
    xml_test::load(r, kSmallBook, "U", "00000nam a2200000 i " + tail);
    const std::string document = r.XMLRecordOut(0);
    EXPECT_EQ(between(document, "<marc:leader>", "</marc:leader>"), r.Leader().substr(0, 20) + "4500");
  }
}

// A deleted field and a field left with only deleted subfields must both be missing, while the
// other fields stay.
TEST(XmlMarcXml, DeletedFieldsAndFieldsWithOnlyDeletedSubfieldsAreLeftOut) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {{"001", "rec1"}, {"245", "10$aTitle"}, {"500", "  $aGone"}, {"650", " 0$aAll$xdeleted"}});
  ASSERT_TRUE(r.FldFindFirst("500", ""));
  r.FldDelete();
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  // The cursor steps to $a and then to $x of the 650, so each delete hits one of its two
  // subfields.
  r.SfdMoveFirst();
  r.SfdDelete();
  r.SfdMoveNext();
  r.SfdDelete();
  const std::string document = r.XMLRecordOut(0);
  EXPECT_EQ(document.find("tag=\"500\""), std::string::npos);
  EXPECT_EQ(document.find("tag=\"650\""), std::string::npos);
  EXPECT_NE(document.find("tag=\"245\""), std::string::npos);
}

// For every MARC-8 sample record, the document must contain no ESC. Afterwards the output set,
// both cursors and each field's text must be as before.
TEST(XmlMarcXml, Marc8RecordComesOutInUtf8AndTheObjectIsBackInMarc8WithItsCursors) {
  const std::vector<std::string> records = readSampleFile("ansel-test-records.marc8.mrc");
  ASSERT_FALSE(records.empty());
  for (std::size_t i = 0; i < records.size(); ++i) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("M");
    r.setCharacterSetOut("M");
    r.setMarcRecordIn(records[i]);
    // Taken before FldFindFirst, because liveFields moves the field cursor.
    const std::vector<std::string> before = liveFields(r);
    ASSERT_TRUE(r.FldFindFirst("245", ""));
    // The last subfield of the 245 puts the cursor away from the start, so restoring it is a real
    // check.
    ASSERT_TRUE(r.SfdMoveLast());
    const std::int16_t field = r.FldPointer();
    const std::int16_t subfield = r.SfdPointer();
    const std::string document = r.XMLRecordOut(0);
    EXPECT_NE(document.find("<marc:record>"), std::string::npos);
    EXPECT_EQ(document.find('\x1B'), std::string::npos) << "record " << i;  // no MARC-8 escapes remain
    EXPECT_EQ(r.CharacterSetOut(), "M");
    EXPECT_EQ(r.FldPointer(), field);
    EXPECT_EQ(r.SfdPointer(), subfield);
    EXPECT_EQ(r.FldTag(), "245");
    const std::vector<std::string> after = liveFields(r);
    // A change in the field count would break the index pairing below, hence ASSERT.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (before[k].find("\x1B$1") != std::string::npos) continue;  // 4-octet EACC characters cannot go back
      EXPECT_EQ(after[k], before[k]) << "record " << i << " field " << k;
    }
  }
}

// MARC-8 puts a combining mark before its base and UTF-8 puts it after, so the acute must follow
// "o". Both the superscript zero run and the degree sign octet must come out as the UTF-8 degree
// sign.
TEST(XmlMarcXml, Marc8TextsGiveTheirUtf8FormsAndSuperscriptZeroBecomesTheDegreeSign) {
  Utf8MarcRecordClass r;
  // MARC-8: acute (E2) before its base, the superscript run "ESC p 0 ESC s", the degree sign C0.
  xml_test::load(r, {{"001", "x"}, {"245", "10$ap\xE2o 98\x1Bp0\x1Bs and 45\xC0"}}, "M");
  const std::string document = r.XMLRecordOut(0);
  EXPECT_NE(document.find(">po\xCC\x81 98\xC2\xB0 and 45\xC2\xB0</marc:subfield>"), std::string::npos) << document;
  // The other forms too.
  for (std::int32_t form : {1, 2, 4, 5}) {
    const std::string other = r.XMLRecordOut(form);
    EXPECT_NE(other.find("po\xCC\x81 98\xC2\xB0 and 45\xC2\xB0"), std::string::npos) << form << other;
    EXPECT_EQ(r.CharacterSetOut(), "M") << form;
  }
  // A UTF-8 record's superscript zero also becomes the degree sign, so the mapping does not depend
  // on the input set.
  Utf8MarcRecordClass u;
  xml_test::load(u, {{"001", "x"}, {"245", "10$a98\xE2\x81\xB0"}});
  EXPECT_NE(u.XMLRecordOut(0).find(">98\xC2\xB0</marc:subfield>"), std::string::npos);
}

TEST(XmlRecordOut, Marc8CyrillicAndEastAsianTextsComeOutAsTheirCharactersInEveryForm) {
  // MARC-8 title: Cyrillic "Kniga" (ESC ( N), then two East Asian characters (ESC $ 1) whose
  // octets hold "&" and "<". The record builder reads "$" as the delimiter, so "#" stands for it
  // and is put back in the record string.
  const std::string title = "\x1B(NkNIGA\x1B(B \x1B#1!0&!1<\x1B(B";
  // A blank leader/09 marks the record as MARC-8 in MARC 21. The leader is taken by value, so the
  // caller's copy stays unchanged. Every "#" in the built record, leader included, becomes "$".
  auto load = [](Utf8MarcRecordClass& r, const std::vector<IsoField>& fields, std::string leader) {
    leader[9] = ' ';
    std::string record = marc_test::isoRecord(leader, fields);
    std::replace(record.begin(), record.end(), '#', '$');
    r.setIgnoreSfdOrder(true);
    r.setCharacterSetIn("M");
    r.setCharacterSetOut("M");
    r.setMarcRecordIn(record);
  };
  const std::string utf8 = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0 \xE4\xB8\x8A\xE4\xBD\x94";
  struct Case {
    std::int32_t form;
    std::string expected;
  };
  // Forms 1 and 5 give a MODS title, and forms 2 and 4 a Dublin Core title; each must hold the
  // converted text.
  const Case cases[] = {
      {1, "<titleInfo><title>" + utf8 + "</title></titleInfo>"},
      {5, "<titleInfo><title>" + utf8 + "</title></titleInfo>"},
      {2, "<dc:title>" + utf8 + "</dc:title>"},
      {4, "<dc:title>" + utf8 + "</dc:title>"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    load(r, {{"001", "x"}, {"008", kSmallBook[1].data}, {"245", "00$a" + title}}, marc_test::kBookLeader);
    const std::vector<std::string> before = liveFields(r);
    ASSERT_TRUE(r.FldFindFirst("245", ""));
    const std::int16_t field = r.FldPointer();
    const std::int16_t subfield = r.SfdPointer();
    const std::string document = r.XMLRecordOut(c.form);
    EXPECT_NE(document.find(c.expected), std::string::npos) << c.form << "\n" << document;
    // No U+FFFD means every MARC-8 octet found a character.
    EXPECT_EQ(document.find("\xEF\xBF\xBD"), std::string::npos) << c.form;  // no U+FFFD
    EXPECT_EQ(r.CharacterSetOut(), "M") << c.form;
    EXPECT_EQ(r.FldPointer(), field) << c.form;
    EXPECT_EQ(r.SfdPointer(), subfield) << c.form;
    // Runs after the cursor checks, since liveFields moves the field cursor.
    EXPECT_EQ(liveFields(r), before) << c.form;
    if (xml_test::haveXmllint()) {
      EXPECT_EQ(xml_test::xmllintText(document).status, 0) << c.form << "\n" << document;
    }
  }
  // MADS: the heading in Cyrillic; the field current at the call (a 451 with $z) still decides
  // the heading authority code.
  std::string leader = marc_test::kBookLeader;
  // Leader/06 "z" makes form 1 render MADS for this record.
  leader[6] = 'z';
  Utf8MarcRecordClass a;
  load(a,
       {{"001", "x"}, {"008", "020805n| azannaabn          |a aaa      "}, {"100", "1 $a" + title}, {"451", "  $aX$zY"}},
       leader);
  // With this 451 current, its $z makes the record a subject authority, so the name gets
  // authority="lcsh" rather than "naf".
  ASSERT_TRUE(a.FldFindFirst("451", ""));
  const std::string mads = a.XMLRecordOut(1);
  EXPECT_NE(mads.find("<name type=\"personal\" authority=\"lcsh\"><namePart>" + utf8 + "</namePart>"),
            std::string::npos)
      << mads;
  // The field cursor is still on the 451 after the rendering.
  EXPECT_EQ(a.FldTag(), "451");
  EXPECT_EQ(a.CharacterSetOut(), "M");
}

// An exception thrown during rendering must still leave the output set at "M", the record out of
// UTF-8 and the cursor on 245 $c.
TEST(XmlMarcXml, AnErrorDuringARenderingStillRestoresTheOutputSetAndTheCursors) {
  Utf8MarcRecordClass r;
  xml_test::load(r, {{"001", "x"}, {"245", "10$aT\xE2o$cby"}, {"500", "  $aGone"}, {"650", " 0$aA"}}, "M");
  ASSERT_TRUE(r.FldFindFirst("500", ""));
  r.FldDelete();
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("c", ""));
  const std::int16_t field = r.FldPointer();
  const std::int16_t subfield = r.SfdPointer();
  // The walk over the fields yields at the deleted field; the hook fails there.
  auto previous = platform::setEventHook([] { throw std::runtime_error("window event failed"); });
  EXPECT_THROW(r.XMLRecordOut(0), std::runtime_error);
  // The earlier hook is put back before the checks, so later code runs with it.
  platform::setEventHook(previous);
  EXPECT_EQ(r.CharacterSetOut(), "M");
  EXPECT_FALSE(r.IsUtf8());
  EXPECT_EQ(r.FldPointer(), field);
  EXPECT_EQ(r.SfdPointer(), subfield);
  // The subfield text reads as it did before the call.
  EXPECT_EQ(r.SfdText(), "by");
}

// ---- Dispatch ----------------------------------------------------------------------------------

TEST(XmlRecordOut, FormsAndFormatsWithoutARenderingGiveEmptyTextAndLeaveTheCursors) {
  // Each case gives a form, a leader/06 value and whether the document must be empty.
  struct Case {
    std::int32_t form;
    char format;  // leader/06 of the record: a book, z authority, y holdings
    bool empty;
  };
  // Forms -1 and 6 give nothing, and holdings (y) give nothing in any form. An authority (z)
  // renders in form 1 but not in forms 2 or 4. A book renders in every form from 0 to 5.
  const Case cases[] = {
      {6, 'a', true},  {-1, 'a', true}, {2, 'z', true},  {4, 'z', true},  {2, 'y', true},
      {4, 'y', true},  {1, 'y', true},  {3, 'y', true},  {5, 'y', true},  {1, 'z', false},
      {0, 'a', false}, {1, 'a', false}, {2, 'a', false}, {3, 'a', false}, {4, 'a', false},
      {5, 'a', false},
  };
  for (const Case& c : cases) {
    std::string leader = marc_test::kBookLeader;
    // Only leader/06 changes, so the format alone decides the outcome.
    leader[6] = c.format;
    Utf8MarcRecordClass r;
    xml_test::load(r, kSmallBook, "U", leader);
    ASSERT_TRUE(r.FldFindFirst("245", ""));
    ASSERT_TRUE(r.SfdFindFirst("c", ""));
    const std::int16_t field = r.FldPointer();
    const std::int16_t subfield = r.SfdPointer();
    const std::string document = r.XMLRecordOut(c.form);
    // The message includes MarcRecordFormat to show the format the record was read as.
    EXPECT_EQ(document.empty(), c.empty) << "form " << c.form << " leader/06 " << c.format << " format "
                                         << r.MarcRecordFormat();
    // Whether or not a document came out, both cursors must stay on 245 $c.
    EXPECT_EQ(r.FldPointer(), field) << "form " << c.form;
    EXPECT_EQ(r.SfdPointer(), subfield) << "form " << c.form;
  }
}

TEST(XmlRecordOut, EveryFormBeginsWithTheDeclarationAndItsEnvelope) {
  // The declaration ends in a blank, CR and LF, and every form must start with exactly these
  // octets.
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> \r\n";
  struct Case {
    std::int32_t form;
    std::string opening;
    std::string closing;
  };
  // Forms 0, 1, 2 and 4 are checked for a book; MADS is checked below with an authority leader.
  const Case cases[] = {
      {0, "<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\"\r\n", "\r\n\t</marc:record>\r\n</marc:collection>"},
      {1,
       "<modsCollection xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n"
       "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
       "     xmlns=\"http://www.loc.gov/mods/v3\"\r\n"
       "     xsi:schemaLocation=\"http://www.loc.gov/mods/v3 http://www.loc.gov/standards/mods/v3/mods-3-2.xsd\">\r\n"
       "\t<mods>",
       "\r\n\t</mods>\r\n</modsCollection>"},
      {2,
       "<!DOCTYPE rdf:RDF PUBLIC \"-//DUBLIN CORE//DCMES DTD 2001 11 28//EN\" "
       "\"http://dublincore.org/documents/2001/11/28/dcmes-xml/dcmes-xml-dtd.dtd\">\r\n"
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\r\n"
       "     xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\r\n"
       "     xmlns:dcq=\"http://purl.org/dc/qualifiers/1.0/\">",
       "\r\n</rdf:RDF>"},
      {4,
       "<oai_dc:dc xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\r\n"
       "     xmlns:oai_dc=\"http://www.openarchives.org/OAI/2.0/oai_dc/\"\r\n"
       "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
       "     xsi:schemaLocation=\"http://www.openarchives.org/OAI/2.0/oai_dc/ "
       "http://www.openarchives.org/OAI/2.0/oai_dc.xsd\">",
       "\r\n</oai_dc:dc>"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    xml_test::load(r, kSmallBook);
    const std::string document = r.XMLRecordOut(c.form);
    EXPECT_EQ(document.substr(0, declaration.size() + c.opening.size()), declaration + c.opening) << c.form;
    // Guards the substr below. For a document shorter than closing, size() - closing.size() wraps
    // around and substr would throw.
    ASSERT_GE(document.size(), c.closing.size());
    EXPECT_EQ(document.substr(document.size() - c.closing.size()), c.closing) << c.form;
  }
  // The same book fields with leader/06 "z" render MADS, because the 100 gives a heading.
  std::string leader = marc_test::kBookLeader;
  leader[6] = 'z';
  Utf8MarcRecordClass a;
  xml_test::load(a, kSmallBook, "U", leader);
  const std::string mads = a.XMLRecordOut(1);
  const std::string opening = declaration +
                              "<madsCollection xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n"
                              "     xmlns=\"http://www.loc.gov/mads/\"\r\n"
                              "     xmlns:mods=\"http://www.loc.gov/mods/v3\"\r\n"
                              "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
                              "     xsi:schemaLocation=\"http://www.loc.gov/mads/ "
                              "http://www.loc.gov/standards/mads/mads-1-0.xsd\">\r\n"
                              "\t<mads>";
  const std::string closing = "\r\n\t</mads>\r\n</madsCollection>";
  EXPECT_EQ(mads.substr(0, opening.size()), opening);
  ASSERT_GE(mads.size(), closing.size());
  EXPECT_EQ(mads.substr(mads.size() - closing.size()), closing);
}

// ---- Element helpers ---------------------------------------------------------------------------

TEST(XmlHelpers, QuotesTagsAndEscaping) {
  // AddQuotes escapes, then wraps in double quotes. XmlTags closes with the name up to the first
  // blank, so "a code=\"b\"" closes as </a>. XmlConditionText escapes all five reserved
  // characters, does not spot existing entities and leaves control octets as they are.
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.AddQuotes("1.0"), "\"1.0\"");
  EXPECT_EQ(r.AddQuotes("a\"b<c&"), "\"a&quot;b&lt;c&amp;\"");
  EXPECT_EQ(r.XmlTags("name ", "x"), "<name >x</name>");
  EXPECT_EQ(r.XmlTags("dc:title", ""), "<dc:title></dc:title>");
  EXPECT_EQ(r.XmlTags("a code=\"b\"", "t"), "<a code=\"b\">t</a>");
  EXPECT_EQ(r.XmlConditionText("AT&T <x>"), "AT&amp;T &lt;x&gt;");
  EXPECT_EQ(r.XmlConditionText("&amp; \"'"), "&amp;amp; &quot;&apos;");
  EXPECT_EQ(r.XmlConditionText("plain \x01 text"), "plain \x01 text");
}

TEST(XmlHelpers, ElementFromSubfields) {
  // Each case walks the 245 of a fresh record with ElementFromSubfields and checks both the result
  // and where the subfield cursor ends.
  struct Case {
    std::string name;
    std::string field;  // 245 data, $ for the delimiter
    std::string start;  // code of the first subfield of the walk; "" for the top state
    std::string element;
    // The number of leading characters put in nonSort. It counts characters, not octets, so 2
    // covers a two-octet character plus "l".
    std::int16_t nonfiling;
    // Codes of the subfields whose texts are joined.
    std::string take;
    // A code that ends the walk when met again. In the "start on a take" case, the second $b ends
    // it after "B C".
    std::string stop;
    // A single blank joins every part. Otherwise a code is followed by the text put before that
    // code's subfield: "b : " gives "First : x Second", and codes not named get a blank.
    std::string separator;
    // Strips a trailing " :" or " /" for title and subTitle, but never for dc:title.
    bool trim;
    // Text after a tab becomes an escaped displayLabel attribute unless this is true.
    bool dropLabel;
    std::string expected;
    std::string cursorAfter;  // code of the current subfield afterwards; "" for none
  };
  // An empty element gives bare text. An element containing "><" opens nested elements and closes
  // them in reverse. "<subTitle>" with brackets acts like subTitle. Nothing taken gives "" with no
  // empty element.
  const Case cases[] = {
      {"two $a joined by a blank", "10$aFirst$bx$aSecond", "", "", 0, "a", "", " ", false, false, "First Second", ""},
      {"separator specification", "10$aFirst$bx$aSecond", "", "", 0, "ab", "", "b : ", false, false,
       "First : x Second", ""},
      {"subject separators", "10$aA$zB$xC$bD", "", "dc:subject", 0, "abxz", "", "v -- x -- y -- z -- ", false,
       false, "<dc:subject>A -- B -- C D</dc:subject>", ""},
      {"630 separator", "10$aA$zB", "", "", 0, "az", "", "v -- x -- y -- z-- ", false, false, "A-- B", ""},
      {"nonfiling count", "14$aThe title", "", "title", 4, "a", "", " ", false, false,
       "<nonSort>The </nonSort><title>title</title>", ""},
      {"nonfiling counts characters in UTF-8", "12$a\xC3\x98l title", "", "title", 2, "a", "", " ", false, false,
       "<nonSort>\xC3\x98l</nonSort><title> title</title>", ""},
      {"trim for title", "10$aSummerland :", "", "title", 0, "a", "", " ", true, false, "<title>Summerland</title>",
       ""},
      {"trim for subTitle", "10$aSub /", "", "<subTitle>", 0, "a", "", " ", true, false,
       "<subTitle>Sub</subTitle>", ""},
      {"no trim for dc:title", "10$aSummerland :", "", "dc:title", 0, "a", "", " ", true, false,
       "<dc:title>Summerland :</dc:title>", ""},
      {"display label kept", "10$aword\tLabel \"x\"", "", "note", 0, "a", "", " ", false, false,
       "<note displayLabel=\"Label &quot;x&quot;\">word</note>", ""},
      {"display label dropped", "10$aword\tLabel", "", "note", 0, "a", "", " ", false, true, "<note>word</note>", ""},
      {"nested elements", "10$aX$bY", "", "subject authority=\"lcsh\"><topic", 0, "ab", "", " ", false, false,
       "<subject authority=\"lcsh\"><topic>X Y</topic></subject>", ""},
      {"start on a take and stop code", "10$aA$bB$cC$bD", "b", "", 0, "bc", "b", " ", false, false, "B C", "c"},
      {"nothing taken", "10$aA", "", "title", 0, "b", "", " ", false, false, "", ""},
      {"escaped", "10$aAT&T <x>", "", "title", 0, "a", "", " ", false, false, "<title>AT&amp;T &lt;x&gt;</title>",
       ""},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    xml_test::load(r, {{"001", "x"}, {"245", c.field}});
    ASSERT_TRUE(r.FldFindFirst("245", "")) << c.name;
    // "" starts from the top state before the first subfield; a code puts the cursor on that
    // subfield so the walk begins there.
    if (c.start.empty())
      r.SfdMoveTop();
    else
      ASSERT_TRUE(r.SfdFindFirst(c.start, "")) << c.name;
    EXPECT_EQ(Utf8MarcRecordXmlTestAccess::ElementFromSubfields(r, c.element, c.nonfiling, c.take, c.stop,
                                                                 c.separator, c.trim, c.dropLabel),
              c.expected)
        << c.name;
    // Walks that run to the end leave no current subfield, so SfdCode gives "".
    EXPECT_EQ(r.SfdCode(), c.cursorAfter) << c.name;
  }
}

// A display label holding "<", "&", quotes and apostrophes must still give a well-formed element
// once escaped.
TEST(XmlHelpers, DisplayLabelsWithMarkupStillGiveAWellFormedDocument) {
  if (!xml_test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  Utf8MarcRecordClass r;
  xml_test::load(r, {{"001", "x"}, {"500", "  $aA <b> & c\tLabel \"<&>\" 'q'"}});
  ASSERT_TRUE(r.FldFindFirst("500", ""));
  r.SfdMoveTop();
  const std::string element =
      Utf8MarcRecordXmlTestAccess::ElementFromSubfields(r, "note", 0, "a", "", " ", false, false);
  // The element is checked on its own behind a declaration, with no schema.
  const auto check = xml_test::xmllintText("<?xml version=\"1.0\"?>\n" + element + "\n");
  EXPECT_EQ(check.status, 0) << check.output << element;
}
