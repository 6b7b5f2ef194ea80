// Series statement parts for the traced series search.

#include <gtest/gtest.h>

#include "verification_test_support.h"
#include "verify/series_statement.h"

namespace {

TEST(SeriesStatement, TitleNumberingAndResponsibility) {
  struct Case {
    std::string statement, title, numbering, responsibility;
  } cases[] = {
      {d + "aJournal of things ; " + d + "v3", d + "aJournal of things ; ", "3", ""},
      {d + "aHouse document / 98th Congress, 2nd session ; " + d + "vno. 5", d + "aHouse document",
       "no. 5", "/ 98th Congress, 2nd session ; "},
      {d + "aReport : Senate", d + "aReport", "", ": Senate"},
      {d + "aPapers" + d + "xISSN", d + "aPapers", "", ""},
  };
  for (const Case& c : cases) {
    const series_statement::Parts parts = series_statement::SplitSeriesStatement(c.statement, d);
    EXPECT_EQ(parts.Statement, c.title) << c.statement;
    EXPECT_EQ(parts.Numbering, c.numbering) << c.statement;
    EXPECT_EQ(parts.Responsibility, c.responsibility) << c.statement;
  }
}

TEST(SeriesStatement, CongressionalSeriesAndConjunctions) {
  using series_statement::CongressionalSeriesTitle;
  const std::string both = "98TH CONGRESS 2ND SESSION";
  EXPECT_EQ(CongressionalSeriesTitle("HOUSE DOCUMENT", both), "HOUSE DOCUMENT UNITED STATES CONGRESS HOUSE");
  EXPECT_EQ(CongressionalSeriesTitle("SENATE DOCUMENT", both), "SENATE DOCUMENT UNITED STATES CONGRESS SENATE");
  EXPECT_EQ(CongressionalSeriesTitle("REPT", both + " HOUSE SENATE"), "UNITED STATES CONGRESS HOUSE REPORT");
  EXPECT_EQ(CongressionalSeriesTitle("REPORT", both + " SENATE"), "UNITED STATES CONGRESS SENATE REPORT");
  EXPECT_EQ(CongressionalSeriesTitle("REPORT", both), "REPORT");
  EXPECT_EQ(CongressionalSeriesTitle("HOUSE DOCUMENT", "98TH CONGRESS"), "HOUSE DOCUMENT");
  EXPECT_EQ(series_statement::ConjunctionForLanguage("ger"), "UND");
  EXPECT_EQ(series_statement::ConjunctionForLanguage("fre"), "ET");
  EXPECT_EQ(series_statement::ConjunctionForLanguage("eng"), "AND");
}

}  // namespace
