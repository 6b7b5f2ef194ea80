#include "marc/readable_text.h"

#include "marc/utf8_marc_record_class.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// True when every octet is ASCII other than the escape, so no set reads it otherwise.
bool plainAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1B') return false;
  return true;
}

// Length of the well-formed UTF-8 character at the start of the text, 0 when there is none.
std::size_t characterLength(std::string_view s) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = at(0);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second octet
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong form
    if (b == 0xED) high = 0x9F;  // no surrogate
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((at(i) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string WellFormedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = characterLength(text);
    if (n == 0) {
      out += kReplacement;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

std::size_t WellFormedUtf8Length(std::string_view text) { return text.empty() ? 0 : characterLength(text); }

bool IsWellFormedUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = characterLength(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

ReadableText::ReadableText() = default;
ReadableText::~ReadableText() = default;

std::string ReadableText::Utf8(std::string_view text, std::string_view set) {
  if (plainAscii(text)) return std::string(text);
  const char code = set.empty() ? 'U' : set[0];
  if (code != 'M' && code != 'V' && code != 'O' && code != 'L') return WellFormedUtf8(text);
  if (!converter_) {
    converter_ = std::make_unique<Utf8MarcRecordClass>();
    // Every set is first brought into MARC-8, which the translation then reads as MARC-8.
    converter_->setCharacterSetIn("M");
    converter_->setCharacterSetOut("M");
  }
  Utf8MarcRecordClass& r = *converter_;
  std::string marc8(text);
  bool changed = false;
  bool error = false;
  // The Voyager and OCLC sets into MARC-8 through their tables, Windows-1252 by its own table.
  if (code == 'V' || code == 'O') {
    r.SetUpTranslation(code == 'V' ? 4 : 2);
    r.Translate880FieldTranslateThePiece(marc8, changed);
  } else if (code == 'L') {
    marc8 = r.MsoftAscii2Marc(marc8);
  }
  std::string indicators = "  ";
  r.TranslateMarc2Utf8OneField("B", "500", indicators, marc8, changed, error);
  return WellFormedUtf8(marc8);
}

std::string DebugLogLine(std::string_view line, std::string_view set) {
  // One converter per thread serves every log writer.
  thread_local ReadableText readable;
  // Delimiters become "|" before the translation, which would read one as a subfield's end.
  std::string text(line);
  for (char& c : text)
    if (c == '\x1F') c = '|';
  // Line ends stay as they are: each line of a display is translated on its own.
  std::string out;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t end = text.find_first_of("\r\n", from);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    for (char c : readable.Utf8(std::string_view(text).substr(from, stop - from), set)) out += c == '\x1F' ? '|' : c;
    if (end == std::string::npos) break;
    out += text[end];
    from = end + 1;
  }
  return out;
}
