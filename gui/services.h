#pragma once
// The platform services a Qt front end plugs in: message boxes, the file dialog, the screen
// cursor, the clipboard, the screen size and the event pump.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/ui.h"

class QMessageBox;
class QWidget;

namespace gui {

class QtMessageSink : public platform::MessageSink {
 public:
  int show(const std::string& text, int style, const std::string& title) override;
};

class QtFileDialog : public platform::FileDialogService {
 public:
  std::optional<std::string> openFile(const platform::FileDialogRequest& request) override;
};

class QtScreenCursor : public platform::ScreenCursor {
 public:
  platform::Cursor current() const override { return cursor_; }
  void set(platform::Cursor cursor) override;

 private:
  platform::Cursor cursor_ = platform::Cursor::Default;
};

// The system clipboard: the octets as they are (a record in MARC-8 or a vendor set is no UTF-8
// text), as text/plain and as application/marc.
class QtClipboard : public platform::Clipboard {
 public:
  void clear() override;
  void setText(const std::string& octets) override;
};

// Puts the text into a message box: a path (a run without blanks that begins with a slash, or
// holds two) may break between its folders, never inside its file name.
void setMessageText(QMessageBox& box, const std::string& text);

// The Qt name filter of a dialog filter ("text|pattern|text|pattern...").
std::string qtNameFilter(const std::string& filter);

// How often a yield processes Qt's pending events at most.
inline constexpr std::chrono::milliseconds kEventPumpInterval{20};

// Installs the screen size and the event pump (Qt's pending events processed at a yield, at most
// every kEventPumpInterval);
// the message, dialog, cursor and clipboard services when `interactive`. The destructor puts back
// what the constructor replaced.
class InstalledServices {
 public:
  explicit InstalledServices(bool interactive);
  ~InstalledServices();
  InstalledServices(const InstalledServices&) = delete;
  InstalledServices& operator=(const InstalledServices&) = delete;

 private:
  bool interactive_;
  QtMessageSink sink_;
  QtFileDialog dialog_;
  QtScreenCursor cursor_;
  QtClipboard clipboard_;
  std::optional<platform::ScreenSize> previousScreenSize_;
  std::function<void()> previousEventHook_;
  platform::MessageSink* previousSink_ = nullptr;
  platform::FileDialogService* previousDialog_ = nullptr;
  platform::ScreenCursor* previousCursor_ = nullptr;
  platform::Clipboard* previousClipboard_ = nullptr;
};

}  // namespace gui
