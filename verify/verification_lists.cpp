#include "verify/verification_lists.h"

#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace verification_lists {
namespace {

constexpr std::string_view kSource = "Matchel";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string CheckTagList(std::string_view list) {
  if (list.empty()) return {};
  std::string rest(list);
  // Without a fourth character the whole list is one item.
  const std::string separator = list.size() >= 4 ? std::string(1, list[3]) : std::string();
  std::string result;
  std::string item;
  do {
    if (separator.empty()) {
      item = rest;
      rest.clear();
    } else {
      UtliMiscNonUtf8::SplitAtSeparator(rest, item, separator);
      rest = platform::Trim(rest);
    }
    if (item.size() != 3 || !isDigit(item[0]) || !isDigit(item[1]) || !isDigit(item[2])) return "Error";
    if (!result.empty()) result += ' ';
    result += item;
  } while (!rest.empty());
  return result;
}

std::string StoredSubjectIndicators(std::string_view list, std::string_view property, std::string_view delimiter) {
  if (list.empty() || list == "*") return std::string(list);
  std::string rest(list);
  std::string item;
  std::string stored;
  bool first = true;
  for (;;) {
    UtliMiscNonUtf8::SplitAtSeparator(rest, item, "//");
    const std::string indicator = item.substr(0, 1);
    std::string code = item.size() > 1 ? item.substr(1) : std::string();
    if (indicator == "0") code = "lcsh";
    if (indicator == "2") code = "mesh";
    if (!indicator.empty() && !isDigit(indicator[0]))
      platform::raise(platform::kInvalidPropertyValue, kSource,
                      "Invalid value (" + indicator + ") for " + std::string(property) + " property");
    if (indicator == "7" && code.empty())
      platform::raise(platform::kInvalidPropertyValue, kSource,
                      "Invalid value (7) for " + std::string(property) + " property");
    if (!first) stored += "//";
    first = false;
    stored += indicator;
    if (!code.empty()) stored += std::string(delimiter) + "2" + code;
    if (rest.empty()) break;
  }
  return stored;
}

std::string ExpandSubjectIndicatorCodes(std::string_view list, std::string_view delimiter) {
  std::string rest(list);
  std::string item;
  std::string result;
  bool first = true;
  do {
    UtliMiscNonUtf8::SplitAtSeparator(rest, item, "//");
    if (!item.empty() && item[0] == '0') item = "0" + std::string(delimiter) + "2lcsh";
    if (!item.empty() && item[0] == '2') item = "2" + std::string(delimiter) + "2mesh";
    if (!first) result += "//";
    first = false;
    result += item;
  } while (!rest.empty());
  return result;
}

std::string ExternalSubjectIndicators(std::string_view stored, std::string_view delimiter) {
  const std::string pair = std::string(delimiter) + "2";
  std::string result;
  result.reserve(stored.size());
  std::size_t at = 0;
  while (at < stored.size()) {
    const std::size_t found = stored.find(pair, at);
    if (found == std::string_view::npos) {
      result.append(stored.substr(at));
      break;
    }
    result.append(stored.substr(at, found - at));
    at = found + pair.size();
  }
  return result;
}

bool IsOwnerPrefix(std::string_view prefix) {
  if (!prefix.empty() && prefix.back() == '.') prefix.remove_suffix(1);
  for (char c : prefix)
    if (!isAsciiLetter(c) && !isDigit(c) && c != '_' && c != '$' && c != '#') return false;
  return true;
}

}  // namespace verification_lists
