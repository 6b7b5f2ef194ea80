#include "common/utli_misc_non_utf8.h"

#include "platform/events.h"

namespace UtliMiscNonUtf8 {

void SplitAtSeparator(std::string& text, std::string& head, std::string_view separator) {
  const std::size_t p = text.find(separator);
  if (p == std::string::npos || text.empty()) {
    head = std::move(text);
    text.clear();
    return;
  }
  head = text.substr(0, p);
  text.erase(0, p + separator.size());
}

namespace {

int hexToStringDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexToString(std::string_view hex) {
  std::string out;
  out.reserve((hex.size() + 1) / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Two hex digits, the common case, without the literal; any other pair goes through Val.
    if (i + 1 < hex.size()) {
      const int high = hexToStringDigit(hex[i]), low = hexToStringDigit(hex[i + 1]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        continue;
      }
    }
    std::string literal = "&H";
    literal += hex.substr(i, 2);
    out += static_cast<char>(static_cast<std::uint8_t>(platform::Val(literal)));
  }
  return out;
}

std::string StringToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

bool IsLeapYear(std::int32_t year) {
  if (year % 4 != 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

void StringToByteArray(std::string_view bytes, std::int16_t n, platform::BoundedArray<std::uint8_t>& array) {
  long i = 0;
  for (; i < static_cast<long>(bytes.size()); ++i) array.at(i) = static_cast<std::uint8_t>(bytes[i]);
  for (; i < n; ++i) array.at(i) = 0;
}

std::string SqlStringLiteral(std::string_view text) {
  if (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  if (!text.empty() && text.back() == '\'') text.remove_suffix(1);

  std::string r = "'";
  bool inChr = false;
  for (unsigned char c : text) {
    if (c >= 127) {
      if (!inChr) r += '\'';
      r += "||CHR(";
      r += std::to_string(c);
      r += ')';
      inChr = true;
    } else {
      if (inChr) {
        r += "||'";
        inChr = false;
      }
      if (c == '\'') r += '\'';  // doubled: an apostrophe inside the text stays text
      r += static_cast<char>(c);
    }
  }
  if (!inChr) r += '\'';
  return r;
}

void SelectAllText(platform::TextBoxControl& control) {
  // A failed read of the text still lets the two settings be attempted.
  try {
    if (control.Text().empty()) return;
  } catch (...) {
  }
  try {
    control.setSelStart(0);
  } catch (...) {
  }
  try {
    control.setSelLength(static_cast<long>(control.Text().size()));
  } catch (...) {
  }
}

void ShowHourglass(bool on) {
  const platform::Cursor wanted = on ? platform::Cursor::Hourglass : platform::Cursor::Arrow;
  platform::ScreenCursor& screen = platform::screenCursor();
  if (screen.current() == wanted) return;
  screen.set(wanted);
  platform::doEvents();
  platform::doEvents();
}

}  // namespace UtliMiscNonUtf8
