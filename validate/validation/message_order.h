#pragma once
// The order of a record's messages: by tag (octet by octet), then offset, as reported.

#include <algorithm>
#include <array>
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
// it is; a list of up to 64 entries with short tags is sorted by keys, without allocating, and
// its entries moved along the cycles of the order found.
inline void sortMessages(std::vector<ValidationMessage>& list, std::int16_t last) {
  if (last < 2) return;
  const auto first = list.begin() + 1, end = list.begin() + 1 + last;
  auto before = [](const ValidationMessage& a, const ValidationMessage& b) {
    const int c = a.Tag.compare(b.Tag);
    if (c != 0) return c < 0;
    return a.Offset < b.Offset;
  };
  if (std::is_sorted(first, end, before)) return;
  constexpr std::int16_t kMostKeyed = 64;
  if (last > kMostKeyed || !std::all_of(first, end, [](const ValidationMessage& m) { return m.Tag.size() <= 7; })) {
    std::stable_sort(first, end, before);
    return;
  }
  struct Key {
    std::uint64_t tag;
    std::int16_t offset;
    std::int16_t from;  // the entry's place before the sort; -1 once it is moved
  };
  std::array<Key, kMostKeyed> keys;
  // Insertion sort: an entry goes after those that are not after it.
  for (std::int16_t k = 0; k < last; ++k) {
    const Key key{messageTagKey(first[k].Tag), first[k].Offset, k};
    std::int16_t j = k;
    for (; j > 0 && (key.tag < keys[j - 1].tag || (key.tag == keys[j - 1].tag && key.offset < keys[j - 1].offset)); --j)
      keys[j] = keys[j - 1];
    keys[j] = key;
  }
  for (std::int16_t j = 0; j < last; ++j) {
    if (keys[j].from < 0) continue;
    if (keys[j].from == j) {
      keys[j].from = -1;
      continue;
    }
    ValidationMessage held = std::move(first[j]);
    std::int16_t k = j;
    for (;;) {
      const std::int16_t from = keys[k].from;
      keys[k].from = -1;
      if (from == j) {
        first[k] = std::move(held);
        break;
      }
      first[k] = std::move(first[from]);
      k = from;
    }
  }
}

}  // namespace validation
