/*
 * Checks the special-test kinds that strip, add or replace text in fields, compare values at
 * positions, validate dates, search text, look values up in list files and judge scripts,
 * languages and subject subdivisions. Most tests load a record, fill the fields-involved list with
 * involveFields, involve or involveAll, and run a kind through test or force. They then read r_'s
 * TestResult, MatchSpecDigestion, messages and RecordModified, together with each entry's Text and
 * Changed. Expected results are the raw numbers r_ returns. The SpecialEditsTest fixture reads
 * texts back with "$" in place of the 0x1F subfield delimiter, so expectations can be written as
 * plain strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "special_kinds_support.h"

// The field-edit, value-comparison, date, text-search, list-file, script, language,
// added-wrapper and subdivision-replacement kinds of the special tests.

namespace {

using special_kinds_test::sf;
using special_kinds_test::with008;
using EditsAccess = RulexClassUtf8TestAccess;

// Extends SpecialKindsTest with readers that show entries and record fields with "$" in place of
// the 0x1F delimiter, and a writer that stores a whole entry list at once.
class SpecialEditsTest : public SpecialKindsTest {
 protected:
  // The texts of the record's fields of the tags, in order, with "$" for the delimiter.
  std::vector<std::string> texts(const std::string& tags) {
    std::vector<std::string> out;
    // The loop runs only if FldMoveTop succeeds and a first FldFindNext matches, so a record with
    // no matching field gives an empty vector. Each later FldFindNext moves to the next match, and
    // tags may be a pattern such as "6XX|880".
    for (bool more = record().FldMoveTop() && record().FldFindNext(tags, ""); more;
         more = record().FldFindNext(tags, "")) {
      // Indicators come first, so a 245 reads "10$a..." here, whereas entryText shows the text
      // without them.
      std::string text = record().FldInd() + record().FldText();
      for (char& c : text)
        if (c == '\x1F') c = '$';
      out.push_back(text);
    }
    return out;
  }
  // Entry i of the fields-involved list, 0 by default, with "$" in place of the delimiter and no
  // indicators.
  std::string entryText(std::size_t i = 0) {
    std::string text = entry(i).Text;
    for (char& c : text)
      if (c == '\x1F') c = '$';
    return text;
  }
  // Copies the list, passes each Text through sf and hands the copy to setFieldsInvolved,
  // replacing whatever entries were there.
  void involveAll(const std::vector<FieldInvolved>& entries) {
    std::vector<FieldInvolved> out = entries;
    for (FieldInvolved& e : out) e.Text = sf(e.Text);
    EditsAccess::setFieldsInvolved(r_, out);
  }
};

// ---- Kind 13 ----

TEST_F(SpecialEditsTest, Kind13RemovesWrapperAroundTheField) {
  load({{"001", "x"}, {"245", "10$a(A history)"}});
  involveFields({"245"});
  // Correcting with "245,()" strips the parentheses from the entry only. The record keeps its
  // wrapped 245, so RecordModified stays 0 and TestResult reads 4.
  force(13, "245,()");
  EXPECT_EQ(entryText(), "$aA history");
  EXPECT_EQ(entry().Changed, 1);
  EXPECT_EQ(r_.DllChangeMessageText(), "Wrapper characters removed from 245 field");
  EXPECT_EQ(r_.DllChangeMessageTag(), "245");
  EXPECT_EQ(r_.TestResult(), 4);
  EXPECT_EQ(r_.RecordModified(), 0);

  // Re-reading the 245 from the record brings back the wrapped text; testing it answers 3 and, as
  // the record check shows, changes nothing.
  involveFields({"245"});
  EXPECT_EQ(test(13, "245,()"), 3);
  EXPECT_EQ(entryText(), "$a(A history)");
  EXPECT_EQ(entry().Changed, 0);
  EXPECT_EQ(texts("245"), std::vector<std::string>{"10$a(A history)"});
}

TEST_F(SpecialEditsTest, Kind13AnswersByWhereTheTagWasSeen) {
  struct Row {
    std::vector<marc_test::IsoField> fields;
    const char* spec;
    std::int16_t expected;
  };
  // Only 001 is involved, so the spec's tag is looked for in the record. Without the Y flag, an
  // unwrapped 245 gives 4 and a missing one gives 5. With Y, the same cases give 3 and 4. A
  // wrapped 245 gives 3.
  const std::vector<Row> rows = {
      {{{"001", "x"}, {"245", "10$aPlain"}}, "245,()", 4},
      {{{"001", "x"}, {"500", "  $aNote"}}, "245,()", 5},
      {{{"001", "x"}, {"245", "10$aPlain"}}, "245,(),Y", 3},
      {{{"001", "x"}, {"500", "  $aNote"}}, "245,(),Y", 4},
      {{{"001", "x"}, {"245", "10$a(Wrapped)"}}, "245,()", 3},  // found in the record
  };
  for (const Row& row : rows) {
    load(row.fields);
    involveFields({"001"});
    EXPECT_EQ(test(13, row.spec), row.expected) << row.spec;
  }
  // Correcting over the record writes every wrapped field.
  load({{"001", "x"}, {"500", "  $a(One)"}, {"500", "  $a(Two)"}});
  involveFields({"001"});
  force(13, "500,(),Y");
  EXPECT_EQ(texts("500"), (std::vector<std::string>{"  $aOne", "  $aTwo"}));
  EXPECT_EQ(r_.RecordModified(), -1);
  EXPECT_EQ(r_.TestResult(), 3);
}

TEST_F(SpecialEditsTest, Kind13CleansTheLastSubfieldOfTheCode) {
  load({{"001", "x"}, {"500", "  $a [ca. 1900] $bz"}});
  involveFields({"500"});
  // With a subfield code only $a is cleaned: the blanks round " [ca. 1900] " go with the brackets,
  // $bz stays, and the message names 500/a instead of the field.
  force(13, "500/a,[]");
  EXPECT_EQ(entryText(), "$aca. 1900$bz");
  EXPECT_EQ(r_.DllChangeMessageText(), "Wrapper characters removed from 500/a");

  // Of two $a subfields only the last, "[]", is cleaned; empty once unwrapped, it is dropped
  // whole, leaving "$aFirst".
  involve("500", "  ", "$aFirst$a[]");
  force(13, "500/a,[]");
  EXPECT_EQ(entryText(), "$aFirst");

  load({{"001", "x0000000001"}});  // 50 octets, the least a record holds
  // The record holds only a 001, so this 500 exists only as an entry, and its last $a, "last", has
  // no wrapper to find.
  involve("500", "  ", "$a[first]$alast");
  EXPECT_EQ(test(13, "500/a,[]"), 4);  // only the last $a is looked at
}

TEST_F(SpecialEditsTest, Kind13RefusesMalformedSpecs) {
  load({{"001", "x"}, {"245", "10$a(A)"}});
  involveFields({"245"});
  // Each spec breaks one rule: a 00X tag, a slash with nothing after it, a single wrapper
  // character, a flag other than Y, and a tag with a letter.
  for (const char* spec : {"005,()", "245/", "245/a,(", "245,(),N", "X45,()"}) {
    EXPECT_EQ(test(13, spec), 5) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
  // The same kind with a sound subfield spec digests to 11 and answers 3 on the wrapped entry.
  EXPECT_EQ(test(13, "245/a,()"), 3);
  EXPECT_EQ(r_.MatchSpecDigestion(), 11);
}

// ---- Kinds 40, 43 and 48 ----

TEST_F(SpecialEditsTest, Kind40ReplacesOrMovesTheSubfield) {
  involve("245", "10", "$aTitle$hmicroform$cby X");
  // The spec names the tag, the subfield to find and its replacement, each code led by "|". With
  // the same code h the subfield is rewritten where it stands, and "_" in the new text becomes a
  // blank.
  force(40, "245,|h,|h[electronic_resource]");
  EXPECT_EQ(entryText(), "$aTitle$h[electronic resource]$cby X");
  EXPECT_EQ(entry().Changed, 1);
  EXPECT_EQ(r_.DllChangeMessageText(), "245 field changed");
  EXPECT_EQ(r_.TestResult(), 5);

  involve("245", "10", "$aTitle$hmicroform$cby X");
  // With a different code the old $h is removed and $kForm is appended after the last subfield.
  force(40, "245,|h,|kForm");
  EXPECT_EQ(entryText(), "$aTitle$cby X$kForm");

  involve("245", "10", "$aTitle$hmicroform");
  // Testing answers 4 when there is a $h to move, and leaves Changed at 0.
  EXPECT_EQ(test(40, "245,|h,|kForm"), 4);
  EXPECT_EQ(entry().Changed, 0);
  // Without a $h the answer is 5; a find code without its "|" is refused outright, with digestion
  // -1.
  involve("245", "10", "$aTitle");
  EXPECT_EQ(test(40, "245,|h,|kForm"), 5);
  EXPECT_EQ(test(40, "245,h,|kForm"), 5);
  EXPECT_EQ(r_.MatchSpecDigestion(), -1);
}

TEST_F(SpecialEditsTest, Kind43ReplacesTextInEverySubfield) {
  // Two 300 entries; only the last is searched and written, as the untouched first entry shows
  // after correcting.
  involveAll({{"300", 0, "  ", 0, "$a1 p."}, {"300", 0, "  ", 0, "$a20 p. ; 5 p.$bill.$a3 p."}});
  EXPECT_EQ(test(43, "300/a,p.,pages"), 4);
  EXPECT_EQ(entry(1).Changed, 0);
  // Testing has answered 4 without writing. Correcting replaces each "p." in every $a but not in
  // $b, so "ill." stays, and a second test answers 3 with nothing left to replace.
  force(43, "300/a,p.,pages");
  EXPECT_EQ(entryText(1), "$a20 pages ; 5 pages$bill.$a3 pages");
  EXPECT_EQ(entryText(0), "$a1 p.");  // the last 300 entry only
  EXPECT_EQ(entry(1).Changed, 1);
  EXPECT_EQ(r_.TestResult(), 5);
  EXPECT_EQ(test(43, "300/a,p.,pages"), 3);

  // A new text holding the old one: the search resumes after it.
  involve("300", "  ", "$a2 p");
  // "p" becomes "pp" once: the inserted text is skipped, so its own "p" is not replaced again.
  force(43, "300/a,p,pp");
  EXPECT_EQ(entryText(), "$a2 pp");

  // Refused: old and new texts equal, an empty old text, an upper-case subfield code, a tag with a
  // letter, and no new text.
  for (const char* spec : {"300/a,p.,p.", "300/a,,x", "300/A,p,x", "3X0/a,p,x", "300/a,p"}) {
    EXPECT_EQ(test(43, spec), 5) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

TEST_F(SpecialEditsTest, Kind48ChangesCodesOnlyWhenCorrecting) {
  struct Row {
    const char* spec;
    const char* expected;
  };
  // Eleven $x subfields follow $a; the spec's number decides how many of them are recoded.
  const std::string text = "$aA$x1$x2$x3$x4$x5$x6$x7$x8$x9$x10$x11";
  // Traced from the rows: 1 recodes the first $x only, 10 the first ten leaving $x11, and 9 all
  // eleven.
  for (const Row& row : {Row{"650,x,1,v", "$aA$v1$x2$x3$x4$x5$x6$x7$x8$x9$x10$x11"},
                         Row{"650,x,9,v", "$aA$v1$v2$v3$v4$v5$v6$v7$v8$v9$v10$v11"},
                         Row{"650,x,10,v", "$aA$v1$v2$v3$v4$v5$v6$v7$v8$v9$v10$x11"}}) {
    involve("650", " 0", text);
    // Testing answers 4 and writes nothing: text, Changed and RecordModified keep their values
    // until force runs.
    EXPECT_EQ(test(48, row.spec), 4) << row.spec;
    EXPECT_EQ(entryText(), text);
    EXPECT_EQ(entry().Changed, 0);
    EXPECT_EQ(r_.RecordModified(), 0);
    force(48, row.spec);
    EXPECT_EQ(entryText(), row.expected) << row.spec;
    EXPECT_EQ(entry().Changed, 1);
    // Correcting marks both the entry and the record as modified, with TestResult 3 afterwards.
    EXPECT_EQ(r_.RecordModified(), -1);
    EXPECT_EQ(r_.TestResult(), 3);
  }
  // With no $x to recode, testing answers 3, and correcting sets TestResult 5 and leaves Changed
  // at 0.
  involve("650", " 0", "$aA$zB");
  EXPECT_EQ(test(48, "650,x,1,v"), 3);
  force(48, "650,x,1,v");
  EXPECT_EQ(r_.TestResult(), 5);
  EXPECT_EQ(entry().Changed, 0);
  // Refused: a count of 0, an upper-case code, a tag with a letter, an empty new code and a
  // missing count.
  for (const char* spec : {"650,x,0,v", "650,X,1,v", "65a,x,1,v", "650,x,1,", "650,x,v"}) {
    EXPECT_EQ(test(48, spec), 5) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

// ---- Kinds 38, 39 and 46 ----

TEST_F(SpecialEditsTest, Kinds38And39CompareValuesAtPositions) {
  // The date text "19901995" is given at position 7, so the spec ranges 07-10 and 11-14 cover 1990
  // and 1995.
  load({{"001", "x"}, {"008", with008(7, "19901995")}});
  involveFields({"008"});
  struct Row {
    std::int16_t kind;
    const char* spec;
    std::int16_t expected;
    std::int16_t digestion;
  };
  // Kind 38 compares two ranges and digests a sound spec to 0. Kind 39 compares one range with a
  // literal, digesting "=" to 1 and "<>" to 6. Traced: 1990 <= 1995 gives 3 and 1990 > 1995 gives
  // 4.
  const std::vector<Row> rows = {
      {38, "008/07-10,008/11-14,<=", 3, 0},
      {38, "008/07-10,008/11-14,>", 4, 0},
      {38, "008/06,008/39,=", 4, 0},
      {38, "008/100-110,008/07-10,=", 5, -1},
      {38, "008/10-07,008/07-10,=", 5, -1},  // a range ending before its start
      {38, "008/07-10,008/11-14,=<", 5, -1},
      {38, "008/07-10,008/50-52,=<", 5, 0},  // refused only once both values exist
      {39, "008/35-37,=,eng", 3, 1},
      {39, "008/35-37,=,fre", 4, 1},
      {39, "008/35-37,<>,", 3, 6},
      {39, "008/35-37,=<,eng", 5, -1},
      {39, "008/37-35,=,eng", 5, -1},
      {39, "245/0,=,x", 5, 1},  // no field
  };
  for (const Row& row : rows) {
    EXPECT_EQ(test(row.kind, row.spec), row.expected) << row.spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), row.digestion) << row.spec;
  }
  // A data field loses its first code; the record's field serves without an entry.
  load({{"001", "x"}, {"020", "  $a 0123456789 (pbk.)"}});
  involveFields({"001"});
  // Positions count from the first digit of $a, so 0-9 read "0123456789". Passing a digestion of 1
  // as test's third argument reads position 3 as "3" just the same.
  EXPECT_EQ(test(39, "020/0-9,=,0123456789"), 3);
  EXPECT_EQ(test(39, "020/3,=,3", 1), 3);
}

TEST_F(SpecialEditsTest, Kind46ComparesSamePositionsWithATolerance) {
  // The spec gives two sources, a start and a length, an operator and an optional tolerance; here
  // 046 $k and $l read 1900 and 1903.
  load({{"001", "x"}, {"005", "19900101000000.0"}, {"008", with008(0, "199001")}, {"046", "  $k1900$l1903"}});
  involveFields({"046"});
  struct Row {
    const char* spec;
    std::int16_t expected;
  };
  for (const Row& row : {Row{"046/k,046/l,1,4,>=,5", 3}, Row{"046/k,046/l,1,4,<=,5", 4},
                         Row{"046/k,046/l,1,4,<=", 3}, Row{"046/k,046/l,1,4,>=,2", 4},
                         Row{"046/k,046/l,1,4,>,3", 3}, Row{"046/k,046/l,1,5,<=", 4},
                         Row{"005,008,3,4,=", 3}, Row{"046/k,500/a,1,4,=", 4}}) {
    EXPECT_EQ(test(46, row.spec), row.expected) << row.spec;
    // Every sound spec in these rows digests to 1, whatever its operator.
    EXPECT_EQ(r_.MatchSpecDigestion(), 1) << row.spec;
  }
  // 64-bit differences of long numbers.
  involve("046", "  ", "$k20250101120000$l20250101120100");
  // Both 14-digit values exceed the 32-bit range and differ by 100: a tolerance of 100 answers 3,
  // one of 99 answers 4.
  EXPECT_EQ(test(46, "046/k,046/l,1,14,>=,100"), 3);
  EXPECT_EQ(test(46, "046/k,046/l,1,14,>=,99"), 4);
  // Refused: a start of 0, a length of 40000, a first source without a subfield code, and the
  // operator "=>".
  for (const char* spec : {"046/k,046/l,0,4,=", "046/k,046/l,1,40000,=", "046,046/l,1,4,=", "046/k,046/l,1,4,=>"}) {
    EXPECT_EQ(test(46, spec), 5) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

// ---- Kinds 41, 42 and 45 ----

TEST_F(SpecialEditsTest, Kind41FindsTextInATagRange) {
  load({{"001", "x"}, {"500", "  $aSee vol. 1."}, {"651", " 0$aOhio$xHistory."}, {"650", " 0$aOHIO$vMaps."}});
  struct Row {
    const char* spec;
    std::int16_t expected;
  };
  // Plain text is matched with its letter case, and "_" stands for a blank. Braced text is matched
  // against a normalized form in which case is folded and subfield boundaries read as blanks, so
  // "{ohio history}" finds "Ohio$xHistory.". The range 600-649 leaves out the 65X fields.
  for (const Row& row : {Row{"6XX,Ohio", 3}, Row{"65X,OHIO", 3}, Row{"600-649,OHIO", 4}, Row{"600-699,{ohio history}", 3},
                         Row{"500,vol._1", 3}, Row{"XXX,Ohio", 4}, Row{"6XX,Ohio,", 4}, Row{"6XX", 4}, Row{"6XXX,Ohio", 4}}) {
    EXPECT_EQ(test(41, row.spec), row.expected) << row.spec;
  }
  // An all-X tag, a trailing comma, a missing text and a four-character tag each answer 4; the
  // missing text is also refused with digestion -1.
  EXPECT_EQ(test(41, "6XX"), 4);
  EXPECT_EQ(r_.MatchSpecDigestion(), -1);
  // Handing in a digestion of -1 turns the same spec's 3 into 4.
  EXPECT_EQ(test(41, "6XX,Ohio", -1), 4);

  load({{"001", "x"}, {"651", " 0$aOHIO."}});
  // Plain "Ohio" misses "OHIO." by case, while braced "ohio" finds it.
  EXPECT_EQ(test(41, "6XX,Ohio"), 4);
  EXPECT_EQ(test(41, "6XX,{ohio}"), 3);
  // A field rewritten between calls is normalized again.
  record().FldFindFirst("651", "");
  record().setFldText(sf("$aIowa."));
  // The braced search reads the new text: "ohio" now misses and "iowa" matches.
  EXPECT_EQ(test(41, "6XX,{ohio}"), 4);
  EXPECT_EQ(test(41, "6XX,{iowa}"), 3);
}

TEST_F(SpecialEditsTest, Kind42ComparesDate1WithTheImprintYear) {
  struct Row {
    const char* date1;
    std::vector<marc_test::IsoField> more;
    std::int16_t expected;
  };
  // Date1 sits at 008/07 and is set against the year in 260 $c, read past a leading "c" and a
  // final period. "19uu" answers 3 against 1900 but 4 against 1995 and "[19--?]". A first 260
  // without $c lets a later one answer, and a 264 alone answers 4.
  const std::vector<Row> rows = {
      {"1995", {{"260", "  $aPlace$c1995."}}, 3},
      {"1995", {{"260", "  $aPlace$bX,$cc1995."}}, 3},
      {"19uu", {{"260", "  $c1995"}}, 4},
      {"19uu", {{"260", "  $c1900"}}, 3},
      {"19uu", {{"260", "  $c[19--?]"}}, 4},
      {"1995", {{"260", "  $aPlace"}, {"260", "  $c1995"}}, 3},
      {"1995", {{"264", " 1$c1995"}}, 4},
  };
  for (const Row& row : rows) {
    std::vector<marc_test::IsoField> fields = {{"001", "x"}, {"008", with008(7, row.date1)}};
    fields.insert(fields.end(), row.more.begin(), row.more.end());
    load(fields);
    EXPECT_EQ(test(42, ""), row.expected) << row.date1;
  }
}

TEST_F(SpecialEditsTest, Kind45JudgesDatesByFormat) {
  load({{"001", "x"}, {"033", "00$b3800"}, {"033", "00$a19991231"}});
  struct Row {
    const char* format;
    const char* value;
    std::int16_t expected;
  };
  // Traced: 1499 and 2101 fail while 1600 and 2100 pass. 29 February passes in 2000 and 1600 but
  // not 1900; with two-digit years it passes for 60 and 00 but not 61. Month 13, month 00, 31
  // April, short values and non-digits fail, and a lower-case format is accepted.
  const std::vector<Row> rows = {
      {"YYYYMMDD", "20000229", 3}, {"YYYYMMDD", "16000229", 3}, {"YYYYMMDD", "21001231", 3},
      {"YYYYMMDD", "19000229", 4}, {"YYYYMMDD", "21010101", 4}, {"YYYYMMDD", "14991231", 4},
      {"YYYYMMDD", "19990431", 4}, {"YYYYMMDD", "1999123", 4},  {"YYMMDD", "600229", 3},
      {"YYMMDD", "610229", 4},     {"YYMMDD", "000229", 3},     {"YY", "42", 3},
      {"YYYY", "1995", 3},         {"YYYY", "199", 4},          {"YYYY", "199a", 4},
      {"YYYYMM", "199913", 4},     {"YYMM", "9900", 4},         {"yyyymmdd", "20000229", 3},
  };
  for (const Row& row : rows) {
    // $a carries a blank on each side and $bx follows, so the date is taken from $a alone with its
    // blanks set aside.
    involve("033", "00", std::string("$a ") + row.value + " $bx");
    EXPECT_EQ(test(45, std::string("033/a,") + row.format), row.expected) << row.format << " " << row.value;
  }
  // The last entry lacks $a: the record's first 033 with $a decides.
  involveAll({{"033", 0, "00", 0, "$a20000230"}, {"033", 0, "00", 0, "$b3800"}});
  // The record's 19991231 is a valid date, so the answer is 3 although the first entry holds
  // 20000230.
  EXPECT_EQ(test(45, "033/a,YYYYMMDD"), 3);
  load({{"001", "x0000000001"}});  // 50 octets, the least a record holds
  // A record with no 033 at all answers 4.
  EXPECT_EQ(test(45, "033/a,YYYYMMDD"), 4);
  // Refused formats answer 4 with digestion -1: an unknown part order, no slash before the
  // subfield code, and a slash in place of the comma.
  for (const char* spec : {"033/a,YYYYDDMM", "033a,YYYY", "033/a/YYYY"}) {
    EXPECT_EQ(test(45, spec), 4) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

// ---- Kinds 47 and 49 ----

TEST_F(SpecialEditsTest, Kind47LooksUpTheValueInAListFile) {
  std::filesystem::create_directories(path("config"));
  r_.setConfigurationFilePath(path("config"));
  // Lines end in CRLF, and an empty line stands before "ger".
  writeFile("config/values.txt", "eng\r\nfre\r\nNew York (State)\r\n\r\nger\r\n");
  load({{"001", "x0000000001"}});  // 50 octets, the least a record holds
  involve("041", "0 ", "$a fre $beng");
  // The $a value " fre " is found with its blanks set aside, and a found value leaves no extra
  // error text.
  EXPECT_EQ(test(47, "041/a,values.txt"), 3);
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 0);

  involve("041", "0 ", "$ager");  // after the empty line
  // A value listed only past the empty line answers 4; the value becomes extra error info, and the
  // error message names 041.
  EXPECT_EQ(test(47, "041/a,values.txt"), 4);
  ASSERT_EQ(r_.ExtraErrorInfoCount(), 1);
  // setExtraErrorInfoNumber picks which extra item ExtraErrorInfoText returns; here the only one,
  // at 0.
  r_.setExtraErrorInfoNumber(0);
  EXPECT_EQ(r_.ExtraErrorInfoText(), "ger");
  EXPECT_EQ(r_.DllErrorMessageTag(), "041");

  // Read once: the same file in another letter case is not read again.
  writeFile("config/values.txt", "ger\n");
  EXPECT_EQ(test(47, "041/a,VALUES.TXT"), 4);
  // The full path of the same file reaches the list already read, so the new "ger" line is still
  // unseen.
  EXPECT_EQ(test(47, "041/a," + path("config/values.txt")), 4);
  // A name with "\\" is a path of its own, found in any letter case.
  std::filesystem::create_directories(path("lists"));
  writeFile("lists/Other.txt", "ger\n");
  std::string name = path("LISTS/other.TXT");
  // Slashes become backslashes so the name counts as a path; its case differs from the file's in
  // both directory and name, and it is still found.
  std::replace(name.begin(), name.end(), '/', '\\');
  EXPECT_EQ(test(47, "041/a," + name), 3);

  // Normalized form: the value as written goes to the extra text.
  involve("651", " 0", "$anew york, state");
  // With the n flag "new york, state" matches "New York (State)", and the digestion is 11.
  EXPECT_EQ(test(47, "651/a,values.txt,n"), 3);
  EXPECT_EQ(r_.MatchSpecDigestion(), 11);
  involve("651", " 0", "$aRio");
  // A normalized value not in the list keeps its written form, "Rio", as extra text.
  EXPECT_EQ(test(47, "651/a,values.txt,n"), 4);
  r_.setExtraErrorInfoNumber(0);
  EXPECT_EQ(r_.ExtraErrorInfoText(), "Rio");

  // A list file saved with a UTF-8 byte-order mark: its first line is a value like the others.
  writeFile("config/marked.txt", "\xEF\xBB\xBF" "eng\r\nfre\r\n");
  involve("041", "0 ", "$aeng");
  EXPECT_EQ(test(47, "041/a,marked.txt"), 3);
  involve("041", "0 ", "$a\xEF\xBB\xBF" "eng");
  // A value carrying the mark's bytes itself does not match, so the mark is not part of the first
  // line's value.
  EXPECT_EQ(test(47, "041/a,marked.txt"), 4);

  // No entry holds the subfield; a missing file lists nothing.
  involve("041", "0 ", "$beng");
  EXPECT_EQ(test(47, "041/a,values.txt"), 4);
  // No entry holds $a, so nothing is looked up: no extra info and no error tag.
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 0);
  EXPECT_EQ(r_.DllErrorMessageTag(), "");
  involve("041", "0 ", "$aeng");
  EXPECT_EQ(test(47, "041/a,missing.txt"), 4);
  // A missing file lists nothing, so "eng" is unlisted and becomes the one extra item.
  EXPECT_EQ(r_.ExtraErrorInfoCount(), 1);
  // Refused specs answer 4 with digestion -1: no slash, no file name, two subfield codes, and a
  // blank name before the flag.
  for (const char* spec : {"041a,values.txt", "041/a,", "041/ab,values.txt", "041/a, ,n"}) {
    EXPECT_EQ(test(47, spec), 4) << spec;
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

TEST_F(SpecialEditsTest, Kind49FindsCharactersOutsideTheLatinSet) {
  const std::string cyrillic = "\xD0\x96";  // U+0416
  // The rows run with output set "U"; the last check shows "M" on the record changing the verdict
  // on the same text.
  r_.setCharacterSetOut("U");
  struct Row {
    std::vector<marc_test::IsoField> fields;
    const char* spec;
    std::int16_t expected;
  };
  // "*" covers all fields. "24X", "X45", "6XX", "100 245" and "245" reach the 245 or 650 of their
  // rows. "XXX" over an 880, "X45" over a 514, and "XX5" and "100 250" over a 245 each answer 4.
  const std::vector<Row> rows = {
      {{{"245", "10$aA " + cyrillic}}, "*", 3},
      {{{"245", "10$aA"}, {"880", "10$6245-01$a" + cyrillic}}, "XXX", 4},
      {{{"245", "10$aCafe\xCC\x81 \xE2\x84\x97 \xCD\x80 \xEF\xB8\xA0"}}, "*", 4},
      {{{"245", "10$a\xCD\xAF"}}, "*", 4},  // U+036F, a combining mark
      // Romanized titles: Latin Extended Additional, modifier letters, the combining marks' supplement.
      {{{"245", "10$aal-\xE1\xB8\xA4" "ay\xC4\x81h al-sha\xCA\xBB" "b\xC4\xAB" "yah"}}, "*", 4},
      {{{"245", "10$aTi\xE1\xBA\xBF" "ng Vi\xE1\xBB\x87t th\xE1\xBB\xB1" "c h\xC3\xA0nh"}}, "*", 4},
      {{{"245", "10$a\xC5\x81\xC3\xB3" "d\xC5\xBA e\xE1\xB7\x84 \xEA\x9E\x8B \xEF\xAC\x81"}}, "*", 4},
      // Quotation marks, dashes and the ellipsis belong to no script.
      {{{"245", "10$a\xE2\x80\x9CHope\xE2\x80\x9D \xE2\x80\x93 a novel\xE2\x80\xA6"}}, "*", 4},
      {{{"245", "10$a\xE2\x80\x9C\xCE\xB4\xE2\x80\x9D"}}, "*", 3},
      {{{"245", "10$a\xCE\xB4 (delta)"}}, "*", 3},
      {{{"245", "10$a\xD7\x90 \xE1\xB8"}}, "*", 3},
      {{{"245", "10$aTi\xE1\xBA\xBF" "ng \xE4\xB8\xAD"}}, "*", 3},
      {{{"245", "10$a" + cyrillic}}, "24X", 3},
      {{{"245", "10$a" + cyrillic}}, "X45", 3},
      {{{"514", "  $a" + cyrillic}}, "X45", 4},
      {{{"650", " 0$a" + cyrillic}}, "6XX", 3},
      {{{"245", "10$a" + cyrillic}}, "XX5", 4},
      {{{"245", "10$a" + cyrillic}}, "100 245", 3},
      {{{"245", "10$a" + cyrillic}}, "100 250", 4},
      {{{"245", "10$a" + cyrillic}}, "245", 3},
      {{{"245", "10$aA title of plain words$bmore of them"}}, "*", 4},
      {{{"245", "10$aA title of plain words$bmore " + cyrillic}}, "*", 3},
      {{{"245", "10$aA title of plain words \xCD$bmore"}}, "*", 4},  // the mark takes the delimiter with it
      // Characters of no script in Latin titles: currency, subscripts and superscripts, letterlike
      // symbols, arrows, mathematical operators; MARC-8's Greek symbols alpha, beta and gamma.
      {{{"245", "10$aPrices in \xE2\x82\xAC and \xE2\x82\xB9"}}, "*", 4},
      {{{"245", "10$aH\xE2\x82\x82O at 10\xE2\x81\xB6 Pa"}}, "*", 4},
      {{{"245", "10$a\xCE\xB2-carotene, \xCE\xB1-helix and \xCE\xB3 rays"}}, "*", 4},
      {{{"245", "10$aBrand\xE2\x84\xA2 \xE2\x84\x96 5 at 20 \xE2\x84\x83"}}, "*", 4},
      {{{"245", "10$a3 \xE2\x88\x92 2 \xE2\x86\x92 1 \xE2\x88\x9E"}}, "*", 4},
      {{{"245", "10$aRoman \xE2\x85\xAB"}}, "*", 4},
      // Greek beyond those three, Arabic, Hebrew, Cyrillic and CJK titles are still reported.
      {{{"245", "10$a\xCE\x99\xCF\x83\xCF\x84\xCE\xBF\xCF\x81\xCE\xAF\xCE\xB1"}}, "*", 3},
      {{{"245", "10$a\xCE\xB2\xCE\xB9\xCE\xB2\xCE\xBB\xCE\xAF\xCE\xBF"}}, "*", 3},
      {{{"245", "10$a\xD8\xA7\xD9\x84\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8"}}, "*", 3},
      {{{"245", "10$a\xD7\xA1\xD7\xA4\xD7\xA8"}}, "*", 3},
      {{{"245", "10$a\xE6\x9D\xB1\xE4\xBA\xAC"}}, "*", 3},
      {{{"245", "10$aPrice \xE2\x82\xAC " + cyrillic}}, "*", 3},
  };
  for (const Row& row : rows) {
    std::vector<marc_test::IsoField> fields = {{"001", "x"}};
    fields.insert(fields.end(), row.fields.begin(), row.fields.end());
    load(fields);
    // The field data is printed on failure so the row's bytes can be told apart.
    EXPECT_EQ(test(49, row.spec), row.expected) << row.spec << " " << ::testing::PrintToString(row.fields.back().data);
  }
  // A MARC-8 record held in UTF-8: its subscript, superscript and Greek-symbol sets are Latin text.
  const std::string marc8Book = "00000nam  2200000 i 4500";
  load({{"001", "x"}, {"245", "10$aH\x1B" "b2\x1BsO, 10\x1Bp6\x1Bs and \x1Bg" "b\x1Bs-carotene"}}, marc8Book);
  EXPECT_EQ(test(49, "*"), 4);
  load({{"001", "x"}, {"245", "10$a\x1B(N\x6C\x1B(B"}}, marc8Book);  // Cyrillic
  EXPECT_EQ(test(49, "*"), 3);
  load({{"001", "x"}, {"245", "10$a" + cyrillic}});
  // The same text judged with the record's output set "M" answers 4 instead of 3.
  record().setCharacterSetOut("M");
  EXPECT_EQ(test(49, "*"), 4);
}

// ---- Kinds 17, 22 and 50 ----

TEST_F(SpecialEditsTest, Kind17TestsTheLanguageOfTheWork) {
  std::filesystem::create_directories(path("config"));
  r_.setConfigurationFilePath(path("config"));
  // A [LanguagesByCode] section maps codes to names; "German, Low" is matched in inverted order,
  // so "Low German" answers 3 and "Low Saxon" 4.
  writeFile("config/codes.cfg", "[LanguagesByCode]\neng=English\nfre=French\nger=German, Low\n");
  struct Row {
    const char* code041;
    const char* language;
    std::int16_t expected;
  };
  // Rows pair 041 $a codes with a 240 $l. "engfre" holds two codes. "French & English" answers 3
  // with fre but 4 with eng. The unlisted xyz answers 3 only with "None", and a two-letter code
  // answers 5.
  for (const Row& row : {Row{"engfre", "English", 3}, Row{"fre", "French & English", 3}, Row{"eng", "French & English", 4},
                         Row{"ger", "Low German", 3}, Row{"ger", "Low Saxon", 4}, Row{"xyz", "None", 3},
                         Row{"xyz", "Old", 4}, Row{"en", "English", 5}}) {
    load({{"001", "x"}, {"008", with008(35, "fre")}, {"041", std::string("0 $a") + row.code041}});
    involve("240", "10", std::string("$aWorks.$l") + row.language);
    EXPECT_EQ(test(17, "240"), row.expected) << row.code041 << " " << row.language;
  }
  // Without 041 the 008 names the language; without $l or the field there is no verdict.
  load({{"001", "x"}, {"008", with008(35, "fre")}});
  involve("240", "10", "$aWorks.$lFrench");
  // Without an 041 the 008's fre is used, and "French" answers 3.
  EXPECT_EQ(test(17, "240"), 3);
  involve("240", "10", "$aWorks.");
  EXPECT_EQ(test(17, "240"), 5);
  // A 130 in place of the 240 gives no verdict, and the spec "24" is refused with digestion -1.
  involve("130", "0 ", "$aWorks.$lFrench");
  EXPECT_EQ(test(17, "240"), 5);
  EXPECT_EQ(test(17, "24"), 5);
  EXPECT_EQ(r_.MatchSpecDigestion(), -1);

  // A code's answer is kept for the object's life.
  writeFile("config/codes.cfg", "[LanguagesByCode]\nfre=Italian\n");
  platform::profile::clearCache();
  involve("240", "10", "$aWorks.$lFrench");
  // The file now maps fre to Italian, yet "French" still answers 3.
  EXPECT_EQ(test(17, "240"), 3);
}

TEST_F(SpecialEditsTest, Kind22AddsWrapperCharacters) {
  struct Row {
    const char* spec;
    const char* text;
    const char* expected;
  };
  // In 245/h a final " /" stays outside the new brackets and a final period goes inside. In 500/a
  // with "()" the slash is wrapped too. A text ending in the closing character gets only the
  // opening one. An already wrapped text after a blank, or a missing subfield, is left alone.
  for (const Row& row : {Row{"245/h,[]", "$aTitle$helectronic resource /$cby X.", "$aTitle$h[electronic resource] /$cby X."},
                         Row{"245/h,[]", "$aTitle$h [electronic resource] /", "$aTitle$h [electronic resource] /"},
                         Row{"245/h,[]", "$aTitle$hmap.", "$aTitle$h[map.]"},
                         Row{"500/a,()", "$aNote /", "$a(Note /)"},
                         Row{"500/a,()", "$aNote)", "$a(Note)"},
                         Row{"500/b,()", "$aNote", "$aNote"}}) {
    involve(std::string(row.spec).substr(0, 3), "10", row.text);
    force(22, row.spec);
    EXPECT_EQ(entryText(), row.expected) << row.spec << " " << row.text;
    // The expected Changed and message come from whether the row's text differs; the message names
    // tag and code from the spec, as in "245/h".
    const bool changed = std::string(row.text) != row.expected;
    EXPECT_EQ(entry().Changed, changed ? 1 : 0);
    EXPECT_EQ(r_.DllChangeMessageText(),
              changed ? "Wrapper characters added to " + std::string(row.spec).substr(0, 3) + "/" + row.spec[4] : "");
  }
  // UTF-8 records judge the whole last character by its category.
  r_.setCharacterSetOut("U");
  // Multi-byte characters are judged whole, so the brackets never land inside a character.
  for (const Row& row : {Row{"245/h,[]", "$aT$hcarte \xC2\xA9", "$aT$h[carte] \xC2\xA9"},
                         Row{"245/h,[]", "$aT$h\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 /", "$aT$h[\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0] /"}}) {
    involve("245", "10", row.text);
    force(22, row.spec);
    EXPECT_EQ(entryText(), row.expected) << row.text;
  }
  // Testing is kind 21's.
  involve("245", "10", "$aTitle$h[map]");
  EXPECT_EQ(test(22, "245/h,[]"), 3);
  // Refused: one wrapper character, no slash, and no comma; force leaves digestion -1.
  for (const char* spec : {"245/h,[", "245h,[]x", "245/h[]x"}) {
    force(22, spec);
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

TEST_F(SpecialEditsTest, Kind50ReplacesTheSubdivisionAndAddsTheGenre) {
  load({{"001", "x"},
        {"650", " 0$6880-01$aRoads$xMaps$zOhio"},
        {"651", " 0$aOhio$vMaps"},
        {"650", " 7$aRoads$vMaps$2fast"},
        {"651", " 0$aOhio"},
        {"880", " 0$6650-01$aRoads$xMaps$zOhio"}});
  involveFields({"650", "651"});
  // The second 650 is appended by hand with the pointer FldPointer gives after FldFindNext, making
  // it entry 2.
  std::vector<FieldInvolved> entries = EditsAccess::fieldsInvolved(r_);
  record().FldFindFirst("650", "");
  record().FldFindNext("650", "");
  entries.push_back({"650", record().FldPointer(), record().FldInd(), 0, record().FldText()});
  EditsAccess::setFieldsInvolved(r_, entries);

  // Testing changes nothing.
  const std::vector<std::string> before = texts("6XX|880");
  // The spec reads code v, old subdivision Maps, new subdivision Cartography and genre Maps.
  // Testing answers 5, digests to 1, and leaves the record, entries and RecordModified as they
  // were.
  EXPECT_EQ(test(50, "v;Maps;Cartography;Maps"), 5);
  EXPECT_EQ(r_.MatchSpecDigestion(), 1);
  EXPECT_EQ(texts("6XX|880"), before);
  EXPECT_EQ(r_.RecordModified(), 0);
  EXPECT_EQ(entry(0).Changed, 0);

  // Correcting turns $xMaps and $vMaps into $vCartography with a final period, passes over the 650
  // with second indicator 7, and changes the linked 880 without adding a period. It also adds a
  // 655 " 0$aMaps." and sets no change message.
  force(50, "v;Maps;Cartography;Maps");
  EXPECT_EQ(entryText(0), "$6880-01$aRoads$vCartography$zOhio.");
  EXPECT_EQ(entryText(1), "$aOhio$vCartography.");
  EXPECT_EQ(entryText(2), "$aRoads$vMaps$2fast");  // second indicator 7
  EXPECT_EQ(entry(2).Changed, 0);
  EXPECT_EQ(r_.RecordModified(), -1);
  EXPECT_EQ(texts("880"), std::vector<std::string>{" 0$6650-01$aRoads$vCartography$zOhio"});
  EXPECT_EQ(texts("655"), std::vector<std::string>{" 0$aMaps."});
  EXPECT_EQ(r_.TestResult(), 5);
  EXPECT_EQ(r_.DllChangeMessageText(), "");
}

// The linked 880 is found with or without a script code in its $6; another occurrence is not.
TEST_F(SpecialEditsTest, Kind50ChangesTheLinked880WithAScriptCode) {
  load({{"001", "x"},
        {"650", " 0$6880-01$aRoads$xMaps$zOhio"},
        {"880", " 0$6650-01/(N$aRoads$xMaps$zOhio"},
        {"880", " 0$6650-02/(N$aRoads$xMaps$zOhio"}});
  involveFields({"650"});
  force(50, "v;Maps;Cartography;Maps");
  EXPECT_EQ(entryText(0), "$6880-01$aRoads$vCartography$zOhio.");
  EXPECT_EQ(texts("880"), (std::vector<std::string>{" 0$6650-01/(N$aRoads$vCartography$zOhio",
                                                    " 0$6650-02/(N$aRoads$xMaps$zOhio"}));
}

TEST_F(SpecialEditsTest, Kind50RemovesTheSubdivisionKeepsAGenreAndDropsDuplicates) {
  load({{"001", "x"}, {"651", " 0$aOhio$vMaps."}, {"651", " 0$aOhio."}, {"655", " 7$aMAPS$2lcgft"}});
  involveFields({"651"});
  // An empty new subdivision removes $vMaps, and a 655 already beginning MAPS, compared without
  // case, keeps the genre from being added again.
  force(50, "v;Maps;;Maps");
  // The entry now reads "$aOhio.", the same as the record's second 651. That 651 is deleted from
  // the record, while the first 651 still shows its old text there.
  EXPECT_EQ(entryText(), "$aOhio.");
  EXPECT_EQ(texts("655"), std::vector<std::string>{" 7$aMAPS$2lcgft"});  // one begins MAPS
  EXPECT_EQ(texts("651"), std::vector<std::string>{" 0$aOhio$vMaps."});     // the duplicate went
  EXPECT_EQ(r_.RecordModified(), -1);

  // Only the 655 is added: the record is still marked changed.
  load({{"001", "x"}, {"651", " 0$aOhio."}});
  involveFields({"651"});
  force(50, "v;Maps;;Maps");
  EXPECT_EQ(texts("655"), std::vector<std::string>{" 0$aMaps."});
  // Adding the 655 alone sets RecordModified to -1, while the entry, already without Maps, stays
  // unchanged.
  EXPECT_EQ(r_.RecordModified(), -1);
  EXPECT_EQ(entry().Changed, 0);

  // Refused: a code other than v, no genre, an empty old subdivision, a two-letter code and only
  // three parts.
  for (const char* spec : {"q;Maps;;Maps", "v;Maps;;", "v;;x;Maps", "vx;Maps;;Maps", "v;Maps;Maps"}) {
    force(50, spec);
    EXPECT_EQ(r_.MatchSpecDigestion(), -1) << spec;
  }
}

}  // namespace
