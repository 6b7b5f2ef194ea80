// How the program itself ends a run that is cut short, run as a process of its own on the
// sample data: a stop asked by a signal while it reads an input that never ends, signals that
// come while it ends, and the file-size limit of its files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sample_run_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How long the test waits for the program to reach a step or to end: what it waits for takes
// seconds at most (a whole sample run), also under the sanitizers; the limit only keeps a program
// that never gets there from hanging the test.
constexpr milliseconds kWaitAtMost{120000};

// The program as a child process: its standard error read through a pipe while it runs.
class ProgramProcess {
 public:
  // Runs the headless program on the settings of the run folder, under a file-size limit when
  // one is given; the signals the test's process ignores are not passed on.
  ProgramProcess(const std::string& run, const std::string& lsanSuppressions, rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<std::string> arguments = {CORVEX_PROGRAM_PATH, "--batch", "-i", run + "/settings/CorvexBasic.INI"};
    std::vector<std::string> environment = {"ODBCINI=" + run + "/odbc/odbc.ini", "ODBCSYSINI=" + run + "/odbc",
                                            "CORVEX_SETTINGS_DIR=" + run + "/settings",
                                            "LSAN_OPTIONS=suppressions=" + lsanSuppressions};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "ODBCINI" && name != "ODBCSYSINI" && name != "CORVEX_SETTINGS_DIR" && name != "LSAN_OPTIONS")
        environment.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeEnds[1], STDERR_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(number, SIG_DFL);
      if (fileSizeLimit != RLIM_INFINITY) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    error_ = pipeEnds[0];
  }
  ~ProgramProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (error_ >= 0) ::close(error_);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Reads standard error until it holds the text or the time is up.
  bool waitForError(const std::string& text, milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (err.find(text) == std::string::npos) {
      if (Clock::now() >= end || !readError(10)) return err.find(text) != std::string::npos;
    }
    return true;
  }
  void signal(int number) const { ::kill(pid_, number); }
  // The exit status; 128 + n when a signal n ended the process; -1 when it did not end in time
  // (it is then killed).
  int wait(milliseconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() >= end) return -1;
      readError(10);
    }
    ended_ = true;
    while (readError(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }

  std::string err;

 private:
  // False at the pipe's end (or when nothing came in the time given).
  bool readError(int waitMilliseconds) {
    pollfd watched{error_, POLLIN, 0};
    if (::poll(&watched, 1, waitMilliseconds) <= 0) return waitMilliseconds > 0;
    char buffer[4096];
    const ssize_t n = ::read(error_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int error_ = -1;
  bool ended_ = false;
};

class ProgramRunEnd : public sample_run::SampleRunFolder {
 protected:
  // The sample's settings and database in a run folder of the test's own.
  std::string prepare(const std::string& name) {
    const std::string run = folder_ + "/" + name;
    writeSettings(run);
    const sample_run::CommandOutcome made =
        runProgram(sample_run::shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " " + sample_run::shellQuoted(run + "/odbc"));
    EXPECT_EQ(made.status, 0) << made.output;
    return run;
  }
  // Sets "key=value" in the run's program settings (the key is in the sample's file).
  static void setKey(const std::string& run, const std::string& key, const std::string& value) {
    const std::string file = run + "/settings/CorvexBasic.INI";
    std::string text = sample_run::readAll(file);
    const std::size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = text.find_first_of("\r\n", at + 1);
    text.replace(at + 1, end - at - 1, key + "=" + value);
    sample_run::writeAll(file, text);
  }
  // A MARC-file run on /dev/zero, with the census of its character set or without.
  std::string readingZeros(bool census) {
    const std::string run = prepare(census ? "census" : "records");
    setKey(run, "SourceType", "1");
    setKey(run, "Name", "/dev/zero");
    setKey(run, "ForceCharSetInM", census ? "No" : "Yes");
    return run;
  }
  std::string lsan() const { return folder_ + "/lsan.supp"; }
  static std::string fileOf(const std::string& run, const std::string& ending) {
    return sample_run::readAll(sample_run::reportFile(run + "/reports", ending));
  }
};

// The census reads the whole file before the first record; with the character set forced the
// records are read. Either way SIGINT, SIGTERM and SIGHUP end the run at once, with its report.
TEST_F(ProgramRunEnd, AStopIsTakenWhileAnInputThatNeverEndsIsRead) {
  struct Signal {
    int number;
    const char* how;
  } signals[] = {{SIGINT, "interrupted"}, {SIGTERM, "terminated"}, {SIGHUP, "terminated"}};
  for (const bool census : {true, false}) {
    const std::string run = readingZeros(census);
    for (const Signal& s : signals) {
      SCOPED_TRACE(std::string(census ? "census, " : "records, ") + s.how + " " + std::to_string(s.number));
      fs::remove_all(run + "/reports");
      fs::create_directories(run + "/reports");
      ProgramProcess program(run, lsan());
      ASSERT_TRUE(program.waitForError("Force CharSetIn to 'M'?", kWaitAtMost)) << program.err;
      std::this_thread::sleep_for(milliseconds(100));  // well into the reading
      program.signal(s.number);
      EXPECT_EQ(program.wait(kWaitAtMost), 1) << program.err;
      const std::string report = fileOf(run, ".Report.txt");
      EXPECT_NE(report.find("Run ended early: " + std::string(s.how) + " after 0 records read\r\n"), std::string::npos)
          << report << program.err;
    }
  }
}

// INT, then INT and TERM within a few milliseconds once the run ends (it has taken the first:
// signals sent together may be taken side by side by two of the program's threads, in either
// order); the status is the run's, whatever arrives then.
TEST_F(ProgramRunEnd, SignalsWhileTheRunEndsLeaveItsStatus) {
  const std::string run = readingZeros(false);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(run + "/reports");
    fs::create_directories(run + "/reports");
    ProgramProcess program(run, lsan());
    ASSERT_TRUE(program.waitForError("Retrieving records", kWaitAtMost)) << program.err;
    program.signal(SIGINT);
    ASSERT_TRUE(program.waitForError("Preparing report", kWaitAtMost)) << program.err;
    program.signal(SIGINT);
    std::this_thread::sleep_for(milliseconds(4));
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(kWaitAtMost), 1) << program.err;
    const std::string report = fileOf(run, ".Report.txt");
    EXPECT_NE(report.find("Run ended early: interrupted after 0 records read\r\n"), std::string::npos)
        << report << program.err;
  }
}

// Under a file-size limit the writes fail as on a full disk (no SIGXFSZ end): the problems file
// keeps whole blocks of the full run's file and ends with its cut line, within the limit; the
// report says why, with status 1.
TEST_F(ProgramRunEnd, AFileSizeLimitEndsTheRunAsAFullDisk) {
  const std::string run = prepare("limit");
  const std::string ending = ".VerificationAndValidationProblems.txt";
  std::string full;
  {
    ProgramProcess program(run, lsan());
    ASSERT_EQ(program.wait(kWaitAtMost), 0) << program.err;
    full = fileOf(run, ending);
  }
  for (const rlim_t limit : {rlim_t{1500}, rlim_t{2500}}) {
    SCOPED_TRACE(limit);
    ASSERT_GT(full.size(), limit);
    fs::remove_all(run + "/reports");
    fs::create_directories(run + "/reports");
    ProgramProcess program(run, lsan(), limit);
    EXPECT_EQ(program.wait(kWaitAtMost), 1) << program.err;
    const std::string problems = fileOf(run, ending);
    EXPECT_LE(problems.size(), limit);
    const std::size_t cut = problems.rfind("Cut short: Disk full: ");
    ASSERT_NE(cut, std::string::npos) << problems;
    EXPECT_NE(problems.find(" (" + std::string(std::strerror(EFBIG)) + ")", cut), std::string::npos) << problems;
    EXPECT_EQ(problems.find("\r\n", cut), problems.size() - 2) << "the cut line ends the file";
    const std::string kept = problems.substr(0, cut);
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "whole blocks of the full run";
    EXPECT_TRUE(kept.empty() || kept.ends_with("\r\n\r\n")) << kept;
    const std::string report = fileOf(run, ".Report.txt");
    EXPECT_NE(report.find("Error 61 (Corvex): Disk full: "), std::string::npos) << report << program.err;
    EXPECT_NE(report.find("Run ended early: stopped by an error"), std::string::npos) << report;
  }
}

}  // namespace
