// ValidateMarcRecord over 24,000 generated records against the sample configuration: the
// three record kinds, MARC-8 and UTF-8, clean and faulty, with the field tests on. And the
// validation of a batch run per record over the MARC-8 sample records (bench/compare_lint's
// file), configured from the sample's shared settings without a database, messages read but
// no problems file written.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/check_components.h"
#include "app/corvex_neutral.h"
#include "marc/utf8_marc_record_class.h"
#include "validate/rulex_class_utf8.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 24000;

std::string isoRecord(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    std::string field = text;
    for (char& c : field)
      if (c == '$') c = '\x1f';
    field += '\x1e';
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  char number[8];
  const std::size_t base = 24 + directory.size() + 1;
  std::snprintf(number, sizeof number, "%05zu", base);
  leader.replace(12, 5, number);
  std::snprintf(number, sizeof number, "%05zu", base + data.size() + 1);
  leader.replace(0, 5, number);
  return leader + directory + "\x1e" + data + "\x1d";
}

std::vector<std::string> generatedRecords() {
  std::vector<std::string> records;
  records.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const bool utf8 = i % 2 == 0;
    const bool faulty = i % 3 == 0;
    const std::string acute = utf8 ? "e\xCC\x81" : "\xE2" "e";
    const int kind = i % 6;
    if (kind < 4) {
      std::string leader = utf8 ? "00000nam a2200000 i 4500" : "00000nam  2200000 i 4500";
      records.push_back(isoRecord(
          leader, {{"001", n},
                   {"005", faulty ? "20031301103000" : "20030415103000.0"},
                   {"008", faulty ? "030101s2003    xxu     x     000 0 eng d" : "030101s2003    nyu           000 1 eng d"},
                   {"020", "  $a0306406152"},
                   {"100", faulty ? "  $aAuthor, Number " + n + " (1900-" : "1 $aAuthor, Number " + n + ",$d1900-"},
                   {"245", "10$aTitle " + n + " caf" + acute + " :$ba study /$cby Author."},
                   {"260", "  $aParis :$bPublisher,$c2001."},
                   {"300", "  $a245 p. ;$c24 cm."},
                   {"500", faulty ? "  $a$bNote" : "  $aA note."},
                   {"650", " 0$aBirds$xHistory$y20th century."},
                   {"650", " 0$aAnimals$zFrance."},
                   {"700", "1 $aEditor, Number " + n + "."}}));
    } else if (kind == 4) {
      std::string leader = utf8 ? "00000nz  a2200000n  4500" : "00000nz   2200000n  4500";
      records.push_back(isoRecord(leader, {{"001", n},
                                           {"005", "20030415103000.0"},
                                           {"008", "030101n| acannaabn          |a aaa      "},
                                           {"040", "  $aDLC$cDLC"},
                                           {"100", "1 $aAuthor, Number " + n + ",$d1900-"},
                                           {"400", faulty ? "1 $aNumber (Author" : "1 $aNumber, Author"},
                                           {"670", "  $aSource " + n + "$b(t.p.)"}}));
    } else {
      std::string leader = utf8 ? "00000ny  a2200000 i 4500" : "00000ny   2200000 i 4500";
      records.push_back(isoRecord(leader, {{"001", n},
                                           {"004", "12345"},
                                           {"005", "20030415103000.0"},
                                           {"008", "0301010p    8   4001aaeng0000000"},
                                           {"852", faulty ? "01$bMain$hQA76$h2" : "01$bMain$hQA76$i.A1"}}));
    }
  }
  return records;
}

void BM_ValidateMarcRecord(benchmark::State& state) {
  const fs::path work = fs::temp_directory_path() / ("corvex-validation-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "cache");
  fs::create_directories(work / "settings");
  fs::copy(fs::path(CORVEX_DATA_DIR) / "validation", work / "config", fs::copy_options::recursive);
  ::setenv("CORVEX_SETTINGS_DIR", (work / "settings").c_str(), 1);
  const std::vector<std::string> records = generatedRecords();
  for (auto _ : state) {
    RulexClassUtf8 object;
    object.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
    object.setConfigurationFilePath((work / "config").string());
    object.setCompressedTagTablePath((work / "cache").string());
    object.setTagTableFormat("V");
    object.setCharacterSetOut("U");
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest006, &RulexClassUtf8::setTest007,
                     &RulexClassUtf8::setTest008, &RulexClassUtf8::setTest005, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestIndicators,
                     &RulexClassUtf8::setTestSubfields, &RulexClassUtf8::setTestForUnmatchedNonfiling,
                     &RulexClassUtf8::setReportObsolete, &RulexClassUtf8::setTestForSubfieldsThatNormalizeToNothing,
                     &RulexClassUtf8::setTestForBlankSubfieldCodes, &RulexClassUtf8::setTestLeadingSubfieldCode})
      (object.*set)(true);
    std::size_t messages = 0;
    for (const std::string& record : records) {
      object.ValidateMarcRecord(record);
      messages += static_cast<std::size_t>(object.ErrorMessageCount() + object.ChangeMessageCount());
    }
    benchmark::DoNotOptimize(messages);
    state.counters["messages"] = static_cast<double>(messages);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  fs::remove_all(work);
}
BENCHMARK(BM_ValidateMarcRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

// The MARC-8 sample records, as bench/compare_lint repeats them.
std::vector<std::string> sampleRecords() {
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/samples/ansel-test-records.marc8.mrc", std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 5 <= data.size();) {
    const std::size_t length = std::stoul(data.substr(at, 5));
    records.push_back(data.substr(at, length));
    at += length;
  }
  return records;
}

void BM_RunValidationPerRecord(benchmark::State& state) {
  const fs::path work = fs::temp_directory_path() / ("corvex-run-validation-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "settings");
  fs::copy(fs::path(CORVEX_DATA_DIR) / "validation", work / "validation", fs::copy_options::recursive);
  {
    std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/wendv.ini", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::pair<std::string, std::string> fills[] = {{"@DATA@", CORVEX_DATA_DIR},
                                                         {"@VALIDATION@", (work / "validation").string()}};
    for (const auto& [mark, value] : fills)
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    std::ofstream(work / "settings" / "wendv.ini", std::ios::binary) << text;
  }
  ::setenv("CORVEX_SETTINGS_DIR", (work / "settings").c_str(), 1);
  const std::vector<std::string> pool = sampleRecords();
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("M");
  record.setCharacterSetOut("M");
  record.setNormalizationScheme("V");
  std::unique_ptr<CheckComponents> components = MakeCheckComponents();
  // A data source named but no sign-on: the validation makes no database search.
  components->Configure(CorvexNeutral::ReadSharedSettings(record), RunConnection{"CorvexBench", "", "", "main."});
  RunValidation& validation = components->Validation();
  const auto count = static_cast<std::size_t>(state.range(0));
  std::size_t octets = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      record.setMarcRecordIn(pool[i % pool.size()]);
      validation.setMarcRecordIn(record.MarcRecordOut());
      std::string none;
      validation.ValidateMarcRecord(none);
      if (validation.MarcRecordModified()) record.setMarcRecordIn(validation.MarcRecordOut());
      for (std::int16_t m = 0; m < validation.ErrorMessageCount(); ++m) {
        validation.setErrorMessage(m);
        octets += validation.ErrorMessageText().size();
      }
    }
  }
  benchmark::DoNotOptimize(octets);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove_all(work);
}
BENCHMARK(BM_RunValidationPerRecord)->Arg(18000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
