#include "marc/xml/xml_text.h"

namespace xml_text {

void AppendEscaped(std::string& out, std::string_view text, char quote) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string_view entity;
    if (c == '<')
      entity = "&lt;";
    else if (c == '>')
      entity = "&gt;";
    else if (c == '&')
      entity = "&amp;";
    else if (c == quote)
      entity = "&quot;";
    else if (c == '\'')
      entity = "&apos;";
    else
      continue;
    out.append(text.substr(from, i - from));
    out += entity;
    from = i + 1;
  }
  out.append(text.substr(from));
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[i] naming an XML character; 0 when the
// octets there are ill-formed or name a character XML forbids.
std::size_t xmlCharacterLength(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) return b0 >= 0x20 || b0 == '\t' || b0 == '\n' || b0 == '\r' ? 1 : 0;
  std::size_t n = 0;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;  // overlong, too large
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

}  // namespace

std::string XmlCharactersOnly(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  std::size_t from = 0;
  bool copied = false;
  while (i < text.size()) {
    const std::size_t n = xmlCharacterLength(text, i);
    if (n > 0) {
      i += n;
      continue;
    }
    if (!copied) {
      out.reserve(text.size() + 16);
      copied = true;
    }
    out.append(text.substr(from, i - from));
    out += kReplacement;
    ++i;
    // The continuation octets of an ill-formed sequence go with it.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    from = i;
  }
  if (!copied) return std::string(text);
  out.append(text.substr(from));
  return out;
}

}  // namespace xml_text
