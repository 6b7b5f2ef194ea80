// Punctuation of bibliographic records: name headings, internal ISBD punctuation of 245 and 250,
// terminal punctuation of headings and descriptive fields, full stops and parentheses of 246,
// 247 and 4XX. The correcting mode repairs terminal punctuation in place.
#include <algorithm>
#include <bitset>
#include <string>
#include <string_view>

#include "marc/field_tags.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/field_walk.h"
#include "validate/validation/tag_number.h"

namespace {

constexpr std::string_view kPunctuationBibFormats = "BDFMPSU";
constexpr std::string_view kControlCodes = "0123456789w";

bool bibHas(std::string_view list, std::string_view what) { return list.find(what) != std::string_view::npos; }
bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool bibPunctuationIsDigit(char c) { return c >= '0' && c <= '9'; }
bool oneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// A tag joins a list once; tags are separated by single blanks.
void addTag(std::string& list, const std::string& tag) {
  if (bibHas(list, tag)) return;
  if (!list.empty()) list += ' ';
  list += tag;
}

// The message of one list: plural for two or more tags.
std::string listMessage(std::string_view head, const std::string& list, std::string_view one, std::string_view more) {
  std::string text(head);
  text += list;
  text += bibHas(list, " ") ? more : one;
  return text;
}

// " : ", " / ", " -- " or " ; " in the text without its outer blanks.
bool hasInternalIsbdPunctuation(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (rest.size() >= 3 && rest[2] == ' ' && (rest[1] == ':' || rest[1] == '/' || rest[1] == ';')) return true;
    if (rest.starts_with(" -- ")) return true;
  }
  return false;
}

// "(" or ")" in the text of a field's subfields other than the control subfields (whose $6
// script code reads "(N", "(3", ...). An escape sequence of 8-bit text (the escape, its
// intermediate octets, its final octet) holds no parenthesis, nor does a character of a
// multibyte set designated to G0 (three octets from "!" to "~").
bool seriesTextHoldsParenthesis(const Utf8MarcRecordClass::FldEntry& f) {
  for (std::int16_t i = f.FirstSfd; i >= 0 && i <= f.SfdHigh; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd) {
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (s.Deleted || s.Code.empty() || bibHas(kControlCodes, s.Code)) continue;
    const std::string& text = s.Text;
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '(' || c == ')'; })) continue;
    if (text.find('\x1B') == std::string::npos) return true;
    bool multibyte = false;  // each subfield begins in the default sets
    for (std::size_t k = 0; k < text.size();) {
      const char c = text[k];
      if (c == '\x1B') {
        std::size_t end = k + 1;
        while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) ++end;
        // A designation to G0 ("(", ",", "$", "$(", "$,", "(!" ...) or one of the single-octet
        // sets of "g", "b", "p" and "s"; one to G1 (")" or "-") leaves G0 as it is.
        const std::string_view between = std::string_view(text).substr(k + 1, end - k - 1);
        if (between.empty())
          multibyte = false;
        else if (between.find_first_of(")-") == std::string_view::npos)
          multibyte = between.front() == '$';
        k = std::min(end + 1, text.size());
      } else if (multibyte && c >= '!' && c <= '~') {
        for (int n = 0; n < 3 && k < text.size() && text[k] != '\x1B'; ++n) ++k;
      } else {
        if (c == '(' || c == ')') return true;
        ++k;
      }
    }
  }
  return false;
}

}  // namespace

bool RulexClassUtf8::FindLastTextSubfield() {
  Utf8MarcRecordClass& r = m_oMarcRecord;
  // SfdMoveBottom and SfdMovePrev from the last subfield back, read in place; the cursor ends
  // where they leave it.
  if (!r.SfdMoveLast()) return false;
  const Utf8MarcRecordClass::FldEntry& f = r.FieldEntries()[static_cast<std::size_t>(r.FldPointer())];
  const auto& subfields = f.Subfields;
  for (std::int16_t i = r.SfdPointer(); i >= 0 && i <= f.SfdHigh; i = subfields[static_cast<std::size_t>(i)].PrevSfd) {
    const Utf8MarcRecordClass::SfdEntry& s = subfields[static_cast<std::size_t>(i)];
    if (s.Deleted) continue;
    if (!s.Code.empty() && !bibHas(kControlCodes, s.Code)) {
      r.setSfdPointer(i);
      return true;
    }
  }
  r.setSfdPointer(-1);
  return false;
}

void RulexClassUtf8::CheckBibliographicPunctuation(bool correct) {
  Seam("CheckBibliographicPunctuation");
  const std::string& format = m_sMarcRecordFormat;
  if (format.size() != 1 || !bibHas(kPunctuationBibFormats, format)) return;
  CheckBibliographicNamePunctuation();

  Utf8MarcRecordClass& r = m_oMarcRecord;
  const std::string leader18 = r.GetLeaderValue(18, 1);
  const bool isbd = leader18 == "a" || leader18 == "i";
  const bool utf8 = r.CharacterSetOut() == "U";
  const std::string& exclusions = AdjustBibliographicPunctuationExclusions_;
  std::string unrecognized, fullStopCheck, fullStopRemoval, parentheses;

  auto report = [&](const std::string& text) { ReportInternalError(50, "", 0, 0, text); };
  auto replaceText = [&](const std::string& text) {
    r.setSfdText(text);
    m_bRecordModified = true;
  };
  // Letter or digit at the end: the full stop is missing.
  auto missingStop = [&](const std::string& text, const std::string& tag) {
    if (correct)
      replaceText(text + ".");
    else
      addTag(fullStopCheck, tag);
  };

  auto terminal = [&](const std::string& tag) {
    if (!FindLastTextSubfield()) return;
    const std::string text = r.SfdText();
    if (text.empty()) return;
    const std::string q = r.SafeRight(text, 1);
    const char c = text.size() >= 2 ? text[text.size() - 2] : '\0';
    if (q.size() == 1 && oneOf(q[0], ")-]}?!")) return;
    if (q == ".") {
      if (text.size() == 1) return;
      if (oneOf(c, "\"'")) {
        if (correct)
          replaceText(text.substr(0, text.size() - 2) + "." + c);
        else
          addTag(fullStopCheck, tag);
      } else if (oneOf(c, ")]?!-") && !(oneOf(c, ")]") && tag == "245")) {
        if (correct) replaceText(text.substr(0, text.size() - 1));
      }
      return;
    }
    if (q.size() == 1 && isAsciiAlnum(q[0])) return missingStop(text, tag);
    if (q == "\"" || q == "'") {
      if (oneOf(c, "-.])?!")) return;
      if (correct)
        replaceText(r.SafeStuff(text, static_cast<std::int32_t>(text.size()), 0, "."));
      else
        addTag(fullStopCheck, tag);
      return;
    }
    if (utf8) {
      // Records hold decomposed text: combining marks count as the character they stand on.
      // The last character of the first `end` octets, as SafeRight gives it, from a stretch
      // before `end` long enough to hold it (not the whole text: a run of marks stays linear).
      auto lastBefore = [&](std::size_t end) {
        for (std::size_t k = 8;; k *= 2) {
          const std::size_t from = end > k ? end - k : 0;
          std::string last = r.SafeRight(text.substr(from, end - from), 1);
          if (from == 0 || last.size() < end - from) return last;
        }
      };
      std::string base = q;
      std::size_t end = text.size();
      std::string category;
      for (;;) {
        m_oChar.setUtf8Char(base);
        category = m_oChar.Utf8CharCategory();
        if (category.empty() || category[0] != 'M' || end <= base.size()) break;
        end -= base.size();
        base = lastBefore(end);
      }
      if (!category.empty() && (category[0] == 'L' || category[0] == 'N')) return missingStop(text, tag);
    }
    addTag(unrecognized, tag);
  };

  // The fields the switch below passes over are not visited; a tag of letters is a local field,
  // of no block of tags.
  auto wantedByText = [&](const Utf8MarcRecordClass::FldEntry& e) {
    const std::string& t = e.Tag;
    if (t == "880") return true;
    if (bibHas(exclusions, t) || marc_tags::isTagOfLetters(t)) return false;
    switch (t.empty() ? '\0' : t[0]) {
      case '1': return isbd;
      case '2': return isbd && (t == "245" || t == "250" || t == "246" || t == "247");
      case '4': return true;
      case '6': return t < "656" && t != "653";
      case '7': return isbd && t < "741";
      case '8': return isbd && t < "841";
      default: return false;
    }
  };
  // wantedByText answered by number for a tag of three digits (their order as text is their
  // order as numbers); the runs of three digits of the exclusions are marked once.
  std::bitset<1000> excluded;
  for (std::size_t i = 0; i + 3 <= exclusions.size(); ++i)
    if (const int n = validation::tagNumber(std::string_view(exclusions).substr(i, 3)); n >= 0)
      excluded.set(static_cast<std::size_t>(n));
  auto wanted = [&](const Utf8MarcRecordClass::FldEntry& e) {
    const int n = validation::tagNumber(e.Tag);
    if (n < 0) return wantedByText(e);
    if (n == 880) return true;
    if (excluded.test(static_cast<std::size_t>(n))) return false;
    switch (n / 100) {
      case 1: return isbd;
      case 2: return isbd && (n == 245 || n == 250 || n == 246 || n == 247);
      case 4: return true;
      case 6: return n < 656 && n != 653;
      case 7: return isbd && n < 741;
      case 8: return isbd && n < 841;
      default: return false;
    }
  };

  std::string tag;
  validation::walkWantedFields(r, wanted, [&] {
    const std::int16_t field = r.FldPointer();
    const std::string& own = r.FieldEntries()[static_cast<std::size_t>(field)].Tag;
    if (own == "880") {
      if (!PunctuationEffectiveTag(tag) || marc_tags::isTagOfLetters(tag)) return;
    } else if (const int n = validation::tagNumber(own);
               n >= 0 ? excluded.test(static_cast<std::size_t>(n)) : bibHas(exclusions, own)) {
      return;
    } else {
      tag = own;
    }
    switch (tag[0]) {
      case '1':
        if (isbd) terminal(tag);
        break;
      case '2':
        if (!isbd) break;
        if (tag == "245" || tag == "250") {
          if (r.SfdFindFirst("a", "")) {
            if (hasInternalIsbdPunctuation(r.FieldEntries()[static_cast<std::size_t>(field)]
                                               .Subfields[static_cast<std::size_t>(r.SfdPointer())]
                                               .Text))
              report("245 $a contains internal ISBD punctuation");
          }
          terminal(tag);
        } else if (tag == "246" || tag == "247") {
          if ((r.SfdFindFirst("b", "") || r.SfdFindFirst("a", "")) && r.SfdText().ends_with('.'))
            addTag(fullStopRemoval, tag);
        }
        break;
      case '4': {
        if (seriesTextHoldsParenthesis(r.FieldEntries()[static_cast<std::size_t>(field)])) addTag(parentheses, tag);
        if (!FindLastTextSubfield()) break;
        const std::string text = r.SfdText();
        if (!text.ends_with('.')) break;
        const char c = text.size() >= 2 ? text[text.size() - 2] : '\0';
        if (oneOf(c, ")-]}") || bibPunctuationIsDigit(c)) {
          if (correct)
            replaceText(text.substr(0, text.size() - 1));
          else
            addTag(fullStopCheck, tag);
        } else {
          addTag(fullStopRemoval, tag);
        }
        break;
      }
      case '6':
        if (tag < "656" && tag != "653") terminal(tag);
        break;
      case '7':
        if (isbd && tag < "741") terminal(tag);
        break;
      case '8':
        if (isbd && tag < "841") terminal(tag);
        break;
      default:
        break;
    }
    r.setFldPointer(field);
  });

  if (!unrecognized.empty())
    report(listMessage("Unrecognized terminal punctuation in ", unrecognized, " field", " fields"));
  if (!fullStopCheck.empty()) report(listMessage("Check for full stop in ", fullStopCheck, " field", " fields"));
  if (!fullStopRemoval.empty())
    report(listMessage("Remove full stop from ", fullStopRemoval, " field?", " fields?"));
  if (!parentheses.empty())
    report(listMessage("Are parentheses in ", parentheses, " field proper?", " fields proper?"));
}
