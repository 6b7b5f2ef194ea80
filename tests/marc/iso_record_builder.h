#pragma once
// Builds ISO 2709 record strings for tests.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace marc_test {

struct IsoField {
  std::string tag;
  std::string data;  // indicators and subfields ($ stands for the delimiter), or a control text
};

// A well-formed record string with the given leader (positions 00-04 and 12-16 are filled in).
inline std::string isoRecord(std::string leader, const std::vector<IsoField>& fields) {
  std::string directory, data;
  for (const auto& f : fields) {
    std::string field = f.data;
    for (char& c : field)
      if (c == '$') c = '\x1F';
    field += '\x1E';
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", f.tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  const std::size_t base = 24 + directory.size() + 1;
  const std::size_t total = base + data.size() + 1;
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", base);
  leader.replace(12, 5, number);
  std::snprintf(number, sizeof number, "%05zu", total % 100000);  // a longer record keeps its last digits
  leader.replace(0, 5, number);
  return leader + directory + "\x1E" + data + "\x1D";
}

// A record string whose directory gives field `which` (0-based) `delta` octets more than it
// holds, the later fields' starts following the directory's lengths: with delta -1 every later
// entry starts on the field terminator before its field, with +1 one octet into its field.
inline std::string isoRecordWithLengthOff(const std::string& leader, const std::vector<IsoField>& fields,
                                          std::size_t which, int delta) {
  std::string s = isoRecord(leader, fields);
  long start = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t entry = 24 + 12 * i;
    long length = std::stol(s.substr(entry + 3, 4)) + (i == which ? delta : 0);
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%04ld%05ld", length, start);
    s.replace(entry + 3, 9, numbers);
    start += length;
  }
  return s;
}

// A record string whose directory gives field `which` (0-based) `delta` octets more than it
// holds and starts every later entry `shift` octets after its field.
inline std::string isoRecordWithEntryOff(const std::string& leader, const std::vector<IsoField>& fields,
                                         std::size_t which, int delta, int shift) {
  std::string s = isoRecord(leader, fields);
  for (std::size_t i = which; i < fields.size(); ++i) {
    const std::size_t entry = 24 + 12 * i;
    const long length = std::stol(s.substr(entry + 3, 4)) + (i == which ? delta : 0);
    const long start = std::stol(s.substr(entry + 7, 5)) + (i == which ? 0 : shift);
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%04ld%05ld", length, start);
    s.replace(entry + 3, 9, numbers);
  }
  return s;
}

inline const std::string kBookLeader = "00000nam a2200000 i 4500";
inline const std::string kBookLeader8Bit = "00000nam  2200000 i 4500";

}  // namespace marc_test
