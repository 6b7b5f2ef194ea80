// The 8-bit translation tables between MARC-8, the Voyager set and the OCLC set, and the text
// translators that apply them.
//
// An octet without an entry is copied unchanged. A run under an escape other than ESC s,
// ESC ( B, ESC g, ESC b and ESC p (another graphic set, a G1 designation, the East Asian set)
// is copied unchanged with its escape sequence in every direction. Into a vendor set a character
// reference becomes what the set writes for its character: the character where the set holds
// it, else its substitute.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

#define ESC "\x1B"

struct TableEntry {
  unsigned char octet;
  std::string_view replacement;
};

// MARC-8 and OCLC signs C0-C6 at their Voyager places; script small l between MARC-8 (C1) and
// OCLC (BE). The Voyager set reads C7 and C8 as superscripts and lacks the sharp s and the euro
// sign there: they become what a UTF-8 record moved into it holds, "ss" and the reference.
#define MARC8_LATE_INTO_VOYAGER {0xC7, "ss"}, {0xC8, "&#x20ac;"}
constexpr TableEntry kMarc2Oclc[] = {{0xC1, "\xBE"}};
constexpr TableEntry kMarc2Voyager[] = {{0xC0, "\x90"}, {0xC1, "\xA0"}, {0xC2, "\x92"}, {0xC3, "\x93"},
                                        {0xC4, "\x94"}, {0xC5, "\x95"}, {0xC6, "\x96"}, MARC8_LATE_INTO_VOYAGER};
constexpr TableEntry kOclc2Marc[] = {{0xBE, "\xC1"}};
constexpr TableEntry kOclc2Voyager[] = {{0xBE, "\xA0"}, {0xC0, "\x90"}, {0xC2, "\x92"}, {0xC3, "\x93"},
                                        {0xC4, "\x94"}, {0xC5, "\x95"}, {0xC6, "\x96"}, MARC8_LATE_INTO_VOYAGER};
#undef MARC8_LATE_INTO_VOYAGER
// Voyager single octets into MARC-8: signs, Greek letters, superscripts, subscripts.
#define VOYAGER_TO_MARC8_COMMON                                                                         \
  {0x90, "\xC0"}, {0x92, "\xC2"}, {0x93, "\xC3"}, {0x94, "\xC4"}, {0x95, "\xC5"}, {0x96, "\xC6"},       \
      {0xAF, ESC "ga" ESC "s"}, {0xBE, ESC "gb" ESC "s"}, {0xBF, ESC "gc" ESC "s"},                     \
      {0xC0, ESC "p0" ESC "s"}, {0xC1, ESC "p1" ESC "s"}, {0xC2, ESC "p2" ESC "s"},                     \
      {0xC3, ESC "p3" ESC "s"}, {0xC4, ESC "p4" ESC "s"}, {0xC5, ESC "p5" ESC "s"},                     \
      {0xC6, ESC "p6" ESC "s"}, {0xC7, ESC "p7" ESC "s"}, {0xC8, ESC "p8" ESC "s"},                     \
      {0xC9, ESC "p9" ESC "s"}, {0xCA, ESC "p+" ESC "s"}, {0xCB, ESC "p-" ESC "s"},                     \
      {0xCC, ESC "p(" ESC "s"}, {0xCD, ESC "p)" ESC "s"}, {0xD0, ESC "b0" ESC "s"},                     \
      {0xD1, ESC "b1" ESC "s"}, {0xD2, ESC "b2" ESC "s"}, {0xD3, ESC "b3" ESC "s"},                     \
      {0xD4, ESC "b4" ESC "s"}, {0xD5, ESC "b5" ESC "s"}, {0xD6, ESC "b6" ESC "s"},                     \
      {0xD7, ESC "b7" ESC "s"}, {0xD8, ESC "b8" ESC "s"}, {0xD9, ESC "b9" ESC "s"},                     \
      {0xDA, ESC "b+" ESC "s"}, {0xDB, ESC "b-" ESC "s"}, {0xDC, ESC "b(" ESC "s"}, {0xDD, ESC "b)" ESC "s"}
constexpr TableEntry kVoyager2Marc[] = {VOYAGER_TO_MARC8_COMMON, {0xA0, "\xC1"}};
constexpr TableEntry kVoyager2Oclc[] = {VOYAGER_TO_MARC8_COMMON, {0xA0, "\xBE"}};
#undef VOYAGER_TO_MARC8_COMMON

template <std::size_t N>
constexpr std::array<std::string_view, 256> makeTable(const TableEntry (&entries)[N]) {
  std::array<std::string_view, 256> table{};
  for (const TableEntry& e : entries) table[e.octet] = e.replacement;
  return table;
}

struct NamedTable {
  std::string_view name;
  std::array<std::string_view, 256> table;
};

constexpr std::array<NamedTable, 6> kTables = {{
    {"M2O", makeTable(kMarc2Oclc)},
    {"M2V", makeTable(kMarc2Voyager)},
    {"O2M", makeTable(kOclc2Marc)},
    {"O2V", makeTable(kOclc2Voyager)},
    {"V2M", makeTable(kVoyager2Marc)},
    {"V2O", makeTable(kVoyager2Oclc)},
}};

#undef ESC

constexpr std::string_view kRunCharacters = "0123456789+-()";

using Table = std::array<std::string_view, 256>;

// Appends text translated octet by octet; sets changed when an entry was used.
void appendPerOctet(const Table& table, std::string_view text, std::string& out, bool& changed) {
  for (char c : text) {
    const std::string_view r = table[static_cast<unsigned char>(c)];
    if (r.empty()) {
      out += c;
    } else {
      out += r;
      changed = true;
    }
  }
}

// The code points of well-formed UTF-8 text.
std::vector<char32_t> codePointsOf(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? lead : lead & (0x7Fu >> n);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Whether a character is a control: its octet would delimit a subfield, end a field or the
// record, begin an escape or stand for no character.
constexpr bool isControlCharacter(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

// Appends characters as the set writes them in its default sets (ASCII and the extended Latin
// set), each combining mark before its base as in MARC-8; false when the set holds one of them
// only in another graphic set or not at all, when one is a control, or when a mark has no base.
bool appendInDefaultSets(std::string_view set, const std::vector<char32_t>& characters, std::string& out) {
  std::string written;
  std::string base;
  std::string marks;
  std::string code;
  std::string octets;
  for (const char32_t cp : characters) {
    if (isControlCharacter(cp)) return false;
    bool changed = false;
    bool error = false;
    Utf8CharClass::TranslateUtf82MarcOneCharacter(set, code, Utf8CharClass::Utf8Of(cp), octets, changed, error);
    if (error || octets.empty() || code != "1") return false;
    if (unicode_tables::canonicalCombiningClass(cp) != 0) {
      if (base.empty()) return false;
      marks += octets;
      continue;
    }
    written += marks;
    written += base;
    marks.clear();
    base = octets;
  }
  out += written;
  out += marks;
  out += base;
  return true;
}

// How a vendor set writes the character a reference stands for, as a UTF-8 record moved into it
// holds it (a vendor set's readers know no references): the character where the set holds it
// (another graphic set under its escape, G0 back to ASCII after it), else its canonical parts
// held in the default sets, else its substitute where that is ASCII or held in the default sets.
// False for a combining mark (a reference is no base), for a substitute holding a control (the
// delimiter that stands for U+01C2) and for what the set cannot write at all: the reference stays.
bool vendorFormOfReference(char vendor, char32_t cp, std::string& form) {
  if (cp < 0x80 || unicode_tables::canonicalCombiningClass(cp) != 0) return false;
  const std::string_view set(&vendor, 1);
  const std::string character = Utf8CharClass::Utf8Of(cp);
  form.clear();
  std::string code;
  std::string octets;
  bool changed = false;
  bool error = false;
  Utf8CharClass::TranslateUtf82MarcOneCharacter(set, code, character, octets, changed, error);
  if (!error && !octets.empty()) {
    if (code == "1") {
      form = octets;
      return true;
    }
    const char shortCode = code.empty() ? '1' : code[0];
    // Extended Cyrillic and Arabic are designated to G0, their octets read there.
    if ((shortCode == ':' || shortCode == ';') && octets.size() == 1 && static_cast<unsigned char>(octets[0]) >= 0xA0)
      octets[0] = static_cast<char>(static_cast<unsigned char>(octets[0]) - 0x80);
    const std::string designation = shortCode == ':'   ? std::string("(Q")
                                    : shortCode == ';' ? std::string("(4")
                                                       : Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(code);
    form.append(1, kEscape).append(designation).append(octets).append("\x1B(B");
    return true;
  }
  std::string parts;
  if (Utf8CharClass::AppendUtf82MarcDecomposition(set, character, parts) &&
      appendInDefaultSets(set, codePointsOf(parts), form))
    return true;
  form.clear();
  Utf8CharClass substituting;
  std::string substitute;
  if (!substituting.SubstituteUtf8Char(character, substitute) || substitute.empty()) return false;
  if (std::all_of(substitute.begin(), substitute.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !isControlCharacter(static_cast<unsigned char>(c));
      })) {
    form = substitute;
    return true;
  }
  return appendInDefaultSets(set, codePointsOf(substitute), form);
}

// Appends an ASCII-set run as appendPerOctet does. Into a vendor set (vendor "V" or "O", else
// 0) a reference is written as that set writes its character, where it can.
void appendAsciiRun(const Table& table, std::string_view text, std::string& out, bool& changed, char vendor) {
  std::size_t from = 0;
  if (vendor != 0) {
    std::string form;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      std::size_t length = 0;
      char32_t cp = 0;
      if (!hexReferenceAt(text.substr(amp), true, length, cp) || !vendorFormOfReference(vendor, cp, form)) continue;
      appendPerOctet(table, text.substr(from, amp - from), out, changed);
      out += form;
      changed = true;
      from = amp + length;
      amp = from - 1;
    }
  }
  appendPerOctet(table, text.substr(from), out, changed);
}

enum class EscapeKind { Ascii, Greek, Subscript, Superscript, Other };

// Kind of the escape at text[at] and the length of its sequence.
EscapeKind escapeKind(std::string_view text, std::size_t at, std::size_t& length) {
  length = 2;
  if (at + 1 >= text.size()) {
    length = 1;
    return EscapeKind::Other;
  }
  switch (text[at + 1]) {
    case 's': return EscapeKind::Ascii;
    case 'g': return EscapeKind::Greek;
    case 'b': return EscapeKind::Subscript;
    case 'p': return EscapeKind::Superscript;
    case '(':
      if (at + 2 < text.size() && text[at + 2] == 'B') {
        length = 3;
        return EscapeKind::Ascii;
      }
      return EscapeKind::Other;
    default: return EscapeKind::Other;
  }
}

// End of a run under a foreign escape: the next escape character or subfield delimiter (a
// delimiter returns both sets to their defaults).
std::size_t foreignRunEnd(std::string_view text, std::size_t at) {
  const std::size_t next = text.find_first_of(std::string_view("\x1B\x1F", 2), at + 1);
  return next == std::string_view::npos ? text.size() : next;
}

// Per-octet translation (V2M, V2O, M2O, O2M): escape sequences stay; foreign runs are copied.
// References are read only where G0 holds ASCII (a delimiter returns it there).
bool translatePerOctet(const Table& table, std::string_view text, std::string& out, char vendor) {
  bool changed = false;
  bool ascii = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t e = std::min(text.find(kEscape, i), text.size());
    std::string_view run = text.substr(i, e - i);
    if (!ascii) {
      const std::size_t d = std::min(run.find(kDelimiter), run.size());
      appendPerOctet(table, run.substr(0, d), out, changed);
      run.remove_prefix(d);
    }
    appendAsciiRun(table, run, out, changed, vendor);
    if (e == text.size()) break;
    std::size_t length = 0;
    const EscapeKind kind = escapeKind(text, e, length);
    if (kind == EscapeKind::Other) {
      const std::size_t end = foreignRunEnd(text, e);
      out.append(text.substr(e, end - e));
      ascii = true;  // the run ends at a delimiter, or at the escape that follows
      i = end;
    } else {
      out.append(text.substr(e, length));
      ascii = kind == EscapeKind::Ascii;
      i = e + length;
    }
  }
  return changed;
}

// Escape-aware translation into the Voyager set (M2V, O2V): Greek, subscript and superscript
// runs become single octets, their escapes dropped; a run ends at the next escape or subfield
// delimiter. ESC s and ESC ( B are dropped too, except where they end a foreign run.
bool translateIntoVoyager(const Table& table, std::string_view text, std::string& out, char vendor) {
  bool changed = false;
  bool foreign = false;  // a copied foreign run is in force: the escape that ends it stays
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t e = text.find(kEscape, i);
    if (e == std::string_view::npos) {
      appendAsciiRun(table, text.substr(i), out, changed, vendor);
      break;
    }
    appendAsciiRun(table, text.substr(i, e - i), out, changed, vendor);
    std::size_t length = 0;
    const EscapeKind kind = escapeKind(text, e, length);
    if (kind == EscapeKind::Other) {
      const std::size_t end = foreignRunEnd(text, e);
      out.append(text.substr(e, end - e));
      foreign = end < text.size() && text[end] == kEscape;
      i = end;
      continue;
    }
    if (kind == EscapeKind::Ascii && foreign) out.append(text.substr(e, length));
    foreign = false;
    const std::size_t start = e + length;
    const std::size_t end = std::min(text.find(kEscape, start), text.find(kDelimiter, start));
    const std::string_view run = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    switch (kind) {
      case EscapeKind::Ascii:
        appendAsciiRun(table, run, out, changed, vendor);
        break;
      case EscapeKind::Greek:
        for (char c : run)
          if (c >= 'a' && c <= 'c') out += "\xAF\xBE\xBF"[c - 'a'];
        changed = true;
        break;
      case EscapeKind::Subscript:
      case EscapeKind::Superscript: {
        const unsigned char base = kind == EscapeKind::Subscript ? 0xD0 : 0xC0;
        for (char c : run) {
          const std::size_t k = kRunCharacters.find(c);
          if (k != std::string_view::npos) out += static_cast<char>(base + k);
        }
        changed = true;
        break;
      }
      case EscapeKind::Other:
        break;
    }
    i = start + run.size();
  }
  return changed;
}

}  // namespace

void Utf8MarcRecordClass::SetUpTranslation(std::int16_t translation) {
  if (translation < 0 || translation >= static_cast<std::int16_t>(kTables.size())) return;
  const NamedTable& t = kTables[static_cast<std::size_t>(translation)];
  if (translationTableName_ == t.name) return;
  translationTableName_ = std::string(t.name);
  translationTable_ = &t.table;
  ++translationTableSetUps_;
}

void Utf8MarcRecordClass::TranslateTextThroughTable(std::string& sText, bool& bChanged) const {
  const std::string& name = translationTableName_;
  if (name == "L2M") {
    std::string converted = MsoftAscii2Marc(sText);
    if (converted != sText) {
      sText = std::move(converted);
      bChanged = true;
    }
    return;
  }
  if (translationTable_ == nullptr) return;
  const Table& table = *translationTable_;
  const bool intoVoyager = name == "M2V" || name == "O2V";
  // Into a vendor set, a text that may hold a character reference is looked at for them.
  const char vendor = intoVoyager ? 'V' : name == "M2O" || name == "V2O" ? 'O' : '\0';
  const bool references = vendor != '\0' && sText.find("&#") != std::string::npos;
  bool work = references;
  if (!work) {
    for (char c : sText) {
      if (c == kEscape || !table[static_cast<unsigned char>(c)].empty()) {
        work = true;
        break;
      }
    }
  }
  if (!work) return;
  std::string out;
  out.reserve(sText.size() + sText.size() / 4);
  const char readsReferences = references ? vendor : '\0';
  const bool changed = intoVoyager ? translateIntoVoyager(table, sText, out, readsReferences)
                                   : translatePerOctet(table, sText, out, readsReferences);
  if (changed) {
    sText = std::move(out);
    bChanged = true;
  }
}

void Utf8MarcRecordClass::Translate880FieldTranslateThePiece(std::string& sPiece, bool& bChanged) const {
  TranslateTextThroughTable(sPiece, bChanged);
}

void Utf8MarcRecordClass::Translate880FieldText(std::string& sText, bool& bChanged) const {
  const std::size_t first = sText.find(kEscape);
  if (first == std::string::npos) {
    TranslateTextThroughTable(sText, bChanged);
    return;
  }
  // Pieces between escapes: the one before the first escape always, a later one only under
  // ESC p, s, g or b (or a bare escape at the end); the escape and its final stay in place.
  std::string out;
  out.reserve(sText.size());
  bool ignored = false;
  std::string piece = sText.substr(0, first);
  Translate880FieldTranslateThePiece(piece, ignored);
  out += piece;
  std::size_t at = first;
  while (at != std::string::npos) {
    const std::size_t next = sText.find(kEscape, at + 1);
    const std::size_t end = next == std::string::npos ? sText.size() : next;
    out += kEscape;
    if (at + 1 < end) {
      const char fin = sText[at + 1];
      out += fin;
      piece = sText.substr(at + 2, end - at - 2);
      if (fin == 'p' || fin == 's' || fin == 'g' || fin == 'b') Translate880FieldTranslateThePiece(piece, ignored);
      out += piece;
    }
    at = next;
  }
  if (out != sText) {
    sText = std::move(out);
    bChanged = true;
  }
}
