#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_main.h"
#include "app/run_report.h"
#include "batch_run_support.h"
#include "platform/call_watch.h"

namespace {

struct Headless {
  int status;
  std::string err;
  std::string out;
};

class BatchMainTest : public BatchRunTest {
 protected:
  Headless run(const std::vector<std::string>& arguments, const std::function<void(ProgramState&)>& configure = {}) {
    std::ostringstream err, out;
    const int status = RunBatch(arguments, err, configure, &out);
    return {status, err.str(), out.str()};
  }
  void source(int type, const std::string& file) {
    setKey("File", "SourceType", std::to_string(type));
    setKey("File", "Name", file);
    setKey("File", "Type", "1");
  }
  // The sample's two novels as a plain MARC file, with `middle` between them.
  std::string novelsAround(const std::string& middle) {
    const auto novels = sampledb::ReadRecordFile(std::string(CORVEX_DATA_DIR) + "/samples/two-novels.mrc");
    return novels[0] + middle + novels[1];
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A book record with the given 001 and a title of `titleLength` octets.
std::string bookRecord(const std::string& id, std::size_t titleLength = 20) {
  return sampledb::MakeRecord("00000nam a2200000 a 4500", {{"001", id},
                                                          {"008", std::string(40, ' ')},
                                                          {"245", "10\x1F" "a" + std::string(titleLength, 't') + "."}});
}

std::string withDeclaredLength(std::string record, std::size_t length) {
  record.replace(0, 5, std::to_string(100000 + length).substr(1));
  return record;
}

TEST_F(BatchMainTest, BadInputGivesAMessageAndAStatus) {
  const auto novels = sampledb::ReadRecordFile(std::string(CORVEX_DATA_DIR) + "/samples/two-novels.mrc");
  std::string broken = novels[0];
  broken.replace(12, 5, "00030");  // a base address that ends no directory
  const std::string brokenFile = writeFile("broken.mrc", novelsAround(broken));
  const std::string cutFile = writeFile("cut.mrc", novels[0] + novels[1].substr(0, 300));
  // A record cut short with a good one after it.
  const std::string cutInsideFile = writeFile("cut-inside.mrc", novels[0] + novels[1].substr(0, 400) + novels[0]);
  const std::string ids = writeFile("ids.txt", std::to_string(sampledb::kNovelId) + "\r\nabc\r\n");

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int sourceType;
    std::string file;
    int status;
    std::vector<std::string> messages;
    std::vector<std::string> reportLines;
  } cases[] = {
      {"missing settings file", {"--batch", "-i", path("none.ini")}, 0, "", 1, {"none.ini"}, {}},
      {"missing ID file", {"--batch"}, 0, path("none.txt"), 1,
       {"Error opening your input file: File not found: " + path("none.txt") + "\n"},
       {"Error opening your input file: File not found: " + path("none.txt")}},
      {"missing MARC file", {"-i", "CorvexBasic.INI", "--batch"}, 1, path("none.mrc"), 1,
       {"Error opening your input file: File not found: " + path("none.mrc") + "\n"},
       {"Error opening your input file: File not found: " + path("none.mrc")}},
      {"broken record between good ones", {"--batch"}, 1, brokenFile, 2,
       {"severe format problems"},
       {"       3 records read", "These records contain severe format problems",
        std::to_string(sampledb::kNovelId) +
            "\tInvalid property value: Directory does not end with end-of-field character (record 2 of the file, "
        "at octet " + std::to_string(novels[0].size()) + ")"}},
      {"truncated record between good ones", {"--batch"}, 1, cutInsideFile, 2,
       {"severe format problems"},
       {"       3 records read", "These records contain severe format problems",
        std::to_string(sampledb::kBranchNovelId) +
            "\tInvalid property value: Record length in leader does not match actual record length (record 2 of "
        "the file, at octet " + std::to_string(novels[0].size()) + ")\r\n"}},
      {"truncated last record", {"--batch"}, 1, cutFile, 2,
       {"severe format problems"},
       {"       2 records read", "These records contain severe format problems",
        std::to_string(sampledb::kBranchNovelId) +
            "\tInvalid property value: Record length in leader does not match actual record length (record 2 of "
        "the file, at octet " + std::to_string(novels[0].size()) + ")\r\n"}},
      {"ID that is no number", {"--batch"}, 0, ids, 2, {"severe format problems"},
       {"       2 records read", "abc\tType mismatch"}},
      {"no file name", {"--batch"}, 0, "", 1, {"Supply a file name"}, {}},
      {"normal run", {"--batch"}, 0, writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n"), 0,
       {"Retrieving records", "Read: 1", "Preparing report"}, {"       1 records read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    source(c.sourceType, c.file);
    const Headless h = run(c.arguments);
    EXPECT_EQ(h.status, c.status) << h.err;
    for (const std::string& m : c.messages) EXPECT_TRUE(has(h.err, m)) << h.err;
    if (c.reportLines.empty()) {
      EXPECT_TRUE(std::filesystem::is_empty(reports));
      EXPECT_EQ(h.out, "");
      continue;
    }
    EXPECT_TRUE(has(h.err, "Report: " + reports + "Corvex.20101207.143005.Report.txt")) << h.err;
    // The path alone on standard output.
    EXPECT_EQ(h.out, reports + "Corvex.20101207.143005.Report.txt\n");
    for (const std::string& line : c.reportLines) EXPECT_TRUE(has(report(), line + "\r\n")) << report();
  }
}

TEST_F(BatchMainTest, AFileWithoutAnyMarcRecordSaysSoAndFails) {
  // A binary file with digits, but never five in a row.
  std::string binary = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 4096 >>\nstream\n";
  std::uint32_t seed = 7;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char octet = static_cast<char>(seed >> 24);
    binary += octet >= '0' && octet <= '9' ? 'x' : octet;
  }
  binary += "\nendstream\nendobj\ntrailer << /Size 1 >>\n%%EOF\n";
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"text", "Dear colleague,\r\nhere is the list of 2024 for the 3rd floor.\r\n" + std::string(400, '.') + "\r\n"},
      {"binary", binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextRun();
    const std::string file = writeFile("input.mrc", c.content);
    source(1, file);
    const Headless h = run({"--batch"});
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_EQ(occurrences(h.err, "No MARC record found"), 1u) << h.err;
    EXPECT_TRUE(has(h.err, "corvex: No MARC record found in " + file + "\n")) << h.err;
    EXPECT_TRUE(has(report(), "       0 records read\r\n")) << report();
    EXPECT_TRUE(has(report(), "No MARC record found in " + file + "\r\n")) << report();
  }
}

TEST_F(BatchMainTest, ARecordWhoseLengthUnderstatesItIsListedOnceAndTheOthersAreChecked) {
  // A record with digits in its text, its length one octet short or far too short.
  const std::string good1 = bookRecord("1001"), good2 = bookRecord("1002");
  const std::string middle = sampledb::MakeRecord(
      "00000nam a2200000 a 4500",
      {{"001", "12345"},
       {"008", std::string(40, ' ')},
       {"245", "10\x1F" "aPart 00123 of 12345 " + std::string(3000, 'm')}});
  for (const std::size_t declared : {middle.size() - 1, std::size_t{300}}) {
    SCOPED_TRACE(declared);
    nextRun();
    source(1, writeFile("lengths.mrc", good1 + withDeclaredLength(middle, declared) + "\r\n" + good2));
    const Headless h = run({"--batch"});
    EXPECT_EQ(h.status, 2) << h.err;
    const std::string text = report();
    EXPECT_TRUE(has(text, "       3 records read\r\n")) << text;
    EXPECT_EQ(occurrences(text, "\tInvalid property value"), 1u) << text;
    EXPECT_TRUE(has(text, "These records contain severe format problems\r\n12345\tInvalid property value: Record "
                          "length in leader does not match actual record length: declared length " +
                              std::to_string(declared) + ", actual length " + std::to_string(middle.size()) +
                              " (record 2 of the file, at octet " + std::to_string(good1.size()) + ")\r\n"))
        << text;
  }
  // Both good records were checked.
  nextRun();
  std::vector<std::string> checked;
  run({"--batch"}, [&checked](ProgramState& p) {
    auto checks = std::make_unique<NotingChecks>();
    checks->onRecord = [&checked](BatchRun& r) { checked.push_back(r.RecordIdText()); };
    p.recordChecks = std::move(checks);
  });
  EXPECT_EQ(checked, (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(BatchMainTest, ARecordWithoutTerminatorAtTheEndIsListedOnce) {
  const std::string good = bookRecord("1001");
  std::string last = withDeclaredLength(bookRecord("777", 200), 100);
  last.pop_back();
  source(1, writeFile("open.mrc", good + last));
  const Headless h = run({"--batch"});
  EXPECT_EQ(h.status, 2) << h.err;
  EXPECT_TRUE(has(report(), "       2 records read\r\n")) << report();
  EXPECT_TRUE(has(report(), "\r\n777\tInvalid property value: Record does not end with end-of-record character: "
                            "declared length 100, actual length " + std::to_string(last.size()) +
                                " (record 2 of the file, at octet " + std::to_string(good.size()) + ")\r\n"))
      << report();
}

TEST_F(BatchMainTest, TheCommandLineIsReadStrictly) {
  const std::string settings = path("CorvexBasic.INI");
  const std::string blank = path("my settings.ini");
  source(0, writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n"));
  std::filesystem::copy_file(settings, blank);
  setKey("File", "Name", writeFile("two.txt", std::to_string(sampledb::kNovelId) + "\r\n96000001\r\n"), blank);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;
    bool usage;
  } cases[] = {
      {"unknown option", {"--batch", "--frobnicate"}, 1, "corvex: unknown option: --frobnicate\n", true},
      {"stray argument", {"--batch", "extra.ini"}, 1, "corvex: unknown option: extra.ini\n", true},
      {"-i without a value", {"--batch", "-i"}, 1, "corvex: the option -i needs the name of a settings file\n", true},
      {"-i followed by an option", {"-i", "--batch"}, 1, "corvex: the option -i needs the name of a settings file\n",
       true},
      {"empty name", {"--batch", "-i", ""}, 1, "corvex: The settings file name given with -i is empty.\n", false},
      {"quotes around nothing", {"--batch", "-i", "\"\""}, 1,
       "corvex: The settings file name given with -i is empty.\n",
       false},
      {"unreadable name", {"--batch", "-i", path("sub")}, 1, "corvex: The settings file " + path("sub") +
                                                                   " is missing or cannot be read.\n", false},
      {"attached name", {"--batch", "-i" + settings}, 0, "Report: ", false},
      {"quoted name with a blank", {"--batch", "-i", "\"" + blank + "\""}, 0, "Report: ", false},
  };
  std::filesystem::create_directories(path("sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextRun();
    const Headless h = run(c.arguments);
    EXPECT_EQ(h.status, c.status) << h.err;
    EXPECT_TRUE(has(h.err, c.message)) << h.err;
    EXPECT_EQ(has(h.err, "usage: corvex"), c.usage) << h.err;
  }
  // The quoted name was the file the run read.
  EXPECT_TRUE(has(report(), "       2 records read\r\n")) << report();
}

TEST_F(BatchMainTest, OutOfRangeSourceOrRecordTypeIsRefusedWithTheSetting) {
  for (const auto& [setting, value] : {std::pair{"SourceType", "7"}, std::pair{"Type", "3"}, std::pair{"Type", "-1"}}) {
    SCOPED_TRACE(setting);
    source(0, writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n"));
    setKey("File", setting, value);
    const Headless h = run({"--batch"});
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_TRUE(has(h.err, "corvex: The setting [File] " + std::string(setting) + " of " + path("CorvexBasic.INI") +
                               " has the value \"" + value + "\"; it must be 0, 1 or 2.\n"))
        << h.err;
    EXPECT_TRUE(std::filesystem::is_empty(reports));
  }
}

// A time limit that is not whole seconds is refused with its key, never taken as the default;
// whole seconds (0: no limit) and a blank value (the default) run.
TEST_F(BatchMainTest, ATimeoutThatIsNoWholeNumberOfSecondsIsRefusedWithTheSetting) {
  source(0, writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n"));
  for (const char* value : {"abc", "-1", "1.5", "60s", "1000000"}) {
    SCOPED_TRACE(value);
    nextRun();
    setKey("Connection", "Timeout", value);
    const Headless h = run({"--batch"});
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_EQ(h.err, "corvex: The setting [Connection] Timeout of " + path("CorvexBasic.INI") + " has the value \"" +
                         value + "\"; it must be a whole number of seconds from 0 (no limit) to 999999.\n");
    EXPECT_TRUE(std::filesystem::is_empty(reports));
  }
  for (const char* value : {"0", " 30 ", ""}) {
    SCOPED_TRACE(value);
    nextRun();
    setKey("Connection", "Timeout", value);
    EXPECT_EQ(run({"--batch"}).status, 0);
  }
}

TEST_F(BatchMainTest, AnUnfilledTemplatePlaceholderIsRefusedWithItsSetting) {
  const std::string shared = readFile("wendv.ini");
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
    const char* mark;
  } cases[] = {
      {"CorvexBasic.INI", "Folders", "FolderForReports", "@REPORTS@/", "@REPORTS@"},
      {"CorvexBasic.INI", "File", "Name", "@DATA@/sample/sample-ids.txt", "@DATA@"},
      {"wendv.ini", "Files", "ValidationFiles", "@VALIDATION@/", "@VALIDATION@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    source(0, writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n"));
    setKey("Folders", "FolderForReports", reports);
    writeFile("wendv.ini", shared);
    setKey(c.section, c.key, c.value, c.file);
    const Headless h = run({"--batch"});
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_EQ(h.err, "corvex: The setting [" + std::string(c.section) + "] " + c.key + " of " + path(c.file) +
                         " still holds the placeholder " + c.mark + " of a template; write the value in its place.\n");
    EXPECT_TRUE(std::filesystem::is_empty(reports));
    EXPECT_FALSE(std::filesystem::exists(path("@REPORTS@")));
  }
  // An address with "@", or a word between two that no template uses, is no placeholder.
  writeFile("wendv.ini", shared);
  setKey("Miscellaneous", "Contact", "cat@example.org, @ home@");
  EXPECT_EQ(PlaceholderRefusal(path("CorvexBasic.INI")), "");
  const std::string ids = writeFile("ids@2024@.txt", std::to_string(sampledb::kNovelId) + "\r\n");
  source(0, ids);
  setKey("Miscellaneous", "Note", "@TODO@ @DATA_2@");
  EXPECT_EQ(PlaceholderRefusal(path("CorvexBasic.INI")), "");
  const Headless h = run({"--batch"});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_NE(report().find("       1 records read\r\n"),
            std::string::npos)
      << h.err;
}

TEST_F(BatchMainTest, ErrorsNameTheirCauseOnce) {
  const std::string ids = writeFile("good.txt", std::to_string(sampledb::kNovelId) + "\r\n");
  // A named reports folder that does not exist is made.
  source(0, ids);
  const std::string made = path("new reports/run") + "/";
  setKey("Folders", "FolderForReports", made);
  Headless h = run({"--batch"});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_TRUE(std::filesystem::exists(made + "Corvex." + std::string(kStamp) + ".Report.txt")) << h.err;
  // One that cannot be made is named.
  writeFile("plain-file", "x");
  setKey("Folders", "FolderForReports", path("plain-file") + "/reports/");
  h = run({"--batch"});
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_TRUE(has(h.err, "the reports folder " + path("plain-file") + "/reports/ does not exist and cannot be made"))
      << h.err;
  EXPECT_EQ(occurrences(h.err, "cannot be made"), 1u) << h.err;
  setKey("Folders", "FolderForReports", reports);

  // An empty data-source name is named as the setting.
  setKey("Connection", "DSN", "");
  h = run({"--batch"});
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_EQ(occurrences(h.err, "Invalid value for ConnectionDSN property"), 1u) << h.err;
  EXPECT_TRUE(has(h.err, "the setting [Connection] DSN of " + path("CorvexBasic.INI") + " is empty")) << h.err;

  // An empty sign-on or password is named as the setting.
  for (const auto& [key, words] : {std::pair{"UID", "No UID supplied"}, std::pair{"PWD", "No PWD supplied"}}) {
    SCOPED_TRACE(key);
    nextRun();
    setKey("Connection", "DSN", dsn);
    setKey("Read", key, "");
    h = run({"--batch"});
    setKey("Read", key, std::string(key) == "UID" ? "reader" : "dummy");
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_TRUE(has(h.err, std::string(words) + ": the setting [Read] " + key + " of " + path("CorvexBasic.INI") +
                               " is empty\n"))
        << h.err;
    EXPECT_TRUE(has(report(), std::string(words) + ": the setting [Read] " + key)) << report();
  }

  // A data source that does not exist: its error once, with its name.
  nextRun();
  setKey("Connection", "DSN", "NoSuchSource");
  h = run({"--batch"});
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_TRUE(has(h.err, "NoSuchSource")) << h.err;
  EXPECT_EQ(occurrences(h.err, "corvex: Error "), 1u) << h.err;

  // A settings file without a file name says which setting is empty.
  setKey("Connection", "DSN", dsn);
  setKey("File", "Name", "");
  h = run({"--batch"});
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_EQ(h.err,
            "corvex: Supply a file name: the setting [File] Name of " + path("CorvexBasic.INI") + " is empty.\n");
}

TEST_F(BatchMainTest, AnInterruptOrTerminationStillWritesTheReportAndSaysSo) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n96000004\r\n96000005\r\n96000006\r\n"
                                 "96000007\r\n96000008\r\n"));
  for (const auto& [signal, how] :
       {std::pair{SIGINT, "interrupted"}, std::pair{SIGTERM, "terminated"}, std::pair{SIGHUP, "terminated"}}) {
    SCOPED_TRACE(how);
    nextRun();
    platform::clearStop();
    const Headless h = run({"--batch"}, [signal = signal](ProgramState& p) {
      auto checks = std::make_unique<NotingChecks>();
      checks->onRecord = [signal](BatchRun& run) {
        if (run.Counts().recordsRead == 3) std::raise(signal);
      };
      p.recordChecks = std::move(checks);
    });
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_TRUE(has(report(), "       3 records read\r\n\r\n\r\nRun ended early: " + std::string(how) +
                                  " after 3 records read\r\n"))
        << report();
    EXPECT_TRUE(has(h.err, "Report: ")) << h.err;
    EXPECT_TRUE(has(h.err, "corvex: Run ended early: " + std::string(how) + " after 3 records read\n")) << h.err;
  }
}

// Standard error on a pipe whose reader has gone: SIGPIPE and the failed writes leave the run whole.
TEST_F(BatchMainTest, AClosedPipeOnStandardErrorNeverEndsTheRun) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n96000004\r\n"));
  struct ClosedPipe : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
  } closed;
  std::ostream err(&closed);
  platform::clearStop();
  const int status = RunBatch({"--batch"}, err, [](ProgramState& p) {
    auto checks = std::make_unique<NotingChecks>();
    checks->onRecord = [](BatchRun& run) {
      if (run.Counts().recordsRead == 2) std::raise(SIGPIPE);
    };
    p.recordChecks = std::move(checks);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(has(report(), "       4 records read\r\n")) << report();
  EXPECT_FALSE(has(report(), "Run ended early")) << report();
}

// The report's disk full: said in the system's words, no partial report left, and how far the
// run got.
TEST_F(BatchMainTest, AFullDiskIsSaidAndLeavesNoPartialReport) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n"));
  const NewFileOpener previous = SetNewFileOpener([](const std::string& path) -> std::FILE* {
    std::FILE* made = std::fopen(path.c_str(), "wbx");
    if (made == nullptr || path.size() < 11 || path.compare(path.size() - 11, 11, ".Report.txt") != 0) return made;
    std::fclose(made);
    return std::fopen("/dev/full", "wb");
  });
  const Headless h = run({"--batch"});
  SetNewFileOpener(previous);
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_TRUE(has(h.err, "corvex: The report could not be written: Disk full: " + reports + "Corvex." + kStamp +
                             ".Report.txt (" + std::strerror(ENOSPC) + ")\n"))
      << h.err;
  EXPECT_TRUE(has(h.err, "corvex: Run ended early: stopped by an error after 3 records read\n")) << h.err;
  EXPECT_FALSE(exists(".Report.txt"));
}

// A database that answers neither a statement nor its cancellation: the process ends at once
// with status 1, the reason and the report's path on standard error; the report, made empty at
// the start, says why and how far the run got. The run goes on in a child process, whose reports
// folder this process names through the environment.
// A report that was written into a file no longer in the reports folder (the folder removed or
// moved during the run) is an error: no report is named, and the status is 1.
TEST_F(BatchMainTest, AReportsFolderGoneDuringTheRunLeavesNoReportNamed) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n"));
  const std::string folder = reports.substr(0, reports.size() - 1);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"removed", [&] { std::filesystem::remove_all(folder); }},
      {"moved", [&] { std::filesystem::rename(folder, folder + ".moved"); }},
  };
  for (const auto& [name, take] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(folder + ".moved");
    nextRun();
    const Headless h = run({"--batch"}, [&take = take](ProgramState& p) {
      auto checks = std::make_unique<NotingChecks>();
      checks->onRecord = [&take](BatchRun& run) {
        if (run.Counts().recordsRead == 2) take();
      };
      p.recordChecks = std::move(checks);
    });
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_TRUE(has(h.err, "corvex: The report could not be written: Path/File access error: " + reports + "Corvex." +
                               kStamp + ".Report.txt (" + std::string(kFileLeftItsPath) + ")\n"))
        << h.err;
    EXPECT_FALSE(has(h.err, "Report: ")) << h.err;
    EXPECT_EQ(h.out, "");
  }
  std::filesystem::remove_all(folder + ".moved");
}

// The file-size limit fails the report's write as a full disk does (SIGXFSZ would end the
// process, the test's with it); the report that could not be written whole is not left.
TEST_F(BatchMainTest, TheFileSizeLimitIsAFullDisk) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n"));
  rlimit kept{};
  ::getrlimit(RLIMIT_FSIZE, &kept);
  const Headless h = run({"--batch"}, [&](ProgramState& p) {
    auto checks = std::make_unique<NotingChecks>();
    checks->onRecord = [&](BatchRun& run) {
      if (run.Counts().recordsRead != 3) return;
      rlimit small = kept;
      small.rlim_cur = 16;
      ::setrlimit(RLIMIT_FSIZE, &small);
    };
    p.recordChecks = std::move(checks);
  });
  ::setrlimit(RLIMIT_FSIZE, &kept);
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_TRUE(has(h.err, "corvex: The report could not be written: Disk full: " + reports + "Corvex." + kStamp +
                             ".Report.txt (" + std::strerror(EFBIG) + ")\n"))
      << h.err;
  EXPECT_FALSE(exists(".Report.txt"));
}

// The program's entry keeps the headless handling of signals to the end of the process: a
// signal that comes after the run (while the program ends) asks for a stop and ends nothing; a
// RunBatch alone puts back what it found.
TEST_F(BatchMainTest, SignalsAfterTheRunEndNothingOnceTheHandlingIsKept) {
  source(0, writeFile("ids.txt", "96000001\r\n"));
  const int numbers[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  struct sigaction saved[std::size(numbers)];
  for (std::size_t i = 0; i < std::size(numbers); ++i) ::sigaction(numbers[i], nullptr, &saved[i]);
  for (const int number : numbers) std::signal(number, SIG_DFL);
  EXPECT_EQ(run({"--batch"}).status, 0);
  for (const int number : numbers) {
    struct sigaction now {};
    ::sigaction(number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
  }
  KeepBatchSignalHandling();
  EXPECT_EQ(run({"--batch"}).status, 0);
  for (const int number : numbers) {
    platform::clearStop();
    std::raise(number);  // the test's process goes on
    EXPECT_EQ(platform::stopRequested(), number != SIGPIPE && number != SIGXFSZ) << number;
  }
  platform::clearStop();
  for (std::size_t i = 0; i < std::size(numbers); ++i) ::sigaction(numbers[i], &saved[i], nullptr);
}

TEST_F(BatchMainTest, AFrozenDatabaseEndsTheProcessWithATrueReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kFolderVariable = "CORVEX_TEST_FROZEN_RUN_REPORTS";
  if (std::getenv(kFolderVariable) == nullptr) ::setenv(kFolderVariable, reports.c_str(), 1);
  const std::string folder = std::getenv(kFolderVariable);
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n"));
  setKey("Folders", "FolderForReports", folder);
  const std::string why = "The database answers neither the statement nor its cancellation after the time limit";
  const std::string ownFolder = path("");
  // The child's temporary folders (its own, its sample database's) go into this test's folder,
  // since the child ends without its tear-down.
  const ScopedEnvironmentVariable childTemp("TMPDIR", folder_.string());
  EXPECT_EXIT(run({"--batch"},
                  [why, ownFolder](ProgramState& p) {
                    auto checks = std::make_unique<NotingChecks>();
                    checks->onRecord = [why, ownFolder](BatchRun& run) {
                      if (run.RecordIdText() != "96000002") return;
                      // The child's own folder: it ends without its tear-down.
                      std::filesystem::remove_all(ownFolder);
                      // A call whose cancellation does nothing: the watchdog reports it unanswered
                      // (the grace, a few seconds, after its limit), long before the call is back.
                      static const std::string text = why;
                      platform::CallWatch watch([](void*) {}, nullptr, std::chrono::milliseconds(10),
                                                {text.c_str(), text.c_str()});
                      std::this_thread::sleep_for(std::chrono::minutes(2));
                    };
                    p.recordChecks = std::move(checks);
                  }),
              ::testing::ExitedWithCode(1),
              "corvex: " + why + "; the run ends at once.\ncorvex: Report: " + folder + "Corvex\\." + kStamp +
                  "\\.Report\\.txt\n");
  ::unsetenv(kFolderVariable);
  const std::string text = report();
  EXPECT_TRUE(has(text, "       1 records read\r\n")) << text;
  EXPECT_TRUE(has(text, EndedEarlyLine("stopped by an error", 1) + "\r\n\r\n" + why +
                            "\r\nRecord in hand, not checked: 96000002\r\n"))
      << text;
}

// A termination while the sign-on waits (the library database locked by another session, no
// time limit): the sign-on cannot be cancelled, so the process ends at once, status 1, with the
// reason and the report's path on standard error; the report, made then, says how the run ended.
// The run goes on in a child process, whose reports folder this process names through the
// environment.
TEST_F(BatchMainTest, ATerminationDuringAHungSignOnEndsTheProcessAtOnceWithItsReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kFolderVariable = "CORVEX_TEST_HUNG_SIGN_ON_REPORTS";
  if (std::getenv(kFolderVariable) == nullptr) ::setenv(kFolderVariable, reports.c_str(), 1);
  const std::string folder = std::getenv(kFolderVariable);
  source(0, writeFile("ids.txt", "96000001\r\n"));
  setKey("Folders", "FolderForReports", folder);
  setKey("Connection", "Timeout", "0");
  const std::string why = "The database had not answered the sign-on when the run was asked to stop";
  const std::string ownFolder = path("");
  sampledb::RunScript(db->writer(), "BEGIN EXCLUSIVE;");
  // The child's temporary folders (its own, its sample database's) go into this test's folder,
  // since the child ends without its tear-down.
  const ScopedEnvironmentVariable childTemp("TMPDIR", folder_.string());
  EXPECT_EXIT(
      {
        const std::string madeBeforeTheSignOn = folder + "Corvex." + kStamp + ".Authority.mrc";
        std::thread([this, ownFolder, madeBeforeTheSignOn] {
          // The run reaches the sign-on in a moment; the limit only keeps a run that never does
          // from hanging the test.
          for (int wait = 0; wait < 2400 && !std::filesystem::exists(madeBeforeTheSignOn); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          std::filesystem::remove_all(ownFolder);  // the child's own folder: it ends without its tear-down
          std::raise(SIGTERM);
          // A sign-on that did not take the stop fails the test rather than wait for ever.
          std::this_thread::sleep_for(std::chrono::minutes(1));
          sampledb::RunScript(db->writer(), "COMMIT;");
        }).detach();
        run({"--batch"});
      },
      ::testing::ExitedWithCode(1),
      "corvex: " + why + "; the run ends at once.\ncorvex: Report: " + folder + "Corvex\\." + kStamp +
          "\\.Report\\.txt\n");
  sampledb::RunScript(db->writer(), "COMMIT;");
  ::unsetenv(kFolderVariable);
  const std::string text = report();
  EXPECT_TRUE(has(text, "       0 records read\r\n")) << text;
  EXPECT_TRUE(has(text, EndedEarlyLine("terminated", 0) + "\r\n\r\n" + why + "\r\n")) << text;
}

TEST_F(BatchMainTest, WhateverEscapesEndsWithAMessageAndStatusOne) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n"));
  // A standard exception out of a record step: the report is written with it.
  Headless h = run({"--batch"}, [](ProgramState& p) {
    auto checks = std::make_unique<NotingChecks>();
    checks->onRecord = [](BatchRun&) { throw std::bad_alloc(); };
    p.recordChecks = std::move(checks);
  });
  EXPECT_EQ(h.status, 1) << h.err;
  EXPECT_TRUE(has(h.err, "corvex: Error 7 (Corvex): Out of memory\n")) << h.err;
  EXPECT_TRUE(has(report(), "Error 7 (Corvex): Out of memory\r\n")) << report();
  // Anything out of the program itself.
  h = run({"--batch"}, [](ProgramState& p) {
    p.performRun = [](ProgramState&, frmTamberMain&) { throw std::runtime_error("escaped"); };
  });
  EXPECT_EQ(h.status, 1);
  EXPECT_TRUE(has(h.err, "corvex: escaped\n")) << h.err;
  h = run({"--batch"}, [](ProgramState& p) {
    p.performRun = [](ProgramState&, frmTamberMain&) { platform::raise(91, "Corvex", "no object"); };
  });
  EXPECT_EQ(h.status, 1);
  EXPECT_TRUE(has(h.err, "corvex: Error 91 (Corvex): no object\n")) << h.err;
}

TEST_F(BatchMainTest, ForcingMarc8IsASetting) {
  source(1, std::string(CORVEX_DATA_DIR) + "/samples/two-novels.mrc");
  Headless h = run({"--batch"});
  EXPECT_TRUE(has(h.err, "Force CharSetIn to 'M'? No")) << h.err;
  EXPECT_TRUE(has(report(), "Character set: U\r\n"));
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  setKey(kBatchSection, kForceMarc8Key, "Yes");
  h = run({"--batch"});
  EXPECT_TRUE(has(h.err, "Force CharSetIn to 'M'? Yes")) << h.err;
  EXPECT_EQ(h.status, 0);
}

TEST_F(BatchMainTest, ThousandsOfRecordsStreamWithProgress) {
  // 2,000 generated records: "Read: n" at most once a second and at the end.
  std::string records;
  for (int i = 0; i < 2000; ++i)
    records += sampledb::MakeRecord("00000nam a2200000 a 4500", {{"001", std::to_string(100000 + i)},
                                                                {"008", std::string(40, ' ')},
                                                                {"245", "10\x1F" "aTitle " + std::to_string(i) + "."},
                                                                {"650", " 0\x1F" "aSubject."}});
  source(1, writeFile("many.mrc", records));
  const Headless h = run({"--batch"});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_TRUE(has(h.err, "corvex: Read: 1\n")) << h.err;
  EXPECT_TRUE(has(h.err, "corvex: Read: 2000\ncorvex: Preparing report\n")) << h.err;
  EXPECT_TRUE(has(report(), "    2000 records read\r\n"));
}

}  // namespace
