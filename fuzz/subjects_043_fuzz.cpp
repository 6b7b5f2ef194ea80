// Subjects against the 043 on any record: the test never changes the record, lists at most one
// message, and the code-list and second-subdivision readers take any text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

// The validation object's private steps, as the tests reach them.
struct RulexClassUtf8TestAccess {
  static void checkSubjects(RulexClassUtf8& r) { r.CheckSubjectsAgainst043(); }
  static void addCodes(RulexClassUtf8& r, const std::string& existing, const std::string& codes, std::string& out) {
    r.AddNew043Codes(existing, codes, out);
  }
  static void secondKey(RulexClassUtf8& r, const std::string& first, const std::string& second) {
    std::string name, key;
    r.BuildSecondSubdivisionKey(first, second, name, key);
    std::string result, secondary;
    r.LookUpGeographicAreaCodes(name, result, secondary, key);
  }
  static void clearMessages(RulexClassUtf8& r) { r.m_iErrorMessageLast = r.m_iChangeMessageLast = 0; }
  static void setCorrection(RulexClassUtf8& r) { r.gblaInternalError[22].OperatorCorrection = "043,%%"; }
};

namespace {

RulexClassUtf8& validator() {
  static RulexClassUtf8* r = [] {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder =
        std::string(dir != nullptr ? dir : "/tmp") + "/corvex-fuzz-gacs-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/gacs.cfg") << "[GACsByCountry]\nUNITED_STATES=n-us---\nTEXAS=n-us-tx\nEUROPE=e------\n"
                                           "[GACsForSecondZ]\nNEW_SOUTH_WALES/AUSTRALIA=u-at-ne\n"
                                           "[GACsConditional]\nGEORGIA=|an-us-ga|ye-gs---|zn-us---\n";
    auto* v = new RulexClassUtf8;
    v->setConfigurationFilePath(folder);
    v->setSubjectIndicatorsOfInterest("0//7lcsh");
    RulexClassUtf8TestAccess::setCorrection(*v);
    return v;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  RulexClassUtf8& r = validator();
  // Any text as a code list and as the two $z of a heading.
  std::string suggested;
  const std::size_t half = input.size() / 2;
  RulexClassUtf8TestAccess::addCodes(r, input.substr(0, half), input.substr(half), suggested);
  RulexClassUtf8TestAccess::secondKey(r, input.substr(0, half), input.substr(half));

  try {
    r.setMarcRecordIn(input);
  } catch (const platform::Error&) {
    return 0;
  }
  const std::string before = r.MarcRecordOut();
  RulexClassUtf8TestAccess::clearMessages(r);
  RulexClassUtf8TestAccess::checkSubjects(r);
  if (r.MarcRecordOut() != before) fuzz_support::fail("the subject test changed the record");
  if (r.ErrorMessageCount() > 1) fuzz_support::fail("more than one 043 message for a record");
  return 0;
}
