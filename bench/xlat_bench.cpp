// Whole records through the record class: a file of 20,000 MARC-8 records (the ANSEL sample
// records repeated) loaded as MARC-8 and held as UTF-8, then moved back to MARC-8.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"

namespace {

constexpr std::size_t kRecords = 20000;

std::vector<std::string> readRecords(const std::string& path) {
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  std::vector<std::string> records;
  std::string record;
  while (reader.ReadNextRecord(record)) records.push_back(record);
  return records;
}

// Writes the file of kRecords records once and reads it back.
const std::vector<std::string>& fileRecords() {
  static const std::vector<std::string> records = [] {
    const std::vector<std::string> samples =
        readRecords(std::string(CORVEX_DATA_DIR) + "/samples/ansel-test-records.marc8.mrc");
    const std::string path = "/tmp/corvex_xlat_bench.mrc";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      for (std::size_t i = 0; i < kRecords && !samples.empty(); ++i) {
        const std::string& r = samples[i % samples.size()];
        std::fwrite(r.data(), 1, r.size(), f);
      }
      std::fclose(f);
    }
    std::vector<std::string> all = readRecords(path);
    std::remove(path.c_str());
    return all;
  }();
  return records;
}

void BM_Marc8ToUtf8AndBack(benchmark::State& state) {
  const std::vector<std::string>& records = fileRecords();
  if (records.size() < kRecords) {
    state.SkipWithError("sample records missing");
    return;
  }
  std::size_t octets = 0;
  for (const std::string& r : records) octets += r.size();
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("M");
  std::size_t written = 0;
  for (auto _ : state) {
    for (const std::string& r : records) {
      record.setCharacterSetOut("U");
      record.setMarcRecordIn(r);
      written += record.MarcRecordOut().size();
      record.setCharacterSetOut("M");
      written += record.MarcRecordOut().size();
    }
  }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * octets));
}
BENCHMARK(BM_Marc8ToUtf8AndBack)->Unit(benchmark::kMillisecond);

// Baseline: the same records loaded and written in MARC-8, no translation.
void BM_Marc8LoadAndWriteOnly(benchmark::State& state) {
  const std::vector<std::string>& records = fileRecords();
  std::size_t octets = 0;
  for (const std::string& r : records) octets += r.size();
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("M");
  record.setCharacterSetOut("M");
  std::size_t written = 0;
  for (auto _ : state)
    for (const std::string& r : records) {
      record.setMarcRecordIn(r);
      written += record.MarcRecordOut().size();
    }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * octets));
}
BENCHMARK(BM_Marc8LoadAndWriteOnly)->Unit(benchmark::kMillisecond);

// The field translations alone, without load and write.
void BM_FieldTranslationsOnly(benchmark::State& state) {
  const std::vector<std::string>& records = fileRecords();
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("M");
  std::vector<std::pair<std::string, std::string>> fieldTexts;
  std::size_t octets = 0;
  for (std::size_t i = 0; i < 8 && i < records.size(); ++i) {
    record.setCharacterSetOut("M");
    record.setMarcRecordIn(records[i]);
    record.FldMoveTop();
    while (record.FldMoveNext(true)) {
      fieldTexts.emplace_back(record.FldTag(), record.FldText());
      octets += fieldTexts.back().second.size();
    }
  }
  std::size_t written = 0;
  for (auto _ : state) {
    for (const auto& [tag, text] : fieldTexts) {
      std::string indicators = "  ";
      std::string utf8 = text;
      bool changed = false;
      bool error = false;
      record.TranslateMarc2Utf8OneField("B", tag, indicators, utf8, changed, error);
      std::string codes;
      record.TranslateUtf82MarcOneField(codes, tag, utf8, changed, error);
      written += utf8.size();
    }
  }
  benchmark::DoNotOptimize(written);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * octets));
}
BENCHMARK(BM_FieldTranslationsOnly);

}  // namespace
