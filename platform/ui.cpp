/*
 * Keeps three process-wide pointers (screen cursor, message sink and clipboard), each starting at
 * a built-in in-memory object. The setters install a replacement and return the one it displaces,
 * and passing nullptr puts the built-in back, so the pointers are never null.
 */
#include "platform/ui.h"

#include <utility>

namespace platform {
namespace {

class MemoryCursor : public ScreenCursor {
 public:
  Cursor current() const override { return cursor_; }
  void set(Cursor cursor) override { cursor_ = cursor; }

 private:
  Cursor cursor_ = Cursor::Default;
};

MemoryCursor builtinCursor;
ScreenCursor* activeCursor = &builtinCursor;
RecordingMessageSink builtinSink;
MessageSink* activeSink = &builtinSink;
RecordingClipboard builtinClipboard;
Clipboard* activeClipboard = &builtinClipboard;

}  // namespace

ScreenCursor& screenCursor() { return *activeCursor; }

ScreenCursor* setScreenCursor(ScreenCursor* cursor) {
  // std::exchange hands back the previous cursor, so a caller can restore it by passing that back.
  return std::exchange(activeCursor, cursor ? cursor : &builtinCursor);
}

int RecordingMessageSink::show(const std::string& text, int style, const std::string& title) {
  // Every message is kept, and the stored answer is returned whatever the style asks for.
  messages.push_back({text, title, style});
  return answer;
}

MessageSink& messageSink() { return *activeSink; }

MessageSink* setMessageSink(MessageSink* sink) {
  return std::exchange(activeSink, sink ? sink : &builtinSink);
}

int MsgBox(const std::string& text, int style, const std::string& title) {
  return activeSink->show(text, style, title);
}

Clipboard& clipboard() { return *activeClipboard; }

Clipboard* setClipboard(Clipboard* clipboard) {
  return std::exchange(activeClipboard, clipboard ? clipboard : &builtinClipboard);
}

}  // namespace platform
