#pragma once
// Stand-ins for the window system's screen cursor, text boxes and message boxes. Forms keep
// their controls as plain state; a front end (or a test) plugs in behind these interfaces.

#include <string>
#include <vector>

namespace platform {

enum class Cursor { Default, Arrow, Hourglass };

class ScreenCursor {
 public:
  virtual ~ScreenCursor() = default;
  virtual Cursor current() const = 0;
  virtual void set(Cursor cursor) = 0;
};

// The process-wide screen cursor: an in-memory one unless another is installed.
ScreenCursor& screenCursor();
// Installs a screen cursor (nullptr restores the built-in one); returns the previous one.
ScreenCursor* setScreenCursor(ScreenCursor* cursor);

// Any window control handed to a component; components tell the kinds apart by type.
class Control {
 public:
  virtual ~Control() = default;
};

// A text box as the helpers see it; any member may throw.
class TextBoxControl : public Control {
 public:
  virtual std::string Text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual long SelStart() const = 0;
  virtual void setSelStart(long start) = 0;
  virtual long SelLength() const = 0;
  virtual void setSelLength(long length) = 0;
};

// A text box whose state is plain data.
class TextBox : public TextBoxControl {
 public:
  std::string Text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }
  long SelStart() const override { return selStart_; }
  void setSelStart(long start) override { selStart_ = start; }
  long SelLength() const override { return selLength_; }
  void setSelLength(long length) override { selLength_ = length; }

 private:
  std::string text_;
  long selStart_ = 0;
  long selLength_ = 0;
};

// A label: a control that shows one caption; any member may throw.
class LabelControl : public Control {
 public:
  virtual std::string Caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
};

// A label whose caption is plain data.
class Label : public LabelControl {
 public:
  std::string Caption() const override { return caption_; }
  void setCaption(const std::string& caption) override { caption_ = caption; }

 private:
  std::string caption_;
};

// Message box stand-in. Batch code never blocks on it: the default sink records every message
// and answers with the default button.
enum MessageAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };
// Buttons of a message box.
enum MessageStyle { kOkOnly = 0, kOkCancel = 1, kYesNo = 4 };

struct Message {
  std::string text;
  std::string title;
  int style = 0;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual int show(const std::string& text, int style, const std::string& title) = 0;
};

class RecordingMessageSink : public MessageSink {
 public:
  int show(const std::string& text, int style, const std::string& title) override;
  std::vector<Message> messages;
  int answer = kAnswerOk;
};

MessageSink& messageSink();
// Installs a sink (nullptr restores the built-in recording sink); returns the previous one.
MessageSink* setMessageSink(MessageSink* sink);
// Shows a message through the current sink.
int MsgBox(const std::string& text, int style = 0, const std::string& title = {});

// The system clipboard. Texts are octets as the record holds them (not necessarily UTF-8).
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void clear() = 0;
  virtual void setText(const std::string& octets) = 0;
};

// The built-in clipboard keeps the text in memory.
class RecordingClipboard : public Clipboard {
 public:
  void clear() override { text.clear(); }
  void setText(const std::string& octets) override { text = octets; }
  std::string text;
};

Clipboard& clipboard();
// Installs a clipboard (nullptr restores the built-in one); returns the previous one.
Clipboard* setClipboard(Clipboard* clipboard);

}  // namespace platform
