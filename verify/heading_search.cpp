// Working types and text helpers of the authority search of bibliographic headings.

#include "verify/heading_search.h"

#include "platform/runtime.h"

std::string HeadingRunCache::StatementKey(const std::string& sql, const std::vector<SqlInput>& inputs) {
  std::string key = sql;
  for (const SqlInput& input : inputs) {
    key += '\x1e';
    if (const auto* number = std::get_if<std::int32_t>(&input)) {
      key += std::to_string(*number);
    } else if (const auto* binary = std::get_if<SqlBinary>(&input)) {
      key += binary->bytes;
    } else {
      key += std::get<std::string>(input);
    }
  }
  return key;
}

std::shared_ptr<const SearchRows> HeadingRunCache::FindRows(const std::string& key) const {
  const auto found = rows_.find(key);
  return found == rows_.end() ? nullptr : found->second;
}

void HeadingRunCache::StoreRows(const std::string& key, std::shared_ptr<const SearchRows> rows) {
  if (rows_.size() >= kMaxStatements) rows_.clear();
  rows_[key] = std::move(rows);
}

const std::string* HeadingRunCache::FindRecord(const std::string& type, const std::string& prefix,
                                               const std::string& id) const {
  const auto found = records_.find(type + '\x1e' + prefix + '\x1e' + id);
  return found == records_.end() ? nullptr : &found->second;
}

void HeadingRunCache::StoreRecord(const std::string& type, const std::string& prefix, const std::string& id,
                                  const std::string& record) {
  if (records_.size() >= kMaxRecords) records_.clear();
  records_[type + '\x1e' + prefix + '\x1e' + id] = record;
}

void HeadingRunCache::Clear() {
  rows_.clear();
  records_.clear();
}

namespace heading_search {

bool IsDateOfWork(std::string_view text) {
  const std::string t = platform::Trim(text);
  if (t.size() < 4) return false;
  for (std::size_t k = 0; k < 4; ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  if (t.size() == 4) return true;
  if (t[4] != '.' && t[4] != ',' && t[4] != '-') return false;
  for (std::size_t k = 5; k < t.size(); ++k) {
    const char c = t[k];
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == ',' || c == '-')) return false;
  }
  return true;
}

void CutTrailingPunctuation(std::string& text, std::string_view quotes) {
  const std::string whole = text;
  constexpr std::string_view kCut = ",/:;.";
  while (!text.empty() && kCut.find(text.back()) != std::string_view::npos) {
    text.pop_back();
    text = platform::Trim(text);
    if (text.empty()) {
      text = whole;
      break;
    }
  }
  if (!text.empty() && quotes.find(text.back()) != std::string_view::npos) {
    const char mark = text.back();
    std::string before = platform::Trim(std::string_view(text).substr(0, text.size() - 1));
    if (!before.empty() && std::string_view(",/:;").find(before.back()) != std::string_view::npos) {
      before.pop_back();
      text = platform::RTrim(before) + mark;
    }
  }
}

std::string Without(std::string_view text, char drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != drop) out += c;
  return out;
}

std::string MaskedPassword(std::string_view password) { return password.empty() ? std::string() : "********"; }

}  // namespace heading_search
