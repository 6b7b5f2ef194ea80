// Record string test, defaults and built-in tables of a new record object.
#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "tests/marc/record_test_support.h"

namespace {

// A well-formed record: leader, one 245 field, with the declared length and base address.
std::string wellFormed() {
  // Indicators "10", the delimiter, subfield a with 35 letters of text, and the field terminator:
  // 40 octets in all.
  const std::string data = "10\x1F" "aA title of some length for the test\x1E";
  // One directory entry (tag, four-digit length, five-digit start) and the directory terminator:
  // 13 octets. With the 24-octet leader, the base address is 37 and the terminator sits at index
  // 36.
  const std::string directory = "245" "0039" "00000" "\x1E";
  // The zeros at 0-4 (record length) and 12-16 (base address) are placeholders, overwritten below
  // once the sizes are known.
  std::string leader = "00000nam a2200000 a 4500";
  const std::size_t base = 24 + directory.size();
  std::string record = leader + directory + data + "\x1D";
  // Eight bytes hold five digits plus the terminating null. Here the record is 24 + 13 + 40 + 1 =
  // 78 octets, so the leader gets "00078" and base "00037".
  char buf[8];
  std::snprintf(buf, sizeof buf, "%05zu", record.size());
  record.replace(0, 5, buf);
  std::snprintf(buf, sizeof buf, "%05zu", base);
  record.replace(12, 5, buf);
  return record;
}

// A named way to spoil the well-formed record, paired with the exact message IsMarc must give for
// it.
struct IsMarcCase {
  const char* name;
  std::string (*make)();
  const char* message;
};

// Each case breaks one rule. "short" keeps 49 octets, one below the 50 the default object needs.
// Index 3 lies in the length digits. Index 36 is the directory terminator, and size()-2 is the
// last field's terminator.
const IsMarcCase kIsMarcCases[] = {
    {"short", [] { return wellFormed().substr(0, 49); }, "Too short to be a MARC record"},
    {"non-numeric length", [] { auto r = wellFormed(); r[3] = ' '; return r; }, "First 5 characters not all numeric"},
    {"declared too long", [] { auto r = wellFormed(); r.replace(0, 5, "99999"); return r; },
     "Record length in leader does not match actual record length"},
    {"base beyond length", [] { auto r = wellFormed(); r.replace(12, 5, "99990"); return r; },
     "Base address of data longer than record length"},
    {"base zero", [] { auto r = wellFormed(); r.replace(12, 5, "00000"); return r; }, "Base address of data unacceptable"},
    {"directory end", [] { auto r = wellFormed(); r[36] = 'x'; return r; },
     "Directory does not end with end-of-field character"},
    {"record end", [] { auto r = wellFormed(); r.back() = 'x'; return r; },
     "Record does not end with end-of-record character"},
    {"last field end", [] { auto r = wellFormed(); r[r.size() - 2] = 'x'; return r; },
     "Last field does not end with end-of-field character"},
};

// The same object is reused, so each failure is followed by a good string to prove the error text
// from the previous call does not linger.
TEST(RecordString, IsMarcGivesEachMessageAndClearsOnTheNextGoodString) {
  Utf8MarcRecordClass r;
  ASSERT_TRUE(r.IsMarc(wellFormed())) << r.IsMarcErrorText();
  for (const IsMarcCase& c : kIsMarcCases) {
    EXPECT_FALSE(r.IsMarc(c.make())) << c.name;
    EXPECT_EQ(r.IsMarcErrorText(), c.message) << c.name;
    EXPECT_TRUE(r.IsMarc(wellFormed())) << c.name;
    EXPECT_EQ(r.IsMarcErrorText(), "") << c.name;
  }
}

// A declared length 10 below the actual one (78 becomes "00068") still passes. Only a declared
// length above the actual one is rejected.
TEST(RecordString, IsMarcAcceptsADeclaredLengthBelowTheActualOne) {
  Utf8MarcRecordClass r;
  std::string record = wellFormed();
  const std::string shorter = std::to_string(record.size() - 10);
  record.replace(0, 5, std::string(5 - shorter.size(), '0') + shorter);
  EXPECT_TRUE(r.IsMarc(record)) << r.IsMarcErrorText();
}

// The correction library's object reads a well-formed record under 50 octets (a 245 alone); a
// short string with any fault is too short, and so is every short string for other objects.
TEST(RecordString, TheCorrectionLibraryReadsAWellFormedShortRecord) {
  // Leader 24 + directory entry 13 + this 10-octet field + terminator 1 gives 48 octets, with base
  // address 37 as the leader declares.
  const std::string data = "10\x1F" "aDogs.\x1E";
  std::string record = "00048nam a2200037 i 4500" "245" "0009" "00000" "\x1E" + data + "\x1D";
  ASSERT_EQ(record.size(), 48u);
  Utf8MarcRecordClass other;
  EXPECT_FALSE(other.IsMarc(record));
  EXPECT_EQ(other.IsMarcErrorText(), "Too short to be a MARC record");
  Utf8MarcRecordClass r(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  EXPECT_TRUE(r.IsMarc(record)) << r.IsMarcErrorText();
  r.setMarcRecordIn(record);
  EXPECT_EQ(r.IsMarcErrorText(), "");
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  EXPECT_EQ(r.FldText().substr(0, 6), "\x1F" "aDogs");
  // With the declared length cut to 47, and with a bare 25-octet prefix, even this variant answers
  // "Too short".
  std::string shorter = record;
  shorter.replace(0, 5, "00047");
  EXPECT_FALSE(r.IsMarc(shorter));
  EXPECT_EQ(r.IsMarcErrorText(), "Too short to be a MARC record");
  EXPECT_FALSE(r.IsMarc(record.substr(0, 25)));
  EXPECT_EQ(r.IsMarcErrorText(), "Too short to be a MARC record");
}

// Only the directory terminator is spoiled. The field and record terminators are checked intact,
// so the message can come from the directory test alone.
TEST(RecordString, IsMarcTestsTheDirectoryEndBeforeTheRecordEnds) {
  Utf8MarcRecordClass r;
  std::string record = wellFormed();
  record[36] = 'x';
  ASSERT_EQ(record.substr(record.size() - 2), "\x1E\x1D");
  EXPECT_FALSE(r.IsMarc(record));
  EXPECT_EQ(r.IsMarcErrorText(), "Directory does not end with end-of-field character");
}

// Every property a new object reports before any setter or record is applied. The
// CorrectionLibrary variant differs in its variant flag.
TEST(RecordDefaults, NewObjectHoldsTheConstructorDefaults) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.CharacterSetIn(), "V");
  EXPECT_EQ(r.CharacterSetOut(), "V");
  EXPECT_FALSE(r.IsUtf8());
  EXPECT_EQ(r.MarcRecordFormat(), "B");
  EXPECT_EQ(r.NormalizationScheme(), "V");
  EXPECT_EQ(r.SortingIndicatorFor653Field(), "9");
  EXPECT_EQ(r.NationalAuthorityInstitutions(), "DLC DNLM");
  EXPECT_FALSE(r.AustralianSubdivisionPractice());
  EXPECT_EQ(r.FldCount(), 0);
  EXPECT_EQ(r.FldPointer(), -1);
  EXPECT_EQ(r.Nuc(), "");
  EXPECT_EQ(r.FldOrderFolder(), "");
  EXPECT_TRUE(r.OrderRulesPending("B"));
  EXPECT_EQ(r.DefaultLeader(), "00000n    2200000n  4500");
  EXPECT_FALSE(r.IsCorrectionLibraryVariant());
  EXPECT_TRUE(Utf8MarcRecordClass(Utf8MarcRecordClass::Variant::CorrectionLibrary).IsCorrectionLibraryVariant());
}

// Bad sets raise platform::Error number 380 from "MarcClass". The CharacterSetOut message repeats
// the rejected value. " y " is accepted and read back as "M", and "Mx" as "M". "ULC" sets both the
// UTF-8 and the LC flags, and "u" clears the LC flag.
TEST(RecordDefaults, CharacterSetSettersRejectUnknownSets) {
  Utf8MarcRecordClass r;
  try {
    r.setCharacterSetIn("Q");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), "MarcClass");
    EXPECT_EQ(e.description(), "Invalid value for CharacterSetIn property");
  }
  try {
    r.setCharacterSetOut("q8");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.description(), "Invalid value for CharacterSetOut property: q8");
  }
  r.setCharacterSetOut(" y ");
  EXPECT_EQ(r.CharacterSetOut(), "M");
  r.setCharacterSetOut("ULC");
  EXPECT_TRUE(r.IsUtf8());
  EXPECT_TRUE(r.IsUtf8Lc());
  r.setCharacterSetOut("u");
  EXPECT_FALSE(r.IsUtf8Lc());
  r.setCharacterSetIn("Mx");
  EXPECT_EQ(r.CharacterSetIn(), "M");
}

// The entry of the UTF-8 combining-class table that follows the given mark.
std::string classAfter(const std::string& table, const std::string& mark) {
  // Takes the first occurrence of the mark. The class is the three digits written right after it,
  // and "missing" stands for an absent mark.
  const std::size_t at = table.find(mark);
  return at == std::string::npos ? "missing" : table.substr(at + mark.size(), 3);
}

TEST(RecordTables, CombiningClassesFollowTheirMarks) {
  const Utf8MarcRecordClass r;
  const auto& t = r.BuiltInTables();
  const struct {
    const char* utf8;
    const char* cls;
  } cases[] = {{"\xCD\x85", "220"}, {"\xCC\x83", "230"}, {"\xCC\x95", "232"}, {"\xCC\xA7", "202"},
               {"\xEF\xB8\xA2", "220"}, {"\xCD\x82", "230"}};
  for (const auto& c : cases) EXPECT_EQ(classAfter(t.CombiningClassTableUtf8, c.utf8), c.cls) << c.utf8;
  // The MARC-8 table holds 29 entries of four octets: the mark octet and its three-digit class.
  // This matches the 29 marks, split 19 above and 10 below.
  EXPECT_EQ(t.CombiningClassTableMarc8.size(), 29u * 4);
  EXPECT_EQ(t.CombiningClassTableMarc8.substr(0, 4), "\xE0" "230");
  EXPECT_EQ(t.Marc8CombiningMarks.size(), 29u);
  EXPECT_EQ(t.Marc8CombiningMarks.back(), "\xFE");
  EXPECT_EQ(t.Marc8MarksAbove.size(), 19u);
  EXPECT_EQ(t.Marc8MarksBelow.size(), 10u);
  // The UTF-8 lists hold 22 marks above and 11 below, more than the MARC-8 ones.
  EXPECT_EQ(t.Utf8MarksAbove.size(), 22u);
  EXPECT_EQ(t.Utf8MarksBelow.size(), 11u);
  EXPECT_EQ(t.Utf8MarksAbove.front(), "\xCC\x81");  // acute
}

TEST(RecordTables, SpecialLettersPairByPosition) {
  const Utf8MarcRecordClass r;
  const auto& t = r.BuiltInTables();
  // Upper and lower special letters pair by index: the lower form sits at the position where the
  // upper one is found.
  const std::size_t l = t.SpecialUpperLetters.find('\xA3');
  const std::size_t o = t.SpecialUpperLetters.find('\xAC');
  EXPECT_EQ(t.SpecialLowerLetters[l], '\xB3');
  EXPECT_EQ(t.SpecialLowerLetters[o], '\xBC');
  EXPECT_EQ(t.ScreenFontSources.size(), 34u);
  EXPECT_EQ(t.ScreenFontOctets.size(), 34u);
  EXPECT_EQ(t.LinkageMarker, "\x1F" "6");
}

// A fixed-field format code, the length its default 008 must have, and substrings expected at
// given offsets.
struct Default008Case {
  const char* format;
  std::size_t length;
  std::vector<std::pair<int, const char*>> at;
};

TEST(RecordTables, Default008PatternsPerFormat) {
  Utf8MarcRecordClass r;
  const Default008Case cases[] = {
      {"A", 40, {{6, "n|"}, {9, "aaannaabn"}, {28, "|n"}, {31, "ana"}, {39, "d"}}},
      {"B", 40, {{6, "n"}, {29, "000"}, {33, "0"}, {39, "d"}}},
      {"D", 40, {{26, "|"}, {30, "000"}, {34, "0"}}},
      {"F", 40, {{18, "|||"}, {33, "|"}}},
      {"H", 32, {{6, "0u"}, {12, "8"}, {16, "1001uu"}, {25, "0000000"}}},
      {"M", 40, {{18, "|||"}, {39, "d"}}},
      {"P", 40, {{25, "|"}, {31, "0"}}},
      {"Q", 15, {{6, "uuuuuuunk"}}},
      {"S", 40, {{19, "|"}, {29, "0"}}},
      {"W", 14, {{6, "aaaaaaaa"}}},
      {"U", 40, {{6, "n"}, {39, "d"}}},
  };
  for (const auto& c : cases) {
    // The given date fills positions 0-5 of every pattern, whatever the format.
    const std::string d = r.Default008(c.format, "991231");
    EXPECT_EQ(d.size(), c.length) << c.format;
    EXPECT_EQ(d.substr(0, 6), "991231") << c.format;
    for (const auto& [pos, text] : c.at) EXPECT_EQ(d.substr(static_cast<std::size_t>(pos), strlen(text)), text) << c.format;
  }
  // An unknown format yields an empty string. A date that is not six digits is replaced, and the
  // length stays 40.
  EXPECT_EQ(r.Default008("Z", "991231"), "");
  EXPECT_EQ(r.Default008("B", "x").size(), 40u);  // today's date stands in
}

}  // namespace
