// The 8-bit translation tables between MARC-8, the Voyager set and the OCLC set, and the text
// translators that apply them.
//
// An octet without an entry is copied unchanged. A run under an escape other than ESC s,
// ESC ( B, ESC g, ESC b and ESC p (another graphic set, a G1 designation, the East Asian set)
// is copied unchanged with its escape sequence in every direction. Into a vendor set a character
// reference becomes the vendor set's ASCII substitute of its character, where it has one.
#include <algorithm>
#include <array>
#include <string_view>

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
// OCLC (BE).
constexpr TableEntry kMarc2Oclc[] = {{0xC1, "\xBE"}};
constexpr TableEntry kMarc2Voyager[] = {{0xC0, "\x90"}, {0xC1, "\xA0"}, {0xC2, "\x92"}, {0xC3, "\x93"},
                                        {0xC4, "\x94"}, {0xC5, "\x95"}, {0xC6, "\x96"}};
constexpr TableEntry kOclc2Marc[] = {{0xBE, "\xC1"}};
constexpr TableEntry kOclc2Voyager[] = {{0xBE, "\xA0"}, {0xC0, "\x90"}, {0xC2, "\x92"}, {0xC3, "\x93"},
                                        {0xC4, "\x94"}, {0xC5, "\x95"}, {0xC6, "\x96"}};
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

// The ASCII text the vendor sets write for a character they lack, where their substitute is
// ASCII text ("-" for an en dash, "'" for a quotation mark); false for any other character.
bool vendorAsciiSubstitute(char32_t cp, std::string& substitute) {
  if (cp < 0x80) return false;
  Utf8CharClass character;
  return character.SubstituteUtf8Char(Utf8CharClass::Utf8Of(cp), substitute) && !substitute.empty() &&
         std::all_of(substitute.begin(), substitute.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Appends an ASCII-set run as appendPerOctet does. With references (into a vendor set, whose
// readers know no character references) a reference is written as the set writes its
// character: its ASCII substitute, where it has one.
void appendAsciiRun(const Table& table, std::string_view text, std::string& out, bool& changed, bool references) {
  std::size_t from = 0;
  if (references) {
    std::string substitute;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      std::size_t length = 0;
      char32_t cp = 0;
      if (!hexReferenceAt(text.substr(amp), true, length, cp) || !vendorAsciiSubstitute(cp, substitute)) continue;
      appendPerOctet(table, text.substr(from, amp - from), out, changed);
      appendPerOctet(table, substitute, out, changed);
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
bool translatePerOctet(const Table& table, std::string_view text, std::string& out, bool references) {
  bool changed = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t e = text.find(kEscape, i);
    if (e == std::string_view::npos) {
      appendAsciiRun(table, text.substr(i), out, changed, references);
      break;
    }
    appendAsciiRun(table, text.substr(i, e - i), out, changed, references);
    std::size_t length = 0;
    if (escapeKind(text, e, length) == EscapeKind::Other) {
      const std::size_t end = foreignRunEnd(text, e);
      out.append(text.substr(e, end - e));
      i = end;
    } else {
      out.append(text.substr(e, length));
      i = e + length;
    }
  }
  return changed;
}

// Escape-aware translation into the Voyager set (M2V, O2V): Greek, subscript and superscript
// runs become single octets, their escapes dropped; a run ends at the next escape or subfield
// delimiter. ESC s and ESC ( B are dropped too, except where they end a foreign run.
bool translateIntoVoyager(const Table& table, std::string_view text, std::string& out, bool references) {
  bool changed = false;
  bool foreign = false;  // a copied foreign run is in force: the escape that ends it stays
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t e = text.find(kEscape, i);
    if (e == std::string_view::npos) {
      appendAsciiRun(table, text.substr(i), out, changed, references);
      break;
    }
    appendAsciiRun(table, text.substr(i, e - i), out, changed, references);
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
        appendAsciiRun(table, run, out, changed, references);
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
  const bool references =
      (intoVoyager || name == "M2O" || name == "V2O") && sText.find("&#") != std::string::npos;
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
  const bool changed = intoVoyager ? translateIntoVoyager(table, sText, out, references)
                                   : translatePerOctet(table, sText, out, references);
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
