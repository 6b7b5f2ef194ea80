// The group correction of the current heading on hostile records: the input's first octets
// choose the entry's codes, the record set and the heading's field; the rest is the run's record
// string up to its first terminator and the authority record after it. No reader and no
// registered correction class: the decision table's rows that need neither, the recode
// fallback and the tables. Answers are 0, 1 or 2, and an "S" entry leaves the record as it was.
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "corrections/current_heading_correction.h"
#include "fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

class FuzzHeading : public CurrentHeading {
 public:
  std::int16_t HeadingDirectoryPointer() const override { return pointer; }
  std::string HeadingNormalized() const override { return normalized; }
  std::string HeadingAuthorityResults() const override { return a; }
  std::string HeadingBibliographicResults() const override { return b; }
  std::string HeadingAuthorityCodes() const override { return ac; }
  std::string HeadingBibliographicCodes() const override { return bc; }
  std::string HeadingRaw() const override { return raw; }
  std::string HeadingTag() const override { return tag; }
  std::string HeadingAuthorityRecord() const override { return authority; }

  std::int16_t pointer = -1;
  std::string normalized, a, b, ac, bc, raw, tag, authority;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("CORVEX_COM_REGISTRY", "/nonexistent/corvex-fuzz/ComClasses.ini", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static constexpr char kAuthorityResults[] = {'0', '+', 'S', '\'', '1'};
  static constexpr char kBibliographicResults[] = {'0', '+', '1'};
  static Utf8MarcRecordClass record, authority;
  FuzzHeading heading;
  heading.a = std::string(1, kAuthorityResults[data[0] % std::size(kAuthorityResults)]);
  heading.b = std::string(1, kBibliographicResults[data[1] % std::size(kBibliographicResults)]);
  if (data[2] & 1) heading.ac = "@";
  if (data[2] & 2) heading.bc += "e";
  if (data[2] & 4) heading.bc += "@";
  if (data[2] & 8) heading.bc += "!";
  const std::string set = data[2] & 16 ? "M" : "U";
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::size_t end = rest.find('\x1D');
  const std::string recordText(rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1));
  heading.authority = end == std::string_view::npos ? std::string() : std::string(rest.substr(end + 1));

  GroupRunContext run;
  run.runRecord = &record;
  run.sharedRecord = &authority;
  run.heading = &heading;
  try {
    for (Utf8MarcRecordClass* r : {&record, &authority}) {
      r->setCharacterSetIn(set);
      r->setCharacterSetOut(set);
    }
    record.setMarcRecordIn(recordText);
    if (record.FldCount() > 0) {
      record.setFldPointer(static_cast<std::int16_t>(data[3] % record.FldCount()));
      heading.pointer = record.FldPointer();
      heading.tag = record.FldTag();
      heading.raw = record.FldText();
      heading.normalized = record.FldNorm();
    }
    const std::string before = record.MarcRecordOut();
    const std::int16_t result = TamberMyCode::CorrectCurrentHeading(run);
    if (result < 0 || result > 2) fuzz_support::fail("an answer other than 0, 1 or 2");
    if (heading.a == "S" && (result != 2 || record.MarcRecordOut() != before))
      fuzz_support::fail("an S entry was corrected");
  } catch (const platform::Error&) {
    // A record the object refuses, or the correction object that cannot be created.
  }
  return 0;
}
