/*
 * Checks that comErrorNumber maps 1000 to one fixed 32-bit error value.
 */
#include <gtest/gtest.h>
#include "platform/error.h"
TEST(Smoke, ErrorNumber) { EXPECT_EQ(platform::comErrorNumber(1000), static_cast<std::int32_t>(0x800403E8u)); }
