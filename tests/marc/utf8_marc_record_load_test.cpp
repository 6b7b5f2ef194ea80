#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "iso_record_builder.h"
#include "marc/directory_entry_faults.h"
#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "record_test_support.h"

using marc_test::IsoField;
using marc_test::isoRecord;

namespace {

// A book in built-in field and subfield order, 8-bit.
std::string orderedBook() {
  return isoRecord(marc_test::kBookLeader8Bit,
                   {{"001", "12345"},
                    {"005", "20240101120000.0"},
                    {"008", "240101s2024    xx            000 0 eng d"},
                    {"020", "  $a0306406152"},
                    {"100", "1 $aSmith, John,$d1900-1980."},
                    {"245", "10$aA book about things /$cJohn Smith."},
                    {"260", "  $aLondon :$bPress,$c2024."},
                    {"300", "  $a200 p."},
                    {"650", " 0$aThings."}});
}

// The record string with leader 22-23 taken from another.
std::string withEntryMapOf(std::string s, const std::string& from) {
  s.replace(22, 2, from.substr(22, 2));
  return s;
}

// Lines of an order summary.
std::size_t summaryLines(const std::string& summary) {
  std::size_t n = summary.empty() ? 0 : 1;
  for (std::size_t at = summary.find("\r\n"); at != std::string::npos; at = summary.find("\r\n", at + 2)) ++n;
  return n;
}

TEST(RecordLoad, WritesBackWhatItLoaded) {
  Utf8MarcRecordClass r;
  const std::string s = orderedBook();
  EXPECT_EQ(summaryLines(r.SummarizeFieldOrderInstructions("B")), 10u);
  r.setMarcRecordIn(s);
  EXPECT_EQ(summaryLines(r.SummarizeFieldOrderInstructions("B")), 11u);  // completed by the load
  EXPECT_FALSE(r.OrderRulesPending("B"));
  EXPECT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.FldCount(), 9);
  EXPECT_EQ(r.MarcRecordIn(), s);
  EXPECT_EQ(r.MarcRecordOut(), s);
  EXPECT_FALSE(r.MarcRecordModified());
  EXPECT_EQ(r.MarcRecordFormat(), "B");
  EXPECT_EQ(r.Fld008Length(), 40);
}

TEST(RecordLoad, Utf8RecordWritesBackWhatItLoaded) {
  // Decomposed letters (e + U+0301, n + U+0303) and a non-Latin script.
  const std::string s = isoRecord(marc_test::kBookLeader,
                                  {{"001", "42"},
                                   {"008", "240101s2024    xx            000 0 spa d"},
                                   {"100", "1 $aNu\xC3\xB1" "ez, Jos\xC3\xA9."},
                                   {"245", "10$aCanci\xC3\xB3n /$c\xD0\x9F\xD1\x83\xD1\x88\xD0\xBA\xD0\xB8\xD0\xBD."}});
  // The same text with its precomposed letters decomposed, as a load stores them.
  const std::string decomposed = isoRecord(marc_test::kBookLeader,
                                           {{"001", "42"},
                                            {"008", "240101s2024    xx            000 0 spa d"},
                                            {"100", "1 $aNun\xCC\x83" "ez, Jose\xCC\x81."},
                                            {"245", "10$aCancio\xCC\x81n /$c\xD0\x9F\xD1\x83\xD1\x88\xD0\xBA\xD0\xB8\xD0\xBD."}});
  for (const std::string& in : {s, decomposed}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("U");
    r.setCharacterSetOut("U");
    r.setMarcRecordIn(in);
    EXPECT_EQ(r.MarcRecordOut(), decomposed);
  }
}


TEST(RecordLoad, SmallLetterIndicatorsAreKeptOthersBecomeBlanks) {
  // Every load path keeps a blank, a digit or a small letter; a capital or an 8-bit octet is a blank.
  const std::vector<IsoField> in = {
      {"001", "1"}, {"019", "x $a1"}, {"245", "1\xB2$aT"}, {"246", "X1$aU"}, {"650", "a0$aArt."}};
  const std::vector<IsoField> kept = {
      {"001", "1"}, {"019", "x $a1"}, {"245", "1 $aT"}, {"246", " 1$aU"}, {"650", "a0$aArt."}};
  const struct {
    const char* name;
    const char* out;
    bool bulk;
    bool convertAtLoad;
  } cases[] = {
      {"bulk load", "M", true, true},
      {"field by field", "M", false, true},
      {"converting load", "U", true, true},
      {"load then retranslation", "U", true, false},
  };
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    Utf8MarcRecordClassTestAccess::SetBulkLoad(r, c.bulk);
    Utf8MarcRecordClassTestAccess::SetConvertAtLoad(r, c.convertAtLoad);
    r.setCharacterSetIn("M");
    r.setCharacterSetOut(c.out);
    r.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, in));
    std::string indicators;
    r.FldMoveTop();
    while (r.FldMoveNext(true)) indicators += r.FldInd() + "|";
    EXPECT_EQ(indicators, "|x |1 | 1|a0|") << c.name;
    if (std::string(c.out) == "M") {
      EXPECT_EQ(r.MarcRecordOut(), isoRecord(marc_test::kBookLeader8Bit, kept)) << c.name;
    }
  }
}
TEST(RecordWrite, ALongerLeaderIsWrittenAsItsFirst24) {
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(orderedBook());
  r.setLeader(orderedBook().substr(0, 24) + "extra");
  const std::string out = r.MarcRecordOut();
  Utf8MarcRecordClass again;
  again.setMarcRecordIn(out);
  EXPECT_EQ(again.IsMarcErrorText(), "");
  EXPECT_EQ(again.MarcRecordOut(), out);
}

TEST(RecordLoad, OutOfOrderRecordComesBackReordered) {
  Utf8MarcRecordClass r;
  const std::string s = isoRecord(marc_test::kBookLeader8Bit,
                                  {{"001", "1"}, {"245", "10$aTitle."}, {"100", "1 $aName."}, {"008", std::string(40, ' ')}});
  r.setMarcRecordIn(s);
  EXPECT_TRUE(r.MarcRecordModified());
  const std::string out = r.MarcRecordOut();
  EXPECT_EQ(out.substr(24, 3), "001");
  EXPECT_EQ(out.substr(36, 3), "008");
  EXPECT_EQ(out.substr(48, 3), "100");
  EXPECT_EQ(out.substr(60, 3), "245");
}

// Making the order rules of another group ready between two loads (as loading a record of that
// group does) changes the subfield-order patterns' version: the next load orders its subfields
// by tables of the patterns as they stand (none freed with the old ones), as a new object does.
TEST(RecordLoad, SubfieldsAreOrderedAfterTheRulesOfAnotherGroupAreMadeReady) {
  const std::string first = isoRecord(marc_test::kBookLeader8Bit, {{"001", "b1"}, {"100", "1 $dD$aA"}});
  const std::string second =
      isoRecord(marc_test::kBookLeader8Bit, {{"100", "1 $dD$aA"}, {"245", "1 $dD$aA"}, {"100", "1 $dD$aA"}});
  Utf8MarcRecordClass fresh;
  fresh.setMarcRecordIn(second);
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(first);
  Utf8MarcRecordClassTestAccess::MakeOrderRulesReady(r, "A");
  for (int load = 0; load < 2; ++load) {
    r.setMarcRecordIn(second);
    EXPECT_EQ(r.MarcRecordOut(), fresh.MarcRecordOut());
  }
}

TEST(RecordLoad, RepairsAShortLeader) {
  // A 22-character leader: the directory follows the entry map directly.
  const std::string good = orderedBook();
  // Its base address counts a full leader, as the repair restores it.
  std::string shortLeader = good.substr(0, 18) + "4500" + good.substr(24);
  shortLeader.replace(0, 5, std::to_string(100000 + shortLeader.size()).substr(1));
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(shortLeader);
  EXPECT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.Leader().substr(18, 6), "  4500");
  EXPECT_EQ(r.FldCount(), 9);
}

TEST(RecordLoad, DeclaredLengthShorterThanTheString) {
  std::string s = orderedBook();
  s.replace(0, 5, std::to_string(100000 + s.size() - 10).substr(1));
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(s);
  EXPECT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.FldCount(), 9);
}

TEST(RecordLoad, DirectoryOddities) {
  // Entry of length 0001 and an entry whose tag is neither of digits nor of letters yield no field.
  std::string s = isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"2 5", "10$aT"}, {"500", "  $aNote"}, {"520", ""}});
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(s);
  EXPECT_EQ(r.FldCount(), 2);
  EXPECT_EQ(r.FieldEntries()[0].DirectoryEntry, s.substr(24, 12));
  EXPECT_EQ(r.FieldEntries()[1].Tag, "500");
  EXPECT_EQ(r.FieldEntries()[1].DirectoryEntry, s.substr(48, 12));
}

// Fields whose directory entry the load cannot follow are named; a sound directory names none.
TEST(RecordLoad, DirectoryEntryFaultsNameTheField) {
  const std::string sound =
      isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aT"}, {"650", " 0$aA$xB"}});
  // The entries stand at 24 (001), 36 (245) and 48 (650); length at +3, start at +7.
  const auto with = [&sound](std::size_t entry, const char* length, const char* start) {
    std::string s = sound;
    if (length != nullptr) s.replace(entry + 3, 4, length);
    if (start != nullptr) s.replace(entry + 7, 5, start);
    return s;
  };
  const std::string e650 = sound.substr(48, 12), e245 = sound.substr(36, 12);
  // A record terminator between the 001 and the 245, the later starts and the length moved on by it.
  std::string betweenFields = marc_test::isoRecordWithEntryOff(
      marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aT"}, {"650", " 0$aA$xB"}}, 0, 0, 1);
  betweenFields.insert(61 + 2, 1, '\x1D');
  betweenFields.replace(0, 5, std::to_string(100000 + betweenFields.size()).substr(1));
  struct Case {
    const char* name;
    std::string record;
    std::string faults;
  };
  const Case cases[] = {
      {"sound", sound, ""},
      {"start past the data", with(48, "1280", "80006"),
       "Field 650 (directory entry 650128080006) runs past the end of the record data"},
      {"length past the data", with(48, "0999", nullptr),
       "Field 650 (directory entry 6500999" + e650.substr(7) + ") runs past the end of the record data"},
      {"short of its terminator", with(48, "0008", nullptr),
       "Field 650 (directory entry 6500008" + e650.substr(7) + ") does not end with end-of-field character"},
      // The 245's entry runs over its terminator into the 650's indicators, whose entry leads
      // past the data: the 245 ends at its terminator.
      {"two fields", with(36, "0009", nullptr).replace(48 + 7, 5, "00900"),
       "Field 245 (directory entry 2450009" + e245.substr(7) + ") does not end with end-of-field character; "
       "field 650 (directory entry " + e650.substr(0, 7) + "00900) runs past the end of the record data"},
      // An entry of length 0 or 1 at a field that no other entry reads loads that field, its
      // length named.
      {"length 1", with(48, "0001", nullptr),
       "Field 650 (directory entry 6500001" + e650.substr(7) + ") has length 1, which does not match its field of 9 octets"},
      // A record terminator in a field is named with the field, one between fields with the record.
      {"record terminator in a field", isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aT\x1Du"}}),
       "Field 245 (directory entry 245000800002) holds end-of-record character within the field"},
      {"record terminator between fields", betweenFields,
       "Record data holds end-of-record character at data octet 2, in no field"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(c.record);
    EXPECT_EQ(DirectoryEntryFaults(r), c.faults) << c.name;
  }
}

// Directory numbers are read by their digits, blanks passed over: an entry with blanks for its
// leading zeros, or with a blank anywhere in a number, loads the fields the digits give.
TEST(RecordLoad, DirectoryNumbersWithBlanks) {
  const std::string digits =
      isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aT"}, {"500", "  $aNote"}, {"650", " 0$aA$xB"}});
  struct Case {
    std::size_t at;  // offset in the first entry's length and start (0-8)
    char octet;
  };
  const Case cases[] = {{0, ' '}, {1, ' '}, {4, ' '}, {5, ' '}, {6, ' '}};
  Utf8MarcRecordClass want;
  want.setMarcRecordIn(digits);
  const std::string written = want.MarcRecordOut();
  for (const Case& c : cases) {
    std::string s = digits;
    // The same place in every entry, where it holds a zero.
    for (std::size_t entry = 24; entry + 12 <= s.size() && s[entry] != '\x1E'; entry += 12)
      if (s[entry + 3 + c.at] == '0') s[entry + 3 + c.at] = c.octet;
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(s);
    EXPECT_EQ(r.FldCount(), want.FldCount()) << c.at;
    EXPECT_EQ(r.MarcRecordOut(), written) << c.at;
  }
}

TEST(RecordLoad, RejectedStringsLeaveAnEmptyRecord) {
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(orderedBook());
  std::string bad = orderedBook();
  bad.back() = 'x';
  r.setMarcRecordIn(bad);
  EXPECT_EQ(r.IsMarcErrorText(), "Record does not end with end-of-record character");
  EXPECT_EQ(r.FldCount(), 0);
  EXPECT_EQ(r.MarcRecordIn(), "");
  EXPECT_EQ(r.Leader(), bad.substr(0, 24));
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_EQ(r.MarcRecordOut(), "");
  r.setMarcRecordIn(orderedBook());
  EXPECT_EQ(r.IsMarcErrorText(), "");
  r.setMarcRecordIn("");
  EXPECT_EQ(r.FldCount(), 0);
}

TEST(RecordLoad, Utf8RightHalfRingIsWrittenAsApostrophe) {
  const std::string s = isoRecord(marc_test::kBookLeader, {{"001", "1"}, {"245", "10$aQur\xCA\xBE\x61n."}});
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("U");
  r.setCharacterSetOut("U");
  r.setMarcRecordIn(s);
  EXPECT_EQ(r.MarcRecordIn(), s);
  std::string expected = s;
  expected.replace(expected.find("\xCA\xBE"), 2, "\xCA\xBC");
  EXPECT_EQ(r.MarcRecordOut(), expected);
}

TEST(RecordLoad, DeclaredUtf8WithoutTheLeaderMarkIsDetected) {
  const std::string s =
      isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"245", "10$aTemperature 20\xC0"}});
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("U");
  r.setCharacterSetOut("M");
  r.setMarcRecordIn(s);
  EXPECT_EQ(r.CharacterSetIn(), "M");  // census "Y" is read as MARC-8
  EXPECT_EQ(r.MarcRecordOut(), s);
}

TEST(RecordWrite, DeletedAndEmptyFieldsAreLeftOut) {
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(orderedBook());
  ASSERT_TRUE(r.FldMoveFirst(true));
  do r.FldDelete();
  while (r.FldMoveNext(true));
  const std::string out = r.MarcRecordOut();
  EXPECT_EQ(out.size(), 26u);
  EXPECT_EQ(out.substr(0, 5), "00026");
  EXPECT_EQ(out.substr(12, 5), "00025");
  EXPECT_EQ(out.substr(24), "\x1E\x1D");
}

TEST(RecordWrite, EntryMapAndCursors) {
  std::string s = orderedBook();
  s.replace(22, 2, "  ");
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(s);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdMoveLast());
  const std::int16_t field = r.FldPointer();
  const std::string out = r.MarcRecordOut();
  EXPECT_EQ(out.substr(22, 2), "00");
  EXPECT_EQ(r.Leader().substr(22, 2), "00");
  EXPECT_EQ(out, withEntryMapOf(s, out));
  EXPECT_EQ(r.FldPointer(), field);
  EXPECT_EQ(r.SfdPointer(), r.FieldEntries()[static_cast<std::size_t>(field)].FirstSfd);
}

TEST(RecordWrite, RaisesBeyondTheLimitsOfTheRecordString) {
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(orderedBook());
  r.FldAdd("500", "  ", "\x1F" "a" + std::string(10000, 'x'));
  try {
    r.MarcRecordOut();
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.source(), "MarcClass");
    EXPECT_NE(e.description().find("9999"), std::string::npos);
  }
  Utf8MarcRecordClass big;
  big.setMarcRecordIn(orderedBook());
  for (int i = 0; i < 12; ++i) big.FldAdd("500", "  ", "\x1F" "a" + std::string(9000, 'y'));
  try {
    big.MarcRecordOut();
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description().find("99999"), std::string::npos);
  }
}

TEST(RecordLoad, NeverRaisesForARecordBeyondTheLimits) {
  // Twelve long fields: the string is longer than the 5-digit length can say.
  std::vector<IsoField> fields = {{"001", "1"}};
  for (int i = 0; i < 12; ++i) fields.push_back({"500", "  $a" + std::string(9000, 'z')});
  std::string big = isoRecord(marc_test::kBookLeader8Bit, fields);
  big.replace(22, 2, "  ");
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("V");
  r.setCharacterSetOut("M");  // the load converts, taking the record as it would be written
  EXPECT_NO_THROW(r.setMarcRecordIn(big));
  EXPECT_EQ(r.FldCount(), 13);
  EXPECT_EQ(r.Leader().substr(22, 2), "00");
  EXPECT_THROW(r.MarcRecordOut(), platform::Error);
}

class NewRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const auto fixed = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    platform::setClock([fixed] { return fixed; });
  }
  void TearDown() override { platform::setClock({}); }
};

TEST_F(NewRecordTest, StartsWithLeader005And008) {
  struct Case {
    const char *type, *level, *format;
    std::size_t length008;
  };
  const Case cases[] = {{"a", "m", "B", 40}, {"a", "s", "S", 40}, {"x", "m", "H", 32}, {"z", "", "A", 40},
                        {"e", "m", "P", 40}, {"g", "m", "F", 40}, {"m", "m", "D", 40}, {"j", "m", "M", 40},
                        {"q", "m", "Q", 40}, {"w", "m", "W", 40}};
  for (const auto& c : cases) {
    Utf8MarcRecordClass r;
    r.NewRecord(c.type, c.level);
    EXPECT_TRUE(r.IsNewRecord());
    EXPECT_EQ(r.MarcRecordFormat(), c.format) << c.type << c.level;
    EXPECT_EQ(r.Leader().substr(6, 1), c.type);
    if (std::string_view("wuvxyz").find(c.type) != std::string_view::npos) {
      EXPECT_EQ(r.Leader()[7], ' ') << c.type;
    }
    ASSERT_TRUE(r.FldFindFirst("005", ""));
    EXPECT_EQ(r.FldText(), "20240305140709.0");
    ASSERT_TRUE(r.FldFindFirst("008", ""));
    EXPECT_EQ(r.FldText().size(), c.length008) << c.type;
    EXPECT_EQ(r.FldText().substr(0, 6), "240305");
    // The default pattern, padded to the 008's length by the field adder.
    std::string expected = r.Default008(c.format, "240305");
    expected.resize(c.length008, ' ');
    if (std::string(c.format) == "H") expected.replace(26, 6, "240305");
    EXPECT_EQ(r.FldText(), expected) << c.type;
  }
  Utf8MarcRecordClass holdings;
  holdings.NewRecord("x", "m");
  ASSERT_TRUE(holdings.FldFindFirst("008", ""));
  EXPECT_EQ(holdings.FldText().substr(26, 6), "240305");
}

TEST_F(NewRecordTest, Default008OfEveryFormat) {
  Utf8MarcRecordClass r;
  const std::pair<const char*, const char*> cases[] = {
      {"A", "240305n| aaannaabn          |n ana     d"},
      {"B", "240305n                      000 0     d"},
      {"H", "2403050u    8   1001uu   0000000"},
      {"Q", "240305uuuuuuunk"},
      {"W", "240305aaaaaaaa"},
      {"X", ""},
  };
  for (auto [format, expected] : cases) EXPECT_EQ(r.Default008(format, "240305"), expected) << format;
}

TEST(RecordLoad, MalformedInputNeverCrashes) {
  std::mt19937 rng(20240305);
  const std::string good = orderedBook();
  std::vector<std::string> inputs = {std::string(60, '0'), good.substr(0, 50), good.substr(0, good.size() - 5)};
  for (int i = 0; i < 400; ++i) {
    std::string s = good;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        case 0: s[at] = static_cast<char>(rng() % 256); break;                 // any octet
        case 1: s[at] = static_cast<char>('0' + rng() % 10); break;           // numbers in the directory
        case 2: s.erase(at, 1 + rng() % 8); break;                            // truncation inside
        case 3: s.insert(at, std::string(1 + rng() % 30, '9')); break;        // oversized lengths
      }
      if (s.empty()) s = "x";
    }
    inputs.push_back(s);
  }
  std::string random(300, ' ');
  for (int i = 0; i < 50; ++i) {
    for (char& c : random) c = static_cast<char>(rng() % 256);
    random.replace(0, 5, "00300");
    random[random.size() - 1] = '\x1D';
    inputs.push_back(random);
  }
  // Same set in and out, and the conversions a load makes. The objects are reused from record to
  // record, as a batch run reuses them, so a load also starts from whatever the last one left.
  const std::pair<const char*, const char*> sets[] = {{"V", "V"}, {"U", "U"}, {"M", "U"}, {"V", "U"}, {"U", "M"}};
  for (auto [in, out] : sets) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn(in);
    r.setCharacterSetOut(out);
    Utf8MarcRecordClass again;
    again.setCharacterSetIn(out);
    again.setCharacterSetOut(out);
    for (const std::string& s : inputs) {
      r.setMarcRecordIn(s);
      if (r.FldCount() == 0) continue;
      const std::string written = r.MarcRecordOut();
      again.setMarcRecordIn(written);
      EXPECT_EQ(again.IsMarcErrorText(), "") << in << " to " << out;
    }
  }
}

// A load places linked fields by lookup where it can: exactly where the placement walk puts them,
// for links shared, repeated, missing, read as 0, of more than three digits or with a script.
TEST(RecordLoad, LinkedFieldsStandWhereTheWalkPutsThem) {
  std::mt19937 rng(63);
  const char* tags[] = {"100", "245", "600", "650", "700", "700", "710", "880", "880", "880"};
  const char* partners[] = {"100", "245", "650", "700", "710"};
  const char* links[] = {"01", "02", "03", "1", "001", "00", "10", "0010", "", "01/r", "02/(N/r", "1001"};
  const char* indicators[] = {"10", " 0", " 4", "14", "  "};
  Utf8MarcRecordClass byLookup;
  Utf8MarcRecordClass byWalk;
  Utf8MarcRecordClassTestAccess::SetPlaceLinksByLookup(byWalk, false);
  const auto state = [](Utf8MarcRecordClass& r) {
    std::string out = std::to_string(r.MarcRecordModified()) + std::to_string(r.FldsOutOfOrder()) + "\n";
    for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
      out += r.FldTag() + r.FldInd() + r.FldText() + "\n";
    return out + r.MarcRecordOut();
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<IsoField> fields;
    const std::size_t count = 1 + rng() % 40;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string tag = tags[rng() % std::size(tags)];
      const std::string partner = tag == "880" ? partners[rng() % std::size(partners)] : "880";
      const std::string link = links[rng() % std::size(links)];
      std::string data = indicators[rng() % std::size(indicators)];
      if (!link.empty() || rng() % 2) data += "$6" + partner + "-" + link;
      data += "$aText " + std::string(1, static_cast<char>('a' + rng() % 3));
      fields.push_back({tag, data});
    }
    // Mostly in tag order, as records come; otherwise the walk places them both ways.
    if (round % 4 != 0)
      std::stable_sort(fields.begin(), fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    // Every other record 8-bit, converted as it loads.
    const bool converted = round % 2 != 0;
    const std::string record = isoRecord(converted ? marc_test::kBookLeader8Bit : marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&byLookup, &byWalk}) {
      r->setCharacterSetIn(converted ? "M" : "U");
      r->setCharacterSetOut("U");
      r->setTestFieldOrder(round % 3 != 0);
      r->setMarcRecordIn(record);
    }
    ASSERT_EQ(state(byLookup), state(byWalk)) << "round " << round;
  }
}

// Fields linked the same way (a repeated occurrence number) keep the record's order: a written
// record loads again with its fields where the first load put them.
TEST(RecordLoad, FieldsOfOneLinkKeepTheirOrderOverAWriteAndReload) {
  const std::vector<std::vector<IsoField>> records = {
      {{"001", "1"}, {"245", "10$6880-01$aT"}, {"880", "10$6245-01$aB"}, {"880", "10$6245-01$aA"}},
      {{"001", "1"}, {"880", "10$6100-01$aB"}, {"880", "10$6100-01/$aA"}, {"100", "10$6880-01$aT"}},
      {{"001", "1"}, {"700", "1 $6880-02$aP"}, {"880", "1 $6700-02$aC"}, {"880", "1 $6700-02$aB"},
       {"880", "1 $6700-02$aA"}, {"700", "1 $6880-01$aQ"}},
      // A link shorter than a tag, last in its field: once written it comes first.
      {{"001", "1"}, {"500", "  $6880-01$aX"}, {"500", "000020690$6t"}, {"500", "  $aZ"}, {"500", "28$6tes9600$aW"}},
      // A link that begins with no tag, whose octets the load writes as a character reference.
      {{"001", "1"}, {"500", "  $6\x80" "s$aX"}, {"500", "  $6880-01$aY"}, {"500", "  $6880-02$aZ"}},
      // An empty $6 before the link: it is not written.
      {{"001", "1"}, {"245", "10$6880-01$aT"}, {"260", "  $aP"}, {"880", "  $aX$6$aY$6245-01$aZ"}},
      // An unlinked 880 after a field of a higher key, and a field of its own key after it.
      {{"001", "1"}, {"990", "  $aA"}, {"880", "00$aX"}, {"869", "  $aY"}},
      // An empty $6 before a link to the field's own tag.
      {{"001", "1"}, {"060", "01$6$aX$6060-01$aY"}, {"245", "10$aT"}},
      // Links with blanks, which the load does not keep: to the field's own tag, after a $6 of
      // blanks only, before the next subfield.
      {{"001", "1"}, {"300", "  $6 300 p. :$aX"}, {"245", "10$aT"}},
      {{"001", "1"}, {"245", "10$6880-01$aT"}, {"880", "10$6245-01$aA"}, {"500", "  $aN"}, {"880", "10$6 $6245-01$aB"}},
      {{"001", "1"}, {"245", "10$6880-01$aT"}, {"880", "10$6245 $aC"}, {"880", "10$6245-01$aA"}, {"880", "10$6245$aB"}},
  };
  std::mt19937 rng(103);
  std::vector<std::vector<IsoField>> all = records;
  // Partners and 880s sharing links, some unlinked fields among them.
  const char* partners[] = {"100", "245", "700", "650", "600"};
  const char* links[] = {"01", "02", "01/r", "1", "001", "00", "", "0010", "02/(N/r", "1001"};
  for (int round = 0; round < 300; ++round) {
    std::vector<IsoField> fields{{"001", "1"}};
    const std::size_t count = 2 + rng() % 8;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string partner = partners[rng() % std::size(partners)];
      const std::string link = links[rng() % std::size(links)];
      const std::string indicators = rng() % 2 ? "14" : "10";
      const std::string n = std::to_string(i);
      if (rng() % 5 == 0)
        fields.push_back({rng() % 2 ? partner : "880", indicators + "$aU" + n});
      else if (rng() % 3 == 0)
        fields.push_back({partner, indicators + "$6880-" + link + "$aP" + n});
      else
        fields.push_back({"880", indicators + "$6" + partner + "-" + link + "$aL" + n});
    }
    all.push_back(fields);
  }
  const auto order = [](Utf8MarcRecordClass& r) {
    std::string out;
    for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) out += r.FldTag() + r.FldText() + "\n";
    return out;
  };
  for (bool lookup : {true, false}) {
    Utf8MarcRecordClass first;
    Utf8MarcRecordClass second;
    Utf8MarcRecordClassTestAccess::SetPlaceLinksByLookup(first, lookup);
    Utf8MarcRecordClassTestAccess::SetPlaceLinksByLookup(second, lookup);
    for (std::size_t i = 0; i < all.size(); ++i) {
      first.setMarcRecordIn(isoRecord(marc_test::kBookLeader, all[i]));
      second.setMarcRecordIn(first.MarcRecordOut());
      ASSERT_EQ(order(second), order(first)) << "record " << i << (lookup ? " by lookup" : " by walk");
    }
  }
}

// A control field loses the delimiter-and-code pairs it begins with: its tag is read also from
// the text as stored, as a load of the written record reads it, so both loads store it alike.
TEST(RecordLoad, ControlFieldLinkedAsItsTextIsStored) {
  struct Case {
    std::string data;    // the 001's text in the record
    std::string stored;  // tag, indicators and text as loaded ($ for the delimiter)
  };
  const Case cases[] = {
      // A link to another tag first, one to its own tag once that is taken off: an 880.
      {"$6abc$6001-01", "880  $6abc$6001-01"},
      {"$6245-01$a$6001", "880  $6245-01$6001"},  // an empty subfield after the first is not stored
      // A link to its own tag first: an 880 as before.
      {"$6001-01$aX", "880  $6001-01$aX"},
      // A link to another tag in the text as stored: the field stays a control field.
      {"$6abc$6245-01", "001abc$6245-01"},
      {"$aocm1", "001ocm1"},
  };
  const auto fields = [](Utf8MarcRecordClass& r) {
    std::string out;
    for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
      out += r.FldTag() + r.FldInd() + r.FldText() + "\n";
    std::replace(out.begin(), out.end(), '\x1F', '$');
    return out;
  };
  for (const bool bulk : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.data + (bulk ? " bulk" : " field by field"));
      Utf8MarcRecordClass first;
      Utf8MarcRecordClass second;
      Utf8MarcRecordClassTestAccess::SetBulkLoad(first, bulk);
      Utf8MarcRecordClassTestAccess::SetBulkLoad(second, bulk);
      first.setMarcRecordIn(isoRecord(marc_test::kBookLeader, {{"001", c.data}, {"245", "10$aTitle"}}));
      const std::string loaded = fields(first);
      EXPECT_NE(loaded.find(c.stored + "\n"), std::string::npos) << loaded;
      second.setMarcRecordIn(first.MarcRecordOut());
      EXPECT_EQ(fields(second), loaded);
    }
  }
}

TEST(RecordLoad, FastPathsLoadAsTheGeneralPaths) {
  std::mt19937 rng(82);
  const char* tags[] = {"001", "005", "008", "010", "020", "041", "100", "245", "245", "250", "260", "300",
                        "490", "500", "600", "650", "650", "700", "710", "800", "830", "880", "999"};
  const char* codes = "aabbcdhklnptvxyz0265 ";
  const char* pieces[] = {"Text", " ", "a", "e", ".", ",", "\xC3\xA9", "e\xCC\x81", "\xE2\x84\x93",
                          "\xCA\xBE", "\xE2", "\xE1", "\x1B(B", "\xA9"};
  const char* indicators[] = {"10", " 0", " 4", "14", "  ", "x7", "2"};
  // From round 600 on, mostly data fields the bulk load takes: plain codes, texts not blank.
  const char* plainCodes = "aabbcdhklnptvxyz02";
  const char* plainPieces[] = {"Text", "a", "e", ".", ",", "\xC3\xA9", "e\xCC\x81", "\xE1", "\xA9"};
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordClass noBulk;  // fast but for the bulk load: compared member by member
  Utf8MarcRecordClassTestAccess::SetLoadFastPaths(general, false);
  Utf8MarcRecordClassTestAccess::SetBulkLoad(general, false);
  Utf8MarcRecordClassTestAccess::SetBulkLoad(noBulk, false);
  const auto state = [](Utf8MarcRecordClass& r) {
    std::string out = std::to_string(r.MarcRecordModified()) + std::to_string(r.FldsOutOfOrder()) +
                      std::to_string(r.SubfieldsOutOfOrder()) + std::to_string(r.SfdOrderChanged()) + r.FldsWithSfdsOutOfOrder() + "\n";
    for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
      out += r.FldTag() + r.FldInd() + r.FldText() + "\n";
      for (bool sfd = r.SfdMoveFirst(); sfd; sfd = r.SfdMoveNext()) out += "|" + r.SfdCode() + r.SfdText();
      out += "\n";
    }
    return out + r.MarcRecordOut();
  };
  for (int round = 0; round < 1200; ++round) {
    std::vector<IsoField> fields;
    for (std::size_t n = 1 + rng() % 30; n > 0; --n) {
      const std::string tag = round >= 600 && rng() % 10 == 0 ? "653" : tags[rng() % std::size(tags)];
      std::string data = tag < "010" ? "" : indicators[rng() % std::size(indicators)];
      const bool plain = round >= 600 && tag >= "010" && rng() % 8 != 0;
      if (tag >= "010" && !plain && rng() % 8 == 0) data += "no delimiter ";
      for (std::size_t k = 1 + rng() % 4; k > 0; --k) {
        if (plain) {
          data += "$" + std::string(1, plainCodes[rng() % std::strlen(plainCodes)]);
          for (std::size_t m = 1 + rng() % 3; m > 0; --m) data += plainPieces[rng() % std::size(plainPieces)];
          if (rng() % 5 == 0) data += " ";
          continue;
        }
        if (tag >= "010" || rng() % 4 == 0) data += "$" + std::string(1, codes[rng() % std::strlen(codes)]);
        for (std::size_t m = rng() % 4; m > 0; --m) data += pieces[rng() % std::size(pieces)];
      }
      fields.push_back({tag, data});
    }
    if (round % 3 != 0)
      std::stable_sort(fields.begin(), fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    const bool eightBit = round % 2 != 0;
    const std::string record = isoRecord(eightBit ? marc_test::kBookLeader8Bit : marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&fast, &general, &noBulk}) {
      r->setCharacterSetIn(eightBit ? "M" : "U");
      r->setCharacterSetOut(round % 5 == 0 ? "M" : "U");
      r->setTestFieldOrder(round % 7 != 0);
      r->setTestSubfieldOrder(round % 4 != 0);
      r->setMarcRecordIn(record);
    }
    ASSERT_EQ(Utf8MarcRecordClassTestAccess::RawState(fast), Utf8MarcRecordClassTestAccess::RawState(noBulk))
        << "round " << round;
    ASSERT_EQ(state(fast), state(general)) << "round " << round;
    ASSERT_EQ(state(noBulk), state(general)) << "round " << round;
  }
}

// The bulk load takes each subfield's order group and its order test from the pattern's code
// table: the same entries and placements as the split, for codes out of order, $t before
// repeated codes, $k then $l, each way of running the test, and the subfield order ignored.
TEST(RecordLoad, BulkSubfieldOrderAsTheSplit) {
  std::mt19937 rng(821);
  const char* tags[] = {"100", "130", "240", "245", "250", "260", "300", "490", "600", "610", "611",
                        "630", "650", "700", "710", "711", "730", "740", "800", "830", "856", "999"};
  const char* codes = "aabcdefghklmnoprstuvxyz0234t";
  Utf8MarcRecordClass bulk;
  Utf8MarcRecordClass split;
  Utf8MarcRecordClassTestAccess::SetBulkLoad(split, false);
  for (int round = 0; round < 800; ++round) {
    std::vector<IsoField> fields{{"001", "1"}, {"008", "860506s1985    nyu           000 0 eng  "}};
    for (std::size_t n = 1 + rng() % 25; n > 0; --n) {
      std::string data = rng() % 2 ? "10" : " 0";
      for (std::size_t k = 1 + rng() % 6; k > 0; --k)
        data += "$" + std::string(1, codes[rng() % std::strlen(codes)]) + "Text" + std::to_string(k);
      fields.push_back({tags[rng() % std::size(tags)], data});
    }
    std::stable_sort(fields.begin() + 2, fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    const std::string record = isoRecord(round % 2 ? marc_test::kBookLeader8Bit : marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&bulk, &split}) {
      r->setCharacterSetIn(round % 2 ? "M" : "U");
      r->setCharacterSetOut("U");
      r->setIgnoreSfdOrder(round % 5 == 0);
      r->setTestSubfieldOrder(round % 3 != 0);
      r->setMakeNoChange(round % 7 == 0);
      Utf8MarcRecordClassTestAccess::SetLoadFastPaths(*r, round % 4 != 0);
      r->setMarcRecordIn(record);
    }
    // With the order ignored the split selects a pattern that the bulk load leaves owed.
    const auto state = [ignored = round % 5 == 0](Utf8MarcRecordClass& r) {
      if (!ignored) return Utf8MarcRecordClassTestAccess::RawState(r);
      std::string out = std::to_string(r.MarcRecordModified()) + std::to_string(r.SubfieldsOutOfOrder()) +
                        std::to_string(r.SfdOrderChanged()) + r.FldsWithSfdsOutOfOrder() + "\n";
      for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
        for (bool sfd = r.SfdMoveFirst(); sfd; sfd = r.SfdMoveNext()) out += "|" + r.SfdCode() + r.SfdText();
      return out + r.MarcRecordOut();
    };
    ASSERT_EQ(state(bulk), state(split)) << "round " << round;
  }
}

// Keys and pattern tables noted per tag leave every member as the look-ups for each field do,
// across formats, record after record, and after the order rules change.
TEST(RecordLoad, BulkTagTablesLoadAsLookups) {
  std::mt19937 rng(826);
  const char* tags[] = {"001", "005", "008", "010", "020", "100", "130", "245", "246", "260", "300", "490",
                        "500", "600", "650", "653", "700", "710", "730", "800", "830", "856", "880", "999"};
  const char* codes = "aabcdefghklnprstvxyz0234t";
  const char* leaders[] = {"00000nam a2200000 i 4500", "00000nam  2200000 i 4500", "00000nz  a2200000n  4500",
                           "00000ngm a2200000 i 4500", "00000nmm a2200000 i 4500", "00000ncm a2200000 i 4500"};
  Utf8MarcRecordClass tables;
  Utf8MarcRecordClass lookups;
  Utf8MarcRecordClassTestAccess::SetBulkTagTables(lookups, false);
  for (int round = 0; round < 900; ++round) {
    if (round == 450)
      for (Utf8MarcRecordClass* r : {&tables, &lookups}) {
        r->SetFldOrder("B", "600", "699", 6);
        r->SetFldOrder("B", "700", "799", 2);
      }
    std::vector<IsoField> fields{{"001", "1"}, {"008", "860506s1985    nyu           000 0 eng  "}};
    for (std::size_t n = rng() % 30; n > 0; --n) {
      std::string data = rng() % 2 ? "10" : " 0";
      for (std::size_t k = 1 + rng() % 5; k > 0; --k)
        data += "$" + std::string(1, codes[rng() % std::strlen(codes)]) + "Text" + std::to_string(rng() % 3);
      fields.push_back({tags[rng() % std::size(tags)], data});
    }
    if (round % 3 != 0)
      std::stable_sort(fields.begin() + 2, fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    const std::string leader = leaders[rng() % std::size(leaders)];
    const std::string record = isoRecord(leader, fields);
    for (Utf8MarcRecordClass* r : {&tables, &lookups}) {
      r->setCharacterSetIn(leader[9] == 'a' ? "U" : "M");
      r->setCharacterSetOut("U");
      r->setTestSubfieldOrder(round % 5 != 0);
      r->setMarcRecordIn(record);
    }
    ASSERT_EQ(Utf8MarcRecordClassTestAccess::RawState(tables), Utf8MarcRecordClassTestAccess::RawState(lookups))
        << "round " << round;
    ASSERT_EQ(tables.MarcRecordOut(), lookups.MarcRecordOut()) << "round " << round;
  }
}

// The bulk load's shortcuts leave every member as its general steps do: fields in and out of
// key order, repeated tags, linked fields and 880s, control fields with delimiters, loads that
// convert to UTF-8 and loads that keep the set, record after record.
TEST(RecordLoad, BulkShortcutsLoadAsTheGeneralSteps) {
  std::mt19937 rng(827);
  const char* tags[] = {"001", "003", "005", "008", "010", "020", "035", "100", "245", "246", "250", "260",
                        "300", "490", "500", "505", "600", "650", "650", "651", "700", "710", "830", "856", "880"};
  const char* pieces[] = {"Text", "Smith, John,", "1950-", " ", "\xE1" "e", "a\x1F" "b", "$6245-01", "$6880-02", "."};
  const char* codes = "aabcdexz0246t";
  Utf8MarcRecordClass fast;
  Utf8MarcRecordClass general;
  Utf8MarcRecordClassTestAccess::SetBulkShortcuts(general, false);
  for (int round = 0; round < 900; ++round) {
    std::vector<IsoField> fields;
    for (std::size_t n = rng() % 28; n > 0; --n) {
      const std::string tag = tags[rng() % std::size(tags)];
      std::string data = tag < "010" ? "" : (rng() % 3 ? "10" : " 4");
      for (std::size_t k = 1 + rng() % 4; k > 0; --k) {
        if (tag >= "010" || rng() % 6 == 0) data += "$" + std::string(1, codes[rng() % std::strlen(codes)]);
        for (std::size_t m = 1 + rng() % 2; m > 0; --m) data += pieces[rng() % std::size(pieces)];
      }
      fields.push_back({tag, marc_test::sf(data)});
    }
    if (round % 4 != 0)
      std::stable_sort(fields.begin(), fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    const bool eightBit = round % 2 != 0;
    const std::string record = isoRecord(eightBit ? marc_test::kBookLeader8Bit : marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&fast, &general}) {
      r->setCharacterSetIn(eightBit ? "M" : "U");
      r->setCharacterSetOut(round % 3 == 0 ? "M" : "U");
      r->setTestFieldOrder(round % 5 != 0);
      r->setTestSubfieldOrder(round % 7 != 0);
      r->setIgnoreSfdOrder(round % 11 == 0);
      r->setMarcRecordIn(record);
    }
    ASSERT_EQ(Utf8MarcRecordClassTestAccess::RawState(fast), Utf8MarcRecordClassTestAccess::RawState(general))
        << "round " << round;
    ASSERT_EQ(fast.MarcRecordOut(), general.MarcRecordOut()) << "round " << round;
  }
}

TEST(Subfield6Pieces, SplitsTheLinkage) {
  struct Case {
    const char *in, *tag, *sequence, *suffix;
  };
  const Case cases[] = {{"880-01", "880", "01", ""},       {"245-1/r", "245", "01", "/r"},
                        {"245-123 (3", "245", "123", "/(3"}, {"100", "100", "00", ""},
                        {"245-01/(3/r", "245", "01", "/(3/r"}, {"", "", "00", ""},
                        {"600-05  /(N ", "600", "05", "/(N"}};
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    std::string tag, sequence = "x", suffix = "x";
    r.IdentifySubfield6Pieces(c.in, tag, sequence, suffix);
    EXPECT_EQ(tag, c.tag) << c.in;
    EXPECT_EQ(sequence, c.sequence) << c.in;
    EXPECT_EQ(suffix, c.suffix) << c.in;
  }
}

TEST(IsTrue, TruthWords) {
  Utf8MarcRecordClass r;
  for (const char* yes : {" yes ", "True", "y", "1", "T"}) EXPECT_TRUE(r.IsTrue(yes)) << yes;
  for (const char* no : {"no", "0", "", "truth", "F"}) EXPECT_FALSE(r.IsTrue(no)) << no;
}

TEST(FullStop, ClassifiesTheFinalFullStop) {
  // The older form makes no search of the record, and its 8-bit word lists lack "REV.".
  struct Case {
    const char* text;
    int standard, older8Bit, olderUtf8;
  };
  const Case cases[] = {
      {"Smith, John", 1, 1, 1},   {"Brown, J.", 1, 1, 1},     {"Acme Co.", 1, 1, 1},
      {"Knopf, Inc.", 1, 1, 1},   {"Report 1999.", 2, 2, 2},  {"A.", 3, 3, 3},
      {"Rome.", 2, 3, 3},         {"Paris.", 3, 3, 3},        {"Rome.\"", 2, 3, 3},
      {"Sermons, Rev.", 1, 3, 1}, {"Smith, Esq.", 1, 1, 1},   {"\x1F" "aRome.", 2, 3, 3},
      {"Vol. 2 \x1F" "aJ.", 3, 3, 3},
  };
  for (const bool older : {false, true}) {
    for (const char* set : {"V", "U"}) {
      Utf8MarcRecordClass r(older ? Utf8MarcRecordClass::Variant::CorrectionLibrary
                                  : Utf8MarcRecordClass::Variant::Standard);
      r.setCharacterSetIn(set);
      r.setCharacterSetOut(set);
      const std::string leader = std::string(set) == "U" ? marc_test::kBookLeader : marc_test::kBookLeader8Bit;
      r.setMarcRecordIn(isoRecord(leader, {{"001", "1"}, {"651", " 0$aRome, Italy"}, {"700", "1 $aParis"}}));
      ASSERT_EQ(r.FldCount(), 3);
      const std::int16_t fieldBefore = r.FldPointer();
      for (const auto& c : cases) {
        const int expected = !older ? c.standard : std::string(set) == "U" ? c.olderUtf8 : c.older8Bit;
        EXPECT_EQ(r.IsTheFullStopAtTheEndProbablyIntegral(c.text), expected)
            << c.text << " set " << set << (older ? " older" : "");
      }
      EXPECT_EQ(r.FldPointer(), fieldBefore);
    }
  }
}

TEST(ConvertISBN10To13, ConvertsWithCheckDigit) {
  const std::pair<const char*, const char*> cases[] = {
      {"0-306-40615-2 (pbk.)", "9780306406157 (pbk.)"},
      {"0306406152", "9780306406157"},
      {"080442957X", "9780804429573"},
      {"080442957x", "9780804429573"},  // lower-case check character
      {"306406152", "9780306406157"},   // a nine-character Standard Book Number
      {"978-0-306-40615-7", "9780306406157"},
      {"", ""},
      {"12345 (v. 1)", "12345 (v. 1)"},
  };
  Utf8MarcRecordClass r;
  for (auto [in, out] : cases) EXPECT_EQ(r.ConvertISBN10To13(in), out) << in;
}

TEST(RecordLoad, SampleFilesLoadAndWriteBack) {
  for (const char* name : {"two-novels.mrc", "one-novel.mrc", "ansel-test-records.utf8.mrc"}) {
    Utf8MarcFileClass reader;
    reader.OpenFile(std::string(CORVEX_DATA_DIR) + "/samples/" + name);
    std::string record;
    while (reader.ReadNextRecord(record)) {
      Utf8MarcRecordClass r;
      r.setCharacterSetIn("U");
      r.setCharacterSetOut("U");
      r.setMarcRecordIn(record);
      ASSERT_EQ(r.IsMarcErrorText(), "") << name;
      const std::string out = r.MarcRecordOut();
      Utf8MarcRecordClass again;
      again.setCharacterSetIn("U");
      again.setCharacterSetOut("U");
      again.setMarcRecordIn(out);
      EXPECT_EQ(again.MarcRecordOut(), out) << name << " " << reader.RecordIndex();
      EXPECT_EQ(again.FldCount(), r.FldCount());
    }
  }
}

}  // namespace
