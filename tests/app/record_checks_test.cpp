// The run's record checks and the problems file, with scripted verification and validation
// components keyed by the record's 001.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

#include "app/batch_main.h"
#include "app/check_components.h"
#include "app/run_report.h"
#include "marc/readable_text.h"
#include "batch_run_support.h"
#include "db/sample_headings.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error_text.h"
#include "platform/runtime.h"

namespace {

constexpr char kDelimiter = '\x1F';

struct Heading {
  bool ok;
  std::string authorityResults, authorityCodes, bibliographicResults, bibliographicCodes, tag, normalized;
};

struct Script {
  std::vector<Heading> headings;
  std::vector<std::string> messages;
  std::string changedRecord;  // the validation's changed record; "" leaves it unchanged
  bool verificationError = false;
  std::function<void()> verificationFault, validationFault;  // run inside VerifyMarcRecord, ValidateMarcRecord
  int stopAtHeading = -1;  // Cancel while this heading (from 0) is read
  std::function<void(int)> atHeading;  // run as each heading (from 0) is chosen, outside any guard
  std::function<void()> atHandOver;    // run as the verification takes the record
};

// The scripted verification, and the scripted validation's members under other names.
Script script(std::vector<Heading> headings, std::vector<std::string> messages, std::string changed = "") {
  Script s;
  s.headings = std::move(headings);
  s.messages = std::move(messages);
  s.changedRecord = std::move(changed);
  return s;
}

class ScriptedComponents : public RunVerification {
 public:
  // Verification.
  void setCommunicationLabel(platform::Control* l) override { label = l; }
  void setMarcRecordIn(const std::string& record) override {
    verified.push_back(sampledb::ControlField(record, "001"));
    current_ = &scripts[verified.back()];
    if (current_->atHandOver) current_->atHandOver();
  }
  void VerifyMarcRecord() override {
    if (auto* caption = dynamic_cast<platform::LabelControl*>(label))
      caption->setCaption("Verifying " + verified.back());
    if (current_->verificationError) platform::raise(91, "Matchel", "scripted failure");
    if (current_->verificationFault) current_->verificationFault();
  }
  std::int16_t HeadingCount() override { return static_cast<std::int16_t>(current_->headings.size()); }
  void setHeadingIndex(std::int16_t i) override {
    index_ = static_cast<std::size_t>(i);
    if (current_->stopAtHeading == i) platform::requestStop();
    if (current_->atHeading) current_->atHeading(i);
  }
  bool HeadingProbablyOK() override { return heading().ok; }
  std::string HeadingAuthorityResults() override { return heading().authorityResults; }
  std::string HeadingAuthorityCodes() override { return heading().authorityCodes; }
  std::string HeadingBibliographicResults() override { return heading().bibliographicResults; }
  std::string HeadingBibliographicCodes() override { return heading().bibliographicCodes; }
  std::string HeadingTag() override { return heading().tag; }
  std::string HeadingNormalized() override { return heading().normalized; }
  std::string TextCharacterSet() override { return textSet; }

  // Validation.
  void setValidationRecordIn(const std::string& record) {
    if (record.empty()) platform::raise(platform::kInvalidPropertyValue, "Rulex", "no record");
    validated.push_back(record);
    checked_ = &scripts[sampledb::ControlField(record, "001")];
  }
  void validate() const {
    if (checked_->validationFault) checked_->validationFault();
  }
  bool validationModified() const { return !checked_->changedRecord.empty(); }
  std::string validationOut() const { return checked_->changedRecord; }
  std::int16_t messageCount() const { return static_cast<std::int16_t>(checked_->messages.size()); }
  void selectMessage(std::int16_t i) { message_ = static_cast<std::size_t>(i); }
  std::string messageText() const { return checked_->messages.at(message_); }

  std::map<std::string, Script> scripts;
  std::string textSet = "U";  // the set of both components' texts
  std::vector<std::string> verified;   // 001 of each record handed to the verification
  std::vector<std::string> validated;  // each record handed to the validation
  platform::Control* label = nullptr;
  int configured = 0;

 private:
  const Heading& heading() const { return current_->headings.at(index_); }
  Script* current_ = nullptr;
  Script* checked_ = nullptr;
  std::size_t index_ = 0;
  std::size_t message_ = 0;
};

// The validation's intake under its own name (both interfaces name it setMarcRecordIn).
class ScriptedValidation : public RunValidation {
 public:
  explicit ScriptedValidation(ScriptedComponents& c) : c_(c) {}
  void setMarcRecordIn(const std::string& record) override { c_.setValidationRecordIn(record); }
  void ValidateMarcRecord(std::string&) override { c_.validate(); }
  bool MarcRecordModified() override { return c_.validationModified(); }
  std::string MarcRecordOut() override { return c_.validationOut(); }
  std::int16_t ErrorMessageCount() override { return c_.messageCount(); }
  void setErrorMessage(std::int16_t i) override { c_.selectMessage(i); }
  std::string ErrorMessageText() override { return c_.messageText(); }
  std::string TextCharacterSet() override { return c_.textSet; }

 private:
  ScriptedComponents& c_;
};

class Components : public CheckComponents {
 public:
  Components() : validation_(scripted) {}
  void Configure(const CorvexNeutral::SharedSettings&, const RunConnection&) override { ++scripted.configured; }
  RunVerification& Verification() override { return scripted; }
  RunValidation& Validation() override { return validation_; }
  ScriptedComponents scripted;

 private:
  ScriptedValidation validation_;
};

// A book record with its 001 and further fields.
std::string book(const std::string& id, std::vector<std::pair<std::string, std::string>> fields = {}) {
  fields.insert(fields.begin(), {{"001", id}, {"008", std::string(40, ' ')}});
  fields.push_back({"245", std::string("10") + kDelimiter + "aTitle " + id + "."});
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return sampledb::MakeRecord("00000nam a2200000 a 4500", fields);
}

// A file-size limit a test sets while a run goes on (SIGXFSZ ignored meanwhile, so a write past
// it fails with EFBIG); lifted at the run's first message, which comes before its report, and
// when the object goes.
class FileSizeLimitForARun : public platform::RecordingMessageSink {
 public:
  FileSizeLimitForARun()
      : previousSink_(platform::setMessageSink(this)), previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &kept_);
  }
  ~FileSizeLimitForARun() override {
    lift();
    std::signal(SIGXFSZ, previousSignal_);
    platform::setMessageSink(previousSink_);
  }
  void set(rlim_t octets) const {
    rlimit small = kept_;
    small.rlim_cur = octets;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  void lift() const { ::setrlimit(RLIMIT_FSIZE, &kept_); }
  int show(const std::string& text, int style, const std::string& title) override {
    lift();
    return RecordingMessageSink::show(text, style, title);
  }

 private:
  rlimit kept_{};
  platform::MessageSink* previousSink_;
  void (*previousSignal_)(int);
};

class RecordChecksTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    auto owned = std::make_unique<Components>();
    c = &owned->scripted;
    program->recordChecks = std::make_unique<RunRecordChecks>(std::move(owned));
  }
  // A MARC-file run over the records with the three check boxes.
  void runRecords(const std::vector<std::string>& records, bool verification = true, bool onlyBad = false,
                  bool validation = true) {
    std::string file;
    for (const std::string& r : records) file += r;
    setKey("Booleans", "DefaultTrue", std::string(verification ? "T" : "F") + (validation ? "T" : "F") + "TFFFFF");
    setKey("File", "SourceType", "1");
    setKey("File", "Name", writeFile("records.mrc", file));
    main->Form_Load("");
    main->txtInputFile[1].setText(program->settings.fileName);
    if (onlyBad) main->chkVerificationOnlyBad.setValue(true);
    main->mnuPerform_Click();
  }
  std::string problems(const std::string& ending = ".VerificationAndValidationProblems.txt") const {
    return output(ending);
  }
  bool reportHas(const std::string& line) const { return report().find(line + "\r\n") != std::string::npos; }

  ScriptedComponents* c = nullptr;
};

TEST_F(RecordChecksTest, ProblemsFileBlocksAndCounts) {
  c->scripts["r1"] = script({{true, "+", "c", "0", "", "650", "ART"}, {false, "0", "", "0", "", "100", "Smith John"}},
                      {"First message", "Second message"});
  c->scripts["r2"] = script({{true, "+", "", "+", "", "600", "1950-2000"}}, {});
  c->scripts["r3"] = script({}, {"Only message"});
  c->scripts["r4"] = {};
  // A 245 "!" problem is passed over when the record has a 240, written otherwise.
  c->scripts["r5"] = script({{false, "!", "", "0", "", "245", "Title r5"}}, {});
  c->scripts["r6"] = script({{false, "!", "", "0", "", "245", "Title r6"}}, {});
  // UTF-8 text stays; an octet that begins no UTF-8 character (a MARC-8 acute) becomes U+FFFD.
  c->scripts["r7"] = script(
      {{true, "+", "", "0", "", "650", "Caf\xC3\x89 Society"}, {false, "?", "", "0", "", "651", "\xE2" "Eire"}}, {});
  runRecords({book("r1"), book("r2"), book("r3"), book("r4"),
              book("r5", {{"240", std::string("10") + kDelimiter + "aWorks."}}), book("r6"), book("r7")});

  EXPECT_EQ(problems(),
            "r1\r\n\t+c:0 650:art\r\n\t0:0 100:SMITH JOHN\r\n\r\n\tFirst message\r\n\tSecond message\r\n\r\n"
            "r2\r\n\t+:+ 600:1950-2000\r\n\r\n"
            "r3\r\n\tOnly message\r\n\r\n"
            "r6\r\n\t!:0 245:TITLE R6\r\n\r\n"
            "r7\r\n\t+:0 650:caf\xC3\x89 society\r\n\t?:0 651:\xEF\xBF\xBD" "EIRE\r\n\r\n");
  EXPECT_TRUE(reportHas("       6 headings checked")) << report();
  EXPECT_TRUE(reportHas("       3 problems reported")) << report();
  EXPECT_TRUE(reportHas("       4 distinct bibs with problems reported")) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal);
  EXPECT_EQ(c->configured, 1);
  // The verification's progress texts go to the progress window's label.
  EXPECT_EQ(program->ProgressWindow().lblRecordsChanged.Caption(), "Verifying r7");
}

TEST_F(RecordChecksTest, ChecksOnChooseTheFileAndWhatIsWritten) {
  c->scripts["r1"] =
      script({{true, "+", "", "0", "", "650", "ART"}, {false, "0", "", "0", "", "650", "Dogs"}}, {"Message"});
  c->scripts["r2"] = script({{true, "+", "", "0", "", "650", "CATS"}}, {});
  struct Case {
    const char* name;
    bool verification, onlyBad, validation;
    std::string ending, text, headingsChecked;
  } cases[] = {
      {"both", true, false, true, ".VerificationAndValidationProblems.txt",
       "r1\r\n\t+:0 650:art\r\n\t0:0 650:DOGS\r\n\r\n\tMessage\r\n\r\nr2\r\n\t+:0 650:cats\r\n\r\n", "3"},
      {"only problems", false, true, true, ".VerificationAndValidationProblems.txt",
       "r1\r\n\t0:0 650:DOGS\r\n\r\n\tMessage\r\n\r\n", "3"},
      {"validation only", false, false, true, ".ValidationProblems.txt", "r1\r\n\tMessage\r\n\r\n", ""},
      {"verification only", true, false, false, ".VerificationProblems.txt",
       "r1\r\n\t+:0 650:art\r\n\t0:0 650:DOGS\r\n\r\nr2\r\n\t+:0 650:cats\r\n\r\n", "3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    main = std::make_unique<frmTamberMain>(*program);
    runRecords({book("r1"), book("r2")}, k.verification, k.onlyBad, k.validation);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(reports), {}), 3) << "report, MARC output, problems";
    EXPECT_TRUE(exists(k.ending));
    EXPECT_EQ(problems(k.ending), k.text);
    if (k.headingsChecked.empty())
      EXPECT_EQ(report().find("headings checked"), std::string::npos);
    else
      EXPECT_TRUE(reportHas("       " + k.headingsChecked + " headings checked")) << report();
    EXPECT_TRUE(reportHas("       1 distinct bibs with problems reported")) << report();
  }
  EXPECT_EQ(ProblemsFileEnding(false, false), "");
}

// The problems file on a full disk: the report says so in the system's words and how far the
// run got.
// The problems file on a full disk: the report says so in the system's words and how far the
// run got; the file ends after the last block written whole and says why it ends there.
TEST_F(RecordChecksTest, AProblemsFileOnAFullDiskIsSaidInTheReportAndInTheFile) {
  c->scripts["r1"] = script({}, {"Message"});
  c->scripts["r2"] = script({}, {"Message"});
  const NewFileOpener previous = SetNewFileOpener([](const std::string& path) -> std::FILE* {
    std::FILE* made = std::fopen(path.c_str(), "wbx");
    if (made == nullptr || path.find("Problems.txt") == std::string::npos) return made;
    std::fclose(made);
    return std::fopen("/dev/full", "wb");
  });
  runRecords({book("r1"), book("r2")});
  SetNewFileOpener(previous);
  const std::string error = "Disk full: " + reports + "Corvex." + kStamp + ".VerificationAndValidationProblems.txt (" +
                            std::strerror(ENOSPC) + ")";
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  // Each block is written when its record's checks end: the first one's failure stops the run.
  EXPECT_TRUE(reportHas("Run ended early: stopped by an error after 1 record read")) << report();
  EXPECT_TRUE(reportHas("Error 61 (Corvex): " + error)) << report();
  EXPECT_EQ(problems(), "Cut short: " + error + ". The records checked in full before that are above.\r\n");
}

// A problems file that cannot take even the line saying where it was cut is removed, and the
// report's error says so (the file size limit stands in for a disk without room for that line).
TEST_F(RecordChecksTest, AProblemsFileThatCannotSayWhereItWasCutIsRemoved) {
  FileSizeLimitForARun limit;
  c->scripts["r1"] = script({}, {"Message"});
  c->scripts["r1"].validationFault = [&] { limit.set(8); };
  runRecords({book("r1"), book("r2")});
  limit.lift();
  EXPECT_FALSE(exists(".VerificationAndValidationProblems.txt"));
  // The file-size limit is a full disk to the run.
  EXPECT_TRUE(reportHas("Error 61 (Corvex): Disk full: " + reports + "Corvex." + kStamp +
                        ".VerificationAndValidationProblems.txt (" + std::strerror(EFBIG) +
                        "); the problems file was removed: the line saying where "
                        "it was cut could not be added"))
      << report();
  EXPECT_EQ(report().find("Problems file:"), std::string::npos) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

// A problems file without room for its cut line after the last whole block gives up whole
// blocks from its end, one at a time, until the line fits, and is never removed while one of them
// stays: the file-size limit (set while a record is checked) leaves the room of each case beyond
// the blocks of the records before.
TEST_F(RecordChecksTest, AProblemsFileGivesUpWholeBlocksForItsCutLine) {
  const std::string ending = ".VerificationAndValidationProblems.txt";
  const std::string error = "Disk full: " + reports + "Corvex." + kStamp + ending + " (" + std::strerror(EFBIG) + ")";
  // The cut line's end after the error when the blocks after record `kept` were taken out.
  const auto lineEnd = [](int kept, int dropped) -> std::string {
    if (dropped == 0) return ". The records checked in full before that are above.";
    const std::string blocks = dropped == 1 ? std::string("the block of the last record was")
                                            : "the blocks of the last " + std::to_string(dropped) + " records were";
    return ". To make room for this line, " + blocks + " taken out" +
           (kept == 0 ? std::string(".")
                      : "; the records checked in full up to record r" + std::to_string(kept) + " are above.");
  };
  struct Case {
    const char* name;
    std::size_t messageLength;  // 990: blocks of about 1000 octets, one of which makes room for the line
    int limitAt;                // the record whose checks set the limit
    std::size_t room;           // octets allowed beyond the file as it stands then
    int blocksKept;             // -1: the most whose octets and cut line keep within the limit
    std::string note;           // what the report's error adds
  } cases[] = {
      {"room for the line", 990, 4, 500, 3, ""},
      {"no room: one block goes", 990, 4, 0, 2,
       "; to make room in the problems file for the line saying where it was cut, the block of the last record "
       "was taken out: it ends after the block of record r2"},
      {"no room after one block: it goes", 990, 2, 0, 0,
       "; to make room in the problems file for the line saying where it was cut, the block of the last record "
       "was taken out: it holds no record's block"},
      {"small blocks: several go", 60, 12, 0, -1, ""},
  };
  FileSizeLimitForARun fileSizeLimit;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    nextRun();
    const std::string message(k.messageLength, 'm');
    const auto blocks = [&](int n) {
      std::string text;
      for (int i = 1; i <= n; ++i) text += "r" + std::to_string(i) + "\r\n\t" + message + "\r\n\r\n";
      return text;
    };
    std::vector<std::string> records;
    for (int n = 1; n <= 12; ++n) {
      c->scripts["r" + std::to_string(n)] = script({}, {message});
      records.push_back(book("r" + std::to_string(n)));
    }
    std::uintmax_t limit = 0;
    c->scripts["r" + std::to_string(k.limitAt)].validationFault = [&] {
      limit = std::filesystem::file_size(reports + "Corvex." + kStamp + ending) + k.room;
      fileSizeLimit.set(limit);
    };
    runRecords(records);
    fileSizeLimit.lift();
    const int written = k.limitAt - 1;
    const auto fileWith = [&](int n) {
      return blocks(n) + "Cut short: " + error + lineEnd(n, written - n) + "\r\n";
    };
    int kept = k.blocksKept;
    if (kept < 0)
      for (kept = written; kept > 0 && fileWith(kept).size() > limit;) --kept;
    if (k.blocksKept < 0) {
      EXPECT_LT(kept, written - 1) << "the case takes out several blocks";
      EXPECT_GT(kept, 0) << "and keeps some";
    }
    EXPECT_EQ(problems(), fileWith(kept));
    const std::string note =
        !k.note.empty() || kept == written
            ? k.note
            : "; to make room in the problems file for the line saying where it was cut, the blocks of the last " +
                  std::to_string(written - kept) + " records were taken out: it ends after the block of record r" +
                  std::to_string(kept);
    EXPECT_TRUE(reportHas("Error 61 (Corvex): " + error + note)) << report();
    EXPECT_TRUE(reportHas("Problems file: Corvex." + std::string(kStamp) + ending)) << report();
    EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  }
}

// A problems file removed during the run (or its folder moved) is not named in the report as
// if it were there: the run ends with the error.
TEST_F(RecordChecksTest, AProblemsFileRemovedDuringTheRunIsAnError) {
  const std::string ending = ".VerificationAndValidationProblems.txt";
  c->scripts["r1"] = script({}, {"Message"});
  c->scripts["r2"] = script({}, {"Message"});
  c->scripts["r2"].validationFault = [&] { std::filesystem::remove(reports + "Corvex." + kStamp + ending); };
  runRecords({book("r1"), book("r2")});
  EXPECT_TRUE(reportHas("Error 75 (Corvex): Path/File access error: " + reports + "Corvex." + kStamp + ending + " (" +
                        std::string(kFileLeftItsPath) + ")"))
      << report();
  EXPECT_EQ(report().find("Problems file:"), std::string::npos) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

// A record whose validation search fails is not checked: the lines its verification wrote and
// its counts go with it, and the report names it.
TEST_F(RecordChecksTest, ARecordNotCheckedLeavesNoLinesAndNoCounts) {
  const auto problem = [](const char* name) { return Heading{false, "0", "", "0", "", "100", name}; };
  c->scripts["r1"] = script({problem("A")}, {"First message"});
  c->scripts["r2"] = script({problem("B")}, {"Not written"});
  c->scripts["r2"].validationFault = [] {
    platform::raise(TolbinerDllClass6::kErrTimeout, "TolbinDLL", "The database did not answer");
  };
  c->scripts["r3"] = script({problem("C")}, {});
  runRecords({book("r1"), book("r2"), book("r3")});
  EXPECT_EQ(problems(), "r1\r\n\t0:0 100:A\r\n\r\n\tFirst message\r\n\r\n");
  for (const char* line : {"       1 records read", "       1 headings checked", "       1 problems reported",
                           "       1 distinct bibs with problems reported", "Record in hand, not checked: r2"})
    EXPECT_TRUE(reportHas(line)) << line << "\n" << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

// Any other error out of a record's checks ends the run with the record counted: the lines it
// wrote stay, saying that its checks did not end.
TEST_F(RecordChecksTest, ARecordWhoseChecksAnErrorEndedSaysSo) {
  c->scripts["r1"] = script({{false, "0", "", "0", "", "100", "A"}, {false, "0", "", "0", "", "100", "B"}}, {});
  c->scripts["r1"].atHeading = [](int index) {
    if (index == 1) platform::raise(11, "Matchel", "Division by zero");
  };
  runRecords({book("r1"), book("r2")});
  EXPECT_EQ(problems(), "r1\r\n\t0:0 100:A\r\n\t(checks not finished: the run ended on an error)\r\n\r\n");
  EXPECT_TRUE(reportHas("Error 11 (Matchel): Division by zero")) << report();
  EXPECT_TRUE(reportHas("       1 records read")) << report();
}

// A database that answers nothing ends the process at once: the problems file keeps every block
// finished before and says that it was cut, the report says why and how far the run got.
TEST_F(RecordChecksTest, ARunAbandonedOnAFrozenDatabaseLeavesTrueFiles) {
  const std::string why = "The database answers neither the statement nor its cancellation after the time limit";
  c->scripts["r1"] = script({{false, "0", "", "0", "", "100", "A"}}, {"First message"});
  c->scripts["r2"] = script({{false, "0", "", "0", "", "100", "B"}}, {"Not written"});
  std::string reportPath, problemsLeft, reportLeft;
  c->scripts["r2"].validationFault = [&] {
    // As the watchdog's handler does while the run waits in the frozen call.
    reportPath = AbandonRun(why).value_or("none");
    problemsLeft = problems();
    reportLeft = report();
  };
  runRecords({book("r1"), book("r2"), book("r3")});
  EXPECT_EQ(reportPath, reports + "Corvex." + kStamp + ".Report.txt");
  EXPECT_EQ(problemsLeft, "r1\r\n\t0:0 100:A\r\n\r\n\tFirst message\r\n\r\nCut short: " + why +
                              ". The records checked in full before that are above.\r\n");
  for (const std::string& line :
       {std::string("       1 records read"), std::string("       1 distinct bibs with problems reported"),
        EndedEarlyLine("stopped by an error", 1) + "\r\n\r\n" + why + "\r\nRecord in hand, not checked: r2"})
    EXPECT_NE(reportLeft.find(line + "\r\n"), std::string::npos) << line << "\n" << reportLeft;
  EXPECT_FALSE(AbandonRun(why).has_value()) << "no run in progress";
}

// A run abandoned on a full disk: the problems file gives up its last block for the cut line,
// and what it kept is handed back for standard error when the report cannot be written either.
TEST_F(RecordChecksTest, ARunAbandonedWithoutRoomSaysWhatTheProblemsFileKept) {
  const std::string why = "The database answers neither the statement nor its cancellation after the time limit";
  const std::string message(300, 'm');
  FileSizeLimitForARun limit;
  c->scripts["r1"] = script({}, {message});
  c->scripts["r2"] = script({}, {message});
  c->scripts["r3"] = script({}, {"Not written"});
  std::string reportPath = "not asked", note, problemsLeft;
  c->scripts["r3"].validationFault = [&] {
    limit.set(std::filesystem::file_size(reports + "Corvex." + kStamp + ".VerificationAndValidationProblems.txt"));
    reportPath = AbandonRun(why, &note).value_or("none");
    limit.lift();
    problemsLeft = problems();
  };
  runRecords({book("r1"), book("r2"), book("r3")});
  EXPECT_EQ(reportPath, "") << "the report does not fit either";
  EXPECT_EQ(note,
            "; to make room in the problems file for the line saying where it was cut, the block of the last record was "
            "taken out: it ends after the block of record r1");
  EXPECT_EQ(problemsLeft, "r1\r\n\t" + message + "\r\n\r\nCut short: " + why +
                              ". To make room for this line, the block of the last record was taken out; the records "
                              "checked in full up to record r1 are above.\r\n");
}

TEST_F(RecordChecksTest, RepeatedSubjectsReachTheValidationOnce) {
  const std::string a = std::string(" 0") + kDelimiter + "aArt" + kDelimiter + "zFrance.";
  c->scripts["r1"] = {};
  runRecords({book("r1", {{"650", a}, {"651", a}, {"650", std::string(" 0") + kDelimiter + "aDogs."}, {"600", a}})});
  ASSERT_EQ(c->validated.size(), 1u);
  std::vector<std::string> tags;
  for (const auto& [tag, text] : sampledb::RecordFields(c->validated[0])) tags.push_back(tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"001", "008", "245", "600", "650"})) << "one of the forms is Dogs";
  EXPECT_EQ(problems(), "");
}

TEST_F(RecordChecksTest, SevereFormatProblems) {
  // The broken record is named by the 001 its directory still finds.
  std::string broken = book("bad");
  broken.replace(12, 5, "00030");  // a base address that ends no directory
  // A changed record that does not load back: listed, its messages not written; the block that
  // its headings began still ends with an empty line.
  c->scripts["r2"] = script({{false, "0", "", "0", "", "100", "X"}}, {"Not written"}, "not a record");
  c->scripts["r3"] = script({}, {"Written"});
  runRecords({book("r1"), broken, book("r2"), book("r3")});
  EXPECT_EQ(c->verified, (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(problems(), "r2\r\n\t0:0 100:X\r\n\r\nr3\r\n\tWritten\r\n\r\n");
  const std::string at2 = std::to_string(book("r1").size());
  const std::string at3 = std::to_string(book("r1").size() + broken.size());
  EXPECT_TRUE(reportHas("These records contain severe format problems\r\nbad\tInvalid property value: Directory "
                        "does not end with end-of-field character (record 2 of the file, at octet " + at2 + ")\r\n"
                        "r2\tInvalid property value: Too short to be a MARC record (record 3 of the file, at octet " +
                        at3 + ")"))
      << report();
  EXPECT_TRUE(reportHas("       4 records read"));
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);

  // Validation only: the broken record fails its hand-over to the validation.
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  main = std::make_unique<frmTamberMain>(*program);
  c->validated.clear();
  runRecords({book("r1"), broken, book("r3")}, false, false, true);
  EXPECT_EQ(c->validated.size(), 2u);
  EXPECT_TRUE(reportHas("These records contain severe format problems\r\nbad\tInvalid property value: Directory "
                        "does not end with end-of-field character (record 2 of the file, at octet " + at2 + ")"))
      << report();
}

TEST_F(RecordChecksTest, QuotedTextOfAnEightBitSetIsWrittenInUtf8) {
  // "imprimée" with the MARC-8 acute before its e, as both components hand it back.
  struct Case {
    const char* set;
    std::string quoted, written;
  } cases[] = {
      {"M", "imprim\xE2" "ee", "imprime\xCC\x81" "e"},
      {"V", "imprim\xE2" "ee", "imprime\xCC\x81" "e"},
      {"U", "imprim\xC3\xA9" "e", "imprim\xC3\xA9" "e"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.set);
    nextRun();
    c->textSet = k.set;
    c->scripts["r1"] = script({{false, "0", "", "0", "", "260", "Paris " + k.quoted}}, {"260 quotes: " + k.quoted});
    runRecords({book("r1")});
    EXPECT_EQ(problems(), "r1\r\n\t0:0 260:PARIS " + platform::asciiUpper(k.written) + "\r\n\r\n\t260 quotes: " +
                              k.written + "\r\n\r\n");
  }
}

TEST_F(RecordChecksTest, RunsInOneSecondNameTheirOwnProblemsFiles) {
  c->scripts["r1"] = script({}, {"First run"});
  runRecords({book("r1")});
  c->scripts["r1"] = script({}, {"Second run"});
  main = std::make_unique<frmTamberMain>(*program);
  runRecords({book("r1")});
  const std::string ending = ".VerificationAndValidationProblems.txt";
  for (const auto& [stamp, text] : {std::pair{std::string(kStamp), "First run"},
                                    std::pair{std::string(kStamp) + "-2", "Second run"}}) {
    SCOPED_TRACE(stamp);
    EXPECT_EQ(output(ending, stamp), std::string("r1\r\n\t") + text + "\r\n\r\n");
    EXPECT_NE(report(stamp).find("\r\nProblems file: Corvex." + stamp + ending + "\r\n"), std::string::npos)
        << report(stamp);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(reports), {}), 6) << "two complete sets";
}

// Cancel between the headings: the record's checks are cut, so the record leaves no line, is not
// counted and is named; its validation is not begun.
TEST_F(RecordChecksTest, CancelAtTheSecondHeading) {
  const std::string art = std::string(" 0") + kDelimiter + "aArt.";
  c->scripts["r1"] = script({{false, "0", "", "0", "", "100", "A"}, {false, "0", "", "0", "", "650", "B"},
                       {false, "0", "", "0", "", "650", "C"}},
                      {"Not validated"});
  c->scripts["r1"].stopAtHeading = 1;
  runRecords({book("r1", {{"650", art}, {"651", art}}), book("r2")});
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(c->validated.empty());
  EXPECT_EQ(c->verified, (std::vector<std::string>{"r1"}));
  for (const std::string& line :
       {std::string("       0 records read"), EndedEarlyLine("cancelled", 0) + "\r\n\r\nRecord in hand, not checked: r1"})
    EXPECT_TRUE(reportHas(line)) << line << "\n" << report();
  EXPECT_EQ(report().find("headings checked"), std::string::npos) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

// The run's record checks with a step of the test's before and after those of each record.
class SteppedChecks : public RunRecordChecks {
 public:
  using RunRecordChecks::RunRecordChecks;
  void CheckRecord(BatchRun& run) override {
    ids.push_back(run.RecordIdText());
    if (before) before();
    RunRecordChecks::CheckRecord(run);
    if (after) after();
  }
  std::vector<std::string> ids;  // the records the checks were given
  std::function<void()> before, after;
};

// A stop asked at any moment from the run's taking up a record to the end of its checks leaves
// the record out, as a failed database does: no line, not counted, named in the report as the
// record in hand. A stop after its checks keeps its block whole; the next record is not taken up.
// The same for every source; the stop comes at the second record.
TEST_F(RecordChecksTest, AStopBeforeARecordsChecksEndLeavesTheRecordOut) {
  auto owned = std::make_unique<Components>();
  c = &owned->scripted;
  auto made = std::make_unique<SteppedChecks>(std::move(owned));
  SteppedChecks& stepped = *made;
  program->recordChecks = std::move(made);
  // All owning libraries: the ID-file and criteria sources take the first three ANSEL records.
  setKey("Miscellaneous", "BooleansDefaultTrue", "TTTTTTTTTT");

  enum class At { BeforeChecks, HandOver, Verifying, BetweenHeadings, AfterLastHeading, Validating, AfterChecks };
  using platform::StopCause;
  const struct Moment {
    const char* name;
    At at;
    StopCause cause;
    const char* said;
  } moments[] = {
      {"before the checks", At::BeforeChecks, StopCause::Interrupt, "interrupted"},
      {"as the verification takes the record", At::HandOver, StopCause::Termination, "terminated"},
      {"during the verification", At::Verifying, StopCause::Cancel, "cancelled"},
      {"between the headings", At::BetweenHeadings, StopCause::Interrupt, "interrupted"},
      {"after the last heading, before the validation", At::AfterLastHeading, StopCause::Termination, "terminated"},
      {"during the validation", At::Validating, StopCause::Interrupt, "interrupted"},
      {"after the checks", At::AfterChecks, StopCause::Termination, "terminated"},
  };
  const auto criteria = [this] {
    main->Form_Load("");
    main->SSTab1.setTab(2);
    main->chkSelectByDate.setValue(false);
    main->chkSelectByCreateID.setValue(false);
    main->chkSelectBy035Field.setValue(false);
    main->chkSelectByRecordID.setValue(true);
    main->txtVoyagerID[0].setText("96000001");
    main->txtVoyagerID[1].setText("96000003");
    main->mnuPerform_Click();
  };
  const struct Source {
    const char* name;
    std::function<void()> run;
  } sources[] = {
      {"MARC file", [&] { runRecords({book("r1"), book("r2"), book("r3")}); }},
      {"ID file", [&] { runIds("96000001\r\n96000002\r\n96000003\r\n"); }},
      {"criteria", criteria},
  };
  const auto block = [](const std::string& id) {
    return id + "\r\n\t0:0 100:A\r\n\t0:0 100:B\r\n\r\n\tMessage\r\n\r\n";
  };
  for (const Source& source : sources) {
    for (const Moment& moment : moments) {
      SCOPED_TRACE(std::string(source.name) + ", " + moment.name);
      nextRun();
      platform::clearStop();
      stepped.ids.clear();
      c->validated.clear();
      const auto stopAt = [&, &moment = moment](At at) {
        if (stepped.ids.size() == 2 && moment.at == at) platform::requestStop(moment.cause);
      };
      stepped.before = [&] { stopAt(At::BeforeChecks); };
      stepped.after = [&] { stopAt(At::AfterChecks); };
      // The scripts go by the 001: the ANSEL records' end in a blank.
      for (const char* id : {"r1", "r2", "r3", "tes96000001 ", "tes96000002 ", "tes96000003 "}) {
        Script& s = c->scripts[id] =
            script({{false, "0", "", "0", "", "100", "A"}, {false, "0", "", "0", "", "100", "B"}}, {"Message"});
        s.atHandOver = [&] { stopAt(At::HandOver); };
        s.verificationFault = [&] { stopAt(At::Verifying); };
        s.atHeading = [&](int index) { stopAt(index == 0 ? At::BetweenHeadings : At::AfterLastHeading); };
        s.validationFault = [&] { stopAt(At::Validating); };
      }
      source.run();

      ASSERT_EQ(stepped.ids.size(), 2u) << "the run ends at the stop\n" << report();
      const bool whole = moment.at == At::AfterChecks;
      EXPECT_EQ(problems(), block(stepped.ids[0]) + (whole ? block(stepped.ids[1]) : ""));
      EXPECT_EQ(c->validated.size(), whole || moment.at == At::Validating ? 2u : 1u)
          << "a record's validation is not begun after a stop";
      const std::string n = whole ? "2" : "1";
      for (const std::string& line :
           {"       " + n + " records read", "       " + std::to_string(2 * std::stoi(n)) + " headings checked",
            "       " + std::to_string(2 * std::stoi(n)) + " problems reported",
            "       " + n + " distinct bibs with problems reported",
            EndedEarlyLine(moment.said, std::stoi(n)) +
                (whole ? std::string() : "\r\n\r\nRecord in hand, not checked: " + stepped.ids[1])})
        EXPECT_TRUE(reportHas(line)) << line << "\n" << report();
      EXPECT_EQ(report().find("Record in hand") == std::string::npos, whole) << report();
      EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
    }
  }
}

TEST_F(RecordChecksTest, AVerificationErrorEndsTheLoop) {
  c->scripts["r1"] = script({{false, "0", "", "0", "", "100", "A"}}, {});
  c->scripts["r2"] = script({{false, "0", "", "0", "", "100", "B"}}, {"Not reached"});
  c->scripts["r2"].verificationError = true;
  runRecords({book("r1"), book("r2"), book("r3")});
  EXPECT_EQ(problems(), "r1\r\n\t0:0 100:A\r\n\r\n");
  EXPECT_TRUE(reportHas("Error during verification: " + platform::StandardErrorText(91))) << report();
  EXPECT_EQ(c->validated.size(), 1u);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

TEST_F(RecordChecksTest, AnyFaultOfOneRecordListsItAndTheRunGoesOn) {
  const auto headings = std::vector<Heading>{{false, "0", "", "0", "", "100", "A"}};
  struct Fault {
    const char* id;
    bool inVerification;
    std::function<void()> raise;
    std::string listed;
  } faults[] = {
      {"r2", true, [] { throw std::length_error("vector::_M_default_append"); }, "Out of memory"},
      {"r3", false, [] { platform::raiseOverflow("Rulex"); }, "Overflow"},
      {"r4", true, [] { platform::raise(platform::kOverflow, "Matchel", "Overflow: more than 32767 heading forms"); },
       "Overflow: more than 32767 heading forms"},
      {"r5", false, [] { throw std::bad_alloc(); }, "Out of memory"},
      {"r6", true, [] { throw std::out_of_range("at"); }, "Internal error: at"},
  };
  std::vector<std::string> records{book("r1")};
  std::string severe = "These records contain severe format problems";
  std::size_t offset = records.front().size();
  for (const Fault& f : faults) {
    c->scripts[f.id] = script(headings, {"Not written"});
    (f.inVerification ? c->scripts[f.id].verificationFault : c->scripts[f.id].validationFault) = f.raise;
    records.push_back(book(f.id));
    severe += "\r\n" + std::string(f.id) + "\t" + f.listed + " (record " + std::to_string(records.size()) +
              " of the file, at octet " + std::to_string(offset) + ")";
    offset += records.back().size();
  }
  c->scripts["r1"] = script(headings, {});
  c->scripts["r7"] = script(headings, {"Last message"});
  records.push_back(book("r7"));
  runRecords(records);
  EXPECT_TRUE(reportHas(severe)) << report();
  EXPECT_TRUE(reportHas("       7 records read")) << report();
  // A record that failed in its validation keeps the heading lines written before.
  EXPECT_EQ(problems(),
            "r1\r\n\t0:0 100:A\r\n\r\nr3\r\n\t0:0 100:A\r\n\r\nr5\r\n\t0:0 100:A\r\n\r\n"
            "r7\r\n\t0:0 100:A\r\n\r\n\tLast message\r\n\r\n");
  EXPECT_EQ(outcome().status, RunOutcome::Status::NormalWithBadRecords);
}

TEST_F(RecordChecksTest, AnEmptyIdFileGivesAnEmptyProblemsFile) {
  runIds("");
  EXPECT_TRUE(exists(".VerificationAndValidationProblems.txt"));
  EXPECT_EQ(problems(), "");
}

// The program's own components on the sample: the shared settings file, the validation's files.
class RunWithComponentsTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    program->recordChecks.reset();
  }
};

TEST_F(RunWithComponentsTest, ARejectedSettingEndsTheRunWithTheReportsErrorLine) {
  Ini::WriteIniKey("wendv.ini", "Codes", "SeverityLevel1", "-1");
  setKey("File", "SourceType", "0");
  setKey("File", "Name", writeFile("ids.txt", "96000001\r\n"));
  std::ostringstream err;
  const int status = RunBatch({"--batch"}, err);
  EXPECT_EQ(status, 1) << err.str();
  EXPECT_NE(report().find("       0 records read\r\n\r\n\r\nRun ended early: stopped by an error after 0 records read"
                          "\r\n\r\nError 380 (Rulex): Invalid value (-1) for MinimumSeverityLevel1 property"),
            std::string::npos)
      << report();
}

TEST_F(RunWithComponentsTest, AValidationWithoutItsSettingsStopsTheRunBeforeTheFirstRecord) {
  const std::string shared = path("wendv.ini");
  const std::string sharedText = readFile("wendv.ini");
  const std::string records = writeFile("ids.txt", "96000001\r\n96000002\r\n");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      {"no shared settings file", [&] { std::filesystem::remove(shared); },
       "The validation cannot load its settings: No CompressedTagTablePath property. The setting [Files] "
       "ValidationFiles of " + shared + " is missing: the file is not in the settings folder " +
           shared.substr(0, shared.rfind('/')) + "."},
      {"tag tables nowhere",
       [&] {
         Ini::WriteIniKey(shared, "Files", "VgerPath", path("nowhere/tables"));
         std::filesystem::remove(path("validation/QxTagTableC.txt"));
       },
       "The validation cannot load its settings: TagTablePath doesn't point to recognized files (Can't find: " +
           path("nowhere/master.cfg") + "). The setting [Files] VgerPath of " + shared + " is \"" +
           path("nowhere/tables") + "\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextRun();
    writeFile("wendv.ini", sharedText);
    c.prepare();
    setKey("File", "SourceType", "0");
    setKey("File", "Name", records);
    std::ostringstream err;
    const int status = RunBatch({"--batch"}, err);
    EXPECT_EQ(status, 1) << err.str();
    // One message, on standard error and in the report; no record read, none listed.
    const std::string said = err.str();
    EXPECT_NE(said.find("corvex: " + c.message + "\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("The validation cannot"), said.rfind("The validation cannot")) << said;
    EXPECT_NE(report().find("       0 records read\r\n\r\n\r\nRun ended early: stopped by an error after 0 records "
                            "read\r\n\r\n" + c.message + "\r\n"),
              std::string::npos)
        << report();
    EXPECT_EQ(report().find("severe format problems"), std::string::npos) << report();
    EXPECT_FALSE(exists(".VerificationAndValidationProblems.txt"));
  }
}

TEST_F(RunWithComponentsTest, QuotedRecordTextIsUtf8FromUtf8AndMarc8Records) {
  // A 245 $h that the validation quotes, and a 260 with an unbalanced parenthesis.
  auto record = [](bool utf8) {
    const std::string e = utf8 ? "\xC3\xA9" : "\xE2" "e";
    return sampledb::MakeRecord(utf8 ? "00000nam a2200000 a 4500" : "00000nam  2200000 a 4500",
                                {{"001", "r1"},
                                 {"008", std::string(40, ' ')},
                                 {"245", std::string("10") + kDelimiter + "aTitle" + kDelimiter + "h[imprim" + e + "e]"},
                                 {"260", std::string("  ") + kDelimiter + "aParis :" + kDelimiter + "bImprim" + e +
                                             "e (chez moi," + kDelimiter + "c2001."}});
  };
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "MARC-8");
    std::filesystem::remove_all(reports);
    std::filesystem::create_directories(reports);
    main = std::make_unique<frmTamberMain>(*program);
    setKey("File", "SourceType", "1");
    setKey("File", "Name", writeFile("records.mrc", record(utf8)));
    main->Form_Load("");
    main->txtInputFile[1].setText(program->settings.fileName);
    main->mnuPerform_Click();
    const std::string text = output(".VerificationAndValidationProblems.txt");
    EXPECT_NE(text.find("Subfield $h text in 245 not defined: [imprime\xCC\x81" "e]\r\n"), std::string::npos) << text;
    EXPECT_EQ(WellFormedUtf8(text), text);
  }
}

// MARC-file runs with the sample's validation settings, which name no incoming set.
class Marc8FileRunTest : public RunWithComponentsTest {
 protected:
  void SetUp() override {
    RunWithComponentsTest::SetUp();
    std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/RULEX.INI", std::ios::binary);
    writeFile("RULEX.INI", std::string(std::istreambuf_iterator<char>(in), {}));
    platform::profile::clearCache();
  }
  // A run over the file with new components (they read RULEX.INI when made); its problems file.
  std::string runFile(const std::string& file) {
    program->recordChecks.reset();
    nextRun();
    setKey("File", "SourceType", "1");
    setKey("File", "Name", writeFile("records.mrc", file));
    main->Form_Load("");
    main->txtInputFile[1].setText(program->settings.fileName);
    main->mnuPerform_Click();
    return output(".VerificationAndValidationProblems.txt");
  }
};

TEST_F(Marc8FileRunTest, AMarc8RecordIsReadAsMarc8) {
  // 245 10 $aSonata /$z98.6° ©1955 ℗1994 ¿Que? ¡Ay! in MARC-8.
  const std::string record =
      "00153nam  2200061 a 4500001000700000008004100007245004300048\x1E" "900010\x1E"
      "950612m19951990fr            000 0 eng d\x1E"
      "10\x1F" "aSonata /\x1F" "z98.6\xC0 \xC3" "1955 \xC2" "1994 \xC5Que? \xC6" "Ay!\x1E\x1D";
  const std::string text = runFile(record);
  EXPECT_EQ(text.find("Title outside the Latin script"), std::string::npos) << text;
  EXPECT_NE(text.find("Subfield $z in 245 field not defined"), std::string::npos) << text;
}

TEST_F(Marc8FileRunTest, AMarc8FileGivesTheProblemsOfARunToldItIsMarc8) {
  std::string file;
  for (int octet = 0xC0; octet <= 0xC6; ++octet) {
    const std::string n = std::to_string(octet - 0xC0);
    file += sampledb::MakeRecord("00000nam  2200000 a 4500",
                                 {{"001", "m" + n},
                                  {"008", "950612s1995    fr            000 0 eng d"},
                                  {"245", std::string("10") + kDelimiter + "aTitle " + n + " " +
                                              static_cast<char>(octet) + "1995."},
                                  {"650", std::string(" 0") + kDelimiter + "aArt " + static_cast<char>(octet) + "."}});
  }
  const std::string census = runFile(file);
  EXPECT_EQ(census.find("Title outside the Latin script"), std::string::npos) << census;
  Ini::WriteIniKey("RULEX.INI", "Codes", "CharacterSetIn", "M");
  EXPECT_EQ(runFile(file), census);
}

// The report names the set the records were held in, whether the validation (which works in
// UTF-8) runs or not: a MARC-8 file's records are held in MARC-8 with or without the forced
// MARC-8, a UTF-8 file's in UTF-8 unless MARC-8 is forced.
TEST_F(Marc8FileRunTest, TheReportNamesTheSetTheRecordsWereHeldIn) {
  const std::string marc8 = sampledb::MakeRecord(
      "00000nam  2200000 a 4500", {{"001", "c1"},
                                   {"008", "950612s1995    fr            000 0 eng d"},
                                   {"245", std::string("10") + kDelimiter + "aCaf\xE2" "e at 20\xC0."}});
  const std::string utf8 = sampledb::MakeRecord(
      "00000nam a2200000 a 4500", {{"001", "c2"},
                                   {"008", "950612s1995    fr            000 0 eng d"},
                                   {"245", std::string("10") + kDelimiter + "aCafe\xCC\x81 at 20\xC2\xB0."}});
  struct Case {
    const std::string* file;
    const char* force;
    const char* set;
  };
  for (const Case& c : {Case{&marc8, "No", "M"}, Case{&marc8, "Yes", "M"}, Case{&utf8, "No", "U"},
                        Case{&utf8, "Yes", "M"}}) {
    for (const char* booleans : {"TTTFFFFF", "TFTFFFFF", "FTTFFFFF"}) {
      SCOPED_TRACE(std::string(booleans) + " " + c.force + " " + c.set);
      setKey("Booleans", "DefaultTrue", booleans);
      platform::RecordingMessageSink sink;
      sink.answer = std::string(c.force) == "Yes" ? platform::kAnswerYes : platform::kAnswerNo;
      platform::setMessageSink(&sink);
      runFile(*c.file);
      platform::setMessageSink(nullptr);
      EXPECT_NE(report().find(std::string("Character set: ") + c.set + "\r\n"), std::string::npos) << report();
    }
  }
}

// A UTF-8 file read with and without the forced MARC-8 gives the same heading lines: under MARC-8
// the dashes and quotation marks MARC-8 lacks are held as character references, which the heading
// keys read as the characters they stand for.
TEST_F(Marc8FileRunTest, AUtf8FileForcedToMarc8GivesTheHeadingsOfItsUtf8Run) {
  const std::string endash = "\xE2\x80\x93", emdash = "\xE2\x80\x94", rsquo = "\xE2\x80\x99",
                    lsquo = "\xE2\x80\x98", ellipsis = "\xE2\x80\xA6", bdquo = "\xE2\x80\x9E";
  const std::string d(1, kDelimiter);
  // The authority headings, written with hyphens and an apostrophe.
  const auto authority = [&d](const std::string& id, const std::string& heading) {
    return sampledb::MakeRecord("00000nz  a2200000n  4500",
                                {{"001", id}, {"008", "850101n| acannaaba           a aaa     c"}, {"100", "1 " + d + heading}});
  };
  dbtest::storeWithHeadings(*db, {authority("8800001", "aBrown, Mary," + d + "d1900-1980"),
                                  authority("8800002", "aSmith, John," + d + "d1950-"),
                                  authority("8800003", "aO'Brien, Pat," + d + "d1950-")});
  const std::string file =
      sampledb::MakeRecord("00000nam a2200000 a 4500",
                           {{"001", "q1"},
                            {"008", "950612s1995    xxu           000 0 eng d"},
                            {"100", "1 " + d + "aBrown, Mary," + d + "d1900" + endash + "1980."},
                            {"245", "10" + d + "aLife " + lsquo + "and" + rsquo + " times" + ellipsis + " /" + d + "cM. B."},
                            {"600", "10" + d + "aSmith, John," + d + "d1950" + endash},
                            {"700", "1 " + d + "aO" + rsquo + "Brien, Pat," + d + "d1950" + emdash}}) +
      sampledb::MakeRecord("00000nam a2200000 a 4500",
                           {{"001", "q2"},
                            {"008", "950612s1995    xxu           000 0 eng d"},
                            {"100", "1 " + d + "a" + bdquo + "Smith, John" + ellipsis + "," + d + "d1950-"},
                            {"245", "10" + d + "aWorks."},
                            {"700", "1 " + d + "aBrown, Mary," + d + "d1900" + emdash + "1980."}});
  // The record and heading lines of a run's problems file.
  const auto headingLines = [](const std::string& problems) {
    std::string lines;
    std::istringstream in(problems);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("q", 0) == 0 || line.find(" 100:") != std::string::npos || line.find(" 245:") != std::string::npos ||
          line.find(" 600:") != std::string::npos || line.find(" 700:") != std::string::npos)
        lines += line + "\n";
    return lines;
  };
  std::string runs[2];
  for (bool force : {false, true}) {
    platform::RecordingMessageSink sink;
    sink.answer = force ? platform::kAnswerYes : platform::kAnswerNo;
    platform::setMessageSink(&sink);
    runs[force ? 1 : 0] = headingLines(runFile(file));
    platform::setMessageSink(nullptr);
  }
  EXPECT_EQ(runs[1], runs[0]);
  // Found: an en dash written as the hyphen of the authority heading is the same text; an em dash
  // ("--"), quotation marks and an ellipsis make the text differ.
  for (const char* line : {"\t+c:0 100:brown mary 1900 1980\r", "\t+c:0 600:smith john 1950\r",
                           "\t$c:0 700:OBRIEN PAT 1950\r", "\t$c:0 100:SMITH JOHN 1950\r",
                           "\t$c:0 700:BROWN MARY 1900 1980\r"})
    EXPECT_NE(runs[1].find(line), std::string::npos) << line << "\n" << runs[1];
}

TEST_F(Marc8FileRunTest, TheVerificationReadsTheHeadingsOfAMarc8FileAsMarc8) {
  // MARC-8 C3 is the copyright sign, which the heading form leaves out; the Voyager set's C3 is
  // a superscript three, which it keeps as a digit.
  const std::string problems = runFile(sampledb::MakeRecord(
      "00000nam  2200000 a 4500", {{"001", "v1"},
                                   {"008", "950612s1995    fr            000 0 eng d"},
                                   {"245", std::string("10") + kDelimiter + "aTitle."},
                                   {"650", std::string(" 0") + kDelimiter + "aSongs \xC3" "1955"}}));
  const std::size_t line = problems.find(" 650:");
  ASSERT_NE(line, std::string::npos) << problems;
  const std::string heading = problems.substr(line, problems.find('\r', line) - line);
  EXPECT_NE(heading.find("1955"), std::string::npos) << heading;
  EXPECT_EQ(heading.find("31955"), std::string::npos) << heading;
}

TEST_F(Marc8FileRunTest, EveryDebuggingLogOfRunsOverMixedFilesIsUtf8) {
  const std::string logs = path("logs") + "/";
  std::filesystem::create_directories(logs);
  Ini::WriteIniKey("RULEX.INI", "General", "DebuggingTurnedOn", "Y");
  Ini::WriteIniKey("RULEX.INI", "General", "DebuggingPath", logs);
  Ini::WriteIniKey("RULEX.INI", "General", "DebugMaps", "True");
  Ini::WriteIniKey("RULEX.INI", "General", "DebugPath", logs);
  Ini::WriteIniKey("MATCHEL.INI", "General", "Debug", "TRUE");
  Ini::WriteIniKey("MATCHEL.INI", "General", "DebugPath", logs);
  Ini::WriteIniKey("TOLBIN.INI", "General", "DebuggingOn", "TRUE");
  Ini::WriteIniKey("TOLBIN.INI", "General", "DebuggingFile", logs + "ZeltDebug.txt");
  program->ReplaceReader(std::make_unique<TolbinerClass7>());
  // Each file's records: 245, 260 and 650 texts of its set.
  auto file = [](const std::string& leader, const std::vector<std::string>& texts) {
    std::string records;
    int n = 0;
    for (const std::string& text : texts) {
      const std::string id = "r" + std::to_string(++n);
      records += sampledb::MakeRecord(
          leader, {{"001", id},
                   {"008", "950612s1995    fr            000 0 eng d"},
                   {"245", std::string("10") + kDelimiter + "aTitle " + text + " /" + kDelimiter + "cAuthor."},
                   {"260", std::string("  ") + kDelimiter + "aParis :" + kDelimiter + "b" + text + "," +
                               kDelimiter + "c1995."},
                   {"650", std::string(" 0") + kDelimiter + "a" + text + kDelimiter + "vMaps."}});
    }
    return records;
  };
  const std::string marc8 = "00000nam  2200000 a 4500", utf8 = "00000nam a2200000 a 4500";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"MARC-8", file(marc8, {"98.6\xC0 \xC3" "1955", "Imprim\xE2" "ee", "\x1B(2\x60\x61\x1B(B", "\xC4 \xC5 \xC6"})},
      {"Voyager", file(marc8, {"Caf\xE2" "e \x90 \xA0", "\xC0\xD0\xDD"})},
      {"OCLC", file(marc8, {"\x1B(2\x60\x1B(B \xC0", "Stra\xC7" "e"})},
      {"UTF-8", file(utf8, {"Caf\xC3\xA9 \xC2\xB0", "\xD7\x90\xD7\x91 \xE2\x84\x97", "bad \xFF octet"})},
  };
  for (const auto& [name, records] : files) {
    SCOPED_TRACE(name);
    const std::string problems = runFile(records);
    EXPECT_EQ(WellFormedUtf8(problems), problems);
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string log(std::istreambuf_iterator<char>(in), {});
      written += log.size();
      EXPECT_EQ(WellFormedUtf8(log), log) << entry.path();
      EXPECT_EQ(log.find('\x1F'), std::string::npos) << entry.path();
    }
    EXPECT_GT(written, 0u);
  }
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(logs)) ++names;
  EXPECT_GE(names, 3u) << "the validation's, the verification's and the reader's logs";
}

TEST_F(RunWithComponentsTest, HugeRecordsBetweenGoodOnesNeverStopTheRun) {
  // Ten 650s of $aAn and 3,320 $xH (once 32,767 heading forms passed), then ten 246s of
  // 3,320 $zx (over 32,767 validation messages): each just under 99,999 octets.
  std::vector<std::pair<std::string, std::string>> subjects, titles;
  for (int i = 0; i < 10; ++i) {
    std::string subject = std::string(" 0") + kDelimiter + "aAn", title = "  ";
    for (int k = 0; k < 3320; ++k) {
      subject += std::string(1, kDelimiter) + "xH";
      title += std::string(1, kDelimiter) + "zx";
    }
    subjects.emplace_back("650", subject);
    titles.emplace_back("246", title);
  }
  const std::string manyForms = book("forms", subjects), manyMessages = book("messages", titles);
  ASSERT_LE(manyForms.size(), 99999u);
  ASSERT_LE(manyMessages.size(), 99999u);
  Ini::WriteIniKey("wendv.ini", "NUC", "Authority", "");
  setKey("Booleans", "DefaultTrue", "TTTFFFFF");
  setKey("File", "SourceType", "1");
  setKey("File", "Name", writeFile("huge.mrc", book("first") + manyForms + manyMessages + book("last")));
  std::ostringstream err;
  EXPECT_EQ(RunBatch({"--batch"}, err), 2) << err.str();
  const std::string text = report();
  EXPECT_NE(text.find("       4 records read\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("These records contain severe format problems\r\nmessages\tOverflow: the record produced more messages than a record can hold (record 3 of the file, at octet " +
                      std::to_string(book("first").size() + manyForms.size()) + ")\r\n"),
            std::string::npos)
      << text;
  const std::string problems = output(".VerificationAndValidationProblems.txt");
  EXPECT_NE(problems.find("forms\r\n"), std::string::npos) << "verified, its forms within the key column";
  EXPECT_NE(problems.find("last\r\n"), std::string::npos) << "the record after them is checked";
}

TEST_F(RunWithComponentsTest, TheSampleRecordsAreValidated) {
  // Without a NUC code the verification keeps its own; the validation reports on the sample.
  Ini::WriteIniKey("wendv.ini", "NUC", "Authority", "");
  runIds("11939876\r\n96000001\r\n12883376\r\n");
  const std::string text = output(".VerificationAndValidationProblems.txt");
  EXPECT_EQ(text.substr(0, 10), "11939876\r\n") << text;
  EXPECT_NE(report().find("distinct bibs with problems reported"), std::string::npos) << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
}

// Stores the records of the sample authority file with these 001s (the run tests' sample
// leaves that file out).
void storeSampleRecords(dbtest::SampleDb& db, const std::vector<std::string>& ids) {
  sampledb::RecordLoader loader(db.writer(), db.dialect(), db.prefix());
  for (const std::string& record :
       sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U")) {
    const std::string id = sampledb::ControlField(record, "001");
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    sampledb::StoredRecord stored;
    stored.record = record;
    loader.Store(stored);
  }
}

TEST_F(RunWithComponentsTest, TheSampleIdsListPunctuationMessages) {
  // The main job's ID list: the bibliographic punctuation test is on in the sample's settings.
  storeSampleRecords(*db, {"103"});
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-ids.txt", std::ios::binary);
  runIds(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string text = output(".VerificationAndValidationProblems.txt");
  const std::size_t record = text.find("103\r\n");
  ASSERT_NE(record, std::string::npos) << text;
  EXPECT_NE(text.find("100 Comma missing before $d", record), std::string::npos) << text;
  EXPECT_NE(text.find("Check for full stop in 650 field", record), std::string::npos) << text;
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
}

TEST_F(RunWithComponentsTest, TheSampleIdsListTheBracketedTitle) {
  // The sample's rules: a special test on the 245 (kind 21) reports the brackets of record 190.
  storeSampleRecords(*db, {"190"});
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-ids.txt", std::ios::binary);
  runIds(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string text = output(".VerificationAndValidationProblems.txt");
  const std::size_t record = text.find("190\r\n");
  ASSERT_NE(record, std::string::npos) << text;
  EXPECT_NE(text.find("Title is enclosed in brackets", record), std::string::npos) << text;
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
}

TEST_F(RunWithComponentsTest, TheSampleIdsListTheSpecialTestFindings) {
  // The sample's rules 761 to 765: kinds 13, 41 and 45 on record 207, kinds 47 and 49 on 208.
  const std::pair<std::string, std::vector<std::string>> findings[] = {
      {"207",
       {"General note enclosed in brackets", "A note still holds TBD", "Date of the event is not a valid date"}},
      {"208", {"Language code zzz is not in the list", "Title outside the Latin script without an 880 field"}},
  };
  storeSampleRecords(*db, {"207", "208"});
  // Kind 49 judges records that the validation holds in UTF-8 only: its settings file says so.
  Ini::WriteIniKey("RULEX.INI", "General", "Booleans", "FFFFFFFT");
  Ini::WriteIniKey("RULEX.INI", "Codes", "CharacterSetOut", "U");
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-ids.txt", std::ios::binary);
  runIds(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string text = output(".VerificationAndValidationProblems.txt");
  const std::size_t second = text.find("\r\n\r\n208\r\n");
  ASSERT_NE(second, std::string::npos) << text;
  for (const auto& [id, messages] : findings) {
    const std::size_t record = text.find("\r\n\r\n" + id + "\r\n");
    ASSERT_NE(record, std::string::npos) << id << "\n" << text;
    const std::string part = id == "207" ? text.substr(record, second - record) : text.substr(record);
    for (const std::string& message : messages) EXPECT_NE(part.find(message), std::string::npos) << id << "\n" << text;
  }
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
}

TEST_F(RunWithComponentsTest, AuthorityIdsListAuthorityPunctuationMessages) {
  storeSampleRecords(*db, {"50"});
  runIds("50\r\n", 0);
  const std::string text = output(".VerificationAndValidationProblems.txt");
  EXPECT_NE(text.find("410 Name matches 1XX but not tag"), std::string::npos) << text << report();
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal) << report();
}

// Initial articles: a sample title whose nonfiling indicator leaves its article out, in a
// bibliographic and in an authority record.
TEST_F(RunWithComponentsTest, InitialArticlesOfTheSampleRecordsAreReported) {
  // The sample library with the records of the authority file.
  db = dbtest::makeSqliteSample();
  sampledb::LoadSampleLibrary(db->writer(), db->dialect(), db->prefix(), CORVEX_DB_SQL_DIR,
                              std::string(CORVEX_DATA_DIR) + "/samples", true);
  dsn = Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "DSN", 256);
  setKey("Connection", "DSN", dsn);
  Ini::WriteIniKey("wendv.ini", "NUC", "Authority", "");
  runIds("171\r\n");
  EXPECT_NE(output(".VerificationAndValidationProblems.txt")
                .find("Language code is 'eng'; check nonfiling for 245 (use 4?)"),
            std::string::npos)
      << output(".VerificationAndValidationProblems.txt");

  main = std::make_unique<frmTamberMain>(*program);
  std::filesystem::remove_all(reports);
  std::filesystem::create_directories(reports);
  runIds("47\r\n", 0);
  EXPECT_NE(output(".VerificationAndValidationProblems.txt")
                .find("Language of 130 is unknown; check nonfiling for 130 (use 4?)"),
            std::string::npos)
      << output(".VerificationAndValidationProblems.txt") << report();
}

TEST_F(RunWithComponentsTest, TheValidationSearchesTheLibraryDatabase) {
  // The record with linking-entry links of the sample's authority file.
  storeSampleRecords(*db, {"105"});
  runIds("96000005\r\n105\r\n");
  const std::string text = output(".VerificationAndValidationProblems.txt");
  // ANSEL records 96000002-8 share an ISBN; the record itself (001 "tes96000005") is not listed.
  const std::size_t duplicates = text.find("020 (8472236579) also occurs in ");
  ASSERT_NE(duplicates, std::string::npos) << text;
  const std::string line = text.substr(duplicates, text.find('\r', duplicates) - duplicates);
  for (const char* id : {"96000002", "96000003", "96000004", "96000006", "96000007", "96000008"})
    EXPECT_NE(line.find(id), std::string::npos) << line;
  EXPECT_EQ(line.find("96000005"), std::string::npos) << line;
  EXPECT_NE(text.find("776 linking sfd $w (OCoLC)11939876 links to 11939876"), std::string::npos) << text;
  EXPECT_NE(text.find("780 linking sfd $x 1234-5679 links to nothing"), std::string::npos) << text;
  // The codes quoted from the record show their delimiters as "$".
  EXPECT_NE(text.find("Add to 043 field? $a"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1F'), std::string::npos) << text;
}

}  // namespace
