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

// Offset of the first 001 entry among the entries of [leader end, directoryEnd) and its place
// among them; npos when there is none.
std::size_t firstIdEntry(std::string_view r, std::size_t directoryEnd, std::size_t& place) {
  place = 0;
  for (std::size_t entry = kLeaderOctets; entry + kEntryOctets <= directoryEnd && entry + kEntryOctets <= r.size();
       entry += kEntryOctets, ++place)
    if (r.substr(entry, 3) == "001") return entry;
  return std::string_view::npos;
}

// The 001 field's text when the entry's length and start, read from `base`, name a field that
// ends at a field terminator and begins after one (or at the base).
bool fittingField(std::string_view r, std::size_t entry, std::size_t base, std::string_view& text) {
  using marc_record_internal::kEndOfField;
  std::size_t length = 0, start = 0;
  if (!digitsAt(r, entry + 3, 4, length) || !digitsAt(r, entry + 7, 5, start) || length == 0) return false;
  if (base + start + length > r.size() || r[base + start + length - 1] != kEndOfField) return false;
  if (start != 0 && r[base + start - 1] != kEndOfField) return false;
  text = fieldTextAt(r, base + start);
  return true;
}

}  // namespace

std::string ControlNumberText(std::string_view text) {
  text = text.substr(0, text.find_first_of(std::string_view("\x1E\x1D", 2)));
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return {};
  return std::string(text);
}

std::string RawControlNumber(std::string_view r) {
  using marc_record_internal::kEndOfField;
  const std::size_t firstTerminator = r.find(kEndOfField, kLeaderOctets);
  // Where the data may begin, each with the end of the directory before it: at the leader's base
  // address, one octet before it (the directory's terminator lost), after the first terminator.
  struct Candidate {
    std::size_t base, directoryEnd;
  } candidates[3];
  std::size_t count = 0;
  std::size_t leaderBase = 0;
  if (digitsAt(r, 12, 5, leaderBase) && leaderBase > kLeaderOctets + 1 && leaderBase <= r.size()) {
    candidates[count++] = {leaderBase, leaderBase - 1};
    if (r[leaderBase - 1] != kEndOfField) candidates[count++] = {leaderBase - 1, leaderBase - 1};
  }
  if (firstTerminator != std::string_view::npos) candidates[count++] = {firstTerminator + 1, firstTerminator};
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t place = 0;
    const std::size_t entry = firstIdEntry(r, candidates[i].directoryEnd, place);
    std::string_view text;
    if (entry != std::string_view::npos && fittingField(r, entry, candidates[i].base, text))
      return ControlNumberText(text);
  }
  if (firstTerminator == std::string_view::npos) return {};
  // No entry fits: the field in the entry's place, counted from after the first terminator.
  std::size_t place = 0;
  if (firstIdEntry(r, firstTerminator, place) == std::string_view::npos) return {};
  std::size_t at = firstTerminator + 1;
  for (std::size_t k = 0; k < place && at < r.size(); ++k) {
    const std::size_t end = r.find(kEndOfField, at);
    at = end == std::string_view::npos ? r.size() : end + 1;
  }
  return ControlNumberText(fieldTextAt(r, at));
}

}  // namespace marc
