#pragma once
// The order of a record's messages: by tag (octet by octet), then offset, as reported.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "validate/rulex_class_utf8.h"

namespace validation {

// A tag of at most seven octets as a number in the order of the tags: its octets from the top,
// its length last.
inline std::uint64_t messageTagKey(const std::string& tag) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 7; ++i) key = key << 8 | (i < tag.size() ? static_cast<unsigned char>(tag[i]) : 0u);
  return key << 8 | tag.size();
}

// Stable sort of entries 1..last by tag (octet by octet), then offset. A list in order stays as
// it is; one with short tags is sorted by keys and its entries moved once.
inline void sortMessages(std::vector<ValidationMessage>& list, std::int16_t last) {
  if (last < 2) return;
  const auto first = list.begin() + 1, end = list.begin() + 1 + last;
  auto before = [](const ValidationMessage& a, const ValidationMessage& b) {
    const int c = a.Tag.compare(b.Tag);
    if (c != 0) return c < 0;
    return a.Offset < b.Offset;
  };
  if (std::is_sorted(first, end, before)) return;
  if (!std::all_of(first, end, [](const ValidationMessage& m) { return m.Tag.size() <= 7; })) {
    std::stable_sort(first, end, before);
    return;
  }
  struct Key {
    std::uint64_t tag;
    std::int16_t offset;
    std::int16_t at;
  };
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(last));
  for (std::int16_t k = 0; k < last; ++k)
    keys.push_back({messageTagKey(first[k].Tag), first[k].Offset, k});
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.offset < b.offset;
  });
  std::vector<ValidationMessage> sorted;
  sorted.reserve(keys.size());
  for (const Key& key : keys) sorted.push_back(std::move(first[key.at]));
  std::move(sorted.begin(), sorted.end(), first);
}

}  // namespace validation
