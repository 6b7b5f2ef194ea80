#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/dictionary.h"
#include "platform/error.h"
#include "platform/runtime.h"

using platform::Error;

namespace {

struct ValCase {
  const char* text;
  double value;
};

TEST(Val, ReadsTheNumericPrefix) {
  const ValCase cases[] = {
      {"", 0},          {"abc", 0},         {"12abc", 12},     {" 1 2 3", 123},   {"\t4\n5", 45},
      {"-7.5x", -7.5},  {"+3", 3},          {"1,000", 1},      {"2E3", 2000},     {"2D2", 200},
      {"1e", 1},        {".5", 0.5},        {"&H1F", 31},      {"&hff", 255},     {"&H1Z", 1},
      {"&HZZ", 0},      {"&HFFFF", -1},     {"&H8000", -32768}, {"&H10000", 65536}, {"&O17", 15},
      {"&H 4", 4},      {"&", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(platform::Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Val, WholeNumbersReadAsTheLibraryReadsThem) {
  // Whole numbers of up to 15 digits are read directly; longer ones and the rest by strtod.
  for (const char* text : {"0", "-0", "+0", "007", "-42", "999999999999999", "-999999999999999", "9999999999999999",
                           "12345678901234567890", "9007199254740993", "12.", "-3e2", "1.5"}) {
    const double value = platform::Val(text);
    const double library = std::strtod(text, nullptr);
    EXPECT_EQ(value, library) << text;
    EXPECT_EQ(std::signbit(value), std::signbit(library)) << text;
  }
}

// Whole numbers cut toward zero; a value no integer of the width holds reads as no number.
TEST(Val, WholeNumbersOutOfRangeReadAsZero) {
  const std::pair<const char*, std::int64_t> cases32[] = {
      {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"2147483647.9", 2147483647},
      {"-7.9", -7},  {"x", 0}, {"2147483648", 0}, {"-2147483649", 0}, {"3000000000", 0}, {"1E400", 0},
      {"-1D400", 0}, {"9E99", 0}};
  for (auto [text, value] : cases32) EXPECT_EQ(platform::ValInt32(text), value) << text;
  const std::pair<const char*, std::int64_t> cases64[] = {
      {"3000000000", 3000000000LL}, {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", 0},
      {"1E19", 0}, {"-1E19", 0}, {"1E400", 0}};
  for (auto [text, value] : cases64) EXPECT_EQ(platform::ValInt64(text), value) << text;
}

TEST(CInt, RoundsHalfToEvenAndRaisesOverflow) {
  const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},         {-2.5, -2},
                                          {2.6, 3},   {-0.4, 0},    {32767.4, 32767}, {-32768.0, -32768}};
  for (auto [in, out] : cases) EXPECT_EQ(platform::CInt(in), out) << in;
  for (double bad : {32767.5, -32768.6, 1e9, std::nan("")}) {
    try {
      platform::CInt(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), platform::kOverflow);
    }
  }
}

TEST(Trim, TrimsBlanksOnly) {
  EXPECT_EQ(platform::Trim("  a b  "), "a b");
  EXPECT_EQ(platform::Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(platform::LTrim("  a "), "a ");
  EXPECT_EQ(platform::RTrim("  a "), "  a");
  EXPECT_EQ(platform::Trim("   "), "");
}

TEST(Errors, CarryNumberSourceAndDescription) {
  EXPECT_EQ(platform::comErrorNumber(1000), static_cast<std::int32_t>(0x800403E8u));
  try {
    platform::raiseInvalidProperty("MarcClass", "NormalizationScheme");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), "MarcClass");
    EXPECT_EQ(e.description(), "Invalid value for NormalizationScheme property");
  }
}

TEST(BoundedArray, RaisesSubscriptOutsideItsBounds) {
  platform::BoundedArray<int> a(1, 3);
  a.at(1) = 5;
  EXPECT_EQ(a.at(1), 5);
  EXPECT_THROW(a.at(0), Error);
  EXPECT_THROW(a.at(4), Error);
  platform::BoundedArray<int> none;
  try {
    none.at(0);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), platform::kSubscriptOutOfRange);
  }
}

TEST(Dictionary, KeepsInsertionOrderAndRaisesOnDuplicates) {
  platform::Dictionary<int> d;
  d.Add("b", 1);
  d.Add("a", 2);
  d.Add("c", 3);
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(d.Exists("a"));
  EXPECT_FALSE(d.Exists("A"));
  try {
    d.Add("a", 9);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), platform::kKeyAlreadyExists);
  }
  d.Remove("a");
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(d.Item("c"), 3);
  EXPECT_THROW(d.Remove("zz"), Error);
  EXPECT_EQ(d.Item("new"), 0);  // reading a missing key adds it
  EXPECT_EQ(d.Count(), 3u);
}

TEST(Dictionary, TextModeComparesWithoutCase) {
  platform::Dictionary<std::string> d(platform::CompareMode::Text);
  d.Add("Key", "v");
  EXPECT_TRUE(d.Exists("KEY"));
  EXPECT_THROW(d.Add("kEy", "w"), Error);
  EXPECT_EQ(d.Keys().front(), "Key");  // the first spelling is kept
  EXPECT_THROW(d.setCompareMode(platform::CompareMode::Binary), Error);
  d.RemoveAll();
  d.setCompareMode(platform::CompareMode::Binary);
  d.Add("a", "1");
  d.Add("A", "2");
  EXPECT_EQ(d.Count(), 2u);
}

}  // namespace
