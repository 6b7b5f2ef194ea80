// UTF-8 to MARC-8 translation of one character.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "charset/eacc_table.h"
#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"

namespace {

// One code point with its MARC-8 byte. set is a short set code in the form findDesignation reads.
struct Marc8Form {
  char32_t ucs;
  std::uint8_t byte;
  char set;  // short set code
};

// Code points first..last give bytes byte, byte + 1, ... of one set.
struct Run {
  char32_t first;
  char32_t last;
  // byte belongs to first; each following code point of the run takes the next byte.
  std::uint8_t byte;
  char set;
};

// Expands the runs and sorts them by code point for the binary search in find. Example: {0x0300,
// 0x0304, 0xE1, '1'} gives U+0300→E1 up to U+0304→E5.
template <std::size_t N>
constexpr std::array<Marc8Form, N> buildTable(std::initializer_list<Run> runs) {
  std::array<Marc8Form, N> t{};
  std::size_t n = 0;
  for (const Run& r : runs)
    for (char32_t u = r.first; u <= r.last; ++u)
      t[n++] = {u, static_cast<std::uint8_t>(r.byte + (u - r.first)), r.set};
  // N must equal the number of expanded code points. The tables are constexpr, so a throw during
  // their evaluation stops the build rather than running.
  if (n != N) throw "run count differs from the table size";
  std::sort(t.begin(), t.end(), [](const Marc8Form& a, const Marc8Form& b) { return a.ucs < b.ucs; });
  // After sorting, duplicates are adjacent. Two code points may still share a byte, as U+02BC and
  // U+02BE do with 0xAE; only one code point may not have two entries.
  for (std::size_t i = 1; i < N; ++i)
    if (t[i - 1].ucs == t[i].ucs) throw "a character has two entries";
  return t;
}

// One entry per character of the non-East Asian sets. U+2020 has none: its byte BB reads back as
// nothing in any set.
constexpr auto kUtf82Marc = buildTable<468>({
    // ASCII and ANSEL
    {0x0098, 0x0098, 0x88, '1'}, {0x009C, 0x009C, 0x89, '1'}, {0x00A1, 0x00A1, 0xC6, '1'},
    {0x00A3, 0x00A3, 0xB9, '1'}, {0x00A9, 0x00A9, 0xC3, '1'}, {0x00AE, 0x00AE, 0xAA, '1'},
    {0x00B0, 0x00B0, 0xC0, '1'}, {0x00B1, 0x00B1, 0xAB, '1'}, {0x00B7, 0x00B7, 0xA8, '1'},
    {0x00BF, 0x00BF, 0xC5, '1'}, {0x00C6, 0x00C6, 0xA5, '1'}, {0x00D8, 0x00D8, 0xA2, '1'},
    {0x00DE, 0x00DE, 0xA4, '1'}, {0x00DF, 0x00DF, 0xC7, '1'}, {0x00E6, 0x00E6, 0xB5, '1'},
    {0x00F0, 0x00F0, 0xBA, '1'}, {0x00F8, 0x00F8, 0xB2, '1'}, {0x00FE, 0x00FE, 0xB4, '1'},
    {0x0110, 0x0110, 0xA3, '1'}, {0x0111, 0x0111, 0xB3, '1'}, {0x0131, 0x0131, 0xB8, '1'},
    {0x0141, 0x0141, 0xA1, '1'}, {0x0142, 0x0142, 0xB1, '1'}, {0x0152, 0x0152, 0xA6, '1'},
    {0x0153, 0x0153, 0xB6, '1'}, {0x01A0, 0x01A0, 0xAC, '1'}, {0x01A1, 0x01A1, 0xBC, '1'},
    {0x01AF, 0x01AF, 0xAD, '1'}, {0x01B0, 0x01B0, 0xBD, '1'}, {0x02B9, 0x02B9, 0xA7, '1'},
    {0x02BA, 0x02BA, 0xB7, '1'}, {0x02BB, 0x02BB, 0xB0, '1'}, {0x02BC, 0x02BC, 0xAE, '1'},
    {0x02BE, 0x02BE, 0xAE, '1'}, {0x0300, 0x0304, 0xE1, '1'}, {0x0306, 0x0308, 0xE6, '1'},
    {0x0309, 0x0309, 0xE0, '1'}, {0x030A, 0x030A, 0xEA, '1'}, {0x030B, 0x030B, 0xEE, '1'},
    {0x030C, 0x030C, 0xE9, '1'}, {0x0310, 0x0310, 0xEF, '1'}, {0x0313, 0x0313, 0xFE, '1'},
    {0x0315, 0x0315, 0xED, '1'}, {0x031C, 0x031C, 0xF8, '1'}, {0x0323, 0x0325, 0xF2, '1'},
    {0x0326, 0x0326, 0xF7, '1'}, {0x0327, 0x0327, 0xF0, '1'}, {0x0328, 0x0328, 0xF1, '1'},
    {0x032E, 0x032E, 0xF9, '1'}, {0x0332, 0x0332, 0xF6, '1'}, {0x0333, 0x0333, 0xF5, '1'},
    {0x200C, 0x200C, 0x8E, '1'}, {0x200D, 0x200D, 0x8D, '1'}, {0x20AC, 0x20AC, 0xC8, '1'},
    {0x2113, 0x2113, 0xC1, '1'}, {0x2117, 0x2117, 0xC2, '1'}, {0x266D, 0x266D, 0xA9, '1'},
    {0x266F, 0x266F, 0xC4, '1'}, {0xFE20, 0xFE21, 0xEB, '1'}, {0xFE22, 0xFE23, 0xFA, '1'},
    // Subscripts
    {0x2080, 0x2089, 0x30, '3'}, {0x208A, 0x208A, 0x2B, '3'}, {0x208B, 0x208B, 0x2D, '3'},
    {0x208D, 0x208D, 0x28, '3'}, {0x208E, 0x208E, 0x29, '3'},
    // Superscripts
    {0x00B2, 0x00B3, 0x32, '4'}, {0x00B9, 0x00B9, 0x31, '4'}, {0x2070, 0x2070, 0x30, '4'},
    {0x2074, 0x2079, 0x34, '4'}, {0x207A, 0x207A, 0x2B, '4'}, {0x207B, 0x207B, 0x2D, '4'},
    {0x207D, 0x207D, 0x28, '4'}, {0x207E, 0x207E, 0x29, '4'},
    // Basic Hebrew
    {0x05B0, 0x05B0, 0x47, '5'}, {0x05B1, 0x05B1, 0x4A, '5'}, {0x05B2, 0x05B2, 0x48, '5'},
    {0x05B3, 0x05B3, 0x49, '5'}, {0x05B4, 0x05B4, 0x44, '5'}, {0x05B5, 0x05B5, 0x43, '5'},
    {0x05B6, 0x05B6, 0x42, '5'}, {0x05B7, 0x05B7, 0x40, '5'}, {0x05B8, 0x05B8, 0x41, '5'},
    {0x05B9, 0x05B9, 0x45, '5'}, {0x05BB, 0x05BB, 0x46, '5'}, {0x05BC, 0x05BC, 0x4B, '5'},
    {0x05BE, 0x05BE, 0x2D, '5'}, {0x05BF, 0x05BF, 0x4C, '5'}, {0x05C1, 0x05C1, 0x4D, '5'},
    {0x05D0, 0x05EA, 0x60, '5'}, {0x05F0, 0x05F2, 0x7B, '5'}, {0x05F3, 0x05F3, 0x27, '5'},
    {0x05F4, 0x05F4, 0x22, '5'}, {0xFB1E, 0xFB1E, 0x4E, '5'},
    // Basic Cyrillic
    {0x0410, 0x0411, 0x61, '6'}, {0x0412, 0x0412, 0x77, '6'}, {0x0413, 0x0413, 0x67, '6'},
    {0x0414, 0x0415, 0x64, '6'}, {0x0416, 0x0416, 0x76, '6'}, {0x0417, 0x0417, 0x7A, '6'},
    {0x0418, 0x041F, 0x69, '6'}, {0x0420, 0x0423, 0x72, '6'}, {0x0424, 0x0424, 0x66, '6'},
    {0x0425, 0x0425, 0x68, '6'}, {0x0426, 0x0426, 0x63, '6'}, {0x0427, 0x0427, 0x7E, '6'},
    {0x0428, 0x0428, 0x7B, '6'}, {0x0429, 0x0429, 0x7D, '6'}, {0x042B, 0x042B, 0x79, '6'},
    {0x042C, 0x042C, 0x78, '6'}, {0x042D, 0x042D, 0x7C, '6'}, {0x042E, 0x042E, 0x60, '6'},
    {0x042F, 0x042F, 0x71, '6'}, {0x0430, 0x0431, 0x41, '6'}, {0x0432, 0x0432, 0x57, '6'},
    {0x0433, 0x0433, 0x47, '6'}, {0x0434, 0x0435, 0x44, '6'}, {0x0436, 0x0436, 0x56, '6'},
    {0x0437, 0x0437, 0x5A, '6'}, {0x0438, 0x043F, 0x49, '6'}, {0x0440, 0x0443, 0x52, '6'},
    {0x0444, 0x0444, 0x46, '6'}, {0x0445, 0x0445, 0x48, '6'}, {0x0446, 0x0446, 0x43, '6'},
    {0x0447, 0x0447, 0x5E, '6'}, {0x0448, 0x0448, 0x5B, '6'}, {0x0449, 0x0449, 0x5D, '6'},
    {0x044A, 0x044A, 0x5F, '6'}, {0x044B, 0x044B, 0x59, '6'}, {0x044C, 0x044C, 0x58, '6'},
    {0x044D, 0x044D, 0x5C, '6'}, {0x044E, 0x044E, 0x40, '6'}, {0x044F, 0x044F, 0x51, '6'},
    // Extended Cyrillic
    {0x0401, 0x0401, 0xE4, ':'}, {0x0402, 0x0404, 0xE1, ':'}, {0x0405, 0x040C, 0xE5, ':'},
    {0x040E, 0x040E, 0xED, ':'}, {0x040F, 0x040F, 0xEE, ':'}, {0x042A, 0x042A, 0xEF, ':'},
    {0x0451, 0x0451, 0xC4, ':'}, {0x0452, 0x0454, 0xC1, ':'}, {0x0455, 0x045C, 0xC5, ':'},
    {0x045E, 0x045E, 0xCD, ':'}, {0x045F, 0x045F, 0xCE, ':'}, {0x0462, 0x0462, 0xF0, ':'},
    {0x0463, 0x0463, 0xD0, ':'}, {0x046A, 0x046A, 0xF3, ':'}, {0x046B, 0x046B, 0xD3, ':'},
    {0x0472, 0x0472, 0xF1, ':'}, {0x0473, 0x0473, 0xD1, ':'}, {0x0474, 0x0474, 0xF2, ':'},
    {0x0475, 0x0475, 0xD2, ':'}, {0x0490, 0x0490, 0xE0, ':'}, {0x0491, 0x0491, 0xC0, ':'},
    // Basic Arabic
    {0x060C, 0x060C, 0x2C, '7'}, {0x061B, 0x061B, 0x3B, '7'}, {0x061F, 0x061F, 0x3F, '7'},
    {0x0621, 0x063A, 0x41, '7'}, {0x0640, 0x0652, 0x60, '7'}, {0x0660, 0x0669, 0x30, '7'},
    {0x066A, 0x066A, 0x25, '7'}, {0x066C, 0x066C, 0x78, '7'}, {0x066D, 0x066D, 0x2A, '7'},
    {0x0670, 0x0670, 0x74, '7'}, {0x0671, 0x0671, 0x73, '7'}, {0x201C, 0x201C, 0x7A, '7'},
    {0x201D, 0x201D, 0x79, '7'},
    // Extended Arabic
    {0x0672, 0x0673, 0xA2, ';'}, {0x0679, 0x0686, 0xA4, ';'}, {0x0687, 0x069C, 0xB3, ';'},
    {0x069D, 0x069E, 0xCA, ';'}, {0x069F, 0x069F, 0xCD, ';'}, {0x06A0, 0x06A0, 0xCE, ';'},
    {0x06A1, 0x06B8, 0xD0, ';'}, {0x06B9, 0x06B9, 0xEC, ';'}, {0x06BA, 0x06BD, 0xE8, ';'},
    {0x06BE, 0x06BE, 0xED, ';'}, {0x06BF, 0x06BF, 0xB2, ';'}, {0x06C0, 0x06C0, 0xEE, ';'},
    {0x06C4, 0x06C6, 0xEF, ';'}, {0x06CA, 0x06CB, 0xF2, ';'}, {0x06CD, 0x06CE, 0xF4, ';'},
    {0x06D0, 0x06D0, 0xF6, ';'}, {0x06D2, 0x06D3, 0xF7, ';'}, {0x06FA, 0x06FA, 0xC9, ';'},
    {0x06FB, 0x06FB, 0xCC, ';'}, {0x06FC, 0x06FC, 0xCF, ';'}, {0x06FD, 0x06FD, 0xA1, ';'},
    // Basic Greek
    {0x00AB, 0x00AB, 0x30, '8'}, {0x00BB, 0x00BB, 0x31, '8'}, {0x0314, 0x0314, 0x26, '8'},
    {0x0342, 0x0342, 0x24, '8'}, {0x0345, 0x0345, 0x27, '8'}, {0x0374, 0x0375, 0x34, '8'},
    {0x037E, 0x037E, 0x3F, '8'}, {0x0387, 0x0387, 0x3B, '8'}, {0x0391, 0x0392, 0x41, '8'},
    {0x0393, 0x0395, 0x44, '8'}, {0x0396, 0x03A0, 0x49, '8'}, {0x03A1, 0x03A1, 0x55, '8'},
    {0x03A3, 0x03A3, 0x56, '8'}, {0x03A4, 0x03A9, 0x58, '8'}, {0x03B1, 0x03B2, 0x61, '8'},
    {0x03B3, 0x03B5, 0x64, '8'}, {0x03B6, 0x03C0, 0x69, '8'}, {0x03C1, 0x03C1, 0x75, '8'},
    {0x03C2, 0x03C2, 0x77, '8'}, {0x03C3, 0x03C3, 0x76, '8'}, {0x03C4, 0x03C9, 0x78, '8'},
    {0x03D0, 0x03D0, 0x63, '8'}, {0x03DA, 0x03DA, 0x47, '8'}, {0x03DB, 0x03DB, 0x67, '8'},
    {0x03DC, 0x03DC, 0x48, '8'}, {0x03DD, 0x03DD, 0x68, '8'}, {0x03DE, 0x03DE, 0x54, '8'},
    {0x03DF, 0x03DF, 0x74, '8'}, {0x03E0, 0x03E0, 0x5E, '8'}, {0x03E1, 0x03E1, 0x7E, '8'},
});

// Single bytes of the Voyager 8-bit set, consulted first under "V".
constexpr auto kUtf82MarcVoyager = buildTable<38>({
    {0x2070, 0x2070, 0xC0, '1'}, {0x00B9, 0x00B9, 0xC1, '1'}, {0x00B2, 0x00B3, 0xC2, '1'},
    {0x2074, 0x2079, 0xC4, '1'}, {0x207A, 0x207B, 0xCA, '1'}, {0x207D, 0x207E, 0xCC, '1'},
    {0x2080, 0x2089, 0xD0, '1'}, {0x208A, 0x208B, 0xDA, '1'}, {0x208D, 0x208E, 0xDC, '1'},
    {0x00B0, 0x00B0, 0x90, '1'}, {0x2117, 0x2117, 0x92, '1'}, {0x00A9, 0x00A9, 0x93, '1'},
    {0x266F, 0x266F, 0x94, '1'}, {0x00BF, 0x00BF, 0x95, '1'}, {0x00A1, 0x00A1, 0x96, '1'},
    {0x2113, 0x2113, 0xA0, '1'}, {0x03B1, 0x03B1, 0xAF, '1'}, {0x03B2, 0x03B2, 0xBE, '1'},
    {0x03B3, 0x03B3, 0xBF, '1'},
});

// The OCLC 8-bit set's script l, consulted first under "O".
constexpr auto kUtf82MarcOclc = buildTable<1>({{0x2113, 0x2113, 0xBE, '1'}});

template <std::size_t N>
const Marc8Form* find(const std::array<Marc8Form, N>& table, char32_t ucs) {
  // Binary search on the ucs-sorted table; returns null when the code point is absent.
  const auto it = std::lower_bound(table.begin(), table.end(), ucs,
                                   [](const Marc8Form& e, char32_t u) { return e.ucs < u; });
  return it != table.end() && it->ucs == ucs ? &*it : nullptr;
}

// The code point of a text that is exactly one well-formed, shortest-form UTF-8 character.
bool decodeOne(std::string_view s, char32_t& ucs) {
  // Example: C3 A9 has lead 110xxxxx, so n = 2 and u = 0x03, then (0x03 << 6) | 0x29 = 0xE9. The
  // overlong C0 80 decodes to 0, which is below kMin[2] = 0x80, so it is rejected.
  if (s.empty() || s.size() > 4) return false;
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  std::size_t n = 0;
  char32_t u = 0;
  if (b0 < 0x80) { n = 1; u = b0; }
  else if ((b0 & 0xE0) == 0xC0) { n = 2; u = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { n = 3; u = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { n = 4; u = b0 & 0x07; }
  else return false;
  // A text with extra or missing continuation octets is not exactly one character.
  if (s.size() != n) return false;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return false;
    u = (u << 6) | (b & 0x3F);
  }
  constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kMin[n] || u > 0x10FFFF) return false;
  ucs = u;
  return true;
}

}  // namespace

void Utf8CharClass::TranslateUtf82MarcOneCharacter(std::string_view sCharacterSetOut, std::string& sTableName,
                                                   std::string_view sUtf8Character, std::string& sMarc8Character,
                                                   bool& bChanged, bool& bCharacterError) {
  // sTableName starts as "1", so ASCII and the dropped direction marks report the ASCII/ANSEL set.
  // bChanged is set only on the paths that reach the end.
  sTableName = "1";
  bCharacterError = false;
  char32_t ucs = 0;
  const bool decoded = decodeOne(sUtf8Character, ucs);
  // The left-to-right and right-to-left marks give an empty output without error. heldUnder treats
  // that empty output as "not held".
  if (decoded && (ucs == 0x200E || ucs == 0x200F)) {
    sMarc8Character.clear();  // MARC-8 drops the direction marks
  } else if (sUtf8Character > std::string_view("~")) {
    sMarc8Character.clear();
    const Marc8Form* form = nullptr;
    if (decoded) {
      // Under "V" the Voyager table is consulted first and under "O" the OCLC table; both fall
      // back to kUtf82Marc when they have no entry.
      if (sCharacterSetOut == "V") {
        // U+00DF and U+20AC have C7 and C8 in MARC-8, which the Voyager set reads as superscripts.
        if (ucs == 0x00DF || ucs == 0x20AC) {
          bCharacterError = true;
          return;
        }
        form = find(kUtf82MarcVoyager, ucs);
      } else if (sCharacterSetOut == "O") {
        form = find(kUtf82MarcOclc, ucs);
      }
      // Text that does not decode skips every table and fails at the EACC check below.
      if (form == nullptr) form = find(kUtf82Marc, ucs);
    }
    if (form != nullptr) {
      // Example: U+0410 gives byte 0x61 with set '6'.
      sMarc8Character.assign(1, static_cast<char>(form->byte));
      sTableName.assign(1, form->set);
    } else {
      std::uint32_t code = 0;
      // Only decoded characters of three or more octets are looked up in EACC. The code is split
      // into three big-endian bytes, and "9" is the short code findDesignation reads as Eacc.
      if (!decoded || sUtf8Character.size() < 3 || !eacc::ucsToCode(ucs, code)) {
        bCharacterError = true;
        return;
      }
      const char bytes[3] = {static_cast<char>(code >> 16), static_cast<char>((code >> 8) & 0xFF),
                             static_cast<char>(code & 0xFF)};
      sMarc8Character.assign(bytes, 3);
      sTableName = "9";
    }
  } else {
    // Text ordered at or before "~" passes only as a single ESC byte or a byte from 0x1D to '~'.
    // Empty text, other control bytes and multi-byte text here are errors.
    const bool ascii = sUtf8Character.size() == 1 &&
                       (sUtf8Character[0] == '\x1B' || (sUtf8Character[0] >= '\x1D' && sUtf8Character[0] <= '~'));
    if (!ascii) {
      bCharacterError = true;
      return;
    }
    sMarc8Character.assign(sUtf8Character);
  }
  // A dropped direction mark reports a change, because its empty output differs from the input.
  bChanged = sMarc8Character != sUtf8Character;
}

namespace {

// The parts of a character's canonical decomposition mapping, each kept when the set holds it
// and decomposed in turn when not (a mapping nests at most four levels).
bool appendHeldDecompositionParts(std::string_view set, std::string_view character, std::string& out, int depth) {
  // The character's octets form the mapping key as one big-endian number. Single-octet characters
  // have no decomposition here. Depth stops the recursion after four levels of nesting.
  if (character.size() < 2 || depth > 4) return false;
  std::uint32_t key = 0;
  for (char c : character) key = key << 8 | static_cast<std::uint8_t>(c);
  const char* mapping = unicode_tables::findMapping(unicode_tables::canonicalMappingTable(), key);
  if (mapping == nullptr) return false;
  const std::string_view parts(mapping);
  std::string table;
  std::string marc8;
  for (std::size_t i = 0; i < parts.size();) {
    const auto lead = static_cast<std::uint8_t>(parts[i]);
    // The part length comes from the lead octet alone; the mapping texts are taken as well-formed
    // UTF-8.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view part = parts.substr(i, n);
    i += n;
    bool changed = false;
    bool error = false;
    // Each part is tested under the same set. Held parts are appended as UTF-8, not as MARC-8
    // bytes. A part that is not held is decomposed in turn, and if that fails the whole call
    // fails, leaving whatever was already appended.
    Utf8CharClass::TranslateUtf82MarcOneCharacter(set, table, part, marc8, changed, error);
    if (!error && !marc8.empty())
      out.append(part);
    else if (!appendHeldDecompositionParts(set, part, out, depth + 1))
      return false;
  }
  return true;
}

}  // namespace

// Truncates out to its earlier size on failure, so a partly appended decomposition never remains.
// Example: U+00E9, whose canonical mapping is e and U+0301, appends both under ANSEL, since e is
// ASCII and U+0301 has byte 0xE2 in kUtf82Marc.
bool Utf8CharClass::AppendUtf82MarcDecomposition(std::string_view sCharacterSetOut, std::string_view sUtf8Character,
                                                 std::string& out) {
  const std::size_t size = out.size();
  if (appendHeldDecompositionParts(sCharacterSetOut, sUtf8Character, out, 0)) return true;
  out.erase(size);
  return false;
}

namespace {

// A letter and the mark whose canonical decomposition mapping they are, as packed octets.
struct HeldComposition {
  // base, mark and composite are packed octets. Entries are sorted by base, then mark.
  std::uint32_t base;
  std::uint32_t mark;
  std::uint32_t composite;
};

// Big-endian packing of up to four octets, e.g. "é" gives 0xC3A9.
std::uint32_t packedOctets(std::string_view character) {
  std::uint32_t key = 0;
  for (char c : character) key = key << 8 | static_cast<std::uint8_t>(c);
  return key;
}

// The octets of a packed value (no leading zero octets: a character's lead is never 0).
std::string unpackedOctets(std::uint32_t packed) {
  // Leading zero octets are skipped, but a zero after the first kept octet is kept. Example:
  // 0xC3A9 gives C3 A9.
  std::string octets;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (const auto b = static_cast<char>((packed >> shift) & 0xFF); b != 0 || !octets.empty()) octets += b;
  return octets;
}

// Continuation octets 0x80..0xBF also count as 2; the lead is not validated.
std::size_t leadOctetCount(std::uint8_t lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The canonical combining class of one whole character of two or more octets (0 for any other).
std::uint8_t markClass(std::string_view character) {
  // The length must match the lead, so an ASCII character or a truncated or over-long sequence
  // gets class 0.
  if (character.size() < 2 || character.size() != leadOctetCount(static_cast<std::uint8_t>(character[0]))) return 0;
  char32_t cp = static_cast<std::uint8_t>(character[0]) & (character.size() == 2 ? 0x1Fu : character.size() == 3 ? 0x0Fu : 0x07u);
  for (std::size_t k = 1; k < character.size(); ++k) cp = cp << 6 | (static_cast<std::uint8_t>(character[k]) & 0x3Fu);
  return unicode_tables::canonicalCombiningClass(cp);
}

// The characters some MARC-8 set holds whose mapping is a character and a mark of a class above
// 0, by base and mark. They are all primary composites (none is excluded from composition).
const std::vector<HeldComposition>& heldCompositions() {
  // Built once, on first use. It keeps each mapping that is one leading character followed by
  // exactly one whole mark of a class above 0, when the composite is held under the set code "M".
  // "M" consults neither the Voyager nor the OCLC table, only kUtf82Marc and EACC.
  static const std::vector<HeldComposition> table = [] {
    std::vector<HeldComposition> t;
    std::string setCode;
    std::string marc8;
    for (const unicode_tables::MappingEntry& e : unicode_tables::canonicalMappingTable()) {
      const std::string_view parts(e.value);
      const std::size_t n = parts.empty() ? 0 : leadOctetCount(static_cast<std::uint8_t>(parts[0]));
      // n >= parts.size() skips mappings to a single character, which have no mark.
      if (n == 0 || n >= parts.size()) continue;
      const std::string_view mark = parts.substr(n);
      if (markClass(mark) == 0) continue;
      const std::string composite = unpackedOctets(e.key);
      bool changed = false;
      bool error = false;
      Utf8CharClass::TranslateUtf82MarcOneCharacter("M", setCode, composite, marc8, changed, error);
      if (!error && !marc8.empty()) t.push_back({packedOctets(parts.substr(0, n)), packedOctets(mark), e.key});
    }
    // The (base, mark) order is what the lower_bound in AppendUtf82MarcComposition searches by.
    std::sort(t.begin(), t.end(), [](const HeldComposition& a, const HeldComposition& b) {
      return a.base != b.base ? a.base < b.base : a.mark < b.mark;
    });
    return t;
  }();
  return table;
}

// A character counts as held only when translation succeeds with a non-empty output, so the
// direction marks are never held.
bool heldUnder(std::string_view set, std::string_view character) {
  std::string setCode;
  std::string marc8;
  bool changed = false;
  bool error = false;
  Utf8CharClass::TranslateUtf82MarcOneCharacter(set, setCode, character, marc8, changed, error);
  return !error && !marc8.empty();
}

}  // namespace

bool Utf8CharClass::AppendUtf82MarcComposition(std::string_view sCharacterSetOut, std::string_view sSequence,
                                               std::string& out) {
  // Empty input appends nothing and fails. Otherwise the sequence must be one base followed only
  // by marks of a class above 0. Marks the set cannot hold alone are folded into held composites,
  // and out receives the final letter and the marks left over.
  if (sSequence.empty()) return false;
  // The base taken apart first (its own marks come before the others), so that a precomposed
  // base composes as its parts do.
  std::string whole;
  const std::size_t firstSize = std::min(sSequence.size(), leadOctetCount(static_cast<std::uint8_t>(sSequence[0])));
  unicode_tables::appendCanonicalDecomposition(sSequence.substr(0, firstSize), whole);
  whole.append(sSequence.substr(firstSize));
  const std::string_view sequence = whole;
  // The marks after the base: where each begins, its class, and whether it was composed.
  struct Mark {
    std::size_t at;
    std::size_t size;
    std::uint8_t ccc;
    bool composed;
  };
  std::vector<Mark> marks;
  // std::min keeps a truncated lead from reaching past the end of the text.
  const std::size_t baseSize = std::min(sequence.size(), leadOctetCount(static_cast<std::uint8_t>(sequence[0])));
  for (std::size_t i = baseSize; i < sequence.size();) {
    const std::size_t n = std::min(sequence.size() - i, leadOctetCount(static_cast<std::uint8_t>(sequence[i])));
    const std::uint8_t ccc = markClass(sequence.substr(i, n));
    // Any following character of class 0, such as a second letter in "ab", makes the whole
    // sequence fail before out is touched.
    if (ccc == 0) return false;
    marks.push_back({i, n, ccc, false});
    i += n;
  }
  // Canonical order: by class, marks of one class in their order.
  std::vector<std::size_t> order(marks.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // The stable sort keeps marks of one class in input order; classes 230, 220, 230 are visited as
  // 220, 230, 230.
  std::stable_sort(order.begin(), order.end(), [&marks](std::size_t a, std::size_t b) { return marks[a].ccc < marks[b].ccc; });

  const std::vector<HeldComposition>& table = heldCompositions();
  std::uint32_t base = packedOctets(sequence.substr(0, baseSize));
  std::string letter(sequence.substr(0, baseSize));
  bool composedAny = false;
  // Starts at 0, so the first mark visited is never blocked. Only a mark left uncomposed updates
  // it. After an uncomposed mark of class 230, no later mark of class 230 can compose.
  std::uint8_t blocking = 0;  // the class of the last mark left before, in canonical order
  for (const std::size_t k : order) {
    Mark& m = marks[k];
    const std::string_view mark = sequence.substr(m.at, m.size);
    // A mark the set already holds on its own stays separate even when a composite exists. Under
    // ANSEL, U+0301 (byte 0xE2) therefore stays after its letter.
    if (blocking < m.ccc && !heldUnder(sCharacterSetOut, mark)) {
      const std::uint32_t key = packedOctets(mark);
      const auto it = std::lower_bound(table.begin(), table.end(), std::pair(base, key),
                                       [](const HeldComposition& e, const std::pair<std::uint32_t, std::uint32_t>& v) {
                                         return e.base != v.first ? e.base < v.first : e.mark < v.second;
                                       });
      if (it != table.end() && it->base == base && it->mark == key) {
        std::string composite = unpackedOctets(it->composite);
        // The table was built under "M", so the composite is checked again under the requested
        // set, whose Voyager or OCLC tables may differ.
        if (heldUnder(sCharacterSetOut, composite)) {
          // The composite becomes the new base, so later marks compose onto it; a composed mark
          // leaves blocking unchanged.
          base = it->composite;
          letter = std::move(composite);
          m.composed = composedAny = true;
          continue;
        }
      }
    }
    blocking = m.ccc;
  }
  // Nothing composed means out is left untouched and the caller keeps the sequence as given.
  if (!composedAny) return false;
  out += letter;
  // Uncomposed marks are appended in their input order, not in canonical order.
  for (const Mark& m : marks)
    if (!m.composed) out.append(sequence.substr(m.at, m.size));
  return true;
}
