// The recording stand-in of the correction class, built as a server library of its own
// (corvex_fendrix_recorder) that tests register in place of FendrixUtf8.
#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com.h"
#include "platform/runtime.h"
#include "support/fendrix_recorder.h"

namespace {

using platform::com::HResult;
using platform::com::Variant;

// The defaults are the answer when no script is queued: code 1 and no record replacement.
struct ScriptedChange {
  std::int16_t code = 1;
  std::string recordAfter;
};

// The one recording of every object of the stand-in.
struct Recording {
  // Property writes and method calls in call order, already formatted as lines.
  std::vector<std::string> calls;
  // Scripted ChangeThisRecord answers, consumed front first.
  std::deque<ScriptedChange> changes;
  // Scripted failures keyed by property or method name.
  std::map<std::string, platform::com::ExceptionInfo> failures;
  // Last value written to each property.
  std::map<std::string, Variant> values;
  // Record strings handed to ChangeThisRecord.
  std::vector<std::string> records;
};

Recording& recording() {
  // One static instance, so Clear or a script given through any object affects every object.
  static Recording r;
  return r;
}

// Lines are separated by '\n' with none at the end; an empty vector gives an empty string.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::string argumentText(const std::string& v) { return v; }
// A null argument prints as empty text.
std::string argumentText(const std::string* v) { return v ? *v : std::string(); }
std::string argumentText(std::int16_t v) { return std::to_string(v); }
std::string argumentText(const std::int16_t* v) { return v ? std::to_string(*v) : std::string(); }
// A string Variant prints its text; any other type prints its value in decimal.
std::string argumentText(const Variant* v) { return v ? (v->type == Variant::Type::String ? v->text : std::to_string(v->value)) : std::string(); }

class FendrixRecorderObject final : public fendrix::FendrixClassUtf8Interface,
                                    public fendrix_test::FendrixRecorderInterface {
 public:
  // Each live object is reported to the server's bookkeeping and reported gone in the destructor.
  FendrixRecorderObject() { platform::com::serverObjectCreated(); }
  FendrixRecorderObject(const FendrixRecorderObject&) = delete;
  FendrixRecorderObject& operator=(const FendrixRecorderObject&) = delete;

  // Unknown, dispatch and the correction interface id all yield the correction view; the recorder
  // id yields the recorder view. Both views share one reference count.
  HResult QueryInterface(const char* iid, void** object) override {
    // A null out-pointer fails at once; otherwise the out-pointer is nulled before any other
    // outcome.
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (!iid) return platform::com::kNoInterface;
    if (platform::com::sameIdentifier(iid, platform::com::kIidUnknown) ||
        platform::com::sameIdentifier(iid, platform::com::kIidDispatch) ||
        platform::com::sameIdentifier(iid, fendrix::kInterfaceId)) {
      *object = static_cast<fendrix::FendrixClassUtf8Interface*>(this);
    } else if (platform::com::sameIdentifier(iid, fendrix_test::kRecorderInterfaceId)) {
      *object = static_cast<fendrix_test::FendrixRecorderInterface*>(this);
    } else {
      return platform::com::kNoInterface;
    }
    // A successful query hands the caller its own reference.
    AddRef();
    return platform::com::kOk;
  }
  // Starts at 1, the creator's reference.
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    // The object deletes itself at zero references; its private destructor forces callers through
    // Release.
    if (left == 0) delete this;
    return left;
  }

  // Late-bound calls are not served: the program calls through the table of operations.
  HResult GetIDsOfNames(const char*, std::int32_t*) override { return platform::com::kNotImplemented; }
  // Late-bound calls are refused.
  HResult Invoke(std::int32_t, std::uint16_t, Variant*, std::size_t, Variant*, platform::com::ExceptionInfo*) override {
    return platform::com::kNotImplemented;
  }
  // Reports a copy of this object's last scripted failure.
  HResult GetErrorInfo(platform::com::ExceptionInfo* info) override {
    if (!info) return platform::com::kPointer;
    *info = lastError_;
    return platform::com::kOk;
  }

#include "support/generated/fendrix_recorder.inc"

  // ---- The recorder's own interface ----
  HResult Calls(std::string* lines) override {
    if (!lines) return platform::com::kPointer;
    *lines = joinedLines(recording().calls);
    return platform::com::kOk;
  }
  HResult Clear() override {
    // Assigning a fresh Recording drops calls, queued answers, failures, stored values and
    // records.
    recording() = Recording{};
    return platform::com::kOk;
  }
  HResult ScriptChange(std::int16_t code, const std::string& recordAfter) override {
    // Answers queue at the back and are taken from the front, one per ChangeThisRecord call.
    recording().changes.push_back({code, recordAfter});
    return platform::com::kOk;
  }
  HResult ScriptFailure(const std::string& member, std::int32_t number, const std::string& source,
                        const std::string& description) override {
    // A later script for the same member replaces the earlier one.
    recording().failures[member] = {number, source, description};
    return platform::com::kOk;
  }
  HResult RecordsHandedIn(std::string* records) override {
    if (!records) return platform::com::kPointer;
    *records = joinedLines(recording().records);
    return platform::com::kOk;
  }

 private:
  ~FendrixRecorderObject() { platform::com::serverObjectDestroyed(); }

  // A scripted failure of the member, as the real object reports its errors.
  bool failed(const std::string& member) {
    // On a match the failure is copied to lastError_, so GetErrorInfo on this object reports it.
    const auto found = recording().failures.find(member);
    if (found == recording().failures.end()) return false;
    lastError_ = found->second;
    return true;
  }

  // A property never written reads as an empty string.
  HResult get(const char* name, std::string* value) {
    const auto found = recording().values.find(name);
    *value = found == recording().values.end() ? std::string() : found->second.text;
    return platform::com::kOk;
  }
  HResult get(const char* name, std::int16_t* value) {
    const auto found = recording().values.find(name);
    *value = found == recording().values.end() ? 0 : static_cast<std::int16_t>(found->second.value);
    return platform::com::kOk;
  }
  // Variant properties always read an empty string.
  HResult get(const char*, Variant* value) {
    *value = Variant::ofString("");
    return platform::com::kOk;
  }
  HResult put(const char* name, const std::string& value) {
    // The write is recorded before the failure check, so a failed write still shows in Calls but
    // its value is not stored.
    recording().calls.push_back(std::string(name) + "=" + value);
    if (failed(name)) return platform::com::kException;
    recording().values[name] = Variant::ofString(value);
    return platform::com::kOk;
  }
  HResult put(const char* name, std::int16_t value) {
    recording().calls.push_back(std::string(name) + "=" + std::to_string(value));
    if (failed(name)) return platform::com::kException;
    recording().values[name] = Variant::ofInt16(value);
    return platform::com::kOk;
  }

  // result: a pointer to the method's result, or nullptr for a method without one.
  template <typename ResultPointer>
  HResult call(const char* name, const std::vector<std::string>& arguments, std::string* firstText,
               ResultPointer result) {
    // Builds the call line and, for ChangeThisRecord, takes in the record and consumes one
    // scripted answer.
    const std::string member(name);
    std::string line = member + "(";
    // ChangeThisRecord's arguments stay out of the line; its record goes to records instead.
    if (member != "ChangeThisRecord") {
      for (std::size_t i = 0; i < arguments.size(); ++i) line += (i ? ", " : "") + arguments[i];
    }
    recording().calls.push_back(line + ")");
    // A scripted failure returns before any result is touched.
    if (failed(member)) return platform::com::kException;
    // ResultPointer is nullptr_t for a method without a result, so the reset compiles only when a
    // result pointer type exists.
    if constexpr (!std::is_same_v<ResultPointer, std::nullptr_t>) {
      if (result) *result = {};
    }
    // Without a first text argument no record is taken and no script is consumed.
    if (member == "ChangeThisRecord" && firstText) {
      recording().records.push_back(*firstText);
      ScriptedChange answer;
      // With the queue empty the default answer applies: code 1, record unchanged.
      if (!recording().changes.empty()) {
        answer = std::move(recording().changes.front());
        recording().changes.pop_front();
      }
      // An empty recordAfter leaves the caller's record as it was.
      if (!answer.recordAfter.empty()) *firstText = answer.recordAfter;
      // The code is written only when the result is a 16-bit integer pointer.
      if constexpr (std::is_same_v<ResultPointer, std::int16_t*>) {
        if (result) *result = answer.code;
      }
    }
    return platform::com::kOk;
  }

  // Atomic, so AddRef and Release from several threads do not lose counts.
  std::atomic<std::uint32_t> references_{1};
  // Held per object, although failures are shared: only the object whose call failed reports that
  // error.
  platform::com::ExceptionInfo lastError_;
};

class FendrixRecorderFactory final : public platform::com::ClassFactory {
 public:
  FendrixRecorderFactory() { platform::com::serverObjectCreated(); }
  FendrixRecorderFactory(const FendrixRecorderFactory&) = delete;
  FendrixRecorderFactory& operator=(const FendrixRecorderFactory&) = delete;

  HResult QueryInterface(const char* iid, void** object) override {
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (!iid || !(platform::com::sameIdentifier(iid, platform::com::kIidUnknown) ||
                  platform::com::sameIdentifier(iid, platform::com::kIidClassFactory)))
      return platform::com::kNoInterface;
    AddRef();
    *object = static_cast<platform::com::ClassFactory*>(this);
    return platform::com::kOk;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Creates objects for callers; aggregation is refused.
  HResult CreateInstance(platform::com::Unknown* outer, const char* iid, void** object) override {
    if (!object) return platform::com::kPointer;
    *object = nullptr;
    if (outer) return platform::com::kNoAggregation;
    // The new object starts at 1. A successful QueryInterface raises it to 2 and the Release
    // leaves 1 for the caller. A failed query lets the Release drop it to 0 and delete it.
    auto* created = new FendrixRecorderObject();
    const HResult hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }
  // Locking is passed on to serverLock.
  HResult LockServer(bool lock) override {
    platform::com::serverLock(lock);
    return platform::com::kOk;
  }

 private:
  ~FendrixRecorderFactory() { platform::com::serverObjectDestroyed(); }
  std::atomic<std::uint32_t> references_{1};
};

}  // namespace

#define FENDRIX_RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

// Serves only fendrix::kClassId; any other class id gets kClassNotAvailable.
FENDRIX_RECORDER_EXPORT HResult DllGetClassObject(const char* classId, const char* iid, void** object) {
  if (!object) return platform::com::kPointer;
  *object = nullptr;
  if (!classId || !platform::com::sameIdentifier(classId, fendrix::kClassId)) return platform::com::kClassNotAvailable;
  // Same pattern as CreateInstance: the Release drops the creating reference, leaving only the one
  // QueryInterface handed out, or deleting the factory on failure.
  auto* factory = new FendrixRecorderFactory();
  const HResult hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

// Answers kOk only when serverCanUnload reports true, otherwise kFalse.
FENDRIX_RECORDER_EXPORT HResult DllCanUnloadNow() {
  return platform::com::serverCanUnload() ? platform::com::kOk : platform::com::kFalse;
}

#undef FENDRIX_RECORDER_EXPORT
