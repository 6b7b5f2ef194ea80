// corvex-xml: renders each record of a MARC file as an XML document.
//   corvex-xml FORM MARC-FILE OUTPUT-FOLDER [CHARACTER-SET]
// FORM is the form number of Utf8MarcRecordClass::XMLRecordOut (0 MARCXML, 1 and 3 MODS or
// MADS, 2 Dublin Core in RDF, 4 OAI Dublin Core, 5 MODS for an image collection). Record n of
// the file is written to OUTPUT-FOLDER/record-n.xml (n from 1, four digits); a record the form
// does not render writes no file. The records are loaded in CHARACTER-SET ("M", "O", "V" or
// "U"), by default the one the file's records show, keeping the file's order of fields and
// subfields and a UTF-8 record's characters as they are.
// A record that does not load, or that MARCXML cannot hold, is named on standard error with
// its number and octet offset and is not written; the others are. Exit status: 0, 2 when any
// record was not written for that reason, 1 when the file cannot be read, holds no MARC record
// or a document is not saved.
#include <cstdio>
#include <exception>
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
  return 1;
}

// The per-user preferences the record reads: the decomposition after a UTF-8 load is bypassed.
std::string bypassDecomposition(std::string_view, std::string_view, std::string_view name) {
  return name == "BypassAutoDecompose" ? "TRUE" : "";
}

// Loads in the file's order: one input-order rule for every format group (a tag outside it takes
// the same place), and no subfield moved.
void keepFileOrder(Utf8MarcRecordClass& r) {
  for (const char* format : {"A", "B", "H", "X"}) {
    r.ClearFldOrder(format);
    r.SetFldOrder(format, "001", "999", 9);
  }
  r.setIgnoreSfdOrder(true);
}

void reportRecord(std::int32_t number, std::uint64_t offset, const std::string& reason) {
  std::cerr << "corvex-xml: record " << number << " at octet " << offset << " not written: " << reason << "\n";
}

int run(std::int32_t form, const char* fileName, const std::filesystem::path& folder, const std::string* setArg) {
  Utf8MarcFileClass file;
  file.OpenFile(fileName);
  if (file.EndOfFile()) {
    // A file too short to hold a record opens as none at all; say which it is.
    std::error_code ec;
    const bool readable =
        std::filesystem::is_regular_file(fileName, ec) && std::ifstream(fileName, std::ios::binary).good();
    std::cerr << "corvex-xml: " << (readable ? "no MARC record in " : "cannot read ") << fileName << "\n";
    return 1;
  }
  const std::string set = setArg != nullptr ? *setArg : file.CharacterizeCharacterSet();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  Utf8MarcRecordClass r;
  r.setPreferenceReader(&bypassDecomposition);
  r.setKeepRightHalfRing(true);
  keepFileOrder(r);

  int written = 0;
  bool anyFailed = false;
  std::string record;
  for (;;) {
    if (!file.ReadNextRecord(record)) {
      if (file.ReadFailed()) {
        reportRecord(file.RecordIndex() + 1, file.RecordOffset(), "the file ends inside the record");
        anyFailed = true;
      }
      break;
    }
    const std::int32_t number = file.RecordIndex();
    if (!file.RecordDamage().empty()) {
      reportRecord(number, file.RecordOffset(), file.RecordDamage());
      anyFailed = true;
      continue;
    }
    std::string document;
    try {
      r.setCharacterSetIn(set);
      r.setCharacterSetOut(set);
      r.setMarcRecordIn(record);
      if (!r.IsMarcErrorText().empty()) {
        reportRecord(number, file.RecordOffset(), r.IsMarcErrorText());
        anyFailed = true;
        continue;
      }
      document = r.XMLRecordOut(form);
      if (document.empty() && form == 0) {
        reportRecord(number, file.RecordOffset(),
                     "MARCXML cannot hold its leader, a tag, an indicator or a subfield code");
        anyFailed = true;
        continue;
      }
      if (document.empty() && r.MarcRecordFormat() == "A" && (form == 1 || form == 3 || form == 5)) {
        reportRecord(number, file.RecordOffset(), "MADS needs a heading (1XX) that it can hold");
        anyFailed = true;
        continue;
      }
    } catch (const std::exception& e) {
      reportRecord(number, file.RecordOffset(), e.what());
      anyFailed = true;
      continue;
    }
    if (document.empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "record-%04d.xml", static_cast<int>(number));
    std::ofstream out(folder / name, std::ios::binary);
    out << document;
    if (!out) {
      std::cerr << "corvex-xml: cannot write " << (folder / name).string() << "\n";
      return 1;
    }
    ++written;
  }
  if (file.RecordIndex() == 0 && !anyFailed) {
    std::cerr << "corvex-xml: no MARC record in " << fileName << "\n";
    return 1;
  }
  std::cout << written << " document(s) written\n";
  return anyFailed ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string formText = argv[1];
  if (formText.empty() || formText.find_first_not_of("0123456789") != std::string::npos || formText.size() > 2)
    return usage();
  try {
    const std::string set = argc == 5 ? std::string(argv[4]) : std::string();
    return run(std::stoi(formText), argv[2], argv[3], argc == 5 ? &set : nullptr);
  } catch (const std::exception& e) {
    std::cerr << "corvex-xml: " << e.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << "corvex-xml: unknown error\n";
    return 1;
  }
}
