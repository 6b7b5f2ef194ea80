#pragma once
// The headless main job: start-up without a window, then Perform, with messages and progress on
// standard error. Exit statuses: 0 a normal end, 1 the run could not start or ended early,
// 2 a normal end with records listed as severe format problems.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// True when the arguments ask for the headless run ("--batch").
bool IsBatchRequest(const std::vector<std::string>& arguments);

// The headless run's handling of signals, kept for the rest of the process (the program's entry
// calls it before RunBatch): interrupt, termination and hangup ask the run to stop, and a closed
// pipe or the file-size limit fails the write instead of ending the process. RunBatch sets the
// same handling for its own time and puts back what it found, so without this a signal that
// comes while the program ends after its run would end it with another status than the run's.
void KeepBatchSignalHandling();

// The program's arguments as the entry reads them. The headless run accepts only "--batch",
// "--help" / "-h" and "-i NAME" (or "-iNAME"); the window program passes anything else on.
struct ProgramCommandLine {
  bool help = false;
  bool settingsGiven = false;  // "-i" was given
  std::string settingsName;    // its value, one pair of enclosing double quotes and blanks taken off
  std::string error;           // why the arguments are refused; "" when they are not
  std::string unknownOption;   // the first argument the headless run would refuse as unknown
};
ProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& arguments);

// The usage text ("--help"), lines ended by LF.
std::string ProgramUsageText();

// Why a settings file name given with "-i" is refused: empty, or naming no file that can be
// read; "" when it names a readable one.
std::string SettingsNameRefusal(const ProgramCommandLine& commandLine);

// Why the settings file's [File] SourceType or Type is refused (a value other than 0, 1 or 2,
// named with its setting), or its [Connection] Timeout (not a whole number of seconds up to
// 999999); "" when they are missing or in range.
std::string SourceSettingsRefusal(const std::string& settingsPath);

// Why a settings file of a run is refused for a value that still holds a placeholder of the
// shipped templates (@DATA@, @REPORTS@, @VALIDATION@; any other "@WORD@" is the value's own
// text): the program settings file at `settingsPath`, then the shared settings file
// "wendv.ini", naming the setting and the placeholder; "" when neither holds one (or a file is
// missing).
std::string PlaceholderRefusal(const std::string& settingsPath);

// Why the window program refuses to start with the arguments' settings: the name given with
// "-i", then [File] SourceType and Type, then a template's placeholder; "" when it starts.
std::string WindowStartRefusal(const std::vector<std::string>& arguments);

class ProgramState;

// Runs the main job with the program's arguments; messages and progress go to `err`, and the
// report's path, when a report was written, also to `out` as a line of its own.
// `configure` (tests) adjusts the program's state before start-up.
int RunBatch(const std::vector<std::string>& arguments, std::ostream& err,
             const std::function<void(ProgramState&)>& configure = {}, std::ostream* out = nullptr);

// The settings key whose truth word answers "Force CharSetIn to 'M'?" in a headless run.
inline constexpr const char* kBatchSection = "Batch";
inline constexpr const char* kForceMarc8Key = "ForceCharSetInM";
