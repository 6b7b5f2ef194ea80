// The printer stand-in: a fixed-pitch measurer, replaceable by a front end or a test.
#include <gtest/gtest.h>

#include "platform/printer.h"

namespace {

TEST(Printer, FixedPitchMeasuresOctets) {
  platform::FixedPitchPrinter p(96);
  EXPECT_EQ(p.PrintableWidth(), 96);
  EXPECT_EQ(p.TextWidth("abc de"), 6);
  EXPECT_EQ(p.TextWidth(""), 0);
  p.setColumns(40);
  EXPECT_EQ(p.Columns(), 40);
  EXPECT_EQ(p.PrintableWidth(), 40);
}

TEST(Printer, InstallAndRestore) {
  EXPECT_EQ(platform::printer().PrintableWidth(), 80);
  platform::FixedPitchPrinter narrow(10);
  platform::TextMeasurer* previous = platform::setPrinter(&narrow);
  EXPECT_EQ(&platform::printer(), &narrow);
  EXPECT_EQ(platform::setPrinter(nullptr), &narrow);
  EXPECT_EQ(&platform::printer(), previous);
}

}  // namespace
