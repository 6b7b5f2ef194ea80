// Punctuation of name headings (bibliographic and authority parameter sets) and the comparison
// of authority 4XX/5XX name-title headings with the 1XX.
#include <bitset>
#include <string>
#include <string_view>

#include "platform/events.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/field_walk.h"
#include "validate/validation/tag_number.h"

namespace {

// What one caller of the name-heading test hands it.
struct NamePunctuationSet {
  std::int16_t slot;
  std::string_view formats;     // the record formats that qualify
  std::string_view digits;      // first digits of the tags tested before $k, $t and $l
  std::string_view x00, x10, x11;
};

constexpr NamePunctuationSet kBibliographicNames{50, "BDFMPSU", "124678", "100 400 600 700 800",
                                                 "110 410 610 710 810", "111 411 611 711 811"};
constexpr NamePunctuationSet kAuthorityNames{57, "A", "145", "100 400 500", "110 410 510", "111 411 511"};

bool punctuationHas(std::string_view list, std::string_view what) { return list.find(what) != std::string_view::npos; }
// punctuationHas of a list for a tag: the list's runs of three digits are marked once, so a
// three-digit tag is answered at once.
class PunctuationTagList {
 public:
  explicit PunctuationTagList(std::string_view list) : list_(list) {
    for (std::size_t i = 0; i + 3 <= list.size(); ++i)
      if (const int n = validation::tagNumber(list.substr(i, 3)); n >= 0) listed_.set(static_cast<std::size_t>(n));
  }
  bool has(std::string_view tag) const {
    const int n = validation::tagNumber(tag);
    return n >= 0 ? listed_.test(static_cast<std::size_t>(n)) : punctuationHas(list_, tag);
  }
  const std::bitset<1000>& listed() const { return listed_; }

 private:
  std::string_view list_;
  std::bitset<1000> listed_;
};
bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
char lastOf(std::string_view s) { return s.empty() ? '\0' : s.back(); }
bool namePunctuationIsDigit(char c) { return c >= '0' && c <= '9'; }

// Ends with a full stop, or a full stop and a closing quotation mark.
bool endsWithStop(std::string_view s) { return endsWith(s, ".") || endsWith(s, ".\"") || endsWith(s, ".'"); }

// prevCode followed by code spells pair.
bool codePairIs(std::string_view prevCode, std::string_view code, std::string_view pair) {
  return prevCode.size() + code.size() == pair.size() && pair.starts_with(prevCode) && pair.ends_with(code);
}

// " d'." or " D'." at the end: an elided particle, not a closing quotation mark.
bool endsInElidedD(std::string_view s) {
  const std::size_t n = s.size();
  return n >= 4 && s[n - 4] == ' ' && (s[n - 3] == 'd' || s[n - 3] == 'D') && s[n - 2] == '\'' && s[n - 1] == '.';
}

// The name part's raw form loses its closing punctuation and blanks.
void stripRawName(std::string& raw) {
  while (!raw.empty() && punctuationHas(" -;.)]},\"", std::string_view(&raw.back(), 1))) {
    raw.pop_back();
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
  }
}

}  // namespace

bool RulexClassUtf8::PunctuationEffectiveTag(std::string& tag) {
  tag = m_oMarcRecord.FldTag();
  if (tag != "880") return true;
  if (!m_oMarcRecord.SfdFindFirst("6", "")) return false;
  tag = m_oMarcRecord.SfdText().substr(0, 3);
  return !tag.empty();
}

bool RulexClassUtf8::PassedOverAsNonRoman(const std::string& tag, bool& atFirstA) {
  atFirstA = false;
  if (!MayPassOverAsNonRoman(tag)) return false;
  if (!m_oMarcRecord.SfdFindFirst("a", "")) return false;
  atFirstA = true;
  const std::string norm = m_oMarcRecord.SfdNorm();
  return norm.empty() || static_cast<unsigned char>(norm[0]) > 127;
}

bool RulexClassUtf8::MayPassOverAsNonRoman(const std::string& tag) const {
  return IgnoreNonRoman4xxFields_ && m_sMarcRecordFormat == "A" && !(tag < "400" || tag > "499");
}

void RulexClassUtf8::CheckBibliographicNamePunctuation() {
  const NamePunctuationSet& p = kBibliographicNames;
  if (m_sMarcRecordFormat.size() != 1 || !punctuationHas(p.formats, m_sMarcRecordFormat)) return;
  CheckNameHeadingPunctuation(p.slot, p.digits, p.x00, p.x10, p.x11);
}

void RulexClassUtf8::CheckAuthorityPunctuation() {
  Seam("CheckAuthorityPunctuation");
  const NamePunctuationSet& p = kAuthorityNames;
  if (m_sMarcRecordFormat != p.formats) return;
  CheckNameHeadingPunctuation(p.slot, p.digits, p.x00, p.x10, p.x11);
  CompareAuthorityNamesWith1XX(p.slot);
}

void RulexClassUtf8::CheckNameHeadingPunctuation(std::int16_t slot, std::string_view digits, std::string_view x00,
                                                 std::string_view x10, std::string_view x11) {
  using FldEntry = Utf8MarcRecordClass::FldEntry;
  const InternalMessageSlot& s = gblaInternalError[static_cast<std::size_t>(slot)];
  Utf8MarcRecordClass& r = m_oMarcRecord;
  std::string_view own, tag;  // the visited field's tag and the tag its tests go by
  std::string tagOf880;
  auto report = [&](const std::string& message) {
    const std::string ownTag(own);
    ReportOneError(static_cast<std::int16_t>(-slot), s.SeverityCode1, s.SeverityCode2, ownTag, 0, 0, ownTag + message,
                   "");
  };

  // The subfield cursor of the visited field, stepped here as SfdMoveFirst and SfdMoveNext step
  // the record's and put back on the record when the visit ends (`owed`).
  const FldEntry* field = nullptr;
  std::int16_t at = -1;
  bool owed = false;
  std::string_view code, text;
  auto stepTo = [&](std::int16_t i) {
    at = i >= 0 && i <= field->SfdHigh ? i : std::int16_t{-1};
    return at >= 0;
  };
  auto subfieldAt = [&]() -> const Utf8MarcRecordClass::SfdEntry& {
    return field->Subfields[static_cast<std::size_t>(at)];
  };
  // Steps to the next subfield that is not deleted, reading its code and text.
  auto next = [&](bool first) {
    owed = true;
    const std::int16_t from = first ? field->FirstSfd : at >= 0 ? subfieldAt().NextSfd : std::int16_t{-1};
    for (bool ok = stepTo(from); ok; ok = stepTo(subfieldAt().NextSfd)) {
      if (subfieldAt().Deleted) continue;
      code = subfieldAt().Code;
      text = subfieldAt().Text;
      return true;
    }
    return false;
  };
  // The record's subfield cursor after a find of its own.
  auto fromCursor = [&] {
    at = r.SfdPointer();
    owed = false;
  };
  // Starts a visit of the field under the cursor; the visit ends with the cursor put back.
  auto visiting = [&](auto&& visit) {
    return [&, visit] {
      field = &r.FieldEntries()[static_cast<std::size_t>(r.FldPointer())];
      own = field->Tag;
      fromCursor();
      visit();
      if (owed) r.setSfdPointer(at);
      owed = false;
    };
  };
  const bool nonRomanRule = IgnoreNonRoman4xxFields_ && m_sMarcRecordFormat == "A";
  // PunctuationEffectiveTag without its copies for a field that is not an 880.
  auto effectiveTag = [&] {
    tag = own;
    if (own != "880") return true;
    if (!PunctuationEffectiveTag(tagOf880)) return false;
    tag = tagOf880;
    return true;
  };
  // PassedOverAsNonRoman, answered at once where the rule is off.
  auto passedOverAsNonRoman = [&](bool& atFirstA) {
    atFirstA = false;
    return nonRomanRule && PassedOverAsNonRoman(std::string(tag), atFirstA);
  };

  // Fields the tests below pass over at once are not visited: an 880, a 4XX the non-Roman rule
  // looks at and a tag of the lists are. Tags of three digits are answered by number.
  const PunctuationTagList x10s(x10), x11s(x11), x00s(x00);
  std::bitset<1000> insideTags = x10s.listed() | x11s.listed() | x00s.listed();
  insideTags.set(880);
  if (nonRomanRule)
    for (std::size_t n = 400; n <= 499; ++n) insideTags.set(n);
  bool titleHundreds[10] = {};
  for (int h = 0; h < 10; ++h) titleHundreds[h] = digits.find(static_cast<char>('0' + h)) != std::string_view::npos;
  auto insideWanted = [&](const FldEntry& e) {
    if (const int n = validation::tagNumber(e.Tag); n >= 0) return insideTags.test(static_cast<std::size_t>(n));
    return e.Tag == "880" || (nonRomanRule && MayPassOverAsNonRoman(e.Tag)) || x10s.has(e.Tag) || x11s.has(e.Tag) ||
           x00s.has(e.Tag);
  };
  auto titleWanted = [&](const FldEntry& e) {
    platform::doEvents();
    if (const int n = validation::tagNumber(e.Tag); n >= 0)
      return n == 880 || (nonRomanRule && n >= 400 && n <= 499) ||
             (titleHundreds[n / 100] && !(n >= 760 && n <= 799) && !(n >= 841 && n <= 889));
    if (e.Tag == "880" || (nonRomanRule && MayPassOverAsNonRoman(e.Tag))) return true;
    return !e.Tag.empty() && digits.find(e.Tag[0]) != std::string_view::npos && !(e.Tag >= "760" && e.Tag <= "799") &&
           !(e.Tag >= "841" && e.Tag <= "889");
  };

  // Punctuation inside the headings.
  validation::walkWantedFields(r, insideWanted, visiting([&] {
    bool atFirstA = false;
    if (!effectiveTag() || passedOverAsNonRoman(atFirstA)) return;
    fromCursor();
    if (x10s.has(tag) || x11s.has(tag)) {
      // Each subfield of the first run of $b (or $e) after a subfield that ends with a full stop.
      const std::string_view wanted = x10s.has(tag) ? "b" : "e";
      bool inRun = false;
      std::string_view prev;
      for (bool ok = next(true); ok; ok = next(false)) {
        if (code == wanted) {
          inRun = true;
          if (!endsWithStop(prev)) {
            report("(" + std::string(prev) + ") Expected punctuation not found before $" + std::string(wanted));
            break;
          }
        } else if (inRun) {
          break;
        }
        prev = text;
      }
    } else if (x00s.has(tag)) {
      const bool found = r.SfdFindFirst("a", "");
      fromCursor();
      if (!found) return;
      std::string_view prevCode = "a";
      std::string_view prev = subfieldAt().Text;
      while (next(false)) {
        if (code == "d" && punctuationHas(text, "--")) report(" $d contains double hyphen: " + std::string(text));
        if (code == "q") {
          if (text.empty() || text[0] != '(') {
            if (lastOf(text) != ')') report(" $q does not contain proper punctuation: " + std::string(text));
          } else if (!endsWith(text, ")") && !endsWith(text, "),") && !endsWith(text, ").")) {
            if (punctuationHas(text, ")"))
              report(" $q is not correct (Adjust punct.? Add'l. sfd. code needed?): " + std::string(text));
            else
              report(" $q does not contain proper punctuation: " + std::string(text));
          }
        }
        if (codePairIs(prevCode, code, "ad") || codePairIs(prevCode, code, "bc") || codePairIs(prevCode, code, "cd") ||
            codePairIs(prevCode, code, "qd")) {
          if (lastOf(prev) != ',' && !(codePairIs(prevCode, code, "ad") && endsWith(prev, ",\"")))
            report(" Comma missing before $" + std::string(code));
        } else if ((codePairIs(prevCode, code, "aq") || codePairIs(prevCode, code, "cq")) && lastOf(prev) == ',') {
          report(" Comma present before $" + std::string(code));
        }
        prevCode = code;
        prev = text;
      }
    }
  }));

  // Punctuation before the title parts.
  validation::walkWantedFields(r, titleWanted, visiting([&] {
    bool atFirstA = false;
    // 760-799 and the holdings fields (841-88X, whose $t and $l are no title parts) are left out.
    if (!effectiveTag() || (tag >= "760" && tag <= "799") || (tag >= "841" && tag <= "889")) return;
    if (passedOverAsNonRoman(atFirstA) || tag.empty() || digits.find(tag[0]) == std::string_view::npos) return;
    fromCursor();
    // From the $6 of an 880, the first $a the non-Roman rule looked at, or the first subfield.
    bool ok = false;
    if (own == "880" || atFirstA) {
      ok = r.SfdFindFirst(own == "880" ? "6" : "a", "");
      fromCursor();
    } else {
      ok = next(true);
    }
    if (!ok) return;
    std::string_view prev = subfieldAt().Text;
    while (next(false)) {
      if (code == "k" || code == "t" || code == "l") {
        const char p = lastOf(prev);
        if (p == '.') {
          const bool outside = endsWith(prev, "\".") || (endsWith(prev, "'.") && !endsInElidedD(prev));
          if (outside) report(" Punctuation before $" + std::string(code) + " incorrect: full stop goes inside quote");
        } else if (p == '"' || p == '\'') {
          if (!endsWith(prev, std::string{'.', p}))
            report(" Expected punctuation not found before $" + std::string(code));
        } else if (p != '-' && p != '?' && p != '!') {
          report(" Expected punctuation not found before $" + std::string(code));
        }
      }
      prev = text;
    }
  }));
}

void RulexClassUtf8::CompareAuthorityNamesWith1XX(std::int16_t slot) {
  const InternalMessageSlot& s = gblaInternalError[static_cast<std::size_t>(slot)];
  Utf8MarcRecordClass& r = m_oMarcRecord;
  // Name part of the current field: from its first $a up to its first $t or $k.
  auto namePart = [&](std::string& norm, std::string& raw) {
    norm.clear();
    raw.clear();
    if (!r.SfdFindFirst("a", "")) return false;
    do {
      if (r.SfdDeleted()) continue;
      const std::string code = r.SfdCode();
      if (code == "t" || code == "k") break;
      if (code.empty() || namePunctuationIsDigit(code[0])) continue;
      norm += ' ';
      norm += r.SfdNorm();
      raw += rulex::kDelimiter;
      raw += code;
      raw += r.SfdText();
    } while (r.SfdMoveNext());
    stripRawName(raw);
    return true;
  };

  // Fields before the 1XX are not compared; a 1XX without $t (or $a) ends the test.
  std::string matching, norm1, raw1, norm, raw, tag;
  bool found1XX = false;
  r.FldMoveTop();
  while (r.FldMoveNext(true)) {
    tag = r.FldTag();
    if (tag.empty()) continue;
    if (!found1XX) {
      if (tag[0] != '1') continue;
      found1XX = true;
      if (!r.SfdTestFirst("t") || !namePart(norm1, raw1)) return;
      matching = "4" + tag.substr(1, 2) + " 5" + tag.substr(1, 2);
      continue;
    }
    if (tag[0] != '4' && tag[0] != '5') continue;
    bool atFirstA = false;
    if (PassedOverAsNonRoman(tag, atFirstA) || !r.SfdTestFirst("t")) continue;
    if (r.SfdFindFirst("w", "")) {
      const std::string w = r.SfdText();
      if (w.size() >= 3 && w[2] != 'n') continue;
    }
    if (!namePart(norm, raw) || norm != norm1) continue;
    auto report = [&](const std::string& message) {
      ReportOneError(static_cast<std::int16_t>(-slot), s.SeverityCode1, s.SeverityCode2, tag, 0, 0, tag + message, "");
    };
    if (!punctuationHas(matching, tag)) report(" Name matches 1XX but not tag");
    if (raw != raw1) report(" Name differs from 1XX (punctuation, subfield code, etc.)");
  }
}
