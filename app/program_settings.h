#pragma once
// The program settings record and its two files: the program settings file ("CorvexBasic.INI"
// or the name given with -i) and the default-connection file "KelDefaultConnection.ini", which
// supplies the connection and site values the program file leaves empty.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Utf8MarcRecordClass;

inline constexpr std::string_view kDefaultSettingsFile = "CorvexBasic.INI";
inline constexpr std::string_view kDefaultConnectionFile = "KelDefaultConnection.ini";

struct ProgramSettings {
  std::string settingsFileName;     // every read and write goes here but the fallbacks
  std::string readUserId;           // [Read] UID
  std::string readPassword;         // [Read] PWD, clear
  std::string dataSourceName;       // [Connection] DSN
  std::string tableNamePrefix;      // [Connection] TNP
  std::string voyagerFolder;        // [Connection] VoyagerPath
  std::int32_t databaseTimeout = 60;  // [Connection] Timeout: seconds a database call may wait (0 no limit)
  // [Criteria] BeginDate and EndDate that name no date: the message a date selection gives, and
  // the date the form was given instead. The message holds until the operator changes that
  // date in the window.
  std::array<std::string, 2> criteriaDateFault;
  std::array<std::string, 2> criteriaDateShown;
  std::string owningLibraryString;  // [Miscellaneous] OwningLibraryString, " 3 7 " form
  std::string nucCode;              // [Miscellaneous] NucCode
  std::string validationFolder;     // [Miscellaneous] ValidationPath
  std::int32_t happeningLocation = 0;  // [Miscellaneous] Happening
  bool allOwningLibraries = false;     // [Miscellaneous] BooleansDefaultTrue, position 1
  std::string reportsFolder;        // [Folders] FolderForReports
  std::string writeUserId;          // [Write] UID
  std::string writePassword;        // [Write] PWD, clear
  std::string fileName;             // [File] Name
  std::int16_t recordType = 0;      // [File] Type: 0 authority, 1 bibliographic, 2 holdings
};

// Result-set numbers remembered for the program's reader: the three list loaders of the options
// window, the first also the run's shared set. 0 opens a new set.
struct ReaderResultSets {
  std::array<std::int16_t, 3> numbers{};
  void Reset() { numbers.fill(0); }
};

namespace TamberCommonRoutines {

// Fills the record from its settings file, with the fallbacks to the default-connection file.
// `record` supplies the truth-word test. A stored password that cannot be turned back is kept
// as it stands and a warning naming its key is shown.
void ReadSettings(ProgramSettings& settings, Utf8MarcRecordClass& record);

// Writes the thirteen option keys of the record to the file, passwords scrambled; true when
// every write succeeded.
bool WriteOptionKeys(const ProgramSettings& settings, std::string_view file);

}  // namespace TamberCommonRoutines
