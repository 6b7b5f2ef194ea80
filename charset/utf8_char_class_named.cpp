// Named characters: one constant table behind the Marc8<Name> and Utf8<Name> getters.

#include <array>

#include "charset/utf8_char_class.h"

namespace {

struct NamedEntry {
  std::string_view marc8;  // MARC-8 form: one ANSEL byte or an escape sequence
  std::uint8_t voyager;    // byte of the Voyager 8-bit set, 0 for none
  std::uint8_t oclc;       // byte of the OCLC 8-bit set, 0 for none
  char32_t ucs;
};

constexpr std::array kNamed = {
#define CORVEX_NAMED_ENTRY(name, marc8, ucs) NamedEntry{marc8, 0, 0, ucs},
#define CORVEX_NAMED_ENTRY_V(name, marc8, v, o, ucs) NamedEntry{marc8, v, o, ucs},
    CORVEX_UTF8_NAMED_CHARS(CORVEX_NAMED_ENTRY, CORVEX_NAMED_ENTRY_V)
#undef CORVEX_NAMED_ENTRY
#undef CORVEX_NAMED_ENTRY_V
};

static_assert(kNamed.size() == static_cast<std::size_t>(Utf8CharClass::NamedChar::Count));
static_assert(kNamed.size() == 97);

}  // namespace

std::string Utf8CharClass::NamedMarc8(NamedChar c, std::string_view sCharacterSet) {
  const NamedEntry& e = kNamed[static_cast<std::size_t>(c)];
  if (e.voyager != 0 && sCharacterSet == "V") return std::string(1, static_cast<char>(e.voyager));
  if (e.oclc != 0 && sCharacterSet == "O") return std::string(1, static_cast<char>(e.oclc));
  return std::string(e.marc8);
}

std::string Utf8CharClass::NamedUtf8(NamedChar c) { return Utf8Of(kNamed[static_cast<std::size_t>(c)].ucs); }
