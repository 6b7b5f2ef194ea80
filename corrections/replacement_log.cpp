// The replacement log of the authority heading replacement.
#include "corrections/group_run_context.h"
#include "platform/error.h"

// Any existing file is truncated; on failure error 75 is thrown and the members stay unchanged.
void ReplacementLog::Create(const std::string& path) {
  auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*out) throw platform::Error(75, "TamberMyCode", "Path/File access error: " + path);
  out_ = std::move(out);
  path_ = path;
}

// Does nothing before Create or after Close; ends each line with CR LF and flushes it.
void ReplacementLog::WriteLine(std::string_view text) {
  if (!out_) return;
  out_->write(text.data(), static_cast<std::streamsize>(text.size()));
  out_->write("\r\n", 2);
  out_->flush();
}

void ReplacementLog::Close() {
  out_.reset();
}
