#include "platform/com.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/error.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"

namespace platform::com {
namespace {

constexpr std::string_view kSource = "ComClassFactory";
constexpr std::int32_t kCannotCreateObject = 429;
constexpr std::int32_t kNoSuchMember = 438;

// ---- Registry file: sections of key=value lines ------------------------------------------------
using Sections = std::vector<Registration>;

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

Sections readRegistry(const std::string& file) {
  Sections sections;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = trimmed(line);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      const std::size_t close = t.find(']');
      sections.push_back({trimmed(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}, {}, {}});
      continue;
    }
    if (sections.empty()) continue;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trimmed(t.substr(0, eq));
    const std::string value = trimmed(t.substr(eq + 1));
    Registration& r = sections.back();
    if (equalsIgnoreAsciiCase(key, "Library")) r.library = value;
    else if (equalsIgnoreAsciiCase(key, "Interface")) r.interfaceId = value;
    else if (equalsIgnoreAsciiCase(key, "Name")) r.name = value;
  }
  return sections;
}

// Writes to a temporary file beside it, then renames, so a reader never sees half a file.
bool writeRegistry(const std::string& file, const Sections& sections) {
  std::ostringstream text;
  for (const Registration& r : sections)
    text << '[' << r.classId << "]\nLibrary=" << r.library << "\nInterface=" << r.interfaceId << "\nName=" << r.name
         << "\n\n";
  std::error_code ec;
  const std::filesystem::path path(file);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::string temporary = file + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text.str();
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, file, ec);
  return !ec;
}

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

// ---- Loaded libraries -------------------------------------------------------------------------
struct LoadedLibrary {
  void* handle = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
};

std::mutex& librariesMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, LoadedLibrary>& libraries() {
  static std::map<std::string, LoadedLibrary> loaded;
  return loaded;
}

void hostEventPump(void*) { doEvents(); }

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

[[noreturn]] void cannotCreate(std::string_view why) {
  raise(kCannotCreateObject, kSource, "Cannot create object: " + std::string(why));
}

std::int32_t memberIdOf(Dispatch* object, std::string_view name) {
  if (!object) raise(kNoSuchMember, kSource, "Object doesn't support this property or method");
  std::int32_t id = 0;
  const std::string n(name);
  if (!succeeded(object->GetIDsOfNames(n.c_str(), &id)))
    raise(kNoSuchMember, kSource, "Object doesn't support this property or method (" + n + ")");
  return id;
}

Variant invokeByName(Dispatch* object, std::string_view name, std::uint16_t kind, Variant* args,
                     std::size_t argCount) {
  const std::int32_t id = memberIdOf(object, name);
  Variant result;
  ExceptionInfo info;
  const HResult hr = object->Invoke(id, kind, args, argCount, &result, &info);
  if (hr == kException) raiseException(info);
  if (!succeeded(hr)) {
    if (hr == kMemberNotFound)
      raise(kNoSuchMember, kSource, "Object doesn't support this property or method (" + std::string(name) + ")");
    raise(hr, kSource, "Late-bound call of " + std::string(name) + " failed");
  }
  return result;
}

}  // namespace

bool sameIdentifier(std::string_view a, std::string_view b) { return equalsIgnoreAsciiCase(a, b); }

std::string registryFile() {
  if (const char* v = std::getenv("CORVEX_COM_REGISTRY"); v && *v) return v;
  return joinPath(settingsFolder(), "ComClasses.ini");
}

bool writeRegistration(const Registration& registration) {
  std::lock_guard<std::mutex> lock(registryMutex());
  const std::string file = registryFile();
  Sections sections = readRegistry(file);
  bool replaced = false;
  for (Registration& r : sections)
    if (sameIdentifier(r.classId, registration.classId)) {
      r = registration;
      replaced = true;
    }
  if (!replaced) sections.push_back(registration);
  return writeRegistry(file, sections);
}

bool removeRegistration(std::string_view classId) {
  std::lock_guard<std::mutex> lock(registryMutex());
  const std::string file = registryFile();
  Sections sections = readRegistry(file);
  std::erase_if(sections, [&](const Registration& r) { return sameIdentifier(r.classId, classId); });
  return writeRegistry(file, sections);
}

std::optional<Registration> findRegistration(std::string_view classId) {
  std::lock_guard<std::mutex> lock(registryMutex());
  for (Registration& r : readRegistry(registryFile()))
    if (sameIdentifier(r.classId, classId)) return r;
  return std::nullopt;
}

std::string modulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : p.lexically_normal().string();
}

Ptr<Unknown> createInstance(std::string_view classId, std::string_view iid) {
  const std::optional<Registration> reg = findRegistration(classId);
  if (!reg) cannotCreate("class " + std::string(classId) + " is not registered");
  if (reg->library.empty() || !std::filesystem::exists(reg->library))
    cannotCreate("library " + reg->library + " of class " + std::string(classId) + " not found");

  DllGetClassObjectFunction getClassObject = nullptr;
  {
    std::lock_guard<std::mutex> lock(librariesMutex());
    LoadedLibrary& lib = libraries()[reg->library];
    if (!lib.handle) {
      void* handle = dlopen(reg->library.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        libraries().erase(reg->library);
        const char* why = dlerror();
        cannotCreate("library " + reg->library + " cannot be loaded: " + std::string(why ? why : ""));
      }
      lib.handle = handle;
      lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    }
    getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(lib.handle, "DllGetClassObject"));
  }
  if (!getClassObject) cannotCreate("library " + reg->library + " has no DllGetClassObject");

  const std::string cls(classId), wanted(iid);
  void* factoryPointer = nullptr;
  if (!succeeded(getClassObject(cls.c_str(), kIidClassFactory, &factoryPointer)) || !factoryPointer)
    cannotCreate("library " + reg->library + " does not serve class " + cls);
  Ptr<ClassFactory> factory = Ptr<ClassFactory>::attach(static_cast<ClassFactory*>(factoryPointer));

  void* hookPointer = nullptr;
  if (succeeded(factory->QueryInterface(kIidEventHookTarget, &hookPointer)) && hookPointer) {
    Ptr<EventHookTarget> target = Ptr<EventHookTarget>::attach(static_cast<EventHookTarget*>(hookPointer));
    target->SetEventHook(&hostEventPump, nullptr);
  }

  void* object = nullptr;
  const HResult hr = factory->CreateInstance(nullptr, wanted.c_str(), &object);
  if (!succeeded(hr) || !object) cannotCreate("class " + cls + " does not give interface " + wanted);
  return Ptr<Unknown>::attach(static_cast<Unknown*>(object));
}

int freeUnusedLibraries() {
  std::lock_guard<std::mutex> lock(librariesMutex());
  int freed = 0;
  for (auto it = libraries().begin(); it != libraries().end();) {
    if (it->second.canUnloadNow && it->second.canUnloadNow() == kOk) {
      dlclose(it->second.handle);
      it = libraries().erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

void raiseException(const ExceptionInfo& info) { raise(info.number, info.source, info.description); }

void raiseOnFailure(HResult hr, Dispatch* object) {
  if (succeeded(hr)) return;
  if (hr == kException && object) {
    ExceptionInfo info;
    if (succeeded(object->GetErrorInfo(&info))) raiseException(info);
  }
  raise(hr, kSource, "Call through the interface failed");
}

Variant getProperty(Dispatch* object, std::string_view name) {
  return invokeByName(object, name, kInvokePropertyGet, nullptr, 0);
}

void putProperty(Dispatch* object, std::string_view name, Variant value) {
  invokeByName(object, name, kInvokePropertyPut, &value, 1);
}

Variant callMethod(Dispatch* object, std::string_view name, Variant* args, std::size_t argCount) {
  return invokeByName(object, name, kInvokeMethod, args, argCount);
}

void serverObjectCreated() { ++liveObjects; }
void serverObjectDestroyed() { --liveObjects; }
void serverLock(bool lock) {
  if (lock) ++serverLocks;
  else --serverLocks;
}
bool serverCanUnload() { return liveObjects.load() <= 0 && serverLocks.load() <= 0; }

int registrationCommand(int argc, const char* const* argv, std::string& out, std::string& err) {
  bool unregister = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-u" || a == "/u") unregister = true;
    else if (library.empty()) library = std::string(a);
    else {
      err = "usage: corvex_regsvr [-u] library\n";
      return 2;
    }
  }
  if (library.empty()) {
    err = "usage: corvex_regsvr [-u] library\n";
    return 2;
  }
  std::error_code ec;
  const std::string path = std::filesystem::absolute(library, ec).lexically_normal().string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    err = "cannot load " + path + ": " + std::string(why ? why : "") + "\n";
    return 1;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, entry));
  int code = 0;
  if (!fn) {
    err = path + " has no " + entry + "\n";
    code = 1;
  } else if (const HResult hr = fn(); !succeeded(hr)) {
    std::ostringstream s;
    s << entry << " of " << path << " failed (0x" << std::hex << static_cast<std::uint32_t>(hr) << ")\n";
    err = s.str();
    code = 1;
  } else {
    out = std::string(entry) + " of " + path + " succeeded (" + registryFile() + ")\n";
  }
  dlclose(handle);
  return code;
}

}  // namespace platform::com
