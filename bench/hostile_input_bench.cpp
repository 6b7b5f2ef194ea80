// Inputs a user can hand the record object that once took quadratic time: long runs of
// combining marks both ways, a file of records shorter than they declare, a long series
// number of escape sequences and a record of alternating field tags; a 650 of many
// subdivisions verified, a call number of many blanks, a load of many linked 880 pairs and a
// series number of many words. The later ones run at 1x, 4x, 16x and 64x. A record of many
// distinct heading fields verified. A rule file with many distinct primary specs for one tag,
// read and run over a record. Validation with UTF-8 out of one field of many MARC-8 marks: on
// a base they may stand on, on one they may not (a message each), and ligature halves; nine
// such fields, MARC-8 and UTF-8.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/db_test_support.h"
#include "db/sample_headings.h"
#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "validate/rulex_class_utf8.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"

namespace {

// A well-formed record string of the given data fields (tag, indicators and subfields).
std::string isoRecord(const std::string& leaderIn, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string leader = leaderIn, directory, data;
  for (const auto& [tag, text] : fields) {
    const std::string field = text + '\x1E';
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  const std::size_t base = 24 + directory.size() + 1;
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", base);
  leader.replace(12, 5, number);
  std::snprintf(number, sizeof number, "%05zu", base + data.size() + 1);
  leader.replace(0, 5, number);
  return leader + directory + "\x1E" + data + "\x1D";
}

const std::string kLeader8Bit = "00000nam  2200000 a 4500";
const std::string kLeaderUtf8 = "00000nam a2200000 a 4500";

// n MARC-8 grave accents before one base letter, loaded as MARC-8 and converted to UTF-8.
void Marc8MarksToUtf8(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string record = isoRecord(kLeader8Bit, {{"245", "00\x1F" "a" + std::string(n, '\xE1') + "e"}});
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.setCharacterSetIn("M");
    r.setCharacterSetOut("U");
    r.setMarcRecordIn(record);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Marc8MarksToUtf8)->Arg(2475)->Arg(4950)->Arg(9900)->Unit(benchmark::kMillisecond)->Complexity();

// One base letter and n U+0300, loaded as UTF-8 and converted to MARC-8.
void Utf8MarksToMarc8(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string marks;
  for (std::size_t i = 0; i < n; ++i) marks += "\xCC\x80";
  const std::string record = isoRecord(kLeaderUtf8, {{"245", "00\x1F" "ae" + marks}});
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.setCharacterSetIn("U");
    r.setCharacterSetOut("M");
    r.setMarcRecordIn(record);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Utf8MarksToMarc8)->Arg(1237)->Arg(2475)->Arg(4950)->Unit(benchmark::kMillisecond)->Complexity();

// n records of "99999abcd" 1D, then filler that the last record's declared length reaches into.
void ShortRecordsFile(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("corvex-hostile-" + std::to_string(::getpid()) + ".mrc")).string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < n; ++i) out << "99999abcd\x1D";
    out << std::string(100000, 'x');
  }
  std::size_t capacity = 0;
  for (auto _ : state) {
    Utf8MarcFileClass reader;
    reader.OpenFile(path);
    std::vector<std::string> records;
    std::string text;
    while (reader.ReadNextRecord(text)) records.push_back(std::move(text));
    capacity = 0;
    for (const std::string& s : records) capacity += s.capacity();
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["capacity"] = static_cast<double>(capacity);
  std::filesystem::remove(path);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ShortRecordsFile)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// Series numbering mode 4 of n octets of ESC p 1 ESC s.
void SeriesNumberEscapes(benchmark::State& state) {
  std::string text;
  while (text.size() + 5 <= static_cast<std::size_t>(state.range(0))) text += "\x1Bp1\x1Bs";
  Utf8MarcRecordClass r;
  for (auto _ : state) benchmark::DoNotOptimize(r.NormalizeSeriesNumberForSorting(4, "", "", text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SeriesNumberEscapes)->Arg(2495)->Arg(4995)->Arg(9990)->Unit(benchmark::kMillisecond)->Complexity();

// A record of n fields alternating 010 and 999, loaded.
void AlternatingTags(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::int64_t i = 0; i < state.range(0); ++i) fields.emplace_back(i % 2 ? "999" : "010", "  ");
  const std::string record = isoRecord(kLeader8Bit, fields);
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.setMarcRecordIn(record);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AlternatingTags)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->Complexity();

// The SQLite sample with the authority file and its heading rows, made once for the program.
dbtest::SampleDb& authoritySample() {
  static const std::unique_ptr<dbtest::SampleDb> sample = [] {
    std::unique_ptr<dbtest::SampleDb> s = dbtest::makeSample(sampledb::Dialect::SQLite);
    dbtest::storeWithHeadings(
        *s, sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U"));
    return s;
  }();
  return *sample;
}

// Verifies the record against the authority sample once per iteration; counts its headings.
void verifyEachIteration(benchmark::State& state, const std::string& record) {
  VerificationClassUtf8 v;
  dbtest::addSampleConnection(v, authoritySample(), "Sample");
  for (auto _ : state) {
    v.setMarcRecordIn(record);
    v.VerifyMarcRecord();
    benchmark::DoNotOptimize(v.HeadingCount());
  }
  state.counters["headings"] = v.HeadingCount();
}

// One 650 of $a and n subdivisions $x, verified against the sample authority file.
void HeadingSubdivisions(benchmark::State& state) {
  std::string text = " 0\x1F" "aAn";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "\x1F" "xH";
  const std::string record = isoRecord(kLeaderUtf8, {{"001", "1"}, {"245", "10\x1F" "aTitle."}, {"650", text}});
  verifyEachIteration(state, record);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(HeadingSubdivisions)->Arg(52)->Arg(208)->Arg(832)->Arg(3328)->Unit(benchmark::kMillisecond)->Complexity();

// n distinct 650 fields, $aA<k> and 147 $xH each, verified against the sample authority file:
// every field adds its own heading forms (54 fields about 25 KB, 214 about 99 KB).
void DistinctHeadingFields(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> fields{{"001", "1"}, {"245", "10\x1F" "aTitle."}};
  for (std::int64_t k = 0; k < state.range(0); ++k) {
    std::string text = " 0\x1F" "aA" + std::to_string(k);
    for (int i = 0; i < 147; ++i) text += "\x1F" "xH";
    fields.emplace_back("650", text);
  }
  const std::string record = isoRecord(kLeaderUtf8, fields);
  verifyEachIteration(state, record);
  state.counters["octets"] = static_cast<double>(record.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(DistinctHeadingFields)->Arg(54)->Arg(108)->Arg(214)->Unit(benchmark::kMillisecond)->Complexity();

// An LC call number of n blank-separated cutters.
void CallNumberBlanks(benchmark::State& state) {
  std::string text = "QA76.73";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += " C";
  Utf8MarcRecordClass r;
  for (auto _ : state)
    for (const char* type : {"0", "2", "L", "N"}) benchmark::DoNotOptimize(r.NormalizeCallNumber(text, type));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CallNumberBlanks)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// A record of n 700 fields, each linked to an 880 of its own, loaded.
void Linked880Pairs(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> fields{{"001", "1"}, {"245", "10\x1F" "aTitle."}};
  char link[8];
  for (std::int64_t i = 1; i <= state.range(0); ++i) {
    std::snprintf(link, sizeof link, "%03d", static_cast<int>(i));
    fields.emplace_back("700", std::string("1 \x1F" "6880-") + link + "\x1F" "aName");
  }
  for (std::int64_t i = 1; i <= state.range(0); ++i) {
    std::snprintf(link, sizeof link, "%03d", static_cast<int>(i));
    fields.emplace_back("880", std::string("1 \x1F" "6700-") + link + "\x1F" "aNom");
  }
  const std::string record = isoRecord(kLeaderUtf8, fields);
  Utf8MarcRecordClass r;
  for (auto _ : state) {
    r.setMarcRecordIn(record);
    benchmark::DoNotOptimize(r.FldCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Linked880Pairs)->Arg(15)->Arg(60)->Arg(240)->Arg(960)->Unit(benchmark::kMillisecond)->Complexity();

// Series numbering mode 4 of a number of n words, captions and numbers in turn: each "v." is
// tested against the normalized text before it.
void SeriesNumberWords(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); i += 4) text += "v. 1 pt. 2 ";
  Utf8MarcRecordClass r;
  for (auto _ : state) benchmark::DoNotOptimize(r.NormalizeSeriesNumberForSorting(4, "", "", text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SeriesNumberWords)->Arg(60)->Arg(240)->Arg(960)->Arg(3840)->Unit(benchmark::kMillisecond)->Complexity();

// The sample validation files with n test rules whose primary specs differ (a 245 $a value
// each), read by a new object and run over a record with a 245.
void ManyPrimarySpecsOneTag(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("corvex-hostile-rules-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "cache");
  fs::copy(fs::path(CORVEX_DATA_DIR) / "validation", work / "config", fs::copy_options::recursive);
  const fs::path rules = work / "config" / "bibvalid.cfg";
  std::string text;
  {
    std::ifstream in(rules, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string added;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::string n = std::to_string(1000 + i);
    added += n + "=BDFMPSU 245/a=v" + n + " T 245/b 1:1 Value " + n + " lacks a subtitle\r\n";
  }
  const std::string section = "[TestRules]";
  text.insert(text.find(section) + section.size(), "\r\n" + added);
  std::ofstream(rules, std::ios::binary) << text;
  const std::string record = isoRecord(kLeaderUtf8, {{"001", "1"}, {"245", "10\x1F" "av1010\x1F" "cAuthor."}});
  for (auto _ : state) {
    RulexClassUtf8 object;
    object.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
    object.setConfigurationFilePath((work / "config").string());
    object.setCompressedTagTablePath((work / "cache").string());
    object.setTagTableFormat("V");
    object.setCharacterSetOut("U");
    object.ValidateMarcRecord(record);
    benchmark::DoNotOptimize(object.ErrorMessageCount());
  }
  fs::remove_all(work);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ManyPrimarySpecsOneTag)->Arg(200)->Arg(800)->Arg(3200)->Arg(12800)->Unit(benchmark::kMillisecond)->Complexity();

// A validation object of the sample files with the record and field tests on, records held in UTF-8.
struct MarkValidation {
  std::filesystem::path work;
  RulexClassUtf8 object;
  MarkValidation() {
    namespace fs = std::filesystem;
    work = fs::temp_directory_path() / ("corvex-hostile-marks-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "cache");
    fs::copy(fs::path(CORVEX_DATA_DIR) / "validation", work / "config", fs::copy_options::recursive);
    object.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
    object.setConfigurationFilePath((work / "config").string());
    object.setCompressedTagTablePath((work / "cache").string());
    object.setTagTableFormat("V");
    object.setCharacterSetOut("U");
    for (auto set : {&RulexClassUtf8::setTestLeader, &RulexClassUtf8::setTest008, &RulexClassUtf8::setTestFixedFields,
                     &RulexClassUtf8::setTestVariableFields, &RulexClassUtf8::setTestIndicators,
                     &RulexClassUtf8::setTestSubfields, &RulexClassUtf8::setTestCodedFields,
                     &RulexClassUtf8::setTestInitialArticles, &RulexClassUtf8::setTestSubjectsAgainst043,
                     &RulexClassUtf8::setTestBibliographicPunctuation, &RulexClassUtf8::setTestSeriesDuplication,
                     &RulexClassUtf8::setTestForUnmatchedParentheses, &RulexClassUtf8::setTestForUnmatchedNonfiling,
                     &RulexClassUtf8::setTestSubfieldH, &RulexClassUtf8::setTestForSubfieldsThatNormalizeToNothing,
                     &RulexClassUtf8::setTestForBlankSubfieldCodes, &RulexClassUtf8::setTestLeadingSubfieldCode})
      (object.*set)(true);
  }
  ~MarkValidation() { std::filesystem::remove_all(work); }
};

// A MARC-8 record whose 245 $a is the text, validated each iteration.
void validateEachIteration(benchmark::State& state, const std::string& text) {
  const std::string record =
      isoRecord(kLeader8Bit, {{"001", "1"}, {"008", "240305s2024    xxu           000 0 eng d"}, {"245", "10\x1F" "a" + text}});
  MarkValidation v;
  v.object.ValidateMarcRecord(isoRecord(kLeader8Bit, {{"001", "1"}, {"245", "10\x1F" "aTitle."}}));  // tables read first
  for (auto _ : state) {
    v.object.ValidateMarcRecord(record);
    benchmark::DoNotOptimize(v.object.ErrorMessageCount());
  }
  state.counters["messages"] = v.object.ErrorMessageCount();
  state.SetComplexityN(state.range(0));
}

// n MARC-8 graves on an e: one run, one message of an unknown combination.
void ValidateMarksOnBase(benchmark::State& state) {
  validateEachIteration(state, std::string(static_cast<std::size_t>(state.range(0)), '\xE1') + "e");
}
BENCHMARK(ValidateMarksOnBase)->Arg(2475)->Arg(4950)->Arg(9900)->Unit(benchmark::kMillisecond)->Complexity();

// Nine fields of other kinds, each of $a and n graves on an e: MARC-8, or UTF-8 (e, n U+0300).
void validateNineFields(benchmark::State& state, bool utf8) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string marks;
  if (utf8) {
    marks = "e";
    for (std::size_t i = 0; i < n; ++i) marks += "\xCC\x80";
  } else {
    marks = std::string(n, '\xE1') + "e";
  }
  std::vector<std::pair<std::string, std::string>> fields{{"001", "1"}, {"008", "240305s2024    xxu           000 0 eng d"}};
  for (const char* tag : {"100", "245", "246", "250", "260", "490", "500", "650", "700"})
    fields.emplace_back(tag, std::string(tag[0] == '1' || tag[0] == '7' ? "1 " : "00") + "\x1F" "a" + marks);
  const std::string record = isoRecord(utf8 ? kLeaderUtf8 : kLeader8Bit, fields);
  MarkValidation v;
  v.object.ValidateMarcRecord(isoRecord(kLeader8Bit, {{"001", "1"}, {"245", "10\x1F" "aTitle."}}));
  for (auto _ : state) {
    v.object.ValidateMarcRecord(record);
    benchmark::DoNotOptimize(v.object.ErrorMessageCount());
  }
  state.counters["messages"] = v.object.ErrorMessageCount();
  state.SetComplexityN(state.range(0));
}
void ValidateMarksInNineFields(benchmark::State& state) { validateNineFields(state, false); }
BENCHMARK(ValidateMarksInNineFields)->Arg(2475)->Arg(4950)->Arg(9900)->Unit(benchmark::kMillisecond)->Complexity();
void ValidateUtf8MarksInNineFields(benchmark::State& state) { validateNineFields(state, true); }
BENCHMARK(ValidateUtf8MarksInNineFields)->Arg(1237)->Arg(2475)->Arg(4950)->Unit(benchmark::kMillisecond)->Complexity();

// n MARC-8 graves on a digit: a message for each, whose context is read from the field's
// readable form (left out of the small run).
void ValidateMarksOnDigit(benchmark::State& state) {
  validateEachIteration(state, std::string(static_cast<std::size_t>(state.range(0)), '\xE1') + "1");
}
BENCHMARK(ValidateMarksOnDigit)->Arg(310)->Arg(620)->Arg(1240)->Unit(benchmark::kMillisecond)->Complexity();

// n ligature left halves on a t before an s with the right half, then n right halves.
void ValidateLigatureHalves(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  validateEachIteration(state, std::string(n, '\xEB') + "t" + std::string(n, '\xEC') + "s");
}
BENCHMARK(ValidateLigatureHalves)->Arg(1237)->Arg(2475)->Arg(4950)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
