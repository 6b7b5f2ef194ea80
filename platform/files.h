#pragma once
// Whole-file writes that never leave a half-written file behind.

#include <string>
#include <string_view>

namespace platform {

// Writes the content to a temporary file beside the path and renames it into place, so the
// path holds either its old content or the whole new one. On failure the temporary file is
// removed, the reason goes to *error (when given) and the result is false.
bool replaceFileContent(const std::string& path, std::string_view content, std::string* error = nullptr);

}  // namespace platform
