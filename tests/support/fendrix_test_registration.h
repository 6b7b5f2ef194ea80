#pragma once
// Tests of the correction class's clients register the real library FendrixUtf8 or the
// recording stand-in (support/fendrix_recorder.h) under fendrix::kClassId in a registry file of
// their own, as the registration command would. A program using this links corvex_fendrixtest.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/test_folder.h"
#include "corrlib/fendrix_interface.h"
#include "platform/com.h"
#include "platform/error.h"
#include "support/fendrix_recorder.h"

namespace fendrix_test {

// Makes the file the registry of this process (CORVEX_COM_REGISTRY) while the returned guard
// lives; the registry named before comes back with its end.
[[nodiscard]] inline std::unique_ptr<ScopedEnvironmentVariable> useRegistry(const std::string& registryFile) {
  return std::make_unique<ScopedEnvironmentVariable>("CORVEX_COM_REGISTRY", registryFile);
}

inline void registerLibrary(const std::string& library) {
  ASSERT_TRUE(platform::com::writeRegistration({fendrix::kClassId, library, fendrix::kInterfaceId, fendrix::kClassName}));
}
inline void registerRealLibrary() { registerLibrary(FENDRIX_LIBRARY_PATH); }

// The stand-in's recording, reached through an object of its own. Registers the stand-in and
// starts from an empty recording.
class Recorder {
 public:
  Recorder() {
    registerLibrary(FENDRIX_RECORDER_PATH);
    platform::com::Ptr<platform::com::Unknown> object =
        platform::com::createInstance(fendrix::kClassId, kRecorderInterfaceId);
    recorder_ = platform::com::Ptr<FendrixRecorderInterface>::attach(
        static_cast<FendrixRecorderInterface*>(static_cast<void*>(object.get())));
    if (recorder_) recorder_->AddRef();
    clear();
  }

  // "Name=value" for each property write, "Name()" for each method call, in order.
  std::vector<std::string> calls() const { return lines([&](std::string* s) { return recorder_->Calls(s); }); }
  // The record strings handed to ChangeThisRecord, in order.
  std::vector<std::string> recordsHandedIn() const {
    return lines([&](std::string* s) { return recorder_->RecordsHandedIn(s); });
  }
  void clear() { recorder_->Clear(); }
  // The next ChangeThisRecord answers code and, unless recordAfter is empty, rewrites the record.
  void scriptChange(std::int16_t code, const std::string& recordAfter = {}) { recorder_->ScriptChange(code, recordAfter); }
  // Every write of the property (call of the method) fails with the triple.
  void scriptFailure(const std::string& member, std::int32_t number, const std::string& source,
                     const std::string& description) {
    recorder_->ScriptFailure(member, number, source, description);
  }

 private:
  template <typename Get>
  static std::vector<std::string> lines(Get get) {
    std::string joined;
    get(&joined);
    std::vector<std::string> out;
    if (joined.empty()) return out;
    std::size_t start = 0;
    for (std::size_t end; (end = joined.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(joined.substr(start, end - start));
    out.push_back(joined.substr(start));
    return out;
  }

  platform::com::Ptr<FendrixRecorderInterface> recorder_;
};

}  // namespace fendrix_test
