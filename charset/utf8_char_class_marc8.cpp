// MARC-8 to UTF-8 translation of one character.

#include "charset/eacc_table.h"
#include "charset/marc8_escapes.h"
#include "charset/marc8_sets.h"
#include "charset/utf8_char_class.h"

namespace {

// The sets a designation can select. setTable gives the single-byte table for each one except
// Eacc, whose characters are three-byte codes looked up through eacc::codeToUcs.
enum class GraphicSet : std::uint8_t {
  AsciiAnsel,
  GreekSymbols,
  Subscripts,
  Superscripts,
  BasicHebrew,
  BasicCyrillic,
  ExtendedCyrillic,
  BasicArabic,
  ExtendedArabic,
  BasicGreek,
  Eacc,
};

// The result of findDesignation: the set to read from and the shift applied to the character's
// first byte before the table look-up.
struct Designation {
  GraphicSet set;
  int adjust;  // added to the byte before the look-up: 0, +0x80 or -0x80
};

// Short set codes and escape finals, compared as whole case-sensitive texts.
bool findDesignation(std::string_view d, Designation& out) {
  using G = GraphicSet;
  // A one-character short code. A digit and its letter alias name the same set, so '1' and 's'
  // both give AsciiAnsel. No short code shifts the byte: adjust is 0 for every one of them.
  if (d.size() == 1) {
    switch (d[0]) {
      case '1': case 's': out = {G::AsciiAnsel, 0}; return true;
      case '2': case 'g': out = {G::GreekSymbols, 0}; return true;
      case '3': case 'b': out = {G::Subscripts, 0}; return true;
      case '4': case 'p': out = {G::Superscripts, 0}; return true;
      case '5': out = {G::BasicHebrew, 0}; return true;
      case '6': out = {G::BasicCyrillic, 0}; return true;
      case ':': out = {G::ExtendedCyrillic, 0}; return true;
      case '7': out = {G::BasicArabic, 0}; return true;
      case ';': out = {G::ExtendedArabic, 0}; return true;
      case '8': out = {G::BasicGreek, 0}; return true;
      case '9': out = {G::Eacc, 0}; return true;
      default: return false;
    }
  }
  // A two-character escape final. A leading '(' designates G0 and ')' designates G1. Sets read
  // from a low-half table take -0x80 under G1, and sets read from a high-half table take +0x80
  // under G0, so the byte lands in the table's half. For example, ")N" with byte 0xE1 looks up
  // 0x61.
  if (d.size() == 2) {
    const bool g0 = d[0] == '(';
    // "$1" is tested before the bracket check because its first character is '$', which would
    // otherwise be rejected at once.
    if (d == "$1") { out = {G::Eacc, 0}; return true; }
    if (!g0 && d[0] != ')') return false;
    switch (d[1]) {
      // ")B" is rejected here. designatesKnownSet rewrites it to "(B" beforehand, but
      // TranslateMarc2Utf8OneCharacter passes its designation as given, so ")B" is an error there.
      case 'B': if (!g0) return false; out = {G::AsciiAnsel, 0}; return true;
      case '2': out = {G::BasicHebrew, g0 ? 0 : -0x80}; return true;
      case 'N': out = {G::BasicCyrillic, g0 ? 0 : -0x80}; return true;
      case 'Q': out = {G::ExtendedCyrillic, g0 ? 0x80 : 0}; return true;
      case '3': out = {G::BasicArabic, g0 ? 0 : -0x80}; return true;
      case '4': out = {G::ExtendedArabic, g0 ? 0x80 : 0}; return true;
      case 'S': out = {G::BasicGreek, g0 ? 0 : -0x80}; return true;
      default: return false;
    }
  }
  // The three-character "!E" forms both name AsciiAnsel. The G1 form reads the byte as is, and the
  // G0 form adds 0x80.
  if (d == ")!E") { out = {G::AsciiAnsel, 0}; return true; }
  if (d == "(!E") { out = {G::AsciiAnsel, 0x80}; return true; }
  // Any other text, including an empty one, fails. On every false return out is left untouched.
  return false;
}

// The Voyager flag matters only for AsciiAnsel. BasicGreek and Eacc both fall through to
// kBasicGreek. Eacc never reaches this function from TranslateMarc2Utf8OneCharacter, because that
// method handles Eacc in its own branch.
const marc8::SetTable& setTable(GraphicSet set, bool voyager) {
  switch (set) {
    case GraphicSet::AsciiAnsel: return voyager ? marc8::kAnselVoyager : marc8::kAnselPlain;
    case GraphicSet::GreekSymbols: return marc8::kGreekSymbols;
    case GraphicSet::Subscripts: return marc8::kSubscripts;
    case GraphicSet::Superscripts: return marc8::kSuperscripts;
    case GraphicSet::BasicHebrew: return marc8::kBasicHebrew;
    case GraphicSet::BasicCyrillic: return marc8::kBasicCyrillic;
    case GraphicSet::ExtendedCyrillic: return marc8::kExtendedCyrillic;
    case GraphicSet::BasicArabic: return marc8::kBasicArabic;
    case GraphicSet::ExtendedArabic: return marc8::kExtendedArabic;
    case GraphicSet::BasicGreek:
    case GraphicSet::Eacc: break;
  }
  return marc8::kBasicGreek;
}

}  // namespace

// The first character of sequence is skipped and the rest is tested as a designation. A sequence
// of fewer than two characters has nothing left to test, so it is rejected.
bool marc8::designatesKnownSet(std::string_view sequence) {
  if (sequence.size() < 2) return false;
  // The designation as the conversions normalize it: "$," names G0 as "$" does, and ")B" is
  // ASCII as "(B" is.
  std::string d(sequence.substr(1));
  // Example: "\x1B$,1" gives "$,1", which becomes "$1" and so Eacc.
  if (d.size() == 3 && d[0] == '$' && d[1] == ',') d.erase(1, 1);
  if (d == ")B") d = "(B";
  // Only success matters here; the found designation is discarded.
  Designation found{};
  return findDesignation(d, found);
}

// All three outputs are reset first, so every early return leaves an empty sUtf8Character and
// bChanged false. The method finds the designation, shifts the first byte by its adjust, then
// reads either the EACC code or the set's single-byte table.
void Utf8CharClass::TranslateMarc2Utf8OneCharacter(std::string_view sCharacterSetIn, std::string_view sTableDesignation,
                                                   std::string_view sMarc8Character, std::string& sUtf8Character,
                                                   bool& bChanged, bool& bCharacterError) {
  sUtf8Character.clear();
  bChanged = false;
  bCharacterError = false;
  Designation d{};
  if (!findDesignation(sTableDesignation, d)) {
    bCharacterError = true;
    return;
  }
  // Move a byte of the other half into the half of the set's table, when the result is a byte.
  std::string_view ch = sMarc8Character;
  // adjusted must live as long as ch, because ch may end up viewing it.
  char adjusted = 0;
  if (d.adjust != 0 && !ch.empty()) {
    const int b = static_cast<std::uint8_t>(ch[0]) + d.adjust;
    // A shift that leaves 0..0xFF keeps the original byte. For example, "(Q" turns 0xC0 into
    // 0x140, so the look-up uses 0xC0 unchanged.
    if (b >= 0 && b <= 0xFF) {
      adjusted = static_cast<char>(b);
      ch = std::string_view(&adjusted, 1);
    }
  }
  // A single space passes through as is. Otherwise exactly three bytes form one big-endian code:
  // bytes 0x21 0x30 0x21 give 0x213021. Any other length is an error.
  if (d.set == GraphicSet::Eacc) {
    char32_t ucs = 0;
    if (ch == " ") {
      sUtf8Character.assign(1, ' ');
    } else if (ch.size() == 3 &&
               eacc::codeToUcs((static_cast<std::uint32_t>(static_cast<std::uint8_t>(ch[0])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint8_t>(ch[1])) << 8) |
                                   static_cast<std::uint8_t>(ch[2]),
                               ucs)) {
      AppendUtf8Of(sUtf8Character, ucs);
    } else {
      bCharacterError = true;
      return;
    }
  } else {
    // Only a single byte is looked up. Any other length, and any table entry of 0, yields 0, which
    // is read as "no character".
    const char32_t ucs =
        ch.size() == 1 ? setTable(d.set, sCharacterSetIn == "V")[static_cast<std::uint8_t>(ch[0])] : 0;
    if (ucs == 0) {
      bCharacterError = true;
      return;
    }
    AppendUtf8Of(sUtf8Character, ucs);
  }
  // The UTF-8 output is compared with the possibly shifted input bytes, so a byte that maps to the
  // same single octet reports no change.
  bChanged = sUtf8Character != ch;
}

// A one-character value is read in the Voyager set "V" under designation "1". A longer value is
// set code, then designation, then one character byte. Because only one byte is taken, a
// three-byte EACC character cannot pass this way. An empty value yields an empty designation, so
// translation fails and nothing changes.
void Utf8CharClass::setMarc8Char(std::string_view v) {
  std::string_view set = "V";
  std::string_view designation = "1";
  std::string_view ch = v;
  if (v.size() != 1) {
    set = v.substr(0, 1);
    designation = v.size() > 1 ? v.substr(1, 1) : std::string_view();
    ch = v.size() > 2 ? v.substr(2, 1) : std::string_view();
  }
  std::string utf8;
  bool changed = false;
  bool error = false;
  TranslateMarc2Utf8OneCharacter(set, designation, ch, utf8, changed, error);
  // On a translation error the current character stays as it was.
  if (error) return;
  // UcsChar follows the new character as with every other setter.
  setUtf8Char(utf8);
}
