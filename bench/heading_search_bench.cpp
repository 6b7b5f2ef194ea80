// The search of one heading form (GoOneBib) over the heading forms of the generated sample on an
// SQLite sample database, with the run caches on and off. Each iteration searches every form
// once with a fresh verification object (the database stays warm); counters give forms per
// second and statements per form.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/sample_headings.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"

// Access to the private search of one form and the decomposition that makes the forms.
struct VerificationClassUtf8TestAccess {
  using V = VerificationClassUtf8;
  static void SetFormSearcher(V& v, HeadingFormSearcher* searcher) { v.formSearcher_ = searcher; }
  static void SetUpConnections(V& v) { v.SetUpConnections(); }
  static Utf8MarcRecordClass& RecordObject(V& v) { return v.recordObject_; }
  static void NOBH(V& v, std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound) {
    std::int16_t result = -1;
    v.NOBH(table, last, bound, "", false, result, false);
  }
  static std::int16_t SearchForm(V& v, std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                 const OneFormSearch& form) {
    return v.SearchForm(table, last, bound, form);
  }
  static std::int64_t StatementsExecuted(V& v) { return v.ConnectionStatementsExecuted(v.connections_.at(1)); }
};
using TA = VerificationClassUtf8TestAccess;

namespace {

constexpr std::size_t kBibliographic = 600;
constexpr std::size_t kAuthority = 200;

// Collects the forms the decomposition hands on, appending an unsearched entry for each.
class FormCollector : public HeadingFormSearcher {
 public:
  std::int16_t SearchOneForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                             const OneFormSearch& form) override {
    forms.push_back(form);
    AppendHeadingEntry(table, last, bound);
    return -1;
  }
  std::vector<OneFormSearch> forms;
  std::string firstRecord;  // a UTF-8 record under verification: its record object normalizes
};

struct Sample {
  Sample() {
    db = dbtest::makeSqliteSample();
    std::vector<std::string> records =
        sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U");
    const auto generated = sampledb::GenerateRecords(kBibliographic, kAuthority, 43);
    records.insert(records.end(), generated.begin(), generated.end());
    dbtest::storeWithHeadings(*db, records);

    // The forms of the bibliographic records' fields of interest, as the decomposition makes them.
    auto v = make();
    FormCollector collector;
    TA::SetFormSearcher(*v, &collector);
    for (const std::string& record : generated) {
      if (record.size() > 6 && record[6] == 'z') continue;
      if (firstRecord.empty()) firstRecord = record;
      v->setMarcRecordIn(record);
      Utf8MarcRecordClass& r = TA::RecordObject(*v);
      for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
        const std::string tag = r.FldTag();
        if (tag != "100" && tag != "650" && tag != "651" && tag != "830") continue;
        std::vector<HeadingEntry> table;
        std::int16_t last = -1, bound = 0;
        const std::int16_t at = r.FldPointer();
        TA::NOBH(*v, table, last, bound);
        r.setFldPointer(at);
      }
    }
    forms = std::move(collector.forms);
  }
  std::unique_ptr<VerificationClassUtf8> make() const {
    auto v = std::make_unique<VerificationClassUtf8>();
    v->setCharacterSetIn("U");
    v->setCharacterSetOut("U");
    dbtest::addSampleConnection(*v, *db, "Sample");
    TA::SetUpConnections(*v);
    return v;
  }
  std::unique_ptr<dbtest::SampleDb> db;
  std::vector<OneFormSearch> forms;
  std::string firstRecord;  // a UTF-8 record under verification: its record object normalizes
};

Sample& sample() {
  static Sample s;
  return s;
}

void BM_GoOneBib(benchmark::State& state) {
  Sample& s = sample();
  const bool caches = state.range(0) != 0;
  std::int64_t forms = 0, statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto v = s.make();
    v->setRunCachesOn(caches);
    v->setMarcRecordIn(s.firstRecord);
    state.ResumeTiming();
    for (const OneFormSearch& form : s.forms) {
      std::vector<HeadingEntry> table;
      std::int16_t last = -1, bound = 0;
      benchmark::DoNotOptimize(TA::SearchForm(*v, table, last, bound, form));
    }
    forms += static_cast<std::int64_t>(s.forms.size());
    statements += TA::StatementsExecuted(*v);
  }
  state.SetItemsProcessed(forms);
  state.counters["forms"] = static_cast<double>(s.forms.size());
  state.counters["statements_per_form"] = forms ? static_cast<double>(statements) / static_cast<double>(forms) : 0;
}
BENCHMARK(BM_GoOneBib)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
