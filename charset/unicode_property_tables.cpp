#include "charset/unicode_property_tables.h"

#include <algorithm>

namespace unicode_tables {

std::string_view findCategory(std::span<const CategoryRange> table, std::int64_t v) {
  if (v < 0 || v > 0xFFFFFFFF) return {};
  const auto key = static_cast<std::uint32_t>(v);
  // First range that starts above v; the one before it is the only candidate.
  auto it = std::upper_bound(table.begin(), table.end(), key,
                             [](std::uint32_t k, const CategoryRange& r) { return k < r.first; });
  if (it == table.begin()) return {};
  --it;
  if (key > it->last) return {};
  return std::string_view(it->code, 2);
}

const char* findMapping(std::span<const MappingEntry> table, std::int64_t v) {
  if (v < 0 || v > 0xFFFFFFFF) return nullptr;
  const auto key = static_cast<std::uint32_t>(v);
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const MappingEntry& e, std::uint32_t k) { return e.key < k; });
  if (it == table.end() || it->key != key) return nullptr;
  return it->value;
}

}  // namespace unicode_tables
