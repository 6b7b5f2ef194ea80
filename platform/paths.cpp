#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace platform {

std::string settingsFolder() {
  if (const char* dir = std::getenv("CORVEX_SETTINGS_DIR"); dir && *dir) return toSlashes(dir);
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return joinPath(xdg, "corvex");
  if (const char* home = std::getenv("HOME"); home && *home) return joinPath(home, ".config/corvex");
  return "corvex";
}

std::string toSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool hasFolder(std::string_view path) { return path.find_first_of("/\\") != std::string_view::npos; }

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out = toSlashes(folder);
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string resolveExisting(std::string_view path) {
  std::string p = toSlashes(path);
  std::error_code ec;
  if (p.empty() || fs::exists(p, ec)) return p;

  std::string resolved;
  std::size_t pos = 0;
  if (p[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  bool matching = true;  // false once a component matched nothing
  while (pos <= p.size()) {
    std::size_t slash = p.find('/', pos);
    if (slash == std::string::npos) slash = p.size();
    std::string part = p.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;

    std::string candidate = resolved.empty() ? part : joinPath(resolved, part);
    if (matching && !fs::exists(candidate, ec)) {
      const std::string dir = resolved.empty() ? "." : resolved;
      bool found = false;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (equalsIgnoreAsciiCase(name, part)) {
          candidate = resolved.empty() ? name : joinPath(resolved, name);
          found = true;
          break;
        }
      }
      ec.clear();
      matching = found;
    }
    resolved = std::move(candidate);
  }
  return resolved;
}

std::string resolveSettingsFile(std::string_view name) {
  std::string p = toSlashes(name);
  if (!hasFolder(p) && !p.empty()) p = joinPath(settingsFolder(), p);
  return resolveExisting(p);
}

}  // namespace platform
