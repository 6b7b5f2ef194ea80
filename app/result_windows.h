#pragma once
// The module state of the results windows: the two result tables, the three results windows and
// the validation window made hidden at start-up, the companion windows made on first use, the
// authority record of the last line clicked, and the seams that other parts fill.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dorv_stuff_cleanup.h"
#include "platform/controls.h"

class ProgramState;
class Utf8MarcRecordClass;
class frmDorvResults;
class frmWendValid;
class frmWendRecord;
class frmWendListForOneSubject;
class frmIndirectSubdivision;

// One heading line of a results window; line i of the heading list belongs to entry i.
struct ResultLineEntry {
  std::string SourceCode;  // "4" or "5": the line belongs with the main entry
  std::string Tag;
  std::string Indicators;
  std::string ResultCode;  // "!" an authority record to display; "5" counts as not found
  std::int16_t ExportAllowed = 0;
  bool ExportBlocked = false;
  std::string RequestCodes;
  std::string SubdivisionCodes;
  std::string KnownIndirectForm;
  std::string Heading;  // delimiter, code and text of each subfield
  std::string NormalizedHeading;
  bool AuthorityFound = false;
  bool CreationBlocked = false;
  std::string AuthorityRecord;
  std::string AuthorityRecordNumber;
};

class ResultWindows {
 public:
  explicit ResultWindows(ProgramState& program);
  ~ResultWindows();
  ResultWindows(const ResultWindows&) = delete;
  ResultWindows& operator=(const ResultWindows&) = delete;

  ProgramState& Program() { return program_; }

  // ---- The result tables (nothing of the program fills them)
  std::vector<ResultLineEntry> AuthorityResultEntries;
  std::vector<ResultLineEntry> BibResultEntries;

  // ---- The windows made at start-up, hidden
  std::unique_ptr<frmDorvResults> AuthorityResultsWindow;
  std::unique_ptr<frmDorvResults> BibResultsWindow;
  std::unique_ptr<frmDorvResults> HoldingsResultsWindow;
  std::unique_ptr<frmWendValid> ValidationWindow;

  // The authority record of the last line clicked, shared by the three windows.
  std::string CurrentAuthorityRecord;

  // ---- Companion windows: one instance each, loaded on first use
  frmWendRecord& RecordWindow();
  frmWendListForOneSubject& CallNumberWindow();
  frmIndirectSubdivision& IndirectSubdivisionWindow();
  // The loaded instance, else null (asking loads nothing).
  frmWendRecord* LoadedRecordWindow() { return recordWindow_.get(); }
  frmWendListForOneSubject* LoadedCallNumberWindow() { return callNumberWindow_.get(); }
  frmIndirectSubdivision* LoadedIndirectSubdivisionWindow() { return indirectWindow_.get(); }
  // True when the record window is loaded and visible.
  bool RecordWindowVisible() const;
  // Unloads the record window; it refuses (and hides) while its lblOkToUnload reads "NO".
  // True when it was unloaded.
  bool UnloadRecordWindow();

  // The record object of the search actions' text operations, made on first use.
  Utf8MarcRecordClass& TextRecord();

  // ---- Switches and seams
  // Position 48 of the shared settings' switches as the run's checks read them; True before a
  // run. `offerCreateAuthority`, when set, answers instead.
  bool OfferCreateAuthority() const;
  std::function<bool()> offerCreateAuthority;
  // The batch correction request of "C&hange": the window's kind and its status line.
  std::function<void(ResultWindows&, const std::string& kind, platform::EditBox& statusLine)> submitCorrectionRequests;
  // The batch correction request's reference count keeps its two result sets here.
  DorvStuffCleanup::ReferenceSets ReferenceSets;

 private:
  ProgramState& program_;
  std::unique_ptr<frmWendRecord> recordWindow_;
  std::unique_ptr<frmWendListForOneSubject> callNumberWindow_;
  std::unique_ptr<frmIndirectSubdivision> indirectWindow_;
  std::unique_ptr<Utf8MarcRecordClass> textRecord_;
};

// Makes the three results windows and the validation window, hidden (ProgramState's
// createResultWindows seam).
void CreateResultWindows(ProgramState& program);
