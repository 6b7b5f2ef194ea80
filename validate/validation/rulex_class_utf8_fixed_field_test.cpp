// Tests of the leader, 006, 007 and 008 against the fixed-field elements of a tag table.
#include <algorithm>
#include <string>
#include <string_view>

#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/validation_helpers.h"

namespace {

using rulex::contains;

// Character i (from 1) of the value, or 0 past its end.
char at(std::string_view v, std::size_t i) { return i <= v.size() ? v[i - 1] : '\0'; }
// "One of a set" passes past the end of a short value.
bool inSet(std::string_view v, std::size_t i, std::string_view set) {
  return i > v.size() || set.find(v[i - 1]) != std::string_view::npos;
}

std::string lastTwo(int n) {
  const std::string s = "00" + std::to_string(n);
  return s.substr(s.size() - 2);
}

}  // namespace

// Picks element range 0, 1, 2 or 3 of FfdPointer for the leader, 006, 007 or 008. It tests each
// element whose tag and selector match. It can blank undefined positions, then fits a working copy
// to the element's length bounds and checks each data position by its Kind. When no element
// matched, it reports the field as not defined for the record format.
void RulexClassUtf8::ValidateMarcFixedField(const std::string& tag, std::string& text, const ConfigTags& table,
                                            const std::string& selection, bool& changed) {
  // Stays -1 when the tag is not one of the four or its test is off; the method then returns
  // without any report.
  int which = -1;
  if (tag == "000" && TestLeader_) which = 0;
  else if (tag == "006" && Test006_) which = 1;
  else if (tag == "007" && Test007_) which = 2;
  else if (tag == "008" && Test008_) which = 3;
  if (which < 0) return;
  const TagRange range = table.FfdPointer[static_cast<std::size_t>(which)];
  // The tests read a working copy: padding and cutting never reach the record; a blanking
  // writes into the field at its own length.
  std::string work = text;
  const bool leader = tag == "000";
  const bool is008 = tag == "008";
  // A position's value is read in place in the working copy; a string is made only for a report.
  std::string_view value;
  std::string kind, date;
  bool applied = false;
  std::int16_t offset = -1, length = 0;
  // A range whose Last is 0 holds no elements, so applied stays false and the "not defined" error
  // follows.
  if (range.Last != 0) {
    for (std::int16_t e = range.First; e <= range.Last; ++e) {
      const FfdEntry& element = table.Ffd[static_cast<std::size_t>(e)];
      if (element.Tag != tag || !validation::holdsText(element.Selector, selection) || element.Selector.empty())
        continue;
      // Set by any matching element, even one that reports nothing, so the final "not defined"
      // error is skipped.
      applied = true;
      const std::string& mask = element.DefinedMask;
      // A blank in DefinedMask marks an undefined position; a mask that is empty or begins with a
      // blank is not applied at all.
      if (ForceUndefinedFixedFieldsToBlank_ && !mask.empty() && mask[0] != ' ') {
        const std::size_t n = std::min(mask.size(), work.size());
        for (std::size_t p = 1; p <= n; ++p) {
          // Skips defined positions, positions already blank and leader position 10.
          if (mask[p - 1] != ' ' || work[p - 1] == ' ' || (leader && p == 10)) continue;
          work[p - 1] = ' ';
          // The working copy may have been padded by an earlier element, so a position past the
          // caller's text is blanked only in the copy.
          if (p <= text.size()) text[p - 1] = ' ';
          ReportInternalChange(5, tag, static_cast<std::int16_t>(p), 1,
                               "Undefined position " + std::to_string(p) + " in " + tag + " field set to blank");
          changed = true;
        }
        // These carry into the too-short report below: for a 40-character copy under a
        // 40-character mask, offset 39 and length 40.
        offset = static_cast<std::int16_t>(work.size() - 1);
        length = static_cast<std::int16_t>(n);
      }
      // The leader keeps its length; other fields are brought within MinLength..MaxLength, a
      // negative bound counting as 0.
      if (!leader) {
        const auto minLength = static_cast<std::size_t>(std::max<std::int16_t>(element.MinLength, 0));
        if (work.size() < minLength) {
          // The error depends on TestFixedFieldLength_, but the padding is always done, so later
          // positions read blanks.
          if (TestFixedFieldLength_)
            ReportInternalError(2, tag, offset, length,
                                tag + " field (" + RecordFixedFieldText(tag, work) + ") is too short");
          work.resize(minLength, ' ');
        }
        const auto maxLength = static_cast<std::size_t>(std::max<std::int16_t>(element.MaxLength, 0));
        // The cut follows the padding, so when MinLength exceeds MaxLength the copy ends at
        // MaxLength.
        if (work.size() > maxLength) work.resize(maxLength);
      }
      // Data is read from index 1 to DataCount; index 0 is never used.
      for (std::int16_t d = 1; d <= element.DataCount; ++d) {
        const FfdValue& position = element.Data[static_cast<std::size_t>(d)];
        // Positions with a negative Start or a Kind outside 1–12 are not checked.
        if (position.Start < 0 || position.Kind < 1 || position.Kind > 12) continue;
        offset = static_cast<std::int16_t>(position.Start - 1);
        length = position.Length;
        const auto start = static_cast<std::size_t>(position.Start);
        // Start counts from 1. A start just past the end gives an empty view through substr; a
        // start of 0 or beyond that also gives an empty value. substr clips the length: Start 39
        // and Length 3 in a 40-character copy give 2 characters.
        if (start > work.size() + 1 || start == 0)
          value = {};
        else
          value = std::string_view(work).substr(start - 1, static_cast<std::size_t>(position.Length));
        // Both are cleared for each position; ReportFixedFieldCode clears date only after a dated
        // report.
        kind.clear();
        date.clear();
        auto undefined = [&](std::string_view v) {
          kind = "Undefined";
          ReportFixedFieldCode(std::string(v), position.Label, tag, position.Start, position.Length, kind, date, text);
        };
        auto obsoleteUndated = [&](std::string_view v) {
          if (!ReportObsolete_) return;
          kind = "Obsolete";
          ReportFixedFieldCode(std::string(v), position.Label, tag, position.Start, position.Length, kind, date, text);
        };
        // The key is tag, two-digit start, two-digit length and code: tag 008, Start 24, Length 4,
        // code "a" give "0082404a". Each entry from ObsoleteFrom to ObsoleteTo with that key, the
        // selection among its formats and a reportable date gives its own report; an ObsoleteFrom
        // below 1 checks none.
        auto obsoleteDated = [&](std::string_view v) {
          if (!ReportObsolete_) return;
          const std::string code(v);
          const std::string key = tag + lastTwo(position.Start) + lastTwo(position.Length) + code;
          for (std::int16_t j = position.ObsoleteFrom; j >= 1 && j <= position.ObsoleteTo; ++j) {
            const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(j)];
            if (o.Key != key || !contains(o.Formats, selection) || !IsObsoleteReportable(o.Date)) continue;
            kind = "Obsolete";
            date = o.Date;
            ReportFixedFieldCode(code, position.Label, tag, position.Start, position.Length, kind, date, text);
          }
        };
        // In a code list the character just after a code marks it: '+' for a dated obsolete code,
        // '^' for an undated one, anything else for neither.
        auto byMark = [&](char mark, std::string_view v) {
          if (mark == '+') obsoleteDated(v);
          else if (mark == '^') obsoleteUndated(v);
        };
        const std::string& codes = position.Codes;
        const std::string& dc = m_sDateCharacters;
        switch (position.Kind) {
          // Kind 1: the whole value is one code of the list.
          case 1: {
            // Place (008/15-17) and language (008/35-37): three fill characters say "no attempt
            // to code", which the code lists do not give.
            if (is008 && (position.Start == 16 || position.Start == 36) && value == "|||") break;
            // Lists of 64 characters or more keep their finds per list for values of two or more
            // characters.
            const std::size_t found = FixedFieldCodesFind(codes, value);
            // Blank languages pass outside "DFM" only where the list gives them as a code ("___").
            if (found == std::string::npos ||
                (is008 && position.Start == 36 && value == "   " && !contains("DFM", selection) &&
                 rulex::findWholeCode(codes, value) == std::string::npos)) {
              undefined(value);
              break;
            }
            // m is the index just past the matched code; a code at the list's end has no mark.
            const std::size_t m = found + value.size();
            byMark(m < codes.size() ? codes[m] : '\0', value);
            break;
          }
          // Kind 2: each character is a code by itself, so "ab" against a list without 'b' reports
          // only "b".
          case 2:
            for (std::size_t k = 0; k < value.size(); ++k) {
              const char c = value[k];
              const std::string_view one = value.substr(k, 1);
              const std::size_t found = codes.find(c);
              if (found == std::string::npos) {
                undefined(one);
                continue;
              }
              byMark(found + 1 < codes.size() ? codes[found + 1] : '\0', one);
            }
            break;
          // Kind 3: "---", "nnn", "|||", or a value readsAsNumber accepts.
          case 3:
            if (value != "---" && value != "nnn" && value != "|||" && !validation::readsAsNumber(value))
              undefined(value);
            break;
          // Kind 4: "---" or three digits; positions past the end of a short value pass.
          case 4: {
            bool ok = value == "---";
            if (!ok) ok = inSet(value, 1, "0123456789") && inSet(value, 2, "0123456789") && inSet(value, 3, "0123456789");
            if (!ok) undefined(value);
            break;
          }
          // Kind 5: four blanks, or four characters from m_sDateCharacters.
          case 5: {
            bool ok = value == "    ";
            if (!ok) ok = inSet(value, 1, dc) && inSet(value, 2, dc) && inSet(value, 3, dc) && inSet(value, 4, dc);
            if (!ok) undefined(value);
            break;
          }
          // Kind 6: as kind 5, but with blanks at 3 and 4 only the first two are checked, so "19
          // " passes when '1' and '9' are date characters.
          case 6: {
            bool ok = value == "    ";
            if (!ok) {
              if (at(value, 3) == ' ' && at(value, 4) == ' ')
                ok = inSet(value, 1, dc) && inSet(value, 2, dc);
              else
                ok = inSet(value, 1, dc) && inSet(value, 2, dc) && inSet(value, 3, dc) && inSet(value, 4, dc);
            }
            if (!ok) undefined(value);
            break;
          }
          // Kind 7: the codes come from the 008 element of gblsConfigBTags that
          // FindLanguagePosition locates. When it locates none, no report is made.
          case 7:
            if (FindLanguagePosition()) {
              const FfdValue& language = gblsConfigBTags.Ffd[static_cast<std::size_t>(m_iLanguageElement)]
                                             .Data[static_cast<std::size_t>(m_iLanguagePosition)];
              if (!LanguageCodesHold(language.Codes, std::string(value))) undefined(value);
            }
            break;
          // Kind 8: a code of the list, or any value kind 3 accepts.
          case 8:
            if (!contains(codes, value) && value != "---" && value != "nnn" && value != "|||" &&
                !validation::readsAsNumber(value))
              undefined(value);
            break;
          // Kind 9: the first character is '1' followed by '9' or '-', '2' followed by '0', '1' or
          // '-', or '-' followed by a digit or '-'. Positions 3–4 are digits or '-'. Position 5 is
          // '0' (6 not '0'), '1' (6 from 0–2 or '-') or '-'. "199912" passes; an empty value fails
          // at its first character.
          case 9: {
            if (value == "||||||") break;
            constexpr std::string_view digits = "-0123456789";
            bool ok = true;
            const char c1 = at(value, 1);
            if (c1 == '1') ok = inSet(value, 2, "9-");
            else if (c1 == '2') ok = inSet(value, 2, "01-");
            else if (c1 == '-') ok = inSet(value, 2, digits);
            else ok = false;
            ok = ok && inSet(value, 3, digits) && inSet(value, 4, digits);
            if (ok) {
              const char c5 = at(value, 5);
              if (c5 == '0') ok = inSet(value, 6, "-123456789");
              else if (c5 == '1') ok = inSet(value, 6, "-012");
              else if (c5 == '-') ok = inSet(value, 6, digits);
              else ok = false;
            }
            if (!ok) undefined(value);
            break;
          }
          // Kind 10: four characters from the digits and 'u'; blanks and "||||" pass by name.
          case 10: {
            bool ok = value == "||||" || value == "    " || value == "uuuu";
            if (!ok)
              ok = inSet(value, 1, "0123456789u") && inSet(value, 2, "0123456789u") && inSet(value, 3, "0123456789u") &&
                   inSet(value, 4, "0123456789u");
            if (!ok) undefined(value);
            break;
          }
          // Kind 11: two digits, then 01–09 or 10–12, then 01–09, 10–29 or 30–31. "140231" passes,
          // while "141301" fails at "13".
          case 11: {
            if (value == "000000" || value == "||||||") break;
            constexpr std::string_view digits = "0123456789";
            bool ok = inSet(value, 1, digits) && inSet(value, 2, digits);
            if (ok) {
              const char c3 = at(value, 3);
              ok = c3 == '0' ? inSet(value, 4, "123456789") : c3 == '1' ? inSet(value, 4, "012") : false;
            }
            if (ok) {
              const char c5 = at(value, 5);
              ok = c5 == '0'               ? inSet(value, 6, "123456789")
                   : c5 == '1' || c5 == '2' ? inSet(value, 6, digits)
                   : c5 == '3'              ? inSet(value, 6, "01")
                                            : false;
            }
            if (!ok) undefined(value);
            break;
          }
          // Kind 12: "|||" or a value readsAsNumber accepts.
          case 12:
            if (value != "|||" && !validation::readsAsNumber(value)) undefined(value);
            break;
          default:
            break;
        }
      }
    }
  }
  if (applied) return;
  // Leader report names only the format; others show the field through RecordFixedFieldText and
  // wrap the format in "><".
  const std::string message = tag == "000" ? "Leader not defined for record type " + m_sMarcRecordFormat
                                           : tag + " (" + RecordFixedFieldText(tag, text) +
                                                 ") not defined for record type >" +
                                                 m_sMarcRecordFormat + "<";
  ReportInternalError(3, tag, -1, 0, message);
}

// Short values and lists under 64 characters are searched directly with findText each time. Other
// finds are kept per list address, and those use codes.find.
std::size_t RulexClassUtf8::FixedFieldCodesFind(const std::string& codes, std::string_view value) {
  if (value.size() < 2 || codes.size() < 64) return validation::findText(codes, value);
  // Lists of a reloaded table may stand at other addresses: past a bound the kept finds go.
  if (m_dFixedFieldCodesFinds.size() >= 256 && m_dFixedFieldCodesFinds.count(&codes) == 0)
    m_dFixedFieldCodesFinds.clear();
  FixedFieldCodesFinds& kept = m_dFixedFieldCodesFinds[&codes];
  // The kept text is compared, so a different list at a reused address starts with no finds.
  if (kept.Of.size() != codes.size() || kept.Of != codes) {
    kept.Of = codes;
    kept.Finds.clear();
  }
  std::string key(value);
  if (const auto at = kept.Finds.find(key); at != kept.Finds.end()) return at->second;
  const std::size_t found = codes.find(value);
  // A run meets few values; past a bound the answers are found afresh.
  if (kept.Finds.size() < 4096) kept.Finds.emplace(std::move(key), found);
  return found;
}

// Keeps answers of contains for one codes text only; a call with another text drops all kept
// answers.
bool RulexClassUtf8::LanguageCodesHold(const std::string& codes, const std::string& value) {
  // Answers are kept for the codes text they were found in.
  if (m_sLanguageCodesHeldOf.size() != codes.size() || m_sLanguageCodesHeldOf != codes) {
    m_sLanguageCodesHeldOf = codes;
    m_dLanguageCodesHeld.clear();
  }
  const auto kept = m_dLanguageCodesHeld.find(value);
  if (kept != m_dLanguageCodesHeld.end()) return kept->second;
  const bool held = contains(codes, value);
  // A run meets few values; past a bound the answers are found afresh.
  if (m_dLanguageCodesHeld.size() < 4096) m_dLanguageCodesHeld.emplace(value, held);
  return held;
}

// Searches the 008 range of gblsConfigBTags once for the element whose Selector is exactly
// "BDFMPSU", then for its data position starting at 36. A nonzero m_iLanguagePosition means this
// was already found. On failure the element is reset to 0, so the next call searches again.
bool RulexClassUtf8::FindLanguagePosition() {
  if (m_iLanguagePosition != 0) return true;
  m_iLanguageElement = 0;
  const ConfigTags& b = gblsConfigBTags;
  const TagRange range = b.FfdPointer[3];
  for (std::int16_t e = range.First; range.Last != 0 && e <= range.Last; ++e) {
    const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
    if (element.Tag == "008" && element.Selector == "BDFMPSU") {
      m_iLanguageElement = e;
      break;
    }
  }
  if (m_iLanguageElement == 0) return false;
  const FfdEntry& element = b.Ffd[static_cast<std::size_t>(m_iLanguageElement)];
  for (std::int16_t d = 1; d <= element.DataCount; ++d) {
    if (element.Data[static_cast<std::size_t>(d)].Start == 36) {
      m_iLanguagePosition = d;
      return true;
    }
  }
  m_iLanguageElement = 0;
  return false;
}

// Builds "<kind> code (<value>)", with a single blank shown as "[blank]". It then adds the
// position's name and the field text, or zero-based positions: Start 36 and Length 3 give
// "008/35-37", and Length 1 gives "at 008/35".
void RulexClassUtf8::ReportFixedFieldCode(const std::string& value, const std::string& name, const std::string& tag,
                                          std::int16_t start, std::int16_t length, std::string& kind,
                                          std::string& date, const std::string& fieldText) {
  std::string message = kind + " code (" + (value == " " ? "[blank]" : value);
  const std::string from = std::to_string(start - 1);
  const std::string to = std::to_string(start + length - 2);
  if (!name.empty())
    message += tag == "000" ? ") in " + name + " of Leader" : ") in " + name + " of field: " + RecordFixedFieldText(tag, fieldText);
  else if (length < 2)
    message += tag == "000" ? ") at Leader/" + from : ") at " + tag + "/" + from;
  else
    message += tag == "000" ? ") in Leader/" + from + "-" + to : ") in " + tag + "/" + from + "-" + to;
  // The date is added unless m_bAllObsoleteInForce or ReportAllObsolete_ is set. It is cleared
  // either way, so the next dated entry sets its own.
  if (!date.empty() && !m_bAllObsoleteInForce) {
    if (!ReportAllObsolete_) {
      message += " for records created after " + date;
      if (IncludeDateOfCreationInObsoleteMessages_) message += " (this item created " + m_sYearOfEntry + ")";
    }
    date.clear();
  }
  // Level 1 when the message says "obsolete" in either case of its first letter, otherwise 2; an
  // "Undefined" message gets 2.
  ReportInternalError(message.find("bsolete") != std::string::npos ? 1 : 2, tag, static_cast<std::int16_t>(start - 1),
                      length, message);
}

// When m_b008DateStandIn is set, an 008 beginning "601231" is shown with m_sSaved008Date in its
// first six characters. A text shorter than six never matches.
std::string RulexClassUtf8::RecordFixedFieldText(const std::string& tag, std::string_view text) const {
  std::string own(text);
  if (m_b008DateStandIn && tag == "008" && own.compare(0, 6, "601231") == 0) own.replace(0, 6, m_sSaved008Date);
  return own;
}
