// One MARC-8 field through UTF-8 and back, over every graphic set: the first octet picks the set
// the text opens in (and the tag, 500 or 880), the rest is the field text. The UTF-8 text is
// valid UTF-8, holds no terminator and exactly the subfield delimiters of the input (no escape
// or reference makes or takes one), and its MARC-8 form reads back to the same UTF-8 text up to
// canonical decompositions (a referenced letter MARC-8 holds as its decomposition is written
// so; in an 880, whose writing puts the script into $6, the text outside $6; text with "&" and
// "#" left out).
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/unicode_property_tables.h"
#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"

namespace {

std::size_t countOf(std::string_view s, char c) {
  std::size_t n = 0;
  for (char x : s) n += x == c ? 1 : 0;
  return n;
}

// The text without its $6 subfields.
std::string withoutLinkage(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = s.find('\x1F', i + 1);
    if (next == std::string_view::npos) next = s.size();
    if (!(s[i] == '\x1F' && i + 1 < s.size() && s[i + 1] == '6')) out.append(s.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string decomposed(std::string_view s) {
  std::string out;
  unicode_tables::appendCanonicalDecomposition(s, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  // ESC b is written "\x1B\x62": "b" would continue the escape's hexadecimal digits.
  static constexpr const char* kOpenings[] = {"",       "\x1B(2", "\x1B(N", "\x1B)Q", "\x1B(Q", "\x1B(3",    "\x1B)4",
                                              "\x1B(4", "\x1B(S", "\x1B$1", "\x1Bg",  "\x1B\x62", "\x1Bp",  "\x1B)!E"};
  const unsigned pick = data[0];
  const std::string tag = (pick & 0x80) != 0 ? "880" : "500";
  std::string field = "\x1F" "a";
  field += kOpenings[(pick & 0x7F) % std::size(kOpenings)];
  field.append(reinterpret_cast<const char*>(data + 1), size - 1);
  // Terminators never stand inside a field text.
  for (char& c : field)
    if (c == '\x1D' || c == '\x1E') c = ' ';

  static Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("M");
  std::string indicators = "  ";
  bool changed = false;
  bool error = false;
  std::string utf8 = field;
  r.TranslateMarc2Utf8OneField("B", tag, indicators, utf8, changed, error);
  if (!fuzz_support::validUtf8(utf8)) fuzz_support::fail("the UTF-8 text is not valid UTF-8");
  if (utf8.find('\x1D') != std::string::npos || utf8.find('\x1E') != std::string::npos)
    fuzz_support::fail("the UTF-8 text holds a terminator");
  if (countOf(utf8, '\x1F') != countOf(field, '\x1F')) fuzz_support::fail("a subfield was made or lost");

  std::string marc8 = utf8;
  std::string codes;
  r.TranslateUtf82MarcOneField(codes, tag, marc8, changed, error);
  if (countOf(marc8, '\x1F') != countOf(utf8, '\x1F')) fuzz_support::fail("the MARC-8 form made or lost a subfield");
  std::string back = marc8;
  indicators = "  ";
  r.TranslateMarc2Utf8OneField("B", tag, indicators, back, changed, error);
  // Writing an 880 puts the script into $6: the fields are compared without their $6. Text
  // with "&" and "#" (no reference where it was read, as marks or an escape stood between) may
  // spell one once written: MARC-8 has no way to write it that reads back as the same text.
  if (utf8.find('&') != std::string::npos && utf8.find('#') != std::string::npos) return 0;
  if (tag == "880" ? decomposed(withoutLinkage(back)) != decomposed(withoutLinkage(utf8))
                   : back != utf8 && decomposed(back) != decomposed(utf8))
    fuzz_support::fail("the MARC-8 form does not read back to the same characters");
  return 0;
}
