#include "platform/runtime.h"

#include <cmath>
#include <limits>

namespace platform {
namespace {

bool isSkippedInVal(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H"/"&O" literal: up to 4 hex digits (or 6 octal) read as a 16-bit value, more as 32-bit.
double radixValue(const std::string& s, std::size_t pos, int radix) {
  std::uint64_t v = 0;
  int digits = 0;
  for (; pos < s.size(); ++pos) {
    int d = digitValue(s[pos]);
    if (d >= radix) break;
    v = ((v * static_cast<std::uint64_t>(radix)) + static_cast<std::uint64_t>(d)) & 0xFFFFFFFFull;
    ++digits;
  }
  const bool shortForm = radix == 16 ? digits <= 4 : (digits <= 6 && v <= 0xFFFF);
  if (shortForm) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!isSkippedInVal(c)) s += c;

  if (s.size() >= 2 && s[0] == '&') {
    const char r = static_cast<char>(s[1] | 0x20);
    if (r == 'h') return radixValue(s, 2, 16);
    if (r == 'o') return radixValue(s, 2, 8);
    return 0;
  }

  // Decimal: [sign] digits [. digits] [(E|D) [sign] digits]
  std::string number;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool anyDigit = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++], anyDigit = true;
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++], anyDigit = true;
  }
  if (!anyDigit) return 0;
  const bool exponentFollows = i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D');
  const std::size_t signs = number[0] == '+' || number[0] == '-' ? 1 : 0;
  if (!exponentFollows && number.find('.') == std::string::npos && number.size() - signs <= 15) {
    // A whole number of up to 15 digits is exact in a double: no need for the library's reading.
    double whole = 0;
    for (char c : number)
      if (c >= '0' && c <= '9') whole = whole * 10 + (c - '0');
    return number[0] == '-' ? -whole : whole;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool expDigit = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++], expDigit = true;
    if (expDigit) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

std::int32_t ValInt32(std::string_view text) {
  const double v = std::trunc(Val(text));
  return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<std::int32_t>(v) : 0;
}

std::int64_t ValInt64(std::string_view text) {
  const double v = std::trunc(Val(text));
  // 2^63 is the first double above the range; -2^63 is within it.
  return v >= -9223372036854775808.0 && v < 9223372036854775808.0 ? static_cast<std::int64_t>(v) : 0;
}

std::int16_t CInt(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= -32768.0 && r <= 32767.0)) raiseOverflow();
  return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) raiseOverflow();
  return static_cast<std::int32_t>(r);
}

std::string LTrim(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace platform
