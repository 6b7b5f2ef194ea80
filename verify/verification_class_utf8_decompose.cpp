// VerificationClassUtf8: one field cut into the heading forms that are searched (NOBH).

#include <optional>
#include <string_view>

#include "verify/heading_search.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

// A star-delimited list for inStarList, tested against a normalized place name.
constexpr std::string_view kContinents = "*AFRICA*ASIA*AMERICA*OCEANIA*";

using verification_lists::inStarList;

using verification_lists::trimBlanks;

// The text of the first subfield of the delimiter + code, to the next delimiter; nullopt when
// the field has none.
std::optional<std::string> firstSubfieldText(const std::string& text, const std::string& delimiter,
                                             const std::string& code) {
  // With text "‡aParis‡cFrance" and code "c", the result is "France". Only the first occurrence is
  // read.
  const std::size_t at = text.find(delimiter + code);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t from = at + delimiter.size() + code.size();
  const std::size_t end = text.find(delimiter, from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The subject system and source codes of a 6XX second indicator other than "7"; false when the
// indicator names no system.
bool systemForIndicator(char indicator, const std::string& equivalentInd4, std::string& system,
                        std::string& source) {
  switch (indicator) {
    case '0': system = "a"; source = "lcsh"; return true;
    case '1': system = "b"; source.clear(); return true;
    case '2': system = "c"; source = "mesh"; return true;
    case '3': system = "d"; source = "---"; return true;
    // Indicator 4 takes equivalentFor6xxInd4_ when it is exactly one character, and "a" otherwise.
    case '4': system = equivalentInd4.size() == 1 ? equivalentInd4 : "a"; source = "---"; return true;
    case '5': system = "k"; source = "---"; return true;
    case '6': system = "v"; source = "---"; return true;
    default: return false;
  }
}

// Any source not listed here maps to "z".
std::string systemForSource(const std::string& source) {
  if (source == "lcsh") return "a";
  if (source == "mesh") return "c";
  if (source == "aat") return "r";
  if (source == "sears") return "s";
  return "z";
}

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// A place named in $c, cleaned for a search: closing and opening brackets, a final " etc." and
// a final comma taken off.
std::string cleanPlace(std::string place) {
  // "(Paris, France, etc.)" loses ")", then "(", then " etc." (matched in any case), then the
  // final comma, leaving "Paris, France".
  if (endsWith(place, ")")) place = trimBlanks(std::string_view(place).substr(0, place.size() - 1));
  if (place.rfind('(', 0) == 0) place.erase(0, 1);
  if (endsWith(platform::asciiUpper(place), " ETC.")) place = trimBlanks(std::string_view(place).substr(0, place.size() - 5));
  if (endsWith(place, ",")) place = trimBlanks(std::string_view(place).substr(0, place.size() - 1));
  return place;
}

// "Paris, France" as a qualified place name: "Paris (France)".
std::string qualifiedPlace(const std::string& place) {
  // Only the first ", " is used, so "Paris, Texas, USA" becomes "Paris (Texas, USA)".
  const std::size_t comma = place.find(", ");
  if (comma == std::string::npos) return place;
  return trimBlanks(std::string_view(place).substr(0, comma)) + " (" +
         trimBlanks(std::string_view(place).substr(comma + 2)) + ")";
}

}  // namespace

// Cuts the current field of recordObject_ into heading forms, one per subfield prefix, and
// searches each through SearchForm. last tracks the newest table entry. resultIndex receives the
// first partial form ending in stopCode. holdPlaces defers a 6XX $z to FixUpZ. stopAfterPlace ends
// the walk at the first $v, $x or $y after a $z.
void VerificationClassUtf8::NOBH(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                 const std::string& stopCode, bool holdPlaces, std::int16_t& resultIndex,
                                 bool stopAfterPlace) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  auto norm = [&r](const std::string& text) { return r.NormString(text, true); };

  std::string tag, indicators, text;
  r.FldGetInfo(tag, indicators, text);
  WriteDebug("");
  WriteDebug("NOBH entry");
  // A field without a full tag and two indicators produces no forms.
  if (tag.size() < 3 || indicators.size() < 2) return;

  // Set-up: heading use and subject system.
  std::string useBase, subjectSystem, sourceCode;
  // Use base "0" is for 1XX, 2XX and 7XX, "1" for 6XX, and "2" otherwise. A 6XX is dropped when
  // its second indicator is not of interest or names no system. With second indicator 7, the $2
  // source must appear as delimiter+"2"+source in subjectIndicatorsOfInterest_ unless that is "*".
  switch (tag[0]) {
    case '1':
    case '2':
    case '7': useBase = "0"; break;
    case '6': {
      useBase = "1";
      const char second = indicators[1];
      if (second != '7') {
        const std::string ofInterest = SubjectIndicatorsOfInterest();
        const std::string ind(1, second);
        if (ofInterest != "*" && ofInterest.rfind(ind, 0) != 0 && ofInterest.find("//" + ind) == std::string::npos)
          return;
        if (!systemForIndicator(second, equivalentFor6xxInd4_, subjectSystem, sourceCode)) return;
      } else {
        const std::optional<std::string> source = firstSubfieldText(text, delimiter, "2");
        if (!source) return;
        if (subjectIndicatorsOfInterest_ != "*" &&
            subjectIndicatorsOfInterest_.find(delimiter + "2" + *source) == std::string::npos)
          return;
        sourceCode = trimBlanks(*source);
        subjectSystem = systemForSource(sourceCode);
      }
      break;
    }
    default: useBase = "2";
  }

  std::string placeText;
  // Only these corporate and meeting tags yield $c place forms, which AddPlaceFormsFromC searches
  // after the walk.
  if (std::string_view("110 111 410 411 610 611 710 711 810 811").find(tag) != std::string_view::npos) {
    if (const std::optional<std::string> c = firstSubfieldText(text, delimiter, "c")) placeText = trimBlanks(*c);
  }

  std::string changedIndicators;
  // RemoveNonfilingCharacters also returns adjusted indicators, and those replace the field's own.
  text = r.RemoveNonfilingCharacters("B", tag, indicators, text, changedIndicators);
  indicators = changedIndicators;
  // The field's link ($6) and sequence ($8) are no part of any heading.
  const auto withoutLinks = [&](std::string t) {
    for (const char* code : {"6", "8"}) t = RemoveSubfield(t, delimiter + code);
    return t;
  };
  text = withoutLinks(text);

  // The form verified, by tag.
  std::string status = "1";
  std::string roles;
  std::string seriesStatement;  // the 490 as a series heading, for the traced series search
  bool nameTitle245 = false;
  const bool hasMainEntry = !mainEntryTag_.empty();
  const std::string fromThird = text.size() > 2 ? text.substr(2) : std::string();
  // A 245 is searched as a name/title: the main entry, then $t, then the 245 text after its first
  // two characters, without $b, $c and $h. Without a main entry, or with a 130 main entry, the
  // field produces nothing.
  if (tag == "245") {
    if (!hasMainEntry || mainEntryTag_ == "130") return;
    for (const char* code : {"b", "c", "h"}) text = RemoveSubfield(text, delimiter + code);
    text = withoutLinks(mainEntryText_) + delimiter + "t" + (text.size() > 2 ? text.substr(2) : std::string());
    tag = mainEntryTag_;
    indicators = mainEntryIndicators_;
    nameTitle245 = true;
    status = "5";
    roles = SubfieldTemplateForTag(tag, false, true, false);
  } else if (tag == "240") {
    // A 240 joins the main entry with "." after a closing parenthesis, or stands alone as a 130
    // with indicators " 0". The result is kept in storedUniformTitle_ for the date retry below.
    if (hasMainEntry) {
      const std::string mainEntry = withoutLinks(mainEntryText_);
      text = mainEntry + (!mainEntry.empty() && mainEntry.back() == ')' ? "." : "") + delimiter + "t" + fromThird;
      tag = mainEntryTag_;
      indicators = mainEntryIndicators_;
      status = "4";
    } else {
      tag = "130";
      indicators = " 0";
    }
    storedUniformTitle_ = text;
    roles = SubfieldTemplateForTag(tag, false, true, false);
  } else if (tag == "490") {
    NormalizeSeriesStatement(text);
    seriesStatement = text;
    roles = "a xn";
  } else {
    roles = SubfieldTemplateForTag(tag, tag[0] == '6', false, false);
  }

  std::string useCode = useBase;
  // In a field with a $t, forms built before the $t is walked carry use "0". From the $t on, W9
  // switches them to "2".
  if (useBase == "2" && text.find(delimiter + "t") != std::string::npos) useCode = "0";
  std::string indirectMarker = " ";

  std::string role, previousRole, raw, normalized, pendingPlace, subfieldV;
  bool placeHandled = false, placeSeen = false, historyNew = false, historyCarry = false;
  bool continentTestDone = false, continentFlag = false, coloniesFlag = false;
  bool notFinal = false, geographicFollows = false;
  const bool series = tag[0] == '4' || tag[0] == '8';

  // A partial form whose key is longer than the key column cannot match: neither it nor any
  // longer partial form of the field is built.
  bool partialFormsTooLong = false;
  auto partialFormFits = [&](const std::string& form) {
    if (!partialFormsTooLong)
      partialFormsTooLong =
          norm(r.RemoveDelimiters(form, " ")).size() > heading_search::kHeadingKeyColumnOctets;
    return !partialFormsTooLong;
  };
  // Each search records the state at that moment. Role is the role before the newest subfield.
  // Partial forms must pass the key length test, complete forms need not.
  auto search = [&](const std::string& formRole, bool complete, bool history, bool notFinalFlag,
                    bool geographic) {
    if (!complete && !partialFormFits(normalized)) return;
    OneFormSearch f;
    f.RoleTemplate = formRole;
    f.Role = previousRole;
    f.Tag = tag;
    f.Indicators = indicators;
    f.NormalizedForm = normalized;
    f.SubjectSystem = subjectSystem;
    f.SourceCode = sourceCode;
    f.Raw = raw;
    f.Status = status;
    f.Complete = complete;
    f.UseCode = useCode;
    f.IndirectMarker = indirectMarker;
    f.SubfieldV = subfieldV;
    f.History = history;
    f.NotFinal = notFinalFlag;
    f.GeographicFollows = geographic;
    SearchForm(table, last, bound, f);
  };
  // Runs its test only once per field, and every later call clears continentFlag. The flag is set
  // when the held place is a continent and no second place was given.
  auto continentTest = [&](const std::string& second) {
    if (continentTestDone) {
      continentFlag = false;
      return;
    }
    continentTestDone = true;
    continentFlag = inStarList(kContinents, norm(pendingPlace)) && second.empty();
  };
  auto fixUp = [&](std::string& second) {
    FixUpZ(table, last, bound, pendingPlace, second, indicators, subjectSystem, sourceCode, placeHandled,
           indirectMarker, normalized);
  };
  // The first-order division form after a $z; the $x it names is consumed.
  auto firstOrderDivision = [&](std::string& remaining, std::int16_t unsearchedCode, bool geographic) {
    // Acts only when the next subfield is an $x whose normalized value is in
    // firstOrderDivisionNames_. That $x is removed from remaining even when the form is too long
    // to search.
    if (remaining.rfind(delimiter + "x", 0) != 0) return;
    const std::size_t from = delimiter.size() + 1;
    const std::size_t end = remaining.find(delimiter, from);
    const std::string value = remaining.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const std::string normalizedValue = norm(value);
    if (!inStarList(firstOrderDivisionNames_, normalizedValue)) return;
    const std::string form = normalized + delimiter + "x" + normalizedValue;
    remaining = end == std::string::npos ? std::string() : remaining.substr(end);
    if (!partialFormFits(form)) return;
    OneFormSearch f;
    f.RoleTemplate = "x sy";
    f.Role = previousRole;
    f.Tag = tag;
    f.Indicators = indicators;
    f.NormalizedForm = form;
    f.SubjectSystem = subjectSystem;
    f.SourceCode = "x";
    f.Raw = raw + delimiter + "x" + trimBlanks(value);
    f.Status = status;
    f.UseCode = useCode;
    f.IndirectMarker = indirectMarker;
    f.SubfieldV = subfieldV;
    f.UnsearchedCode = unsearchedCode;
    f.History = historyCarry;
    f.GeographicFollows = geographic;
    SearchForm(table, last, bound, f);
  };

  std::string remaining = text;
  // Each pass takes the delimiter, a one-character code and the trimmed value up to the next
  // delimiter. Text that does not start with the delimiter ends the walk. roles holds
  // four-character entries whose first character is a subfield code. Codes missing from it build
  // no form but are still consumed.
  while (!remaining.empty() && remaining.rfind(delimiter, 0) == 0) {
    // W1
    const std::size_t codeAt = delimiter.size();
    if (remaining.size() <= codeAt) break;
    const std::string code = remaining.substr(codeAt, 1);
    const std::size_t end = remaining.find(delimiter, codeAt + 1);
    std::string value =
        trimBlanks(std::string_view(remaining).substr(codeAt + 1, end == std::string::npos ? std::string::npos
                                                                                            : end - codeAt - 1));
    remaining = end == std::string::npos ? std::string() : remaining.substr(end);
    // W2
    if (code == "z") placeSeen = true;
    if ((code == "v" || code == "x" || code == "y") && placeSeen && stopAfterPlace) break;
    // W3
    if (series && code == "v") subfieldV = value;
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < roles.size(); i += 4) {
      if (roles.compare(i, 1, code) == 0) {
        at = i;
        break;
      }
    }
    if (at != std::string::npos) {
      // W4
      notFinal = false;
      geographicFollows = false;
      std::string normalizedValue = norm(value);
      bool takeForm = true;
      // W5: subject subdivisions.
      if (tag[0] == '6' && code.find_first_of("vxyz") == 0) {
        // A subdivision is not final when more subfields follow, or when it is a $v.
        notFinal = !remaining.empty() || code == "v";  // S1
        if (code == "z") geographicFollows = true;
        // The first $z is held in pendingPlace and appends '@' to indirectMarker. The next $z is
        // paired with it through FixUpZ and the held place is then cleared. coloniesFlag is set
        // when the form so far ends in $xCOLONIES and the place is not a continent.
        if (code == "z" && holdPlaces) {  // S2, place steps
          takeForm = false;
          placeHandled = true;  // P1
          if (pendingPlace.empty()) {  // P2
            firstOrderDivision(remaining, -12, true);
            const std::string colonies = delimiter + "xCOLONIES";
            if (normalized.size() >= colonies.size() &&
                normalized.compare(normalized.size() - colonies.size(), colonies.size(), colonies) == 0 &&
                !inStarList(kContinents, normalizedValue))
              coloniesFlag = true;
            pendingPlace = value;
            if (indirectMarker == " ")
              indirectMarker = "@";
            else
              indirectMarker += "@";
          } else {  // P2a
            firstOrderDivision(remaining, -11, false);
            continentTest(value);
            fixUp(value);
            pendingPlace.clear();
          }
        } else {
          // S3
          if (normalizedValue == "HISTORY" && code == "x" && subjectSystem == "a" && !lcshNoHistory_.empty()) {
            const std::size_t cut = normalized.rfind(delimiter);
            if (cut != std::string::npos && normalized.size() > cut + delimiter.size()) {
              const char lastCode = normalized[cut + delimiter.size()];
              const std::string lastText = normalized.substr(cut + delimiter.size() + 1);
              if (lastCode == 'v' || lastCode == 'x') {
                for (const LcshNoHistoryEntry& entry : lcshNoHistory_) {
                  if (entry.Prefix ? lastText.rfind(entry.Text, 0) == 0 : lastText == entry.Text) {
                    historyNew = true;
                    break;
                  }
                }
              }
            }
          }
          // S4
          if (!pendingPlace.empty()) {
            continentTest("");
            std::string none;
            fixUp(none);
            if (!placeHandled) {
              search("x sy", false, historyCarry, notFinal, geographicFollows);
              historyCarry = historyNew;
              historyNew = false;
              raw = AppendSubfield(raw, "z", pendingPlace);
              normalized = JoinHeadingPart(normalized, norm(pendingPlace), "x-xx");
            }
            pendingPlace.clear();
          }
        }
      }
      if (takeForm) {
        // F1
        previousRole = role;
        role = roles.substr(at, 4);
        // F2
        if (!normalized.empty() && !nameTitle245) {
          if (remaining.rfind(delimiter + "z", 0) == 0) geographicFollows = true;
          search(role, false, historyCarry, notFinal, geographicFollows);
          if (last >= 0 && static_cast<std::size_t>(last) < table.size()) {
            HeadingEntry& entry = table[static_cast<std::size_t>(last)];
            const std::size_t mark = entry.AuthorityCodes.find('@');
            if (mark != std::string::npos && entry.SearchText == "COLONIES" && continentFlag)
              entry.AuthorityCodes.erase(mark, 1);
          }
          if (!stopCode.empty() && resultIndex < 1) {
            const std::size_t cut = raw.rfind(delimiter);
            if (cut != std::string::npos && raw.compare(cut + delimiter.size(), 1, stopCode) == 0)
              resultIndex = last;
          }
          historyCarry = historyNew;
          historyNew = false;
        }
        // F3 to F6
        if (!indirectMarker.empty() && indirectMarker.back() == '@') indirectMarker.back() = '#';
        raw = AppendSubfield(raw, code, value);
        // After a place has been handled, every later form carries status "8", which the
        // comparison judges separately.
        if (placeHandled) status = "8";
        normalized = JoinHeadingPart(normalized, normalizedValue, role);
      }
    }
    // W9
    if (useBase == "2" && code == "t") useCode = "2";
  }

  // After the walk.
  placeHandled = true;  // A1
  if (!pendingPlace.empty()) {  // A2
    continentTest("");
    std::string none;
    fixUp(none);
  }
  // The complete form's role is the last role with its fourth character set to "y", so "a sn"
  // becomes "a sy". An empty role gives "y".
  const std::string finalRole = role.substr(0, 3) + "y";
  if (!normalized.empty()) {  // A3
    search(finalRole, true, historyCarry, false, geographicFollows);
    // A complete form ending in $xCOLONIES (checked after SafeUCase) that lacks '@' gets it. It
    // goes to the authority codes when an authority result exists, and to the bibliographic codes
    // otherwise.
    if (coloniesFlag && last >= 0 && static_cast<std::size_t>(last) < table.size()) {
      HeadingEntry& entry = table[static_cast<std::size_t>(last)];
      const std::string ending = delimiter + "XCOLONIES";
      const std::string upper = r.SafeUCase(entry.Raw);
      if (upper.size() >= ending.size() &&
          upper.compare(upper.size() - ending.size(), ending.size(), ending) == 0 &&
          entry.AuthorityCodes.find('@') == std::string::npos) {
        if (entry.AuthorityResults != "0")
          entry.AuthorityCodes += "@";
        else
          entry.BibliographicCodes += "@";
      }
    }
  }
  // When the 245 name/title found nothing in both files and the uniform title has an $f date, the
  // date is appended with a blank and the form is searched again into the same slot.
  // storedUniformTitle_ is replaced by that date.
  if (!normalized.empty() && nameTitle245 && last >= 0) {  // the name/title retry with the work's date
    const std::size_t slot = static_cast<std::size_t>(last);
    const std::optional<std::string> date = firstSubfieldText(storedUniformTitle_, delimiter, "f");
    if (table[slot].AuthorityResults == "0" && table[slot].BibliographicResults == "0" && date) {
      storedUniformTitle_ = trimBlanks(*date);
      const HeadingEntry saved = table[slot];
      --last;
      raw += " " + storedUniformTitle_;
      normalized += " " + storedUniformTitle_;
      search(finalRole, true, false, false, false);
      // A form seen before adds nothing: the saved entry goes back into its own slot.
      if (last < static_cast<std::int16_t>(slot)) {
        last = static_cast<std::int16_t>(slot);
        table[slot] = saved;
      } else if (table[slot].AuthorityResults == "0" && table[slot].BibliographicResults == "0") {
        table[slot] = saved;
      }
    }
  }
  if (!placeHandled) {  // A4
    raw = AppendSubfield(raw, "z", pendingPlace);
    normalized = JoinHeadingPart(normalized, norm(pendingPlace), "z-xx");
    search(finalRole, true, false, false, false);
  }
  if (!placeText.empty()) AddPlaceFormsFromC(table, last, bound, placeText, tag, subjectSystem, sourceCode,
                                             indirectMarker);
  if (!seriesStatement.empty()) AddTracedSeriesAuthority(table, last, seriesStatement);
}

void VerificationClassUtf8::AddPlaceFormsFromC(std::vector<HeadingEntry>& table, std::int16_t& last,
                                               std::int16_t& bound, const std::string& placeText,
                                               const std::string& fieldTag, const std::string& subjectSystem,
                                               const std::string& sourceCode, const std::string& indirectMarker) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  std::vector<std::string> passes;
  // The split happens only at the first " AND ", matched in any case, so "Paris and London"
  // becomes two passes. Five is that separator's length.
  const std::size_t and_ = platform::asciiUpper(placeText).find(" AND ");
  if (and_ == std::string::npos) {
    passes.push_back(placeText);
  } else {
    passes.push_back(placeText.substr(0, and_));
    passes.push_back(trimBlanks(std::string_view(placeText).substr(and_ + 5)));
  }
  const bool subject = fieldTag[0] == '6';
  for (const std::string& text : passes) {
    std::string place = cleanPlace(text);
    OneFormSearch f;
    f.RoleTemplate = "a sy";
    f.Role = "    ";
    f.NormalizedForm = r.NormString(place, true);
    if (f.NormalizedForm.empty()) continue;  // nothing left to search ("()", ",")
    place = qualifiedPlace(place);
    f.Raw = delimiter + "a" + place;
    f.Status = "9";
    f.SubjectSystem = subjectSystem;
    f.SourceCode = sourceCode;
    f.IndirectMarker = indirectMarker;
    f.Complete = true;
    // A subject field always searches 651. Other fields keep their first digit, so 110 becomes 151
    // and 710 becomes 751.
    f.Tag = subject ? "651" : fieldTag.substr(0, 1) + "51";
    f.Indicators = " 0";
    f.UseCode = subject ? "1" : "0";
    const std::int16_t before = last;
    SearchForm(table, last, bound, f);
    // A pass that added no entry, or one found in the bibliographic file, is not retried as a
    // corporate name.
    if (last == before) continue;
    const std::int16_t geographic = last;
    const std::string authorityResult = table[static_cast<std::size_t>(geographic)].AuthorityResults;
    if (table[static_cast<std::size_t>(geographic)].BibliographicResults != "0") continue;
    f.Tag = fieldTag.substr(0, 1) + "10";
    f.Indicators = "20";
    f.UseCode = "0";
    // A place with no authority match is searched again as an X10 with indicators "20". A
    // corporate entry that found anything replaces the geographic one, and last returns to the
    // geographic slot either way.
    if (authorityResult == "0") {
      SearchForm(table, last, bound, f);
      if (last > geographic) {
        const HeadingEntry& corporate = table[static_cast<std::size_t>(last)];
        if (corporate.AuthorityResults != "0" || corporate.BibliographicResults != "0")
          table[static_cast<std::size_t>(geographic)] = corporate;
      }
      last = geographic;
    } else if (authorityResult == "?") {
      if (geographic >= 1) {
        FixedText<3>& adjusted = table[static_cast<std::size_t>(geographic - 1)].TagAdjusted;
        adjusted = adjusted.str().substr(0, 1) + "10";
      }
      --last;
      if (last < 0) return;
      SearchForm(table, last, bound, f);
    }
  }
}
