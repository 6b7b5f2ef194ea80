// Validation runs over the sample records and a crafted set of faulty records: the problems file
// and every record as the run holds it after the validation are compared octet for octet with
// tests/fixtures/run/validation_equivalence.txt (CORVEX_UPDATE_GOLDEN=1 rewrites it). The golden
// follows the shipped tag tables and validation files: rewrite it when those change, never to
// hide a change of the validation's own behaviour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/check_components.h"
#include "batch_run_support.h"
#include "db/sample_headings.h"

namespace {

// The program's own record checks, noting each record as the validation leaves it.
class NotingRunChecks : public RecordChecks {
 public:
  void SetUp(BatchRun& run) override { inner_.SetUp(run); }
  void AttachProgressLabel(BatchRun& run) override { inner_.AttachProgressLabel(run); }
  void OpenProblemsFile(BatchRun& run) override { inner_.OpenProblemsFile(run); }
  void StartRecord(BatchRun& run) override { inner_.StartRecord(run); }
  void CheckRecord(BatchRun& run) override {
    try {
      inner_.CheckRecord(run);
    } catch (const platform::Error& e) {
      records += "(error " + std::to_string(e.number()) + ")\n";
      throw;
    }
    if (!readRecords) return;
    records += run.Record().MarcRecordOut();
    records += '\n';
    if (noteCharacterSets) {
      Utf8MarcRecordClass& record = run.Record();
      records += record.CharacterSetIn() + record.CharacterSetOut() + std::to_string(record.MarcRecordTranslated()) +
                 std::to_string(record.MarcRecordModified()) + '\n';
    }
  }
  void Close(BatchRun& run) override { inner_.Close(run); }

  std::string records;
  bool noteCharacterSets = false;  // also the record's character-set state and flags
  bool readRecords = true;         // false: the run's record is never read between records

 private:
  RunRecordChecks inner_{MakeCheckComponents()};
};

class ValidationEquivalenceTest : public BatchRunTest {
 protected:
  // One validation-only run over the file: its problems file and its records.
  std::string validationRun(const std::string& name, const std::string& file, bool noteCharacterSets = false,
                            bool readRecords = true) {
    nextRun();
    auto owned = std::make_unique<NotingRunChecks>();
    NotingRunChecks* checks = owned.get();
    checks->noteCharacterSets = noteCharacterSets;
    checks->readRecords = readRecords;
    program->recordChecks = std::move(owned);
    setKey("Booleans", "DefaultTrue", "FTFFFFFF");
    perform(1, file);
    return "== " + name + "\n" + output(".ValidationProblems.txt") + "== records\n" + checks->records;
  }
  // The crafted set of faulty records as a file.
  std::string craftedFile() {
    std::string crafted;
    for (const std::string& record :
         sampledb::ReadMarcText(std::string(CORVEX_FIXTURES_DIR) + "/run/validation_crafted.txt", "U"))
      crafted += record;
    return writeFile("crafted.mrc", crafted);
  }
  // The validation's settings file asks it to hold each record in UTF-8, as the sample's does.
  static void holdRecordsInUtf8() {
    Ini::WriteIniKey("RULEX.INI", "General", "Booleans", "FFFFFFFT");
    Ini::WriteIniKey("RULEX.INI", "Codes", "CharacterSetOut", "U");
  }
};

TEST_F(ValidationEquivalenceTest, ProblemsAndRecordsStayAsTheyWere) {
  const std::string samples = std::string(CORVEX_DATA_DIR) + "/samples/";
  std::string text = validationRun("ansel-test-records.marc8.mrc", samples + "ansel-test-records.marc8.mrc");
  text += validationRun("ansel-test-records.utf8.mrc", samples + "ansel-test-records.utf8.mrc");
  text += validationRun("two-novels.mrc", samples + "two-novels.mrc");
  text += validationRun("crafted", craftedFile());

  const std::string golden = std::string(CORVEX_FIXTURES_DIR) + "/run/validation_equivalence.txt";
  if (std::getenv("CORVEX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, expected);
}

// The same with the validation holding each record in UTF-8 (its settings file asks for it, as
// the sample's does): nearly every record comes back translated and is loaded again by the run.
// Golden: tests/fixtures/run/validation_equivalence_utf8_hold.txt.
TEST_F(ValidationEquivalenceTest, RecordsHeldInUtf8StayAsTheyWere) {
  holdRecordsInUtf8();
  const std::string samples = std::string(CORVEX_DATA_DIR) + "/samples/";
  std::string text = validationRun("ansel-test-records.marc8.mrc", samples + "ansel-test-records.marc8.mrc", true);
  text += validationRun("ansel-test-records.utf8.mrc", samples + "ansel-test-records.utf8.mrc", true);
  text += validationRun("two-novels.mrc", samples + "two-novels.mrc", true);
  text += validationRun("crafted", craftedFile(), true);

  const std::string golden = std::string(CORVEX_FIXTURES_DIR) + "/run/validation_equivalence_utf8_hold.txt";
  if (std::getenv("CORVEX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, expected);
}

// The run loads a record the validation changed only when something reads the run's record: checks
// that never read it leave the same problems file, report and last record as checks that read it
// after every record.
TEST_F(ValidationEquivalenceTest, ValidatedRecordsLoadedWhenReadLeaveTheSameRun) {
  holdRecordsInUtf8();
  const std::string samples = std::string(CORVEX_DATA_DIR) + "/samples/";
  const std::string files[] = {samples + "ansel-test-records.marc8.mrc", samples + "ansel-test-records.utf8.mrc",
                               craftedFile()};
  for (const std::string& file : files) {
    std::string runs[2];
    for (bool read : {true, false}) {
      validationRun(file, file, false, read);
      Utf8MarcRecordClass& last = program->SharedRecord();
      runs[read] = output(".ValidationProblems.txt") + report() + last.MarcRecordOut() + last.CharacterSetIn();
    }
    EXPECT_GT(runs[0].size(), 1000u);
    EXPECT_EQ(runs[0], runs[1]) << file;
  }
}

}  // namespace
