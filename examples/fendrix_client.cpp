// A caller of the heading-correction library FendrixUtf8 that uses only the installed public
// header: it finds the library by the class identifier in the registry file that corvex_regsvr
// writes, loads it with dlopen, creates the correction object through the library's class
// factory and applies one replace request to every record of a MARC file.
//
//   fendrix_client [--class-id ID] [--character-set M|U|V|O] INPUT OUTPUT
//                  OLDTAG OLDINDICATORS OLDFIELD NEWTAG NEWINDICATORS NEWFIELD
//
// In OLDFIELD and NEWFIELD a "$" stands for the subfield delimiter (0x1F): '$aChabon, Michael.'.
// The records are read and written in the character set given (default M, MARC-8).
// Every record is written to OUTPUT, changed or not. Exit status: 0 done, 1 the library, the
// request or a file could not be used.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "corrlib/fendrix_interface.h"
#include "fendrix_check.h"

namespace {

constexpr char kDelimiter = '\x1f';

// ---- The registry file -------------------------------------------------------------------------
// $CORVEX_COM_REGISTRY, else ComClasses.ini in the settings folder ($CORVEX_SETTINGS_DIR, else
// $XDG_CONFIG_HOME/corvex, else ~/.config/corvex).
std::string registryFile() {
  if (const char* file = std::getenv("CORVEX_COM_REGISTRY"); file && *file) return file;
  std::string folder;
  if (const char* dir = std::getenv("CORVEX_SETTINGS_DIR"); dir && *dir) folder = dir;
  else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) folder = std::string(xdg) + "/corvex";
  else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.config/corvex";
  return folder.empty() ? "ComClasses.ini" : folder + "/ComClasses.ini";
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The Library= value of the class's section ("[{class id}]"), or empty.
std::string registeredLibrary(const std::string& registry, std::string_view classId) {
  std::ifstream in(registry);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string_view t = trimmed(line);
    if (!t.empty() && t.front() == '[') {
      const std::size_t close = t.find(']');
      inSection = close != std::string_view::npos && sameIgnoringCase(trimmed(t.substr(1, close - 1)), classId);
      continue;
    }
    const std::size_t eq = t.find('=');
    if (inSection && eq != std::string_view::npos && sameIgnoringCase(trimmed(t.substr(0, eq)), "Library"))
      return std::string(trimmed(t.substr(eq + 1)));
  }
  return {};
}

// ---- Creation by class identifier ---------------------------------------------------------------
// Loads the registered library and creates the class through the factory that its
// DllGetClassObject hands out. The library stays loaded until the program ends.
Fendrix* createCorrectionObject(std::string_view classId, std::string& why) {
  const std::string registry = registryFile();
  const std::string library = registeredLibrary(registry, classId);
  if (library.empty()) {
    why = "class " + std::string(classId) + " is not registered in " + registry + " (run corvex_regsvr on the library)";
    return nullptr;
  }
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    why = "cannot load " + library + ": " + dlerror();
    return nullptr;
  }
  auto getClassObject = reinterpret_cast<com::DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) {
    why = library + " has no DllGetClassObject";
    return nullptr;
  }
  void* factoryPointer = nullptr;
  const std::string id(classId);
  if (!com::succeeded(getClassObject(id.c_str(), com::kIidClassFactory, &factoryPointer)) || !factoryPointer) {
    why = library + " does not serve class " + id;
    return nullptr;
  }
  auto* factory = static_cast<com::ClassFactory*>(factoryPointer);
  void* object = nullptr;
  const com::HResult hr = factory->CreateInstance(nullptr, fendrix::kInterfaceId, &object);
  factory->Release();
  if (!com::succeeded(hr) || !object) {
    why = "the class factory of " + library + " could not create the object";
    return nullptr;
  }
  return static_cast<Fendrix*>(object);
}

// ---- Calls ---------------------------------------------------------------------------------------
// Each call's result goes through check (fendrix_check.h).

std::string withDelimiters(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '$') c = kDelimiter;
  return out;
}

std::string shown(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == kDelimiter) c = '$';
  return out;
}

struct Request {
  std::string characterSet = "M";
  std::string oldTag, oldIndicators, oldField, newTag, newIndicators, newField;
};

// One replace request, in the library's calling order: Reset first, then the request.
bool setRequest(Fendrix* object, const Request& r) {
  return check(object, object->Reset(), "Reset") && check(object, object->put_ActionType(0), "ActionType") &&
         check(object, object->put_CharacterSet(r.characterSet), "CharacterSet") &&
         check(object, object->put_NewTag(r.newTag), "NewTag") &&
         check(object, object->put_NewIndicators(r.newIndicators), "NewIndicators") &&
         check(object, object->put_NewField(withDelimiters(r.newField)), "NewField") &&
         check(object, object->put_OldTag(r.oldTag), "OldTag") &&
         check(object, object->put_OldIndicators(r.oldIndicators), "OldIndicators") &&
         check(object, object->put_OldField(withDelimiters(r.oldField)), "OldField");
}

// Prints the change log of the last ChangeThisRecord: one line per changed, deleted or added field.
bool printLog(Fendrix* object) {
  std::int16_t count = 0;
  if (!check(object, object->get_LogMessageCount(&count), "LogMessageCount")) return false;
  for (std::int16_t n = 1; n <= count; ++n) {
    std::string oldTag, oldIndicators, newTag, newIndicators;
    com::Variant oldField, newField;
    if (!check(object, object->put_LogMessageNumber(n), "LogMessageNumber") ||
        !check(object, object->get_LogMessageOldTag(&oldTag), "LogMessageOldTag") ||
        !check(object, object->get_LogMessageOldIndicators(&oldIndicators), "LogMessageOldIndicators") ||
        !check(object, object->get_LogMessageOldField(&oldField), "LogMessageOldField") ||
        !check(object, object->get_LogMessageNewTag(&newTag), "LogMessageNewTag") ||
        !check(object, object->get_LogMessageNewIndicators(&newIndicators), "LogMessageNewIndicators") ||
        !check(object, object->get_LogMessageNewField(&newField), "LogMessageNewField"))
      return false;
    std::cout << "  " << oldTag << " " << oldIndicators << " " << shown(oldField.text) << "\n  -> " << newTag << " "
              << newIndicators << " " << shown(newField.text) << "\n";
  }
  return true;
}

// The length of the record at the front of data from its leader, or 0 when it has none.
std::size_t recordLength(std::string_view data) {
  if (data.size() < 24) return 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (data[i] < '0' || data[i] > '9') return 0;
    length = length * 10 + static_cast<std::size_t>(data[i] - '0');
  }
  return length >= 24 && length <= data.size() ? length : 0;
}

int usage() {
  std::cerr << "usage: fendrix_client [--class-id ID] [--character-set M|U|V|O] INPUT OUTPUT\n"
               "       OLDTAG OLDINDICATORS OLDFIELD NEWTAG NEWINDICATORS NEWFIELD\n"
               "('$' in a field stands for the subfield delimiter)\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string classId = fendrix::kClassId;
  Request request;
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (std::strcmp(argv[i], "--class-id") == 0) classId = argv[i + 1];
    else if (std::strcmp(argv[i], "--character-set") == 0) request.characterSet = argv[i + 1];
    else return usage();
  }
  if (argc - i != 8) return usage();
  const std::string input = argv[i], output = argv[i + 1];
  request.oldTag = argv[i + 2];
  request.oldIndicators = argv[i + 3];
  request.oldField = argv[i + 4];
  request.newTag = argv[i + 5];
  request.newIndicators = argv[i + 6];
  request.newField = argv[i + 7];

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << input << "\n";
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), {});

  std::string why;
  Fendrix* object = createCorrectionObject(classId, why);
  if (!object) {
    std::cerr << "fendrix_client: " << why << "\n";
    return 1;
  }
  std::string version;
  if (check(object, object->get_Version(&version), "Version")) std::cout << "FendrixUtf8 " << version << "\n";
  if (!setRequest(object, request)) {
    object->Release();
    return 1;
  }

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  int status = out ? 0 : 1;
  std::size_t offset = 0, number = 0;
  while (status == 0 && offset < data.size()) {
    ++number;
    const std::size_t length = recordLength(std::string_view(data).substr(offset));
    if (length == 0) {
      std::cerr << "record " << number << " at offset " << offset << ": no valid record length\n";
      status = 1;
      break;
    }
    std::string record = data.substr(offset, length);
    offset += length;
    std::int16_t result = 0;
    if (!check(object, object->ChangeThisRecord(&record, &result), "ChangeThisRecord")) {
      status = 1;
      break;
    }
    // 0 changed, 1 nothing changed, 2 changed with a linked 880 that may be out of step;
    // 10 and above: the request or the record did not allow a change.
    std::cout << "record " << number << ": result " << result << "\n";
    if ((result == 0 || result == 2) && !printLog(object)) status = 1;
    out << record;
  }
  if (!out.flush()) {
    std::cerr << "cannot write " << output << "\n";
    status = 1;
  }
  object->Release();
  return status;
}
