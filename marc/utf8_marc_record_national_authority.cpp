// Whether an authority record comes from a national agency: a 010, a 035 $a naming one of the
// national institutions or beginning with a national control-number prefix, or a 040 $a DNLM.
#include <string_view>

#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// First two characters of a normalized 035 $a that mark a national control number.
constexpr std::string_view kNationalPrefixes[] = {"SH", "N ", "NO", "NB", "NR"};

}  // namespace

bool Utf8MarcRecordClass::NationalAuthorityRecord(std::string& sReturnedAuthorityStandardNumber) {
  sReturnedAuthorityStandardNumber.clear();
  if (MarcRecordFormat() != "A") return false;
  const std::int16_t field = FldPointer();
  bool national = false;

  if (FldFindFirst("010", "")) {
    sReturnedAuthorityStandardNumber = "010: " + FldText();
    national = true;
  }
  // The list is compared in its normalized form whatever was stored.
  const std::string institutions = national ? std::string() : NormString(NationalAuthorityInstitutions(), true);
  for (std::int16_t i = FldFirst(); !national && i >= 0 && i < FldCount();
       i = fields_[static_cast<std::size_t>(i)].NextFld) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    if (f.Deleted || f.Tag != "035") continue;
    setFldPointer(i);
    if (!SfdFindFirst("a", "")) continue;
    const std::string norm = SfdNorm();
    std::string rest = institutions;
    std::string code;
    while (!rest.empty() && !national) {
      UtliMiscNonUtf8::SplitAtSeparator(rest, code, " ");
      national = !code.empty() && norm.find(code) != std::string::npos;
    }
    for (std::string_view prefix : kNationalPrefixes)
      national = national || std::string_view(norm).substr(0, 2) == prefix;
    if (national) sReturnedAuthorityStandardNumber = "035: " + SfdText();
  }
  if (!national && FldFindFirst("040", "")) national = FldText().find("\x1F" "aDNLM") != std::string::npos;

  setFldPointer(field);
  return national;
}
