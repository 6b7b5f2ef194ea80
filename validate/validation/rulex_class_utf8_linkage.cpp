// Subfield $6: the form of each value and the linkage of 880 fields to their regular fields.
#include <string>
#include <string_view>
#include <vector>

#include "marc/field_tags.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/field_walk.h"

namespace {

using rulex::isDigit;

// True only when s has at least one octet and every octet is a digit, so an empty view gives false
// after the loop.
bool allDigitsNonEmpty(std::string_view s) {
  for (const char c : s)
    if (!isDigit(c)) return false;
  return !s.empty();
}

// The six two-octet script codes accepted after a slash in an 880's $6, as in "245-01/(3" or
// "245-01/(3/r".
bool isScriptCode(std::string_view code) {
  return code == "(3" || code == "(B" || code == "$1" || code == "(N" || code == "(S" || code == "(2";
}

// The number of positions 5-6 of a well-formed value.
int sequenceNumber(const std::string& value) { return (value[4] - '0') * 10 + (value[5] - '0'); }

// The number of a malformed value that still reads a numeric tag, "-" and a number of one or two
// digits; 0 when it does not.
int malformedSequenceNumber(std::string_view value) {
  // Needs at least five octets, a hyphen at index 3 and three digits before it. For "245-1x" the
  // scan stops at index 5 and gives 1; for "245-123" it reaches index 7 and gives 0.
  if (value.size() < 5 || value[3] != '-' || !allDigitsNonEmpty(value.substr(0, 3))) return 0;
  std::size_t end = 4;
  while (end < value.size() && isDigit(value[end])) ++end;
  // If end is 4, no digit follows the hyphen; if end is past 6, there are more than two digits.
  if (end == 4 || end > 6) return 0;
  int n = 0;
  for (std::size_t i = 4; i < end; ++i) n = n * 10 + (value[i] - '0');
  return n;
}

}  // namespace

// Accepts lengths 6, 8, 9, 11 and 14 and checks each one's extra positions first. It then checks
// the hyphen, the tag and the two-digit number that every length shares. Each failure goes through
// fail, which reports error -53 with the reason and returns false. For example, "245-01/(3/r" has
// length 11, slashes at 6 and 9, script "(3" and 'r' at 10, so it passes.
bool RulexClassUtf8::MVMRTS6_GeneralFormatTests(const std::string& sTag, const std::string& sSfdText,
                                                std::int16_t iLevel1, std::int16_t iLevel2,
                                                const std::string& sOperatorCorrection) {
  const std::string& v = sSfdText;
  auto fail = [&](const std::string& reason) {
    ReportOneError(-53, iLevel1, iLevel2, sTag, 0, 0, sTag + " has improperly-formatted subfield $6 (" + reason + ")",
                   sOperatorCorrection);
    return false;
  };
  const bool is880 = sTag == "880";
  switch (v.size()) {
    case 6:
      break;
    case 8:
      if (!is880) return fail("directionality code only allowed in 880 fields");
      if (v[6] != '/') return fail("slash not in right place");
      if (v[7] != 'r') return fail("directionality marker not recognized");
      break;
    case 9: {
      if (!is880) return fail("script code only allowed in 880 fields");
      if (v[6] == '/') {
        if (!isScriptCode(v.substr(7, 2))) return fail("script code " + v.substr(7, 2) + " not recognized");
      } else {
        // Without a slash, the three octets at 6-8 must equal one of the record's six direction
        // marks. A mark the record leaves empty never matches.
        const std::string mark = v.substr(6, 3);
        bool known = false;
        for (const std::string& m :
             {m_oMarcRecord.MarcRightToLeftEmbedding(), m_oMarcRecord.MarcLeftToRightEmbedding(),
              m_oMarcRecord.MarcRightToLeftMarker(), m_oMarcRecord.MarcLeftToRightMarker(),
              m_oMarcRecord.MarcRightToLeftOverride(), m_oMarcRecord.MarcLeftToRightOverride()})
          if (!m.empty() && m == mark) known = true;
        if (!known) return fail("slash not in right place");
      }
      break;
    }
    case 11:
      if (!is880) return fail("script and orientation codes only allowed in 880 fields");
      if (v[6] != '/') return fail("slash 1 not in right place");
      if (v[9] != '/') return fail("slash 2 not in right place");
      if (!isScriptCode(v.substr(7, 2))) return fail("script code " + v.substr(7, 2) + " not recognized");
      if (v[10] != 'r') return fail("orientation code " + v.substr(10, 1) + " not recognized");
      break;
    // Length 14 is accepted in any field. Only the two octets at 7-8 are checked here.
    case 14: {
      const std::string code = v.substr(7, 2);
      if (code != "(2" && code != "(3" && code != "(4") return fail("length not correct");
      break;
    }
    default:
      return fail("length not correct");
  }
  // v has at least six octets at this point, so the substrings at 0-3 and 4-2 below are in range.
  const std::size_t hyphen = v.find('-');
  if (hyphen == std::string::npos) return fail("no hyphen");
  if (hyphen != 3) return fail("hyphen not in right place");
  // A tag of letters links a library system's own field.
  if (!allDigitsNonEmpty(std::string_view(v).substr(0, 3)) && !marc_tags::isTagOfLetters(std::string_view(v).substr(0, 3)))
    return fail("tag must be numeric");
  // "00" passes here. Each caller handles sequence number 0 itself.
  if (!allDigitsNonEmpty(std::string_view(v).substr(4, 2))) return fail("sequence number must be numeric");
  return true;
}

// Works in two passes. The first pass visits non-880 fields and records, under each sequence
// number, the field's tag and that number. The second pass visits each 880 and compares the
// "tag-nn" in its $6 with the recorded entry, then marks the entry "DONE". Entries still unmarked
// afterwards are reported as pointing at a missing 880. The field pointer saved at entry is
// restored at the end.
void RulexClassUtf8::CheckSubfield6Linkage() {
  Seam("CheckSubfield6Linkage");
  // Form errors found here take the severities and operator correction of internal message 53.
  const InternalMessageSlot& slot = gblaInternalError[53];
  auto report = [&](const std::string& tag, const std::string& text) { ReportInternalError(53, tag, 0, 0, text); };
  auto wellFormed = [&](const std::string& tag, const std::string& value) {
    return MVMRTS6_GeneralFormatTests(tag, value, slot.SeverityCode1, slot.SeverityCode2, slot.OperatorCorrection);
  };

  // Indexed by sequence number, and index 0 is never used. An entry is empty when no field claimed
  // the number, holds "tag-nn" after a regular field claims it, and holds "DONE" once an 880 has
  // been checked against it.
  std::vector<std::string> aLinkage880(1);
  int iLinkage880Max = 0;
  bool anyStored = false;
  const std::int16_t saved = m_oMarcRecord.FldPointer();

  // A field without a $6 is not visited; the find's code list is still left as the walk leaves it.
  bool askedFor6 = false;
  // Rejects 880s and sets askedFor6 for every other field it examines. It passes a field only when
  // some subfield code is "6".
  auto wanted = [&](const Utf8MarcRecordClass::FldEntry& e) {
    if (e.Tag.size() == 3 && e.Tag[0] == '8' && e.Tag[1] == '8' && e.Tag[2] == '0') return false;
    askedFor6 = true;
    for (const Utf8MarcRecordClass::SfdEntry& s : e.Subfields)
      if (s.Code.size() == 1 && s.Code[0] == '6') return true;
    return false;
  };
  validation::walkWantedFields(m_oMarcRecord, wanted, [&] {
    const std::string tag = m_oMarcRecord.FldTag();
    // Only the first $6 of a field takes part.
    if (tag == "880" || !m_oMarcRecord.SfdFindFirst("6", "")) return;
    const std::string value = m_oMarcRecord.SfdText();
    if (!wellFormed(tag, value)) return;
    const int n = sequenceNumber(value);
    if (n == 0) {
      report(tag, tag + " has improperly-formatted subfield $6 (no sequential number after hyphen)");
      return;
    }
    // A number above the current maximum lands in a slot that the resize has just made empty, so
    // it cannot be a duplicate. For example, 245 $6 "880-01" followed by 260 $6 "880-01" reports
    // the 260 and keeps "245-01".
    if (n > iLinkage880Max) {
      iLinkage880Max = n;
      aLinkage880.resize(static_cast<std::size_t>(n) + 1);
    } else if (!aLinkage880[static_cast<std::size_t>(n)].empty()) {
      report(tag, tag + " contains '880-" + std::to_string(n) + "'; already used once");
      return;
    }
    // The stored form matches what the partner 880 carries: 245 $6 "880-01" stores "245-01", which
    // equals the 880's $6 "245-01" read as tag, hyphen and number.
    aLinkage880[static_cast<std::size_t>(n)] = tag + "-" + value.substr(4, 2);
    anyStored = true;
  });
  if (askedFor6) m_oMarcRecord.SfdFindFirst("6", "");

  // The second pass runs from the top through every 880, whatever the walk skipped.
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldFindNext("880", "")) {
    if (!m_oMarcRecord.SfdFindFirst("6", "")) {
      report("880", "880 has no subfield $6");
      continue;
    }
    const std::string value = m_oMarcRecord.SfdText();
    if (!wellFormed("880", value)) {
      // Reported once, by the form test: a regular field that points at this 880 has its partner.
      if (const int n = malformedSequenceNumber(value); n > 0 && n <= iLinkage880Max)
        aLinkage880[static_cast<std::size_t>(n)] = "DONE";
      continue;
    }
    const int n = sequenceNumber(value);
    // Unlike the first pass, a zero number in an 880 is passed over without a report.
    if (n == 0) continue;
    // An empty slot, another tag, or a slot already marked "DONE" by an earlier 880 with the same
    // number all count as a mismatch. The slot is still marked below, so the regular field is not
    // reported again.
    if (n > iLinkage880Max || value.substr(0, 3) + "-" + value.substr(4, 2) != aLinkage880[static_cast<std::size_t>(n)])
      report("880", "880 subfield $6 (" + value + ") doesn't match corresponding field information");
    if (n <= iLinkage880Max) aLinkage880[static_cast<std::size_t>(n)] = "DONE";
  }

  // A slot still holding "tag-nn" was claimed by a regular field but matched by no 880. Its first
  // three octets name that field.
  if (anyStored) {
    for (int n = 1; n <= iLinkage880Max; ++n) {
      const std::string& entry = aLinkage880[static_cast<std::size_t>(n)];
      if (entry.empty() || entry == "DONE") continue;
      const std::string tag = entry.substr(0, 3);
      report(tag, tag + " subfield $6 refers to non-existent 880 field");
    }
  }
  m_oMarcRecord.setFldPointer(saved);
}
