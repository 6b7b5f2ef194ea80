#pragma once
// Small helpers shared by the series-number filing files of the record class.
#include <string>
#include <string_view>
#include <vector>

namespace series_internal {

inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isUpperChar(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLowerChar(char c) { return c >= 'a' && c <= 'z'; }
inline bool isLetterChar(char c) { return isUpperChar(c) || isLowerChar(c); }
inline char upperChar(char c) { return isLowerChar(c) ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string_view trimBlanks(std::string_view t) {
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// Whether " word " occurs in a blank-delimited list.
inline bool inList(std::string_view list, std::string_view word) {
  if (word.empty()) return false;
  std::string probe;
  probe.reserve(word.size() + 2);
  probe.append(1, ' ').append(word).append(1, ' ');
  return list.find(probe) != std::string_view::npos;
}

// The blank-separated words of a text (runs of blanks give no empty words).
inline std::vector<std::string_view> splitWords(std::string_view t) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < t.size() && t[i] != ' ') ++i;
    if (i > b) words.push_back(t.substr(b, i - b));
  }
  return words;
}

inline std::string_view firstWordOf(std::string_view t) {
  t = trimBlanks(t);
  return t.substr(0, t.find(' '));
}

inline std::string_view lastWordOf(std::string_view t) {
  t = trimBlanks(t);
  const std::size_t b = t.rfind(' ');
  return b == std::string_view::npos ? t : t.substr(b + 1);
}

inline std::string joinWords(const std::vector<std::string_view>& words, std::size_t from, std::string_view glue) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out.append(glue);
    out.append(words[i]);
  }
  return out;
}

// Appends a blank and the token, keeping the result trimmed.
inline void addToken(std::string& result, std::string_view token) {
  token = trimBlanks(token);
  while (!result.empty() && result.back() == ' ') result.pop_back();
  if (token.empty()) return;
  if (!result.empty()) result += ' ';
  result.append(token);
}

// The abbreviation of a word in a starred list: the first starred word after its first
// blank-bounded occurrence; the word itself when it is not in the list.
inline std::string starredAbbreviation(std::string_view list, std::string_view word) {
  std::string probe = " ";
  probe.append(word).append(" ");
  const std::size_t at = list.find(probe);
  if (at == std::string_view::npos) return std::string(word);
  const std::size_t star = list.find('*', at + probe.size() - 1);
  if (star == std::string_view::npos) return std::string(word);
  const std::size_t end = list.find(' ', star);
  return std::string(list.substr(star + 1, end == std::string_view::npos ? std::string_view::npos : end - star - 1));
}

}  // namespace series_internal
