#include "validate/special/special_test_helpers.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/runtime.h"
#include "validate/rulex_internal.h"

namespace special_tests {

std::int32_t NumericValue(std::string_view text) {
  const double value = std::nearbyint(platform::Val(text));
  if (!(value >= -32768.0)) return -32768;  // also a value that is not a number
  if (value > 32767.0) return 32767;
  return static_cast<std::int32_t>(value);
}

std::string BlanksForUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string PadOrCut(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

bool BubbleSort(std::string& text) {
  bool swapped = false;
  for (std::size_t end = text.size(); end > 1; --end) {
    bool pass = false;
    for (std::size_t i = 0; i + 1 < end; ++i)
      if (static_cast<unsigned char>(text[i]) > static_cast<unsigned char>(text[i + 1])) {
        std::swap(text[i], text[i + 1]);
        pass = true;
      }
    if (!pass) break;
    swapped = true;
  }
  return swapped;
}

std::optional<Relation> ParseRelation(std::string_view op) {
  for (std::size_t i = 0; i < kRelationNames.size(); ++i)
    if (op == kRelationNames[i]) return static_cast<Relation>(i);
  return std::nullopt;
}

bool RelationHolds(Relation relation, int comparison) {
  switch (relation) {
    case Relation::Equal:
      return comparison == 0;
    case Relation::Less:
      return comparison < 0;
    case Relation::LessOrEqual:
      return comparison <= 0;
    case Relation::Greater:
      return comparison > 0;
    case Relation::GreaterOrEqual:
      return comparison >= 0;
    case Relation::NotEqual:
      return comparison != 0;
  }
  return false;
}

std::string UnwrapFieldText(const std::string& text, char opening, char closing) {
  if (text.size() < 3 || text[2] != opening || text.back() != closing) return text;
  std::string out = text.substr(0, 2) + TrimBlanks(std::string_view(text).substr(2));
  while (out.size() > 2 && out[2] == opening) out.erase(2, 1);
  while (out.size() > 2 && out.back() == closing) out.pop_back();
  return out;
}

std::string UnwrapLastSubfield(const std::string& text, char code, char opening, char closing) {
  const std::size_t at = text.rfind(std::string{rulex::kDelimiter, code});
  if (at == std::string::npos) return text;
  const std::size_t next = text.find(rulex::kDelimiter, at + 2);
  const std::size_t end = next == std::string::npos ? text.size() : next;
  std::string content = TrimBlanks(std::string_view(text).substr(at + 2, end - at - 2));
  while (!content.empty() && content.front() == opening) content = TrimBlanks(std::string_view(content).substr(1));
  while (!content.empty() && content.back() == closing) {
    content.pop_back();
    content = TrimBlanks(content);
  }
  if (content.empty()) return text.substr(0, at) + text.substr(end);
  return text.substr(0, at + 2) + content + text.substr(end);
}

bool FieldTextIsWrapped(std::string_view text, char opening, char closing) {
  return text.size() >= 3 && text[2] == opening && text.back() == closing;
}

bool LastSubfieldIsWrapped(std::string_view text, char code, char opening, char closing) {
  // The last delimiter followed by the code.
  std::size_t at = std::string_view::npos;
  for (std::size_t end = text.size(); end > 0;) {
    const void* found = memrchr(text.data(), rulex::kDelimiter, end);
    if (found == nullptr) break;
    end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (end + 1 < text.size() && text[end + 1] == code) {
      at = end;
      break;
    }
  }
  if (at == std::string_view::npos) return false;
  const std::size_t next = text.find(rulex::kDelimiter, at + 2);
  return SubfieldTextIsWrapped(
      text.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2), opening, closing);
}

bool SubfieldTextIsWrapped(std::string_view content, char opening, char closing) {
  return content.empty() || content.front() == ' ' || content.back() == ' ' || content.front() == opening ||
         content.back() == closing;
}

}  // namespace special_tests
