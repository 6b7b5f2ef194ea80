#include "marc/raw_record_id.h"

#include <cstddef>

#include "marc/utf8_marc_record_internal.h"

namespace marc {
namespace {

constexpr std::size_t kLeaderOctets = 24;
constexpr std::size_t kEntryOctets = 12;

// The number written by `width` digits at `at`; false when one of them is no digit.
bool digitsAt(std::string_view s, std::size_t at, std::size_t width, std::size_t& value) {
  if (at + width > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  return true;
}

// The field text from `at` up to the next field or record terminator.
std::string_view fieldTextAt(std::string_view s, std::size_t at) {
  if (at >= s.size()) return {};
  const std::size_t end = s.find_first_of(std::string_view("\x1E\x1D", 2), at);
  return s.substr(at, (end == std::string_view::npos ? s.size() : end) - at);
}

}  // namespace

std::string RawControlNumber(std::string_view r) {
  using marc_record_internal::kEndOfField;
  const std::size_t directoryEnd = r.find(kEndOfField, kLeaderOctets);
  if (directoryEnd == std::string_view::npos) return {};
  const std::size_t base = directoryEnd + 1;  // where the leader's base address belongs
  for (std::size_t entry = kLeaderOctets, place = 0; entry + kEntryOctets <= directoryEnd;
       entry += kEntryOctets, ++place) {
    if (r.substr(entry, 3) != "001") continue;
    std::size_t length = 0, start = 0;
    if (digitsAt(r, entry + 3, 4, length) && digitsAt(r, entry + 7, 5, start) && length > 0 &&
        base + start + length <= r.size() && r[base + start + length - 1] == kEndOfField &&
        (start == 0 || r[base + start - 1] == kEndOfField)) {
      return std::string(fieldTextAt(r, base + start));
    }
    // The entry's numbers are wrong: count the fields instead.
    std::size_t at = base;
    for (std::size_t k = 0; k < place && at < r.size(); ++k) {
      const std::size_t end = r.find(kEndOfField, at);
      at = end == std::string_view::npos ? r.size() : end + 1;
    }
    return std::string(fieldTextAt(r, at));
  }
  return {};
}

}  // namespace marc
