// VerificationClassUtf8: an authority record's heading against an authority or bibliographic
// record that the search found.

#include <string_view>

#include "platform/runtime.h"
#include "verify/role_templates.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

// Gives the two characters after a tag's first, e.g. "650" gives "50" and "151" gives "51"; a tag
// shorter than three characters gives an empty string.
std::string kindOf(std::string_view tag) { return tag.size() >= 3 ? std::string(tag.substr(1, 2)) : std::string(); }

using verification_lists::contains;

// True when the found record's first 1XX is of a kind whose name/subject duplicates may be
// exempted: it has a $t, or it is a 100, 110, 111, 130 or 151.
bool exemptableFirstHeading(Utf8MarcRecordClass& found, const std::string& delimiter) {
  // FldFindFirst moves the found record's field pointer, so it is saved here and put back before
  // returning; a field walk in the caller then resumes from the field it was on.
  const std::int16_t field = found.FldPointer();
  bool exemptable = false;
  if (found.FldFindFirst("1", "")) {
    const std::string tag = found.FldTag();
    // A $t anywhere in the first 1XX is enough by itself; otherwise the tag must be three
    // characters and occur in the list, e.g. "130" qualifies and "150" does not.
    exemptable = contains(found.FldText(), delimiter + "t") ||
                 (tag.size() == 3 && std::string_view("100 110 111 130 151").find(tag) != std::string_view::npos);
  }
  found.setFldPointer(field);
  return exemptable;
}

// The entry kinds a bibliographic field may have for the entry's adjusted tag.
std::string bibliographicKinds(std::string_view tagAdjusted) {
  // A kind-30 entry also accepts kind-40 fields, and a kind-51 entry also accepts kinds 11 and 10;
  // any other entry gives only its own kind, e.g. "600" gives "00".
  const std::string kind = kindOf(tagAdjusted);
  if (kind == "30") return "30 40";
  if (kind == "51") return "51 11 10";
  return kind;
}

bool kindIn(std::string_view kinds, const std::string& kind) {
  // An empty string is found in any list, so requiring two characters keeps an empty kind, from a
  // short tag, out of every list.
  return kind.size() == 2 && kinds.find(kind) != std::string_view::npos;
}

}  // namespace

// Compares the entry with the authority record already loaded into secondWorkRecord_. result ends
// empty, "!", or the one-character family "1", "4" or "5" of the matching field. family receives
// the family the caller goes on with, alternative is set from the heading types of the fields
// matching SearchText, and codes gets one 008 character. The field pointer of the loaded record is
// left wherever the walks end.
void VerificationClassUtf8::CompareWithAuthorityRecord(const HeadingEntry& entry, std::string& result,
                                                       std::string& family, bool& alternative, std::string& codes) {
  Utf8MarcRecordClass& found = secondWorkRecord_;
  const std::string delimiter = recordObject_.MarcDelimiter();
  result.clear();
  codes.clear();
  // The key is the entry's raw heading normalized with commas kept, and it is compared with each
  // field's NACO normalization in the walk below; a $k in it allows the part-name check there.
  const std::string key = NormalizeFieldKeepComma(entry.Raw);
  const bool keyHasK = contains(key, delimiter + "k");
  const std::string tagAdjusted = entry.TagAdjusted;
  const std::string entryKind = kindOf(tagAdjusted);

  // 1-2. A record without a 1XX, or a MeSH place under its switch, holds no match.
  if (!found.FldFindFirst("1", "")) return;
  if (IgnoreMeSHGeographicAuthorityRecords() && found.FldTag() == "151" && found.Get008Value(11, 1) == "c") return;

  // 3. Heading type of the fields that carry the heading.
  bool sameType = false, otherType = false;
  // A field counts when its tag starts with 1, 4 or 5 and its normalized text equals the entry's
  // SearchText. A kind equal to the entry's, or kind 50 for a kind-55 entry, marks the same type;
  // any other kind marks the other type.
  for (bool more = found.FldMoveFirst(true); more; more = found.FldMoveNext(true)) {
    const std::string tag = found.FldTag();
    if (tag.empty() || std::string_view("145").find(tag[0]) == std::string_view::npos) continue;
    if (found.FldNorm() != entry.SearchText) continue;
    const std::string kind = kindOf(tag);
    if (kind == entryKind || (kind == "50" && entryKind == "55"))
      sameType = true;
    else
      otherType = true;
  }
  // alternative becomes true only when every counted field is of another type, and false when any
  // is of the same type; when no field counted it keeps the value the caller passed in.
  if (otherType)
    alternative = !sameType;
  else if (sameType)
    alternative = false;

  // 4. Only an established heading (or a record without 008) is compared further.
  codes = found.Get008Value(10, 1);
  const std::string recordKind = found.Get008Value(9, 1);
  // codes was read before this test, so the caller receives it even when the record is passed over
  // here with result empty; an empty 008 value passes.
  if (!recordKind.empty() && std::string_view("adef").find(recordKind) == std::string_view::npos) return;

  // 5. The families of field wanted.
  std::string_view wanted;
  // A 1 or 5 entry looks at 1XX, 4XX and 5XX fields, and a 4 entry at 1XX and 5XX only; any other
  // first character of the adjusted tag gives "!" and leaves family untouched.
  switch (tagAdjusted[0]) {
    case '1':
    case '5':
      wanted = "145";
      break;
    case '4':
      wanted = "15";
      break;
    default:
      result = "!";
      return;
  }

  // 6. The walk.
  const bool entryHasTitle = contains(entry.Raw, delimiter + "t");
  // exempted notes a 1XX match let off as a name/subject duplicate, and partNameFollows notes a
  // field that extends the key with $p; either one keeps the closing step from setting "!".
  bool exempted = false, partNameFollows = false;
  for (bool more = found.FldMoveFirst(true); more; more = found.FldMoveNext(true)) {
    const std::string tag = found.FldTag();
    if (tag.empty() || wanted.find(tag[0]) == std::string_view::npos) continue;
    const std::string naco = found.FldNormNACO();
    // A field that differs from the key is passed over. When the key has a $k, a field that is the
    // whole key followed at once by the delimiter and p sets partNameFollows, e.g. the key plus
    // "$pPart 1".
    if (naco != key) {
      if (keyHasK && naco.size() > key.size() && naco.compare(0, key.size(), key) == 0 &&
          naco.compare(key.size(), delimiter.size() + 1, delimiter + "p") == 0)
        partNameFollows = true;
      continue;
    }
    // The entry and the field must both carry a $t or both lack one.
    if (entryHasTitle != contains(found.FldText(), delimiter + "t")) continue;

    // For a 1 entry, a 4XX or 5XX match returns at once with its family, while a 1XX match sets
    // "1" or is exempted and the walk continues, so a later 4XX or 5XX match still wins. A 4 entry
    // returns "!" on any match. A 5 entry returns "!" with family "4" on a 4XX match, and the
    // field's own family otherwise.
    switch (tagAdjusted[0]) {
      case '1':
        if (tag[0] == '4' || tag[0] == '5') {
          family = result = std::string(1, tag[0]);
          return;
        }
        // The exemption check restores the field pointer it moves, so FldMoveNext continues from
        // this field.
        if (NameSubjectDuplicateExempted(found, delimiter)) {
          exempted = true;
          continue;
        }
        // The "1" set here survives only when some field was exempted or a $p extension was seen;
        // otherwise the closing step overwrites result with "!" while family stays "1".
        family = result = "1";
        continue;
      case '4':
        result = "!";
        return;
      default:  // '5'
        if (tag[0] == '4') {
          result = "!";
          family = "4";
        } else {
          family = result = std::string(1, tag[0]);
        }
        return;
    }
  }

  // 7.
  if (tagAdjusted[0] != '4' && !exempted && !partNameFollows) result = "!";
}

// Lets a duplicate off only for a record that NationalAuthorityRecord accepts, judged by the
// evidence text it returns. An 010 whose $a starts with n is a name record; one starting with s,
// or an 035 naming DNLM, is a subject record; any other evidence gives false. The found record's
// first 1XX must also be exemptable, and the result is then the switch for ignoring duplicates as
// the other kind of record.
bool VerificationClassUtf8::NameSubjectDuplicateExempted(Utf8MarcRecordClass& found, const std::string& delimiter) {
  std::string evidence;
  // The pointer is restored right after the national check, and exemptableFirstHeading restores it
  // again, so the caller's field walk is not moved.
  const std::int16_t field = found.FldPointer();
  const bool national = found.NationalAuthorityRecord(evidence);
  found.setFldPointer(field);
  if (!national) return false;
  std::string numberLetter;
  // rfind with position 0 tests only for a prefix, e.g. evidence beginning "010".
  if (evidence.rfind("010", 0) == 0) {
    const std::size_t a = evidence.find(delimiter + "a");
    // Takes the one character after the delimiter and a; when the 010 has no $a, the letter stays
    // empty and the record is neither kind unless it is an 035.
    if (a != std::string::npos) numberLetter = evidence.substr(a + delimiter.size() + 1, 1);
  }
  const bool nameRecord = numberLetter == "n";
  const bool subjectRecord = numberLetter == "s" || (evidence.rfind("035", 0) == 0 && contains(evidence, "DNLM"));
  if (!nameRecord && !subjectRecord) return false;
  if (!exemptableFirstHeading(found, delimiter)) return false;
  // The switches cross: a name record is let off by ignoreDuplicatesAsSubjectRecord_, and a
  // subject record by ignoreDuplicatesAsNameRecord_.
  return nameRecord ? ignoreDuplicatesAsSubjectRecord_ : ignoreDuplicatesAsNameRecord_;
}

// Walks the bibliographic record in secondWorkRecord_. It sets result to "!" when a field's
// growing normalized form equals entry.NacoForm, or to "S" when SubjectVXEquivalent holds and that
// check is not switched off; otherwise result is left as passed in. A 1XX is compared as it is and
// is also held, and a following 240 or 245 is joined onto the held 1XX as a $t, so a name/title
// entry can match the main entry with its title.
void VerificationClassUtf8::CompareWithBibliographicRecord(const HeadingEntry& entry, std::string& result) {
  Utf8MarcRecordClass& found = secondWorkRecord_;
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const std::string kinds = bibliographicKinds(entry.TagAdjusted.str());
  // personal turns on the wait for b, c, d and q qualifiers below.
  const bool personal = contains(kinds, "00");
  const bool entryHasTitle = contains(entry.Raw, delimiter + "t");
  const std::string nacoForm = entry.NacoForm;

  std::string heldTag, heldIndicators, heldText;
  bool has240 = false;
  std::string tag, indicators, text;
  for (bool more = found.FldMoveFirst(true); more; more = found.FldMoveNext(true)) {
    found.FldGetInfo(tag, indicators, text);
    // Only fields whose tag starts with 1, 2, 4, 6, 7 or 8 are read.
    if (tag.size() < 3 || std::string_view("124678").find(tag[0]) == std::string_view::npos) continue;
    const bool titleField = tag == "240" || tag == "245";
    // A field of another kind passes only as a 240 or 245 while a 1XX is held; e.g. for a 600
    // entry the kinds are "00", so a 700 passes and a 710 does not.
    if (!kindIn(kinds, kindOf(tag)) && !(titleField && !heldTag.empty())) continue;
    text = found.RemoveNonfilingCharacters("B", tag, indicators, text);

    if (tag[0] == '1') {
      heldTag = tag;
      heldIndicators = indicators;
      heldText = text;
    } else if (tag[0] == '2') {
      if (tag == "240") has240 = true;
      // has240 is set even when the 240 is then skipped, so a later 245 never joins; a join needs
      // an entry with a $t and a held 1XX.
      if (!titleField || !entryHasTitle || heldTag.empty() || (tag == "245" && has240)) continue;
      std::string title;
      if (tag == "240") {
        // Drops the first delimiter and code character, e.g. delimiter + "aSymphonies" gives
        // "Symphonies"; a held heading ending in ')' gets a period before the $t.
        title = text.size() > delimiter.size() + 1 ? text.substr(delimiter.size() + 1) : std::string();
        if (!heldText.empty() && heldText.back() == ')') heldText += ".";
      } else {
        // Only $a, $n and $p of the title stay.
        std::string kept;
        std::string_view rest(text);
        while (!rest.empty()) {
          // Searching from past the delimiter at the front finds the next subfield, and text
          // before any delimiter counts as subfield a; e.g. parts a, b, n and p keep a, n and p.
          const std::size_t next = rest.find(delimiter, delimiter.size());
          const std::string_view part = rest.substr(0, next);
          const bool isSubfield = part.substr(0, delimiter.size()) == delimiter;
          const char code = isSubfield && part.size() > delimiter.size() ? part[delimiter.size()] : 'a';
          if (code == 'a' || code == 'n' || code == 'p') kept += part;
          rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
        }
        title = kept.size() > delimiter.size() + 1 ? kept.substr(delimiter.size() + 1) : std::string();
      }
      // The joined field takes the 1XX's tag and indicators and goes through the comparison below;
      // clearing the held 1XX lets each 1XX join at most one title.
      tag = heldTag;
      indicators = heldIndicators;
      text = heldText + delimiter + "t" + title;
      heldTag.clear();
      heldIndicators.clear();
      heldText.clear();
    }

    // The codes of interest and the form, compared after each subfield.
    const std::string roleTemplate = SubfieldTemplateForTag(tag, tag[0] == '6', contains(text, delimiter + "t"), false);
    std::string form;
    std::string_view rest(text);
    char code = '\0';
    std::string value;
    while (role_templates::NextSubfield(rest, delimiter, code, value)) {

      bool ofInterest = false;
      // The template is read in steps of four characters, the first of each step being a subfield
      // code of interest; subfields with other codes add nothing to the form.
      for (std::size_t at = 0; at < roleTemplate.size() && !ofInterest; at += 4) ofInterest = roleTemplate[at] == code;
      if (!ofInterest) continue;
      const std::size_t comma = value.find(',');
      // In $a a comma splits the value, and each side is normalized alone and rejoined with ", ";
      // a comma at the very end leaves the value normalized whole.
      if (code == 'a' && comma != std::string::npos && comma + 1 < value.size())
        form += delimiter + code + r.NormString(value.substr(0, comma), true) + ", " +
                r.NormString(value.substr(comma + 1), true);
      else
        form += delimiter + code + r.NormString(value, true);

      // For a personal name the comparison waits while the next subfield is b, c, d or q, so a
      // name followed by $d is not matched without its $d.
      if (personal && rest.size() > delimiter.size() && rest.substr(0, delimiter.size()) == delimiter &&
          std::string_view("bcdq").find(rest[delimiter.size()]) != std::string_view::npos)
        continue;
      // The form is compared after each subfield of interest, so a leading part of the field that
      // equals the NACO form is enough.
      if (form == nacoForm) {
        result = "!";
        return;
      }
      if (!IgnoreSubjectVXDifference() && SubjectVXEquivalent(form, nacoForm)) {
        result = "S";
        return;
      }
    }
  }
}
