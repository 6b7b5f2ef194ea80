#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_file_class.h"

namespace fs = std::filesystem;

namespace {

// A minimal well-formed record whose data field holds the given text; length prefix correct.
std::string makeRecord(const std::string& text, char position09 = ' ') {
  const std::string field = "  \x1F" "a" + text + "\x1E";
  std::string directory = "245";
  char entry[10];
  std::snprintf(entry, sizeof entry, "%04zu%05d", field.size(), 0);
  directory += entry;
  directory += '\x1E';
  const std::size_t base = 24 + directory.size();
  const std::size_t total = base + field.size() + 1;
  char leader[25];
  std::snprintf(leader, sizeof leader, "%05zunam %c22%05zu   4500", total, position09, base);
  return std::string(leader) + directory + field + "\x1D";
}

std::string segment(int code, const std::string& data) {
  char header[6];
  std::snprintf(header, sizeof header, "%d%04zu", code, data.size() + 5);
  return header + data;
}

class FileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("corvex-reader-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& content) {
    const std::string path = (dir / ("f" + std::to_string(++files) + ".mrc")).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static std::vector<std::string> readAll(Utf8MarcFileClass& reader) {
    std::vector<std::string> records;
    std::string record;
    while (reader.ReadNextRecord(record)) records.push_back(record);
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(reader.EndOfFile());
    return records;
  }

  // The records of a file with the octet offset of each.
  static std::pair<std::vector<std::string>, std::vector<std::int64_t>> readAllAt(Utf8MarcFileClass& reader) {
    std::pair<std::vector<std::string>, std::vector<std::int64_t>> read;
    std::string record;
    while (reader.ReadNextRecord(record)) {
      read.first.push_back(record);
      read.second.push_back(reader.RecordOffset());
    }
    return read;
  }

  fs::path dir;
  int files = 0;
};

TEST_F(FileReaderTest, PlainFilesWithAndWithoutLineEnds) {
  const std::string a = makeRecord("First title"), b = makeRecord("Second"), c = makeRecord("Third one");
  for (const std::string& content : {a + b + c, a + "\r\n" + b + "\n" + c + "\r\n"}) {
    Utf8MarcFileClass reader;
    reader.OpenFile(write(content));
    EXPECT_FALSE(reader.FileIsSegmented());
    EXPECT_FALSE(reader.EndOfFile());
    EXPECT_NE(reader.FileNumber(), 0);
    EXPECT_EQ(readAll(reader), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(reader.RecordIndex(), 3);
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_EQ(reader.FileNumber(), 0);
  }
}

TEST_F(FileReaderTest, SampleFilesReadWhole) {
  const std::pair<const char*, int> samples[] = {
      {"two-novels.mrc", 2}, {"one-novel.mrc", 1}, {"ansel-test-records.marc8.mrc", 8}};
  for (auto [name, count] : samples) {
    Utf8MarcFileClass reader;
    reader.OpenFile(std::string(CORVEX_DATA_DIR) + "/samples/" + name);
    const auto records = readAll(reader);
    ASSERT_EQ(static_cast<int>(records.size()), count) << name;
    for (const auto& r : records) {
      EXPECT_EQ(std::stoul(r.substr(0, 5)), r.size());
      EXPECT_EQ(r.back(), '\x1D');
    }
  }
}

TEST_F(FileReaderTest, EarlyTerminatorHandsTheSurplusToTheNextRecord) {
  const std::string a = makeRecord("Alpha"), b = makeRecord("Beta"), c = makeRecord("Gamma");
  std::string longA = a;
  const std::string wrong = std::to_string(100000 + a.size() + 3).substr(1);
  longA.replace(0, 5, wrong);
  // Length 3 too large: the first three octets of b are read with a.
  Utf8MarcFileClass reader;
  reader.OpenFile(write(longA + b + c));
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{a, b, c}));

  // A surplus longer than a length prefix, however long, is read the same way.
  std::string veryLong = a;
  veryLong.replace(0, 5, std::to_string(100000 + a.size() + b.size() + 20).substr(1));
  Utf8MarcFileClass again;
  again.OpenFile(write(veryLong + b + c));
  EXPECT_EQ(readAll(again), (std::vector<std::string>{a, b, c}));
  EXPECT_FALSE(again.ReadFailed());

  // The last record the same: the file ends after its terminator, before its length.
  std::string longC = c;
  longC.replace(0, 5, std::to_string(100000 + c.size() + 3).substr(1));
  Utf8MarcFileClass last;
  last.OpenFile(write(longA + b + longC));
  EXPECT_EQ(readAll(last), (std::vector<std::string>{a, b, c}));
  EXPECT_FALSE(last.ReadFailed());
}

TEST_F(FileReaderTest, ALastRecordCutShortIsReadToTheEndOfTheFile) {
  // Its length runs past the end of the file: it is what the file holds, not a failed read.
  const std::string a = makeRecord("Alpha"), b = makeRecord("Beta");
  for (const std::string& cut : {b.substr(0, b.size() - 4), b.substr(0, 30), b.substr(0, 8)}) {
    Utf8MarcFileClass reader;
    reader.OpenFile(write(a + cut));
    EXPECT_EQ(readAll(reader), (std::vector<std::string>{a, cut}));
    EXPECT_FALSE(reader.ReadFailed());
    std::string record;
    EXPECT_FALSE(reader.ReadNextRecord(record));  // closed now
  }
}

TEST_F(FileReaderTest, FilesThatCannotBeOpened) {
  for (const std::string& name : {std::string(), (dir / "missing.mrc").string(), write("0002800000")}) {
    Utf8MarcFileClass reader;
    reader.setMarcFileName(name);
    EXPECT_EQ(reader.MarcFileName(), name);
    EXPECT_TRUE(reader.EndOfFile());
    EXPECT_EQ(reader.FileNumber(), 0);
    std::string record = "x";
    EXPECT_FALSE(reader.ReadNextRecord(record));
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(reader.CharacterizeCharacterSet(), "M");
  }
}

TEST_F(FileReaderTest, SegmentedFiles) {
  const std::string a = makeRecord("Segmented record number one"), b = makeRecord("Whole");
  const std::size_t third = a.size() / 3;
  const std::string content = segment(1, a.substr(0, third)) + "  " + segment(2, a.substr(third, third)) +
                              segment(3, a.substr(2 * third) + "junk after the length") + " " + segment(0, b) +
                              segment(1, "00999 abandoned") + segment(1, b) + segment(3, "") +
                              segment(0, "no digit first");
  Utf8MarcFileClass reader;
  reader.OpenFile(write(content));
  EXPECT_TRUE(reader.FileIsSegmented());
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{a, b, b, ""}));
  EXPECT_FALSE(reader.ReadFailed());
}

// Reads a file whole: each record with its offset and what was wrong with it.
struct ReadRecord {
  std::string text;
  std::int64_t offset;
  std::string damage;
};

std::vector<ReadRecord> readWithDamage(Utf8MarcFileClass& reader) {
  std::vector<ReadRecord> records;
  std::string record;
  while (reader.ReadNextRecord(record)) records.push_back({record, reader.RecordOffset(), reader.RecordDamage()});
  return records;
}

// Reads the file: exactly the records given, none named as damaged.
void expectReadWhole(const std::string& path, const std::vector<std::string>& expected) {
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  const auto records = readWithDamage(reader);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].text, expected[i]) << "record " << i + 1;
    EXPECT_EQ(records[i].damage, "") << "record " << i + 1;
  }
}

// Opens a file that must be segmented and reads it whole, as readWithDamage.
std::vector<ReadRecord> readSegmentedFile(Utf8MarcFileClass& reader, const std::string& path) {
  reader.OpenFile(path);
  EXPECT_TRUE(reader.FileIsSegmented());
  return readWithDamage(reader);
}

TEST_F(FileReaderTest, ASegmentedRecordCutByTheEndOfTheFileIsReadOnceAsDamaged) {
  // The cut record is one damaged record at its first segment; the end of the file is a clean end.
  const std::string a = makeRecord("Segmented record"), b = makeRecord("Whole");
  const std::string first = segment(0, a);
  const auto at = static_cast<std::int64_t>(first.size());
  struct Case {
    const char* name;
    std::string tail;
    std::vector<std::string> texts;  // after a
  } cases[] = {
      {"inside a middle segment's header", segment(1, a.substr(0, 10)) + "20", {a.substr(0, 10)}},
      {"inside a first segment's data", segment(1, a).substr(0, 20), {a.substr(0, 15)}},
      {"inside a last segment's data", segment(1, a.substr(0, 10)) + segment(3, a.substr(10)).substr(0, 12),
       {a.substr(0, 17)}},
      {"before its last segment", segment(1, a.substr(0, 10)) + segment(2, a.substr(10, 10)), {a.substr(0, 20)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    const auto records = readSegmentedFile(reader, write(first + k.tail));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, a);
    EXPECT_EQ(records[0].damage, "");
    EXPECT_EQ(records[1].text, k.texts[0]);
    EXPECT_EQ(records[1].offset, at);
    EXPECT_EQ(records[1].damage, "Segments of the record are cut by the end of the file at octet " +
                                     std::to_string(first.size() + k.tail.size()));
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_EQ(reader.FileNumber(), 0);
  }
  // A first segment whose length runs past the end of the file over a whole record: that record
  // is read after the cut one.
  const std::string over = "19000" + std::string("xyz") + segment(0, b);
  Utf8MarcFileClass reader;
  reader.OpenFile(write(first + over));
  const auto records = readWithDamage(reader);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_NE(records[1].damage, "");
  EXPECT_EQ(records[1].offset, at);
  EXPECT_EQ(records[2].text, b);
  EXPECT_EQ(records[2].offset, at + 8);
  EXPECT_FALSE(reader.ReadFailed());
}

TEST_F(FileReaderTest, LineEndsNulsAndBlanksAfterSegmentedRecordsAreNoRecord) {
  // The rest after the last record, or between two records: the file ends cleanly, and so where
  // it ends inside the header of a record not begun (no octet of it was read).
  const std::string a = makeRecord("Segmented record"), b = makeRecord("Whole");
  const std::string two = segment(1, a.substr(0, 10)) + segment(3, a.substr(10)) + segment(0, b);
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"a line feed", two + "\n"},
      {"CR LF", two + "\r\n"},
      {"a NUL", two + std::string(1, '\0')},
      {"an end-of-file mark", two + "\x1A"},
      {"blanks and line ends", two + " \r\n \n\n "},
      {"a header cut short", two + "001"},
      {"a line end, then a header cut short", two + "\r\n0012"},
      {"line ends between records", segment(1, a.substr(0, 10)) + segment(3, a.substr(10)) + "\r\n" + segment(0, b) + "\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    const auto records = readSegmentedFile(reader, write(k.content));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, a);
    EXPECT_EQ(records[1].text, b);
    EXPECT_EQ(records[0].damage + records[1].damage, "");
    EXPECT_EQ(reader.RecordIndex(), 2);
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_TRUE(reader.EndOfFile());
  }
}

TEST_F(FileReaderTest, ACandidateRecordStartIsJudgedOnOctetsReadOnly) {
  // A good segment, an octet that cannot follow, filler, then a first segment whose leader's base
  // address (9000) lies past the end of the file near the end of the read buffer: never looked
  // at there, so no record starts at it.
  const std::string a = makeRecord("Segmented record");
  std::string candidate = "19999" + std::string("10000nam  2209000   4500");
  std::string content = segment(0, a) + "x" + std::string(60000 - candidate.size(), 'y') + candidate + "zz";
  Utf8MarcFileClass reader;
  reader.OpenFile(write(content));
  ASSERT_TRUE(reader.FileIsSegmented());
  const auto records = readWithDamage(reader);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, a);
  EXPECT_EQ(records[1].offset, static_cast<std::int64_t>(a.size()) + 5);
  EXPECT_EQ(records[1].damage, "Segments of the record cannot be followed at octet " + std::to_string(a.size() + 5));
  EXPECT_FALSE(reader.ReadFailed());
}

TEST_F(FileReaderTest, DamagedSegmentsEndTheirRecordAndReadingResumesAtTheNext) {
  // The sample's first record with its first segment 40 octets short: its length runs over the
  // next header, and what follows is no header.
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/sample-records.seg.mrc", std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(sample.size(), 8252u);
  ASSERT_EQ(sample.substr(995, 5), "30216");
  {
    Utf8MarcFileClass reader;
    reader.OpenFile(write(sample.substr(0, 955) + sample.substr(995, 216)));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].offset, 0);
    EXPECT_EQ(records[0].damage, "Segments of the record cannot be followed at octet 995");
    EXPECT_FALSE(reader.ReadFailed());
  }
  // Three records (segments 1 2 2 3, 1 2 2 3, 1 3): a middle segment of the first, or the last
  // segment of the first (its length then runs over the second's first header), cut 40 short.
  const std::string three = sample.substr(1211, 8252 + 995 + 302 - 1211);
  for (std::size_t cut : {1000u + 500u, 2985u + 100u}) {
    SCOPED_TRACE(cut);
    Utf8MarcFileClass reader;
    reader.OpenFile(write(three.substr(0, cut) + three.substr(cut + 40)));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].offset, 0);
    EXPECT_NE(records[0].damage, "");
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(records[i].damage, "");
      EXPECT_EQ(std::stoul(records[i].text.substr(0, 5)), records[i].text.size());
      EXPECT_EQ(records[i].text.back(), '\x1D');
    }
    EXPECT_FALSE(reader.ReadFailed());
  }
}

TEST_F(FileReaderTest, SegmentsThatCannotBeFollowed) {
  const std::string a = makeRecord("First record"), b = makeRecord("Second record");
  const std::int64_t afterA = static_cast<std::int64_t>(a.size()) + 5;
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::int64_t> offsets;
    std::vector<bool> damaged;
  } cases[] = {
      {"a header that is no header", segment(0, a) + "X0012junk!" + segment(0, b), {0, afterA, afterA + 10},
       {false, true, false}},
      {"a non-digit length", segment(1, a.substr(0, 20)) + "3 2x5" + a.substr(20) + segment(0, b),
       {0, static_cast<std::int64_t>(a.size()) + 10}, {true, false}},
      {"a last segment without a first", segment(3, "0 tail of a lost record") + " " + segment(0, b), {0, 29}, {true, false}},
      {"garbage to the end", segment(0, a) + "#### no segments here, 12345 67890", {0, afterA}, {false, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    const auto records = readSegmentedFile(reader, write(k.content));
    std::vector<std::int64_t> offsets;
    std::vector<bool> damaged;
    for (const ReadRecord& r : records) {
      offsets.push_back(r.offset);
      damaged.push_back(!r.damage.empty());
      if (r.damage.empty()) {
        EXPECT_TRUE(r.text == a || r.text == b);
      }
    }
    EXPECT_EQ(offsets, k.offsets);
    EXPECT_EQ(damaged, k.damaged);
    EXPECT_FALSE(reader.ReadFailed());
  }
}

TEST_F(FileReaderTest, CensusKeepsThePlaceInTheFile) {
  const std::string a = makeRecord("One"), b = makeRecord("Two"), c = makeRecord("Three");
  Utf8MarcFileClass reader;
  reader.OpenFile(write(a + b + c));
  std::string record;
  ASSERT_TRUE(reader.ReadNextRecord(record));
  EXPECT_EQ(reader.CharacterizeCharacterSet(), "M");
  EXPECT_EQ(reader.RecordIndex(), 1);
  ASSERT_TRUE(reader.ReadNextRecord(record));
  EXPECT_EQ(record, b);
}

TEST_F(FileReaderTest, CensusStopsAtTheFirstUtf8Record) {
  Utf8MarcFileClass reader;
  reader.OpenFile(write(makeRecord("u", 'a') + makeRecord("m") + makeRecord("m")));
  int calls = 0;
  reader.setRecordDetector([&](const std::string& r) {
    ++calls;
    return std::string(r[9] == 'a' ? "U" : "M");
  });
  EXPECT_EQ(reader.CharacterizeCharacterSet(), "U");
  EXPECT_EQ(calls, 1);
}

TEST_F(FileReaderTest, CensusCombinesTheRecordLetters) {
  struct Case {
    const char* letters;
    const char* expected;
  };
  const Case cases[] = {
      {"MX", "O"},  {"XM", "O"}, {"OX", "O"},  {"X", "V"},   {"XX", "V"},  {"Y", "M"},   {"YV", "V"},
      {"XY", "V"},  {"XYO", "M"}, {"XOV", "M"}, {"XOM", "O"}, {"M", "M"},   {"MM", "M"},  {"V", "V"},
      {"VV", "V"},  {"O", "O"},  {"MV", "V"},  {"MO", "O"},  {"OV", "M"},  {"MU", "U"},
  };
  for (const auto& c : cases) {
    std::string content;
    for (const char* l = c.letters; *l; ++l) content += makeRecord(std::string(1, *l));
    Utf8MarcFileClass reader;
    reader.OpenFile(write(content));
    // Each record's letter is its title's first octet.
    reader.setRecordDetector([](const std::string& r) { return std::string(1, r[r.find('\x1F') + 2]); });
    EXPECT_EQ(reader.CharacterizeCharacterSet(), c.expected) << c.letters;
  }
}

TEST_F(FileReaderTest, CensusOfTheSampleFiles) {
  const std::pair<const char*, const char*> samples[] = {{"ansel-test-records.marc8.mrc", "M"},
                                                         {"ansel-test-records.utf8.mrc", "U"},
                                                         {"two-novels.mrc", "U"}};
  for (auto [name, expected] : samples) {
    Utf8MarcFileClass reader;
    reader.OpenFile(std::string(CORVEX_DATA_DIR) + "/samples/" + name);
    EXPECT_EQ(reader.CharacterizeCharacterSet(), expected) << name;
  }
}

}  // namespace

namespace {

TEST_F(FileReaderTest, ARecordCutShortEndsWhereTheNextBegins) {
  // The cut record has no terminator: it ends at the next record whose declared length ends at
  // a terminator; digits inside it that begin no such record are passed over.
  const std::string a = makeRecord("first 12345 text"), b = makeRecord("second " + std::string(200, 'y')),
                    c = makeRecord("third " + std::string(300, 'z'));
  const std::string cut = b.substr(0, 60);
  Utf8MarcFileClass reader;
  reader.OpenFile(write(a + cut + c + a));
  const auto [records, offsets] = readAllAt(reader);
  EXPECT_FALSE(reader.ReadFailed());
  EXPECT_EQ(records, (std::vector<std::string>{a, cut, c, a}));
  const auto n = [](std::size_t v) { return static_cast<std::int64_t>(v); };
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, n(a.size()), n(a.size() + cut.size()), n(a.size() + cut.size() + c.size())}));
}

TEST_F(FileReaderTest, RecordOffsetsInTheFile) {
  // Plain records with a gap, records long enough to move the read-ahead buffer, and segments.
  const std::string a = makeRecord("first"), b = makeRecord(std::string(70000, 'x')), c = makeRecord("third");
  const std::string gap = "\r\n";
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::int64_t> offsets;
  } cases[] = {
      {"plain", a + gap + b + c,
       {0, static_cast<std::int64_t>(a.size() + gap.size()), static_cast<std::int64_t>(a.size() + gap.size() + b.size())}},
      {"segmented", segment(1, a.substr(0, 20)) + segment(3, a.substr(20)) + "  " + segment(0, c),
       {0, static_cast<std::int64_t>(a.size() + 10 + 2)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    EXPECT_EQ(reader.RecordOffset(), -1);
    reader.OpenFile(write(k.content));
    std::vector<std::int64_t> offsets;
    std::string record;
    while (reader.ReadNextRecord(record)) offsets.push_back(reader.RecordOffset());
    EXPECT_EQ(offsets, k.offsets);
  }
}

}  // namespace

namespace {

std::string withDeclaredLength(std::string record, std::size_t length) {
  record.replace(0, 5, std::to_string(100000 + length).substr(1));
  return record;
}

TEST_F(FileReaderTest, ALengthThatUnderstatesTheRecordRunsToItsTerminator) {
  // Digits inside the long record begin no record; the records after it read as they are.
  const std::string a = makeRecord("first"), b = makeRecord("long 12345 00200 " + std::string(3000, 'y')),
                    c = makeRecord("third");
  const std::string shortB = withDeclaredLength(b, 200);
  Utf8MarcFileClass reader;
  reader.OpenFile(write(a + shortB + "\r\n" + c));
  const auto [records, offsets] = readAllAt(reader);
  EXPECT_FALSE(reader.ReadFailed());
  EXPECT_EQ(records, (std::vector<std::string>{a, shortB, c}));
  const auto n = [](std::size_t v) { return static_cast<std::int64_t>(v); };
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, n(a.size()), n(a.size() + b.size() + 2)}));
}

TEST_F(FileReaderTest, ARecordWithoutTerminatorRunsToTheEndOfTheFile) {
  const std::string a = makeRecord("first");
  std::string b = withDeclaredLength(makeRecord("second " + std::string(100, 'q')), 60);
  b.pop_back();
  Utf8MarcFileClass reader;
  reader.OpenFile(write(a + b));
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{a, b}));
  EXPECT_FALSE(reader.ReadFailed());
}

TEST_F(FileReaderTest, FewerThanFiveDigitsBeginNoRecord) {
  const std::string a = makeRecord("first");
  static constexpr char kBinary[] = "\x89PNG\r\n\x1A\n\x00\x01\x02\x1D\x1E 9 77 \xFF\xFE";
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> records;
  } cases[] = {
      {"text", std::string(40, 'x') + " in 1999 and 2024, page 12", {}},
      {"text around a record", "Printed 2024-05-01:\r\n" + a + "\r\nend 12", {a}},
      {"binary", std::string(kBinary, sizeof kBinary - 1) + std::string(40, '\x1D'), {}},
      {"digit at position 6 without a segment header",
       "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj " + std::string(40, 'x'),
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    reader.OpenFile(write(k.content));
    EXPECT_FALSE(reader.FileIsSegmented());
    EXPECT_EQ(readAll(reader), k.records);
    EXPECT_FALSE(reader.ReadFailed());
  }
}

}  // namespace

namespace {

TEST_F(FileReaderTest, OctetsThatCannotStartARecordArePassedOver) {
  // Five digits that begin no leader, and stray digits before a record (that would make its first
  // five digits), start no record. (A file that begins with six digits is read as segmented.)
  const std::string a = makeRecord("first"), b = makeRecord("second");
  const auto n = [](std::size_t v) { return static_cast<std::int64_t>(v); };
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {{"a number in text", "page: 00000 of the list\r\n"},
               {"a stray digit", "0"},
               {"another stray digit", "7"},
               {"stray digits", "123456"},
               {"a digit after a line end", "\r\n9"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Utf8MarcFileClass reader;
    reader.OpenFile(write(a + k.before + b + k.before + a));
    const auto [records, offsets] = readAllAt(reader);
    EXPECT_EQ(records, (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, n(a.size() + k.before.size()),
                                                  n(a.size() + 2 * k.before.size() + b.size())}));
    EXPECT_FALSE(reader.ReadFailed());
  }
}

TEST_F(FileReaderTest, ADamagedLeaderIsReadOnceAndReadingGoesOnAtTheNextRecord) {
  // A record whose length (or record status) is damaged is no record start: the octets up to
  // the next record are returned once, with why; every record after it is read.
  const std::string a = makeRecord("first"), b = makeRecord("second 12345 00060 text"), c = makeRecord("third"),
                    d = makeRecord("fourth");
  const std::pair<std::size_t, const char*> damages[] = {{0, "abcde"}, {0, "0004x"}, {5, "9"}};
  for (const auto& [at, damage] : damages) {
    SCOPED_TRACE(damage);
    std::string bad = b;
    bad.replace(at, std::strlen(damage), damage);
    Utf8MarcFileClass reader;
    reader.OpenFile(write(a + bad + "\r\n" + c + d));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].text, bad + "\r\n");
    EXPECT_EQ(records[1].offset, static_cast<std::int64_t>(a.size()));
    EXPECT_EQ(records[1].damage, "No record length and leader at the record's start; read up to the next record, at octet " +
                                     std::to_string(a.size() + bad.size() + 2));
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(records[i].damage, "");
    EXPECT_EQ(records[2].text, c);
    EXPECT_EQ(records[3].text, d);
    EXPECT_FALSE(reader.ReadFailed());
  }
  // At the end of the file too; a file of damage alone holds no record.
  Utf8MarcFileClass last;
  last.OpenFile(write(a + "abcde" + b.substr(5)));
  const auto records = readWithDamage(last);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].damage, "No record length and leader at the record's start; read up to the end of the file");
  Utf8MarcFileClass none;
  none.OpenFile(write("abcde" + b.substr(5)));
  EXPECT_EQ(readAll(none), std::vector<std::string>{});
}

TEST_F(FileReaderTest, RecordsWithoutTheirTerminatorEndAtTheirLengthWhereARecordStarts) {
  // Records in a row without the end-of-record octet: with their length as written (counting
  // the octet) or made one less; each ends where the next record starts.
  const std::string a = makeRecord("first"), b = makeRecord("second"), c = makeRecord("third"), d = makeRecord("fourth");
  const auto unterminated = [](std::string r, bool shorten) {
    r.pop_back();
    return shorten ? withDeclaredLength(r, r.size()) : r;
  };
  for (bool shorten : {true, false}) {
    SCOPED_TRACE(shorten);
    const std::string a1 = unterminated(a, shorten), b1 = unterminated(b, shorten), c1 = unterminated(c, shorten);
    Utf8MarcFileClass four;
    four.OpenFile(write(a1 + b1 + c + d));
    EXPECT_EQ(readAll(four), (std::vector<std::string>{a1, b1, c, d}));
    Utf8MarcFileClass three;
    three.OpenFile(write(a1 + b1 + c1));
    EXPECT_EQ(readAll(three), (std::vector<std::string>{a1, b1, c1}));
  }
}

// A watch stops the reading: a file that never ends (a device) is left at once, and one that
// does end keeps every record read whole before the stop; the census stops too.
TEST_F(FileReaderTest, AWatchStopsTheReading) {
  std::vector<std::string> made;
  std::string content;
  for (int i = 0; i < 3000; ++i) {
    made.push_back(makeRecord("Title " + std::to_string(i)));
    content += made.back();
  }
  const std::string file = write(content);
  struct Case {
    const char* name;
    std::string path;
    int answeredFalse;  // the watch's answers before it stops the reading
  } cases[] = {{"a file", file, 1}, {"a file at once", file, 0}, {"a device that never ends", "/dev/zero", 50}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int asked = 0;
    Utf8MarcFileClass reader;
    reader.setReadWatch([&] { return ++asked > k.answeredFalse; });
    reader.OpenFile(k.path);
    ASSERT_FALSE(reader.EndOfFile());
    const std::vector<std::string> records = readAll(reader);
    EXPECT_TRUE(reader.Stopped());
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_EQ(asked, k.answeredFalse + 1);
    ASSERT_LT(records.size(), made.size());
    EXPECT_TRUE(std::equal(records.begin(), records.end(), made.begin())) << "whole records only";
    EXPECT_EQ(reader.RecordIndex(), static_cast<std::int32_t>(records.size()));
    // The census of such a file ends too.
    asked = 0;
    reader.OpenFile(k.path);
    EXPECT_FALSE(reader.Stopped());
    EXPECT_EQ(reader.CharacterizeCharacterSet(), "M");
  }
}

// A record that runs past its length without a terminator, and damaged octets that begin no
// record, are read no further than the most octets read as one record; reading goes on there.
TEST_F(FileReaderTest, ARecordThatNeverEndsIsCutAtTheMostReadAsOneRecord) {
  constexpr std::size_t most = Utf8MarcFileClass::kLongestRecordRead;
  const std::string after = makeRecord("after");
  struct Case {
    const char* name;
    std::string start;
    std::string damage;
  } cases[] = {
      {"a length that understates the record", "00100nam  2200000   4500", ""},
      {"damaged octets", "\x1D", "No record length and leader at the record's start; read up to octet " +
                                     std::to_string(most) + ", the most octets read as one record"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string beyond = k.start + std::string(most + 1000 - k.start.size(), 'a');
    Utf8MarcFileClass reader;
    reader.OpenFile(write(beyond + after));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text.size(), most);
    EXPECT_TRUE(records[0].text == beyond.substr(0, most));
    EXPECT_EQ(records[0].damage, k.damage);
    EXPECT_EQ(records[1].text, after);
    EXPECT_EQ(records[1].offset, static_cast<std::int64_t>(beyond.size()));
  }
}

// A record terminator inside a field of a record that ends on its terminator at its length, its
// fields all within that length: damage inside the record, which is read whole. With any other
// length the early terminator ends the record as before.
TEST_F(FileReaderTest, ARecordTerminatorInsideAFieldOfARecordWholeAtItsLengthKeepsTheRecord) {
  const std::string middle = marc_test::isoRecord(
      marc_test::kBookLeader8Bit,
      {{"001", "rt1"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1D$aPart two."}, {"520", "  $aSummary."}});
  const std::string last = marc_test::isoRecord(
      marc_test::kBookLeader8Bit, {{"001", "rt2"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1D$aPart two."}});
  const std::string next = makeRecord("Next");
  {
    Utf8MarcFileClass reader;
    reader.OpenFile(write(middle + last + "\r\n" + next));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, middle);
    EXPECT_EQ(records[1].text, last);
    EXPECT_EQ(records[2].text, next);
    for (const ReadRecord& r : records) EXPECT_EQ(r.damage, "");
    EXPECT_EQ(records[1].offset, static_cast<std::int64_t>(middle.size()));
  }
  // A segmented file holds the record whole too.
  {
    Utf8MarcFileClass reader;
    const auto records = readSegmentedFile(reader, write(segment(0, middle) + segment(0, next)));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, middle);
    EXPECT_EQ(records[0].damage, "");
  }
  // A length three octets off either way: the record ends at the stray terminator, its length
  // rewritten; the rest is read as before.
  const std::size_t t = middle.find('\x1D');
  for (const int off : {3, -3}) {
    SCOPED_TRACE(off);
    const std::string wrong = withDeclaredLength(middle, static_cast<std::size_t>(static_cast<int>(middle.size()) + off));
    Utf8MarcFileClass reader;
    reader.OpenFile(write(wrong + next));
    const auto records = readWithDamage(reader);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, withDeclaredLength(middle.substr(0, t + 1), t + 1));
    EXPECT_EQ(records[0].damage, "");
    EXPECT_NE(records[1].damage, "");
    EXPECT_EQ(records[2].text, next);
  }
  // A length that runs over the next record to its terminator: no field lies past the first
  // terminator, which ends the record.
  const std::string first = makeRecord("First");
  Utf8MarcFileClass over;
  over.OpenFile(write(withDeclaredLength(first, first.size() + next.size()) + next));
  EXPECT_EQ(readAll(over), (std::vector<std::string>{first, next}));
}

// A record leader and a text with a letter beyond ASCII, in MARC-8 and in UTF-8.
struct LeaderAndText {
  const char* name;
  std::string leader;
  std::string text;
};
const LeaderAndText kRecordSets[] = {{"MARC-8", marc_test::kBookLeader8Bit, "Caf\xE2" "e"},
                                     {"UTF-8", marc_test::kBookLeader, "Caf\xC3\xA9"}};

// The next record's leader sound (its first octet set to the 0 it holds), and damaged in one
// octet after its record status: a blank or a letter in the base address, a field terminator in
// the entry map (the offset and the octet).
const std::pair<std::size_t, char> kNextLeaders[] = {{0, '0'}, {14, ' '}, {14, 'x'}, {20, '\x1E'}};

// A record cut inside (octets of its data lost, its leader, directory and terminator kept) by
// exactly the length of the record after it: its declared length ends on that record's
// terminator, and one of its spans lies past its own terminator. The record after it begins
// between the two terminators and is read, also where one octet of its leader is damaged; the
// cut record ends at its own terminator. The same where a record terminator inside a field
// comes with a length too long by the next record's.
TEST_F(FileReaderTest, ARecordCutInsideByTheNextRecordsLengthDoesNotSwallowIt) {
  const std::string note(300, 'n');
  for (const LeaderAndText& set : kRecordSets) {
    SCOPED_TRACE(set.name);
    const auto record = [&](const std::string& id, const std::string& noteText) {
      return marc_test::isoRecord(set.leader, {{"001", id}, {"245", "10$a" + set.text + "."}, {"500", "  $a" + noteText},
                                               {"650", " 0$aCats."}});
    };
    const std::string first = record("cut0001", "A note."), whole = record("cut0002", note),
                      next = record("cut0003", "The next one."), last = record("cut0004", "The last one.");
    for (const auto& [at, octet] : kNextLeaders) {
      SCOPED_TRACE("next leader/" + std::to_string(at));
      std::string damaged = next;
      damaged[at] = octet;
      std::string cut = whole;
      cut.erase(cut.find(note) + 10, next.size());
      ASSERT_EQ(cut.substr(0, 5), whole.substr(0, 5));
      Utf8MarcFileClass reader;
      reader.OpenFile(write(first + cut + damaged + last));
      const auto records = readWithDamage(reader);
      ASSERT_EQ(records.size(), 4u);
      EXPECT_EQ(records[0].text, first);
      EXPECT_EQ(records[1].text, withDeclaredLength(cut, cut.size()));
      EXPECT_EQ(records[2].text, damaged);
      EXPECT_EQ(records[3].text, last);
      EXPECT_EQ(records[2].offset, static_cast<std::int64_t>(first.size() + cut.size()));
      for (const ReadRecord& r : records) EXPECT_EQ(r.damage, "");
    }

    // A terminator inside the 500 and a length over the next record: the record ends at the
    // stray terminator as before, the rest is named as damaged, and the next record is read.
    const std::string stray = record("rt0001", "Part one\x1D$aPart two.");
    Utf8MarcFileClass doubled;
    doubled.OpenFile(write(withDeclaredLength(stray, stray.size() + next.size()) + next + last));
    const auto read = readWithDamage(doubled);
    ASSERT_EQ(read.size(), 4u);
    const std::size_t t = stray.find('\x1D');
    EXPECT_EQ(read[0].text, withDeclaredLength(stray.substr(0, t + 1), t + 1));
    EXPECT_NE(read[1].damage, "");
    EXPECT_EQ(read[2].text, next);
    EXPECT_EQ(read[3].text, last);
  }
}

}  // namespace

namespace {

// Digits in a field's text that give a length ending on a record terminator begin no record
// there: a record begins only at a leader. A record with a stray terminator in its 245 and such
// digits in a later field (a report number whose length ends on its own terminator, an ISBN
// whose length ends on the next record's) is read whole, as the cut-by-the-next-length records
// still are.
TEST_F(FileReaderTest, DigitsInAFieldThatEndOnATerminatorBeginNoRecord) {
  const auto digits = [](std::size_t n) { return std::to_string(100000 + n).substr(1); };
  for (const LeaderAndText& set : kRecordSets) {
    SCOPED_TRACE(set.name);
    const auto record = [&](const std::string& id, const marc_test::IsoField& field) {
      return marc_test::isoRecord(set.leader, {{"001", id}, {"245", "10$aThe\x1D" "big " + set.text + " book."}, field,
                                               {"650", " 0$aCats."}});
    };
    const auto note = [&](std::size_t size) {
      return marc_test::isoRecord(set.leader, {{"001", "next0001"}, {"245", "10$aNext."}, {"500", "  $a" + std::string(size, 'n')}});
    };
    // Its own terminator: the report number gives the length from the digits to the record's end.
    std::string report = record("dig0001", {"500", "  $aReport no. 00000, issued with the series."});
    const std::size_t p = report.find("00000,");
    report = record("dig0001", {"500", "  $aReport no. " + digits(report.size() - p) + ", issued with the series."});
    // The next record's terminator: that record is made as long as the ISBN's last five digits
    // say, counted from them.
    const std::string isbn = record("dig0002", {"020", "  $a0394503552 (pbk.)"});
    const std::size_t q = isbn.find("03552 ");
    std::size_t size = 0;
    while (isbn.size() - q + note(size).size() < 3552) ++size;
    const std::string next = note(size);
    ASSERT_EQ(isbn.size() - q + next.size(), 3552u);
    const std::string last = record("dig0003", {"500", "  $aThe last note."});

    expectReadWhole(write(report + isbn + next + last), {report, isbn, next, last});
  }
}

}  // namespace

namespace {

// Digits in a field's text whose next octets read as a leader, whole or failing the leader test
// in one octet only after a record status (a URL, a call number before a subfield delimiter, a
// note with years, a leader quoted with a blank in its base address, holdings with barcodes
// whose next octets read as a directory entry too, holdings with dates, a note quoting a record
// as received, its leader and entries), read as a length that ends on a record terminator, the
// record's own or a later record's, with damage that makes the reader look inside the record: a
// record terminator in a field before the digits, its length one short, or its terminator left
// out. No directory of that record follows the digits (the entries do not run up to a field
// terminator), so no record begins there: the record is read whole, and so are the records after
// it.
TEST_F(FileReaderTest, DigitsInAFieldBeforeTextLikeALeaderBeginNoRecord) {
  // Each field with "#####" where the digits stand.
  const std::pair<const char*, marc_test::IsoField> texts[] = {
      {"a URL", {"856", "40$uhttp://example.org/view?id=%#####%2C250_1%4016865&s=1"}},
      {"a call number", {"852", "  $bMain$hMS #####$m(Box B0000 folder 12)"}},
      {"a note with years", {"500", "  $aReport no. #####, 1995-2000 issues."}},
      {"a quoted leader", {"500", "  $aLeader as received: #####nam a22 0289 a 4500."}},
      {"holdings with barcodes", {"949", "  $aMain$7123#####$p390151138$yIn place$5390881130"}},
      {"holdings with dates", {"949", "  $aMain$b#####$cBL$d810522$eUM$fcopy 1"}},
      {"a quoted record", {"500", "  $aAs received: #####cam  2200205 a 4500001001300000003000400013005001700017 and on."}},
      {"a quoted record, a blank in its base address",
       {"500", "  $aAs received: #####cam  22 0205 a 4500001001300000003000400013005001700017 and on."}},
  };
  enum class Damage { kTerminatorBefore, kLengthOneShort, kNoTerminator };
  const std::pair<Damage, const char*> damages[] = {{Damage::kTerminatorBefore, "a terminator in the 245"},
                                                    {Damage::kLengthOneShort, "its length one short"},
                                                    {Damage::kNoTerminator, "no terminator"}};
  const std::string next = marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "next0001"}, {"245", "10$aNext."}});
  const std::string last = marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "last0001"}, {"245", "10$aLast."}});
  for (const auto& [what, text] : texts) {
    const marc_test::IsoField& field = text;  // a lambda takes no structured binding
    for (const auto& [damage, how] : damages) {
      for (const bool onItsOwn : {true, false}) {
        // A record without its terminator has none of its own for the digits to land on.
        if (onItsOwn && damage == Damage::kNoTerminator) continue;
        SCOPED_TRACE(std::string(what) + ", " + how + (onItsOwn ? ", on its own terminator" : ", on the next record's"));
        const std::string title = damage == Damage::kTerminatorBefore ? "10$aThe\x1D" "big book." : "10$aThe big book.";
        const auto record = [&](const std::string& digits) {
          marc_test::IsoField withDigits = field;
          withDigits.data.replace(withDigits.data.find("#####"), 5, digits);
          return marc_test::isoRecord(marc_test::kBookLeader8Bit,
                                      {{"001", "dig0001"}, {"245", title}, withDigits, {"650", " 0$aCats."}});
        };
        const std::string sized = record("00000");
        const std::size_t at = sized.find("00000", 24 + 12 * 4);
        const std::size_t length = sized.size() - at + (onItsOwn ? 0 : next.size());
        std::string damaged = record(std::to_string(100000 + length).substr(1));
        ASSERT_EQ(damaged.size(), sized.size());
        if (damage == Damage::kLengthOneShort) damaged = withDeclaredLength(damaged, damaged.size() - 1);
        if (damage == Damage::kNoTerminator) damaged.pop_back();
        expectReadWhole(write(damaged + next + last), {damaged, next, last});
      }
    }
  }
}

}  // namespace

namespace {

// A record without its terminator, its length as written (counting the terminator) or one
// less, before a record whose leader is damaged in one octet after its record status: that
// record still begins where it stands and is read whole, and the record before ends there.
TEST_F(FileReaderTest, ARecordWithoutItsTerminatorEndsAtANextLeaderDamagedInOneOctet) {
  for (const LeaderAndText& set : kRecordSets) {
    const auto record = [&](const std::string& id, const std::string& noteText) {
      return marc_test::isoRecord(set.leader, {{"001", id}, {"245", "10$a" + set.text + "."}, {"500", "  $a" + noteText},
                                               {"650", " 0$aCats."}});
    };
    const std::string first = record("cut0001", "A note."), whole = record("cut0002", std::string(300, 'n')),
                      last = record("cut0004", "The last one.");
    for (const auto& [at, octet] : kNextLeaders) {
      for (const bool shorten : {false, true}) {
        SCOPED_TRACE(std::string(set.name) + " next leader/" + std::to_string(at) + (shorten ? ", length one less" : ""));
        std::string next = record("cut0003", "The next one.");
        next[at] = octet;
        std::string unterminated = whole.substr(0, whole.size() - 1);
        if (shorten) unterminated = withDeclaredLength(unterminated, unterminated.size());
        Utf8MarcFileClass reader;
        reader.OpenFile(write(first + unterminated + next + last));
        const auto read = readWithDamage(reader);
        ASSERT_EQ(read.size(), 4u);
        EXPECT_EQ(read[1].text, unterminated);
        EXPECT_EQ(read[2].text, next);
        EXPECT_EQ(read[3].text, last);
      }
    }
    SCOPED_TRACE(set.name);
    // A leader with a digit for its status, whose length ends on the terminator of a record that
    // begins inside it, after a record without its terminator: no record begins at that leader
    // (the reader would pass over its octets), the record without its terminator runs up to the
    // one inside, and no octet is passed over.
    const std::string next = record("cut0003", "The next one.");
    const std::string digitStatus = std::to_string(100000 + 24 + next.size()).substr(1) + "5am a2200049   4500";
    const std::string unterminated = whole.substr(0, whole.size() - 1);
    Utf8MarcFileClass reader;
    reader.OpenFile(write(first + unterminated + digitStatus + next + last));
    const auto read = readWithDamage(reader);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1].text, unterminated + digitStatus);
    EXPECT_EQ(read[2].text, next);
    EXPECT_EQ(read[3].text, last);
  }
}

}  // namespace
