#pragma once
// Named character references known to Utf8MarcRecordClass::XmlUnconditionText: each name with
// the kind of its replacement, and the lookup keys (the names and, for most, "#" and the
// decimal code point), sorted as bytes. The table is generated (xml_entity_table.cpp).
#include <array>
#include <cstdint>
#include <string_view>

#include "charset/utf8_char_class.h"

namespace xml_entities {

// 1: base letter (the name's first letter) and the combining mark Char; 2: the mark Char alone;
// 3: the named character Char; 4: the ASCII text Ascii; 5: the character at CodePoint.
struct Entity {
  std::string_view Name;
  std::uint8_t Kind;
  char32_t CodePoint;  // the name's HTML 4.01 code point
  bool HasDecimalForm;
  Utf8CharClass::NamedChar Char;
  std::string_view Ascii;
};

struct Key {
  std::string_view Text;
  std::uint16_t Entity;
};

inline constexpr std::size_t kEntityCount = 243;
inline constexpr std::size_t kKeyCount = 446;
extern const std::array<Entity, kEntityCount> kEntities;
extern const std::array<Key, kKeyCount> kKeys;

// The entry whose name or decimal form is exactly key; null when none.
const Entity* FindEntity(std::string_view key);

}  // namespace xml_entities
