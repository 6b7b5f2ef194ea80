/*
 * Tests the UtliMiscNonUtf8 helpers: splitting at a separator, the leap-year rule, copying text
 * into a bounded byte array and SQL string literals. Hex encoding and decoding are checked against
 * the runtime's own parsing of every byte pair. Two UI helpers run against fake text box and
 * cursor objects that record what was done to them. The fakes and the event hook are installed
 * through the platform's setters, and the previous ones are put back at the end of each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace U = UtliMiscNonUtf8;

namespace {

TEST(SplitAtSeparator, SingleSplits) {
  struct Case {
    const char *text, *sep, *head, *rest;
  };
  const Case cases[] = {
      {"abc", ",", "abc", ""}, {",abc", ",", "", "abc"}, {"abc,", ",", "abc", ""},
      {"a, b", ", ", "a", "b"}, {"", ",", "", ""},        {"", "", "", ""},
      {"abc", "", "", "abc"},  {"a||b|c", "||", "a", "b|c"}, {"a|b", "||", "a|b", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text, head = "old";
    // head starts as 'old' to show it is overwritten. An empty separator yields an empty head and
    // leaves the text whole, and an absent separator moves all of the text to head.
    U::SplitAtSeparator(text, head, c.sep);
    EXPECT_EQ(head, c.head) << c.text << " / " << c.sep;
    EXPECT_EQ(text, c.rest) << c.text << " / " << c.sep;
  }
}

TEST(SplitAtSeparator, LoopHandsOutEveryItem) {
  // The empty item between the two commas is still handed out. The loop ends once the rest is
  // empty.
  std::string text = "a,b,,c", head;
  std::vector<std::string> items;
  while (!text.empty()) {
    U::SplitAtSeparator(text, head, ",");
    items.push_back(head);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(Hex, DecodesPairsAsTheRuntimeReadsThem) {
  // A single digit decodes alone, so 'C' gives 12. Decoding stops at the first non-hex character,
  // so 'ZZ' gives a zero byte and '1Z' gives 1. A leading space and a trailing tab are passed
  // over.
  const std::pair<const char*, std::string> cases[] = {
      {"C380", "\xC3\x80"}, {"c380", "\xC3\x80"}, {"4", "\x04"}, {"C", "\x0C"},
      {"ZZ", std::string(1, '\0')}, {"1Z", "\x01"}, {"", ""}, {" 1", "\x01"}, {"A\t", "\x0A"},
  };
  for (const auto& [hex, bytes] : cases) EXPECT_EQ(U::HexToString(hex), bytes) << hex;
  EXPECT_EQ(U::StringToHex(std::string("\x00\x1F\xFF", 3)), "001FFF");
  EXPECT_EQ(U::StringToHex(""), "");
}

TEST(Hex, RoundTripsAllBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string hex = U::StringToHex(all);
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(U::HexToString(hex), all);
}

TEST(Hex, EveryPairOfOctetsDecodesAsTheRuntimeReadsIt) {
  std::string pair(2, ' ');
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      pair[0] = static_cast<char>(a);
      pair[1] = static_cast<char>(b);
      // '&H' plus the pair is the runtime's hex syntax. Its result cut to a byte is the expected
      // decoding for each of the 65536 pairs.
      const auto expected = static_cast<char>(static_cast<std::uint8_t>(platform::Val("&H" + pair)));
      ASSERT_EQ(U::HexToString(pair), std::string(1, expected)) << a << ' ' << b;
    }
}

TEST(IsLeapYear, GregorianRule) {
  const std::pair<int, bool> cases[] = {{2000, true}, {1900, false}, {2004, true}, {2001, false},
                                        {1600, true}, {2100, false}, {0, true},    {-4, true}};
  for (auto [year, leap] : cases) EXPECT_EQ(U::IsLeapYear(year), leap) << year;
}

TEST(StringToByteArray, FillsPadsAndRaisesOutsideBounds) {
  platform::BoundedArray<std::uint8_t> four(0, 3);
  U::StringToByteArray("AB", 4, four);
  EXPECT_EQ(four.items(), (std::vector<std::uint8_t>{0x41, 0x42, 0, 0}));

  platform::BoundedArray<std::uint8_t> three(0, 2);
  try {
    U::StringToByteArray("AB", 4, three);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::kSubscriptOutOfRange);
  }
  EXPECT_EQ(three.items(), (std::vector<std::uint8_t>{0x41, 0x42, 0}));  // written before the error

  platform::BoundedArray<std::uint8_t> none;
  EXPECT_THROW(U::StringToByteArray("A", 1, none), platform::Error);

  // Writing starts at index 0 whatever the lower bound is, so a lower bound of 1 fails at once.
  platform::BoundedArray<std::uint8_t> shifted(1, 4);  // indexes written are 0.. whatever the bounds
  EXPECT_THROW(U::StringToByteArray("A", 2, shifted), platform::Error);

  platform::BoundedArray<std::uint8_t> longText(0, 3);
  // The length only sets padding, so longer text is copied whole.
  U::StringToByteArray("ABCD", 2, longText);  // all copied, nothing padded
  EXPECT_EQ(longText.items(), (std::vector<std::uint8_t>{0x41, 0x42, 0x43, 0x44}));
}

TEST(SqlStringLiteral, QuotesAndSpellsHighBytes) {
  // Outer apostrophes are taken as existing quotes and are not doubled. Bytes from 127 up leave
  // the quoted text and are joined with || as CHR(n).
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "'abc'"},
      {"'abc'", "'abc'"},
      {"\xE9", "''||CHR(233)"},
      {"a\xE9", "'a'||CHR(233)"},
      {"\xE9" "a", "''||CHR(233)||'a'"},
      {"\xE9\xE8", "''||CHR(233)||CHR(232)"},
      {"", "''"},
      {"'", "''"},
      {"\x7F", "''||CHR(127)"},
      {"~", "'~'"},
      {"O'Brien", "'O''Brien'"},        // inner apostrophes are doubled
      {"'it's'", "'it''s'"},
      {"x' OR '1'='1", "'x'' OR ''1''=''1'"},
      {"CHR(65)", "'CHR(65)'"},
  };
  for (const auto& [text, sql] : cases) EXPECT_EQ(U::SqlStringLiteral(text), sql) << text;
}

class FailingTextBox : public platform::TextBox {
 public:
  // Throws on demand to show that SelectAllText copes with a failed read.
  std::string Text() const override {
    if (failReads) throw std::runtime_error("no text");
    return platform::TextBox::Text();
  }
  bool failReads = false;
};

TEST(SelectAllText, SelectsTheWholeText) {
  FailingTextBox box;
  box.setText("hello");
  box.setSelStart(3);
  U::SelectAllText(box);
  EXPECT_EQ(box.SelStart(), 0);
  EXPECT_EQ(box.SelLength(), 5);

  FailingTextBox empty;
  empty.setSelStart(2);
  U::SelectAllText(empty);
  EXPECT_EQ(empty.SelStart(), 2);  // nothing to select

  FailingTextBox failing;
  failing.setSelStart(4);
  failing.setSelLength(4);
  failing.failReads = true;
  EXPECT_NO_THROW(U::SelectAllText(failing));
  EXPECT_EQ(failing.SelStart(), 0);   // still attempted after a failed read
  EXPECT_EQ(failing.SelLength(), 4);  // its length could not be read
}

class CountingCursor : public platform::ScreenCursor {
 public:
  platform::Cursor current() const override { return cursor; }
  // Counts each change so the test can see a redundant call skipped.
  void set(platform::Cursor c) override {
    cursor = c;
    ++sets;
  }
  platform::Cursor cursor = platform::Cursor::Default;
  int sets = 0;
};

TEST(ShowHourglass, ChangesTheCursorOnlyWhenNeeded) {
  CountingCursor cursor;
  auto* previousCursor = platform::setScreenCursor(&cursor);
  std::vector<int> pumpsAtSet;
  int pumps = 0;
  auto previousHook = platform::setEventHook([&] { ++pumps; });

  U::ShowHourglass(true);
  const int afterFirst = pumps;
  // The first call pumped events twice. A second call with the hourglass already shown sets
  // nothing and pumps nothing.
  U::ShowHourglass(true);
  EXPECT_EQ(cursor.sets, 1);
  EXPECT_EQ(afterFirst, 2);
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(cursor.cursor, platform::Cursor::Hourglass);

  // Turning the hourglass off sets the arrow and pumps twice more.
  U::ShowHourglass(false);
  EXPECT_EQ(cursor.cursor, platform::Cursor::Arrow);
  EXPECT_EQ(pumps, 4);

  platform::setEventHook(previousHook);
  platform::setScreenCursor(previousCursor);
}

}  // namespace
