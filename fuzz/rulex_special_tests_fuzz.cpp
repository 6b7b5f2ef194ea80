// The special-test kinds over any match spec: the first byte picks the kind and the mode, the
// rest is the match spec. Each run keeps the record object's current field, leaves a result of 3, 4 or
// 5, and a match spec read again from the digestion it left gives the same outcome; the record still
// writes and loads.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/marc/iso_record_builder.h"
#include "validate/rulex_class_utf8.h"

// The fields-involved list is private; this target is a program of its own.
struct RulexClassUtf8TestAccess {
  static void setFieldsInvolved(RulexClassUtf8& r, const std::vector<FieldInvolved>& entries) {
    r.PrepareFieldsInvolved();
    r.iFieldsInvolvedLast = 0;
    for (const FieldInvolved& e : entries) r.AppendFieldInvolved(e);
  }
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  static std::vector<FieldInvolved> fieldsInvolved(const RulexClassUtf8& r) {
    return {r.aFieldsInvolved.begin() + 1, r.aFieldsInvolved.begin() + 1 + r.iFieldsInvolvedLast};
  }
};

namespace {

using A = RulexClassUtf8TestAccess;

// Kind 47 is left out: its spec names a file to read.
constexpr std::int16_t kKinds[] = {1,  6,  11, 12, 14, 15, 27, 32, 37, 2,  4,  5,  7,  9,  18, 21, 22,
                                   23, 24, 25, 33, 13, 17, 38, 39, 40, 41, 42, 43, 45, 46, 48, 49, 50};

// A record with control fields, a main entry, a pronoun 400, repeated subject fields and an 880.
std::string sampleRecord() {
  return marc_test::isoRecord(marc_test::kBookLeader, {{"001", "1"},
                                                       {"005", "20101207143005.0"},
                                                       {"008", "650101s1990    ilu           000 0 eng d"},
                                                       {"100", "1 $aSmith, John,$d1950-"},
                                                       {"245", "10$aTitle /$cby me."},
                                                       {"400", "11$a[His$tCollected works"},
                                                       {"650", " 0$aArt$xHistory$vPeriodicals."},
                                                       {"650", " 7$aKunst$2gnd"},
                                                       {"880", " 0$6650-01$aArt$xHistory$vPeriodicals."}});
}

// The record's fields as a rule matched them.
const std::vector<FieldInvolved> kEntries = {
    FieldInvolved{"008", 2, "", 0, "650101s1990    ilu           000 0 eng d"},
    FieldInvolved{"245", 4, "10", 0, "\x1F" "aTitle /\x1F" "cby me."},
    FieldInvolved{"400", 5, "11", 0, "\x1F" "a[His\x1F" "tCollected works"},
    FieldInvolved{"650", 6, " 0", 0, "\x1F" "aArt\x1F" "xHistory\x1F" "vPeriodicals."}};

struct Outcome {
  std::int16_t result, modified, digestion;
  std::string error, change;
  std::vector<FieldInvolved> entries;
  std::string record;
};

Outcome run(RulexClassUtf8& r, const std::string& record, std::int16_t kind, bool correcting, const std::string& code,
            std::int16_t digestion, std::int16_t cursor) {
  r.setMarcRecordIn(record);
  A::setFieldsInvolved(r, kEntries);
  r.setMatchSpecTag(code.substr(0, 3));
  r.setMatchSpecType(kind);
  r.setMatchSpecCode(code);
  r.setMatchSpecDigestion(digestion);
  Utf8MarcRecordClass& m = A::record(r);
  m.setFldPointer(cursor);
  const std::int16_t pointer = m.FldPointer();
  if (correcting)
    r.SpecialForce();
  else
    r.SpecialTest();
  if (m.FldPointer() != pointer) fuzz_support::fail("the caller's field is not current again");
  return {r.TestResult(), r.RecordModified(), r.MatchSpecDigestion(), r.DllErrorMessageText(),
          r.DllChangeMessageText(), A::fieldsInvolved(r), r.MarcRecordOut()};
}

bool same(const Outcome& a, const Outcome& b) {
  if (a.result != b.result || a.modified != b.modified || a.error != b.error || a.change != b.change ||
      a.record != b.record || a.entries.size() != b.entries.size())
    return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const FieldInvolved &x = a.entries[i], &y = b.entries[i];
    if (x.Tag != y.Tag || x.Indicators != y.Indicators || x.Changed != y.Changed || x.Text != y.Text) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 512) return 0;
  static RulexClassUtf8* r = new RulexClassUtf8;
  static const std::string record = sampleRecord();
  const std::int16_t kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  const bool correcting = (data[0] & 0x80) != 0;
  const std::string code(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::int16_t cursor = static_cast<std::int16_t>(size % 10) - 1;
  const Outcome first = run(*r, record, kind, correcting, code, 0, cursor);
  if (first.result < 3 || first.result > 5) fuzz_support::fail("result outside 3 to 5");
  if (first.modified != 0 && first.modified != -1) fuzz_support::fail("modified flag not a truth value");
  if (!correcting && !same(first, Outcome{first.result, first.modified, first.digestion, first.error, first.change,
                                          kEntries, first.record}))
    fuzz_support::fail("testing changed a matched field");
  if (first.digestion > 0) {
    const Outcome again = run(*r, record, kind, correcting, code, first.digestion, cursor);
    if (!same(first, again)) fuzz_support::fail("the digestion reads the match spec differently");
  }
  Utf8MarcRecordClass reloaded;
  reloaded.setMarcRecordIn(first.record);
  if (!reloaded.IsMarcErrorText().empty()) fuzz_support::fail("the record no longer loads");
  return 0;
}
