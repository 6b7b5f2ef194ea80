#include "verify/result_codes.h"

namespace result_codes {

void AddAuthorityCode(std::string& codes, char letter) {
  const std::size_t rank = kAuthorityCodeOrder.find(letter);
  if (rank == std::string_view::npos || codes.empty()) return;
  std::size_t at = 1;
  for (; at < codes.size(); ++at) {
    if (codes[at] == letter) return;
    const std::size_t other = kAuthorityCodeOrder.find(codes[at]);
    if (other != std::string_view::npos && other > rank) break;
  }
  codes.insert(at, 1, letter);
}

}  // namespace result_codes
