// Replacement of characters that MARC-8 lacks: decomposed Latin letters, ASCII punctuation, the
// placeholder U+25C6 for the rest of Latin-1 and Latin Extended-B.

#include "charset/utf8_char_class.h"
#include "charset/utf8_substitution_table.h"

bool Utf8CharClass::SubstituteUtf8Char(std::string_view sInputChar, std::string& sReturnChar) {
  sReturnChar.assign(sInputChar);
  if (sInputChar.size() < 2) return false;
  setUtf8Char(sInputChar);
  // A supplementary character has a surrogate pair and is never replaced.
  if (ucsChar_.size() != 2) return false;
  const unsigned ucs = (static_cast<unsigned>(static_cast<std::uint8_t>(ucsChar_[0])) << 8) |
                       static_cast<std::uint8_t>(ucsChar_[1]);
  std::string_view replacement;
  if (ucs < 0x200)
    replacement = substitution::kLatin[ucs];
  else if (ucs >= 0x2000 && ucs < 0x2100)
    replacement = substitution::kPunctuation[ucs - 0x2000];
  if (replacement.empty()) return false;
  sReturnChar.assign(replacement);
  return true;
}
