/*
 * Tests of a whole batch run, built on the fixture in batch_run_support.h. Each case gives the
 * program an input: an ID file, a MARC file, or criteria set on the main window. It then triggers
 * Perform and reads what the run left behind: the report and output files named with the fixture's
 * stamp, the IDs and tags NotingChecks noted, and program->LastRun(). Because the clock is frozen,
 * every run in a case gets the same stamp unless a file with it already exists. So a case that
 * runs more than once empties the reports folder and makes a new main window between runs, through
 * nextRun or by hand. Cases that swap a process-wide hook (new-file opener, event hook, signal
 * handler, file-size limit) put the previous one back right after the run, before reading the
 * report.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "batch_run_support.h"
#include "corrections/group_run_context.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/call_watch.h"
#include "platform/error_text.h"
#include "platform/paths.h"

namespace {

using sampledb::kBranchNovelId;
using sampledb::kFirstAnselId;
using sampledb::kNovelId;

// Reads a file whole in binary mode; a file that cannot be opened gives an empty string, since the
// failed stream makes the iterator range empty at once.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample MARC records, plain (ISO 2709 one after another).
std::string sampleRecords() {
  // The file is returned unchanged, so a case can append records built by MakeRecord and get one
  // plain file.
  return fileText(std::string(CORVEX_DATA_DIR) + "/samples/two-novels.mrc");
}

// Four IDs, but only two reach the checks: 99999999 is in no table, and kBranchNovelId belongs to
// another owning library than the "1" the fixture sets (the owning-library case below excludes it
// under "1" and not under "1 2").
TEST_F(BatchRunTest, BibliographicIdFileRunWritesTheExpectedReport) {
  runIds(std::to_string(kNovelId) + "\r\n99999999\r\n" + std::to_string(kBranchNovelId) + "\r\n" +
         std::to_string(kFirstAnselId + 2) + "\r\n");
  EXPECT_EQ(report(), expected("bibliographic_id_run.txt"));
  EXPECT_TRUE(exists(".Authority.mrc"));
  // The authority output is made even when the run writes no record to it.
  EXPECT_EQ(output(".Authority.mrc"), "");
  EXPECT_EQ(checks->ids, (std::vector<std::string>{std::to_string(kNovelId), std::to_string(kFirstAnselId + 2)}));
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal);
  EXPECT_EQ(outcome().reportPath, reports + "Corvex.20101207.143005.Report.txt");
  EXPECT_TRUE(program->ProgressWindow().Form.Visible());
  EXPECT_EQ(program->ProgressWindow().lblProcessingStepText.Caption(), "Preparing report");
  // The progress count says 4, the IDs read from the file, although only two were passed to the
  // checks.
  EXPECT_EQ(program->ProgressWindow().lblRecordsRetrieved.Caption(), "Read:  4");
  // After the run the main window is hidden while the progress window stays up on its last step.
  EXPECT_FALSE(main->Form.Visible());
}

// An ID file an editor saved with a byte-order mark: its first ID is checked as any other.
TEST_F(BatchRunTest, AnIdFileStartingWithAByteOrderMarkChecksItsFirstId) {
  runIds("\xEF\xBB\xBF" + std::to_string(kNovelId) + "\r\n99999999\r\n" + std::to_string(kBranchNovelId) + "\r\n" +
         std::to_string(kFirstAnselId + 2) + "\r\n");
  // The same fixture report as the case without the mark, so the mark leaves no trace in the
  // output.
  EXPECT_EQ(report(), expected("bibliographic_id_run.txt"));
  EXPECT_EQ(checks->ids, (std::vector<std::string>{std::to_string(kNovelId), std::to_string(kFirstAnselId + 2)}));
}

// Record type 2 reads the IDs as holdings records; 5002 never reaches the checks, and the expected
// fixture pins how it is listed.
TEST_F(BatchRunTest, HoldingsRunListsRecordsOutsideTheOperatorsLocations) {
  runIds("5001\r\n5002\r\n5003\r\n", 2);
  EXPECT_EQ(report(), expected("holdings_id_run.txt"));
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"5001", "5003"}));
}

TEST_F(BatchRunTest, EmptinessComesBeforeTheOwningLibraryCheck) {
  // A missing bib and a missing holdings record are empty, not excluded; a holdings record
  // without a linked bib is excluded by owning library.
  sampledb::RecordLoader loader(db->writer(), db->dialect(), db->prefix());
  // A holdings record whose 004 names a bibliographic ID no table holds, with no linked bib (-1),
  // so the owning library cannot be found through a bib.
  sampledb::StoredRecord orphan;
  orphan.record = sampledb::MakeRecord("00000nx  a22000001n 4500", {{"001", "5009"}, {"004", "77777777"}});
  orphan.linkedBibId = -1;
  loader.Store(orphan);

  // 88888888 is no stored bib: it is counted as empty and listed with the "B" mark of a
  // bibliographic ID.
  runIds("88888888\r\n", 1);
  EXPECT_NE(report().find("       1 records recalled but empty (listed below)\r\n"), std::string::npos);
  EXPECT_NE(report().find("\tB 88888888\r\n"), std::string::npos);

  // A new window and an emptied folder, so the second report takes the fixture's stamp again
  // rather than a "-2" one.
  main = std::make_unique<frmTamberMain>(*program);
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  // 6666 is no stored holdings record, so it is empty ("H"); 5009 exists but is excluded by owning
  // library, and the counts keep the order read, empty, excluded.
  runIds("6666\r\n5009\r\n", 2);
  EXPECT_NE(report().find("       2 records read\r\n       1 records recalled but empty (listed below)\r\n"
                          "       1 records excluded by owning library\r\n"),
            std::string::npos)
      << report();
  EXPECT_NE(report().find("\tH 6666\r\n"), std::string::npos);
}

// Each case sets the owning-library string and the first flag of BooleansDefaultTrue, runs the two
// IDs of different libraries, and checks the report's owning-library line and exclusion count.
TEST_F(BatchRunTest, TheReportNamesTheOwningLibrariesOfTheRun) {
  struct Case {
    const char* owning;
    const char* allSwitch;  // [Miscellaneous] BooleansDefaultTrue
    int source;
    int recordType;
    const char* line;
    int excluded;
  } cases[] = {
      {"1", "FTTTTTTTTT", 0, 1, "1", 1},
      {"1 2", "FTTTTTTTTT", 0, 1, "1 2", 0},
      {"", "FTTTTTTTTT", 0, 1, "none: every bibliographic and holdings record is excluded", 2},
      {"", "TTTTTTTTTT", 0, 1, "all owning libraries", 0},
      {"", "FTTTTTTTTT", 0, 0, "not checked (authority records)", 0},
      {"", "FTTTTTTTTT", 1, 1, "not checked (file of MARC records)", 0},
  };
  // Both files are written once; each case only picks one of them.
  const std::string ids = writeFile("owned.txt", std::to_string(kNovelId) + "\r\n" + std::to_string(kBranchNovelId) + "\r\n");
  const std::string marc = writeFile("owned.mrc", sampleRecords());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owning) + "|" + c.allSwitch + "|" + std::to_string(c.source));
    // A fresh folder and window per case keep the stamp, so report() reads this case's report.
    nextRun();
    setKey("Miscellaneous", "OwningLibraryString", c.owning);
    setKey("Miscellaneous", "BooleansDefaultTrue", c.allSwitch);
    // Source 1 reads the MARC file, whose records are not checked by owning library; every other
    // source reads the two IDs.
    perform(c.source, c.source == 1 ? marc : ids, c.recordType);
    const std::string text = report();
    // The owning-library line must follow the Voyager UID line directly and end its block with a
    // blank line.
    EXPECT_NE(text.find("\tVoyager UID:       cat1\r\n\tOwning libraries:  " + std::string(c.line) + "\r\n\r\n"),
              std::string::npos)
        << text;
    const std::string excluded = "records excluded by owning library";
    // With nothing excluded the exclusion line is left out of the report altogether, not printed
    // with a count of 0.
    if (c.excluded == 0) {
      EXPECT_EQ(text.find(excluded), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("       " + std::to_string(c.excluded) + " " + excluded), std::string::npos) << text;
    }
  }
}

// Every case ends the run before any record is read, and the tail of the report after the counts
// is compared whole.
TEST_F(BatchRunTest, EarlyEnds) {
  // A MARC record given as the ID file (binary, with lone CRs and the MARC separators).
  const std::string binary = sampledb::MakeRecord("00000nam a2200000 a 4500", {{"001", "96000001\r1"}});
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string errorLine;
    bool marcOutput;
    // False for the two cases where no ID was found: the report gives only the error line, without
    // the "Run ended early" line.
    bool stoppedByError = true;  // the error follows the "Run ended early" line
  } cases[] = {
      {"empty ID file", [&] { runIds(""); }, "No record ID found in " + path("ids.txt"), true, false},
      {"ID file of blank lines", [&] { runIds("\r\n  \r\n"); }, "No record ID found in " + path("ids.txt"), true,
       false},
      {"binary ID file", [&] { runIds(binary); },
       "Error reading your input file: " + path("ids.txt") +
           " is no text file of record IDs: line 1 holds the control character 0x1E",
       false},
      {"lone carriage return", [&] { runIds("96000001\r\n96000002\r96000003\r\n"); },
       "Error reading your input file: " + path("ids.txt") +
           " is no text file of record IDs: line 2 holds a carriage return that ends no line",
       false},
      {"missing ID file", [&] { perform(0, path("no-such-file.txt")); },
       "Error opening your input file: File not found: " + path("no-such-file.txt"), false},
      {"missing MARC file", [&] { perform(1, path("no-such-file.mrc")); },
       "Error opening your input file: File not found: " + path("no-such-file.mrc"), false},
      {"record type 5",
       [&] {
         // The record type is set in the program's settings after Form_Load and the run started
         // through PerformRun itself, not through the Perform menu.
         main->Form_Load("");
         main->SSTab1.setTab(0);
         program->settings.recordType = 5;
         program->settings.fileName = writeFile("ids.txt", "1\r\n");
         TamberMyCode::PerformRun(*program, *main);
       },
       "Unrecognized record type code: 5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder and a new window, so report() reads this case's file
    // under the fixture's stamp.
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    main = std::make_unique<frmTamberMain>(*program);
    c.run();
    const std::string text = report();
    // A run that read nothing names no character set.
    EXPECT_EQ(text.find("Character set:"), std::string::npos) << text;
    // The counts block: a blank line before, the zero count, then two blank lines; the report's
    // tail starts after it.
    const std::string counts = "\r\n\r\n       0 records read\r\n\r\n\r\n";
    // No third line end before the count, so an empty line such as a character-set line with no
    // value cannot slip in.
    EXPECT_EQ(text.find("\r\n\r\n\r\n       0 records read"), std::string::npos) << text;
    ASSERT_NE(text.find(counts), std::string::npos) << text;
    const std::string tail = text.substr(text.find(counts) + counts.size());
    // The tail must be exactly the optional ended-early line and a blank line, then the error line
    // and a blank line, with nothing after.
    EXPECT_EQ(tail, (c.stoppedByError ? EndedEarlyLine("stopped by an error", 0) + "\r\n\r\n" : "") + c.errorLine +
                        "\r\n\r\n");
    // Only the runs that found no ID in a readable file got as far as making the authority output.
    EXPECT_EQ(exists(".Authority.mrc"), c.marcOutput);
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  }
}

// Each criterion that is switched on but given nothing usable (blank operators, an empty 035 text,
// a range ending in "x") is refused with its message before any file is made.
TEST_F(BatchRunTest, CriteriaMessagesEndTheRunWithoutFiles) {
  const std::vector<std::pair<std::function<void(frmTamberMain&)>, std::string>> cases = {
      {[](frmTamberMain& f) {
         f.chkSelectByCreateID.setValue(true);
         f.txtOperatorIDs.setText("  ");
       },
       std::string(kNoOperatorMessage)},
      {[](frmTamberMain& f) {
         f.chkSelectBy035Field.setValue(true);
         f.txt035Field.setText("");
       },
       std::string(kNo035Message)},
      {[](frmTamberMain& f) {
         f.chkSelectByRecordID.setValue(true);
         f.txtVoyagerID[0].setText("1");
         f.txtVoyagerID[1].setText("x");
       },
       std::string(kBadRangeMessage)},
  };
  for (const auto& [prepare, message] : cases) {
    SCOPED_TRACE(message);
    main = std::make_unique<frmTamberMain>(*program);
    sink.messages.clear();
    main->Form_Load("");
    main->SSTab1.setTab(2);
    // All four criteria are cleared first, so only the one the case switches on takes part.
    for (platform::CheckBox* box : {&main->chkSelectByDate, &main->chkSelectByCreateID, &main->chkSelectBy035Field,
                                    &main->chkSelectByRecordID})
      box->setValue(false);
    prepare(*main);
    // The settings file is read before Perform so the case can show the refused run wrote nothing
    // back to it.
    const std::string settingsPath = platform::resolveSettingsFile(program->settings.settingsFileName);
    const std::string settingsBefore = fileText(settingsPath);
    main->mnuPerform_Click();
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().text, message);
    EXPECT_EQ(fileText(settingsPath), settingsBefore) << "a refused run writes nothing back";
    EXPECT_TRUE(std::filesystem::is_empty(reports));
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
    EXPECT_TRUE(outcome().reportPath.empty());
    // The window asks the program to end even though the run was refused.
    EXPECT_TRUE(main->EndRequested());
  }
}

// A criteria date of the settings file that names no date is refused with its key, never run
// as a nearby date, and so is a begin date after the end date, with both keys; a leap day is a
// date, and a range of one day is a range.
TEST_F(BatchRunTest, AnImpossibleCriteriaDateIsRefusedWithItsKey) {
  // Spaces on both sides so it fits between the key and the rest of the message.
  const std::string file = " of CorvexBasic.INI ";
  const struct {
    const char *begin, *end;
    std::string message;  // "": the run goes ahead
  } cases[] = {
      {"20110230", "20110301", "The setting [Criteria] BeginDate" + file + "is no date (yyyymmdd): 20110230"},
      {"20100101", "20101331", "The setting [Criteria] EndDate" + file + "is no date (yyyymmdd): 20101331"},
      {"2010011", "20100201", "The setting [Criteria] BeginDate" + file + "is no date (yyyymmdd): 2010011"},
      {"20110301", "20110228",
       "The setting [Criteria] BeginDate" + file + "is after [Criteria] EndDate: 20110301 to 20110228 selects no record"},
      {"20111201", "20101231",
       "The setting [Criteria] BeginDate" + file + "is after [Criteria] EndDate: 20111201 to 20101231 selects no record"},
      {"20120229", "20120301", ""},
      {"20101231", "20101231", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begin);
    nextRun();
    sink.messages.clear();
    setKey("Criteria", "BeginDate", c.begin);
    setKey("Criteria", "EndDate", c.end);
    // Every case sets the same flags again, so a change made by an earlier case's run cannot carry
    // over.
    setKey("Booleans", "DefaultTrue", "TTTFFFFF");
    // Form_Load reads the two criteria dates from the settings file just written.
    main->Form_Load("");
    main->SSTab1.setTab(2);
    const std::string settingsPath = platform::resolveSettingsFile(program->settings.settingsFileName);
    const std::string settingsBefore = fileText(settingsPath);
    main->mnuPerform_Click();
    // A valid date or range only has to give a normal run; its report is printed if it does not.
    if (c.message.empty()) {
      EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
      continue;
    }
    // The messages name CorvexBasic.INI, so the case first makes sure that is the file the program
    // uses.
    ASSERT_EQ(program->settings.settingsFileName, "CorvexBasic.INI");
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().text, c.message);
    EXPECT_TRUE(std::filesystem::is_empty(reports));
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
    // A refused run writes nothing back: the same start is refused again, never run on a stand-in.
    EXPECT_EQ(fileText(settingsPath), settingsBefore);
    // Starting again from the same unchanged settings must be refused the same way, and again
    // leave the reports folder empty.
    nextRun();
    main->Form_Load("");
    main->SSTab1.setTab(2);
    main->mnuPerform_Click();
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
    EXPECT_TRUE(std::filesystem::is_empty(reports));
  }
}

// A criteria run selecting by the dates 1 November to 31 December 2010.
void performSelectionOfNovemberAndDecember2010(frmTamberMain& form) {
  form.Form_Load("");
  form.SSTab1.setTab(2);
  form.chkSelectByDate.setValue(true);
  form.updYear[0].setValue(2010);
  form.updMonth[0].setValue(11);
  form.updDay[0].setValue(1);
  form.updYear[1].setValue(2010);
  form.updMonth[1].setValue(12);
  form.updDay[1].setValue(31);
  form.mnuPerform_Click();
}

// Eight ANSEL sample records fall in the selection's dates; the scratch file must list each of
// their IDs once, in any order.
TEST_F(BatchRunTest, SelectionWritesDistinctIdsToTheScratchFile) {
  performSelectionOfNovemberAndDecember2010(*main);
  const std::string scratch = fileText(reports + "Scratch.$$$");
  std::vector<std::string> lines;
  // Splits the scratch file at each CR LF; a last line without one is not collected, which the
  // size check below then catches.
  for (std::size_t at = 0, end; (end = scratch.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(scratch.substr(at, end - at));
  // For example 8 lines must make exactly 80 octets, so no line is longer, shorter or
  // unterminated.
  EXPECT_EQ(scratch.size(), lines.size() * 10);  // eight digits and CR LF each
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> wanted;
  for (int i = 0; i < 8; ++i) wanted.push_back(std::to_string(kFirstAnselId + i));
  EXPECT_EQ(lines, wanted);
  // All eight selected IDs were read, so the run went on from the scratch file to its records.
  EXPECT_NE(report().find("       8 records read\r\n"), std::string::npos) << report();
}

// The selection's IDs on a full disk: the disk is said to be full, the run's files go.
TEST_F(BatchRunTest, ASelectionOnAFullDiskSaysSo) {
  // The opener makes each new file exclusively ("x"), as the run's own opener must. Only the
  // stamped scratch file is then closed and swapped for /dev/full, whose writes fail with ENOSPC.
  // The shared Scratch.$$$ has a "/" before its name, not a ".", so it is left alone.
  const NewFileOpener previous = SetNewFileOpener([](const std::string& path) -> std::FILE* {
    std::FILE* made = std::fopen(path.c_str(), "wbx");
    if (made == nullptr || path.find(".Scratch.$$$") == std::string::npos) return made;
    std::fclose(made);
    return std::fopen("/dev/full", "wb");
  });
  performSelectionOfNovemberAndDecember2010(*main);
  // The previous opener goes back right after the run, before the report is read.
  SetNewFileOpener(previous);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // Error 61 and the system's own text for ENOSPC, with the stamped scratch file's full path.
  EXPECT_NE(report().find("Error 61 (Corvex): Disk full: " + reports + "Corvex." + kStamp + ".Scratch.$$$ (" +
                          std::strerror(ENOSPC) + ")\r\n"),
            std::string::npos)
      << report();
  // The run removed the stamped scratch file it had made.
  EXPECT_FALSE(exists(".Scratch.$$$"));
}

// A database that fails before the first record (a data source that is none, a selection on a
// missing table) is said as in the record loop: the driver's words on one line of the report.
TEST_F(BatchRunTest, DatabaseFailuresBeforeTheFirstRecordGiveTheDriversWords) {
  // Each case checks the report holds the driver's words after a blank line, with nothing of the
  // layer's own form.
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string words;
  } cases[] = {
      {"no data source", [&] { setKey("Connection", "DSN", "corvex_nowhere"); runIds("96000001\r\n"); },
       "Error from the library database: Could not establish a database connection to corvex_nowhere; "
       "[unixODBC][Driver Manager]Data source name not found"},
      {"selection on a missing table",
       [&] {
         // The first case left a data source that is none in the settings; this one puts the
         // sample's back before dropping the table.
         setKey("Connection", "DSN", dsn);
         db->writer().setSQLString("DROP TABLE main.BIB_HISTORY");
         db->writer().ExecuteSQL(0);
         performSelectionOfNovemberAndDecember2010(*main);
       },
       "Error from the library database: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextRun();
    c.run();
    const std::string text = report();
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
    EXPECT_NE(text.find("\r\n\r\n" + c.words), std::string::npos) << text;
    // No "Return: " code and no layer name leak into the report.
    EXPECT_EQ(text.find("Return: "), std::string::npos) << text;
    EXPECT_EQ(text.find("TolbinDLL"), std::string::npos) << text;
    // Each line feed must come right after a carriage return; the at > 0 test keeps a line feed at
    // the report's start from reading before it.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a line feed alone at " << at << ":\n" << text;
    // The run's error text stays on one line.
    EXPECT_EQ(outcome().runErrorText.find('\n'), std::string::npos) << outcome().runErrorText;
  }
  EXPECT_NE(report().find("no such table: main.BIB_HISTORY"), std::string::npos) << report();
}

TEST_F(BatchRunTest, CriteriaRunsSharingAReportsFolderEachReadTheirOwnIds) {
  // The first run selects 2,000 IDs (more than a read buffer holds; no record behind them); a
  // second criteria run starts while the first reads its list. Each reads exactly the IDs it
  // selected, and Scratch.$$$ holds the latest selection.
  constexpr std::int32_t kFirst = 97000000, kCount = 2000;
  // 2000 BIB_MASTER rows and nothing else, so each ID is read and counted as empty.
  std::string rows;
  for (std::int32_t i = 0; i < kCount; ++i)
    rows += "INSERT INTO " + db->prefix() + "BIB_MASTER (BIB_ID, LIBRARY_ID) VALUES (" + std::to_string(kFirst + i) +
            ", 1);\n";
  sampledb::RunScript(db->writer(), rows);
  // Sets a record-ID range from first to last with every other criterion off.
  const auto byRange = [](frmTamberMain& form, std::int32_t first, std::int32_t last) {
    form.Form_Load("");
    form.SSTab1.setTab(2);
    form.chkSelectByDate.setValue(false);
    form.chkSelectByCreateID.setValue(false);
    form.chkSelectBy035Field.setValue(false);
    form.chkSelectByRecordID.setValue(true);
    form.txtVoyagerID[0].setText(std::to_string(first));
    form.txtVoyagerID[1].setText(std::to_string(last));
  };
  // A second program state with checks of its own, so each run's IDs can be told apart.
  ProgramState second;
  second.performRun = [](ProgramState& p, frmTamberMain& f) { TamberMyCode::PerformRun(p, f); };
  auto owned = std::make_unique<NotingChecks>();
  NotingChecks& secondChecks = *owned;
  second.recordChecks = std::move(owned);
  std::unique_ptr<frmTamberMain> secondForm;
  frmTamberSplash& firstProgress = program->ProgressWindow();
  // The hook runs on the event turns the first run gives. Once the first progress window shows one
  // record read, it starts the second run inside that turn. The secondForm test keeps it to that
  // single start.
  const auto previous = platform::setEventHook([&] {
    if (secondForm || firstProgress.lblRecordsRetrieved.Caption() != "Read:  1") return;
    secondForm = std::make_unique<frmTamberMain>(second);
    byRange(*secondForm, kNovelId, kNovelId);
    secondForm->mnuPerform_Click();
  });
  byRange(*main, kFirst, kFirst + kCount - 1);
  main->mnuPerform_Click();
  // The hook goes back before any check, so a later run is not driven by it.
  platform::setEventHook(previous);

  ASSERT_TRUE(secondForm);
  const std::string first = report();
  // The first run read its own 2000 IDs, though the second run selected again while it read.
  EXPECT_NE(first.find("    2000 records read\r\n    2000 records recalled but empty"), std::string::npos) << first;
  EXPECT_EQ(first.find(std::to_string(kNovelId)), std::string::npos);
  EXPECT_TRUE(checks->ids.empty());
  EXPECT_EQ(secondChecks.ids, (std::vector<std::string>{std::to_string(kNovelId)}));
  // The second run took the "-2" stamp because the first's files held the plain one.
  EXPECT_NE(report(std::string(kStamp) + "-2").find("       1 records read\r\n"), std::string::npos);
  // The shared scratch file holds the latest selection, the second run's one ID.
  EXPECT_EQ(fileText(reports + "Scratch.$$$"), std::to_string(kNovelId) + "\r\n");
  // Neither run left its stamped scratch file behind.
  for (const auto& entry : std::filesystem::directory_iterator(reports))
    EXPECT_EQ(entry.path().filename().string().find(".Scratch"), std::string::npos) << entry.path();
}

// The operator and 035 texts reach the database only as bound values: quotes select nothing and
// cannot widen the selection, a backslash matches itself, and "%" matches anything.
TEST_F(BatchRunTest, SelectionByOperatorAnd035BindsTheTexts) {
  struct Case {
    const char* operators;
    const char* text035;
    std::vector<std::string> ids;
  } cases[] = {
      {"cat1 cat2", "1193", {std::to_string(kNovelId)}},
      {"cat2", "", {}},
      {"O'Brien", "", {}},
      {"", "' OR ''='", {}},
      {"", "\\1193", {}},  // a backslash is itself (as on PostgreSQL)
      {"", "%1193", {std::to_string(kNovelId)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operators) + "|" + c.text035);
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    main = std::make_unique<frmTamberMain>(*program);
    checks->ids.clear();
    main->Form_Load("");
    main->SSTab1.setTab(2);
    main->chkSelectByDate.setValue(false);
    // A criterion is switched on only when its text is not empty.
    main->chkSelectByCreateID.setValue(*c.operators != 0);
    main->txtOperatorIDs.setText(c.operators);
    main->chkSelectBy035Field.setValue(*c.text035 != 0);
    main->txt035Field.setText(c.text035);
    main->chkSelectByRecordID.setValue(true);
    // A range around the sample's IDs, so the other criteria decide what is selected.
    main->txtVoyagerID[0].setText("1");
    main->txtVoyagerID[1].setText("96000003");
    main->mnuPerform_Click();
    std::vector<std::string> ids = checks->ids;
    // Sorted, since the selection gives the IDs in no fixed order.
    std::sort(ids.begin(), ids.end());
    // The cat2 case checks its IDs here, not against its own case entry, which is empty.
    if (std::string(c.operators) == "cat2") {
      // cat2 created the novels and updated the even-numbered ANSEL records 1 and 3.
      EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(kNovelId), std::to_string(kFirstAnselId),
                                               std::to_string(kFirstAnselId + 2)}));
    } else {
      EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
  }
}

TEST_F(BatchRunTest, MarcFilesPlainAndSegmented) {
  const std::string segmented = std::string(CORVEX_DATA_DIR) + "/sample/sample-records.seg.mrc";
  // The segmented sample holds ten records; the first one's 001 keeps its letters and trailing
  // space as its ID.
  perform(1, segmented);
  EXPECT_EQ(checks->ids.size(), 10u);
  EXPECT_EQ(checks->ids.front(), "tes96000001 ");
  EXPECT_EQ(checks->ids.back(), std::to_string(kBranchNovelId));
  // The report names the character set U, then the count.
  EXPECT_NE(report().find("Character set: U\r\n\r\n      10 records read\r\n\r\n\r\n"), std::string::npos) << report();

  // A record without 001 is named "00000000"; subjects only drops a record without 6XX and
  // keeps 001-099, 245 and 600-655 of the others.
  const std::string plain = sampleRecords() +
                            sampledb::MakeRecord("00000nam a2200000 a 4500", {{"008", std::string(40, ' ')},
                                                                             {"245", "10\x1F" "aNo subjects."}}) +
                            sampledb::MakeRecord("00000nam a2200000 a 4500",
                                                 {{"008", std::string(40, ' ')},
                                                  {"100", "1 \x1F" "aSomeone."},
                                                  {"245", "10\x1F" "aSubjects."},
                                                  {"500", "  \x1F" "aNote."},
                                                  {"650", " 0\x1F" "aCats."},
                                                  {"655", " 7\x1F" "aNovels."},
                                                  {"656", " 7\x1F" "aCatters."},
                                                  {"700", "1 \x1F" "aOther."}});
  const std::string file = writeFile("plain.mrc", plain);
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  main = std::make_unique<frmTamberMain>(*program);
  checks->ids.clear();
  checks->recordTags.clear();
  // Both added records lack an 001, so each is named "00000000".
  perform(1, file);
  EXPECT_EQ(checks->ids, (std::vector<std::string>{std::to_string(kNovelId), std::to_string(kBranchNovelId),
                                                   "00000000", "00000000"}));

  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  main = std::make_unique<frmTamberMain>(*program);
  checks->ids.clear();
  checks->recordTags.clear();
  // With these flags the run keeps subjects only, so the record without subject fields is dropped.
  setKey("Booleans", "DefaultTrue", "TTFFFFTF");
  perform(1, file);
  EXPECT_EQ(checks->ids, (std::vector<std::string>{std::to_string(kNovelId), std::to_string(kBranchNovelId),
                                                   "00000000"}));
  // The last record keeps 008, 245, 650 and 655; its 100, 500, 656 and 700 are gone.
  EXPECT_EQ(checks->recordTags.back(), (std::vector<std::string>{"008", "245", "650", "655"}));
  // Three-digit tags compare as strings in the same order as their numbers.
  for (const auto& tags : checks->recordTags)
    for (const std::string& tag : tags) EXPECT_TRUE(tag < "100" || tag == "245" || (tag >= "600" && tag <= "655"));
  // The dropped record is not counted among the records read.
  EXPECT_NE(report().find("       3 records read\r\n\r\n\r\n"), std::string::npos) << report();
}

// A field the directory cannot lead to lists its record, which is still checked; a sound record
// is not listed.
TEST_F(BatchRunTest, FieldsTheDirectoryCannotLeadToAreNamed) {
  // Each record has four fields, so its directory has four entries after the 24-octet leader.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"001", "2"}, {"008", std::string(40, ' ')}, {"245", "10\x1F" "aTitle."}, {"650", " 0\x1F" "aCats."}};
  std::string faulty = sampledb::MakeRecord("00000nam a2200000 a 4500", fields);
  // The fourth entry: the 650's length and start.
  faulty.replace(24 + 3 * 12, 12, "650128080006");
  std::vector<std::pair<std::string, std::string>> soundFields = fields;
  // The same fields with 001 "1", so the two records can be told apart.
  soundFields[0].second = "1";
  const std::string sound = sampledb::MakeRecord("00000nam a2200000 a 4500", soundFields);
  perform(1, writeFile("directory.mrc", sound + faulty));
  // The faulty record is still checked after its field is named.
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"1", "2"}));
  // The place given is the second record's start, which is the sound record's size.
  EXPECT_NE(report().find("These records contain severe format problems\r\n2\tInvalid property value: Field 650 "
                          "(directory entry 650128080006) runs past the end of the record data (record 2 of the "
                          "file, at octet " + std::to_string(sound.size()) + ")\r\n\r\n"),
            std::string::npos)
      << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}

// Cuts 40 octets out of the middle of the first record's segments, so its segments cannot be
// followed.
TEST_F(BatchRunTest, ASegmentedRecordThatCannotBeFollowedIsListedOnce) {
  // The sample's first record with its first segment 40 octets short.
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-records.seg.mrc", std::ios::binary);
  const std::string sample(std::istreambuf_iterator<char>(in), {});
  // 955 octets, then a jump over 40, then 216 more: the first record comes out 40 octets short of
  // where the second one starts at 1211.
  perform(1, writeFile("damaged.seg.mrc", sample.substr(0, 955) + sample.substr(995, 216)));
  const std::string text = report();
  EXPECT_NE(text.find("       1 records read\r\n\r\n\r\nThese records contain severe format problems\r\n00000000\t"
                      "Invalid property value: Segments of the record cannot be followed at octet 995 (record 1 of "
                      "the file, at octet 0)\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("empty"), std::string::npos) << text;
  // The record that could not be followed never reaches the checks, and is not counted as empty
  // either.
  EXPECT_TRUE(checks->ids.empty());
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}

TEST_F(BatchRunTest, ASegmentedRecordCutByTheEndOfTheFileIsListedOnce) {
  // The sample's first record whole, then 500 octets of the second.
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-records.seg.mrc", std::ios::binary);
  const std::string sample(std::istreambuf_iterator<char>(in), {});
  // The second record starts at octet 1211 with this stated length, so the cut below falls inside
  // it.
  ASSERT_EQ(sample.substr(1211, 5), "10995");
  // 1711 is 1211 + 500: the second record ends at the file's end after its first 500 octets.
  perform(1, writeFile("cut.seg.mrc", sample.substr(0, 1711)));
  const std::string text = report();
  EXPECT_NE(text.find("       2 records read\r\n\r\n\r\nThese records contain severe format problems\r\n00000000\t"
                      "Invalid property value: Segments of the record are cut by the end of the file at octet 1711 "
                      "(record 2 of the file, at octet 1211)\r\n\r\n"),
            std::string::npos)
      << text;
  // The cut is one severe format problem of the record, not an input-file error.
  EXPECT_EQ(text.find("Error reading your input file"), std::string::npos) << text;
  // Only the whole first record reaches the checks.
  EXPECT_EQ(checks->ids.size(), 1u);
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}

TEST_F(BatchRunTest, ALengthOverstatedByAFewOctetsIsOneRuleInTheMiddleAndAtTheEnd) {
  // Both records end at their terminator three octets before their stated length: each is read
  // whole and checked, neither listed.
  std::vector<std::string> records;
  for (const char* id : {"1", "2"}) {
    std::string r = sampledb::MakeRecord(
        "00000nam a2200000 a 4500", {{"001", id}, {"008", std::string(40, ' ')}, {"245", "10\x1F" "aTitle."}});
    // Adding 100000 and dropping the first digit gives a five-digit length padded with zeros: a
    // record of 90 octets gets 100093, written "00093", three more than it holds.
    r.replace(0, 5, std::to_string(100000 + r.size() + 3).substr(1));
    records.push_back(r);
  }
  perform(1, writeFile("overstated.mrc", records[0] + records[1]));
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(report().find("severe format problems"), std::string::npos) << report();
}

TEST_F(BatchRunTest, GuardsOfTheRecordChecks) {
  // "abc" is no number, so its record is listed as a type mismatch and never checked.
  const std::string ids = "96000001\r\nabc\r\n96000002\r\n96000003\r\n96000004\r\n";
  // A hand-over that raises lists the record with the standard text and the run goes on.
  checks->onRecord = [](BatchRun& run) {
    if (run.RecordIdText() == "96000002")
      GuardSevereFormat([] { platform::raise(platform::kInvalidPropertyValue, "Rulex", "Invalid value for MarcRecordIn property: bad"); });
  };
  runIds(ids);
  EXPECT_NE(report().find("These records contain severe format problems\r\nabc\tType mismatch\r\n96000002\tInvalid "
                          "property value: bad\r\n\r\n"),
            std::string::npos)
      << report();
  // All five lines are read, and the four numeric IDs are checked.
  EXPECT_NE(report().find("       5 records read\r\n"), std::string::npos);
  EXPECT_EQ(checks->ids.size(), 4u);
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);

  // A verification error ends the loop; the reader is disconnected and the report written.
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  main = std::make_unique<frmTamberMain>(*program);
  checks->ids.clear();
  // An error through GuardVerification stops the loop at 96000002. The two records counted as read
  // are 96000001 and "abc".
  checks->onRecord = [](BatchRun& run) {
    if (run.RecordIdText() == "96000002") GuardVerification([] { platform::raise(91, "Matchel", "no object here"); });
  };
  runIds(ids);
  // The record in hand was not checked: it is not counted, and the report names it.
  EXPECT_NE(report().find("       2 records read\r\n\r\n\r\nRun ended early: stopped by an error after 2 records "
                          "read\r\n\r\nError during verification: " +
                          platform::StandardErrorText(91) + "\r\nRecord in hand, not checked: 96000002\r\n\r\n"),
            std::string::npos)
      << report();
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"96000001", "96000002"}));
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // After the disconnect the reader's layer has no executed statements left.
  EXPECT_EQ(program->Reader().Layer().StatementsExecuted(), 0) << "the reader was disconnected";

  // Cancel while record 3 is checked: 3 read.
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  main = std::make_unique<frmTamberMain>(*program);
  checks->ids.clear();
  // The splash window's cancel button is clicked while the third record is checked; the run stops
  // after it.
  checks->onRecord = [](BatchRun& run) {
    if (run.Counts().recordsRead == 3) run.Splash().Command1_Click();
  };
  runIds("96000001\r\n96000002\r\n96000003\r\n96000004\r\n96000005\r\n96000006\r\n96000007\r\n96000008\r\n");
  EXPECT_NE(report().find("       3 records read\r\n\r\n\r\nRun ended early: cancelled after 3 records read\r\n"),
            std::string::npos)
      << report();
  EXPECT_EQ(checks->ids.size(), 3u);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // A window's run that ended early gives the window the exit status 1.
  EXPECT_EQ(main->ExitStatus(), 1) << "the window's run ends the program with status 1";
}

// A look-up the database could not run during the verification reads as every other database
// failure of a run, whatever the source: the driver's words, not the standard text of its number.
TEST_F(BatchRunTest, ADatabaseFailureOfTheVerificationIsSaidInTheOneForm) {
  // A statement that failed (the layer's number 1000).
  const platform::Error failure(platform::comErrorNumber(1000), "TolbinDLL",
                                "[SQLite]no such table: main.bib_index\nReturn: -1");
  // Every record's verification throws the same layer failure, so the run stops at the first
  // record of either source.
  checks->onRecord = [&](BatchRun&) { GuardVerification([&] { throw failure; }); };
  // The expected line uses the layer's own ErrorText of the failure, so it holds the driver's
  // words and not the standard text of its number.
  const std::string said = "Error from the library database: " + TolbinerDllClass6::ErrorText(failure);
  struct Case {
    const char* name;
    int source;
    std::string file;
  } cases[] = {{"ID file", 0, writeFile("ids.txt", std::to_string(kNovelId) + "\r\n")},
               {"MARC file", 1, writeFile("novels.mrc", sampleRecords())}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    nextRun();
    perform(k.source, k.file);
    // Both sources give the same database line, then the record in hand.
    EXPECT_NE(report().find("\r\n" + said + "\r\nRecord in hand, not checked: "), std::string::npos) << report();
    EXPECT_EQ(report().find("Error during verification"), std::string::npos) << report();
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  }
}

TEST_F(BatchRunTest, CancelDuringSetUpIsNoticedAtTheFirstRecord) {
  // A stop requested while the checks set up; the run notices it only when it reaches the first
  // record.
  checks->onSetUp = [](BatchRun&) { platform::requestStop(); };
  runIds("96000001\r\n96000002\r\n");
  EXPECT_NE(report().find("       0 records read\r\n\r\n\r\nRun ended early: cancelled after 0 records read\r\n"),
            std::string::npos)
      << report();
  EXPECT_TRUE(checks->ids.empty());
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

TEST_F(BatchRunTest, AnUnguardedErrorStillWritesTheReport) {
  // An error raised outside any guard still ends the run through the normal ending, with its
  // number and source on the report.
  checks->onRecord = [](BatchRun& run) {
    if (run.RecordIdText() == "96000002") platform::raise(11, "Matchel", "Division by zero in the checks");
  };
  runIds("96000001\r\n96000002\r\n96000003\r\n");
  EXPECT_NE(report().find("       2 records read\r\n\r\n\r\nRun ended early: stopped by an error after 2 records read"
                          "\r\n\r\nError 11 (Matchel): Division by zero in the checks\r\n"),
            std::string::npos)
      << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // An unguarded error also ends the program with status 1.
  EXPECT_EQ(main->ExitStatus(), 1);
}

// The report is whole on disk before the reader signs off (a server that stops answering after
// the last statement cannot hold it), after a run to its end and after one an error ended. The
// sign-off is seen from the event turns the reader gives after it: the reader's connection gone.
TEST_F(BatchRunTest, TheReportIsWholeBeforeTheSignOff) {
  // One run goes to its end; the other stops at 96000002 with an unguarded error.
  for (const bool error : {false, true}) {
    SCOPED_TRACE(error ? "an error ended the run" : "a run to its end");
    nextRun();
    checks->onRecord = [error](BatchRun& run) {
      if (error && run.RecordIdText() == "96000002") platform::raise(11, "Matchel", "Division by zero");
    };
    // The reader is looked up once the checks set up, since the hook has nothing to watch before
    // that.
    TolbinerClass7* reader = nullptr;  // the run's, once it is set up
    checks->onSetUp = [&](BatchRun& run) { reader = &run.Program().Reader(); };
    bool connected = false;
    std::optional<std::string> atSignOff;
    // Notes the first event turn where the reader's handle turns null after it had one, and keeps
    // the report as it stood on disk at that moment.
    const auto previous = platform::setEventHook([&] {
      if (!reader) return;
      const bool now = reader->DatabaseHandle() != nullptr;
      if (connected && !now && !atSignOff) atSignOff = report();
      connected = now;
    });
    runIds("96000001\r\n96000002\r\n96000003\r\n");
    platform::setEventHook(previous);
    ASSERT_TRUE(atSignOff.has_value()) << "no sign-off seen";
    EXPECT_FALSE(atSignOff->empty());
    // The report kept at the sign-off is the final one: nothing was written to it afterward.
    EXPECT_EQ(*atSignOff, report());
    EXPECT_EQ(outcome().status, error ? RunOutcome::Status::EndedEarly : RunOutcome::Status::Normal);
  }
}

// A locked SQLite database (another session's exclusive transaction) ends the run at the time
// limit, as a server that does not answer does: at the sign-on, or at a record's look-up (the
// record in hand named), with "did not answer within N seconds (the time limit)", whatever busy
// time the data source gives: here two minutes, which the run, over in seconds at the limit of
// one, is far from reaching on a machine however busy.
TEST_F(BatchRunTest, ALockedSqliteDatabaseEndsTheRunAtTheTimeLimit) {
  // 120000 ms, far beyond the one-second limit the case sets.
  constexpr int kBusyTimeMilliseconds = 2 * 60 * 1000;
  useSample(kBusyTimeMilliseconds);
  const struct {
    const char* stage;
    bool beforeTheRun;
    const char* error;
    const char* read;
  } cases[] = {
      {"sign-on", true, "Error from the library database: The database did not answer the sign-on within 1 seconds "
                        "(the time limit)\r\n",
       "       0 records read\r\n"},
      {"a record's look-up", false, "Error from the library database: The database did not answer within 1 seconds "
                                    "(the time limit); the statement was cancelled: SELECT ",
       "       1 records read\r\n"},
  };
  // The same one-second limit for both cases.
  setKey("Connection", "Timeout", "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    nextRun();
    bool locked = false;
    // The writing session takes an exclusive transaction; the flag stops a second attempt in the
    // same case.
    auto lock = [&] {
      sampledb::RunScript(db->writer(), "BEGIN EXCLUSIVE;");
      locked = true;
    };
    // In the look-up case the lock comes when the first record is checked, so the second record's
    // look-up meets it.
    checks->onRecord = [&](BatchRun&) {
      if (!locked) lock();
    };
    // The sign-on case locks before the run, so the run never reaches a record and the hook never
    // locks.
    if (c.beforeTheRun) lock();
    const auto start = std::chrono::steady_clock::now();
    runIds("96000001\r\n96000002\r\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ends the writer's transaction so the next case and the teardown find the database free.
    sampledb::RunScript(db->writer(), "COMMIT;");
    const std::string text = report();
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
    EXPECT_NE(text.find(c.read), std::string::npos) << text;
    if (!c.beforeTheRun) {
      EXPECT_NE(text.find("\r\nRecord in hand, not checked: 96000002\r\n"), std::string::npos) << text;
    }
    EXPECT_GE(seconds, 1.0);
    // Below half the busy time, 60 s, so the run was ended by the limit and not by the data source
    // giving up.
    EXPECT_LT(seconds, kBusyTimeMilliseconds / 2000.0) << "the data source's busy time, not the limit";
    EXPECT_EQ(RunExitStatus(outcome()), 1);
  }
}

// A run's time limit is the process's until the case ends: the fixture puts back the one before,
// so that the next case's sign-on is not held to it.
TEST_F(BatchRunTest, ARunsTimeLimitIsPutBackWhenTheCaseEnds) {
  // The limit before the run, to be found again after the teardown.
  const std::int32_t before = platform::defaultCallTimeout();
  const std::int32_t limit = before + 30;
  setKey("Connection", "Timeout", std::to_string(limit));
  runIds(std::to_string(kNovelId) + "\r\n");
  EXPECT_EQ(platform::defaultCallTimeout(), limit);
  // TearDown is called inside the case, then SetUp again, so the framework's own TearDown
  // afterward finds a fixture in place.
  TearDown();
  EXPECT_EQ(platform::defaultCallTimeout(), before);
  SetUp();  // a case again for the framework's own TearDown
}

// Record checks that leave no room for any more octets in a file when they close, as a full
// reports folder would.
class FullFolderAtCloseChecks : public NotingChecks {
 public:
  // Saves the file-size limit in kept and sets its soft value to 0, so any write to a file after
  // this fails.
  void Close(BatchRun&) override {
    ::getrlimit(RLIMIT_FSIZE, &kept);
    rlimit none = kept;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  rlimit kept{};
};

TEST_F(BatchRunTest, AReportThatCannotBeWrittenIsTriedOnce) {
  auto owned = std::make_unique<FullFolderAtCloseChecks>();
  FullFolderAtCloseChecks& full = *owned;
  program->recordChecks = std::move(owned);
  // Ignoring SIGXFSZ makes a write past the limit fail with an error, not kill the process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  runIds(std::to_string(kNovelId) + "\r\n");
  ::setrlimit(RLIMIT_FSIZE, &full.kept);
  std::signal(SIGXFSZ, previous);

  // Not tried under another stamp, and the empty file made for it is not left behind.
  std::vector<std::string> reportFiles;
  for (const auto& entry : std::filesystem::directory_iterator(reports))
    if (entry.path().filename().string().find(".Report.txt") != std::string::npos)
      reportFiles.push_back(entry.path().filename().string());
  // No report file is left in the folder, neither the plain stamp's nor a "-2" one.
  EXPECT_EQ(reportFiles, std::vector<std::string>{});
  const auto said = std::count_if(sink.messages.begin(), sink.messages.end(), [](const platform::Message& m) {
    return m.text.find("could not be written") != std::string::npos;
  });
  // Exactly one message says the report could not be written.
  EXPECT_EQ(said, 1);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  EXPECT_TRUE(outcome().reportPath.empty());
  EXPECT_EQ(main->ExitStatus(), 1);
}

// A reports folder the run may not write in: the message gives the system's reason.
TEST_F(BatchRunTest, AnUnwritableReportsFolderSaysPermissionDenied) {
  // Every new file the run tries to make fails with EACCES, the report included.
  const NewFileOpener previous = SetNewFileOpener([](const std::string&) -> std::FILE* {
    errno = EACCES;
    return nullptr;
  });
  runIds(std::to_string(kNovelId) + "\r\n");
  SetNewFileOpener(previous);
  const std::string wanted = "Path/File access error: " + reports + "Corvex." + kStamp + ".Report.txt (" +
                             std::strerror(EACCES) + ")";
  const auto said = std::count_if(sink.messages.begin(), sink.messages.end(), [&](const platform::Message& m) {
    return m.text.find(wanted) != std::string::npos;
  });
  // At least one message gives the report's path with the system's text for EACCES; more than one
  // may say it.
  EXPECT_GE(said, 1);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // No file of any kind was made in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(reports));
}

TEST_F(BatchRunTest, ExitStatusOfTheWindowFollowsTheRun) {
  // Before any run the window's status is 0.
  EXPECT_EQ(main->ExitStatus(), 0) << "no run";
  runIds(std::to_string(kNovelId) + "\r\n");
  EXPECT_EQ(main->ExitStatus(), 0);
  nextRun();
  runIds("abc\r\n");
  // "abc" is listed as a severe format problem, so the status is 2.
  EXPECT_EQ(main->ExitStatus(), 2) << "a record listed as a severe format problem";
}

TEST_F(BatchRunTest, RunsInTheSameSecondKeepTheirOwnFiles) {
  // A file of another run with the start time's stamp: the run takes the next free stamp and
  // leaves it alone.
  const std::string foreign = reports + "Corvex." + kStamp + ".Authority.mrc";
  { std::ofstream(foreign, std::ios::binary) << "another run's"; }
  runIds(std::to_string(kNovelId) + "\r\n");
  // The foreign file's content is untouched.
  EXPECT_EQ(fileText(foreign), "another run's");
  EXPECT_FALSE(exists(".Report.txt"));
  // The run took "-2" because the stamp's authority file already existed, though no report had
  // that stamp.
  EXPECT_EQ(outcome().reportPath, reports + "Corvex.20101207.143005-2.Report.txt");
  EXPECT_NE(report("20101207.143005-2").find("       1 records read\r\n"), std::string::npos);
  EXPECT_TRUE(exists(".Authority.mrc", "20101207.143005-2"));

  // Two more runs in the same second: each its own stamp, the earlier reports unchanged.
  const std::string first = report("20101207.143005-2");
  // The folder is not emptied here, so each new run steps on to the next free stamp.
  for (const char* stamp : {"20101207.143005-3", "20101207.143005-4"}) {
    main = std::make_unique<frmTamberMain>(*program);
    runIds("99999999\r\n");
    EXPECT_EQ(outcome().reportPath, reports + "Corvex." + stamp + ".Report.txt");
    EXPECT_NE(report(stamp).find("\tB 99999999\r\n"), std::string::npos) << report(stamp);
  }
  EXPECT_EQ(report("20101207.143005-2"), first);
  // Seven entries: the foreign file, then a report and an authority file for each of the three
  // runs.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(reports), {}), 7) << "one foreign file, three pairs";
}

TEST_F(BatchRunTest, ReportsFolderSettings) {
  // With no reports folder set, the run falls back to corvex/reports under XDG_DATA_HOME, here the
  // test's own data folder.
  const ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", path("data"));
  struct Case {
    std::string setting, folder;
  } cases[] = {
      {"", path("data") + "/corvex/reports/"},
      {"   ", path("data") + "/corvex/reports/"},
      {path("out"), path("out") + "/"},
      {path("out") + "/", path("out") + "/"},
      {path("back") + "\\", path("back") + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.setting + "]");
    // Made again each case, since the case before may have removed the folder it used.
    std::filesystem::create_directories(path("out"));
    std::filesystem::create_directories(path("back"));
    main = std::make_unique<frmTamberMain>(*program);
    setKey("Folders", "FolderForReports", c.setting);
    runIds(std::to_string(kNovelId) + "\r\n");
    EXPECT_EQ(outcome().reportPath, c.folder + "Corvex." + kStamp + ".Report.txt");
    EXPECT_TRUE(std::filesystem::exists(c.folder + "Corvex." + kStamp + ".Report.txt"));
    EXPECT_TRUE(std::filesystem::exists(c.folder + "Corvex." + kStamp + ".Authority.mrc"));
    // The folder is removed so the next case finds the stamp free.
    std::filesystem::remove_all(c.folder);
  }
}

}  // namespace

namespace {

// The run primes the correction features' record objects: the second in the run's set with
// scheme "V", the third in the database's set, and their view of the run.
TEST_F(BatchRunTest, CorrectionRecordObjectsArePrimedForEveryRun) {
  // A MARC-8 file, so the run's record reads character set M.
  perform(1, std::string(CORVEX_DATA_DIR) + "/samples/ansel-test-records.marc8.mrc");
  ASSERT_EQ(program->SharedRecord().CharacterSetIn(), "M");
  Utf8MarcRecordClass& second = program->SecondRecord();
  EXPECT_EQ(second.CharacterSetIn(), "M");
  EXPECT_EQ(second.CharacterSetOut(), "M");
  EXPECT_EQ(second.NormalizationScheme(), "V");
  // The database's record stays in U whatever the file's set.
  EXPECT_EQ(program->DatabaseRecord().CharacterSetIn(), "U");
  EXPECT_EQ(program->DatabaseRecord().CharacterSetOut(), "U");

  // The group context gets the run's stamp and pointers to the same record objects and reader the
  // program holds.
  const GroupRunContext& group = program->GroupRun();
  EXPECT_EQ(group.runStamp, kStamp);
  EXPECT_EQ(group.outputPath(".HaveAuthority.txt"), reports + "Corvex." + kStamp + ".HaveAuthority.txt");
  EXPECT_EQ(group.runRecord, &program->SharedRecord());
  EXPECT_EQ(group.secondRecord, &second);
  EXPECT_EQ(group.sharedRecord, &program->DatabaseRecord());
  EXPECT_EQ(group.reader, &program->Reader());
}

}  // namespace

namespace {

// Lists a record whose load failed as the checks' hand-over does; notes the others.
void listRecordsWithoutFields(BatchRun& run) {
  // A record whose load left no output is raised through GuardSevereFormat, so it is listed and
  // the run goes on; other records pass.
  if (run.Record().MarcRecordOut().empty())
    GuardSevereFormat([] {
      platform::raise(platform::kInvalidPropertyValue, "Matchel",
                      "Invalid value for MarcRecordIn property: the record has no fields");
    });
}

// The lines after the severe-format heading, each with its CR LF, without the blank line that ends
// the list. Example: after the heading, "7\t...\r\n\r\n" gives "7\t...\r\n". An empty string if
// the heading is missing.
std::string severeLines(const std::string& report) {
  const std::string head = "These records contain severe format problems\r\n";
  const std::size_t at = report.find(head);
  if (at == std::string::npos) return {};
  const std::size_t end = report.find("\r\n\r\n", at + head.size());
  return report.substr(at + head.size(), end - at - head.size() + 2);
}

// The place a record's listing ends with: its number in the file and the octet it starts at, then
// CR LF.
std::string placeInFile(int number, std::size_t offset) {
  return " (record " + std::to_string(number) + " of the file, at octet " + std::to_string(offset) + ")\r\n";
}

// A small book record with ID, 008, title and one subject, so the cases can damage a record of
// known layout.
std::string bookWithId(const std::string& id, const std::string& subject = "Cats.") {
  return sampledb::MakeRecord("00000nam a2200000 a 4500", {{"001", id},
                                                          {"008", std::string(40, ' ')},
                                                          {"245", "10\x1F" "aTitle " + id + "."},
                                                          {"650", " 0\x1F" "a" + subject}});
}

}  // namespace

TEST_F(BatchRunTest, ADamaged001EntryKeepsTheRecordId) {
  // The 001's entry declares 9999 octets: the ID is the 001's text, the record listed once.
  std::string damaged = bookWithId("7");
  // The first directory entry, right after the 24-octet leader: tag 001 and a length of 2.
  ASSERT_EQ(damaged.substr(24, 7), "0010002");
  // Writes 9999 over the four-digit length, far past the record's data.
  damaged.replace(27, 4, "9999");
  perform(1, writeFile("id.mrc", bookWithId("6") + damaged));
  // The ID is still taken from the 001's text, and the record is still checked.
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"6", "7"}));
  EXPECT_EQ(severeLines(report()), "7\tInvalid property value: Field 001 (directory entry 001999900000) runs past the "
                                   "end of the record data" + placeInFile(2, bookWithId("6").size()))
      << report();
}

// Each damaged record is listed once with the place it starts, and the records after it are still
// read.
TEST_F(BatchRunTest, DamagedRecordsOfAPlainFileAreListedOnceAndTheRestRead) {
  const std::string a = bookWithId("1"), b = bookWithId("2"), c = bookWithId("3"), d = bookWithId("4");
  // Any record that loaded with no fields is listed as the hand-over would list it.
  checks->onRecord = listRecordsWithoutFields;
  // A length that is no number.
  std::string abcde = b;
  // The record length at the record's start is not digits.
  abcde.replace(0, 5, "abcde");
  perform(1, writeFile("abcde.mrc", a + abcde + c + d));
  // Record 2 never reaches the checks; the reader skips to record 3 at a.size() + b.size().
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"1", "3", "4"}));
  EXPECT_EQ(severeLines(report()), "2\tInvalid property value: No record length and leader at the record's start; read "
                                   "up to the next record, at octet " + std::to_string(a.size() + b.size()) +
                                       placeInFile(2, a.size()))
      << report();
  // The damaged record still counts among the four read.
  EXPECT_NE(report().find("       4 records read"), std::string::npos) << report();

  // Two records in a row without their end-of-record octet, and a last one cut by the end of
  // the file.
  nextRun();
  checks->ids.clear();
  // Drops the end-of-record octet and writes the new, one-shorter size as the five-digit length.
  const auto unterminated = [](std::string r) {
    r.pop_back();
    r.replace(0, 5, std::to_string(100000 + r.size()).substr(1));
    return r;
  };
  // The last record loses its last 20 octets, so its stated length no longer matches.
  const std::string a1 = unterminated(a), b1 = unterminated(b), cut = d.substr(0, d.size() - 20);
  perform(1, writeFile("unterminated.mrc", a1 + b1 + c + cut));
  // All four records are still read and checked; three are listed, and record 3 is not.
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(severeLines(report()),
            "1\tInvalid property value: Record does not end with end-of-record character" + placeInFile(1, 0) +
                "2\tInvalid property value: Record does not end with end-of-record character" + placeInFile(2, a1.size()) +
                "4\tInvalid property value: Record length in leader does not match actual record length" +
                placeInFile(4, a1.size() + b1.size() + c.size()))
      << report();
  EXPECT_NE(report().find("       4 records read"), std::string::npos) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}

TEST_F(BatchRunTest, ARecordThatCannotBeReadIsListedInASubjectsOnlyRun) {
  // Its base address is unacceptable, though its directory lists a 650; a record without
  // subject fields that loads is still passed over.
  const std::string a = bookWithId("1");
  std::string broken = bookWithId("2");
  // Octets 12 to 16 of the leader, the base address of the data, become zeros.
  broken.replace(12, 5, "00000");
  const std::string noSubjects = sampledb::MakeRecord(
      "00000nam a2200000 a 4500", {{"001", "3"}, {"008", std::string(40, ' ')}, {"245", "10\x1F" "aNo subjects."}});
  checks->onRecord = listRecordsWithoutFields;
  setKey("Booleans", "DefaultTrue", "TTFFFFTF");
  perform(1, writeFile("subjects.mrc", a + broken + noSubjects));
  // The record with no subjects is passed over unnoted. The broken one is still noted and listed,
  // though it cannot be read.
  EXPECT_EQ(checks->ids, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(severeLines(report()), "2\tInvalid property value: Base address of data unacceptable" + placeInFile(2, a.size()))
      << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}
