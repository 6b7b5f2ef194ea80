// Punctuation tests of the validation on any record: the testing mode changes no byte of the
// record; the correcting mode leaves a record that still writes.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

struct RulexClassUtf8TestAccess {
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  // Empties the message lists, as the driver does for each record.
  static void clearMessages(RulexClassUtf8& r) {
    r.m_iErrorMessageLast = 0;
    r.m_iChangeMessageLast = 0;
  }
  // Runs the record kind's punctuation tests (and the 670 test of authority records).
  static void check(RulexClassUtf8& r, bool correct) {
    if (r.m_sRecordKind == "B") r.CheckBibliographicPunctuation(correct);
    if (r.m_sRecordKind == "A") {
      r.CheckAuthorityPunctuation();
      r.CheckAuthority670SubfieldB();
    }
  }
};

namespace {

using A = RulexClassUtf8TestAccess;

// One validation object, made in a settings folder of its own.
RulexClassUtf8& punctuationChecker() {
  static RulexClassUtf8* object = [] {
    const std::string folder = fuzz_support::scratchFolder() + "/settings";
    if (::mkdir(folder.c_str(), 0700) != 0) fuzz_support::fail("cannot make the settings folder");
    ::setenv("CORVEX_SETTINGS_DIR", folder.c_str(), 1);
    return new RulexClassUtf8;
  }();
  return *object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  RulexClassUtf8& r = punctuationChecker();
  A::clearMessages(r);
  r.setCharacterSetOut(size % 2 == 0 ? "U" : "M");
  r.setIgnoreNonRoman4xxFields(size % 3 != 0);
  std::string before;
  try {
    r.setMarcRecordIn(input);
    before = A::record(r).MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // not taken in, or over the limits of a record string
  }
  const bool modified = r.MarcRecordModified();  // the intake may have changed the record already
  A::check(r, false);
  if (r.MarcRecordModified() != modified) fuzz_support::fail("the testing mode set the modified flag");
  if (A::record(r).MarcRecordOut() != before) fuzz_support::fail("the testing mode changed the record");

  r.setMarcRecordIn(input);
  A::clearMessages(r);
  A::check(r, true);
  try {
    (void)A::record(r).MarcRecordOut();
  } catch (const platform::Error&) {
    // a correction may bring the record over the limits of a record string
  }
  return 0;
}
