// Special characters in the record's encoding (the members are expanded from
// utf8_marc_record_special_chars.inc).
#include "marc/utf8_marc_record_class.h"

// UTF-8 form in UTF-8 mode; otherwise the MARC-8 form for the output set, which gives the
// Voyager byte under "V" and the OCLC byte under "O" where the character has one.
std::string Utf8MarcRecordClass::SpecialCharacter(Utf8CharClass::NamedChar c) const {
  return isUtf8_ ? Utf8CharClass::NamedUtf8(c) : Utf8CharClass::NamedMarc8(c, characterSetOut_);
}
