// RTF text encoding: the delimiter as the double dagger, every character from U+0080 up as an
// RTF Unicode escape ("\u", decimal value, "?"), optionally wrapped into a one-paragraph document.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "marc/display/utf8_marc_record_display_internal.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

constexpr std::string_view kDelimiterEscape = "\\u8225?";
constexpr std::int32_t kDelimiterValue = 8225;
constexpr std::size_t kEscapeWindow = 20;  // characters looked at from "\u" on for its "?"

// The value of hexadecimal digits taken in pairs from the right (last pair 1, then 256, ...).
std::int64_t valueOfHexPairs(std::string_view digits) {
  std::int64_t value = 0;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    value = value * 256 + static_cast<unsigned char>(Utf8CharClass::Hex2Char(digits.substr(i, 2))[0]);
  return value;
}

void appendUnicodeEscape(std::string& out, std::int64_t value) {
  out += "\\u";
  out += std::to_string(value);
  out += '?';
}

// The number of an escape as the runtime reads it; a negative value is the 16-bit unsigned value
// RTF writers mean by it. Values that are no UTF-16 unit come back as -1.
std::int64_t escapeValue(std::string_view number) {
  const double v = std::nearbyint(platform::Val(number));
  if (!std::isfinite(v) || v < -32768 || v > 65535) return -1;
  const auto n = static_cast<std::int64_t>(v);
  return n < 0 ? n + 65536 : n;
}

bool isHighSurrogate(std::int64_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool isLowSurrogate(std::int64_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

// The "?" that closes an escape whose digits begin at `from`: its offset from `from`, or npos.
std::size_t escapeEnd(std::string_view s, std::size_t from) {
  const std::string_view window = s.substr(from, kEscapeWindow - 2);
  return window.find('?');
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first occurrence of the control word `word`: its name not followed by another letter, so
// "\fs" is not found in "\fswiss" nor "\par" in "\pard".
std::size_t findControlWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
    if (at + word.size() == text.size() || !isAsciiLetter(text[at + word.size()])) return at;
  return std::string_view::npos;
}

}  // namespace

std::string marc_record_internal::rtfDocument(std::string_view body, std::int16_t points) {
  const std::int32_t halfPoints = 2 * static_cast<std::int32_t>(points);
  if (halfPoints > 32767 || halfPoints < -32768) platform::raiseOverflow();
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
      "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}}"
      "\\viewkind4\\uc1\\pard\\f0\\fs";
  out += std::to_string(halfPoints);
  out += ' ';
  out += body;
  out += "\\par}";
  return out;
}

std::string Utf8MarcRecordClass::TranslateMarc2RTF(const std::string& sIn, bool bIncludeRtfWrapper,
                                                   std::int16_t iFontSizeForRtfInPoints) {
  std::string text = sIn;
  if (!isUtf8_) {
    std::string indicators = FldInd();  // a copy: the field keeps its indicators
    bool changed = false;
    bool error = false;
    TranslateMarc2Utf8OneField(MarcRecordFormat(), FldTag(), indicators, text, changed, error);
  }
  const std::string_view s = text;
  std::string out;
  out.reserve(s.size() + s.size() / 2 + 16);
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead == static_cast<unsigned char>(kDelimiter)) {
      out += kDelimiterEscape;
      if (i + 1 < s.size()) out += s[i + 1];
      i += 2;
      continue;
    }
    if (lead < 0x80) {
      out += s[i++];
      continue;
    }
    charObject_.setUtf8Char(s.substr(i));
    const std::string hex = charObject_.UcsHex();
    if (hex.size() == 8) {  // a surrogate pair: one escape per unit
      appendUnicodeEscape(out, valueOfHexPairs(std::string_view(hex).substr(0, 4)));
      appendUnicodeEscape(out, valueOfHexPairs(std::string_view(hex).substr(4, 4)));
    } else {
      appendUnicodeEscape(out, valueOfHexPairs(hex));
    }
    i += std::max<std::size_t>(1, static_cast<std::size_t>(charObject_.Utf8CharOctets({})));
  }
  return bIncludeRtfWrapper ? rtfDocument(out, iFontSizeForRtfInPoints) : out;
}

// In UTF-8 mode the escapes are decoded as by a walk that always takes the first "\u" of the text
// as changed so far: a decoded "\" or "u" can form an escape with the text around it. The decoded
// prefix is kept in `out`, which holds no "\u"; the end of `out` is tested after each append.
std::string Utf8MarcRecordClass::TranslateRTF2Marc(const std::string& sIn) {
  std::string_view body = sIn;
  std::string trimmed;
  if (const std::size_t fs = findControlWord(body, "\\fs"); fs != std::string_view::npos) {
    body = body.substr(fs + 1);
    if (const std::size_t blank = body.find(' '); blank != std::string_view::npos) {
      trimmed = platform::Trim(body.substr(blank + 1));
      body = trimmed;
    }
  }
  if (const std::size_t par = findControlWord(body, "\\par"); par != std::string_view::npos) body = body.substr(0, par);
  if (!isUtf8_) return std::string(body);

  const std::string_view s = body;
  std::string out;
  out.reserve(s.size());
  const auto endsWithEscape = [&out] { return out.size() >= 2 && out[out.size() - 2] == '\\' && out.back() == 'u'; };
  std::size_t i = 0;
  while (i < s.size()) {
    out += s[i++];
    while (endsWithEscape()) {
      const std::size_t q = escapeEnd(s, i);
      if (q == std::string_view::npos) {
        out[out.size() - 2] = '?';
        break;
      }
      std::int64_t v = escapeValue(s.substr(i, q));
      i += q + 1;
      out.resize(out.size() - 2);
      if (v == kDelimiterValue) {
        out += kDelimiter;
      } else if (isHighSurrogate(v)) {
        // Joined with a low surrogate escape right after it; a lone surrogate is no character.
        std::int64_t low = -1;
        std::size_t next = 0;
        if (s.substr(i, 2) == "\\u") {
          next = escapeEnd(s, i + 2);
          if (next != std::string_view::npos) low = escapeValue(s.substr(i + 2, next));
        }
        if (isLowSurrogate(low)) {
          i += 2 + next + 1;
          out += Utf8CharClass::Utf8Of(static_cast<char32_t>(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00)));
        } else {
          out += '?';
        }
      } else if (v < 0 || isLowSurrogate(v)) {
        out += '?';
      } else {
        out += Utf8CharClass::Utf8Of(static_cast<char32_t>(v));
      }
    }
  }
  return out;
}
