// Volume-caption pairs, caption patterns, extension rules and carry-over patterns.
#include <string>
#include <string_view>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

using CorrectionReceiver2::kErrorSource;

// Raises an invalid-property-value error with the given text, and never returns to the caller.
[[noreturn]] void invalid(const std::string& text) { platform::raise(platform::kInvalidPropertyValue, kErrorSource, text); }

using CorrectionText::comparisonForm;

bool isGroupLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isPatternCode(char c) { return c == '*' || (c >= 'a' && c <= 'z'); }

// Fills a spec token from its text: group letters, codes, quantifier.
void parseSpecToken(const std::string& text, PatternToken& token) {
  std::size_t i = 0;
  // With no leading capital the group stays "*"; with several capitals the last one read is kept,
  // because each one overwrites the one before.
  token.Group = "*";
  while (i < text.size() && isGroupLetter(text[i])) token.Group = std::string(1, text[i++]);
  std::string rest = text.substr(i);
  // A missing or one-character rest is completed to the form code, quantifier, "+", so that "C"
  // becomes "*0+" and "a" becomes "a0+".
  if (rest.empty()) rest = "*0+";
  else if (rest.size() == 1) rest += "0+";
  // A rest that opens with a quantifier digit gets the wildcard code in front, so "1" (after it
  // becomes "10+") is read as "*10+".
  if (rest[0] == '0' || rest[0] == '1' || rest[0] == '2') rest.insert(0, "*");
  std::size_t j = 0;
  token.Code.clear();
  while (j < rest.size() && isPatternCode(rest[j])) token.Code = std::string(1, rest[j++]);
  // The character after the code run is the quantifier. Only '1' or '2' gives an exact count; '0',
  // any other character or the end of the text gives zero or more.
  const char quantifier = j < rest.size() ? rest[j] : '\0';
  if (quantifier == '1' || quantifier == '2') {
    token.Count = static_cast<std::int16_t>(quantifier - '0');
    token.OrMore = false;
  } else {
    token.Count = 0;
    token.OrMore = true;
  }
  // A spec token carries no literal text and is never marked excluded.
  token.HasText = false;
  token.Excluded = false;
}

}  // namespace

namespace CorrectionReceiver2 {

void ParseCaption(CaptionPatternList& list, const std::string& caption) {
  // The list is cleared first, so an empty caption or a caption with more than one number leaves
  // it empty.
  list.Clear();
  std::string work = platform::Trim(caption);
  if (work.empty()) return;
  // Every digit becomes '0' so that the numbers alone reduce to a single marker, for example "v.
  // 12" becomes "v. 00" and then "v. 0".
  for (char& c : work)
    if (c >= '1' && c <= '9') c = '0';
  Utf8MarcRecordClass& record = RecordObject();
  // Numbers split by one blank are merged first; the next step then collapses runs of zeros.
  work = record.ReplaceCharacters(work, "0 0", "0", false);
  work = record.ReplaceCharacters(work, "00", "0", false);
  std::size_t zeros = 0;
  for (char c : work) zeros += c == '0';
  // More than one zero left means the caption holds separate numbers, and no pattern is stored for
  // it.
  if (zeros > 1) return;
  if (list.Capacity() < 5) list.reserveTo(5);
  CaptionPattern& entry = list.Append();
  entry.Pattern = work;
  // RenumberSeriesVolume matches captions by this key, not by the pattern text.
  entry.Key = comparisonForm(work);
}

// Each pair in one left-to-right pass that goes on after the text it put in, so a pair whose
// new text holds its old text cannot repeat forever. A pair given under another set is read in
// the call's set: an old text with no form there is in no record of it; a new text with none,
// where its old text is found, goes in as given and the text is unfit (false).
bool ApplyCaptionEquivalents(std::string& text) {
  Utf8MarcRecordClass& record = RecordObject();
  bool fit = true;
  for (const VolumeCaptionEquivalent& pair : State().CaptionEquivalents) {
    // The pair's texts are copied so that TextForCall can rewrite them without changing the stored
    // pair. Pairs run in list order, so each pair sees the text as the pairs before it left it.
    std::string oldText = pair.OldText;
    if (!TextForCall(oldText, pair.Set) || text.find(oldText) == std::string::npos) continue;
    std::string newText = pair.NewText;
    if (!TextForCall(newText, pair.Set)) fit = false;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(oldText, from)) != std::string::npos;) {
      // The position given is one-based (at + 1), and the old text's length of characters is
      // replaced.
      text = record.SafeStuff(text, static_cast<std::int32_t>(at + 1), static_cast<std::int16_t>(oldText.size()),
                              newText);
      from = at + newText.size();
    }
  }
  return fit;
}

void ParseCarryOverPattern(const std::string& pattern, PatternTokenList& tokens) {
  tokens.Clear();
  const std::string delimiter = RecordObject().MarcDelimiter();
  // The first two characters are dropped. When SetExtensionField calls this with a one-character
  // delimiter, they are the delimiter and '*'.
  std::string work = pattern.size() > 2 ? pattern.substr(2) : std::string();
  // The first piece is always read as a spec token. Each later piece takes as its code the one
  // character that follows the delimiter before it.
  std::string current = "*";
  // The walk stops once a piece is found with no delimiter after it, because next is then set to a
  // blank.
  while (current != " ") {
    std::string tokenText, next;
    const std::size_t d = work.find(delimiter);
    if (d != std::string::npos) {
      tokenText = work.substr(0, d);
      next = work.substr(d + delimiter.size(), 1);
      // The min keeps substr from starting past the end when the delimiter and its code close the
      // text.
      work = work.substr(std::min(work.size(), d + delimiter.size() + 1));
    } else {
      tokenText = work;
      work.clear();
      next = " ";
    }
    PatternToken& token = tokens.Append();
    token.Capture = false;
    // For "$*B1$xfoo" (delimiter written as $), "B1" becomes a spec token with group "B", code "*"
    // and count 1, and "foo" becomes a literal token with code "x".
    if (current != "*") {
      token.Code = current;
      token.Text = tokenText;
      token.TextKey = comparisonForm(tokenText);
      token.HasText = true;
      // A count of -1 marks a literal-text token, as opposed to a spec token.
      token.Count = -1;
      token.OrMore = false;
      token.Group = "*";
    } else {
      parseSpecToken(tokenText, token);
    }
    current = next;
  }
}

}  // namespace CorrectionReceiver2

void FendrixClassUtf8::AddVolumeCaptionEquivalent(const std::string& sEquivalent) {
  // Only the first '=' splits the value, so any later '=' stays in the new text.
  const std::size_t eq = sEquivalent.find('=');
  if (eq == std::string::npos) invalid("Invalid value (" + sEquivalent + ") for volume caption equivalent (no equals sign)");
  const std::string oldText = platform::Trim(std::string_view(sEquivalent).substr(0, eq));
  const std::string newText = platform::Trim(std::string_view(sEquivalent).substr(eq + 1));
  if (oldText.empty())
    invalid("Invalid value (" + sEquivalent + ") for volume caption equivalent (nothing to left of equals sign)");
  if (newText.empty())
    invalid("Invalid value (" + sEquivalent + ") for volume caption equivalent (nothing to right of equals sign)");
  // The whole value, '=' included, is checked as subfield text.
  if (const std::string fault = CorrectionText::subfieldTextFault(sEquivalent, S().Utf8Records); !fault.empty())
    invalid("Invalid value (" + CorrectionText::shownValue(sEquivalent) + ") for volume caption equivalent (" + fault +
            ")");
  auto& pairs = S().CaptionEquivalents;
  // Only an exact repeat of a pair is ignored. The same old text with a different new text is
  // added as another pair.
  for (const VolumeCaptionEquivalent& p : pairs)
    if (p.OldText == oldText && p.NewText == newText) return;
  VolumeCaptionEquivalent& added = pairs.Append();
  added.OldText = oldText;
  added.NewText = newText;
  // The set in force is stored so that ApplyCaptionEquivalents can read both texts in the set of a
  // later call.
  added.Set = CorrectionReceiver2::GivenSet();
}

void FendrixClassUtf8::ClearVolumeCaptionEquivalents() { S().CaptionEquivalents.Clear(); }

void FendrixClassUtf8::AddMultipleExtension(const std::string& sTag, const std::string& sIndicators,
                                            const std::string& sField) {
  // An empty tag gets its own message before the length test.
  if (sTag.empty()) invalid("Invalid value for Tag in AddMultipleExtension: must have 3 characters");
  if (sTag.size() != 3) invalid("Invalid value for Tag in AddMultipleExtension (" + sTag + "): must have 3 characters");
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  for (char c : sTag) {
    std::int16_t digit = -99;
    // Each of the three characters must be numeric, as the record object judges it. The digit it
    // returns is not used.
    if (!record.CharIsNumeric(std::string(1, c), digit))
      invalid("Invalid value for Tag in AddMultipleExtension (" + sTag + "); must be numeric");
  }
  if (sIndicators.size() != 2) invalid("Invalid value for Indicators in AddMultipleExtension: must have 2 characters");
  if (const std::string fault = CorrectionText::indicatorsFault(sIndicators); !fault.empty())
    invalid("Invalid value for Indicators in AddMultipleExtension (" + CorrectionText::shownValue(sIndicators) +
            "): " + fault);
  if (sField.size() < 3) invalid("Invalid value for Field in AddMultipleExtension: must have at least 3 characters");
  const std::string delimiter = record.MarcDelimiter();
  if (sField.compare(0, delimiter.size(), delimiter) != 0)
    invalid("Invalid value for Field in AddMultipleExtension: must begin with delimiter");
  if (const std::string fault = CorrectionText::subfieldTextFault(sField, S().Utf8Records); !fault.empty())
    invalid("Invalid value for Field in AddMultipleExtension (" + CorrectionText::shownValue(sField) + "): " + fault);
  // Rules are appended without any check for duplicates, unlike caption equivalents.
  MultipleExtension& rule = S().Extensions.Append();
  rule.Tag = sTag;
  rule.Indicators = sIndicators;
  CorrectionReceiver2::SetExtensionField(rule, sField);
}

namespace CorrectionReceiver2 {

void SetExtensionField(MultipleExtension& rule, const std::string& field) {
  const std::string delimiter = RecordObject().MarcDelimiter();
  rule.Field = field;
  rule.Set = GivenSet();
  // The first delimiter followed by '*' splits the fixed text from the carry-over pattern.
  // "$aText$*B1$xfoo" gives the text "$aText" and the pattern "$*B1$xfoo".
  const std::size_t pattern = field.find(delimiter + "*");
  if (pattern != std::string::npos) {
    rule.Text = field.substr(0, pattern);
    ParseCarryOverPattern(field.substr(pattern), rule.Pattern);
  } else {
    rule.Text = field;
    rule.Pattern.Clear();
  }
  const std::size_t last = field.rfind(delimiter);
  // The code after the last delimiter, which is "x" in the example above.
  rule.LastCode = last == std::string::npos ? std::string() : field.substr(last + delimiter.size(), 1);
  // The code is always one character. With no delimiter, or a delimiter at the very end, it
  // becomes a blank.
  rule.LastCode.resize(1, ' ');
}

}  // namespace CorrectionReceiver2
