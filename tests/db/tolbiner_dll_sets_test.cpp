// TolbinerDllClass6 without a database: set numbers, the set stack, properties and the
// argument checks of parameter binding.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace {

// Cast from unsigned, the value wraps into a negative 32-bit number; error numbers such as the
// missing-text one below are this base plus an offset.
constexpr std::int32_t kBase = static_cast<std::int32_t>(0x80040000u);

// Runs fn and returns the error it raises; fails the test when it raises none.
platform::Error raised(const std::function<void()>& fn) {
  // Only platform::Error is caught, so any other exception escapes and fails the test on its own.
  try {
    fn();
  } catch (const platform::Error& e) {
    return e;
  }
  // When fn raises nothing, the returned error has number 0, so the caller's number checks fail as
  // well and the failure is reported twice.
  ADD_FAILURE() << "no error raised";
  return platform::Error(0, "", "");
}

// A fresh object accepts only set 0; set 1 is refused with number 380, source TolbinDLL and the
// value in parentheses.
TEST(TolbinerDllSets, NewObjectAcceptsSetZeroAndRejectsSetOne) {
  TolbinerDllClass6 layer;
  layer.setResultSet(0);
  EXPECT_EQ(layer.ResultSet(), 0);
  const auto e = raised([&] { layer.setResultSet(1); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "TolbinDLL");
  EXPECT_EQ(e.description(), "Invalid value for ResultSet property (1)");
}

TEST(TolbinerDllSets, CheckResultSetAnswersFalseWhenNotArmed) {
  TolbinerDllClass6 layer;
  // Set 0 answers true, while 3 and -1 answer false on an object that has done no other work.
  EXPECT_TRUE(layer.CheckResultSet(0));
  EXPECT_FALSE(layer.CheckResultSet(3));
  EXPECT_FALSE(layer.CheckResultSet(-1));
}

// Capacity starts at 0 and grows in steps of ten: pushes 1 to 10 leave it at 10, and push 11
// raises it to 20.
TEST(TolbinerDllSets, StackGrowsByTenAndPopsInReverseOrder) {
  TolbinerDllClass6 layer;
  EXPECT_EQ(layer.StackCapacity(), 0);
  for (int i = 1; i <= 11; ++i) {
    layer.PushResultSet();
    EXPECT_EQ(layer.StackCapacity(), i <= 10 ? 10 : 20) << "push " << i;
  }
  EXPECT_EQ(layer.StackTop(), 11);
  // Every pushed set was set 0, so each pop makes 0 current again, and eleven pops bring the top
  // back to 0.
  for (int i = 11; i >= 1; --i) {
    layer.PopResultSet();
    EXPECT_EQ(layer.ResultSet(), 0);
  }
  EXPECT_EQ(layer.StackTop(), 0);
}

// Popping an empty stack does not raise; the top drops to -1 and set 0 becomes current.
TEST(TolbinerDllSets, PopOnEmptyStackMakesSetZeroCurrent) {
  TolbinerDllClass6 layer;
  layer.PopResultSet();
  EXPECT_EQ(layer.ResultSet(), 0);
  EXPECT_EQ(layer.StackTop(), -1);
}

TEST(TolbinerDllSets, TraceOnGetFillsTheDefaultFileName) {
  TolbinerDllClass6 layer;
  // Reading TraceOn on a new object fills the default file name, which the next line reads back.
  EXPECT_FALSE(layer.TraceOn());
  EXPECT_EQ(layer.TraceFileName(), "c:\\temp\\log.log");
  layer.setTraceFileName("trace.log");
  layer.setTraceOn(true);
  EXPECT_TRUE(layer.TraceOn());
  EXPECT_EQ(layer.TraceFileName(), "trace.log");
}

TEST(TolbinerDllSets, IsRetrievalAndVersion) {
  TolbinerDllClass6 layer;
  EXPECT_FALSE(layer.IsRetrieval());
  layer.setIsRetrieval(true);
  EXPECT_TRUE(layer.IsRetrieval());
  const std::string version = layer.Version();
  // The version string has exactly three dot-separated parts; the string itself goes into the
  // failure message.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

TEST(TolbinerDllSets, ExecuteWithoutTextRaisesWithoutConnecting) {
  TolbinerDllClass6 layer;
  layer.setDSN("NoSuchSource");
  // The missing-text check runs before any connection attempt, so the unknown DSN never matters
  // and the object stays unconnected.
  const auto e = raised([&] { layer.ExecuteSQL(0); });
  EXPECT_EQ(e.number(), kBase + 0x3F0);
  EXPECT_EQ(e.source(), "TolbinDLL");
  EXPECT_EQ(e.description(), "No SQLString supplied");
  EXPECT_FALSE(layer.Connected());
  // The inner method makes the same check: empty text with a null statement handle gives the same
  // number.
  EXPECT_EQ(raised([&] { layer.MyExecuteSQL("", SQL_NULL_HANDLE, false); }).number(), kBase + 0x3F0);
}

// Both fetch calls return quietly when there is no connection, and neither connects.
TEST(TolbinerDllSets, GetNextRowWhileNotConnectedDoesNothing) {
  TolbinerDllClass6 layer;
  layer.GetNextRow(5);
  layer.GetNextRowScroll(1, 0);
  EXPECT_FALSE(layer.Connected());
}

// Describes one refused BindParameter call: its three arguments and the exact description it must
// raise.
struct BindCase {
  std::int16_t sequence, inOut, valueType;
  std::string description;
};

// Sequence 0 is refused, in/out 1 and 2 are refused while 4 passes, and value types 9 and 0 are
// refused.
TEST(TolbinerDllParameters, BindParameterRefusesBadArguments) {
  const BindCase cases[] = {
      {0, 4, 1, "Invalid value for Sequence property in BindParameter (0); must be 1 or higher"},
      {1, 1, 1, "Invalid value for Input/Output property in BindParameter (1); only output allowed"},
      {1, 2, 1, "Invalid value for Input/Output property in BindParameter (2); only output allowed"},
      {1, 4, 9, "Invalid value for ValueType property in BindParameter (9); must be character (1)"},
      {1, 4, 0, "Invalid value for ValueType property in BindParameter (0); must be character (1)"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh object, so a pending count of 0 shows that the refused bind left
    // nothing behind.
    TolbinerDllClass6 layer;
    const auto e = raised([&] { layer.BindParameter(c.sequence, c.inOut, c.valueType, std::string("x")); });
    EXPECT_EQ(e.number(), 380) << c.description;
    EXPECT_EQ(e.description(), c.description);
    EXPECT_EQ(layer.PendingParameterCount(), 0) << c.description;
  }
}

TEST(TolbinerDllParameters, BindParameterGrowsThePendingList) {
  TolbinerDllClass6 layer;
  // Binding sequence 3 makes the list three long with room for 8; sequence 10 makes it ten long
  // with room for 15. The count follows the highest sequence bound.
  layer.BindParameter(3, 4, 1, std::string("abc"));
  EXPECT_EQ(layer.PendingParameterCapacity(), 8);
  EXPECT_EQ(layer.PendingParameterCount(), 3);
  layer.BindParameter(10, 4, 4, 7);
  EXPECT_EQ(layer.PendingParameterCapacity(), 15);
  EXPECT_EQ(layer.PendingParameterCount(), 10);
  // Sequence 2 falls inside the list, so the count stays at 10.
  layer.BindParameter(2, 4, 12, std::string("x"));
  EXPECT_EQ(layer.PendingParameterCount(), 10);
}

TEST(TolbinerDllParameters, BindParameterRefusesCharacterValuesOver256) {
  TolbinerDllClass6 layer;
  // A character value of 256 characters binds; 257 raises 380 and leaves the list at one entry.
  layer.BindParameter(1, 4, 1, std::string(256, 'a'));
  EXPECT_EQ(raised([&] { layer.BindParameter(2, 4, 1, std::string(257, 'a')); }).number(), 380);
  EXPECT_EQ(layer.PendingParameterCount(), 1);
}

// Input binds refuse sequences below 1, but unlike output binds they take a 10000-character text;
// sequence 2 makes the list two long.
TEST(TolbinerDllParameters, InputParametersNeedSequenceOneOrAbove) {
  TolbinerDllClass6 layer;
  EXPECT_EQ(raised([&] { layer.BindInputText(0, "x"); }).number(), 380);
  EXPECT_EQ(raised([&] { layer.BindInputInteger(-1, 5); }).number(), 380);
  layer.BindInputText(2, std::string(10000, 'x'));
  EXPECT_EQ(layer.PendingParameterCount(), 2);
}

TEST(TolbinerDllBlocks, RowsPerFetchChecksItsRange) {
  TolbinerDllClass6 layer;
  // Values above 25 are refused, but 40000 raises number 6 while 26 raises 380.
  EXPECT_EQ(raised([&] { layer.setRowsPerFetch(40000); }).number(), 6);
  // More rows than the block buffers hold are refused.
  EXPECT_EQ(raised([&] { layer.setRowsPerFetch(26); }).number(), 380);
  layer.setRowsPerFetch(25);
  EXPECT_EQ(layer.RowsPerFetch(), 0);  // the current set is 0
}

}  // namespace
