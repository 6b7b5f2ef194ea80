/*
 * Kind 32 is handled in both modes. The first 400, 410 or 411 field involved is split at its first
 * $t, and the name before that point is normalized and looked up among the pronouns. In testing,
 * the code only sets an error message, and TestPronounMainEntry turns that message into the match
 * result. In correcting, LoadFirstMainEntry loads the record's first 1XX and
 * CheckMainEntryForPronoun confirms it fits. The field is then rebuilt from that heading plus the
 * original $t part.
 */
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kind 32: a 400, 410 or 411 whose name part before $t is a pronoun standing for the main entry
// (HIS, HER, ITS, THEIR) must say so in its second indicator; correcting puts the record's 1XX
// heading in place of the pronoun.

namespace {

constexpr std::string_view kPronouns = "*HIS*HER*ITS*THEIR*";
constexpr std::int16_t kSeverity1 = 5;
constexpr std::int16_t kSeverity2 = 9;

}  // namespace

// Runs the shared check in testing mode. Testing reports only through SetSpecialError, so an empty
// error text means a match. Any text means no match, including the missing-1XX and tag-mismatch
// errors.
void RulexClassUtf8::TestPronounMainEntry() {
  CheckPronounMainEntry(0);
  m_iTestResult = m_sDllErrorMessageText.empty() ? special_tests::kMatch : special_tests::kNoMatch;
}

void RulexClassUtf8::CheckPronounMainEntry(std::int16_t correcting) {
  const std::string tag = m_sMatchSpecCode;
  if (tag != "400" && tag != "410" && tag != "411") return;
  FieldInvolved* entry = FirstFieldInvolved(tag);
  if (entry == nullptr) return;
  const std::string indicators = entry->Indicators;
  // Drops the first two octets of the field text. The name is what lies between them and the first
  // $t, and a field without $t is left alone.
  const std::string rest = entry->Text.size() > 2 ? entry->Text.substr(2) : std::string();
  const std::size_t title = rest.find(std::string{rulex::kDelimiter, 't'});
  if (title == std::string::npos) return;
  const std::string titlePart = rest.substr(title);
  const std::string name = platform::Trim(std::string_view(rest).substr(0, title));

  char mark = 0;
  // An opening bracket or parenthesis without its closing partner is remembered so correcting can
  // move it onto the heading. An example is "[HIS" with no "]" before $t.
  if (!name.empty() && name[0] == '[' && name.find(']') == std::string::npos) mark = '[';
  if (!name.empty() && name[0] == '(' && name.find(')') == std::string::npos) mark = '(';

  const std::string normalized = m_oMarcRecord.NormString(name, true);
  // The asterisks make only whole words match: "HIS" is found as "*HIS*", while "HI" is not.
  const bool pronoun = kPronouns.find("*" + normalized + "*") != std::string_view::npos;
  const bool secondIsOne = indicators.size() >= 2 && indicators[1] == '1';
  if (!pronoun) {
    if (secondIsOne) SetSpecialError(tag, "Second indicator of " + tag + " improperly '1'", kSeverity1, kSeverity2);
    return;
  }

  std::string mainTag, mainIndicators, mainText;
  LoadFirstMainEntry(mainTag, mainIndicators, mainText);
  // A missing 1XX, or one whose last two tag digits differ, is reported in both modes. When
  // correcting, the field is then left as it is.
  if (!CheckMainEntryForPronoun(tag, mainTag, mainText)) return;

  if (correcting == 0) {
    if (!secondIsOne) SetSpecialError(tag, "Indicator 2 of " + tag + " should be '1'", kSeverity1, kSeverity2);
    return;
  }
  // Correcting keeps the first indicator and sets the second to 0 once the pronoun is replaced by
  // the heading; with no indicators at all the result is just "0".
  entry->Indicators = indicators.substr(0, 1) + "0";
  std::string text = mainText;
  std::string_view addition = titlePart;
  if (mark == '[') {
    // With an unbalanced "[", the bracket goes after the heading's first two octets, so a "]" left
    // in the $t part is matched again. With "(", the trailing ")" of the $t part is dropped when
    // there is one; otherwise "(" is inserted the same way.
    text.insert(std::min<std::size_t>(2, text.size()), 1, '[');
  } else if (mark == '(' && !addition.empty() && addition.back() == ')') {
    addition.remove_suffix(1);
  } else if (mark == '(') {
    text.insert(std::min<std::size_t>(2, text.size()), 1, '(');
  }
  entry->Text = text + std::string(addition);
  entry->Changed = 1;
  SetSpecialChange(tag, tag + " field changed");
}

void RulexClassUtf8::LoadFirstMainEntry(std::string& tag, std::string& indicators, std::string& text) {
  // The outputs are cleared first, so a record where no field is found yields an empty text, which
  // CheckMainEntryForPronoun reports as a missing 1XX.
  tag.clear();
  indicators.clear();
  text.clear();
  // Loads whatever field FldFindFirst("1", "") settles on. This moves the record's field pointer,
  // which RunSpecialKind puts back afterwards.
  if (m_oMarcRecord.FldFindFirst("1", "")) m_oMarcRecord.FldLoadInfo(tag, indicators, text);
}

bool RulexClassUtf8::CheckMainEntryForPronoun(const std::string& tag, const std::string& mainTag,
                                              const std::string& mainText) {
  if (mainText.empty()) {
    SetSpecialError(tag, "Need 1XX for " + tag + "; no 1XX present", kSeverity1, kSeverity2);
    return false;
  }
  // Only the last two tag digits are compared, so 410 pairs with 110 and 400 with 100. A 1XX tag
  // shorter than three characters is rejected outright.
  if (mainTag.size() < 3 || mainTag.compare(1, 2, tag, 1, 2) != 0) {
    SetSpecialError(tag, "Tag " + tag + " does not match tag " + mainTag, kSeverity1, kSeverity2);
    return false;
  }
  return true;
}
