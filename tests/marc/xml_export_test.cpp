// The command-line entry over whole files (broken records, characters, file order), every
// sample record in every form against its schema, and renderings that leave the record as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "marc/utf8_marc_file_class.h"
#include "platform/error.h"
#include "xml_test_support.h"

using marc_test::IsoField;

namespace {

// The sample folder under the build's data directory. The trailing slash lets file names be
// appended directly.
const std::string kSamples = std::string(CORVEX_DATA_DIR) + "/samples/";

// Concatenates one record string per field list, all built by marc_test::isoRecord with the same
// leader. The book leader is the default.
std::string isoFile(const std::vector<std::vector<IsoField>>& records, const std::string& leader = marc_test::kBookLeader) {
  std::string file;
  for (const auto& fields : records) file += marc_test::isoRecord(leader, fields);
  return file;
}

// The records of a MARC text file ("LDR", then "TAG text" lines, "$" the delimiter, "_" a blank
// indicator, a blank line between records) as one file of record strings.
std::string isoFileOfMarcText(const std::string& path) {
  // Opens in binary so no newline translation happens. std::getline splits only on '\n'.
  std::ifstream in(path, std::ios::binary);
  std::string file;
  std::string leader;
  std::vector<IsoField> fields;
  // Adds the pending record only if an "LDR" line gave exactly 24 characters. Field lines with no
  // leader, or with a shorter one, are dropped. The state is cleared either way, ready for the
  // next record.
  auto flush = [&] {
    if (leader.size() == 24) file += marc_test::isoRecord(leader, fields);
    leader.clear();
    fields.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      flush();
      continue;
    }
    // Skips comment lines and lines too short to hold a three-character tag plus the separator at
    // position 3. The field text starts at position 4.
    if (line[0] == '#' || line.size() < 4) continue;
    std::string text = line.substr(4);
    if (line.compare(0, 3, "LDR") == 0) {
      leader = text;
      continue;
    }
    // Only tags not starting with "00" carry indicators. In those, "_" in the first two positions
    // becomes a blank, so "245 1_$aT" gives indicators "1 ". Control fields keep "_" as data.
    if (line.compare(0, 2, "00") != 0)
      for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
        if (text[i] == '_') text[i] = ' ';
    fields.push_back({line.substr(0, 3), text});
  }
  // The last record of the file needs no blank line after it to be added.
  flush();
  return file;
}

// Lists every entry, files and folders alike, sorted by path. Tests can then rely on
// record-0001.xml coming before record-0002.xml and index documents by position. A folder that
// does not exist gives an empty list instead of letting directory_iterator throw.
std::vector<std::filesystem::path> documentsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  if (!std::filesystem::exists(folder)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The schema a document names by its root element; "" for RDF (well-formedness only).
std::string schemaOf(const std::string& document) {
  // Plain substring searches over the whole document, checked in this order, so the first root
  // name found decides the schema.
  if (document.find("<marc:collection") != std::string::npos) return "MARC21slim.xsd";
  if (document.find("<modsCollection") != std::string::npos) return "mods-3-2.xsd";
  if (document.find("<madsCollection") != std::string::npos) return "mads-1-0.xsd";
  if (document.find("<oai_dc:dc") != std::string::npos) return "oai_dc.xsd";
  return {};
}

// xmllint's messages other than the line saying that the file validates.
std::string lintMessages(const std::filesystem::path& file) {
  // Runs xmllint with the schema the document names. Every non-empty output line is kept except
  // the one containing " validates".
  const auto check = xml_test::xmllint(file, schemaOf(xml_test::readFile(file)));
  std::string messages;
  std::istringstream lines(check.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find(" validates") == std::string::npos) messages += line + "\n";
  // A failing status with no other output still yields non-empty text, so tests that compare with
  // "" fail.
  if (check.status != 0 && messages.empty()) messages = "status " + std::to_string(check.status);
  return messages;
}

}  // namespace

// ---- Broken files ------------------------------------------------------------------------------

TEST(XmlExport, ARecordThatDoesNotLoadIsNamedWithItsOffsetAndTheOthersAreWritten) {
  const auto folder = xml_test::tempFolder();
  // Record 3 is "00005", too short to be a record. Every form 0 to 5 must end with status 2 and
  // name record 3 at the octet where it starts, which is twice the length of one good record. The
  // two good documents must still be written.
  const std::string good = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "g"}, {"245", "10$aGood."}});
  const std::string file = (folder / "cut.mrc").string();
  xml_test::writeFile(file, good + good + "00005");
  for (int form = 0; form <= 5; ++form) {
    const auto out = folder / std::to_string(form);
    const auto result = xml_test::renderFile(form, file, out);
    EXPECT_EQ(WEXITSTATUS(result.status), 2) << form << result.output;
    EXPECT_NE(result.output.find("record 3 at octet " + std::to_string(2 * good.size())), std::string::npos)
        << form << result.output;
    EXPECT_EQ(documentsIn(out).size(), 2u) << form;
  }
  std::filesystem::remove_all(folder);
}

// A folder of an earlier run with more records: its documents go, every other file stays; a file
// that holds no record leaves the folder as it was.
TEST(XmlExport, TheDocumentsOfAnEarlierRunDoNotStayBesideTheNewOnes) {
  const auto folder = xml_test::tempFolder();
  const std::string good = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "g"}, {"245", "10$aGood."}});
  const std::string three = (folder / "three.mrc").string(), one = (folder / "one.mrc").string();
  xml_test::writeFile(three, good + good + good);
  xml_test::writeFile(one, good);
  const auto out = folder / "out";
  // The first run writes three documents, record-0001.xml to record-0003.xml. The files added next
  // resemble document names but differ in case, padding, suffix or digits.
  ASSERT_EQ(WEXITSTATUS(xml_test::renderFile(0, three, out).status), 0);
  // A folder bearing a document's name must survive the next run. Only the run's own documents are
  // expected to go.
  std::filesystem::create_directories(out / "record-0009.xml");  // a folder, not a document
  const std::vector<std::string> kept = {"notes.txt", "record-1.xml", "record-0001.xml.bak", "Record-0002.xml",
                                         "record-00a1.xml"};
  for (const std::string& name : kept) xml_test::writeFile((out / name).string(), "kept");
  // A five-digit name is expected to be removed with the earlier run's documents, unlike
  // record-1.xml, which is kept.
  xml_test::writeFile((out / "record-12345.xml").string(), "of an earlier run");

  const std::string empty = (folder / "empty.mrc").string();
  xml_test::writeFile(empty, "");
  // An input with no record ends with status 1 and removes nothing, so record-0003.xml from the
  // first run is still there.
  EXPECT_EQ(WEXITSTATUS(xml_test::renderFile(0, empty, out).status), 1);
  EXPECT_TRUE(std::filesystem::exists(out / "record-0003.xml"));

  ASSERT_EQ(WEXITSTATUS(xml_test::renderFile(0, one, out).status), 0);
  std::vector<std::string> names;
  for (const auto& path : documentsIn(out)) names.push_back(path.filename().string());
  // The order is byte order of the full paths. "Record-0002.xml" comes first because upper-case
  // 'R' sorts before the lower-case names. record-0002.xml, record-0003.xml and record-12345.xml
  // are gone.
  EXPECT_EQ(names, (std::vector<std::string>{"Record-0002.xml", "notes.txt", "record-0001.xml", "record-0001.xml.bak",
                                             "record-0009.xml", "record-00a1.xml", "record-1.xml"}));
  for (const std::string& name : kept) EXPECT_EQ(xml_test::readFile(out / name), "kept") << name;
  std::filesystem::remove_all(folder);
}

// A document the disk cannot take whole (a file-size limit of 1 KiB in the child, its signal
// ignored, so the write fails as on a full disk): it is removed, named with the system's reason,
// and the run ends with status 1; the documents before it stay whole.
TEST(XmlExport, ADocumentThatCannotBeWrittenWholeIsRemovedAndItsReasonNamed) {
  const auto folder = xml_test::tempFolder();
  const std::vector<IsoField> small = {{"001", "s"}, {"245", "10$aSmall."}};
  auto titled = [](std::size_t length) { return std::vector<IsoField>{{"001", "t"}, {"245", "10$a" + std::string(length, 'x')}}; };
  const struct {
    const char* name;
    std::vector<std::vector<IsoField>> records;
    // Counted from 1, like the document names. The documents before it, failing - 1 of them, must
    // stay whole.
    int failing;  // the record whose document cannot be written
  } cases[] = {
      {"a document the write buffer holds, failing when flushed", {titled(2000)}, 1},
      {"a document larger than the buffer, after one written", {small, titled(9000), small}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (folder / "records.mrc").string();
    xml_test::writeFile(file, isoFile(c.records));
    const auto whole = folder / "whole", limited = folder / "limited";
    // An unlimited run writes reference copies. Each document kept by the limited run is compared
    // with these octet for octet.
    ASSERT_EQ(WEXITSTATUS(xml_test::renderFile(0, file, whole).status), 0);
    std::filesystem::create_directories(limited);
    // In `bash -c`, the first argument after the script becomes $0 and the second $1. That is why
    // the file and folder are passed as "$0" and "$1". Ignoring XFSZ makes the oversized write
    // fail with EFBIG instead of killing the tool.
    const auto result = xml_test::run("bash -c " + xml_test::quoted("ulimit -f 1 && trap \"\" XFSZ && exec " +
                                                                    std::string(CORVEX_XML_TOOL) + " 0 \"$0\" \"$1\"") +
                                      " " + xml_test::quoted(file) + " " + xml_test::quoted(limited.string()));
    // Shows the process ended through exit and was not stopped by the file-size signal.
    EXPECT_TRUE(WIFEXITED(result.status)) << result.output;
    EXPECT_EQ(WEXITSTATUS(result.status), 1) << result.output;
    char name[32];
    // The name is padded to four digits, so failing 2 gives record-0002.xml. The message must
    // carry that full path and the text of strerror(EFBIG).
    std::snprintf(name, sizeof name, "record-%04d.xml", c.failing);
    EXPECT_NE(result.output.find("corvex-xml: cannot write " + (limited / name).string() + ": " + std::strerror(EFBIG)),
              std::string::npos)
        << result.output;
    const auto kept = documentsIn(limited);
    // The first case keeps no document. The second keeps only the small record's document.
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(c.failing - 1));
    for (const auto& document : kept)
      EXPECT_EQ(xml_test::readFile(document), xml_test::readFile(whole / document.filename())) << document;
    std::filesystem::remove_all(whole);
    std::filesystem::remove_all(limited);
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, AFileEndingInsideARecordNamesItAndAnUnreadableFileIsStatus1) {
  const auto folder = xml_test::tempFolder();
  const std::string good = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "g"}, {"245", "10$aGood."}});
  const std::string file = (folder / "short.mrc").string();
  // The second record is the good record's first 40 octets and begins at octet good.size(). The
  // first record must still be written, with status 2.
  xml_test::writeFile(file, good + good.substr(0, 40));
  auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 2) << result.output;
  EXPECT_NE(result.output.find("record 2 at octet " + std::to_string(good.size())), std::string::npos) << result.output;
  EXPECT_EQ(documentsIn(folder / "out").size(), 1u);
  // A missing input file is status 1, not the status 2 of a damaged record.
  result = xml_test::renderFile(0, (folder / "missing.mrc").string(), folder / "none");
  EXPECT_EQ(WEXITSTATUS(result.status), 1) << result.output;
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, ASegmentedRecordThatCannotBeFollowedIsNamedOnce) {
  // Two segmented records, the first one's first segment 10 octets shorter than its length.
  const auto folder = xml_test::tempFolder();
  const std::string a = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "a"}, {"245", "10$aFirst record."}});
  const std::string b = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "b"}, {"245", "10$aSecond."}});
  // Builds a five-octet header: the one-digit code, then four digits giving the data length plus
  // the header itself. 40 octets of data with code 1 give "10045". The six-character buffer holds
  // those five characters and the terminator.
  const auto segment = [](int code, const std::string& data) {
    char header[6];
    std::snprintf(header, sizeof header, "%d%04zu", code, data.size() + 5);
    return header + data;
  };
  const std::string first = segment(1, a.substr(0, 40));
  const std::string file = (folder / "damaged.seg.mrc").string();
  // Cutting 10 octets from the first segment makes its declared length reach 10 octets into the
  // next segment's header. Only record 1, at octet 0, may be named; record 2 must not appear in
  // the output, and one document is still written.
  xml_test::writeFile(file, first.substr(0, first.size() - 10) + segment(3, a.substr(40)) + segment(0, b));
  const auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 2) << result.output;
  EXPECT_NE(result.output.find("record 1 at octet 0"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("record 2"), std::string::npos) << result.output;
  EXPECT_EQ(documentsIn(folder / "out").size(), 1u);
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, IndicatorsMarcxmlCannotHoldAreBlankedAndNamedWithTheRecord) {
  // MARCXML holds digits, small letters and blanks, and so does the record; any other indicator
  // octet is kept as a blank and named.
  const auto folder = xml_test::tempFolder();
  // The 245's second indicator is a non-ASCII octet and the 246's first is an upper-case "X". The
  // 019's "x" and the 650's "a" are small letters.
  const std::string odd = marc_test::isoRecord(
      marc_test::kBookLeader,
      {{"001", "o"}, {"019", "x $a1"}, {"245", "1\xB2$aOdd."}, {"246", "X1$aOther."}, {"650", "a0$aArt."}});
  const std::string good = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "g"}, {"245", "10$aGood."}});
  const std::string file = (folder / "indicators.mrc").string();
  xml_test::writeFile(file, good + odd);
  const auto result = xml_test::renderFile(0, file, folder / "out");
  // Status 0: an indicator written as a blank does not count as a failed record.
  EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.output;
  // Every message for the second record starts with this prefix. Its offset is the length of the
  // good record before it.
  const std::string at = "corvex-xml: record 2 at octet " + std::to_string(good.size()) + ": ";
  EXPECT_NE(result.output.find(at + "field 245 indicator 2 (0xB2) written as a blank\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(at + "field 246 indicator 1 (0x58) written as a blank\n"), std::string::npos)
      << result.output;
  // Only those two: the small letters are written as they are.
  std::size_t named = 0;
  // Counts occurrences by restarting the search one octet past each match.
  for (std::size_t p = result.output.find("as a blank"); p != std::string::npos; p = result.output.find("as a blank", p + 1))
    ++named;
  EXPECT_EQ(named, 2u) << result.output;
  const auto documents = documentsIn(folder / "out");
  ASSERT_EQ(documents.size(), 2u);
  // In name order, the second document is the one for the record with odd indicators.
  const std::string document = xml_test::readFile(documents[1]);
  for (const char* element : {"tag=\"019\" ind1=\"x\" ind2=\" \"", "tag=\"245\" ind1=\"1\" ind2=\" \"",
                              "tag=\"246\" ind1=\" \" ind2=\"1\"", "tag=\"650\" ind1=\"a\" ind2=\"0\""})
    EXPECT_NE(document.find(element), std::string::npos) << element;
  EXPECT_EQ(lintMessages(documents[1]), "");
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, FieldsADamagedDirectoryLeadsToOneOctetOffAreWrittenAndTheDamageNamed) {
  // The 245 holds one octet more than its entry gives: the 260's and 650's entries start on the
  // terminator before them. The fields are written with their own indicators, and the record is
  // named with its directory's faults, not with indicators it did not write.
  const auto folder = xml_test::tempFolder();
  // Directory entries are 12 octets each and start after the 24-octet leader. Entry 0 (001) is at
  // 24, entry 1 (245) at 36 and entry 2 (260) at 48, hence the substrings in the expected message.
  const std::string shifted = marc_test::isoRecordWithLengthOff(
      marc_test::kBookLeader, {{"001", "s"}, {"245", "10$aTitle."}, {"260", "  $aPlace :$bPub."}, {"650", " 0$aArt."}},
      1, -1);
  const std::string file = (folder / "shifted.mrc").string();
  xml_test::writeFile(file, shifted);
  const auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.output;
  // Even though the 260's and 650's data start one octet early, no message mentions indicators.
  EXPECT_EQ(result.output.find("indicator"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("corvex-xml: record 1 at octet 0: Field 245 (directory entry " + shifted.substr(36, 12) +
                               ") does not end with end-of-field character; field 260 (directory entry " +
                               shifted.substr(48, 12) + ") begins with the end-of-field character of the field before it"),
            std::string::npos)
      << result.output;
  const auto documents = documentsIn(folder / "out");
  ASSERT_EQ(documents.size(), 1u);
  const std::string document = xml_test::readFile(documents[0]);
  for (const char* element : {"<marc:subfield code=\"a\">Title.</marc:subfield>", "tag=\"260\" ind1=\" \" ind2=\" \"",
                              "<marc:subfield code=\"b\">Pub.</marc:subfield>", "tag=\"650\" ind1=\" \" ind2=\"0\"",
                              "<marc:subfield code=\"a\">Art.</marc:subfield>"})
    EXPECT_NE(document.find(element), std::string::npos) << element;
  EXPECT_EQ(lintMessages(documents[0]), "");
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, ARecordWithARecordTerminatorInsideAFieldIsWrittenWholeAndTheDamageNamed) {
  // The record's length is right and it ends on its terminator: the stray one in the 500 is
  // left out of its text, and the record is named with it.
  const auto folder = xml_test::tempFolder();
  // The stray octet inside the 500 splits it into two subfields, which must appear as "Part one"
  // and "Part two.".
  const std::string record = marc_test::isoRecord(
      marc_test::kBookLeader, {{"001", "rt1"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1D$aPart two."}, {"650", " 0$aArt."}});
  const std::string file = (folder / "stray.mrc").string();
  xml_test::writeFile(file, record);
  const auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.output;
  // The whole output must be exactly this one message plus the count line. The 500's directory
  // entry is the third, at octet 48.
  EXPECT_EQ(result.output, "corvex-xml: record 1 at octet 0: Field 500 (directory entry " + record.substr(48, 12) +
                               ") holds end-of-record character within the field\n1 document(s) written\n");
  const auto documents = documentsIn(folder / "out");
  ASSERT_EQ(documents.size(), 1u);
  const std::string document = xml_test::readFile(documents[0]);
  for (const char* element : {"<marc:controlfield tag=\"001\">rt1</marc:controlfield>",
                              "<marc:subfield code=\"a\">Part one</marc:subfield>",
                              "<marc:subfield code=\"a\">Part two.</marc:subfield>",
                              "<marc:subfield code=\"a\">Art.</marc:subfield>"})
    EXPECT_NE(document.find(element), std::string::npos) << element;
  EXPECT_EQ(lintMessages(documents[0]), "");
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, AFileWithoutAnyRecordSaysSo) {
  const auto folder = xml_test::tempFolder();
  // Three inputs that hold no record: an empty file, ten digits, and 300 letters followed by a
  // short line. Each must give status 1 and exactly one message.
  for (const std::string& content : {std::string(), std::string("0123456789"), std::string(300, 'x') + " 1999\n"}) {
    const std::string file = (folder / "none.mrc").string();
    xml_test::writeFile(file, content);
    const auto result = xml_test::renderFile(0, file, folder / "out");
    EXPECT_EQ(WEXITSTATUS(result.status), 1) << result.output;
    EXPECT_EQ(result.output, "corvex-xml: no MARC record in " + file + "\n") << content.size();
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, AnUnknownFormOrCharacterSetIsAUsageErrorBeforeAnythingIsRead) {
  const auto folder = xml_test::tempFolder();
  const std::string file = (folder / "one.mrc").string();
  xml_test::writeFile(file, isoFile({{{"001", "a"}, {"245", "10$aFine."}}}));
  const std::string tool = xml_test::quoted(CORVEX_XML_TOOL);
  // Forms 6, 9 and 10 lie outside 0 to 5, and a fourth argument of "X" or "UTF8" is refused.
  for (const std::string& arguments : {"6 " + xml_test::quoted(file) + " out", "9 " + xml_test::quoted(file) + " out",
                                      "10 " + xml_test::quoted(file) + " out", "1 " + xml_test::quoted(file) + " out X",
                                      "1 " + xml_test::quoted(file) + " out UTF8"}) {
    SCOPED_TRACE(arguments);
    // Runs inside the temporary folder, so a relative "out" created by mistake would show up
    // there. None may appear.
    const auto result = xml_test::run("cd " + xml_test::quoted(folder.string()) + " && " + tool + " " + arguments);
    EXPECT_EQ(WEXITSTATUS(result.status), 1) << result.output;
    EXPECT_NE(result.output.find("usage: corvex-xml FORM"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, ARecordAFormDoesNotRenderIsNamedWithWhy) {
  const auto folder = xml_test::tempFolder();
  const std::string file = (folder / "kinds.mrc").string();
  std::string blankType = marc_test::kBookLeader;
  blankType[6] = ' ';
  // Record 2 has leader/06 "x" and record 3 has a blank leader/06. Each listed form writes only
  // record 1 and names the other two with the reason.
  xml_test::writeFile(file, isoFile({{{"001", "b"}, {"245", "10$aBook."}}}) +
                                isoFile({{{"001", "h"}, {"852", "0 $aX"}}}, "00000nx  a2200000 i 4500") +
                                isoFile({{{"001", "z"}, {"245", "10$aNo type."}}}, blankType));
  struct Case {
    int form;
    std::string holdings, blank;
  } cases[] = {
      {1, "MODS does not render a holdings record", "MODS does not render a record whose leader/06 is \" \"\n"},
      {2, "Dublin Core does not render a holdings record", "Dublin Core does not render a record whose leader/06"},
      {4, "OAI Dublin Core does not render a holdings record", "OAI Dublin Core does not render a record whose"},
      {5, "MODS does not render a holdings record", "MODS does not render a record whose leader/06 is \" \"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const auto out = folder / std::to_string(c.form);
    const auto result = xml_test::renderFile(c.form, file, out);
    EXPECT_EQ(WEXITSTATUS(result.status), 2) << result.output;
    EXPECT_NE(result.output.find("record 2 at octet "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("not written: " + c.holdings + "\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("record 3 at octet "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("not written: " + c.blank), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("1 document(s) written"), std::string::npos) << result.output;
    EXPECT_EQ(documentsIn(out).size(), 1u);
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, ARecordMarcXmlCannotHoldIsReportedAndNotWritten) {
  const auto folder = xml_test::tempFolder();
  const std::string file = (folder / "odd.mrc").string();
  std::string oddLeader = marc_test::kBookLeader;
  oddLeader[6] = '#';
  // Record 2 has a subfield code octet after its delimiter that MARCXML cannot hold, and record 3
  // has "#" at leader/06. Both are named and only record 1 is written, with status 2.
  xml_test::writeFile(file, isoFile({{{"001", "a"}, {"245", "10$aFine."}}}) +
                                isoFile({{{"001", "b"}, {"245", "10$aT$\x01odd code"}}}) +
                                isoFile({{{"001", "c"}, {"245", "10$aLeader."}}}, oddLeader));
  const auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 2) << result.output;
  for (int n : {2, 3}) EXPECT_NE(result.output.find("record " + std::to_string(n) + " at"), std::string::npos) << n;
  EXPECT_EQ(documentsIn(folder / "out").size(), 1u);
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, AShortLeaderRaisesTheRecordsOwnErrorAndRendersNothing) {
  Utf8MarcRecordClass r;
  // A five-octet string cannot load. The error text is set, GetLeaderValue must throw
  // platform::Error with source "MarcClass", and every form must render the empty string.
  r.setMarcRecordIn("00005");
  EXPECT_FALSE(r.IsMarcErrorText().empty());
  try {
    (void)r.GetLeaderValue(6, 1);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.source(), "MarcClass");
  }
  for (int form = 0; form <= 5; ++form) EXPECT_EQ(r.XMLRecordOut(form), "") << form;
  // A string long enough for a leader that fails the load is no record either.
  r.setMarcRecordIn("[Section]\nKey=Value\n; note\nOther = two words\n[Empty]\n");
  EXPECT_FALSE(r.IsMarcErrorText().empty());
  for (int form = 0; form <= 5; ++form) EXPECT_EQ(r.XMLRecordOut(form), "") << form;
}

// ---- Characters and order ------------------------------------------------------------------------

TEST(XmlExport, AUtf8RecordKeepsItsCharactersInEveryForm) {
  // Each multi-octet sequence in `kept`, separated by "|", must come back unchanged in every form.
  // The sequence that ends the 245 is expected in place of the one written, in every form.
  const std::string kept = "\xC2\xA0|\xE2\x80\x99|\xE2\x80\x93|\xCA\xBE|\xE6\xBC\xA2|\xC3\x9F";
  const auto folder = xml_test::tempFolder();
  const std::string file = (folder / "chars.mrc").string();
  xml_test::writeFile(file, isoFile({{{"001", "c"},
                                      {"008", "020805s2002    nyu    j      000 1 eng  "},
                                      {"245", "10$aT " + kept + " \xE2\x81\xB0"},
                                      {"500", "  $aN " + kept}}}));
  for (int form = 0; form <= 5; ++form) {
    const auto out = folder / std::to_string(form);
    const auto result = xml_test::renderFile(form, file, out);
    ASSERT_EQ(WEXITSTATUS(result.status), 0) << result.output;
    const auto documents = documentsIn(out);
    ASSERT_EQ(documents.size(), 1u) << form;
    const std::string document = xml_test::readFile(documents[0]);
    EXPECT_NE(document.find("T " + kept + " \xC2\xB0"), std::string::npos) << form << "\n" << document;
    // The 500 note is checked only in forms other than 2 and 4.
    if (form != 2 && form != 4) {
      EXPECT_NE(document.find("N " + kept), std::string::npos) << form << "\n" << document;
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlExport, TheFilesOrderOfFieldsAndSubfieldsIsKept) {
  const auto folder = xml_test::tempFolder();
  const std::string file = (folder / "order.mrc").string();
  // The fields are given out of tag order, and the 040's subfields run a, e, c. The document must
  // keep both orders and leave out the field tagged "000".
  xml_test::writeFile(file, isoFile({{{"001", "o"},
                                      {"500", "  $aNote first."},
                                      {"000", "  $aNo tag."},
                                      {"040", "  $aDLC$erda$cDLC"},
                                      {"245", "10$aTitle."},
                                      {"506", "  $5DLC$aOpen."}}}));
  const auto result = xml_test::renderFile(0, file, folder / "out");
  ASSERT_EQ(WEXITSTATUS(result.status), 0) << result.output;
  const std::string document = xml_test::readFile(documentsIn(folder / "out").at(0));
  std::size_t at = 0;
  for (const std::string text : {"tag=\"500\"", "tag=\"040\"", "code=\"a\">DLC", "code=\"e\">rda", "code=\"c\">DLC",
                                 "tag=\"245\"", "tag=\"506\"", "code=\"5\">DLC", "code=\"a\">Open."}) {
    // Each search starts at the previous match, so each string must occur at or after the one
    // before it.
    const std::size_t found = document.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << document;
    at = found;
  }
  EXPECT_EQ(document.find("tag=\"000\""), std::string::npos) << document;
  std::filesystem::remove_all(folder);
}

// ---- Schemas -------------------------------------------------------------------------------------

TEST(XmlExport, EverySampleRecordInEveryFormPassesItsSchemaWithoutAMessage) {
  // Skips the test instead of failing it when xmllint is absent.
  if (!xml_test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  const auto folder = xml_test::tempFolder();
  const std::string authorities = (folder / "authority-file.mrc").string();
  // The authority sample is a MARC text file, converted to a file of record strings first.
  xml_test::writeFile(authorities, isoFileOfMarcText(kSamples + "authority-file.txt"));
  std::vector<std::string> files = {authorities};
  for (const std::string name : {"ansel-test-records.marc8.mrc", "ansel-test-records.utf8.mrc", "one-novel.mrc",
                                 "two-novels.mrc"})
    files.push_back(kSamples + name);
  int documents = 0;
  for (const std::string& file : files) {
    for (int form = 0; form <= 5; ++form) {
      // One output folder per file and form, named after the file with "-" and the form number.
      const auto out = folder / (std::filesystem::path(file).filename().string() + "-" + std::to_string(form));
      const auto result = xml_test::renderFile(form, file, out);
      // Dublin Core renders no authority record, and names each it leaves out.
      const bool skipsRecords = file == authorities && (form == 2 || form == 4);
      EXPECT_EQ(WEXITSTATUS(result.status), skipsRecords ? 2 : 0) << file << " " << form << "\n" << result.output;
      for (const auto& document : documentsIn(out)) {
        ++documents;
        EXPECT_EQ(lintMessages(document), "") << document;
      }
    }
  }
  // More than 100 documents must have been checked, so a run that writes almost nothing cannot
  // pass silently.
  EXPECT_GT(documents, 100);
  std::filesystem::remove_all(folder);
}

// ---- The record after a rendering ------------------------------------------------------------

TEST(XmlExport, EveryFormLeavesTheRecordOctetForOctetAsItWas) {
  struct Case {
    std::string name;
    std::string set;
    std::vector<IsoField> fields;
    std::string leader = marc_test::kBookLeader;
  };
  const std::string f008 = "020805s2002    nyu    j      000 1 eng  ";
  // The cases put tabs in fields and a 0xFF octet in records with output sets "V", "M" and "O".
  // The last case is an authority record, so MADS output is covered too.
  const std::vector<Case> cases = {
      {"tab in 245 $a", "U", {{"001", "t"}, {"008", f008}, {"245", "10$aNorthanger\tAbbey /$cJ. Austen."},
                              {"246", "30$aAbbey\tlabel"}, {"650", " 0$aNovels\tx$vFiction."},
                              {"700", "1 $aAusten, Jane.$tSelected\tworks."}}},
      {"0xFF in a V 500", "V", {{"001", "v"}, {"008", f008}, {"245", "10$aT\xE9te."}, {"500", "  $aBad \xFF octet."}}},
      {"0xFF in an M 500", "M", {{"001", "m"}, {"008", f008}, {"245", "10$aT\xE2" "ete."}, {"500", "  $aBad \xFF."}}},
      {"0xFF in an O 500", "O", {{"001", "o"}, {"008", f008}, {"245", "10$aT."}, {"500", "  $aBad \xFF."}}},
      {"MADS of an authority record with a tab", "U",
       {{"001", "a"}, {"008", "020805n| azannaabn          |a aaa      "}, {"100", "1 $aName,\tx$d1900-"},
        {"400", "1 $aOther\tform"}},
       "00000nz  a2200000n  4500"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.setHandleBaseUrl("");
    xml_test::load(r, c.fields, c.set, c.leader);
    ASSERT_TRUE(r.IsMarcErrorText().empty()) << c.name;
    // Positions the field pointer on the 245. A rendering that moves it, or changes the record
    // string or output set, shows up in the checks below.
    r.FldFindFirst("245", "");
    const std::int16_t field = r.FldPointer();
    const std::string before = r.MarcRecordOut();
    const std::string setBefore = r.CharacterSetOut();
    for (int form = 0; form <= 5; ++form) {
      (void)r.XMLRecordOut(form);
      EXPECT_EQ(r.MarcRecordOut(), before) << c.name << " form " << form;
      EXPECT_EQ(r.CharacterSetOut(), setBefore) << c.name << " form " << form;
      EXPECT_EQ(r.FldPointer(), field) << c.name << " form " << form;
    }
  }
}

TEST(XmlExport, FieldsMarcXmlCannotHoldAreLeftOutAndNamedWithTheRecord) {
  // A tag of mixed case, and fields of letters that came as control fields (no indicators,
  // no delimiter): the document of the rest, each named; a control field has no indicators.
  const auto folder = xml_test::tempFolder();
  const std::string good = marc_test::isoRecord(marc_test::kBookLeader, {{"001", "g"}, {"245", "10$aGood."}});
  // "Cat" is a mixed-case tag. "FMT" and "SYS" have letter tags and control-field data. "CAT" is
  // all upper case with indicators and a delimiter, so it is written.
  const std::string letters = marc_test::isoRecord(
      marc_test::kBookLeader,
      {{"001", "l"}, {"245", "10$aDogs."}, {"Cat", "  $aJoe"}, {"FMT", "BK"}, {"SYS", "000123456"}, {"CAT", "  $aX"}});
  const std::string file = (folder / "letters.mrc").string();
  xml_test::writeFile(file, good + letters);
  const auto result = xml_test::renderFile(0, file, folder / "out");
  EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.output;
  const std::string at = "corvex-xml: record 2 at octet " + std::to_string(good.size()) + ": field ";
  // The output must be exactly the three left-out messages in field order, followed by the count
  // of two documents.
  EXPECT_EQ(result.output, at + "Cat left out: MARCXML holds no tag of mixed case\n" + at +
                               "FMT left out: MARCXML holds a control field only under a tag 001-009\n" + at +
                               "SYS left out: MARCXML holds a control field only under a tag 001-009\n" +
                               "2 document(s) written\n");
  const auto documents = documentsIn(folder / "out");
  ASSERT_EQ(documents.size(), 2u);
  const std::string document = xml_test::readFile(documents[1]);
  EXPECT_NE(document.find("tag=\"CAT\""), std::string::npos);
  EXPECT_EQ(document.find("tag=\"SYS\""), std::string::npos);
  EXPECT_EQ(lintMessages(documents[1]), "");
  std::filesystem::remove_all(folder);
}
