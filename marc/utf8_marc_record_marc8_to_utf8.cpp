// MARC-8 (and the Voyager and OCLC 8-bit sets) into UTF-8: a field is cut into pieces at escape
// sequences and subfield boundaries, each piece is read in its G0/G1 pair, combining marks wait
// in the queue for their base character and follow it, and character references are resolved.
// Output is built in one pass per field.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charset/marc8_escapes.h"
#include "charset/marc8_sets.h"
#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// Octets that continue a run of ASCII read as itself: printable ASCII except '&'.
constexpr std::array<bool, 256> kPlainRunOctet = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = c != '&';
  return t;
}();

#if defined(__SSE2__)
// The offset of the first of the 16 octets at p that is below low (as signed octets: those of
// 0x80 and above too), above 0x7E or '&'; 16 when there is none.
unsigned firstStopOf16(const char* p, char low) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(low)), _mm_cmpgt_epi8(x, _mm_set1_epi8(0x7E)));
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, _mm_cmpeq_epi8(x, _mm_set1_epi8('&')))));
  return mask == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(mask));
}
#endif

// The end of the run of such octets that starts at end: sixteen or eight octets at a time while
// none of them is below 0x20, above 0x7E or '&', then octet by octet.
std::size_t plainRunEnd(std::string_view s, std::size_t end) {
#if defined(__SSE2__)
  while (s.size() - end >= 16) {
    const unsigned stop = firstStopOf16(s.data() + end, 0x20);
    if (stop < 16) return end + stop;
    end += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  while (s.size() - end >= 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + end, 8);
    const std::uint64_t amp = x ^ (ones * '&');
    const std::uint64_t stop = ((x - ones * 0x20) & ~x) | ((x + ones) | x) | ((amp - ones) & ~amp);
    if ((stop & highs) != 0) break;
    end += 8;
  }
  while (end < s.size() && kPlainRunOctet[static_cast<unsigned char>(s[end])]) ++end;
  return end;
}

// Whether a field text reads as itself in the default sets: printable ASCII other than '&' and
// delimiters only (no escape, no mark, no reference), so its translation is the text itself.
bool readsAsItself(std::string_view s) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; s.size() - at >= 16; at += 16)
    if (firstStopOf16(s.data() + at, kDelimiter) < 16) return false;
#endif
  // Eight octets at a time while none is below the delimiter, above 0x7E or '&'.
  for (; s.size() - at >= 8; at += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + at, 8);
    const std::uint64_t amp = x ^ (ones * '&');
    const std::uint64_t stop = ((x - ones * 0x1F) & ~x) | ((x + ones) | x) | ((amp - ones) & ~amp);
    if ((stop & highs) != 0) break;
  }
  for (; at < s.size(); ++at)
    if (!kPlainRunOctet[static_cast<unsigned char>(s[at])] && s[at] != kDelimiter) return false;
  return true;
}

constexpr std::string_view kDefaultSets = "1234sgbp";

// What the piece loop does with an octet read in the default sets.
enum DefaultSetOctetKind : std::uint8_t {
  kOctetNotLookedUp = 0,
  kOctetCharacter,     // appended, then the marks that wait for it
  kOctetMark,          // queued
  kOctetMarkUnlisted,  // a mark the class table does not list: dropped
  kOctetError,         // appended as its octet in hexadecimal
  kOctetGeneral,       // longer than the memo holds: translated each time
};

// The designation of the default sets, for a piece read in them.
const std::string kDefaultDesignationS(1, 's');

// A designation of the default sets: ASCII and the technique-1 sets, or ANSEL designated
// explicitly (ESC ( ! E or ESC ) ! E), whose marks precede their base as in the default G1.
bool isDefaultDesignation(const std::string& d) {
  if (d.size() == 1) {  // one of kDefaultSets
    switch (d[0]) {
      case '1':
      case '2':
      case '3':
      case '4':
      case 's':
      case 'g':
      case 'b':
      case 'p': return true;
      default: return false;
    }
  }
  return kDefaultSets.find(d) != std::string_view::npos || d == "(!E" || d == ")!E";
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t leadOctets(unsigned char b) {
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// The code point of the first character of a UTF-8 text (0 for an empty text).
char32_t firstCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  const std::size_t n = std::min(leadOctets(b), s.size());
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3Fu);
  return cp;
}

void appendHexBytes(std::string& out, std::string_view bytes) {
  out += "[MARC+";
  for (char b : bytes) out += Utf8CharClass::Char2Hex(std::string_view(&b, 1));
  out += ']';
}

// A reference "&#x" + hex digits + ";" at the start of text: 1 to 6 digits name a code point
// (surrogates and 0 excluded), 8 digits a surrogate pair. Anything else is text.
bool readReference(std::string_view text, std::size_t& length, std::string& character) {
  char32_t cp = 0;
  if (!hexReferenceAt(text, false, length, cp)) return false;
  character = Utf8CharClass::Utf8Of(cp);
  return true;
}

// The G1 that a new G0 brings with it when an escape changes G0 alone.
std::string companionG1(const std::string& g0) {
  if (g0 == "(2" || g0 == "(S") return ")!E";
  if (g0 == "(N") return ")Q";
  if (g0 == "(3") return ")4";
  return "s";
}

// Normalizes the two-character designation d of the escape at esc (0-based) of work; returns
// the number of octets the escape sequence takes.
std::size_t adjustDesignation(std::string& d, std::string_view work, std::size_t esc) {
  const char final = esc + 3 < work.size() ? work[esc + 3] : '\0';
  if (d == "$,") {
    d = "$";
    if (final != '\0') d += final;
    return 4;
  }
  if (d == "$-" || d == "$)") {
    d = "$)";
    if (final != '\0') d += final;
    return 4;
  }
  if (d == "(B" || d == ")B") d = "s";
  return 3;
}

// Nonfiling indicator of a tag: 0 none, 1 first, 2 second.
int nonfilingIndicator(std::string_view format, std::string_view tag) {
  if (tag.size() != 3) return 0;
  const bool authority = format == "A";
  if (!authority && format == "H") return 0;
  const char a = tag[0], b = tag[1], c = tag[2];
  if (b == '3' && c == '0') {  // X30
    if (authority) return a == '1' || a == '4' || a == '5' ? 2 : 0;
    return a == '1' || a == '4' || a == '6' || a == '7' ? 1 : a == '8' ? 2 : 0;
  }
  if (authority) return 0;
  if (a == '2') return (b == '2' && c == '2') || (b == '4' && (c == '0' || c == '2' || c == '3' || c == '5')) ? 2 : 0;
  return (a == '4' && b == '4' && c == '0') || (a == '8' && b == '3' && c == '0') ? 2 : 0;
}

// The part of a nonfiling zone of count octets (after the indicators' two) that stays: marks
// that end it belong to the first filing character.
std::size_t nonfilingZoneKept(std::string_view field, std::size_t count) {
  const std::size_t start = std::min<std::size_t>(2, field.size());
  std::size_t zone = std::min(count, field.size() - start);
  while (zone > 0 && static_cast<unsigned char>(field[start + zone - 1]) >= 0xE0) --zone;
  return zone;
}

}  // namespace

// ---- Combining-mark queue ----------------------------------------------------------------------

void Utf8MarcRecordClass::QueueCombiningCharacter(const std::string& mark, const std::string& classTable) {
  if (mark.empty()) return;
  const std::int16_t cls = combiningClassOf(mark, classTable);
  if (cls == -2) return;  // not in the table: not queued
  combiningMarkQueue_.push_back({mark, cls, static_cast<std::int32_t>(combiningMarkQueue_.size() + 1)});
}

std::int16_t Utf8MarcRecordClass::combiningClassOf(const std::string& mark, const std::string& classTable) {
  // The built-in tables never change: a mark's class is looked up in them once.
  const int memo = &classTable == &tables_.CombiningClassTableMarc8 ? 0
                   : &classTable == &tables_.CombiningClassTableUtf8 ? 1
                                                                     : -1;
  const int slot = memo == 1 ? utf8MarkSlot(mark) : -1;
  // A one-octet mark of the MARC-8 table by its octet.
  const int octet = memo == 0 && mark.size() == 1 ? static_cast<unsigned char>(mark[0]) : -1;
  if (octet >= 0 && marc8MarkClasses_[static_cast<std::size_t>(octet)] != 0)
    return static_cast<std::int16_t>(marc8MarkClasses_[static_cast<std::size_t>(octet)] - 3);
  std::int16_t cls = -1;
  if (slot >= 0 && utf8MarkClasses_[static_cast<std::size_t>(slot)] != 0) {
    cls = static_cast<std::int16_t>(utf8MarkClasses_[static_cast<std::size_t>(slot)] - 3);
  } else if (memo >= 0) {
    const auto known = markClasses_[static_cast<std::size_t>(memo)].find(mark);
    if (known != markClasses_[static_cast<std::size_t>(memo)].end()) cls = known->second;
  }
  if (cls == -1) {
    const std::size_t at = classTable.find(mark);
    if (at != std::string::npos && at + mark.size() + 3 <= classTable.size()) {
      cls = 0;
      for (char c : std::string_view(classTable).substr(at + mark.size(), 3))
        cls = static_cast<std::int16_t>(cls * 10 + (isDigit(c) ? c - '0' : 0));
    } else {
      cls = -2;
    }
    if (slot >= 0)
      utf8MarkClasses_[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(cls + 3);
    else if (octet >= 0)
      marc8MarkClasses_[static_cast<std::size_t>(octet)] = static_cast<std::int16_t>(cls + 3);
    else if (memo >= 0)
      markClasses_[static_cast<std::size_t>(memo)].emplace(mark, cls);
  }
  return cls;
}

// A run of marks keeps its order: MARC-8 writes the marks of a base character before it, UTF-8
// after it, both in the same order.
std::string Utf8MarcRecordClass::FlushCombiningCharacters() {
  std::string out;
  FlushCombiningCharactersInto(out);
  return out;
}

void Utf8MarcRecordClass::FlushCombiningCharactersInto(std::string& out) {
  for (const QueuedMark& m : combiningMarkQueue_) out += m.Mark;
  combiningMarkQueue_.clear();
}

void Utf8MarcRecordClass::FlushCombiningCharactersBackwardInto(std::string& out) {
  for (auto m = combiningMarkQueue_.rbegin(); m != combiningMarkQueue_.rend(); ++m) out += m->Mark;
  combiningMarkQueue_.clear();
}

// ---- One octet in the default sets -------------------------------------------------------------

bool Utf8MarcRecordClass::isQueuedMark(const std::string& utf8) const {
  const auto lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
  if (lead != 0xCC && lead != 0xCD && lead != 0xEF) return false;
  if (const int slot = utf8MarkSlot(utf8); slot >= 0) return tables_.Utf8MarkAtSlot[static_cast<std::size_t>(slot)];
  bool isMark = false;
  for (const std::string& m : tables_.Utf8MarksAbove) isMark = isMark || m == utf8;
  for (const std::string& m : tables_.Utf8MarksBelow) isMark = isMark || m == utf8;
  return isMark;
}

const Utf8MarcRecordClass::DefaultSetOctet& Utf8MarcRecordClass::defaultSetOctet(bool voyager, unsigned char b,
                                                                               const std::string& inSet) {
  const std::size_t at = (voyager ? 256u : 0u) + b;
  DefaultSetOctet& o = defaultSetOctets_[at];
  if (o.Kind != kOctetNotLookedUp) return o;
  DefaultSetCharacter& known = defaultSetCharacters_[at];
  if (!known.Known) {
    std::string utf8;
    const char octet = static_cast<char>(b);
    Utf8CharClass::TranslateMarc2Utf8OneCharacter(inSet, "s", std::string_view(&octet, 1), utf8, known.Changed,
                                                  known.Error);
    known.Length = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), sizeof known.Utf8));
    std::memcpy(known.Utf8, utf8.data(), known.Length);
    known.Known = utf8.size() <= sizeof known.Utf8;
  }
  if (!known.Known) {
    o.Kind = kOctetGeneral;
    return o;
  }
  std::memcpy(o.Utf8, known.Utf8, sizeof o.Utf8);
  o.Length = known.Length;
  o.Changed = known.Changed;
  if (known.Error) {
    o.Kind = kOctetError;
    return o;
  }
  const std::string utf8(known.Utf8, known.Length);
  if (!isQueuedMark(utf8)) {
    o.Kind = kOctetCharacter;
    return o;
  }
  o.Class = combiningClassOf(utf8, tables_.CombiningClassTableUtf8);
  o.Kind = o.Class == -2 ? kOctetMarkUnlisted : kOctetMark;
  return o;
}

// ---- One piece ---------------------------------------------------------------------------------

void Utf8MarcRecordClass::appendMarc2Utf8Piece(std::string_view piece, const std::string& g0, const std::string& g1,
                                               bool /*is880*/, std::string& out, bool& bChanged, bool& bError,
                                               std::string* trailingMarks) {
  combiningMarkQueue_.clear();
  if (piece.empty()) return;
  const bool eastAsian = sameOctets(g0, "$1") || sameOctets(g0, "$,1");
  const std::string& inSet = characterSetInLoaded_.empty() ? characterSetInDeclared_ : characterSetInLoaded_;
  const bool g0Ascii = sameOctets(g0, "s");
  const bool g0Default = g0Ascii || isDefaultDesignation(g0);
  const bool g1Default = sameOctets(g1, "s") || isDefaultDesignation(g1);
  const bool voyager = sameOctets(inSet, "V");  // the one input set whose default tables differ
  const std::size_t width = eastAsian ? 3 : 1;
  const std::size_t n = piece.size();
  std::string utf8;
  std::string reference;
  std::size_t i = 0;
  const auto flushInto = [&] {
    if (!combiningMarkQueue_.empty()) FlushCombiningCharactersInto(out);
  };
  while (i < n) {
    const auto b = static_cast<unsigned char>(piece[i]);
    if (b == static_cast<unsigned char>(kEscape)) {  // an escape that begins no sequence
      bError = true;
      appendHexBytes(out, piece.substr(i, 1));
      ++i;
      continue;
    }
    // The subfield delimiter and its code are structural in every set.
    if (b == static_cast<unsigned char>(kDelimiter)) {
      flushInto();
      out += kDelimiter;
      if (i + 1 < n) {
        // A code octet beyond ASCII is no character of the output: it becomes "9", as a load
        // takes a bad code.
        const char code = piece[i + 1];
        out += static_cast<unsigned char>(code) < 0x80 ? code : '9';
        if (code != out.back()) bChanged = true;
      }
      i += 2;
      continue;
    }
    std::size_t refLength = 0;
    // References are ASCII text: in another G0 the octets are that set's characters (East
    // Asian text, where earlier writers put them, excepted).
    if (b == '&' && (g0Ascii || eastAsian) && readReference(piece.substr(i), refLength, reference)) {
      flushInto();
      out += reference;
      bChanged = true;
      i += refLength;
      continue;
    }
    if (g0Ascii && b >= 0x20 && b < 0x7F) {  // ASCII in the default G0 reads as itself
      // The octet, the marks that wait for it, then the rest of the run at once: no mark waits,
      // no reference starts in it.
      std::size_t from = i;
      if (!combiningMarkQueue_.empty()) {
        out += static_cast<char>(b);
        FlushCombiningCharactersInto(out);
        from = i + 1;
      }
      const std::size_t end = plainRunEnd(piece, i + 1);
      out.append(piece.data() + from, end - from);
      i = end;
      continue;
    }
    if (n - i < width) {  // East Asian leftover: marked, not an error
      flushInto();
      appendHexBytes(out, piece.substr(i));
      break;
    }
    const std::string_view character = piece.substr(i, width);
    const bool useG0 = eastAsian || b < 0x80;
    const std::string& designation = useG0 ? g0 : g1;
    if (marc8FastPaths_ && width == 1 && designation.size() == 1 && designation[0] == 's') {
      const DefaultSetOctet& known = defaultSetOctets_[(voyager ? 256u : 0u) + b];
      const DefaultSetOctet& o = known.Kind != kOctetNotLookedUp ? known : defaultSetOctet(voyager, b, inSet);
      if (o.Kind != kOctetGeneral) {
        if (o.Changed) bChanged = true;
        ++i;
        if (o.Kind == kOctetCharacter) {
          out.append(o.Utf8, o.Length);
          flushInto();
        } else if (o.Kind == kOctetMark) {
          bChanged = true;
          if (g0Ascii && combiningMarkQueue_.empty() && i < n && kPlainRunOctet[static_cast<unsigned char>(piece[i])]) {
            // The one mark waiting for a plain ASCII base: the base, the mark, then the rest of the run.
            out += piece[i];
            out.append(o.Utf8, o.Length);
            const std::size_t end = plainRunEnd(piece, i + 1);
            out.append(piece.data() + i + 1, end - i - 1);
            i = end;
            continue;
          }
          combiningMarkQueue_.push_back({std::string(o.Utf8, o.Length), o.Class,
                                         static_cast<std::int32_t>(combiningMarkQueue_.size() + 1)});
        } else if (o.Kind == kOctetMarkUnlisted) {
          bChanged = true;
        } else {
          bError = true;
          appendHexBytes(out, character);
        }
        continue;
      }
    }
    bool changed = false;
    bool error = false;
    if (width == 1 && designation.size() == 1 && designation[0] == 's') {
      DefaultSetCharacter& known = defaultSetCharacters_[(voyager ? 256u : 0u) + b];
      if (!known.Known) {
        Utf8CharClass::TranslateMarc2Utf8OneCharacter(inSet, designation, character, utf8, known.Changed, known.Error);
        known.Length = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), sizeof known.Utf8));
        std::memcpy(known.Utf8, utf8.data(), known.Length);
        known.Known = utf8.size() <= sizeof known.Utf8;
      }
      if (known.Known) {
        utf8.assign(known.Utf8, known.Length);
        changed = known.Changed;
        error = known.Error;
      } else {
        Utf8CharClass::TranslateMarc2Utf8OneCharacter(inSet, designation, character, utf8, changed, error);
      }
    } else {
      Utf8CharClass::TranslateMarc2Utf8OneCharacter(inSet, designation, character, utf8, changed, error);
    }
    if (changed) bChanged = true;
    i += width;
    if (error) {
      bError = true;
      appendHexBytes(out, character);
      continue;
    }
    const bool defaultSet = useG0 ? g0Default : g1Default;
    if (!defaultSet && !eastAsian) {
      // A mark of another set (Hebrew points, Arabic harakat, Greek accents) precedes its base
      // as the ANSEL marks do.
      if (marc8::isCombiningUcs(firstCodePoint(utf8))) {
        combiningMarkQueue_.push_back({utf8, 0, static_cast<std::int32_t>(combiningMarkQueue_.size() + 1)});
        bChanged = true;
      } else {
        out += utf8;
        flushInto();
      }
      continue;
    }
    if (isQueuedMark(utf8)) {
      QueueCombiningCharacter(utf8, tables_.CombiningClassTableUtf8);
      bChanged = true;
    } else {
      out += utf8;
      flushInto();
    }
  }
  // Marks with no base after them in the piece precede the first character of the next one.
  if (trailingMarks != nullptr)
    FlushCombiningCharactersInto(*trailingMarks);
  else
    flushInto();
}

bool Utf8MarcRecordClass::marc2Utf8DefaultSetField(std::string_view text, std::string& out) {
  const std::string& inSet = characterSetInLoaded_.empty() ? characterSetInDeclared_ : characterSetInLoaded_;
  const std::size_t table = sameOctets(inSet, "V") ? 256u : 0u;
  const std::size_t n = text.size();
  // Room for the longest output (every octet a character of four octets) and for the sixteen
  // octets a run stores at once.
  std::string& room = defaultSetFieldRoom_;
  if (room.size() < n * sizeof(DefaultSetOctet::Utf8) + 16) room.resize(n * sizeof(DefaultSetOctet::Utf8) + 16);
  char* const begin = room.data();
  char* o = begin;
  const char* p = text.data();
  const char* const end = p + n;
  for (;;) {
    // A run of printable ASCII other than '&': sixteen octets stored at once, kept up to its end.
#if defined(__SSE2__)
    for (;;) {
      unsigned stop;
      if (end - p >= 16) {
        std::memcpy(o, p, 16);
        stop = firstStopOf16(p, 0x20);
      } else {
        char tail[16] = {};  // the octets left, then octets that end the run
        std::memcpy(tail, p, static_cast<std::size_t>(end - p));
        std::memcpy(o, tail, 16);
        stop = firstStopOf16(tail, 0x20);
      }
      p += stop;
      o += stop;
      if (stop < 16) break;
    }
#else
    for (; p < end && kPlainRunOctet[static_cast<unsigned char>(*p)]; ++p) *o++ = *p;
#endif
    if (p >= end) break;
    const auto b = static_cast<unsigned char>(*p);
    if (b == static_cast<unsigned char>(kDelimiter)) {
      // A code octet beyond ASCII becomes "9".
      // A delimiter that ends the text has no code.
      *o++ = kDelimiter;
      if (p + 1 < end) {
        *o++ = static_cast<unsigned char>(p[1]) < 0x80 ? p[1] : '9';
        p += 2;
      } else {
        ++p;
      }
      continue;
    }
    if (b == '&') return false;  // a reference, perhaps
    const DefaultSetOctet& known = defaultSetOctets_[table + b];
    const DefaultSetOctet& c = known.Kind != kOctetNotLookedUp ? known : defaultSetOctet(table != 0, b, inSet);
    if (c.Kind == kOctetCharacter) {
      std::memcpy(o, c.Utf8, sizeof c.Utf8);
      o += c.Length;
      ++p;
    } else if (c.Kind == kOctetMark && p + 1 < end) {
      // The base, then its mark: a plain ASCII base, or one looked up in the default sets.
      const auto base = static_cast<unsigned char>(p[1]);
      if (kPlainRunOctet[base]) {
        *o++ = p[1];
      } else {
        if (base == static_cast<unsigned char>(kDelimiter) || (base >= 0x20 && base < 0x7F)) return false;
        const DefaultSetOctet& knownBase = defaultSetOctets_[table + base];
        const DefaultSetOctet& cb =
            knownBase.Kind != kOctetNotLookedUp ? knownBase : defaultSetOctet(table != 0, base, inSet);
        if (cb.Kind != kOctetCharacter) return false;
        std::memcpy(o, cb.Utf8, sizeof cb.Utf8);
        o += cb.Length;
      }
      std::memcpy(o, c.Utf8, sizeof c.Utf8);
      o += c.Length;
      p += 2;
    } else if (c.Kind == kOctetMarkUnlisted) {
      ++p;  // dropped
    } else {
      return false;
    }
  }
  out.assign(begin, static_cast<std::size_t>(o - begin));
  return true;
}

void Utf8MarcRecordClass::TranslateMarc2Utf8Text(std::string& sMarc8CharacterSetCode0,
                                                 std::string& sMarc8CharacterSetCode1, const std::string& sTag,
                                                 std::string& sText, bool& bChanged, bool& bError) {
  combiningMarkQueue_.clear();
  if (sText.empty()) {
    bChanged = false;
    return;
  }
  std::string out;
  out.reserve(sText.size() + sText.size() / 2);
  appendMarc2Utf8Piece(sText, sMarc8CharacterSetCode0, sMarc8CharacterSetCode1, sTag == "880", out, bChanged,
                       bError);
  sText = std::move(out);
}

// ---- Cutting pieces ----------------------------------------------------------------------------

void Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldFindBreakAdjustCode(std::string& sNextCharacterSet,
                                                                         std::int16_t iEscape,
                                                                         std::string& sWork) const {
  const std::size_t esc = iEscape < 1 ? 0 : static_cast<std::size_t>(iEscape - 1);
  const std::size_t take = adjustDesignation(sNextCharacterSet, sWork, esc);
  sWork = esc + take < sWork.size() ? sWork.substr(esc + take) : std::string();
}

void Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldFindBreak(std::string_view work, std::size_t& position,
                                                              std::string_view& piece, const std::string& g0,
                                                              std::string& nextG0, std::string& nextG1,
                                                              std::size_t& nextEscape) const {
  const std::string entryG0 = nextG0;
  const std::string entryG1 = nextG1;
  const std::string_view rest = work.substr(position);
  const std::size_t lead = !rest.empty() && rest[0] == kDelimiter ? std::min<std::size_t>(2, rest.size()) : 0;
  // An escape octet in the code position is the subfield's code.
  if (nextEscape != std::string_view::npos && nextEscape < position + lead)
    nextEscape = work.find(kEscape, position + lead);
  const std::size_t esc = nextEscape == std::string_view::npos ? nextEscape : nextEscape - position;
  // A subfield boundary ends the piece and returns to the default sets.
  const auto cutAtDelimiter = [&](std::size_t limit) {
    if (lead >= limit) return false;
    const std::size_t d = rest.substr(0, limit).find(kDelimiter, lead);
    if (d == std::string_view::npos) return false;
    piece = rest.substr(0, d);
    position += d;
    nextG0 = "s";
    nextG1 = "s";
    return true;
  };
  if (esc == std::string_view::npos) {
    if ((!sameOctets(g0, "s") || !sameOctets(entryG1, "s")) && cutAtDelimiter(rest.size())) return;
    piece = rest;
    position = work.size();
    return;
  }
  if (cutAtDelimiter(esc)) return;
  if (marc8::escapeSequenceLength(rest, esc) == 0) {
    // A stray or cut escape: the octet stays in the piece (shown as such) and the sets stay.
    piece = rest.substr(0, esc + 1);
    position += esc + 1;
    return;
  }
  piece = rest.substr(0, esc);
  const char c = esc + 1 < rest.size() ? rest[esc + 1] : '\0';
  const std::string two(rest.substr(std::min(esc + 1, rest.size()), 2));
  std::size_t take = 3;
  if (c == 's' || c == 'p' || c == 'b' || c == 'g') {
    nextG0.assign(1, c);
    take = 2;
  } else if (esc + 2 < rest.size() && rest[esc + 2] == '!') {
    (c == '(' ? nextG0 : nextG1) = std::string(rest.substr(esc + 1, 3));
    take = 4;
  } else if (c == '$') {
    // Every multibyte designation names both registers, as ESC "$1" does.
    std::string d = two;
    take = adjustDesignation(d, rest, esc);
    nextG0 = d;
    nextG1 = d;
  } else {
    std::string d = two;
    take = adjustDesignation(d, rest, esc);
    (c == ')' ? nextG1 : nextG0) = d;
  }
  position += std::min(esc + take, rest.size());
  if (nextG0 != entryG0 && nextG1 == entryG1) nextG1 = companionG1(nextG0);
}

// ---- One field ---------------------------------------------------------------------------------

void Utf8MarcRecordClass::TranslateMarc2Utf8OneField(const std::string& sMarcRecordFormat, const std::string& sTag,
                                                     std::string& sIndicators, std::string& sField, bool& bChanged,
                                                     bool& bError) {
  if (marc2Utf8FieldResult(sMarcRecordFormat, sTag, sIndicators, sField, bChanged, bError) && xlatResult_ != sField) {
    bChanged = true;
    sField.swap(xlatResult_);
  }
}

bool Utf8MarcRecordClass::marc2Utf8FieldResult(const std::string& sMarcRecordFormat, const std::string& sTag,
                                               std::string& sIndicators, std::string_view sField, bool& bChanged,
                                               bool& bError, bool checkPlain) {
  // Nonfiling zone: combining marks that end it belong to the first filing character.
  const int which = nonfilingIndicator(sMarcRecordFormat, sTag);
  if (which > 0 && sIndicators.size() >= static_cast<std::size_t>(which)) {
    const char ind = sIndicators[static_cast<std::size_t>(which - 1)];
    const std::size_t count = isDigit(ind) ? static_cast<std::size_t>(ind - '0') : 0;
    if (count > 0) {
      const std::size_t zone = nonfilingZoneKept(sField, count);
      if (zone < count) {
        sIndicators[static_cast<std::size_t>(which - 1)] = static_cast<char>('0' + zone);
        bChanged = true;
      }
    }
  }

  if (checkPlain && combiningMarkQueue_.empty() && readsAsItself(sField)) return false;

  const std::string_view work = sField;
  const bool is880 = sameOctets(sTag, "880");
  // The result is built in the room the previous field's text left.
  std::string& result = xlatResult_;
  result.clear();
  const auto reserveResult = [&] { result.reserve(sField.size() + sField.size() / 2 + 8); };
  std::string pending;
  std::string mark;
  bool pieceChanged = false;
  // Marks that end a piece read with the default G1 precede the first character after the
  // escape sequence: they wait in pending.
  const auto takeTrailingMarks = [&](std::string_view& piece) {
    if (piece.empty() || !isMarc8Mark(static_cast<unsigned char>(piece.back()))) return;
    // A subfield code is never a mark, whatever its octet.
    std::size_t codesEnd = 0;
    for (std::size_t k = 0; k < piece.size(); ++k)
      if (piece[k] == kDelimiter) codesEnd = ++k + 1;
    while (piece.size() > codesEnd && isMarc8Mark(static_cast<unsigned char>(piece.back()))) {
      bool c = false;
      bool e = false;
      Utf8CharClass::TranslateMarc2Utf8OneCharacter("V", "1", piece.substr(piece.size() - 1), mark, c, e);
      QueueCombiningCharacter(mark, tables_.CombiningClassTableUtf8);
      piece.remove_suffix(1);
    }
    if (!combiningMarkQueue_.empty()) FlushCombiningCharactersBackwardInto(pending);
  };
  std::size_t nextEscape = work.find(kEscape);
  if (marc8FastPaths_ && nextEscape == std::string_view::npos) {
    // No escape: the whole field is one piece in the default sets. Most such fields are read in
    // one pass straight into the result; the others through the piece loop.
    if (!combiningMarkQueue_.empty() || sField.empty() || isMarc8Mark(static_cast<unsigned char>(sField.back())) ||
        !marc2Utf8DefaultSetField(sField, result)) {
      result.clear();
      reserveResult();
      std::string_view piece = work;
      takeTrailingMarks(piece);
      appendMarc2Utf8Piece(piece, kDefaultDesignationS, kDefaultDesignationS, is880, result, pieceChanged, bError);
      result += pending;
    }
  } else {
    reserveResult();
    std::string g0 = "s", g1 = "s", nextG0 = "s", nextG1 = "s";
    std::string& pieceOut = xlatScratch_;
    std::string carried;
    std::string trailing;
    std::size_t position = 0;
    std::string_view piece;
    TranslateMarc2Utf8OneFieldFindBreak(work, position, piece, g0, nextG0, nextG1, nextEscape);
    for (;;) {
      if (sameOctets(g1, "s")) takeTrailingMarks(piece);
      pieceOut.clear();
      trailing.clear();
      appendMarc2Utf8Piece(piece, g0, g1, is880, pieceOut, pieceChanged, bError, &trailing);
      if (!trailing.empty()) pending.insert(0, trailing);
      if (!carried.empty()) {
        if (pieceOut.empty()) {
          pending.insert(0, carried);  // nothing to carry them to yet
        } else if (pieceOut[0] == kDelimiter) {
          // Never between a delimiter and its code: after the subfield's first character, or
          // right after the code when the subfield has none.
          std::size_t at = std::min<std::size_t>(2, pieceOut.size());
          if (at < pieceOut.size() && pieceOut[at] != kDelimiter)
            at += std::min(leadOctets(static_cast<unsigned char>(pieceOut[at])), pieceOut.size() - at);
          pieceOut.insert(at, carried);
        } else {
          pieceOut.insert(std::min(leadOctets(static_cast<unsigned char>(pieceOut[0])), pieceOut.size()), carried);
        }
        carried.clear();
      }
      result += pieceOut;
      if (position >= work.size()) {
        result += pending;
        break;
      }
      g0 = nextG0;
      g1 = nextG1;
      if (work[position] == kDelimiter) {
        // A subfield boundary returns to the default sets; marks that end a subfield have no
        // base in it and stay at its end.
        g0 = g1 = nextG0 = nextG1 = kDefaultDesignationS;
        result += pending;
        pending.clear();
      }
      TranslateMarc2Utf8OneFieldFindBreak(work, position, piece, g0, nextG0, nextG1, nextEscape);
      carried = std::move(pending);
      pending.clear();
    }
  }

  if (result.find("&#") != std::string::npos) TranslateHexReferences(result);
  if (isUtf8Lc_) result = TranslateMarc2Utf8OneFieldLcPattern(sTag, result);
  return true;
}

bool Utf8MarcRecordClass::marc2Utf8KeepsField(const std::string& format, const std::string& tag,
                                              const std::string& indicators, std::string_view text) const {
  if (!combiningMarkQueue_.empty() || !readsAsItself(text)) return false;
  const int which = nonfilingIndicator(format, tag);
  if (which == 0 || indicators.size() < static_cast<std::size_t>(which)) return true;
  const char ind = indicators[static_cast<std::size_t>(which - 1)];
  const std::size_t count = isDigit(ind) ? static_cast<std::size_t>(ind - '0') : 0;
  return count == 0 || nonfilingZoneKept(text, count) == count;
}

// ---- References --------------------------------------------------------------------------------

// Scans start positions from the end, as the references nest: the text to the right of the scan
// is kept reversed so a replacement costs only its own octets.
void Utf8MarcRecordClass::TranslateHexReferences(std::string& text) const {
  bool any = false;
  for (std::size_t p = 0; !any && p + 2 < text.size(); ++p)
    any = text[p] == '&' && text[p + 1] == '#' && (text[p + 2] == 'x' || text[p + 2] == 'X');
  if (!any) return;
  std::string rb;  // the text from the scan position on, reversed
  rb.reserve(text.size());
  std::size_t semicolons = 0;
  const auto push = [&](char c) {
    rb += c;
    if (c == ';') ++semicolons;
  };
  // The text after the "&#X" at the end of rb: its k-th character (1-based).
  const auto restAt = [&](std::size_t k) { return rb[rb.size() - 3 - k]; };
  const std::size_t tailStart = text.size() >= 3 ? text.size() - 3 : 0;
  for (std::size_t q = text.size(); q > tailStart; --q) push(text[q - 1]);
  for (std::size_t p = tailStart; p > 0; --p) {
    push(text[p - 1]);
    const std::size_t end = rb.size();
    if (!(rb[end - 1] == '&' && rb[end - 2] == '#' && (rb[end - 3] == 'X' || rb[end - 3] == 'x'))) continue;
    if (p >= 2 && text[p - 2] == kDelimiter) continue;  // a subfield code, not a reference
    const std::size_t restLength = end - 3;
    std::size_t terminator = 0;  // 1-based position in the rest
    bool isSemicolon = false;
    if (semicolons > 0) {
      for (std::size_t k = 1; k <= restLength && k <= 5; ++k)
        if (restAt(k) == ';') {
          terminator = k;
          isSemicolon = true;
          break;
        }
    } else {
      for (std::size_t k = 1; k <= restLength && k <= 8; ++k)
        if (hexValue(restAt(k)) < 0) {
          terminator = k;
          break;
        }
    }
    if (terminator < 2 || terminator > 5) continue;
    bool digitsOnly = true;
    for (std::size_t k = 1; k < terminator; ++k) digitsOnly = digitsOnly && hexValue(restAt(k)) >= 0;
    if (!digitsOnly) continue;
    std::string digits(4 - (terminator - 1), '0');
    char32_t cp = 0;
    for (std::size_t k = 1; k < terminator; ++k) {
      digits += restAt(k);
      cp = cp * 16 + static_cast<char32_t>(hexValue(restAt(k)));
    }
    if (!referencedCharacter(cp)) continue;  // stays as text
    const std::string character = Utf8CharClass::UcsHex2Utf8(digits);
    rb.resize(end - 3 - (terminator - 1) - (isSemicolon ? 1 : 0));
    if (isSemicolon) --semicolons;
    for (std::size_t k = character.size(); k > 0; --k) push(character[k - 1]);
  }
  text.assign(rb.rbegin(), rb.rend());
}

// ---- Right-to-left pattern ---------------------------------------------------------------------

std::string Utf8MarcRecordClass::TranslateMarc2Utf8OneFieldLcPattern(const std::string& sTag,
                                                                      const std::string& sOut) const {
  if (sTag != "880") return sOut;
  bool rightToLeft = false;
  for (std::size_t i = 0; i < sOut.size() && !rightToLeft;) {
    const std::size_t k = std::min(leadOctets(static_cast<unsigned char>(sOut[i])), sOut.size() - i);
    if (k == 2) {
      const unsigned cp = ((static_cast<unsigned char>(sOut[i]) & 0x1Fu) << 6) |
                          (static_cast<unsigned char>(sOut[i + 1]) & 0x3Fu);
      rightToLeft = (cp >= 0x05D0 && cp <= 0x05F4) || (cp >= 0x0600 && cp <= 0x06FF);
    }
    i += k;
  }
  if (!rightToLeft) return sOut;

  const std::string rlm = Utf8CharClass::Utf8RightToLeftMarker();
  const auto endsWith = [](const std::string& s, const std::string& t) {
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
  };
  // Subfields: the text before the first delimiter, then delimiter, code and text.
  std::vector<std::string> parts;
  std::size_t d = sOut.find(kDelimiter);
  std::string out = sOut.substr(0, d);
  while (d != std::string::npos) {
    const std::size_t next = sOut.find(kDelimiter, d + 1);
    parts.push_back(sOut.substr(d, next == std::string::npos ? std::string::npos : next - d));
    d = next;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string& s = parts[i];
    if (s.size() < 2) continue;  // a delimiter in the last position
    if (i + 1 < parts.size() && !endsWith(s, rlm)) s += rlm;
    if (s[1] != '6' && s.compare(2, rlm.size(), rlm) != 0) s.insert(2, rlm);
  }
  for (const std::string& s : parts) out += s;

  // A field linked to 260: the date of $c embedded left-to-right.
  const std::string lre = Utf8CharClass::Utf8LeftToRightEmbedding();
  const std::string pdf = Utf8CharClass::Utf8PopDirectionalFormatting();
  const std::string linked260 = std::string(1, kDelimiter) + "6260";
  const std::string dollarC = std::string(1, kDelimiter) + "c";
  if (out.find(linked260) == std::string::npos) return out;
  const std::size_t c = out.find(dollarC);
  if (c == std::string::npos) return out;
  std::size_t body = c + 2;
  if (out.compare(body, rlm.size(), rlm) == 0) body += rlm.size();
  if (out.compare(body, lre.size(), lre) != 0) out.insert(body, lre);
  std::size_t cEnd = out.find(kDelimiter, c + 2);
  if (cEnd == std::string::npos) cEnd = out.size();
  // The last two characters of $c.
  std::size_t from = cEnd;
  for (int k = 0; k < 2 && from > c + 2; ++k) {
    --from;
    while (from > c + 2 && (static_cast<unsigned char>(out[from]) & 0xC0) == 0x80) --from;
  }
  const std::string lastTwo = out.substr(from, cEnd - from);
  if (lastTwo.find(pdf) == std::string::npos) {
    if (!out.empty() && out.back() == '.')
      out.insert(out.size() - 1, pdf);
    else
      out += pdf;
  } else if (lastTwo == "." + pdf) {
    out.replace(out.size() - std::min(out.size(), 1 + pdf.size()), 1 + pdf.size(), pdf + ".");
  }
  return out;
}

// ---- Whole record ------------------------------------------------------------------------------

// Two phases: all new texts first, then the replaces, so an error leaves the record untouched.
void Utf8MarcRecordClass::TranslateRecordMarc2Utf8() {
  struct Change {
    std::int16_t field;
    std::string indicators;
    std::string text;
  };
  const bool wasUtf8 = isUtf8_;
  const std::int16_t cursor = fldPointer_;
  std::vector<Change> changes;
  isUtf8_ = true;
  try {
    // The live fields in order, as LiveFieldsInOrder lists them, walked by their links: this
    // phase changes none.
    const std::int16_t count = FldCount();
    std::size_t live = 0;
    for (std::int16_t i = fldFirst_; i >= 0 && i < count && live <= static_cast<std::size_t>(count);
         i = fields_[static_cast<std::size_t>(i)].NextFld) {
      const FldEntry& f = fields_[static_cast<std::size_t>(i)];
      if (f.Deleted) continue;
      ++live;
      // A field the load stored converted is as this walk leaves it.
      if (static_cast<std::size_t>(i) < convertedAtLoad_.size() && convertedAtLoad_[static_cast<std::size_t>(i)])
        continue;
      // 005 to 008 stay as they are.
      if (f.Tag.size() == 3 && f.Tag[0] == '0' && f.Tag[1] == '0' && f.Tag[2] >= '5' && f.Tag[2] <= '8') continue;
      std::string indicators = f.Indicators;
      std::string text = fieldText(f);
      bool changed = false;
      bool error = false;
      TranslateMarc2Utf8OneField(marcRecordFormat_, f.Tag, indicators, text, changed, error);
      if (changed) changes.push_back({i, std::move(indicators), std::move(text)});
    }
  } catch (...) {
    isUtf8_ = wasUtf8;
    throw;
  }
  if (translatedAtLoad_) marcRecordTranslated_ = true;
  for (Change& change : changes) {
    setFldPointer(change.field);
    if (!hasField()) continue;
    const std::string tag = cur().Tag;
    FldChange(tag, change.indicators, change.text);
    marcRecordTranslated_ = true;
  }
  DeleteFieldsTagged("066");
  if (leader_.size() > 9) leader_[9] = 'a';
  setFldPointer(cursor);
  isUtf8_ = wasUtf8;
}

// ---- Byte-by-byte conversion for the XML export ------------------------------------------------

void Utf8MarcRecordClass::TranslateMarc2Utf8SpecialCharacters(std::string& sText, bool& bChanged) const {
  const std::string set = CharacterSetIn();
  const bool voyager = set == "V";
  const bool oclc = set == "O";
  std::string out;
  out.reserve(sText.size() + sText.size() / 2);
  std::string marks;
  const auto put = [&](char32_t cp) {
    out += Utf8CharClass::Utf8Of(cp);
    bChanged = true;
  };
  const auto endCharacter = [&] {
    out += marks;
    marks.clear();
  };
  static constexpr char32_t kSuper[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076,
                                        0x2077, 0x2078, 0x2079, 0x207A, 0x207B, 0x207D, 0x207E};
  static constexpr char32_t kSub[] = {0x2080, 0x2081, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086,
                                      0x2087, 0x2088, 0x2089, 0x208A, 0x208B, 0x208D, 0x208E};
  // Index of a superscript or subscript source character: 0-9 + - ( ).
  const auto scriptIndex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == '+') return 10;
    if (c == '-') return 11;
    if (c == '(') return 12;
    if (c == ')') return 13;
    return -1;
  };
  const std::size_t n = sText.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(sText[i]);
    if (b == static_cast<unsigned char>(kEscape)) {
      const char c = i + 1 < n ? sText[i + 1] : '\0';
      if (c == 's' || c == '\0') {
        i += c == '\0' ? 1 : 2;
        endCharacter();
        continue;
      }
      // ESC "(B" returns to ASCII as ESC "s" does: the text after it is read on.
      if (c == '(' && i + 2 < n && sText[i + 2] == 'B') {
        i += 3;
        endCharacter();
        continue;
      }
      std::size_t end = sText.find(kEscape, i + 2);
      if (end == std::string::npos) end = n;
      for (std::size_t k = i + 2; k < end; ++k) {
        const char r = sText[k];
        if (c == 'g' && r >= 'a' && r <= 'c') put(0x03B1 + static_cast<char32_t>(r - 'a'));
        if ((c == 'b' || c == 'p') && scriptIndex(r) >= 0)
          put((c == 'b' ? kSub : kSuper)[scriptIndex(r)]);
        endCharacter();
      }
      i = end;
      continue;
    }
    ++i;
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (isMarc8Mark(b)) {
      marks += Utf8CharClass::Utf8Of(marc8::kAnselPlain[b]);
      bChanged = true;
      continue;
    } else if (b == 0x88 || b == 0x89 || b == 0x8D || b == 0x8E || (b >= 0xA1 && b <= 0xAE) ||
               (b >= 0xB0 && b <= 0xBA) || b == 0xBC || b == 0xBD) {
      put(marc8::kAnselPlain[b]);
    } else if (voyager && ((b >= 0x90 && b <= 0x96 && b != 0x91) || b == 0xA0 || b == 0xAF || b == 0xBE ||
                           b == 0xBF)) {
      put(marc8::kAnselVoyager[b]);
    } else if (oclc && b == 0xBE) {
      put(0x2113);
    } else if ((oclc || set == "M") && b >= 0xC0 && b <= 0xC6) {
      put(marc8::kAnselPlain[b]);
    } else if (voyager && b >= 0xC0 && b <= 0xCD) {
      put(kSuper[b - 0xC0]);
    } else if (voyager && b >= 0xD0 && b <= 0xDD) {
      put(kSub[b - 0xD0]);
    }
    endCharacter();
  }
  out += marks;
  if (bChanged) sText = std::move(out);
}

// Not called by the system: keeps 8-bit text and puts each run of bytes E0 and above after the
// character that follows it.
void Utf8MarcRecordClass::MoveMarc8CombiningMarksAfterBase(std::string& sText, bool& bChanged) const {
  std::string out;
  out.reserve(sText.size());
  bool changed = false;
  for (std::size_t i = 0; i < sText.size();) {
    std::size_t run = i;
    while (run < sText.size() && static_cast<unsigned char>(sText[run]) >= 0xE0) ++run;
    if (run == i) {
      out += sText[i++];
      continue;
    }
    changed = true;
    if (run < sText.size()) out += sText[run];
    out.append(sText, i, run - i);
    i = run < sText.size() ? run + 1 : run;
  }
  if (changed) {
    bChanged = true;
    sText = std::move(out);
  }
}
