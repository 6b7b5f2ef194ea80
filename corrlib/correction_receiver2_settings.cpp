// First-order subdivisions from the settings file, and the geographic-form answers.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "corrlib/correction_ini.h"
#include "corrlib/correction_text.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

constexpr std::array<std::string_view, 9> kDefaultFirstOrderSubdivisions = {
    "AUTONOMOUS COMMUNITIES", "CANTONS", "DEPARTMENTS", "PROVINCES", "REGIONS",
    "REPUBLICS", "STATES", "UNION TERRITORIES", "VOIVODESHIPS"};

constexpr std::size_t kSettingsValueBuffer = 260;

using CorrectionText::comparisonForm;

platform::Dictionary<std::string>& dictionary(std::unique_ptr<platform::Dictionary<std::string>>& d) {
  if (!d) d = std::make_unique<platform::Dictionary<std::string>>(platform::CompareMode::Binary);
  return *d;
}

// Common end of both look-ups once the key is present: the text becomes the stored value, in
// the call's set (an answer given under another set that has no form there makes the call
// unfit).
bool storedAnswer(platform::Dictionary<std::string>& answers, const std::string& key, std::string& text,
                  const std::unordered_map<std::string, std::string>& sets) {
  const auto set = sets.find(key);  // before text, which may be the key, is written
  text = answers.Item(key);
  if (set != sets.end() && !CorrectionReceiver2::TextForCall(text, set->second))
    CorrectionReceiver2::State().UnfitTextWritten = true;
  return text != CorrectionReceiver2::kNoAnswer && !text.empty();
}

}  // namespace

namespace CorrectionReceiver2 {

void LoadFirstOrderSubdivisions() {
  CorrectionRequestState& s = State();
  for (int n = 1;; ++n) {
    const std::string value =
        Ini::ReadKeyOrEmpty(kSettingsFile, "FirstOrderSubdivision", std::to_string(n), kSettingsValueBuffer);
    if (value.empty()) break;
    // A name the list holds already (read by an earlier object of the thread) is not added
    // again, so that objects made one after another never fill the list.
    std::string name = comparisonForm(value);
    if (!IsFirstOrderSubdivision(name)) s.FirstOrderSubdivisions.Append() = std::move(name);
  }
  if (s.FirstOrderSubdivisions.Count() == 0) {
    if (s.FirstOrderSubdivisions.Capacity() < 9) s.FirstOrderSubdivisions.reserveTo(9);
    for (std::string_view name : kDefaultFirstOrderSubdivisions) s.FirstOrderSubdivisions.Append() = std::string(name);
  }
}

bool IsFirstOrderSubdivision(const std::string& text) {
  for (const std::string& entry : State().FirstOrderSubdivisions)
    if (entry == text) return true;
  return false;
}

bool FindIndirectForm(std::string& text) {
  platform::Dictionary<std::string>& answers = dictionary(State().IndirectForms);
  if (answers.Exists(text)) return storedAnswer(answers, text, text, State().IndirectAnswerSets);
  answers.Add(text, std::string(kNoAnswer));
  return false;
}

bool FindDirectForm(std::string& text, const std::string& secondPart) {
  const std::string key = comparisonForm(text) + RecordObject().MarcDelimiter() + comparisonForm(secondPart);
  platform::Dictionary<std::string>& answers = dictionary(State().DirectForms);
  if (answers.Exists(key)) return storedAnswer(answers, key, text, State().DirectAnswerSets);
  answers.Add(key, std::string(kNoAnswer));
  text.clear();
  return false;
}

std::string PreparedAnswer(const std::string& answer) {
  const std::string delimiter = RecordObject().MarcDelimiter();
  if (answer.compare(0, delimiter.size(), delimiter) == 0) return platform::Trim(answer.substr(std::min(answer.size(), delimiter.size() + 1)));
  return platform::Trim(answer);
}

}  // namespace CorrectionReceiver2

namespace {

// An answer goes into the record as the place's text: it is checked as NewField is, in the set
// in force (which it is noted under), and a refused one leaves the answer recorded before.
std::string checkedAnswer(const std::string& answer, const char* property) {
  const std::string prepared = CorrectionReceiver2::PreparedAnswer(answer);
  if (const std::string fault = CorrectionText::subfieldTextFault(prepared, CorrectionReceiver2::State().Utf8Records);
      !fault.empty())
    platform::raise(platform::kInvalidPropertyValue, CorrectionReceiver2::kErrorSource,
                    "Invalid value for " + std::string(property) + " property (" +
                        CorrectionText::shownValue(answer) + "); " + fault);
  return prepared;
}

}  // namespace

void FendrixClassUtf8::setIndirectForm(const std::string& answer) {
  CorrectionRequestState& s = S();
  std::string prepared = checkedAnswer(answer, "IndirectForm");
  dictionary(s.IndirectForms).setItem(s.DirectForm, std::move(prepared));
  s.IndirectAnswerSets[s.DirectForm] = CorrectionReceiver2::GivenSet();
}

void FendrixClassUtf8::setDirectForm(const std::string& answer) {
  CorrectionRequestState& s = S();
  const std::string delimiter = CorrectionReceiver2::RecordObject().MarcDelimiter();
  std::string form = s.IndirectForm;
  if (form.compare(0, delimiter.size(), delimiter) == 0) form = form.substr(std::min(form.size(), delimiter.size() + 1));
  std::string key;
  const std::size_t split = form.find(delimiter);
  if (split != std::string::npos)
    key = comparisonForm(form.substr(0, split)) + delimiter + comparisonForm(form.substr(split + delimiter.size()));
  else
    key = comparisonForm(form);
  std::string prepared = checkedAnswer(answer, "DirectForm");
  dictionary(s.DirectForms).setItem(key, std::move(prepared));
  s.DirectAnswerSets[key] = CorrectionReceiver2::GivenSet();
}
