/*
 * Owns the results windows of one ProgramState. CreateResultWindows makes the three results
 * windows, each handed the module, and the validation window. It then sets the correction-request
 * seam and moves the module into program.resultWindows. The companion windows and the text record
 * are made by their accessors on first call, one instance each, and live as long as the module.
 * The exception is the record window: UnloadRecordWindow can drop it, and the next RecordWindow
 * call then makes a fresh one.
 */
#include "app/result_windows.h"

#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "app/program_state.h"
#include "app/record_checks.h"
#include "marc/utf8_marc_record_class.h"

ResultWindows::ResultWindows(ProgramState& program) : program_(program) {}
ResultWindows::~ResultWindows() = default;

frmWendRecord& ResultWindows::RecordWindow() {
  if (!recordWindow_) recordWindow_ = std::make_unique<frmWendRecord>();
  return *recordWindow_;
}

frmWendListForOneSubject& ResultWindows::CallNumberWindow() {
  if (!callNumberWindow_) callNumberWindow_ = std::make_unique<frmWendListForOneSubject>();
  return *callNumberWindow_;
}

frmIndirectSubdivision& ResultWindows::IndirectSubdivisionWindow() {
  if (!indirectWindow_) indirectWindow_ = std::make_unique<frmIndirectSubdivision>();
  return *indirectWindow_;
}

bool ResultWindows::RecordWindowVisible() const { return recordWindow_ && recordWindow_->Form.Visible(); }

// When Form_Unload sets cancel, the instance is kept and false returned; only a completed unload
// resets it.
bool ResultWindows::UnloadRecordWindow() {
  if (!recordWindow_) return true;
  std::int16_t cancel = 0;
  recordWindow_->Form_Unload(cancel);
  if (cancel != 0) return false;
  recordWindow_.reset();
  return true;
}

Utf8MarcRecordClass& ResultWindows::TextRecord() {
  if (!textRecord_) textRecord_ = std::make_unique<Utf8MarcRecordClass>();
  return *textRecord_;
}

// The seam answers first; otherwise position 48 of the checks' shared settings answers when
// recordChecks holds a RunRecordChecks; with no checks object, or one of another kind, the answer
// is true.
bool ResultWindows::OfferCreateAuthority() const {
  if (offerCreateAuthority) return offerCreateAuthority();
  if (const auto* checks = dynamic_cast<const RunRecordChecks*>(program_.recordChecks.get()))
    return checks->SharedSettings().On(48);
  return true;
}

// The results windows keep a reference to the module; moving the unique_ptr into program moves no
// object, so that reference stays valid.
void CreateResultWindows(ProgramState& program) {
  auto module = std::make_unique<ResultWindows>(program);
  module->AuthorityResultsWindow = std::make_unique<frmDorvResults>(*module);
  module->BibResultsWindow = std::make_unique<frmDorvResults>(*module);
  module->HoldingsResultsWindow = std::make_unique<frmDorvResults>(*module);
  module->ValidationWindow = std::make_unique<frmWendValid>();
  module->submitCorrectionRequests = DorvStuffCleanup::SubmitCorrectionRequests;
  program.resultWindows = std::move(module);
}
