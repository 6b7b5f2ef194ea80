#include <gtest/gtest.h>

#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;

namespace {

TEST_F(RulexTest, SeverityFilterDropsOnlyWhenBothAreBelow) {
  RulexClassUtf8 r;
  r.setMinimumSeverityLevel1(1);
  r.setMinimumSeverityLevel2(1);
  A::reportError(r, -1, 0, 3, "245", "kept 0:3");
  A::reportError(r, -1, 0, 0, "245", "dropped 0:0");
  A::reportError(r, -1, 1, 0, "245", "kept 1:0");
  A::reportChange(r, -2, 0, 0, "245", "dropped change");
  ASSERT_EQ(r.ErrorMessageCount(), 2);
  EXPECT_EQ(r.ChangeMessageCount(), 0);
  r.setErrorMessage(1);
  EXPECT_EQ(r.ErrorMessageText(), "kept 1:0");

  RulexClassUtf8 zero;  // construction levels 0 keep 0:0
  A::reportError(zero, -55, 0, 0, "", "x");
  EXPECT_EQ(zero.ErrorMessageCount(), 1);
}

TEST_F(RulexTest, ErrorListGrowsByTenAndKeepsItsEntries) {
  RulexClassUtf8 r;
  for (int i = 1; i <= 10; ++i) A::reportError(r, static_cast<std::int16_t>(i), 1, 1, "100", "m" + std::to_string(i));
  EXPECT_EQ(A::errorMax(r), 10);
  A::reportError(r, 11, 1, 1, "100", "m11");
  EXPECT_EQ(A::errorMax(r), 20);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(A::errorEntry(r, i).Text, "m" + std::to_string(i));
}

TEST_F(RulexTest, SelectionReadsTheEntryAndRejectsOutsideTheList) {
  RulexClassUtf8 r;
  const platform::Error empty = raised([&] { r.setErrorMessage(0); });
  EXPECT_EQ(empty.number(), 380);
  EXPECT_EQ(empty.source(), "Rulex");
  EXPECT_EQ(empty.description(), "Invalid value (0) for ErrorMessage property (max of -1)");

  A::reportError(r, 512, 5, 9, "24", "");
  r.setErrorMessage(0);
  EXPECT_EQ(r.ErrorMessageText(), "No message for test #512");
  EXPECT_EQ(r.ErrorMessageTag(), "24 ");
  EXPECT_EQ(r.ErrorMessageRuleNumber(), 512);
  EXPECT_EQ(r.ErrorMessageSeverityCode1(), 5);
  EXPECT_EQ(r.ErrorMessageSeverityCode2(), 9);
  A::reportError(r, -43, 1, 1, "2450", "");
  r.setErrorMessage(1);
  EXPECT_EQ(r.ErrorMessageTag(), "245");
  EXPECT_EQ(r.ErrorMessageText(), "No message for test #-43");

  const platform::Error past = raised([&] { r.setErrorMessage(2); });
  EXPECT_EQ(past.description(), "Invalid value (2) for ErrorMessage property (max of 1)");
  EXPECT_EQ(r.ErrorMessage(), 1);  // the selection stays
  EXPECT_EQ(r.ErrorMessageTag(), "245");

  A::reportChange(r, -7, 1, 1, "005", "");
  r.setChangeMessage(0);
  EXPECT_EQ(r.ChangeMessageText(), "No message for change #-7");
  EXPECT_EQ(raised([&] { r.setChangeMessage(-1); }).description(),
            "Invalid value (-1) for ChangeMessage property (max of 0)");
}

}  // namespace
