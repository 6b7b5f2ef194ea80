// Subjects against the 043 on any record: the test never changes the record, lists at most one
// message, and the code-list and second-subdivision readers take any text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

const std::string& gacsFolder() {
  static const std::string folder = [] {
    const std::string f = fuzz_support::scratchFolder() + "/gacs";
    std::filesystem::create_directories(f);
    std::ofstream(f + "/gacs.cfg") << "[GACsByCountry]\nUNITED_STATES=n-us---\nTEXAS=n-us-tx\nEUROPE=e------\n"
                                      "[GACsForSecondZ]\nNEW_SOUTH_WALES/AUSTRALIA=u-at-ne\n"
                                      "[GACsConditional]\nGEORGIA=|an-us-ga|ye-gs---|zn-us---\n";
    return f;
  }();
  return folder;
}

// A validation object, made afresh now and then: its look-up cache keeps every place it met.
RulexClassUtf8& validator() {
  static std::unique_ptr<RulexClassUtf8> r;
  static unsigned uses = 0;
  if (!r || ++uses % 1024 == 0) {
    r = std::make_unique<RulexClassUtf8>();
    r->setConfigurationFilePath(gacsFolder());
    r->setSubjectIndicatorsOfInterest("0//7lcsh");
    RulexClassUtf8TestAccess::setCorrection(*r);
  }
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
  std::string before;
  try {
    before = r.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // a record too large to be written
  }
  RulexClassUtf8TestAccess::clearMessages(r);
  RulexClassUtf8TestAccess::checkSubjects(r);
  if (r.MarcRecordOut() != before) fuzz_support::fail("the subject test changed the record");
  if (r.ErrorMessageCount() > 1) fuzz_support::fail("more than one 043 message for a record");
  return 0;
}
