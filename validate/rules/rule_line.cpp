#include "validate/rules/rule_line.h"

#include <cmath>

#include "platform/runtime.h"
#include "validate/rulex_internal.h"

namespace rules {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The next blank-delimited word of text; text keeps the rest, trimmed.
std::string_view nextWord(std::string_view& text) {
  const std::size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  text = blank == std::string_view::npos ? std::string_view() : trimmed(text.substr(blank));
  return word;
}

// Severities word, then the message text.
bool splitMessage(std::string_view part, std::int16_t& s1, std::int16_t& s2, std::string& text) {
  part = trimmed(part);
  if (part.empty()) {
    s1 = s2 = 0;
    text.clear();
    return true;
  }
  const std::string_view word = nextWord(part);
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) {
    if (!ToInt16(word, s1)) return false;
    s2 = s1;
  } else if (!ToInt16(word.substr(0, colon), s1) || !ToInt16(word.substr(colon + 1), s2)) {
    return false;
  }
  text = std::string(part);
  return true;
}

}  // namespace

bool ToInt16(std::string_view text, std::int16_t& value) {
  const double r = std::nearbyint(platform::Val(text));
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  value = static_cast<std::int16_t>(r);
  return true;
}

std::vector<std::string> SplitRuleFileLines(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    line += c == '\t' ? ' ' : c;
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

std::optional<RuleLineParts> SplitRuleLine(std::string_view line, std::int16_t sectionKind) {
  if (line.empty() || line[0] == '#' || line[0] == ';') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;

  RuleLineParts parts;
  // 1. Number, with "*" for an operator correction. An empty number text is not a rule.
  std::string_view number = line.substr(0, eq);
  if (!number.empty() && number.back() == '*') {
    parts.operatorCorrection = true;
    number.remove_suffix(1);
  }
  if (trimmed(number).empty() || !ToInt16(number, parts.number)) return std::nullopt;

  // 2. Formats word.
  std::string_view rest = line.substr(eq + 1);
  const std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  parts.formats = std::string(rest.substr(0, std::min<std::size_t>(blank, 9)));
  rest = trimmed(rest.substr(blank));

  // 3. Marker: " F " before " T ".
  std::size_t marker = rest.find(" F ");
  parts.marker = 'F';
  if (marker == std::string_view::npos) {
    marker = rest.find(" T ");
    parts.marker = 'T';
  }
  if (marker == std::string_view::npos) return std::nullopt;
  if (parts.marker == 'F' && sectionKind != kForceSection) return std::nullopt;

  // 4. Primary part.
  parts.primary = std::string(trimmed(rest.substr(0, marker)));

  // 5. Assertion part: a spec, then pairs of AND or OR and a spec; the next word begins the tail.
  std::string_view after = trimmed(rest.substr(marker + 2));
  const char* const assertionBegin = after.data();
  std::string_view tail = after;
  bool usesOr = false;
  bool expectSpec = true;
  while (!tail.empty()) {
    std::string_view probe = tail;
    const std::string_view word = nextWord(probe);
    if (word == "AND" || word == "OR") {
      usesOr = usesOr || word == "OR";
      expectSpec = true;
    } else if (expectSpec) {
      expectSpec = false;
    } else {
      break;
    }
    tail = probe;
  }
  const std::size_t assertionLength =
      tail.empty() ? after.size() : static_cast<std::size_t>(tail.data() - assertionBegin);
  parts.assertion = std::string(trimmed(after.substr(0, assertionLength)));
  if (parts.marker == 'F' && usesOr) return std::nullopt;

  // 6. and 7. Tail: severities and message; a force rule may carry a change block in braces.
  std::string_view errorPart = tail;
  if (parts.marker == 'F') {
    const std::size_t brace = tail.find('{');
    if (brace != std::string_view::npos) {
      std::string_view block;
      if (brace == 0) {
        const std::size_t close = tail.find('}');
        block = close == std::string_view::npos ? tail.substr(1) : tail.substr(1, close - 1);
        errorPart = close == std::string_view::npos ? std::string_view() : tail.substr(close + 1);
      } else {
        block = tail.substr(brace + 1);
        if (!block.empty() && block.back() == '}') block.remove_suffix(1);
        errorPart = tail.substr(0, brace);
      }
      if (!splitMessage(block, parts.changeSeverity1, parts.changeSeverity2, parts.changeText))
        return std::nullopt;
    }
  }
  if (!splitMessage(errorPart, parts.errorSeverity1, parts.errorSeverity2, parts.errorText)) return std::nullopt;
  return parts;
}

WordResult ParseMatchSpecWord(std::string word, MatchSpec& spec, bool& braced) {
  spec = MatchSpec{};
  braced = false;
  // Negation: a final "!" is removed, any other first "!" stands for "=".
  const std::size_t bang = word.find('!');
  if (bang != std::string::npos) {
    if (bang + 1 == word.size())
      word.pop_back();
    else
      word[bang] = '=';
    spec.tf = -1;
  }

  auto blanksForUnderscores = [](std::string& s) {
    for (char& c : s)
      if (c == '_') c = ' ';
  };

  if (!word.empty() && word[0] == '<') {
    if (word.size() < 2 || word.back() != '>') return WordResult::Dropped;
    const std::string inner = word.substr(1, word.size() - 2);
    const std::size_t colon = inner.find(':');
    std::int16_t n = 0;
    if (!ToInt16(inner.substr(0, colon), n)) return WordResult::BadNumber;
    // Kinds up to 0 are the built-in forms: a special test needs a positive number.
    if (n <= 0) return WordResult::Dropped;
    spec.type = n;
    if (colon != std::string::npos) {
      spec.code = inner.substr(colon + 1);
      spec.Tag = spec.code.substr(0, 3);
      blanksForUnderscores(spec.code);
    }
    return WordResult::Stored;
  }

  spec.Tag = word.substr(0, 3);
  std::string value;
  const std::size_t eq = word.find('=');
  if (eq != std::string::npos) {
    value = word.substr(eq + 1);
    word.resize(eq);
    blanksForUnderscores(value);
  }

  const std::size_t colon = word.find(':');
  if (word.size() == 3) {
    spec.type = -1;
    spec.code = value;
  } else if (colon == std::string::npos) {
    if (word.size() < 5 || word.find('/') != 3) return WordResult::Dropped;
    if (word.compare(0, 2, "00") == 0) {
      const std::string positions = word.substr(4);
      const std::size_t dash = positions.find('-');
      std::int16_t p = 0, q = 0;
      if (!ToInt16(positions.substr(0, dash), p)) return WordResult::BadNumber;
      if (dash != std::string::npos && !ToInt16(positions.substr(dash + 1), q)) return WordResult::BadNumber;
      const int start = p + 1;
      const int length = dash == std::string::npos ? 1 : q - p + 1;
      if (start > 32767 || length < -32768 || length > 32767) return WordResult::BadNumber;
      spec.type = -3;
      spec.start = static_cast<std::int16_t>(start);
      spec.length = static_cast<std::int16_t>(length);
      spec.code = value;
    } else {
      spec.sfc = std::string(1, rulex::kDelimiter) + word[4];
      if (eq == std::string::npos) {
        spec.type = -2;
      } else {
        // A lone "*" is a literal asterisk, not a comparison mark.
        if (value.size() > 1 && value.front() == '*' && value.back() == '*') {
          spec.compare = 3;
          value = value.substr(1, value.size() - 2);
        } else if (value.size() > 1 && value.front() == '*') {
          spec.compare = 2;
          value.erase(0, 1);
        } else if (value.size() > 1 && value.back() == '*') {
          spec.compare = 1;
          value.pop_back();
        }
        spec.type = -4;
        spec.code = value;
        braced = value.size() > 2 && value.front() == '{' && value.back() == '}';
      }
    }
  } else if (colon == 3) {
    spec.type = -5;
    if (!ToInt16(word.substr(4), spec.start)) return WordResult::BadNumber;
    spec.code = value;
  } else {
    return WordResult::Dropped;
  }
  return WordResult::Stored;
}

}  // namespace rules

namespace rules {

bool ValueMatches(std::string_view value, std::string_view code, std::int16_t compare) {
  switch (compare) {
    case 0:
      return value == code;
    case 1:
      return value.substr(0, code.size()) == code;
    case 2:
      return value.size() >= code.size() && value.substr(value.size() - code.size()) == code;
    default:
      return !value.empty() && value.find(code) != std::string_view::npos;
  }
}

bool PositionsMatch(std::string_view text, std::int16_t start, std::int16_t length, std::string_view code) {
  if (!PositionsFit(text, start, length) || length < 1) return false;
  const std::string_view part = text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  if (length == 1) return code.find(part[0]) != std::string_view::npos;
  return part == code;
}

std::string ReplaceEveryPlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; !placeholder.empty() && (at = text.find(placeholder, from)) != std::string_view::npos;
       from = at + placeholder.size()) {
    out.append(text.substr(from, at - from));
    out.append(value);
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace rules
