#pragma once
// MARC-8 escape sequences as the conversions read them.

#include <cstddef>
#include <string_view>

namespace marc8 {

// The octets of the escape sequence that begins at esc of text: ESC and s, g, b or p; or ESC,
// "(", ")" or "$", an optional second intermediate ("!" after any of them, "(", ")", "," or "-"
// after "$") and a final 21..7E, all within the text. 0 where none begins there (a stray or cut
// escape).
inline std::size_t escapeSequenceLength(std::string_view text, std::size_t esc) {
  if (esc + 1 >= text.size() || text[esc] != '\x1B') return 0;
  const char c = text[esc + 1];
  if (c == 's' || c == 'g' || c == 'b' || c == 'p') return 2;
  if (c != '(' && c != ')' && c != '$') return 0;
  std::size_t k = esc + 2;
  if (k < text.size() &&
      (text[k] == '!' || (c == '$' && (text[k] == '(' || text[k] == ')' || text[k] == ',' || text[k] == '-'))))
    ++k;
  return k < text.size() && text[k] >= 0x21 && text[k] <= 0x7E ? k + 1 - esc : 0;
}

// Whether a whole escape sequence designates a graphic set the conversions read ("ESC ( Z"
// names none).
bool designatesKnownSet(std::string_view sequence);

}  // namespace marc8
