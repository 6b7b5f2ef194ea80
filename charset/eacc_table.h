#pragma once
// East Asian Character Code (EACC) table: three-byte MARC-8 codes and their code points.

#include <cstddef>
#include <cstdint>

namespace eacc {

struct Entry {
  std::uint32_t key;
  std::uint32_t value;
};

inline constexpr std::size_t kForwardSize = 15739;
inline constexpr std::size_t kBackwardSize = 15513;

// Codes (three bytes, big-endian) ascending, with their code points.
extern const Entry kForward[kForwardSize];
// Code points ascending, with the lowest code that has them.
extern const Entry kBackward[kBackwardSize];

// Code point of a code; false when the table has none.
bool codeToUcs(std::uint32_t code, char32_t& ucs);
// Lowest code of a code point; false when the table has none.
bool ucsToCode(char32_t ucs, std::uint32_t& code);

}  // namespace eacc
