#pragma once
// Helpers shared by the MARC-8 <-> UTF-8 translation tests.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"

// Reaches the private translation members.
struct Utf8MarcRecordXlatTestAccess {
  static void Queue(Utf8MarcRecordClass& r, const std::string& mark, bool utf8) {
    r.QueueCombiningCharacter(mark, utf8 ? r.tables_.CombiningClassTableUtf8 : r.tables_.CombiningClassTableMarc8);
  }
  static std::string Flush(Utf8MarcRecordClass& r) { return r.FlushCombiningCharacters(); }
  static std::string HexReferences(const Utf8MarcRecordClass& r, std::string text) {
    r.TranslateHexReferences(text);
    return text;
  }
  static std::string Merge(const Utf8MarcRecordClass& r, const std::string& chunk) {
    return r.MergeEscapesAroundPunctuation(chunk);
  }
  static std::string Designations(const Utf8MarcRecordClass& r, const std::string& codes, const std::string& sep) {
    return r.ShortCodesToDesignations(codes, sep);
  }
  static std::string Special(const Utf8MarcRecordClass& r, std::string text, bool& changed) {
    r.TranslateMarc2Utf8SpecialCharacters(text, changed);
    return text;
  }
  static std::string MoveMarks(const Utf8MarcRecordClass& r, std::string text, bool& changed) {
    r.MoveMarc8CombiningMarksAfterBase(text, changed);
    return text;
  }
  static void SetPlainAsciiFastPaths(Utf8MarcRecordClass& r, bool on) { r.xlatPlainAsciiFastPaths_ = on; }
  static void SetMarc8FastPaths(Utf8MarcRecordClass& r, bool on) { r.marc8FastPaths_ = on; }
  // Subfields of ASCII, known characters and single marks translated forwards (on).
  static void SetForwardSubfields(Utf8MarcRecordClass& r, bool on) { r.xlatForwardSubfields_ = on; }
};

namespace xlat_test {

// Field text from "$a..$b.." notation ("$" right after an escape stays "$"), with "{XX}" for a
// byte given in hexadecimal and "^" for the escape character.
inline std::string t(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '$' && (out.empty() || out.back() != '\x1B')) {
      out += '\x1F';
    } else if (c == '^') {
      out += '\x1B';
    } else if (c == '{' && i + 3 < text.size() && text[i + 3] == '}') {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

// UTF-8 of a code point.
inline std::string u(char32_t cp) { return Utf8CharClass::Utf8Of(cp); }

}  // namespace xlat_test
