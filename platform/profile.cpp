#include "platform/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/runtime.h"

namespace platform::profile {
namespace {

std::string_view trimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

bool isSectionHeader(std::string_view trimmed, std::string& name) {
  if (trimmed.empty() || trimmed.front() != '[') return false;
  std::size_t close = trimmed.find(']');
  std::string_view inner = trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  name = std::string(trimBlanks(inner));
  return true;
}

struct Section {
  std::vector<std::string> lines;                       // trimmed, non-blank, non-comment
  std::vector<std::string> keys;                        // key names in file order
  std::unordered_map<std::string, std::string> values;  // folded key -> value (first wins)
};

struct ParsedFile {
  long long mtimeNs = -1;
  long long size = -1;
  std::unordered_map<std::string, Section> sections;  // folded name -> section (first wins)
};

// The UTF-8 byte-order mark some editors put at the start of a file: not part of its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsWithByteOrderMark(const std::string& text) { return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0; }

bool holdsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

ParsedFile parse(const std::string& text) {
  ParsedFile parsed;
  Section* current = nullptr;
  std::string name;
  const std::size_t start = startsWithByteOrderMark(text) ? kByteOrderMark.size() : 0;
  for (const std::string& raw : splitLines(start == 0 ? text : text.substr(start))) {
    std::string_view line = trimBlanks(raw);
    if (isSectionHeader(line, name)) {
      auto [it, inserted] = parsed.sections.try_emplace(asciiLower(name));
      current = inserted ? &it->second : nullptr;  // a repeated section is ignored
      continue;
    }
    if (!current || line.empty() || line.front() == ';') continue;
    current->lines.emplace_back(line);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(trimBlanks(line.substr(0, eq)));
    std::string_view value = trimBlanks(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (current->values.try_emplace(asciiLower(key), std::string(value)).second)
      current->keys.push_back(std::move(key));
  }
  return parsed;
}

std::mutex cacheMutex;
std::atomic<std::uint64_t> cacheGeneration{0};
std::unordered_map<std::string, std::shared_ptr<const ParsedFile>> cache;

// The parsed file, from the cache when its time and size are unchanged; nullptr when missing.
std::shared_ptr<const ParsedFile> load(const std::string& path) {
  struct stat st {};
  std::lock_guard lock(cacheMutex);
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    cache.erase(path);
    return nullptr;
  }
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  const long long size = static_cast<long long>(st.st_size);
  if (auto it = cache.find(path); it != cache.end() && it->second->mtimeNs == mtime && it->second->size == size)
    return it->second;

  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = std::make_shared<ParsedFile>(parse(text.str()));
  parsed->mtimeNs = mtime;
  parsed->size = size;
  cache[path] = parsed;
  return parsed;
}

const Section* findSection(const ParsedFile* file, std::string_view section) {
  if (!file) return nullptr;
  auto it = file->sections.find(asciiLower(section));
  return it == file->sections.end() ? nullptr : &it->second;
}

std::size_t copyValue(std::string_view value, std::string& buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t n = std::min(value.size(), size - 1);
  buffer.replace(0, n, value.substr(0, n));
  buffer[n] = '\0';
  return n;
}

std::size_t copyList(const std::vector<std::string>& items, std::string& buffer, std::size_t size) {
  if (size == 0) return 0;
  std::string list;
  for (const auto& item : items) {
    list += item;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    if (list.empty()) {
      buffer[0] = '\0';
      if (size > 1) buffer[1] = '\0';
      return 0;
    }
    buffer.replace(0, list.size(), list);
    buffer[list.size()] = '\0';
    return list.size();
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::size_t n = size - 2;
  buffer.replace(0, n, list.substr(0, n));
  buffer[n] = '\0';
  buffer[n + 1] = '\0';
  return n;
}

}  // namespace

std::size_t getString(std::string_view section, const std::string* key, std::string_view defaultValue,
                      std::string& buffer, std::size_t size, std::string_view file) {
  auto parsed = load(resolveSettingsFile(file));
  const Section* sec = findSection(parsed.get(), section);
  if (!key) return copyList(sec ? sec->keys : std::vector<std::string>{}, buffer, size);
  if (sec) {
    auto it = sec->values.find(asciiLower(*key));
    if (it != sec->values.end()) return copyValue(it->second, buffer, size);
  }
  return copyValue(defaultValue, buffer, size);
}

std::size_t getSection(std::string_view section, std::string& buffer, std::size_t size, std::string_view file) {
  auto parsed = load(resolveSettingsFile(file));
  const Section* sec = findSection(parsed.get(), section);
  return copyList(sec ? sec->lines : std::vector<std::string>{}, buffer, size);
}

bool writeString(std::string_view section, std::string_view key, std::string_view value, std::string_view file) {
  // A line break would end the line early and start lines (and sections) of its own.
  if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) return false;
  const std::string path = resolveSettingsFile(file);
  if (!hasFolder(file)) {
    std::error_code ec;
    std::filesystem::create_directories(settingsFolder(), ec);
  }

  // A file its owner made read-only stays as it is (the new text would replace it whole).
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return false;

  std::vector<std::string> lines;
  std::string_view lineEnd = "\r\n";  // the file's own, taken from its first line; CR LF in a new file
  bool byteOrderMark = false;          // kept where the file has one
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      std::string content = text.str();
      byteOrderMark = startsWithByteOrderMark(content);
      if (byteOrderMark) content.erase(0, kByteOrderMark.size());
      lines = splitLines(content);
      const std::size_t nl = content.find('\n');
      if (nl != std::string::npos && (nl == 0 || content[nl - 1] != '\r')) lineEnd = "\n";
    }
  }

  const std::string keyLine = std::string(trimBlanks(key)) + "=" + std::string(value);
  const std::string wantedSection = asciiLower(trimBlanks(section));
  const std::string wantedKey = asciiLower(trimBlanks(key));
  std::string name;
  std::size_t i = 0;
  for (; i < lines.size(); ++i)
    if (isSectionHeader(trimBlanks(lines[i]), name) && asciiLower(name) == wantedSection) break;

  if (i == lines.size()) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(keyLine);
  } else {
    std::size_t lastContent = i;
    bool replaced = false;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      std::string_view line = trimBlanks(lines[j]);
      if (isSectionHeader(line, name)) break;
      if (line.empty()) continue;
      lastContent = j;
      if (line.front() == ';') continue;
      std::size_t eq = line.find('=');
      if (eq != std::string_view::npos && asciiLower(trimBlanks(line.substr(0, eq))) == wantedKey) {
        lines[j] = keyLine;
        replaced = true;
        break;
      }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), keyLine);
  }

  std::string out(byteOrderMark ? kByteOrderMark : std::string_view());
  for (const auto& line : lines) {
    out += line;
    out += lineEnd;
  }
  const bool written = replaceFileContent(path, out);
  {
    std::lock_guard lock(cacheMutex);
    cache.erase(path);
  }
  ++cacheGeneration;
  return written;
}

void clearCache() {
  std::lock_guard lock(cacheMutex);
  cache.clear();
  ++cacheGeneration;
}

std::uint64_t generation() { return cacheGeneration.load(); }

}  // namespace platform::profile
