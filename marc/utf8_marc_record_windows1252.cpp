// Windows-1252 text into the record's encoding: UTF-8 in UTF-8 mode, otherwise MARC-8 with the
// special characters of the output set.
#include <array>
#include <string_view>

#include "marc/utf8_marc_record_class.h"

namespace {

using Named = Utf8CharClass::NamedChar;

// How one Windows-1252 code from 128 to 255 is rewritten; Unset is what a table slot holds when no
// entry filled it, and the static_assert below rules that out.
enum class Kind : unsigned char { Unset, Deleted, Spelled, Single, Letter, SharpS };

// One entry per code; only the fields its kind reads are set, the others keep these defaults.
struct Replacement {
  unsigned char code = 0;
  Kind kind = Kind::Unset;
  std::string_view text;     // Spelled: the ASCII text
  Named named = Named::Count;  // Single: the character; Letter: the diacritic
  char base = 0;             // Letter: the base letter
};

// Builders that fill just the fields their kind uses, so each table entry stays one short call.
constexpr Replacement spelled(unsigned char code, std::string_view text) {
  return {code, Kind::Spelled, text, Named::Count, 0};
}
constexpr Replacement deleted(unsigned char code) { return {code, Kind::Deleted, {}, Named::Count, 0}; }
constexpr Replacement single(unsigned char code, Named c) { return {code, Kind::Single, {}, c, 0}; }
constexpr Replacement letter(unsigned char code, char base, Named mark) { return {code, Kind::Letter, {}, mark, base}; }

// Grouped by kind, not ordered by code; makeTable moves each entry to its code's slot.
constexpr Replacement kReplacements[] = {
    // Letters with a diacritic: base letter and combining mark.
    letter(192, 'A', Named::Grave), letter(193, 'A', Named::Acute), letter(194, 'A', Named::Circumflex),
    letter(195, 'A', Named::Tilde), letter(196, 'A', Named::Umlaut), letter(197, 'A', Named::Angstrom),
    letter(224, 'a', Named::Grave), letter(225, 'a', Named::Acute), letter(226, 'a', Named::Circumflex),
    letter(227, 'a', Named::Tilde), letter(228, 'a', Named::Umlaut), letter(229, 'a', Named::Angstrom),
    letter(199, 'C', Named::Cedilla), letter(231, 'c', Named::Cedilla),
    letter(200, 'E', Named::Grave), letter(201, 'E', Named::Acute), letter(202, 'E', Named::Circumflex),
    letter(203, 'E', Named::Umlaut),
    letter(232, 'e', Named::Grave), letter(233, 'e', Named::Acute), letter(234, 'e', Named::Circumflex),
    letter(235, 'e', Named::Umlaut),
    letter(204, 'I', Named::Grave), letter(205, 'I', Named::Acute), letter(206, 'I', Named::Circumflex),
    letter(207, 'I', Named::Umlaut),
    letter(236, 'i', Named::Grave), letter(237, 'i', Named::Acute), letter(238, 'i', Named::Circumflex),
    letter(239, 'i', Named::Umlaut),
    letter(209, 'N', Named::Tilde), letter(241, 'n', Named::Tilde),
    letter(210, 'O', Named::Grave), letter(211, 'O', Named::Acute), letter(212, 'O', Named::Circumflex),
    letter(213, 'O', Named::Tilde), letter(214, 'O', Named::Umlaut),
    letter(242, 'o', Named::Grave), letter(243, 'o', Named::Acute), letter(244, 'o', Named::Circumflex),
    letter(245, 'o', Named::Tilde), letter(246, 'o', Named::Umlaut),
    letter(138, 'S', Named::Hacek), letter(154, 's', Named::Hacek),
    letter(217, 'U', Named::Grave), letter(218, 'U', Named::Acute), letter(219, 'U', Named::Circumflex),
    letter(220, 'U', Named::Umlaut),
    letter(249, 'u', Named::Grave), letter(250, 'u', Named::Acute), letter(251, 'u', Named::Circumflex),
    letter(252, 'u', Named::Umlaut),
    letter(221, 'Y', Named::Acute), letter(159, 'Y', Named::Umlaut),
    letter(253, 'y', Named::Acute), letter(255, 'y', Named::Umlaut),
    letter(142, 'Z', Named::Hacek), letter(158, 'z', Named::Hacek),
    // Single named characters.
    single(136, Named::Circumflex), single(140, Named::OEUpper), single(145, Named::Grave),
    single(146, Named::MiagkiiZnak), single(148, Named::TvyerdiZnak), single(152, Named::Tilde),
    single(156, Named::OELower), single(161, Named::ExclamationInverted), single(163, Named::BritishPound),
    single(168, Named::Umlaut), single(169, Named::Copyright), single(174, Named::Registered),
    single(176, Named::Degree), single(177, Named::PlusMinus), single(178, Named::Superscript2),
    single(179, Named::Superscript3), single(180, Named::Acute), single(184, Named::HookLeft),
    single(185, Named::Superscript1), single(186, Named::Superscript0), single(191, Named::QuestionInverted),
    single(198, Named::AEUpper), single(208, Named::DSlashUpper), single(216, Named::OSlashUpper),
    single(222, Named::ThornUpper), single(230, Named::AELower), single(240, Named::Eth),
    single(248, Named::OSlashLower), single(254, Named::ThornLower),
    // Sharp s.
    {223, Kind::SharpS, {}, Named::Count, 0},
    // Spelled out in ASCII.
    spelled(128, "euro"), spelled(133, "..."), spelled(137, "0/00"), spelled(139, "<"), spelled(147, "\""),
    spelled(150, "-"), spelled(151, "--"), spelled(153, "(TM)"), spelled(155, ">"), spelled(162, "cent"),
    spelled(165, "yen"), spelled(170, "a"), spelled(171, "\""), spelled(173, "-"), spelled(181, "mu"),
    spelled(183, "*"), spelled(187, "\""), spelled(188, "1/4"), spelled(189, "1/2"), spelled(190, "3/4"),
    spelled(215, "x"),
    // Dropped.
    deleted(129), deleted(130), deleted(131), deleted(132), deleted(134), deleted(135), deleted(141),
    deleted(143), deleted(144), deleted(149), deleted(157), deleted(160), deleted(164), deleted(166),
    deleted(167), deleted(172), deleted(175), deleted(182), deleted(247),
};

// Slot i holds the entry for code 128 + i, so every listed code must be 128 or more; a repeated
// code would overwrite the earlier entry and leave some other slot Unset.
constexpr std::array<Replacement, 128> makeTable() {
  std::array<Replacement, 128> table{};
  for (const Replacement& r : kReplacements) table[r.code - 128] = r;
  return table;
}

constexpr std::array<Replacement, 128> kTable = makeTable();

// No Unset slot together with exactly 128 entries means each slot was filled once, so a missing or
// duplicated code fails the build.
constexpr bool everyCodeHasAnOutcome() {
  for (const Replacement& r : kTable)
    if (r.kind == Kind::Unset) return false;
  return sizeof(kReplacements) / sizeof(kReplacements[0]) == 128;
}
static_assert(everyCodeHasAnOutcome(), "each code from 128 to 255 has exactly one replacement");

}  // namespace

// In UTF-8 mode a bare accent (a combining mark) goes after the character it precedes, as the
// 8-bit modes read it; marks before a delimiter or at the end stay where they are.
std::string Utf8MarcRecordClass::MsoftAscii2Marc(const std::string& text) const {
  const bool utf8 = isUtf8_;
  std::string out;
  // Extra room for spelled-out text and two-octet forms, which are longer than their one-octet
  // source.
  out.reserve(text.size() + text.size() / 4);
  std::string marks;  // UTF-8 mode: bare marks waiting for the next character
  // Inserts the waiting marks right after the first character written from start on, skipping
  // UTF-8 continuation octets (10xxxxxx); if nothing was written they go at the end. Example:
  // marks M, then "euro" written, gives "e" M "uro".
  const auto afterFirstCharacter = [&](std::size_t start) {
    if (marks.empty()) return;
    std::size_t at = start;
    if (at < out.size()) {
      ++at;
      while (at < out.size() && (static_cast<unsigned char>(out[at]) & 0xC0) == 0x80) ++at;
    }
    out.insert(at, marks);
    marks.clear();
  };
  for (char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    const std::size_t start = out.size();
    if (code < 128) {
      // Subfield delimiter, field terminator and record terminator: waiting marks are written
      // before them rather than carried across.
      if (ch == '\x1F' || ch == '\x1E' || ch == '\x1D') {
        out.insert(start, marks);
        marks.clear();
        out += ch;
        continue;
      }
      out += ch;
      // An ASCII character takes the waiting marks right after itself.
      afterFirstCharacter(start);
      continue;
    }
    const Replacement& r = kTable[code - 128];
    switch (r.kind) {
      case Kind::Spelled: out += r.text; break;
      case Kind::Single: {
        const std::string c = SpecialCharacter(r.named);
        // lead stays 0 unless the form has exactly two octets, which also keeps c[1] in range
        // below.
        const auto lead = c.size() == 2 ? static_cast<unsigned char>(c[0]) : 0;
        // In UTF-8 mode a form from CC 80 to CD AF is a combining mark (U+0300 to U+036F); it
        // waits in marks and skips afterFirstCharacter, so consecutive marks keep their order.
        if (utf8 && (lead == 0xCC || (lead == 0xCD && static_cast<unsigned char>(c[1]) < 0xB0))) {
          marks += c;
          continue;
        }
        out += c;
        break;
      }
      case Kind::Letter:
        // UTF-8 puts the combining mark after its letter, MARC-8 puts the diacritic before it; in
        // UTF-8 any waiting marks then land between the base letter and its own mark.
        if (utf8) {
          out += r.base;
          out += SpecialCharacter(r.named);
        } else {
          out += SpecialCharacter(r.named);
          out += r.base;
        }
        break;
      // The sharp s keeps its own code point in UTF-8; MARC-8 spells it "ss".
      case Kind::SharpS: out += utf8 ? "\xC3\x9F" : "ss"; break;
      // Dropped codes write nothing and leave waiting marks for the next written character; Unset
      // cannot reach here because of the static_assert.
      case Kind::Deleted:
      case Kind::Unset: continue;
    }
    // Every written replacement, spelled text included, takes the waiting marks after its first
    // character.
    afterFirstCharacter(start);
  }
  // Marks with no character after them stay at the end; in 8-bit modes marks is always empty,
  // since only UTF-8 mode defers a mark.
  out += marks;
  return out;
}
