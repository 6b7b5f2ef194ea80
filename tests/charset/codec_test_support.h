#pragma once
// Helpers shared by the codec tests: hexadecimal byte notation, a reference UTF-8 encoder and
// the code-table fixture.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace codec_test {

// "C3 80" or "C380" -> the two bytes C3 80.
inline std::string bytes(std::string_view hex) {
  std::string out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

// Bytes -> "C3 80".
inline std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : s) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Reference UTF-8 encoder, written independently of the class.
inline std::string utf8(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The same for a char32_t code point.
inline std::string u8(char32_t cp) { return utf8(cp); }

// One character of the MARC-8 code tables: set (escape final), code, code point, alternate.
struct CodeTableRow {
  std::string set;    // ISO code: "42" ASCII, "45" ANSEL, "31" EACC, ...
  std::string marc8;  // the code's bytes
  std::uint32_t ucs;  // 0 when the table gives none
  std::uint32_t alt;  // 0 when the table gives none
};

inline const std::vector<CodeTableRow>& codeTables() {
  static const std::vector<CodeTableRow> rows = [] {
    std::vector<CodeTableRow> out;
    std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/marc8_codetables.tsv");
    if (!in) throw std::runtime_error("marc8_codetables.tsv missing");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> cols;
      std::stringstream ss(line);
      std::string col;
      while (std::getline(ss, col, '\t')) cols.push_back(col);
      cols.resize(4);
      auto num = [](const std::string& s) { return s.empty() ? 0u : static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)); };
      out.push_back({cols[0], bytes(cols[1]), num(cols[2]), num(cols[3])});
    }
    return out;
  }();
  return rows;
}

}  // namespace codec_test
