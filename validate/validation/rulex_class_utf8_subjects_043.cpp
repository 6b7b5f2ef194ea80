// Subjects against the 043: the geographic area codes of the places that the subject headings
// name, suggested for the 043 when it lacks them (built-in error 22). The record is only read.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/field_walk.h"

namespace {

constexpr char kSubjectDelimiter = '\x1F';

using Subfields = std::vector<std::pair<std::string, std::string>>;  // code, text

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

// codes opens with an optional delimiter or bar and a kind letter; then a bar and the next kind
// letter come before each further code. The first code is of kind a when no kind opens the text.
// Example: |ap1|yq1 gives p1 of kind a and q1 of kind y.
void RulexClassUtf8::AddNew043Codes(const std::string& existing043, const std::string& codes,
                                    std::string& suggested) {
  // The codes with their kinds.
  std::vector<std::pair<char, std::string>> list;
  std::size_t start = 0;
  char kind = 'a';
  // A code that a "|" and its kind letter begin, or that a "|" ends, is trimmed of blanks.
  bool afterBar = false;
  if (codes.size() >= 2 && (codes[0] == kSubjectDelimiter || codes[0] == '|')) {
    kind = codes[1];
    start = 2;
    afterBar = codes[0] == '|';
  }
  while (true) {
    const std::size_t bar = codes.find('|', start);
    std::string code = codes.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    list.emplace_back(kind, afterBar || bar != std::string::npos ? platform::Trim(code) : code);
    // A bar at the very end closes the list without an empty code.
    if (bar == std::string::npos || bar + 1 >= codes.size()) break;
    kind = codes[bar + 1];
    start = bar + 2;
    afterBar = true;
  }

  std::string yList;
  bool ordinaryAppended = false;
  for (const auto& [k, code] : list) {
    // A code already in the 043, matched as a substring, is not suggested.
    if (code.empty() || Contains(existing043, code)) continue;
    if (Contains(suggested, code)) {
      // Example: |ap1|yq1|yp1 on an empty suggestion adds $a p1 and $y q1; then p1 meets itself as
      // a y code, so q1 is erased, leaving $a p1.
      if (k != 'y' || yList.empty()) continue;
      // A "y" code already suggested takes back the "y" codes of this call.
      for (std::size_t from = 0; from <= yList.size() && !suggested.empty();) {
        // A missing // separator means the part runs to the end of yList.
        const std::size_t end = std::min(yList.find("//", from), yList.size());
        const std::string y = yList.substr(from, end - from);
        const std::size_t at = y.empty() ? std::string::npos : suggested.find(y);
        if (at != std::string::npos) {
          // Erases the code along with the delimiter and kind letter before it; a code found
          // within the first three bytes is erased from the start.
          if (at >= 3)
            suggested.erase(at - 2, y.size() + 2);
          else
            suggested.erase(0, at + y.size());
        }
        from = end + 2;
      }
      continue;
    }
    if (k == 'y') {
      yList += (yList.empty() ? "" : "//") + code;
    } else if (k == 'z') {
      // A z code is added only after an ordinary code of this call.
      if (!ordinaryAppended) continue;
    } else {
      ordinaryAppended = true;
    }
    suggested += kSubjectDelimiter;
    suggested += k;
    suggested += code;
  }
}

void RulexClassUtf8::CheckSubjectsAgainst043() {
  Seam("CheckSubjectsAgainst043");
  WriteDebugLine("MCSA043 entry");
  if (m_sRecordKind != "B") return;

  std::string existing;
  bool has043 = false;
  // With IgnoreExisting043Field_ set, the 043 is neither read nor counted, so the correction later
  // asks for a new one.
  if (!IgnoreExisting043Field_ && m_oMarcRecord.FldFindFirst("043", "")) {
    existing = m_oMarcRecord.FldText();
    has043 = true;
    WriteDebugLine("Record has 043: >" + existing + "<");
    // Three or more subfields: not tested.
    const std::size_t second = existing.find(kSubjectDelimiter, 2);
    if (second != std::string::npos && existing.find(kSubjectDelimiter, second + 2) != std::string::npos) return;
  }

  // The subject fields, taken first: the database step loads records into the work record only.
  struct Subject {
    std::string tag, ind1, ind2, text;
    Subfields subfields;
  };
  std::vector<Subject> subjects;
  if (m_oMarcRecord.FldMoveTop()) {
    auto wanted = [](const Utf8MarcRecordClass::FldEntry& e) { return !e.Tag.empty() && e.Tag[0] == '6'; };
    validation::walkWantedFields(m_oMarcRecord, wanted, [&] {
      const std::string tag = m_oMarcRecord.FldTag();
      if (tag.empty() || tag[0] != '6') return;
      // A subject the steps below pass over is taken only for the debug file; the cursor is left
      // as the walk of its subfields leaves it.
      const std::string ind2 = m_oMarcRecord.FldInd2();
      // Empty or unlisted second indicators are passed over, and so is 7, even when it is listed.
      const bool passedOver =
          ind2.empty() || SubjectIndicatorsOfInterest_.find(ind2) == std::string::npos || ind2 == "7";
      if (passedOver && !m_bDebugging) {
        m_oMarcRecord.setSfdPointer(-1);
        return;
      }
      Subject& s = subjects.emplace_back(Subject{tag, m_oMarcRecord.FldInd1(), m_oMarcRecord.FldInd2(),
                                                 m_oMarcRecord.FldText(), {}});
      for (bool more = m_oMarcRecord.SfdMoveFirst(); more; more = m_oMarcRecord.SfdMoveNext())
        s.subfields.emplace_back(m_oMarcRecord.SfdCode(), m_oMarcRecord.SfdText());
    });
  }
  if (subjects.empty()) {
    WriteDebugLine("No subjects; quitting");
    return;
  }

  std::string suggested;
  // lastCodes and secondary are shared by every look-up; NONE after a look-up means the name was
  // not found.
  std::string lastCodes = "NONE", secondary;
  auto norm = [&](const std::string& text) { return m_oMarcRecord.NormString(text, true); };
  // Looks the name up; adds and answers true when found.
  auto lookUpAndAdd = [&](const std::string& name, std::string secondKey = {}) {
    // The look-up gets a copy, so the caller's name stays as it was.
    std::string place = name;
    LookUpGeographicAreaCodes(place, lastCodes, secondary, secondKey);
    if (lastCodes == "NONE") return false;
    AddNew043Codes(existing, lastCodes, suggested);
    return true;
  };
  auto mapQualifier = [&](const std::string& n) {
    if (n == "RUSSIA") return std::string("RUSSIA FEDERATION");
    if (n == "MALAYSIA") return std::string("MALAYSIA FEDERATION");
    // Two names map to fixed forms; all other names go through ExpandAbbreviatedPlaceName.
    return ExpandAbbreviatedPlaceName(n);
  };
  // The qualifier step on a raw text; current is the normalized text of the current subfield.
  auto qualifierStep = [&](const std::string& raw, const std::string& current) {
    WriteDebugLine("Arrived at AndAnd with >" + raw + "<");
    const std::size_t open = raw.find('(');
    // Without a parenthesis, only a " VALLEY" in current is tried, cut out with its 7 characters,
    // so "X VALLEY" is looked up as "X".
    if (open == std::string::npos) {
      const std::size_t valley = current.find(" VALLEY");
      if (valley != std::string::npos) lookUpAndAdd(std::string(current).erase(valley, 7));
      return;
    }
    // The qualifier runs from after "(" to the end of raw, and a colon splits it in two, tried in
    // order. Example: "Name (A : B)" gives A and "B)" before normalizing.
    std::vector<std::string> qualifiers{raw.substr(open + 1)};
    const std::size_t colon = qualifiers[0].find(':');
    if (colon != std::string::npos) {
      qualifiers.push_back(platform::Trim(qualifiers[0].substr(colon + 1)));
      qualifiers[0] = platform::Trim(qualifiers[0].substr(0, colon));
    }
    for (const std::string& q : qualifiers) {
      const std::string n = mapQualifier(norm(q));
      WriteDebugLine("About to go in MCSA043: >" + lastCodes + "< >" + n + "< >" + secondary);
      const bool found = lookUpAndAdd(n);
      WriteDebugLine("Results for 651 in MCSA043: >" + lastCodes + "< >" + n + "< >" + secondary);
      // The first qualifier found ends the step. One not found that holds " AND " has each half
      // looked up on its own, whatever the first half gives.
      if (found) return;
      const std::size_t andAt = n.find(" AND ");
      if (andAt == std::string::npos) continue;
      const std::string first = mapQualifier(n.substr(0, andAt)), second = mapQualifier(n.substr(andAt + 5));
      WriteDebugLine("About to go for 1st piece in MCSA043: >" + first + "< >" + lastCodes + "< >" + secondary);
      lookUpAndAdd(first);
      WriteDebugLine("Returned for for 1st piece in MCSA043: >" + first + "< >" + lastCodes + "< >" + secondary);
      WriteDebugLine("About to go for 2nd piece in MCSA043: >" + second + "< >" + lastCodes + "< >" + secondary);
      lookUpAndAdd(second);
      WriteDebugLine("Returned for for 2nd piece in MCSA043: >" + second + "< >" + lastCodes + "< >" + secondary);
    }
  };
  // The $z step.
  auto zStep = [&](const Subfields& sfds) {
    WriteDebugLine("Checking non-geographic for $z");
    std::size_t z = 0;
    while (z < sfds.size() && sfds[z].first != "z") ++z;
    if (z == sfds.size()) return;
    const std::string firstName = norm(sfds[z].second);
    std::string name = firstName, secondKey;
    if (z + 1 < sfds.size() && sfds[z + 1].first == "z") {
      WriteDebugLine("2 Zs in a row: >" + firstName + "< >" + sfds[z + 1].second + "<");
      BuildSecondSubdivisionKey(firstName, sfds[z + 1].second, name, secondKey);
    }
    // These New York forms are all looked up as NEW YORK STATE.
    if (name == "NEW YORK N Y" || name == "NEW YORK CITY" || name == "NEW YORK") name = "NEW YORK STATE";
    WriteDebugLine("Ready to compare: >" + name + "< >" + lastCodes + "< >" + secondary + "< >" + secondKey + "<");
    const bool found = lookUpAndAdd(name, secondKey);
    WriteDebugLine("Returned: >" + name + "< >" + lastCodes + "< >" + secondary + "< >" + secondKey + "<");
    // When the name is not found, the qualifier step gets the raw $z, and as current the
    // normalized subfield after it, not the $z itself.
    if (!found) qualifierStep(sfds[z].second, z + 1 < sfds.size() ? norm(sfds[z + 1].second) : std::string());
  };

  for (const Subject& s : subjects) {
    WriteDebugLine("Subject found: " + s.text);
    // Subjects kept only for the debug file stop here, once they are logged.
    if (s.ind2.empty() || SubjectIndicatorsOfInterest_.find(s.ind2) == std::string::npos || s.ind2 == "7") continue;
    if (s.subfields.empty()) continue;
    const std::string& firstRaw = s.subfields.front().second;
    // Other 6XX tags are only logged.
    if (s.tag == "600" || s.tag == "630" || s.tag == "650") {
      zStep(s.subfields);
    } else if (s.tag == "610" || s.tag == "611") {
      // With first indicator 1, the whole first subfield is tried as a place. If it is not found,
      // its qualifier is tried and the field's $z is not.
      if (s.ind1 == "1") {
        if (!lookUpAndAdd(norm(firstRaw))) {
          qualifierStep(firstRaw, norm(firstRaw));
          continue;
        }
      }
      zStep(s.subfields);
    } else if (s.tag == "651") {
      // Hyphens are taken out before normalizing. An ancient, extinct or "(City)" place also gets
      // its authority codes and is still looked up itself.
      const std::string name = norm(m_oMarcRecord.ReplaceCharacters(firstRaw, "-", "", false));
      WriteDebugLine("651 pieces: >" + firstRaw + "< >" + name + "<");
      if (Contains(name, "ANCIENT CITY") || Contains(name, "EXTINCT CITY") || Contains(firstRaw, "(City)"))
        AddExtinctCityCodes(name, existing, suggested);
      // A 651 not found by name is tried by its qualifier, and its $z is skipped. When it is
      // found, its first $z is tried, then the expanded text after "(" in that $z.
      if (!lookUpAndAdd(name)) {
        qualifierStep(firstRaw, norm(firstRaw));
        continue;
      }
      std::size_t z = 0;
      while (z < s.subfields.size() && s.subfields[z].first != "z") ++z;
      if (z == s.subfields.size()) continue;
      const std::string& rawZ = s.subfields[z].second;
      if (lookUpAndAdd(norm(rawZ))) continue;
      const std::size_t open = rawZ.find('(');
      if (open != std::string::npos) lookUpAndAdd(ExpandAbbreviatedPlaceName(norm(rawZ.substr(open + 1))));
    }
  }

  // No suggestion, no message.
  if (suggested.empty()) return;
  const InternalMessageSlot& slot = gblaInternalError[22];
  std::string correction = slot.OperatorCorrection;
  // A placeholder correction is replaced by one built from the suggestion, with delimiters turned
  // into bars; the "043,__," form is used when no 043 was read.
  if (correction == "043,%%" || correction == "%%") {
    std::string codes = suggested;
    for (char& c : codes)
      if (c == kSubjectDelimiter) c = '|';
    correction = (has043 ? "043," : "043,__,") + codes;
  }
  ReportOneError(-22, slot.SeverityCode1, slot.SeverityCode2, "043", 0, 0, "Add to 043 field? " + suggested,
                 correction);
}

void RulexClassUtf8::AddExtinctCityCodes(const std::string& name, const std::string& existing043,
                                         std::string& suggested) {
  // Without a data source name or an environment handle there is no database to ask; the reader is
  // primed once, when first needed.
  if (DSN_.empty() && m_hEnvironment == SQL_NULL_HANDLE) return;
  if (!m_bReaderPrimed) PrimeDatabaseReader();
  if (!m_bReaderPrimed) return;
  TolbinerClass7& reader = DatabaseReader();
  try {
    reader.SearchHeading(name, m_iSearchResultSet, false, false, "S", "*");
    // Each heading found leads to its authority records, and each is loaded into m_oWorkRecord.
    // Records without a 043 are passed over, their 550 and 551 fields included.
    while (reader.GetNextRow(m_iSearchResultSet)) {
      const std::string headingId = reader.CurrentRow(1);
      reader.SearchHeadingIDAuth(headingId, m_iSecondResultSet);
      while (reader.GetNextRow(m_iSecondResultSet)) {
        reader.RetrieveAuthRecord(reader.CurrentRow(1));
        m_oWorkRecord.setMarcRecordIn(reader.AuthRecord());
        if (!m_oWorkRecord.FldFindFirst("043", "")) continue;
        // Each $a of the authority's 043 goes in as a code list, of kind a unless it opens with a
        // delimiter or a bar.
        for (bool a = m_oWorkRecord.SfdFindFirst("a", ""); a; a = m_oWorkRecord.SfdFindNext("a", ""))
          AddNew043Codes(existing043, m_oWorkRecord.SfdText(), suggested);
        // The places of the later 550 and 551 fields.
        while (m_oWorkRecord.FldMoveNext(true)) {
          const std::string tag = m_oWorkRecord.FldTag();
          // Takes a 550 with a $z or a 551 with an $a; SfdFindFirst leaves that subfield current
          // for SfdText.
          if ((tag != "550" || !m_oWorkRecord.SfdFindFirst("z", "")) &&
              (tag != "551" || !m_oWorkRecord.SfdFindFirst("a", "")))
            continue;
          // Local codes and keys keep these look-ups apart from the state that
          // CheckSubjectsAgainst043 shares among its own look-ups.
          std::string place = m_oWorkRecord.NormString(m_oWorkRecord.SfdText(), true), codes = "NONE", secondary,
                      key;
          LookUpGeographicAreaCodes(place, codes, secondary, key);
          if (codes != "NONE") AddNew043Codes(existing043, codes, suggested);
        }
        // The heading search's set is current again for its next row.
      }
    }
  } catch (const platform::Error& e) {
    // A look-up the database could not run is no "not found": the run hears of it. Any other
    // failure leaves the step out; the record's other subjects are still tested.
    if (TolbinerDllClass6::IsDatabaseError(e)) throw;
    WriteDebugLine("Authority look-up failed: " + e.description());
  }
}
