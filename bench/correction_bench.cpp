// One heading-correction request over 20,000 generated bibliographic records, one in fifty
// carrying the old heading, as a batch of ChangeThisRecord calls drives the library; and over one
// record of many fields that carry it, at 1x, 4x, 16x and 64x; and a geographic request over n
// MARC-8 records of n places, each answered in UTF-8 when the library asks for it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corrlib/fendrix_class_utf8.h"

namespace {

constexpr int kRecords = 20000;

std::string isoRecord(const std::vector<std::pair<std::string, std::string>>& fields, bool utf8 = true) {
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
  std::string leader = utf8 ? "00000nam a2200000 i 4500" : "00000nam  2200000 i 4500";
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
    const std::string subject = i % 50 == 0 ? "Dogs" : "Birds " + n;
    records.push_back(isoRecord({{"001", n},
                                 {"100", "1 $aAuthor, Number " + n + ",$d1900-"},
                                 {"245", "10$aTitle " + n + " :$ba study /$cby Author."},
                                 {"260", "  $aParis :$bPublisher,$c2001."},
                                 {"650", " 0$a" + subject + "$xHistory$y20th century."},
                                 {"650", " 0$aAnimals$zFrance."},
                                 {"700", "1 $aEditor, Number " + n + "."}}));
  }
  return records;
}

// The request of both benchmarks: 650 Dogs becomes 650 Canines.
void requestDogsToCanines(FendrixClassUtf8& object) {
  object.Reset();
  object.setNewTag("650");
  object.setNewIndicators(" 0");
  object.setNewField("\x1f" "aCanines");
  object.setOldTag("650");
  object.setOldIndicators(" 0");
  object.setOldField("\x1f" "aDogs");
}

void BM_ChangeThisRecord(benchmark::State& state) {
  const std::vector<std::string> records = generatedRecords();
  FendrixClassUtf8 object;
  requestDogsToCanines(object);
  int changed = 0;
  for (auto _ : state) {
    for (const std::string& original : records) {
      std::string record = original;
      changed += object.ChangeThisRecord(record) == 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["changed"] = changed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChangeThisRecord)->Unit(benchmark::kMillisecond);

// One record of n 650 fields, each a subdivision of the old heading, corrected.
void BM_ManyMatchingFields(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> fields{{"001", "1"}, {"245", "10$aTitle."}};
  for (std::int64_t i = 0; i < state.range(0); ++i) fields.emplace_back("650", " 0$aDogs$xHistory$y" + std::to_string(1000 + i) + ".");
  const std::string original = isoRecord(fields);
  FendrixClassUtf8 object;
  requestDogsToCanines(object);
  std::string record;
  for (auto _ : state) {
    record = original;
    benchmark::DoNotOptimize(object.ChangeThisRecord(record));
  }
  state.counters["octets"] = static_cast<double>(record.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyMatchingFields)->Arg(15)->Arg(60)->Arg(240)->Arg(960)->Unit(benchmark::kMillisecond)->Complexity();

// n records, each of its own place: the call asks for the place's indirect form (24), the
// client answers it in UTF-8 and offers the record again under MARC-8, which writes the answer.
// Each call looks at the answer it writes alone: the time grows with n, not with its square.
void BM_AnswersGivenInAnotherSet(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::vector<std::string> records;
  for (std::int64_t i = 0; i < n; ++i)
    records.push_back(isoRecord({{"001", std::to_string(i)},
                                 {"245", "10$aDogs."},
                                 {"651", " 0$aPlace " + std::to_string(i) + "$xExhibitions."}},
                                false));
  int written = 0;
  for (auto _ : state) {
    FendrixClassUtf8 object;  // drops the answers of the last round
    object.Reset();
    object.setAuthorityDescCatCode("n");
    object.setAuthoritySubjectSystemCode("a");
    object.setCharacterSet("M");
    object.setNewTag("150");
    object.setNewIndicators(" 0");
    object.setNewField("\x1f" "aArt\x1f" "xExhibitions\x1f" "z*");
    object.setOldTag("151");
    object.setOldIndicators(" 0");
    object.setOldField("\x1f" "a*\x1f" "xExhibitions");
    for (const std::string& original : records) {
      std::string record = original;
      if (object.ChangeThisRecord(record) != 24) continue;
      object.setCharacterSet("U");
      object.setIndirectForm("\xC3\x89" "cole " + object.DirectForm());
      object.setCharacterSet("M");
      written += object.ChangeThisRecord(record) == 0;
    }
  }
  state.counters["written"] = written / static_cast<double>(state.iterations());
  state.SetComplexityN(n);
}
BENCHMARK(BM_AnswersGivenInAnotherSet)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
