#pragma once
// The program's own state, one object for the life of the program: the settings record, the
// database reader with its remembered result sets, the shared record object, the lists behind
// the options window, and the seams a run fills in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_settings.h"

class TolbinerClass7;
class Utf8MarcRecordClass;
class frmTamberMain;
class frmTamberSplash;
class RecordChecks;
class ResultWindows;
struct RunOutcome;
struct GroupRunContext;

// One owning library of the options window's list; listIndex is the line that shows it.
struct OwningLibraryEntry {
  std::string libraryId;
  std::string libraryName;
  std::int16_t listIndex = 0;
};

// One happening location of the options window's combo box.
struct HappeningLocationEntry {
  std::int32_t locationId = 0;
  std::string displayText;  // LOCATION_CODE + " " + LOCATION_NAME, trimmed
};

// The two lists of the options window; the last index of each is its size - 1.
struct OptionsLists {
  std::vector<OwningLibraryEntry> libraries;
  std::vector<HappeningLocationEntry> locations;
};

// What the options window compares the entries with when OK is pressed.
struct OptionsEntryValues {
  std::string dataSourceName;
  std::string tableNamePrefix;
  std::string readUserId;
  std::string readPassword;
  std::string writeUserId;
  std::string chosenLibraries;    // ">name<" of each library selected when the window opened
  std::string happeningLocation;  // ">text<" of the location selected when the window opened
};

class ProgramState {
 public:
  ProgramState();
  ~ProgramState();
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  // The program's record object, made on first use and kept to the end: the run loads each
  // record into it.
  Utf8MarcRecordClass& SharedRecord();
  // The two further record objects of the correction features, primed by each run: the second
  // (SharedRecord's input set in and out, scheme "V": authority records for replacements) and the
  // one in the database's character set.
  Utf8MarcRecordClass& SecondRecord();
  Utf8MarcRecordClass& DatabaseRecord();
  // The run's objects as the group heading corrections see them, filled by each run.
  GroupRunContext& GroupRun();
  // The program's reader (made by TamberCommonRoutines::NewReader).
  TolbinerClass7& Reader();
  bool HasReader() const { return reader_ != nullptr; }
  // Disconnects and drops the reader, then keeps the one given (may be null).
  void ReplaceReader(std::unique_ptr<TolbinerClass7> reader);

  ProgramSettings settings;
  ReaderResultSets resultSets;

  // Options window: loaded lists, working lists, values on entry, the loading flag.
  OptionsLists loaded;
  OptionsLists working;
  OptionsEntryValues onEntry;
  bool optionsLoading = false;

  // Set by Perform from the production box; chooses the report's production or test line.
  bool productionRun = false;

  // Seams: the result windows made at start-up, and the run that Perform starts.
  std::function<void(ProgramState&)> createResultWindows;
  // The results windows and their module state, once createResultWindows made them.
  std::unique_ptr<ResultWindows> resultWindows;
  std::function<void(ProgramState&, frmTamberMain&)> performRun;

  // The run's progress window, made by the run; a front end shows it when told.
  frmTamberSplash& ProgressWindow();
  std::function<void(frmTamberSplash&)> progressWindowShown;
  // The record checks of the runs (made by the first run when null), kept to the end.
  std::unique_ptr<RecordChecks> recordChecks;
  // How the last run ended.
  RunOutcome& LastRun();

 private:
  std::unique_ptr<TolbinerClass7> reader_;
  std::unique_ptr<Utf8MarcRecordClass> sharedRecord_;
  std::unique_ptr<Utf8MarcRecordClass> secondRecord_;
  std::unique_ptr<Utf8MarcRecordClass> databaseRecord_;
  std::unique_ptr<GroupRunContext> groupRun_;
  std::unique_ptr<frmTamberSplash> progressWindow_;
  std::unique_ptr<RunOutcome> lastRun_;
};

// The title of the program's message boxes.
inline constexpr std::string_view kProgramTitle = "Basic Corvex";

namespace TamberCommonRoutines {

// Disconnects and drops the reader, makes a new one, and sets every remembered result set to 0.
void NewReader(ProgramState& program);

// Hands the four values to the reader in this order, ignoring any error (an empty data source
// name, which the reader refuses, leaves its previous one).
void SetReaderConnection(ProgramState& program, const std::string& dataSourceName, const std::string& tableNamePrefix,
                         const std::string& userId, const std::string& password);

}  // namespace TamberCommonRoutines
