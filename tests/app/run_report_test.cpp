/*
 * Tests the run report and the helpers around it: count and list lines, the whole report text
 * built from a RunReport, run file names and exclusive file creation, the date and SQL that select
 * records, and the reader of record-ID files. Most tests fill a plain struct or call a free
 * function and compare the text it returns with an exact string, usually with CR LF line ends.
 * File tests make their files in a temporary folder through the TempFolderTest helpers writeFile,
 * readFile and path. The selection tests check both the SQL text and, through described, the order
 * and kind of its bound values.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/record_sources.h"
#include "app/run_report.h"
#include "common/test_folder.h"
#include "platform/error.h"
#include "platform/events.h"

namespace {

// The bound values as texts: "i:" integers, "t:" texts.
std::vector<std::string> described(const std::vector<SqlInput>& inputs) {
  // A value holding any other alternative adds no entry, and binary values show only as "b", so a
  // comparison checks the order and kind of the bound values, not binary contents.
  std::vector<std::string> out;
  for (const SqlInput& v : inputs) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) out.push_back("i:" + std::to_string(*i));
    if (const auto* t = std::get_if<std::string>(&v)) out.push_back("t:" + *t);
    if (std::holds_alternative<SqlBinary>(v)) out.push_back("b");
  }
  return out;
}

// The cases show the rule: the count is right-aligned in eight columns, a wider count pushes the
// text right, and a count of zero or below prints nothing unless force is set.
TEST(RunReport, CountLinesAndLists) {
  struct Case {
    std::int64_t count;
    bool force;
    const char* line;
  } cases[] = {
      {0, true, "       0 records read\r\n"},
      {0, false, ""},
      {-3, false, ""},
      {-3, true, "      -3 records read\r\n"},
      {12345, false, "   12345 records read\r\n"},
      {99999999, false, "99999999 records read\r\n"},
      {123456789, false, "123456789 records read\r\n"},  // every digit shows
  };
  for (const Case& c : cases) {
    std::string out;
    TamberCommonRoutines::PrintCountLine(out, c.count, "records read", c.force);
    EXPECT_EQ(out, c.line) << c.count;
  }
  // Each item gets a leading tab and items are joined by CR LF with none after the last; the
  // item's own leading space is kept.
  std::string list;
  TamberCommonRoutines::AddToReportList(list, "B 12");
  TamberCommonRoutines::AddToReportList(list, " 7");
  EXPECT_EQ(list, "\tB 12\r\n\t 7");
}

// No counts are set, yet the report still holds a "0 records read" line, and the error text
// follows two blank lines after it.
TEST(RunReport, EarlyEndHasOnlyTheReadLineAndTheErrorLine) {
  RunReport r;
  r.startTime = "2010-12-07 14:30:05";
  r.endTime = "2010-12-07 14:30:06";
  r.dataSourceName = "DSN";
  r.tableNamePrefix = "main.";
  r.readUserId = "reader";
  r.writeUserId = "cat1";
  r.characterSet = "V";
  r.runErrorText = "Unrecognized record type code: 5";
  EXPECT_EQ(RunReportText(r),
            "**************************************\r\n*\r\n* Basic Corvex\r\n*\r\n"
            "* Run started: 2010-12-07 14:30:05\r\n* Run ended:   2010-12-07 14:30:06\r\n*\r\n"
            "**************************************\r\n\r\nRun performed as test\r\n\r\n"
            "Voyager connection information:\r\n\tData source:       DSN\r\n\tTable name prefix: main.\r\n"
            "\tRead-only UID:     reader\r\n\tVoyager UID:       cat1\r\n\r\nCharacter set: V\r\n\r\n"
            "       0 records read\r\n\r\n\r\nUnrecognized record type code: 5\r\n\r\n");
  // The stamp is year, month, day, a dot, then hour, minute, second, each part after the year
  // padded to two digits: 2010, 12, 7, 14, 30, 5 gives "20101207.143005".
  EXPECT_EQ(RunTimeTexts(2010, 12, 7, 14, 30, 5).stamp, "20101207.143005");
}

TEST(RunReport, OwningLibrariesLineFollowsTheConnectionLines) {
  RunReport r;
  r.writeUserId = "cat1";
  r.owningLibraries = "1 3";
  r.characterSet = "V";
  EXPECT_NE(RunReportText(r).find("\tVoyager UID:       cat1\r\n\tOwning libraries:  1 3\r\n\r\nCharacter set: V"),
            std::string::npos)
      << RunReportText(r);
  // A run that read nothing has no character set to name.
  r.characterSet.clear();
  // With the character set cleared, its line and the blank line after it are gone, so the count
  // line follows the owning-libraries block directly.
  EXPECT_NE(RunReportText(r).find("\tOwning libraries:  1 3\r\n\r\n       0 records read"), std::string::npos)
      << RunReportText(r);
}

// The problems-file line sits straight under the character-set line, and the early-end line comes
// between the count line and the error text.
TEST(RunReport, EarlyEndLineAndProblemsFileLine) {
  RunReport r;
  r.characterSet = "U";
  r.problemsFile = "Corvex.20101207.143005-2.ValidationProblems.txt";
  r.counts.recordsRead = 3;
  r.endNote = EndedEarlyLine("interrupted", 3);
  r.runErrorText = "Error during verification: Object variable not set";
  const std::string text = RunReportText(r);
  EXPECT_NE(text.find("Character set: U\r\nProblems file: Corvex.20101207.143005-2.ValidationProblems.txt\r\n\r\n"
                      "       3 records read\r\n\r\n\r\nRun ended early: interrupted after 3 records read\r\n\r\n"
                      "Error during verification: Object variable not set\r\n\r\n"),
            std::string::npos)
      << text;
  // Only a count of 1 takes the singular "record"; 0 and 3 read "records".
  EXPECT_EQ(EndedEarlyLine("cancelled", 1), "Run ended early: cancelled after 1 record read");
  EXPECT_EQ(EndedEarlyLine("stopped by an error", 0), "Run ended early: stopped by an error after 0 records read");
}

TEST(RunReport, FileNamesJoinTheFolder) {
  struct Case {
    const char* folder;
    const char* name;
  } cases[] = {
      {"D:\\Reports\\", "D:\\Reports\\Corvex.20101207.143005.Report.txt"},
      {"out", "out/Corvex.20101207.143005.Report.txt"},
      {"out/", "out/Corvex.20101207.143005.Report.txt"},
      {"", "Corvex.20101207.143005.Report.txt"},
  };
  // A folder that already ends in a slash or backslash is used as given, any other non-empty
  // folder gets "/", and an empty folder leaves the bare name "Corvex." + stamp + suffix.
  for (const Case& c : cases) EXPECT_EQ(RunFileName(c.folder, "20101207.143005", ".Report.txt"), c.name) << c.folder;
}

class RunFileTest : public TempFolderTest {};

TEST_F(RunFileTest, ANewFileIsNeverOneThatExists) {
  const std::string existing = writeFile("taken.txt", "another run's");
  // errno is cleared first, so the EEXIST checked next can only come from this CreateNewFile call.
  errno = 0;
  EXPECT_EQ(CreateNewFile(existing), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readFile("taken.txt"), "another run's");
  try {
    // EEXIST is turned into a platform::Error numbered 58 whose description names the path;
    // ADD_FAILURE catches a call that returns instead of throwing.
    RaiseCreateError(EEXIST, existing);
    ADD_FAILURE();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 58);
    EXPECT_NE(e.description().find(existing), std::string::npos);
  }
  const std::string fresh = path("fresh.txt");
  std::FILE* file = CreateNewFile(fresh);
  ASSERT_NE(file, nullptr);
  WriteAndClose(file, fresh, "text\r\n");
  EXPECT_EQ(readFile("fresh.txt"), "text\r\n");
}

// The cases cover month and year ends and the leap rule: 2012 and 2000 have a 29 February, 1900
// does not, and the text is "yyyy mm dd" with zero padding.
TEST(SelectionSql, DayAfterTheEndDate) {
  struct Case {
    int y, m, d;
    const char* text;
  } cases[] = {{2009, 12, 31, "2010 01 01"}, {2011, 2, 28, "2011 03 01"}, {2012, 2, 28, "2012 02 29"},
               {2000, 2, 29, "2000 03 01"}, {1900, 2, 28, "1900 03 01"}, {2010, 4, 30, "2010 05 01"},
               {2010, 1, 15, "2010 01 16"}};
  for (const Case& c : cases) {
    int y = c.y, m = c.m, d = c.d;
    DayAfter(y, m, d);
    EXPECT_EQ(SelectionDateText(y, m, d), c.text) << c.y << "-" << c.m << "-" << c.d;
  }
}

// Four flags give fifteen non-empty combinations. T1 drives the select whenever date or operators
// are chosen; otherwise the 035 index T5 or the master T6 does, and each extra table is joined on
// BIB_ID. The end date 2010-12-31 appears as 2011 01 01 because the builder moves it one day on.
TEST(SelectionSql, AllFifteenCombinations) {
  const std::string D =
      "T1.ACTION_DATE BETWEEN TO_DATE('2010 12 01', 'yyyy mm dd') AND TO_DATE('2011 01 01', 'yyyy mm dd')";
  const std::string O = " T1.OPERATOR_ID IN(?, ?)";
  const std::string I = "T5.INDEX_CODE = '035A' AND T5.NORMAL_HEADING LIKE ? ESCAPE '\\'";
  const std::string R = "T6.BIB_ID BETWEEN ? AND ?";
  const std::string H = "main.BIB_HISTORY T1", X = "main.BIB_INDEX T5", M = "main.BIB_MASTER T6";
  const std::string J5 = " T5.BIB_ID = T1.BIB_ID ";
  struct Case {
    bool d, o, i, r;
    std::string sql;
  } cases[] = {
      {1, 0, 0, 0, "SELECT DISTINCT T1.BIB_ID FROM " + H + " WHERE " + D},
      {0, 1, 0, 0, "SELECT DISTINCT T1.BIB_ID FROM " + H + " WHERE " + O},
      {1, 1, 0, 0, "SELECT DISTINCT T1.BIB_ID FROM " + H + " WHERE " + D + " AND " + O},
      {0, 0, 1, 0, "SELECT DISTINCT T5.BIB_ID FROM " + X + " WHERE " + I},
      {1, 0, 1, 0, "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + " WHERE " + D + " AND " + I + " AND " + J5},
      {0, 1, 1, 0, "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + " WHERE " + O + " AND " + I + " AND " + J5},
      {1, 1, 1, 0,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + " WHERE " + D + " AND " + O + " AND " + I + " AND " + J5},
      {0, 0, 0, 1, "SELECT DISTINCT T6.BIB_ID FROM " + M + " WHERE " + R},
      {1, 0, 0, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + M + " WHERE " + D + "  AND " + R + " AND T6.BIB_ID = T1.BIB_ID"},
      {0, 1, 0, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + M + " WHERE " + O + "  AND " + R + " AND T6.BIB_ID = T1.BIB_ID"},
      {1, 1, 0, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + M + " WHERE " + D + " AND " + O + "  AND " + R +
           " AND T6.BIB_ID = T1.BIB_ID"},
      {0, 0, 1, 1,
       "SELECT DISTINCT T5.BIB_ID FROM " + X + ", " + M + " WHERE " + I + "  AND " + R + " AND T6.BIB_ID = T5.BIB_ID"},
      {1, 0, 1, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + ", " + M + " WHERE " + D + " AND " + I + "  AND " + R +
           " AND " + J5 + " AND T6.BIB_ID = T1.BIB_ID"},
      {0, 1, 1, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + ", " + M + " WHERE " + O + " AND " + I + "  AND " + R +
           " AND " + J5 + " AND T6.BIB_ID = T1.BIB_ID"},
      {1, 1, 1, 1,
       "SELECT DISTINCT T1.BIB_ID FROM " + H + ", " + X + ", " + M + " WHERE " + D + " AND " + O + " AND " + I +
           "  AND " + R + " AND " + J5 + " AND T6.BIB_ID = T1.BIB_ID"},
  };
  for (const Case& c : cases) {
    SelectionCriteria s;
    s.byDate = c.d;
    s.byOperators = c.o;
    s.by035 = c.i;
    s.byRange = c.r;
    s.beginYear = 2010, s.beginMonth = 12, s.beginDay = 1;
    s.endYear = 2010, s.endMonth = 12, s.endDay = 31;
    // The expected inputs show the list split on runs of spaces with blanks dropped, so "cat1" and
    // "O'Brien" are bound as texts and the apostrophe never enters the SQL; " 119 " is trimmed and
    // gets "%" for the LIKE.
    s.operatorIds = "  cat1   O'Brien  ";
    s.field035 = " 119 ";
    s.firstId = "1";
    s.lastId = "99999999";
    const SelectionStatement st = BuildSelectionSql(s, "main.");
    EXPECT_EQ(st.sql, c.sql) << c.d << c.o << c.i << c.r;
    EXPECT_TRUE(st.message.empty());
    std::vector<std::string> inputs;
    // Bound values come in clause order: operators, then the 035 text, then the two range IDs as
    // integers.
    if (c.o) inputs.insert(inputs.end(), {"t:cat1", "t:O'Brien"});
    if (c.i) inputs.emplace_back("t:119%");
    if (c.r) inputs.insert(inputs.end(), {"i:1", "i:99999999"});
    EXPECT_EQ(described(st.inputs), inputs) << c.d << c.o << c.i << c.r;
  }
}

TEST(SelectionSql, OneOperatorAndIncompleteCriteria) {
  SelectionCriteria one;
  one.byOperators = true;
  one.operatorIds = " cat1 ";
  // A single operator is matched with "= ?" instead of IN, and an empty prefix leaves the table
  // names bare.
  EXPECT_EQ(BuildSelectionSql(one, "").sql, "SELECT DISTINCT T1.BIB_ID FROM BIB_HISTORY T1 WHERE  T1.OPERATOR_ID = ?");

  struct Case {
    bool o, i, r;
    const char* ops;
    const char* text035;
    const char* first;
    const char* last;
    std::string_view message;
  } cases[] = {
      {0, 0, 0, "", "", "", "", kNotLogicalMessage},
      {1, 0, 0, "   ", "", "", "", kNoOperatorMessage},
      {0, 1, 0, "", "  ", "", "", kNo035Message},
      {0, 0, 1, "", "", "", "9", kBadRangeMessage},
      {0, 0, 1, "", "", "1 ", "9", kBadRangeMessage},
      {0, 0, 1, "", "", "1", "1 OR 1=1", kBadRangeMessage},
      {0, 0, 1, "", "", "1", "99999999999", kBadRangeMessage},
  };
  for (const Case& c : cases) {
    SelectionCriteria s;
    s.byOperators = c.o;
    s.by035 = c.i;
    s.byRange = c.r;
    s.operatorIds = c.ops;
    s.field035 = c.text035;
    s.firstId = c.first;
    s.lastId = c.last;
    const SelectionStatement st = BuildSelectionSql(s, "main.");
    EXPECT_EQ(st.message, c.message);
    EXPECT_TRUE(st.sql.empty());
  }
}

class RecordIdFileTest : public TempFolderTest {};

TEST_F(RecordIdFileTest, LinesLoseLineEndsAndBlanks) {
  RecordIdFile file;
  // Spaces are trimmed and blank or all-space lines dropped for both CR LF and LF ends. The last
  // line needs no line end, and text that is no number still comes through as an ID.
  ASSERT_EQ(file.Open(writeFile("ids.txt", " 12 \r\n\r\n   \n7\nabc\r\n99")), 0);
  std::vector<std::string> ids;
  for (std::string id; file.Next(id);) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"12", "7", "abc", "99"}));
  // Open returns 0 on success, 53 for a missing file and 75 for a folder.
  EXPECT_EQ(file.Open(path("missing.txt")), 53);
  EXPECT_EQ(file.Open(folder_.string()), 75);
  // Leading zeros are accepted and INT64_MAX is the largest value; one more, trailing letters or
  // an empty text give a result that tests false.
  EXPECT_EQ(RecordNumberOf("0012"), 12);
  EXPECT_EQ(RecordNumberOf("9223372036854775807"), INT64_MAX);
  EXPECT_FALSE(RecordNumberOf("9223372036854775808"));
  EXPECT_FALSE(RecordNumberOf("12a"));
  EXPECT_FALSE(RecordNumberOf(""));
}

// A UTF-8 byte-order mark at the start of the file is passed over, as in settings files; the
// same octets anywhere else stay, and a file that only begins like one keeps them.
TEST_F(RecordIdFileTest, AByteOrderMarkAtTheStartIsNoPartOfTheFirstId) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> ids;
  } cases[] = {
      {"mark, CR LF lines", "\xEF\xBB\xBF" "12\r\n7\r\n", {"12", "7"}},
      {"mark, blank first line", "\xEF\xBB\xBF\n 12\n", {"12"}},
      {"mark only", "\xEF\xBB\xBF", {}},
      {"mark on a later line", "12\n\xEF\xBB\xBF" "7\n", {"12", "\xEF\xBB\xBF" "7"}},
      {"two octets of a mark", "\xEF\xBB" "12\n", {"\xEF\xBB" "12"}},
      {"short file", "7", {"7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordIdFile file;
    // The "short file" case checks that a file shorter than a mark opens and reads normally.
    ASSERT_EQ(file.Open(writeFile("bom.txt", c.text)), 0);
    std::vector<std::string> ids;
    for (std::string id; file.Next(id);) ids.push_back(id);
    EXPECT_EQ(ids, c.ids);
  }
}

// A line longer than any ID is listed by its beginning and costs no memory beyond it; the scan of
// an ID file gives up on a stop request (an input that never ends).
TEST_F(RecordIdFileTest, AnOverlongLineIsCutAndTheScanHeedsAStop) {
  RecordIdFile file;
  // The first line is 100000 characters long. The expected IDs show it cut to its first 4096
  // characters with the rest of that line skipped, so the next ID is still "7".
  ASSERT_EQ(file.Open(writeFile("long.txt", std::string(100000, '1') + "\n7\n")), 0);
  std::vector<std::string> ids;
  for (std::string id; file.Next(id);) ids.push_back(id);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], std::string(4096, '1'));
  EXPECT_EQ(ids[1], "7");

  const std::string bad = writeFile("bad.txt", std::string(200000, '1') + "\x01\n");
  // The fault is found even after 200000 ordinary octets and names the line and the character's
  // hex code.
  EXPECT_EQ(IdFileTextFault(bad), "line 1 holds the control character 0x01");
  platform::requestStop();
  // With a stop requested, the same scan returns an empty text instead of the fault.
  EXPECT_EQ(IdFileTextFault(bad), "");
  // The stop is cleared so it does not stay set for the tests that run after this one.
  platform::clearStop();
}

}  // namespace
