/*
 * Checks that the hex helper builds and links by turning one byte into two digits.
 */
#include <gtest/gtest.h>
#include "common/utli_misc_non_utf8.h"
TEST(Smoke, Hex) { EXPECT_EQ(UtliMiscNonUtf8::StringToHex("\x01"), "01"); }
