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
#include <sstream>
#include <string>
#include <vector>

#include "app/check_components.h"
#include "batch_run_support.h"
#include "common/ini.h"
#include "db/sample_headings.h"
#include "marc/iso_record_builder.h"
#include "platform/profile.h"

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

// The URL form tests run in a program run: with the sample's settings file, with a list of URL
// subfields in the validation's settings file or in the shared file, and not with NOTEST. Each
// malformed 856 $u draws a message, a well-formed one none.
TEST_F(ValidationEquivalenceTest, UrlFormTestsRunInAProgramRun) {
  const std::string record = marc_test::isoRecord(
      marc_test::kBookLeader, {{"001", "u1"},
                               {"008", "810317s1981    xxu           000 0 eng d"},
                               {"245", "10$aAddresses."},
                               {"856", "40$uhttp://example.org/a b"},
                               {"856", "40$uHTTP://example.org/b"},
                               {"856", "40$u(http://example.org/c)"},
                               {"856", "40$uexample.org/e"},
                               {"856", "40$uhttps://example.org/ok"}});
  const std::string file = writeFile("urls.mrc", record);
  const std::vector<std::string> all = {
      "URL contains space (and extraneous data?): http://example.org/a b",
      "URL does not begin with recognized access method: HTTP://example.org/b",
      "URL does not begin with recognized access method: (http://example.org/c)",
      "URL does not contain '://': example.org/e"};
  std::ifstream sample(std::string(CORVEX_DATA_DIR) + "/sample/RULEX.INI", std::ios::binary);
  const std::string sampleSettings{std::istreambuf_iterator<char>(sample), {}};
  const struct {
    const char* name;
    std::string settingsFile;  // RULEX.INI; "" for none
    std::string sharedList;    // [Codes] BibUrl of wendv.ini
    bool tested;
  } cases[] = {
      {"the sample's settings file", sampleSettings, "", true},
      {"the validation's list", "[General]\nBooleansDefaultTrue=FFFFFFFT\n[UrlSubfields]\nBib=856/u\n", "", true},
      {"the shared list", "", "856/u", true},
      {"NOTEST", "[General]\nBooleansDefaultTrue=FFFFFFFT\n[UrlSubfields]\nBib=NOTEST\n", "", false},
      {"no list", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("RULEX.INI"));
    if (!c.settingsFile.empty()) writeFile("RULEX.INI", c.settingsFile);
    Ini::WriteIniKey("wendv.ini", "Codes", "BibUrl", c.sharedList);
    platform::profile::clearCache();
    validationRun(c.name, file);
    std::vector<std::string> found;
    std::istringstream lines(output(".ValidationProblems.txt"));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("URL ") != std::string::npos) found.push_back(line.substr(line.find("URL ")));
    }
    EXPECT_EQ(found, c.tested ? all : std::vector<std::string>{});
  }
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
