#include "corrlib/correction_text.h"

#include <algorithm>

#include "charset/marc8_escapes.h"
#include "charset/unicode_property_tables.h"
#include "corrlib/correction_receiver2.h"
#include "marc/readable_text.h"
#include "platform/runtime.h"

namespace CorrectionText {

std::string normForm(Utf8MarcRecordClass& record, const std::string& text) {
  if (!record.IsUtf8() || isAscii(text)) return record.NormString(text, true);
  std::string decomposed;
  decomposed.reserve(text.size() + text.size() / 2);
  unicode_tables::appendCanonicalDecomposition(text, decomposed);
  return record.NormString(decomposed, true);
}

std::string comparisonForm(const std::string& text) {
  return platform::Trim(normForm(CorrectionReceiver2::RecordObject(), text));
}

std::vector<Subfield> subfieldsOf(std::string_view text) {
  std::vector<Subfield> out;
  for (std::size_t p = text.find(kDelimiter); p != std::string_view::npos;) {
    const std::size_t next = text.find(kDelimiter, p + 1);
    const char code = p + 1 < text.size() ? text[p + 1] : ' ';
    const std::size_t start = std::min(text.size(), p + 2);
    out.push_back({code, std::string(text.substr(start, next == std::string_view::npos ? std::string_view::npos
                                                                                          : next - start))});
    p = next;
  }
  return out;
}

std::string joined(const std::vector<Subfield>& subfields) {
  std::string text;
  for (const Subfield& s : subfields) {
    text += kDelimiter;
    text += s.Code;
    text += s.Text;
  }
  return text;
}

std::string subfieldTextFault(std::string_view text, bool utf8) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1d || c == 0x1e) return "holds a field or record terminator";
    if (c == static_cast<unsigned char>(kDelimiter)) {
      const auto code = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      if (code <= 0x20 || code == 0x7f) return "a delimiter without a subfield code";
      continue;
    }
    if (c < 0x20 && (c != 0x1b || utf8)) return "holds a control character";
    if (utf8 && c == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f && next != 0x98 && next != 0x9c) return "holds a control character";
    }
    if (!utf8 && c == 0xff) return "holds the octet FF, which the 8-bit sets do not use";
  }
  if (utf8 && !IsWellFormedUtf8(text)) return "not well-formed UTF-8";
  return {};
}

bool readsTheSameInEverySet(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c != kDelimiter && (u < 0x20 || u > 0x7f)) return false;
  }
  return true;
}

namespace {

constexpr char kEscapeOctet = '\x1b';
constexpr char kDel = '\x7f';

// Whether every escape sequence of an 8-bit text designates a set the conversion reads (an
// escape that begins no sequence it refuses itself). One naming no set (ESC ( Z) would
// otherwise be dropped where no character follows it in its subfield.
bool designatesKnownSets(std::string_view text) {
  for (std::size_t esc = text.find(kEscapeOctet); esc != std::string_view::npos;
       esc = text.find(kEscapeOctet, esc + 1)) {
    const std::size_t length = marc8::escapeSequenceLength(text, esc);
    if (length > 0 && !marc8::designatesKnownSet(text.substr(esc, length))) return false;
  }
  return true;
}

// The escape sequences in force after piece, given those in force before it: a delimiter
// returns to the default sets.
void noteDesignations(std::string_view piece, std::string& inForce) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == kDelimiter) {
      inForce.clear();
    } else if (const std::size_t length = marc8::escapeSequenceLength(piece, i); length > 0) {
      inForce.append(piece.substr(i, length));
      i += length - 1;
    }
  }
}

// One piece of a text (no DEL in it) from one set into another; false when a character has no
// form there.
bool translatedPiece(std::string& work, const std::string& from, const std::string& to) {
  if (readsTheSameInEverySet(work)) return true;
  if (from != "U" && !designatesKnownSets(work)) return false;
  Utf8MarcRecordClass& sets = CorrectionReceiver2::TranslationObject();
  bool changed = false;
  bool error = false;
  // The object holds no record: setting its sets translates nothing, it only says how the
  // field conversions read and write.
  if (from != "U") {
    sets.setCharacterSetIn(from);
    sets.setCharacterSetOut("U");
    std::string indicators = "  ";
    sets.TranslateMarc2Utf8OneField("B", "650", indicators, work, changed, error);
    if (error) return false;
  }
  if (to != "U") {
    sets.setCharacterSetIn("U");
    sets.setCharacterSetOut(to);
    std::string codes;
    sets.TranslateUtf82MarcOneField(codes, "650", work, changed, error);
    if (error) return false;
  }
  return true;
}

}  // namespace

bool translatedText(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to || readsTheSameInEverySet(text)) return true;
  ++CorrectionReceiver2::State().TextTranslations;
  // DEL is the same octet in every set and no character of the conversions: the text between
  // two is taken over on its own (a UTF-8 text has no state to carry; an 8-bit text's escapes
  // are carried over into the next piece).
  std::string out;
  std::string designations;
  for (std::size_t start = 0;;) {
    const std::size_t del = text.find(kDel, start);
    const std::string_view piece =
        std::string_view(text).substr(start, del == std::string::npos ? std::string::npos : del - start);
    std::string work = designations;
    work += piece;
    if (!translatedPiece(work, from, to)) return false;
    out += work;
    if (del == std::string::npos) break;
    out += kDel;
    if (from != "U") noteDesignations(piece, designations);  // they open the next piece
    start = del + 1;
  }
  text = std::move(out);
  return true;
}

std::string indicatorsFault(std::string_view indicators) {
  if (indicators.empty()) return {};
  if (indicators.size() != 2) return "length not 2";
  for (const char c : indicators) {
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == 'X') continue;
    std::string fault = "an indicator is a blank, a digit or a lower-case letter (X keeps the field's own)";
    if (c == '#') fault += "; \"#\" only shows a blank in documentation";
    return fault;
  }
  return {};
}

std::string shownValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto hex = [](std::string& out, unsigned char u) {
    out += '<';
    out += kHex[u >> 4];
    out += kHex[u & 15];
    out += '>';
  };
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    const auto u = static_cast<unsigned char>(value[i]);
    if (value[i] == kDelimiter) {
      out += '$';
    } else if (u < 0x20 || u == 0x7f) {
      hex(out, u);
    } else if (u >= 0x80) {
      // A well-formed character goes as it is, any other octet as its code.
      if (const std::size_t n = WellFormedUtf8Length(value.substr(i)); n > 0) {
        out.append(value.substr(i, n));
        i += n;
        continue;
      }
      hex(out, u);
    } else {
      out += value[i];
    }
    ++i;
  }
  return out;
}

}  // namespace CorrectionText
