/*
 * TestStandardNumbers digests the match spec into a kept StandardNumberSpec. It then walks every
 * occurrence of the first subfield code in the first field involved with the spec's tag. Each
 * subfield's text goes to ValidateStandardNumber, whose verdict decides what happens: 0 accepted,
 * 1 invalid, 2 rewritten, 3 valid but held in $y or $z. Testing stops at the first subfield with a
 * problem. Correcting rebuilds the field text piece by piece and writes it back only when
 * something changed.
 */
#include <string>
#include <string_view>

#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// Kind 10: every subfield of one code of a field judged by the standard-number checker. Specs:
// "T/s" (1), "T/s;LC" (11), "T/s,T/u" (2), "T/s,T/u;LC" (12), each optionally followed by ";DDD",
// the tag whose checks apply (64 added to the form). Testing reports the checker's findings;
// correcting puts its corrections into the field and moves numbers between the two codes.

namespace {

constexpr std::int16_t kRulesTagGiven = 64;

struct StandardNumberSpec {
  std::string tag, first, second, rulesTag;
  bool lc = false;
};

// The form of the match spec (-1 rejected, 0 not a match spec of this kind) and its parts.
std::int16_t ParseStandardNumberSpec(std::string_view code, StandardNumberSpec& spec) {
  // A trailing ";DDD" names the tag whose checks apply and adds 64 to the form. For example,
  // "022/y;020" leaves "022/y", rules tag 020 and form 65.
  std::int16_t extra = 0;
  if (code.size() > 5 && code[code.size() - 4] == ';') {
    const std::string_view digits = code.substr(code.size() - 3);
    if (!special_tests::AllDigits(digits)) return -1;
    spec.rulesTag = std::string(digits);
    code.remove_suffix(4);
    extra = kRulesTagGiven;
  }
  if (code.size() < 5 || code[3] != '/') return -1;
  spec.tag = std::string(code.substr(0, 3));
  // The code is stored after an 0x1F octet, the form in which it is searched for in the field
  // text.
  spec.first = "\x1F" + std::string(1, code[4]);
  if (spec.rulesTag.empty()) spec.rulesTag = spec.tag;
  std::int16_t form = 0;
  if (code.size() == 5) {
    form = 1;
  } else if (code.size() == 8) {
    // An eight-character spec other than "TTT/s;LC" returns 0 rather than -1, marking it as not a
    // spec of this kind.
    if (code.substr(5) != ";LC") return 0;
    spec.lc = true;
    form = 11;
  } else {
    // Two-code forms: "020/a,020/z" gives form 2 and "020/a,020/z;LC" gives form 12. Both tags
    // must be equal and the two codes must differ.
    if (code.size() == 14) {
      if (code.substr(11) != ";LC") return -1;
      code.remove_suffix(3);
      spec.lc = true;
    }
    if (code.size() != 11 || code[5] != ',' || code[9] != '/' || code.substr(6, 3) != code.substr(0, 3) ||
        code[10] == code[4])
      return -1;
    spec.second = "\x1F" + std::string(1, code[10]);
    form = spec.lc ? 12 : 2;
  }
  return static_cast<std::int16_t>(form + extra);
}

bool KnownStandardNumberForm(std::int16_t form) {
  const std::int16_t base = form > kRulesTagGiven ? static_cast<std::int16_t>(form - kRulesTagGiven) : form;
  return base == 1 || base == 2 || base == 11 || base == 12;
}

bool IsYOrZ(char code) { return code == 'y' || code == 'z'; }

}  // namespace

void RulexClassUtf8::TestStandardNumbers(std::int16_t correcting) {
  // A stored digestion that is not one of this kind's forms is marked rejected before any parsing.
  if (m_iMatchSpecDigestion != 0 && !KnownStandardNumberForm(m_iMatchSpecDigestion)) {
    m_iMatchSpecDigestion = -1;
    return;
  }
  const StandardNumberSpec* kept = nullptr;
  const std::string code = m_sMatchSpecCode;
  std::int16_t form = DigestMatchSpecKept(
      10, kept, [&](StandardNumberSpec& parsed) { return ParseStandardNumberSpec(code, parsed); },
      KnownStandardNumberForm);
  // Form 0 means there is nothing to test, and the result stays as reset.
  if (form == 0) return;
  const StandardNumberSpec& spec = *kept;
  // The 64 that marks a given rules tag is removed, since the rules tag is already in the spec and
  // the branches below use only the base form.
  if (form > kRulesTagGiven) form = static_cast<std::int16_t>(form - kRulesTagGiven);

  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const std::string& T = spec.tag;
  const char s = spec.first[1];
  const char u = spec.second.empty() ? '\0' : spec.second[1];
  // The data of a subfield runs to the next delimiter. With $ standing for the delimiter, the $a
  // in "$a0123$zxyz" yields data "0123".
  const std::string delimiter = Utf8CharClass::MarcDelimiter();

  // The new text is made only when correcting; the entry's text stays as it is meanwhile.
  const bool correctingText = correcting != 0;
  std::string newText, messages, lccnPrefix;
  // rest views entry->Text, which is not replaced until after the loop, so the view stays valid
  // throughout.
  std::string_view rest = entry->Text;
  bool changed = false;
  for (;;) {
    const std::size_t at = rest.find(spec.first);
    if (at == std::string_view::npos) {
      if (correctingText) newText += rest;
      break;
    }
    if (correctingText) newText += rest.substr(0, at);
    const std::size_t next = rest.find(delimiter, at + 2);
    const std::string data(rest.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2));
    // The view moves to the next delimiter, or becomes empty after the last subfield, which ends
    // the loop at the next search.
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    std::string checked = data;
    std::int16_t verdict = 0;
    // The checker may rewrite checked and sets verdict. lccnPrefix and messages are not cleared
    // between subfields here.
    ValidateStandardNumber(T, entry->Indicators, spec.first, checked, verdict, lccnPrefix, messages, spec.lc,
                           spec.rulesTag);

    if (correcting == 0) {
      if (!messages.empty()) {
        // Any message stops testing with the error and a not-applicable result. The exception is
        // $z outside LC practice, where messages are dropped and only verdict 3 with second code a
        // still counts.
        if (s != 'z' || spec.lc) {
          SetSpecialError(T, messages, 5, 5);
          m_iTestResult = special_tests::kNotApplicable;
          return;
        }
        messages.clear();
        if (!(verdict == 3 && u == 'a')) verdict = 0;
      }
      // A remaining verdict puts the subfield text into the extra error texts and ends with no
      // match. A passing subfield sets a match only while the result is still not applicable.
      if (verdict != 0) {
        AddExtraErrorInfo(data);
        m_iTestResult = special_tests::kNoMatch;
        return;
      }
      if (m_iTestResult == special_tests::kNotApplicable) m_iTestResult = special_tests::kMatch;
      continue;
    }

    const std::string subfield = T + " subfield $" + std::string(1, s);
    const std::string prefixNote = lccnPrefix.empty() ? "" : "; LCCN prefix (" + lccnPrefix + ") invalid";
    bool reported = false;
    // Verdict 0 copies the subfield unchanged.
    if (verdict == 0) {
      newText += spec.first + data;
    } else if (verdict == 1 && form == 2) {
      if (IsYOrZ(u)) {
        newText += spec.second + data;
        changed = reported = true;
        SetSpecialChange(T, subfield + " (" + data + ") moved to $" + std::string(1, u) + prefixNote);
      } else {
        newText += spec.first + data;
      }
    } else if (verdict == 1) {
      newText += spec.first + data;
      // In 010, 020 and 022, an invalid $y or $z is kept without a message.
      if (!((T == "010" || T == "020" || T == "022") && IsYOrZ(s))) {
        m_sDllErrorMessageText = subfield + " (" + data + ") not properly formatted" + prefixNote;
        reported = true;
      }
    } else if (verdict == 2) {
      // Verdict 2 takes the checker's rewritten text in place of the data.
      newText += spec.first + checked;
      changed = reported = true;
      SetSpecialChange(T, subfield + " cleaned up (original:" + data + ": modified:" + checked + ":)");
      m_iTestResult = special_tests::kNotApplicable;
    } else if (form == 2 || form == 12) {
      newText += spec.second + data;
      changed = reported = true;
      SetSpecialChange(T, subfield + " moved to $" + std::string(1, u));
      m_iTestResult = special_tests::kNotApplicable;
    } else {
      AddExtraErrorInfo(data);
      m_iTestResult = special_tests::kNoMatch;
      // The field is kept whole should a correction have come before.
      newText.append(spec.first).append(data).append(rest);
      break;
    }
    // Reported changes and messages carry severities 0 and the field's tag.
    if (reported) {
      m_iDllErrorMessageSeverityCode1 = 0;
      m_iDllErrorMessageSeverityCode2 = 0;
      m_sDllErrorMessageTag = T;
    }
  }
  // The field is replaced only when correcting changed some subfield, and m_iRecordModified is
  // then set to -1.
  if (correcting != 0 && changed) {
    entry->Text = newText;
    entry->Changed = 1;
    m_iRecordModified = -1;
  }
}
