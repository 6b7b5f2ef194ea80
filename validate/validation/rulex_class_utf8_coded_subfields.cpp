// The code test of coded subfields against "codes.cfg" [CodesForCodedSubfields].
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

namespace {

// Keys come from Ini::ListIniKeys as one tab-separated text; empty names are dropped, and
// membership in the set is case-exact.
std::unordered_set<std::string> keySet(const std::string& file, const std::string& section) {
  std::unordered_set<std::string> keys;
  std::string listing = Ini::ListIniKeys(file, section, "\t");
  while (!listing.empty()) {
    std::string key;
    UtliMiscNonUtf8::SplitAtSeparator(listing, key, "\t");
    if (!key.empty()) keys.insert(key);
  }
  return keys;
}

}  // namespace

// All flags are cleared first, so repeated calls rebuild from scratch; empty comma items, as in
// "a,,b", are skipped.
void RulexClassUtf8::BuildCodedPlaces() {
  m_oCodedPlaces.clear();
  for (auto& tags : m_aCodedPlaceTags) tags.fill(false);
  std::size_t p = 0;
  const std::string& list = CodedSubfieldList;
  while (p <= list.size()) {
    const std::size_t comma = list.find(',', p);
    const std::size_t end = comma == std::string::npos ? list.size() : comma;
    if (end > p) {
      m_oCodedPlaces.insert(list.substr(p, end - p));
      NoteCodedPlace(std::string_view(list).substr(p, end - p));
    }
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
}

// The cached value of a code, read from the file on first use ("NONE" when absent).
std::string RulexClassUtf8::CodedSubfieldValue(const std::string& code) {
  // Misses are cached too, as "NONE", so a code is read from the file once.
  if (const std::string* cached = m_dCodedSubfieldCodes.find(code)) return *cached;
  const std::string file = ConfigurationFile("codes.cfg");
  // The INI look-up ignores case: a code counts only when its key stands in the file as written.
  if (!m_bCodeKeysRead) {
    m_bCodeKeysRead = true;
    m_oCodeKeys = keySet(file, "CodesForCodedSubfields");
  }
  std::string value =
      m_oCodeKeys.count(code) ? Ini::ReadIniKey(file, "CodesForCodedSubfields", code, "NONE", 200) : "NONE";
  m_dCodedSubfieldCodes.Add(code, value);
  return value;
}

// Returns 1 when the value matched only after dropping a final period, else 0; problems are
// reported, not returned.
std::int16_t RulexClassUtf8::ValidateMarcCodedSubfield(const std::string& tag, const std::string& code,
                                                       const std::string& value, const std::string& fieldText) {
  // In kind "B", $7 of 533 or of a tag starting 76, 77 or 78 gets only the control-subfield test.
  if (code == "7" && m_sRecordKind == "B" && (tag == "533" || std::string("76 77 78").find(tag.substr(0, 2)) != std::string::npos)) {
    ValidateMarcControlSubfield(tag, code, value, fieldText);
    return 0;
  }
  if (code == "w" && m_sRecordKind == "A") {
    // Authority $w goes on only when the control test returns 0 and
    // TestAuthorityWAlsoAsCodedSubfield_ is set.
    if (ValidateMarcControlSubfield(tag, code, value, fieldText) != 0 || !TestAuthorityWAlsoAsCodedSubfield_) return 0;
  }
  std::int16_t result = 0;
  std::string shown = value;
  std::string places;
  if (const std::string* cached = m_dCodedSubfieldCodes.find(value)) {
    places = *cached;
  } else if (value.size() > 1 && value.back() == '.') {
    const std::string shortened = value.substr(0, value.size() - 1);
    places = CodedSubfieldValue(shortened);
    if (places != "NONE") {
      shown = shortened;
      result = 1;
    } else {
      m_dCodedSubfieldCodes.Add(value, "NONE");
    }
  } else {
    places = CodedSubfieldValue(value);
  }
  // Places read as record kind, tag, "/" and code, e.g. "B650/2"; a "^" after the place is
  // reported as obsolete, yet the code still passes.
  const std::string place = m_sRecordKind + tag + "/" + code;
  const std::size_t at = places == "NONE" ? std::string::npos : places.find(place);
  if (at != std::string::npos) {
    if (at + place.size() < places.size() && places[at + place.size()] == '^')
      ReportInternalError(21, tag, 0, 0, "Obsolete code (" + shown + ") in subfield $" + code + " of " + tag + " field");
    return result;
  }
  if (NucCode_.substr(0, 2) == "QV" && code == "a" && tag == "644" &&
      (shown.rfind("f (", 0) == 0 || shown.rfind("p (", 0) == 0))
    return result;
  const bool authorityW = code == "w" && m_sRecordKind == "A";
  ReportInternalError(17, tag, 0, 0,
                      "Code (" + shown + ") in subfield $" + code + " of " + tag + " field " +
                          (authorityW ? "not valid" : "not defined"));
  return result;
}

// The first 008 element in FfdPointer[3] whose selector equals formats is chosen; {e, 0} means no
// item starts at start, {0, 0} no element or an empty range.
std::pair<std::int16_t, std::int16_t> RulexClassUtf8::Find008Position(const std::string& formats,
                                                                      std::int16_t start) const {
  const ConfigTags& b = gblsConfigBTags;
  const TagRange range = b.FfdPointer[3];
  for (std::int16_t e = range.First; range.Last != 0 && e >= 1 && e <= range.Last; ++e) {
    const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
    if (element.Tag != "008" || element.Selector != formats) continue;
    for (std::int16_t d = 1; d <= element.DataCount; ++d)
      if (element.Data[static_cast<std::size_t>(d)].Start == start) return {e, d};
    return {e, 0};
  }
  return {0, 0};
}

// element and position are the caller's cached pair: the table is searched only while element is
// 0, and a miss on the item resets it so the next call searches again. Every caller skips its list
// test on null.
const std::string* RulexClassUtf8::Coded008Codes(std::int16_t& element, std::int16_t& position,
                                                 const std::string& formats, std::int16_t start) {
  if (element == 0) {
    std::tie(element, position) = Find008Position(formats, start);
    // The newer layout has an 008 for each format, each with the same lists at these positions.
    if (element == 0 && formats == "BDFMPSU") std::tie(element, position) = Find008Position("B", start);
  }
  if (element == 0) return nullptr;
  if (position == 0) {
    element = 0;
    return nullptr;
  }
  return &gblsConfigBTags.Ffd[static_cast<std::size_t>(element)].Data[static_cast<std::size_t>(position)].Codes;
}

// Other subfields of 040, 043, 044, 047 and 048, and every other tag, go to
// ValidateMarcCodedSubfield; changed becomes true only through the 043 test.
void RulexClassUtf8::ValidateMarc04XSubfield(const std::string& tag, const std::string& code,
                                             const std::string& value, std::string& fieldText, bool& changed) {
  changed = false;
  const std::string where = tag + "/" + code;
  auto wrongLength = [&] { ReportInternalError(16, tag, 0, 0, "Subfield " + where + " (" + value + ") has incorrect length"); };
  auto undefined = [&] { ReportInternalError(17, tag, 0, 0, "Code (" + value + ") in " + where + " not defined"); };
  if (tag == "040") {
    if (code != "b") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    if (value.size() != 3) return wrongLength();
    const std::string* languages = Coded008Codes(m_iCodedLanguageElement, m_iCodedLanguagePosition, "BDFMPSU", 36);
    if (languages && languages->find(value) == std::string::npos) undefined();
  } else if (tag == "041") {
    // Codes of the list that $2 names (second indicator 7) are not MARC language codes.
    if (fieldText.find(std::string(1, '\x1F') + "2") != std::string::npos) return;
    // The first $a is split into threes from its end for the $b duplicate check; e.g. "engfre"
    // gives "fre" and "eng", "engfr" gives "gfr" and "en".
    std::string first;
    const std::string marker = std::string(1, '\x1F') + "a";
    if (const std::size_t at = fieldText.find(marker); at != std::string::npos) {
      first = platform::Trim(fieldText.substr(at + 2));
      if (const std::size_t d = first.find('\x1F'); d != std::string::npos) first.resize(d);
    }
    std::vector<std::string> groups;
    if (first.size() <= 3) {
      groups.push_back(first);
    } else {
      std::size_t end = first.size();
      while (end > 3) {
        groups.push_back(first.substr(end - 3, 3));
        end -= 3;
      }
      groups.push_back(first.substr(0, end));
    }
    const std::string* languages = Coded008Codes(m_iCodedLanguageElement, m_iCodedLanguagePosition, "BDFMPSU", 36);
    if (!languages) return;
    // A value with other than ASCII characters holds no run of codes: it is named whole, never cut
    // inside a character.
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      return undefined();
    // "engfreger" gives three codes; any other length is one wrong-length report and no code is
    // tested.
    if (value.size() % 3 != 0) return wrongLength();
    const std::size_t count = value.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string one = value.substr(3 * i, 3);
      // Each code of the list is followed by its mark: "*" current, "+" or "^" obsolete.
      const std::size_t at = FixedFieldCodesFind(*languages, one);
      if (at == std::string::npos) {
        ReportInternalError(17, tag, 0, 0, "Code " + one + " in " + where + " not defined");
      } else if (at + 3 < languages->size() && ((*languages)[at + 3] == '^' || (*languages)[at + 3] == '+')) {
        if (ReportObsolete_) ReportInternalError(21, tag, 0, 0, "Code " + one + " in " + where + " obsolete");
      }
      if (code == "b" && std::find(groups.begin(), groups.end(), one) != groups.end())
        ReportInternalError(19, tag, 0, 0, "Code " + one + " in " + where + " also appears in $a");
    }
    // The count is checked after the codes are tested, so a seventh code is both tested and
    // reported.
    if (count > 6) ReportInternalError(18, tag, 0, 0, "Subfield $" + code + " in 041 field has more than 6 codes");
  } else if (tag == "043") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    Validate043Subfield(code, value, fieldText, changed);
  } else if (tag == "044") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    // A code of the list passes whatever its mark: an obsolete place code is not reported here.
    const std::string* places = Coded008Codes(m_iCodedPlaceElement, m_iCodedPlacePosition, "BDFMPSU", 16);
    if (places && places->find(value) == std::string::npos) undefined();
  } else if (tag == "047") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    const std::string* forms = Coded008Codes(m_iCodedCompositionElement, m_iCodedCompositionPosition, "M", 19);
    if (!forms) return;
    if (value.size() != 2) return wrongLength();
    if (forms->find(value) == std::string::npos) undefined();
  } else if (tag == "048") {
    if (code != "a" && code != "b") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    // Both kinds of test need the first two characters listed at the record kind and this place;
    // e.g. "ba01" passes when "ba" lists it.
    if (value.size() != 2 && value.size() != 4) return wrongLength();
    const std::string places = CodedSubfieldValue(value.substr(0, 2));
    if (places == "NONE" || places.find(m_sRecordKind + where) == std::string::npos) return undefined();
    if (value.size() == 4 &&
        (std::string_view("0123456789").find(value[2]) == std::string_view::npos ||
         std::string_view("0123456789").find(value[3]) == std::string_view::npos))
      undefined();
  } else {
    ValidateMarcCodedSubfield(tag, code, value, fieldText);
  }
}


// "-" becomes "H" in the key, so "n-us---" is sought as "nHusHHH"; m_sGacCodesSeen keeps "*key*"
// for valid and "*key+" for obsolete codes, settling repeats without the file.
void RulexClassUtf8::Validate043Subfield(const std::string& code, const std::string& value, std::string& fieldText,
                                         bool& changed) {
  std::string key = value;
  for (char& c : key)
    if (c == '-') c = 'H';
  if (m_sGacCodesSeen.find("*" + key + "*") != std::string::npos) return;
  const std::string obsoleteText = "Code " + value + " in 043 field obsolete";
  if (m_sGacCodesSeen.find("*" + key + "+") != std::string::npos) {
    if (ReportObsolete_) ReportInternalError(21, "043", 0, 0, obsoleteText);
    return;
  }
  const std::string file = ConfigurationFile("gacs.cfg");
  // The INI look-up ignores case and the keys write "-" as "H": a key counts only when it
  // stands in the section exactly as the code gives it.
  if (!m_bGacKeysRead) {
    m_bGacKeysRead = true;
    m_oGacKeys = keySet(file, "GACs");
    m_oGacObsoleteKeys = keySet(file, "GacsObsolete");
  }
  if (m_oGacKeys.count(key) && Ini::ReadIniKey(file, "GACs", key, "NONE", 80) != "NONE") {
    m_sGacCodesSeen += "*" + key + "*";
    return;
  }
  const std::string obsolete =
      m_oGacObsoleteKeys.count(key) ? Ini::ReadIniKey(file, "GacsObsolete", key, "NONE", 80) : std::string("NONE");
  if (obsolete == "NONE") {
    ReportInternalError(17, "043", 0, 0, "Code (" + value + ") in 043/" + code + " not defined");
    return;
  }
  // The text after the last "//" is the new code; nothing changes when changes are barred, "//" is
  // absent or the value is not in the field.
  const std::size_t slashes = obsolete.rfind("//");
  const std::size_t at = fieldText.find(value);
  if (!MakeNoChange_ && slashes != std::string::npos && at != std::string::npos) {
    const std::string replacement = obsolete.substr(slashes + 2);
    // This path neither reports nor records the code as seen, so the same code is looked up again
    // later.
    if (replacement.size() == 7) {
      fieldText.replace(at, value.size(), replacement);
      changed = true;
      return;
    }
    // Lengths 16 and 25 hold two or three codes joined by "|a" (7 + 2 + 7, 7 + 2 + 7 + 2 + 7);
    // they apply only when bars and delimiters total at most three.
    if (replacement.size() == 16 || replacement.size() == 25) {
      const auto bars = std::count(replacement.begin(), replacement.end(), '|');
      auto subfields = std::count(fieldText.begin(), fieldText.end(), '\x1F');
      if (bars + subfields <= 3 && replacement.compare(7, 2, "|a") == 0) {
        fieldText.replace(at, value.size(), replacement.substr(0, 7));
        std::string rest = replacement.substr(9);
        // Each added code goes in as a new $a right after the first, skipping one already present,
        // so the last added ends up first; adding stops past two delimiters.
        while (!rest.empty() && subfields <= 2) {
          std::string next;
          UtliMiscNonUtf8::SplitAtSeparator(rest, next, "|a");
          const std::string added = std::string(1, '\x1F') + "a" + next;
          if (fieldText.find(added) == std::string::npos) {
            fieldText.insert(at + 7, added);
            ++subfields;
          }
        }
        changed = true;
        return;
      }
    }
  }
  // An obsolete code left unchanged is remembered and reported only with ReportObsolete_ set.
  m_sGacCodesSeen += "*" + key + "+";
  if (ReportObsolete_) ReportInternalError(21, "043", 0, 0, obsoleteText);
}
