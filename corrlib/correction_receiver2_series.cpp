// A series field's $v numbering rewritten from the old volume caption to the new one.
#include <string>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "platform/runtime.h"

namespace CorrectionReceiver2 {
namespace {

using CorrectionText::kDelimiter;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsIn(const std::string& text, std::string_view set) {
  return !text.empty() && set.find(text.back()) != std::string_view::npos;
}

}  // namespace

void RenumberSeriesVolume(const std::string& tag, std::string& field) {
  CorrectionRequestState& s = State();
  // Both an old caption and a new caption must have been parsed to a pattern.
  if (s.OldCaptionPatterns.Count() == 0 || s.NewCaptionPatterns.Count() == 0) return;
  const std::size_t v = field.find(std::string{kDelimiter, 'v'});
  if (v == std::string::npos) return;
  const std::string head = field.substr(0, v + 2);
  // The head runs through "$v", the volume is that subfield's text, and the tail starts at the
  // next delimiter.
  std::string volume = field.substr(v + 2);
  std::string tail;
  if (const std::size_t d = volume.find(kDelimiter); d != std::string::npos) {
    tail = volume.substr(d);
    volume.resize(d);
  }
  CaptionPatternList parsed;
  ParseCaption(parsed, volume);
  // The $v text must reduce to the same key as the old caption, for example "v. 12" against "v.
  // 0".
  if (parsed.Count() == 0 || parsed[0].Key != s.OldCaptionPatterns[0].Key) return;

  // Non-digits are stripped from both ends, so "v. 12" yields "12".
  std::string number = platform::Trim(volume);
  while (!number.empty() && !isDigit(number.front())) number = platform::Trim(number.substr(1));
  while (!number.empty() && !isDigit(number.back())) number = platform::Trim(number.substr(0, number.size() - 1));
  if (number.empty()) return;
  // ParseCaption merges "1 2" into one number, so a number that still holds a blank after this
  // normalising is left alone.
  if (CorrectionText::holds(RecordObject().NormString(number, true), " ")) return;
  const std::string& pattern = s.NewCaptionPatterns[0].Pattern;
  const std::size_t zero = pattern.find('0');
  if (zero == std::string::npos) return;
  // The caption's text on either side of the number as the call's set reads it (each once per
  // set, whatever the number).
  std::string before = pattern.substr(0, zero);
  std::string after = pattern.substr(zero + 1);
  if (!TextForCall(before, s.NewCaptionSet) || !TextForCall(after, s.NewCaptionSet)) {
    // If the new caption's text has no form in the set, the unfit flag is raised and the field is
    // left unchanged.
    s.UnfitTextWritten = true;
    return;
  }
  // A new pattern "no. 0" with the number 12 gives "no. 12".
  const std::string newVolume = before + number + after;

  field = head + newVolume;
  if (tail.empty()) {
    // With no following subfield, a period is added unless the tag starts with "4" or the volume
    // already ends in "-", ".", ")" or "]".
    if (!CorrectionText::startsWith(tag, "4") && !endsIn(newVolume, "-.)]")) field += ".";
  } else if (CorrectionText::startsWith(tail, std::string{kDelimiter, 'x'})) {
    // Before a $x the volume ends in a comma; before any other subfield it ends in a period.
    if (!endsIn(newVolume, ",")) field += ",";
    field += tail;
  } else {
    if (!endsIn(newVolume, "-.)]")) field += ".";
    field += tail;
  }
}

}  // namespace CorrectionReceiver2
