#include "corrlib/fendrix_com_server.h"

#include <atomic>
#include <exception>
#include <new>
#include <string>

#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace fendrix {
namespace {

using platform::com::HResult;
using platform::com::Variant;

constexpr std::int32_t kOutOfMemory = 7;
constexpr std::int32_t kInternalError = 51;

bool toString(const Variant& v, std::string& out) {
  switch (v.type) {
    case Variant::Type::Empty: out.clear(); return true;
    case Variant::Type::String: out = v.text; return true;
    case Variant::Type::Bool: out = v.value ? "True" : "False"; return true;
    case Variant::Type::Int16:
    case Variant::Type::Int32: out = std::to_string(v.value); return true;
  }
  return false;
}

bool toInt16(const Variant& v, std::int16_t& out) {
  switch (v.type) {
    case Variant::Type::Empty: out = 0; return true;
    case Variant::Type::Bool:
    case Variant::Type::Int16:
    case Variant::Type::Int32:
      if (v.value < INT16_MIN || v.value > INT16_MAX) return false;
      out = static_cast<std::int16_t>(v.value);
      return true;
    case Variant::Type::String: return false;
  }
  return false;
}

// The object that clients hold: the interface over one FendrixClassUtf8.
class FendrixComObject final : public FendrixClassUtf8Interface {
 public:
  FendrixComObject() { platform::com::serverObjectCreated(); }
  FendrixComObject(const FendrixComObject&) = delete;
  FendrixComObject& operator=(const FendrixComObject&) = delete;

  HResult QueryInterface(const char* iid, void** object) override {
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (!iid) return platform::com::kNoInterface;
    if (platform::com::sameIdentifier(iid, platform::com::kIidUnknown) ||
        platform::com::sameIdentifier(iid, platform::com::kIidDispatch) || platform::com::sameIdentifier(iid, kInterfaceId)) {
      AddRef();
      *object = static_cast<FendrixClassUtf8Interface*>(this);
      return platform::com::kOk;
    }
    return platform::com::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HResult GetIDsOfNames(const char* name, std::int32_t* memberId) override {
    if (!name || !memberId) return platform::com::kPointer;
    for (const FendrixMemberName& m : kFendrixMemberNames)
      if (platform::equalsIgnoreAsciiCase(m.name, name)) {
        *memberId = m.id;
        return platform::com::kOk;
      }
    return platform::com::kUnknownName;
  }

  HResult Invoke(std::int32_t memberId, std::uint16_t kind, Variant* args, std::size_t argCount, Variant* result,
                 platform::com::ExceptionInfo* exception) override {
    Variant ignored;
    if (!result) result = &ignored;
    if (argCount > 0 && !args) return platform::com::kPointer;
    HResult hr = platform::com::kOk;
    switch (memberId) {
#include "corrlib/generated/fendrix_invoke.inc"
      default:
        return platform::com::kMemberNotFound;
    }
    if (hr == platform::com::kException && exception) *exception = lastError_;
    return hr;
  }

  HResult GetErrorInfo(platform::com::ExceptionInfo* info) override {
    if (!info) return platform::com::kPointer;
    *info = lastError_;
    return platform::com::kOk;
  }

#include "corrlib/generated/fendrix_com_object.inc"

 private:
  ~FendrixComObject() { platform::com::serverObjectDestroyed(); }

  // Runs one operation; an error becomes the object's error triple and kException.
  template <typename F>
  HResult guard(F&& operation) {
    try {
      operation();
      return platform::com::kOk;
    } catch (const platform::Error& e) {
      lastError_ = {e.number(), e.source(), e.description()};
    } catch (const std::bad_alloc&) {
      lastError_ = {kOutOfMemory, "Fendrix DLL", "Out of memory"};
    } catch (const std::exception& e) {
      lastError_ = {kInternalError, "Fendrix DLL", e.what()};
    }
    return platform::com::kException;
  }

  std::atomic<std::uint32_t> references_{1};
  FendrixClassUtf8 object_;
  platform::com::ExceptionInfo lastError_;
};

// The class factory; it also takes the host's event pump for this library's yields.
class FendrixClassFactory final : public platform::com::ClassFactory, public platform::com::EventHookTarget {
 public:
  FendrixClassFactory() { platform::com::serverObjectCreated(); }
  FendrixClassFactory(const FendrixClassFactory&) = delete;
  FendrixClassFactory& operator=(const FendrixClassFactory&) = delete;

  HResult QueryInterface(const char* iid, void** object) override {
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (!iid) return platform::com::kNoInterface;
    if (platform::com::sameIdentifier(iid, platform::com::kIidUnknown) ||
        platform::com::sameIdentifier(iid, platform::com::kIidClassFactory)) {
      *object = static_cast<platform::com::ClassFactory*>(this);
    } else if (platform::com::sameIdentifier(iid, platform::com::kIidEventHookTarget)) {
      *object = static_cast<platform::com::EventHookTarget*>(this);
    } else {
      return platform::com::kNoInterface;
    }
    AddRef();
    return platform::com::kOk;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HResult CreateInstance(platform::com::Unknown* outer, const char* iid, void** object) override {
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (outer) return platform::com::kNoAggregation;
    FendrixComObject* created = nullptr;
    try {
      created = new FendrixComObject();
    } catch (...) {
      return platform::com::kFail;
    }
    const HResult hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }
  HResult LockServer(bool lock) override {
    platform::com::serverLock(lock);
    return platform::com::kOk;
  }

  HResult SetEventHook(platform::com::EventHookFunction hook, void* context) override {
    if (hook)
      platform::setEventHook([hook, context] { hook(context); });
    else
      platform::setEventHook({});
    return platform::com::kOk;
  }

 private:
  ~FendrixClassFactory() { platform::com::serverObjectDestroyed(); }
  std::atomic<std::uint32_t> references_{1};
};

}  // namespace

HResult GetClassObject(const char* classId, const char* iid, void** object) {
  if (!object) return platform::com::kPointer;
  *object = nullptr;
  if (!classId || !platform::com::sameIdentifier(classId, kClassId)) return platform::com::kClassNotAvailable;
  FendrixClassFactory* factory = nullptr;
  try {
    factory = new FendrixClassFactory();
  } catch (...) {
    return platform::com::kFail;
  }
  const HResult hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

HResult CanUnloadNow() { return platform::com::serverCanUnload() ? platform::com::kOk : platform::com::kFalse; }

HResult RegisterServer(const void* addressInLibrary) {
  const std::string library = platform::com::modulePathOf(addressInLibrary);
  if (library.empty()) return platform::com::kRegistrationFailed;
  return platform::com::writeRegistration({kClassId, library, kInterfaceId, kClassName}) ? platform::com::kOk
                                                                                          : platform::com::kRegistrationFailed;
}

HResult UnregisterServer() {
  return platform::com::removeRegistration(kClassId) ? platform::com::kOk : platform::com::kRegistrationFailed;
}

}  // namespace fendrix
