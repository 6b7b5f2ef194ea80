// The publisher comparison: comparison forms, word lists, two-name and list comparisons.

#include <gtest/gtest.h>

#include "marc/utf8_marc_record_class.h"
#include "verify/compare_publisher_statements.h"

namespace {

using namespace ComparePublisherStatements1;
using DorvStuffCleanup490Publisher::PublisherStatementsMatch;

FixedPoint4 percent(std::int64_t units) { return FixedPoint4::FromUnits(units); }

TEST(PublisherComparison, ComparisonFormsJoinLettersAndDropElisions) {
  Utf8MarcRecordClass r;
  struct Case {
    std::string name;
    std::string form;
  } cases[] = {{"L'Harmattan,", "HARMATTAN"},
               {"Harmattan", "HARMATTAN"},
               {"U.S. G.P.O.", "USGPO"},
               {"U S Dept. of Labor", "US DEPT OF LABOR"},
               {"Editions d'Art", "EDITIONS ART"},
               {"Oxford University Press", "OXFORD UNIVERSITY PRESS"}};
  for (const Case& c : cases) EXPECT_EQ(PublisherComparisonForm(r, c.name), c.form) << c.name;
  EXPECT_EQ(PublisherComparisonForm(r, "U.S."), PublisherComparisonForm(r, "U S"));
}

TEST(PublisherComparison, WordListsAreLookedUpAsTheListTextsWouldBe) {
  EXPECT_TRUE(IsStopWord(""));
  EXPECT_TRUE(IsStopWord("THE"));
  EXPECT_TRUE(IsStopWord("&"));
  EXPECT_FALSE(IsStopWord("TH"));
  EXPECT_TRUE(IsCorporateWord("PUB"));  // a prefix of PUBLISHING and others
  EXPECT_TRUE(IsCorporateWord("PUBLISHING"));
  EXPECT_TRUE(IsCorporateWord("UNIVERS"));
  EXPECT_FALSE(IsCorporateWord("PUBLISHINGS"));
  EXPECT_TRUE(IsCorporateWord("CO"));  // whole word
  EXPECT_FALSE(IsCorporateWord("PU"));
  EXPECT_FALSE(IsCorporateWord("[SIC]"));
  EXPECT_TRUE(IsCorporateWord("[sic"));
}

TEST(PublisherComparison, TwoNamesAsTheCasesSay) {
  Utf8MarcRecordClass r;
  struct Case {
    std::string a, b;
    bool match;
    FixedPoint4 score;
  } cases[] = {
      {"UNIVERSITY PRESS OF KANSAS", "UNIVERSITY PRESS", true, percent(1000000)},
      {"UNIVERSITY PRESS", "OXFORD UNIVERSITY PRESS", false, percent(0)},
      {"TEXAS A&M UNIVERSITY PRESS", "TEXAS A & M UNIVERSITY PRESS", true, percent(1000000)},
      {"TEXAS A&M UNIVERSITY PRESS", "TEXAS A &M UNIVERSITY PRESS", true, percent(1000000)},
      {"A & M PRESS", "A&M PRESS", false, percent(0)},  // no blank before the first A
      {"OECD PUBLISHING", "PUB", true, percent(1000000)},
      {"HARPER COLLINS", "HARPER ROW", false, percent(500000)},
      {"SMITH JONES BROWN", "SMITH JONES GREEN", true, FixedPoint4::FromDouble(200.0 / 3.0)},
      {"SMITH", "SMITH X", true, percent(1000000)},
      {"SMITH AB", "SMITH AB", true, percent(1000000)},
      {"SMITH ABC", "SMITH AB", false, percent(500000)},
      {"", "X", false, percent(0)},
  };
  for (const Case& c : cases) {
    FixedPoint4 score;
    EXPECT_EQ(CompareTwoPublishers(c.a, c.b, r, score), c.match) << c.a << " / " << c.b;
    EXPECT_EQ(score.Units(), c.score.Units()) << c.a << " / " << c.b;
  }
  EXPECT_EQ(FixedPoint4::FromDouble(200.0 / 3.0).Units(), 666667);
}

TEST(PublisherComparison, StatementListsAndTheirSpecialCases) {
  Utf8MarcRecordClass r;
  struct Case {
    std::string authority, record, further;
    std::int16_t result;
    FixedPoint4 score;
  } cases[] = {
      {"US DEPT", "USGPO", "", 1, percent(1000000)},
      {"STATUS", "GPO", "", 1, percent(1000000)},
      {"US DEPT", "HARPER", "", 0, percent(0)},
      {"OECD", "ORGANISATION FOR ECONOMIC CO OPERATION", "", 1, percent(1000000)},
      {"ORGANISATION FOR ECONOMIC CO OPERATION", "OECD", "", 1, percent(1000000)},
      {"OECD PUBLISHING", "ORGANISATION FOR ECONOMIC CO OPERATION", "", 0, percent(0)},
      {"AMACOM", "AMERICAN MANAGEMENT ASSOCIATION", "", 1, percent(1000000)},
      {"AMERICAN MANAGEMENT ASSOCIATION", "AMACOM", "", 1, percent(1000000)},
      {"HARPER\nUNIVERSITY PRESS OF KANSAS", "SMITH\nUNIVERSITY PRESS", "", 1, percent(1000000)},
      {"", "ANYTHING", "", -1, percent(0)},
      {"", "ANYTHING", "MORE", -1, percent(0)},
      {"HARPER", "SMITH", "HARPER", 1, percent(1000000)},
      {"HARPER", "", "", 0, percent(0)},
  };
  for (const Case& c : cases) {
    FixedPoint4 score = percent(123);
    EXPECT_EQ(PublisherStatementsMatch(r, c.authority, c.record, c.further, score), c.result)
        << c.authority << " / " << c.record;
    EXPECT_EQ(score.Units(), c.score.Units()) << c.authority << " / " << c.record;
  }
}

}  // namespace
