// Medium terms of subfield $h and the repeatability pattern of 041.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/validation_helpers.h"

namespace {

// A line of a code section counts when it begins with a digit and holds "=".
bool lineCounts(std::string_view line) {
  // "1=Maps//Map" counts. A blank line or a note line does not.
  return !line.empty() && line[0] >= '0' && line[0] <= '9' && line.find('=') != std::string_view::npos;
}

// Everything after the first "=". Callers pass only lines that lineCounts accepted.
std::string valueOf(std::string_view line) { return std::string(line.substr(line.find('=') + 1)); }

// Stripped from the end of a $h before lookup and put back after the replacement.
constexpr std::string_view kTrailing = " :;/.,-=";

}  // namespace

// Each counting line of [SubfieldHCodes] has the form "n=preferred//variant//...". The preferred
// term becomes a preferred entry, and each non-empty variant becomes an entry whose replacement is
// the bracketed preferred term. For example, "1=videorecording//video recording" maps "[video
// recording]" to "[videorecording]". Clearing the openings flag makes the first-octet cache
// rebuild.
void RulexClassUtf8::ReadSubfieldHCodes() {
  iSubfieldHCodesLast = 0;
  m_bSubfieldHOpeningsMade = false;
  const std::string file = ConfigurationFile("codes.cfg");
  std::string section = Ini::ReadIniSection(file, "SubfieldHCodes", "\t");
  if (section.empty()) return;
  auto add = [this](SubfieldHCode entry) {
    // Entries start at index 1. The array grows five slots at a time whenever the last index
    // reaches the capacity.
    if (iSubfieldHCodesLast >= iSubfieldHCodesMax) {
      iSubfieldHCodesMax = static_cast<std::int16_t>(iSubfieldHCodesMax + 5);
      aSubfieldHCodes.resize(static_cast<std::size_t>(iSubfieldHCodesMax) + 1);
    }
    aSubfieldHCodes[static_cast<std::size_t>(++iSubfieldHCodesLast)] = std::move(entry);
  };
  while (!section.empty()) {
    std::string line;
    UtliMiscNonUtf8::SplitAtSeparator(section, line, "\t");
    if (!lineCounts(line)) continue;
    std::string rest = valueOf(line);
    std::string preferred;
    UtliMiscNonUtf8::SplitAtSeparator(rest, preferred, "//");
    preferred = platform::Trim(preferred);
    add({true, "[" + preferred + "]", "[" + preferred, ""});
    while (!rest.empty()) {
      std::string variant;
      UtliMiscNonUtf8::SplitAtSeparator(rest, variant, "//");
      variant = platform::Trim(variant);
      if (!variant.empty()) add({false, "[" + variant + "]", "[" + variant, "[" + preferred + "]"});
    }
  }
  m_sSubfieldHIsMediumIn.clear();
  std::string medium = Ini::ReadIniSection(file, "SubfieldHIsMediumIn", "\t");
  while (!medium.empty()) {
    std::string line;
    UtliMiscNonUtf8::SplitAtSeparator(medium, line, "\t");
    // Unlike the codes section, an empty line ends the reading of this section.
    if (line.empty()) break;
    // Each value is wrapped as "*value*", so a lookup of "*", kind, tag, "*" matches one whole
    // entry; "a245" is stored as "*a245*".
    if (lineCounts(line)) m_sSubfieldHIsMediumIn += "*" + valueOf(line) + "*";
  }
}

// Runs only for a record kind and tag listed in the medium section. Without a $h, it reports error
// 47 when the field text contains any term opening. With a $h, the trimmed text must be a known
// bracketed term or error 46 follows. A variant is replaced in fieldText by its preferred form
// plus the trailing punctuation, unless changes are barred, in which case it is reported instead.
void RulexClassUtf8::TestSubfieldHMedium(const std::string& tag, std::string& fieldText, bool& changed) {
  if (!m_bSubfieldHCodesLoaded) {
    m_bSubfieldHCodesLoaded = true;
    ReadSubfieldHCodes();
  }
  if (iSubfieldHCodesLast == 0) return;
  if (m_sRecordKind.size() == 1 && tag.size() == 3) {
    // "*", kind, tag, "*" in a small buffer.
    const char key[6] = {'*', m_sRecordKind[0], tag[0], tag[1], tag[2], '*'};
    if (std::string_view(m_sSubfieldHIsMediumIn).find(std::string_view(key, 6)) == std::string_view::npos) return;
  } else if (m_sSubfieldHIsMediumIn.find("*" + m_sRecordKind + tag + "*") == std::string::npos) {
    return;
  }
  std::string h;
  m_oMarcRecord.ExtractSubfield(fieldText, "h", h, 1);
  if (h.empty()) {
    // The table of opening first octets is built once per load of the codes and reused on later
    // calls.
    std::array<bool, 256>& first = m_aSubfieldHOpeningFirst;
    if (!m_bSubfieldHOpeningsMade) {
      first.fill(false);
      m_sSubfieldHOpeningFirsts.clear();
      m_bSubfieldHOpeningEmpty = false;
      for (std::int16_t i = 1; i <= iSubfieldHCodesLast; ++i) {
        const std::string& opening = aSubfieldHCodes[static_cast<std::size_t>(i)].Opening;
        if (opening.empty()) {
          m_bSubfieldHOpeningEmpty = true;
        } else if (!first[static_cast<unsigned char>(opening[0])]) {
          first[static_cast<unsigned char>(opening[0])] = true;
          m_sSubfieldHOpeningFirsts += opening[0];
        }
      }
      m_bSubfieldHOpeningsMade = true;
    }
    // No opening is found where none of their first octets is.
    if (!m_bSubfieldHOpeningEmpty) {
      const std::string& firsts = m_sSubfieldHOpeningFirsts;
      // Every opening built by ReadSubfieldHCodes starts with "[", so with codes loaded this is
      // normally a single octet search.
      const bool any = firsts.size() == 1
                           ? validation::findOctet(fieldText, firsts[0], 0) != std::string::npos
                           : std::any_of(fieldText.begin(), fieldText.end(),
                                         [&](char c) { return first[static_cast<unsigned char>(c)]; });
      if (!any) return;
    }
    for (std::int16_t i = 1; i <= iSubfieldHCodesLast; ++i) {
      if (fieldText.find(aSubfieldHCodes[static_cast<std::size_t>(i)].Opening) != std::string::npos) {
        ReportInternalError(47, tag, 0, 0, "Subfield $h code needed in " + tag + " field?");
        return;
      }
    }
    return;
  }
  // "[video recording] :" keeps "[video recording]" for the lookup and " :" as trailing.
  std::size_t keep = h.size();
  while (keep > 0 && kTrailing.find(h[keep - 1]) != std::string_view::npos) --keep;
  const std::string trailing = h.substr(keep);
  h.resize(keep);
  // A $h of trailing punctuation only is passed over.
  if (h.empty()) return;
  const SubfieldHCode* found = nullptr;
  for (std::int16_t i = 1; i <= iSubfieldHCodesLast && !found; ++i)
    if (aSubfieldHCodes[static_cast<std::size_t>(i)].Bracketed == h) found = &aSubfieldHCodes[static_cast<std::size_t>(i)];
  const std::string undefined = "Subfield $h text in " + tag + " not defined: " + h;
  if (!found) {
    ReportInternalError(46, tag, 0, 0, undefined);
    return;
  }
  if (found->IsPreferred) return;
  if (MakeNoChange_) {
    ReportInternalError(46, tag, 0, 0, undefined);
    return;
  }
  const std::string marker = std::string(1, rulex::kDelimiter) + "h";
  const std::size_t at = fieldText.find(marker);
  if (at == std::string::npos) return;
  const std::size_t from = at + 2;
  const std::size_t next = fieldText.find(rulex::kDelimiter, from);
  // The text of the first $h, from after its code up to the next delimiter or the end, becomes
  // "[videorecording] :" in the example above.
  fieldText.replace(from, next == std::string::npos ? std::string::npos : next - from, found->Replacement + trailing);
  changed = true;
}

// The switch year is read from bibobs.cfg once and kept. With several 041s every one is checked. A
// single 041 is checked only when the year of entry sorts after the switch year as a string, for
// example "2005" > "2002".
void RulexClassUtf8::Validate041Repeatability() {
  if (m_s041RepeatabilitySwitch.empty())
    m_s041RepeatabilitySwitch =
        Ini::ReadIniKey(ConfigurationFile("bibobs.cfg"), "041RepeatabilitySwitch", "BDFMPSU", "2002", 15);
  if (!Test041RepeatabilityPattern_ || i041FieldsLast <= 0) return;
  if (i041FieldsLast > 1) {
    for (std::int16_t i = 1; i <= i041FieldsLast; ++i) Check041CodeLengths(a041Fields[static_cast<std::size_t>(i)], true);
  } else if (m_sYearOfEntry > m_s041RepeatabilitySwitch) {
    Check041CodeLengths(a041Fields[1], false);
  }
}

// Walks the text one subfield at a time. After trimming, octet 1 is the code, since octet 0 is the
// delimiter, and the value runs to the next delimiter. Values of three octets or fewer always
// pass.
void RulexClassUtf8::Check041CodeLengths(const std::string& text, bool several) {
  std::string rest = text;
  while (!rest.empty()) {
    rest = platform::Trim(rest);
    if (rest.empty()) break;
    const std::string code = rest.size() > 1 ? rest.substr(1, 1) : "";
    rest = platform::Trim(rest.size() > 2 ? rest.substr(2) : "");
    const std::size_t d = rest.find(rulex::kDelimiter);
    const std::string value = platform::Trim(rest.substr(0, d));
    rest = d == std::string::npos ? "" : rest.substr(d);
    // For a single 041, "$aengfre" (six letters) is reported as multiple codes. "$aen-gb" is
    // skipped because its length is not a multiple of three.
    if (value.size() <= 3) continue;
    // A single 041: only a run of three-letter codes holds several; a value of another form is
    // one wrong code, which the coded-subfield test reports by its length.
    if (!several && (value.size() % 3 != 0 || !std::all_of(value.begin(), value.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                     })))
      continue;
    // Reported as -48 under tag 041, with the severities of internal message 48.
    const InternalMessageSlot& slot = gblaInternalError[48];
    ReportOneError(-48, slot.SeverityCode1, slot.SeverityCode2, "041", 0, 0,
                   several ? "Multiple 041 fields: subfield $" + code + " (" + value +
                                 ") may not contain more than 3 characters"
                           : "Record created after " + m_s041RepeatabilitySwitch + ": 041 subfield $" + code + " (" +
                                 value + ") may not contain multiple codes",
                   "");
  }
}
