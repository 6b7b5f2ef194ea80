// Small string helpers of the record class that the model itself uses.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

std::string Utf8MarcRecordClass::RemoveRepeatedCharacters(const std::string& text, const std::string& what) const {
  if (text.empty() || what.empty()) return text;
  if (what.size() == 1) {
    // Every run of the character becomes one copy, in one pass.
    const char c = what[0];
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
      if (ch != c || out.empty() || out.back() != c) out += ch;
    return out;
  }
  // A longer string: while two copies stand in a row, the first is cut out, the search resuming
  // where a new pair can have formed (a window that crosses the cut).
  const std::string twice = what + what;
  std::string out = text;
  std::size_t from = 0;
  for (std::size_t at; (at = out.find(twice, from)) != std::string::npos;) {
    out.erase(at, what.size());
    from = at >= twice.size() - 1 ? at - (twice.size() - 1) : 0;
  }
  return out;
}

std::string Utf8MarcRecordClass::RemoveDelimiters(const std::string& text, const std::string& replacement) const {
  // One left-to-right pass over the original text: a replacement never meets another delimiter.
  const bool blank = replacement.empty() || replacement == " ";
  const std::string with = replacement == std::string(1, kDelimiter) ? std::string("$") : replacement;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kDelimiter) {
      out += text[i];
    } else if (blank) {
      out += ' ';
      ++i;  // the code character goes with the delimiter
    } else {
      out += with;
    }
  }
  return out;
}
