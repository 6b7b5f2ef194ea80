// corvex-xml: renders each record of a MARC file as an XML document.
//   corvex-xml FORM MARC-FILE OUTPUT-FOLDER [CHARACTER-SET]
// FORM is the form number of Utf8MarcRecordClass::XMLRecordOut (0 MARCXML, 1 and 3 MODS or
// MADS, 2 Dublin Core in RDF, 4 OAI Dublin Core, 5 MODS for an image collection). Record n of
// the file is written to OUTPUT-FOLDER/record-n.xml (n from 1, four digits); a record the form
// does not render writes no file. The records are loaded in CHARACTER-SET ("M", "O", "V" or
// "U"), by default the one the file's records show.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

int usage() {
  std::cerr << "usage: corvex-xml FORM MARC-FILE OUTPUT-FOLDER [CHARACTER-SET]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string formText = argv[1];
  if (formText.empty() || formText.find_first_not_of("0123456789") != std::string::npos || formText.size() > 2)
    return usage();
  const std::int32_t form = std::stoi(formText);
  const std::filesystem::path folder = argv[3];

  Utf8MarcFileClass file;
  file.OpenFile(argv[2]);
  if (file.EndOfFile()) {
    std::cerr << "corvex-xml: cannot read " << argv[2] << "\n";
    return 1;
  }
  const std::string set = argc == 5 ? std::string(argv[4]) : file.CharacterizeCharacterSet();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  int written = 0;
  try {
    std::string record;
    while (file.ReadNextRecord(record)) {
      Utf8MarcRecordClass r;
      r.setCharacterSetIn(set);
      r.setCharacterSetOut(set);
      r.setMarcRecordIn(record);
      const std::string document = r.XMLRecordOut(form);
      if (document.empty()) continue;
      char name[32];
      std::snprintf(name, sizeof name, "record-%04d.xml", static_cast<int>(file.RecordIndex()));
      std::ofstream out(folder / name, std::ios::binary);
      out << document;
      if (!out) {
        std::cerr << "corvex-xml: cannot write " << (folder / name).string() << "\n";
        return 1;
      }
      ++written;
    }
  } catch (const platform::Error& e) {
    std::cerr << "corvex-xml: " << e.what() << "\n";
    return 1;
  }
  std::cout << written << " document(s) written\n";
  return 0;
}
