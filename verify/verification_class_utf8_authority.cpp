// VerificationClassUtf8: the headings of an authority record's field, each entered and searched.

#include <string_view>

#include "platform/runtime.h"
#include "verify/role_templates.h"
#include "verify/verification_class_utf8.h"

namespace {

// Each template item is four characters: the subfield code first and the role at index 3, which
// AddAuthorityHeadingEntry reads.
constexpr std::size_t kItemLength = 4;

// The first template item of the subfield code; "" when the template has none.
std::string itemForCode(std::string_view roleTemplate, char code) {
  // Steps a whole item at a time, so a short trailing piece is never matched; the first matching
  // item wins.
  for (std::size_t at = 0; at + kItemLength <= roleTemplate.size(); at += kItemLength)
    if (roleTemplate[at] == code) return std::string(roleTemplate.substr(at, kItemLength));
  return {};
}

bool isNameOrMeetingKind(std::string_view tag) {
  // Checks characters two and three, so "110", "411" and "711" all qualify, while a tag shorter
  // than three characters never does.
  return tag.size() >= 3 && (tag.substr(1, 2) == "10" || tag.substr(1, 2) == "11");
}

// The $w code of a field text: its text to the next delimiter, trimmed, padded with "n" to 4.
std::string controlCode(std::string_view text, std::string_view delimiter) {
  std::string code;
  const std::size_t at = text.find(std::string(delimiter) + "w");
  if (at != std::string_view::npos) {
    const std::size_t from = at + delimiter.size() + 1;
    // With no later delimiter, find returns npos and the length wraps, so substr takes the text to
    // its end.
    code = platform::Trim(text.substr(from, text.find(delimiter, from) - from));
  }
  if (code.size() < 4) code.resize(4, 'n');
  return code;
}

// One final mark of punctuation off a raw heading: a final ",/:;." goes; before a closing
// quotation mark a final ",/:;" goes and the mark is put back.
std::string WithoutFinalAuthorityMark(std::string raw) {
  // Only one mark is removed: "Smith, John.," becomes "Smith, John." and "Title /\"" becomes
  // "Title\"".
  if (raw.empty()) return raw;
  const char last = raw.back();
  if (std::string_view(",/:;.").find(last) != std::string_view::npos) {
    raw.pop_back();
    return platform::Trim(raw);
  }
  if (last == '\'' || last == '"') {
    const std::string before = platform::Trim(std::string_view(raw).substr(0, raw.size() - 1));
    if (!before.empty() && std::string_view(",/:;").find(before.back()) != std::string_view::npos)
      return platform::Trim(std::string_view(before).substr(0, before.size() - 1)) + last;
  }
  return raw;
}

}  // namespace

void VerificationClassUtf8::VerifyAuthorityField() {
  Utf8MarcRecordClass& r = recordObject_;
  // A 410 whose $a is all upper case (SafeUCase leaves it unchanged) and is alone or followed by a
  // digit or $w is dropped unless that $a holds a digit.
  if (r.FldTag() == "410" && IgnoreAuthority4xxForInitials() && r.SfdFindFirst("a", "")) {
    const std::string text = r.SfdText();
    const bool qualifies =
        !r.SfdMoveNext() || std::string_view("0123456789w").find(r.SfdCode()) != std::string_view::npos;
    if (qualifies && r.SafeUCase(text) == text) {
      bool digit = false;
      if (r.CharacterSetOut() != "U") {
        digit = text.find_first_of("0123456789") != std::string::npos;
      } else {
        Utf8CharClass& c = r.CharObject();
        for (std::size_t at = 0; at < text.size() && !digit;) {
          const std::string_view rest = std::string_view(text).substr(at);
          c.setUtf8Char(rest);
          // UTF-8 output tests each character's category for a leading 'N'; other output looks
          // only for ASCII digits.
          digit = c.Utf8CharCategory().rfind('N', 0) == 0;
          const std::int16_t octets = c.Utf8CharOctets(rest);
          // Always advances at least one byte and never past the text, so a bad octet count cannot
          // stall or overrun the loop.
          at += octets < 1 ? 1 : std::min<std::size_t>(static_cast<std::size_t>(octets), rest.size());
        }
      }
      if (!digit) return;
    }
    // SfdMoveNext moved the subfield cursor, so it is moved back before the headings are built.
    r.SfdMoveFirst();
  }
  BuildAuthorityHeadings(headings_, headingLast_, headingBound_);
}

void VerificationClassUtf8::BuildAuthorityHeadings(std::vector<HeadingEntry>& table, std::int16_t& last,
                                                   std::int16_t& bound) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  std::string tag, indicators, text;
  r.FldGetInfo(tag, indicators, text);
  if (tag.empty()) return;

  if (IgnoreNonRoman4xxFields() && tag[0] == '4' && r.SfdFindFirst("a", "")) {
    const std::string norm = r.SfdNorm();
    // A first normalized byte above 127 is not ASCII, so that 4xx field adds no heading.
    if (!norm.empty() && static_cast<unsigned char>(norm[0]) > 127) return;
  }

  std::string changedIndicators;
  text = r.RemoveNonfilingCharacters("A", tag, indicators, text, changedIndicators);
  indicators = changedIndicators;

  bool subdivided = false;
  // Any $v, $x, $y or $z marks the field as subdivided, which selects the template.
  for (const char code : std::string_view("vxyz"))
    subdivided = subdivided || text.find(delimiter + code) != std::string::npos;
  const std::string roleTemplate = SubfieldTemplateForTag(tag, subdivided, false, true);
  const bool earlierForm = controlCode(text, delimiter)[2] != 'n';

  const std::string shs = authoritySubjectSystem_;
  const std::string shsCode = authoritySubjectConventions_;
  const std::string useCode = authorityHeadingUse_;
  std::string item, previousItem, raw, heading;
  std::int16_t equalIndex = 0;
  // Captures by reference, so each offer sees the heading and raw text built so far, not yet
  // including the current subfield.
  auto offer = [&](const std::string& offeredItem, std::string offeredPrevious, bool complete) {
    AddAuthorityHeadingEntry(table, last, bound, offeredItem, offeredPrevious, tag, indicators, heading, shs, shsCode,
                             raw, "", complete, useCode, "", "", equalIndex);
  };

  std::string_view rest(text);
  char code = '\0';
  std::string value;
  while (role_templates::NextSubfield(rest, delimiter, code, value)) {
    const bool lastSubfield = rest.empty();

    const std::string thisItem = itemForCode(roleTemplate, code);
    // Subfields absent from the template are left out of both raw and heading.
    if (thisItem.empty()) continue;
    previousItem = item;
    item = thisItem;
    if (!heading.empty()) {
      // For 100 $a $d $t, reaching $d offers "a" and reaching $t offers "a d". A 4xx offers only
      // before its last subfield and only when $w shows no earlier form; a 7xx offers no partial
      // heading.
      const bool offered = tag[0] == '4' ? lastSubfield && !earlierForm : tag[0] != '7';
      if (offered) offer(item, previousItem, false);
    }
    raw = AppendSubfield(raw, std::string(1, code), value);
    heading = JoinHeadingPart(heading, r.NormString(r.NormString(value, true), true), item);
  }
  // The full heading is offered last with role 'y' and marked complete.
  if (!heading.empty()) offer(item.substr(0, 3) + "y", item, true);
}

void VerificationClassUtf8::AddAuthorityHeadingEntry(
    std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound, const std::string& item,
    std::string& previousItem, std::string& tag, const std::string& indicators, const std::string& heading,
    const std::string& shs, const std::string& shsCode, std::string& raw, const std::string& status, bool complete,
    const std::string& useCode, const std::string& indirect, const std::string& subfieldV, std::int16_t& equalIndex) {
  Utf8MarcRecordClass& r = recordObject_;
  equalIndex = 0;
  // previousItem is a copy made by the lambda, so filling it with item changes nothing in the
  // caller.
  if (platform::Trim(previousItem).empty()) previousItem = item;

  const char role = item.size() >= kItemLength ? item[3] : ' ';
  // Only roles '?' and 'y' make entries; '?' is refused for X10 and X11 tags when the previous
  // item starts with n, d or c.
  if (role == '?') {
    if (isNameOrMeetingKind(tag) && !previousItem.empty() &&
        std::string_view("ndc").find(previousItem[0]) != std::string_view::npos)
      return;
  } else if (role != 'y') {
    return;
  }

  // The caller's raw heading stays as it came; the entry takes it without its final mark.
  const std::string entryRaw = WithoutFinalAuthorityMark(raw);
  const std::string searchText = platform::Trim(r.RemoveDelimiters(heading, " "));
  const std::string superNormalized = platform::Trim(r.NormString(searchText, true));
  // A heading whose normalized form is already among entries 0 to last is not added; equalIndex
  // points at the existing entry.
  for (std::int16_t n = 0; n <= last; ++n) {
    if (table[static_cast<std::size_t>(n)].SearchNormalized == superNormalized) {
      equalIndex = n;
      return;
    }
  }

  std::string tagAdjusted = tag;
  std::string entryIndicators = indicators;
  const std::string delimiter = r.MarcDelimiter();
  std::size_t delimiters = 0;
  for (std::size_t at = entryRaw.find(delimiter); at != std::string::npos && !delimiter.empty();
       at = entryRaw.find(delimiter, at + delimiter.size()))
    ++delimiters;
  // A name or meeting heading with first indicator 1 and at most one delimiter, for example a 110
  // with only $a, is filed under X51 with indicators " 0".
  if (isNameOrMeetingKind(tag) && indicators.substr(0, 1) == "1" && delimiters <= 1) {
    tagAdjusted = tag.substr(0, 1) + "51";
    entryIndicators = " 0";
  }

  HeadingEntry& entry = AppendHeadingEntry(table, last, bound);
  entry.SHS = shs;
  entry.Status = status;
  entry.TagAdjusted = tagAdjusted;
  entry.Tag = tag;
  entry.Indicators = entryIndicators;
  entry.UseCode = useCode;
  entry.Complete = complete;
  entry.DirectoryPointer = r.FldPointer();
  entry.Indirect = indirect;
  entry.SubfieldV = subfieldV;
  entry.Raw = entryRaw;
  entry.SearchText = searchText;
  // The NACO form is built from the adjusted tag and the raw text without its final mark.
  entry.NacoForm = r.GenerateNacoFormFromRaw(entry.TagAdjusted, entryRaw);
  entry.SearchNormalized = superNormalized;
  // Result counts start at "0" before SearchAuthorityHeading runs.
  entry.AuthorityResults = "0";
  entry.BibliographicResults = "0";
  entry.ShsCode = shsCode;
  SearchAuthorityHeading(entry);
}
