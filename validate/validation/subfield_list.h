#pragma once
// A field text as a list of (code, text) subfields and back, for corrections that rebuild a field.

#include <string>
#include <utility>
#include <vector>

#include "validate/rulex_internal.h"

namespace validation {

using SubfieldList = std::vector<std::pair<char, std::string>>;

// Text before the first delimiter is dropped; a delimiter at the end gives code blank.
inline SubfieldList subfieldsOf(const std::string& text) {
  SubfieldList out;
  std::size_t at = text.find(rulex::kDelimiter);
  while (at != std::string::npos) {
    const std::size_t next = text.find(rulex::kDelimiter, at + 1);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    const char code = at + 1 < end ? text[at + 1] : ' ';
    out.emplace_back(code, at + 2 <= end ? text.substr(at + 2, end - at - 2) : std::string());
    at = next;
  }
  return out;
}

inline std::string subfieldText(char code, const std::string& text) {
  std::string out(1, rulex::kDelimiter);
  out += code;
  out += text;
  return out;
}

inline std::string joinSubfields(const SubfieldList& list) {
  std::string out;
  for (const auto& [code, text] : list) out += subfieldText(code, text);
  return out;
}

// The text of the first subfield with the code; found tells whether there is one.
inline std::string firstSubfield(const std::string& text, char code, bool* found = nullptr) {
  for (const auto& [c, t] : subfieldsOf(text))
    if (c == code) {
      if (found) *found = true;
      return t;
    }
  if (found) *found = false;
  return {};
}

}  // namespace validation
