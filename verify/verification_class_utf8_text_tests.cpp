// VerificationClassUtf8: small tests of heading texts shared by the comparisons.

#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A closing quotation mark after a full stop loses the full stop; else a final full stop goes.
std::string withoutClosingFullStop(const std::string& text) {
  if (text.empty()) return text;
  const char last = text.back();
  if (last == '"' || last == '\'') {
    const std::string before = platform::Trim(std::string_view(text).substr(0, text.size() - 1));
    const std::size_t n = before.size();
    if (n > 0 && text[n - 1] == '.')
      return platform::Trim(std::string_view(text).substr(0, n - 1)) + platform::Trim(std::string_view(text).substr(n));
    return text;
  }
  if (last == '.') return platform::Trim(std::string_view(text).substr(0, text.size() - 1));
  return text;
}

// A full stop that ends the text before the last $t is dropped.
std::string withoutFullStopBeforeTitle(const std::string& text, const std::string& delimiter) {
  const std::size_t at = text.rfind(delimiter + "t");
  if (at == std::string::npos || at == 0) return text;
  const std::string before = platform::Trim(std::string_view(text).substr(0, at));
  if (before.empty() || before.back() != '.') return text;
  return platform::Trim(std::string_view(before).substr(0, before.size() - 1)) + text.substr(at);
}

}  // namespace

bool VerificationClassUtf8::SubjectVXEquivalent(const std::string& heading, const std::string& authority) {
  if (heading == authority) return true;
  const std::string delimiter = recordObject_.MarcDelimiter();
  const std::string v = delimiter + "v", x = delimiter + "x";
  if (replaceAll(heading, v, x) == replaceAll(authority, v, x)) return true;

  // Each subfield as delimiter, code and normalized text.
  auto rebuilt = [&](const std::string& text) {
    std::string_view rest(text);
    if (rest.substr(0, delimiter.size()) == delimiter) rest.remove_prefix(delimiter.size());
    std::string result;
    for (;;) {
      const std::size_t next = rest.find(delimiter);
      const std::string_view piece = rest.substr(0, next);
      result += delimiter + std::string(piece.substr(0, 1)) +
                recordObject_.NormString(std::string(piece.substr(piece.empty() ? 0 : 1)), true);
      if (next == std::string_view::npos) return result;
      rest.remove_prefix(next + delimiter.size());
    }
  };
  const std::string a = rebuilt(heading), b = rebuilt(authority);
  if (a == b) return false;
  return replaceAll(a, v, x) == replaceAll(b, v, x);
}

bool VerificationClassUtf8::TextsMatchIgnoringBrackets(std::string heading, std::string authority) const {
  heading = replaceAll(replaceAll(heading, "[", ""), "]", "");
  if (heading == authority) return true;
  if (!heading.empty() && std::string_view(".,;:=/").find(heading.back()) != std::string_view::npos) {
    heading = platform::Trim(std::string_view(heading).substr(0, heading.size() - 1));
    if (heading == authority) return true;
  }
  heading = withoutClosingFullStop(heading);
  authority = withoutClosingFullStop(authority);
  if (heading == authority) return true;
  const std::string delimiter = recordObject_.MarcDelimiter();
  return withoutFullStopBeforeTitle(heading, delimiter) == withoutFullStopBeforeTitle(authority, delimiter);
}

bool VerificationClassUtf8::SubjectSystemsAgree(const std::string& system1, const std::string& system2,
                                                const std::string& code1, const std::string& code2) {
  if (system1 == " " || system2 == " ") return true;
  return system1 == system2 && (system1 != "z" || code1 == code2);
}

std::string VerificationClassUtf8::NameKindForTag(const std::string& tag) {
  const std::string kind = tag.size() >= 3 ? tag.substr(1, 2) : std::string();
  if (kind == "00") return "p";
  if (kind == "10" || kind == "51") return "c";
  if (kind == "11") return "m";
  return "";
}
