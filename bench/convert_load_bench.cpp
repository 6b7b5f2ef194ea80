// Record throughput over a file of MARC-8 records: read, load and write, with and without the
// conversion to UTF-8 at load. CORVEX_CONVERT_FILE names the file (bench/compare_converter
// builds one); without it a file of the MARC-8 sample records repeated is made.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "tests/marc/record_test_support.h"

namespace {

constexpr int kRecords = 18000;

// A file the benchmark made, removed when the program ends.
struct MadeFile {
  std::string path;
  ~MadeFile() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
  }
};

const std::string& recordFile() {
  static const std::string path = [] {
    if (const char* given = std::getenv("CORVEX_CONVERT_FILE"); given != nullptr && *given != '\0')
      return std::string(given);
    const std::vector<std::string> records = marc_test::sampleRecords("ansel-test-records.marc8.mrc");
    const std::string file =
        (std::filesystem::temp_directory_path() / ("corvex-convert-" + std::to_string(::getpid()) + ".mrc")).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kRecords; ++i) out << records[static_cast<std::size_t>(i) % records.size()];
    static MadeFile made;
    made.path = file;
    return file;
  }();
  return path;
}

void run(benchmark::State& state, const char* outputSet) {
  const std::string& file = recordFile();
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
  Utf8MarcRecordClass record;
  std::int64_t records = 0;
  for (auto _ : state) {
    Utf8MarcFileClass reader;
    reader.OpenFile(file);
    std::string text;
    while (reader.ReadNextRecord(text)) {
      record.setCharacterSetIn("M");
      record.setCharacterSetOut(outputSet);
      record.setMarcRecordIn(text);
      benchmark::DoNotOptimize(record.MarcRecordOut());
      ++records;
    }
  }
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
}

// Read, load as MARC-8, convert to UTF-8, write.
void ConvertingLoad(benchmark::State& state) { run(state, "U"); }
BENCHMARK(ConvertingLoad)->Unit(benchmark::kMillisecond);

// Read, load, write, in MARC-8 throughout.
void LoadWrite(benchmark::State& state) { run(state, "M"); }
BENCHMARK(LoadWrite)->Unit(benchmark::kMillisecond);

}  // namespace
