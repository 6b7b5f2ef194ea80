// Hexadecimal display notation: the subfield delimiter as "|" and every octet that is not plain
// text as "\&H" with two upper-case hexadecimal digits.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

constexpr std::string_view kHexEscape = "\\&H";

void appendEscape(std::string& out, std::string_view octet) {
  out += kHexEscape;
  out += Utf8CharClass::Char2Hex(octet);
}

// One octet of the escape's digits: one digit d reads as "d0", none gives no octet.
std::string octetOfDigits(std::string_view digits) {
  if (digits.empty()) return {};
  if (digits.size() == 1) return Utf8CharClass::Hex2Char(std::string(1, digits[0]) + "0");
  return Utf8CharClass::Hex2Char(digits);
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2HexDisplay(const std::string& sField) {
  std::string out;
  if (sField.empty()) return out;
  out.reserve(sField.size() + sField.size() / 2);
  const std::string_view s = sField;
  if (!isUtf8_) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == static_cast<unsigned char>(kDelimiter)) {
        out += kFill;
      } else if (c <= 30 || c >= 128) {
        appendEscape(out, s.substr(i, 1));
      } else {
        out += s[i];
      }
    }
    return out;
  }
  for (std::size_t i = 0; i < s.size();) {
    const auto n = static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(i, 1)));
    if (n == 1) {
      out += s[i] == kDelimiter ? kFill : s[i];
      ++i;
      continue;
    }
    // A character cut off at the end: "\&H" without digits for each missing octet.
    for (std::size_t k = 0; k < n; ++k) appendEscape(out, i + k < s.size() ? s.substr(i + k, 1) : std::string_view());
    i += n;
  }
  return out;
}

// Decoding restarts at the first "\&H" of the text as changed so far, so a decoded octet joins
// the text on both sides of it. The pass keeps the decoded prefix in `out`, which holds no whole
// "\&H": each octet, read or decoded, is appended and the end of `out` is tested, so the first
// escape of the changed text is always the one that ends there.
std::string Utf8MarcRecordClass::HexDisplay2Marc(const std::string& sField) const {
  const std::string_view s = sField;
  std::string out;
  out.reserve(s.size());
  const auto endsWithEscape = [&out] { return out.size() >= 3 && std::string_view(out).substr(out.size() - 3) == kHexEscape; };
  std::size_t i = 0;
  while (i < s.size()) {
    out += s[i++];
    while (endsWithEscape()) {
      out.resize(out.size() - 3);
      const std::size_t take = std::min<std::size_t>(2, s.size() - i);
      const std::string octet = octetOfDigits(s.substr(i, take));
      i += take;
      if (octet.empty()) break;
      out += octet;
    }
  }
  for (char& c : out)
    if (c == kFill) c = kDelimiter;
  return out;
}
