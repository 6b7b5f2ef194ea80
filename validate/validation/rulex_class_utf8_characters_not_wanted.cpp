// Characters not wanted: the three lists, their text form and the test of a record's variable
// fields against the list of its kind.
#include <algorithm>
#include <string>
#include <string_view>

#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::contains;

// The leading digits of the text in the given base; 0 without any. Stops growing past 0xFFFFF.
long leadingValue(std::string_view text, int base) {
  // Digits are read from the front up to the first character that is not a digit of the base;
  // "65/x" in base 10 gives 65.
  long value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else break;
    // Once the value reaches 0xFFFFF, further digits are read but not added, so a long run of
    // digits cannot overflow and still ends above 255, which the callers reject.
    if (value < 0xFFFFF) value = value * base + digit;
  }
  return value;
}

// The first character of a code: a whole UTF-8 character when the code starts with a complete
// multi-octet one, else its first octet.
std::string firstCharacter(std::string_view code) {
  const auto lead = static_cast<unsigned char>(code[0]);
  // The lead octet gives the length: 0xF0–0xF7 four, 0xE0–0xEF three, 0xC2–0xDF two, anything
  // below 0xC2 one; e.g. "é" as C3 A9 gives two.
  std::size_t n = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
  // A sequence cut short by the end of the code, or with a following octet not of the form
  // 10xxxxxx, falls back to the first octet alone.
  if (n > code.size()) return std::string(code.substr(0, 1));
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(code[i]) & 0xC0) != 0x80) return std::string(code.substr(0, 1));
  return std::string(code.substr(0, n));
}

// The UTF-8 form of a UCS value in hexadecimal (four digits, or eight for a surrogate pair);
// raises 5 when the text gives no character.
std::string utf8Of(std::string_view hex) {
  std::string out = Utf8CharClass::UcsHex2Utf8(hex);
  if (out.empty()) platform::raiseInvalidArgument(rulex::kSource);
  return out;
}

// True when the text holds any of the octets 0x1D, 0x1E or 0x1F, which the record itself uses
// between fields and before subfield codes.
bool holdsStructure(std::string_view text) { return text.find_first_of("\x1D\x1E\x1F") != std::string_view::npos; }

// Replaces every occurrence within text[from, to) once, going on after each replacement; the
// search never runs past the range.
bool replaceAll(std::string& text, std::size_t from, std::size_t to, const std::string& what,
                const std::string& replacement) {
  // The range's new text is built in out and written back with one replace, so nothing outside
  // [from, to) moves; e.g. "xabab;" with range 1 to 5 and "ab"→"c" becomes "xcc;". With no match
  // the text is left untouched and false returned.
  std::string out;
  std::size_t copied = from;
  std::size_t at = std::string_view(text).substr(0, to).find(what, from);
  if (at == std::string_view::npos) return false;
  out.reserve(to - from + replacement.size());
  while (at != std::string_view::npos) {
    out.append(text, copied, at - copied);
    out += replacement;
    // The search resumes after the match, not after the inserted text, so a replacement that holds
    // the sought string is not replaced again.
    copied = at + what.size();
    at = std::string_view(text).substr(0, to).find(what, copied);
  }
  out.append(text, copied, to - copied);
  text.replace(from, to - from, out);
  return true;
}

// Replaces the character in the subfield data of a field text only: the delimiters and the
// code after each stay as they are.
bool replaceInData(std::string& text, const std::string& what, const std::string& replacement) {
  bool changed = false;
  std::size_t start = 0;
  // Each pass handles one stretch of data: first the text before any delimiter, then each
  // subfield's data up to the next delimiter or the end.
  while (start <= text.size()) {
    const std::size_t d = text.find(rulex::kDelimiter, start);
    const std::size_t end = d == std::string::npos ? text.size() : d;
    if (end > start && replaceAll(text, start, end, what, replacement)) changed = true;
    if (d == std::string::npos) break;
    // After the replacements the delimiter moved; find it again from the same start.
    const std::size_t moved = text.find(rulex::kDelimiter, start);
    // Adding two skips the delimiter and its code octet; e.g. a delimiter at 4 makes the next data
    // start at 6, and a delimiter as the last octet ends the loop.
    start = moved + 2;
  }
  return changed;
}

}  // namespace

// Entries are pieces between "//", each code{tags}/display/replacement with braces and slash parts
// optional; last ends as the last entry's index, -1 with none, and max as the highest index the
// list has room for.
void RulexClassUtf8::ParseCharactersNotWanted(const std::string& text, std::vector<CharacterNotWantedEntry>& list,
                                              std::int16_t& last, std::int16_t& max, const std::string&) {
  last = -1;
  std::string rest = text;
  while (!rest.empty()) {
    std::string piece;
    UtliMiscNonUtf8::SplitAtSeparator(rest, piece, "//");
    if (piece.empty()) continue;

    CharacterNotWantedEntry entry;
    // A brace group is cut out wherever it stands and the text after its closing brace rejoins the
    // piece; e.g. "D65{245,500/a}/A" gives Tags "{245,500/a}" and piece "D65/A".
    if (const std::size_t brace = piece.find('{'); brace != std::string::npos) {
      entry.Tags = piece.substr(brace);
      piece.erase(brace);
      if (const std::size_t close = entry.Tags.find('}'); close != std::string::npos) {
        piece += entry.Tags.substr(close + 1);
        entry.Tags.erase(close + 1);
      }
      entry.MinusMark = entry.Tags.size() > 1 && entry.Tags[1] == '-';
    }
    const std::size_t slash = piece.find('/');
    const std::string code = piece.substr(0, slash);
    const bool hasRest = slash != std::string::npos;
    const std::string after = hasRest ? piece.substr(slash + 1) : std::string();

    if (code.empty()) continue;  // "/text": no code, nothing to seek
    const char first = code[0];
    // "D" is a decimal octet, "U" a hex UCS value, "X" or "H" a hex octet, anything else a literal
    // character; a lone letter counts as literal.
    if (first == 'D' && code.size() > 1) {
      const long value = leadingValue(std::string_view(code).substr(1), 10);
      if (value > 255) platform::raiseInvalidArgument(rulex::kSource);
      entry.Kind = "D";
      entry.Character = std::string(1, static_cast<char>(value));
    } else if (first == 'U' && code.size() > 1) {
      const std::string_view hex = std::string_view(code).substr(code.compare(0, 2, "U+") == 0 ? 2 : 1);
      entry.Kind = "U";
      entry.Character = utf8Of(hex);
    } else if ((first == 'X' || first == 'H') && code.size() > 1) {
      const long value = leadingValue(std::string_view(code).substr(1), 16);
      if (value > 255) platform::raiseInvalidArgument(rulex::kSource);
      entry.Kind = "X";
      entry.Character = std::string(1, static_cast<char>(value));
    } else {
      entry.Kind = "L";
      entry.Character = firstCharacter(code);
    }

    if (!hasRest) {
      // A code alone names itself in messages.
      entry.Display = code;
    } else if (const std::size_t second = after.find('/'); second != std::string::npos) {
      // With two slashes the middle part is the display name; e.g. "X1A/SUB/U+0020" gives Display
      // "SUB" and the UTF-8 form of 0020 as Replacement.
      entry.Display = after.substr(0, second);
      const std::string replacement = after.substr(second + 1);
      if (replacement.size() >= 2 && (replacement[0] == 'U' || replacement[0] == 'u') && replacement[1] == '+')
        entry.Replacement = utf8Of(std::string_view(replacement).substr(2));
      else
        entry.Replacement = replacement;
    } else {
      entry.Display = after;
    }

    // From max 0 the first entry makes max 5 and six slots; the seventh (last 6) makes max 10 and
    // eleven slots.
    ++last;
    if (last > max || max == 0) {
      max = static_cast<std::int16_t>(max + 5);
      list.resize(static_cast<std::size_t>(max) + 1);
    }
    list[static_cast<std::size_t>(last)] = std::move(entry);
    if (last == 32000) break;
  }
}

// D and X entries are both written as a decimal "D" code, so "X41" returns as "D65"; a code given
// alone returns as code/code, e.g. "#" as "#/#".
std::string RulexClassUtf8::FormatCharactersNotWanted(std::int16_t last,
                                                      const std::vector<CharacterNotWantedEntry>& list) const {
  std::string out;
  Utf8CharClass ch;
  for (std::int16_t i = 0; i <= last; ++i) {
    const CharacterNotWantedEntry& e = list[static_cast<std::size_t>(i)];
    if (i > 0) out += "//";
    if (e.Kind == "D" || e.Kind == "X") {
      out += "D" + std::to_string(static_cast<unsigned char>(e.Character[0]));
    } else if (e.Kind == "U") {
      ch.setUtf8Char(e.Character);
      out += "U" + ch.UcsHex();
    } else {
      out += e.Character;
    }
    out += e.Tags + "/" + e.Display;
    if (!e.Replacement.empty()) out += "/" + e.Replacement;
  }
  return out;
}

std::string RulexClassUtf8::BibCharactersNotWanted() const {
  return FormatCharactersNotWanted(iBibCharactersNotWantedLast, aBibCharactersNotWanted);
}
void RulexClassUtf8::setBibCharactersNotWanted(const std::string& v) {
  ParseCharactersNotWanted(v, aBibCharactersNotWanted, iBibCharactersNotWantedLast, iBibCharactersNotWantedMax, "Bib");
}
std::string RulexClassUtf8::AuthCharactersNotWanted() const {
  return FormatCharactersNotWanted(iAuthCharactersNotWantedLast, aAuthCharactersNotWanted);
}
void RulexClassUtf8::setAuthCharactersNotWanted(const std::string& v) {
  ParseCharactersNotWanted(v, aAuthCharactersNotWanted, iAuthCharactersNotWantedLast, iAuthCharactersNotWantedMax,
                           "auth");
}
std::string RulexClassUtf8::HoldCharactersNotWanted() const {
  return FormatCharactersNotWanted(iHoldCharactersNotWantedLast, aHoldCharactersNotWanted);
}
void RulexClassUtf8::setHoldCharactersNotWanted(const std::string& v) {
  ParseCharactersNotWanted(v, aHoldCharactersNotWanted, iHoldCharactersNotWantedLast, iHoldCharactersNotWantedMax,
                           "hold");
}

// Kind "A" selects the Auth list, "H" the Hold list and any other kind the Bib list; the field
// pointer is restored on every way out.
void RulexClassUtf8::CheckCharactersNotWanted(const std::string& kind) {
  Seam("CheckCharactersNotWanted");
  const std::vector<CharacterNotWantedEntry>& list =
      kind == "A" ? aAuthCharactersNotWanted : kind == "H" ? aHoldCharactersNotWanted : aBibCharactersNotWanted;
  const std::int16_t last =
      kind == "A" ? iAuthCharactersNotWantedLast : kind == "H" ? iHoldCharactersNotWantedLast
                                                               : iBibCharactersNotWantedLast;
  if (last < 0) return;

  // The variable fields as held, in the output set, joined: one search per entry ends the test
  // for a record that holds none of the characters.
  std::string held;
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldMoveNext(true)) {
    const std::string tag = m_oMarcRecord.FldTag();
    if ((tag >= "000" && tag <= "009") || tag == "880") continue;
    held += m_oMarcRecord.FldText();
    held += '\x1E';
  }
  bool any = false;
  for (std::int16_t i = 0; i <= last && !any; ++i)
    any = contains(held, list[static_cast<std::size_t>(i)].Character);
  if (!any) {
    m_oMarcRecord.setFldPointer(saved);
    return;
  }

  const bool utf8 = m_oMarcRecord.IsUtf8();
  const char delimiter = rulex::kDelimiter;
  bool recordChanged = false;
  std::string tag, indicators, text;
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldMoveNext(true)) {
    m_oMarcRecord.FldLoadInfo(tag, indicators, text);
    if ((tag >= "000" && tag <= "009") || tag == "880") continue;
    bool fieldChanged = false;
    for (std::int16_t i = 0; i <= last; ++i) {
      const CharacterNotWantedEntry& e = list[static_cast<std::size_t>(i)];
      // A structural character is never sought; a replacement that holds one, or a single
      // octet of a UTF-8 sequence, is never put in.
      if (e.Character.empty() || holdsStructure(e.Character)) continue;
      // With MakeNoChange_ set or no replacement an entry only reports; e.g. "XA9/c/(c)" in a
      // UTF-8 record is reported, since its character is the lone octet 0xA9.
      const bool mayReplace = !MakeNoChange_ && !e.Replacement.empty() && !holdsStructure(e.Replacement) &&
                              !(utf8 && e.Kind != "U" && e.Character.size() == 1 &&
                                static_cast<unsigned char>(e.Character[0]) >= 0x80);

      bool wholeTag = false;
      // A tag is listed whole only when "," or "}" follows it: in "{245,500/a}" 245 is whole,
      // while 500 goes subfield by subfield. A minus mark exempts a whole-listed field.
      if (!e.Tags.empty()) {
        const std::size_t at = e.Tags.find(tag);
        if (at != std::string::npos && at + 3 < e.Tags.size() && (e.Tags[at + 3] == ',' || e.Tags[at + 3] == '}')) {
          if (e.MinusMark) continue;
          wholeTag = true;
        }
      }
      if (!contains(text, e.Character)) continue;

      if (wholeTag) {
        if (mayReplace) {
          if (replaceInData(text, e.Character, e.Replacement)) fieldChanged = true;
        } else {
          ReportInternalError(42, tag, 0, 0, "Invalid character (" + e.Display + ") in " + tag);
        }
        continue;
      }

      // Subfield by subfield, from the last to the first.
      std::size_t end = text.size();
      std::size_t d = text.rfind(delimiter);
      while (d != std::string::npos) {
        if (d + 1 < text.size()) {
          const std::string code(1, text[d + 1]);
          // A subfield applies when its presence in the tags equals the minus mark: "{245/a}"
          // leaves 245 $a untested and tests the rest, while "{-245/a}" tests 245 $a and nothing
          // else.
          bool applies = e.Tags.empty();
          if (!applies) {
            const bool listed = contains(e.Tags, tag + "/" + code);
            applies = listed == e.MinusMark;
          }
          // Two delimiters side by side put d + 2 past end; the min makes the data empty instead
          // of a reversed range.
          const std::size_t dataStart = std::min(d + 2, end);
          if (applies && end > dataStart &&
              std::string_view(text).substr(dataStart, end - dataStart).find(e.Character) != std::string_view::npos) {
            if (mayReplace) {
              if (replaceAll(text, dataStart, end, e.Character, e.Replacement)) fieldChanged = true;
            } else {
              ReportInternalError(42, tag, 0, 0, "Invalid character (" + e.Display + ") in " + tag + "/" + code);
            }
          }
        }
        end = d;
        // At d = 0, d - 1 would wrap round, so the walk ends there.
        d = d == 0 ? std::string::npos : text.rfind(delimiter, d - 1);
      }
    }
    // Each changed field is written back once after all entries, and only then is the record
    // marked modified.
    if (fieldChanged) {
      m_oMarcRecord.setFldText(text);
      recordChanged = true;
    }
  }
  m_oMarcRecord.setFldPointer(saved);
  if (recordChanged) m_bRecordModified = true;
}
