#include "platform/file_dialog.h"

#include <utility>

namespace platform {
namespace {

ScriptedFileDialog builtinService;
FileDialogService* activeService = &builtinService;

}  // namespace

std::optional<std::string> ScriptedFileDialog::openFile(const FileDialogRequest& request) {
  requests.push_back(request);
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

FileDialogService& fileDialogService() { return *activeService; }

FileDialogService* setFileDialogService(FileDialogService* service) {
  return std::exchange(activeService, service ? service : &builtinService);
}

bool CommonDialog::ShowOpen() {
  std::optional<std::string> chosen = activeService->openFile({initDir_, filter_, title_});
  if (!chosen) return false;
  fileName_ = std::move(*chosen);
  return true;
}

}  // namespace platform
