// Whole-text MARC-8 to UTF-8: ASCII and ANSEL with the ESC g, ESC b and ESC p runs; combining
// marks are written after the character that follows them.

#include "charset/marc8_sets.h"
#include "charset/utf8_char_class.h"

namespace {

// The narrower single-byte table of the whole-text conversion.
constexpr marc8::SetTable textTable(bool voyager) {
  marc8::SetTable t = voyager ? marc8::kAnselVoyager : marc8::kAnselPlain;
  for (unsigned b = 0x80; b <= 0xA0; ++b)
    if (b != 0x88 && b != 0x89) t[b] = 0;
  t[0xAF] = 0;
  t[0xBF] = 0;
  t[0xBE] = 0x2113;
  t[0xC7] = 0x2077;
  t[0xC8] = 0x2078;
  return t;
}

constexpr marc8::SetTable kTextPlain = textTable(false);
constexpr marc8::SetTable kTextVoyager = textTable(true);

constexpr char kEsc = '\x1B';

}  // namespace

std::string Utf8CharClass::Marc82Utf8(std::string_view sIn, std::string_view sInputCharacterSet) {
  std::string out;
  if (sIn.empty()) return out;
  out.reserve(sIn.size() + sIn.size() / 2);
  const marc8::SetTable& single = sInputCharacterSet == "V" ? kTextVoyager : kTextPlain;
  std::string pending;  // marks waiting for the next character
  bool hasPending = false;
  auto flush = [&] {
    if (!hasPending) return;
    out += pending;
    pending.clear();
    hasPending = false;
  };
  const std::size_t n = sIn.size();
  std::size_t p = 0;
  while (p < n) {
    const auto c = static_cast<std::uint8_t>(sIn[p]);
    if (c == 0x1B) {
      const char f = p + 1 < n ? sIn[p + 1] : '\0';
      if (f == 's') {
        p += 2;
        continue;
      }
      if (f == '(' && p + 2 < n && sIn[p + 2] == 'B') {  // G0 ASCII, read like ESC s
        p += 3;
        continue;
      }
      const std::size_t start = p + 2 < n ? p + 2 : n;
      std::size_t end = sIn.find(kEsc, start);
      if (end == std::string_view::npos) end = n;
      const marc8::SetTable* run = f == 'p'   ? &marc8::kSuperscripts
                                   : f == 'b' ? &marc8::kSubscripts
                                   : f == 'g' ? &marc8::kGreekSymbols
                                              : nullptr;
      if (run != nullptr) {
        for (std::size_t i = start; i < end; ++i) {
          const char32_t ucs = (*run)[static_cast<std::uint8_t>(sIn[i])];
          if (ucs != 0) out += Utf8Of(ucs);
          flush();
        }
      }
      p = end;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      flush();
      ++p;
    } else if (c < 0xE0) {
      if (const char32_t ucs = single[c]; ucs != 0) out += Utf8Of(ucs);
      flush();
      ++p;
    } else {
      if (const char32_t ucs = single[c]; ucs != 0) pending += Utf8Of(ucs);
      hasPending = true;
      ++p;
    }
  }
  out += pending;
  return out;
}
