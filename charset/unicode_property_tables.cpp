/*
 * Looks up character properties in sorted tables and expands UTF-8 text into its canonical
 * decomposition. Table keys are UTF-8 octets packed into one big-endian number. findCategory
 * searches ranges sorted by their first key, and findMapping searches entries sorted by key.
 * appendCanonicalDecomposition packs each complete UTF-8 sequence into such a key. It computes
 * Hangul syllables arithmetically and looks every other key up in the decomposition table.
 */
#include "charset/unicode_property_tables.h"

#include <algorithm>

namespace unicode_tables {

std::string_view findCategory(std::span<const CategoryRange> table, std::int64_t v) {
  // A value outside the 32-bit key range can match no entry, so it has no category.
  if (v < 0 || v > 0xFFFFFFFF) return {};
  const auto key = static_cast<std::uint32_t>(v);
  // First range that starts above v; the one before it is the only candidate.
  auto it = std::upper_bound(table.begin(), table.end(), key,
                             [](std::uint32_t k, const CategoryRange& r) { return k < r.first; });
  // The key lies below the start of every range.
  if (it == table.begin()) return {};
  --it;
  // The candidate range ends before the key, so the key falls in a gap between ranges.
  if (key > it->last) return {};
  return std::string_view(it->code, 2);
}

const char* findMapping(std::span<const MappingEntry> table, std::int64_t v) {
  if (v < 0 || v > 0xFFFFFFFF) return nullptr;
  const auto key = static_cast<std::uint32_t>(v);
  // The table must be sorted ascending by key, and only an exact key match counts.
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const MappingEntry& e, std::uint32_t k) { return e.key < k; });
  if (it == table.end() || it->key != key) return nullptr;
  return it->value;
}

void appendCanonicalDecomposition(std::string_view text, std::string& out) {
  const std::span<const MappingEntry> table = canonicalDecompositionTable();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A continuation byte, C0, C1 or a lead from F5 up counts as one octet and is copied as it is.
    const std::size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    bool whole = n > 1 && i + n <= text.size();
    std::uint32_t key = lead;
    for (std::size_t k = 1; whole && k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      whole = (c & 0xC0) == 0x80;
      // For example, C3 A9 packs to 0xC3A9.
      key = key << 8 | c;
    }
    if (!whole) {
      out += text[i++];
      continue;
    }
    // These bounds are the packed UTF-8 forms of U+AC00 and U+D7A3.
    if (n == 3 && key >= 0xEAB080 && key <= 0xED9EA3) {
      // A Hangul syllable: leading consonant, vowel and any trailing consonant.
      const std::uint32_t cp = (key >> 16 & 0x0F) << 12 | (key >> 8 & 0x3F) << 6 | (key & 0x3F);
      const std::uint32_t index = cp - 0xAC00;
      const auto put = [&out](std::uint32_t jamo) {
        out += static_cast<char>(0xE0 | jamo >> 12);
        out += static_cast<char>(0x80 | (jamo >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (jamo & 0x3F));
      };
      // 588 is 21 vowels times 28 trailing slots. For example, U+AC01 has index 1 and gives
      // U+1100, U+1161, U+11A8.
      put(0x1100 + index / 588);
      put(0x1161 + index % 588 / 28);
      if (index % 28 != 0) put(0x11A7 + index % 28);
    } else if (const char* decomposed = findMapping(table, key)) {
      out += decomposed;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
}

}  // namespace unicode_tables
