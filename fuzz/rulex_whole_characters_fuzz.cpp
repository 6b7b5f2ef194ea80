// Texts the validation cuts or quotes by characters, on arbitrary UTF-8: the 041 split of a
// record held in UTF-8 leaves valid UTF-8 in a record that loads again, and the diacritic test's
// context quote of a mark is valid UTF-8 of at most 21 characters, each with at most eight marks.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

struct RulexClassUtf8TestAccess {
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  static void split041(RulexClassUtf8& r) {
    r.m_iErrorMessageLast = r.m_iChangeMessageLast = 0;  // as a validation starts
    r.MyValidateMarcRecordInsertCodesInto041();
  }
  static std::string context(RulexClassUtf8& r, const std::string& text, std::size_t position, std::size_t length) {
    return r.DiacriticContext(text, position, length);
  }
};

namespace {

using A = RulexClassUtf8TestAccess;

// Octets of the UTF-8 character at i of a valid text.
std::size_t octetsAt(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 2000) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (char& c : text)
    if (c == '\x1E' || c == '\x1D' || c == '\x1F' || c == '\x1B') c = 'x';
  if (!fuzz_support::validUtf8(text)) return 0;

  static RulexClassUtf8 rulex;
  rulex.setCharacterSetOut("U");
  Utf8MarcRecordClass& record = A::record(rulex);
  try {
    rulex.setMarcRecordIn(fuzz_support::isoRecord(
        "00000nam a2200000 i 4500", {{"008", "030101s2003    xxu           000 0 eng d"}, {"041", "0 \x1F" "a" + text}}));
  } catch (const platform::Error&) {
    return 0;
  }
  A::split041(rulex);
  if (!record.FldFindFirst("041", "")) fuzz_support::fail("the 041 is gone");
  if (!fuzz_support::validUtf8(record.FldText())) fuzz_support::fail("the split cut a character");
  std::string out;
  try {
    out = record.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;
  }
  static Utf8MarcRecordClass check;
  if (!check.IsMarc(out)) fuzz_support::fail("the split record is no valid record");

  // The context of a mark at a character of the text (chosen by the first octet).
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += octetsAt(text, i)) starts.push_back(i);
  if (starts.empty()) return 0;
  const std::size_t at = starts[data[0] % starts.size()];
  const std::string quote = A::context(rulex, text, at + 1, octetsAt(text, at));
  if (!fuzz_support::validUtf8(quote)) fuzz_support::fail("the quote is no valid UTF-8");
  // " (", at most 21 characters of at most 4 octets with eight marks of at most 3 each, ")".
  if (quote.size() > 2 + 21 * (4 + 8 * 3) + 1) fuzz_support::fail("the quote is longer than 21 characters");
  return 0;
}
