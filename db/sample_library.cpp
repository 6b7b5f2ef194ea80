#include "db/sample_library.h"

#include <fstream>
#include <iterator>

#include "db/sample_headings.h"
#include "marc/utf8_marc_record_class.h"

namespace sampledb {
namespace {

constexpr char kFieldEnd = '\x1E';
constexpr char kRecordEnd = '\x1D';
constexpr char kLibraryDelimiter = '\x1F';

std::string digits(std::size_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string withField(const std::string& record, const std::string& tag, const std::string& data) {
  auto fields = RecordFields(record);
  std::size_t at = 0;
  while (at < fields.size() && fields[at].first <= tag) ++at;
  fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(at), {tag, data});
  return MakeRecord(record.substr(0, 24), fields);
}

// Index rows of the 020, 022 and 035 $a texts, keyed as the index normalizes each standard number.
void indexStandardNumbers(RecordLoader& loader, const StoredRecord& stored, RecordKind kind, std::int32_t id) {
  if (kind != RecordKind::Bibliographic) return;
  Utf8MarcRecordClass record;
  record.setMarcRecordIn(stored.record);
  for (const char* tag : {"020", "022", "035"}) {
    for (bool found = record.FldFindFirst(tag, ""); found; found = record.FldFindNext(tag, "")) {
      if (!record.SfdFindFirst("a", "")) continue;
      const std::string text = record.SfdText();
      loader.InsertRow("BIB_INDEX", {{"BIB_ID", id},
                                     {"INDEX_CODE", std::string(tag) + "A"},
                                     {"NORMAL_HEADING", record.NormalizeStandardNumber(tag, text)},
                                     {"DISPLAY_HEADING", text}});
    }
  }
}

std::string holdings(std::int32_t id, std::int32_t bibId, const std::string& location) {
  return MakeRecord("00000nx  a22000001n 4500",
                    {{"001", std::to_string(id)},
                     {"004", std::to_string(bibId)},
                     {"008", "1012070u    8   4001aa   0      1012070"},
                     {"852", std::string("0 ") + kLibraryDelimiter + "b" + location + kLibraryDelimiter + "hPS3553.H15"}});
}

}  // namespace

std::string MakeRecord(std::string_view leader, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    directory += tag.substr(0, 3) + digits(text.size() + 1, 4) + digits(data.size(), 5);
    data += text;
    data += kFieldEnd;
  }
  const std::size_t base = 24 + directory.size() + 1;
  std::string record(leader.substr(0, 24));
  record.resize(24, ' ');
  record += directory;
  record += kFieldEnd;
  record += data;
  record += kRecordEnd;
  record.replace(0, 5, digits(record.size(), 5));
  record.replace(12, 5, digits(base, 5));
  return record;
}

std::vector<std::pair<std::string, std::string>> RecordFields(std::string_view record) {
  std::vector<std::pair<std::string, std::string>> fields;
  if (record.size() < 24) return fields;
  const std::size_t base = std::stoul(std::string(record.substr(12, 5)));
  for (std::size_t at = 24; at + 12 <= record.size() && record[at] != kFieldEnd; at += 12) {
    const std::size_t length = std::stoul(std::string(record.substr(at + 3, 4)));
    const std::size_t start = std::stoul(std::string(record.substr(at + 7, 5)));
    if (length == 0 || base + start + length > record.size()) break;
    fields.emplace_back(std::string(record.substr(at, 3)), std::string(record.substr(base + start, length - 1)));
  }
  return fields;
}

void LoadSampleLibrary(TolbinerDllClass6& writer, Dialect dialect, const std::string& prefix,
                       const std::string& sqlFolder, const std::string& samplesFolder, bool withHeadings) {
  std::string script = readText(sqlFolder + "/sample_rows.sql");
  for (std::size_t at; (at = script.find("@PREFIX@")) != std::string::npos;) script.replace(at, 8, prefix);
  RunScript(writer, script);

  RecordLoader loader(writer, dialect, prefix);
  loader.InsertRow("LIBRARY", {{"LIBRARY_ID", 2},
                               {"LIBRARY_NAME", std::string("Branch Library")},
                               {"LIBRARY_DISPLAY_NAME", std::string("The Branch Library")},
                               {"NUC_CODE", std::string("XxUB")}});
  loader.InsertRow("CAT_OPERATOR", {{"OPERATOR_ID", std::string("cat2")}, {"CAT_PROFILE_ID", 1}});
  loader.AddRowWriter(indexStandardNumbers);
  HeadingRowWriter headings("U", {{"gnd", "g"}});
  if (withHeadings) headings.Attach(loader);

  const auto ansel = ReadRecordFile(samplesFolder + "/ansel-test-records.utf8.mrc");
  for (std::size_t i = 0; i < ansel.size(); ++i) {
    StoredRecord stored;
    stored.record = ansel[i];
    stored.id = kFirstAnselId + static_cast<std::int32_t>(i);
    const std::string day = digits(1 + i, 2);
    stored.history = {{"2010-11-" + day + " 09:15:00", "cat1", 1},
                      {"2010-12-" + day + " 16:40:00", i % 2 == 0 ? "cat2" : "cat1", 2}};
    loader.Store(stored);
  }

  const auto novels = ReadRecordFile(samplesFolder + "/two-novels.mrc");
  for (std::size_t i = 0; i < novels.size(); ++i) {
    StoredRecord stored;
    const std::string number = ControlField(novels[i], "001");
    stored.record = withField(novels[i], "035", std::string("  ") + kLibraryDelimiter + "a(OCoLC)" + number);
    stored.libraryId = i == 0 ? 1 : 2;
    stored.history = {{"2009-06-30 10:00:00", "cat2", 1}, {"2011-02-28 23:59:59", "cat1", 2}};
    loader.Store(stored);
  }

  const struct {
    std::int32_t id, bib, location;
    const char* code;
  } holdingsRows[] = {{kHoldingsHere, kFirstAnselId, 1, "main"},
                      {kHoldingsElsewhere, kFirstAnselId + 1, 2, "ref"},
                      {kHoldingsOfNovel, kNovelId, 1, "main"}};
  for (const auto& h : holdingsRows) {
    StoredRecord stored;
    stored.record = holdings(h.id, h.bib, h.code);
    stored.locationId = h.location;
    stored.linkedBibId = h.bib;
    stored.history = {{"2010-12-06 12:00:00", "cat1", 1}};
    loader.Store(stored);
  }

  if (!withHeadings) return;
  for (const std::string& record : ReadMarcText(samplesFolder + "/authority-file.txt", "U")) {
    StoredRecord stored;
    stored.record = record;
    loader.Store(stored);
  }
  headings.Finish(loader);
}

}  // namespace sampledb
