#include "marc/character_set_detection.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marc {
namespace {

enum OctetClass : std::uint8_t { kOrdinary, kIllegal, kEscape, kVoyagerOnly, kOctetBE, kMarc8Special };

constexpr std::array<OctetClass, 256> makeClasses() {
  std::array<OctetClass, 256> c{};
  auto set = [&](int from, int to, OctetClass k) {
    for (int i = from; i <= to; ++i) c[static_cast<std::size_t>(i)] = k;
  };
  set(0, 26, kIllegal);
  set(28, 28, kIllegal);
  set(127, 143, kIllegal);
  set(145, 145, kIllegal);
  set(151, 159, kIllegal);
  set(206, 207, kIllegal);
  set(222, 223, kIllegal);
  set(252, 253, kIllegal);
  set(255, 255, kIllegal);
  set(27, 27, kEscape);
  set(144, 144, kVoyagerOnly);
  set(146, 150, kVoyagerOnly);
  set(160, 160, kVoyagerOnly);
  set(175, 175, kVoyagerOnly);
  set(187, 187, kVoyagerOnly);
  set(191, 191, kVoyagerOnly);
  set(199, 205, kVoyagerOnly);
  set(208, 221, kVoyagerOnly);
  set(190, 190, kOctetBE);
  set(192, 198, kMarc8Special);
  return c;
}

constexpr std::array<OctetClass, 256> kClasses = makeClasses();

// The run of ordinary octets: the record's structure marks and printable ASCII.
constexpr int kFirstPlain = 0x1D;
constexpr int kLastPlain = 0x7E;

// The letter and the illegal octets' list from the octets seen.
std::string detectionOfSeen(const std::array<bool, 256>& seen) {
  std::string illegal;
  bool escape = false, voyagerOnly = false, octetBE = false, specials = false;
  for (int v = 0; v < 256; ++v) {
    if (v == kFirstPlain) v = kLastPlain + 1;  // ordinary: they decide nothing
    if (v % 8 == 0 && v + 8 <= 256) {
      // Eight values none of which was seen at once.
      std::uint64_t word;
      std::memcpy(&word, seen.data() + v, sizeof word);
      if (word == 0) {
        v += 7;
        continue;
      }
    }
    if (!seen[static_cast<std::size_t>(v)]) continue;
    switch (kClasses[static_cast<std::size_t>(v)]) {
      case kIllegal:
        illegal += std::to_string(v);
        illegal += ' ';
        break;
      case kEscape: escape = true; break;
      case kVoyagerOnly:
        // C7 and C8 are also MARC-8's eszett and euro sign: alone they prove nothing.
        if (v != 0xC7 && v != 0xC8) voyagerOnly = true;
        break;
      case kOctetBE: octetBE = true; break;
      case kMarc8Special: specials = true; break;
      case kOrdinary: break;
    }
  }

  char letter;
  if (specials)
    letter = escape ? 'O' : (voyagerOnly ? 'V' : 'Y');
  else if (octetBE)
    letter = voyagerOnly ? 'V' : (escape ? 'O' : 'X');
  else if (voyagerOnly)
    letter = escape ? 'X' : 'V';
  else
    letter = 'M';

  std::string result(1, letter);
  if (!illegal.empty()) {
    illegal.pop_back();
    result += " Illegal character(s): ";
    result += illegal;
  }
  return result;
}

// Marks in seen the octets from position from on, one at a time.
void markSeenOctets(std::string_view record, std::size_t from, std::array<bool, 256>& seen) {
  for (std::size_t i = from; i < record.size(); ++i) seen[static_cast<unsigned char>(record[i])] = true;
}

// The same, with runs of ordinary octets skipped sixteen at a time: only the others are marked.
void markSeenOctetsSkippingPlain(std::string_view record, std::size_t from, std::array<bool, 256>& seen) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(static_cast<char>(kFirstPlain));
  const __m128i above = _mm_set1_epi8(static_cast<char>(kLastPlain));
  for (; i < record.size() && record.size() - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.data() + i));
    // Signed: octets from 0x80 on are below too.
    auto other =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, below), _mm_cmpgt_epi8(x, above))));
    for (; other != 0; other &= other - 1)
      seen[static_cast<unsigned char>(record[i + static_cast<unsigned>(__builtin_ctz(other))])] = true;
  }
#endif
  markSeenOctets(record, i, seen);
}

constexpr std::size_t kLeaderLength = 24;

}  // namespace

std::string CharacterizeRecordString(std::string_view record) {
  if (record.size() >= 10 && record[9] == 'a') return "U";
  std::array<bool, 256> seen{};
  markSeenOctetsSkippingPlain(record, kLeaderLength, seen);
  return detectionOfSeen(seen);
}

std::string CharacterizeRecordStringByOctet(std::string_view record) {
  if (record.size() >= 10 && record[9] == 'a') return "U";
  std::array<bool, 256> seen{};
  markSeenOctets(record, kLeaderLength, seen);
  return detectionOfSeen(seen);
}

}  // namespace marc
