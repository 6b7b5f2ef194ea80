#pragma once
// The file dialog stand-in: a dialog object whose settings persist between uses, and the
// process-wide service that shows it. Batch code never blocks: the built-in service answers
// every request with cancel; a front end installs one that asks the operator, and tests a
// scripted one.

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What one Open dialog is shown with.
struct FileDialogRequest {
  std::string initialFolder;
  std::string filter;  // "description|pattern|description|pattern..."
  std::string title;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // The chosen file's full name, or nothing when the operator cancels.
  virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
};

// Answers requests in turn from its script (cancel when the script is used up) and records them.
class ScriptedFileDialog : public FileDialogService {
 public:
  std::optional<std::string> openFile(const FileDialogRequest& request) override;
  std::deque<std::optional<std::string>> answers;
  std::vector<FileDialogRequest> requests;
};

FileDialogService& fileDialogService();
// Installs a service (nullptr restores the built-in one); returns the previous one.
FileDialogService* setFileDialogService(FileDialogService* service);

// A common file dialog: its properties persist between uses.
class CommonDialog {
 public:
  const std::string& InitDir() const { return initDir_; }
  void setInitDir(std::string v) { initDir_ = std::move(v); }
  const std::string& Filter() const { return filter_; }
  void setFilter(std::string v) { filter_ = std::move(v); }
  const std::string& DialogTitle() const { return title_; }
  void setDialogTitle(std::string v) { title_ = std::move(v); }
  const std::string& FileName() const { return fileName_; }
  // Shows the Open dialog; true and FileName set when a file was chosen, false on cancel.
  bool ShowOpen();

 private:
  std::string initDir_, filter_, title_, fileName_;
};

}  // namespace platform
