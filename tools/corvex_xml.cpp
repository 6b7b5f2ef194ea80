// corvex-xml: renders each record of a MARC file as an XML document.
//   corvex-xml FORM MARC-FILE OUTPUT-FOLDER [CHARACTER-SET]
// FORM is the form number of Utf8MarcRecordClass::XMLRecordOut (0 MARCXML, 1 and 3 MODS or
// MADS, 2 Dublin Core in RDF, 4 OAI Dublin Core, 5 MODS for an image collection). Record n of
// the file is written to OUTPUT-FOLDER/record-n.xml (n from 1, four digits); a record the form
// does not render writes no file. The records are loaded in CHARACTER-SET ("M", "O", "V" or
// "U"), by default the one the file's records show, keeping the file's order of fields and
// subfields and a UTF-8 record's characters as they are.
// The documents of an earlier run in OUTPUT-FOLDER (files named record-NNNN.xml, four digits or
// more) are removed once the file is found to hold a record, so that the folder holds this
// run's documents only; no other file is touched.
// A record that does not load, that MARCXML cannot hold or that the form does not render (MODS
// and MADS: bibliographic and authority records; Dublin Core: bibliographic records) is named on
// standard error with its number, octet offset and why, and is not written; the others are. A
// MARCXML document of a record whose indicator octets the record keeps as blanks (other than a
// digit, a small letter or a blank, which MARCXML holds) is written with blanks there, and the
// record is named with each of them; likewise a field MARCXML holds under no tag (a tag of mixed
// case, a control field of letters) is left out and named. A record whose directory is damaged
// (DirectoryEntryFaults: a field that begins one octet off its entry, holds a terminator, runs
// past the data) is written as the load reads it and named with the faults.
// Exit status: 0, 2 when any record was not written for such a reason, 1 for a FORM outside 0
// to 5 or an unknown CHARACTER-SET (before anything is read), a file that cannot be read or
// holds no MARC record, or a document that is not saved (named with the system's reason and
// removed, never left cut; the documents before it stay).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "marc/directory_entry_faults.h"
#include "marc/field_spans.h"
#include "marc/field_tags.h"
#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

int usage() {
  std::cerr << "usage: corvex-xml FORM MARC-FILE OUTPUT-FOLDER [CHARACTER-SET]\n"
               "FORM: 0 MARCXML, 1 or 3 MODS (MADS for authority records), 2 Dublin Core in RDF,\n"
               "4 OAI Dublin Core, 5 MODS for an image collection; CHARACTER-SET: M, O, V or U\n";
  return 1;
}

// Why a form wrote nothing for a record that loaded, by the kind of record (leader/06).
std::string notRendered(std::int32_t form, const std::string& format, const std::string& leader) {
  const bool bibliographic = format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos;
  if (form == 0) return "MARCXML cannot hold its leader, a tag, an indicator or a subfield code";
  if (format == "A" && form != 2 && form != 4) return "MADS needs a heading (1XX) that it can hold";
  const std::string name = form == 2 ? "Dublin Core" : form == 4 ? "OAI Dublin Core" : "MODS";
  if (bibliographic) return name + " wrote no document for it";
  const std::string kind = format == "A"   ? "an authority record"
                           : format == "H" ? "a holdings record"
                                           : "a record whose leader/06 is \"" +
                                                 (leader.size() > 6 ? leader.substr(6, 1) : std::string()) + "\"";
  return name + " does not render " + kind;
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

// Whether the name is one this program gives a document: "record-", four digits or more, ".xml".
bool isDocumentName(std::string_view name) {
  constexpr std::string_view head = "record-", tail = ".xml";
  if (name.size() < head.size() + 4 + tail.size() || name.substr(0, head.size()) != head ||
      name.substr(name.size() - tail.size()) != tail)
    return false;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the documents of an earlier run from the folder (not a folder, a link or the MARC file
// being read that has such a name); false, with the reason said, when one cannot be removed.
bool removeEarlierDocuments(const std::filesystem::path& folder, const char* marcFile) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return true;  // a folder not made yet, or unreadable: the first write says so
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!isDocumentName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec) ||
        std::filesystem::equivalent(entry.path(), marcFile, ec))
      continue;
    if (!std::filesystem::remove(entry.path(), ec) && ec) {
      std::cerr << "corvex-xml: cannot remove the earlier " << entry.path().string() << ": " << ec.message() << "\n";
      return false;
    }
  }
  return true;
}

// The indicator octets of the loaded record's data fields that the record keeps as blanks (any
// other than a digit, a small letter or a blank), each as "field TAG indicator N (0xHH)", from
// the record's own directory and data, each field read where the load reads it.
std::vector<std::string> blankedIndicators(const Utf8MarcRecordClass& r) {
  std::vector<std::string> found;
  const std::string_view directory = r.Directory();
  FieldSpanReader spans;
  spans.reset(directory, r.RecordData());
  std::string joined;
  for (std::size_t e = 0; e + 12 <= directory.size(); e += 12) {
    const std::string_view entry = directory.substr(e, 12);
    const std::string tag(entry.substr(0, 3));
    if (tag.compare(0, 2, "00") == 0 || entry.substr(3).find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const std::size_t length = std::stoul(std::string(entry.substr(3, 4)));
    const std::size_t start = std::stoul(std::string(entry.substr(7, 5)));
    if (length < 3) continue;
    unsigned damage = 0;
    const std::string_view field = spans.read(e / 12, start, length, SpanField::kData, joined, damage);
    // A field of letters without a delimiter is a control field: it has no indicators.
    if (marc_tags::isTagOfLetters(tag) && field.find('\x1F') == std::string_view::npos) continue;
    for (std::size_t i = 0; i < 2 && i < field.size(); ++i) {
      const auto o = static_cast<unsigned char>(field[i]);
      if (o == ' ' || (o >= '0' && o <= '9') || (o >= 'a' && o <= 'z')) continue;
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", o);
      found.push_back("field " + tag + " indicator " + std::to_string(i + 1) + " (" + hex + ")");
    }
  }
  return found;
}

// Writes the document whole; on failure (a full disk, a file-size limit) the file is removed,
// never left cut, and the system's reason comes back ("" when written).
std::string writeDocument(const std::filesystem::path& path, const std::string& document) {
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return std::strerror(errno);
  const bool whole = std::fwrite(document.data(), 1, document.size(), out) == document.size() && std::fflush(out) == 0;
  const int error = errno;
  if (std::fclose(out) == 0 && whole) return {};
  const std::string reason = std::strerror(whole ? errno : error);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return reason;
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
  if (!removeEarlierDocuments(folder, fileName)) return 1;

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
      if (document.empty()) {
        reportRecord(number, file.RecordOffset(), notRendered(form, r.MarcRecordFormat(), r.Leader()));
        anyFailed = true;
        continue;
      }
    } catch (const std::exception& e) {
      reportRecord(number, file.RecordOffset(), e.what());
      anyFailed = true;
      continue;
    }
    // A directory the load read past damage is named with the fields it names.
    if (const std::string faults = DirectoryEntryFaults(r); !faults.empty())
      std::cerr << "corvex-xml: record " << number << " at octet " << file.RecordOffset() << ": " << faults << "\n";
    // Indicators the record holds as blanks are written so: the record is named with them.
    if (form == 0)
      for (const std::string& blanked : blankedIndicators(r))
        std::cerr << "corvex-xml: record " << number << " at octet " << file.RecordOffset() << ": " << blanked
                  << " written as a blank\n";
    // Fields MARCXML holds under no tag are left out: the record is named with each.
    for (const std::string& leftOut : r.XmlFieldsLeftOut())
      std::cerr << "corvex-xml: record " << number << " at octet " << file.RecordOffset() << ": " << leftOut << "\n";
    char name[32];
    std::snprintf(name, sizeof name, "record-%04d.xml", static_cast<int>(number));
    if (const std::string reason = writeDocument(folder / name, document); !reason.empty()) {
      std::cerr << "corvex-xml: cannot write " << (folder / name).string() << ": " << reason << "\n";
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
  // A file-size limit fails the write (EFBIG), which is then said, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 4 || argc > 5) return usage();
  const std::string formText = argv[1];
  if (formText.size() != 1 || formText[0] < '0' || formText[0] > '5') {
    std::cerr << "corvex-xml: unknown FORM " << formText << "\n";
    return usage();
  }
  const std::string set = argc == 5 ? std::string(argv[4]) : std::string();
  if (argc == 5 && (set.size() != 1 || std::string_view("MOVU").find(set[0]) == std::string_view::npos)) {
    std::cerr << "corvex-xml: unknown CHARACTER-SET " << set << "\n";
    return usage();
  }
  try {
    return run(formText[0] - '0', argv[2], argv[3], argc == 5 ? &set : nullptr);
  } catch (const std::exception& e) {
    std::cerr << "corvex-xml: " << e.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << "corvex-xml: unknown error\n";
    return 1;
  }
}
