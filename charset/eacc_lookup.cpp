#include <algorithm>

#include "charset/eacc_table.h"

namespace eacc {

namespace {

bool find(const Entry* first, const Entry* last, std::uint32_t key, std::uint32_t& value) {
  const Entry* it = std::lower_bound(first, last, key, [](const Entry& e, std::uint32_t k) { return e.key < k; });
  if (it == last || it->key != key) return false;
  value = it->value;
  return true;
}

}  // namespace

bool codeToUcs(std::uint32_t code, char32_t& ucs) {
  std::uint32_t value = 0;
  if (!find(kForward, kForward + kForwardSize, code, value)) return false;
  ucs = value;
  return true;
}

bool ucsToCode(char32_t ucs, std::uint32_t& code) {
  return find(kBackward, kBackward + kBackwardSize, static_cast<std::uint32_t>(ucs), code);
}

}  // namespace eacc
