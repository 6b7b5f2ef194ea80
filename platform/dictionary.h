#pragma once
// Keyed dictionary: string keys, values kept in insertion order, binary or text key comparison.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/runtime.h"

namespace platform {

enum class CompareMode { Binary, Text };

template <typename V>
class Dictionary {
 public:
  explicit Dictionary(CompareMode mode = CompareMode::Binary) : mode_(mode) {}

  CompareMode compareMode() const { return mode_; }
  // The mode may change only while the dictionary is empty; otherwise raises 5.
  void setCompareMode(CompareMode mode) {
    if (!entries_.empty()) raiseInvalidArgument("Dictionary");
    mode_ = mode;
  }

  std::size_t Count() const { return entries_.size(); }
  bool Exists(std::string_view key) const { return index_.count(fold(key)) != 0; }

  // Raises 457 when the key is present already.
  void Add(std::string_view key, V value) {
    std::string k = fold(key);
    if (index_.count(k))
      raise(kKeyAlreadyExists, "Dictionary",
            "This key is already associated with an element of this collection");
    index_.emplace(std::move(k), entries_.size());
    entries_.emplace_back(std::string(key), std::move(value));
  }

  // Reading a missing key adds it with an empty value, as the original component does.
  V& Item(std::string_view key) {
    auto it = index_.find(fold(key));
    if (it != index_.end()) return entries_[it->second].second;
    Add(key, V{});
    return entries_.back().second;
  }
  // Read without adding: nullptr for a missing key.
  const V* find(std::string_view key) const {
    auto it = index_.find(fold(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  void setItem(std::string_view key, V value) { Item(key) = std::move(value); }

  // Raises 32811 when the key is missing.
  void Remove(std::string_view key) {
    auto it = index_.find(fold(key));
    if (it == index_.end()) raise(kElementNotFound, "Dictionary", "Element not found");
    const std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [k, i] : index_)
      if (i > pos) --i;
  }
  void RemoveAll() {
    entries_.clear();
    index_.clear();
  }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
  }
  std::vector<V> Items() const {
    std::vector<V> items;
    items.reserve(entries_.size());
    for (const auto& e : entries_) items.push_back(e.second);
    return items;
  }

 private:
  std::string fold(std::string_view key) const {
    return mode_ == CompareMode::Text ? asciiLower(key) : std::string(key);
  }

  CompareMode mode_;
  std::vector<std::pair<std::string, V>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace platform
