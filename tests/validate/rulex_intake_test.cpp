/*
 * Tests how RulexClassUtf8 takes in an ISO 2709 MARC record through setMarcRecordIn and
 * ValidateMarcRecord. Each structural fault in the leader, directory or fields is refused with its
 * own COM error number and description. A sound record yields its number, format, tags present and
 * URL subfields, and the year of entry, obsolete window and authority heading languages are
 * derived from its fields. Records are built with isoRecord and then damaged in place with withAt,
 * so only the targeted check should fire. After a refusal the stored record is empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

// Callers pass a shorter 008 when only its leading date octets matter. The record has two 650
// fields so that repeated tags and the second directory entry can be exercised.
std::string book(const std::string& f008 = "670101s1967    xxu           000 0 eng d") {
  return isoRecord(kBook, {{"001", "rec1"}, {"008", f008}, {"245", "10$aTitle"}, {"650", " 0$aOne"},
                           {"650", " 0$aTwo"}});
}

// The record with its leader position replaced (a length-preserving change).
std::string withAt(std::string s, std::size_t position, const std::string& text) {
  // Exactly text.size() octets are overwritten, so the leader's stated length still matches and no
  // length check fires before the check being aimed at.
  s.replace(position, text.size(), text);
  return s;
}

// The leader is 24 octets and each directory entry is 12: a 3-octet tag, a 4-octet length and a
// 5-octet start. So 24 + 12 * 4 + 3 is the length of the fifth entry, the second 650, and + 7 is
// its start. Writing "0004" at 24 + 3 gives 001 a length of 4, but "rec1" plus its end-of-field
// marker is 5 octets, so the field no longer ends where stated.
TEST_F(RulexTest, StructuralFaultsAreRejectedWithTheirNumbers) {
  const std::string good = book();
  // The first end-of-field marker closes the directory, so directory positions run from 24 up to
  // dirEnd.
  const std::size_t dirEnd = good.find('\x1E');
  struct Case {
    const char* name;
    std::string record;
    int n;
    std::string text;
  };
  const std::string data = "abcde";
  // The literal records carry their own lengths. For example, 24 leader octets, "abcde" and the
  // end-of-record octet make the stated 00030, and 24 + 11 directory octets + the field marker +
  // the end-of-record octet make 00037.
  const Case cases[] = {
      {"no terminator", withAt(good, good.size() - 1, "x"), 8, "does not end with MARC end-of-record character"},
      {"terminator inside", withAt(good, dirEnd + 2, "\x1D"), 23,
       "contains MARC end-of-record character within the record"},
      {"stated length", withAt(good, 0, "00099"), 20,
       "record's stated length (00099) does not match actual length (" + std::to_string(good.size()) + ")"},
      {"length not digits", withAt(good, 0, " "), 16, "leader does not have proper record length (00-04)"},
      {"indicator count", withAt(good, 10, "23"), 14,
       "leader does not have proper indicator and subfield code counts (10-11)"},
      {"base address", withAt(good, 16, "x"), 13, "leader does not have proper 'base address of data' (12-16)"},
      {"entry map", withAt(good, 20, "46"), 15, "leader does not have proper length information (20-21)"},
      {"no directory", "00030nam  2200025   4500abcde\x1D", 9, "does not have a recognizeable directory"},
      {"base one less", withAt(good, 12, [&] {
         // dirEnd is the offset of the directory's end-of-field marker, and the data starts one
         // past it. Writing dirEnd as five digits therefore makes the base address one octet
         // short.
         char b[6];
         std::snprintf(b, sizeof b, "%05zu", dirEnd);
         return std::string(b);
       }()),
       21, "leader's base address of data incorrect"},
      {"directory of 11", "00037nam  2200036   450024500100000\x1E\x1D", 7,
       "directory not a multiple of 12 in length"},
      {"directory letters in a length", withAt(good, 24 + 4, "a"), 22, "directory contains characters other than numerals"},
      {"directory tag with a blank", withAt(good, 24, "C "), 22, "directory contains characters other than numerals"},
      {"field end", withAt(good, 24 + 3, "0004"), 12, "field 001 does not end with end-of-field marker"},
      {"field past the data", withAt(good, 24 + 12 * 4 + 3, "999999999"), 12,
       "field 650 does not end with end-of-field marker"},
      {"start past the data", withAt(good, 24 + 12 * 4 + 7, "99999"), 12,
       "field 650 does not end with end-of-field marker"},
      {"control with delimiter", isoRecord(kBook, {{"008", "67$a"}}), 10, "field 008 contains delimiter"},
      {"data without delimiter", isoRecord(kBook, {{"245", "10abc"}}), 11,
       "field 245 does not contain first delimiter in correct location"},
      {"zero-length field", withAt(good, 24 + 3, "0000"), 12, "field 001 does not end with end-of-field marker"},
      {"record type", withAt(good, 6, "q"), 19, "unrecognized record type (q)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    // A sound record is loaded first, so the test can show that a refused record does not replace
    // what the record object already holds.
    r.setMarcRecordIn(book("660101s1966"));
    const std::string before = A::record(r).FldDirectory();
    const platform::Error e = raised([&] { r.setMarcRecordIn(c.record); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(c.n));
    EXPECT_EQ(e.source(), "Rulex");
    EXPECT_EQ(e.description(), "Invalid value for MarcRecordIn property: " + c.text);
    EXPECT_EQ(A::storedRecord(r), "");
    // The record object's directory is compared for every fault except the unrecognized record
    // type.
    if (c.n != 19) {
      EXPECT_EQ(A::record(r).FldDirectory(), before);  // the record object keeps its record
    }
  }
}

// A well-formed record under 50 octets, which the record object does not take, is refused with
// the reason; nothing of the record before stays to be validated.
TEST_F(RulexTest, RecordUnderFiftyOctetsIsRefusedWithTheReason) {
  RulexClassUtf8 r;
  r.setMarcRecordIn(book());
  const std::string shortRecord = isoRecord(kBook, {{"001", "ab"}});
  // Guards the premise: if the builder's output grew to 50 octets, the case would no longer test
  // the short-record rule.
  ASSERT_LT(shortRecord.size(), 50u);
  const platform::Error e = raised([&] { r.ValidateMarcRecord(shortRecord); });
  EXPECT_EQ(e.number(), platform::comErrorNumber(16));
  EXPECT_EQ(e.description(), "Invalid value for MarcRecordIn property: Too short to be a MARC record");
  EXPECT_EQ(A::storedRecord(r), "");
  // The record object is emptied too, not only the stored copy.
  EXPECT_EQ(A::record(r).MarcRecordIn(), "");
  // An empty string takes a different path, with its own message.
  EXPECT_EQ(raised([&] { r.ValidateMarcRecord(""); }).description(), "No MarcRecordIn supplied");
}

// One object is reused across every attempt, so each refusal must also leave it usable for the
// next one.
TEST_F(RulexTest, DirectoryOctetsAndFirstDelimiterAreTestedEverywhere) {
  const std::string good = book();
  const std::size_t dirEnd = good.find('\x1E');
  RulexClassUtf8 r;
  // Every directory position, with octets just outside the digits, a blank and octets beyond ASCII.
  for (std::size_t at = 24; at < dirEnd; ++at) {
    // The fault number is the same whether the octet lands in a tag, a length or a start.
    for (const char* octet : {"/", ":", " ", "\x80", "\xB0", "\xFF"}) {
      const platform::Error e = raised([&] { r.setMarcRecordIn(withAt(good, at, octet)); });
      EXPECT_EQ(e.number(), platform::comErrorNumber(22)) << at << " " << octet;
    }
  }
  // The first delimiter of a data field stands right after its two indicators, and only there.
  struct Case {
    const char* data;
    bool sound;
  };
  // The builder's '$' stands for the delimiter, as the control-field case above shows. "10$" with
  // no subfield code is accepted. A delimiter anywhere other than position 2, or none at all,
  // gives error 11.
  for (const Case& c : {Case{"10$abc", true}, Case{"$a0bc", false}, Case{"1$abc", false}, Case{"10abc$d", false},
                        Case{"10", false}, Case{"1", false}, Case{"10$", true}}) {
    const std::string record = isoRecord(kBook, {{"001", "x"}, {"245", c.data}});
    if (c.sound) {
      r.setMarcRecordIn(record);
    } else {
      const platform::Error e = raised([&] { r.setMarcRecordIn(record); });
      EXPECT_EQ(e.number(), platform::comErrorNumber(11)) << c.data;
    }
  }
}

TEST_F(RulexTest, SoundRecordIsLoadedWithItsValues) {
  RulexClassUtf8 r;
  // Set before the record is loaded, because the URL subfields for a bibliographic record are
  // taken at load time.
  r.setBibUrlSubfields("856/u");
  const std::string s = book();
  r.setMarcRecordIn(s);
  EXPECT_EQ(r.MarcRecordNumber(), "rec1");
  EXPECT_EQ(r.MarcRecordFormat(), "B");
  EXPECT_EQ(A::recordKind(r), "B");
  EXPECT_EQ(A::urlSubfields(r), "856/u");
  // The leader is listed as 000, and 650 appears once although the record holds two 650 fields.
  EXPECT_EQ(A::tagsPresent(r), "*000**001*008*245*650");
  EXPECT_FALSE(r.MarcRecordModified());
  // An unmodified record comes back octet for octet.
  EXPECT_EQ(r.MarcRecordOut(), s);
  // Unlike ValidateMarcRecord, setMarcRecordIn takes an empty string without error and clears the
  // record object.
  r.setMarcRecordIn("");
  EXPECT_EQ(A::record(r).FldCount(), 0);
}

TEST_F(RulexTest, YearOfEntryAndObsoleteWindow) {
  struct Case {
    std::string record;
    std::int16_t adjustment;
    const char* year;
    const char* window;
  };
  // Two-digit years 66 and 00 fall in the 2000s and 67 in the 1900s. A record without an 008 gets
  // 2000, and a "||" year gives 1900. The window is the year less the adjustment, for example 1996
  // - 2 = 1994.
  const Case cases[] = {
      {book("660101s1966"), 0, "2066", "2066"},
      {book("670101s1967"), 0, "1967", "1967"},
      {book("000101s2000"), 0, "2000", "2000"},
      {isoRecord(kBook, {{"245", "10$aNo 008 field"}}), 0, "2000", "2000"},
      {book("||0101s1900"), 0, "1900", "1900"},
      {book("960101s1996"), 2, "1996", "1994"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    RulexClassUtf8 r;
    r.setAdjustmentForObsoleteData(c.adjustment);
    r.setMarcRecordIn(c.record);
    EXPECT_EQ(A::yearOfEntry(r), c.year);
    EXPECT_EQ(A::obsoleteFrom(r), c.window);
  }
}

TEST_F(RulexTest, AuthorityHeadingLanguages) {
  const std::string leader = "00000nz  a2200000n  4500";
  struct Case {
    const char* field100;
    const char* language1;
    const char* language2;
  };
  // "&" and "and" (even with extra blanks) both split $l into two languages. A missing language
  // reads "unknown", and the normalized forms are upper case.
  const Case cases[] = {
      {"1 $aSmith, John$lEnglish & French", "English", "French"},
      {"1 $aSmith, John$lEnglish and  French", "English", "French"},
      {"1 $aSmith, John$lEnglish", "English", "unknown"},
      {"1 $aSmith, John", "unknown", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field100);
    RulexClassUtf8 r;
    r.setAuthUrlSubfields("856/u");
    r.setMarcRecordIn(isoRecord(leader, {{"008", "860101n| azannaabn          |a aaa      "}, {"100", c.field100}}));
    EXPECT_EQ(r.MarcRecordFormat(), "A");
    EXPECT_EQ(A::urlSubfields(r), "856/u");
    EXPECT_EQ(A::language1(r), c.language1);
    EXPECT_EQ(A::language2(r), c.language2);
    if (std::string(c.language2) == "French") {
      EXPECT_EQ(A::language1Norm(r), "ENGLISH");
      EXPECT_EQ(A::language2Norm(r), "FRENCH");
    }
  }
}

TEST_F(RulexTest, ModifiedRecordTooLongForTheRecordStringPassesOnTheRecordError) {
  // 650 before 245: the record object moves it into order, which modifies the record.
  const std::string outOfOrder =
      isoRecord(kBook, {{"001", "r"}, {"008", "670101s1967"}, {"650", " 0$aSubject"}, {"245", "10$aTitle"}});
  struct Case {
    int fields;
    std::size_t length;
    int n;
  };
  // The first case makes one field of 10004 octets plus its marker, too long for a four-digit
  // directory length. The second makes twelve fields of about 9004 octets each, about 108000 in
  // all, past a five-digit record length.
  const Case cases[] = {{1, 10000, 0x3EA}, {12, 9000, 0x3E9}};
  for (const Case& c : cases) {
    RulexClassUtf8 r;
    r.setMarcRecordIn(outOfOrder);
    ASSERT_TRUE(r.MarcRecordModified());
    // Fields are added to the record object directly, so Rulex sees them only when it rebuilds the
    // output.
    for (int i = 0; i < c.fields; ++i) A::record(r).FldAdd("500", "  ", "\x1F" "a" + std::string(c.length, 'x'));
    // Because the record is marked modified, MarcRecordOut rebuilds it, and the record class's
    // error comes through with its own source.
    const platform::Error e = raised([&] { (void)r.MarcRecordOut(); });
    EXPECT_EQ(e.number(), platform::comErrorNumber(c.n));
    EXPECT_EQ(e.source(), "MarcClass");
  }
}

}  // namespace

namespace {

// Every cut and every single-octet change of a sound record is either taken or rejected with
// an error; nothing is read outside the string (the sanitizer build checks that).
TEST_F(RulexTest, MalformedRecordsAreRejectedWithoutHarm) {
  const std::string good = book();
  RulexClassUtf8 r;
  auto take = [&](const std::string& s) {
    try {
      r.setMarcRecordIn(s);
    } catch (const platform::Error&) {
    }
  };
  // Every prefix is tried, the empty one included, which clears the object rather than failing.
  for (std::size_t n = 0; n < good.size(); ++n) take(good.substr(0, n));
  for (std::size_t i = 0; i < good.size(); ++i)
    for (char c : {'\x1D', '\x1E', '\x1F', '9', ' ', '\xFF'}) {
      std::string s = good;
      s[i] = c;
      take(s);
    }
  // After all the failures, the same object still loads the sound record normally.
  r.setMarcRecordIn(good);
  EXPECT_EQ(r.MarcRecordNumber(), "rec1");
}

}  // namespace
