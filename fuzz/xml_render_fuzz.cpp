// Record load -> XML rendering in every form: no rendering changes the record, and every
// document is valid UTF-8. The first octet picks the character set of the load.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

std::string bypassDecomposition(std::string_view, std::string_view, std::string_view name) {
  return name == "BypassAutoDecompose" ? "TRUE" : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kSets[] = {"U", "M", "V", "O"};
  const std::string set = kSets[data[0] % 4];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  static Utf8MarcRecordClass r;
  static bool ready = false;
  if (!ready) {
    r.setPreferenceReader(&bypassDecomposition);
    r.setKeepRightHalfRing(true);
    r.setHandleBaseUrl("");
    r.setIgnoreSfdOrder(true);
    ready = true;
  }
  try {
    r.setCharacterSetIn(set);
    r.setCharacterSetOut(set);
    r.setMarcRecordIn(input);
    if (!r.IsMarcErrorText().empty()) {
      for (std::int32_t form = 0; form <= 5; ++form)
        if (!r.XMLRecordOut(form).empty()) fuzz_support::fail("a record that did not load was rendered");
      return 0;
    }
    const std::string before = r.MarcRecordOut();
    for (std::int32_t form = 0; form <= 5; ++form) {
      const std::string document = r.XMLRecordOut(form);
      if (!fuzz_support::validUtf8(document)) fuzz_support::fail("document is not valid UTF-8");
      if (r.MarcRecordOut() != before) fuzz_support::fail("a rendering changed the record");
    }
  } catch (const platform::Error&) {
    // The record class's own errors (a record it cannot write) are answers, not faults.
  }
  return 0;
}
