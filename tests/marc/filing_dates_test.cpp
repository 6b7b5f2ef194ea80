// Filing forms of dates of persons and of chronological subdivisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/filing_test_support.h"

namespace {

using FilingAccess = Utf8MarcRecordFilingTestAccess;

// Pairs an input with its expected filing form, for the person-date and chronological tables
// alike.
struct FormCase {
  const char* text;
  const char* form;
};

// For A.D. dates the four digits after "D" are 9999 less the end year: 1950 gives 8049. "b. 1900"
// and "d. 1950" both give a range of a single year (8099 and 8049). An open end gives 9999, and a
// century covers its hundred years: "19th cent." runs from 1800 to 1899 and gives 8100. A day
// after the year ("Jan. 5") puts 0105 in both halves.
TEST(FilingDates, PersonDateForms) {
  const FormCase cases[] = {
      {"1900-1950", "190000D804900"},
      {"1900-1950.", "190000D804900"},
      {"1900-", "190000D999900"},
      {"b. 1900", "190000D809900"},
      {"d. 1950", "195000D804900"},
      {"ca. 1900-1950", "190000D804900"},
      {"fl. 19th cent.", "180000D810000"},
      {"18th-19th cent.", "170000D810000"},
      {"100 B.C.-50 A.D.", "00009989900C994900"},
      {"44 B.C.", "00009995500D0000004400"},
      {"0 B.C.", "00009999800D0000000000"},
      {"1 B.C.", "00009999800D0000000100"},
      {"1900 Jan. 5", "19000105D80990105"},
      {"100 B.C.E.", "00009989900C989900"},
      {"fl.", "000100D999900"},  // no digit: an open range from the year 1
      {"", "000100D999900"},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.SfdSortingFormD(c.text), c.form) << c.text;
}

TEST(FilingDates, EndOfBcRangeWithoutAdWord) {
  Utf8MarcRecordClass r;
  // The era word after the end covers both dates; one only before the "-" leaves the end A.D.
  EXPECT_EQ(r.SfdSortingFormD("100-50 B.C."), "00009989900D0000005000");
  // Leaving out "A.D." after a B.C. start gives exactly the form the explicit "A.D." gives.
  EXPECT_EQ(r.SfdSortingFormD("100 B.C.-50"), r.SfdSortingFormD("100 B.C.-50 A.D."));
  EXPECT_EQ(r.SfdSortingFormY("500-400 B.C."), "00009499D00000400");
  EXPECT_EQ(r.SfdSortingFormY("2nd century B.C.-1st century"), "00009800C9900");
  // An open end stays B.C.
  EXPECT_EQ(r.SfdSortingFormD("100 B.C.-"), "00009989900D0000000000");
}

// The comma or blanks before an era word are cut down to one blank. The flags say which word was
// found, and "B.C.E." sets both flags. Text without an era word comes back unchanged. Both flags
// start false, so these cases cannot show whether the call ever clears a flag.
TEST(FilingDates, EraWordsAndFlags) {
  const struct {
    const char* in;
    const char* out;
    bool bc;
    bool ad;
  } cases[] = {
      {"100, B.C.", "100 B.C.", true, false},
      {"100,B.C.", "100 B.C.", true, false},
      {"100, B. C.", "100 B. C.", true, false},
      {"100, BC", "100 BC", true, false},
      {"100 B.C.E.", "100 B.C.E.", true, true},
      {"50,A.D.", "50 A.D.", false, true},
      {"50, C. E.", "50 C. E.", false, true},
      {"1900-1950", "1900-1950", false, false},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    std::string text = c.in;
    bool bc = false;
    bool ad = false;
    FilingAccess::Era(r, text, bc, ad);
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_EQ(bc, c.bc) << c.in;
    EXPECT_EQ(ad, c.ad) << c.in;
  }
}

// The cleaner drops "CA.", era words, brackets, parentheses and a trailing comma or period. A
// blank can stay where a word stood ("100 -50"), and blanks around a dropped ending vanish ("44").
TEST(FilingDates, Cleaning) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(FilingAccess::Clean(r, "CA. 100 B.C.-50 A.D."), "100 -50");
  EXPECT_EQ(FilingAccess::Clean(r, "1900 CA. 1950"), "1900 1950");
  EXPECT_EQ(FilingAccess::Clean(r, "[1900]-(1950),"), "1900-1950");
  EXPECT_EQ(FilingAccess::Clean(r, "44  BCE  ."), "44");
}

// A full month name or an accepted abbreviation counts, alone or followed by more text. "SEPT"
// alone is refused while "SEPT 5" is taken, and "JANU" and "MAYBE" are refused. A refusal sets the
// month to "", overwriting the preset "xx".
TEST(FilingDates, MonthTest) {
  const struct {
    const char* text;
    const char* month;
  } cases[] = {
      {"JANUARY", "01"}, {"JAN", "01"}, {"JAN 5", "01"},   {"SEPT 5", "09"}, {"JANUARY 5", "01"},
      {"MAY", "05"},     {"DEC. 24", "12"}, {"SEPT", ""},  {"JANU", ""},     {"MAYBE", ""},
      {"SPRING", ""},    {"", ""},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    std::string month = "xx";
    // The call must return true exactly when the table lists a month.
    EXPECT_EQ(FilingAccess::IsThisAMonth(r, c.text, month), *c.month != '\0') << c.text;
    EXPECT_EQ(month, c.month) << c.text;
  }
}

// The code is two month digits and two day digits, with 00 where the day is missing. A word that
// is no month gives 0000, and empty text gives "".
TEST(FilingDates, MonthAndDayCode) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.SfdSortingFormDExtension(""), "");
  EXPECT_EQ(r.SfdSortingFormDExtension("JAN. 5"), "0105");
  EXPECT_EQ(r.SfdSortingFormDExtension("JUNE"), "0600");
  EXPECT_EQ(r.SfdSortingFormDExtension("SPRING"), "0000");
  EXPECT_EQ(r.SfdSortingFormDExtension("DEC 31"), "1231");
}

// The four digits after "D" are 9999 less the end year: 1945 gives 8054, and "1944" alone gives
// 8055. An "E" code between them holds the month and day. Open starts such as "To 1500" begin with
// zeros. Text with no date gives its normalized upper-case form, and a century written as a word
// is not read as a number.
TEST(FilingChronological, WorkedForms) {
  const FormCase cases[] = {
      {"1939-1945", "1939D8054"},
      {"1944", "1944D8055"},
      {"20th century", "1900D8000"},
      {"1st century", "0001D9900"},
      {"18th-19th centuries", "1700D8100"},
      {"16th and 17th centuries", "1500D8300"},
      {"1944 June 6", "1944E0606D8055"},
      {"To 1500", "00000000C8499"},
      {"Before 1500", "00000000C8499"},
      {"Earliest to 1500", "00000000C8499"},
      {"Early works to 1800", "00000000C8199"},
      {"-1500", "00009999C8499"},
      {"5th century B.C.", "00009500D00000300"},
      {"1st century B.C.", "00009900D00000001"},
      {"Civil War, 1861-1865", "1861D8134"},
      {"War of 1812", "1812D8187"},
      {"1800 to 1900", "1800D8099"},
      {"Early centuries", "EARLY"},
      {"Sixteenth century", "0000D8999"},
      {"World War, 1939-1945 (June 6)", "1939E0606D8054"},
      {"2nd century B.C.-1st century A.D.", "00009800C9900"},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.SfdSortingFormY(c.text), c.form) << c.text;
}

TEST(FilingChronological, QualifiersMonthsAndFallbacks) {
  const FormCase cases[] = {
      {"1944 (June 5)", "1944E0605D8055"},    // a month qualifier moves into the code
      {"1944 (June)", "1944E06D8055"},
      {"1944 (Spring)", "1944D8055"},          // any other word qualifier is dropped
      {"Revolution (1789-1799)", "1789D8200"}, // a number qualifier stays in the text
      {"Battle, June 1944", "1944E06D8055"},
      {"June 1944", "1944E06D8055"},
      {"Siege, 1870-1871", "1870D8128"},
      {"Guerra de 1898", "1898D8101"},
      {"Reign of Louis", "REIGN OF LOUIS"},   // no date: the normalized text
      {"Medieval", "MEDIEVAL"},
      {"1900-", "1900D0000"},                  // an open end reads as 9999
      {"5th-4th centuries B.C.", "00009500D00000300"},
      {"1st-2nd centuries", "0001D9800"},
  };
  Utf8MarcRecordClass r;
  for (const auto& c : cases) EXPECT_EQ(r.SfdSortingFormY(c.text), c.form) << c.text;
}

// Every text is tried with both forms, and only the absence of an exception is required. The
// single exact value is checked below.
TEST(FilingChronological, HugeCenturiesSaturateWithoutError) {
  Utf8MarcRecordClass r;
  for (const char* text : {"400th century", "99999th century", "12345678901234567890123th century",
                           "300th-400th centuries", "400th century B.C.-500th century A.D.",
                           "99999999999999999999999th-1st centuries B.C."}) {
    EXPECT_NO_THROW(r.SfdSortingFormY(text)) << text;
    EXPECT_NO_THROW(r.SfdSortingFormD(text)) << text;
  }
  EXPECT_EQ(r.SfdSortingFormY("400th century"), "9900D0000");  // 39900-39999, four digits kept
  // A 26-digit B.C. year must not throw either.
  EXPECT_NO_THROW(r.SfdSortingFormD("99999999999999999999999999 B.C."));
  EXPECT_NO_THROW(r.SfdSortingFormY("99999999999999999999999999 B.C."));
}

// Only the absence of an exception is checked; the forms themselves are not compared.
TEST(FilingChronological, FragmentsGiveAFormWithoutError) {
  Utf8MarcRecordClass r;
  for (const char* text : {"-", " ", "(", ")", " (", "a (", " TO ", "to", "Early to", "Century", " century",
                           "- century", "and centuries", "B.C.-", ", ,", "June", ", June", "1944 (", "ca.", "/",
                           "5th- century", "-5th century", "before", "To x"}) {
    EXPECT_NO_THROW(r.SfdSortingFormY(text)) << text;
    EXPECT_NO_THROW(r.SfdSortingFormD(text)) << text;
  }
}

TEST(FilingChronological, SortedFormsComeOutInChronologicalOrder) {
  // In chronological order: earlier starts first, and for equal starts the later-reaching first.
  const std::vector<std::string> chronological = {
      "Early works to 1800",
      "To 1500",
      "5th century B.C.",
      "2nd century B.C.-1st century A.D.",
      "1st century B.C.",
      "-1500",
      "1st century",
      "18th-19th centuries",
      "1800 to 1900",
      "War of 1812",
      "Civil War, 1861-1865",
      "20th century",
      "1939-1945",
      "World War, 1939-1945 (June 6)",
      "1944",
      "1944 June 6",
  };
  Utf8MarcRecordClass r;
  struct Keyed {
    std::string form;
    std::string text;
  };
  std::vector<Keyed> keyed;
  // The forms are worked out once and then reordered with their texts.
  for (const std::string& t : chronological) keyed.push_back({r.SfdSortingFormY(t), t});
  // A fixed seed makes every run shuffle the same way.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 5; ++round) {
    // Shuffling before each sort keeps the sort from merely keeping the input order. Any two equal
    // forms would stay in shuffled order, so the test in effect needs every form to differ.
    std::shuffle(keyed.begin(), keyed.end(), rng);
    // A plain string comparison, so the order comes from the forms alone. For example,
    // "00000000C8499" files ahead of "00009500D…" because '0' < '9'.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.form < b.form; });
    std::vector<std::string> sorted;
    for (const Keyed& k : keyed) sorted.push_back(k.text);
    EXPECT_EQ(sorted, chronological);
  }
}

}  // namespace
