#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_main.h"
#include "batch_run_support.h"

namespace {

struct Headless {
  int status;
  std::string err;
};

class BatchMainTest : public BatchRunTest {
 protected:
  Headless run(const std::vector<std::string>& arguments, const std::function<void(ProgramState&)>& configure = {}) {
    std::ostringstream err;
    const int status = RunBatch(arguments, err, configure);
    return {status, err.str()};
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
       {"Error opening your input file: File not found"}, {"Error opening your input file: File not found"}},
      {"missing MARC file", {"-i", "CorvexBasic.INI", "--batch"}, 1, path("none.mrc"), 1,
       {"Error opening your input file: File not found"}, {"Error opening your input file: File not found"}},
      {"broken record between good ones", {"--batch"}, 1, brokenFile, 2,
       {"severe format problems"},
       {"       3 records read", "These records contain severe format problems",
        std::to_string(sampledb::kNovelId) + "\tInvalid property value: Directory does not end with end-of-field character (record 2 of the file, "
        "at octet " + std::to_string(novels[0].size()) + ")"}},
      {"truncated record between good ones", {"--batch"}, 1, cutInsideFile, 2,
       {"severe format problems"},
       {"       3 records read", "These records contain severe format problems",
        std::to_string(sampledb::kBranchNovelId) + "\tInvalid property value: Record length in leader does not match actual record length (record 2 of "
        "the file, at octet " + std::to_string(novels[0].size()) + ")\r\n"}},
      {"truncated last record", {"--batch"}, 1, cutFile, 1,
       {"Error reading your input file: Input past end of file (record 2 of the file, at octet " +
        std::to_string(novels[0].size()) + ")\n"},
       {"       1 records read"}},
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
      continue;
    }
    EXPECT_TRUE(has(h.err, "Report: " + reports + "Corvex.20101207.143005.Report.txt")) << h.err;
    for (const std::string& line : c.reportLines) EXPECT_TRUE(has(report(), line + "\r\n")) << report();
  }
}

TEST_F(BatchMainTest, AnInterruptOrTerminationStillWritesTheReportAndSaysSo) {
  source(0, writeFile("ids.txt", "96000001\r\n96000002\r\n96000003\r\n96000004\r\n96000005\r\n96000006\r\n"
                                 "96000007\r\n96000008\r\n"));
  for (const auto& [signal, how] : {std::pair{SIGINT, "interrupted"}, std::pair{SIGTERM, "terminated"}}) {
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
  }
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
