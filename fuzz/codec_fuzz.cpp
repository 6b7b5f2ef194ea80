// The one-character codec both ways and the whole-text conversions; a base and its marks written
// through the letter a set holds keep the same characters once both are decomposed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"

namespace {

// The octets of the text's full canonical decomposition, character by character, sorted: the
// same for two texts that differ only in composition and the order of marks.
std::vector<std::string> decomposedCharacters(std::string_view text) {
  std::string whole;
  unicode_tables::appendCanonicalDecomposition(text, whole);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < whole.size();) {
    std::size_t n = 1;
    while (i + n < whole.size() && (static_cast<unsigned char>(whole[i + n]) & 0xC0) == 0x80) ++n;
    out.emplace_back(whole, i, n);
    i += n;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static constexpr std::string_view kDesignations[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";",
                                                       "(B", ")E", "g", "b", "p", "(2", "(N", "(3", "$1"};
  static constexpr std::string_view kSets[] = {"M", "V", "O", "U"};
  const std::string_view designation = kDesignations[data[0] % std::size(kDesignations)];
  const std::string_view set = kSets[data[1] % std::size(kSets)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::string out, table;
  bool changed = false, error = false;
  Utf8CharClass::TranslateMarc2Utf8OneCharacter(set, designation, text.substr(0, 3), out, changed, error);
  Utf8CharClass::TranslateUtf82MarcOneCharacter(set, table, text.substr(0, 4), out, changed, error);
  Utf8CharClass::Marc82Utf8(text, set);
  Utf8CharClass::Utf8CharIsLetter(text.substr(0, 4));
  std::string composed;
  if (fuzz_support::validUtf8(text) && Utf8CharClass::AppendUtf82MarcComposition(set, text, composed) &&
      (!fuzz_support::validUtf8(composed) || decomposedCharacters(composed) != decomposedCharacters(text)))
    fuzz_support::fail("a composed letter and its marks are not the characters they stand for");

  static Utf8MarcRecordClass r;
  std::string g0 = "s", g1 = "E", piece(text);
  r.setCharacterSetIn("M");
  r.TranslateMarc2Utf8Text(g0, g1, "245", piece, changed, error);
  std::string indicators = "10", field(text);
  r.TranslateMarc2Utf8OneField("B", data[0] & 1 ? "880" : "245", indicators, field, changed, error);
  return 0;
}
