// TolbinerClass7 searches: headings, subdivisions, bibliographic headings, URLs and standard
// numbers (SQLite always, PostgreSQL when its test server is configured).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "reader_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Column;
using sampledb::Dialect;

// Fixture for the search tests below, each run once per dialect in the instantiation; heading()
// seeds the HEADING table and firstColumns() drains a result set.
class ReaderSearch : public ReaderTest {
 protected:
  // Inserts one HEADING row whose HEADING_TYPE is always "p" and whose OPACBIBS and STAFFBIBS are
  // 1, so the tests vary only the id, normalized text, references and index type.
  void heading(std::int32_t id, const std::string& normal, const std::string& staffrefs, bool nullRefs = false,
               const std::string& indexType = "S") {
    std::vector<Column> columns{{"HEADING_ID", id},
                                {"INDEX_TYPE", indexType},
                                {"HEADING_TYPE", std::string("p")},
                                {"NORMAL_HEADING", normal},
                                {"OPACBIBS", 1},
                                {"STAFFBIBS", 1}};
    // With nullRefs the STAFFREFS column is left out of the insert, which the heading tests count
    // as a NULL reference, distinct from an empty string.
    if (!nullRefs) columns.push_back({"STAFFREFS", staffrefs});
    loader().InsertRow("HEADING", columns);
  }
  // Column 1 of every row of the set.
  std::vector<std::string> firstColumns(TolbinerClass7& reader, std::int16_t set) {
    // Reads rows with GetNextRow until it returns false, so the set is exhausted afterwards; rows
    // come back in database order, which is why several callers sort the result.
    std::vector<std::string> values;
    while (reader.GetNextRow(set)) values.push_back(reader.CurrentRow(1));
    return values;
  }
};
// Every TEST_P of ReaderSearch runs once against SQLite and once against PostgreSQL, with
// dialectName naming each instance.
INSTANTIATE_TEST_SUITE_P(Sample, ReaderSearch, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL), dialectName);

using Ids = std::vector<std::string>;

// QuoteCodeList treats each character as one code: a single code is quoted alone, and several
// become a parenthesized IN list. LikePattern escapes the LIKE wildcards and the escape character
// itself, then appends its second argument unescaped.
TEST(ReaderSearchText, QuoteCodeList) {
  EXPECT_EQ(TolbinerClass7::QuoteCodeList("S"), "'S'");
  EXPECT_EQ(TolbinerClass7::QuoteCodeList("pq"), "('p', 'q')");
  // The blank is a code like any other and gets its own quoted entry.
  EXPECT_EQ(TolbinerClass7::QuoteCodeList("S N"), "('S', ' ', 'N')");
  // An apostrophe code is doubled inside its quotes, giving four apostrophes in all.
  EXPECT_EQ(TolbinerClass7::QuoteCodeList("'"), "''''");
  // Trace: "%" becomes "\%", "_" becomes "\_", the trailing backslash becomes two, and the
  // appended "%" stays a wildcard.
  EXPECT_EQ(TolbinerClass7::LikePattern("50% a_b\\", "%"), "50\\% a\\_b\\\\%");
}

// BuildIndexCodeList turns a tag and subfield code into INDEX_CODE literals. A four-character tag
// passes through whatever the code, a three-character tag gets the upper-cased code appended, and
// "*" expands to the codes for that tag. For authorities the tag's leading "0" becomes "A", so 010
// with a gives A10A.
TEST(ReaderSearchText, IndexCodesOfStandardNumbers) {
  struct Case {
    bool authority;
    std::string tag, code, expected;
  };
  // The "*" rows show per-tag lists: 019 and 028 expand to one code and so are quoted bare, while
  // authority 035 yields only A35A although the bibliographic 035 list has three codes.
  const Case cases[] = {
      {false, "020A", "", "020A"},
      {true, "035Z", "q", "035Z"},
      {false, "020", "a", "020A"},
      {false, "035", "9", "0359"},
      {false, "245", "a", "245A"},
      {false, "010", "*", "('010A', '010Z')"},
      {false, "019", "*", "019A"},
      {false, "020", "*", "('020A', '020Z')"},
      {false, "022", "*", "('022A', '022Y', '022Z')"},
      {false, "024", "*", "('024A', '024Z')"},
      {false, "028", "*", "028A"},
      {false, "035", "*", "('035A', '035Z', '0359')"},
      {true, "010", "a", "A10A"},
      {true, "010", "z", "A10Z"},
      {true, "035", "a", "A35A"},
      {true, "010", "*", "('A10A', 'A10Z')"},
      {true, "035", "*", "A35A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TolbinerClass7::BuildIndexCodeList(c.authority, c.tag, c.code), c.expected) << c.tag << c.code;
  // Error numbers are offsets from kBase, and each case pairs a number with its exact message.
  struct Bad {
    bool authority;
    std::string tag, code;
    std::int32_t number;
    std::string text;
  };
  // With an empty tag, an empty code reports the subfield-code error and a given code reports the
  // tag error. Bibliographic 245 accepts "a" but not "*", and authority 020, and authority 035
  // with z, are rejected as combinations.
  const Bad bad[] = {
      {false, "", "", kBase + 0x40B, "Invalid value for subfield code"},
      {false, "", "a", kBase + 0x40A, "Invalid value for tag"},
      {false, "245", "*", kBase + 0x3FE,
       "Invalid combination of StandardNumberSubfieldCode and StandardNumberTag properties"},
      {true, "020", "a", kBase + 0x3FE, "Invalid combination of tag and subfield code"},
      {true, "035", "z", kBase + 0x3FE, "Invalid combination of tag and subfield code"},
  };
  for (const auto& b : bad) {
    const auto e = raised([&] { TolbinerClass7::BuildIndexCodeList(b.authority, b.tag, b.code); });
    EXPECT_EQ(e.number(), b.number) << b.tag << b.code;
    EXPECT_EQ(e.description(), b.text);
  }
}

// SearchHeading is called with text, set, truncation, the include-bibliographic-only flag, index
// types and heading type; a set of 0 comes back as a number of at least 1.
TEST_P(ReaderSearch, SearchHeadingStatementAndRows) {
  heading(1, "ABC", "x");
  heading(2, "ABCD", "y");
  heading(3, "ABX", "z");
  heading(4, "ABCE", "", false);
  heading(5, "ABCF", "", true);
  heading(6, "ABCG", "w", false, "N");
  auto reader = makeReader();
  std::int16_t set = 0;
  // Lower-case "abc" still finds the upper-case normalized headings, and heading type "*" adds no
  // HEADING_TYPE condition to the statement.
  reader->SearchHeading("abc", set, true, false, "S", "*");
  EXPECT_GE(set, 1);
  // Concatenating 'X' with STAFFREFS gives NULL for a NULL reference and 'X' for an empty one, so
  // both fail the inequality in either dialect; the heading text is bound as a parameter, not
  // inlined.
  EXPECT_EQ(reader->Layer().SQLString(),
            "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS, STAFFREFS FROM " +
                db->prefix() +
                "HEADING WHERE  NORMAL_HEADING LIKE ? ESCAPE '\\' AND INDEX_TYPE = 'S' AND 'X' || STAFFREFS != 'X'");
  // Truncated ABC matches rows 1 and 2 by prefix; row 3 is ABX, rows 4 and 5 lack references, and
  // row 6 has index type N.
  auto ids = firstColumns(*reader, set);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (Ids{"1", "2"}));  // NULL and empty STAFFREFS excluded
  // Including bibliographic-only headings: column 7 reads Y or N.
  std::int16_t again = set;
  // Passing an existing set number reuses it. An empty index-type list drops that filter, so row 6
  // joins rows 4 and 5, which appear only because the fourth argument is true.
  reader->SearchHeading("ABC", again, true, true, "", "p");
  EXPECT_EQ(again, set);
  std::map<std::string, std::string> refs;
  while (reader->GetNextRow(set)) refs[reader->CurrentRow(1)] = reader->CurrentRow(7);
  EXPECT_EQ(refs, (std::map<std::string, std::string>{{"1", "Y"}, {"2", "Y"}, {"4", "N"}, {"5", "N"}, {"6", "Y"}}));
  // Exact match and two index types.
  reader->SearchHeading("ABC", set, false, true, "SN", "*");
  EXPECT_NE(reader->Layer().SQLString().find(" AND INDEX_TYPE IN ('S', 'N')"), std::string::npos);
  EXPECT_EQ(firstColumns(*reader, set), Ids{"1"});
  // A set argument of -1 is left unchanged, and the test then reads the match, row 6, from the set
  // the previous search used.
  std::int16_t current = -1;
  reader->SearchHeading("ABCG", current, false, true, "N", "");
  EXPECT_EQ(current, -1);
  EXPECT_EQ(firstColumns(*reader, set), Ids{"6"});
  // The empty-heading check fires even though the set already exists.
  const auto e = raised([&] { reader->SearchHeading("", set, true, true, "", ""); });
  EXPECT_EQ(e.number(), kBase + 0x415);
  EXPECT_EQ(e.description(), "No Heading supplied");
}

// The search text is normalized so that "Smith, John" matches SMITH JOHN, and a trailing blank
// survives. The prefix must then be followed by a blank: rows 2, 4 and 5 match, while row 1
// (nothing after JOHN) and row 3 (JOHNSON) do not. The % in row 4 is data, so rows 4 and 5 match
// alike.
TEST_P(ReaderSearch, TrailingBlankLimitsTheMatchToWholeWords) {
  heading(1, "SMITH JOHN", "x");
  heading(2, "SMITH JOHN A", "x");
  heading(3, "SMITH JOHNSON", "x");
  heading(4, "SMITH JOHN 50% OFF", "x");
  heading(5, "SMITH JOHN 50X OFF", "x");
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->SearchHeading("Smith, John ", set, true, true, "", "");
  auto ids = firstColumns(*reader, set);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (Ids{"2", "4", "5"}));
  // Without the trailing blank the prefix SMITH JOHN matches all five rows, JOHNSON included.
  reader->SearchHeading("Smith, John", set, true, true, "", "");
  EXPECT_EQ(firstColumns(*reader, set).size(), 5u);
}

// Heading and subdivision ID searches put the number straight into the SQL text and return the
// stored display column byte for byte, including the subfield delimiter.
TEST_P(ReaderSearch, NumberSearchesDecodeTheDisplayColumn) {
  auto l = loader();
  l.InsertRow("AUTH_HEADING", {{"AUTH_ID", 9}, {"HEADING_ID_POINTER", 123}, {"HEADING_ID_POINTEE", 0},
                               {"REFERENCE_TYPE", std::string("A")},
                               {"DISPLAY_HEADING", std::string("Caf\xC3\xA9 \x1F" "a")}});
  l.InsertRow("AUTH_HEADING", {{"AUTH_ID", 8}, {"HEADING_ID_POINTER", 123}, {"HEADING_ID_POINTEE", 0},
                               {"REFERENCE_TYPE", std::string("A")}, {"DISPLAY_HEADING", std::string("Other")}});
  l.InsertRow("BIB_HEADING", {{"BIB_ID", 4}, {"HEADING_ID", 123}, {"DISPLAY_HEADING", std::string("M\xC3\xBCller")}});
  l.InsertRow("AUTH_SUBDIVISION", {{"AUTH_ID", 3}, {"SUBDIV_ID_POINTER", 77}, {"DISPLAY_SUBDIV", std::string("History")}});
  auto reader = makeReader();
  std::int16_t set = 0;
  // The leading zero is kept as typed. Rows are ordered by AUTH_ID, so AUTH_ID 8 comes before 9
  // although 9 was inserted first.
  reader->SearchHeadingIDAuth("0123", set);
  EXPECT_NE(reader->Layer().SQLString().find("HEADING_ID_POINTER = 0123 ORDER BY AUTH_ID"), std::string::npos);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "8");
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(2), "Caf\xC3\xA9 \x1F" "a");
  std::int16_t bibs = 0;
  // A set of 0 gets a fresh number, different from the authority set that still holds rows.
  reader->SearchHeadingIDBib("123", bibs);
  EXPECT_NE(bibs, set);
  ASSERT_TRUE(reader->GetNextRow(bibs));
  EXPECT_EQ(reader->CurrentRow(2), "M\xC3\xBCller");
  reader->SearchSubdivIDAuth("77", set);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(2), "History");
  // A trailing blank, a leading blank or a letter each fails the numeric check; no trimming is
  // done first.
  for (std::string bad : {"123 ", " 1", "1a"}) {
    const auto e = raised([&] { reader->SearchHeadingIDAuth(bad, set); });
    EXPECT_EQ(e.number(), kBase + 0x42E) << bad;
    EXPECT_EQ(e.description(), "Heading ID is not numeric");
  }
  // An empty ID gives a different error from a non-numeric one.
  auto e = raised([&] { reader->SearchHeadingIDBib("", set); });
  EXPECT_EQ(e.number(), kBase + 0x42D);
  EXPECT_EQ(e.description(), "No Heading ID supplied");
  e = raised([&] { reader->SearchSubdivIDHeading("x", set, true); });
  EXPECT_EQ(e.description(), "Subdivision ID is not numeric");
}

// Covers subdivision searches by subject system code and URL searches against ELINK_INDEX.
TEST_P(ReaderSearch, SubdivisionsAndUrls) {
  auto l = loader();
  l.InsertRow("SUBDIVISION", {{"SUBDIV_ID", 1}, {"SUBDIV_TYPE", std::string("x")},
                              {"NORMAL_SUBDIV", std::string("HISTORY")}, {"AUTHORIZED", std::string("Y")},
                              {"HEADING_TYPE", std::string("a")}});
  l.InsertRow("SUBDIVISION", {{"SUBDIV_ID", 2}, {"SUBDIV_TYPE", std::string("x")},
                              {"NORMAL_SUBDIV", std::string("HISTORY 20TH CENTURY")}, {"AUTHORIZED", std::string("N")},
                              {"HEADING_TYPE", std::string("a")}});
  l.InsertRow("ELINK_INDEX", {{"RECORD_ID", 5}, {"RECORD_TYPE", std::string("B")},
                              {"LINK", std::string("http://x.org/a_b?q='1'")}});
  l.InsertRow("ELINK_INDEX", {{"RECORD_ID", 6}, {"RECORD_TYPE", std::string("B")},
                              {"LINK", std::string("http://x.org/aXb")}});
  auto reader = makeReader();
  std::int16_t set = 0;
  // The arguments are subject system code, subdivision text, set, truncation, a flag and a
  // subdivision type. With the fifth argument true, both the authorized and the unauthorized
  // HISTORY rows match as prefixes.
  reader->SearchSubdiv("a", "History", set, true, true, "x");
  auto ids = firstColumns(*reader, set);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (Ids{"1", "2"}));
  // With the fifth argument false, only row 1, whose AUTHORIZED is Y, is returned.
  reader->SearchSubdiv("a", "History", set, true, false, "");
  EXPECT_EQ(firstColumns(*reader, set), Ids{"1"});
  EXPECT_EQ(raised([&] { reader->SearchSubdiv("", "x", set, true, true, ""); }).description(),
            "No subject system code supplied");
  // A two-character system code fails with the plain number 380, not an offset from kBase.
  EXPECT_EQ(raised([&] { reader->SearchSubdiv("ab", "x", set, true, true, ""); }).number(), 380);
  EXPECT_EQ(raised([&] { reader->SearchSubdiv("a", "", set, true, true, ""); }).description(),
            "No Subdivision supplied");

  // SearchUrl replaces -1 with a new set number, unlike SearchHeading above.
  std::int16_t url = -1;
  reader->SearchUrl("http://x.org/a_b", url, true);  // "_" matches itself only
  EXPECT_GE(url, 1);
  EXPECT_EQ(firstColumns(*reader, url), Ids{"5"});
  // An exact URL containing apostrophes and a question mark still finds row 5.
  reader->SearchUrl("http://x.org/a_b?q='1'", url, false);
  EXPECT_EQ(firstColumns(*reader, url), Ids{"5"});
  EXPECT_EQ(raised([&] { reader->SearchUrl("", url, false); }).number(), kBase + 0x430);
}

// SearchBibHeading chooses the INDEX_CODE list from the tag argument. The expected strings are
// list prefixes, so only their leading codes are checked.
TEST_P(ReaderSearch, BibliographicHeadingCategories) {
  auto l = loader();
  l.InsertRow("BIB_INDEX", {{"BIB_ID", 1}, {"INDEX_CODE", std::string("6500")},
                            {"NORMAL_HEADING", std::string("CATS")}, {"DISPLAY_HEADING", std::string("Cats")}});
  l.InsertRow("BIB_INDEX", {{"BIB_ID", 2}, {"INDEX_CODE", std::string("2450")},
                            {"NORMAL_HEADING", std::string("CATS AND DOGS")},
                            {"DISPLAY_HEADING", std::string("Cats and dogs")}});
  auto reader = makeReader();
  std::int16_t set = 0;
  const std::string subjects = "('600H', '610H', '611H', '630H', '6500'";
  const std::string titles = "('2100', '2110'";
  const std::string series = "('1300', '2400', '400H'";
  const std::string corporate = "('110H', '111H'";
  // Tags 440, 830 and the word SERIES share one list, and 5 and 020 get the same list as 110.
  const std::pair<std::string, std::string> cases[] = {
      {"650", subjects}, {"245", titles}, {"440", series}, {"830", series}, {"SERIES", series},
      {"110", corporate}, {"5", corporate}, {"020", corporate}, {"100", "('100H', '400H'"}};
  for (const auto& [tag, list] : cases) {
    reader->SearchBibHeading(tag, "10", "Cats", set, true);
    EXPECT_NE(reader->Layer().SQLString().find(" AND INDEX_CODE IN " + list), std::string::npos) << tag;
  }
  // Column 1 is BIB_ID, column 2 reads 650 although the stored code is 6500, and column 4 is the
  // display heading. Row 2 is not found because its 2450 code is outside the subject list, even
  // though CATS AND DOGS starts with CATS.
  reader->SearchBibHeading("650", "_0", "Cats", set, true);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "1");
  EXPECT_EQ(reader->CurrentRow(2), "650");
  EXPECT_EQ(reader->CurrentRow(4), "Cats");
  EXPECT_FALSE(reader->GetNextRow(set));
  // An empty heading reuses the one stored by the last search, so Cats is searched again among the
  // title codes and the truncated match finds CATS AND DOGS.
  reader->SearchBibHeading("245", "10", "", set, true);  // the stored heading again
  EXPECT_EQ(firstColumns(*reader, set), Ids{"2"});
  EXPECT_EQ(reader->BibHeading(), "Cats");
  // A 160-character normalized heading searches its first 150.
  reader->SearchBibHeading("650", "_0", std::string(160, 'a'), set, false);
  EXPECT_EQ(reader->BibHeadingNormalized(), std::string(150, 'A'));
  // A fresh reader has no stored heading, so an empty heading is an error here; an empty tag and
  // an empty second argument each have their own number.
  auto fresh = makeReader();
  std::int16_t zero = 0;
  EXPECT_EQ(raised([&] { fresh->SearchBibHeading("", "10", "x", zero, true); }).number(), kBase + 0x42B);
  EXPECT_EQ(raised([&] { fresh->SearchBibHeading("650", "", "x", zero, true); }).number(), kBase + 0x42C);
  EXPECT_EQ(raised([&] { fresh->SearchBibHeading("650", "10", "", zero, true); }).description(),
            "No BibliographicHeading supplied");
  EXPECT_EQ(raised([&] { fresh->setBibHeading(""); }).description(), "Invalid value for BibHeading property");
}

// Standard-number searches normalize the number according to the tag, then match BIB_INDEX or
// AUTH_INDEX rows whose INDEX_CODE is in the list built for the tag and code.
TEST_P(ReaderSearch, StandardNumbers) {
  auto l = loader();
  auto index = [&](std::int32_t id, const std::string& code, const std::string& normal) {
    l.InsertRow("BIB_INDEX", {{"BIB_ID", id}, {"INDEX_CODE", code}, {"NORMAL_HEADING", normal},
                              {"DISPLAY_HEADING", std::string("shown ") + normal}});
  };
  index(1, "020A", "12345 X");
  index(2, "020Z", "12345");
  index(3, "020A", "12345 (PBK.)");
  index(4, "035A", "12345");
  index(5, "022A", "1234 5679");
  index(6, "035A", "O'B1");
  index(7, "035A", "A_1");
  index(8, "035A", "AB1");
  l.InsertRow("AUTH_INDEX", {{"AUTH_ID", 9}, {"INDEX_CODE", std::string("A10A")},
                             {"NORMAL_HEADING", std::string("N 79021164")}, {"DISPLAY_HEADING", std::string("n 79021164")}});
  auto reader = makeReader();
  std::int16_t set = 0;
  // The hyphen is dropped and the letter upper-cased, giving 12345 X, and the exact search finds
  // only row 1, not 12345 (PBK.).
  reader->SearchBibStandardNumber("020", "*", "12-345 x", set, false);
  EXPECT_EQ(reader->StandardNumberNormalized(), "12345 X");
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "1");
  EXPECT_EQ(reader->CurrentRow(2), "020A");
  EXPECT_EQ(reader->CurrentRow(3), "shown 12345 X");
  EXPECT_FALSE(reader->GetNextRow(set));

  // The 020 "*" list reaches the 020Z row 2 exactly, and truncation on 020A finds rows 1 and 3.
  // 035 drops the parenthesized prefix, 022 turns its hyphen into a blank, and the underscore in
  // A_1 matches only itself, so AB1 is not found.
  const struct {
    std::string tag, code, number;
    bool truncated;
    std::string normalized;
    Ids ids;
  } cases[] = {
      {"020", "*", "12345", false, "12345", {"2"}},
      {"020", "a", "12345", true, "12345", {"1", "3"}},
      {"035", "a", "(OCoLC)12345", false, "12345", {"4"}},
      {"022", "a", "1234-5679", false, "1234 5679", {"5"}},
      {"035", "a", "O'B1", false, "O'B1", {"6"}},
      {"035", "a", "A_1", true, "A_1", {"7"}},
  };
  // SearchStandardNumber takes a record type first; "B" here and "book" below both search the
  // bibliographic index.
  for (const auto& c : cases) {
    reader->SearchStandardNumber("B", c.tag, c.code, c.number, set, c.truncated, false);
    EXPECT_EQ(reader->StandardNumberNormalized(), c.normalized) << c.number;
    auto ids = firstColumns(*reader, set);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.number;
  }
  // The properties alone, flags ignored.
  reader->setStandardNumberTag("020");
  reader->setStandardNumberSubfieldCode("A");
  // The subfield code is stored lower-cased.
  EXPECT_EQ(reader->StandardNumberSubfieldCode(), "a");
  reader->setStandardNumber("12345");
  reader->setStandardNumberIsTruncated(true);
  reader->SearchStandardNumber("book", "", "", "", set, false, false);
  EXPECT_EQ(firstColumns(*reader, set).size(), 2u);  // 020A: 1 and 3
  std::int16_t authority = 0;
  // Authority 010 with "*" searches A10A and A10Z, and the exact match shows the number normalized
  // to the stored N 79021164; column 2 again shows the three-digit tag.
  reader->SearchAuthStandardNumber("010", "*", "n 79021164", authority, false);
  ASSERT_TRUE(reader->GetNextRow(authority));
  EXPECT_EQ(reader->CurrentRow(1), "9");
  EXPECT_EQ(reader->CurrentRow(2), "010");

  // Errors in the order the search meets them.
  auto fresh = makeReader();
  std::int16_t none = 0;
  // The record type is checked before the tag is stored, so StandardNumberTag stays empty after
  // this error.
  auto e = raised([&] { fresh->SearchStandardNumber("X", "020", "a", "1", none); });
  EXPECT_EQ(e.number(), kBase + 0x42A);
  EXPECT_EQ(fresh->StandardNumberTag(), "");
  e = raised([&] { fresh->SearchStandardNumber("B", "02", "a", "1", none); });
  EXPECT_EQ(e.description(), "Invalid value for StandardNumberTag property");
  e = raised([&] { fresh->SearchStandardNumber("B", "020", "ab", "1", none); });
  EXPECT_EQ(e.description(), "Invalid value for StandardNumberSubfieldCode property");
  e = raised([&] { fresh->SearchStandardNumber("B", "020", "a", "", none); });
  EXPECT_EQ(e.description(), "No StandardNumber supplied");
  // A number made only of hyphens normalizes to nothing and raises a message distinct from the
  // empty-input one.
  e = raised([&] { fresh->SearchStandardNumber("B", "020", "a", "---", none); });
  EXPECT_EQ(e.description(), "No StanadrdNumber supplied");
}

// The heading search prepares its statement once and binds the text, so 1000 further searches with
// two alternating texts add no prepared statements. The last pass, i = 999, searches ABC and finds
// row 1.
TEST_P(ReaderSearch, RepeatedHeadingSearchesPrepareOneStatement) {
  heading(1, "ABC", "x");
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->SearchHeading("ABC", set, true, false, "", "");
  const auto prepared = reader->Layer().StatementsPrepared();
  for (int i = 0; i < 1000; ++i) reader->SearchHeading(i % 2 ? "ABC" : "ABD", set, true, false, "", "");
  EXPECT_EQ(reader->Layer().StatementsPrepared(), prepared);
  EXPECT_EQ(firstColumns(*reader, set), Ids{"1"});
}

}  // namespace

namespace {

using namespace dbtest;

// The call-number tests run once per dialect, like ReaderSearch.
class ReaderCallNumbers : public ReaderTest {};
INSTANTIATE_TEST_SUITE_P(Sample, ReaderCallNumbers, ::testing::Values(sampledb::Dialect::SQLite,
                                                                      sampledb::Dialect::PostgreSQL),
                         dialectName);

TEST_P(ReaderCallNumbers, TypesOnTheSixDefaults) {
  // Dropping CALL_NO_TYPE makes setCallNumberType fall back to its built-in codes.
  write("DROP TABLE " + db->prefix() + "CALL_NO_TYPE;");
  auto reader = makeReader();
  // Names are matched without regard to case. A leading 7 introduces a code, so 7DDC gives 1; full
  // names and the CAM forms map to letters, and "*" passes through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"lcc", "0"}, {"LCC", "0"}, {"7DDC", "1"}, {"NLM", "2"},    {"NAL", "n"},    {"National Agricultural Library", "n"},
      {"SuDoc", "3"}, {"c", "c"}, {"CAM ME", "b"}, {"Canadian", "c"}, {"CAM MA", "m"}, {"Other", "8"}, {"*", "*"}};
  for (const auto& [value, type] : cases) {
    reader->setCallNumberType(value);
    EXPECT_EQ(reader->CallNumberType(), type) << value;
  }
  // An unknown digit and an empty string both fail with 380.
  for (std::string bad : {"5", ""}) {
    const auto e = raised([&] { reader->setCallNumberType(bad); });
    EXPECT_EQ(e.number(), 380) << bad;
    EXPECT_EQ(e.description(), "Invalid value for CallNumberType property");
  }
  reader->setCallNumberType("1");
  // A failed set still leaves the rejected value in the property, so the type must be set again to
  // recover.
  EXPECT_EQ(raised([&] { reader->setCallNumberType("7xyz"); }).number(), 380);
  EXPECT_EQ(reader->CallNumberType(), "7xyz");
  reader->setCallNumberType("1");
  EXPECT_EQ(reader->CallNumberType(), "1");
}

TEST_P(ReaderCallNumbers, TypesFromTheDatabaseTable) {
  auto reader = makeReader();
  // With the table present, the value is looked up in its CALL_NO_CODE column.
  reader->setCallNumberType("DDC");  // the sample's CALL_NO_CODE, matched exactly
  EXPECT_EQ(reader->CallNumberType(), "1");
  // A $2 code is lower-cased and compared exactly: the sample's codes are upper case.
  EXPECT_EQ(raised([&] { reader->setCallNumberType("7LC"); }).number(), 380);
  EXPECT_EQ(reader->CallNumberType(), "7lc");
}

// Stores three holdings whose normalized call numbers come from Utf8MarcRecordClass under type 0,
// the same form the reader computes for its search text.
TEST_P(ReaderCallNumbers, SearchKeepsATrailingBlankOfTheCallNumber) {
  Utf8MarcRecordClass normalizer;
  auto l = loader();
  std::int32_t id = 300;
  for (std::string display : {"QA76 .A1", "QA76", "QA761 .B2"}) {
    auto h = stored(holdingsRecord(std::to_string(++id), "1"));
    h.displayCallNumber = display;
    h.normalizedCallNumber = normalizer.NormalizeCallNumber(display, "0");
    l.Store(h);
  }
  auto reader = makeReader();
  std::int16_t set = 0;
  // The trailing blank survives normalization, so truncated "QA76 " finds 301 but not 302, which
  // ends at QA76, nor 303, QA761. Column 3 is the display call number.
  reader->SearchCallNumber("0", "QA76 ", set, true, false, false, false);
  EXPECT_EQ(reader->CallNumberNormalized(), "QA   76 ");
  std::vector<std::string> rows;
  while (reader->GetNextRow(set)) rows.push_back(reader->CurrentRow(1) + " " + reader->CurrentRow(3));
  EXPECT_EQ(rows, (std::vector<std::string>{"301 QA76 .A1"}));
  // Setting the sixth argument true adds 302, whose call number is QA76 with nothing after it.
  reader->SearchCallNumber("0", "QA76 ", set, true, false, true, false);
  rows.clear();
  while (reader->GetNextRow(set)) rows.push_back(reader->CurrentRow(1));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"301", "302"}));
  // Native search of the display form, any type.
  reader->SearchCallNumber("*", "QA761", set, true, true, false, false);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "303");
  auto fresh = makeReader();
  std::int16_t zero = 0;
  // An empty number is checked before the type. With a number but no type the error is kBase +
  // 0x401, and blanks alone normalize to nothing.
  EXPECT_EQ(raised([&] { fresh->SearchCallNumber("", "", zero, false, false, false, false); }).description(),
            "No CallNumber supplied");
  EXPECT_EQ(raised([&] { fresh->SearchCallNumber("", "QA76", zero, false, false, false, false); }).number(),
            kBase + 0x401);
  EXPECT_EQ(raised([&] { fresh->SearchCallNumber("0", "   ", zero, false, false, true, false); }).description(),
            "No (normalized) CallNumber supplied");
}

}  // namespace

namespace {

// ExecutePrepared keeps one result set per SQL text and binds its inputs as parameters, while
// StatementsExecuted and StatementsPrepared count the reader's work.
TEST_P(ReaderSearch, PreparedStatementsKeepOneSetPerTextAndBindTheirValues) {
  heading(1, "O'HARA", "A");
  heading(2, "CAF\xC3\x89 NOIR", "R");
  heading(3, "ZEBRA", "");
  auto reader = makeReader();
  const std::string byKey = "SELECT HEADING_ID, STAFFREFS, RAWTOHEX(NORMAL_HEADING) FROM " + db->prefix() +
                            "HEADING WHERE NORMAL_HEADING = ?";
  const std::string byId = "SELECT NORMAL_HEADING FROM " + db->prefix() + "HEADING WHERE HEADING_ID = ?";
  EXPECT_EQ(reader->StatementsExecuted(), 0);
  const std::int16_t first = reader->ExecutePrepared(byKey, {SqlInput(std::string("O'HARA"))});
  const auto prepared = reader->StatementsPrepared();
  const auto executed = reader->StatementsExecuted();
  // Alternating texts: each keeps its own set and its prepared statement.
  for (int i = 0; i < 10; ++i) {
    // The same SQL text run with a new value returns the set number of its first execution.
    const std::int16_t set = reader->ExecutePrepared(byKey, {SqlInput(std::string("CAF\xC3\x89 NOIR"))});
    EXPECT_EQ(set, first);
    ASSERT_TRUE(reader->GetNextRow(set));
    EXPECT_EQ(reader->CurrentRow(set, 1), "2");
    // Search type 0: the hexadecimal column comes back as it was selected.
    EXPECT_EQ(reader->CurrentRow(set, 3), UtliMiscNonUtf8::StringToHex("CAF\xC3\x89 NOIR"));
    // A different text gets its own set, so the two can be interleaved without overwriting each
    // other's rows.
    const std::int16_t other = reader->ExecutePrepared(byId, {SqlInput(std::int32_t{1})});
    EXPECT_NE(other, first);
    ASSERT_TRUE(reader->GetNextRow(other));
    EXPECT_EQ(reader->CurrentRow(other, 1), "O'HARA");
  }
  // Only byId is newly prepared in the loop, and each of the ten passes executes two statements,
  // which makes 20.
  EXPECT_EQ(reader->StatementsPrepared(), prepared + 1);
  EXPECT_EQ(reader->StatementsExecuted(), executed + 20);
  // An apostrophe is text, not SQL.
  const std::int16_t set = reader->ExecutePrepared(byKey, {SqlInput(std::string("O'HARA"))});
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(set, 2), "A");
  EXPECT_FALSE(reader->GetNextRow(set));
}

}  // namespace
