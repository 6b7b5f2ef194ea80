// The standard-number checker and kind 10 over any subfield text: the first byte picks the rules
// tag, the subfield code, LC practice, the record type and the character mode, the rest is the
// text. The checker answers a verdict from 0 to 3 and changes the text only with verdict 2; kind
// 10 on a field holding the text leaves a result of 3, 4 or 5 in both modes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/marc/iso_record_builder.h"
#include "validate/rulex_class_utf8.h"

// The checker is private; this target is a program of its own.
struct RulexClassUtf8TestAccess {
  static void setFieldsInvolved(RulexClassUtf8& r, const std::vector<FieldInvolved>& entries) {
    r.PrepareFieldsInvolved();
    r.iFieldsInvolvedLast = 0;
    for (const FieldInvolved& e : entries) r.AppendFieldInvolved(e);
  }
  static void check(RulexClassUtf8& r, const std::string& tag, const std::string& code, std::string& text,
                    std::int16_t& verdict, std::string& prefix, std::string& messages, bool lc) {
    r.ValidateStandardNumber(tag, "2 ", code, text, verdict, prefix, messages, lc, tag);
  }
};

namespace {

using A = RulexClassUtf8TestAccess;

const char* const kTags[] = {"010", "016", "020", "022", "024", "045", "046", "263"};
const char kCodes[] = {'a', 'b', 'c', 'x', 'y', 'z', 'e', 'q'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256) return 0;
  static RulexClassUtf8* r = new RulexClassUtf8;
  const std::uint8_t pick = data[0];
  const std::string tag = kTags[pick % 8];
  const char code = kCodes[(pick >> 3) % 8];
  const bool lc = (pick & 0x40) != 0;
  const bool authority = (pick & 0x80) != 0;
  r->setCharacterSetOut((size % 2) == 0 ? "U" : "M");
  r->setMarcRecordIn(marc_test::isoRecord(authority ? "00000nz  a2200000n  4500" : marc_test::kBookLeader,
                                          {{"001", "1"}, {"245", "10$aTitle"}}));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string checked = text, prefix, messages;
  std::int16_t verdict = -9;
  A::check(*r, tag, std::string("\x1F") + code, checked, verdict, prefix, messages, lc);
  if (verdict < 0 || verdict > 3) fuzz_support::fail("verdict outside 0 to 3");
  if (verdict != 2 && checked != text) fuzz_support::fail("the text changed without verdict 2");

  if (text.find('\x1F') != std::string::npos) return 0;
  const std::string spec = tag + "/" + code + (lc ? ";LC" : "");
  for (const bool correcting : {false, true}) {
    A::setFieldsInvolved(*r, {FieldInvolved{tag, 3, "2 ", 0, std::string("\x1F") + code + text + "\x1F" "qend"}});
    r->setMatchSpecTag(tag);
    r->setMatchSpecType(10);
    r->setMatchSpecCode(spec);
    r->setMatchSpecDigestion(0);
    if (correcting)
      r->SpecialForce();
    else
      r->SpecialTest();
    if (r->TestResult() < 3 || r->TestResult() > 5) fuzz_support::fail("result outside 3 to 5");
  }
  return 0;
}
