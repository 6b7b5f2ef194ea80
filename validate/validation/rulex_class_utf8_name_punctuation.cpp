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
  const InternalMessageSlot& s = gblaInternalError[static_cast<std::size_t>(slot)];
  Utf8MarcRecordClass& r = m_oMarcRecord;
  std::string own, tag, code, text, prev, prevCode;
  auto report = [&](const std::string& message) {
    ReportOneError(static_cast<std::int16_t>(-slot), s.SeverityCode1, s.SeverityCode2, own, 0, 0, own + message, "");
  };
  // Steps to the next subfield that is not deleted, reading its code and text.
  auto next = [&](bool first) {
    for (bool ok = first ? r.SfdMoveFirst() && r.SfdWasFound() : r.SfdMoveNext(); ok; ok = r.SfdMoveNext()) {
      if (r.SfdDeleted()) continue;
      code = r.SfdCode();
      text = r.SfdText();
      return true;
    }
    return false;
  };

  // Fields the tests below pass over at once are not visited: an 880, a 4XX the non-Roman rule
  // looks at and a tag of the lists are.
  const PunctuationTagList x10s(x10), x11s(x11), x00s(x00);
  const bool nonRomanRule = IgnoreNonRoman4xxFields_ && m_sMarcRecordFormat == "A";
  auto insideWanted = [&](const Utf8MarcRecordClass::FldEntry& e) {
    return e.Tag == "880" || (nonRomanRule && MayPassOverAsNonRoman(e.Tag)) || x10s.has(e.Tag) || x11s.has(e.Tag) ||
           x00s.has(e.Tag);
  };
  auto titleWanted = [&](const Utf8MarcRecordClass::FldEntry& e) {
    platform::doEvents();
    if (e.Tag == "880" || (nonRomanRule && MayPassOverAsNonRoman(e.Tag))) return true;
    return !e.Tag.empty() && digits.find(e.Tag[0]) != std::string_view::npos && !(e.Tag >= "760" && e.Tag <= "799");
  };

  // Punctuation inside the headings.
  validation::walkWantedFields(r, insideWanted, [&] {
    own = r.FldTag();
    bool atFirstA = false;
    if (!PunctuationEffectiveTag(tag) || PassedOverAsNonRoman(tag, atFirstA)) return;
    if (punctuationHas(x10, tag) || punctuationHas(x11, tag)) {
      // Each subfield of the first run of $b (or $e) after a subfield that ends with a full stop.
      const std::string wanted = punctuationHas(x10, tag) ? "b" : "e";
      bool inRun = false;
      prev.clear();
      for (bool ok = next(true); ok; ok = next(false)) {
        if (code == wanted) {
          inRun = true;
          if (!endsWithStop(prev)) {
            report("(" + prev + ") Expected punctuation not found before $" + wanted);
            break;
          }
        } else if (inRun) {
          break;
        }
        prev.swap(text);
      }
    } else if (punctuationHas(x00, tag)) {
      if (!r.SfdFindFirst("a", "")) return;
      prevCode = "a";
      prev = r.SfdText();
      while (next(false)) {
        if (code == "d" && punctuationHas(text, "--")) report(" $d contains double hyphen: " + text);
        if (code == "q") {
          if (text.empty() || text[0] != '(') {
            if (lastOf(text) != ')') report(" $q does not contain proper punctuation: " + text);
          } else if (!endsWith(text, ")") && !endsWith(text, "),") && !endsWith(text, ").")) {
            if (punctuationHas(text, ")"))
              report(" $q is not correct (Adjust punct.? Add'l. sfd. code needed?): " + text);
            else
              report(" $q does not contain proper punctuation: " + text);
          }
        }
        const std::string pair = prevCode + code;
        if (pair == "ad" || pair == "bc" || pair == "cd" || pair == "qd") {
          if (lastOf(prev) != ',' && !(pair == "ad" && endsWith(prev, ",\"")))
            report(" Comma missing before $" + code);
        } else if ((pair == "aq" || pair == "cq") && lastOf(prev) == ',') {
          report(" Comma present before $" + code);
        }
        prevCode.swap(code);
        prev.swap(text);
      }
    }
  });

  // Punctuation before the title parts.
  validation::walkWantedFields(r, titleWanted, [&] {
    own = r.FldTag();
    bool atFirstA = false;
    if (!PunctuationEffectiveTag(tag) || (tag >= "760" && tag <= "799")) return;
    if (PassedOverAsNonRoman(tag, atFirstA) || tag.empty() || !punctuationHas(digits, tag.substr(0, 1))) return;
    // From the $6 of an 880, the first $a the non-Roman rule looked at, or the first subfield.
    bool ok = own == "880" ? r.SfdFindFirst("6", "") : atFirstA ? r.SfdFindFirst("a", "") : next(true);
    if (!ok) return;
    prev = r.SfdText();
    while (next(false)) {
      if (code == "k" || code == "t" || code == "l") {
        const char p = lastOf(prev);
        if (p == '.') {
          const bool outside = endsWith(prev, "\".") || (endsWith(prev, "'.") && !endsInElidedD(prev));
          if (outside) report(" Punctuation before $" + code + " incorrect: full stop goes inside quote");
        } else if (p == '"' || p == '\'') {
          if (!endsWith(prev, std::string{'.', p})) report(" Expected punctuation not found before $" + code);
        } else if (p != '-' && p != '?' && p != '!') {
          report(" Expected punctuation not found before $" + code);
        }
      }
      prev.swap(text);
    }
  });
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
