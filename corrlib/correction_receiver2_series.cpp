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
  if (s.OldCaptionPatterns.Count() == 0 || s.NewCaptionPatterns.Count() == 0) return;
  const std::size_t v = field.find(std::string{kDelimiter, 'v'});
  if (v == std::string::npos) return;
  const std::string head = field.substr(0, v + 2);
  std::string volume = field.substr(v + 2);
  std::string tail;
  if (const std::size_t d = volume.find(kDelimiter); d != std::string::npos) {
    tail = volume.substr(d);
    volume.resize(d);
  }
  CaptionPatternList parsed;
  ParseCaption(parsed, volume);
  if (parsed.Count() == 0 || parsed[0].Key != s.OldCaptionPatterns[0].Key) return;

  std::string number = platform::Trim(volume);
  while (!number.empty() && !isDigit(number.front())) number = platform::Trim(number.substr(1));
  while (!number.empty() && !isDigit(number.back())) number = platform::Trim(number.substr(0, number.size() - 1));
  if (number.empty()) return;
  if (CorrectionText::holds(RecordObject().NormString(number, true), " ")) return;
  std::string newVolume = s.NewCaptionPatterns[0].Pattern;
  const std::size_t zero = newVolume.find('0');
  if (zero == std::string::npos) return;
  newVolume.replace(zero, 1, number);
  // The caption as the call's set reads it (the number's digits read the same in every set).
  if (!TextForCall(newVolume, s.NewCaptionSet)) {
    s.UnfitTextWritten = true;
    return;
  }

  field = head + newVolume;
  if (tail.empty()) {
    if (!CorrectionText::startsWith(tag, "4") && !endsIn(newVolume, "-.)]")) field += ".";
  } else if (CorrectionText::startsWith(tail, std::string{kDelimiter, 'x'})) {
    if (!endsIn(newVolume, ",")) field += ",";
    field += tail;
  } else {
    if (!endsIn(newVolume, "-.)]")) field += ".";
    field += tail;
  }
}

}  // namespace CorrectionReceiver2
