// VerificationClassUtf8: the direct forms of geographic subdivisions (FixUpZ).

#include <optional>

#include "platform/error.h"
#include "verify/place_names.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

using verification_lists::inStarList;

// 1-based position of the first "(", 0 when there is none.
std::size_t parenPosition(const std::string& text) {
  // For example, "Paris (France)" has its "(" at index 6, so this returns 7. Because 0 means none,
  // callers test for a value above 0 and index with the result minus 1.
  const std::size_t at = text.find('(');
  return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

// Geographic subdivisions are searched as 651 headings. With one place, an indirect look-up
// through a 151 record is tried first. With two places, the look-up is used only for unqualified
// pairs; otherwise a combined main form is built. The common steps then search the main form and
// the qualifier-first and short-larger forms, each through SearchForm. After each search, entries
// that are not needed are dropped by stepping current back, so current always indexes the newest
// kept entry of table.
void VerificationClassUtf8::FixUpZ(std::vector<HeadingEntry>& table, std::int16_t& current, std::int16_t& bound,
                                   std::string& larger, std::string& smaller, std::string& indicators,
                                   const std::string& subjectSystem, const std::string& sourceCode,
                                   bool& placeHandled, std::string& indirectMarker,
                                   const std::string& normalizedHeading) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  auto norm = [&r](const std::string& text) { return r.NormString(text, true); };

  WriteDebug("");
  WriteDebug("FixUpZ entry >" + larger + "< >" + smaller + "<");
  if (larger.empty()) return;

  // The tried string holds newline-separated normalized keys of the forms searched in this call.
  // The leading newline lets every key be matched as newline, key, newline.
  std::string tried = "\n";
  std::string stripped;  // W
  std::string indirectForm;  // D
  // This holds the pointer from the most recent search, or -1 until a search runs. The later steps
  // branch on it.
  std::int16_t lastPointer = -1;

  struct Outcome {
    bool searched = false;
    std::int16_t pointer = -1;
  };
  // The search step: one form as a 651 heading, unless it was tried in this call.
  auto search = [&](const std::string& form, const std::string& raw, char letter) {
    const std::string key = norm(form);
    // Only the last-resort letter 'j' repeats a form that was already tried. Any other repeat
    // returns an Outcome with searched false and pointer -1.
    if (letter != 'j') {
      if (tried.find("\n" + key + "\n") != std::string::npos) return Outcome{};
    }
    tried += key + "\n";
    WriteDebug(std::string("FUZ calls GOB ") + letter);
    OneFormSearch f;
    f.RoleTemplate = "a sy";
    f.Role = "    ";
    f.Tag = "651";
    f.Indicators = indicators;
    f.NormalizedForm = key;
    f.SubjectSystem = subjectSystem;
    f.SourceCode = sourceCode;
    f.Raw = raw;
    f.Status = "9";
    f.Complete = true;
    f.UseCode = "1";
    f.StrippedForm = stripped;
    f.IndirectForm = indirectForm;
    // A non-negative pointer clears stripped, so later searches in this call pass an empty
    // StrippedForm.
    Outcome outcome{true, SearchForm(table, current, bound, f)};
    lastPointer = outcome.pointer;
    if (outcome.pointer >= 0) stripped.clear();
    return outcome;
  };
  // The indirect look-up; with debugging on it is logged (and its record kept).
  auto lookUp = [&](const std::string& form, char letter) {
    std::string record;
    SearchIndirectGeographic(form, record, subjectSystem);
    WriteDebug(std::string("Searched indirect as 781 ") + letter + "; will blank out sAuthorityRecordFor7810$: >" +
               form + "< >" + record + "<");
    return record;
  };
  // The first 151 $a of a record found by the look-up.
  auto field151 = [this](const std::string& record) -> std::optional<std::string> {
    // The found record replaces whatever secondWorkRecord_ held. The lambda gives nullopt when the
    // record has no 151 or no $a.
    secondWorkRecord_.setMarcRecordIn(record);
    if (!secondWorkRecord_.FldFindFirst("151", "") || !secondWorkRecord_.SfdFindFirst("a", "")) return std::nullopt;
    return secondWorkRecord_.SfdText();
  };
  auto strip = [&stripped](const std::string& name) { place_names::StripGeographicFeatureWord(name, stripped); };
  // An entry is dropped by stepping current back by one, never below -1.
  auto drop = [&current] {
    if (current > -1) --current;
  };
  auto entry = [&table](std::int16_t n) -> HeadingEntry& { return table[static_cast<std::size_t>(n)]; };
  // Decides between the entry of a first form (first) and the one a second search left last.
  auto twoResults = [&](std::int16_t first) {
    // Nothing happens if either index is negative. If first's result is not "0" and the second's
    // is "0", the second entry is dropped. If first's is "0" and the second's is not, the second
    // replaces the first and is dropped. If first's is "+" and the second's is not "0", the second
    // is dropped only when both record numbers match. If first's is neither "0" nor "+" and the
    // second's is "+", the second replaces the first. Otherwise both entries stay.
    if (first < 0 || current < 0) return;
    const std::string a = entry(first).AuthorityResults, b = entry(current).AuthorityResults;
    const std::string na = entry(first).AuthorityRecordNumber, nb = entry(current).AuthorityRecordNumber;
    if (a != "0" && b == "0") {
      drop();
    } else if (a == "0" && b != "0") {
      entry(first) = entry(current);
      drop();
    } else if (a == "+" && b != "0") {
      if (na == nb) drop();
    } else if (a != "0" && a != "+" && b == "+") {
      entry(first) = entry(current);
      drop();
    }
  };

  const std::string smallerAsReceived = smaller;  // S0
  std::string mainForm;                           // Q
  std::size_t largerPosition = 0;
  bool qualified = false;

  if (!smaller.empty()) {
    // A. Two places.
    if (smaller.back() == '.') smaller.pop_back();
    indirectForm = delimiter + "z" + larger + delimiter + "z" + smaller;
    const std::size_t pL = parenPosition(larger);
    const std::size_t pS = parenPosition(smaller);
    std::string qualifierWord;
    if (pS > 0) {
      const std::string fromParen = smaller.substr(pS - 1);
      qualifierWord = norm(fromParen.substr(0, fromParen.find(' ')));
    }
    // The pair is unqualified when the smaller place's word from its "(" appears in the first
    // list, or the larger place is in the second list. An unqualified pair goes through the
    // indirect look-up instead.
    qualified = !(pS > 0 && inStarList("*EXTINCT*KINGDOM*DUCHY*", qualifierWord)) &&
                !inStarList("*ANTARCTICA*AUSTRALIA*YUGOSLAVIA*MALAYSIA*", norm(larger));
    if (qualified) {
      if (pS == 0) strip(smaller);
      if (auto abbreviation = PlaceAbbreviation(larger)) larger = *abbreviation;
      if (pS == 0) {
        // For example, "Springfield" with "Ohio" gives "Springfield (Ohio)". "Springfield
        // (Township)" with "Ohio" has pS 13, giving "Springfield (" plus "Ohio : " plus
        // "Township)". A parenthesis that already names the larger place leaves smaller unchanged.
        mainForm = smaller + " (" + larger + ")";
      } else if (norm(smaller.substr(pS - 1)).find(norm(larger)) != std::string::npos) {
        mainForm = smaller;
      } else {
        mainForm = smaller.substr(0, pS) + larger + " : " + smaller.substr(pS);
      }
      // The "(" position of larger is kept for the short-larger form built later.
      largerPosition = pL;
    } else {
      if (pS > 0) strip(smaller);
      std::string record = lookUp(norm(smaller), 'c');
      bool throughStripped = false;
      if (record.empty() && !stripped.empty()) {
        record = lookUp(norm(stripped), 'd');
        throughStripped = !record.empty();
      }
      const std::optional<std::string> heading = record.empty() ? std::nullopt : field151(record);
      if (heading) {
        const Outcome found = search(*heading, delimiter + "a" + *heading, 'b');
        // When the match came through the stripped name, the newest entry is marked "o". Its
        // search text and NacoForm are then rebuilt from smaller without delimiters.
        if (throughStripped && found.searched && found.pointer >= 0 && current >= 0) {
          HeadingEntry& last = entry(current);
          last.AuthorityResults = "o";
          last.SearchText = norm(r.RemoveDelimiters(smaller, ""));
          last.NacoForm = delimiter + "a" + last.SearchText;
        }
        return;
      }
      // When no 151 heading is found, larger is searched alone. Smaller then becomes the single
      // place for the common steps.
      search(larger, delimiter + "a" + larger, 'c');
      mainForm = smaller;
      larger = smaller;
      smaller.clear();
    }
  } else {
    // B. One place.
    mainForm = larger;
    if (!mainForm.empty() && mainForm.back() == '.') mainForm.pop_back();
    indirectForm = delimiter + "z" + larger;
    strip(mainForm);
    // If the whole name finds no record, the look-up is retried with the feature word stripped.
    std::string record = lookUp(norm(larger), 'a');
    bool throughStripped = false;
    if (record.empty()) {
      strip(larger);
      if (!stripped.empty()) {
        record = lookUp(norm(stripped), 'b');
        throughStripped = !record.empty();
      }
    }
    const std::optional<std::string> heading = record.empty() ? std::nullopt : field151(record);
    if (heading) {
      const Outcome found = search(*heading, delimiter + "a" + *heading, 'a');
      // The pointer is checked against both current and headingLast_ before headings_ is indexed.
      if (throughStripped && found.searched && found.pointer >= 0 && found.pointer <= current &&
          found.pointer <= headingLast_) {
        HeadingEntry& seen = headings_[static_cast<std::size_t>(found.pointer)];
        seen.AlternateNormalized = norm(larger);
        ForgetHeadingKeyIndex();
        seen.AuthorityResults = "o";
        seen.SearchText = norm(r.RemoveDelimiters(mainForm, ""));
      }
      return;
    }
  }

  // C. Common steps.
  const std::string mainKey = norm(mainForm);
  const std::size_t pS = parenPosition(smaller);
  const bool smallerQualified = !smaller.empty() && pS > 0;
  std::string qualifierFirst;  // G
  // This form assumes smaller ends with ")". For example, "Springfield (Township)" with "Ohio"
  // becomes "Springfield (Township : Ohio)".
  if (smallerQualified) qualifierFirst = smaller.substr(0, smaller.size() - 1) + " : " + larger + ")";
  std::string shortLarger;  // H
  // For example, larger "Washington (State)" has pL 12. Its text before the "(" trims to
  // "Washington", so smaller "Seattle" gives "Seattle (Washington)".
  if (largerPosition > 0) shortLarger = smaller + " (" + platform::Trim(larger.substr(0, largerPosition - 1)) + ")";

  bool skipForeign = false;
  const bool afterColonies =
      smaller.empty() && normalizedHeading.size() >= 9 && normalizedHeading.substr(normalizedHeading.size() - 9) == "xCOLONIES";
  // After a heading ending in "xCOLONIES", a single place naming a listed continent is left
  // unhandled. Its indirectMarker loses its last character, or becomes one space when it is
  // shorter than 2. Other places skip the foreign-countries rule.
  if (afterColonies) {
    if (inStarList("*AFRICA*ASIA*AMERICA*OCEANIA*", mainKey)) {
      placeHandled = false;
      indirectMarker = indirectMarker.size() < 2 ? " " : indirectMarker.substr(0, indirectMarker.size() - 1);
      return;
    }
    skipForeign = true;
  }
  // This case always ends the call. If the search added an entry without returning a pointer, that
  // entry is forced to "+" at national level with code "n".
  if (!skipForeign && subjectSystem == "a" && mainKey == "FOREIGN COUNTRIES") {
    const std::int16_t before = current;
    const Outcome found = search(mainForm, delimiter + "a" + mainForm, 'e');
    if (found.searched && found.pointer == -1 && current > before && entry(current).AuthorityResults != "+") {
      HeadingEntry& forced = entry(current);
      forced.AuthorityResults = "+";
      forced.AuthorityRecordNationalLevel = true;
      forced.AuthorityCodes = "n";
      forced.BibliographicCodes.clear();
      forced.BibliographicResults = " ";
    }
    return;
  }

  std::vector<std::string> seenForms;
  if (smallerQualified && qualified) {
    seenForms = {mainKey, norm(qualifierFirst)};
  } else if (!smaller.empty() && largerPosition > 0) {
    seenForms = {mainKey, platform::Trim(norm(smaller + " " + platform::Trim(larger.substr(0, largerPosition - 1))))};
  }
  // If any entry already has one of these normalized forms, the call ends. That entry gains "@" in
  // its AuthorityCodes when its IndirectForm is set and differs from this one.
  for (const std::string& form : seenForms) {
    for (std::int16_t n = 0; n <= headingLast_; ++n) {
      HeadingEntry& seen = headings_[static_cast<std::size_t>(n)];
      if (seen.SearchNormalized != form) continue;
      if (!seen.IndirectForm.empty() && seen.IndirectForm != indirectForm && seen.AuthorityResults != "@")
        seen.AuthorityCodes += "@";
      return;
    }
  }

  // The qualifier-first form is tried only when no entry's normalized SearchText already equals
  // it.
  bool qualifierFirstAllowed = smallerQualified;
  if (smallerQualified) {
    const std::string key = norm(qualifierFirst);
    for (std::int16_t n = 0; n <= headingLast_ && qualifierFirstAllowed; ++n)
      if (norm(headings_[static_cast<std::size_t>(n)].SearchText) == key) qualifierFirstAllowed = false;
  }

  // These saved values let the later steps tell whether the main search added an entry.
  const std::int16_t notedCurrent = current;
  const std::int16_t notedCount = HeadingCount();
  const Outcome main = search(mainForm, delimiter + "a" + mainForm, 'f');

  bool lastResort = false;
  if (qualifierFirstAllowed && current != notedCurrent) {
    // A pointer above 0 means the main form matched. The extra entry is dropped and the
    // short-larger step is skipped.
    if (main.pointer > 0) {
      drop();
      lastResort = true;
    } else if (!inStarList("*TOWNSHIP*STATE*REGION*LAKE*", norm(smaller.substr(pS - 1)))) {
      const std::int16_t first = current;
      const Outcome second = search(qualifierFirst, delimiter + "a" + qualifierFirst, 'g');
      if (second.searched) {
        if (second.pointer > 0) {
          drop();
          lastResort = true;
        } else {
          twoResults(first);
        }
      }
    }
  }
  // The short-larger form is tried only when larger had its own "(" and the main search changed
  // the table.
  if (!lastResort && (current != notedCurrent || HeadingCount() != notedCount) && largerPosition > 0) {
    if (lastPointer > 0) {
      drop();
    } else {
      const std::int16_t first = current;
      const Outcome second =
          search(shortLarger, delimiter + "a" + r.RemoveRepeatedCharacters(shortLarger, " "), 'h');
      if (second.searched) {
        if (second.pointer > 0)
          drop();
        else
          twoResults(first);
      }
    }
  }

  // C8. Last resort: the smaller place alone.
  WriteDebug("Values just before considering Babylonia before FUZ GOB call 10: " + std::to_string(current) + " " +
             std::to_string(lastPointer));
  if (lastPointer >= 0 && lastPointer <= headingLast_)
    WriteDebug("Heading at iReturnPointer%: " + headings_[static_cast<std::size_t>(lastPointer)].NacoForm);
  // When no pointer came back and the newest entry has both results "0", the smaller place as
  // received is searched again, even if it was tried before. A result other than "0" overwrites
  // the saved entry. Restoring current then discards the extra entry in either case.
  if (current >= 0 && lastPointer == -1 && entry(current).BibliographicResults == "0" &&
      entry(current).AuthorityResults == "0" && !smallerAsReceived.empty()) {
    const std::int16_t saved = current;
    search(smallerAsReceived, delimiter + "a" + smallerAsReceived, 'j');
    if (current > saved && entry(current).AuthorityResults != "0") entry(saved) = entry(current);
    current = saved;
  }
}
