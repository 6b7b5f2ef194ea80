/*
 * Holds one current character in several forms and converts characters between UTF-8, UTF-16 units
 * and hexadecimal text. The forms are UTF-8 octets, UTF-16 units high byte first, a packed
 * big-endian value and hexadecimal text derived on request. Every setter of the character ends in
 * setUtf8Char, which stores the octets and packed value, clears the cached category and derives
 * the UTF-16 form. setUcsChar sets syncGuard_ around that call so the units it stored are kept.
 * The static conversions touch only their arguments.
 */
#include "charset/utf8_char_class.h"

#include <limits>

#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

// Names this class in the errors it raises.
constexpr std::string_view kSource = "Utf8CharClass";

inline std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// One byte from a pair of upper-case hexadecimal digits; a pair with other characters is read
// as the string helper reads it (as far as its leading digits go, 00 without any).
std::uint8_t hexPair(char a, char b) {
  // Only upper-case digits are read here, so UcsHex2Utf8 upper-cases its input first.
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int hi = digit(a);
  const int lo = digit(b);
  if (hi >= 0 && lo >= 0) return static_cast<std::uint8_t>(hi * 16 + lo);
  const char pair[2] = {a, b};
  const std::string byte = UtliMiscNonUtf8::HexToString(std::string_view(pair, 2));
  return byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
}

// Puts a few octets into a short string, in place when the length stays.
inline void putShortForm(std::string& to, const char* from, std::size_t n) {
  if (to.size() != n) {
    to.assign(from, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// ---- Current character ------------------------------------------------------------------------

void Utf8CharClass::setUtf8Char(std::string_view v) {
  // An ASCII octet is the character in every form.
  if (!v.empty() && byteAt(v, 0) < 0x80) {
    const char c = v[0];
    octetCount_ = 1;
    putShortForm(utf8Char_, &c, 1);
    utf8CharAsc_ = static_cast<std::uint8_t>(c);
    categoryKnown_ = false;
    // Under the guard, setUcsChar has already stored the UTF-16 form, and it must not be replaced.
    if (syncGuard_) return;
    const char units[2] = {0, c};
    putShortForm(ucsChar_, units, 2);
    return;
  }
  // Otherwise the forms are built from at most four octets copied first (v may view the current
  // character itself).
  char octets[4];
  std::size_t n = 0;
  std::int64_t asc = 0;
  // An empty v leaves octetCount_ as it was but stores no octets and a packed value of 0.
  if (!v.empty()) {
    const std::uint8_t lead = byteAt(v, 0);
    // A continuation byte 80..BF counts as one octet, and any lead from F0 up counts as four.
    octetCount_ = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A v shorter than its lead announces is cut to what it has, so octetCount_ can exceed the
    // stored octets.
    n = v.size() < static_cast<std::size_t>(octetCount_) ? v.size() : static_cast<std::size_t>(octetCount_);
    for (std::size_t i = 0; i < n; ++i) {
      octets[i] = v[i];
      // For example, E2 82 AC packs to 0xE282AC.
      asc = asc * 256 + byteAt(v, i);
    }
  }
  putShortForm(utf8Char_, octets, n);
  utf8CharAsc_ = octetCount_ != 0 ? asc : 0;
  categoryKnown_ = false;
  if (syncGuard_) return;
  // The UTF-16 form, as Utf82Ucs gives it.
  const std::string_view s(octets, n);
  char units[4];
  std::uint32_t u = 0;
  switch (n) {
    case 0: ucsChar_.clear(); return;
    case 1: u = byteAt(s, 0); break;
    // The modulo operations strip the marker bits without checking them. For example, C3 A9 gives
    // 3*64 + 0x29 = 0xE9.
    case 2: u = (byteAt(s, 0) % 32u) * 64u + byteAt(s, 1) % 64u; break;
    case 3: u = (byteAt(s, 0) % 16u) * 4096u + (byteAt(s, 1) % 64u) * 64u + byteAt(s, 2) % 64u; break;
    // Four octets go through Utf82Ucs, which builds a surrogate pair.
    default: ucsChar_ = Utf82Ucs(s); return;
  }
  units[0] = static_cast<char>(u >> 8);
  units[1] = static_cast<char>(u & 0xFF);
  putShortForm(ucsChar_, units, 2);
}

void Utf8CharClass::setUcsChar(std::string_view v) {
  // Lengths 1 and 3 leave the stored units unchanged, and anything longer than four keeps only the
  // first unit.
  switch (v.size()) {
    case 0: ucsChar_.clear(); break;
    case 1:
    case 3: break;
    case 2:
    case 4: ucsChar_.assign(v); break;
    default: ucsChar_.assign(v.substr(0, 2)); break;
  }
  if (!syncGuard_) {
    // The units stay exactly as given, while the UTF-8 form and packed value come from Ucs2Utf8.
    syncGuard_ = true;
    setUtf8Char(Ucs2Utf8(ucsChar_));
    syncGuard_ = false;
  }
}

void Utf8CharClass::setUtf8CharAsc(std::int64_t v) {
  // The value is stored before the range checks are made.
  utf8CharAsc_ = v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    platform::raiseOverflow(kSource);
  // Negative values and values of four octets have no byte form.
  if (v < 0 || v >= 0x01000000) platform::raiseInvalidArgument(kSource);
  char octets[3];
  std::size_t n = 0;
  // The value is split into one to three octets with no leading zero octet. For example, 0xE282AC
  // gives E2 82 AC, and 0 gives one zero octet. setUtf8Char then rereads them, so 0x4142 leaves
  // "A" with a packed value of 0x41.
  if (v / 65536 > 0) {
    octets[n++] = static_cast<char>(v / 65536);
    octets[n++] = static_cast<char>((v % 65536) / 256);
  } else if (v / 256 > 0) {
    octets[n++] = static_cast<char>(v / 256);
  }
  octets[n++] = static_cast<char>(v % 256);
  setUtf8Char(std::string_view(octets, n));
}

std::string Utf8CharClass::UcsHex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char out[8];
  std::size_t n = 0;
  // ucsChar_ holds at most four bytes, so eight digits always fit.
  for (unsigned char b : ucsChar_) {
    out[n++] = kDigits[b >> 4];
    out[n++] = kDigits[b & 0x0F];
  }
  return std::string(out, n);
}

void Utf8CharClass::setUcsHex(std::string_view t) { setUtf8Char(UcsHex2Utf8(t)); }

std::int16_t Utf8CharClass::Utf8CharOctets(std::string_view sChar) const {
  if (sChar.empty()) return octetCount_;
  const std::uint8_t b = byteAt(sChar, 0);
  // This uses the same lead-octet rule as setUtf8Char.
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

void Utf8CharClass::setNormalizationScheme(std::string_view v) {
  // One letter, the common case: no trimming to do, and nothing to store when it stays.
  if (v.size() == 1 && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'))) {
    // Any letter other than P or p selects "V".
    const char scheme = upperAscii(v[0]) == 'P' ? 'P' : 'V';
    if (normalizationScheme_.size() != 1 || normalizationScheme_[0] != scheme) normalizationScheme_.assign(1, scheme);
    return;
  }
  // For other input, the first character after trimming decides, and an empty result gives "V".
  const std::string trimmed = platform::Trim(v);
  const char c = trimmed.empty() ? '\0' : upperAscii(trimmed[0]);
  normalizationScheme_ = (c == 'P') ? "P" : "V";
}

// ---- Conversions ------------------------------------------------------------------------------

std::string Utf8CharClass::Ucs2Utf8(std::string_view s) {
  char out[4];
  std::size_t n = 0;
  if (s.size() == 2) {
    const unsigned h = byteAt(s, 0);
    const unsigned l = byteAt(s, 1);
    // A unit below 0x80 becomes one octet.
    if (h == 0 && l < 0x80) {
      out[n++] = static_cast<char>(l);
    } else if (h < 8) {
      out[n++] = static_cast<char>(0xC0 + h * 4 + l / 64);
      out[n++] = static_cast<char>(0x80 + l % 64);
    } else {
      out[n++] = static_cast<char>(0xE0 + h / 16);
      out[n++] = static_cast<char>(0x80 + (h % 16) * 4 + l / 64);
      out[n++] = static_cast<char>(0x80 + l % 64);
    }
    return std::string(out, n);
  }
  if (s.size() == 4) {
    // A surrogate pair, whatever the high bits of its units.
    const std::uint32_t u = 0x10000u + (byteAt(s, 0) % 4u) * 0x40000u + byteAt(s, 1) * 0x400u +
                            (byteAt(s, 2) % 4u) * 0x100u + byteAt(s, 3);
    return Utf8Of(u);
  }
  // Any other length passes its first two bytes, or its one byte, through unchanged.
  return std::string(s.substr(0, 2));
}

std::string Utf8CharClass::Utf82Ucs(std::string_view s) {
  char out[4];
  std::uint32_t u = 0;
  switch (s.size()) {
    case 0: return {};
    case 1: u = byteAt(s, 0); break;
    case 2: u = (byteAt(s, 0) % 32u) * 64u + byteAt(s, 1) % 64u; break;
    case 3: u = (byteAt(s, 0) % 16u) * 4096u + (byteAt(s, 1) % 64u) * 64u + byteAt(s, 2) % 64u; break;
    case 4: {
      u = (byteAt(s, 0) % 8u) * 0x40000u + (byteAt(s, 1) % 64u) * 0x1000u + (byteAt(s, 2) % 64u) * 64u +
          byteAt(s, 3) % 64u;
      // For example, F0 9F 98 80 gives u = 0x1F600 and w = 0xF600, so the units are D8 3D DE 00.
      const std::uint32_t w = (u - 0x10000u) & 0xFFFFFu;  // modulo 0x100000, never negative
      out[0] = static_cast<char>(0xD8 + w / 0x40000u);
      out[1] = static_cast<char>((w / 0x400u) % 256u);
      out[2] = static_cast<char>(0xDC + (w / 0x100u) % 4u);
      out[3] = static_cast<char>(w % 256u);
      return std::string(out, 4);
    }
    // Input longer than four octets yields only its first byte.
    default: return std::string(s.substr(0, 1));
  }
  out[0] = static_cast<char>(u >> 8);
  out[1] = static_cast<char>(u & 0xFF);
  return std::string(out, 2);
}

std::int64_t Utf8CharClass::Utf8Asc(std::string_view s) {
  // Only the last four octets count, so "ABCDE" gives 0x42434445.
  const std::size_t start = s.size() > 4 ? s.size() - 4 : 0;
  std::int64_t value = 0;
  for (std::size_t i = start; i < s.size(); ++i) value = value * 256 + byteAt(s, i);
  return value;
}

std::string Utf8CharClass::UcsHex2Utf8(std::string_view sInput) {
  const std::size_t len = sInput.size();
  if (len == 0) return {};
  char d[8];
  // Lengths 1 to 3 are padded with leading zeros, length 8 gives a surrogate pair, and every other
  // length reads its first four digits. For example, "e9" gives 00 E9 and then C3 A9.
  const std::size_t take = len == 8 ? 8 : (len < 4 ? len : 4);
  for (std::size_t i = 0; i < take; ++i) d[i] = upperAscii(sInput[i]);
  char unit[4];
  std::size_t n = 0;
  switch (len) {
    case 1:
      unit[n++] = 0;
      unit[n++] = static_cast<char>(hexPair('0', d[0]));
      break;
    case 2:
      unit[n++] = 0;
      unit[n++] = static_cast<char>(hexPair(d[0], d[1]));
      break;
    case 3:
      unit[n++] = static_cast<char>(hexPair('0', d[0]));
      unit[n++] = static_cast<char>(hexPair(d[1], d[2]));
      break;
    case 8:
      for (std::size_t i = 0; i < 8; i += 2) unit[n++] = static_cast<char>(hexPair(d[i], d[i + 1]));
      break;
    default:
      unit[n++] = static_cast<char>(hexPair(d[0], d[1]));
      unit[n++] = static_cast<char>(hexPair(d[2], d[3]));
      break;
  }
  return Ucs2Utf8(std::string_view(unit, n));
}

std::string Utf8CharClass::UcsNumericToUtf8(std::int32_t lInputValue) {
  // Code points beyond the BMP keep all their digits; any other value is read as one 16-bit unit.
  if (lInputValue >= 0x10000 && lInputValue <= 0x10FFFF) return Utf8Of(static_cast<char32_t>(lInputValue));
  // For example, 0x110041 keeps 0x0041 and gives "A", and -1 gives the unit FFFF.
  const auto unit = static_cast<std::uint16_t>(static_cast<std::uint32_t>(lInputValue) & 0xFFFFu);
  const char bytes[2] = {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  return Ucs2Utf8(std::string_view(bytes, 2));
}

std::string Utf8CharClass::Utf8Of(char32_t ucs) {
  std::string out;
  AppendUtf8Of(out, ucs);
  return out;
}

void Utf8CharClass::AppendUtf8Of(std::string& to, char32_t ucs) {
  char out[4];
  std::size_t n = 0;
  // For example, U+20AC gives E2 82 AC.
  if (ucs < 0x80) {
    out[n++] = static_cast<char>(ucs);
  } else if (ucs < 0x800) {
    out[n++] = static_cast<char>(0xC0 | (ucs >> 6));
    out[n++] = static_cast<char>(0x80 | (ucs & 0x3F));
  } else if (ucs < 0x10000) {
    out[n++] = static_cast<char>(0xE0 | (ucs >> 12));
    out[n++] = static_cast<char>(0x80 | ((ucs >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (ucs & 0x3F));
  } else {
    out[n++] = static_cast<char>(0xF0 | (ucs >> 18));
    out[n++] = static_cast<char>(0x80 | ((ucs >> 12) & 0x3F));
    out[n++] = static_cast<char>(0x80 | ((ucs >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (ucs & 0x3F));
  }
  to.append(out, n);
}

std::string Utf8CharClass::Char2Hex(std::string_view sChar) {
  if (sChar.empty()) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::uint8_t b = byteAt(sChar, 0);
  // Only the first byte is rendered, as two upper-case digits.
  return std::string{kDigits[b >> 4], kDigits[b & 0x0F]};
}

std::string Utf8CharClass::Hex2Char(std::string_view sString) {
  if (sString.empty()) return {};
  // "0"-"9" and "A"-"E" count their value; every other character counts 15.
  auto digit = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'E') return static_cast<unsigned>(c - 'A' + 10);
    return 15;
  };
  // Only the last two characters are read, and a single character gets a leading "0". For example,
  // "41" gives "A".
  const char hi = sString.size() == 1 ? '0' : sString[sString.size() - 2];
  const char lo = sString[sString.size() - 1];
  return std::string(1, static_cast<char>(digit(hi) * 16 + digit(lo)));
}

std::int32_t Utf8CharClass::Utf8CharFindFirstOctet(std::string_view s, std::int32_t lPtr) {
  if (s.empty()) return 0;
  // Positions 0 and 1 both give 1, and a negative position is returned unchanged.
  if (lPtr == 0 || lPtr == 1) return 1;
  if (lPtr < 0) return lPtr;
  const auto len = static_cast<std::int64_t>(s.size());
  // A position past the end is treated as the last octet.
  std::int64_t pos = lPtr < len ? lPtr : len;
  // Steps back over continuation octets 80..BF. For example, in 61 C3 A9, position 3 moves to 2,
  // where C3 leads.
  while (pos > 1) {
    const std::uint8_t b = byteAt(s, static_cast<std::size_t>(pos - 1));
    if (b < 0x80 || (b & 0x40) != 0) break;
    --pos;
  }
  return static_cast<std::int32_t>(pos);
}
