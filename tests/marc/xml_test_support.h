#pragma once
// Helpers shared by the XML rendering tests: the private element builder, records built from
// fields, files, xmllint and the command-line entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"

struct Utf8MarcRecordXmlTestAccess {
  static std::string ElementFromSubfields(Utf8MarcRecordClass& r, const std::string& element, std::int16_t nonfiling,
                                          const std::string& take, const std::string& stop,
                                          const std::string& separator, bool trim, bool dropLabel) {
    return r.XmlElementFromSubfields(element, nonfiling, take, stop, separator, trim, dropLabel);
  }
  static std::string AssembleSubject(Utf8MarcRecordClass& r, const std::string& authority) {
    return r.XmlModsAssembleSubject(authority);
  }
};

namespace xml_test {

// A record loaded from fields in the order given, in the character set given (in and out).
inline void load(Utf8MarcRecordClass& r, const std::vector<marc_test::IsoField>& fields,
                 const std::string& set = "U", std::string leader = marc_test::kBookLeader) {
  if (set != "U") leader[9] = ' ';
  r.setIgnoreSfdOrder(true);
  r.setCharacterSetIn(set);
  r.setCharacterSetOut(set);
  r.setMarcRecordIn(marc_test::isoRecord(leader, fields));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh folder of this test under the system's temporary folder.
inline std::filesystem::path tempFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("corvex-xml-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                                   std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

inline std::string fixtures() { return CORVEX_FIXTURES_DIR; }

// The golden document tests/fixtures/xml/<name>; CORVEX_UPDATE_GOLDEN=1 rewrites it with the
// document given (review the diff before committing).
inline std::string golden(const std::string& name, const std::string& document) {
  // Appended in place: moving a concatenation's temporary out trips gcc 12's -Warray-bounds.
  std::string path = fixtures();
  path += "/xml/";
  path += name;
  if (std::getenv("CORVEX_UPDATE_GOLDEN")) writeFile(path, document);
  return readFile(path);
}

inline bool haveXmllint() { return std::filesystem::exists("/usr/bin/xmllint"); }

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

inline CommandResult run(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  result.status = ::pclose(pipe);
  return result;
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// xmllint on a file, offline through the repository's schema catalog; an empty schema checks
// well-formedness only.
inline CommandResult xmllint(const std::filesystem::path& file, const std::string& schema = {}) {
  std::string command = "XML_CATALOG_FILES=" + quoted(fixtures() + "/schemas/catalog.xml") +
                        " /usr/bin/xmllint --noout --nonet";
  if (!schema.empty()) command += " --schema " + quoted(fixtures() + "/schemas/" + schema);
  return run(command + " " + quoted(file.string()));
}

inline CommandResult xmllintText(const std::string& document, const std::string& schema = {}) {
  static int count = 0;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("corvex-xml-document-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(++count) + ".xml");
  writeFile(file, document);
  CommandResult result = xmllint(file, schema);
  std::filesystem::remove(file);
  return result;
}

// Every message the schema gives for a document (none is expected).
inline std::vector<std::string> unexpectedSchemaMessages(const std::string& document, const std::string& schema) {
  const auto check = xmllintText(document, schema);
  std::vector<std::string> messages;
  std::istringstream lines(check.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find(" validates") == std::string::npos) messages.push_back(line);
  return messages;
}

// The command-line entry: renders every record of a MARC file into a folder.
inline CommandResult renderFile(int form, const std::string& marcFile, const std::filesystem::path& folder) {
  return run(quoted(CORVEX_XML_TOOL) + " " + std::to_string(form) + " " + quoted(marcFile) + " " +
             quoted(folder.string()));
}

}  // namespace xml_test
