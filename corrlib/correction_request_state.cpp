/*
 * Keeps one CorrectionRequestState for each thread, made on the first State() call, and builds the
 * thread's two record objects inside it when first asked for. TextForCall brings a request text
 * into the current call's character set, caching each translation or failure in TextsInOtherSets.
 * The two Note functions keep EditedFields, the entries the duplicate search keys again, in step
 * with edits.
 */
#include "corrlib/correction_request_state.h"

#include "corrlib/correction_text.h"

namespace CorrectionReceiver2 {
namespace {
thread_local std::unique_ptr<CorrectionRequestState> threadBlock;
}  // namespace

CorrectionRequestState& State() {
  if (!threadBlock) threadBlock = std::make_unique<CorrectionRequestState>();
  return *threadBlock;
}

Utf8MarcRecordClass& RecordObject() {
  CorrectionRequestState& s = State();
  if (!s.RecordObject)
    s.RecordObject = std::make_unique<Utf8MarcRecordClass>(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  return *s.RecordObject;
}

Utf8MarcRecordClass& TranslationObject() {
  CorrectionRequestState& s = State();
  if (!s.TranslationObject)
    s.TranslationObject = std::make_unique<Utf8MarcRecordClass>(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  return *s.TranslationObject;
}

std::string GivenSet() {
  const CorrectionRequestState& s = State();
  return s.CharacterSetNamed ? s.CharacterSet : std::string();
}

bool TextForCall(std::string& text, const std::string& from) {
  CorrectionRequestState& s = State();
  // Translation is tried only when the text names a set other than the call's and does not read
  // alike in every set; any other text is only checked against the records.
  if (!from.empty() && from != s.CharacterSet && !CorrectionText::readsTheSameInEverySet(text)) {
    std::string key = from;
    key += s.CharacterSet;
    key += text;
    auto found = s.TextsInOtherSets.find(key);
    if (found == s.TextsInOtherSets.end()) {
      std::string translated = text;
      std::optional<std::string> form;
      if (CorrectionText::translatedText(translated, from, s.CharacterSet) &&
          CorrectionText::subfieldTextFault(translated, s.Utf8Records).empty())
        form = std::move(translated);
      found = s.TextsInOtherSets.emplace(std::move(key), std::move(form)).first;
    }
    if (!found->second) return false;
    text = *found->second;
    return true;
  }
  return CorrectionText::subfieldTextFault(text, s.Utf8Records).empty();
}

void NoteFieldEdited(std::int16_t entry) {
  CorrectionRequestState& s = State();
  // Once KeysUnknown is set every entry is keyed again anyway, so single entries are not listed;
  // negative entries are ignored.
  if (!s.KeysUnknown && entry >= 0) s.EditedFields.push_back(entry);
}

void NoteRecordEdited() {
  CorrectionRequestState& s = State();
  s.KeysUnknown = true;
  s.EditedFields.clear();
}

}  // namespace CorrectionReceiver2
