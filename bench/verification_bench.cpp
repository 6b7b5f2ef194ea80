// VerifyMarcRecord over generated sample records (bibliographic and authority) on a sample
// database: SQLite always, PostgreSQL when $CORVEX_PG_SETTINGS names the test server
// (scripts/pg_test_server); with the run caches on and off. Each run loads a fresh database,
// then verifies every record once. $CORVEX_VERIFY_BENCH_RECORDS sets the number of records
// (default 2,000: three quarters bibliographic). Counters: headings per second, statements per
// heading (a record retrieval is one statement), peak memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/sample_headings.h"
#include "db/tolbiner_class7.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"

// The statements of the verification's connection (its readers' counters).
struct VerificationClassUtf8TestAccess {
  static std::int64_t Statements(VerificationClassUtf8& v) {
    return v.ConnectionStatementsExecuted(v.connections_.at(1));
  }
};

namespace {

std::size_t recordCount() {
  const char* text = std::getenv("CORVEX_VERIFY_BENCH_RECORDS");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  return n > 0 ? static_cast<std::size_t>(n) : 2000;
}

std::vector<std::string> generatedRecords() {
  const std::size_t total = recordCount();
  const std::size_t authorities = total / 4;
  return sampledb::GenerateRecords(total - authorities, authorities, 2026);
}

// The sample authority file, then the records, stored with their heading rows.
void load(dbtest::SampleDb& sample, const std::vector<std::string>& records) {
  std::vector<std::string> all =
      sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U");
  all.insert(all.end(), records.begin(), records.end());
  dbtest::storeWithHeadings(sample, all);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void VerifyRecords(benchmark::State& state, sampledb::Dialect dialect, bool caches) {
  std::unique_ptr<dbtest::SampleDb> sample = dbtest::makeSample(dialect);
  if (!sample) {
    state.SetLabel("no PostgreSQL test server");
    for (auto _ : state) {
    }
    return;
  }
  const std::vector<std::string> records = generatedRecords();
  load(*sample, records);

  VerificationClassUtf8 v;
  dbtest::addSampleConnection(v, *sample, "Sample");
  v.setRunCachesOn(caches);
  const std::int64_t statementsBefore = VerificationClassUtf8TestAccess::Statements(v);

  std::int64_t headings = 0;
  for (auto _ : state) {
    for (const std::string& record : records) {
      v.setMarcRecordIn(record);
      v.VerifyMarcRecord();
      headings += v.HeadingCount();
    }
  }
  const double perHeading = headings > 0 ? 1.0 / static_cast<double>(headings) : 0.0;
  state.counters["records"] = static_cast<double>(records.size());
  state.counters["headings"] = static_cast<double>(headings);
  state.counters["headings/s"] = benchmark::Counter(static_cast<double>(headings), benchmark::Counter::kIsRate);
  state.counters["statements/heading"] =
      static_cast<double>(VerificationClassUtf8TestAccess::Statements(v) - statementsBefore) * perHeading;
  state.counters["peak MB"] = peakMegabytes();
}

#define VERIFY_RUN(name, dialect, caches) \
  BENCHMARK_CAPTURE(VerifyRecords, name, dialect, caches)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)
VERIFY_RUN(SQLite/caches, sampledb::Dialect::SQLite, true);
VERIFY_RUN(SQLite/no caches, sampledb::Dialect::SQLite, false);
VERIFY_RUN(PostgreSQL/caches, sampledb::Dialect::PostgreSQL, true);
VERIFY_RUN(PostgreSQL/no caches, sampledb::Dialect::PostgreSQL, false);

}  // namespace
