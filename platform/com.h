#pragma once
// COM-style in-process servers: reference-counted interfaces, class factories, a registry file
// of our own that maps class identifiers to shared libraries, and creation by identifier.
//
// A server is a shared library that exports the four entry points named below. It links its
// own copy of the static libraries, so nothing of their types crosses the boundary except what
// this header declares: interfaces are abstract classes called through their tables of
// operations, texts cross as octets in std::string, integers as fixed-width values, truth
// values as -1/0, and errors as {number, source, description} (ExceptionInfo), never as C++
// exceptions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::com {

using HResult = std::int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001u);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110u);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);
inline constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005u);
inline constexpr HResult kUnknownName = static_cast<HResult>(0x80020006u);
inline constexpr HResult kException = static_cast<HResult>(0x80020009u);
inline constexpr HResult kBadParamCount = static_cast<HResult>(0x8002000Eu);
inline constexpr HResult kRegistrationFailed = static_cast<HResult>(0x80040201u);

constexpr bool succeeded(HResult hr) { return hr >= 0; }

// Identifiers are texts of the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", compared without
// regard to ASCII case.
inline constexpr const char* kIidUnknown = "{00000000-0000-0000-C000-000000000046}";
inline constexpr const char* kIidClassFactory = "{00000001-0000-0000-C000-000000000046}";
inline constexpr const char* kIidDispatch = "{00020400-0000-0000-C000-000000000046}";
// Our own: a server's class factory may take the host's event pump through it.
inline constexpr const char* kIidEventHookTarget = "{6C0E5A31-3F7D-4B8E-9A42-1D5C7B0E2F61}";

bool sameIdentifier(std::string_view a, std::string_view b);

// The error of a failed call: number, source and description.
struct ExceptionInfo {
  std::int32_t number = 0;
  std::string source;
  std::string description;
};

// A value of a late-bound call. Bool holds -1 or 0 in value.
struct Variant {
  enum class Type : std::int16_t { Empty, Bool, Int16, Int32, String };
  Type type = Type::Empty;
  std::int32_t value = 0;
  std::string text;

  static Variant ofBool(bool b) { return {Type::Bool, b ? -1 : 0, {}}; }
  static Variant ofInt16(std::int16_t v) { return {Type::Int16, v, {}}; }
  static Variant ofInt32(std::int32_t v) { return {Type::Int32, v, {}}; }
  static Variant ofString(std::string s) { return {Type::String, 0, std::move(s)}; }
};

class Unknown {
 public:
  virtual HResult QueryInterface(const char* iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~Unknown() = default;
};

class ClassFactory : public Unknown {
 public:
  virtual HResult CreateInstance(Unknown* outer, const char* iid, void** object) = 0;
  virtual HResult LockServer(bool lock) = 0;

 protected:
  ~ClassFactory() = default;
};

// Late-bound calls. Invoke kinds; arguments in declaration order, by-reference arguments
// written back into their Variant.
enum InvokeKind : std::uint16_t { kInvokeMethod = 1, kInvokePropertyGet = 2, kInvokePropertyPut = 4 };

class Dispatch : public Unknown {
 public:
  virtual HResult GetIDsOfNames(const char* name, std::int32_t* memberId) = 0;
  virtual HResult Invoke(std::int32_t memberId, std::uint16_t kind, Variant* args, std::size_t argCount,
                         Variant* result, ExceptionInfo* exception) = 0;
  // The error of the last call through the table of operations that answered kException.
  virtual HResult GetErrorInfo(ExceptionInfo* info) = 0;

 protected:
  ~Dispatch() = default;
};

// Taken by a server's class factory: the hook the server's own event pump calls.
using EventHookFunction = void (*)(void* context);
class EventHookTarget : public Unknown {
 public:
  virtual HResult SetEventHook(EventHookFunction hook, void* context) = 0;

 protected:
  ~EventHookTarget() = default;
};

// The four entry points of a server.
using DllGetClassObjectFunction = HResult (*)(const char* classId, const char* iid, void** object);
using DllCanUnloadNowFunction = HResult (*)();
using DllRegisterServerFunction = HResult (*)();
using DllUnregisterServerFunction = HResult (*)();

// ---- Interface pointer ----------------------------------------------------------------------
template <typename T>
class Ptr {
 public:
  Ptr() = default;
  // Takes over a reference the caller holds.
  static Ptr attach(T* p) {
    Ptr r;
    r.p_ = p;
    return r;
  }
  Ptr(const Ptr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ptr& operator=(Ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ptr() { reset(); }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// ---- Registry -------------------------------------------------------------------------------
// The registry file: $CORVEX_COM_REGISTRY when set, else "ComClasses.ini" in the settings
// folder. One section per class identifier with the keys Library, Interface and Name.
std::string registryFile();

struct Registration {
  std::string classId;
  std::string library;
  std::string interfaceId;
  std::string name;
};

// Adds or replaces the class's entry; false when the file cannot be written.
bool writeRegistration(const Registration& registration);
// Removes the class's entry; false when the file cannot be written.
bool removeRegistration(std::string_view classId);
std::optional<Registration> findRegistration(std::string_view classId);

// The file of the shared object (or program) that holds the address.
std::string modulePathOf(const void* address);

// ---- Creation -------------------------------------------------------------------------------
// Creates the class by its identifier and asks for the interface: looks the class up in the
// registry, loads its library (kept loaded), hands the host's event pump to its class factory
// and creates an instance. Raises 429 ("Cannot create object: ...", source "ComClassFactory")
// for an unregistered class, a missing library or entry point, or a failing factory.
Ptr<Unknown> createInstance(std::string_view classId, std::string_view iid);
template <typename T>
Ptr<T> createInstanceAs(std::string_view classId, std::string_view iid) {
  Ptr<Unknown> p = createInstance(classId, iid);
  T* typed = static_cast<T*>(static_cast<void*>(p.get()));
  if (typed) typed->AddRef();
  return Ptr<T>::attach(typed);
}

// Unloads the loaded libraries whose DllCanUnloadNow answers kOk; returns how many.
int freeUnusedLibraries();

// Raises the error of a failed call made through a table of operations of the object (its
// GetErrorInfo triple, or the bare code with source "ComClassFactory").
void raiseOnFailure(HResult hr, Dispatch* object);
// Raises the triple as a platform::Error of this side.
[[noreturn]] void raiseException(const ExceptionInfo& info);

// ---- Late-bound calls ------------------------------------------------------------------------
// Calls by member name; a failed call raises its triple, an unknown name 438.
Variant getProperty(Dispatch* object, std::string_view name);
void putProperty(Dispatch* object, std::string_view name, Variant value);
Variant callMethod(Dispatch* object, std::string_view name, Variant* args = nullptr, std::size_t argCount = 0);

// ---- Server side --------------------------------------------------------------------------------
// A server's live objects and LockServer calls; it may be unloaded when both are zero.
void serverObjectCreated();
void serverObjectDestroyed();
void serverLock(bool lock);
bool serverCanUnload();

// ---- Registration command --------------------------------------------------------------------
// "corvex_regsvr [-u] library": loads the library and calls DllRegisterServer (with -u,
// DllUnregisterServer). Returns the process exit code; messages go to the given streams.
int registrationCommand(int argc, const char* const* argv, std::string& out, std::string& err);

}  // namespace platform::com
