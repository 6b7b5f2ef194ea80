#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "validate/validation/message_order.h"

namespace {

// Seeded random lists (entry 0 unused, entries after `last` left alone) come out as the plain
// stable sort by tag and offset leaves them.
TEST(MessageOrder, AsTheStableSortByTagAndOffset) {
  std::mt19937 random(82);
  const std::string tags[] = {"", "1", "10", std::string("10\0", 3), "100", "245", "2450", "650", "A", "\xFF", "abcdefg"};
  for (int round = 0; round < 600; ++round) {
    const bool longTag = round % 5 == 0;
    const auto last = static_cast<std::int16_t>(round % 11 == 0 ? 60 + random() % 10 : random() % 12);
    std::vector<ValidationMessage> list(static_cast<std::size_t>(last) + 3);
    for (std::size_t k = 0; k < list.size(); ++k) {
      list[k].Tag = longTag && k == 2 ? "abcdefgh" : tags[random() % std::size(tags)];
      list[k].Offset = static_cast<std::int16_t>(random() % 3);
      list[k].Text = std::to_string(k);
    }
    if (round % 7 == 0)  // some lists already in order
      std::stable_sort(list.begin() + 1, list.begin() + 1 + last, [](const auto& a, const auto& b) {
        return a.Tag != b.Tag ? a.Tag < b.Tag : a.Offset < b.Offset;
      });
    std::vector<ValidationMessage> expected = list;
    if (last >= 2)
      std::stable_sort(expected.begin() + 1, expected.begin() + 1 + last, [](const auto& a, const auto& b) {
        const int c = a.Tag.compare(b.Tag);
        return c != 0 ? c < 0 : a.Offset < b.Offset;
      });
    validation::sortMessages(list, last);
    std::string got, want;
    for (std::size_t k = 0; k < list.size(); ++k) {
      got += list[k].Tag + "/" + std::to_string(list[k].Offset) + "/" + list[k].Text + " ";
      want += expected[k].Tag + "/" + std::to_string(expected[k].Offset) + "/" + expected[k].Text + " ";
    }
    EXPECT_EQ(got, want) << round;
  }
}

}  // namespace
