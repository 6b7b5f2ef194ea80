#include "app/batch_main.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "app/batch_run.h"
#include "app/frm_tamber_main.h"
#include "app/frm_tamber_splash.h"
#include "app/program_state.h"
#include "common/ini.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/readable_text.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace {

constexpr std::string_view kBatchSwitch = "--batch";
constexpr std::string_view kForceQuestion = "Force CharSetIn to 'M'?";

// Messages on standard error; questions take their headless answers.
class StandardErrorSink : public platform::MessageSink {
 public:
  StandardErrorSink(std::ostream& err, bool forceMarc8) : err_(err), forceMarc8_(forceMarc8) {}
  int show(const std::string& text, int style, const std::string&) override {
    ++count_;
    if (style == platform::kYesNo) {
      const bool yes = text == kForceQuestion && forceMarc8_;
      err_ << "corvex: " << WellFormedUtf8(text) << ' ' << (yes ? "Yes" : "No") << '\n';
      return yes ? platform::kAnswerYes : platform::kAnswerNo;
    }
    // A message of several lines (joined by CR LF) is said line by line.
    const std::string said = WellFormedUtf8(text);
    std::size_t at = 0;
    for (std::size_t end; (end = said.find("\r\n", at)) != std::string::npos; at = end + 2)
      err_ << "corvex: " << std::string_view(said).substr(at, end - at) << '\n';
    err_ << "corvex: " << std::string_view(said).substr(at) << '\n';
    return style == platform::kOkCancel ? platform::kAnswerCancel : platform::kAnswerOk;
  }
  int count() const { return count_; }

 private:
  std::ostream& err_;
  bool forceMarc8_;
  int count_ = 0;
};

// An interrupt; a termination or hangup ends the run as a termination.
extern "C" void onInterrupt(int signal) {
  platform::requestStop(signal == SIGINT ? platform::StopCause::Interrupt : platform::StopCause::Termination);
}

// A database that answers neither a statement nor its cancellation, or a sign-on or sign-off
// given up: the batch program cannot end its run in order, so it ends the run's files as they
// stand and the process with the reason (exit status 1).
extern "C" void onUnansweredDatabase(const char* text) {
  std::string problems;
  const std::optional<std::string> report = AbandonRun(text, &problems);
  // Without a report, what became of the problems file is said here.
  const std::string line = std::string("corvex: ") + text +
                           (!report          ? "; the program ends.\n"
                            : report->empty() ? problems + "; the run ends without its report.\n"
                                              : "; the run ends at once.\ncorvex: Report: " + *report + "\n");
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  std::_Exit(1);
}

struct UnansweredHandlerInstalled {
  UnansweredHandlerInstalled() { TolbinerDllClass6::setUnansweredHandler(onUnansweredDatabase); }
  ~UnansweredHandlerInstalled() { TolbinerDllClass6::setUnansweredHandler(nullptr); }
};

// Progress texts on standard error, "Read: n" at most once a second and at the end.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(std::ostream& err) : err_(err) {}
  void attach(frmTamberSplash& splash) {
    splash.labelChanged = [this, &splash](const platform::ControlState& label, const std::string& text) {
      if (&label == &splash.lblProcessingStepText) {
        if (text == "Preparing report" && !lastRead_.empty()) printRead();
        err_ << "corvex: " << text << '\n';
      } else if (&label == &splash.lblRecordsRetrieved && !text.empty()) {
        lastRead_ = text;
        const std::uint32_t now = platform::tickCount();
        if (!printed_ || now - lastTick_ >= 1000) {
          printRead();
          lastTick_ = now;
          printed_ = true;
        }
      }
    };
  }

 private:
  void printRead() {
    std::string digits = lastRead_.substr(lastRead_.find(':') + 1);
    digits.erase(0, digits.find_first_not_of(' '));
    err_ << "corvex: Read: " << digits << '\n';
    lastRead_.clear();
  }
  std::ostream& err_;
  std::string lastRead_;
  std::uint32_t lastTick_ = 0;
  bool printed_ = false;
};

// The headless run's signals: interrupt, termination and hangup ask the run to stop; a closed
// pipe on standard error or output and the file-size limit fail the write, never the run
// (SIGPIPE and SIGXFSZ ignored: the write then fails with EPIPE or EFBIG).
struct BatchSignal {
  int number;
  void (*handler)(int);
};
const BatchSignal kBatchSignals[] = {{SIGINT, onInterrupt},  {SIGTERM, onInterrupt}, {SIGHUP, onInterrupt},
                                     {SIGPIPE, SIG_IGN}, {SIGXFSZ, SIG_IGN}};
constexpr std::size_t kBatchSignalCount = std::size(kBatchSignals);

// The handling above for the run's time; what was there before is put back.
struct SignalHandlers {
  using Handler = void (*)(int);
  Handler old[kBatchSignalCount];
  SignalHandlers() {
    for (std::size_t i = 0; i < kBatchSignalCount; ++i)
      old[i] = std::signal(kBatchSignals[i].number, kBatchSignals[i].handler);
  }
  ~SignalHandlers() {
    for (std::size_t i = 0; i < kBatchSignalCount; ++i) std::signal(kBatchSignals[i].number, old[i]);
  }
};

struct SinkInstalled {
  platform::MessageSink* previous;
  explicit SinkInstalled(platform::MessageSink* sink) : previous(platform::setMessageSink(sink)) {}
  ~SinkInstalled() { platform::setMessageSink(previous); }
};

}  // namespace

void KeepBatchSignalHandling() {
  for (const BatchSignal& signal : kBatchSignals) std::signal(signal.number, signal.handler);
}

bool IsBatchRequest(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments)
    if (a == kBatchSwitch) return true;
  return false;
}

ProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& arguments) {
  ProgramCommandLine line;
  const bool strict = IsBatchRequest(arguments);
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& a = arguments[k];
    if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a.rfind("-i", 0) == 0) {
      std::string value = a.substr(2);
      if (value.empty()) {
        if (k + 1 >= arguments.size() || arguments[k + 1].rfind('-', 0) == 0) {
          if (strict && line.error.empty()) line.error = "the option -i needs the name of a settings file";
          line.settingsGiven = true;
          continue;
        }
        value = arguments[++k];
      }
      value = platform::Trim(value);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = platform::Trim(value.substr(1, value.size() - 2));
      line.settingsGiven = true;
      line.settingsName = value;
    } else if (a != kBatchSwitch && line.unknownOption.empty()) {
      line.unknownOption = a;
      if (strict && line.error.empty()) line.error = "unknown option: " + a;
    }
  }
  return line;
}

std::string ProgramUsageText() {
  return "usage: corvex [-i SETTINGS-FILE]\n"
         "       corvex --batch [-i SETTINGS-FILE]\n"
         "       corvex --help\n"
         "Without --batch the main window opens. With --batch the run saved in the settings file\n"
         "(by default CorvexBasic.INI in the settings folder) is performed without a window;\n"
         "messages go to standard error. Exit status: 0 a normal end, 2 a normal end with records\n"
         "listed as severe format problems, 1 a run that could not start or ended early.\n";
}

std::string SourceSettingsRefusal(const std::string& settingsPath) {
  for (const auto& [key, readLength] : {std::pair{"SourceType", 15}, std::pair{"Type", 20}}) {
    const std::string value = platform::Trim(Ini::ReadIniKeyOrEmpty(settingsPath, "File", key, readLength));
    if (!value.empty() && (value.size() != 1 || value[0] < '0' || value[0] > '2'))
      return "The setting [File] " + std::string(key) + " of " + settingsPath + " has the value \"" + value +
             "\"; it must be 0, 1 or 2.";
  }
  // The time a database call may wait: whole seconds, as ReadSettings takes them.
  const std::string timeout = platform::Trim(Ini::ReadIniKeyOrEmpty(settingsPath, "Connection", "Timeout", 20));
  if (!timeout.empty() && (timeout.size() > 6 || timeout.find_first_not_of("0123456789") != std::string::npos))
    return "The setting [Connection] Timeout of " + settingsPath + " has the value \"" + timeout +
           "\"; it must be a whole number of seconds from 0 (no limit) to 999999.";
  return {};
}

namespace {

// The placeholders of the shipped settings templates (data/sample), which the sample's set-up
// fills in; any other "@WORD@" is a value's own text (a file "ids@2024@.txt").
constexpr std::string_view kTemplatePlaceholders[] = {"@DATA@", "@REPORTS@", "@VALIDATION@"};

// The template placeholder that comes first in the text; "" when none.
std::string placeholderIn(std::string_view text) {
  std::size_t first = std::string_view::npos;
  std::string_view found;
  for (const std::string_view mark : kTemplatePlaceholders) {
    const std::size_t at = text.find(mark);
    if (at < first) {
      first = at;
      found = mark;
    }
  }
  return std::string(found);
}

std::string placeholderRefusalOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = platform::Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      section = platform::Trim(trimmed.substr(1, trimmed.find(']') - 1));
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    const std::string mark = placeholderIn(std::string_view(trimmed).substr(equals + 1));
    if (!mark.empty())
      return "The setting [" + section + "] " + platform::Trim(trimmed.substr(0, equals)) + " of " + path +
             " still holds the placeholder " + mark + " of a template; write the value in its place.";
  }
  return {};
}

}  // namespace

std::string PlaceholderRefusal(const std::string& settingsPath) {
  std::string refusal = placeholderRefusalOf(settingsPath);
  if (refusal.empty()) refusal = placeholderRefusalOf(platform::resolveSettingsFile("wendv.ini"));
  return refusal;
}

std::string SettingsNameRefusal(const ProgramCommandLine& line) {
  if (!line.settingsGiven) return {};
  if (line.settingsName.empty()) return "The settings file name given with -i is empty.";
  const std::string path = platform::resolveSettingsFile(line.settingsName);
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  bool readable = probe != nullptr;
  if (probe) {
    readable = std::fgetc(probe) != EOF || !std::ferror(probe);
    std::fclose(probe);
  }
  return readable ? std::string() : "The settings file " + path + " is missing or cannot be read.";
}

std::string WindowStartRefusal(const std::vector<std::string>& arguments) {
  if (std::string refusal = SettingsNameRefusal(ReadProgramCommandLine(arguments)); !refusal.empty()) return refusal;
  const std::string settings = platform::resolveSettingsFile(SettingsFileFromCommandLine(ProgramArgumentText(arguments)));
  if (std::string refusal = SourceSettingsRefusal(settings); !refusal.empty()) return refusal;
  return PlaceholderRefusal(settings);
}

namespace {

int runBatchJob(const std::vector<std::string>& arguments, std::ostream& err,
                const std::function<void(ProgramState&)>& configure, std::ostream* out) {
  const ProgramCommandLine commandLine = ReadProgramCommandLine(arguments);
  if (commandLine.help) {  // the program's entry prints it on standard output before this
    err << ProgramUsageText();
    return 0;
  }
  if (!commandLine.error.empty()) {
    err << "corvex: " << commandLine.error << '\n' << ProgramUsageText();
    return 1;
  }
  if (const std::string refusal = SettingsNameRefusal(commandLine); !refusal.empty()) {
    err << "corvex: " << refusal << '\n';
    return 1;
  }
  const std::string argumentText = ProgramArgumentText(arguments);
  const std::string settingsName = SettingsFileFromCommandLine(argumentText);
  const std::string settingsPath = platform::resolveSettingsFile(settingsName);
  ProgramCommandLine implied;
  implied.settingsGiven = true;
  implied.settingsName = settingsName;
  if (const std::string refusal = SettingsNameRefusal(implied); !refusal.empty()) {
    err << "corvex: " << refusal << '\n';
    return 1;
  }
  if (const std::string refusal = SourceSettingsRefusal(settingsPath); !refusal.empty()) {
    err << "corvex: " << refusal << '\n';
    return 1;
  }
  if (const std::string refusal = PlaceholderRefusal(settingsPath); !refusal.empty()) {
    err << "corvex: " << refusal << '\n';
    return 1;
  }

  // The handler outlives the program's state, whose readers sign off when it ends.
  UnansweredHandlerInstalled unanswered;
  ProgramState program;
  const bool forceMarc8 =
      program.SharedRecord().IsTrue(Ini::ReadIniKeyOrEmpty(settingsPath, kBatchSection, kForceMarc8Key, 20));
  StandardErrorSink sink(err, forceMarc8);
  SinkInstalled installed(&sink);
  SignalHandlers signals;
  ProgressPrinter progress(err);
  program.progressWindowShown = [&progress](frmTamberSplash& splash) { progress.attach(splash); };
  progress.attach(program.ProgressWindow());
  program.performRun = [](ProgramState& p, frmTamberMain& f) { TamberMyCode::PerformRun(p, f); };

  if (configure) configure(program);
  frmTamberMain form(program);
  form.Form_Load(argumentText);
  const int tab = form.SSTab1.Tab();
  if ((tab == 0 || tab == 1) && platform::Trim(program.settings.fileName).empty()) {
    err << "corvex: Supply a file name: the setting [File] Name of " << settingsPath << " is empty.\n";
    return 1;
  }
  if (tab == 0 || tab == 1) form.txtInputFile[static_cast<std::size_t>(tab)].setText(program.settings.fileName);
  form.mnuPerform_Click();

  const RunOutcome& outcome = program.LastRun();
  if (outcome.status == RunOutcome::Status::NotRun) return 1;  // Perform refused (no file name)
  // How and when a run ended early; the error that ended it only when no message showed it.
  if (!outcome.endNote.empty()) err << "corvex: " << WellFormedUtf8(outcome.endNote) << '\n';
  std::vector<std::string> lines = RunEndLines(outcome);
  if (outcome.runErrorShown && !outcome.runErrorText.empty() && !lines.empty()) lines.erase(lines.begin());
  for (const std::string& line : lines) err << "corvex: " << line << '\n';
  // The path alone on standard output, for a script to take.
  if (out && !outcome.reportPath.empty()) *out << outcome.reportPath << '\n' << std::flush;
  return RunExitStatus(outcome);
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments, std::ostream& err,
             const std::function<void(ProgramState&)>& configure, std::ostream* out) {
  // Whatever escapes the run ends the program with a message, never with an abort.
  try {
    return runBatchJob(arguments, err, configure, out);
  } catch (const platform::Error& e) {
    err << "corvex: " << UnhandledErrorLine(e) << '\n';
  } catch (const std::exception& e) {
    err << "corvex: " << e.what() << '\n';
  } catch (...) {
    err << "corvex: The run ended on an unknown error.\n";
  }
  return 1;
}
