// Reads a file of MARC records, loads each into a record object and writes it back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"

namespace {

constexpr int kRecords = 20000;

// A file of kRecords records, the sample records repeated, in the temporary folder; written on
// first use and removed when the program ends.
class SampleFile {
 public:
  SampleFile()
      : path_((std::filesystem::temp_directory_path() / ("corvex-bench-" + std::to_string(::getpid()) + ".mrc"))
                  .string()) {
    std::string pool;
    for (const char* name : {"two-novels.mrc", "one-novel.mrc", "ansel-test-records.utf8.mrc"}) {
      std::ifstream in(std::string(CORVEX_DATA_DIR) + "/samples/" + name, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      pool += text.str();
    }
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 5 <= pool.size();) {
      const std::size_t length = std::stoul(pool.substr(at, 5));
      records.push_back(pool.substr(at, length));
      at += length;
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kRecords; ++i) out << records[static_cast<std::size_t>(i) % records.size()];
  }
  ~SampleFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& sampleFile() {
  static const SampleFile file;
  return file.path();
}

void ReadLoadWrite(benchmark::State& state) {
  const std::string& file = sampleFile();
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("U");
  record.setCharacterSetOut("U");
  std::int64_t records = 0;
  for (auto _ : state) {
    Utf8MarcFileClass reader;
    reader.OpenFile(file);
    std::string text;
    while (reader.ReadNextRecord(text)) {
      record.setMarcRecordIn(text);
      benchmark::DoNotOptimize(record.MarcRecordOut());
      ++records;
    }
  }
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(ReadLoadWrite)->Unit(benchmark::kMillisecond);

void ReadOnly(benchmark::State& state) {
  const std::string& file = sampleFile();
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
  for (auto _ : state) {
    Utf8MarcFileClass reader;
    reader.OpenFile(file);
    std::string text;
    while (reader.ReadNextRecord(text)) benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);

}  // namespace
