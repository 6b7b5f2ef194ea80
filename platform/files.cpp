#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

bool replaceFileContent(const std::string& path, std::string_view content, std::string* error) {
  const std::string temp = path + ".tmp";
  std::error_code ec;
  auto fail = [&](const std::string& reason) {
    std::filesystem::remove(temp, ec);
    if (error) *error = reason;
    return false;
  };
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::strerror(errno));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) return fail("write failed");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) return fail(ec.message());
  return true;
}

}  // namespace platform
