// The span reader on randomly damaged directories: whatever the damage, no data octet is read
// into two fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "marc/field_spans.h"

namespace {

struct SpanEntry {
  std::string tag;
  long length = 0;
  long start = 0;
};

// A record's data of two to twelve fields (a control field or a data field, one to fourteen
// octets, short ones often), each ended by its terminator. Every octet but the terminators tells
// its own place: the octet at place p is kFirstOctet + p.
constexpr unsigned char kFirstOctet = 0x21;

std::string spansData(std::mt19937& random, std::vector<SpanEntry>& entries) {
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string data;
  entries.clear();
  const int fields = pick(2, 12);
  for (int i = 0; i < fields; ++i) {
    const int length = pick(0, 2) == 0 ? pick(1, 3) : pick(4, 14);
    const std::string tag = i < 2 ? "00" + std::to_string(i * 2 + 1) : "5" + std::to_string(10 + i);
    entries.push_back({tag, length + 1, static_cast<long>(data.size())});
    for (int k = 0; k < length; ++k) data += static_cast<char>(kFirstOctet + data.size());
    data += '\x1E';
  }
  // Now and then a stray terminator inside a field.
  if (pick(0, 5) == 0)
    data[static_cast<std::size_t>(pick(1, static_cast<int>(data.size()) - 2))] = pick(0, 1) ? '\x1E' : '\x1D';
  return data;
}

// One or two entries damaged: a length off with the later starts following it or shifted
// otherwise, a start off, a length off alone.
void damage(std::mt19937& random, std::vector<SpanEntry>& entries) {
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int times = pick(1, 2);
  for (int t = 0; t < times; ++t) {
    const std::size_t which = static_cast<std::size_t>(pick(0, static_cast<int>(entries.size()) - 1));
    const int delta = pick(1, 3) * (pick(0, 1) ? 1 : -1);
    const int shift = pick(-3, 3);
    switch (pick(0, 3)) {
      case 0:
      case 1:
        entries[which].length += delta;
        for (std::size_t j = which + 1; j < entries.size(); ++j) entries[j].start += pick(0, 1) ? delta : shift;
        break;
      case 2:
        entries[which].start += delta;
        entries[which].length += shift;
        break;
      default:
        entries[which].length += delta;
    }
  }
  for (SpanEntry& e : entries) {
    if (e.start < 0) e.start = 0;
    if (e.length < 0) e.length = 0;
  }
}

TEST(FieldSpans, NoOctetOfARandomlyDamagedRecordIsReadIntoTwoFields) {
  std::mt19937 random(129);
  std::vector<SpanEntry> entries;
  std::string directory;
  std::string joined;
  std::vector<std::size_t> readers;  // the entry each data octet was read into (0: none yet)
  FieldSpanReader spans;
  for (int record = 0; record < 20000; ++record) {
    const std::string data = spansData(random, entries);
    damage(random, entries);
    directory.clear();
    for (const SpanEntry& e : entries) {
      char entry[16];
      std::snprintf(entry, sizeof entry, "%s%04ld%05ld", e.tag.c_str(), e.length, e.start);
      directory += entry;
    }
    spans.reset(directory, data);
    readers.assign(data.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::size_t start = static_cast<std::size_t>(entries[i].start);
      const std::size_t length = static_cast<std::size_t>(entries[i].length);
      if (length < 2 || start >= data.size()) continue;
      unsigned damage = 0;
      const std::string_view text = spans.read(i, start, length, spanFieldOf(entries[i].tag), joined, damage);
      for (const char octet : text) {
        if (static_cast<unsigned char>(octet) < kFirstOctet) continue;  // a blank for a terminator
        const std::size_t at = static_cast<unsigned char>(octet) - kFirstOctet;
        const std::size_t other = readers[at];
        // An entry that the directory lists twice reads the same octets twice.
        if (other != 0 && entries[other - 1].start == entries[i].start && entries[other - 1].length == entries[i].length)
          continue;
        ASSERT_EQ(other, 0u) << "record " << record << ": data octet " << at << " read into entries " << other - 1
                             << " and " << i << "; directory " << directory;
        readers[at] = i + 1;
      }
    }
  }
}

}  // namespace
