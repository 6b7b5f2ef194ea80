#include "corrlib/correction_request_state.h"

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

void NoteFieldEdited(std::int16_t entry) {
  CorrectionRequestState& s = State();
  if (!s.KeysUnknown && entry >= 0) s.EditedFields.push_back(entry);
}

void NoteRecordEdited() {
  CorrectionRequestState& s = State();
  s.KeysUnknown = true;
  s.EditedFields.clear();
}

}  // namespace CorrectionReceiver2
