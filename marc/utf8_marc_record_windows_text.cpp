// Marc2MsoftAscii: a field or subfield text in the record's encoding as readable text.
//
// 8-bit text is read with the byte meanings of the set it is held in: the Voyager set as such;
// MARC-8 and the OCLC set are first put into Voyager meanings in one forward pass (escape
// sequences left out, their runs read in the set they designate), and Windows-1252 text is
// already readable. The rewrite then runs from the end of the text towards its start, so a
// diacritic composes with the rewritten character after it.
#include <array>
#include <string_view>
#include <unordered_map>

#include "marc/utf8_marc_record_backward_text.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

constexpr char kNoForm = '\x80';  // a Voyager octet without a form
constexpr std::string_view kBullet = "\x95";

// Voyager octets 0x80-0xDF; nullptr: no form.
constexpr std::array<const char*, 0x60> kVoyagerOctets = {
    // 0x80-0x8F
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0x90-0x9F
    "\xB0", "l", "(p)", "\xA9", "#", "\xBF", "\xA1", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xA0-0xAF
    "l", "L", "\xD8", "\xD0", "\xDE", "\xC6", "\x8C", "\x92",
    nullptr, "flat", "\xAE", "\xB1", "O", "U", "'", " alpha",
    // 0xB0-0xBF
    "'", "l", "\xF8", "d", "\xFE", "\xE6", "\x9C", "\x94",
    "i", "\xA3", "\xF0", nullptr, "o", "u", "\xDF", " gamma ",
    // 0xC0-0xCF: superscripts
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "(", ")", nullptr, nullptr,
    // 0xD0-0xDF: subscripts
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "(", ")", nullptr, nullptr};

// A diacritic with the base letters it composes with and the Windows-1252 codes they give.
struct Composition {
  unsigned char octet;
  std::string_view utf8Mark;
  std::string_view bases;
  std::string_view codes;
};

constexpr Composition kCompositions[] = {
    {0xE1, "\xCC\x80", "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
    {0xE2, "\xCC\x81", "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
    {0xE3, "\xCC\x82", "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
    {0xE4, "\xCC\x83", "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
    {0xE8, "\xCC\x88", "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"},
    {0xE9, "\xCC\x8C", "SZsz", "\x8A\x8E\x9A\x9E"},
    {0xEA, "\xCC\x8A", "Aa", "\xC5\xE5"},
    {0xF0, "\xCC\xA7", "Cc", "\xC7\xE7"},
};

const Composition* compositionOfOctet(unsigned char c) {
  for (const Composition& k : kCompositions)
    if (k.octet == c) return &k;
  return nullptr;
}

const Composition* compositionOfMark(std::string_view ch) {
  for (const Composition& k : kCompositions)
    if (k.utf8Mark == ch) return &k;
  return nullptr;
}

// The Windows-1252 code of base with the diacritic; 0 when the letter is not one of its bases.
unsigned char composedCode(const Composition& k, char base) {
  const std::size_t at = k.bases.find(base);
  return at == std::string_view::npos ? 0 : static_cast<unsigned char>(k.codes[at]);
}

// A named character of UTF-8 text: its Windows-1252 form and its form for the other flavours
// (nullptr: the character itself).
struct NamedForm {
  char32_t ucs;
  const char* windows;
  const char* other;
};

constexpr NamedForm kNamedForms[] = {
    {0x00E6, "\xE6", nullptr}, {0x00C6, "\xC6", nullptr}, {0x02BC, "'", "'"}, {0x02BB, "'", "'"},
    {0x03B1, "alpha", "alpha"}, {0x03B2, "\xDF", "beta"}, {0x00A3, "\xA3", nullptr}, {0x00A9, "\xA9", nullptr},
    {0x0110, "\xD0", "\xC3\x90"}, {0x0111, "\xF0", "\xC3\xB0"}, {0x00B0, "\xB0", nullptr}, {0x00A1, "\xA1", nullptr},
    {0x266D, "flat", "flat"}, {0x03B3, "gamma", "gamma"}, {0x0131, "i", "i"}, {0x2113, "l", "l"},
    {0x0142, "l", "l"}, {0x0141, "L", "L"}, {0x02B9, "\x92", "'"}, {0x02BA, "\x94", "\""},
    {0x0152, "\x8C", "OE"}, {0x0153, "\x9C", "oe"}, {0x01A1, "o", "o"}, {0x01A0, "O", "O"},
    {0x01B0, "u", "u"}, {0x01AF, "U", "U"}, {0x00B1, "\xB1", nullptr}, {0x2117, "(p)", "(p)"},
    {0x00BF, "\xBF", nullptr}, {0x00AE, "\xAE", nullptr}, {0x266F, "#", "#"}, {0x00F8, "\xF8", nullptr},
    {0x00D8, "\xD8", nullptr}, {0x00FE, "\xFE", nullptr}, {0x00DE, "\xDE", nullptr}, {0x2070, "\xBA", "0"},
    {0x00B9, "\xB9", nullptr}, {0x00B2, "\xB2", nullptr}, {0x00B3, "\xB3", nullptr},
    {0x2074, "4", "4"}, {0x2075, "5", "5"}, {0x2076, "6", "6"}, {0x2077, "7", "7"}, {0x2078, "8", "8"},
    {0x2079, "9", "9"}, {0x207A, "+", "+"}, {0x207B, "-", "-"}, {0x207D, "(", "("}, {0x207E, ")", ")"},
    {0x2080, "0", "0"}, {0x2081, "1", "1"}, {0x2082, "2", "2"}, {0x2083, "3", "3"}, {0x2084, "4", "4"},
    {0x2085, "5", "5"}, {0x2086, "6", "6"}, {0x2087, "7", "7"}, {0x2088, "8", "8"}, {0x2089, "9", "9"},
    {0x208A, "+", "+"}, {0x208B, "-", "-"}, {0x208D, "(", "("}, {0x208E, ")", ")"},
};

struct NamedOutputs {
  std::string windows;
  std::string other;
};

const NamedOutputs* namedForm(const std::string& ch) {
  static const std::unordered_map<std::string, NamedOutputs> table = [] {
    std::unordered_map<std::string, NamedOutputs> t;
    for (const NamedForm& f : kNamedForms) {
      const std::string utf8 = Utf8CharClass::Utf8Of(f.ucs);
      t.emplace(utf8, NamedOutputs{f.windows, f.other ? std::string(f.other) : utf8});
    }
    return t;
  }();
  const auto it = table.find(ch);
  return it == table.end() ? nullptr : &it->second;
}

// ---- MARC-8 and OCLC octets in Voyager meanings ------------------------------------------------

enum class G0 { Ascii, Greek, Superscript, Subscript, Other };

constexpr std::string_view kScriptCharacters = "0123456789+-()";

// Octet 0x80-0xFF of the default G1 set in MARC-8 ("M") or the OCLC set ("O"), as the Voyager
// octet of the same meaning; kNoForm where the set has no character there or the Voyager set has
// no octet for it. Both sets read C0-C8 and BE as MARC-8 does; AF, BF, C9-CD and D0-DD mean what
// they mean in the Voyager set.
char voyagerOctetOf(unsigned char c, bool /*oclc*/) {
  static constexpr unsigned char kSigns[] = {0x90, 0xA0, 0x92, 0x93, 0x94, 0x95, 0x96};  // C0-C6
  if (c >= 0xC0 && c <= 0xC6) return static_cast<char>(kSigns[c - 0xC0]);
  if (c == 0xBE) return '\xA0';  // script l
  if (c == 0xC7) return '\xBE';  // eszett
  if (c == 0xC8) return kNoForm;  // euro sign
  if ((c >= 0x90 && c <= 0xA0) || c == 0xCE || c == 0xCF || c == 0xDE || c == 0xDF) return kNoForm;
  return static_cast<char>(c);
}

// One forward pass: escape sequences removed; a run under ESC g, p or b becomes the Voyager
// Greek letters, superscripts or subscripts; a character of any other designated set has no
// form. A subfield delimiter returns both sets to their defaults.
std::string voyagerMeanings(std::string_view in, bool oclc) {
  std::string out;
  out.reserve(in.size());
  G0 g0 = G0::Ascii;
  int g0Width = 1;
  bool g1Default = true;
  int pendingWidth = 0;  // octets left of a multibyte character
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == 0x1B) {
      std::size_t j = i + 1;
      while (j < in.size() && static_cast<unsigned char>(in[j]) >= 0x20 && static_cast<unsigned char>(in[j]) <= 0x2F)
        ++j;
      const std::string_view intermediates = in.substr(i + 1, j - i - 1);
      if (j >= in.size()) break;  // a sequence cut short at the end
      const char final = in[j];
      if (static_cast<unsigned char>(final) < 0x30 || static_cast<unsigned char>(final) > 0x7E) {
        i = j - 1;  // no final: the escape and its intermediates alone are left out
        continue;
      }
      i = j;
      pendingWidth = 0;
      const bool toG1 = !intermediates.empty() &&
                        intermediates.find_first_of(")-") != std::string_view::npos;
      if (intermediates.empty()) {
        g0 = final == 's' ? G0::Ascii
             : final == 'g' ? G0::Greek
             : final == 'p' ? G0::Superscript
             : final == 'b' ? G0::Subscript
                            : G0::Other;
        g0Width = 1;
      } else if (toG1) {
        g1Default = final == 'E' && intermediates.find('$') == std::string_view::npos;
      } else {
        g0 = (final == 'B' && intermediates == "(") ? G0::Ascii : G0::Other;
        g0Width = intermediates.find('$') != std::string_view::npos ? 3 : 1;
      }
      continue;
    }
    if (c == static_cast<unsigned char>(kDelimiter)) {
      g0 = G0::Ascii;
      g0Width = 1;
      g1Default = true;
      pendingWidth = 0;
      out += in[i];
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      out += in[i];
      continue;
    }
    if (c >= 0x80) {
      out += g1Default ? voyagerOctetOf(c, oclc) : kNoForm;
      continue;
    }
    switch (g0) {
      case G0::Ascii:
        out += in[i];
        break;
      case G0::Greek:
        out += c == 'a' ? '\xAF' : c == 'b' ? '\xBE' : c == 'c' ? '\xBF' : c == ' ' ? ' ' : kNoForm;
        break;
      case G0::Superscript:
      case G0::Subscript: {
        const std::size_t at = kScriptCharacters.find(in[i]);
        if (at == std::string_view::npos) {
          out += c == ' ' ? ' ' : kNoForm;
        } else {
          out += static_cast<char>((g0 == G0::Superscript ? 0xC0 : 0xD0) + at);
        }
        break;
      }
      case G0::Other:
        if (pendingWidth > 0) {
          --pendingWidth;
        } else if (c == ' ' && g0Width == 1) {
          out += ' ';
        } else {
          out += kNoForm;
          pendingWidth = g0Width - 1;
        }
        break;
    }
  }
  return out;
}

// ---- The two scans -----------------------------------------------------------------------------

std::string eightBitText(std::string_view text, std::string_view replacement, bool windowsAlready) {
  BackwardText t(text);
  for (auto p = static_cast<std::int32_t>(text.size()); p >= 1; --p) {
    const auto c = static_cast<unsigned char>(t.at(p));
    if (c == static_cast<unsigned char>(kDelimiter)) {
      t.putDelimiter(p);
    } else if (c < 0x80 || windowsAlready) {
      t.put(static_cast<char>(c));
    } else if (c <= 0xDF) {
      const char* form = kVoyagerOctets[c - 0x80];
      t.put(form ? std::string_view(form) : replacement);
    } else {
      const Composition* k = compositionOfOctet(c);
      const unsigned char code = (k && t.doneSize() > 0) ? composedCode(*k, t.doneAt(0)) : 0;
      if (code != 0) {
        t.dropDone(1);
        t.put(static_cast<char>(code));
      } else if (c == 0xF6) {
        t.put('_');
      } else {
        t.put(replacement);
      }
    }
  }
  return t.finish();
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2MsoftAscii(std::string sIn, const std::int32_t& sFlavor) {
  const std::string_view replacement = (sFlavor == 2 || sFlavor == 9) ? kBullet : std::string_view();
  if (!isUtf8_) {
    std::string set = characterSetOut_;
    if (set == "L") set = textsUnderL_;
    if (set == "L") return eightBitText(sIn, replacement, true);
    if (set == "M" || set == "O") return eightBitText(voyagerMeanings(sIn, set == "O"), replacement, false);
    return eightBitText(sIn, replacement, false);
  }

  // UTF-8: from the last character (its last octet included) to the first.
  const std::string_view text = sIn;
  BackwardText t(text);
  std::int32_t p = static_cast<std::int32_t>(text.size());
  // An ASCII octet is its own character: it is rewritten here, and only the last character
  // examined is made current in the character object, as the step would leave it.
  char lastAscii = '\0';
  bool asciiLast = false;
  std::string ch;
  while (p >= 1) {
    const char octet = text[static_cast<std::size_t>(p - 1)];
    if (windowsTextAsciiRuns_ && static_cast<unsigned char>(octet) < 0x80) {
      if (octet == kDelimiter) {
        t.putDelimiter(p);
        --p;
      } else {
        // The run of ASCII octets other than the delimiter that ends here goes over at once.
        std::int32_t start = p - 1;
        while (start >= 1) {
          const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(start - 1)]);
          if (c >= 0x80 || c == static_cast<unsigned char>(kDelimiter)) break;
          --start;
        }
        t.put(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start)));
        p = start;
      }
      lastAscii = text[static_cast<std::size_t>(p)];
      asciiLast = true;
      continue;
    }
    asciiLast = false;
    const std::int32_t q = stepBackOneCharacter(t, p, charObject_, ch);
    if (q < 1) break;
    std::int32_t next = q - 1;
    if (ch.size() == 1 && ch[0] == kDelimiter) {
      t.putDelimiter(q);
    } else if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) {
      t.put(ch);
    } else if (sFlavor == 9) {
      const NamedOutputs* named = namedForm(ch);
      t.put(named ? std::string_view(named->windows) : replacement);
    } else {
      const Composition* k = compositionOfMark(ch);
      const unsigned char code = (k && q >= 2) ? composedCode(*k, text[static_cast<std::size_t>(q - 2)]) : 0;
      if (code != 0) {
        if (sFlavor == 1) {
          t.put(static_cast<char>(code));
        } else if (code >= 0xC0) {
          t.put(Utf8CharClass::Utf8Of(code));
        } else {
          t.put(text[static_cast<std::size_t>(q - 2)]);  // caron, Y with umlaut: the plain letter
        }
        next = q - 2;
      } else if (const NamedOutputs* named = namedForm(ch)) {
        t.put(sFlavor == 1 ? named->windows : named->other);
      } else {
        t.put(replacement);
      }
    }
    p = next;
  }
  if (asciiLast) charObject_.setUtf8Char(std::string_view(&lastAscii, 1));
  return t.finish();
}
